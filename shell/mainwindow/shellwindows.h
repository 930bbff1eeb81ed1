#pragma once

// The four main windows of the program, made by the start-up.

#include "startup.h"

namespace scopix {

class Registry;

// The main window with the project tree; the palette and objects tree are
// plain tool windows until their modules exist.
MainWindows CreateShellWindows(Registry &registry);

} // namespace scopix
