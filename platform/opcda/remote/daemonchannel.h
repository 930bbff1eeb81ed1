#pragma once

// Daemon side of the protocol: decodes each request under the wire limits,
// keeps count of what the connection created, and hands the call to the
// backend that runs the servers. Malformed or over-limit requests are refused
// with E_INVALIDARG (E_OUTOFMEMORY for too many servers or groups) and never
// reach the backend.

#include "daemonhost.h"
#include "protocol.h"

#include <QHash>
#include <QSet>

namespace scopix::opcda::remote {

struct GroupArgs
{
    QString name;
    bool active = true;
    quint32 requestedRate = 0;
    quint32 clientGroup = 0;
    float deadband = 0;
    quint32 locale = 0;
};

struct GroupResult
{
    quint32 serverGroup = 0;
    quint32 revisedRate = 0;
    quint32 offered = 0; // GroupOffers bits
};

enum GroupOffers : quint32 { OffersItemMgt = 1, OffersSyncIO = 2, OffersConnectionPoints = 4 };

// What runs the servers of one connection: the seam to the in-process layer.
class DaemonBackend
{
public:
    virtual ~DaemonBackend() = default;
    virtual HRESULT32 createServer(const QUuid &clsid, quint32 *serverId) = 0;
    virtual void releaseServer(quint32 serverId) = 0;
    virtual HRESULT32 addGroup(quint32 serverId, const GroupArgs &args, GroupResult *result) = 0;
    virtual HRESULT32 removeGroup(quint32 serverId, quint32 serverGroup, bool force) = 0;
    virtual HRESULT32 addItems(quint32 serverId, quint32 serverGroup, const QList<ItemDef> &items,
                               QList<ItemResult> *results, QList<HRESULT32> *errors) = 0;
    virtual HRESULT32 write(quint32 serverId, quint32 serverGroup, const QList<quint32> &handles,
                            const QList<WireValue> &values, QList<HRESULT32> *errors) = 0;
    // The backend calls sink for every callback of the group until it is
    // removed; the channel forwards it to the client.
    virtual HRESULT32 advise(quint32 serverId, quint32 serverGroup,
                             std::function<void(const DataNotification &)> sink,
                             quint32 *cookie) = 0;
};

using DaemonBackendFactory = std::function<std::unique_ptr<DaemonBackend>()>;

class DaemonChannel : public ChannelHandler
{
public:
    DaemonChannel(std::unique_ptr<DaemonBackend> backend, const WireLimits &limits);
    ~DaemonChannel() override;
    QByteArray handle(const QByteArray &request) override;

private:
    QByteArray dispatch(Op op, quint32 serverId, WireReader &in);

    std::unique_ptr<DaemonBackend> m_backend;
    WireLimits m_limits;
    QHash<quint32, QSet<quint32>> m_groups; // server id -> its groups
};

} // namespace scopix::opcda::remote
