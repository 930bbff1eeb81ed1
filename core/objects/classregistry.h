#pragma once

// The process-wide registry of mnemo-object classes by name, and the one way
// the program calls a package's registration export. Each name remembers the
// package that registered it, so a package's names can be dropped before the
// package is unloaded and no name ever points into an unloaded module.

#include "packageabi.h"
#include "sxintf.h"

#include <QString>
#include <QStringList>

class QLibrary;

namespace scopix {

// Registers cls under its class name (without regard to case). False when
// another class already holds that name; registering the same class again is
// allowed. The class is recorded for the package whose registration is running.
bool RegisterMOClassByName(TMOClassRef cls);
// The class registered under name (without regard to case), or nullptr.
TMOClassRef FindMOClassByName(const QString &name);
// Drops every name registered by the package file (full path).
void UnregisterPackageClasses(const QString &packagePath);
// Class names currently registered, for tests and diagnostics.
QStringList RegisteredMOClassNames();

// Looks up REGISTERALLMNEMOCLASSES in lib and calls it with callback and host.
// False when the export is missing, answers False or throws. While it runs,
// classes registered by name are recorded for lib's file.
bool CallRegisterAllMnemoClasses(QLibrary &lib, TRegisterMOClassFunc callback, TSXControl *host);

// Unloads lib after dropping its classes from the by-name registry.
void UnloadPackage(QLibrary &lib);

} // namespace scopix
