#pragma once

// The group frame around a selection of two or more objects: its rectangle,
// where its eight handles sit, the rubber band of a drag and the frame a
// handle drag asks for. Pure maths in mnemo pixels.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

namespace scopix::edit {

// Right and Bottom are exclusive (left + width, top + height).
struct TFrame
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TFrame &, const TFrame &) = default;
};

// Puts every handle outside the visible area.
inline constexpr TFrame OffScreenFrame{-100, -100, -90, -90};

// Fewer than two controls: OffScreenFrame. Otherwise their bounding box, made
// at least 1 pixel wide and high.
TFrame GroupFrameOf(const QList<QRect> &controls);

// Handle tags 1..8 clockwise from the left-top corner.
enum THandleTag : int {
    LeftTop = 1,
    CenterTop,
    RightTop,
    RightCenter,
    RightBottom,
    CenterBottom,
    LeftBottom,
    LeftCenter,
};

struct THandleSpec
{
    QSize Size;
    Qt::CursorShape Cursor;
};
THandleSpec HandleSpec(int tag);
// The frame point a handle is centred on.
QPoint HandlePoint(int tag, const TFrame &frame);

struct THandlePlace
{
    QRect Rect; // in the scroll box's client area
    bool Visible = false;
};
THandlePlace PlaceHandle(int tag, const TFrame &frame, const QPoint &scroll,
                         const QSize &mnemoSize);

// Top, right, bottom and left strips, 1 pixel wide, outside the frame (taken
// with its edges in order).
std::array<QRect, 4> BandRects(const TFrame &frame);

struct TDragInput
{
    int Tag = LeftTop;
    QPoint Start; // the press point inside the handle
    QPoint Mouse; // the mouse now, inside the handle
    QRect Panel;  // the handle's rectangle at the press (client area)
    bool Alt = false;
    bool Snap = false;
    QSize Grid{8, 8};
    QSize Client; // the scroll box's client area
    QPoint Scroll;
};

// The frame the drag asks for: the handle's centre moved with the mouse,
// clamped to the client area, taken into mnemo pixels, then snapped; corners
// keep g's aspect ratio unless Alt is held. n is the frame so far; only the
// edges the handle moves change.
TFrame DragFrame(const TFrame &g, TFrame n, const TDragInput &in);

// Edges in order, at least 1 pixel wide and high.
TFrame NormalisedFrame(TFrame n);

} // namespace scopix::edit
