/*
 * Hosts package windows in two places: as tab pages in a collapsible bottom panel, and as dock
 * widgets at the top of the main window. In the bottom site, a drop, a button or the splitter
 * changes the shared BottomDockSiteState first, and Apply then copies heights and visibility from
 * it to the widgets. The state is held by reference and must outlive the site. Windows leave
 * either site through FloatWindow, which makes them top-level again, provided the lock allows it.
 */
#include "docksites.h"

#include "datetimetext.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace scopix {

namespace {

// Used for the bar and for the site's total height, which must agree: a panel of 100 with the
// splitter shown makes a site of 103.
constexpr int SplitterHeight = 3;
constexpr int ControlPanelWidth = 22;
// How far a tab is dragged off the tab bar before its window leaves.
constexpr int TabTearOff = 20;

// A repeated refresh with the same text leaves the label alone, so it causes no needless update.
void SetTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// setParent hides the window, so it has to be shown again; moving it first makes it appear in the
// right place. Afterwards it has no parent that would delete it.
void FloatWindow(QWidget *window, const QPoint &screenPos)
{
    window->setParent(nullptr, Qt::Window);
    window->move(screenPos);
    window->show();
}

// ---- splitter ----

TBottomSplitter::TBottomSplitter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BottomSplitter"));
    setFixedHeight(SplitterHeight);
    setCursor(Qt::SizeVerCursor);
}

// Remembers the starting point and height for the whole drag. Screen coordinates are needed
// because the bar itself moves as the panel changes height.
void TBottomSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_pressY = event->globalPosition().toPoint().y();
    m_pressHeight = panelHeight ? panelHeight() : 0;
}

void TBottomSplitter::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging up enlarges the panel: pressed at y 500 with height 100, a pointer at y 480 asks
    // for 120. Measuring from the press avoids adding up errors between moves.
    if (m_dragging && onMoved)
        onMoved(m_pressHeight + m_pressY - event->globalPosition().toPoint().y());
}

void TBottomSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    // The final position is applied while the drag flag is still set; clearing it first would lose
    // the last step.
    mouseMoveEvent(event);
    m_dragging = false;
}

// ---- date and time panel ----

TDateTimePanel::TDateTimePanel(QWidget *parent)
    : QWidget(parent), m_user(new QLabel(this)), m_date(new QLabel(this)), m_time(new QLabel(this))
{
    setObjectName(QStringLiteral("DateTimePanel"));
    m_user->setObjectName(QStringLiteral("UserStaticText"));
    m_date->setObjectName(QStringLiteral("DateStaticText"));
    m_time->setObjectName(QStringLiteral("TimeStaticText"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (QLabel *l : {m_user, m_date, m_time}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(l);
    }
    // The user name shows in the project information instead.
    m_user->hide();
    // An explicit hide keeps the panel hidden when its parent is shown, until someone shows it.
    hide();
}

void TDateTimePanel::Refresh(const QDateTime &now)
{
    SetTextIfChanged(m_date, DatePanelText(now.date()));
    const QString hint = LongDateText(now.date());
    if (m_date->toolTip() != hint)
        m_date->setToolTip(hint);
    SetTextIfChanged(m_time, TimePanelText(now.time()));
    // The width follows the text, which grows for example from 9:59:59 to 10:00:00.
    adjustSize();
}

// ---- bottom site ----

TBottomDockSite::TBottomDockSite(BottomDockSiteState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_splitter(new TBottomSplitter(this)),
      m_panel(new QWidget(this)), m_control(new QWidget(m_panel)),
      m_maxMin(new QToolButton(m_control)), m_min(new QToolButton(m_control)),
      m_pages(new QTabWidget(m_panel)), m_dateTime(new TDateTimePanel(m_panel))
{
    setObjectName(QStringLiteral("BottomDockSite"));
    m_panel->setObjectName(QStringLiteral("BottomDockSitePanel"));
    m_control->setObjectName(QStringLiteral("BottomDockSiteControlPanel"));
    m_pages->setObjectName(QStringLiteral("BottomDockSitePageControl"));
    m_maxMin->setObjectName(QStringLiteral("MaxMinSpdBtn"));
    m_min->setObjectName(QStringLiteral("MinSpdBtn"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_splitter);
    column->addWidget(m_panel);

    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_control);
    row->addWidget(m_pages, 1);
    m_control->setFixedWidth(ControlPanelWidth);
    m_maxMin->setFixedSize(ControlPanelWidth, ControlPanelWidth - 1);
    m_min->setFixedSize(ControlPanelWidth, ControlPanelWidth - 1);
    m_maxMin->setArrowType(Qt::UpArrow);
    m_min->setArrowType(Qt::DownArrow);
    m_min->hide();
    m_pages->setTabPosition(QTabWidget::South);
    // The tab bar is watched for tabs being dragged off; the panel and the button strip for
    // resizes, after which the children placed by hand must move.
    m_pages->tabBar()->installEventFilter(this);
    m_panel->installEventFilter(this);
    m_control->installEventFilter(this);

    // The splitter knows nothing of the state. It asks for the height at each press and hands back
    // a wish, which the state may limit before Apply shows the result.
    m_splitter->panelHeight = [this] { return m_state.PanelHeight(); };
    m_splitter->onMoved = [this](int height) {
        m_state.SplitterMoved(height);
        Apply();
    };
    connect(m_maxMin, &QToolButton::clicked, this, [this] {
        m_state.MaxMinClicked();
        ButtonApplied();
    });
    connect(m_min, &QToolButton::clicked, this, [this] {
        m_state.MinClicked();
        ButtonApplied();
    });
    // Brings the new widgets in line with the state from the start, instead of leaving them at
    // Qt's default sizes.
    Apply();
}

// The owner's callback comes after Apply, so it sees the new height.
void TBottomDockSite::ButtonApplied()
{
    Apply();
    if (onArrange)
        onArrange();
}

// Returns false for null, for a tool bar and for a window that is already a page here. Otherwise
// the window becomes the current page and the state is told of the drop.
bool TBottomDockSite::DockWindow(QWidget *window)
{
    if (!window || !BottomDockSiteState::Accepts(qobject_cast<QToolBar *>(window) != nullptr,
                                                 m_pages->indexOf(window) >= 0))
        return false;
    // addTab takes the window over as a child of the tab widget. The tab keeps the title the
    // window has now.
    m_pages->addTab(window, window->windowTitle());
    m_pages->setCurrentWidget(window);
    window->show();
    m_state.Dropped();
    Apply();
    if (onArrange)
        onArrange();
    return true;
}

// Refuses a window that is not docked here, and any window while the site is locked.
bool TBottomDockSite::UndockWindow(QWidget *window)
{
    const int index = window ? m_pages->indexOf(window) : -1;
    if (index < 0 || !m_state.MayUndock())
        return false;
    // The screen position must be read while the window is still a page. removeTab does not delete
    // the page, so FloatWindow can then free it from its parent.
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    m_pages->removeTab(index);
    FloatWindow(window, at);
    // The state hears of it when no page is left; with other pages remaining, its height stays as
    // it was.
    if (m_pages->count() == 0)
        m_state.LastLeft();
    Apply();
    return true;
}

QList<QWidget *> TBottomDockSite::DockedWindows() const
{
    QList<QWidget *> r;
    for (int i = 0; i < m_pages->count(); ++i)
        r << m_pages->widget(i);
    return r;
}

void TBottomDockSite::Apply()
{
    m_splitter->setVisible(m_state.SplitterVisible());
    m_control->setVisible(m_state.ControlPanelVisible());
    m_panel->setFixedHeight(m_state.PanelHeight());
    setFixedHeight(m_state.PanelHeight() + (m_state.SplitterVisible() ? SplitterHeight : 0));
    PlaceChildren();
}

// The date panel is in no layout, so it is put by hand one pixel from the lower right corner: at
// 200 by 20 in a panel of 800 by 100 it goes to (599, 79). Raising it keeps it above the pages.
void TBottomDockSite::PlaceChildren()
{
    const QSize size = m_panel->size();
    m_dateTime->adjustSize();
    m_dateTime->move(size.width() - m_dateTime->width() - 1,
                     size.height() - m_dateTime->height() - 1);
    m_dateTime->raise();
    // The offset of 21 is the height of the other button. In a strip 100 high this button is at y
    // 58 and the other at 79, so they touch without overlapping.
    m_min->move(0, m_control->height() - 21 - m_min->height());
    m_maxMin->move(0, m_control->height() - m_maxMin->height());
}

bool TBottomDockSite::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_panel || watched == m_control) && event->type() == QEvent::Resize)
        PlaceChildren();
    if (watched != m_pages->tabBar())
        return QWidget::eventFilter(watched, event);
    // Dragging a tab off the bar takes its window out, unless the site is locked.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press with another button clears the flag, so just a left press can start pulling a
        // tab off.
        m_tabPressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease:
        m_tabPressed = false;
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the tab bar. For a bar 24 high, y from -20 to 43 still
        // counts as inside, which leaves room for an unsteady hand.
        if (m_tabPressed && !m_pages->tabBar()
                                 ->rect()
                                 .adjusted(-TabTearOff, -TabTearOff, TabTearOff, TabTearOff)
                                 .contains(mouse->position().toPoint())) {
            // Cleared before the attempt, so one press makes one attempt; if the lock refuses,
            // further moves do not repeat it.
            m_tabPressed = false;
            if (QWidget *w = m_pages->currentWidget(); w && UndockWindow(w)) {
                // UndockWindow put the window at its old place; here it jumps to the pointer. The
                // event is consumed because its tab is gone.
                w->move(mouse->globalPosition().toPoint());
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- top site ----

TTopDockSite::TTopDockSite(QMainWindow &window, std::function<bool()> locked)
    : m_window(window), m_locked(std::move(locked))
{
}

// The pointers turn null when a dock is destroyed elsewhere, so such entries are skipped.
QDockWidget *TTopDockSite::DockOf(QWidget *window) const
{
    for (const QPointer<QDockWidget> &d : m_docks)
        if (d && d->widget() == window)
            return d;
    return nullptr;
}

bool TTopDockSite::DockWindow(QWidget *window)
{
    if (!window || qobject_cast<QToolBar *>(window) || DockOf(window))
        return false;
    auto *dock = new QDockWidget(window->windowTitle(), &m_window);
    // QMainWindow tells docks apart by object name when it saves and restores its layout. A window
    // named "Trend" gets the dock "TrendDock".
    dock->setObjectName(window->objectName() + QStringLiteral("Dock"));
    dock->setAllowedAreas(Qt::TopDockWidgetArea);
    dock->setWidget(window);
    m_window.addDockWidget(Qt::TopDockWidgetArea, dock);
    m_docks << dock;
    // Comes after the dock joined the list, since ApplyLock goes through that list and would
    // otherwise miss the new one.
    ApplyLock();
    window->show();
    dock->show();
    return true;
}

bool TTopDockSite::UndockWindow(QWidget *window)
{
    QDockWidget *dock = DockOf(window);
    if (!dock || m_locked())
        return false;
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    // The window must leave the dock before the dock is deleted, because a QWidget deletes its
    // children. Its position is read earlier still, while it is docked.
    FloatWindow(window, at);
    m_docks.removeAll(dock);
    delete dock;
    return true;
}

QWidget *TTopDockSite::SiteWidget()
{
    return &m_window;
}

// Locked docks can be neither moved, floated nor closed. Unlocked ones can be moved and floated
// but still get no close button.
void TTopDockSite::ApplyLock()
{
    const QDockWidget::DockWidgetFeatures features =
        m_locked() ? QDockWidget::NoDockWidgetFeatures
                   : QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    for (const QPointer<QDockWidget> &d : m_docks)
        if (d)
            d->setFeatures(features);
}

} // namespace scopix
