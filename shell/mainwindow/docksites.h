#pragma once

// The main window's two dock sites for extension packages' windows.
//
// The bottom site is an own panel (a QTabWidget with its tabs at the bottom)
// under a 3-pixel splitter bar of our own, not tabbed QDockWidgets: the site
// opens, collapses and hides its splitter by rules of its own, which the main
// window's dock areas and QSplitter's handles (shown with their widgets) do
// not allow.

#include "bottomdockstate.h"
#include "sxhostintf.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDockWidget;
class QLabel;
class QMainWindow;
class QTabWidget;
class QToolButton;

namespace scopix {

// The splitter above the bottom panel: dragging it asks for a panel height.
class TBottomSplitter : public QWidget
{
public:
    explicit TBottomSplitter(QWidget *parent = nullptr);
    std::function<int()> panelHeight;
    std::function<void(int)> onMoved;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_pressY = 0;
    int m_pressHeight = 0;
    bool m_dragging = false;
};

// The user, date and time texts shown while the status bar is hidden.
class TDateTimePanel : public QWidget
{
public:
    explicit TDateTimePanel(QWidget *parent = nullptr);
    void Refresh(const QDateTime &now);
    QLabel *UserText() const { return m_user; }
    QLabel *DateText() const { return m_date; }
    QLabel *TimeText() const { return m_time; }

private:
    QLabel *m_user, *m_date, *m_time;
};

class TBottomDockSite : public QWidget, public ISXDockSite
{
public:
    TBottomDockSite(BottomDockSiteState &state, QWidget *parent = nullptr);

    bool DockWindow(QWidget *window) override;
    bool UndockWindow(QWidget *window) override;
    QWidget *SiteWidget() override { return this; }

    QList<QWidget *> DockedWindows() const;
    // Shows what the state says.
    void Apply();
    BottomDockSiteState &State() { return m_state; }

    TBottomSplitter *Splitter() const { return m_splitter; }
    QWidget *Panel() const { return m_panel; }
    QTabWidget *PageControl() const { return m_pages; }
    QWidget *ControlPanel() const { return m_control; }
    QToolButton *MaxMinSpdBtn() const { return m_maxMin; }
    QToolButton *MinSpdBtn() const { return m_min; }
    TDateTimePanel *DateTimePanel() const { return m_dateTime; }
    // Runs after every height change the site makes by itself (ArrangeBottomDock).
    std::function<void()> onArrange;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceChildren();
    // After a button changed the height.
    void ButtonApplied();

    BottomDockSiteState &m_state;
    TBottomSplitter *m_splitter;
    QWidget *m_panel;
    QWidget *m_control;
    QToolButton *m_maxMin, *m_min;
    QTabWidget *m_pages;
    TDateTimePanel *m_dateTime;
    bool m_tabPressed = false;
};

// The top site: windows dock into the main window's top dock area, pinned
// there while LockBottomDock is on.
class TTopDockSite : public ISXDockSite
{
public:
    TTopDockSite(QMainWindow &window, std::function<bool()> locked);

    bool DockWindow(QWidget *window) override;
    bool UndockWindow(QWidget *window) override;
    QWidget *SiteWidget() override;
    // The lock is read again (the options changed).
    void ApplyLock();

private:
    QDockWidget *DockOf(QWidget *window) const;

    QMainWindow &m_window;
    std::function<bool()> m_locked;
    QList<QPointer<QDockWidget>> m_docks;
};

// A window leaving a site becomes a window of its own where it was.
void FloatWindow(QWidget *window, const QPoint &screenPos);

} // namespace scopix
