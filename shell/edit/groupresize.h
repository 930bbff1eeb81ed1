#pragma once

// Scaling and moving the selection as one block through its group frame:
// the frame's width or height changed by a number of pixels, and the end of
// a handle drag.

#include "editseams.h"
#include "groupframe.h"

namespace scopix::edit {

// The frame of the selected controls' pixel bounds.
TFrame SelectionFrame(TEditHost &host);

// The frame's width (height) changes by delta pixels, its left (top) edge
// staying; both tells that the other dimension changes in the same gesture.
// The height records only without both: the width has recorded the full
// bounds then. Pixel sizes stay at least 1. False when nothing changed.
bool ResizeGroupWidth(TEditHost &host, int delta, bool both, bool record);
bool ResizeGroupHeight(TEditHost &host, int delta, bool both, bool record);

// A finished drag from frame g to n (either orientation): the block moves
// to n's left-top, then takes n's size. Nothing happens for n == g.
void FinishFrameDrag(TEditHost &host, const TFrame &g, TFrame n);

} // namespace scopix::edit
