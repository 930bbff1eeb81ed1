#pragma once

// Creating OPC objects by class, locally or on a host: the stand-in for COM
// activation. Local classes come from the machine's server registration and
// run in this process (the simulation server, and the server list component
// CLSID_OPCServerList). A non-empty host goes to the remote factory, which
// the remote layer installs; without one the call fails with
// RPC_S_SERVER_UNAVAILABLE.

#include "opcinterfaces.h"

#include <functional>

namespace scopix::opcda {

class ServerRegistry;

using RemoteFactory = std::function<HRESULT(const QString &host, const CLSID &clsid,
                                            std::shared_ptr<IUnknown> *object)>;

// Installs (or with an empty function removes) the factory for hosts.
void SetRemoteFactory(RemoteFactory factory);

// Creates the object of the class: host empty = this machine.
// REGDB_E_CLASSNOTREG for an unknown class, CO_E_SERVER_EXEC_FAILURE for a
// registered class that has no simulation config or a broken one.
HRESULT CreateInstance(const CLSID &clsid, const QString &host, std::shared_ptr<IUnknown> *object);

// The same against a given registration (the daemon serves its own).
HRESULT CreateLocalInstance(const ServerRegistry &registry, const CLSID &clsid,
                            std::shared_ptr<IUnknown> *object);

} // namespace scopix::opcda
