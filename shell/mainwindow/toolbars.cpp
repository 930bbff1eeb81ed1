/*
 * Moves tool bars between the main window's top area and floating windows of their own, and stores
 * and restores where they stand. TToolBarDocking keeps the bars and a parallel list of forms, in
 * which a null form means the bar does not float. A bar dragged out by the user reaches Float
 * through the event filter, and a form dropped over the control bar reaches Dock through
 * onDropped. Bars must be added before ReadPlacement, which looks them up by name.
 */
#include "toolbars.h"

#include "registry.h"
#include "sxforms.h"
#include "toolbarplacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace scopix {

namespace {

// The handle a docked bar shows, to take the floating window by; its mouse
// events go on to the window.
class TGrip : public QWidget
{
public:
    explicit TGrip(QWidget *parent) : QWidget(parent)
    {
        // As wide as the handle the style gives a docked bar.
        setFixedWidth(style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, this));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOption opt;
        opt.initFrom(this);
        // Tells the style which way the bar runs; initFrom does not set it.
        opt.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
    }
};

} // namespace

// Takes the bar over as a child. The bar must already be out of the main window's layout, and
// since setParent hides it, the caller has to restore its visibility.
TQZToolDockForm::TQZToolDockForm(QToolBar *bar, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_bar(bar)
{
    setObjectName(bar->objectName() + QStringLiteral("DockForm"));
    setWindowTitle(bar->windowTitle());
    auto *layout = new QHBoxLayout(this);
    // A margin of free surface, and the grip, to take the window by.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The window follows the size of the bar and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new TGrip(this));
    bar->setParent(this);
    bar->setOrientation(Qt::Horizontal);
    layout->addWidget(bar);
}

// A close request, such as one from the keyboard, would otherwise hide the window and the bar with
// it.
void TQZToolDockForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

// Remembers where inside the frame the press fell. Pressed at (310, 205) with the window at (300,
// 200), the offset is (10, 5); a move to (400, 300) then puts the window at (390, 295).
void TQZToolDockForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Moved by hand, not by the window manager: the drop point must be known.
    m_dragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void TQZToolDockForm::mouseMoveEvent(QMouseEvent *event)
{
    // The offset is set only between a press and its release, so its presence marks a running
    // drag.
    if (!m_dragOffset || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - *m_dragOffset);
}

void TQZToolDockForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragOffset || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag is ended before the callback runs, because the callback may dock the bar and hide
    // this form. Nothing of the form is used after it.
    m_dragOffset.reset();
    if (onDropped)
        onDropped(event->globalPosition().toPoint());
}

QString ToolBarKey(const QString &name)
{
    return QStringLiteral("Software\\QRM\\ScopixOPC\\Scopix\\") + name;
}

std::optional<TToolBarPlacement> ReadToolBarPlacement(Registry &registry, const QString &name)
{
    const RegKey key = registry.openKey(ToolBarKey(name), RegOpen::ReadOnly);
    if (!key.isOpen())
        return std::nullopt;
    const RegRead<QByteArray> bounds = key.readBinary(QStringLiteral("BoundsRect"));
    const RegRead<quint32> floating = key.readInteger(QStringLiteral("Floating"));
    // Both values are needed: a rectangle means screen or main-window coordinates depending on
    // Floating.
    if (!bounds.ok() || !floating.ok())
        return std::nullopt;
    const std::optional<QRect> rect = DecodeBoundsRect(bounds.value);
    if (!rect)
        return std::nullopt;
    return TToolBarPlacement{floating.value != 0, *rect};
}

// Writing stops at the first failure, so true means that both values were stored.
bool WriteToolBarPlacement(Registry &registry, const QString &name, const TToolBarPlacement &p)
{
    RegKey key = registry.openKey(ToolBarKey(name), RegOpen::Create);
    return key.isOpen() && key.writeInteger(QStringLiteral("Floating"), p.Floating ? 1 : 0) &&
           key.writeBinary(QStringLiteral("BoundsRect"), EncodeBoundsRect(p.Bounds));
}

TToolBarDocking::TToolBarDocking(QMainWindow &window) : QObject(&window), m_window(window)
{
}

void TToolBarDocking::Add(QToolBar *bar)
{
    bar->setAllowedAreas(Qt::TopToolBarArea);
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->hide();
    // A bar already in the top area is left alone, because addToolBar would move it to the end.
    if (bar->parentWidget() != &m_window || m_window.toolBarArea(bar) != Qt::TopToolBarArea)
        m_window.addToolBar(Qt::TopToolBarArea, bar);
    bar->installEventFilter(this);
    m_bars.append(bar);
    // Each bar gets its slot here, which keeps the indices of the two lists equal.
    m_forms.append(nullptr);
}

QToolBar *TToolBarDocking::Bar(const QString &name) const
{
    for (QToolBar *b : m_bars)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// Null for a docked bar and for one that was not added. The cast only lets the list of non-const
// pointers be searched.
TQZToolDockForm *TToolBarDocking::FloatingForm(const QToolBar *bar) const
{
    const qsizetype i = m_bars.indexOf(const_cast<QToolBar *>(bar));
    return i < 0 ? nullptr : m_forms.at(i).data();
}

QList<TQZToolDockForm *> TToolBarDocking::FloatingForms() const
{
    QList<TQZToolDockForm *> r;
    for (const QPointer<TQZToolDockForm> &f : m_forms)
        if (f)
            r << f.data();
    return r;
}

// A bar that already floats keeps its form and is just moved. Only the corner of screenRect
// counts, as the size comes from the bar's contents.
void TToolBarDocking::Float(QToolBar *bar, const QRect &screenRect)
{
    const qsizetype i = m_bars.indexOf(bar);
    if (i < 0)
        return;
    TQZToolDockForm *form = m_forms.at(i);
    // Read before removeToolBar, which hides the bar. isHidden is used since isVisible would be
    // false for each bar while the main window itself is not shown.
    const bool shown = !bar->isHidden();
    if (!form) {
        m_window.removeToolBar(bar);
        form = new TQZToolDockForm(bar, &m_window);
        // A drop elsewhere leaves the form where it was released.
        form->onDropped = [this, bar](const QPoint &at) {
            if (ControlBarRect().contains(at))
                Dock(bar, at);
        };
        // Done before the form is recorded: the event filter finds no form yet, so it does not
        // show the window before it has its size and position.
        bar->setVisible(shown);
        m_forms[i] = form;
        if (onFormCreated)
            onFormCreated(form);
    }
    form->adjustSize();
    form->move(screenRect.topLeft());
    BringFormToDisplay(form);
    showForm(form, shown);
}

void TToolBarDocking::showForm(TQZToolDockForm *form, bool visible)
{
    // A window manager keeps a window above its owner only when it was mapped
    // after the owner; those of the first show come before it is mapped.
    const QWindow *owner = m_window.windowHandle();
    // Hiding needs no delay, and neither does showing once the owner is on the screen.
    if (!visible || (owner && owner->isVisible())) {
        form->setVisible(visible);
        return;
    }
    // Using the form as context drops the call if the form is destroyed first. The conditions are
    // tested again because the bar may have been docked or hidden in the meantime, as
    // ReadPlacement does right after floating some bars.
    QTimer::singleShot(0, form, [form] {
        QToolBar *bar = form->ToolBar();
        if (bar->parentWidget() == form && !bar->isHidden())
            form->show();
    });
}

void TToolBarDocking::Dock(QToolBar *bar, std::optional<QPoint> at)
{
    const qsizetype i = m_bars.indexOf(bar);
    TQZToolDockForm *form = i < 0 ? nullptr : m_forms.at(i).data();
    if (!form)
        return;
    const bool shown = !bar->isHidden();
    QToolBar *before = nullptr;
    // Hidden and floating bars are passed over, since they occupy no place in the area that the
    // point could hit.
    if (at)
        for (QToolBar *b : std::as_const(m_bars))
            if (b != bar && !IsFloating(b) && b->isVisible() &&
                QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).contains(*at))
                before = b;
    // Takes the bar out of the form, which would otherwise destroy it as its child. This hides the
    // bar, hence the setVisible below.
    bar->setParent(&m_window);
    if (before)
        m_window.insertToolBar(before, bar);
    else
        m_window.addToolBar(Qt::TopToolBarArea, bar);
    bar->setVisible(shown);
    // From here the bar counts as docked, and the event filter no longer ties its visibility to
    // the form.
    m_forms[i] = nullptr;
    // Its drop handler may still be running.
    form->hide();
    form->deleteLater();
}

// The strip between the menu and the central widget, over the full window width. With a menu 22
// pixels high and the central widget directly below, top and bottom are both 22, so bottom is
// raised to 46.
QRect TToolBarDocking::ControlBarRect() const
{
    const QWidget *menu = m_window.menuWidget();
    const int top = menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
    const QWidget *central = m_window.centralWidget();
    int bottom = central ? central->geometry().top() : top;
    // An empty area is still a target a bar can be dropped on.
    constexpr int EmptyAreaHeight = 24;
    if (bottom - top < EmptyAreaHeight)
        bottom = top + EmptyAreaHeight;
    return {m_window.mapToGlobal(QPoint(0, top)), QSize(m_window.width(), bottom - top)};
}

// Uses the rectangles for their order alone. The listed bars are all removed first so the rows can
// be built afresh, and bars not in the list are not touched. Object names must differ, as they
// lead back from the sorted rows to the bars.
void TToolBarDocking::LayDocked(const QList<QPair<QToolBar *, QRect>> &bars)
{
    QList<TDockedBar> list;
    QHash<QString, QToolBar *> byName;
    QHash<QToolBar *, bool> shown;
    for (const auto &[bar, rect] : bars) {
        list.append({bar->objectName(), rect});
        byName.insert(bar->objectName(), bar);
        // Saved before the removal, which hides the bar.
        shown.insert(bar, !bar->isHidden());
        m_window.removeToolBar(bar);
    }
    const QList<QStringList> rows = DockedRows(list);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Starts a new line for the bars added after it; the first row needs none.
        if (r > 0)
            m_window.addToolBarBreak(Qt::TopToolBarArea);
        for (const QString &name : rows.at(r)) {
            QToolBar *bar = byName.value(name);
            m_window.addToolBar(Qt::TopToolBarArea, bar);
            bar->setVisible(shown.value(bar));
        }
    }
}

// The frame rectangle fits Float, which positions the form by its frame corner. A docked bar's
// geometry is relative to the main window.
TToolBarPlacement TToolBarDocking::Placement(const QToolBar *bar) const
{
    if (const TQZToolDockForm *form = FloatingForm(bar))
        return {true, form->frameGeometry()};
    return {false, bar->geometry()};
}

void TToolBarDocking::ReadPlacement(Registry &registry)
{
    // Docked bars are gathered first, because rows can only be formed from all their rectangles
    // together, while floating ones are placed at once.
    QList<QPair<QToolBar *, QRect>> docked;
    for (const QString &name : ToolBarNames()) {
        QToolBar *bar = Bar(name);
        if (!bar)
            continue;
        const std::optional<TToolBarPlacement> p = ReadToolBarPlacement(registry, name);
        if (!p)
            continue;
        if (p->Floating) {
            Float(bar, QRect(FloatingOrigin(p->Bounds), p->Bounds.size()));
            if (name != QLatin1String("AdjustToolBar") && name != QLatin1String("PlaybackToolBar"))
                bar->hide();
        } else {
            docked.append({bar, p->Bounds});
        }
        // The project's options show them when it opens.
        if (name == QLatin1String("AdjustToolBar") || name == QLatin1String("PlaybackToolBar"))
            bar->hide();
    }
    // Comes after the hiding above: LayDocked gives each bar back the visibility it had on entry,
    // so a hidden bar stays hidden.
    LayDocked(docked);
}

void TToolBarDocking::WritePlacement(Registry &registry) const
{
    for (const QString &name : ToolBarNames())
        if (const QToolBar *bar = Bar(name))
            WriteToolBarPlacement(registry, name, Placement(bar)); // a failure skips it
}

// Returns false throughout, so the bar still handles its own events.
bool TToolBarDocking::eventFilter(QObject *watched, QEvent *event)
{
    auto *bar = qobject_cast<QToolBar *>(watched);
    if (!bar)
        return false;
    switch (event->type()) {
    // Sent when the bar itself is shown or hidden, even inside a form that is not visible. A plain
    // Show event would not arrive there, and the form could not follow.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // A floating bar is shown and hidden with its window.
        if (TQZToolDockForm *form = FloatingForm(bar))
            showForm(form, event->type() == QEvent::ShowToParent);
        break;
    case QEvent::MouseButtonRelease:
        // Qt floats a bar dragged out of the area in a window of its own;
        // it moves into ours once the drag is over.
        QTimer::singleShot(0, this, [this, bar = QPointer<QToolBar>(bar)] {
            // The bar may have been destroyed before the timer fires.
            if (bar)
                floatAfterDrag(bar);
        });
        break;
    default:
        break;
    }
    return false;
}

// Runs after each mouse release on a bar, so most calls must end here: only a bar that Qt has made
// a window of its own, and that has no form yet, goes on.
void TToolBarDocking::floatAfterDrag(QToolBar *bar)
{
    if (!bar->isWindow() || IsFloating(bar))
        return;
    const QRect frame = bar->frameGeometry();
    Float(bar, frame);
}

} // namespace scopix
