/*
 * Joins the zoom rules to the scroll box and the mnemo it shows. ZoomStateOf takes a snapshot,
 * ZoomRules turns it into enabled flags and scales, and the commands apply them, through SetScale
 * for an action or ZoomAround for a menu item. An event filter adds the wheel and the numeric pad.
 * The current mnemo is fetched anew for each operation and may be null.
 */
#include "zoomactions.h"

#include "mnemo.h"
#include "settings.h"
#include "sxutils.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace scopix {

TZoomState ZoomStateOf(const TMnemo *mnemo, const QScrollArea &box)
{
    TZoomState s;
    const TSettings &set = Settings();
    s.MaxMnemoScale = set.MaxMnemoScale;
    s.MagnifierStep = set.MagnifierStep;
    s.HBarVisible = box.horizontalScrollBar()->isVisible();
    s.VBarVisible = box.verticalScrollBar()->isVisible();
    s.Client = box.viewport()->size();
    s.Box = box.size();
    // Without a mnemo its fields keep their defaults; the settings and the box are still filled
    // in.
    if (mnemo) {
        s.HasMnemo = true;
        s.Scale = mnemo->Scale();
        s.Scaleable = mnemo->Header().Scaleable;
        s.PopUp = mnemo->Header().PopUp;
        s.Mnemo = mnemo->size();
        s.Unscaled = QSize(mnemo->Header().Width, mnemo->Header().Height);
    }
    return s;
}

bool ScrollByWheel(QScrollArea &box, QWheelEvent &event, double scale)
{
    const bool horizontal = event.modifiers() & Qt::ControlModifier;
    QScrollBar *bar = horizontal ? box.horizontalScrollBar() : box.verticalScrollBar();
    // Ignoring the event lets it go on to the parent, and the other bar is not used instead.
    if (!bar->isVisible()) {
        event.ignore();
        return false;
    }
    const QPoint angle = event.angleDelta();
    // Takes the x angle when y is 0, as with a wheel turned sideways.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // A positive angle lowers the value: 120 at scale 2.0 moves the bar from 500 to 260. setValue
    // keeps the result within the range.
    bar->setValue(bar->value() - sx::RoundHalfEven(delta * scale));
    event.accept();
    return true;
}

// Zooms so that the content under p stays under p. With p.x = 100, the bar at 300 and scale 2, the
// kept point is 200 unscaled; at scale 3 the bar goes to 200 × 3 - 100 = 500.
void ZoomAround(TMnemo &mnemo, QScrollArea &box, QPoint p, double scale)
{
    // A scale of 0 or less would spoil the division, so 1 stands in for it.
    const double old = mnemo.Scale() > 0 ? mnemo.Scale() : 1;
    const QPointF kept((p.x() + box.horizontalScrollBar()->value()) / old,
                       (p.y() + box.verticalScrollBar()->value()) / old);
    // The scale reached may differ from the one asked for, so the lines below read it back from
    // the mnemo.
    mnemo.ZoomAt(p.x(), p.y(), false, scale);
    // The view centres the kept point; the menu's point is where it was.
    box.horizontalScrollBar()->setValue(sx::RoundHalfEven(kept.x() * mnemo.Scale() - p.x()));
    box.verticalScrollBar()->setValue(sx::RoundHalfEven(kept.y() * mnemo.Scale() - p.y()));
}

TZoomActions::TZoomActions(const TActionFactory &make, QScrollArea &box,
                           std::function<TMnemo *()> current)
    : QObject(&box), m_box(box), m_current(std::move(current))
{
    m_inc = command(make, "ScaleIncAction", QStringLiteral("Увеличить"),
                    QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TZoomCommands::Inc);
    m_dec = command(make, "ScaleDecAction", QStringLiteral("Уменьшить"),
                    QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TZoomCommands::Dec);
    m_real = command(make, "Scale100Action", QStringLiteral("100%"),
                     QKeySequence(Qt::KeypadModifier | Qt::Key_Slash), &TZoomCommands::Real);
    m_fit = command(make, "ScaleBestFitAction", QStringLiteral("По размеру окна"),
                    QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk), &TZoomCommands::BestFit);
    // Has no enabling rule, and UpdateActions leaves it alone.
    m_refresh = make({QStringLiteral("RefreshAction"),
                      QStringLiteral("Перерисовать окно"),
                      {QKeySequence(Qt::CTRL | Qt::Key_F5)}},
                     [this] {
                         if (TMnemo *m = m_current())
                             m->repaint();
                     },
                     {});

    m_menu = new QMenu(&box);
    m_incItem = m_menu->addAction(QStringLiteral("Увеличить"));
    m_decItem = m_menu->addAction(QStringLiteral("Уменьшить"));
    m_realItem = m_menu->addAction(QStringLiteral("100 %"));
    m_fitItem = m_menu->addAction(QStringLiteral("По размеру окна"));
    connect(m_incItem, &QAction::triggered, this, [this] { itemClick(&TZoomCommands::Inc); });
    connect(m_decItem, &QAction::triggered, this, [this] { itemClick(&TZoomCommands::Dec); });
    connect(m_realItem, &QAction::triggered, this, [this] { itemClick(&TZoomCommands::Real); });
    connect(m_fitItem, &QAction::triggered, this, [this] { itemClick(&TZoomCommands::BestFit); });
    // With this policy the request signal below is not emitted; SetZoomMenu switches it on.
    box.setContextMenuPolicy(Qt::NoContextMenu);
    connect(&box, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { ScalePopupMenuPopup(QCursor::pos()); });

    m_label = new QLabel;
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setToolTip(QStringLiteral("Текущий масштаб"));

    box.installEventFilter(this);
    box.viewport()->installEventFilter(this);
    // Key presses go to whichever widget has the focus, so the numeric pad has to be watched on
    // the application.
    qApp->installEventFilter(this);
}

// The member pointer picks the same command for running and for enabling, so both follow one rule.
QAction *TZoomActions::command(const TActionFactory &make, const char *name, const QString &caption,
                               QKeySequence key, Command which)
{
    return make(
        {QString::fromLatin1(name), caption, {key}, false}, [this, which] { execute(which); },
        [this, which](QAction &a) { a.setEnabled((Rules().*which).Enabled); });
}

TZoomCommands TZoomActions::Rules() const
{
    return ZoomRules(ZoomStateOf(m_current(), m_box));
}

void TZoomActions::UpdateActions()
{
    const TZoomCommands c = Rules();
    m_inc->setEnabled(c.Inc.Enabled);
    m_dec->setEnabled(c.Dec.Enabled);
    m_real->setEnabled(c.Real.Enabled);
    m_fit->setEnabled(c.BestFit.Enabled);
}

// The rules are worked out again, since the action's enabled state may be out of date. The update
// afterwards is needed because the new scale changes what is available, such as no increase at the
// maximum.
void TZoomActions::execute(Command which)
{
    TMnemo *m = m_current();
    const TZoomCommand c = Rules().*which;
    if (m && c.Enabled)
        m->SetScale(c.Asks);
    UpdateActions();
}

// Differs from execute in keeping the point where the menu was opened in place. m_popupPoint must
// have been set by ScalePopupMenuPopup.
void TZoomActions::itemClick(Command which)
{
    TMnemo *m = m_current();
    const TZoomCommand c = Rules().*which;
    if (m && c.Enabled)
        ZoomAround(*m, m_box, m_popupPoint, c.Asks);
    UpdateActions();
}

void TZoomActions::SetZoomMenu(bool on)
{
    m_box.setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void TZoomActions::ScalePopupMenuPopup(const QPoint &global)
{
    // The point the menu opens at, not where the menu ends up near a screen edge.
    m_popupPoint = m_box.viewport()->mapFromGlobal(global);
    const TZoomCommands c = Rules();
    // The menu has its own items, which UpdateActions does not touch, so they are set at each
    // opening.
    m_incItem->setEnabled(c.Inc.Enabled);
    m_decItem->setEnabled(c.Dec.Enabled);
    m_realItem->setEnabled(c.Real.Enabled);
    m_fitItem->setEnabled(c.BestFit.Enabled);
    m_menu->popup(global);
}

bool TZoomActions::keypadKey(QObject *watched, const QKeyEvent &event)
{
    // Qt's X11 key mapper leaves the keypad modifier out of the keys that
    // shortcuts are matched against, so numeric-pad shortcuts never fire
    // there: the window's keypad presses are matched here instead.
    const auto *w = qobject_cast<const QWidget *>(watched);
    // The filter sees the whole application, so keypad presses in other windows, such as dialogs,
    // are let through.
    if (!(event.modifiers() & Qt::KeypadModifier) || !w || w->window() != m_box.window())
        return false;
    // Includes the modifiers, so Ctrl with keypad plus does not match the plain shortcut.
    const QKeySequence key(event.keyCombination());
    for (QAction *a : {m_inc, m_dec, m_real, m_fit})
        if (a->shortcut() == key) {
            // The key is consumed even when its command is disabled, so it does not reach the
            // focused widget as input.
            if (a->isEnabled())
                a->trigger();
            return true;
        }
    return false;
}

void TZoomActions::FormMouseWheel(QWheelEvent &event)
{
    TMnemo *m = m_current();
    // While m_panning is set the wheel must not shift the content as well.
    if (!m || m_panning) {
        event.ignore();
        return;
    }
    ScrollByWheel(m_box, event, m->Scale());
}

bool TZoomActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return keypadKey(watched, *static_cast<QKeyEvent *>(event));
    // Wheels over other widgets take their usual way.
    if (event->type() != QEvent::Wheel || (watched != &m_box && watched != m_box.viewport()))
        return QObject::eventFilter(watched, event);
    // The box never scrolls by its own steps; an unhandled wheel goes on to the window.
    if (watched == m_box.viewport())
        FormMouseWheel(*static_cast<QWheelEvent *>(event));
    return true;
}

} // namespace scopix
