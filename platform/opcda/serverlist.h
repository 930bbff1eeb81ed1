#pragma once

// The machine's OPC server list component (CLSID_OPCServerList) over a server
// registration: it offers IOPCServerList2 and/or IOPCServerList as the
// registration says, enumerates the classes of categories in registration
// order and gives their details.

#include "opcinterfaces.h"
#include "serverregistry.h"

namespace scopix::opcda {

std::shared_ptr<IUnknown> CreateServerListObject(const ServerRegistry &registry);

} // namespace scopix::opcda
