/*
 * Carries out a remote client's calls on in-process OPC objects. A method finds the object by
 * server id, and where needed by group handle, queries it for the interface the call needs, and
 * converts between wire types and OPC types on the way in and out. createServer hands out the ids
 * and addGroup the group handles that later calls must bring back. Data runs the other way: advise
 * registers a NotifyingCallback at the group's connection point, which turns the server's
 * callbacks into notifications for the sink. Removing a group or releasing a server cuts that
 * callback before the server is told, so nothing is delivered afterwards.
 */
#include "simbackend.h"

#include "activation.h"
#include "variantwire.h"

namespace scopix::opcda::remote {

namespace {

// Turns the server's callbacks into notifications; cut() stops it for good,
// so that a server that still holds it cannot reach a connection that ended.
class NotifyingCallback : public IOPCDataCallback
{
public:
    // An empty function behaves like a callback that is already cut, because send() tests m_sink
    // before it uses it.
    explicit NotifyingCallback(std::function<void(const DataNotification &)> sink)
        : m_sink(std::move(sink))
    {
    }
    // Dropping the function also frees what it captured, while this object may live on in a server
    // that still shares it. There is no way back, so a new advise needs a new object. No lock
    // guards m_sink: cut() and the callbacks must run in the same thread.
    void cut() { m_sink = nullptr; }

    // The lists go to send() by address, because a null pointer there means that this kind of
    // callback has no such list.
    HRESULT OnDataChange(DWORD tid, OPCHANDLE group, HRESULT mq, HRESULT me,
                         const QList<OPCHANDLE> &items, const QList<OpcVariant> &values,
                         const QList<OPCQUALITY> &qualities, const QList<FILETIME> &times,
                         const QList<HRESULT> &errors) override
    {
        return send(NotifyKind::DataChange, tid, group, mq, me, items, &values, &qualities, &times,
                    errors);
    }
    HRESULT OnReadComplete(DWORD tid, OPCHANDLE group, HRESULT mq, HRESULT me,
                           const QList<OPCHANDLE> &items, const QList<OpcVariant> &values,
                           const QList<OPCQUALITY> &qualities, const QList<FILETIME> &times,
                           const QList<HRESULT> &errors) override
    {
        return send(NotifyKind::ReadComplete, tid, group, mq, me, items, &values, &qualities,
                    &times, errors);
    }
    // A completed write carries no master quality, so S_OK (0) fills that field, and the three
    // null lists leave value, quality and timestamp of the items at their defaults.
    HRESULT OnWriteComplete(DWORD tid, OPCHANDLE group, HRESULT me, const QList<OPCHANDLE> &items,
                            const QList<HRESULT> &errors) override
    {
        return send(NotifyKind::WriteComplete, tid, group, S_OK, me, items, nullptr, nullptr,
                    nullptr, errors);
    }
    // The empty item list gives a notification without items; the transaction ID and the group are
    // what the client matches it by.
    HRESULT OnCancelComplete(DWORD tid, OPCHANDLE group) override
    {
        return send(NotifyKind::CancelComplete, tid, group, S_OK, S_OK, {}, nullptr, nullptr,
                    nullptr, {});
    }

private:
    // items decides how many entries the notification gets; the other lists are matched to it by
    // index and may be absent or shorter. With three items and two values, the third entry keeps
    // its default value and still goes out with its client handle.
    HRESULT send(NotifyKind kind, DWORD tid, OPCHANDLE group, HRESULT mq, HRESULT me,
                 const QList<OPCHANDLE> &items, const QList<OpcVariant> *values,
                 const QList<OPCQUALITY> *qualities, const QList<FILETIME> *times,
                 const QList<HRESULT> &errors)
    {
        // A cut callback still answers with success, so the server does not see a failed delivery.
        if (!m_sink)
            return S_OK;
        DataNotification n;
        n.kind = kind;
        // This is the client's handle for the group. The server's handle is not part of the
        // callback, so the serverGroup field stays unset here.
        n.groupClientHandle = group;
        n.transactionId = tid;
        n.masterQuality = mq;
        n.masterError = me;
        n.items.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            ItemState s;
            s.clientHandle = items[i];
            if (values && i < values->size())
                s.value = ToWire(values->at(i));
            if (qualities && i < qualities->size())
                s.quality = qualities->at(i);
            if (times && i < times->size())
                s.timestamp = times->at(i);
            // An item without an entry in errors counts as good.
            s.error = i < errors.size() ? errors[i] : S_OK;
            n.items << s;
        }
        // The sink gets a reference to a local object, so it must copy whatever it needs after
        // returning.
        m_sink(n);
        return S_OK;
    }

    std::function<void(const DataNotification &)> m_sink;
};

// Group keeps its callback as the general interface, hence the cast back to reach cut(). A
// dynamic_cast of a null pointer gives null, so a group that was never advised can be passed as
// well.
void Cut(const std::shared_ptr<IOPCDataCallback> &sink)
{
    if (auto *c = dynamic_cast<NotifyingCallback *>(sink.get()))
        c->cut();
}

// Reads an enumerator out, at most max elements, in bounded batches.
template <class Enum, class List> void Drain(Enum *e, quint32 max, List *out)
{
    constexpr DWORD kBatch = 256;
    // Elements are added a whole batch at a time and the loop ends once more than max are held, so
    // out can end up longer than max. With max 4 and a long enumerator, the first batch already
    // leaves 256 elements. Callers must not take max as the exact length.
    while (quint32(out->size()) <= max) {
        List batch;
        const HRESULT hr = e->Next(kBatch, &batch);
        // A failing Next ends the reading, and the elements of earlier batches stay in out.
        if (Failed(hr))
            break;
        *out += batch;
        // By COM convention Next answers S_FALSE for a last, shorter batch, so the batch is kept
        // before the code is tested. The test for an empty batch stops an enumerator that says
        // S_OK without delivering, which would otherwise loop forever.
        if (hr != S_OK || batch.isEmpty())
            break;
    }
}

} // namespace

SimDaemonBackend::SimDaemonBackend(std::shared_ptr<const ServerRegistry> registry)
    : m_registry(std::move(registry))
{
}

SimDaemonBackend::~SimDaemonBackend()
{
    // releaseServer erases the entry it is given, so begin() is a different server each time and
    // the loop ends. In a destructor the virtual call reaches this class's own version.
    while (!m_servers.empty())
        releaseServer(m_servers.begin()->first);
}

// Null for an unknown id. The pointer survives the adding or erasing of other servers, because
// std::map does not move its nodes, but it dangles once this server is released.
SimDaemonBackend::Server *SimDaemonBackend::server(quint32 id)
{
    const auto it = m_servers.find(id);
    return it == m_servers.end() ? nullptr : &it->second;
}

// Null when either the server or the group is unknown; callers report both as OPC_E_INVALIDHANDLE.
SimDaemonBackend::Group *SimDaemonBackend::group(quint32 serverId, quint32 serverGroup)
{
    Server *s = server(serverId);
    if (!s)
        return nullptr;
    const auto it = s->groups.find(serverGroup);
    return it == s->groups.end() ? nullptr : &it->second;
}

// The counter is raised before use, so the first server gets id 1. On failure serverId is left as
// it was and nothing is stored.
HRESULT32 SimDaemonBackend::createServer(const QUuid &clsid, quint32 *serverId)
{
    std::shared_ptr<IUnknown> object;
    const HRESULT hr = CreateLocalInstance(*m_registry, clsid, &object);
    if (Failed(hr))
        return hr;
    // Success without an object is turned into a failure, so that no id ever stands for an empty
    // entry.
    if (!object)
        return E_FAIL;
    *serverId = ++m_nextId;
    m_servers[*serverId].object = std::move(object);
    return hr;
}

// An unknown id is ignored, so releasing the same server twice does no harm.
void SimDaemonBackend::releaseServer(quint32 serverId)
{
    Server *s = server(serverId);
    if (!s)
        return;
    // This is null for an object such as a server list. Such an object has no groups either, since
    // addGroup demands the same interface.
    const auto opc = Query<IOPCServer>(s->object);
    for (auto &[handle, g] : s->groups) {
        // The cut comes first, so that callbacks the server makes during Unadvise or RemoveGroup
        // go nowhere.
        Cut(g.sink);
        // Cookie 0 means that no callback is registered at the moment.
        if (g.point && g.cookie)
            g.point->Unadvise(g.cookie);
        if (opc)
            opc->RemoveGroup(handle, true);
    }
    // The groups are erased together with the server, not inside the loop, where erasing would
    // invalidate the iterator in use. The pointer s is dead from here on.
    m_servers.erase(serverId);
}

// Tells the client beforehand which interfaces the object answers to: one that has just
// IOPCServerList gives OffersServerList alone. An unknown id gives 0.
quint32 SimDaemonBackend::offers(quint32 serverId)
{
    Server *s = server(serverId);
    if (!s)
        return 0;
    quint32 bits = 0;
    if (Query<IOPCServer>(s->object))
        bits |= OffersServer;
    if (Query<IOPCItemProperties>(s->object))
        bits |= OffersItemProperties;
    if (Query<IOPCBrowseServerAddressSpace>(s->object))
        bits |= OffersBrowse;
    if (Query<IOPCServerList>(s->object))
        bits |= OffersServerList;
    if (Query<IOPCServerList2>(s->object))
        bits |= OffersServerList2;
    return bits;
}

HRESULT32 SimDaemonBackend::addGroup(quint32 serverId, const GroupArgs &a, GroupResult *result)
{
    Server *s = server(serverId);
    const auto opc = s ? Query<IOPCServer>(s->object) : nullptr;
    if (!opc)
        return E_NOINTERFACE;
    // AddGroup takes the deadband by address. The nullptr before it in the call is the time bias,
    // for which no value is passed.
    const float deadband = a.deadband;
    OPCHANDLE handle = 0;
    DWORD revised = 0;
    std::shared_ptr<IUnknown> object;
    const HRESULT hr =
        opc->AddGroup(a.name, a.active, a.requestedRate, a.clientGroup, nullptr, &deadband,
                      a.locale, &handle, &revised, IID_IOPCItemMgt, &object);
    // Success codes other than S_OK, such as one for a revised update rate, go on, and the client
    // gets both the code and the filled result.
    if (Failed(hr))
        return hr;
    result->serverGroup = handle;
    result->revisedRate = revised;
    result->offered = 0;
    if (object) {
        if (Query<IOPCItemMgt>(object))
            result->offered |= OffersItemMgt;
        if (Query<IOPCSyncIO>(object))
            result->offered |= OffersSyncIO;
        if (Query<IConnectionPointContainer>(object))
            result->offered |= OffersConnectionPoints;
    }
    // Moved last, since the queries above still need the object. The key is the server's handle,
    // which the client sends back in later calls.
    s->groups[handle].object = std::move(object);
    return hr;
}

HRESULT32 SimDaemonBackend::removeGroup(quint32 serverId, quint32 serverGroup, bool force)
{
    Server *s = server(serverId);
    const auto opc = s ? Query<IOPCServer>(s->object) : nullptr;
    if (!opc)
        return E_NOINTERFACE;
    // The callback is cut before the outcome is known. If the server then refuses the removal, the
    // group stays in the map but sends nothing until a new advise.
    if (Group *g = group(serverId, serverGroup))
        Cut(g->sink);
    const HRESULT hr = opc->RemoveGroup(serverGroup, force);
    if (Succeeded(hr))
        s->groups.erase(serverGroup);
    return hr;
}

HRESULT32 SimDaemonBackend::addItems(quint32 serverId, quint32 serverGroup,
                                     const QList<ItemDef> &items, QList<ItemResult> *results,
                                     QList<HRESULT32> *errors)
{
    Group *g = group(serverId, serverGroup);
    const auto mgt = g ? Query<IOPCItemMgt>(g->object) : nullptr;
    // Two different answers: a group that exists without the interface gives E_NOINTERFACE, an
    // unknown server or group gives OPC_E_INVALIDHANDLE.
    if (!mgt)
        return g ? E_NOINTERFACE : OPC_E_INVALIDHANDLE;
    QList<OPCITEMDEF> defs;
    defs.reserve(items.size());
    for (const ItemDef &d : items) {
        OPCITEMDEF def;
        def.szAccessPath = d.accessPath;
        def.szItemID = d.itemId;
        def.bActive = d.active;
        def.hClient = d.clientHandle;
        def.vtRequestedDataType = d.requestedType;
        defs << def;
    }
    QList<OPCITEMRESULT> res;
    QList<HRESULT> errs;
    const HRESULT hr = mgt->AddItems(defs, &res, &errs);
    // Results and errors are appended in the server's order, which follows defs, so the client
    // matches them to its items by position. This happens for failing codes too; hr tells whether
    // they count.
    for (const OPCITEMRESULT &r : std::as_const(res))
        *results << ItemResult{r.hServer, r.vtCanonicalDataType, r.dwAccessRights};
    for (HRESULT e : std::as_const(errs))
        *errors << e;
    return hr;
}

HRESULT32 SimDaemonBackend::write(quint32 serverId, quint32 serverGroup,
                                  const QList<quint32> &handles, const QList<WireValue> &values,
                                  QList<HRESULT32> *errors)
{
    Group *g = group(serverId, serverGroup);
    const auto io = g ? Query<IOPCSyncIO>(g->object) : nullptr;
    if (!io)
        return g ? E_NOINTERFACE : OPC_E_INVALIDHANDLE;
    // Values are converted one for one, so that values and handles still pair up by index.
    QList<OpcVariant> vs;
    vs.reserve(values.size());
    for (const WireValue &v : values)
        vs << FromWire(v);
    QList<HRESULT> errs;
    const HRESULT hr = io->Write(handles, vs, &errs);
    for (HRESULT e : std::as_const(errs))
        *errors << e;
    return hr;
}

HRESULT32 SimDaemonBackend::advise(quint32 serverId, quint32 serverGroup,
                                   std::function<void(const DataNotification &)> sink,
                                   quint32 *cookie)
{
    Group *g = group(serverId, serverGroup);
    const auto cpc = g ? Query<IConnectionPointContainer>(g->object) : nullptr;
    if (!cpc)
        return g ? E_FAIL : OPC_E_INVALIDHANDLE;
    std::shared_ptr<IConnectionPoint> point;
    HRESULT hr = cpc->FindConnectionPoint(IID_IOPCDataCallback, &point);
    // A success code without a connection point must not pass, because the next step calls through
    // it.
    if (Failed(hr) || !point)
        return Failed(hr) ? hr : E_FAIL;
    auto callback = std::make_shared<NotifyingCallback>(std::move(sink));
    DWORD c = 0;
    // Registering comes before the old callback is cut, so after a failed Advise the earlier
    // callback keeps delivering.
    hr = point->Advise(callback, &c);
    if (Failed(hr)) {
        // The server may have kept a reference even though it failed, so the callback is silenced
        // before it is dropped.
        callback->cut();
        return hr;
    }
    Cut(g->sink); // one callback per group: a second Advise replaces the first here
    g->point = point;
    g->sink = callback;
    g->cookie = c;
    *cookie = c;
    return hr;
}

HRESULT32 SimDaemonBackend::unadvise(quint32 serverId, quint32 serverGroup, quint32 cookie)
{
    Group *g = group(serverId, serverGroup);
    if (!g || !g->point)
        return g ? CONNECT_E_NOCONNECTION : OPC_E_INVALIDHANDLE;
    const HRESULT hr = g->point->Unadvise(cookie);
    // The client may pass the cookie of a callback that was replaced. If advise gave 1 and then 2,
    // unadvise(1) ends the first registration at the point and leaves the callback with cookie 2
    // running.
    if (Succeeded(hr) && cookie == g->cookie) {
        Cut(g->sink);
        g->sink.reset();
        // Marks the group as unadvised, so that releaseServer does not call Unadvise again.
        g->cookie = 0;
    }
    return hr;
}

HRESULT32 SimDaemonBackend::getStatus(quint32 serverId, ServerStatus *st)
{
    Server *s = server(serverId);
    const auto opc = s ? Query<IOPCServer>(s->object) : nullptr;
    if (!opc)
        return E_NOINTERFACE;
    OPCSERVERSTATUS status;
    const HRESULT hr = opc->GetStatus(&status);
    // The fields are copied whatever hr says; on failure they are what status held after the call,
    // and the returned code tells the client not to use them.
    st->startTime = status.ftStartTime;
    st->currentTime = status.ftCurrentTime;
    st->lastUpdateTime = status.ftLastUpdateTime;
    st->state = status.dwServerState;
    st->groupCount = status.dwGroupCount;
    st->bandWidth = status.dwBandWidth;
    st->major = status.wMajorVersion;
    st->minor = status.wMinorVersion;
    st->build = status.wBuildNumber;
    st->vendorInfo = status.szVendorInfo;
    return hr;
}

HRESULT32 SimDaemonBackend::getItemProperties(quint32 serverId, const QString &itemId,
                                              const QList<quint32> &propertyIds,
                                              QList<WireValue> *data, QList<HRESULT32> *errors)
{
    Server *s = server(serverId);
    const auto props = s ? Query<IOPCItemProperties>(s->object) : nullptr;
    if (!props)
        return E_NOINTERFACE;
    QList<OpcVariant> values;
    QList<HRESULT> errs;
    const HRESULT hr = props->GetItemProperties(itemId, propertyIds, &values, &errs);
    // Values and errors are parallel lists in the order of propertyIds, so one property can fail
    // while the others carry data.
    for (const OpcVariant &v : std::as_const(values))
        *data << ToWire(v);
    for (HRESULT e : std::as_const(errs))
        *errors << e;
    return hr;
}

HRESULT32 SimDaemonBackend::queryOrganization(quint32 serverId, quint32 *organization)
{
    Server *s = server(serverId);
    const auto browse = s ? Query<IOPCBrowseServerAddressSpace>(s->object) : nullptr;
    if (!browse)
        return E_NOINTERFACE;
    // Preset, so that organization gets a defined value even if the call fails without setting it.
    OPCNAMESPACETYPE org = OPC_NS_HIERARCHIAL;
    const HRESULT hr = browse->QueryOrganization(&org);
    *organization = org;
    return hr;
}

HRESULT32 SimDaemonBackend::changeBrowsePosition(quint32 serverId, quint32 direction,
                                                 const QString &name)
{
    Server *s = server(serverId);
    const auto browse = s ? Query<IOPCBrowseServerAddressSpace>(s->object) : nullptr;
    if (!browse)
        return E_NOINTERFACE;
    // The browse position belongs to the server object, so a move here changes what later
    // browseItemIds and getItemId calls for the same server id refer to.
    return browse->ChangeBrowsePosition(OPCBROWSEDIRECTION(direction), name);
}

HRESULT32 SimDaemonBackend::browseItemIds(quint32 serverId, const BrowseArgs &a, quint32 maxNames,
                                          QStringList *names, bool *enumerator)
{
    Server *s = server(serverId);
    const auto browse = s ? Query<IOPCBrowseServerAddressSpace>(s->object) : nullptr;
    if (!browse)
        return E_NOINTERFACE;
    std::unique_ptr<IEnumString> e;
    const HRESULT hr = browse->BrowseOPCItemIDs(OPCBROWSETYPE(a.browseType), a.filter,
                                                a.dataTypeFilter, a.accessRightsFilter, &e);
    *enumerator = bool(e);
    // An enumerator cannot travel over the wire, so its elements are read out here. The separate
    // flag lets the client tell an empty list from no enumerator at all, and hr stays the code of
    // the browse call.
    if (e)
        Drain(e.get(), maxNames, names);
    return hr;
}

HRESULT32 SimDaemonBackend::getItemId(quint32 serverId, const QString &name, QString *itemId)
{
    Server *s = server(serverId);
    const auto browse = s ? Query<IOPCBrowseServerAddressSpace>(s->object) : nullptr;
    if (!browse)
        return E_NOINTERFACE;
    return browse->GetItemID(name, itemId);
}

HRESULT32 SimDaemonBackend::enumClasses(quint32 serverId, bool list2,
                                        const QList<QUuid> &implemented,
                                        const QList<QUuid> &required, quint32 maxClasses,
                                        QList<QUuid> *classes, bool *enumerator)
{
    Server *s = server(serverId);
    if (!s)
        return E_NOINTERFACE;
    std::unique_ptr<IEnumGUID> e;
    // Stands when the object lacks the interface that list2 selects; the other interface is not
    // tried in its place.
    HRESULT hr = E_NOINTERFACE;
    if (list2) {
        if (const auto l = Query<IOPCServerList2>(s->object))
            hr = l->EnumClassesOfCategories(implemented, required, &e);
    } else if (const auto l = Query<IOPCServerList>(s->object)) {
        hr = l->EnumClassesOfCategories(implemented, required, &e);
    }
    *enumerator = bool(e);
    if (e)
        Drain(e.get(), maxClasses, classes);
    return hr;
}

HRESULT32 SimDaemonBackend::getClassDetails(quint32 serverId, bool list2, const QUuid &clsid,
                                            QString *progId, QString *userType, QString *indep)
{
    Server *s = server(serverId);
    if (!s)
        return E_NOINTERFACE;
    if (list2) {
        const auto l = Query<IOPCServerList2>(s->object);
        return l ? l->GetClassDetails(clsid, progId, userType, indep) : E_NOINTERFACE;
    }
    const auto l = Query<IOPCServerList>(s->object);
    // The older interface has no version-independent ProgID, so indep is left untouched on this
    // path.
    return l ? l->GetClassDetails(clsid, progId, userType) : E_NOINTERFACE;
}

HRESULT32 SimDaemonBackend::clsidFromProgId(quint32 serverId, bool list2, const QString &progId,
                                            QUuid *clsid)
{
    Server *s = server(serverId);
    if (!s)
        return E_NOINTERFACE;
    if (list2) {
        const auto l = Query<IOPCServerList2>(s->object);
        return l ? l->CLSIDFromProgID(progId, clsid) : E_NOINTERFACE;
    }
    const auto l = Query<IOPCServerList>(s->object);
    return l ? l->CLSIDFromProgID(progId, clsid) : E_NOINTERFACE;
}

} // namespace scopix::opcda::remote
