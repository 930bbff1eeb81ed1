/*
 * Tests the main window's frame on three levels: plain functions over rectangles, hints and show
 * commands, then a TToolBarDocking on a bare window, then a whole TMainForm with stubbed
 * subsystems. Placement travels through a Registry, and several tests open a second one on the
 * same file to see what was stored. FrameTest calls BeforeCreate just before it builds the form,
 * so derived fixtures put their registry values, settings and event filters in place there and
 * watch them act during the start. Project options are process-wide and are therefore reset before
 * each form.
 */
#include "actiontable.h"
#include "frame.h"
#include "framerules.h"
#include "freshshell.h"
#include "mainform.h"
#include "projectoptions.h"
#include "projecttreeform.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "subsystems.h"
#include "testsupport.h"
#include "toolbarbuttons.h"
#include "toolbarplacement.h"
#include "toolbars.h"
#include "windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

// The frame of the main window: tool bars and their placement, the
// visibility commands, full screen and the window placement.

using namespace scopix;

namespace {

QString Str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ToolBarPlacement, BoundsRectIsFourLittleEndianIntegers)
{
    const QRect r(-50, -20, 200, 50); // Left -50, Top -20, Right 150, Bottom 30
    const QByteArray bytes = EncodeBoundsRect(r);
    // Each edge takes four bytes, lowest first: -50 is ffffffce and is stored as ceffffff, 150 is
    // stored as 96000000. Right and bottom are left plus width and top plus height, here -50 + 200
    // = 150, whereas QRect::right() would give 149.
    EXPECT_EQ(bytes.toHex(), QByteArray("ceffffffecffffff960000001e000000"));
    EXPECT_EQ(DecodeBoundsRect(bytes), r);
    // Four edges of four bytes make 16, and the lengths on either side of it are refused too: a
    // record that is too long is as invalid as one cut short.
    for (const int size : {0, 12, 15, 17})
        EXPECT_FALSE(DecodeBoundsRect(QByteArray(size, '\0')).has_value()) << size;
    // Each coordinate is raised to 0 on its own, so (30, -5) becomes (30, 0) and a point with no
    // negative part is unchanged.
    EXPECT_EQ(FloatingOrigin(r), QPoint(0, 0));
    EXPECT_EQ(FloatingOrigin(QRect(30, -5, 10, 10)), QPoint(30, 0));
    EXPECT_EQ(FloatingOrigin(QRect(30, 40, 10, 10)), QPoint(30, 40));
}

TEST(ToolBarPlacement, DockedRowsByTopThenLeft)
{
    const QList<TDockedBar> bars{{"c", QRect(300, 30, 50, 26)},
                                 {"a", QRect(120, 0, 50, 26)},
                                 {"b", QRect(0, 0, 100, 26)},
                                 {"d", QRect(0, 30, 50, 26)},
                                 {"e", QRect(0, 60, 50, 26)}};
    // Tops 0, 30 and 60 give three rows. Inside a row the left edge decides, so b at 0 comes
    // before a at 120 although the input lists a first.
    EXPECT_EQ(DockedRows(bars), (QList<QStringList>{{"b", "a"}, {"d", "c"}, {"e"}}));
    EXPECT_TRUE(DockedRows({}).isEmpty());
}

TEST(FrameRules, HintsOfTheVisibilityActionsInBothStates)
{
    struct Case
    {
        const char *action, *shown, *hidden;
    };
    const Case cases[] = {
        {"MainToolBarAction", "Панель управления|Скрыть панель управления",
         "Панель управления|Показать панель управления"},
        {"AdjustToolBarAction", "Панель настройки|Скрыть панель настройки",
         "Панель настройки|Показать панель настройки"},
        {"MainMenuToolBarAction", "Основное меню|Скрыть основное меню",
         "Основное меню|Показать основное меню"},
        {"MagnifierToolBarAction", "Панель масштабирования|Скрыть панель масштабирования",
         "Панель масштабирования|Показать панель масштабирования"},
        {"StatusBarAction", "Cтрока состояния|Скрыть строку состояния",
         "Cтрока состояния|Показать строку состояния"},
        {"ProjectTreeAction", "Дерево проекта|Скрыть дерево проекта",
         "Дерево проекта|Показать дерево проекта"},
        {"PlaybackToolbarAction", "Панель просмотра истории|Скрыть панель просмотра истории",
         "Панель просмотра истории|Показать панель просмотра истории"},
    };
    // A visibility action added without its texts in this table fails here, before the loop can
    // pass over it unnoticed.
    ASSERT_EQ(VisibilityActionNames().size(), std::size(cases));
    for (const Case &c : cases) {
        EXPECT_EQ(VisibilityHint(c.action, true), Str(c.shown)) << c.action;
        EXPECT_EQ(VisibilityHint(c.action, false), Str(c.hidden)) << c.action;
    }
    // The status-bar pair begins with the Latin letter, one byte in UTF-8.
    for (const bool shown : {true, false}) {
        const QByteArray bytes = VisibilityHint("StatusBarAction", shown).toUtf8();
        // The two letters look alike on screen, so the check goes by bytes. The Cyrillic letter
        // that follows takes two bytes in UTF-8, which is why mid(1, 2) picks exactly one letter.
        EXPECT_EQ(bytes.at(0), 'C');
        EXPECT_EQ(bytes.mid(1, 2), Str("т").toUtf8());
    }
    // An action that is not a visibility action has an empty hint.
    EXPECT_TRUE(VisibilityHint("ExitAction", true).isEmpty());
}

TEST(FrameRules, ScreenModeTextsAndTheStoredShowCommand)
{
    EXPECT_EQ(ScreenModeTexts(false).Caption, Str("На весь экран"));
    EXPECT_EQ(ScreenModeTexts(false).Hint, Str("На весь экран|Перейти в полноэкранный режим"));
    EXPECT_EQ(ScreenModeTexts(true).Caption, Str("Нормальный режим"));
    EXPECT_EQ(ScreenModeTexts(true).Hint, Str("Нормальный режим|Перейти в нормальный режим"));
    EXPECT_EQ(StoredShowCmd(Qt::WindowNoState), 1);
    EXPECT_EQ(StoredShowCmd(Qt::WindowMaximized), 3);
    // A minimised window is stored as a normal one, so that the next start does not open it
    // minimised. If it was maximised before that, the maximised flag wins and 3 is stored.
    EXPECT_EQ(StoredShowCmd(Qt::WindowMinimized), 1);
    EXPECT_EQ(StoredShowCmd(Qt::WindowMinimized | Qt::WindowMaximized), 3);
}

// A window with the five bars under their names, over the test's registry.
struct Docking : ::testing::Test
{
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QMainWindow> window;
    // Not deleted by the fixture. Make() replaces it along with the window, so bars and floating
    // forms fetched earlier must be fetched again afterwards.
    TToolBarDocking *docking = nullptr;

    void SetUp() override
    {
        // Removed before the Registry is opened, otherwise placements stored by an earlier test
        // would be read back here.
        QFile::remove(qEnvironmentVariable("SCOPIX_REGISTRY"));
        registry = std::make_unique<Registry>();
        Make();
    }
    // A second call plays the next program start: new window, new bars and new docking over the
    // same registry.
    void Make()
    {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(800, 500);
        docking = new TToolBarDocking(*window);
        for (const QString &name : ToolBarNames()) {
            auto *bar = new QToolBar(name, window.get());
            bar->setObjectName(name);
            bar->addAction(name);
            docking->Add(bar);
        }
        window->show();
    }
    QToolBar *Bar(const char *name) { return docking->Bar(QString::fromLatin1(name)); }
    void Store(const char *name, bool floating, const QRect &r)
    {
        // A fatal assertion leaves only this helper; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(WriteToolBarPlacement(*registry, name, {floating, r}));
    }
};

TEST_F(Docking, FloatingAndDockedRowsGoRoundTheRegistry)
{
    QToolBar *main = Bar("MainToolBar");
    QToolBar *menu = Bar("MainMenuToolBar");
    QToolBar *zoom = Bar("MagnifierToolBar");
    for (QToolBar *b : {main, menu, zoom})
        b->show();
    // Puts the magnifier on a second row, so that there are two docked rows to save.
    window->insertToolBarBreak(zoom);
    docking->Float(main, QRect(100, 120, 10, 10));
    // Lets the layout settle; the positions and frames read below would otherwise be out of date.
    QCoreApplication::processEvents();
    ASSERT_TRUE(docking->IsFloating(main));
    EXPECT_EQ(docking->FloatingForms(), QList<TQZToolDockForm *>{docking->FloatingForm(main)});
    // The requested rectangle is a mere 10 by 10, so the test takes the actual frame from the
    // window and compares the stored bounds with that.
    const QRect floated = docking->FloatingForm(main)->frameGeometry();
    EXPECT_EQ(floated.topLeft(), QPoint(100, 120));
    EXPECT_GT(zoom->y(), menu->y()); // two rows
    docking->WritePlacement(*registry);

    // Read through a separate object on the same file, so the check does not lean on the one that
    // wrote it.
    Registry fresh(registry->filePath());
    EXPECT_EQ(ReadToolBarPlacement(fresh, "MainToolBar")->Bounds, floated);
    EXPECT_TRUE(ReadToolBarPlacement(fresh, "MainToolBar")->Floating);
    EXPECT_FALSE(ReadToolBarPlacement(fresh, "MagnifierToolBar")->Floating);
    EXPECT_EQ(ReadToolBarPlacement(fresh, "MagnifierToolBar")->Bounds, zoom->geometry());

    // Next start: the rows in stored order (the magnifier first this time).
    Store("MagnifierToolBar", false, QRect(0, 0, 80, 26));
    // The magnifier now has top 0 and the menu top 30, the reverse of what was just saved. The
    // order found after the restart can therefore come only from the stored rectangles.
    Store("MainMenuToolBar", false, QRect(0, 30, 80, 26));
    Make();
    docking->ReadPlacement(*registry);
    main = Bar("MainToolBar");
    ASSERT_TRUE(docking->IsFloating(main));
    EXPECT_TRUE(main->isHidden()); // the project's options show it
    EXPECT_EQ(docking->FloatingForm(main)->pos(), floated.topLeft());
    for (const char *name : {"MainMenuToolBar", "MagnifierToolBar"})
        Bar(name)->show();
    // The rows get their final positions when the events are processed, after the bars have been
    // shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(docking->IsFloating(Bar("MagnifierToolBar")));
    EXPECT_LT(Bar("MagnifierToolBar")->y(), Bar("MainMenuToolBar")->y());
    // The row change is restored as a tool-bar break in front of the first bar of the second row.
    EXPECT_TRUE(window->toolBarBreak(Bar("MainMenuToolBar")));
    // Shown again, the floating bar's window comes with it.
    main->show();
    EXPECT_TRUE(docking->FloatingForm(main)->isVisible());
    main->hide();
    EXPECT_FALSE(docking->FloatingForm(main)->isVisible());
}

TEST_F(Docking, StoredFloatingRectanglesComeBackOnTheScreen)
{
    // The stored rectangles are built from the real screen size, so they lie outside it on any
    // display.
    const QRect screen = window->screen()->availableGeometry();
    struct Case
    {
        const char *bar;
        QRect stored;
    };
    // One rectangle hangs over the left and top edges, one lies 300 beyond the right edge and one
    // 300 below the bottom.
    const Case cases[] = {
        {"MainToolBar", QRect(-50, -20, 200, 50)},
        {"MainMenuToolBar", QRect(screen.right() + 300, 10, 200, 50)},
        {"MagnifierToolBar", QRect(10, screen.bottom() + 300, 200, 50)},
    };
    for (const Case &c : cases)
        Store(c.bar, true, c.stored);
    docking->ReadPlacement(*registry);
    for (const Case &c : cases) {
        const TQZToolDockForm *form = docking->FloatingForm(Bar(c.bar));
        ASSERT_TRUE(form) << c.bar;
        // The whole frame has to be on the screen; a visible corner is not enough.
        EXPECT_TRUE(screen.contains(form->frameGeometry())) << c.bar;
    }
    EXPECT_EQ(docking->FloatingForm(Bar("MainToolBar"))->pos(), QPoint(0, 0));
}

TEST_F(Docking, AFailedReadSkipsThatToolBarOnly)
{
    Store("MainToolBar", true, QRect(40, 50, 100, 30));
    // All three bars are stored as floating, so a bar found docked afterwards shows that its
    // record was refused.
    Store("MagnifierToolBar", true, QRect(60, 70, 100, 30));
    Store("AdjustToolBar", true, QRect(80, 90, 100, 30));
    RegKey bad = registry->openKey(ToolBarKey("MagnifierToolBar"), RegOpen::ReadWrite);
    // Twelve bytes hold three edges of the four, and the rectangle cannot be decoded.
    bad.writeBinary("BoundsRect", QByteArray(12, '\0'));
    RegKey wrongType = registry->openKey(ToolBarKey("AdjustToolBar"), RegOpen::ReadWrite);
    // The value exists but is text. The reader does not convert it to a flag and treats the read
    // as failed.
    wrongType.writeString("Floating", "1");
    docking->ReadPlacement(*registry);
    EXPECT_TRUE(docking->IsFloating(Bar("MainToolBar")));
    EXPECT_FALSE(docking->IsFloating(Bar("MagnifierToolBar")));
    EXPECT_FALSE(docking->IsFloating(Bar("AdjustToolBar")));
}

TEST_F(Docking, FloatingWindowRefusesToCloseAndDocksWhenDroppedOnTheBar)
{
    QToolBar *main = Bar("MainToolBar");
    main->show();
    docking->Float(main, QRect(300, 300, 10, 10));
    TQZToolDockForm *form = docking->FloatingForm(main);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Having no close button is not enough, since close() can still be called from code or by the
    // system. The window turns the request down and stays visible.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());

    // In a window 800 by 500 this point is well below the bars. A drop there leaves the bar
    // floating.
    form->onDropped(window->mapToGlobal(QPoint(400, 400))); // over the mnemo view
    EXPECT_TRUE(docking->IsFloating(main));
    // ControlBarRect() is in global coordinates like the point above, so its centre is passed
    // without mapping.
    form->onDropped(docking->ControlBarRect().center());
    EXPECT_FALSE(docking->IsFloating(main));
    EXPECT_EQ(window->toolBarArea(main), Qt::TopToolBarArea);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(docking->FloatingForms().isEmpty());
}

// The program's main window without a project, its rights granted or not.
struct Rights : TNullProjectSubsystems
{
    // One switch answers for every right. It is read at each call, so a test can change it while
    // the form is alive.
    bool granted = true;
    bool CheckRight(const QString &) override { return granted; }
};

struct FrameTest : ::testing::Test
{
    std::unique_ptr<Registry> registry;
    // The form works with references to the registry and to this object, so both are declared
    // ahead of it and outlive it.
    Rights subs;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        test::FreshShell();
        ProjectOptions() = TProjectOptions();
        registry = std::make_unique<Registry>();
        // The registry already exists here and the form does not, which is the moment for a
        // derived fixture to prepare what the start will read.
        BeforeCreate();
        form = std::make_unique<TMainForm>(*registry, subs);
        // The start goes on after the constructor returns, and a test that began earlier would see
        // a half-started window.
        ASSERT_TRUE(test::WaitForStart());
        // Drops whatever the start left in the message script, so that a test begins with an empty
        // one.
        MessageScript::clear();
    }
    virtual void BeforeCreate() {}
    // The members of a derived fixture are destroyed before those of this class. Dropping the form
    // here lets it go while a derived fixture's event filter still exists.
    void TearDown() override { form.reset(); }
    TMainFrame &Frame() { return form->Frame(); }
    QAction &Action(const char *name) { return form->Actions()[QString::fromLatin1(name)]; }
    // Opens the file anew on each call, so the answer is what the form has stored by then.
    RegRead<quint32> StoredShowCmd()
    {
        return Registry(registry->filePath()).openKey(MainWindowKey()).readInteger("ShowCmd");
    }
};

TEST_F(FrameTest, BarsCaptionsAndTheirButtons)
{
    const QPair<const char *, const char *> bars[] = {
        {"MainToolBar", "Панель управления"},
        {"AdjustToolBar", "Панель настройки"},
        {"MainMenuToolBar", "Основное меню"},
        {"MagnifierToolBar", "Масштабирование"},
        {"PlaybackToolBar", "Панель просмотра истории"},
    };
    for (const auto &[name, caption] : bars) {
        QToolBar *bar = Frame().ToolBar(name);
        ASSERT_TRUE(bar) << name;
        EXPECT_EQ(bar->windowTitle(), Str(caption));
        EXPECT_EQ(form->toolBarArea(bar), Qt::TopToolBarArea);
    }
    EXPECT_EQ(form->minimumSize(), QSize(600, 200));
    // Turns a bar into a list of names: a separator becomes a bar character, a button with a menu
    // gives the menu's object name, and any other gives the action's own.
    const auto names = [&](const char *bar) {
        QStringList r;
        for (const QAction *a : Frame().ToolBar(bar)->actions())
            r << (a->isSeparator() ? QStringLiteral("|")
                  : a->menu()      ? a->menu()->objectName()
                                   : a->objectName());
        return r;
    };
    EXPECT_EQ(
        names("MainToolBar"),
        QStringList({"PrevMnemoAction", "NextMnemoAction", "BackMnemoAction", "ForwardMnemoAction",
                     "|", "ProjectTreeAction", "ChangeScreenModeAction", "AdjustModeAction", "|"}));
    // Only the beginning is compared, so buttons further along may change without breaking this
    // test.
    EXPECT_EQ(names("AdjustToolBar").mid(0, 6),
              QStringList({"SaveAction", "|", "UndoAction", "|", "AlignAction", "|"}));
    EXPECT_FALSE(names("AdjustToolBar").contains("BringToFrontAction"));
    EXPECT_EQ(names("MagnifierToolBar").mid(0, 5),
              QStringList({"ScaleIncAction", "ScaleDecAction", "Scale100Action",
                           "ScaleBestFitAction", "|"}));
    // The main menu as buttons, one per menu.
    EXPECT_TRUE(names("MainMenuToolBar").contains("FileItem"));
    EXPECT_FALSE(form->menuBar()->isVisible());

    // An action registered later takes its place on its bar.
    form->Actions().Add({"AboutAction", "О программе", {}, "О программе"}, [] {});
    form->Actions().Add({"OptionsAction", "Параметры", {}, "Параметры"}, [] {});
    // The place comes from the bar's fixed layout and not from the order of registration:
    // OptionsAction was added second but stands before the separator, and AboutAction after it.
    // Index 7 is AdjustModeAction, the last button before the trailing separator in the list
    // above.
    EXPECT_EQ(names("MainToolBar").mid(7),
              QStringList({"AdjustModeAction", "OptionsAction", "|", "AboutAction"}));
}

TEST_F(FrameTest, VisibilityActionsToggleTheirPartAndHint)
{
    ProjectOptions().StatusBarVisible = true;
    form->show();
    // A null bar name stands for the status bar, which is not a tool bar and is looked up on the
    // form instead.
    const QPair<const char *, const char *> toggles[] = {
        {"MainToolBarAction", "MainToolBar"},
        {"MainMenuToolBarAction", "MainMenuToolBar"},
        {"MagnifierToolBarAction", "MagnifierToolBar"},
        {"StatusBarAction", nullptr},
    };
    Frame().ApplyProjectOptions();
    for (const auto &[action, bar] : toggles) {
        SCOPED_TRACE(action);
        QAction &a = Action(action);
        // The copy is needed because C++17 does not let a lambda capture a structured binding
        // directly.
        const auto shown = [&, bar = bar] {
            return bar ? Frame().ToolBar(bar)->isVisible() : form->statusBar()->isVisible();
        };
        EXPECT_TRUE(shown());
        EXPECT_TRUE(a.isChecked());
        // The first trigger hides and the second shows again, so each part ends as it began and
        // the options are back to visible after the loop.
        a.trigger();
        EXPECT_FALSE(shown());
        EXPECT_FALSE(a.isChecked());
        EXPECT_EQ(Hint(&a), VisibilityHint(action, false));
        a.trigger();
        EXPECT_TRUE(shown());
        EXPECT_EQ(Hint(&a), VisibilityHint(action, true));
    }
    EXPECT_TRUE(ProjectOptions().MainToolBarVisible);
    // Outside adjust mode the adjust bar stays hidden whatever its option.
    EXPECT_FALSE(Action("AdjustToolBarAction").isVisible());
    // Called directly because the action is hidden in this mode. Two runs bring the option back to
    // true, and even then the bar does not appear.
    Frame().VisibilityActionExecute("AdjustToolBarAction");
    Frame().VisibilityActionExecute("AdjustToolBarAction");
    EXPECT_TRUE(ProjectOptions().AdjustToolBarVisible);
    EXPECT_FALSE(Frame().ToolBar("AdjustToolBar")->isVisible());
}

TEST_F(FrameTest, PlaybackToolBarNeverShowsWhilePlaybackIsDisabled)
{
    ProjectOptions().PlaybackToolBarVisible = true;
    // A precondition: with playback enabled the checks below would mean nothing. The option above
    // asks for the bar, and this one overrules it.
    ASSERT_TRUE(ProjectOptions().DisablePlayback);
    form->show();
    Frame().ApplyProjectOptions();
    form->ApplyFrameRules();
    QToolBar *bar = Frame().ToolBar("PlaybackToolBar");
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(Action("PlaybackToolbarAction").isVisible());
    EXPECT_FALSE(bar->findChild<QDateEdit *>("PlaybackDatePicker")->isEnabled());
    EXPECT_FALSE(bar->findChild<QTimeEdit *>("PlaybackTimePicker")->isEnabled());
    for (const char *name : {"PlaybackModeAction", "PlaybackBAction", "PlaybackFAction"})
        EXPECT_FALSE(Action(name).isEnabled()) << name;
    // Its own action only toggles the check mark and keeps its first hint.
    Frame().VisibilityActionExecute("PlaybackToolbarAction");
    // The bar is still hidden after its visibility command has run.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(Hint(&Action("PlaybackToolbarAction")),
              VisibilityHint("PlaybackToolbarAction", true));
}

TEST_F(FrameTest, FirstStartIsMaximisedAndAMinimisedWindowComesBackNormal)
{
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowMaximized));
    form->showNormal();
    // Gives the window a normal size before it is minimised; this is the size that has to survive
    // the save.
    form->setGeometry(40, 50, 700, 400);
    form->setWindowState(Qt::WindowMinimized);
    SaveWindowPlacement(*registry, *form);
    EXPECT_EQ(StoredShowCmd().value, 1u);

    // A plain window that never had a size of its own, so 700 by 400 can come only from the
    // registry.
    QMainWindow again;
    RestoreWindowPlacement(*registry, again);
    EXPECT_FALSE(again.windowState().testFlag(Qt::WindowMinimized));
    EXPECT_FALSE(again.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(again.size(), QSize(700, 400));
}

TEST_F(FrameTest, FullScreenSavesOnEnteringAndNothingAtClose)
{
    form->show();
    QAction &a = Action("ChangeScreenModeAction");
    EXPECT_EQ(a.shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F11),
                                                  QKeySequence(Qt::ALT | Qt::Key_Return)}));
    subs.granted = false;
    a.trigger();
    EXPECT_FALSE(ProjectOptions().FullScreen);
    // The refused command leaves no trace: the option is unchanged and no placement has been
    // written. The key is also known to be absent before the next step.
    EXPECT_FALSE(Registry(registry->filePath()).keyExists(MainWindowKey()));

    subs.granted = true;
    a.trigger();
    EXPECT_TRUE(ProjectOptions().FullScreen);
    EXPECT_TRUE(form->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(a.text(), ScreenModeTexts(true).Caption);
    EXPECT_EQ(Hint(&a), ScreenModeTexts(true).Hint);
    // A 3 shows that the placement was saved as the window stood before it went full screen, so
    // leaving the program from full screen does not lose it.
    EXPECT_EQ(StoredShowCmd().value, 3u); // the maximised first start
    // Deleted so that any write made by FormClose() would show up as the key coming back.
    Registry(registry->filePath()).deleteKey(MainWindowKey());
    Frame().FormClose();
    EXPECT_FALSE(Registry(registry->filePath()).keyExists(MainWindowKey()));

    // Leaving shows the main-menu bar again when the option asks for it.
    ProjectOptions().ShowMainMenuInNormalMode = true;
    // The bar is hidden and its own option is off, which leaves ShowMainMenuInNormalMode as the
    // one reason for it to appear.
    Frame().ToolBar("MainMenuToolBar")->hide();
    ProjectOptions().MainMenuToolBarVisible = false;
    a.trigger();
    EXPECT_FALSE(ProjectOptions().FullScreen);
    EXPECT_FALSE(form->windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(a.text(), ScreenModeTexts(false).Caption);
    EXPECT_EQ(Hint(&a), ScreenModeTexts(false).Hint);
    EXPECT_TRUE(Frame().ToolBar("MainMenuToolBar")->isVisible());
    Frame().FormClose();
    // Closing from the normal state writes the placement again, so the key deleted above is back.
    EXPECT_TRUE(StoredShowCmd().ok());
}

// Whether the main window was visible when a floating tool-bar window was shown.
struct ShowOrder : QObject
{
    // Gets one entry for each show of a floating window, so its length also tells how many shows
    // there were.
    QList<bool> ownerVisible;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *f = qobject_cast<TQZToolDockForm *>(watched)) {
                // windowHandle() is null until the main window has a native window, and that
                // counts as not visible.
                const QWindow *owner = f->parentWidget()->windowHandle();
                ownerVisible << (owner && owner->isVisible());
            }
        // Returning false lets the event go on to its receiver; the filter only watches.
        return false;
    }
};

struct StoredBars : FrameTest
{
    ShowOrder order;
    void SetUp() override
    {
        FrameTest::SetUp();
        // The floating windows show once the main window is mapped.
        QCoreApplication::processEvents();
    }
    void BeforeCreate() override
    {
        // Installed on the application because the floating window does not exist yet and may be
        // shown during the start, before a test could reach it.
        qApp->installEventFilter(&order);
        ASSERT_TRUE(
            WriteToolBarPlacement(*registry, "MainToolBar", {true, QRect(-50, -20, 200, 50)}));
        ASSERT_TRUE(
            WriteToolBarPlacement(*registry, "AdjustToolBar", {false, QRect(0, 0, 100, 26)}));
    }
};

// The project's options are read before the first show here: a bar floated
// by the stored placement still shows as they say.
TEST_F(StoredBars, FirstShowFloatsTheBarsTheOptionsKeepThemShown)
{
    QToolBar *main = Frame().ToolBar("MainToolBar");
    TQZToolDockForm *floating = Frame().Docking().FloatingForm(main);
    ASSERT_TRUE(floating);
    EXPECT_EQ(Frame().FloatingToolBarForms(), QList<TQZToolDockForm *>{floating});
    // The stored origin (-50, -20) was pulled back to the corner of the screen.
    EXPECT_EQ(floating->pos(), QPoint(0, 0));
    EXPECT_TRUE(floating->isVisible());
    // Mapped after the main window, or a window manager keeps it under it.
    EXPECT_EQ(order.ownerVisible, QList<bool>{true});
    EXPECT_TRUE(Action("MainToolBarAction").isChecked());
    EXPECT_TRUE(Frame().ToolBar("AdjustToolBar")->isHidden()); // run mode

    Action("MainToolBarAction").trigger();
    EXPECT_FALSE(floating->isVisible());
}

// The raises a window gets, in order.
struct RaiseLog : QObject
{
    // Records the order and also repeated raises, since each event adds an entry.
    QList<QObject *> raised;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            raised << watched;
        return false;
    }
};

// Without a window manager nothing keeps the floating bars above the main
// window: raising it alone (a second start's message) would cover them.
TEST_F(StoredBars, RaisingTheMainWindowKeepsItsFloatingBarsAboveIt)
{
    TQZToolDockForm *floating = Frame().Docking().FloatingForm(Frame().ToolBar("MainToolBar"));
    ASSERT_TRUE(floating && floating->isVisible());
    RaiseLog log;
    form->installEventFilter(&log);
    floating->installEventFilter(&log);
    form->HandleInstanceMessage(UniqueMessageParam, UniqueMessageParam, 1);
    // The last window raised ends up on top, so the floating bar has to follow the main window,
    // and each is raised once.
    EXPECT_EQ(log.raised, (QList<QObject *>{form.get(), floating}));
}

struct DockedTree : FrameTest
{
    void BeforeCreate() override
    {
        // Set after FreshShell() has run and before the form is built, so the start finds these
        // values.
        Settings().DockProjectTree = true;
        Settings().DockProjectTreeWidth = 300;
    }
};

TEST_F(DockedTree, StartDocksTheTreeIntoTheRightPanel)
{
    TProjectTreeForm *tree = form->TreeForm();
    ASSERT_TRUE(tree->Docked());
    EXPECT_FALSE(tree->isWindow());
    EXPECT_EQ(tree->parentWidget(), Frame().RightPanel());
    EXPECT_EQ(Frame().RightPanel()->parentWidget(), Frame().BkPanel());
    EXPECT_EQ(Frame().RightPanel()->width(), 300);
    EXPECT_TRUE(Frame().RightPanel()->isVisible());

    form->ProjectTreeAction()->trigger();
    // Hiding the docked tree squeezes the panel to a maximum width of 0 and does not undock it.
    // The second trigger restores the configured 300.
    EXPECT_EQ(Frame().RightPanel()->maximumWidth(), 0);
    form->ProjectTreeAction()->trigger();
    EXPECT_EQ(Frame().RightPanel()->maximumWidth(), 300);

    Frame().DockProjectTree(false);
    // Undocked, the tree becomes a window of its own, and the emptied panel is hidden.
    EXPECT_TRUE(tree->isWindow());
    EXPECT_FALSE(Frame().RightPanel()->isVisible());
}

TEST_F(DockedTree, DraggedOutOfTheRightPanelItFloats)
{
    form->showNormal();
    TProjectTreeForm *tree = form->TreeForm();
    ASSERT_TRUE(tree->Docked());
    // The grab point, 5 pixels in from the right edge and 5 down from the top. The position after
    // the drop is worked out from it.
    const QPoint free(tree->width() - 5, 5); // beside the tabs
    // Released inside the panel: it stays.
    QTest::mousePress(tree, Qt::LeftButton, {}, free);
    // Moved by (-2, 20), the pointer is still over the panel, so this counts as a click and not as
    // dragging out.
    QTest::mouseRelease(tree, Qt::LeftButton, {}, free + QPoint(-2, 20));
    EXPECT_TRUE(tree->Docked());
    QTest::mousePress(tree, Qt::LeftButton, {}, free);
    const QPoint outside(-200, 40);
    // Mapped before the release, because the tree moves when it is dropped and the same local
    // point would then give another place.
    const QPoint global = tree->mapToGlobal(outside);
    QTest::mouseRelease(tree, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(tree->Docked());
    EXPECT_TRUE(tree->isWindow());
    // The grabbed point stays under the pointer. With a tree 300 wide the grab point is (295, 5),
    // so a release at (-200, 40) moves the top left corner by -495 across and 35 down.
    EXPECT_EQ(tree->pos(), global - free);
    EXPECT_FALSE(Frame().RightPanel()->isVisible());
}

} // namespace
