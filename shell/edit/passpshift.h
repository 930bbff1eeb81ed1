#pragma once

// Re-binding the selected objects' main passports: another passport
// outright, the numbers shifted, or another station or group. Each command
// records the full elements of the objects it may change.

#include "editseams.h"

namespace scopix::edit {

// False when nothing was recorded (no object, cancelled, a shift of 0).
bool ChangeMainPasspActionExecute(TEditHost &host);
bool ShiftMainPasspActionExecute(TEditHost &host);
bool ChangeMainPasspStationIDActionExecute(TEditHost &host);
bool ChangeMainPasspGroupIDActionExecute(TEditHost &host);

} // namespace scopix::edit
