/*
 * Registers the library's Qt resources; Q_INIT_RESOURCE must expand outside any namespace.
 */
#include "solidfigobjects.h"

static void InitSolidFigResources()
{
    Q_INIT_RESOURCE(solidfig);
}

namespace solidfig {

void InitResources()
{
    InitSolidFigResources();
}

} // namespace solidfig
