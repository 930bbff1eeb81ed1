#pragma once

// Pure geometry of the designer: grid snapping, the eight sizing handles and
// what a drag on them does. All rectangles are in the root's coordinates.

#include <QPoint>
#include <QRect>

namespace scopix::design {

struct Grid
{
    bool snap = false;
    int stepX = 1;
    int stepY = 1;
};

enum class Handle { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// Side of a handle square in pixels.
inline constexpr int HandleSize = 5;

// A grid step below 1 counts as 1.
int clampStep(int step);
// The nearest multiple of step (halves away from zero).
int snapValue(int value, int step);

// The handle square centred on a corner or edge middle of the control's outer edges.
QRect handleRect(const QRect &control, Handle handle);
// The handle under a point; corners win over edges, the bottom right over all.
Handle handleAt(const QRect &control, const QPoint &point);

// The bounds after dragging a handle by delta from start: the dragged edges
// follow the mouse (snapped to the grid when snapping), the others stay, and
// neither side becomes smaller than 1 pixel.
QRect resized(const QRect &start, Handle handle, const QPoint &delta, const Grid &grid);

// The offset a drag by delta really moves a selection whose anchor control
// started at anchorTopLeft: with snapping the anchor lands on the grid.
QPoint snappedMove(const QPoint &anchorTopLeft, const QPoint &delta, const Grid &grid);

} // namespace scopix::design
