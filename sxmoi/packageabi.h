#pragma once

// What a plug-in package exports and what the program hands it. Packages are
// shared libraries "<Name>.bpl" exporting, unmangled:
//
//   bool REGISTERALLMNEMOCLASSES(TRegisterMOClassFunc RegisterProc, TSXControl *Host);
//   void INITMOBPL();    // optional, once after a successful registration
//   void DEINITMOBPL();  // optional, when the program releases its packages
//
// Host is nullptr while the class list is being rebuilt; the package must then
// register its classes without services. No exception may leave an export:
// wrap each body in sx::Guarded.

#include "sxintf.h"

#include <QUuid>

class QIcon;
class TSXControl;

// The program's registration callback; true when the class was taken. The
// texts are zero-terminated UTF-8; the program copies them and the icon and
// keeps no pointer into the package. Icon may be nullptr (default icon).
using TRegisterMOClassFunc = bool (*)(QUuid ID, TMOClassRef Class, const char *Name,
                                      const char *Comments, const QIcon *Icon,
                                      const char *PalettePage);

using TRegisterAllMnemoClassesProc = bool (*)(TRegisterMOClassFunc RegisterProc, TSXControl *Host);
using TInitMOBPLProc = void (*)();
using TDeinitMOBPLProc = void (*)();

inline constexpr char RegisterAllMnemoClassesExport[] = "REGISTERALLMNEMOCLASSES";
inline constexpr char InitMOBPLExport[] = "INITMOBPL";
inline constexpr char DeinitMOBPLExport[] = "DEINITMOBPL";

// Marks a package export: extern "C", visible from the module.
#define SX_PACKAGE_EXPORT extern "C" Q_DECL_EXPORT

namespace sx {

// Runs f and gives its result, or fallback when it throws anything.
template <class R, class F> R Guarded(R fallback, F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// Runs f; anything it throws is swallowed.
template <class F> void Guarded(F &&f) noexcept
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace sx
