// The main window's actions, the switch between run and adjust mode and the
// parts of the window that follow the mode.

#include "mainform.h"
#include "statuspanels.h"

#include "edithost.h"
#include "insertactions.h"

#include "messages.h"
#include "moclasses.h"
#include "moderules.h"
#include "multipropform.h"
#include "navigation.h"
#include "passpconfigwindow.h"
#include "projectoptions.h"
#include "projecttreeform.h"
#include "settings.h"
#include "sxcontrolhost.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

namespace scopix {

namespace {

// Keys given as Qt::Key or as QKeySequence both convert here, so the action specs below can mix
// the two forms.
QList<QKeySequence> Keys(std::initializer_list<QKeySequence> keys)
{
    return QList<QKeySequence>(keys);
}

} // namespace

// Registers the actions in the table first, then builds the Edit menu, the adjust pop-up and the
// insert menus from them, and lastly applies the frame rules. m_actions and m_editHost are
// dereferenced on the way, so both must exist before the call.
void TMainForm::CreateActions()
{
    TActionTable &t = *m_actions;
    QMenu *file = t.Menu(QStringLiteral("FileItem"), QStringLiteral("&Файл"));
    QMenu *edit = t.Menu(QStringLiteral("EditItem"), QStringLiteral("&Правка"));
    QMenu *service = t.Menu(QStringLiteral("ServiceItem"), QStringLiteral("&Сервис"));

    m_openPrj = t.Add({"ActionOpenPrj", "Открыть проект", {}, "Открыть проект"},
                      [this] { ActionOpenPrjExecute(); });
    m_createPrj = t.Add({"ActionCreatePrj", "Создать новый проект", {}, "Создать новый проект"},
                        [this] { ActionCreatePrjExecute(); });
    m_defaultProject = t.Add({"ActionDefaultProject",
                              "Назначить проект по умолчанию",
                              {},
                              "Назначить проект по умолчанию"},
                             [this] { ActionDefaultProjectExecute(); });
    QAction *save = t.Add(
        {"SaveAction", "Сохранить", Keys({QKeySequence(Qt::CTRL | Qt::Key_S)}),
         "Сохранить|Сохранить изменения в настройках мнемосхемы", false},
        [this] { SaveActionExecute(); },
        [](QAction &a) {
            // The null test comes first: without a current mnemo the action is disabled and
            // Modified() is not called.
            const TMnemo *m = scopix::OpenProject().Current;
            a.setEnabled(m && m->Modified());
        });
    m_exit = t.Add({"ExitAction", "Выход", Keys({QKeySequence(Qt::ALT | Qt::Key_X)}),
                    "Выход|Завершить работу программы"},
                   [this] { close(); });
    file->addActions({m_openPrj, m_createPrj, m_defaultProject});
    file->addSeparator();
    file->addAction(save);
    file->addSeparator();
    file->addAction(m_exit);

    // The table gets an empty handler because the connection below runs the command itself; only
    // there can the check be put right after RunAction has returned.
    m_projectTreeAction = t.Add({"ProjectTreeAction", "Дерево проекта", Keys({Qt::Key_F3}),
                                 "Дерево проекта|Скрыть дерево проекта", true, true},
                                {});
    m_projectTreeAction->setChecked(true);
    connect(m_projectTreeAction, &QAction::triggered, this, [this] {
        RunAction([this] { ProjectTreeActionExecute(); });
        // Qt has already flipped the check: it follows the window, also when
        // the action was swallowed.
        UpdateProjectTreeAction();
    });
    m_adjustMode = t.Add({"AdjustModeAction", "Режим настройки", Keys({Qt::Key_F6}),
                          "Режим настройки|Перейти в режим настройки проекта"},
                         [this] { AdjustModeActionExecute(); });
    QAction *passpConfig = t.Add({"ActionPasspConfig", "Настройка паспортов", Keys({Qt::Key_F4}),
                                  "Настройка паспортов", false},
                                 [this] { PasspConfigActionExecute(); });
    // Hidden until the mode is known: ApplyFrameRules at the end of this method shows and enables
    // it in adjust mode and hides it in run mode.
    passpConfig->setVisible(false);
    service->addAction(m_adjustMode);
    service->addAction(m_projectTreeAction);

    // The edit actions of adjust mode, one command family each; the selection
    // enables them.
    struct Edit
    {
        TActionSpec spec;
        std::function<void()> run;
        // May stay empty; the table then receives an empty updater for that action.
        std::function<void(QAction &)> update;
    };
    // A command of the edit family, the actions brought up to date after it.
    const auto command = [this](std::function<void(edit::TEditHost &)> run) {
        // run is captured by copy because the returned handler outlives this method, while the
        // edit host is looked up through this at each trigger. The refresh afterwards matters
        // because a command can change the selection, the undo state or the clipboard that other
        // actions depend on.
        return [this, run] {
            run(*m_editHost);
            m_actions->updateActions();
        };
    };
    // The clipboard can change without any command of this table having run, so its signal
    // refreshes the actions too; otherwise PasteAction would keep a stale state.
    connect(&m_editHost->Clipboard(), &edit::TTextClipboard::Changed, this,
            [this] { m_actions->updateActions(); });
    // The order of the entries is the order in the Edit menu, since the loop below appends them
    // one by one. The names are keys: the pop-up list, the separators and ApplyFrameRules find
    // actions by them, so a renamed entry must be changed there as well.
    const Edit edits[] = {
        {{"CutAction", "Вырезать",
          Keys({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}),
          "Вырезать объекты|Удалить выделенные объекты и поместить их в буфер обмена", false},
         command(
             [this](edit::TEditHost &h) { edit::CutActionExecute(h, m_editHost->Clipboard()); })},
        {{"CopyAction", "Копировать",
          Keys({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}),
          "Копировать объекты|Копировать выделенные объекты в буфер обмена", false},
         command(
             [this](edit::TEditHost &h) { edit::CopyActionExecute(h, m_editHost->Clipboard()); })},
        {{"PasteAction", "Вставить",
          Keys({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}),
          "Вставить объекты|Вставить объекты из буфера обмена", false},
         command([this](edit::TEditHost &h) {
             // The pop-up's paste item does not come through here; it has its own handler,
             // PasteMenuItemClick. The updater below ignores its argument because
             // PasteActionUpdate sets both paste items together.
             edit::PasteActionExecute(h, m_editHost->Clipboard(), edit::TPastePlacement::Stored);
         }),
         [this](QAction &) { PasteActionUpdate(); }},
        {{"DeleteAction", "Удалить", Keys({Qt::Key_Delete}),
          "Удалить объекты|Удалить выбранные объекты", false},
         command([](edit::TEditHost &h) { edit::DeleteActionExecute(h); })},
        {{"BringToFrontAction", "Поверх всех", Keys({QKeySequence(Qt::CTRL | Qt::Key_PageUp)}),
          "Поместить объект выше всех остальных", false},
         command([](edit::TEditHost &h) { edit::BringToFrontActionExecute(h); })},
        {{"SendToBackAction", "Ниже всех", Keys({QKeySequence(Qt::CTRL | Qt::Key_PageDown)}),
          "Поместить объект ниже всех остальных", false},
         command([](edit::TEditHost &h) { edit::SendToBackActionExecute(h); })},
        {{"SelectAllAction", "Выделить всё", Keys({QKeySequence(Qt::CTRL | Qt::Key_A)}),
          "Выделить все объекты на мнемосхеме"},
         command([](edit::TEditHost &h) { edit::SelectAllActionExecute(h); }),
         [this](QAction &a) { a.setEnabled(edit::SelectAllActionUpdate(*m_editHost)); }},
        {{"GroupAction", "Сгруппировать", Keys({QKeySequence(Qt::CTRL | Qt::Key_G)}),
          "Сгруппировать выбранные объекты"},
         command([](edit::TEditHost &h) { edit::GroupActionExecute(h); })},
        {{"UnGroupAction", "Разгруппировать", Keys({QKeySequence(Qt::CTRL | Qt::Key_U)}),
          "Разгруппировать выбранные объекты"},
         command([](edit::TEditHost &h) { edit::UnGroupActionExecute(h); })},
        {{"AlignAction", "Выравнивание", Keys({QKeySequence(Qt::CTRL | Qt::Key_R)}),
          "Выравнивание объектов", false},
         command([](edit::TEditHost &h) { edit::AlignActionExecute(h); })},
        {{"MOPropAction", "Свойства объекта", Keys({QKeySequence(Qt::CTRL | Qt::Key_Space)}),
          "Свойства объекта|Свойства объекта на мнемосхеме", false},
         command(
             [this](edit::TEditHost &h) { edit::MOPropActionExecute(h, m_objectUnderCursor); })},
        {{"MultiPropAction", "Редактор свойств", Keys({QKeySequence(Qt::CTRL | Qt::Key_Q)}),
          "Редактор свойств|Редактирование свойств выбранных объектов одного типа", false},
         command([this](edit::TEditHost &h) {
             // One host control fills all three dialog roles. It is fetched at each run instead of
             // being captured when the actions are created.
             T_SXControl *dialogs = HostControl();
             multiprop::MultiPropActionExecute({&h, dialogs, dialogs, dialogs},
                                               m_objectUnderCursor);
         })},
        {{"ChangeMainPasspAction", "Изменить паспорт",
          Keys({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W)}),
          "Изменить основной паспорт выбранных объектов", false},
         command([](edit::TEditHost &h) { edit::ChangeMainPasspActionExecute(h); })},
        {{"ShiftMainPasspAction", "Сместить идентификатор паспорта",
          Keys({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)}),
          "Сместить идентификатор основного паспорта выбранных объектов", false},
         command([](edit::TEditHost &h) { edit::ShiftMainPasspActionExecute(h); })},
        {{"ChangeMainPasspStationIDAction", "Изменить идентификатор станции",
          Keys({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)}),
          "Изменить идентификатор станции основного паспорта выбранных объектов"},
         command([](edit::TEditHost &h) { edit::ChangeMainPasspStationIDActionExecute(h); })},
        {{"ChangeMainPasspGroupIDAction", "Изменить идентификатор группы", {}, {}},
         command([](edit::TEditHost &h) { edit::ChangeMainPasspGroupIDActionExecute(h); })},
        {{"UndoAction", "Отменить", Keys({QKeySequence(Qt::CTRL | Qt::Key_Z)}), "Отменить действие",
          false},
         command([](edit::TEditHost &h) { edit::UndoActionExecute(h); }),
         [this](QAction &a) {
             // One call supplies both the enabled state and the hint, so the two describe the same
             // undo state.
             const edit::TUndoActionState st = edit::UndoActionUpdate(*m_editHost);
             a.setEnabled(st.Enabled);
             SetHint(&a, st.Hint);
         }},
        {{"MnemPropAction", "Свойства мнемосхемы", Keys({QKeySequence(Qt::CTRL | Qt::Key_E)}),
          "Свойства текущей мнемосхемы"},
         [this] { MnemPropActionExecute(); }},
        {{"AdjustObjectPaletteAction",
          "Настройка палитры объектов",
          {},
          "Настройка палитры объектов",
          false},
         command([](edit::TEditHost &h) { edit::AdjustObjectPaletteActionExecute(h); }),
         [this](QAction &a) { a.setEnabled(edit::AdjustObjectPaletteActionUpdate(*m_editHost)); }},
    };
    // Edit > "Объекты" > "Вставить": one submenu per class category.
    QMenu *objects = edit->addMenu(QStringLiteral("Объекты"));
    // Added before the loop fills the menu, so this submenu stands above the edit actions.
    objects->setObjectName(QStringLiteral("ObjectItem"));
    QMenu *insertItem = objects->addMenu(QStringLiteral("Вставить"));
    insertItem->setObjectName(QStringLiteral("InsertItem"));
    for (const Edit &e : edits) {
        // A copy, because the table of entries is const and the updater may be replaced below
        // before it is moved into the action table.
        std::function<void(QAction &)> update = e.update;
        if (e.spec.Name == QLatin1String("MnemPropAction"))
            update = [](QAction &a) {
                // The same condition as in ApplyFrameRules, adjust mode and a current mnemo. Both
                // places write the enabled state, so if they differed the result would depend on
                // which ran last.
                a.setEnabled(scopix::OpenProject().AdjustMode && scopix::OpenProject().Current);
            };
        QAction *a = t.Add(e.spec, e.run, std::move(update));
        edit->addAction(a);
    }
    // Each insertion lands directly before UndoAction, so the three calls read in menu order:
    // separator, ActionPasspConfig, separator, UndoAction.
    edit->insertSeparator(&t["UndoAction"]);
    edit->insertAction(&t["UndoAction"], passpConfig);
    edit->insertSeparator(&t["UndoAction"]);

    m_adjustPopup = new QMenu(this);
    m_adjustPopup->setObjectName(QStringLiteral("AdjustPopupMenu"));
    QMenu *insertMO = m_adjustPopup->addMenu(QStringLiteral("Вставить объект"));
    insertMO->setObjectName(QStringLiteral("InsertMOMenuItem"));
    m_adjustPopup->addSeparator();
    // Its own paste item: the shortcut is only shown, PasteAction owns Ctrl+V.
    m_pasteMenuItem = new QAction(QStringLiteral("Вставить\tCtrl+V"), m_adjustPopup);
    // The loop below recognises the item by this name; it is not registered in the action table
    // and could not be looked up there.
    m_pasteMenuItem->setObjectName(QStringLiteral("PasteMenuItem"));
    SetHint(m_pasteMenuItem, QStringLiteral("Вставить объекты|Вставить объекты из буфера обмена"));
    m_pasteMenuItem->setEnabled(false);
    connect(m_pasteMenuItem, &QAction::triggered, this, [this] {
        // This item bypasses the command wrapper, so it has to refresh the actions itself after
        // pasting.
        edit::PasteMenuItemClick(*m_editHost, m_editHost->Clipboard());
        m_actions->updateActions();
    });
    // The order here is the order in the pop-up. Apart from the paste item these are the very
    // actions of the Edit menu, so enabling or disabling one shows in both menus. They must be
    // registered before this loop looks them up.
    for (const char *name : {"AlignAction", "CutAction", "CopyAction", "PasteMenuItem",
                             "DeleteAction", "GroupAction", "UnGroupAction", "BringToFrontAction",
                             "SendToBackAction", "MOPropAction", "MultiPropAction"}) {
        const QString n = QString::fromLatin1(name);
        m_adjustPopup->addAction(n == m_pasteMenuItem->objectName() ? m_pasteMenuItem : &t[n]);
    }
    // Runs just before the menu appears, so the handler can still change the items the user is
    // about to see.
    connect(m_adjustPopup, &QMenu::aboutToShow, this, [this] { AdjustPopupMenuPopup(); });

    // The two callbacks differ in how the object is placed: the first inserts at the centre, the
    // second goes through the menu item click of the edit module. Neither uses the command
    // wrapper, so each refreshes the actions on its own.
    m_insertActions = std::make_unique<TInsertActions>(
        *this,
        [this](const QUuid &id) {
            edit::InsertObjectAtCenter(*m_editHost, id);
            m_actions->updateActions();
        },
        [this](const QUuid &id) {
            edit::OnInsertMOMenuItemClick(*m_editHost, id);
            m_actions->updateActions();
        });
    // The menus must be handed over before the first rebuild, which fills them. A class list
    // loaded later rebuilds them again through the handler set below.
    m_insertActions->SetMenus(insertItem, insertMO);
    RebuildInsertMenus();
    SetMOClassListLoadedHandler([this] { RebuildInsertMenus(); });
    // Comes last because it looks actions up by name and silently skips those it does not find;
    // called earlier, it would leave actions in their initial state.
    ApplyFrameRules();
}

void TMainForm::RebuildInsertMenus()
{
    m_insertActions->Rebuild(WorkingMOClassList());
}

// An index without a case, such as 4, is still stored and passed on, with an empty meaning. The
// adjust flag is read from the open project, so a caller changing the mode must flip the flag
// before calling this.
void TMainForm::SetModeGlyph(int imageIndex)
{
    m_modeGlyphIndex = imageIndex;
    QString meaning;
    switch (imageIndex) {
    case 2:
        meaning = QStringLiteral("Занят");
        break;
    case 3:
        meaning = QStringLiteral("Рабочий режим");
        break;
    case 5:
        meaning = QStringLiteral("Ошибка");
        break;
    case 6:
        meaning = QStringLiteral("Режим настройки");
        break;
    default:
        break;
    }
    StatusPanels().SetModeGlyph(imageIndex, meaning, scopix::OpenProject().AdjustMode);
}

// An empty key becomes an empty list, which removes the shortcut instead of setting a blank one.
// In run mode with the option on, F3 and F7 to F10 are cleared; F6 is not among the view keys, so
// the mode switch stays reachable from the keyboard.
void TMainForm::ApplyHotKeys(bool adjust)
{
    for (const auto &[name, key] :
         ViewHotKeys(adjust, ProjectOptions().DisableSomeHotKeysInWorkMode))
        m_actions->SetShortcuts(name, key.isEmpty() ? QList<QKeySequence>() : Keys({key}));
}

// Gathers the mode, the options and the current menu sizes, lets FrameRules decide and applies the
// result. Nothing here watches those inputs, so it has to be called again when one of them
// changes.
void TMainForm::ApplyFrameRules()
{
    const TProjectOptions &o = ProjectOptions();
    TActionTable &t = *m_actions;
    QMenu *plugIns = t.Menu(QStringLiteral("PlugInsItem"), QStringLiteral("&Расширения"));
    QMenu *adjustPlugIns = t.FindMenu(QStringLiteral("AdjustPlugInsItem"));
    TFrameInput in;
    in.Adjust = scopix::OpenProject().AdjustMode;
    in.AdjustToolBarVisible = o.AdjustToolBarVisible;
    in.DisablePlayback = o.DisablePlayback;
    in.PlugInsMenuInAdjustOnly = o.PlugInsMenuInAdjustOnly;
    // Counts each action of the menu, separators and hidden entries included. One extension beside
    // the settings item makes 2, enough to show the menu in run mode; the settings item alone
    // makes 1 and is not.
    in.PlugInsItems = int(plugIns->actions().size());
    // The settings submenu may be absent; it then counts as empty, and its visibility is left
    // alone further down.
    in.AdjustPlugInsItems = adjustPlugIns ? int(adjustPlugIns->actions().size()) : 0;
    const TFrameState s = FrameRules(in);

    t.ToolBar(QStringLiteral("AdjustToolBar"))->setVisible(s.AdjustToolBarShown);
    t.ToolBar(QStringLiteral("PlaybackToolBar"))->setVisible(s.PlaybackToolBarShown);
    // An action that is not registered is skipped. With visibleToo false the action is only greyed
    // and keeps its place in the menu.
    const auto onOff = [&](const char *name, bool on, bool visibleToo) {
        if (QAction *a = t.Find(QString::fromLatin1(name))) {
            a->setEnabled(on);
            if (visibleToo)
                a->setVisible(on);
        }
    };
    onOff("AdjustToolBarAction", s.AdjustToolBarAction, true);
    onOff("PlaybackToolbarAction", s.PlaybackToolbarAction, true);
    onOff("PlaybackModeAction", s.PlaybackActions, false);
    onOff("PlaybackFAction", s.PlaybackActions, false);
    onOff("PlaybackBAction", s.PlaybackActions, false);
    onOff("MnemPropAction", s.MnemPropAction && scopix::OpenProject().Current, false);
    onOff("ActionPasspConfig", s.PasspConfig, true);
    // The main-menu buttons are the menu bar's entries here.
    t.Menu(QStringLiteral("EditItem"))->menuAction()->setVisible(s.EditMenu);
    if (adjustPlugIns)
        adjustPlugIns->menuAction()->setVisible(s.AdjustPlugInsMenu);
    // Both flags must hold. In run mode with three items and PlugInsMenuInAdjustOnly set,
    // PlugInsMenu is true but PlugInsButton is false, so the entry stays hidden.
    plugIns->menuAction()->setVisible(s.PlugInsMenu && s.PlugInsButton);
}

// Gives the keyboard back to the design surface when the window is activated in adjust mode. The
// order of the tests matters: the mnemo is checked for null before its visibility, and the
// designer for being active before its surface is used.
void TMainForm::FormActivate()
{
    TMnemo *m = scopix::OpenProject().Current;
    if (scopix::OpenProject().AdjustMode && m && m->isVisible() && m_designer.isActive() &&
        m_designer.surface()->isVisible())
        m_designer.surface()->setFocus();
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event both on gaining and on losing activation; the second test keeps only the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Everything that can refuse the switch comes first, while nothing has changed yet. Then the flag
// is flipped, the mnemos, tree, navigation and extensions are told, and the frame is brought into
// line. The finishing step runs on success and on an exception alike.
void TMainForm::AdjustModeActionExecute()
{
    TOpenProject &p = scopix::OpenProject();
    const bool entering = !p.AdjustMode;
    // A passport write pumps messages and reads records that entering would free.
    if (m_subs.PasspWriteInProgress())
        return;
    // The right is needed only to enter adjust mode; a user without it can still return to run
    // mode.
    if (entering && !m_subs.CheckRight(QStringLiteral("EditAdvancedMode")))
        return;
    TMnemo *current = p.Current;
    // Only a modified pop-up mnemo is asked about. Cancel leaves the mode as it was, Yes goes on
    // once the save succeeds, and No drops the edits and goes on.
    if (!entering && current && current->Header().PopUp && current->Modified()) {
        const auto answer = AskSaveMnemo(*current);
        if (answer == QMessageBox::Cancel)
            return;
        // A failed save counts as Cancel, so the edits are not lost by going on.
        if (answer == QMessageBox::Yes && !SaveCurrentMnemo())
            return;
        if (answer == QMessageBox::No) {
            // A pop-up leaving adjust mode is unloaded: its edits go.
            current->UnloadMnemo();
            current->ShowMnemo(false);
        }
    }

    // The finishing step, and after it OPC monitoring for the mode the flag
    // holds, also when the switch failed half-way.
    const auto finish = [this] {
        // Pairs with the one setOverrideCursor below. Qt stacks override cursors, so this must run
        // exactly once on each path.
        QApplication::restoreOverrideCursor();
        ShowStatusText(QString());
        setUpdatesEnabled(true);
        // Reads the flag afresh, because an exception can come before or after the flip. If
        // stopping the timer throws while entering, the flag is still false and monitoring is
        // started for run mode.
        if (scopix::OpenProject().AdjustMode)
            m_subs.StopMonitoring();
        else
            m_subs.StartMonitoring();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        StopAutoChangeTimer();
        ShowStatusText(QStringLiteral("Изменение режима работы. Ждите ..."));
        // Painting stays off until the finishing step, so the user does not see the window change
        // piece by piece.
        setUpdatesEnabled(false);
        // Flipped before anything else is told, since SetModeGlyph and ApplyFrameRules read the
        // mode from the project and would otherwise apply the old one.
        p.AdjustMode = !p.AdjustMode;
        const bool adjust = p.AdjustMode;
        // The active window and the scroll position are noted now because the steps below activate
        // windows, move the focus and rebuild the view; both are put back near the end.
        QWidget *active = QApplication::activeWindow();
        const QPoint scroll(m_scrollBox->horizontalScrollBar()->value(),
                            m_scrollBox->verticalScrollBar()->value());
        if (adjust)
            ClosePopUpMnemos();
        // Goes through the whole list, not just the current mnemo, so one shown later is already
        // in the right mode.
        for (int i = 0; i < m_mnemos->count(); ++i)
            m_mnemos->GetItem(i)->SetAdjustMode(adjust);
        m_tree.SetAdjustMode(adjust, MnemoListFile());
        // The tree window shows the new presentation; navigation follows it.
        RebuildTree();
        m_nav->PrevNextMnemoActionUpdate();
        m_subs.ModeChanged();
        // The extensions receive 1 on entering adjust mode and 0 on leaving it.
        m_subs.NotifyExtensions(adjust ? 1 : 0);
        if (adjust) {
            ClosePasspInfoWindow();
            SetZoomMenu(false);
            if (p.Current) {
                activateWindow();
                m_designer.surface()->setFocus();
            }
            // The text names the mode the next click leads to, not the present one; the run branch
            // sets the opposite pair.
            m_adjustMode->setText(QStringLiteral("Рабочий режим"));
            SetHint(m_adjustMode,
                    QStringLiteral("Рабочий режим|Перейти в режим работы с проектом"));
            SetModeGlyph(6);
            m_subs.Journal(QStringLiteral("Tarnis_Adjust"),
                           QStringLiteral("Программа переведена в режим настройки"), p.UserName);
        } else {
            // Zoom returns only for a current mnemo whose header allows scaling; adjust mode
            // switched it off regardless.
            SetZoomMenu(p.Current && p.Current->Header().Scaleable);
            if (!p.Current) {
                // Without a current mnemo there is nothing to give the focus to, so the start
                // mnemo is shown instead.
                ShowStartMnemo();
            } else {
                activateWindow();
                m_scrollBox->setFocus();
            }
            m_adjustMode->setText(QStringLiteral("Режим настройки"));
            SetHint(m_adjustMode,
                    QStringLiteral("Режим настройки|Перейти в режим настройки проекта"));
            SetModeGlyph(3);
            m_subs.Journal(QStringLiteral("Tarnis_Adjust"),
                           QStringLiteral("Программа возвращена в рабочий режим"), p.UserName);
            // Key preview: every shortcut of the window already sees the keys first.
        }
        FillObjectsTree();
        ApplyHotKeys(adjust);
        UpdateCaption();
        // Comes after the branches because it also depends on the current mnemo, which
        // ShowStartMnemo may have just set.
        ApplyFrameRules();
        // QScrollBar limits the value to its range: a saved 400 with a new maximum of 250 ends at
        // 250.
        m_scrollBox->horizontalScrollBar()->setValue(scroll.x());
        m_scrollBox->verticalScrollBar()->setValue(scroll.y());
        // Null when no window of the program was active at the start; then the activation made
        // above stands.
        if (active)
            active->activateWindow();
        // The timer was stopped for both directions but restarts only in run mode, so mnemos do
        // not change by themselves while being edited.
        if (!adjust && Settings().AutoMnemoChange)
            StartAutoChangeTimer();
    } catch (...) {
        // Restores cursor, painting and monitoring before the exception travels on; without it the
        // window would stay frozen under a wait cursor.
        finish();
        throw;
    }
    finish();
    // Runs after the finishing step, and only on success, so the updaters see the completed
    // switch.
    m_actions->updateActions();
}

// Seams of the windows and timers built by other parts of the program.

void TMainForm::StopAutoChangeTimer()
{
    m_nav->StopAutoMnemoChange();
}

void TMainForm::StartAutoChangeTimer()
{
    m_nav->StartAutoMnemoChange();
}

void TMainForm::ClosePopUpMnemos()
{
    // Pop-up mnemo windows are not built yet: there is none to close.
}

void TMainForm::FillObjectsTree()
{
    // The objects tree is not built yet.
}

// Reads the passport folder at the moment of the click, so it follows the open project. The action
// leading here is enabled by ApplyFrameRules in adjust mode only.
void TMainForm::PasspConfigActionExecute()
{
    ShowPassportsConfig(this, scopix::OpenProject().PassportFolder);
}

} // namespace scopix
