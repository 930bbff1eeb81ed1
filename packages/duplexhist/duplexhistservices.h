#pragma once

// The host services the package keeps for its life, set by the registration.

#include "sxhostintf.h"

namespace duplexhist {

struct Services
{
    ISXMnemoDialog *SXMnemoDialog = nullptr;
    ISXColorDialog *SXColorDialog = nullptr;
    ISXFontDialog *SXFontDialog = nullptr;
    ISXPasspSel *SXPasspSel = nullptr;
    ISXProjectInfo *SXProjectInfo = nullptr;
    ISXPasspWrite *SXPasspWrite = nullptr;
    ISXOpenDialog *SXOpenDialog = nullptr;
    ISXEvents *SXEvents = nullptr;
    ISXGardex *SXGardex = nullptr;
    ISXMnemoLoadErrors *SXMnemoLoadErrors = nullptr;
    ISXTransparency *SXTransparency = nullptr;
};

Services &HostServices();

// Asks Host for the eleven services in order; false at the first one missing,
// the services found before it kept.
bool QueryHostServices(TSXControl *Host);

} // namespace duplexhist
