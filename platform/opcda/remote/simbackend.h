/*
 * Declares a backend that keeps two levels of state: servers by the id it assigned, and within
 * each server its groups by the handle the server object assigned. Calls name their target by
 * these numbers, and the private lookups turn them into objects or null. The sequence is
 * createServer, then addGroup, then calls on the group; releaseServer or the destructor ends what
 * is still open. Callbacks reach the client through the sink given to advise.
 */
#pragma once

// The daemon's backend over the in-process layer: every server a remote
// client creates is an object of the daemon's own server registration
// (simulation servers and the server list component), called through the
// same client interfaces a local caller uses. One backend per connection,
// living in that connection's thread, where its servers send their callbacks.

#include "daemonchannel.h"
#include "opcinterfaces.h"
#include "serverregistry.h"

#include <map>

namespace scopix::opcda::remote {

class SimDaemonBackend : public DaemonBackend
{
public:
    explicit SimDaemonBackend(std::shared_ptr<const ServerRegistry> registry);
    ~SimDaemonBackend() override;

    HRESULT32 createServer(const QUuid &clsid, quint32 *serverId) override;
    void releaseServer(quint32 serverId) override;
    quint32 offers(quint32 serverId) override;
    HRESULT32 addGroup(quint32 serverId, const GroupArgs &args, GroupResult *result) override;
    HRESULT32 removeGroup(quint32 serverId, quint32 serverGroup, bool force) override;
    HRESULT32 addItems(quint32 serverId, quint32 serverGroup, const QList<ItemDef> &items,
                       QList<ItemResult> *results, QList<HRESULT32> *errors) override;
    HRESULT32 write(quint32 serverId, quint32 serverGroup, const QList<quint32> &handles,
                    const QList<WireValue> &values, QList<HRESULT32> *errors) override;
    HRESULT32 advise(quint32 serverId, quint32 serverGroup,
                     std::function<void(const DataNotification &)> sink, quint32 *cookie) override;
    HRESULT32 unadvise(quint32 serverId, quint32 serverGroup, quint32 cookie) override;
    HRESULT32 getStatus(quint32 serverId, ServerStatus *status) override;
    HRESULT32 getItemProperties(quint32 serverId, const QString &itemId,
                                const QList<quint32> &propertyIds, QList<WireValue> *data,
                                QList<HRESULT32> *errors) override;
    HRESULT32 queryOrganization(quint32 serverId, quint32 *organization) override;
    HRESULT32 changeBrowsePosition(quint32 serverId, quint32 direction,
                                   const QString &name) override;
    HRESULT32 browseItemIds(quint32 serverId, const BrowseArgs &args, quint32 maxNames,
                            QStringList *names, bool *enumerator) override;
    HRESULT32 getItemId(quint32 serverId, const QString &name, QString *itemId) override;
    HRESULT32 enumClasses(quint32 serverId, bool list2, const QList<QUuid> &implemented,
                          const QList<QUuid> &required, quint32 maxClasses, QList<QUuid> *classes,
                          bool *enumerator) override;
    HRESULT32 getClassDetails(quint32 serverId, bool list2, const QUuid &clsid, QString *progId,
                              QString *userType, QString *versionIndependentProgId) override;
    HRESULT32 clsidFromProgId(quint32 serverId, bool list2, const QString &progId,
                              QUuid *clsid) override;

private:
    // What must be kept about a group to call it and to end its callback. point, sink and cookie
    // are set together by advise.
    struct Group
    {
        std::shared_ptr<IUnknown> object;
        // Stays set after unadvise, while sink and cookie are cleared.
        std::shared_ptr<IConnectionPoint> point;
        // Shared with the server object, which is why it is cut before it is let go.
        std::shared_ptr<IOPCDataCallback> sink;
        // 0 while no callback is registered.
        DWORD cookie = 0;
    };
    struct Server
    {
        std::shared_ptr<IUnknown> object;
        // Keyed by the server's own group handle, which is unique within one server but not across
        // servers.
        std::map<quint32, Group> groups;
    };
    // Both lookups return null for unknown numbers, and the pointers are good until the entry is
    // erased.
    Server *server(quint32 id);
    Group *group(quint32 serverId, quint32 serverGroup);

    std::shared_ptr<const ServerRegistry> m_registry;
    std::map<quint32, Server> m_servers;
    // The last id given out; it is raised before use and not lowered when a server is released.
    quint32 m_nextId = 0;
};

} // namespace scopix::opcda::remote
