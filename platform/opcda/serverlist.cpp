/*
 * Answers the questions an OPC client asks when it browses for servers: which classes belong to
 * given categories, what a class is called and which CLSID a ProgID has. The object works on its
 * own copy of a ServerRegistry and hands out class lists through an enumerator that owns its IDs.
 * The calls that enumerate or look up are recorded in CallLog with their result. Objects have to
 * come from CreateServerListObject, which sets the self reference that QueryInterface depends on.
 */
#include "serverlist.h"

#include "calllog.h"

namespace scopix::opcda {

namespace {

class GuidEnum : public IEnumGUID
{
public:
    explicit GuidEnum(QList<QUuid> ids) : m_ids(std::move(ids)) {}
    // Gives up to count IDs from the current position. With 3 IDs, Next(2) yields two and S_OK,
    // and a second Next(2) yields the last one and S_FALSE, which tells the caller that the list
    // has run out.
    HRESULT Next(DWORD count, QList<QUuid> *out) override
    {
        out->clear();
        while (DWORD(out->size()) < count && m_pos < m_ids.size())
            out->append(m_ids.at(m_pos++));
        return DWORD(out->size()) == count ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_pos = 0;
        return S_OK;
    }

private:
    QList<QUuid> m_ids;
    qsizetype m_pos = 0;
};

QString GuidList(const QList<CATID> &ids)
{
    QStringList parts;
    for (const auto &id : ids)
        parts.append(id.toString(QUuid::WithBraces).toUpper());
    return parts.join(QLatin1Char(','));
}

class ServerListObject : public IOPCServerList, public IOPCServerList2
{
public:
    explicit ServerListObject(const ServerRegistry &registry) : m_registry(registry) {}

    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        // IUnknown is granted in any case, the two list interfaces only when the registry offers
        // them. The cast through IOPCServerList settles which base supplies the IUnknown, the same
        // one CreateServerListObject returns.
        if (iid == IID_IUnknown || (iid == IID_IOPCServerList2 && m_registry.offersServerList2()) ||
            (iid == IID_IOPCServerList && m_registry.offersServerList()))
            return std::static_pointer_cast<IUnknown>(
                std::static_pointer_cast<IOPCServerList>(m_self.lock()));
        return {};
    }

    HRESULT EnumClassesOfCategories(const QList<CATID> &implemented, const QList<CATID> &required,
                                    std::unique_ptr<IEnumGUID> *classes) override
    {
        // A server qualifies when it has at least one implemented category and every required one.
        // An empty implemented list therefore matches nothing, while an empty required list
        // excludes nothing. No match still gives S_OK, with an empty enumerator.
        QList<QUuid> ids;
        for (const auto &s : m_registry.servers()) {
            bool any = false;
            for (const auto &c : implemented)
                any = any || s.categories.contains(c);
            bool all = true;
            for (const auto &c : required)
                all = all && s.categories.contains(c);
            if (any && all)
                ids.append(s.clsid);
        }
        *classes = std::make_unique<GuidEnum>(ids);
        log(QStringLiteral("EnumClassesOfCategories"), {GuidList(implemented), GuidList(required)},
            S_OK);
        return S_OK;
    }

    HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType) override
    {
        return details(clsid, progId, userType, nullptr);
    }

    HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType,
                            QString *versionIndependentProgId) override
    {
        return details(clsid, progId, userType, versionIndependentProgId);
    }

    HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid) override
    {
        const HRESULT hr = m_registry.clsidFromProgId(progId, clsid);
        log(QStringLiteral("CLSIDFromProgID"), {progId}, hr);
        return hr;
    }

    // Weak, because a shared pointer to itself would keep the object alive forever.
    std::weak_ptr<ServerListObject> m_self;

private:
    HRESULT details(const CLSID &clsid, QString *progId, QString *userType, QString *verInd)
    {
        const ServerRegistration *s = m_registry.findClsid(clsid);
        // For an unknown class the output strings are left untouched, so callers must look at the
        // result first.
        const HRESULT hr = s ? S_OK : REGDB_E_CLASSNOTREG;
        if (s) {
            *progId = s->progId;
            *userType = s->description;
            if (verInd) {
                // "Vendor.Server.1" -> "Vendor.Server"
                QString v = s->progId;
                // Only a numeric last part is cut: "Scopix.Simulation.1" has its last dot at 17
                // and becomes "Scopix.Simulation", while "Vendor.Server" stays whole. Without a
                // dot, or with only a leading one, the ProgID is also kept as it is.
                const int dot = v.lastIndexOf(QLatin1Char('.'));
                bool numeric = false;
                if (dot > 0)
                    v.mid(dot + 1).toInt(&numeric);
                *verInd = numeric ? v.left(dot) : v;
            }
        }
        log(QStringLiteral("GetClassDetails"), {clsid.toString(QUuid::WithBraces).toUpper()}, hr);
        return hr;
    }

    void log(const QString &method, const QStringList &args, HRESULT hr)
    {
        CallLog::record({QStringLiteral("OPCEnum"), method, args, hr});
    }

    // A copy, so a later ServerRegistry::reload() does not change what an existing object reports.
    ServerRegistry m_registry;
};

} // namespace

std::shared_ptr<IUnknown> CreateServerListObject(const ServerRegistry &registry)
{
    auto obj = std::make_shared<ServerListObject>(registry);
    obj->m_self = obj;
    return std::static_pointer_cast<IUnknown>(std::static_pointer_cast<IOPCServerList>(obj));
}

} // namespace scopix::opcda
