#pragma once

// Client proxies of objects in a daemon: a server ("{host}ProgID") and the
// host's server list component, offering the same client interfaces as the
// in-process objects. InstallRemoteFactory() plugs them into activation, so
// CreateInstance(clsid, host) reaches the daemon of that host.
//
// For the OPC client: every proxy object (server or server list) also offers
// IRemoteConnection. Its session() emits connectionLost() once, from the
// event loop, when the daemon dies or drops the connection; from then on every
// call of that object and of its groups fails at once with
// RPC_E_DISCONNECTED. A call that gets no answer within the call time-out
// fails with RPC_E_TIMEOUT. Proxies belong to the thread that created them
// and deliver their data callbacks through its event loop, never inside a
// synchronous call.

#include "opcinterfaces.h"
#include "remoteconnection.h"
#include "serverregistry.h"

#include <QUrl>

namespace scopix::opcda::remote {

class RemoteServerSession;

// Our own interface, not an OPC one.
inline const IID IID_IRemoteConnection{"{5C0E8F4A-2B7D-4E19-A3C6-91D24B7E6F08}"};

class IRemoteConnection : public virtual IUnknown
{
public:
    static IID iid() { return IID_IRemoteConnection; }
    virtual bool isConnectionLost() const = 0;
    // Emits RemoteServerSession::connectionLost().
    virtual RemoteServerSession *session() const = 0;
    // The time-out of this object's synchronous calls (its groups included).
    virtual int callTimeoutMs() const = 0;
    virtual void setCallTimeoutMs(int ms) = 0;
};

// The call time-out new proxies start with: set here, else
// $SCOPIX_OPC_CALL_TIMEOUT_MS, else 5000 ms.
int RemoteCallTimeoutMs();
void SetRemoteCallTimeoutMs(int ms);

// Creates the object of the class in the daemon at url (an empty url fails
// with RPC_S_SERVER_UNAVAILABLE, as an unreachable daemon does).
HRESULT CreateRemoteInstance(const QUrl &url, const CLSID &clsid, std::shared_ptr<IUnknown> *object,
                             const ClientSecurity &security = {});

// The access key and certificate the registration names for host (none when
// no entry names it); false, logged, when a named file cannot be used.
bool SecurityForHost(const ServerRegistry &registry, const QString &host, ClientSecurity *out);

// Sets the activation's remote factory: host text -> DaemonUrl(host), with
// the security the machine's registration names for that host.
void InstallRemoteFactory();

} // namespace scopix::opcda::remote
