/*
 * Lets the user select, move and size the direct children of a root widget without those children
 * getting the input. A transparent DesignSurface lies over the root as its sibling, takes mouse,
 * key and drop events and passes them to Designer, which keeps the selection and the current
 * gesture and reports through its On... handlers. A press picks the gesture, moves apply it from
 * the bounds stored at the press, and the release ends it. An event filter on the root keeps the
 * surface in place. The root must have a parent widget before the designer can become active.
 */
#include "designer.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <span>

namespace scopix {

using design::Handle;

namespace {

// A press that wanders less than this (Manhattan) is a click, not a drag.
constexpr int DragThreshold = 3;

// Drawn for a single control that may be sized; every other marked widget gets just the corners
// below.
constexpr Handle AllHandles[] = {Handle::TopLeft,    Handle::Top,         Handle::TopRight,
                                 Handle::Right,      Handle::BottomRight, Handle::Bottom,
                                 Handle::BottomLeft, Handle::Left};
constexpr Handle CornerHandles[] = {Handle::TopLeft, Handle::TopRight, Handle::BottomRight,
                                    Handle::BottomLeft};

Qt::CursorShape cursorFor(Handle h)
{
    switch (h) {
    case Handle::TopLeft:
    case Handle::BottomRight:
        return Qt::SizeFDiagCursor;
    case Handle::TopRight:
    case Handle::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Handle::Left:
    case Handle::Right:
        return Qt::SizeHorCursor;
    case Handle::Top:
    case Handle::Bottom:
        return Qt::SizeVerCursor;
    case Handle::None:
        break;
    }
    return Qt::ArrowCursor;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

QPoint arrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return {-1, 0};
    case Qt::Key_Right:
        return {1, 0};
    case Qt::Key_Up:
        return {0, -1};
    case Qt::Key_Down:
        return {0, 1};
    default:
        return {};
    }
}

} // namespace

// ---- Designer -------------------------------------------------------------

Designer::Designer(DesignablePredicate designable, QObject *parent)
    : QObject(parent), m_designable(std::move(designable)),
      m_selection([this](const QWidget *w) { return m_active && (w == m_root || isDesignable(w)); },
                  [this] { return designableControls(); })
{
    // isDesignable() calls the predicate without testing it, so an empty one is not allowed.
    Q_ASSERT(m_designable);
    m_selection.setChangedHandler([this] { selectionChanged(); });
}

// attach() makes the surface a child of the root's parent, which may have deleted it already; the
// pointer is then null and the delete does nothing.
Designer::~Designer()
{
    delete m_surface.data();
}

// Made on first use, and made anew when the earlier one went away with its parent.
DesignSurface *Designer::surface()
{
    if (!m_surface)
        m_surface = new DesignSurface(this);
    return m_surface;
}

void Designer::setDesignControl(QWidget *root)
{
    if (root == m_root)
        return;
    const bool wasActive = m_active;
    // Switched off while m_root is still the old root, because detach() has to take the event
    // filter off that one.
    setActive(false);
    if (m_root)
        disconnect(m_root, &QObject::destroyed, this, nullptr);
    m_root = root;
    if (m_root)
        connect(m_root, &QObject::destroyed, this, [this] {
            // The root's widgets go with it: nothing left to design.
            m_active = false;
            resetGesture();
            m_selection.clearSilently();
            watchSelected();
            if (m_surface)
                m_surface->hide();
        });
    // The active state carries over to the new root. With a null root setActive() only warns and
    // the designer stays off.
    if (wasActive)
        setActive(true);
}

void Designer::setActive(bool on)
{
    if (on == m_active)
        return;
    if (on) {
        if (!m_root || !m_root->parentWidget()) {
            qWarning("Designer: no design control in a parent widget; staying inactive");
            return;
        }
        // Set before attach(), since syncSurface() hides the surface as long as m_active is false.
        m_active = true;
        attach();
        return;
    }
    m_active = false;
    detach();
    m_selection.clearSilently();
    // Called directly once the selection is cleared, so that the event filters come off the
    // widgets still in m_watched.
    watchSelected();
}

void Designer::setDesignControlVisible(bool visible)
{
    if (m_root)
        m_root->setVisible(visible);
}

bool Designer::designControlVisible() const
{
    // isHidden() tells of the root's own flag, so the answer can be true while a parent window is
    // not on screen.
    return m_root && !m_root->isHidden();
}

void Designer::setGridStep(int x, int y)
{
    m_grid.stepX = design::clampStep(x);
    m_grid.stepY = design::clampStep(y);
}

void Designer::setHandleColor(const QColor &c)
{
    m_handleColor = c;
    if (m_surface)
        m_surface->update();
}

void Designer::setMultiSelectHandleColor(const QColor &c)
{
    m_multiColor = c;
    if (m_surface)
        m_surface->update();
}

void Designer::setInactiveHandleColor(const QColor &c)
{
    m_inactiveColor = c;
    if (m_surface)
        m_surface->update();
}

void Designer::setLocked(QWidget *control, bool locked)
{
    // Removing first keeps the list free of duplicates and of deleted widgets: locking a control
    // twice leaves one entry, and unlocking is just the removal.
    m_locked.removeIf([control](const QPointer<QWidget> &p) { return !p || p == control; });
    if (locked && control)
        m_locked.append(control);
    if (m_surface)
        m_surface->update();
}

bool Designer::isLocked(const QWidget *control) const
{
    if (!control)
        return false;
    // The root counts as locked, so it can be selected but not moved or sized.
    if (control == m_root)
        return true;
    for (const auto &p : m_locked)
        if (p == control)
            return true;
    return false;
}

// Only direct children of the root qualify, not widgets nested deeper and not windows that merely
// have the root as parent. The caller's predicate comes last and thus sees only shown candidates.
bool Designer::isDesignable(const QWidget *widget) const
{
    return m_root && widget && widget != m_root && widget != m_surface &&
           widget->parentWidget() == m_root && !widget->isWindow() && !widget->isHidden() &&
           m_designable(widget);
}

QList<QWidget *> Designer::designableControls() const
{
    QList<QWidget *> out;
    if (!m_root)
        return out;
    for (QObject *o : m_root->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (isDesignable(w))
            out.append(w);
    }
    return out;
}

QWidget *Designer::controlAt(const QPoint &rootPoint) const
{
    if (!m_root)
        return nullptr;
    // Qt keeps child widgets in stacking order with the topmost last, so the search runs backwards
    // and finds the control the user sees at that point.
    const QObjectList &children = m_root->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *w = qobject_cast<QWidget *>(*it);
        if (isDesignable(w) && w->geometry().contains(rootPoint))
            return w;
    }
    return nullptr;
}

// Also runs when the root gets a new parent. Installing the filter again does not double it, as Qt
// drops the earlier entry of the same object. setParent() hides the surface, so syncSurface() has
// to follow it, and raise() then puts the surface above the root.
void Designer::attach()
{
    DesignSurface *s = surface();
    m_root->installEventFilter(this);
    if (s->parentWidget() != m_root->parentWidget())
        s->setParent(m_root->parentWidget());
    syncSurface();
    s->raise();
}

void Designer::detach()
{
    resetGesture();
    if (m_root)
        m_root->removeEventFilter(this);
    if (m_surface)
        m_surface->hide();
}

void Designer::syncSurface()
{
    if (!m_surface)
        return;
    if (!m_active || !m_root || m_root->isHidden()) {
        m_surface->hide();
        return;
    }
    // Both widgets have the same parent, so the root's geometry fits as it is. Surface points are
    // therefore root points as well, and the mouse code compares them with the children's geometry
    // without mapping.
    m_surface->setGeometry(m_root->geometry());
    m_surface->show();
    m_surface->update();
}

void Designer::selectionChanged()
{
    watchSelected();
    if (OnChangeSelection)
        OnChangeSelection();
}

// Moves the event filters from the formerly selected controls to the present ones, so that the
// marks follow when other code moves or hides a control. The root is left out because attach() has
// given it a filter that must outlast changes of the selection.
void Designer::watchSelected()
{
    for (const auto &p : std::as_const(m_watched))
        if (p)
            p->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *w : m_selection.items())
        if (w != m_root) {
            w->installEventFilter(this);
            m_watched.append(w);
        }
    if (m_surface)
        m_surface->update();
}

// Only observes: the events go on to their widgets.
bool Designer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            syncSurface();
            break;
        // Raising the root would otherwise put it above the surface, and its controls would get
        // the mouse again.
        case QEvent::ZOrderChange:
            if (m_surface && m_active)
                m_surface->raise();
            break;
        case QEvent::ParentChange:
            // With a new parent the surface moves along; without one it has no place to lie, so
            // designing ends.
            if (m_active && m_root->parentWidget())
                attach();
            else
                setActive(false);
            break;
        case QEvent::ChildRemoved:
            if (m_surface)
                m_surface->update();
            break;
        default:
            break;
        }
    } else {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (m_surface)
                m_surface->update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QList<QWidget *> Designer::movable() const
{
    QList<QWidget *> out;
    for (QWidget *w : m_selection.items())
        if (w != m_root && !isLocked(w) && !w->isHidden())
            out.append(w);
    return out;
}

// Drops the gesture but does not put widgets back: controls dragged so far stay where they are.
// The hint is hidden only when a drag was under way.
void Designer::resetGesture()
{
    if (m_gesture != Gesture::None && m_dragging)
        QToolTip::hideText();
    m_gesture = Gesture::None;
    m_dragging = false;
    m_anchor = nullptr;
    m_handle = Handle::None;
    m_startBounds.clear();
    m_band = {};
    if (m_surface)
        m_surface->update();
}

void Designer::showGestureHint(const QString &text)
{
    if (m_surface)
        QToolTip::showText(QCursor::pos() + QPoint(16, 16), text, m_surface);
}

// Compares the final bounds with those at the press, so a control dragged away and back reports no
// change. The gesture is reset before OnModified runs, which leaves the handler free to change the
// selection or switch the designer off.
void Designer::finishBoundsGesture()
{
    bool changed = false;
    for (const auto &[w, start] : std::as_const(m_startBounds))
        if (w && w->geometry() != start)
            changed = true;
    resetGesture();
    if (changed && OnModified)
        OnModified();
}

void Designer::paint(QPainter &p, bool focused) const
{
    const QList<QWidget *> items = m_selection.items();
    const bool single = items.size() == 1;
    // Without focus the inactive colour wins, whatever the number of selected controls.
    const QColor fill = !focused ? m_inactiveColor : single ? m_handleColor : m_multiColor;
    auto mark = [&](const QRect &r, bool sizing) {
        for (Handle h : sizing ? std::span<const Handle>(AllHandles)
                               : std::span<const Handle>(CornerHandles)) {
            const QRect hr = design::handleRect(r, h);
            p.fillRect(hr, fill);
            p.setPen(Qt::black);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is
            // shrunk to stay on the filled square.
            p.drawRect(hr.adjusted(0, 0, -1, -1));
        }
    };
    const int half = design::HandleSize / 2;
    for (QWidget *w : items) {
        if (w == m_root)
            // The root's marks stay inside it, where the surface can paint.
            mark(m_root->rect().adjusted(half, half, -half, -half), false);
        else if (!w->isHidden())
            mark(w->geometry(), single && !isLocked(w));
    }
    if (m_gesture == Gesture::Band && m_dragging) {
        // A white line under a black dotted one stays visible on light and on dark controls.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(m_band);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(m_band);
    }
}

// Decides what the following moves will do. Handles of a single selected control are tested first,
// then the controls, then the empty root. A gesture left over from an earlier press is dropped
// before that.
void Designer::mousePress(QMouseEvent *e)
{
    if (!m_active || !m_root)
        return;
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        showPopup(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    resetGesture();
    m_pressPoint = pt;

    const QList<QWidget *> items = m_selection.items();
    // Tested before controlAt(), so a handle wins over another control lying under the same point.
    if (items.size() == 1 && items.first() != m_root && !isLocked(items.first()) &&
        !items.first()->isHidden()) {
        QWidget *w = items.first();
        const Handle h = design::handleAt(w->geometry(), pt);
        if (h != Handle::None) {
            m_gesture = Gesture::Size;
            m_handle = h;
            m_anchor = w;
            m_startBounds = {{w, w->geometry()}};
            return;
        }
    }

    QWidget *hit = controlAt(pt);
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    if (!hit) {
        // A plain press on empty ground selects the root, while Shift keeps the selection so that
        // the band adds to it.
        if (!shift)
            m_selection.assign({m_root.data()});
        // The selection handler called by assign() may have switched the designer off.
        if (m_active)
            m_gesture = Gesture::Band;
        return;
    }
    // Shift toggles the control and starts no gesture, so a Shift press cannot drag.
    if (shift) {
        const int i = m_selection.indexOf(hit);
        if (i >= 0)
            m_selection.removeAt(i);
        else
            m_selection.add(hit);
        return;
    }
    // A control that is already selected keeps the whole selection, so that a group can be dragged
    // by any of its members.
    if (m_selection.indexOf(hit) < 0)
        m_selection.assign({hit});
    // The selection handler may have switched the designer off or dropped the control.
    if (!m_active || m_selection.indexOf(hit) < 0 || isLocked(hit))
        return;
    m_gesture = Gesture::Move;
    m_anchor = hit;
    // Moves are worked out from these bounds and not from the last position, so rounding to the
    // grid does not add up during the drag.
    for (QWidget *w : movable())
        m_startBounds.append({w, w->geometry()});
}

void Designer::mouseMove(QMouseEvent *e)
{
    if (!m_active || !m_surface)
        return;
    const QPoint pt = e->position().toPoint();
    // With no gesture the move only sets the cursor that tells whether a press here would size the
    // control.
    if (m_gesture == Gesture::None) {
        const QList<QWidget *> items = m_selection.items();
        Handle h = Handle::None;
        if (items.size() == 1 && items.first() != m_root && !isLocked(items.first()))
            h = design::handleAt(items.first()->geometry(), pt);
        if (h == Handle::None)
            m_surface->unsetCursor();
        else
            m_surface->setCursor(cursorFor(h));
        return;
    }
    if (!e->buttons().testFlag(Qt::LeftButton))
        return;
    if (!m_dragging) {
        // Moving by (2, 0) is still a click, while (2, 1) has length 3 and starts the drag. Sizing
        // starts at once, as the press was already on a handle. Once m_dragging is set, coming
        // back near the press point does not end the drag.
        if (m_gesture != Gesture::Size && (pt - m_pressPoint).manhattanLength() < DragThreshold)
            return;
        m_dragging = true;
    }
    const QPoint delta = pt - m_pressPoint;
    switch (m_gesture) {
    case Gesture::Size: {
        // The control may have been deleted during the drag.
        if (!m_anchor || m_startBounds.isEmpty())
            return;
        const QRect r = design::resized(m_startBounds.first().second, m_handle, delta, m_grid);
        m_anchor->setGeometry(r);
        if (m_hints.testFlag(Hint::Size))
            showGestureHint(QStringLiteral("%1 × %2").arg(r.width()).arg(r.height()));
        break;
    }
    case Gesture::Move: {
        if (!m_anchor)
            return;
        QRect anchorStart;
        for (const auto &[w, start] : std::as_const(m_startBounds))
            if (w == m_anchor)
                anchorStart = start;
        // Only the anchor, the control under the press, is fitted to the grid; the others move by
        // the same distance, so the group keeps its layout.
        const QPoint d = design::snappedMove(anchorStart.topLeft(), delta, m_grid);
        for (const auto &[w, start] : std::as_const(m_startBounds))
            if (w)
                w->move(start.topLeft() + d);
        if (m_hints.testFlag(Hint::Move)) {
            const QPoint at = anchorStart.topLeft() + d;
            showGestureHint(QStringLiteral("%1, %2").arg(at.x()).arg(at.y()));
        }
        break;
    }
    case Gesture::Band:
        m_band = QRect(m_pressPoint, pt).normalized();
        m_surface->update();
        break;
    case Gesture::None:
        break;
    }
}

void Designer::mouseRelease(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    switch (m_gesture) {
    case Gesture::Move:
    case Gesture::Size:
        finishBoundsGesture();
        return;
    case Gesture::Band:
        if (m_dragging) {
            // Copied because resetGesture() empties m_band.
            const QRect band = m_band;
            resetGesture();
            m_selection.beginUpdate();
            for (QWidget *w : designableControls())
                if (w->geometry().intersects(band))
                    m_selection.add(w);
            m_selection.endUpdate();
            return;
        }
        break;
    case Gesture::None:
        break;
    }
    resetGesture();
}

void Designer::mouseDoubleClick(QMouseEvent *e)
{
    if (!m_active || e->button() != Qt::LeftButton)
        return;
    // The release that follows a double click then finds no gesture to finish.
    resetGesture();
    if (OnDblClick)
        OnDblClick(e->position().toPoint());
}

void Designer::contextMenu(QContextMenuEvent *e)
{
    // A mouse context menu was shown by the right press already.
    if (m_active && e->reason() == QContextMenuEvent::Keyboard)
        showPopup(e->globalPos());
}

void Designer::showPopup(const QPoint &global)
{
    m_popupPoint = global;
    if (m_popupMenu)
        m_popupMenu->popup(global);
}

bool Designer::toolTip(QHelpEvent *e)
{
    // No control hints during a gesture, when the tip shows the size or position instead.
    QWidget *w = m_active && m_gesture == Gesture::None ? controlAt(e->pos()) : nullptr;
    const QString text =
        w && m_hints.testFlag(Hint::Control) && OnControlHint ? OnControlHint(w) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        e->ignore();
        return false;
    }
    // A non-empty text implies that w was found. The tip is tied to the control's rectangle and
    // goes away when the mouse leaves it.
    QToolTip::showText(e->globalPos(), text, m_surface, w->geometry());
    return true;
}

// Qt sends this ahead of the key press. OnKeyDown is asked here already, since its answer decides
// whether the key is kept from shortcuts, and the answer is stored in m_seen for keyPress(). A key
// set to 0 by the handler counts as dealt with.
void Designer::shortcutOverride(QKeyEvent *e)
{
    if (!m_active) {
        e->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    int key = e->key();
    if (OnKeyDown)
        OnKeyDown(key, mods);
    m_seen = {true, e->key(), e->modifiers(), key};
    // Accepting keeps the key from the window's shortcuts; it then arrives as a key press.
    e->setAccepted(key == 0 || ownKey(key, mods));
}

void Designer::keyPress(QKeyEvent *e)
{
    if (!m_active) {
        e->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    int key = e->key();
    // The same key with the same modifiers was already shown to OnKeyDown, so its stored result is
    // used once and the handler is not called twice. If it turned Delete into 0, the press is
    // accepted here and nothing else happens.
    if (m_seen.valid && m_seen.key == e->key() && m_seen.modifiers == e->modifiers()) {
        key = m_seen.result;
        m_seen.valid = false;
    } else if (OnKeyDown) {
        OnKeyDown(key, mods);
    }
    e->setAccepted(key == 0 || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                   handleKey(key, mods));
}

// Arrows with Ctrl or Alt are left to the window. Callers strip the keypad modifier first, so
// keypad arrows count as well.
bool Designer::ownKey(int key, Qt::KeyboardModifiers modifiers) const
{
    return isArrow(key) && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
}

// Plain arrows move all movable controls, Shift with an arrow sizes a single one. The step is
// added and not aligned: with a snapping step of 8 a control at x = 3 goes to 11. Returns true for
// its own keys even when nothing could be changed, so they do not reach the window.
bool Designer::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!ownKey(key, modifiers))
        return false;
    const QPoint dir = arrowDirection(key);
    const int sx = m_grid.snap ? m_grid.stepX : 1;
    const int sy = m_grid.snap ? m_grid.stepY : 1;
    const QPoint step(dir.x() * sx, dir.y() * sy);
    bool changed = false;
    if (modifiers == Qt::NoModifier) {
        for (QWidget *w : movable()) {
            w->move(w->pos() + step);
            changed = true;
        }
    } else {
        const QList<QWidget *> items = m_selection.items();
        QWidget *w = items.size() == 1 ? items.first() : nullptr;
        if (w && w != m_root && !isLocked(w)) {
            const QRect g = w->geometry();
            // The size stays at least 1: a width of 5 with a step of -8 gives 1 and not -3.
            // Another press then changes nothing and is not reported.
            const QSize size(qMax(1, g.width() + step.x()), qMax(1, g.height() + step.y()));
            if (size != g.size()) {
                w->resize(size);
                changed = true;
            }
        }
    }
    if (changed && OnModified)
        OnModified();
    return true;
}

// Serves drag enter, drag move and drop. While dragging, OnDragOver decides whether the place is
// accepted; the drop itself does not ask again and needs only OnDragDrop. Over empty ground the
// target is the root.
void Designer::dragMove(QDropEvent *e, bool drop)
{
    if (!m_active || !m_root) {
        e->ignore();
        return;
    }
    const QPoint pt = e->position().toPoint();
    DesignerDrop d;
    d.source = e->source();
    d.mimeData = e->mimeData();
    d.target = controlAt(pt);
    if (!d.target)
        d.target = m_root;
    d.point = pt;
    if (drop) {
        if (!OnDragDrop) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        OnDragDrop(d);
    } else if (OnDragOver && OnDragOver(d)) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

// ---- DesignSurface ----------------------------------------------------------

DesignSurface::DesignSurface(Designer *designer) : m_designer(designer)
{
    setObjectName(QStringLiteral("DesignPanel"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking no moves arrive while the buttons are up, and the sizing cursors would not
    // appear over the handles.
    setMouseTracking(true);
    setAcceptDrops(true);
    // The surface paints only marks and the band, so the root stays visible through it.
    setAutoFillBackground(false);
    hide();
}

bool DesignSurface::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        m_designer->shortcutOverride(static_cast<QKeyEvent *>(e));
        // The answer lies in the event's accepted flag, so the base class must not handle it
        // again.
        return true;
    case QEvent::KeyRelease:
        // A result stored without a key press following it must not be taken for a later press of
        // the same key.
        m_designer->m_seen.valid = false;
        break;
    case QEvent::ToolTip:
        return m_designer->toolTip(static_cast<QHelpEvent *>(e));
    default:
        break;
    }
    return QWidget::event(e);
}

void DesignSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_designer->paint(p, hasFocus());
}

void DesignSurface::mousePressEvent(QMouseEvent *e)
{
    m_designer->mousePress(e);
}

void DesignSurface::mouseMoveEvent(QMouseEvent *e)
{
    m_designer->mouseMove(e);
}

void DesignSurface::mouseReleaseEvent(QMouseEvent *e)
{
    m_designer->mouseRelease(e);
}

void DesignSurface::mouseDoubleClickEvent(QMouseEvent *e)
{
    m_designer->mouseDoubleClick(e);
}

void DesignSurface::contextMenuEvent(QContextMenuEvent *e)
{
    m_designer->contextMenu(e);
}

void DesignSurface::keyPressEvent(QKeyEvent *e)
{
    m_designer->keyPress(e);
}

void DesignSurface::wheelEvent(QWheelEvent *e)
{
    // Scrolling and zooming belong to the window around the root.
    e->ignore();
}

void DesignSurface::dragEnterEvent(QDragEnterEvent *e)
{
    m_designer->dragMove(e, false);
}

void DesignSurface::dragMoveEvent(QDragMoveEvent *e)
{
    m_designer->dragMove(e, false);
}

void DesignSurface::dropEvent(QDropEvent *e)
{
    m_designer->dragMove(e, true);
}

void DesignSurface::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    // Focus changes the colour of the marks in Designer::paint().
    update();
}

void DesignSurface::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

} // namespace scopix
