#pragma once

// The host services the package keeps for its life, set by the registration.

#include "sxhostintf.h"

namespace phasehist {

struct Services
{
    ISXPasspSel *SXPasspSel = nullptr;
    ISXColorDialog *SXColorDialog = nullptr;
    ISXAlarms *SXAlarms = nullptr;
    ISXTransparency *SXTransparency = nullptr;
};

Services &HostServices();

// Asks Host for the four services in order; false at the first one missing,
// the services found before it kept.
bool QueryHostServices(TSXControl *Host);

} // namespace phasehist
