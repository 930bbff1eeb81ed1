/*
 * Feeds subscription updates and asynchronous read completions through one routine, store, which
 * walks the parallel lists item by item. Each client handle picks an analog or a discrete passport
 * of the attached group, and the matching function of opcconvert writes time stamp, value and
 * state into it. Both callbacks answer S_OK whatever was stored or skipped. Once Detach has
 * cleared the group pointer, deliveries are dropped.
 */
#include "opcdatacallback.h"

#include "opcconvert.h"

namespace scopix::opcclient {

using namespace scopix::opcda;

TOPCDataCallback::TOPCDataCallback(TConnectInfo *group, std::vector<std::uint8_t> processTypes)
    : m_group(group), m_processTypes(std::move(processTypes))
{
}

HRESULT TOPCDataCallback::OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT,
                                       const QList<OPCHANDLE> &clientItems,
                                       const QList<OpcVariant> &values,
                                       const QList<OPCQUALITY> &qualities,
                                       const QList<FILETIME> &timestamps, const QList<HRESULT> &)
{
    store(clientItems, values, qualities, timestamps);
    return S_OK;
}

HRESULT TOPCDataCallback::OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT,
                                         const QList<OPCHANDLE> &clientItems,
                                         const QList<OpcVariant> &values,
                                         const QList<OPCQUALITY> &qualities,
                                         const QList<FILETIME> &timestamps, const QList<HRESULT> &)
{
    store(clientItems, values, qualities, timestamps);
    return S_OK;
}

void TOPCDataCallback::store(const QList<OPCHANDLE> &clientItems, const QList<OpcVariant> &values,
                             const QList<OPCQUALITY> &qualities, const QList<FILETIME> &timestamps)
{
    if (!m_group)
        return;
    // The shortest list bounds the loop, so lists of unequal length are not indexed past an end.
    const qsizetype count =
        std::min({clientItems.size(), values.size(), qualities.size(), timestamps.size()});
    const auto n = std::int64_t(m_group->AnalogPassportsList.size());
    const auto m = std::int64_t(m_group->DigitPassportsList.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Client handles travel as unsigned words; the passports keep them signed.
        const std::int32_t h = std::int32_t(clientItems[i]);
        if (h < 0)
            continue;
        // Only a good value of an unstorable type is dropped whole. A bad one goes on, because its
        // time stamp and state still have to reach the passport.
        if (IsGoodQuality(qualities[i]) && !IsStorableVarType(values[i].vt()))
            continue;
        if (h < n) {
            TAnalogParamInfo *p = m_group->AnalogPassportsList[std::size_t(h)].get();
            if (!p || p->ClientHandle != h)
                continue;
            const std::uint8_t type = std::size_t(h) < m_processTypes.size()
                                          ? m_processTypes[std::size_t(h)]
                                          : p->ProcessType;
            StoreAnalogItem(*p, values[i], qualities[i], timestamps[i], type);
        } else if (h < n + m) {
            // Discrete handles follow the analog ones: with n = 2 and m = 2, handle 3 is discrete
            // index 1 and handle 4 belongs to nobody.
            TDigitParamInfo *p = m_group->DigitPassportsList[std::size_t(h - n)].get();
            if (!p || p->ClientHandle != h)
                continue;
            StoreDigitItem(*p, values[i], qualities[i], timestamps[i]);
        }
    }
}

} // namespace scopix::opcclient
