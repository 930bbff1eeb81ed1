/*
 * Carries values from the polling groups to the subscribed objects. Register makes a group on
 * first use and subscribes the bound item; each poll then only sets an atomic flag, and the next
 * timer tick clears it and calls the subscribers. Records, subscribers and groups are dropped
 * together, with the refresh stopped first.
 */
#include "mnemopolling.h"

#include "packageabi.h"
#include "pollinggroups.h"

#include <algorithm>
#include <cstring>

namespace scopix {

namespace {

const QString StatusNotYetPolled = QStringLiteral("Параметр еще не опрошен");

} // namespace

TMnemoPolling::TMnemoPolling(std::function<TPollingGroupList &()> polling,
                             std::function<int()> normalPeriod)
    : m_polling(std::move(polling)), m_normalPeriod(std::move(normalPeriod))
{
    m_refresh.setInterval(RefreshPeriod);
    m_refresh.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_refresh, &QTimer::timeout, [this] { Tick(); });
    // Both functions are built once and passed to every PasspsChanged call. They capture this, as
    // the timer's handler does, so the object must stay at its address.
    m_getPassp = [this](const TPassp *p, TPassp &d) { return GetValue(p, d); };
    m_getErrorText = [this](const TPassp *p) { return ErrorText(p); };
}

TMnemoPolling::~TMnemoPolling()
{
    // The worker writes the records: it ends before they go.
    StopWorker(0);
    Release();
}

TPasspRecordSet::TRegistration TMnemoPolling::Register(const TPasspHead &head, bool fast)
{
    try {
        // A reference, so that a new group's handle lands in the member and later calls reuse it.
        // After a failed creation it stays negative, and the next call tries again.
        int &handle = fast ? m_fastGroup : m_normalGroup;
        if (handle < 0) {
            const int period = fast ? FastPollingPeriod : m_normalPeriod();
            handle = m_polling().CreatePollingGroup(period, 0, {},
                                                    [this, fast](quintptr) { SetNewData(fast); });
            if (handle < 0)
                return {};
        }
        const TPasspRecordSet::TRegistration registration =
            m_records.Register(m_polling(), handle, head);
        if (m_binding) {
            auto &set = fast ? m_fastSet : m_normalSet;
            // The set keeps an item from being listed twice: one that registers three fast
            // passports is called once per fast tick. An item using both speeds is in both lists.
            if (set.insert(m_binding).second)
                (fast ? m_fastSubscribers : m_normalSubscribers).push_back(m_binding);
        }
        return registration;
    } catch (...) {
        // Any exception turns into the same empty registration as a group that could not be made.
        return {};
    }
}

void TMnemoPolling::RemoveSubscriber(const TMnemoItem *item)
{
    for (auto *list : {&m_normalSubscribers, &m_fastSubscribers})
        list->erase(std::remove(list->begin(), list->end(), item), list->end());
    m_normalSet.erase(item);
    m_fastSet.erase(item);
}

bool TMnemoPolling::GetValue(const TPassp *record, TPassp &destination) const
{
    // The pointer is looked up before it is read, so one kept from before the records were cleared
    // gives false and leaves destination alone.
    if (!record || !m_records.Contains(record))
        return false;
    std::memcpy(&destination, record, sizeof(TPassp));
    return true;
}

QString TMnemoPolling::ErrorText(const TPassp *record) const
{
    if (!record || !m_records.Contains(record))
        return QStringLiteral("Ошибка!");
    if (record->State == PasspStateNotPolled)
        return StatusNotYetPolled;
    return GetPasspStateText(record);
}

void TMnemoPolling::Tick()
{
    // The flag is cleared before the calls, so data arriving during them is handled on the next
    // tick. Several polls between two ticks lead to one round of calls.
    if (m_fastNew.exchange(false)) {
        for (TMnemoItem *sub : m_fastSubscribers)
            sx::Guarded([&] { sub->Intf().Passp->PasspsChanged(1, m_getPassp, m_getErrorText); });
    }
    if (m_normalNew.exchange(false)) {
        if (onNormalData)
            onNormalData();
        for (TMnemoItem *sub : m_normalSubscribers)
            sx::Guarded([&] { sub->Intf().Passp->PasspsChanged(0, m_getPassp, m_getErrorText); });
    }
}

void TMnemoPolling::Start()
{
    StartGroups();
    m_refresh.start();
}

void TMnemoPolling::StopGroup(bool fast)
{
    if (const int handle = Handle(fast); handle >= 0)
        m_polling().StopPollingGroup(handle);
}

void TMnemoPolling::StartGroups()
{
    for (int handle : {m_fastGroup, m_normalGroup})
        if (handle >= 0)
            m_polling().StartPollingGroup(handle);
}

void TMnemoPolling::ClearNewData()
{
    m_fastNew = false;
    m_normalNew = false;
}

void TMnemoPolling::clearSubscribers()
{
    m_normalSubscribers.clear();
    m_fastSubscribers.clear();
    m_normalSet.clear();
    m_fastSet.clear();
}

void TMnemoPolling::Clear()
{
    // No tick may run while subscribers and records are being dropped.
    m_refresh.stop();
    clearSubscribers();
    // The handles stay valid, so a later Register fills the same groups, with the period they were
    // made with.
    for (int handle : {m_fastGroup, m_normalGroup})
        if (handle >= 0) {
            m_polling().StopPollingGroup(handle);
            m_polling().ClearPollingGroup(handle);
        }
    m_records.Clear();
    ClearNewData();
}

void TMnemoPolling::Release()
{
    m_refresh.stop();
    for (int *handle : {&m_fastGroup, &m_normalGroup}) {
        // With the handle back at -1, the next Register creates a new group and reads the normal
        // period again.
        if (*handle >= 0)
            m_polling().FreePollingGroup(*handle);
        *handle = -1;
    }
    clearSubscribers();
    m_records.Clear();
}

void TMnemoPolling::StopWorker(TDateTime time)
{
    if (!m_worker)
        return;
    // Terminate comes before SetTime so that the worker, once woken, already finds the request to
    // end. Wait must return before the worker is freed. Without a worker the call does nothing, so
    // it can be repeated.
    m_worker->Terminate();
    m_worker->SetTime(time);
    m_worker->Wait();
    m_worker.reset();
}

} // namespace scopix
