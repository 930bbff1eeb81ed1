/*
 * Fills a tree widget from the project model, lets the user pick a node and makes that node's
 * mnemo the current one in the main window. Rebuild creates an item for each shown node and keeps
 * the pairs, so later lookups and restyling need no new fill. A show starts from the selection:
 * ShowMnemoAction settles unsaved edits, hides the previous mnemo, shows the new one and then
 * applies the limit on loaded mnemos, reaching the main window through the shell. The window
 * floats or sits in the right panel. FormCreate hands over the registry; until then no placement
 * is read or written.
 */
#include "projecttreeform.h"

#include "extensionabi.h"
#include "loadedmnemolimiter.h"
#include "messages.h"
#include "mnemo.h"
#include "openproject.h"
#include "projecttreeplacement.h"
#include "settings.h"
#include "sxforms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace scopix {

namespace {
// fill stores the node pointer under this role as void *, and NodeOf must read it back as the same
// type.
constexpr int NodeRole = Qt::UserRole + 1;

// A mnemo of the project's list as the loaded-mnemo limit sees it.
class LimitedMnemo : public TLimitedMnemo
{
public:
    LimitedMnemo(TMnemo &m, TProjectTreeShell &shell) : m_mnemo(m), m_shell(shell) {}
    int LoadAge() const override { return m_mnemo.LoadAge(); }
    void SetLoadAge(int age) override { m_mnemo.SetLoadAge(age); }
    bool NeverUnload() const override { return m_mnemo.Header().NeverUnload; }
    bool PopUp() const override { return m_mnemo.Header().PopUp; }
    bool OpenInPopUpWindow() const override { return m_shell.OpenInPopUpWindow(m_mnemo); }
    void Unload() override { m_mnemo.UnloadMnemo(); }
    TMnemo &Mnemo() const { return m_mnemo; }

private:
    TMnemo &m_mnemo;
    TProjectTreeShell &m_shell;
};

// The scroll box paints nothing between hiding one mnemo and showing the next.
class UpdatesLock
{
public:
    explicit UpdatesLock(QWidget *w) : m_w(w)
    {
        if (m_w)
            m_w->setUpdatesEnabled(false);
    }
    // Runs on an exception too, so the box does not stay frozen. It enables updates without regard
    // to their earlier state, so locks on one widget must not be nested.
    ~UpdatesLock()
    {
        if (m_w)
            m_w->setUpdatesEnabled(true);
    }
    UpdatesLock(const UpdatesLock &) = delete;
    UpdatesLock &operator=(const UpdatesLock &) = delete;

private:
    QWidget *m_w;
};

} // namespace

QIcon TProjectTreeForm::NodeImage(int index)
{
    // Roots dark blue, branches ochre, mnemos green, engineering grey, pop-ups
    // teal; the selected image of each pair is lighter.
    static const QColor base[] = {
        QColor(30, 60, 140),   QColor(30, 60, 140),   QColor(190, 140, 40), QColor(190, 140, 40),
        QColor(40, 140, 60),   QColor(40, 140, 60),   QColor(140, 30, 30),  QColor(140, 30, 30),
        QColor(90, 90, 90),    QColor(90, 90, 90),    QColor(90, 90, 90),   QColor(90, 90, 90),
        QColor(110, 110, 120), QColor(110, 110, 120), QColor(90, 90, 90),   QColor(90, 90, 90),
        QColor(90, 90, 90),    QColor(30, 140, 140),  QColor(30, 140, 140), QColor(60, 110, 120),
        QColor(60, 110, 120)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The table covers indexes 0 to 20; any other index gives grey. Even indexes take the colour
    // as it is and odd ones a lighter shade: 4 is plain green, 5 the lighter green.
    const QColor c = index >= 0 && index < int(std::size(base)) ? base[index] : QColor(Qt::gray);
    p.setBrush(index % 2 == 0 ? c : c.lighter(150));
    p.setPen(c.darker(150));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    return QIcon(pm);
}

TProjectTreeForm::TProjectTreeForm(TProjectTreeModel &model, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_model(model)
{
    setWindowTitle(QStringLiteral("Дерево проекта"));
    setMinimumSize(205, 205);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(this);
    auto *treePage = new QWidget;
    auto *treeLayout = new QVBoxLayout(treePage);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(treePage);
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(19);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeLayout->addWidget(m_tree);
    m_pages->addTab(treePage, QStringLiteral("Мнемосхемы"));
    m_pages->addTab(new QWidget, QStringLiteral("Объекты"));
    m_pages->addTab(new QWidget, QStringLiteral("Палитра"));
    m_pages->setTabVisible(1, false);
    m_pages->setTabVisible(2, false);
    layout->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    m_button = new QPushButton(this);
    m_filterBox = new QComboBox(this);
    m_filterBox->setEditable(true);
    m_filterBox->setToolTip(QStringLiteral("Поле для ввода искомой строки. Нажатие на Enter "
                                           "приведет к запоминанию введенной строки."));
    bottom->addWidget(m_button);
    bottom->addWidget(m_filterBox, 1);
    layout->addLayout(bottom);
    m_comments = new QLabel(this);
    m_comments->setFixedHeight(12);
    QFont small = m_comments->font();
    small.setPixelSize(9);
    m_comments->setFont(small);
    layout->addWidget(m_comments);
    setModeTexts();
    m_timer.setInterval(3000);
    connect(&m_timer, &QTimer::timeout, this, [this] { TimerTimer(); });

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        if (onShowMnemo)
            if (TTreeNode *n = NodeOf(item))
                onShowMnemo(n);
    });
    // What the user opens or closes is kept in the node, so that the next Rebuild can restore it.
    // While Rebuild fills the view, m_filling keeps the view's own signals from writing to the
    // nodes; reopening the root is not held back by it.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        TTreeNode *n = NodeOf(item);
        if (n && n->kind == TTreeNode::Kind::Root)
            item->setExpanded(true); // the root stays open
        else if (n && !m_filling)
            n->expanded = false;
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (TTreeNode *n = NodeOf(item); n && !m_filling)
            n->expanded = true;
    });
}

TProjectTreeForm::~TProjectTreeForm()
{
    // The pointer was taken by FormCreate and is used again here, so the registry must outlive the
    // form.
    if (!m_registry)
        return;
    WriteProjectTreeVisible(*m_registry, m_projectTreeVisible);
    if (!m_docked) // docked, the floating placement stays as stored
        StorePlacement();
}

void TProjectTreeForm::Dock(bool docked, QWidget *rightPanel, QWidget *mainWindow)
{
    // The flags are taken only while floating, so docking an already docked tree keeps the
    // tool-window flags for the way back.
    if (!m_docked)
        m_floatingFlags = windowFlags();
    m_docked = docked;
    m_rightPanel = rightPanel;
    m_mainWindow = mainWindow;
    rightPanel->hide();
    hide();
    rightPanel->setFixedWidth(Settings().DockProjectTreeWidth);
    if (docked) {
        setParent(rightPanel, Qt::Widget);
        rightPanel->layout()->addWidget(this);
    } else {
        // Reparenting makes the form a window again, so the stored geometry is applied after it.
        // What comes back is the placement last written to the registry, as docking itself writes
        // none.
        setParent(mainWindow, m_floatingFlags);
        if (m_registry)
            restoreGeometry(ReadProjectTreePlacement(*m_registry));
    }
    // setParent leaves a widget hidden, so it has to be shown again in both cases.
    show();
    if (docked) {
        rightPanel->show();
        // A tree that is not to be visible stays docked in a panel of zero width;
        // SetProjectTreeVisible alone does not widen it.
        if (!m_projectTreeVisible)
            rightPanel->setFixedWidth(0);
    }
}

void TProjectTreeForm::FormCreate(Registry &registry)
{
    const TSettings &s = Settings();
    if (s.PopUpFormHasTaskbarButton) {
        // An application window of its own: no tool window, and not tied to
        // the main window, so that it gets its own task-bar button.
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
        setAttribute(Qt::WA_X11BypassTransientForHint);
    }
    // The setting runs from 0 to 255 and Qt wants 0 to 1: 128 becomes about 0.5, and 300 is
    // clamped to 255, fully opaque.
    if (s.AlphaBlend)
        setWindowOpacity(std::clamp(s.AlphaBlendValue, 0, 255) / 255.0);
    m_registry = &registry;
    m_projectTreeVisible = ReadProjectTreeVisible(registry, m_projectTreeVisible);
    const QByteArray placement = ReadProjectTreePlacement(registry);
    // Missing bytes and bytes that restoreGeometry refuses lead to the same default place. Without
    // a parent the form's own screen is used, and the empty frame rectangle turns off the
    // narrowing beside the main window.
    if (placement.isEmpty() || !restoreGeometry(placement)) {
        const QWidget *main = parentWidget();
        if (QScreen *screen = main ? main->screen() : this->screen())
            setGeometry(DefaultProjectTreeRect(screen->geometry(),
                                               main ? main->frameGeometry() : QRect(), size(),
                                               minimumWidth()));
    }
    BringFormToDisplay(this);
}

void TProjectTreeForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_docked) {
        // Docked, it is dragged out of the right panel as a whole.
        m_undockFrom = event->position().toPoint();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !isWindow()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window manager moves it where it can; else the window follows the mouse.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // The offset and the later move both use the frame's corner, so the grabbed point stays under
    // the cursor: a press at (500, 300) with the window at (420, 250) gives (80, 50), and a cursor
    // at (510, 320) then puts the window at (430, 270).
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TProjectTreeForm::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - *m_dragOffset);
    event->accept();
}

void TProjectTreeForm::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    const std::optional<QPoint> from = std::exchange(m_undockFrom, std::nullopt);
    const QPoint at = event->globalPosition().toPoint();
    if (from && m_docked && m_rightPanel && m_mainWindow &&
        !QRect(m_rightPanel->mapToGlobal(QPoint(0, 0)), m_rightPanel->size()).contains(at)) {
        Dock(false, m_rightPanel, m_mainWindow);
        // Comes after Dock, which may restore the stored placement and would undo the move; the
        // subtraction brings the pressed point back to the cursor.
        move(at - *from);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TProjectTreeForm::StorePlacement()
{
    if (m_registry)
        WriteProjectTreePlacement(*m_registry, saveGeometry());
}

void TProjectTreeForm::setModeTexts()
{
    const bool adjust = m_model.AdjustPresentation();
    m_button->setText(adjust ? QStringLiteral("Поиск") : QStringLiteral("Фильтр"));
    m_button->setToolTip(adjust ? QStringLiteral("Очистить текст Поиска")
                                : QStringLiteral("Очистить текст Фильтра"));
    m_pages->setTabVisible(1, adjust);
    m_pages->setTabVisible(2, adjust);
}

TTreeNode *TProjectTreeForm::NodeOf(const QTreeWidgetItem *item) const
{
    return item ? static_cast<TTreeNode *>(item->data(0, NodeRole).value<void *>()) : nullptr;
}

TTreeNode *TProjectTreeForm::SelectedNode() const
{
    const QList<QTreeWidgetItem *> sel = m_tree->selectedItems();
    return sel.isEmpty() ? nullptr : NodeOf(sel.first());
}

void TProjectTreeForm::Select(const TTreeNode *node)
{
    if (QTreeWidgetItem *item = ItemOf(node)) {
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
    } else {
        m_tree->clearSelection();
    }
}

void TProjectTreeForm::applyStyle(QTreeWidgetItem *item, const TTreeNode *node,
                                  const TTreeNode *current)
{
    const TNodeStyle st = m_model.Style(node, current);
    QFont f = m_tree->font();
    f.setBold(st.bold);
    f.setUnderline(st.underline);
    item->setFont(0, f);
}

void TProjectTreeForm::fill(TTreeNode *node, QTreeWidgetItem *item, const TTreeNode *current)
{
    item->setText(0, node->text);
    item->setData(0, NodeRole, QVariant::fromValue<void *>(node));
    const TNodeImages img = m_model.Images(node);
    QIcon icon;
    icon.addPixmap(NodeImage(img.image).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(NodeImage(img.selected).pixmap(16, 16), QIcon::Selected);
    item->setIcon(0, icon);
    applyStyle(item, node, current);
    m_items.insert(node, item);
    for (TTreeNode *c : m_model.ShownChildren(node))
        fill(c, new QTreeWidgetItem(item), current);
    item->setExpanded(node->expanded || node->kind == TTreeNode::Kind::Root);
}

void TProjectTreeForm::Rebuild(const TTreeNode *current)
{
    m_filling = true;
    // Read before the items go. Afterwards the pointer serves only as a key into the new map, so a
    // node that is no longer shown simply loses the selection.
    const TTreeNode *selected = SelectedNode();
    m_tree->clear();
    m_items.clear();
    if (TTreeNode *root = m_model.Root()) {
        auto *item = new QTreeWidgetItem(m_tree);
        fill(root, item, current);
    }
    setModeTexts();
    if (selected && m_items.contains(selected))
        Select(selected);
    m_filling = false;
    selectionChanged();
}

void TProjectTreeForm::UpdateStyles(const TTreeNode *current)
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        applyStyle(it.value(), it.key(), current);
}

void TProjectTreeForm::selectionChanged()
{
    const TTreeNode *n = SelectedNode();
    if (!n) {
        m_comments->clear();
        return;
    }
    m_comments->setText(n->IsMnemo() && !n->entry.Comments.isEmpty() ? n->entry.Comments : n->text);
}

void TProjectTreeForm::closeEvent(QCloseEvent *event)
{
    if (onCloseRequested) {
        event->ignore();
        onCloseRequested();
        return;
    }
    QWidget::closeEvent(event);
}

void TProjectTreeForm::keyPressEvent(QKeyEvent *event)
{
    // Enter shows a mnemo, while Enter and Space both open or close a branch. The keys are taken
    // even when they do nothing, such as Space on a mnemo, and are passed on while the filter box
    // has the focus.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter || event->key() == Qt::Key_Space) && !m_filterBox->hasFocus()) {
        TTreeNode *n = SelectedNode();
        if (enter && n && n->IsMnemo() && onShowMnemo) {
            onShowMnemo(n);
        } else if (n && n->kind == TTreeNode::Kind::Branch) {
            if (QTreeWidgetItem *item = ItemOf(n))
                item->setExpanded(!item->isExpanded());
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- showing mnemos ----

QMessageBox::StandardButton AskSaveModifiedMnemo(const TMnemo &mnemo)
{
    return Ask(QStringLiteral("Мнемосхема изменена"),
               QStringLiteral("Мнемосхема \"") + mnemo.Header().Name +
                   QStringLiteral("\" была изменена\n\rСохранить изменения ?"),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

QString TProjectTreeForm::LoadTimeText(qint64 ms)
{
    return QStringLiteral(" Мнемосхема загружена за ") +
           QString::number(double(ms) / 1000, 'g', 15) + QStringLiteral(" сек");
}

bool TProjectTreeForm::ShowMnemoAction()
{
    TOpenProject &project = OpenProject();
    TTreeNode *node = SelectedNode();
    if (!node || !node->parent || !node->IsMnemo() || !project.Mnemos())
        return false;
    TMnemoList &list = *project.Mnemos();
    TMnemo *mnemo = list.FindByGUID(node->entry.ID);
    if (!mnemo || mnemo == project.Current)
        return false;
    // The right is checked before anything is touched, so a refusal leaves the previous mnemo on
    // screen and asks no question about its edits.
    if (mnemo->Header().Engineering && !m_shell->CheckRight(QStringLiteral("EngMnem")))
        return false;

    TMnemo *previous = project.Current;
    if (previous) {
        if (previous->Modified()) {
            const auto answer = AskSaveModifiedMnemo(*previous);
            // Any answer other than Yes or No leaves the previous mnemo shown with its edits, and
            // so does a failed save.
            if (answer != QMessageBox::Yes && answer != QMessageBox::No)
                return false;
            if (answer == QMessageBox::Yes && !m_shell->SaveCurrentMnemo())
                return false;
            if (answer == QMessageBox::No) {
                // Dropped edits must not stay loaded (a NeverStop mnemo would
                // poll on), unless a write may be using its records.
                if (m_shell->PasspWriteInProgress())
                    previous->SetLoadAge(-1);
                else
                    previous->UnloadMnemo();
            }
        }
        // From here on the previous mnemo is hidden, so a failed load below has to show it again.
        previous->HideMnemo();
    }

    QElapsedTimer elapsed;
    elapsed.start();
    // The list passed to the limiter holds pointers into this vector, so they are collected only
    // once it has its final size; growing it later could leave them dangling.
    std::vector<LimitedMnemo> limited;
    limited.reserve(size_t(list.count()));
    for (int i = 0; i < list.count(); ++i)
        limited.emplace_back(*list.GetItem(i), *m_shell);
    std::vector<TLimitedMnemo *> all;
    const TLimitedMnemo *limitedCurrent = nullptr;
    const TLimitedMnemo *limitedPrevious = nullptr;
    for (LimitedMnemo &l : limited) {
        all.push_back(&l);
        if (&l.Mnemo() == mnemo)
            limitedCurrent = &l;
        if (&l.Mnemo() == previous)
            limitedPrevious = &l;
    }
    LoadedMnemoLimiter::Age(all);

    bool shown = false;
    {
        QScrollArea *box = m_shell->MnemoScrollBox();
        UpdatesLock lock(box);
        // The mnemo places itself in the scroll box as the current one.
        project.Current = mnemo;
        shown = mnemo->ShowMnemo(false);
        if (shown) {
            // The objects tree is emptied here and filled again only after the adjust mode is set
            // below, so in between it holds nothing of the previous mnemo.
            m_shell->FillObjectsTree(nullptr);
            if (!mnemo->Header().PopUp)
                Settings().LastLoadedMnemoID = mnemo->ID();
            m_shell->CurrentMnemoChanged();
            UpdateStyles(node);
            if (QTreeWidgetItem *item = ItemOf(node))
                m_tree->scrollToItem(item);
            // The scroll position is read before the adjust mode and the objects tree are set and
            // put back after them, so neither step can leave the box scrolled elsewhere.
            const QPoint scroll =
                box ? QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value())
                    : QPoint();
            mnemo->SetAdjustMode(project.AdjustMode);
            m_shell->FillObjectsTree(mnemo);
            if (box) {
                box->verticalScrollBar()->setValue(scroll.y());
                box->horizontalScrollBar()->setValue(scroll.x());
            }
            // Record adds nothing while history navigation is under way, so a show run under a
            // Navigating guard leaves the entries as they are.
            m_history.Record(mnemo->ID());
            UpdateHistoryActions();
            m_shell->NotifyExtensions(ExtNotifyCurrentMnemo);
        } else {
            // Current is put back before the previous mnemo is shown, because a mnemo places
            // itself as the current one. The history and the last loaded ID are left unchanged.
            project.Current = previous;
            mnemo->ShowLoadErrors();
            if (previous)
                previous->ShowMnemo(false);
            m_shell->CurrentMnemoChanged();
        }
    }
    // Also runs after a failed show. The previous mnemo then counts as both the current and the
    // previous one, so the pass does not unload what was just put back on screen.
    LoadedMnemoLimiter::Run(all, project.Current == mnemo ? limitedCurrent : limitedPrevious,
                            limitedPrevious, Settings().MaxLoadedMnemoQuan,
                            m_shell->PasspWriteInProgress());
    LoadedMnemoLimiter::CapAges(all);
    if (shown) {
        // The restart gives the new text its full three seconds, even when an earlier text was
        // about to be cleared.
        m_timer.stop();
        m_loadTimeText = LoadTimeText(elapsed.elapsed());
        m_shell->SetStatusPanelText(m_loadTimeText);
        m_timer.start();
    }
    return shown;
}

void TProjectTreeForm::TimerTimer()
{
    // Another text put into the panel meanwhile is left alone. The timer keeps ticking, but once
    // the load-time text is null the later ticks leave the panel as it is.
    if (!m_loadTimeText.isNull() && m_shell->StatusPanelText() == m_loadTimeText)
        m_shell->SetStatusPanelText(QString());
    m_loadTimeText = QString();
}

void TProjectTreeForm::UpdateHistoryActions()
{
    m_shell->EnableHistoryActions(m_history.CanBack(), m_history.CanForward());
}

void TProjectTreeForm::HistoryReset()
{
    // A null ID, used when no mnemo is current, empties the history. With one entry at most there
    // is nowhere to step, so both commands go off.
    m_history.Reset(OpenProject().Current ? OpenProject().Current->ID() : QUuid());
    m_shell->EnableHistoryActions(false, false);
}

void TProjectTreeForm::HistoryClear()
{
    m_history.Clear();
    m_shell->EnableHistoryActions(false, false);
}

void TProjectTreeForm::ClearFilter()
{
    m_filterBox->clearEditText();
    if (m_model.Filter().isEmpty())
        return;
    m_model.SetFilter(QString());
    // The current node is looked up after the filter is gone, since the first shown node of this
    // mnemo may then be a different one.
    const TMnemo *current = OpenProject().Current;
    Rebuild(current ? m_model.FirstShownMnemo(current->ID()) : nullptr);
}

void TProjectTreeForm::TryShowMnemo(const QUuid &id)
{
    TMnemoList *list = OpenProject().Mnemos();
    // A null or unknown ID leaves the selection as it is; it is cleared only for a mnemo of the
    // project that the tree does not show.
    if (id.isNull() || !list || !list->FindByGUID(id))
        return;
    // Pop-up mnemos have no window of their own yet: a run-mode tree does not
    // show them, so they are not shown.
    const QList<TTreeNode *> nodes = m_model.ShownNodes();
    for (qsizetype i = 1; i < nodes.size(); ++i)
        if (nodes.at(i)->IsMnemo() && nodes.at(i)->entry.ID == id) {
            // ShowMnemoAction takes its node from the selection, so selecting comes first. The
            // selection stays here even when the show is refused.
            Select(nodes.at(i));
            ShowMnemoAction();
            return;
        }
    m_tree->clearSelection();
}

QString TProjectTreeForm::GetMnemoNameByMnemoID(const QUuid &id) const
{
    return OpenProject().MnemoName(id);
}

} // namespace scopix
