#pragma once

// Run-time form designer over Qt widgets.
//
// The designer works on a root widget (the design control) and its direct
// children. While active, its surface, a transparent widget laid exactly over
// the root as the root's next sibling, takes all mouse, key and drop input,
// so the designed controls never see it; the surface follows the root's
// position, size and visibility by itself. The root must sit in a parent widget.
//
// Designable controls: the root's visible direct children that the program's
// predicate accepts. Hits go to the top-most one; disabled controls and the
// child widgets of a control count as the control. All points handed to the
// program are in the root's coordinates.
//
// Mouse: a press on an unselected control selects it alone, on the background
// the root alone; Shift+press toggles a control; a drag from the background
// draws a rubber band that adds the controls it touches in z-order; a drag on
// a selected control moves the selection; one selected control shows eight
// sizing handles, several show corner markers only. A right press keeps the
// selection, stores the pop-up point and then shows the pop-up menu.
// Keys: arrows move the selection 1 pixel (a grid step when snapping),
// Shift+arrows size a single control. Locked controls and the root are
// selectable but never moved or sized; nothing is ever deleted or reordered.
//
// Use by a window that edits a root:
//   Designer d([](const QWidget *w) { return /* one of our objects */; });
//   d.setDesignControl(root); d.setActive(true); d.surface()->setFocus();
//   d.OnChangeSelection = ...; d.OnModified = ...; (set colours, grid, menu)
// The surface needs no sizing by the window. Switching off and on, or
// changing the root, keeps the settings and handlers. selectAll() takes the
// designable controls only, not the root.
//
// Events are std::function members, not Qt signals: each has one handler, it
// runs synchronously at a known point of the layer's own handling, and
// OnKeyDown must change its key argument in place (0 = consumed), which a
// signal cannot express cleanly. An event without a handler is not delivered.

#include "designerselection.h"
#include "designgeometry.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QHelpEvent;
class QMimeData;

namespace scopix {

class DesignSurface;

// What a drag over or drop onto the designer carries.
struct DesignerDrop
{
    QObject *source = nullptr; // the drag's source widget inside this process, else null
    const QMimeData *mimeData = nullptr;
    QWidget *target = nullptr; // the control under the point, else the root
    QPoint point;              // in the root's coordinates
};

class Designer : public QObject
{
    Q_OBJECT
public:
    // Which widgets of the root the program designs (besides being visible children).
    using DesignablePredicate = std::function<bool(const QWidget *)>;

    enum class Hint { Control = 1, Size = 2, Move = 4 };
    Q_DECLARE_FLAGS(Hints, Hint)

    explicit Designer(DesignablePredicate designable, QObject *parent = nullptr);
    ~Designer() override;

    // The root. Changing it clears the selection silently; an active designer
    // stays active on the new root.
    void setDesignControl(QWidget *root);
    QWidget *designControl() const { return m_root; }

    // On: the surface covers the root and takes its input (needs a root with a
    // parent). Off: the surface is hidden and the selection cleared silently.
    void setActive(bool on);
    bool isActive() const { return m_active; }

    // Shows or hides the root's window.
    void setDesignControlVisible(bool visible);
    bool designControlVisible() const;

    // Snapping works in the root's coordinates; steps below 1 count as 1.
    void setSnapToGrid(bool on) { m_grid.snap = on; }
    bool snapToGrid() const { return m_grid.snap; }
    void setGridStep(int x, int y);
    int gridStepX() const { return m_grid.stepX; }
    int gridStepY() const { return m_grid.stepY; }

    // Control: OnControlHint's text as a tool tip over a control; Move: "x, y"
    // while moving; Size: "w × h" while sizing.
    void setShowingHints(Hints hints) { m_hints = hints; }
    Hints showingHints() const { return m_hints; }

    // Shown by a right press after popupPoint() was set (screen coordinates).
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QMenu *popupMenu() const { return m_popupMenu; }
    QPoint popupPoint() const { return m_popupPoint; }

    // Handles of a single control, markers of several, and both while the
    // surface has no focus.
    void setHandleColor(const QColor &c);
    void setMultiSelectHandleColor(const QColor &c);
    void setInactiveHandleColor(const QColor &c);
    QColor handleColor() const { return m_handleColor; }
    QColor multiSelectHandleColor() const { return m_multiColor; }
    QColor inactiveHandleColor() const { return m_inactiveColor; }

    // A locked control is selectable but never moved or sized; the root
    // always is locked.
    void setLocked(QWidget *control, bool locked);
    bool isLocked(const QWidget *control) const;

    DesignerSelection &selection() { return m_selection; }
    const DesignerSelection &selection() const { return m_selection; }

    bool isDesignable(const QWidget *widget) const;
    // Designable controls in z-order from the bottom.
    QList<QWidget *> designableControls() const;
    // The top-most designable control at a root point; nullptr on the background.
    QWidget *controlAt(const QPoint &rootPoint) const;

    // The transparent input widget (the main window's design panel). It lives
    // beside the root; when its parent is destroyed a new one is made here.
    DesignSurface *surface();

    // Events.
    std::function<void()> OnChangeSelection;
    // Once per finished move or size gesture that changed bounds, and per key nudge.
    std::function<void()> OnModified;
    // The tool-tip text of a control; empty for none.
    std::function<QString(QWidget *control)> OnControlHint;
    // Every key press, once, before the window's shortcuts and before the
    // designer's own keys; setting key to 0 consumes it.
    std::function<void(int &key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(const QPoint &rootPoint)> OnDblClick;
    // True accepts the drag at this point.
    std::function<bool(const DesignerDrop &drop)> OnDragOver;
    std::function<void(const DesignerDrop &drop)> OnDragDrop;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DesignSurface;

    enum class Gesture { None, Move, Size, Band };

    void attach();
    void detach();
    void syncSurface();
    void selectionChanged();
    void watchSelected();
    void resetGesture();
    QList<QWidget *> movable() const;
    void showGestureHint(const QString &text);
    void finishBoundsGesture();

    void paint(QPainter &p, bool focused) const;
    void mousePress(QMouseEvent *e);
    void mouseMove(QMouseEvent *e);
    void mouseRelease(QMouseEvent *e);
    void mouseDoubleClick(QMouseEvent *e);
    void contextMenu(QContextMenuEvent *e);
    bool toolTip(QHelpEvent *e);
    void shortcutOverride(QKeyEvent *e);
    void keyPress(QKeyEvent *e);
    bool ownKey(int key, Qt::KeyboardModifiers modifiers) const;
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void dragMove(QDropEvent *e, bool drop);
    void showPopup(const QPoint &global);

    DesignablePredicate m_designable;
    DesignerSelection m_selection;
    QPointer<QWidget> m_root;
    QPointer<DesignSurface> m_surface;
    bool m_active = false;
    design::Grid m_grid;
    Hints m_hints;
    QPointer<QMenu> m_popupMenu;
    QPoint m_popupPoint;
    QColor m_handleColor = Qt::black;
    QColor m_multiColor = Qt::gray;
    QColor m_inactiveColor = Qt::gray;
    QList<QPointer<QWidget>> m_locked;
    QList<QPointer<QWidget>> m_watched;

    // The gesture in progress.
    Gesture m_gesture = Gesture::None;
    bool m_dragging = false; // past the start distance
    QPoint m_pressPoint;
    QPointer<QWidget> m_anchor;
    design::Handle m_handle = design::Handle::None;
    QList<QPair<QPointer<QWidget>, QRect>> m_startBounds;
    QRect m_band;

    // The key whose ShortcutOverride already went through OnKeyDown.
    struct SeenKey
    {
        bool valid = false;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        int result = 0; // the key after OnKeyDown
    } m_seen;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Designer::Hints)

// The designer's input widget: transparent, over the root, focusable. It only
// paints the designer's marks and hands its events to the designer.
class DesignSurface : public QWidget
{
    Q_OBJECT
public:
    Designer *designer() const { return m_designer; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    // Tab must not hand the focus to a designed control.
    bool focusNextPrevChild(bool) override { return false; }

private:
    friend class Designer;
    explicit DesignSurface(Designer *designer);

    Designer *m_designer;
};

} // namespace scopix
