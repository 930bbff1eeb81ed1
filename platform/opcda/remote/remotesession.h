#pragma once

// Client side of one server created in a daemon: typed calls that the proxy
// interfaces forward to. Transport faults come back as result codes:
// RPC_S_SERVER_UNAVAILABLE (no daemon), RPC_E_TIMEOUT (no answer within the
// time-out), RPC_E_DISCONNECTED (the daemon went away). Data callbacks arrive
// from the event loop, and none for a group after its RemoveGroup.

#include "daemonchannel.h"
#include "protocol.h"
#include "remoteconnection.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

namespace scopix::opcda::remote {

class RemoteServerSession : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const DataNotification &)>;

    // Connects to the daemon at url and creates the server there. A daemon
    // that refuses the hello gives E_ACCESSDENIED.
    static std::unique_ptr<RemoteServerSession> create(const QUrl &url, const QUuid &clsid,
                                                       int timeoutMs, HRESULT32 *result,
                                                       const ClientSecurity &security = {});
    ~RemoteServerSession() override;

    HRESULT32 addGroup(const GroupArgs &args, GroupResult *result);
    HRESULT32 removeGroup(quint32 serverGroup, bool force);
    // Any number of items, in as many calls as the wire limits need.
    HRESULT32 addItems(quint32 serverGroup, const QList<ItemDef> &items, QList<ItemResult> *results,
                       QList<HRESULT32> *errors);
    // Any number of values, in as many calls as the wire limits need; the
    // per-item results come back in the order of the handles.
    HRESULT32 write(quint32 serverGroup, const QList<quint32> &handles,
                    const QList<WireValue> &values, QList<HRESULT32> *errors);
    HRESULT32 advise(quint32 serverGroup, Sink sink, quint32 *cookie);
    // Callbacks of the group stop here at once, whatever the daemon answers.
    HRESULT32 unadvise(quint32 serverGroup, quint32 cookie);
    HRESULT32 getStatus(ServerStatus *status);
    HRESULT32 getItemProperties(const QString &itemId, const QList<quint32> &propertyIds,
                                QList<WireValue> *data, QList<HRESULT32> *errors);
    HRESULT32 queryOrganization(quint32 *organization);
    HRESULT32 changeBrowsePosition(quint32 direction, const QString &name);
    HRESULT32 browseItemIds(const BrowseArgs &args, QStringList *names, bool *enumerator);
    HRESULT32 getItemId(const QString &name, QString *itemId);
    HRESULT32 enumClasses(bool list2, const QList<QUuid> &implemented, const QList<QUuid> &required,
                          QList<QUuid> *classes, bool *enumerator);
    HRESULT32 getClassDetails(bool list2, const QUuid &clsid, QString *progId, QString *userType,
                              QString *versionIndependentProgId);
    HRESULT32 clsidFromProgId(bool list2, const QString &progId, QUuid *clsid);

    // ServerOffers bits of the created object.
    quint32 offers() const { return m_offers; }
    int timeoutMs() const { return m_conn->timeoutMs(); }
    void setTimeoutMs(int ms) { m_conn->setTimeoutMs(ms); }

    bool isLost() const { return m_conn->isLost(); }
    RemoteConnection *connection() const { return m_conn.get(); }

signals:
    void connectionLost();

private:
    RemoteServerSession(std::unique_ptr<RemoteConnection> conn, const WireLimits &limits);
    HRESULT32 invoke(Op op, const QByteArray &args, QByteArray *reply);
    HRESULT32 addItemsOnce(quint32 serverGroup, const QList<ItemDef> &items,
                           QList<ItemResult> *results, QList<HRESULT32> *errors);
    HRESULT32 writeOnce(quint32 serverGroup, const QList<quint32> &handles,
                        const QList<WireValue> &values, QList<HRESULT32> *errors);
    void onNotify(const QByteArray &payload);

    std::unique_ptr<RemoteConnection> m_conn;
    WireLimits m_limits;
    quint32 m_serverId = 0;
    quint32 m_offers = 0;
    QHash<quint32, Sink> m_sinks; // server group -> callback
};

} // namespace scopix::opcda::remote
