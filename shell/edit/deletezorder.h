#pragma once

// Deleting the selected objects, bringing them to the front or sending them
// to the back of the mnemo's stacking order, and selecting every object.

#include "editseams.h"

namespace scopix::edit {

// False when nothing was deleted (nothing selected, or the question not
// answered Yes).
bool DeleteActionExecute(TEditHost &host);
bool BringToFrontActionExecute(TEditHost &host);
bool SendToBackActionExecute(TEditHost &host);
void SelectAllActionExecute(TEditHost &host);
// Adjust mode with a current mnemo that has an object.
bool SelectAllActionUpdate(const TEditHost &host);

} // namespace scopix::edit
