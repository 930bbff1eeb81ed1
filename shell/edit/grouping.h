#pragma once

// Making and dissolving groups of the selected objects, each with a step
// that holds the whole group list before the change.

#include "editseams.h"

namespace scopix::edit {

// Adjust mode, two or more selected objects, no group holding all of them.
// False when nothing was done.
bool GroupActionExecute(TEditHost &host);
// Adjust mode, two or more selected objects, some group wholly selected.
bool UnGroupActionExecute(TEditHost &host);

} // namespace scopix::edit
