#pragma once

// The editing commands of adjust mode, one file per command family; they work
// on the current mnemo through the edit host.

#include "deletezorder.h"
#include "editseams.h"
#include "insertion.h"
#include "objectclipboard.h"
#include "undoreplay.h"
