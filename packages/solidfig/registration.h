#pragma once

// The package's registration routine (exported by solidfigpackage.cpp).

#include "packageabi.h"

namespace solidfig {

// Queries the thirteen services and opens the debug events group when Host is
// given, registers both classes, and makes (or refreshes) the renderer when
// Host is given. True when the host took at least one class.
bool RegisterAllMnemoClasses(TRegisterMOClassFunc RegisterProc, TSXControl *Host);

} // namespace solidfig
