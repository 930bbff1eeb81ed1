#include "daemonchannel.h"

namespace scopix::opcda::remote {

namespace {
QByteArray Result(HRESULT32 code)
{
    return WireWriter().i32(code).take();
}
} // namespace

DaemonChannel::DaemonChannel(std::unique_ptr<DaemonBackend> backend, const WireLimits &limits)
    : m_backend(std::move(backend)), m_limits(limits)
{
}

DaemonChannel::~DaemonChannel()
{
    // The client went away: its servers (and their groups) go with it.
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        m_backend->releaseServer(it.key());
}

QByteArray DaemonChannel::handle(const QByteArray &request)
{
    WireReader in(request, m_limits);
    const quint16 op = in.u16();
    const quint32 serverId = in.u32();
    if (!in.ok())
        return Result(hr::E_INVALIDARG_);
    if (Op(op) != Op::CreateServer && !m_groups.contains(serverId))
        return Result(hr::E_INVALIDARG_);
    return dispatch(Op(op), serverId, in);
}

QByteArray DaemonChannel::dispatch(Op op, quint32 serverId, WireReader &in)
{
    const QByteArray refused = Result(hr::E_INVALIDARG_);
    switch (op) {
    case Op::CreateServer: {
        const QUuid clsid = in.uuid();
        if (!in.atEnd())
            return refused;
        if (quint32(m_groups.size()) >= m_limits.maxServersPerConnection)
            return Result(hr::E_OUTOFMEMORY_);
        quint32 id = 0;
        const HRESULT32 code = m_backend->createServer(clsid, &id);
        if (code < 0)
            return Result(code);
        m_groups.insert(id, {});
        return WireWriter().i32(code).u32(id).take();
    }
    case Op::ReleaseServer:
        if (!in.atEnd())
            return refused;
        m_backend->releaseServer(serverId);
        m_groups.remove(serverId);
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
        QSet<quint32> &groups = m_groups[serverId];
        if (quint32(groups.size()) >= m_limits.maxGroupsPerServer)
            return Result(hr::E_OUTOFMEMORY_);
        GroupResult g;
        const HRESULT32 code = m_backend->addGroup(serverId, a, &g);
        if (code < 0)
            return Result(code);
        groups.insert(g.serverGroup);
        return WireWriter().i32(code).u32(g.serverGroup).u32(g.revisedRate).u32(g.offered).take();
    }
    case Op::RemoveGroup: {
        const quint32 group = in.u32();
        const bool force = in.boolean();
        if (!in.atEnd())
            return refused;
        const HRESULT32 code = m_backend->removeGroup(serverId, group, force);
        if (code >= 0)
            m_groups[serverId].remove(group);
        return Result(code);
    }
    case Op::AddItems: {
        const quint32 group = in.u32();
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
        QList<ItemResult> results;
        QList<HRESULT32> errors;
        const HRESULT32 code = m_backend->addItems(serverId, group, items, &results, &errors);
        WireWriter w;
        w.i32(code);
        if (code >= 0) {
            results.resize(items.size());
            errors.resize(items.size(), hr::E_FAIL_);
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
        auto send = notify;
        const HRESULT32 code = m_backend->advise(
            serverId, group,
            [send, serverId](const DataNotification &n) {
                DataNotification copy = n;
                copy.serverId = serverId;
                if (send)
                    send(EncodeNotification(copy));
            },
            &cookie);
        return WireWriter().i32(code).u32(cookie).take();
    }
    default:
        return Result(qint32(0x80004001u)); // E_NOTIMPL
    }
}

} // namespace scopix::opcda::remote
