#pragma once

// The main window's zoom commands over the current mnemo: the four actions,
// the scale menu of the scroll box, the mouse wheel and the repaint command.

#include "actionfactory.h"
#include "zoomrules.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QAction;
class QLabel;
class QKeyEvent;
class QMenu;
class QScrollArea;
class QWheelEvent;

namespace scopix {
class TMnemo;

// The zoom state of a mnemo in a scroll box, from the settings.
TZoomState ZoomStateOf(const TMnemo *mnemo, const QScrollArea &box);

// The wheel over the scroll box: Ctrl scrolls the horizontal bar, else the
// vertical one, by the wheel distance × scale (120 a notch). True when it
// scrolled; the event is then accepted, else ignored.
bool ScrollByWheel(QScrollArea &box, QWheelEvent &event, double scale);

// Zooms around a point of the viewport so that the mnemo point under it stays there.
void ZoomAround(TMnemo &mnemo, QScrollArea &box, QPoint viewportPoint, double scale);

class TZoomActions : public QObject
{
    Q_OBJECT
public:
    // box is the scroll box of the mnemo that current answers (nullptr: none).
    TZoomActions(const TActionFactory &make, QScrollArea &box, std::function<TMnemo *()> current);

    QAction *ScaleIncAction() const { return m_inc; }
    QAction *ScaleDecAction() const { return m_dec; }
    QAction *Scale100Action() const { return m_real; }
    QAction *ScaleBestFitAction() const { return m_fit; }
    QAction *RefreshAction() const { return m_refresh; }
    QMenu *ScalePopupMenu() const { return m_menu; }
    QLabel *CurrentScaleLabel() const { return m_label; }

    // Whether the view is being panned.
    void SetPanning(bool on) { m_panning = on; }
    bool Panning() const { return m_panning; }

    // The update handlers of the four actions, all at once.
    void UpdateActions();
    // The scales each command would ask for now.
    TZoomCommands Rules() const;
    // The scale menu on the scroll box, or none.
    void SetZoomMenu(bool on);
    // Enables the items by the rules and opens the menu at the screen point.
    void ScalePopupMenuPopup(const QPoint &global);
    // The point the menu was opened at, in viewport coordinates.
    QPoint PopupPoint() const { return m_popupPoint; }
    void FormMouseWheel(QWheelEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keypadKey(QObject *watched, const QKeyEvent &event);
    using Command = TZoomCommand TZoomCommands::*;
    QAction *command(const TActionFactory &make, const char *name, const QString &caption,
                     QKeySequence key, Command which);
    void execute(Command which);
    void itemClick(Command which);

    QScrollArea &m_box;
    std::function<TMnemo *()> m_current;
    bool m_panning = false;
    QAction *m_inc, *m_dec, *m_real, *m_fit, *m_refresh;
    QMenu *m_menu;
    QAction *m_incItem, *m_decItem, *m_realItem, *m_fitItem;
    QLabel *m_label;
    QPoint m_popupPoint;
};

} // namespace scopix
