// The package's exports: the registration routine and the two class GUIDs.

#include "registration.h"
#include "solidfigobjects.h"
#include "solidfigservices.h"

SX_PACKAGE_EXPORT const QUuid SolidFigBaseGUID = solidfig::SolidFigBaseID;
SX_PACKAGE_EXPORT const QUuid SolidFigFreeFormGUID = solidfig::SolidFigFreeFormID;

namespace {

// The services are cleared when the package is unloaded.
struct Finaliser
{
    ~Finaliser() { solidfig::ReleaseHostServices(); }
} finaliser;

} // namespace

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return solidfig::RegisterAllMnemoClasses(RegisterProc, Host);
}
