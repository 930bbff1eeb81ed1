#pragma once

// Daemon side of the protocol: decodes each request under the wire limits,
// keeps count of what the connection created, and hands the call to the
// backend that runs the servers. Malformed or over-limit requests are refused
// with E_INVALIDARG (E_OUTOFMEMORY for too many servers or groups) and never
// reach the backend; items over the connection's budget are refused one by
// one with E_OUTOFMEMORY, as a server out of resources answers.

#include "daemonhost.h"
#include "protocol.h"

#include <QHash>
#include <QStringList>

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

// Interfaces a created object offers: a server's, or the server list's.
enum ServerOffers : quint32 {
    OffersServer = 1,
    OffersItemProperties = 2,
    OffersBrowse = 4,
    OffersServerList = 8,
    OffersServerList2 = 16,
    OffersAllServer = OffersServer | OffersItemProperties | OffersBrowse,
};

struct ServerStatus
{
    quint64 startTime = 0, currentTime = 0, lastUpdateTime = 0; // FILETIME
    quint32 state = 0, groupCount = 0, bandWidth = 0;
    quint16 major = 0, minor = 0, build = 0;
    QString vendorInfo;
};

struct BrowseArgs
{
    quint32 browseType = 0;
    QString filter;
    quint16 dataTypeFilter = 0;
    quint32 accessRightsFilter = 0;
};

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

    // The rest answer E_NOTIMPL unless a backend offers them. maxNames bounds
    // a browse or class list; a longer one is cut there and answered S_FALSE.
    virtual quint32 offers(quint32 serverId);
    virtual HRESULT32 unadvise(quint32 serverId, quint32 serverGroup, quint32 cookie);
    virtual HRESULT32 getStatus(quint32 serverId, ServerStatus *status);
    virtual HRESULT32 getItemProperties(quint32 serverId, const QString &itemId,
                                        const QList<quint32> &propertyIds, QList<WireValue> *data,
                                        QList<HRESULT32> *errors);
    virtual HRESULT32 queryOrganization(quint32 serverId, quint32 *organization);
    virtual HRESULT32 changeBrowsePosition(quint32 serverId, quint32 direction,
                                           const QString &name);
    // *enumerator false: the call gave no enumerator at all.
    virtual HRESULT32 browseItemIds(quint32 serverId, const BrowseArgs &args, quint32 maxNames,
                                    QStringList *names, bool *enumerator);
    virtual HRESULT32 getItemId(quint32 serverId, const QString &name, QString *itemId);
    // Server list calls, through IOPCServerList2 (list2) or IOPCServerList.
    virtual HRESULT32 enumClasses(quint32 serverId, bool list2, const QList<QUuid> &implemented,
                                  const QList<QUuid> &required, quint32 maxClasses,
                                  QList<QUuid> *classes, bool *enumerator);
    virtual HRESULT32 getClassDetails(quint32 serverId, bool list2, const QUuid &clsid,
                                      QString *progId, QString *userType,
                                      QString *versionIndependentProgId);
    virtual HRESULT32 clsidFromProgId(quint32 serverId, bool list2, const QString &progId,
                                      QUuid *clsid);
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
    QByteArray EncodeNames(HRESULT32 code, QStringList names, bool enumerator, quint32 max) const;

    std::unique_ptr<DaemonBackend> m_backend;
    WireLimits m_limits;
    void forgetServer(quint32 serverId);

    // server id -> its groups -> items added to each
    QHash<quint32, QHash<quint32, quint32>> m_groups;
    quint64 m_items = 0; // over all groups of the connection
};

} // namespace scopix::opcda::remote
