/*
 * Does the integer arithmetic for handles, sizing and grid snapping on plain rectangles and
 * points, touching no widget. handleAt() tests the squares that handleRect() centres on a
 * control's corners and edge middles, and a handle tells resized() which edges follow the drag.
 * resized() and snappedMove() both reach the grid through snapValue().
 */
#include "designgeometry.h"

#include <QtMath>

#include <array>

namespace scopix::design {

int clampStep(int step)
{
    return step < 1 ? 1 : step;
}

// Rounds to the nearest multiple of the step, counted from 0: with step 8, 11 gives 8 and 12 gives
// 16. Clamping first rules out a division by zero.
int snapValue(int value, int step)
{
    step = clampStep(step);
    return qRound(double(value) / step) * step;
}

QRect handleRect(const QRect &control, Handle handle)
{
    const int x0 = control.left();
    // QRect::right() would be one less: left 10 and width 20 give 30 here, not 29.
    const int x1 = control.left() + control.width();
    const int y0 = control.top();
    const int y1 = control.top() + control.height();
    const int xm = (x0 + x1) / 2;
    const int ym = (y0 + y1) / 2;
    QPoint c;
    switch (handle) {
    case Handle::TopLeft:
        c = {x0, y0};
        break;
    case Handle::Top:
        c = {xm, y0};
        break;
    case Handle::TopRight:
        c = {x1, y0};
        break;
    case Handle::Right:
        c = {x1, ym};
        break;
    case Handle::BottomRight:
        c = {x1, y1};
        break;
    case Handle::Bottom:
        c = {xm, y1};
        break;
    case Handle::BottomLeft:
        c = {x0, y1};
        break;
    case Handle::Left:
        c = {x0, ym};
        break;
    case Handle::None:
        return {};
    }
    const int half = HandleSize / 2;
    return QRect(c.x() - half, c.y() - half, HandleSize, HandleSize);
}

Handle handleAt(const QRect &control, const QPoint &point)
{
    // On a tiny control the squares overlap: the bottom right keeps it sizable.
    static constexpr std::array order{Handle::BottomRight, Handle::TopLeft, Handle::TopRight,
                                      Handle::BottomLeft,  Handle::Right,   Handle::Bottom,
                                      Handle::Left,        Handle::Top};
    for (Handle h : order)
        if (handleRect(control, h).contains(point))
            return h;
    return Handle::None;
}

QRect resized(const QRect &start, Handle handle, const QPoint &delta, const Grid &grid)
{
    int left = start.left();
    int top = start.top();
    int right = start.left() + start.width(); // outer edges
    int bottom = start.top() + start.height();
    const bool l =
        handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool r =
        handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool t = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool b =
        handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    // Snaps the edge's new position, not the delta: a right edge at 30 moved by 5 with step 8 goes
    // to 32.
    auto edge = [&grid](int value, int step) { return grid.snap ? snapValue(value, step) : value; };
    // The limit comes after snapping, so the width stays at least 1 even if that leaves the edge
    // off the grid: with right at 30, a left edge dragged to 40 stops at 29.
    if (l)
        left = qMin(edge(left + delta.x(), grid.stepX), right - 1);
    if (r)
        right = qMax(edge(right + delta.x(), grid.stepX), left + 1);
    if (t)
        top = qMin(edge(top + delta.y(), grid.stepY), bottom - 1);
    if (b)
        bottom = qMax(edge(bottom + delta.y(), grid.stepY), top + 1);
    return QRect(left, top, right - left, bottom - top);
}

QPoint snappedMove(const QPoint &anchorTopLeft, const QPoint &delta, const Grid &grid)
{
    if (!grid.snap)
        return delta;
    // Snaps the anchor's target corner and returns the offset to it: x 5 moved by 6 with step 8
    // aims at 11, lands on 8 and yields 3.
    const QPoint to(snapValue(anchorTopLeft.x() + delta.x(), grid.stepX),
                    snapValue(anchorTopLeft.y() + delta.y(), grid.stepY));
    return to - anchorTopLeft;
}

} // namespace scopix::design
