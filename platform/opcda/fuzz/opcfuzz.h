#pragma once

// What both OPC fuzz targets do with a registration: every server it names is
// created as the program's activation creates it, and driven once through the
// calls the program makes (a group with all its items, their properties, a
// write, a flat browse). The call log they fill is emptied after.

#include "serverregistry.h"

namespace scopix::opcda::fuzz {

void DriveServers(const ServerRegistry &registry);

} // namespace scopix::opcda::fuzz
