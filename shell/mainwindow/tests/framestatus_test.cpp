// The frame of the main window: status panels and clock, the bottom dock
// site, the date and time panel and the window transparency.

#include "bottomdockstate.h"
#include "datetimetext.h"
#include "docksites.h"
#include "edititem.h"
#include "fixtureproject.h"
#include "framestatus.h"
#include "freshshell.h"
#include "mainform.h"
#include "mnemolist.h"
#include "qtgtest.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "statuspanels.h"
#include "subsystems.h"
#include "sxforms.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDockWidget>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace scopix;

// Pins where the texts pad with zeros: day and hour go without a leading zero, while month,
// minutes and seconds keep two digits. So 5 March 2024 at 7:05:09 gives "5.03.2024" and "7:05:09",
// and midnight gives "0:00:00".
TEST(DateTimeText, FixedMoments)
{
    const struct
    {
        QDateTime at;
        // The panel texts carry a space at both ends and the clock text has none; the comparison
        // is exact, so a lost space fails the row.
        const char *longDate, *date, *time, *clock;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)), "5 марта 2024 года (вторник)",
         " Дата: 5.03.2024 ", " Время: 7:05:09 ", "7:05:09"},
        {QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "31 декабря 2023 года (воскресенье)",
         " Дата: 31.12.2023 ", " Время: 23:59:59 ", "23:59:59"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)), "1 января 2026 года (четверг)",
         " Дата: 1.01.2026 ", " Время: 0:00:00 ", "0:00:00"},
        {QDateTime(QDate(2025, 5, 17), QTime(12, 30, 0)), "17 мая 2025 года (суббота)",
         " Дата: 17.05.2025 ", " Время: 12:30:00 ", "12:30:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.longDate);
        EXPECT_EQ(LongDateText(c.at.date()), QString::fromUtf8(c.longDate));
        EXPECT_EQ(DatePanelText(c.at.date()), QString::fromUtf8(c.date));
        EXPECT_EQ(TimePanelText(c.at.time()), QString::fromUtf8(c.time));
        EXPECT_EQ(ClockText(c.at.time()), QString::fromUtf8(c.clock));
    }
}

// Each row replays its steps on a new state and checks the outcome once, after the last step, so a
// row can rely on nothing an earlier row did.
TEST(BottomDockSiteRules, Table)
{
    using Step = std::function<void(BottomDockSiteState &)>;
    const Step drop = [](BottomDockSiteState &s) { s.Dropped(); };
    const Step leave = [](BottomDockSiteState &s) { s.LastLeft(); };
    const Step maxMin = [](BottomDockSiteState &s) { s.MaxMinClicked(); };
    // The four set-up values are the fixed-height flag, the least height 62, the greatest height
    // 400 and the lock.
    const auto setUp = [](bool fixed) {
        return [fixed](BottomDockSiteState &s) { s.SetUp({fixed, 62, 400, false}); };
    };
    const auto move = [](int h) { return [h](BottomDockSiteState &s) { s.SplitterMoved(h); }; };
    // Sync takes the number of docked windows and brings the height in line with it: 2 opens a
    // collapsed site to 84, and 0 collapses one that set-up left open.
    const auto sync = [](int n) { return [n](BottomDockSiteState &s) { s.Sync(n); }; };
    const struct
    {
        const char *what;
        std::vector<Step> steps;
        // A collapsed site has height and least height 0 while the stored value stays 84, and that
        // stored value is what the next dock opens to.
        int height, minHeight, stored;
        bool splitter;
    } cases[] = {
        {"dock into a collapsed site", {drop}, 84, 62, 84, true},
        {"a second dock keeps the height", {drop, move(120), drop}, 120, 62, 120, true},
        {"last undock collapses", {drop, leave}, 0, 0, 84, false},
        {"splitter move stores the height", {drop, move(150)}, 150, 62, 150, true},
        {"splitter stops at the open minimum", {drop, move(10)}, 62, 62, 62, true},
        {"splitter of a collapsed site does nothing", {move(150)}, 0, 0, 84, false},
        {"set-up with a fixed height takes the minimum", {setUp(true), sync(1)}, 62, 62, 62, false},
        {"fixed: the button goes to the maximum", {setUp(true), drop, maxMin}, 400, 62, 62, false},
        {"fixed: and back to the minimum", {setUp(true), drop, maxMin, maxMin}, 62, 62, 62, false},
        {"set-up of an empty site collapses at the check",
         {setUp(false), sync(0)},
         0,
         0,
         84,
         false},
        {"the check opens a site with windows", {sync(2)}, 84, 62, 84, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The state works on this variable itself: after a drop and a move to 150 the test reads
        // 150 here. A move to 10 stops at 62 and stores 62, and the maximum of a fixed site, 400,
        // is not stored.
        int stored = 84;
        BottomDockSiteState s(stored);
        for (const Step &step : c.steps)
            step(s);
        EXPECT_EQ(s.PanelHeight(), c.height);
        EXPECT_EQ(s.PanelMinHeight(), c.minHeight);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(s.SplitterVisible(), c.splitter);
    }
}

// Covers what the table leaves out: the button back to the minimum, the lock, the acceptance test
// and the limit set by the room in the window.
TEST(BottomDockSiteRules, MinButtonLockAcceptanceAndArrange)
{
    int stored = 84;
    BottomDockSiteState s(stored);
    s.SetUp({true, 62, 400, true});
    EXPECT_TRUE(s.ControlPanelVisible());
    s.Dropped();
    s.MaxMinClicked();
    // The click before took the site from 62 to 400, so this one has a height to bring down.
    s.MinClicked();
    EXPECT_EQ(s.PanelHeight(), 62);
    EXPECT_FALSE(s.MayUndock());
    // Either flag on its own is enough to refuse a window.
    EXPECT_FALSE(BottomDockSiteState::Accepts(true, false));
    EXPECT_FALSE(BottomDockSiteState::Accepts(false, true));
    EXPECT_TRUE(BottomDockSiteState::Accepts(false, false));

    s.MaxMinClicked(); // 400
    // With the flag false the limit of 300 is ignored and the height stays 400; with true it is
    // cut to 300.
    s.Arrange(300, false);
    EXPECT_EQ(s.PanelHeight(), 400); // only while the status bar shows
    s.Arrange(300, true);
    EXPECT_EQ(s.PanelHeight(), 300);
    // Arrange lowers the height but does not raise it: with 1000 pixels of room the site stays at
    // 300.
    s.Arrange(1000, true);
    EXPECT_EQ(s.PanelHeight(), 300);
}

namespace {

// Counts the requests for the user dialog and keeps the codes sent to extensions; what it does not
// override comes from the null subsystems.
struct UserDialogs : TNullProjectSubsystems
{
    int dialogs = 0;
    QList<int> notified;
    void SetupUserDialog() override { ++dialogs; }
    void NotifyExtensions(int code) override { notified << code; }
    // Reads the real list file, because the tests that open the fixture project need a tree and a
    // current mnemo.
    void LoadMnemoList(const QString &file, const QString &name, TMnemoTreeSink &tree) override
    {
        TMnemoListFile::LoadMnemoList(file, name, tree);
    }
};

// Records what the main window tells an object about transparency.
class ProbeItem : public EditItem, public IMOFormTransparency
{
public:
    using EditItem::EditItem;
    // Answers -1 whatever is asked; the test hands the probe to the window through
    // Intf().FormTransparency instead.
    int QueryInterface(const QUuid &, void **) override { return -1; }
    // Switch and value go into one string, so on with 204 is recorded as "1,204" and the number of
    // strings is the number of calls.
    void AlphaBlendChanged(bool on, std::uint8_t value) override
    {
        calls << QStringLiteral("%1,%2").arg(on).arg(value);
    }
    QStringList calls;
};

// Builds a main window on a fresh shell state for each test and waits for its start step. No
// project is open until a test calls OpenFixture.
struct StatusFrameTest : ::testing::Test
{
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    std::unique_ptr<Registry> registry;
    UserDialogs subs;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        // Must come before the window is made, since the window reads this process-wide state.
        test::FreshShell();
        registry = std::make_unique<Registry>();
        form = std::make_unique<TMainForm>(*registry, subs);
        ASSERT_TRUE(test::WaitForStart());
    }
    // Destroys the window while the registry and the subsystems it was given by reference are
    // still alive.
    void TearDown() override { form.reset(); }

    // The fixture project, with an option line replaced.
    void OpenFixture(const QByteArray &option = {}, const QByteArray &by = {})
    {
        // A failed ASSERT in this helper ends the helper and not the test, which then goes on
        // without an open project.
        const QString file = programtest::WriteFixtureProject(work + "/frame", "Рама");
        ASSERT_FALSE(file.isEmpty());
        if (!option.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray text = f.readAll();
            f.close();
            // Without this check a misspelt option would be replaced nowhere, and the test would
            // run on the unchanged project.
            ASSERT_TRUE(text.contains(option));
            text.replace(option, by);
            // Truncate matters when the new text is shorter than the old one: the tail of the old
            // file would otherwise stay behind.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        // The chosen file and the passport folder are set before the opening, which finds them in
        // the shared state.
        ChosenProjectState().projectFile = file;
        OpenProject().PassportFolder = ChosenProjectState().passportFolder =
            QFileInfo(file).absolutePath() + "/Pasports";
        form->OpenProjectFile(file);
        ASSERT_TRUE(form->ProjectOpen());
    }
    TStatusPanels &Panels() { return form->StatusPanels(); }
};

} // namespace

TEST_F(StatusFrameTest, PanelWidthsFollowTheWindow)
{
    // The clock panel is sized for the text "23:59:59" in its own font plus 15 pixels, so the
    // expected width is measured and not written as a number.
    const int clock =
        Panels().Panel(3)->fontMetrics().horizontalAdvance(QStringLiteral("23:59:59")) + 15;
    EXPECT_EQ(form->statusBar()->height(), 20);
    EXPECT_EQ(Panels().Panel(0)->width(), 19);
    EXPECT_EQ(Panels().Gauge()->parentWidget()->width(), 55);
    EXPECT_EQ(Panels().Panel(3)->width(), clock);
    form->setWindowState(Qt::WindowNoState); // the first start is maximised
    for (int width : {1000, 700}) {
        SCOPED_TRACE(width);
        form->resize(width, 500);
        form->show();
        QApplication::processEvents();
        // Panel 1 takes what the others leave. With a clock 65 pixels wide, a window of 1000 gives
        // 1000 - 19 - 55 - 65 - 28 = 833.
        EXPECT_EQ(Panels().Panel(1)->width(), width - 19 - 55 - clock - 28);
    }
    form->resize(300, 500); // narrower than before: the panel gives way
    QApplication::processEvents();
    EXPECT_LT(form->width(), 700);
    // The window may stay wider than the 300 asked for, so its real width is used; the floor of 0
    // covers a window narrower than the other panels together.
    EXPECT_EQ(Panels().Panel(1)->width(), std::max(0, form->width() - 19 - 55 - clock - 28));
}

TEST_F(StatusFrameTest, TextsTipsAndGaugeGoToTheirPanels)
{
    // The panel and its tip get a leading space, while StatusText and the log keep the text as
    // given.
    form->ShowStatusText("Готово");
    EXPECT_EQ(Panels().Panel(1)->text(), " Готово");
    EXPECT_EQ(Panels().Panel(1)->toolTip(), " Готово");
    EXPECT_EQ(form->StatusText(), "Готово");
    EXPECT_EQ(form->StatusLog().last(), "Готово");

    form->ShowStatusInfo("масшт");
    EXPECT_EQ(Panels().Panel(2)->text(), " масшт");

    // QMainWindow would pass a status tip on to QStatusBar as a temporary message, which covers
    // the ordinary panels. The tip has to land in panel 1 and leave that message empty.
    QStatusTipEvent tip("Открыть проект");
    QApplication::sendEvent(form.get(), &tip);
    EXPECT_EQ(Panels().Panel(1)->text(), " Открыть проект");
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());

    form->BeginBusy();
    form->BeginBusy();
    form->EndBusy();
    EXPECT_TRUE(Panels().Busy()); // nested: still busy
    form->EndBusy();
    EXPECT_FALSE(Panels().Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form->EndBusy(); // an extra end leaves the count at zero
    // Had the extra end taken the count to -1, this begin would bring it to 0 and the window would
    // not be busy.
    form->BeginBusy();
    EXPECT_TRUE(Panels().Busy());
    form->EndBusy();
}

TEST_F(StatusFrameTest, ClockAndDateHint)
{
    // A fixed source of time makes the texts predictable, and calling the timer's handler directly
    // saves waiting a second for it.
    form->FrameParts().Now = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)); };
    form->OneSecondTimerTimer();
    EXPECT_EQ(Panels().Panel(3)->text(), "7:05:09");
    EXPECT_EQ(Panels().Panel(3)->toolTip(), "5 марта 2024 года (вторник)");
    EXPECT_EQ(form->FrameParts().OneSecondTimer.interval(), 1000);
    EXPECT_TRUE(form->FrameParts().OneSecondTimer.isActive());
}

TEST_F(StatusFrameTest, ModeGlyphHintAndClickOpensTheUserDialogOnlyWithAProject)
{
    QTest::mouseClick(Panels().Panel(0), Qt::LeftButton);
    EXPECT_EQ(subs.dialogs, 0);
    // The answer is queued before the opening because the question about the default project comes
    // up inside it.
    MessageScript::pushAnswer(QMessageBox::No); // not the default project
    OpenFixture();
    EXPECT_EQ(Panels().Panel(0)->toolTip(), "Рабочий режим");
    EXPECT_FALSE(Panels().Panel(0)->pixmap().isNull());
    QTest::mouseClick(Panels().Panel(0), Qt::LeftButton);
    EXPECT_EQ(subs.dialogs, 1);
    OpenProject().AdjustMode = true;
    // The glyph is set directly, without a mode switch; the flag is put back afterwards because it
    // belongs to the process-wide project.
    form->ShowModeGlyph(TMnemoShell::ModeGlyph::Adjust);
    EXPECT_EQ(Panels().Panel(0)->toolTip(), "Режим настройки");
    OpenProject().AdjustMode = false;
}

TEST_F(StatusFrameTest, DateTimePanelShowsExactlyWhileTheStatusBarIsHidden)
{
    form->FrameParts().Now = [] { return QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)); };
    form->resize(800, 600);
    form->show();
    TDateTimePanel *p = form->BottomDock().DateTimePanel();
    form->SetStatusBarVisible(false);
    // isHidden reports the panel's own hidden state, whatever its parents' visibility is.
    EXPECT_FALSE(p->isHidden());
    EXPECT_EQ(p->DateText()->text(), " Дата: 31.12.2023 ");
    EXPECT_EQ(p->DateText()->toolTip(), "31 декабря 2023 года (воскресенье)");
    EXPECT_EQ(p->TimeText()->text(), " Время: 23:59:59 ");
    EXPECT_TRUE(p->UserText()->isHidden());
    form->SetStatusBarVisible(true);
    EXPECT_TRUE(p->isHidden());
}

TEST_F(StatusFrameTest, ExtensionWindowDockedIntoTheBottomSite)
{
    TBottomDockSite &site = form->BottomDock();
    form->resize(800, 600);
    form->show();
    EXPECT_EQ(site.State().PanelHeight(), 0);
    EXPECT_TRUE(site.Splitter()->isHidden());

    QToolBar bar;
    EXPECT_FALSE(site.DockWindow(&bar)); // tool bars are not taken
    auto *window = new QWidget;
    window->setWindowTitle("Тренды");
    ASSERT_TRUE(site.DockWindow(window));
    // A window that is already docked is refused, so it cannot get a second tab.
    EXPECT_FALSE(site.DockWindow(window));
    EXPECT_EQ(site.PageControl()->tabText(0), "Тренды");
    EXPECT_EQ(site.Panel()->height(), 84);
    EXPECT_FALSE(site.Splitter()->isHidden());
    EXPECT_EQ(site.Splitter()->height(), 3);

    // The splitter dragged up by 40 pixels stores the new height.
    QTest::mousePress(site.Splitter(), Qt::LeftButton, {}, QPoint(5, 1));
    // Pressed at y = 1 and moved to y = -39, the splitter travels 40 pixels up, so the height goes
    // from 84 to 84 + 40 = 124.
    QMouseEvent drag(QEvent::MouseMove, QPointF(5, -39),
                     QPointF(site.Splitter()->mapToGlobal(QPoint(5, -39))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(site.Splitter(), &drag);
    QTest::mouseRelease(site.Splitter(), Qt::LeftButton, {}, QPoint(5, -39));
    EXPECT_EQ(site.Panel()->height(), 124);
    EXPECT_EQ(Settings().BottomDockSiteHeight, 124);

    // The lock is set both in the project options and in the dock state, and both are cleared
    // before the undocking that has to succeed.
    ProjectOptions().LockBottomDock = true;
    form->FrameParts().DockState.SetUp({false, 62, 400, true});
    EXPECT_FALSE(site.UndockWindow(window));
    form->FrameParts().DockState.SetUp({false, 62, 400, false});
    ProjectOptions().LockBottomDock = false;
    ASSERT_TRUE(site.UndockWindow(window));
    // Undocking makes the window a top-level one again, and the test deletes it itself.
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(site.State().PanelHeight(), 0);
    EXPECT_TRUE(site.Splitter()->isHidden());
    delete window;
    // The tick of the one-second timer must leave the emptied site collapsed.
    form->OneSecondTimerTimer();
    EXPECT_EQ(site.State().PanelHeight(), 0);
}

// A tab dragged off the tab bar takes its window out, unless the site is locked.
TEST_F(StatusFrameTest, DraggingATabOffTheBarUndocksUnlessLocked)
{
    TBottomDockSite &site = form->BottomDock();
    form->resize(800, 600);
    form->show();
    auto *window = new QWidget;
    window->setWindowTitle("Тренды");
    ASSERT_TRUE(site.DockWindow(window));
    QTabBar *tabs = site.PageControl()->tabBar();
    // Presses the middle of the first tab, moves 200 pixels up, well off the bar, and releases
    // there.
    const auto dragOff = [&] {
        const QPoint from = tabs->tabRect(0).center();
        const QPoint to = from - QPoint(0, 200);
        QTest::mousePress(tabs, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(tabs->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tabs, &move);
        QTest::mouseRelease(tabs, Qt::LeftButton, {}, to);
    };
    // Locked goes first: the unlocked pass takes the window out and would leave no tab to drag.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        site.State().SetUp({false, 62, 400, locked});
        dragOff();
        EXPECT_EQ(site.DockedWindows().contains(window), locked);
        EXPECT_EQ(window->isWindow(), !locked);
    }
    delete window;
}

TEST_F(StatusFrameTest, TopSitePinsItsWindowsWhileLocked)
{
    ISXDockSite &top = form->TopDock();
    QToolBar bar;
    EXPECT_FALSE(top.DockWindow(&bar));
    auto *window = new QWidget;
    window->setWindowTitle("Журнал");
    ASSERT_TRUE(top.DockWindow(window));
    EXPECT_FALSE(top.DockWindow(window));
    // The top site wraps the window in a QDockWidget, which is therefore its parent and carries
    // the title and the movable feature.
    auto *dock = qobject_cast<QDockWidget *>(window->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(form->dockWidgetArea(dock), Qt::TopDockWidgetArea);
    EXPECT_EQ(dock->windowTitle(), "Журнал");

    ProjectOptions().LockBottomDock = true;
    // The option is changed first, as ApplyLock takes no argument and reads the lock from the
    // shared state.
    form->FrameParts().TopDock->ApplyLock();
    EXPECT_EQ(dock->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_FALSE(top.UndockWindow(window));
    ProjectOptions().LockBottomDock = false;
    form->FrameParts().TopDock->ApplyLock();
    EXPECT_TRUE(dock->features() & QDockWidget::DockWidgetMovable);
    ASSERT_TRUE(top.UndockWindow(window));
    EXPECT_TRUE(window->isWindow());
    delete window;
}

TEST_F(StatusFrameTest, FixedHeightShowsTheButtonsAndHidesTheSplitter)
{
    TBottomDockSite &site = form->BottomDock();
    // The window is made tall enough for the site's 400-pixel maximum.
    form->resize(800, 900);
    form->show();
    MessageScript::pushAnswer(QMessageBox::No);
    OpenFixture("FixedBottomDockSiteHeight=0", "FixedBottomDockSiteHeight=1");
    // Opening a project with a fixed height replaces the stored 84 by the minimum 62.
    EXPECT_EQ(Settings().BottomDockSiteHeight, 62);
    QWidget window;
    ASSERT_TRUE(site.DockWindow(&window));
    EXPECT_FALSE(site.ControlPanel()->isHidden());
    EXPECT_TRUE(site.Splitter()->isHidden());
    EXPECT_EQ(site.Panel()->height(), 62);
    site.MaxMinSpdBtn()->click();
    EXPECT_EQ(site.Panel()->height(), 400);
    site.MaxMinSpdBtn()->click();
    EXPECT_EQ(site.Panel()->height(), 62);
    EXPECT_TRUE(site.Splitter()->isHidden());
    EXPECT_TRUE(site.UndockWindow(&window));
}

TEST_F(StatusFrameTest, TransparencyGoesToTheWindowsObjectsAndPackagesNotTheMainWindow)
{
    MessageScript::pushAnswer(QMessageBox::No);
    OpenFixture();
    QWidget palette, objects;
    // Local widgets are registered as the program's palette and object tree; the pointers are
    // cleared at the end, as they would otherwise outlive the widgets.
    Process().windows.objectPalette = &palette;
    Process().windows.objectsTree = &objects;
    TMnemo *m = form->CurrentMnemo();
    ASSERT_NE(m, nullptr);
    auto item = std::make_unique<ProbeItem>(m, QRectF(0, 0, 10, 10));
    item->Intf().FormTransparency = item.get();
    auto &probe = static_cast<ProbeItem &>(m->Document().AddObject(std::move(item)));
    // Drops the codes sent while the project was opening, so the list holds what the transparency
    // calls add.
    subs.notified.clear();

    form->ApplyTransparency(Settings().AlphaBlend, std::uint8_t(Settings().AlphaBlendValue));
    EXPECT_TRUE(probe.calls.isEmpty()); // unchanged: nothing
    EXPECT_TRUE(subs.notified.isEmpty());

    // 204 of 255 is 0.8. Window systems may round the opacity, hence the tolerance.
    form->ApplyTransparency(true, 204);
    for (QWidget *w : {static_cast<QWidget *>(form->TreeForm()), &palette, &objects})
        EXPECT_NEAR(w->windowOpacity(), 0.8, 0.01);
    EXPECT_DOUBLE_EQ(form->windowOpacity(), 1.0);
    EXPECT_EQ(probe.calls, QStringList{"1,204"});
    EXPECT_EQ(subs.notified, QList<int>{2});
    EXPECT_TRUE(Settings().AlphaBlend);
    EXPECT_EQ(Settings().AlphaBlendValue, 204);

    form->ApplyTransparency(false, 204);
    EXPECT_DOUBLE_EQ(palette.windowOpacity(), 1.0);
    Process().windows.objectPalette = Process().windows.objectsTree = nullptr;
}

// 153 of 255 is 0.6, which a shared dialog takes on being shown if window opacity is available;
// otherwise it stays at 1.0.
TEST_F(StatusFrameTest, SharedDialogsTakeTheTransparencyWhenShown)
{
    QWidget *dialog = Process().colorDialog;
    ASSERT_NE(dialog, nullptr);
    Settings().AlphaBlend = true;
    Settings().AlphaBlendValue = 153;
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        sx::SetWindowOpacityAvailable(available);
        // Reset for each pass, or the second one would start with the 0.6 left by the first.
        dialog->setWindowOpacity(1.0);
        dialog->show();
        EXPECT_NEAR(dialog->windowOpacity(), available ? 0.6 : 1.0, 0.01);
        dialog->hide();
    }
    sx::SetWindowOpacityAvailable(true);
    Settings().AlphaBlend = false;
    dialog->show();
    EXPECT_DOUBLE_EQ(dialog->windowOpacity(), 1.0);
    dialog->hide();
}
