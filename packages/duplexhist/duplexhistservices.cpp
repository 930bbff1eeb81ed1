/*
 * Keeps the package's single set of service pointers and fills it from the host, stopping at the
 * first service not found.
 */
#include "duplexhistservices.h"

namespace duplexhist {

Services &HostServices()
{
    // Built at the first call; the pointers are null until a host has been asked.
    static Services services;
    return services;
}

bool QueryHostServices(TSXControl *Host)
{
    Services &s = HostServices();
    return queryInterface(Host, s.SXMnemoDialog) && queryInterface(Host, s.SXColorDialog) &&
           queryInterface(Host, s.SXFontDialog) && queryInterface(Host, s.SXPasspSel) &&
           queryInterface(Host, s.SXProjectInfo) && queryInterface(Host, s.SXPasspWrite) &&
           queryInterface(Host, s.SXOpenDialog) && queryInterface(Host, s.SXEvents) &&
           queryInterface(Host, s.SXGardex) && queryInterface(Host, s.SXMnemoLoadErrors) &&
           queryInterface(Host, s.SXTransparency);
}

} // namespace duplexhist
