// The package's export: registers the scheme viewer class.

#include "packageabi.h"
#include "registration.h"
#include "schemewrap.h"

SX_PACKAGE_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host)
{
    return sx::Guarded(false, [&] { return schemewrap::RegisterAllClasses(RegisterProc, Host); });
}

// The class's GUID, exported under the name the program knows it by.
extern "C" __attribute__((visibility("default"))) const QUuid SchemeWrapGUID = schemewrap::ClassID;
