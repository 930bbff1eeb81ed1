/*
 * Builds the main window and drives a project from opening to closing. The constructor wires the
 * mnemo list, tree, frame, designer and actions, then a one-shot timer picks the project file once
 * the event loop runs and hands it to OpenProject. The mnemo list, the tree and the extensions
 * share one global open-project record, whose current mnemo and file name most methods read.
 * Switching projects means CloseProject first, then the passport folder, then OpenProject, because
 * opening reads that folder. Action handlers pass through RunAction, which drops them while a
 * project opens and turns exceptions into messages.
 */
#include "mainform.h"

#include "application.h"
#include "autoloadedbpl.h"
#include "edithost.h"
#include "extensionwiring.h"
#include "formpasspinfo.h"
#include "frame.h"
#include "framestatus.h"
#include "groupframehandles.h"
#include "insertactions.h"
#include "localenames.h"
#include "log.h"
#include "messages.h"
#include "mnemobind.h"
#include "mnemoplayback.h"
#include "moclasses.h"
#include "moderules.h"
#include "navigation.h"
#include "projecttreeform.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "sxcontrolhost.h"
#include "sysservices.h"
#include "zoomactions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include <stdexcept>

namespace scopix {

namespace {

// Carries a user-facing text through the exception paths of OpenProject and StartTimerTimer. The
// text is stored as UTF-8, and both methods catch it as std::exception.
class TShellError : public std::runtime_error
{
public:
    explicit TShellError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Reads what() as UTF-8, the encoding TShellError writes, so Cyrillic text survives the round
// trip.
QString Message(const std::exception &e)
{
    return QString::fromStdString(e.what());
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "/work/a/plant.sop" gives "/work/a/Pasports". An empty name is answered separately, so having no
// project yields no folder instead of some path that still ends in "/Pasports".
QString PassportFolderOf(const QString &file)
{
    return file.isEmpty() ? QString()
                          : QFileInfo(file).absolutePath() + QStringLiteral("/Pasports");
}

// Rebuilds the list without the given file. Names are compared as exact strings, so the same file
// written as a relative path would stay in.
void RemoveRecent(RecentProjects &list, const QString &file)
{
    const QStringList names = list.names();
    list.clear();
    // Goes from the last name to the first, so the name that stood first is added last and counts
    // as the newest addition.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        if (*it != file)
            list.add(*it);
}

} // namespace

// One instance for the whole program, created on the first call. Its flags decide whether closing
// saves settings (FirstStart), whether the window may close at all (AppStarted) and whether the
// machine restarts afterwards (RebootOnExit).
TShellState &ShellState()
{
    static TShellState state;
    return state;
}

// A null factory falls back to the program-wide one. The action table receives RunAction as its
// runner, so handlers added through it share the guard against running during an opening and the
// same error reporting.
TMainForm::TMainForm(Registry &registry, TProjectSubsystems &subsystems,
                     TMnemoObjectFactory *factory, QWidget *parent)
    : QMainWindow(parent), m_registry(registry), m_subs(subsystems),
      m_factory(factory ? factory : &ProgramMnemoObjectFactory()),
      m_actions(new TActionTable(this, [this](const std::function<void()> &fn) { RunAction(fn); })),
      m_designer([this](const QWidget *w) {
          // Tells the designer which widgets it may handle: controls listed in the current mnemo,
          // plus the one being inserted, which is not in the object list yet. Without a current
          // mnemo nothing qualifies.
          const TMnemo *m = scopix::OpenProject().Current;
          return m && w && (m->ObjectByControl(w) || w == m->NewControl());
      })
{
    m_mnemos = std::make_unique<TMnemoList>(
        TMnemoEnv{this, m_factory, nullptr,
                  [](TMnemo &m) -> std::unique_ptr<TPlaybackWorker> {
                      // Playback needs the control host. Without one the factory returns null, and
                      // the mnemo gets no worker.
                      T_SXControl *host = HostControl();
                      if (!host)
                          return nullptr;
                      return std::make_unique<TMnemoPlaybackThread>(m, *host);
                  },
                  &scopix::OpenProject().LoadMark()});
    // The project record holds a bare pointer while ownership stays with m_mnemos, which is why
    // the destructor sets it back to null.
    scopix::OpenProject().SetMnemos(m_mnemos.get());
    m_tree.Reset();
    m_tree.SetHost(this);
    m_viewSettings = TViewSettings(Process().viewSettings);
    resize(1024, 768);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setPixelSize(13);
    m_scrollBox->setFont(boxFont);
    // Parent of all mnemos made in MnemoAdded. The scroll area does not resize it, so its own size
    // sets the scroll range: 1x1 for now, later the size of the current mnemo, kept up by
    // CurrentMnemoChanged and eventFilter.
    m_mnemoHost = new QWidget;
    m_mnemoHost->resize(1, 1);
    m_scrollBox->setWidget(m_mnemoHost);
    m_frame = new TMainFrame(*this, registry, m_scrollBox);
    CreateFrame();

    m_editHost = std::make_unique<TMainEditHost>(*this);
    CreateActions();
    CreateDesigner();
    CreateGroupFrame();
    RegisterNavigationActions();
    m_frame->CreateActions();
    SetTreeForm(new TProjectTreeForm(m_tree, this));

    // Made here until the menu tree exists; the packages fill them.
    m_plugInsItem = menuBar()->addMenu(QStringLiteral("&Расширения"));
    m_plugInsItem->setObjectName(QStringLiteral("PlugInsItem"));
    m_adjustPlugInsItem = m_plugInsItem->addMenu(QStringLiteral("Настройка"));
    m_adjustPlugInsItem->setObjectName(QStringLiteral("AdjustPlugInsItem"));
    // The menu holds just the adjust submenu at this point, so this call hides it until an
    // extension adds an entry.
    LayoutPlugInsMenu();
    m_extensions = std::make_unique<TMainFormExtensions>(*this);
    // Once a minute the auto-loaded libraries are asked to initiate their alarms.
    m_alarmTimer.setInterval(60000);
    connect(&m_alarmTimer, &QTimer::timeout, this,
            [] { AutoLoadedBPLList().GetAllAlarmsInitiation(); });
    m_alarmTimer.start();

    // Stays true until StartTimerTimer has finished. Until then CloseProject writes neither view
    // settings nor options, so a start that fails leaves the stored ones untouched.
    ShellState().FirstStart = true;
    UpdateCaption();
    // Opening is put off to the event loop, so the constructor returns with a complete window
    // before any project code calls back into it.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(1);
    connect(&m_startTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    m_startTimer.start();
    // Exceptions escaping any event handler of the program end up here.
    SetUncaughtExceptionHandler(
        [this](const QString &message) { HandleUncaughtException(message); });
}

// Takes things down in dependency order: callbacks into this window, the project, the mnemos, then
// the tree and the navigation.
TMainForm::~TMainForm()
{
    // The handler set in the constructor captures this window, so it has to go before any part of
    // the window does.
    SetUncaughtExceptionHandler({});
    SetMOClassListLoadedHandler({});
    m_startTimer.stop();
    // Destroyed without a close (an early end): the project still goes.
    if (!scopix::OpenProject().FileName.isEmpty() || m_projectOpen)
        CloseProject(false);
    // The list is emptied while the project record still points at it, and that pointer is dropped
    // afterwards.
    m_mnemos->clear();
    scopix::OpenProject().SetMnemos(nullptr);
    m_tree.Reset();
    m_viewSettings = TViewSettings();
    // Gone before the widget parts: it listens to the application's focus
    // changes, which the window's own teardown still sends.
    delete m_nav;
    m_nav = nullptr;
}

// Takes over the given form and deletes the one before it. Passing the same form again just renews
// its callbacks, and null leaves the window without a tree, a case the other methods check for.
void TMainForm::SetTreeForm(TProjectTreeForm *form)
{
    if (m_treeForm && m_treeForm != form)
        delete m_treeForm;
    m_treeForm = form;
    if (form) {
        form->SetShell(this);
        form->onShowMnemo = [this, form](TTreeNode *n) {
            // A double role for RunAction here: a click in the tree is ignored while a project
            // opens, and an exception from loading the mnemo ends in a message.
            RunAction([form, n] {
                form->Select(n);
                form->ShowMnemoAction();
            });
        };
        // Closing the form goes through the same action as the user's command instead of hiding
        // the widget directly, so the stored flag, the side panel and the action stay in step.
        form->onCloseRequested = [this] { m_projectTreeAction->trigger(); };
    }
}

void TMainForm::RegisterNavigationActions()
{
    // Adapter that lets navigation and zoom register their actions in the shared table without
    // knowing it; the hint text is left empty.
    const TActionFactory make = [this](const TActionRequest &r, std::function<void()> execute,
                                       std::function<void(QAction &)> update) {
        return m_actions->Add({r.Name, r.Caption, r.Shortcuts, QString(), r.Enabled},
                              std::move(execute), std::move(update));
    };
    m_nav = new TMnemoNavigation(*this, make);
    // Zoom gets a getter and not a mnemo pointer, because the current mnemo changes and can be
    // null.
    m_zoom = new TZoomActions(make, *m_scrollBox, [] { return scopix::OpenProject().Current; });
    // Resizing the box changes what the zoom actions may do; eventFilter refreshes them.
    m_scrollBox->installEventFilter(this);
}

// Toggles the wish to see the tree, then brings form and side panel in line with it. The toggle
// starts from the stored flag, not from the widget's real visibility, which is also false while
// the main window is hidden.
void TMainForm::ProjectTreeActionExecute()
{
    if (!m_treeForm)
        return;
    const bool visible = !m_treeForm->ProjectTreeVisible();
    m_treeForm->SetProjectTreeVisible(visible);
    // The placement of a floating form is stored before it is hidden, while its geometry is still
    // the one the user saw. A docked form has no placement of its own to keep.
    if (!visible && !m_treeForm->Docked())
        m_treeForm->StorePlacement();
    m_treeForm->setVisible(visible);
    m_frame->ShowRightPanel(visible);
}

// The hint follows the stored flag while the check mark follows real visibility. The two differ,
// for example, when the flag is set but the form has not been shown yet.
void TMainForm::UpdateProjectTreeAction()
{
    const bool shown = m_treeForm && m_treeForm->ProjectTreeVisible();
    SetHint(m_projectTreeAction, shown ? QStringLiteral("Дерево проекта|Скрыть дерево проекта")
                                       : QStringLiteral("Дерево проекта|Показать дерево проекта"));
    m_projectTreeAction->setChecked(m_treeForm && m_treeForm->isVisible());
}

const TTreeNode *TMainForm::CurrentTreeNode() const
{
    return scopix::OpenProject().Current
               ? m_tree.FirstShownMnemo(scopix::OpenProject().Current->ID())
               : nullptr;
}

QString TMainForm::StatusText() const
{
    return StatusPanels().Text();
}

// Shows the text and also keeps it in a log. While the splash window exists, its tooltip repeats
// the latest text.
void TMainForm::ShowStatusText(const QString &text)
{
    StatusPanels().SetText(text);
    // Every mnemo load adds its lines; only a tail is kept.
    constexpr qsizetype StatusLogTail = 1000;
    m_statusLog.append(text);
    // Trims from the front, so the oldest lines go: at 1001 entries one is removed and the newest
    // 1000 remain.
    if (m_statusLog.size() > StatusLogTail)
        m_statusLog.remove(0, m_statusLog.size() - StatusLogTail);
    if (QWidget *splash = Process().splash)
        splash->setToolTip(text);
}

// Nothing watches the values used here, so code that changes the project name, the current mnemo,
// the adjust mode or m_projectOpen has to call this afterwards.
void TMainForm::UpdateCaption()
{
    const TOpenProject &p = scopix::OpenProject();
    setWindowTitle(MainCaption({m_projectOpen, p.Name, p.Current != nullptr,
                                p.Current ? p.Current->Header().Name : QString(), p.AdjustMode}));
}

// Returns a copy of the options as they stand now, so later changes to the project options do not
// reach a caller that keeps the result.
TMnemoProjectOptions TMainForm::Options() const
{
    const TProjectOptions &o = ProjectOptions();
    TMnemoProjectOptions r;
    r.ProjectFolder = QFileInfo(scopix::OpenProject().FileName).absolutePath();
    r.PollingPeriod = o.PollingPeriod;
    r.DefaultBestFit = o.Default_BestFit;
    r.ChangeBkColorToPrint = o.ChangeBkColorToPrint;
    return r;
}

void TMainForm::ShowModeGlyph(ModeGlyph glyph)
{
    switch (glyph) {
    case ModeGlyph::Busy:
        SetModeGlyph(2);
        break;
    case ModeGlyph::Run:
        SetModeGlyph(3);
        break;
    case ModeGlyph::Error:
        SetModeGlyph(5);
        break;
    case ModeGlyph::Adjust:
        SetModeGlyph(6);
        break;
    }
}

QString TMainForm::ModeGlyphText() const
{
    return StatusPanels().ModeGlyphMeaning();
}

QString TMainForm::SelectionCountText() const
{
    return StatusPanels().Info();
}

// Must be paired with EndBusy, since Qt stacks override cursors. Nesting works: when rights are
// refused, OpenProject calls CloseProject inside its own pair, the stack grows to two, and each
// EndBusy takes one off.
void TMainForm::BeginBusy()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusPanels().BeginBusy();
}

void TMainForm::EndBusy()
{
    StatusPanels().EndBusy();
    QApplication::restoreOverrideCursor();
}

void TMainForm::ShowScaleLabel(const QString &text)
{
    m_zoom->CurrentScaleLabel()->setText(text);
    m_zoom->UpdateActions();
}

void TMainForm::SetZoomMenu(bool on)
{
    m_zoom->SetZoomMenu(on);
}

void TMainForm::SetPanning(bool on)
{
    m_zoom->SetPanning(on);
}

// Moves the designer to another mnemo, or takes it away when given null. CloseProject passes null
// before it unloads mnemos, so the designer does not hold on to one that is going.
void TMainForm::SetDesignerMnemo(TMnemo *mnemo)
{
    if (!mnemo) {
        // Switched off before it loses its control; the selection handler then runs by hand to
        // refresh whatever depends on the selection.
        m_designer.setActive(false);
        m_designer.setDesignControl(nullptr);
        DesignerChangeSelection();
        return;
    }
    // The control is set before activation, so the designer starts with its root in place. The
    // focus then moves to the surface so that it receives the keys.
    m_designer.setDesignControl(mnemo);
    m_designer.setActive(true);
    m_designer.surface()->setFocus();
    // The new root starts with nothing selected, without a selection event.
    UpdateGroupFrame();
}

void TMainForm::SetDesignerGrid(bool snap, int stepX, int stepY)
{
    m_designer.setSnapToGrid(snap);
    m_designer.setGridStep(stepX, stepY);
}

void TMainForm::ResizeDesignPanel(const QSize &size)
{
    // The design panel follows the mnemo's geometry by itself.
    Q_UNUSED(size);
}

// Does nothing without an active designer, so callers need not check the mode first.
void TMainForm::ShowDesignPanel(bool visible)
{
    if (!m_designer.isActive())
        return;
    if (!visible) {
        m_designer.surface()->hide();
        return;
    }
    // A request to show is limited by the design control: if that is hidden, the surface stays
    // hidden too.
    m_designer.surface()->setVisible(m_designer.designControlVisible());
    m_designer.surface()->setFocus();
}

void TMainForm::ClearSelection()
{
    m_designer.selection().clear();
}

void TMainForm::Select(QWidget *control)
{
    m_designer.selection().add(control);
}

void TMainForm::UpdateGroupFrame()
{
    if (m_groupFrame)
        m_groupFrame->Update();
}

void TMainForm::RefreshObjectsTree()
{
    // The objects tree is not built yet.
}

bool TMainForm::ShowNewObjectEditWindow(IMOAdjust *adjust, const QPoint &screen)
{
    // The insertion has just selected the new control, not listed yet.
    TMnemo *m = CurrentMnemo();
    const QList<QWidget *> selected = m_designer.selection().items();
    // The last item of the selection is taken as the newest. With nothing selected, no mnemo, or
    // the mnemo itself selected, there is no object to edit through the host, and the adjuster
    // opens its own window instead.
    QWidget *control = selected.isEmpty() ? nullptr : selected.constLast();
    if (!m || !control || control == m)
        return adjust->ShowEditWindow(true, screen.x(), screen.y());
    return edit::EditObjectProperties(*m_editHost, *m, control, true, true, screen, adjust);
}

void TMainForm::ClosePasspInfoWindow()
{
    ClosePasspInfoForm();
}

void TMainForm::ShowLoadErrors(const TMnemo &mnemo, const QStringList &errors)
{
    // Until the load-error window exists every line goes to the log.
    for (const QString &error : errors)
        WriteLog(QStringLiteral("Ошибка загрузки мнемосхемы '") + mnemo.Header().Name +
                 QStringLiteral("': ") + error);
}

void TMainForm::MnemoListChanged()
{
    m_tree.SetModified(true);
}

// The library list is looked up on each call, so libraries loaded after the function was handed
// out are asked too. It captures nothing and does not depend on this window's lifetime.
TGetAlarmFunc TMainForm::AlarmRoutine() const
{
    return [](const TPasspHead &head, TAlarmState &state) {
        return AutoLoadedBPLList().GetAlarmByPassp(head, state);
    };
}

// Zero stands for no control host.
TDateTime TMainForm::PlaybackTime() const
{
    // The host keeps what the playback pickers set.
    T_SXControl *host = HostControl();
    return host ? host->GetPlaybackDateTime() : 0;
}

// Run again after extensions load or unload. Taking the adjust entry out and adding it back puts
// it last, behind whatever the packages added. Alone it gives a count of 1 and the menu hides; one
// extension entry makes 2 and the menu shows.
void TMainForm::LayoutPlugInsMenu()
{
    m_plugInsItem->removeAction(m_adjustPlugInsItem->menuAction());
    m_plugInsItem->addAction(m_adjustPlugInsItem->menuAction());
    m_plugInsItem->menuAction()->setVisible(m_plugInsItem->actions().size() > 1);
}

// Finds the "Mnemos" element or creates it on first use. A QDomElement refers to the shared
// document, so what a caller writes into it lands in the view settings. A null element means no
// settings are open, and callers have to test for it.
QDomElement TMainForm::MnemosSettingsNode()
{
    if (!m_viewSettings.Active() || !m_viewSettings.Document())
        return {};
    QDomDocument &doc = *m_viewSettings.Document();
    QDomElement root = doc.documentElement();
    QDomElement e = root.firstChildElement(QStringLiteral("Mnemos"));
    if (e.isNull())
        e = root.appendChild(doc.createElement(QStringLiteral("Mnemos"))).toElement();
    return e;
}

// Derived from the open project's file name, so CloseProject has to use it before clearing that
// name. Without a project it is empty.
QString TMainForm::MnemoListFile() const
{
    const QString file = scopix::OpenProject().FileName;
    if (file.isEmpty())
        return QString();
    return TMnemoListFile::MnemoFolder(file) + QLatin1Char('/') + TMnemoListFile::ListFileName;
}

void TMainForm::RebuildTree()
{
    if (m_treeForm)
        m_treeForm->Rebuild(CurrentTreeNode());
}

void TMainForm::ApplyOptionsToWindow()
{
    m_frame->ApplyProjectOptions();
    SetUpBottomDock();
}

void TMainForm::HistoryReset()
{
    if (m_treeForm)
        m_treeForm->HistoryReset();
}

// TProjectTreeShell

bool TMainForm::CheckRight(const QString &right)
{
    return m_subs.CheckRight(right);
}

bool TMainForm::PasspWriteInProgress()
{
    return m_subs.PasspWriteInProgress();
}

// To be called after the current mnemo in the project record has been replaced, null included. It
// brings the navigation, zoom, caption, frame and action states in line with the new one.
void TMainForm::CurrentMnemoChanged()
{
    if (TMnemo *m = scopix::OpenProject().Current) {
        // The mnemo is a child of the scrolled host, so it goes to the host's corner and the host
        // takes its size; otherwise the scroll bars would keep the range of the previous mnemo.
        m->move(0, 0);
        m_mnemoHost->resize(m->size());
    }
    m_nav->PrevNextMnemoActionUpdate();
    m_zoom->UpdateActions();
    UpdateCaption();
    ApplyFrameRules();
    m_actions->updateActions();
}

void TMainForm::FillObjectsTree(TMnemo *mnemo)
{
    // The objects tree is not built yet.
    Q_UNUSED(mnemo);
}

void TMainForm::EnableHistoryActions(bool back, bool forward)
{
    m_nav->BackMnemoAction()->setEnabled(back);
    m_nav->ForwardMnemoAction()->setEnabled(forward);
}

void TMainForm::NotifyExtensions(int code)
{
    m_subs.NotifyExtensions(code);
}

bool TMainForm::OpenInPopUpWindow(const TMnemo &mnemo)
{
    // Pop-up mnemo windows are not built yet: none is open.
    Q_UNUSED(mnemo);
    return false;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll box's client follows the current mnemo's size (zoom).
    if (event->type() == QEvent::Resize && watched == scopix::OpenProject().Current)
        m_mnemoHost->resize(scopix::OpenProject().Current->size());
    // Resizes count just for the current mnemo and the scroll box, while showing or hiding any
    // watched object refreshes the zoom actions. With no current mnemo the first comparison is
    // against null and cannot match.
    if ((event->type() == QEvent::Resize &&
         (watched == scopix::OpenProject().Current || watched == m_scrollBox)) ||
        event->type() == QEvent::Show || event->type() == QEvent::Hide)
        if (m_zoom)
            m_zoom->UpdateActions();
    // The event is passed on, so the watched widget still handles it.
    return QMainWindow::eventFilter(watched, event);
}

// TProjectTreeHost

void TMainForm::MnemoListCleared()
{
    // Dropped before the list is emptied, so the project record does not point at a deleted mnemo.
    scopix::OpenProject().Current = nullptr;
    m_mnemos->clear();
}

// Creates the mnemo for a list entry and fills its header from it, so name and flags are known
// before the mnemo's contents are loaded. UpdateEntry copies the same header fields the other way.
void TMainForm::MnemoAdded(const TMnemoListEntry &entry)
{
    TMnemo *m = m_mnemos->GetItem(m_mnemos->AddMnemo(entry.ID, m_mnemoHost));
    m->SetFileName(entry.FileName);
    TMnemoHeader &h = m->Header();
    h.Name = entry.Name;
    h.Comments = entry.Comments;
    h.Engineering = entry.Engineering;
    h.PopUp = entry.PopUp;
    h.AutoLoad = entry.AutoLoad;
    // Hidden explicitly, because Qt would otherwise show a child together with its parent, and
    // several mnemos share this one.
    m->hide();
    // Lets eventFilter follow the mnemo's size once it becomes the current one.
    m->installEventFilter(this);
}

QUuid TMainForm::CurrentMnemoID() const
{
    return scopix::OpenProject().Current ? scopix::OpenProject().Current->ID() : QUuid();
}

// Called when the current mnemo no longer has a place in the tree. It is unloaded and the window
// is updated with none current, so that nothing still refers to it when the next one is looked
// for.
void TMainForm::CurrentMnemoLeftTree()
{
    if (!scopix::OpenProject().Current)
        return;
    scopix::OpenProject().Current->UnloadMnemo();
    scopix::OpenProject().Current = nullptr;
    CurrentMnemoChanged();
    // Runs as if the user had pressed "next". Extensions are notified afterwards, so they see the
    // replacement, if there is one, and not the gap.
    m_nav->PrevNextMnemoActionExecute(m_nav->NextMnemoAction());
    NotifyExtensions(ExtNotifyCurrentMnemo);
}

void TMainForm::UpdateEntry(TMnemoListEntry &entry)
{
    TMnemo *m = m_mnemos->FindByGUID(entry.ID);
    if (!m)
        return;
    const TMnemoHeader &h = m->Header();
    entry.Name = h.Name;
    entry.Comments = h.Comments;
    entry.Engineering = h.Engineering;
    entry.PopUp = h.PopUp;
    entry.AutoLoad = h.AutoLoad;
    // The parameter list is known once the contents are loaded. For an unloaded mnemo the entry
    // keeps the list it already has.
    if (m->Loaded())
        entry.ParamList = m->Data().ParamList;
}

// Project life

bool TMainForm::OpenProject(const QString &file)
{
    // An empty file name is a valid way to run without a project: rights and event groups are
    // still set up, while passports, classes, tree and extensions are skipped and adjust mode
    // stays unavailable. The passport folder must be set by the caller beforehand.
    if (file.isEmpty())
        m_adjustMode->setEnabled(false);
    bool result = true;
    // Keeps a denied right apart from a failure. Both return false, but a denial has already
    // closed the project and skips the error path below.
    bool refused = false;
    try {
        BeginBusy(); // the hourglass and panel 2's gauge
        // From here RunAction drops actions and closeEvent refuses to close, so events handled
        // during the opening cannot touch a half-open project.
        m_opening = true;
        scopix::OpenProject().Name = file.isEmpty() ? QString() : GetProjectName(file);
        scopix::OpenProject().FileName = file;
        UpdateCaption();
        ShowModeGlyph(ModeGlyph::Busy);
        // The inner block exists to end the busy state before the outer one reports the error, so
        // the message does not appear under a wait cursor.
        try {
            // Options come first, because the control timeout and the window layout below are
            // taken from them.
            LoadOptions(file, ProjectOptions());
            m_subs.OptionsLoaded(ProjectOptions().ControlTimeOut);
            ApplyOptionsToWindow();

            ShowStatusText(QStringLiteral("Инициализация подсистемы администрирования..."));
            const auto userChanged = [this](const QString &name) {
                scopix::OpenProject().UserName = name;
                UpdateCaption();
            };
            if (!m_subs.InitRights(file, userChanged))
                throw TShellError(QStringLiteral(
                    "Не удалось инициализировать библиотеку администрирования 'Gardex.dll'"));
            ShowStatusText(QStringLiteral("Проверка прав пользователя..."));
            // The first instance and a further copy need different rights, so a user may be
            // allowed to run the program but not a second copy of it.
            const bool first = Process().firstInstance;
            if (!m_subs.CheckRight(first ? QStringLiteral("RunApplication")
                                         : QStringLiteral("RunCopy"))) {
                refused = true;
                result = false;
                // The opening has not set m_projectOpen yet, so this close writes no "program
                // closed" entry to the journal.
                CloseProject(false);
                if (!first)
                    m_subs.PostSingleInstanceMessage();
            } else {
                scopix::OpenProject().UserName = m_subs.UserName();
                UpdateCaption();
                ShowStatusText(QStringLiteral("Инициализация подсистемы регистрации событий..."));
                if (!m_subs.RegisterEventGroups(file))
                    throw TShellError(QStringLiteral("Не удалось инициализировать библиотеку "
                                                     "регистрации событий 'Chronik.dll'"));
                ShowStatusText(QStringLiteral("Инициализация паспортов..."));
                // A negative result is a failure; zero passes. The folder is the one the caller
                // put into the project record.
                if (!file.isEmpty() &&
                    m_subs.LoadPassports(scopix::OpenProject().PassportFolder) < 0)
                    throw TShellError(QStringLiteral("Не удалось инициализировать библиотеку "
                                                     "работы с паспортами параметров "));
                if (!file.isEmpty()) {
                    ShowStatusText(
                        QStringLiteral("Определение доступных объектов визуализации..."));
                    m_subs.LoadClassList();
                    ShowStatusText(QStringLiteral(
                        "Определение доступных мнемосхем и построение дерева проекта..."));
                    m_subs.LoadMnemoList(file, scopix::OpenProject().Name, m_tree);
                    ShowStatusText(QStringLiteral("Идёт инициализация проекта '") +
                                   scopix::OpenProject().Name + QStringLiteral("'..."));
                    // The run-mode pass writes a missing list; then the tree takes the mode
                    // the program is in.
                    m_tree.SetAdjustMode(false, MnemoListFile());
                    if (scopix::OpenProject().AdjustMode)
                        m_tree.SetAdjustMode(true);
                    RebuildTree();
                    // View settings are optional. If they cannot be opened the project opens
                    // anyway, and MnemosSettingsNode returns a null element while they are
                    // inactive.
                    try {
                        m_viewSettings.Open(file);
                    } catch (...) {
                    }
                    ShowStatusText(QStringLiteral("Определение автозагружаемых библиотек..."));
                    m_subs.LoadExtensions();
                    LayoutPlugInsMenu();
                }
                // Set after the last loading step, so a failure in any step above leaves it false.
                m_projectOpen = true;
                UpdateCaption();
            }
        } catch (...) {
            m_opening = false; // also after a failure: actions must work again
            EndBusy();
            OneSecondTimerTimer();
            throw;
        }
        if (m_projectOpen) {
            ShowModeGlyph(scopix::OpenProject().AdjustMode ? ModeGlyph::Adjust : ModeGlyph::Run);
            StatusPanels().SetText(QString());
        }
        m_opening = false;
        EndBusy();
        OneSecondTimerTimer();
        if (refused)
            return false;

        ShowStatusText(QStringLiteral("Загрузка автозагружаемых мнемосхем..."));
        // Runs with the busy state already ended, so an exception from here goes straight to the
        // outer handler without a second EndBusy.
        LoadAutoLoadMnemos();
        ShowStatusText(QStringLiteral("Проект '") + scopix::OpenProject().Name +
                       QStringLiteral("' успешно открыт"));
        if (!file.isEmpty()) {
            // Monitoring runs in run mode; a project opened in adjust mode has it stopped.
            if (scopix::OpenProject().AdjustMode)
                m_subs.StopMonitoring();
            else
                m_subs.StartMonitoring();
            m_adjustMode->setEnabled(true);
        } else {
            ShowStatusText(QStringLiteral("Проект не найден"));
        }
        m_subs.Journal(QStringLiteral("Tarnis_Start_Stop"),
                       QStringLiteral("Scopix: Программа запущена (проект ") +
                           Quoted(scopix::OpenProject().Name) + QStringLiteral(", файл проекта ") +
                           Quoted(file) + QLatin1Char(')'),
                       scopix::OpenProject().UserName);
        setProperty("applicationTitle",
                    QStringLiteral("ScopixOPC - ") + scopix::OpenProject().Name);
        ApplyHotKeys(scopix::OpenProject().AdjustMode);
        ApplyFrameRules();
        // A project opened in adjust mode asks the new user's right again.
        if (!file.isEmpty() && scopix::OpenProject().AdjustMode &&
            !m_subs.CheckRight(QStringLiteral("EditAdvancedMode")))
            AdjustModeActionExecute();
    } catch (const std::exception &e) {
        result = false;
        ShowModeGlyph(ModeGlyph::Error);
        LogAndShowError(Message(e));
        // Undoes whatever was set up before the failure. Nothing is asked, since the user has just
        // been shown an error.
        CloseProject(false);
    }
    if (result) {
        const QString def = GetDefaultProject(m_registry);
        // Offers to make a project opened from elsewhere the default one. With default "/a/x.sop",
        // opening "/b/y.sop" brings up the question, while opening "/a/x.sop" just disables the
        // action. The question uses the chosen project file from the shared state, not the
        // argument here.
        if (!file.isEmpty() && file != def) {
            m_defaultProject->setEnabled(true);
            ActionDefaultProjectExecute();
        } else {
            m_defaultProject->setEnabled(false);
        }
    }
    return result;
}

QMessageBox::StandardButton TMainForm::AskSaveMnemo(const TMnemo &mnemo)
{
    return AskSaveModifiedMnemo(mnemo);
}

// True means the caller may go on. Cancel gives false, "no" drops the changes and gives true, and
// "yes" gives the result of saving, so a failed save also stops the close.
bool TMainForm::AskSaveCurrentMnemo()
{
    if (!scopix::OpenProject().Current || !scopix::OpenProject().Current->Modified())
        return true;
    const auto answer = AskSaveMnemo(*scopix::OpenProject().Current);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return scopix::OpenProject().Current->SaveMnemo();
    return true;
}

// Returns false when the save question was cancelled or saving failed, and the project then stays
// open. Errors in the steps themselves do not change the result; they are reported together at the
// end.
bool TMainForm::CloseProject(bool askToSave)
{
    TShellState &st = ShellState();
    if (!scopix::OpenProject().FileName.isEmpty())
        m_recent.add(scopix::OpenProject().FileName);
    if (askToSave && !AskSaveCurrentMnemo())
        return false;
    // A step below may lead back here. The nested call reports success at once and leaves the work
    // to the outer one.
    if (m_closing)
        return true;
    m_closing = true;
    ShowModeGlyph(ModeGlyph::Busy);
    ShowStatusText(QStringLiteral("Закрытие проекта '") + scopix::OpenProject().Name +
                   QStringLiteral("'..."));
    BeginBusy();
    // Keeps the window from painting while its mnemos and tree are being taken apart.
    setUpdatesEnabled(false);

    // Every step is tried, whatever failed before: a project half closed would
    // keep packages loaded and OPC running.
    QStringList failures;
    // Runs one step, logs what it throws and collects the text, so the following steps still run.
    const auto step = [&](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const std::exception &e) {
            LogError(Message(e), QStringLiteral("CloseProject"));
            failures << Message(e);
        } catch (...) {
            LogError(QStringLiteral("неизвестная ошибка"), QStringLiteral("CloseProject"));
            failures << QStringLiteral("неизвестная ошибка");
        }
    };
    // The designer lets go of its mnemo before that mnemo is unloaded.
    step([&] { SetDesignerMnemo(nullptr); });
    // Leaves adjust mode in the tree while the list file's path can still be derived from the
    // project's file name, which is cleared further down.
    step([&] { m_tree.SetAdjustMode(false, MnemoListFile()); });
    // Comes before the extensions and packages are released, so no loaded mnemo is left when they
    // go.
    step([&] {
        for (int i = 0; i < m_mnemos->count(); ++i)
            if (m_mnemos->GetItem(i)->Loaded())
                m_mnemos->GetItem(i)->UnloadMnemo();
    });
    step([&] {
        m_subs.UnloadExtensions();
        LayoutPlugInsMenu();
    });
    step([&] { m_subs.ReleasePackages(); });
    step([&] {
        // Stopped first, so that an automatic change cannot pick a mnemo while the tree is being
        // emptied.
        m_nav->StopAutoMnemoChange();
        scopix::OpenProject().Current = nullptr;
        m_tree.Empty();
        RebuildTree();
        if (m_treeForm)
            m_treeForm->HistoryClear();
        CurrentMnemoChanged();
    });
    step([&] { m_mnemos->clear(); });
    // Skipped when the first start did not get through, so options that may not have been loaded
    // do not replace the stored ones.
    if (!st.FirstStart) {
        step([&] { m_viewSettings.Save(); });
        step([&] {
            if (!scopix::OpenProject().FileName.isEmpty())
                SaveOptions(scopix::OpenProject().FileName, ProjectOptions(), true);
        });
    }
    step([&] {
        // Written while the project name is still there, and just for a project whose opening was
        // completed.
        if (m_projectOpen)
            m_subs.Journal(QStringLiteral("Tarnis_Start_Stop"),
                           QStringLiteral("Scopix: Программа закрыта (проект ") +
                               Quoted(scopix::OpenProject().Name) + QLatin1Char(')'),
                           scopix::OpenProject().UserName);
    });
    // The steps above needed the file name, the name and this flag; from here on the window counts
    // as having no project.
    m_projectOpen = false;
    scopix::OpenProject().FileName.clear();
    scopix::OpenProject().Name.clear();
    UpdateCaption();
    setProperty("applicationTitle", QStringLiteral("ScopixOPC"));
    // Mirrors OpenProject, which starts monitoring in run mode and stops it in adjust mode.
    if (!scopix::OpenProject().AdjustMode)
        step([&] { m_subs.StopMonitoring(); });
    step([&] { m_subs.FreePassports(); });
    step([&] { m_subs.DoneHooks(); });

    setUpdatesEnabled(true);
    EndBusy();
    m_closing = false;
    OneSecondTimerTimer();
    m_actions->updateActions();
    // One message for all failed steps, shown when painting, cursor and flags are back to normal.
    // Two failures "a" and "b" appear as "a; b".
    if (!failures.isEmpty())
        ShowError(QStringLiteral("Ошибка при закрытии проекта: ") +
                  failures.join(QStringLiteral("; ")));
    return true;
}

// Loads the mnemos marked for automatic loading. Showing them can change the last loaded mnemo in
// the settings, so its ID is saved first and put back on success and on failure alike.
void TMainForm::LoadAutoLoadMnemos()
{
    TSettings &s = Settings();
    const QUuid start = s.LastLoadedMnemoID;
    try {
        const QList<TTreeNode *> nodes = m_tree.WholeNodes();
        // Starts at 1, leaving out the first node of the tree. Folders are passed over, and so is
        // a node whose mnemo is not in the list.
        for (int i = 1; i < nodes.size(); ++i) {
            const TTreeNode *n = nodes.at(i);
            if (!n->IsMnemo())
                continue;
            TMnemo *m = m_mnemos->FindByGUID(n->entry.ID);
            if (m && m->Header().AutoLoad)
                m->ShowMnemo(true);
        }
    } catch (...) {
        s.LastLoadedMnemoID = start;
        throw;
    }
    s.LastLoadedMnemoID = start;
}

void TMainForm::ShowStartMnemo()
{
    m_nav->ShowStartMnemo();
}

// Second half of the start-up: selects the project file, opens it, shows the window and marks the
// program as started. An opening that fails ends the process before the window is shown.
void TMainForm::StartTimerTimer()
{
    m_startTimer.stop();
    if (Settings().DockProjectTree)
        m_frame->DockProjectTree(true);
    TShellState &st = ShellState();
    QString file;
    try {
        const QStringList args = QCoreApplication::arguments();
        const QString param = args.size() > 1 ? args.at(1) : QString();
        // A valid file on the command line wins over the default. An invalid one is passed over
        // without a message as long as the default is good; if there is no default either, the
        // error text mentions both.
        if (!param.isEmpty() && CheckProjectFile(param) >= 0) {
            file = param;
        } else {
            const QString def = GetDefaultProject(m_registry);
            if (def.isEmpty())
                throw TShellError(
                    param.isEmpty()
                        ? QStringLiteral("Не задан проект по умолчанию")
                        : QStringLiteral("Не задан проект по умолчанию и в командной строке "
                                         "передан неверный файл проекта"));
            if (CheckProjectFile(def) < 0)
                throw TShellError(QStringLiteral("Неверный файл проекта по умолчанию - '") + def +
                                  QLatin1Char('\''));
            file = def;
        }
        if (!file.isEmpty())
            file = QFileInfo(file).absoluteFilePath();
        ChosenProjectState().projectFile = file;
    } catch (const std::exception &e) {
        LogAndShowError(Message(e));
        // No usable file is not the end: the error is shown, and OpenProject then runs with an
        // empty name, that is, without a project.
        file.clear();
        ChosenProjectState().projectFile.clear();
    }
    LoadRecentProjects(m_registry, m_recent);
    // Has to be in the project record before OpenProject, which loads the passports from it.
    scopix::OpenProject().PassportFolder = PassportFolderOf(file);
    ChosenProjectState().passportFolder = scopix::OpenProject().PassportFolder;
    if (!OpenProject(file)) {
        EndProcess(ExitProjectNotOpened);
        return;
    }
    show();
    WriteLog(QStringLiteral("Приложение запущено (проект '") + scopix::OpenProject().Name +
             QStringLiteral("' (") + scopix::OpenProject().FileName + QStringLiteral("))"));
    ShowStartMnemo();
    m_nav->StartAutoMnemoChange();
    // From now on closing a project saves its options and view settings.
    st.FirstStart = false;
    if (QWidget *splash = Process().splash)
        splash->deleteLater();
    // Done after show(), so the tree form does not appear ahead of the main window.
    if (m_treeForm)
        m_treeForm->setVisible(m_treeForm->ProjectTreeVisible());
    UpdateProjectTreeAction();
    BringToFront();
    // Set last. FormCloseQuery refuses to close until then, so the window cannot go away in the
    // middle of the start.
    st.AppStarted = true;
}

// Restores the chosen file and passport folder from the project still open, after a switch was
// given up. If none is open there is nothing to restore from, and the choice stays as it is.
void TMainForm::SetChosenBack()
{
    if (scopix::OpenProject().FileName.isEmpty())
        return;
    ChosenProjectState().projectFile = scopix::OpenProject().FileName;
    ChosenProjectState().passportFolder = PassportFolderOf(scopix::OpenProject().FileName);
    scopix::OpenProject().PassportFolder = ChosenProjectState().passportFolder;
}

void TMainForm::ProjectOpened()
{
    WriteLog(QStringLiteral("Приложение запущено (проект '") + scopix::OpenProject().Name +
             QStringLiteral("' (") + scopix::OpenProject().FileName + QStringLiteral("))"));
    ShowStartMnemo();
    m_nav->StartAutoMnemoChange();
}

void TMainForm::SwitchToProject(const QString &file)
{
    // The save question was cancelled or saving failed: the old project stays open, so the choice
    // has to point at it again.
    if (!CloseProject(true)) {
        SetChosenBack();
        return;
    }
    // Set between closing and opening, because OpenProject reads the folder when it loads the
    // passports.
    scopix::OpenProject().PassportFolder = ChosenProjectState().passportFolder =
        PassportFolderOf(file);
    if (OpenProject(file))
        ProjectOpened();
    else
        Ask(QStringLiteral("Внимание"), QStringLiteral("Не удалось открыть проект ") + file,
            QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
}

// The file leaves the recent list before it is checked, so an entry that turns out to be invalid
// is gone from the list. When a valid project is closed later, CloseProject puts it back.
void TMainForm::OpenProjectFile(const QString &file)
{
    ChosenProjectState().projectFile = file;
    RemoveRecent(m_recent, file);
    scopix::OpenProject().PassportFolder = ChosenProjectState().passportFolder =
        PassportFolderOf(file);
    if (QFileInfo(file).path().isEmpty() || file.isEmpty() || CheckProjectFile(file) < 0 ||
        file == scopix::OpenProject().FileName) {
        SetChosenBack();
        return;
    }
    SwitchToProject(file);
}

void TMainForm::ActionDefaultProjectExecute()
{
    const QString chosen = ChosenProjectState().projectFile;
    const auto answer = Ask(QStringLiteral("Подтвердите действие"),
                            QStringLiteral("Сделать текущий проект ") + Quoted(chosen) +
                                QStringLiteral("проектом по умолчанию ?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // The old default moves to the recent list and the new one leaves it. With default A and
    // recent B and C, choosing B makes B the default and leaves A and C in the list.
    const QString old = GetDefaultProject(m_registry);
    if (!old.isEmpty()) // no empty entry when there was no default
        m_recent.add(old);
    SetDefaultProject(m_registry, chosen);
    m_defaultProject->setEnabled(false);
    RemoveRecent(m_recent, chosen);
}

void TMainForm::ActionOpenPrjExecute()
{
    QString file;
    // If the callback is set it replaces the dialog, but its answer still has to be accepted by
    // the same check. A cancelled or rejected choice ends as an empty name.
    if (chooseProjectFile) {
        file = chooseProjectFile();
        if (!file.isEmpty() && !AcceptChosenProjectFile(m_registry, file, file))
            file.clear();
    } else if (!ChooseProjectFile(m_registry, this, file)) {
        file.clear();
    }
    if (file.isEmpty() || file == scopix::OpenProject().FileName)
        return;
    SwitchToProject(file);
}

// Asks and checks first, then closes the old project, writes the new files and opens them. Backing
// out at any question leaves the open project as it was.
void TMainForm::ActionCreatePrjExecute()
{
    QString file;
    if (chooseNewProjectFile) {
        // The callback replaces the dialog. With scripted messages enabled and no callback, no
        // dialog is shown and the empty name ends the action.
        file = chooseNewProjectFile();
    } else if (!MessageScript::enabled()) {
        const QString system = Quoted(QStringLiteral("ScopixOPC"));
        QFileDialog dialog(
            this,
            QStringLiteral("Создание нового проекта.  Выберите файл проекта системы ") + system,
            QString(),
            QStringLiteral("Файлы проектов системы ") + system + QStringLiteral(" (*.sop)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one: "plant" becomes "plant.sop".
        dialog.setDefaultSuffix(QStringLiteral("sop"));
        dialog.selectFile(QStringLiteral("ScopixOPC"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().constFirst();
    }
    if (file.isEmpty())
        return;
    file = QFileInfo(file).absoluteFilePath();
    // Nothing on disk changes before the switch is agreed (the save question).
    const QString refusal = CheckNewProjectFile(file);
    if (!refusal.isEmpty()) {
        HandleUncaughtException(refusal);
        return;
    }
    const QString name =
        InputBox(QStringLiteral("Введите название проекта"), QStringLiteral("Название проекта"),
                 QStringLiteral("Новый проект"));
    ChosenProjectState().projectFile = file;
    if (!CloseProject(true)) {
        SetChosenBack();
        return;
    }
    QString error;
    // The previous project is already closed here, so if the files cannot be created the program
    // goes on with none open.
    if (!CreateProjectFiles({file, name}, &error)) {
        HandleUncaughtException(error);
        return;
    }
    scopix::OpenProject().PassportFolder = ChosenProjectState().passportFolder =
        PassportFolderOf(file);
    // There is no message for a failure here, because OpenProject shows its own errors.
    if (OpenProject(file))
        ProjectOpened();
}

// Common wrapper for action handlers. It returns true in both cases, including when the handler
// was dropped or threw, so the result says nothing about success.
bool TMainForm::RunAction(const std::function<void()> &handler)
{
    if (m_opening)
        return true; // swallowed while a project opens
    try {
        handler();
    } catch (const std::exception &e) {
        HandleUncaughtException(Message(e));
    }
    return true;
}

// Puts the message into the journal and the log and shows it. The one exact clipboard text is
// dropped entirely; a message that merely contains it is still reported.
void TMainForm::HandleUncaughtException(const QString &message)
{
    if (message == QLatin1String("Cannot open clipboard"))
        return;
    m_subs.Journal(QStringLiteral("Tarnis_Debug"), message, scopix::OpenProject().UserName);
    LogAndShowError(message);
}

// Brings this window forward when another copy of the program signals it. Both parameters must
// carry the agreed value, and a repeat with the same time stamp is ignored, so one signal
// delivered twice acts once.
void TMainForm::HandleInstanceMessage(int wParam, int lParam, quint32 time)
{
    if (wParam != UniqueMessageParam || lParam != UniqueMessageParam ||
        time == m_lastInstanceMessageTime)
        return;
    m_lastInstanceMessageTime = time;
    if (isMinimized())
        showNormal();
    show();
    BringToFront();
}

void TMainForm::BringToFront()
{
    raise();
    activateWindow();
    // Without a window manager nothing keeps the floating tool bars above this
    // window; with one, activating may raise it again: they go last.
    for (QWidget *w : FloatingToolBarWindows())
        if (w->isVisible())
            w->raise();
}

// Goes through the reasons for staying open and returns true when none holds. The save question
// belongs here, which is why FormClose can close the project without asking.
bool TMainForm::FormCloseQuery()
{
    TShellState &st = ShellState();
    const bool reboot = st.RebootOnExit;
    // A requested reboot is withdrawn first and put back just before the successful return. Any
    // refusal on the way therefore cancels it, and a later ordinary exit does not restart the
    // machine.
    st.RebootOnExit = false;
    if (m_subs.PasspWriteInProgress() &&
        Ask(QStringLiteral(" Предупреждение"),
            QStringLiteral("Идёт процесс записи значения в паспорт.\n\rЗавершитиь работу "
                           "приложения?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return false;
    if (!st.AppStarted)
        return false;
    if (!AskSaveCurrentMnemo())
        return false;
    if (!m_subs.CheckRight(QStringLiteral("CloseApplication")))
        return false;
    if (Settings().CloseConfirm &&
        Ask(QStringLiteral("Подтвердите выход"),
            QStringLiteral("Вы действительно желаете выйти из програмы 'Scopix'?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Yes) != QMessageBox::Yes)
        return false;
    st.RebootOnExit = reboot;
    return true;
}

void TMainForm::FormClose()
{
    WriteLog(QStringLiteral("Завершение работы..."));
    m_frame->FormClose();
    CloseProject(false);
    // Closing has just added the open project to the recent list. If that is the default one it is
    // taken out again before the list is saved.
    RemoveRecent(m_recent, GetDefaultProject(m_registry));
    SaveRecentProjects(m_registry, m_recent);
    // Comes last, after the project is closed and the lists are stored.
    if (ShellState().RebootOnExit)
        SystemServices().RebootSystem(); // failures are not reported
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_frame->FormShow();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // While a project opens the request is refused without asking anything; the user has to close
    // the window again later.
    if (m_opening || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // The tool windows go with the main window, and so does the program.
    if (m_treeForm)
        m_treeForm->hide();
    // exit() just tells the event loop to stop, so this handler still returns normally. With the
    // flag off, closing the window leaves the program running.
    if (endsProgramOnClose)
        QCoreApplication::exit(ExitNormal);
}

} // namespace scopix
