/*
 * Shows the passport configuration window as a group tree, a passport list, toolbar actions and
 * status panels, and passes what the user does to a TPasspConfigController. User input goes from
 * the widgets to the controller; its signals come back to fillGroupTree, fillList, updateRow,
 * syncSelection and syncState, which redraw from the controller's state. The m_syncing flag marks
 * those redraws, so the widget signals they raise are not taken for user input. Closing by Ok,
 * Cancel, Esc or the title bar runs through closeWith, which sets m_closing once the window may
 * really close. TPasspConfigWindowDialogs opens the secondary windows on the controller's behalf.
 */
#include "passpconfigwindow.h"

#include "formanalogpassport.h"
#include "formdigitpassport.h"
#include "groupconfig.h"
#include "opcclient.h"
#include "passpicons.h"
#include "passpwindowstate.h"
#include "tagbrowser.h"
#include "tagsave.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

namespace scopix {

namespace {

// Both roles have the same value. That works because they are used in different trees: the group
// index in m_groups, the passport ID in m_list.
enum : int { GroupIndexRole = Qt::UserRole, PasspIDRole = Qt::UserRole };

// The drop-down menu's title: a caption-coloured strip with bold white text.
QWidgetAction *MenuTitle(QMenu *menu, const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedHeight(22);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(8);
    label->setFont(f);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    // The colour is taken from the active group but set without naming a group, so it applies to
    // all of them. The title's action is disabled below, and the strip must not turn grey with it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    // The action belongs to the menu and takes over the label, so neither needs deleting by the
    // caller. Being disabled, the title cannot be chosen like an entry.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    return action;
}

} // namespace

// Fills the dialog from *data except for a new OPC group, which starts with the dialog's own
// initial values. *data is written only after OK, so a cancelled dialog leaves the caller's values
// as they were.
bool TPasspConfigWindowDialogs::EditGroup(TGroupDialogMode mode, TGroupDialogData *data)
{
    TFormGroupConfig dialog(m_owner);
    dialog.setNewGroup(mode == TGroupDialogMode::NewOPCGroup);
    if (mode == TGroupDialogMode::NewLocalGroup)
        dialog.setWindowTitle(QStringLiteral("Добавление группы \"Переменные\""));
    if (mode != TGroupDialogMode::NewOPCGroup) {
        dialog.setNameGroup(data->Name);
        dialog.setNameOPCServer(data->Server);
        dialog.setPeriodMS(data->Period);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    data->Name = dialog.nameGroup();
    data->Server = dialog.nameOPCServer();
    data->Period = dialog.periodMS();
    return true;
}

// On cancel *checked keeps what the caller put there, while *log is replaced in either case.
bool TPasspConfigWindowDialogs::BrowseTags(const QString &serverText, QList<TCheckedTag> *checked,
                                           QStringList *log)
{
    TFormTreeTagOPC browser(scopix::opcclient::OPCClient(), serverText, m_owner);
    const bool ok = browser.exec() == QDialog::Accepted;
    if (ok)
        *checked = browser.checkedLeaves();
    *log = browser.log();
    return ok;
}

namespace {

// Opens an editor on the row's passport; the passport it ends on and that
// passport's ID when it was loaded.
template <typename Form, typename P>
bool RunEditor(QWidget *owner, TConnectInfo *group, P **passp, int row, int *startId,
               IPasspRowNavigator &rows)
{
    // Form must offer this constructor, Passport() and StartID(); that is all the analog and
    // digital editors share here. The navigator lets the editor move to other rows, so on OK
    // *passp may be a different passport from the one passed in. On cancel neither *passp nor
    // *startId is touched.
    Form form(PasspStore(), group->Id, *passp, row, &rows, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    *passp = form.Passport();
    *startId = form.StartID();
    return true;
}

} // namespace

bool TPasspConfigWindowDialogs::EditAnalogPassport(TConnectInfo *group, TAnalogParamInfo **passp,
                                                   int row, int *startId, IPasspRowNavigator &rows)
{
    return RunEditor<TFormAnalogPassport>(m_owner, group, passp, row, startId, rows);
}

bool TPasspConfigWindowDialogs::EditDigitPassport(TConnectInfo *group, TDigitParamInfo **passp,
                                                  int row, int *startId, IPasspRowNavigator &rows)
{
    return RunEditor<TFormDigitPassport>(m_owner, group, passp, row, startId, rows);
}

// Modal and without a result: the call returns when the write window is closed.
void TPasspConfigWindowDialogs::WriteValue(int groupId, int passpId, int kind, const QString &name,
                                           int intervalMs)
{
    TFormTagSave dialog(groupId, passpId, kind, name, intervalMs, m_owner);
    dialog.exec();
}

TFormPassportsConfig::TFormPassportsConfig(const QString &passpFolder, IPasspConfigDialogs &dialogs,
                                           QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройка паспортов"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(600, 400);
    ApplyDialogBehaviour(this);
    // The controller must exist before buildActions and buildLayout, because both connect widgets
    // and actions directly to it.
    m_controller = std::make_unique<TPasspConfigController>(passpFolder, dialogs,
                                                            scopix::opcclient::OPCClient());
    buildActions();
    buildLayout();

    const TPasspConfigSizes &sizes = PasspConfigSizes();
    resize(sizes.Width, sizes.Height);
    // The list's share is at least 100: with a stored width of 600 and a tree of 550 the rest
    // would be 50, and 100 is passed instead. The splitter then fits the two numbers to its real
    // width in proportion.
    m_splitter->setSizes({sizes.GroupTreeWidth, std::max(100, sizes.Width - sizes.GroupTreeWidth)});
    for (int i = 0; i < int(sizes.ColumnWidths.size()); ++i)
        m_list->setColumnWidth(i, sizes.ColumnWidths[std::size_t(i)]);
    // Centres the window on its parent's screen, or on the primary one without a parent. It runs
    // after resize because rect() must already have the final size. On a 1920x1040 area starting
    // at 0,0 an 800x600 window goes to 959-399=560, 519-299=220.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_controller.get(), &TPasspConfigController::groupsChanged, this,
            &TFormPassportsConfig::fillGroupTree);
    connect(m_controller.get(), &TPasspConfigController::rowsChanged, this,
            &TFormPassportsConfig::fillList);
    connect(m_controller.get(), &TPasspConfigController::rowChanged, this,
            &TFormPassportsConfig::updateRow);
    connect(m_controller.get(), &TPasspConfigController::selectionChanged, this,
            &TFormPassportsConfig::syncSelection);
    connect(m_controller.get(), &TPasspConfigController::stateChanged, this,
            &TFormPassportsConfig::syncState);

    // The signals were connected only just now, so the first display is filled by hand. fillList
    // also brings in the selection.
    fillGroupTree();
    fillList();
    syncState();
    // The information page stays hidden until monitoring is switched on for the first time.
    m_pages->setTabVisible(1, false);
}

TFormPassportsConfig::~TFormPassportsConfig() = default;

void TFormPassportsConfig::buildActions()
{
    // Creates an action that calls a controller slot and records it in m_actions, where action()
    // searches. The slots take no argument, so the checked flag of triggered is dropped.
    const auto make = [this](TPasspTool tool, const QString &text, auto slot) {
        auto *a = new QAction(PasspToolIcon(tool), text, this);
        connect(a, &QAction::triggered, m_controller.get(), slot);
        m_actions.append(a);
        return a;
    };
    using C = TPasspConfigController;
    m_addOPC = make(TPasspTool::AddGroup, QStringLiteral("  OPC  "), &C::addOPCGroup);
    m_addLocal = make(TPasspTool::AddGroup, QStringLiteral("  Переменные  "), &C::addLocalGroup);
    m_addGroup = make(TPasspTool::AddGroup, QStringLiteral("Добавить группу OPC"), &C::addOPCGroup);
    m_deleteGroup =
        make(TPasspTool::DeleteGroup, QStringLiteral("Удалить группу"), &C::deleteGroup);
    m_groupProps =
        make(TPasspTool::GroupProperties, QStringLiteral("Свойства группы"), &C::groupProperties);
    m_addPassp = make(TPasspTool::AddPassp, QStringLiteral("Добавить паспорт"), &C::addPassports);
    m_deletePassp =
        make(TPasspTool::DeletePassp, QStringLiteral("Удалить паспорт"), &C::deletePassports);
    m_editPassp = make(TPasspTool::EditPassp, QStringLiteral("Изменить паспорт"), &C::editPassport);
    m_clonePassp =
        make(TPasspTool::ClonePassp, QStringLiteral("Клонирование паспорта"), &C::clonePassport);
    m_write = make(TPasspTool::WriteValue, QStringLiteral("Запись значения"), &C::writeValue);
    // Monitoring does not go through make, because its toggled signal must reach the window: the
    // timer and the icon are handled here, not in the controller. It is therefore added to
    // m_actions by hand.
    m_monitor = new QAction(PasspToolIcon(TPasspTool::MonitorOff),
                            QStringLiteral("Мониторинг значений"), this);
    m_monitor->setCheckable(true);
    connect(m_monitor, &QAction::toggled, this, &TFormPassportsConfig::toggleMonitoring);
    m_actions.append(m_monitor);

    m_addGroupMenu = new QMenu(this);
    m_addGroupMenu->addAction(MenuTitle(m_addGroupMenu, QStringLiteral("    Добавить группу")));
    m_addGroupMenu->addAction(m_addOPC);
    m_addGroupMenu->addAction(m_addLocal);
    // The menu hangs on the action, and the tool button that gets this action as its default shows
    // it under its arrow. A click on the button itself adds an OPC group.
    m_addGroup->setMenu(m_addGroupMenu);

    auto *apply = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(apply, &QShortcut::activated, this, [this] {
        // The shortcut stays active when the apply button is disabled, so it has to check for
        // changes itself.
        if (m_controller->applyEnabled())
            m_controller->apply();
    });
}

// Compares the whole text, including the spaces around the two menu entries: "OPC" does not find "
// OPC  ". Returns null when nothing matches.
QAction *TFormPassportsConfig::action(const QString &text) const
{
    for (QAction *a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void TFormPassportsConfig::buildLayout()
{
    auto *tools = new QToolBar;
    tools->setIconSize(QSize(16, 16));
    m_addGroupButton = new QToolButton;
    m_addGroupButton->setDefaultAction(m_addGroup);
    m_addGroupButton->setPopupMode(QToolButton::MenuButtonPopup);
    tools->addWidget(m_addGroupButton);
    tools->addAction(m_deleteGroup);
    tools->addAction(m_groupProps);
    tools->addSeparator();
    tools->addAction(m_addPassp);
    tools->addAction(m_deletePassp);
    tools->addAction(m_editPassp);
    tools->addAction(m_clonePassp);
    tools->addSeparator();
    tools->addAction(m_monitor);
    tools->addAction(m_write);

    m_groups = new QTreeWidget;
    m_groups->setHeaderHidden(true);
    m_groups->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A separate action, disabled for good: syncState does not touch it, and the toolbar's
    // m_addGroup keeps its own state.
    auto *addOPCDisabled = new QAction(PasspToolIcon(TPasspTool::AddGroup),
                                       QStringLiteral("Добавить группу OPC"), m_groups);
    addOPCDisabled->setEnabled(false);
    auto *separator1 = new QAction(m_groups);
    separator1->setSeparator(true);
    // The delete, properties and add actions are the same objects as in the toolbar, so one
    // setEnabled in syncState changes both places.
    m_groups->addActions({addOPCDisabled, m_deleteGroup, m_groupProps, separator1, m_addPassp});
    connect(m_groups, &QTreeWidget::currentItemChanged, this,
            &TFormPassportsConfig::onGroupItemChanged);
    connect(m_groups, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The two roots have no parent and no properties to edit; on them a double click does only
        // what the tree itself does.
        if (item && item->parent())
            m_controller->groupProperties();
    });

    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHeaderLabels({QStringLiteral("Идентификатор"), QStringLiteral("Шифр"),
                             QStringLiteral("Значение"), QStringLiteral("Наименование"),
                             QStringLiteral("Тег"), QStringLiteral("Ед.изм."),
                             QStringLiteral("Признак ошибки")});
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator2 = new QAction(m_list);
    separator2->setSeparator(true);
    m_list->addActions({m_addPassp, m_deletePassp, m_editPassp, separator2, m_write});
    // The controller sorts, not the tree widget, whose own sorting is left off. Item positions
    // therefore keep matching the indices of rows(), which updateRow relies on. The arrow is set
    // after sorting, from the order the controller ended up with.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_controller->sortRows(column);
        m_list->header()->setSortIndicator(
            column, m_controller->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            &TFormPassportsConfig::onListSelection);
    connect(m_list, &QTreeWidget::itemClicked, m_controller.get(),
            &TPasspConfigController::rowClicked);
    connect(m_list, &QTreeWidget::itemActivated, m_controller.get(),
            &TPasspConfigController::activateRow);
    auto *selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), m_list);
    // Limits the shortcut to the moments when the list itself has the focus. With no row selected
    // it does nothing.
    selectAll->setContext(Qt::WidgetShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] {
        if (!m_list->selectedItems().isEmpty())
            m_list->selectAll();
    });

    m_memo = new QPlainTextEdit;
    m_memo->setReadOnly(true);
    m_pages = new QTabWidget;
    m_pages->addTab(m_list, QStringLiteral("Паспорта"));
    m_pages->addTab(m_memo, QStringLiteral("Информация"));

    m_splitter = new QSplitter;
    m_splitter->addWidget(m_groups);
    m_splitter->addWidget(m_pages);
    m_splitter->setStretchFactor(1, 1);

    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    m_apply = new QPushButton(QStringLiteral("Применить"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them. Here Enter in
    // the list has to activate the row instead.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    m_apply->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(m_apply, &QPushButton::clicked, m_controller.get(), &TPasspConfigController::apply);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);

    auto *status = new QStatusBar;
    // One design width per panel; the loop runs over m_panels, so this array needs at least as
    // many entries. If the sample text measures 95 pixels, the last panel gets 95 rather than 50,
    // while the first keeps its 350. The first panel also takes the spare width.
    const int widths[] = {350, 100, 100, 50};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new QLabel;
        // At least the design width, and never narrower than "Выделено: " and a number.
        m_panels[i]->setMinimumWidth(std::max(
            widths[i],
            m_panels[i]->fontMetrics().horizontalAdvance(QStringLiteral("Выделено: 0000"))));
        status->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(tools);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // The timer is only prepared here; toggleMonitoring starts and stops it. The interval is read
    // again after each tick, so choosing a group with another period takes effect without
    // restarting monitoring.
    m_refresh = new QTimer(this);
    connect(m_refresh, &QTimer::timeout, this, [this] {
        m_controller->monitorTick();
        m_refresh->setInterval(m_controller->refreshInterval());
    });
}

// Finds a group's item by its position under the root, which fillGroupTree keeps equal to the
// group's index in the store. Returns null for -1, the root itself, and for an index past the end.
QTreeWidgetItem *TFormPassportsConfig::groupItem(int root, int groupIndex) const
{
    QTreeWidgetItem *top = m_groups->topLevelItem(root);
    return top && groupIndex >= 0 && groupIndex < top->childCount() ? top->child(groupIndex)
                                                                    : nullptr;
}

// Rebuilds both roots from the store; each lists all groups, since a group can be shown with its
// analog or its digital passports. With root 1 and group 2 shown, only the third item under the
// second root gets icon 3, the others get 2.
void TFormPassportsConfig::fillGroupTree()
{
    // clear and setCurrentItem both raise currentItemChanged. Without the flag onGroupItemChanged
    // would change the controller's selection in the middle of the rebuild.
    m_syncing = true;
    m_groups->clear();
    const QString roots[] = {QStringLiteral("Аналоговые"), QStringLiteral("Дискретные")};
    for (int r = 0; r < 2; ++r) {
        auto *top = new QTreeWidgetItem(m_groups, {roots[r]});
        top->setIcon(0, GroupTreeIcon(r));
        top->setData(0, GroupIndexRole, -1);
        const auto &groups = PasspStore().groups();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            auto *item = new QTreeWidgetItem(top, {groups[i]->Name});
            item->setData(0, GroupIndexRole, int(i));
            item->setIcon(0, GroupTreeIcon(int(i) == m_controller->shownGroupIndex() &&
                                                   r == m_controller->selectedRoot()
                                               ? 3
                                               : 2));
        }
        top->setExpanded(true);
    }
    QTreeWidgetItem *current =
        groupItem(m_controller->selectedRoot(), m_controller->shownGroupIndex());
    // With no group shown, or an index that no longer exists, the root becomes the current item.
    m_groups->setCurrentItem(current ? current
                                     : m_groups->topLevelItem(m_controller->selectedRoot()));
    m_syncing = false;
}

void TFormPassportsConfig::onGroupItemChanged()
{
    if (m_syncing)
        return;
    QTreeWidgetItem *item = m_groups->currentItem();
    if (!item)
        return;
    // Choosing another group or root brings the passport page back to the front if the information
    // page was open.
    m_pages->setCurrentIndex(0);
    // The root number is the position of the top-level item: the item itself for a root, its
    // parent for a group.
    const int root = m_groups->indexOfTopLevelItem(item->parent() ? item->parent() : item);
    if (item->parent())
        m_controller->selectGroup(root, item->data(0, GroupIndexRole).toInt());
    else
        m_controller->selectRoot(root);
    // Both roots are gone through, because the item that had the selected icon may be under the
    // other one. If a root was chosen, no child matches and all get icon 2.
    for (int r = 0; r < m_groups->topLevelItemCount(); ++r) {
        QTreeWidgetItem *top = m_groups->topLevelItem(r);
        for (int i = 0; i < top->childCount(); ++i)
            top->child(i)->setIcon(0, GroupTreeIcon(top->child(i) == item ? 3 : 2));
    }
}

void TFormPassportsConfig::fillList()
{
    // Clearing the list drops its selection and would report an empty one. The flag keeps that
    // from wiping the controller's selected IDs, which syncSelection needs afterwards.
    m_syncing = true;
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (const TPasspRow &row : m_controller->rows()) {
        auto *item = new QTreeWidgetItem;
        for (int c = 0; c < int(row.Cells.size()); ++c)
            item->setText(c, row.Cells[std::size_t(c)]);
        // The ID is kept as data beside the texts, so selection works by passport and not by row
        // position.
        item->setData(0, PasspIDRole, row.ID);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    // Column -1 means the rows are not sorted, and the header then shows no arrow.
    if (m_controller->sortColumn() < 0)
        m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_syncing = false;
    // Called after the flag is cleared, because syncSelection sets and clears m_syncing itself.
    syncSelection();
}

// Rewrites one item in place, which keeps selection and scrolling. The index is that of the
// controller's rows; one outside the list or outside rows() is ignored.
void TFormPassportsConfig::updateRow(int row)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item || row >= int(m_controller->rows().size()))
        return;
    const TPasspRow &r = m_controller->rows()[std::size_t(row)];
    for (int c = 0; c < int(r.Cells.size()); ++c)
        item->setText(c, r.Cells[std::size_t(c)]);
    // The ID is stored again with the texts, because syncSelection and onListSelection identify
    // the row by it.
    item->setData(0, PasspIDRole, r.ID);
}

void TFormPassportsConfig::syncSelection()
{
    // Each setSelected can raise itemSelectionChanged. Without the flag the first one would send a
    // half-finished selection back and replace the very set that ids refers to.
    m_syncing = true;
    const std::set<int> &ids = m_controller->selectedIDs();
    QTreeWidgetItem *last = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        const bool on = ids.contains(item->data(0, PasspIDRole).toInt());
        item->setSelected(on);
        if (on)
            last = item;
    }
    if (last) {
        // NoUpdate moves only the current item. Otherwise making it current in an
        // extended-selection list would deselect the other rows. With several rows selected, the
        // lowest one becomes current and is scrolled into view.
        m_list->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(last);
    }
    m_syncing = false;
}

// Sends the complete set of selected IDs each time, not the difference. An empty set means that
// nothing is selected.
void TFormPassportsConfig::onListSelection()
{
    if (m_syncing)
        return;
    std::set<int> ids;
    for (const QTreeWidgetItem *item : m_list->selectedItems())
        ids.insert(item->data(0, PasspIDRole).toInt());
    m_controller->setSelectedIDs(ids);
}

// Copies the controller's state to the widgets and decides nothing itself. A new action needs its
// line here to follow the controller.
void TFormPassportsConfig::syncState()
{
    const TPasspConfigActions &a = m_controller->actions();
    m_addGroup->setEnabled(a.AddGroup);
    m_addOPC->setEnabled(a.AddGroup);
    m_addLocal->setEnabled(a.AddGroup);
    m_deleteGroup->setEnabled(a.DeleteGroup);
    m_groupProps->setEnabled(a.GroupProperties);
    m_addPassp->setEnabled(a.AddPassp);
    m_deletePassp->setEnabled(a.DeletePassp);
    m_editPassp->setEnabled(a.EditPassp);
    m_clonePassp->setEnabled(a.ClonePassp);
    m_write->setEnabled(a.WriteValue);
    m_apply->setEnabled(m_controller->applyEnabled());
    for (int i = 0; i < int(m_panels.size()); ++i)
        m_panels[std::size_t(i)]->setText(m_controller->panelText(i));
    const QString memo = m_controller->memo().join(QLatin1Char('\n'));
    // setPlainText resets the cursor and the scroll position, so an unchanged memo is left alone
    // for the user reading it.
    if (m_memo->toPlainText() != memo)
        m_memo->setPlainText(memo);
}

// Returns the text the label shows now, or an empty string for a panel number out of range.
QString TFormPassportsConfig::panelText(int panel) const
{
    return panel >= 0 && panel < int(m_panels.size()) ? m_panels[std::size_t(panel)]->text()
                                                      : QString();
}

// Reacts to the monitoring action and is also called by closeWith. Switching off does not hide the
// information page again, so its lines stay readable.
void TFormPassportsConfig::toggleMonitoring(bool on)
{
    if (on) {
        m_pages->setTabVisible(1, true);
        m_controller->startMonitoring();
        m_monitor->setIcon(PasspToolIcon(TPasspTool::MonitorOn));
        // The interval has to be set before start, since the timer is created without one.
        m_refresh->setInterval(m_controller->refreshInterval());
        m_refresh->start();
    } else {
        // The timer goes first, so that no tick follows after the controller has stopped.
        m_refresh->stop();
        m_controller->stopMonitoring();
        m_monitor->setIcon(PasspToolIcon(TPasspTool::MonitorOff));
    }
}

// Writes into the shared sizes that the constructor reads, so the next window opens with this
// layout. closeWith calls it only once closing is agreed.
void TFormPassportsConfig::storeSizes()
{
    TPasspConfigSizes &sizes = PasspConfigSizes();
    sizes.Width = width();
    sizes.Height = height();
    // If the splitter reports no sizes, the stored tree width is kept.
    sizes.GroupTreeWidth = m_splitter->sizes().value(0, sizes.GroupTreeWidth);
    for (int i = 0; i < int(sizes.ColumnWidths.size()); ++i)
        sizes.ColumnWidths[std::size_t(i)] = m_list->columnWidth(i);
}

// The single way out of the window. A failed save after Ok or a refusal in requestClose returns
// early, leaving the window open and m_closing unset.
void TFormPassportsConfig::closeWith(bool viaOk)
{
    if (viaOk && !m_controller->ok())
        return;
    if (m_controller->monitoring()) {
        // Monitoring is ended here because the timer, the icon and the checked state belong to the
        // window. The blocker keeps setChecked from calling toggleMonitoring through the toggled
        // signal, so it runs exactly once, by the direct call.
        const QSignalBlocker block(m_monitor);
        m_monitor->setChecked(false);
        toggleMonitoring(false);
    }
    if (!m_controller->requestClose())
        return;
    storeSizes();
    // Must be set before done, so that a close event or reject arriving from then on goes through
    // without asking the user again.
    m_closing = true;
    done(viaOk ? QDialog::Accepted : QDialog::Rejected);
}

void TFormPassportsConfig::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // The event is refused first, because whether the window closes is decided in closeWith. If it
    // may close, done ends the dialog there.
    event->ignore();
    closeWith(false);
}

// Esc arrives here. It takes the same way as Cancel until m_closing is set; after that the base
// class finishes the job.
void TFormPassportsConfig::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        closeWith(false);
}

int ShowPassportsConfig(QWidget *parent, const QString &passpFolder)
{
    // The dialogs object is declared before the window, which is given a reference to it, and so
    // is destroyed after it. It starts with parent as owner, since the window does not exist yet;
    // setOwner then makes the secondary windows open over the configuration window.
    TPasspConfigWindowDialogs dialogs(parent);
    auto window = std::make_unique<TFormPassportsConfig>(passpFolder, dialogs, parent);
    dialogs.setOwner(window.get());
    return window->exec();
}

} // namespace scopix
