#pragma once

// The host services the package keeps for its life, the debug events group and
// the one renderer, all set by the registration.

#include "glrenderclass.h"
#include "sxhostintf.h"

#include <memory>

namespace solidfig {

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
    ISXMnemoObjectInformation *SXMnemoObjectInformation = nullptr;
    ISXExtensionsSettings *SXExtensionsSettings = nullptr;
    // The handle of the package's debug events group.
    int DebugGroupHandle = 0;
};

Services &HostServices();

// Asks Host for the thirteen services in order; false at the first refused,
// the services found before it kept.
bool QueryHostServices(TSXControl *Host);
// Clears every service (package unload).
void ReleaseHostServices();

// The project's model and texture folder: project folder + "Scopix/GLScene/";
// empty without the project service.
QString ModelFolder();

// The renderer of the process; null before the first registration with a host.
TGLRenderClass *GLRenderClass();
// Makes the renderer when there is none; an existing one keeps its scene and
// takes the current project's texture folder.
void CreateGLRenderClass();
// Frees the renderer (package unload, tests).
void FreeGLRenderClass();

} // namespace solidfig
