/*
 * Applies moves and size changes of the group frame to the selected objects. FinishFrameDrag
 * splits a drag into moves followed by resizes, and ResizeGroupWidth and ResizeGroupHeight both go
 * through Resize. Each object has two geometries that must stay in step: its Bounds, free of the
 * zoom, and its control's whole pixels, which are Bounds times the zoom. Undo data is taken from
 * Bounds before they change.
 */
#include "groupresize.h"

#include "sxutils.h"
#include "undoreplay.h"

#include <QWidget>

#include <algorithm>
#include <optional>

namespace scopix::edit {

namespace {

// The result is used as a divisor, so a scale of 0 or less counts as 1.
double ZoomOf(const TMnemo &m)
{
    return m.Scale() > 0 ? m.Scale() : 1.0;
}

// Controls the mnemo has no object for are left out, though SelectionFrame still counts them.
std::vector<TMnemoItem *> SelectedItems(TEditHost &host, const TMnemo &m)
{
    std::vector<TMnemoItem *> items;
    for (QWidget *c : host.Selection().Controls())
        if (TMnemoItem *item = m.ObjectByControl(c))
            items.push_back(item);
    return items;
}

void TellBaseSize(TMnemoItem &item)
{
    if (IMOResize *r = item.Intf().Resize)
        r->BaseSizeChanged(sx::RoundHalfEven(item.Bounds().height()),
                           sx::RoundHalfEven(item.Bounds().width()));
}

void AfterChange(TEditHost &host, TMnemo &m)
{
    host.UpdateGroupFrame();
    host.RefreshObjectsTreePositions();
    m.SetModified(true);
}

// Scales positions and sizes about the frame's left or top edge. At zoom 1, a frame at Left 100
// and 200 wide with delta 50 gives k = 1.25; an object at 180, 40 wide, goes to 180 + 80 * 0.25 =
// 200 and becomes 50 wide.
bool Resize(TEditHost &host, int delta, bool horizontal, bool record, const QString &caption)
{
    TMnemo *m = host.CurrentMnemo();
    if (!m)
        return false;
    const TFrame g = SelectionFrame(host);
    const int size = horizontal ? g.Width() : g.Height();
    if (delta == 0 || size + delta <= 0)
        return false;
    std::optional<TUndoRecording> step;
    if (record)
        step.emplace(m->UndoList(), TUndoKind::Geometry, caption, QStringLiteral("MoveResize"));
    const double z = ZoomOf(*m);
    const double k = double(delta) / size + 1;
    // The frame is in control pixels and Bounds are not, so the origin is divided by the zoom. k
    // needs no such step, being a ratio.
    const double origin = (horizontal ? g.Left : g.Top) / z;
    for (TMnemoItem *item : SelectedItems(host, *m)) {
        QRectF b = item->Bounds();
        if (step)
            AppendBounds(step->element(), item->ID(), b);
        QWidget *c = item->Control();
        const QSize before = c->size();
        if (horizontal) {
            b.moveLeft(b.left() + (b.left() - origin) * (k - 1));
            b.setWidth(k * b.width());
        } else {
            b.moveTop(b.top() + (b.top() - origin) * (k - 1));
            b.setHeight(k * b.height());
        }
        // SetBounds gets the unrounded rectangle; rounding and the 1 pixel minimum apply to the
        // control only.
        item->SetBounds(b);
        // A control 0 pixels wide or high could no longer be seen or hit.
        c->setGeometry(sx::RoundHalfEven(b.left() * z), sx::RoundHalfEven(b.top() * z),
                       horizontal ? std::max(1, sx::RoundHalfEven(b.width() * z)) : c->width(),
                       horizontal ? c->height() : std::max(1, sx::RoundHalfEven(b.height() * z)));
        if (c->size() != before)
            TellBaseSize(*item);
    }
    // With no object found the element stays empty, and no step is committed.
    if (step && step->element().hasChildNodes())
        step->Commit();
    AfterChange(host, *m);
    return true;
}

// Records no undo step itself; FinishFrameDrag commits one for all objects before the first call.
void Move(TEditHost &host, TMnemo &m, int delta, bool horizontal)
{
    const double z = ZoomOf(m);
    const double d = delta / z;
    for (TMnemoItem *item : SelectedItems(host, m)) {
        QRectF b = item->Bounds();
        QWidget *c = item->Control();
        if (horizontal) {
            b.moveLeft(b.left() + d);
            c->move(sx::RoundHalfEven(b.left() * z), c->y());
        } else {
            b.moveTop(b.top() + d);
            c->move(c->x(), sx::RoundHalfEven(b.top() * z));
        }
        item->SetBounds(b);
        TellBaseSize(*item);
    }
    AfterChange(host, m);
}

} // namespace

TFrame SelectionFrame(TEditHost &host)
{
    QList<QRect> rects;
    for (QWidget *c : host.Selection().Controls())
        rects << c->geometry();
    return GroupFrameOf(rects);
}

bool ResizeGroupWidth(TEditHost &host, int delta, bool both, bool record)
{
    return Resize(host, delta, true, record,
                  both ? QStringLiteral("Изменение размеров группы объектов")
                       : QStringLiteral("Изменение ширины группы объектов"));
}

bool ResizeGroupHeight(TEditHost &host, int delta, bool both, bool record)
{
    return Resize(host, delta, false, record && !both,
                  QStringLiteral("Изменение высоты группы объектов"));
}

void FinishFrameDrag(TEditHost &host, const TFrame &g, TFrame n)
{
    TMnemo *m = host.CurrentMnemo();
    if (!m)
        return;
    n = NormalisedFrame(n);
    bool record = true;
    // The step holds the full bounds from before the move, so it covers the resizing below as
    // well, and record is turned off to keep the drag a single step.
    if (n.Left != g.Left || n.Top != g.Top) {
        record = false;
        TUndoRecording undo(m->UndoList(), TUndoKind::Geometry,
                            QStringLiteral("Изменение положения и размеров группы объектов"),
                            QStringLiteral("MoveResize"));
        for (TMnemoItem *item : SelectedItems(host, *m))
            AppendBounds(undo.element(), item->ID(), item->Bounds());
        undo.Commit();
    }
    if (n.Left != g.Left)
        Move(host, *m, n.Left - g.Left, true);
    if (n.Top != g.Top)
        Move(host, *m, n.Top - g.Top, false);
    // The frame is read again because the move shifted all its edges. Dragging the left edge of
    // 100..300 to 80 first moves the block to 80..280, then widens it by 300 - 280 = 20.
    const TFrame moved = SelectionFrame(host);
    if (n.Right == moved.Right || n.Bottom == moved.Bottom) {
        if (n.Right != moved.Right)
            ResizeGroupWidth(host, n.Right - moved.Right, false, record);
        // Read once more, so the height delta is based on the controls as they are after the width
        // change.
        const TFrame wide = SelectionFrame(host);
        if (n.Bottom != wide.Bottom)
            ResizeGroupHeight(host, n.Bottom - wide.Bottom, false, record);
    } else {
        ResizeGroupWidth(host, n.Right - moved.Right, true, record);
        ResizeGroupHeight(host, n.Bottom - SelectionFrame(host).Bottom, true, record);
    }
}

} // namespace scopix::edit
