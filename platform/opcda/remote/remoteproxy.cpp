/*
 * Presents a daemon's objects as local OPC interfaces. CreateRemoteInstance opens a session and
 * wraps it in a server proxy or a server list proxy; groups and connection points made from there
 * share that same session, which lives until the last of them is gone. The proxies hold hardly any
 * state: a method converts its arguments to wire types, calls the session and converts the outputs
 * back. QueryInterface answers from the offer bits the daemon sent, without a remote call.
 * InstallRemoteFactory ties this to activation by host name, after SecurityForHost has loaded the
 * key and certificate registered for the host.
 */
#include "remoteproxy.h"

#include "activation.h"
#include "hello.h"
#include "remotehost.h"
#include "remotesession.h"
#include "simserver.h"
#include "variantwire.h"

#include <QAtomicInt>
#include <QFile>
#include <QLoggingCategory>

namespace scopix::opcda::remote {

namespace {

QAtomicInt g_timeoutMs; // 0: not set here

// A cursor over a list that is already complete on this side, so stepping through it makes no
// remote call and cannot fail because of the connection.
template <class T> class ListEnum
{
public:
    explicit ListEnum(QList<T> items) : m_items(std::move(items)) {}
    // Gives S_OK only when the full count was delivered. With 5 items and a count of 2, the calls
    // give 2 and 2 with S_OK, then 1 with S_FALSE. When the items end exactly on a count, only the
    // following, empty call says S_FALSE, so callers must use what *out holds even then.
    HRESULT next(DWORD count, QList<T> *out)
    {
        out->clear();
        while (DWORD(out->size()) < count && m_pos < m_items.size())
            *out << m_items[m_pos++];
        return DWORD(out->size()) == count ? S_OK : S_FALSE;
    }
    void reset() { m_pos = 0; }

private:
    QList<T> m_items;
    qsizetype m_pos = 0;
};

class StringEnum : public IEnumString
{
public:
    explicit StringEnum(QStringList names) : m_e(std::move(names)) {}
    HRESULT Next(DWORD count, QStringList *out) override { return m_e.next(count, out); }
    HRESULT Reset() override
    {
        m_e.reset();
        return S_OK;
    }

private:
    ListEnum<QString> m_e;
};

class GuidEnum : public IEnumGUID
{
public:
    explicit GuidEnum(QList<QUuid> ids) : m_e(std::move(ids)) {}
    HRESULT Next(DWORD count, QList<QUuid> *out) override { return m_e.next(count, out); }
    HRESULT Reset() override
    {
        m_e.reset();
        return S_OK;
    }

private:
    ListEnum<QUuid> m_e;
};

using SessionPtr = std::shared_ptr<RemoteServerSession>;

// What every proxy of one daemon object shares.
class ConnectionBase : public IRemoteConnection
{
public:
    explicit ConnectionBase(SessionPtr s) : m_session(std::move(s)) {}
    bool isConnectionLost() const override { return m_session->isLost(); }
    RemoteServerSession *session() const override { return m_session.get(); }
    int callTimeoutMs() const override { return m_session->timeoutMs(); }
    // The time-out belongs to the session, so it also governs the groups made from this object.
    // Zero and negative values become 1 ms rather than meaning no limit.
    void setCallTimeoutMs(int ms) override { m_session->setTimeoutMs(ms > 0 ? ms : 1); }

protected:
    SessionPtr m_session;
};

// Keeps nothing but the session and the group handle. Advise and Unadvise pass both on, so a
// cookie got through one proxy can be given back through another proxy of the same group.
class ConnectionPointProxy : public IConnectionPoint
{
public:
    ConnectionPointProxy(SessionPtr s, quint32 serverGroup)
        : m_session(std::move(s)), m_group(serverGroup)
    {
    }
    std::shared_ptr<IUnknown> QueryInterface(const IID &) override { return {}; }

    HRESULT Advise(const std::shared_ptr<IOPCDataCallback> &sink, DWORD *cookie) override
    {
        if (!sink)
            return E_POINTER;
        // The callback holds its own reference to the sink, which therefore stays alive as long as
        // the session keeps the callback, even if the caller drops its pointer.
        auto deliver = [sink](const DataNotification &n) {
            QList<OPCHANDLE> handles;
            QList<OpcVariant> values;
            QList<OPCQUALITY> qualities;
            QList<FILETIME> times;
            QList<HRESULT> errors;
            handles.reserve(n.items.size());
            values.reserve(n.items.size());
            qualities.reserve(n.items.size());
            times.reserve(n.items.size());
            errors.reserve(n.items.size());
            // The wire carries one record per item, the sink wants parallel lists. Every list gets
            // one entry per round, so index i means the same item in all of them; skipping an
            // entry in one would shift the rest.
            for (const ItemState &s : n.items) {
                handles << s.clientHandle;
                values << FromWire(s.value);
                qualities << s.quality;
                times << s.timestamp;
                errors << s.error;
            }
            // A completed write passes on only handles and errors, and a cancel only the
            // transaction and the group; the other lists are built but not handed over.
            switch (n.kind) {
            case NotifyKind::DataChange:
                sink->OnDataChange(n.transactionId, n.groupClientHandle, n.masterQuality,
                                   n.masterError, handles, values, qualities, times, errors);
                break;
            case NotifyKind::ReadComplete:
                sink->OnReadComplete(n.transactionId, n.groupClientHandle, n.masterQuality,
                                     n.masterError, handles, values, qualities, times, errors);
                break;
            case NotifyKind::WriteComplete:
                sink->OnWriteComplete(n.transactionId, n.groupClientHandle, n.masterError, handles,
                                      errors);
                break;
            case NotifyKind::CancelComplete:
                sink->OnCancelComplete(n.transactionId, n.groupClientHandle);
                break;
            }
        };
        // The cookie goes through a local so that the caller's variable changes only on success.
        quint32 c = 0;
        const HRESULT hr = m_session->advise(m_group, deliver, &c);
        if (Succeeded(hr))
            *cookie = c;
        return hr;
    }
    HRESULT Unadvise(DWORD cookie) override { return m_session->unadvise(m_group, cookie); }

private:
    SessionPtr m_session;
    quint32 m_group;
};

// One group of the daemon's server. It must be owned by a shared_ptr, as AddGroup does with
// make_shared, because QueryInterface hands out shared_from_this().
class GroupProxy : public IOPCItemMgt,
                   public IOPCSyncIO,
                   public IConnectionPointContainer,
                   public std::enable_shared_from_this<GroupProxy>
{
public:
    GroupProxy(SessionPtr s, quint32 serverGroup, quint32 offered)
        : m_session(std::move(s)), m_group(serverGroup), m_offered(offered)
    {
    }

    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        // m_offered is what the daemon said when the group was added. An interface the real group
        // lacks is refused here at once instead of failing later inside a call.
        const bool offered =
            iid == IID_IUnknown || (iid == IID_IOPCItemMgt && (m_offered & OffersItemMgt)) ||
            (iid == IID_IOPCSyncIO && (m_offered & OffersSyncIO)) ||
            (iid == IID_IConnectionPointContainer && (m_offered & OffersConnectionPoints));
        if (!offered)
            return {};
        // The same object is returned for every offered IID, as an IUnknown reached through
        // IOPCItemMgt. The caller still has to cast it to the interface it asked for.
        return std::static_pointer_cast<IOPCItemMgt>(shared_from_this());
    }

    HRESULT AddItems(const QList<OPCITEMDEF> &items, QList<OPCITEMRESULT> *results,
                     QList<HRESULT> *errors) override
    {
        QList<ItemDef> defs;
        defs.reserve(items.size());
        for (const OPCITEMDEF &d : items)
            defs << ItemDef{d.szAccessPath, d.szItemID, d.bActive, d.hClient,
                            d.vtRequestedDataType};
        QList<ItemResult> res;
        QList<HRESULT32> errs;
        // The outputs are cleared before the result is looked at, so a failed call leaves two
        // empty lists and no stale entries. S_FALSE is not a failure: it goes on to the copying,
        // and the per-item errors then tell which items were turned down.
        const HRESULT hr = m_session->addItems(m_group, defs, &res, &errs);
        results->clear();
        errors->clear();
        if (Failed(hr))
            return hr;
        for (const ItemResult &r : std::as_const(res)) {
            OPCITEMRESULT o;
            o.hServer = r.serverHandle;
            o.vtCanonicalDataType = r.canonicalType;
            o.dwAccessRights = r.accessRights;
            *results << o;
        }
        for (HRESULT32 e : std::as_const(errs))
            *errors << e;
        return hr;
    }

    // handles[i] belongs to values[i], and the order is kept on the way to the session. Unlike in
    // AddItems, the item errors are copied whatever the overall result is.
    HRESULT Write(const QList<OPCHANDLE> &handles, const QList<OpcVariant> &values,
                  QList<HRESULT> *errors) override
    {
        QList<WireValue> wire;
        wire.reserve(values.size());
        for (const OpcVariant &v : values)
            wire << ToWire(v);
        QList<HRESULT32> errs;
        const HRESULT hr = m_session->write(m_group, handles, wire, &errs);
        errors->clear();
        for (HRESULT32 e : std::as_const(errs))
            *errors << e;
        return hr;
    }

    HRESULT FindConnectionPoint(const IID &iid, std::shared_ptr<IConnectionPoint> *point) override
    {
        point->reset();
        // Data callbacks are the only connection point passed on; for any other IID *point stays
        // empty.
        if (iid != IID_IOPCDataCallback)
            return CONNECT_E_NOCONNECTION;
        *point = std::make_shared<ConnectionPointProxy>(m_session, m_group);
        return S_OK;
    }

private:
    SessionPtr m_session;
    quint32 m_group;
    quint32 m_offered;
};

// The server object itself. Like GroupProxy it must be owned by a shared_ptr. Its ConnectionBase
// part lets a client reach the session behind the OPC interfaces.
class ServerProxy : public IOPCServer,
                    public IOPCItemProperties,
                    public IOPCBrowseServerAddressSpace,
                    public ConnectionBase,
                    public std::enable_shared_from_this<ServerProxy>
{
public:
    explicit ServerProxy(SessionPtr s) : ConnectionBase(std::move(s)) {}

    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        const quint32 o = m_session->offers();
        // IUnknown and IRemoteConnection are answered whatever the daemon offers, since this proxy
        // implements them by itself; the OPC interfaces need their offer bit.
        const bool offered = iid == IID_IUnknown || iid == IID_IRemoteConnection ||
                             (iid == IID_IOPCServer && (o & OffersServer)) ||
                             (iid == IID_IOPCItemProperties && (o & OffersItemProperties)) ||
                             (iid == IID_IOPCBrowseServerAddressSpace && (o & OffersBrowse));
        if (!offered)
            return {};
        return std::static_pointer_cast<IOPCServer>(shared_from_this());
    }

    HRESULT AddGroup(const QString &name, bool active, DWORD requestedUpdateRate,
                     OPCHANDLE clientGroup, const std::int32_t *, const float *percentDeadband,
                     DWORD lcid, OPCHANDLE *serverGroup, DWORD *revisedUpdateRate, const IID &riid,
                     std::shared_ptr<IUnknown> *unknown) override
    {
        unknown->reset();
        GroupArgs a;
        a.name = name;
        a.active = active;
        a.requestedRate = requestedUpdateRate;
        a.clientGroup = clientGroup;
        // The deadband is optional for the caller but not in the request, so a null pointer is
        // sent as 0.
        a.deadband = percentDeadband ? *percentDeadband : 0.0f;
        a.locale = lcid;
        GroupResult g;
        const HRESULT hr = m_session->addGroup(a, &g);
        if (Failed(hr))
            return hr;
        *serverGroup = g.serverGroup;
        *revisedUpdateRate = g.revisedRate;
        // *unknown stays empty when the group offers nothing or does not offer riid, although the
        // result is a success and *serverGroup is set. Callers must test the pointer, and can
        // still remove the group by its handle.
        if (g.offered) {
            auto group = std::make_shared<GroupProxy>(m_session, g.serverGroup, g.offered);
            *unknown = group->QueryInterface(riid);
        }
        return hr;
    }

    HRESULT GetStatus(OPCSERVERSTATUS *status) override
    {
        ServerStatus st;
        // Read into a local first: on failure the caller's status keeps its old content.
        const HRESULT hr = m_session->getStatus(&st);
        if (Failed(hr))
            return hr;
        status->ftStartTime = st.startTime;
        status->ftCurrentTime = st.currentTime;
        status->ftLastUpdateTime = st.lastUpdateTime;
        status->dwServerState = st.state;
        status->dwGroupCount = st.groupCount;
        status->dwBandWidth = st.bandWidth;
        status->wMajorVersion = st.major;
        status->wMinorVersion = st.minor;
        status->wBuildNumber = st.build;
        status->szVendorInfo = st.vendorInfo;
        return hr;
    }

    HRESULT RemoveGroup(OPCHANDLE serverGroup, bool force) override
    {
        return m_session->removeGroup(serverGroup, force);
    }

    HRESULT GetItemProperties(const QString &itemId, const QList<DWORD> &propertyIds,
                              QList<OpcVariant> *data, QList<HRESULT> *errors) override
    {
        QList<WireValue> values;
        QList<HRESULT32> errs;
        // One value and one error are expected per property ID, in the order asked. Both lists are
        // emptied before the result is tested, so a failure leaves nothing from an earlier call.
        const HRESULT hr = m_session->getItemProperties(itemId, propertyIds, &values, &errs);
        data->clear();
        errors->clear();
        if (Failed(hr))
            return hr;
        for (const WireValue &v : std::as_const(values))
            *data << FromWire(v);
        for (HRESULT32 e : std::as_const(errs))
            *errors << e;
        return hr;
    }

    HRESULT QueryOrganization(OPCNAMESPACETYPE *organization) override
    {
        quint32 org = 0;
        const HRESULT hr = m_session->queryOrganization(&org);
        if (Succeeded(hr))
            *organization = OPCNAMESPACETYPE(org);
        return hr;
    }

    // In OPC browsing the position is state of the server object, and later browse and item ID
    // calls start from it. Calls that move and then browse must therefore keep their order and use
    // the same proxy.
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION direction, const QString &name) override
    {
        return m_session->changeBrowsePosition(direction, name);
    }

    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE browseType, const QString &filter,
                             VARTYPE dataTypeFilter, DWORD accessRightsFilter,
                             std::unique_ptr<IEnumString> *names) override
    {
        names->reset();
        QStringList list;
        // Tells an empty enumeration from none at all. With the flag set, even an empty list gives
        // a StringEnum whose first Next returns S_FALSE; without it *names stays null despite a
        // success, so callers must check it.
        bool enumerator = false;
        const HRESULT hr = m_session->browseItemIds(
            BrowseArgs{browseType, filter, dataTypeFilter, accessRightsFilter}, &list, &enumerator);
        if (Succeeded(hr) && enumerator)
            *names = std::make_unique<StringEnum>(std::move(list));
        return hr;
    }

    HRESULT GetItemID(const QString &itemDataId, QString *itemId) override
    {
        QString id;
        const HRESULT hr = m_session->getItemId(itemDataId, &id);
        if (Succeeded(hr))
            *itemId = id;
        return hr;
    }
};

// The server list component of the host: one root object, and a facade per
// list interface so each forwards to the matching interface in the daemon.
class ServerListProxy : public ConnectionBase, public std::enable_shared_from_this<ServerListProxy>
{
public:
    explicit ServerListProxy(SessionPtr s) : ConnectionBase(std::move(s)) {}
    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override;

    // list2 picks which of the two list interfaces in the daemon gets the call; the facades set
    // it. As in browsing, *classes is filled only when the daemon returned an enumerator.
    HRESULT enumClasses(bool list2, const QList<CATID> &implemented, const QList<CATID> &required,
                        std::unique_ptr<IEnumGUID> *classes)
    {
        classes->reset();
        QList<QUuid> ids;
        bool enumerator = false;
        const HRESULT hr = m_session->enumClasses(list2, implemented, required, &ids, &enumerator);
        if (Succeeded(hr) && enumerator)
            *classes = std::make_unique<GuidEnum>(std::move(ids));
        return hr;
    }
    HRESULT details(bool list2, const CLSID &clsid, QString *progId, QString *userType,
                    QString *indep)
    {
        QString p, u, i;
        const HRESULT hr = m_session->getClassDetails(list2, clsid, &p, &u, &i);
        if (Succeeded(hr)) {
            *progId = p;
            *userType = u;
            // The older list interface has no such output, so List1Facade passes null here.
            if (indep)
                *indep = i;
        }
        return hr;
    }
    HRESULT clsidFromProgId(bool list2, const QString &progId, CLSID *clsid)
    {
        QUuid id;
        const HRESULT hr = m_session->clsidFromProgId(list2, progId, &id);
        if (Succeeded(hr))
            *clsid = id;
        return hr;
    }
};

// Forwards to the shared root with list2 = true. It owns a reference to the root, while the root
// keeps none to its facades, so there is no ownership cycle.
class List2Facade : public IOPCServerList2
{
public:
    explicit List2Facade(std::shared_ptr<ServerListProxy> root) : m_root(std::move(root)) {}
    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        // Asking the root lets a client get from one list interface to the other, or to
        // IRemoteConnection, from whichever it holds.
        return m_root->QueryInterface(iid);
    }
    HRESULT EnumClassesOfCategories(const QList<CATID> &implemented, const QList<CATID> &required,
                                    std::unique_ptr<IEnumGUID> *classes) override
    {
        return m_root->enumClasses(true, implemented, required, classes);
    }
    HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType,
                            QString *indep) override
    {
        return m_root->details(true, clsid, progId, userType, indep);
    }
    HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid) override
    {
        return m_root->clsidFromProgId(true, progId, clsid);
    }

private:
    std::shared_ptr<ServerListProxy> m_root;
};

// The counterpart for the older interface: the same calls with list2 = false.
class List1Facade : public IOPCServerList
{
public:
    explicit List1Facade(std::shared_ptr<ServerListProxy> root) : m_root(std::move(root)) {}
    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        return m_root->QueryInterface(iid);
    }
    HRESULT EnumClassesOfCategories(const QList<CATID> &implemented, const QList<CATID> &required,
                                    std::unique_ptr<IEnumGUID> *classes) override
    {
        return m_root->enumClasses(false, implemented, required, classes);
    }
    HRESULT GetClassDetails(const CLSID &clsid, QString *progId, QString *userType) override
    {
        return m_root->details(false, clsid, progId, userType, nullptr);
    }
    HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid) override
    {
        return m_root->clsidFromProgId(false, progId, clsid);
    }

private:
    std::shared_ptr<ServerListProxy> m_root;
};

// Defined down here because make_shared needs both facades as complete types. Each list query
// makes a new facade, so two pointers to the same interface may differ; to compare objects, ask
// for IID_IUnknown, which gives the root itself.
std::shared_ptr<IUnknown> ServerListProxy::QueryInterface(const IID &iid)
{
    const quint32 o = m_session->offers();
    if (iid == IID_IUnknown || iid == IID_IRemoteConnection)
        return shared_from_this();
    if (iid == IID_IOPCServerList2 && (o & OffersServerList2))
        return std::make_shared<List2Facade>(shared_from_this());
    if (iid == IID_IOPCServerList && (o & OffersServerList))
        return std::make_shared<List1Facade>(shared_from_this());
    return {};
}

} // namespace

int RemoteCallTimeoutMs()
{
    // A value set for the process wins over the simulation's time-out. It is read when an instance
    // is created, so changing it does not touch sessions that already exist.
    const int set = g_timeoutMs.loadRelaxed();
    return set > 0 ? set : SimulationCallTimeoutMs();
}

void SetRemoteCallTimeoutMs(int ms)
{
    // Zero or a negative value is stored as 0, which takes the override away again.
    g_timeoutMs.storeRelaxed(ms > 0 ? ms : 0);
}

HRESULT CreateRemoteInstance(const QUrl &url, const CLSID &clsid, std::shared_ptr<IUnknown> *object,
                             const ClientSecurity &security)
{
    object->reset();
    // DaemonUrl gives an empty URL for a host text it does not accept, so a bad host name looks to
    // the caller like an unreachable server.
    if (url.isEmpty())
        return RPC_S_SERVER_UNAVAILABLE;
    HRESULT32 code = E_FAIL;
    std::unique_ptr<RemoteServerSession> session =
        RemoteServerSession::create(url, clsid, RemoteCallTimeoutMs(), &code, security);
    // A success code without a session is turned into E_FAIL, so that no caller sees success
    // together with an empty object.
    if (!session)
        return Failed(code) ? code : E_FAIL;
    // Ownership moves from the unique_ptr to a shared count. The proxies hold copies, and the
    // session is deleted when the last one lets go.
    SessionPtr shared(session.release(), [](RemoteServerSession *s) { delete s; });
    if (clsid == CLSID_OPCServerList)
        *object = std::make_shared<ServerListProxy>(shared);
    else
        *object = std::static_pointer_cast<IOPCServer>(std::make_shared<ServerProxy>(shared));
    return code;
}

// A host that is not registered is fine and gets an empty key and no certificate. False means that
// something registered for it could not be loaded; the caller must then not connect, since going
// on would drop the protection the registration asks for.
bool SecurityForHost(const ServerRegistry &registry, const QString &host, ClientSecurity *out)
{
    *out = {};
    const ServerRegistration *entry = registry.findHost(host);
    if (!entry)
        return true;
    QString error;
    if (!entry->keyFile.isEmpty() && !hello::ReadKeyFile(entry->keyFile, &out->accessKey, &error)) {
        qCWarning(lcRemote).noquote() << "OPC daemon" << host << "not reached:" << error;
        return false;
    }
    if (!entry->certificateFile.isEmpty()) {
        QFile file(entry->certificateFile);
        if (file.open(QIODevice::ReadOnly))
            out->certificate = QSslCertificate(&file, QSsl::Pem);
        // One test covers both a file that cannot be opened and one without a PEM certificate. A
        // null certificate must not get past here, because the connection would take it to mean no
        // TLS.
        if (out->certificate.isNull()) {
            qCWarning(lcRemote).noquote()
                << "OPC daemon" << host << "not reached: no certificate in"
                << entry->certificateFile;
            return false;
        }
    }
    return true;
}

void InstallRemoteFactory()
{
    SetRemoteFactory([](const QString &host, const CLSID &clsid, std::shared_ptr<IUnknown> *out) {
        ClientSecurity security;
        // Security comes before any connection: a key or certificate that cannot be loaded ends in
        // E_ACCESSDENIED without the daemon being contacted.
        if (!SecurityForHost(ServerRegistry::machine(), host, &security))
            return E_ACCESSDENIED;
        // The port is a default argument of DaemonUrl, so the environment override is looked up
        // anew for each activation.
        return CreateRemoteInstance(DaemonUrl(host), clsid, out, security);
    });
}

} // namespace scopix::opcda::remote
