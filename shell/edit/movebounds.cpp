/*
 * Carries pixel geometry of selected controls back into the unscaled bounds of their objects.
 * TakeControlBounds compares each control with its object through Taken, stores the differences
 * and collects the old bounds in one undo step, committed after the loop.
 */
#include "movebounds.h"

#include "mnemodocument.h"
#include "sxutils.h"
#include "undoreplay.h"

#include <QWidget>

#include <optional>

namespace scopix::edit {

namespace {

// The unscaled value for a pixel, unless the value already gives that pixel.
double Taken(double unscaled, int pixel, double scale)
{
    // At scale 1.5 an unscaled 7 gives 10.5, rounded half-even to 10: pixel 10 keeps the 7 instead
    // of turning it into 6.67, while pixel 12 gives 8.
    return sx::RoundHalfEven(unscaled * scale) == pixel ? unscaled : pixel / scale;
}

} // namespace

int TakeControlBounds(TMnemoDocument &doc, const QList<QWidget *> &selection, double scale,
                      bool record)
{
    Q_ASSERT(scale > 0); // only a shown mnemo has a selection
    std::optional<TUndoRecording> step;
    if (record)
        step.emplace(doc.UndoList(), TUndoKind::Geometry,
                     QStringLiteral("Изменение положения/размеров объектов"),
                     QStringLiteral("MoveResize"));
    int changed = 0;
    for (QWidget *c : selection) {
        TMnemoItem *item = doc.ObjectByControl(c);
        if (!item)
            continue;
        if (c->width() < 1 || c->height() < 1)
            c->resize(std::max(1, c->width()), std::max(1, c->height()));
        const QRectF old = item->Bounds();
        const QRectF now(Taken(old.left(), c->x(), scale), Taken(old.top(), c->y(), scale),
                         Taken(old.width(), c->width(), scale),
                         Taken(old.height(), c->height(), scale));
        // Taken hands back the stored value where the pixel agrees, so a control that was not
        // moved or resized compares equal and leaves no trace.
        if (now == old)
            continue;
        ++changed;
        doc.SetModified(true);
        item->SetBounds(now);
        if (IMOResize *r = item->Intf().Resize)
            r->BaseSizeChanged(sx::RoundHalfEven(now.height()), sx::RoundHalfEven(now.width()));
        if (step)
            AppendBounds(step->element(), item->ID(), old);
    }
    if (step && step->element().hasChildNodes())
        step->Commit();
    return changed;
}

} // namespace scopix::edit
