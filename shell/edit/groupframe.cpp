/*
 * Computes the rectangles for framing a selection and for dragging one of the frame's eight
 * handles; nothing here touches a widget or keeps state between calls. GroupFrameOf yields the
 * starting frame, from which HandlePoint and PlaceHandle derive where a handle goes. During a drag
 * DragFrame turns the mouse position into a new frame, whose edges may have crossed. BandRects
 * copes with that for drawing, and NormalisedFrame puts the edges in order for code that needs a
 * real size.
 */
#include "groupframe.h"

#include "sxutils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace scopix::edit {

TFrame GroupFrameOf(const QList<QRect> &controls)
{
    if (controls.size() < 2)
        return OffScreenFrame;
    // The inverted extremes let the first rectangle set all four edges, so it needs no special
    // case.
    TFrame f{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
             std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    for (const QRect &r : controls) {
        f.Left = std::min(f.Left, r.x());
        f.Top = std::min(f.Top, r.y());
        f.Right = std::max(f.Right, r.x() + r.width());
        f.Bottom = std::max(f.Bottom, r.y() + r.height());
    }
    // DragFrame divides by the frame's width and height, so controls that are all 0 pixels high or
    // wide must not leave an empty box.
    if (f.Top == f.Bottom)
        f.Bottom = f.Top + 1;
    if (f.Left == f.Right)
        f.Right = f.Left + 1;
    return f;
}

THandleSpec HandleSpec(int tag)
{
    switch (tag) {
    case LeftTop:
    case RightBottom:
        return {{7, 7}, Qt::SizeFDiagCursor};
    case RightTop:
    case LeftBottom:
        return {{7, 7}, Qt::SizeBDiagCursor};
    case CenterTop:
    case CenterBottom:
        return {{7, 5}, Qt::SizeVerCursor};
    default:
        return {{5, 7}, Qt::SizeHorCursor};
    }
}

QPoint HandlePoint(int tag, const TFrame &f)
{
    const int cx = (f.Left + f.Right) / 2;
    const int cy = (f.Top + f.Bottom) / 2;
    switch (tag) {
    case LeftTop:
        return {f.Left, f.Top};
    case CenterTop:
        return {cx, f.Top};
    case RightTop:
        return {f.Right, f.Top};
    case RightCenter:
        return {f.Right, cy};
    case RightBottom:
        return {f.Right, f.Bottom};
    case CenterBottom:
        return {cx, f.Bottom};
    case LeftBottom:
        return {f.Left, f.Bottom};
    default:
        return {f.Left, cy};
    }
}

THandlePlace PlaceHandle(int tag, const TFrame &frame, const QPoint &scroll, const QSize &mnemoSize)
{
    const QSize s = HandleSpec(tag).Size;
    const QPoint p = HandlePoint(tag, frame);
    const QRect r(p.x() - s.width() / 2 - scroll.x(), p.y() - s.height() / 2 - scroll.y(),
                  s.width(), s.height());
    // The scroll offset is taken off both sides, so the result depends on the mnemo's extent and
    // not on the scroll position. On a mnemo 100 wide, the 5 pixel wide RightCenter handle passes
    // at Right 97 (95 + 5 = 100) and fails at Right 100 (98 + 5 = 103).
    const bool visible = r.x() + r.width() <= mnemoSize.width() - scroll.x() &&
                         r.y() + r.height() < mnemoSize.height() - scroll.y();
    return {r, visible};
}

std::array<QRect, 4> BandRects(const TFrame &frame)
{
    TFrame f = frame;
    if (f.Right < f.Left)
        std::swap(f.Left, f.Right);
    if (f.Bottom < f.Top)
        std::swap(f.Top, f.Bottom);
    // Frame 10, 20, 50, 40 gives a top strip at 10, 19 sized 40 x 1 and a right strip at 50, 20
    // sized 1 x 20.
    const auto rect = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
    return {rect(f.Left, f.Top - 1, f.Right, f.Top), rect(f.Right, f.Top, f.Right + 1, f.Bottom),
            rect(f.Left, f.Bottom, f.Right, f.Bottom + 1),
            rect(f.Left - 1, f.Top, f.Left, f.Bottom)};
}

namespace {

bool LeftSide(int tag)
{
    return tag == LeftTop || tag == LeftBottom || tag == LeftCenter;
}

bool TopSide(int tag)
{
    return tag == LeftTop || tag == CenterTop || tag == RightTop;
}

// With step 8, 21 becomes 24 (21 / 8 = 2.625, rounded to 3), or 25 with plusOne, which DragFrame
// sets for handles on the left or top side. The step is a divisor, so DragFrame passes at least 1.
int Snapped(int v, int step, bool plusOne)
{
    return sx::RoundHalfEven(double(v) / step) * step + (plusOne ? 1 : 0);
}

int Rounded(double v)
{
    return sx::RoundHalfEven(v);
}

} // namespace

TFrame DragFrame(const TFrame &g, TFrame n, const TDragInput &in)
{
    const int dx = in.Mouse.x() - in.Start.x();
    const int dy = in.Mouse.y() - in.Start.y();
    // Both points are relative to the handle, so its centre at the press plus the mouse travel
    // gives the centre now, in client coordinates.
    int cx = in.Mouse.x() + in.Panel.x() + in.Panel.width() / 2 - in.Start.x();
    int cy = in.Mouse.y() + in.Panel.y() + in.Panel.height() / 2 - in.Start.y();
    // Snapping after the scroll offset is added keeps a scrolled view on the
    // grid the designer paints.
    cx = std::clamp(cx, 0, std::max(0, in.Client.width())) + in.Scroll.x();
    cy = std::clamp(cy, 0, std::max(0, in.Client.height())) + in.Scroll.y();
    if (in.Snap) {
        cx = Snapped(cx, std::max(1, in.Grid.width()), LeftSide(in.Tag));
        cy = Snapped(cy, std::max(1, in.Grid.height()), TopSide(in.Tag));
    }
    const double gw = g.Right - g.Left;
    const double gh = g.Bottom - g.Top;
    // Without Alt, the axis with the longer travel leads at a corner and the other edge follows
    // from the ratio; a tie goes to the vertical. Only the leading edge sits on the grid, as the
    // other is computed after snapping.
    const bool horizontal = std::abs(dx) > std::abs(dy);
    switch (in.Tag) {
    case LeftTop:
        if (in.Alt) {
            n.Left = cx;
            n.Top = cy;
        } else if (horizontal) {
            n.Left = cx;
            n.Top = Rounded(g.Bottom - (g.Bottom - g.Top) * (g.Right - cx) / gw);
        } else {
            n.Top = cy;
            n.Left = Rounded(g.Right - (g.Right - g.Left) * (g.Bottom - cy) / gh);
        }
        break;
    case CenterTop:
        n.Top = cy;
        break;
    case RightTop:
        if (in.Alt) {
            n.Top = cy;
            n.Right = cx;
        } else if (horizontal) {
            n.Right = cx;
            n.Top = Rounded(g.Bottom - (cx - g.Left) * (g.Bottom - g.Top) / gw);
        } else {
            n.Top = cy;
            n.Right = Rounded(g.Left + (g.Right - g.Left) * (g.Bottom - cy) / gh);
        }
        break;
    case RightCenter:
        n.Right = cx;
        break;
    // From frame 0, 0, 100, 50 without Alt, Snap or scrolling, a travel of 10, 2 puts cx at 110.
    // Right becomes 110 and Bottom 0 + 110 * 50 / 100 = 55.
    case RightBottom:
        if (in.Alt) {
            n.Right = cx;
            n.Bottom = cy;
        } else if (horizontal) {
            n.Right = cx;
            n.Bottom = Rounded(g.Top + (cx - g.Left) * (g.Bottom - g.Top) / gw);
        } else {
            n.Bottom = cy;
            n.Right = Rounded(g.Left + (cy - g.Top) * (g.Right - g.Left) / gh);
        }
        break;
    case CenterBottom:
        n.Bottom = cy;
        break;
    case LeftBottom:
        if (in.Alt) {
            n.Left = cx;
            n.Bottom = cy;
        } else if (horizontal) {
            n.Left = cx;
            n.Bottom = Rounded(g.Top + (g.Bottom - g.Top) * (g.Right - cx) / gw);
        } else {
            n.Bottom = cy;
            n.Left = Rounded(g.Right - (cy - g.Top) * (g.Right - g.Left) / gh);
        }
        break;
    case LeftCenter:
        n.Left = cx;
        break;
    }
    return n;
}

TFrame NormalisedFrame(TFrame n)
{
    if (n.Right < n.Left)
        std::swap(n.Left, n.Right);
    if (n.Bottom < n.Top)
        std::swap(n.Top, n.Bottom);
    if (n.Left == n.Right)
        n.Right = n.Left + 1;
    if (n.Top == n.Bottom)
        n.Bottom = n.Top + 1;
    return n;
}

} // namespace scopix::edit
