/*
 * Builds the centre of the main window and its tool bars, and keeps them, their actions and the
 * full-screen state in step with the project's options. The constructor makes the bars and
 * restores the window placement; CreateActions() must follow, as it registers the commands and
 * fills the bars. A visibility command flips its option, shows or hides the part and then copies
 * the option back to the check mark and hint. ApplyProjectOptions() brings everything in line when
 * a project opens. FormShow() reads the stored docking once, and FormClose() writes it back.
 */
#include "frame.h"

#include "actiontable.h"
#include "framerules.h"
#include "mainform.h"
#include "projectoptions.h"
#include "projecttreeform.h"
#include "settings.h"
#include "toolbarbuttons.h"
#include "toolbars.h"
#include "transparency.h"
#include "windowplacement.h"
#include "zoomactions.h"

#include <QAction>
#include <QActionEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMovie>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace scopix {

namespace {

struct TBarSpec
{
    // The key by which ToolBar() finds the bar again, so the names used elsewhere must match it
    // exactly.
    const char *Name;
    const char *Caption;
};

// Created in this order: the first start shows them in one row so.
constexpr TBarSpec Bars[] = {
    {"MainMenuToolBar", "Основное меню"},
    {"MainToolBar", "Панель управления"},
    {"AdjustToolBar", "Панель настройки"},
    {"MagnifierToolBar", "Масштабирование"},
    {"PlaybackToolBar", "Панель просмотра истории"},
};

// The visibility actions that toggle a project option and show a tool bar.
struct TBarToggle
{
    const char *Action;
    const char *Bar;
    // A pointer to member lets the same code read and flip whichever option the row names, as
    // o.*(t.Option).
    bool TProjectOptions::*Option;
};

// The status bar and the playback bar have no row: their actions are handled by name where they
// need it.
constexpr TBarToggle Toggles[] = {
    {"MainToolBarAction", "MainToolBar", &TProjectOptions::MainToolBarVisible},
    {"AdjustToolBarAction", "AdjustToolBar", &TProjectOptions::AdjustToolBarVisible},
    {"MainMenuToolBarAction", "MainMenuToolBar", &TProjectOptions::MainMenuToolBarVisible},
    {"MagnifierToolBarAction", "MagnifierToolBar", &TProjectOptions::MagnifierToolBarVisible},
};

// Null is a normal answer here: StatusBarAction, ProjectTreeAction and PlaybackToolbarAction have
// no row, and the callers then compare names themselves.
const TBarToggle *ToggleOf(const QString &action)
{
    for (const TBarToggle &t : Toggles)
        if (action == QLatin1String(t.Action))
            return &t;
    return nullptr;
}

constexpr int MainMenuButtonWidth = 96;

} // namespace

// The form is the QObject parent, so the frame is destroyed with it at the latest. The registry is
// kept by reference for later saves and must outlive the frame.
TMainFrame::TMainFrame(TMainForm &form, Registry &registry, QScrollArea *scrollBox)
    : QObject(&form), m_form(form), m_registry(registry)
{
    m_bkPanel = new QWidget(&form);
    m_bkPanel->setObjectName(QStringLiteral("BkPanel"));
    auto *layout = new QHBoxLayout(m_bkPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the scroll box all the width that the right panel does not take.
    layout->addWidget(scrollBox, 1);
    m_rightPanel = new QWidget(m_bkPanel);
    m_rightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto *right = new QHBoxLayout(m_rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    m_rightPanel->hide();
    layout->addWidget(m_rightPanel);
    // TMainForm::CreateFrame() later takes this panel out again and places it above the bottom
    // dock site.
    form.setCentralWidget(m_bkPanel);
    form.setMinimumSize(600, 200);
    // No tool-bar menu of Qt's own: the bars follow the project's options.
    form.setContextMenuPolicy(Qt::NoContextMenu);

    m_docking = new TToolBarDocking(form);
    // The settings are read inside the callback, so a floating window gets the transparency in
    // force when it is made. The clamp comes before the narrowing cast: 300 becomes 255, where the
    // cast alone would give 44.
    m_docking->onFormCreated = [](TQZToolDockForm *f) {
        const TSettings &s = Settings();
        ApplyWindowTransparency(f, s.AlphaBlend,
                                static_cast<std::uint8_t>(std::clamp(s.AlphaBlendValue, 0, 255)));
    };
    for (const TBarSpec &b : Bars) {
        QToolBar *bar =
            form.Actions().ToolBar(QString::fromLatin1(b.Name), QString::fromUtf8(b.Caption));
        bar->setWindowTitle(QString::fromUtf8(b.Caption));
        m_docking->Add(bar);
    }
    // The main menu is reached through its tool bar only.
    form.menuBar()->hide();
    // Installed before the actions exist; eventFilter() ignores menu changes until CreateActions()
    // has set m_buttons.
    form.menuBar()->installEventFilter(this);
    RestoreWindowPlacement(registry, form);
}

TMainFrame::~TMainFrame() = default;

QToolBar *TMainFrame::ToolBar(const QString &name) const
{
    return m_docking->Bar(name);
}

QList<TQZToolDockForm *> TMainFrame::FloatingToolBarForms() const
{
    return m_docking->FloatingForms();
}

void TMainFrame::CreateActions()
{
    TActionTable &t = m_form.Actions();
    // The table gets an empty handler because the click is connected separately below: the check
    // mark must be refreshed after RunAction() returns, whether or not it ran the command. The
    // lambdas copy the name, since they outlive this call.
    const auto toggle = [&](const char *name, const char *caption, Qt::Key key) {
        const QString n = QString::fromLatin1(name);
        QAction *a = t.Add({n,
                            QString::fromUtf8(caption),
                            {QKeySequence(key)},
                            VisibilityHint(n, true),
                            true,
                            true},
                           {});
        // Matches the hint made for a shown part. setChecked() does not emit triggered, so no
        // command runs.
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, n] {
            m_form.RunAction([this, n] { VisibilityActionExecute(n); });
            // Qt has flipped the check already; it follows the state, also
            // when the action was swallowed.
            UpdateVisibilityAction(n);
        });
        return a;
    };
    toggle("MainToolBarAction", "Панель управления", Qt::Key_F9);
    QAction *adjust = toggle("AdjustToolBarAction", "Панель настройки", Qt::Key_F5);
    adjust->setEnabled(false);
    adjust->setVisible(false);
    toggle("MainMenuToolBarAction", "Основное меню", Qt::Key_F8);
    toggle("MagnifierToolBarAction", "Панель масштабирования", Qt::Key_F10);
    toggle("StatusBarAction", "Строка состояния", Qt::Key_F7);
    QAction *playback = toggle("PlaybackToolbarAction", "Панель просмотра истории", Qt::Key_F2);
    playback->setEnabled(false);
    playback->setVisible(false);

    const TScreenModeTexts normal = ScreenModeTexts(false);
    // Kept in a member because updateScreenModeAction() rewrites its caption and hint when the
    // mode changes.
    m_screenMode = t.Add({QStringLiteral("ChangeScreenModeAction"),
                          normal.Caption,
                          {QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return)},
                          normal.Hint},
                         [this] { ChangeScreenModeActionExecute(); });

    // Playback stays disabled in every project: its commands have no effect.
    const auto none = [] {};
    t.Add({QStringLiteral("PlaybackModeAction"),
           QStringLiteral("Режим просмотра истории"),
           {},
           QStringLiteral("Перейти в режим просмотра истории"),
           false},
          none);
    t.Add({QStringLiteral("PlaybackBAction"), QStringLiteral("PlaybackBAction"), {}, {}, false},
          none);
    t.Add({QStringLiteral("PlaybackFAction"), QStringLiteral("PlaybackFAction"), {}, {}, false},
          none);

    // Once this is set, eventFilter() starts to follow the menu bar. Entries added earlier were
    // not mirrored, hence the direct mirrorMainMenu() call at the end.
    m_buttons = new TToolBarButtons(t);
    ToolBar(QStringLiteral("MagnifierToolBar"))->addWidget(m_form.Zoom().CurrentScaleLabel());
    createPlaybackToolBar();
    mirrorMainMenu();
}

void TMainFrame::createPlaybackToolBar()
{
    QToolBar *bar = ToolBar(QStringLiteral("PlaybackToolBar"));
    auto *date = new QDateEdit(QDate::currentDate(), bar);
    date->setObjectName(QStringLiteral("PlaybackDatePicker"));
    date->setEnabled(false);
    bar->addWidget(date);
    auto *time = new QTimeEdit(QTime::currentTime(), bar);
    time->setObjectName(QStringLiteral("PlaybackTimePicker"));
    time->setEnabled(false);
    bar->addWidget(time);
    auto *animation = new QLabel(bar);
    animation->setObjectName(QStringLiteral("PlaybackAnimation"));
    // The argument is only the parent, so the label owns the movie; it has no source and shows no
    // picture.
    animation->setMovie(new QMovie(animation));
    bar->addWidget(animation);
}

// Puts the menu bar's own QAction objects on the tool bar instead of copies, so their texts,
// enabled states and menus stay the same in both places. It can run any number of times: clear()
// takes the old entries off the bar without deleting the actions.
void TMainFrame::mirrorMainMenu()
{
    QToolBar *bar = ToolBar(QStringLiteral("MainMenuToolBar"));
    bar->clear();
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : m_form.menuBar()->actions()) {
        bar->addAction(a);
        // An entry whose widget is not a tool button, such as a separator, fails the cast and
        // keeps its looks.
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
            // A click anywhere on the button opens the entry's menu.
            button->setPopupMode(QToolButton::InstantPopup);
            button->setFixedWidth(MainMenuButtonWidth);
        }
    }
}

// Only watches: the event goes on to the base class, so the menu bar still handles it.
bool TMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The main menu's entries come and go (extension packages): its tool bar follows.
    if (watched == m_form.menuBar() && m_buttons &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved))
        mirrorMainMenu();
    return QObject::eventFilter(watched, event);
}

// Works from the option and not from the action's check mark, which Qt has already flipped. The
// caller refreshes the mark and hint afterwards with UpdateVisibilityAction().
void TMainFrame::VisibilityActionExecute(const QString &name)
{
    TProjectOptions &o = ProjectOptions();
    if (const TBarToggle *t = ToggleOf(name)) {
        o.*(t->Option) = !(o.*(t->Option));
        const bool adjustBar = name == QLatin1String("AdjustToolBarAction");
        QToolBar *bar = ToolBar(QString::fromLatin1(t->Bar));
        // The adjust bar also needs adjust mode. With the option going from false to true outside
        // that mode, true && false keeps the bar hidden, but the option stays on for later.
        bar->setVisible(o.*(t->Option) && (!adjustBar || m_form.AdjustMode()));
        if (name == QLatin1String("MainMenuToolBarAction") && o.MainMenuToolBarVisible)
            bar->adjustSize(); // wraps its buttons to the window again
    } else if (name == QLatin1String("StatusBarAction")) {
        o.StatusBarVisible = !o.StatusBarVisible;
        m_form.SetStatusBarVisible(o.StatusBarVisible);
    }
    // The playback action only toggles its check mark.
}

// Safe to call from a triggered handler: setChecked() does not emit triggered, so the command does
// not run again. An action that is not registered is skipped.
void TMainFrame::UpdateVisibilityAction(const QString &name)
{
    QAction *a = m_form.Actions().Find(name);
    if (!a)
        return;
    const TProjectOptions &o = ProjectOptions();
    bool shown = a->isChecked();
    if (const TBarToggle *t = ToggleOf(name))
        shown = o.*(t->Option);
    else if (name == QLatin1String("StatusBarAction"))
        shown = o.StatusBarVisible;
    else if (name == QLatin1String("ProjectTreeAction"))
        return m_form.UpdateProjectTreeAction();
    else
        return; // the playback action keeps its hint
    a->setChecked(shown);
    SetHint(a, VisibilityHint(name, shown));
}

// Comparing the window state before the switch matters: setFullScreen(false, ...) also restores
// the saved placement, so calling it for a window already in normal mode would throw away its
// present position.
void TMainFrame::ApplyProjectOptions()
{
    const TProjectOptions &o = ProjectOptions();
    showBarsByOptions();
    m_form.SetStatusBarVisible(o.StatusBarVisible);
    // The status bar has no row in Toggles, so showBarsByOptions() does not refresh its action.
    UpdateVisibilityAction(QStringLiteral("StatusBarAction"));
    // The window follows the project's option; entering saves no placement.
    if (o.FullScreen != m_form.windowState().testFlag(Qt::WindowFullScreen))
        setFullScreen(o.FullScreen, false);
    updateScreenModeAction();
}

void TMainFrame::showBarsByOptions()
{
    const TProjectOptions &o = ProjectOptions();
    for (const TBarToggle &t : Toggles) {
        // The adjust bar is the mode's (ApplyFrameRules).
        if (t.Option != &TProjectOptions::AdjustToolBarVisible)
            ToolBar(QString::fromLatin1(t.Bar))->setVisible(o.*(t.Option));
        UpdateVisibilityAction(QString::fromLatin1(t.Action));
    }
    QToolBar *playback = ToolBar(QStringLiteral("PlaybackToolBar"));
    // The bar needs both conditions, while the check mark below shows the visibility option alone.
    playback->setVisible(o.PlaybackToolBarVisible && !o.DisablePlayback);
    if (QAction *a = m_form.Actions().Find(QStringLiteral("PlaybackToolbarAction"))) {
        a->setChecked(o.PlaybackToolBarVisible);
        a->setEnabled(!o.DisablePlayback);
        a->setVisible(!o.DisablePlayback);
    }
}

// The order counts: the stored docking is read first, the options then override the visibility it
// brought, the frame rules settle the adjust bar, and the bottom dock is arranged last. Later
// shows return at once, so bars moved since then stay where they are.
void TMainFrame::FormShow()
{
    if (m_placementRead)
        return;
    m_placementRead = true;
    m_docking->ReadPlacement(m_registry);
    // Here the project's options came first: they show the bars again.
    showBarsByOptions();
    m_form.ApplyFrameRules();
    m_form.ArrangeBottomDock();
}

void TMainFrame::FormClose()
{
    // The full-screen geometry must not replace the stored normal placement, which setFullScreen()
    // restores on the way back.
    if (!ProjectOptions().FullScreen)
        SaveWindowPlacement(m_registry, m_form);
    m_docking->WritePlacement(m_registry);
}

bool TMainFrame::FullScreen() const
{
    // Answers from the option, not from the window state; the command flips the option before the
    // window changes.
    return ProjectOptions().FullScreen;
}

// Does nothing without the right to change the mode. A docked project tree is taken out of the
// right panel for the switch and docked again afterwards; a floating or absent tree is left alone.
void TMainFrame::ChangeScreenModeActionExecute()
{
    if (!m_form.CheckRight(QStringLiteral("ScrMode")))
        return;
    TProjectOptions &o = ProjectOptions();
    TProjectTreeForm *tree = m_form.TreeForm();
    const bool docked = tree && tree->Docked();
    if (docked)
        DockProjectTree(false);
    o.FullScreen = !o.FullScreen;
    setFullScreen(o.FullScreen, true);
    updateScreenModeAction();
    // Triggers the action instead of showing the bar directly, so that the option, check mark and
    // hint change along with it.
    if (!o.FullScreen && o.ShowMainMenuInNormalMode &&
        ToolBar(QStringLiteral("MainMenuToolBar"))->isHidden())
        m_form.Actions()[QStringLiteral("MainMenuToolBarAction")].trigger();
    if (docked)
        DockProjectTree(true);
    // Updates the clock and dock panels now instead of at the next tick.
    m_form.OneSecondTimerTimer();
}

// savePlacement counts only when entering full screen, and the save must come before the state
// changes, or the full-screen size would be stored.
void TMainFrame::setFullScreen(bool on, bool savePlacement)
{
    if (on) {
        if (savePlacement)
            SaveWindowPlacement(m_registry, m_form);
        // showFullScreen() would also make a hidden window appear; setting the state flag only
        // prepares it for its next show.
        if (m_form.isVisible())
            m_form.showFullScreen();
        else
            m_form.setWindowState(m_form.windowState() | Qt::WindowFullScreen);
        return;
    }
    if (m_form.isVisible())
        m_form.showNormal();
    else
        m_form.setWindowState(m_form.windowState() & ~Qt::WindowFullScreen);
    // Comes after the return to normal mode, so that the placement applies to a normal window.
    RestoreWindowPlacement(m_registry, m_form);
}

void TMainFrame::updateScreenModeAction()
{
    // Null until CreateActions() has run.
    if (!m_screenMode)
        return;
    const TScreenModeTexts t = ScreenModeTexts(ProjectOptions().FullScreen);
    m_screenMode->setText(t.Caption);
    SetHint(m_screenMode, t.Hint);
}

// Without a project tree form this does nothing.
void TMainFrame::DockProjectTree(bool docked)
{
    if (TProjectTreeForm *tree = m_form.TreeForm())
        tree->Dock(docked, m_rightPanel, &m_form);
}

void TMainFrame::ShowRightPanel(bool treeShown)
{
    // A fixed width of 0 gives the space to the scroll box; the panel's own visible flag is not
    // touched here.
    m_rightPanel->setFixedWidth(treeShown ? Settings().DockProjectTreeWidth : 0);
}

} // namespace scopix
