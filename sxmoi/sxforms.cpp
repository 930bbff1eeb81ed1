/*
 * Moves windows back onto their screen, applies the program's opacity option to dialogs, lets
 * dialogs be dragged by their surface, and answers station queries with a constant. The dialog
 * behaviours are event filters attached to one dialog each. Opacity depends on two process-wide
 * values, an availability switch and a callback that is asked again at each application, so a new
 * option takes effect at the next show.
 */
#include "sxforms.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace sx {

namespace {

bool g_opacityAvailable = true;
std::function<TDialogTransparency()> g_transparencySource;

// A behaviour of one dialog, living as long as the dialog.
class DialogFilter : public QObject
{
public:
    // The dialog is also the QObject parent, so it deletes the filter; callers keep no pointer to
    // it.
    explicit DialogFilter(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }

protected:
    QWidget *m_dialog;
};

class TransparencyOnShow : public DialogFilter
{
public:
    using DialogFilter::DialogFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            ApplyDialogTransparency(m_dialog);
        // Not consumed, so the dialog still handles its own show event.
        return false;
    }
};

// Moves its dialog while the left button, pressed on the dialog's own
// surface, is held. Presses that a control ignores reach the dialog too, so
// panels and labels count as free surface; buttons and edits do not.
class FreePointDragger : public DialogFilter
{
public:
    using DialogFilter::DialogFilter;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_dialog)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            m_dragging = true;
            // The distance from the window's corner to the cursor, kept for the whole drag.
            // Pressed at (250, 130) with the window at (200, 100), it is (50, 30); a move to (300,
            // 150) then puts the window at (250, 120).
            m_grab = e->globalPosition().toPoint() - m_dialog->window()->pos();
            return true;
        }
        case QEvent::MouseMove:
            // A move event names no button in button(), so the flag set by the press tells a drag
            // from plain mouse movement.
            if (m_dragging) {
                auto *e = static_cast<QMouseEvent *>(event);
                m_dialog->window()->move(e->globalPosition().toPoint() - m_grab);
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
            // Releasing another button during a drag falls through and the drag goes on.
            if (m_dragging && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                m_dragging = false;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool m_dragging = false;
    QPoint m_grab;
};

} // namespace

bool WindowOpacityAvailable()
{
    return g_opacityAvailable;
}

void SetWindowOpacityAvailable(bool Available)
{
    g_opacityAvailable = Available;
}

// Right and bottom come first so that left and top win when the frame is too large. With available
// spanning 0 to 99 and a frame 120 wide at 10, the first step moves left to -20 and the later one
// to 0.
QRect BringRectToDisplay(const QRect &frame, const QRect &available)
{
    QRect r = frame;
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

} // namespace sx

void BringFormToDisplay(QWidget *Form)
{
    if (!Form)
        return;
    const QRect frame = Form->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    // No screen holds the centre when the window lies mostly outside the desktop, for instance
    // after a monitor was removed.
    if (!screen)
        screen = Form->screen();
    if (!screen)
        return;
    const QRect moved = sx::BringRectToDisplay(frame, screen->availableGeometry());
    // The shift is measured between frame corners and added to the current position, so the
    // window's size is untouched.
    if (moved.topLeft() != frame.topLeft())
        Form->move(Form->pos() + (moved.topLeft() - frame.topLeft()));
}

void DialogTransparencyHook(QWidget *Dialog, bool AlphaBlend, std::uint8_t Value)
{
    if (!Dialog || !sx::WindowOpacityAvailable())
        return;
    // The floating divisor matters: 128 gives about 0.5, while integer division would give 0 for
    // each value below 255.
    Dialog->setWindowOpacity(AlphaBlend ? Value / 255.0 : 1.0);
}

namespace sx {
void SetDialogTransparencySource(std::function<TDialogTransparency()> Source)
{
    g_transparencySource = std::move(Source);
}

void ApplyDialogTransparency(QWidget *Dialog)
{
    // With no source set, the default has AlphaBlend off, which makes the dialog opaque.
    const TDialogTransparency t =
        g_transparencySource ? g_transparencySource() : TDialogTransparency{};
    DialogTransparencyHook(Dialog, t.AlphaBlend, t.Value);
}

void ApplyDialogTransparencyOnShow(QWidget *Dialog)
{
    // Owned by Dialog through the filter's constructor. Each call adds another filter, so one call
    // per dialog is enough.
    if (Dialog)
        new TransparencyOnShow(Dialog);
}
} // namespace sx

void DragByFreePoint(QWidget *Dialog)
{
    if (Dialog)
        new sx::FreePointDragger(Dialog);
}

int GetLocalStationID(const QString &)
{
    return 0;
}

void FillStationsList(const QString &ProjectFile, QStringList &List)
{
    // Assignment drops the former contents; the result is the single entry "0".
    List = {QString::number(GetLocalStationID(ProjectFile))};
}
