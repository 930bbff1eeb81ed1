#pragma once

// The tool bars of the main window's top tool-bar area (the control bar) and
// their floating windows. A tool bar dragged out of the area moves into a
// TQZToolDockForm of its own; the form dragged back over the area docks it
// again. Placement is read and written per tool bar under its own key.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QMainWindow;
class QToolBar;

namespace scopix {

class Registry;

// The floating window of one tool bar: a tool window without a close button
// that refuses to close. A press on its free surface drags it; released over
// the control bar, the tool bar docks again.
class TQZToolDockForm : public QWidget
{
    Q_OBJECT
public:
    TQZToolDockForm(QToolBar *bar, QWidget *owner);
    QToolBar *ToolBar() const { return m_bar; }
    // The drag ended at this screen point.
    std::function<void(const QPoint &)> onDropped;

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QToolBar *m_bar;
    std::optional<QPoint> m_dragOffset;
};

// What is stored per tool bar: whether it floats and its rectangle (on the
// screen when floating, else in the control bar).
struct TToolBarPlacement
{
    bool Floating = false;
    QRect Bounds;
};

// Under HKEY_CURRENT_USER.
QString ToolBarKey(const QString &name);
// Nothing when the key is missing or a value cannot be read.
std::optional<TToolBarPlacement> ReadToolBarPlacement(Registry &registry, const QString &name);
bool WriteToolBarPlacement(Registry &registry, const QString &name, const TToolBarPlacement &p);

class TToolBarDocking : public QObject
{
    Q_OBJECT
public:
    explicit TToolBarDocking(QMainWindow &window);

    // A flat tool bar of the control bar, hidden; floats when dragged out.
    void Add(QToolBar *bar);
    QList<QToolBar *> Bars() const { return m_bars; }
    QToolBar *Bar(const QString &name) const;

    // Into its own window with that frame rectangle, brought onto the screen;
    // shown when the bar is.
    void Float(QToolBar *bar, const QRect &screenRect);
    // Back into the control bar: before the docked bar under the screen point,
    // else at the end of the last row.
    void Dock(QToolBar *bar, std::optional<QPoint> at = std::nullopt);
    bool IsFloating(const QToolBar *bar) const { return FloatingForm(bar) != nullptr; }
    TQZToolDockForm *FloatingForm(const QToolBar *bar) const;
    // The floating windows in the order of the bars (transparency applies to these).
    QList<TQZToolDockForm *> FloatingForms() const;
    // Called for every floating window made (its transparency at creation).
    std::function<void(TQZToolDockForm *)> onFormCreated;

    // The control bar in screen coordinates: where a drop docks.
    QRect ControlBarRect() const;
    // The rows of the docked bars rebuilt from their stored rectangles.
    void LayDocked(const QList<QPair<QToolBar *, QRect>> &bars);

    // The stored rectangle: the floating window's, or the bar's in the control bar.
    TToolBarPlacement Placement(const QToolBar *bar) const;
    // Algorithm of the first show: every bar with a readable key is placed;
    // the main, main-menu and magnifier bars are hidden when floated, the
    // adjust bar always, the playback bar whenever its key exists.
    void ReadPlacement(Registry &registry);
    void WritePlacement(Registry &registry) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void floatAfterDrag(QToolBar *bar);
    void showForm(TQZToolDockForm *form, bool visible);

    QMainWindow &m_window;
    QList<QToolBar *> m_bars;
    QList<QPointer<TQZToolDockForm>> m_forms; // parallel to m_bars
};

} // namespace scopix
