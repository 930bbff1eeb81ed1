/*
 * Serves the requests of one client connection by decoding a frame, calling the backend and
 * encoding the reply. handle reads the operation and server id and checks that the server belongs
 * to this channel; dispatch reads the remaining arguments, calls the backend and writes the result
 * code ahead of any data. m_groups records the item count of each group under its server and
 * m_items is the running total, and the connection's limits are tested against both. Data
 * notifications travel the other way, through the callback handed over in Advise. Destroying the
 * channel releases the servers that are still registered.
 */
#include "daemonchannel.h"

namespace scopix::opcda::remote {

namespace {
QByteArray Result(HRESULT32 code)
{
    return WireWriter().i32(code).take();
}

// Reads a counted list and stops at the first failed read. The caller must still check atEnd()
// before it uses the result.
QList<QUuid> ReadUuids(WireReader &in, quint32 max)
{
    const quint32 n = in.count(max, 16);
    QList<QUuid> ids;
    for (quint32 i = 0; i < n && in.ok(); ++i)
        ids << in.uuid();
    return ids;
}
} // namespace

// The value goes to the client in the CreateServer reply. This default claims the full set, even
// though the defaults below answer E_NOTIMPL.
quint32 DaemonBackend::offers(quint32)
{
    return OffersAllServer;
}
HRESULT32 DaemonBackend::unadvise(quint32, quint32, quint32)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::getStatus(quint32, ServerStatus *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::getItemProperties(quint32, const QString &, const QList<quint32> &,
                                           QList<WireValue> *, QList<HRESULT32> *)
{
    return hr::E_NOTIMPL_;
}
// The output is left untouched, as in the other defaults. dispatch sends the organization word
// even after a failure, so the client then gets its preset 0.
HRESULT32 DaemonBackend::queryOrganization(quint32, quint32 *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::changeBrowsePosition(quint32, quint32, const QString &)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::browseItemIds(quint32, const BrowseArgs &, quint32, QStringList *, bool *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::getItemId(quint32, const QString &, QString *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::enumClasses(quint32, bool, const QList<QUuid> &, const QList<QUuid> &,
                                     quint32, QList<QUuid> *, bool *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::getClassDetails(quint32, bool, const QUuid &, QString *, QString *,
                                         QString *)
{
    return hr::E_NOTIMPL_;
}
HRESULT32 DaemonBackend::clsidFromProgId(quint32, bool, const QString &, QUuid *)
{
    return hr::E_NOTIMPL_;
}

// Takes sole ownership of the backend, which must not be null because dispatch calls it without a
// check.
DaemonChannel::DaemonChannel(std::unique_ptr<DaemonBackend> backend, const WireLimits &limits)
    : m_backend(std::move(backend)), m_limits(limits)
{
}

// Removes the server's entry and gives its items back to the connection's budget: groups with 3
// and 5 items lower m_items by 8. An unknown id changes nothing.
void DaemonChannel::forgetServer(quint32 serverId)
{
    for (quint32 n : m_groups.take(serverId))
        m_items -= n;
}

// Depends on m_groups listing exactly the servers still open: CreateServer adds an id after
// success and ReleaseServer takes it out.
DaemonChannel::~DaemonChannel()
{
    // The client went away: its servers (and their groups) go with it.
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        m_backend->releaseServer(it.key());
}

QByteArray DaemonChannel::EncodeNames(HRESULT32 code, QStringList names, bool enumerator,
                                      quint32 max) const
{
    // The reply must fit one frame as well: long names cut the list earlier.
    qint64 budget = qint64(m_limits.maxFrameBytes) - 1024;
    qsizetype fit = 0;
    for (; fit < names.size() && quint32(fit) < max; ++fit) {
        // A name costs a 4-byte length plus 2 bytes per character, counted after the same cut that
        // is applied when it is written. With a 2048-byte frame the budget is 1024, so five names
        // of 100 characters fit (5 * 204 = 1020) and the sixth ends the list.
        budget -= 4 + 2 * qMin(names[fit].size(), qsizetype(m_limits.maxStringChars));
        if (budget < 0)
            break;
    }
    // S_FALSE tells the client that the list is incomplete, and it replaces whatever success code
    // the backend gave. A failure code is left alone, since no names are sent with it.
    if (code >= 0 && fit < names.size()) {
        names.resize(fit);
        code = hr::S_FALSE_;
    }
    WireWriter w;
    w.i32(code);
    if (code >= 0) {
        w.boolean(enumerator).u32(quint32(names.size()));
        for (const QString &n : std::as_const(names))
            w.str(n.left(int(m_limits.maxStringChars)));
    }
    return w.take();
}

QByteArray DaemonChannel::handle(const QByteArray &request)
{
    WireReader in(request, m_limits);
    const quint16 op = in.u16();
    const quint32 serverId = in.u32();
    if (!in.ok())
        return Result(hr::E_INVALIDARG_);
    // CreateServer is exempt because the client has no id yet; the one it sends is ignored. Other
    // operations must name a server that was created through this channel and not yet released.
    if (Op(op) != Op::CreateServer && !m_groups.contains(serverId))
        return Result(hr::E_INVALIDARG_);
    return dispatch(Op(op), serverId, in);
}

// The cases share one order: read the arguments, require atEnd(), then call the backend. A request
// with surplus bytes is therefore refused before it has any effect, and a new case has to keep to
// this.
QByteArray DaemonChannel::dispatch(Op op, quint32 serverId, WireReader &in)
{
    const QByteArray refused = Result(hr::E_INVALIDARG_);
    switch (op) {
    case Op::CreateServer: {
        const QUuid clsid = in.uuid();
        if (!in.atEnd())
            return refused;
        // Tested before the backend is called, so there is no new server to undo when the limit is
        // reached.
        if (quint32(m_groups.size()) >= m_limits.maxServersPerConnection)
            return Result(hr::E_OUTOFMEMORY_);
        quint32 id = 0;
        const HRESULT32 code = m_backend->createServer(clsid, &id);
        if (code < 0)
            return Result(code);
        // From here on handle accepts the id, and the destructor will release it.
        m_groups.insert(id, {});
        return WireWriter().i32(code).u32(id).u32(m_backend->offers(id)).take();
    }
    case Op::ReleaseServer:
        if (!in.atEnd())
            return refused;
        m_backend->releaseServer(serverId);
        forgetServer(serverId);
        return Result(hr::S_OK_);
    case Op::AddGroup: {
        GroupArgs a;
        a.name = in.str();
        a.active = in.boolean();
        a.requestedRate = in.u32();
        a.clientGroup = in.u32();
        a.deadband = in.f32();
        a.locale = in.u32();
        if (!in.atEnd())
            return refused;
        // handle has already found the server, so this does not create an entry. The reference is
        // held across the backend call, so addGroup must not lead back to a change of m_groups.
        QHash<quint32, quint32> &groups = m_groups[serverId];
        if (quint32(groups.size()) >= m_limits.maxGroupsPerServer)
            return Result(hr::E_OUTOFMEMORY_);
        GroupResult g;
        const HRESULT32 code = m_backend->addGroup(serverId, a, &g);
        if (code < 0)
            return Result(code);
        groups.insert(g.serverGroup, 0);
        return WireWriter().i32(code).u32(g.serverGroup).u32(g.revisedRate).u32(g.offered).take();
    }
    case Op::RemoveGroup: {
        const quint32 group = in.u32();
        const bool force = in.boolean();
        if (!in.atEnd())
            return refused;
        const HRESULT32 code = m_backend->removeGroup(serverId, group, force);
        // The items are given back only once the backend has really removed the group. take yields
        // 0 for an unknown group, which leaves the total as it was.
        if (code >= 0)
            m_items -= m_groups[serverId].take(group);
        return Result(code);
    }
    case Op::AddItems: {
        const quint32 group = in.u32();
        // 15 is the size of the smallest item: two empty strings at 4 bytes each, 1 for the flag,
        // 4 for the client handle and 2 for the type.
        const quint32 n = in.count(m_limits.maxItemsPerCall, 15);
        QList<ItemDef> items;
        items.reserve(n);
        for (quint32 i = 0; i < n && in.ok(); ++i) {
            ItemDef d;
            d.accessPath = in.str();
            d.itemId = in.str();
            d.active = in.boolean();
            d.clientHandle = in.u32();
            d.requestedType = in.u16();
            items << d;
        }
        if (!in.atEnd())
            return refused;
        // Past the connection's budget the items never reach the backend.
        const qsizetype room = qsizetype(m_limits.maxItemsPerConnection -
                                         qMin<quint64>(m_items, m_limits.maxItemsPerConnection));
        // With a limit of 1000 and 990 items in use, room is 10: of 25 requested items the first
        // 10 go to the backend and 15 are refused. The qMin above keeps the unsigned subtraction
        // from wrapping.
        const qsizetype taken = qMin(room, items.size());
        QList<ItemResult> results;
        QList<HRESULT32> errors;
        HRESULT32 code = hr::S_OK_;
        // Without room the backend is not called and code stays S_OK, to become S_FALSE below if
        // any items were requested.
        if (taken > 0)
            code = m_backend->addItems(serverId, group, items.first(taken), &results, &errors);
        WireWriter w;
        if (code >= 0) {
            // The order of the resizes matters. The first pair marks entries the backend failed to
            // report as E_FAIL, and the second marks the items beyond the budget as E_OUTOFMEMORY.
            // The reply thus has one entry for each requested item, in request order.
            results.resize(taken);
            errors.resize(taken, hr::E_FAIL_);
            results.resize(items.size());
            errors.resize(items.size(), hr::E_OUTOFMEMORY_);
            if (taken < items.size())
                code = hr::S_FALSE_;
            quint32 added = 0;
            // Only accepted items count against the budget, as a rejected one takes no place in
            // the group.
            for (qsizetype i = 0; i < taken; ++i)
                added += errors[i] >= 0 ? 1 : 0;
            // find is used instead of operator[] so that an unknown group does not get an entry.
            if (auto groups = m_groups.find(serverId); groups != m_groups.end())
                if (auto count = groups->find(group); count != groups->end()) {
                    *count += added;
                    m_items += added;
                }
        }
        w.i32(code);
        if (code >= 0) {
            w.u32(quint32(items.size()));
            for (int i = 0; i < items.size(); ++i)
                w.u32(results[i].serverHandle)
                    .u16(results[i].canonicalType)
                    .u32(results[i].accessRights)
                    .i32(errors[i]);
        }
        return w.take();
    }
    case Op::Write: {
        const quint32 group = in.u32();
        const quint32 n = in.count(m_limits.maxItemsPerCall, 6);
        QList<quint32> handles;
        QList<WireValue> values;
        for (quint32 i = 0; i < n && in.ok(); ++i) {
            handles << in.u32();
            values << ReadValue(in);
        }
        if (!in.atEnd())
            return refused;
        QList<HRESULT32> errors;
        const HRESULT32 code = m_backend->write(serverId, group, handles, values, &errors);
        WireWriter w;
        w.i32(code);
        if (code >= 0) {
            // Unlike in AddItems, a result missing from the backend's list counts as success here.
            errors.resize(handles.size(), hr::S_OK_);
            w.u32(quint32(errors.size()));
            for (HRESULT32 e : errors)
                w.i32(e);
        }
        return w.take();
    }
    case Op::Advise: {
        const quint32 group = in.u32();
        if (!in.atEnd())
            return refused;
        quint32 cookie = 0;
        // The callback is copied now, so setting notify later does not affect a running
        // subscription. The lambda captures copies and not this, so it does not depend on the
        // channel's lifetime.
        auto send = notify;
        const WireLimits limits = m_limits;
        const HRESULT32 code = m_backend->advise(
            serverId, group,
            [send, serverId, group, limits](const DataNotification &n) {
                // The notification is const, so a copy takes the ids under which the client knows
                // this server and group, whatever the backend had filled in.
                DataNotification copy = n;
                copy.serverId = serverId;
                copy.serverGroup = group;
                if (!send)
                    return;
                // One notification can need several frames; they are sent in the order in which
                // the encoder returns them.
                for (const QByteArray &frame : EncodeNotificationFrames(copy, limits))
                    send(frame);
            },
            &cookie);
        return WireWriter().i32(code).u32(cookie).take();
    }
    case Op::Unadvise: {
        const quint32 group = in.u32();
        const quint32 cookie = in.u32();
        if (!in.atEnd())
            return refused;
        return Result(m_backend->unadvise(serverId, group, cookie));
    }
    case Op::GetStatus: {
        if (!in.atEnd())
            return refused;
        ServerStatus st;
        const HRESULT32 code = m_backend->getStatus(serverId, &st);
        WireWriter w;
        w.i32(code);
        if (code >= 0) {
            st.vendorInfo.truncate(int(m_limits.maxStringChars));
            // This sequence is the wire layout, so a changed order or width needs the same change
            // in the reader.
            w.u64(st.startTime).u64(st.currentTime).u64(st.lastUpdateTime);
            w.u32(st.state).u32(st.groupCount).u32(st.bandWidth);
            w.u16(st.major).u16(st.minor).u16(st.build).str(st.vendorInfo);
        }
        return w.take();
    }
    case Op::GetItemProperties: {
        const QString itemId = in.str();
        const quint32 n = in.count(m_limits.maxPropertiesPerCall, 4);
        QList<quint32> ids;
        for (quint32 i = 0; i < n && in.ok(); ++i)
            ids << in.u32();
        if (!in.atEnd())
            return refused;
        QList<WireValue> data;
        QList<HRESULT32> errors;
        const HRESULT32 code = m_backend->getItemProperties(serverId, itemId, ids, &data, &errors);
        WireWriter w;
        w.i32(code);
        if (code >= 0) {
            // Both lists are brought to the number of requested ids, so the loop can index them
            // even if the backend returned fewer. A missing entry goes out as a default value with
            // E_FAIL.
            data.resize(ids.size());
            errors.resize(ids.size(), hr::E_FAIL_);
            w.u32(quint32(ids.size()));
            for (int i = 0; i < ids.size(); ++i) {
                WriteValue(w, data[i]);
                w.i32(errors[i]);
            }
        }
        return w.take();
    }
    case Op::QueryOrganization: {
        if (!in.atEnd())
            return refused;
        quint32 org = 0;
        const HRESULT32 code = m_backend->queryOrganization(serverId, &org);
        return WireWriter().i32(code).u32(org).take();
    }
    case Op::ChangeBrowsePosition: {
        const quint32 direction = in.u32();
        const QString name = in.str();
        if (!in.atEnd())
            return refused;
        return Result(m_backend->changeBrowsePosition(serverId, direction, name));
    }
    case Op::BrowseItemIds: {
        BrowseArgs a;
        a.browseType = in.u32();
        a.filter = in.str();
        a.dataTypeFilter = in.u16();
        a.accessRightsFilter = in.u32();
        if (!in.atEnd())
            return refused;
        QStringList names;
        bool enumerator = true;
        // The same limit goes to the backend and to EncodeNames, so the list is still cut if the
        // backend returns more than it was asked for.
        const quint32 max = qMin(kMaxNamesPerReply, m_limits.maxItemsPerCall);
        HRESULT32 code = m_backend->browseItemIds(serverId, a, max, &names, &enumerator);
        return EncodeNames(code, names, enumerator, max);
    }
    case Op::GetItemId: {
        const QString name = in.str();
        if (!in.atEnd())
            return refused;
        QString itemId;
        const HRESULT32 code = m_backend->getItemId(serverId, name, &itemId);
        WireWriter w;
        w.i32(code);
        if (code >= 0)
            w.str(itemId.left(int(m_limits.maxStringChars)));
        return w.take();
    }
    case Op::EnumClasses: {
        const bool list2 = in.boolean();
        // The two lists follow each other on the wire, each with its own count, so they must be
        // read in this order.
        const QList<QUuid> implemented = ReadUuids(in, kMaxCategoriesPerCall);
        const QList<QUuid> required = ReadUuids(in, kMaxCategoriesPerCall);
        if (!in.atEnd())
            return refused;
        QList<QUuid> classes;
        bool enumerator = true;
        const quint32 max = qMin(kMaxNamesPerReply, m_limits.maxItemsPerCall);
        HRESULT32 code = m_backend->enumClasses(serverId, list2, implemented, required, max,
                                                &classes, &enumerator);
        WireWriter w;
        // Class ids have a fixed size, so a limit on their number is enough and the byte budget of
        // EncodeNames is not needed.
        if (code >= 0 && quint32(classes.size()) > max) {
            classes.resize(max);
            code = hr::S_FALSE_;
        }
        w.i32(code);
        if (code >= 0) {
            w.boolean(enumerator).u32(quint32(classes.size()));
            for (const QUuid &c : std::as_const(classes))
                w.uuid(c);
        }
        return w.take();
    }
    case Op::GetClassDetails: {
        const bool list2 = in.boolean();
        const QUuid clsid = in.uuid();
        if (!in.atEnd())
            return refused;
        QString progId, userType, indep;
        const HRESULT32 code =
            m_backend->getClassDetails(serverId, list2, clsid, &progId, &userType, &indep);
        WireWriter w;
        w.i32(code);
        if (code >= 0) {
            // The limit applies to each of the three texts separately, not to their sum.
            const int max = int(m_limits.maxStringChars);
            w.str(progId.left(max)).str(userType.left(max)).str(indep.left(max));
        }
        return w.take();
    }
    case Op::CLSIDFromProgID: {
        const bool list2 = in.boolean();
        const QString progId = in.str();
        if (!in.atEnd())
            return refused;
        QUuid clsid;
        const HRESULT32 code = m_backend->clsidFromProgId(serverId, list2, progId, &clsid);
        // The id is sent even with a failure code; it is then null unless the backend set it.
        return WireWriter().i32(code).uuid(clsid).take();
    }
    // op comes straight from a 16-bit number in the request, so it can hold values outside the
    // enumeration.
    default:
        return Result(hr::E_NOTIMPL_);
    }
}

} // namespace scopix::opcda::remote
