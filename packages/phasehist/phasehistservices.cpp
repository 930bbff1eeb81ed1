/*
 * Keeps a single function-local Services object, created on first use, whose pointers start null
 * and are filled by a host query.
 */
#include "phasehistservices.h"

namespace phasehist {

Services &HostServices()
{
    static Services services;
    return services;
}

bool QueryHostServices(TSXControl *Host)
{
    Services &s = HostServices();
    return queryInterface(Host, s.SXPasspSel) && queryInterface(Host, s.SXColorDialog) &&
           queryInterface(Host, s.SXAlarms) && queryInterface(Host, s.SXTransparency);
}

} // namespace phasehist
