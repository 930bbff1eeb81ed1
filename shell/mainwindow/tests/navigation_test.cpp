/*
 * Drives a real main window over a small project written to disk, with the project subsystems
 * replaced by a recording stub. SetUp writes the files and starts the window, a test adjusts
 * settings or files and then calls Open, and after that it works through the same actions, timers
 * and key events that a user's input would reach. Results are read back from the current mnemo,
 * the tree selection, the history, the status text and the recorded message boxes. Settings that
 * opening depends on, such as the start mnemo, must be set before Open.
 */
#include "application.h"
#include "fixtureproject.h"
#include "freshshell.h"
#include "log.h"
#include "mainform.h"
#include "messages.h"
#include "mnemolist.h"
#include "navigation.h"
#include "projecttreeform.h"
#include "qtgtest.h"
#include "registry.h"
#include "settings.h"
#include "startup.h"
#include "subsystems.h"
#include "testsupport.h"
#include "zoomactions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Showing mnemos through the tree's show action and moving between them with
// the main window's navigation commands, on a project of five mnemos.

using namespace scopix;
using namespace programtest;

namespace {

// Root: Цех 1 (Альфа, Бета), Цех 2 (Окно: pop-up, Гамма), Пусто, Дельта.
const FixtureMnemo NavMnemos[] = {
    {"5B000000-0000-4000-8000-00000000000A", "Альфа", false},
    {"5B000000-0000-4000-8000-00000000000B", "Бета", false},
    {"5B000000-0000-4000-8000-00000000000F", "Окно", true},
    {"5B000000-0000-4000-8000-00000000000C", "Гамма", false},
    {"5B000000-0000-4000-8000-00000000000D", "Дельта", false},
};
// Indexes into NavMnemos, so both lists must change together. The pop-up stands between Бета and
// Гамма, which lets the tests see it being skipped.
enum { A, B, P, C, D };

QUuid IdOf(int m)
{
    return QUuid(QString::fromLatin1(NavMnemos[m].id));
}

// The mnemo list is read by the real file reader, so the tree is built from the XML that SetUp
// writes. Rights and the passport write state are answered from plain fields that a test can
// change at any moment.
struct Subsystems : TNullProjectSubsystems
{
    bool writing = false;
    bool granted = true;
    QStringList rights;
    void LoadMnemoList(const QString &projectFile, const QString &projectName,
                       TMnemoTreeSink &tree) override
    {
        TMnemoListFile::LoadMnemoList(projectFile, projectName, tree);
    }
    bool CheckRight(const QString &right) override
    {
        // Recorded before answering, so a refused request is seen as well.
        rights << right;
        return granted;
    }
    bool PasspWriteInProgress() override { return writing; }
};

struct Navigation : ::testing::Test
{
    QString work = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()) + "/navigation";
    QString file;
    std::unique_ptr<Registry> registry;
    Subsystems subs;
    // Declared after the registry and the subsystems it is built on, and released first in
    // TearDown while both still exist.
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        test::FreshShell();
        registry = std::make_unique<Registry>();
        file = WriteFixtureProject(work, QStringLiteral("Нав"));
        ASSERT_FALSE(file.isEmpty());
        const QString mnemos = work + "/Scopix/Mnemos/";
        // The fixture project brings its own mnemos; their files go, and the list below replaces
        // the one that named them.
        for (const FixtureMnemo &m : FixtureMnemos)
            QFile::remove(mnemos + m.id + ".xml");
        const FixtureMnemo *m = NavMnemos;
        ASSERT_TRUE(WriteBytes(mnemos + "MnemoList.xml",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MnemoList "
                               "ProjectName=\"Нав\">\n<Branch Name=\"Цех 1\">\n" +
                                   FixtureListEntry(m[A]) + FixtureListEntry(m[B]) +
                                   "</Branch>\n<Branch Name=\"Цех 2\">\n" + FixtureListEntry(m[P]) +
                                   FixtureListEntry(m[C]) +
                                   "</Branch>\n<Branch Name=\"Пусто\"/>\n" +
                                   FixtureListEntry(m[D]) + "</MnemoList>\n"));
        for (const FixtureMnemo &n : NavMnemos)
            ASSERT_TRUE(WriteBytes(mnemos + n.id + ".xml", FixtureMnemoFile(n)));
        form = std::make_unique<TMainForm>(*registry, subs);
        ASSERT_TRUE(test::WaitForStart());
        // Messages from the start are dropped, so that a test meets just those it causes.
        MessageScript::clear();
    }

    void TearDown() override { form.reset(); }

    void Open()
    {
        // Queued before the call, because the question comes up while the project is being opened.
        MessageScript::pushAnswer(QMessageBox::No); // not the default project
        ChosenProjectState().projectFile = file;
        OpenProject().PassportFolder = ChosenProjectState().passportFolder = work + "/Pasports";
        // A failure here leaves Open but not the calling test, which then continues without a
        // project.
        ASSERT_TRUE(form->OpenProject(file));
        form->ProjectOpened();
        // From here on Boxes() reports what happened after the opening.
        MessageScript::clear();
    }

    // Found by id whether or not its file is loaded, so a test may ask an unloaded mnemo for its
    // state.
    TMnemo *Mnemo(int m) const { return form->Mnemos().FindByGUID(IdOf(m)); }
    QString Current() const
    {
        // A dash stands for no current mnemo, which keeps that case apart from an empty name.
        return form->CurrentMnemo() ? form->CurrentMnemo()->Header().Name : QString("-");
    }
    TMnemoNavigation &Nav() const { return form->Navigation(); }
    TProjectTreeForm &Tree() const { return *form->TreeForm(); }
    // Takes the user's path, selecting the node and then running the show action, and returns
    // whether the mnemo was shown. The node is looked up among the shown ones, so the current
    // filter matters.
    bool Show(int m)
    {
        Tree().Select(form->Tree().FirstShownMnemo(IdOf(m)));
        return Tree().ShowMnemoAction();
    }
    void Trigger(QAction *a)
    {
        // A disabled action ignores trigger(), so the caller sees an unchanged current mnemo in
        // that case.
        a->trigger();
        QCoreApplication::processEvents();
    }
    QStringList Boxes() const
    {
        QStringList r;
        for (const MessageRecord &m : MessageScript::records())
            r << m.caption + " | " + m.text;
        return r;
    }
    void SetFilter(const QString &text)
    {
        // The order matters: the tree gets the filter, the view is rebuilt from it, and then the
        // previous and next actions are recalculated, since they depend on which nodes are left.
        form->Tree().SetFilter(text);
        Tree().Rebuild(form->CurrentTreeNode());
        Nav().PrevNextMnemoActionUpdate();
    }
};

} // namespace

TEST_F(Navigation, PrevAndNextAtTheEndsAndAcrossBranches)
{
    Open();
    EXPECT_EQ(Current(), "Альфа"); // no start mnemo stored: the first one
    EXPECT_FALSE(Nav().PrevMnemoAction()->isEnabled());
    EXPECT_TRUE(Nav().NextMnemoAction()->isEnabled());
    QStringList seen;
    // Ends when Next disables itself on the last mnemo, Дельта, after three steps.
    while (Nav().NextMnemoAction()->isEnabled()) {
        Trigger(Nav().NextMnemoAction());
        seen << Current();
    }
    // The branch between and the pop-up are skipped.
    EXPECT_EQ(seen, QStringList({"Бета", "Гамма", "Дельта"}));
    EXPECT_TRUE(Nav().PrevMnemoAction()->isEnabled());
    Trigger(Nav().PrevMnemoAction());
    EXPECT_EQ(Current(), "Гамма");
    // The selection in the tree follows the navigation commands.
    EXPECT_EQ(Tree().SelectedNode(), form->CurrentTreeNode());
}

TEST_F(Navigation, FilterHidingAllOthersDisablesBothAndTheAutoChangeStays)
{
    Open();
    ASSERT_TRUE(Show(C));
    // Matches Гамма alone, so there is no neighbour in either direction.
    SetFilter("Гам");
    EXPECT_FALSE(Nav().PrevMnemoAction()->isEnabled());
    EXPECT_FALSE(Nav().NextMnemoAction()->isEnabled());
    // The tick is called directly. With no other mnemo shown it has to leave the current one in
    // place.
    Nav().AutoMnemoChangeTimerTimer();
    EXPECT_EQ(Current(), "Гамма");
    EXPECT_FALSE(Nav().AutoMnemoChangeTimer().isActive()); // AutoMnemoChange is off
}

TEST_F(Navigation, AutoChangeRunsOnAndWrapsToTheFirstMnemo)
{
    // Set before Open, which starts the timer. The interval is given in seconds and becomes 60000
    // ms, long enough that no real tick interferes with the ones called by hand.
    Settings().AutoMnemoChange = true;
    Settings().AutoMnemoChangeIntervalSec = 60;
    Open();
    EXPECT_TRUE(Nav().AutoMnemoChangeTimer().isActive());
    EXPECT_EQ(Nav().AutoMnemoChangeTimer().interval(), 60000);
    ASSERT_TRUE(Show(C));
    Nav().AutoMnemoChangeTimerTimer();
    EXPECT_EQ(Current(), "Дельта");
    // At the last mnemo the automatic change wraps round, where the Next action would be disabled.
    Nav().AutoMnemoChangeTimerTimer();
    EXPECT_EQ(Current(), "Альфа");
    EXPECT_TRUE(Nav().AutoMnemoChangeTimer().isActive());
    form->CloseProject(false);
    EXPECT_FALSE(Nav().AutoMnemoChangeTimer().isActive());
}

TEST_F(Navigation, StartMnemoIsTheStoredOneElseTheFirst)
{
    Settings().LastLoadedMnemoID = IdOf(C);
    Open();
    EXPECT_EQ(Current(), "Гамма");
    form->CloseProject(false);
    // A random id matches no node, so the choice falls back to the first mnemo.
    Settings().LastLoadedMnemoID = QUuid::createUuid(); // no longer in the project
    Open();
    EXPECT_EQ(Current(), "Альфа");
    // A pop-up mnemo is never the start mnemo of the run-mode tree.
    form->CloseProject(false);
    Settings().LastLoadedMnemoID = IdOf(P);
    Open();
    EXPECT_EQ(Current(), "Альфа");
}

TEST_F(Navigation, FirstMnemoSelectedButNotCurrentShowsNothing)
{
    // An unfinished tag makes the file unreadable as XML. It is replaced before Open, because the
    // first mnemo is loaded during the opening.
    ASSERT_TRUE(WriteBytes(work + "/Scopix/Mnemos/" + NavMnemos[A].id + ".xml", "<Mnemo"));
    Open();
    EXPECT_EQ(Current(), "-"); // the first one failed to load
    EXPECT_EQ(Tree().SelectedNode(), form->Tree().FirstShownMnemo(IdOf(A)));
    // A failed load adds a line to the status log, so an unchanged log proves that no second
    // attempt was made.
    const QStringList statuses = form->StatusLog();
    form->ShowStartMnemo();
    EXPECT_EQ(Current(), "-");
    EXPECT_EQ(form->StatusLog(), statuses); // not even tried again
}

TEST_F(Navigation, SaveQuestionCancelFailingYesAndNo)
{
    Open();
    TMnemo *a = Mnemo(A);
    a->SetModified(true);
    // Changed in memory only. The question must show this name, and the file still holds Альфа,
    // which the last check relies on.
    a->Header().Name = "Изменённая";
    const QString question = "Мнемосхема изменена | Мнемосхема \"Изменённая\" была "
                             "изменена\n\rСохранить изменения ?";

    MessageScript::pushAnswer(QMessageBox::Cancel);
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Изменённая");
    EXPECT_EQ(Boxes(), QStringList({question}));
    EXPECT_TRUE(a->isVisible());

    MessageScript::clear();
    const QString saved = a->FileName();
    // The folder does not exist, so the save fails. Answering Yes must then keep the mnemo current
    // and still modified, or the edits would be lost.
    a->SetFileName(work + "/missing/folder/a.xml");
    MessageScript::pushAnswer(QMessageBox::Yes);
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Изменённая");
    EXPECT_TRUE(a->Modified());
    // The real path is put back, since the reload at the end needs it.
    a->SetFileName(saved);

    // No: the edits are dropped and the mnemo freed, so its next show reads the file.
    MessageScript::clear();
    MessageScript::pushAnswer(QMessageBox::No);
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Бета");
    // An age of -1 means the mnemo has to be read again at its next show.
    EXPECT_EQ(a->LoadAge(), -1);
    EXPECT_FALSE(a->Modified());
    Trigger(Nav().PrevMnemoAction());
    // The old name is back, so the mnemo came from the file and not from memory.
    EXPECT_EQ(Current(), "Альфа");
}

TEST_F(Navigation, EngineeringMnemoNeedsItsRight)
{
    Open();
    Mnemo(B)->Header().Engineering = true;
    // Drops any requests made while opening, so the list below holds just the one from this step.
    subs.rights.clear();
    subs.granted = false;
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Альфа");
    // The right is asked for once, and a refusal leaves the previous mnemo current.
    EXPECT_EQ(subs.rights, QStringList({"EngMnem"}));
    subs.granted = true;
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Бета");
}

TEST_F(Navigation, NoDuringAPassportWriteOnlyMarksTheMnemoForReading)
{
    Open();
    TMnemo *a = Mnemo(A);
    a->SetModified(true);
    // With a write in progress, No still lets the navigation go on, but unloading is put off: the
    // age becomes -1 while the modified flag stays. Without the write, the same answer clears
    // both.
    subs.writing = true;
    MessageScript::pushAnswer(QMessageBox::No);
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Бета");
    EXPECT_EQ(a->LoadAge(), -1);
    EXPECT_TRUE(a->Modified()); // not unloaded under the write
}

TEST_F(Navigation, LoadTimeTextClearedByTheTimerOnlyWhileUnchanged)
{
    Open();
    Trigger(Nav().NextMnemoAction());
    EXPECT_TRUE(form->StatusText().startsWith(" Мнемосхема загружена за "));
    EXPECT_TRUE(form->StatusText().endsWith(" сек"));
    EXPECT_TRUE(Tree().Timer().isActive());
    EXPECT_EQ(Tree().Timer().interval(), 3000);
    // The tick clears the text because it is still the one the tree put there.
    Tree().TimerTimer();
    EXPECT_EQ(form->StatusText(), "");

    Trigger(Nav().NextMnemoAction());
    form->ShowStatusText("другое");
    // The text has been replaced in the meantime, so the tick must not wipe another message.
    Tree().TimerTimer();
    EXPECT_EQ(form->StatusText(), "другое");
    // Forgotten: a later tick leaves even the same text alone.
    Trigger(Nav().NextMnemoAction());
    const QString text = form->StatusText();
    // The first tick clears the load text and forgets it. The same words put back by hand then
    // survive the second tick.
    Tree().TimerTimer();
    form->ShowStatusText(text);
    Tree().TimerTimer();
    EXPECT_EQ(form->StatusText(), text);
}

TEST_F(Navigation, FailedShowKeepsThePreviousMnemoAndTheHistory)
{
    Open();
    // Spoiling the file after Open works because a mnemo is read at its first show, and Бета has
    // not been shown yet.
    ASSERT_TRUE(WriteBytes(work + "/Scopix/Mnemos/" + NavMnemos[B].id + ".xml", "<Mnemo"));
    const QStringList history = Tree().History().MnemoHistory();
    Trigger(Nav().NextMnemoAction());
    EXPECT_EQ(Current(), "Альфа");
    EXPECT_TRUE(Mnemo(A)->isVisible());
    // A show enters the history only when it succeeds; otherwise Back would lead to a mnemo that
    // was never seen.
    EXPECT_EQ(Tree().History().MnemoHistory(), history);
    EXPECT_TRUE(form->StatusLog().contains("Не удалось загрузить мнемосхему 'Бета'"));
    EXPECT_FALSE(form->StatusText().startsWith(" Мнемосхема загружена"));
}

TEST_F(Navigation, LimitOfLoadedMnemosUnloadsTheOldest)
{
    // With a limit of 2 the third show pushes out the oldest. Ages count back from the newest:
    // Гамма has 1, Бета 2, and Альфа is unloaded.
    Settings().MaxLoadedMnemoQuan = 2;
    Open();
    ASSERT_TRUE(Show(B));
    ASSERT_TRUE(Show(C));
    EXPECT_FALSE(Mnemo(A)->Loaded());
    EXPECT_TRUE(Mnemo(B)->Loaded());
    EXPECT_EQ(Mnemo(B)->LoadAge(), 2);
    EXPECT_EQ(Mnemo(C)->LoadAge(), 1);
}

TEST_F(Navigation, BackAndForwardWithTheirHints)
{
    Open();
    ASSERT_TRUE(Show(B));
    // The history is now Альфа, Бета, Гамма with the position on 2, the last entry.
    ASSERT_TRUE(Show(C));
    EXPECT_TRUE(Nav().BackMnemoAction()->isEnabled());
    EXPECT_FALSE(Nav().ForwardMnemoAction()->isEnabled());
    EXPECT_EQ(Nav().BackMnemoActionHint(), "Назад на 'Бета'");
    EXPECT_EQ(Nav().ForwardMnemoActionHint(), "");
    // The pointer resting on them: the tool tips name the entries.
    Nav().BackMnemoAction()->hover();
    EXPECT_EQ(Nav().BackMnemoAction()->toolTip(), "Назад на 'Бета'");
    Nav().ForwardMnemoAction()->hover();
    EXPECT_EQ(Nav().ForwardMnemoAction()->toolTip(), "Вперёд");

    Trigger(Nav().BackMnemoAction());
    EXPECT_EQ(Current(), "Бета");
    EXPECT_EQ(Nav().ForwardMnemoActionHint(), "Вперёд на 'Гамма'");
    // Back from position 1: the first entry, Back off, the filter gone.
    SetFilter("е"); // Бета, Дельта
    // Альфа does not match the filter, so Back clears the filter to be able to show it. The three
    // entries stay, and only the position moves to 0.
    Trigger(Nav().BackMnemoAction());
    EXPECT_EQ(Current(), "Альфа");
    EXPECT_EQ(form->Tree().Filter(), "");
    EXPECT_FALSE(Nav().BackMnemoAction()->isEnabled());
    EXPECT_EQ(Nav().BackMnemoActionHint(), "");
    EXPECT_EQ(Tree().History().MnemoHistory().size(), 3);

    // Forward keeps a filter typed meanwhile; the filtered-out last entry is
    // not shown, the position moves and no hint reads past the list.
    SetFilter("е");
    Trigger(Nav().ForwardMnemoAction());
    EXPECT_EQ(Current(), "Бета");
    EXPECT_EQ(form->Tree().Filter(), "е");
    // The position goes from 1 to 2, but Гамма is hidden by the filter. Бета stays current,
    // nothing is selected, and Back names entry 1, which is Бета again.
    Trigger(Nav().ForwardMnemoAction());
    EXPECT_EQ(Current(), "Бета");
    EXPECT_EQ(Tree().History().MnemoHistoryIndex(), 2);
    EXPECT_EQ(Tree().SelectedNode(), nullptr);
    EXPECT_FALSE(Nav().ForwardMnemoAction()->isEnabled());
    EXPECT_TRUE(Nav().BackMnemoAction()->isEnabled());
    EXPECT_EQ(Nav().ForwardMnemoActionHint(), "");
    EXPECT_EQ(Nav().BackMnemoActionHint(), "Назад на 'Бета'");

    // A new show from the tree drops nothing behind the last entry.
    SetFilter("");
    ASSERT_TRUE(Show(D));
    EXPECT_EQ(Tree().History().MnemoHistory().size(), 4);
    // An entry whose mnemo is gone names no mnemo.
    Tree().History().Record(QUuid::createUuid());
    Tree().UpdateHistoryActions();
    Trigger(Nav().BackMnemoAction());
    EXPECT_EQ(Nav().ForwardMnemoActionHint(), "Вперёд на 'Нет мнемосхемы с таким идентификатором'");
}

TEST_F(Navigation, HistoryResetOnLeavingAdjustModeAndClearedOnClose)
{
    Open();
    ASSERT_TRUE(Show(B));
    // The history shrinks to the current mnemo, so Back has nowhere to go.
    form->Tree().SetAdjustMode(false);
    EXPECT_EQ(Tree().History().MnemoHistory(), QStringList({TMnemoHistory::GuidText(IdOf(B))}));
    EXPECT_FALSE(Nav().BackMnemoAction()->isEnabled());
    form->CloseProject(false);
    // A position of -1 means an empty history.
    EXPECT_EQ(Tree().History().MnemoHistoryIndex(), -1);
}

TEST_F(Navigation, CtrlTabMovesTheFocusBetweenTreeAndMainWindow)
{
    Open();
    form->show();
    Tree().show();
    Tree().activateWindow();
    // Window activation comes later from the window system, so it is waited for. It is fatal
    // because the key press below needs the tree to be active.
    ASSERT_TRUE(test::WaitFor([&] { return Tree().isActiveWindow(); }, 2000));
    Tree().TreeView()->setFocus();
    QTest::keyClick(Tree().TreeView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(test::WaitFor([&] { return form->isActiveWindow(); }, 2000));
    QTest::keyClick(form.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(test::WaitFor([&] { return Tree().isActiveWindow(); }, 2000));
}

TEST_F(Navigation, BackspaceIsTheFilterTextsWhileTheFilterBoxHasTheFocus)
{
    Open();
    // The handler gets the widget directly, so no window has to be active. While the filter box
    // has the focus, Alt+Left is the one shortcut left.
    Nav().FocusChanged(Tree().FilterBox());
    EXPECT_EQ(Nav().BackMnemoAction()->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::ALT | Qt::Key_Left)}));
    Nav().FocusChanged(Tree().TreeView());
    EXPECT_EQ(Nav().BackMnemoAction()->shortcuts().size(), 2);
}

TEST_F(Navigation, ZoomByTheNumericPadTheScaleMenuAndTheWheel)
{
    // A maximised window would not keep the size set next, and the best fit check at the end
    // counts on a width of 500.
    form->setWindowState(Qt::WindowNoState); // the first start is maximised
    form->resize(500, 400);
    form->show();
    form->activateWindow();
    Open();
    // Key presses reach the shortcuts of the active window, so the zoom keys wait for the
    // activation.
    ASSERT_TRUE(test::WaitFor([&] { return form->isActiveWindow(); }, 2000));
    TMnemo *a = Mnemo(A);
    QScrollArea *box = form->ScrollBox();
    EXPECT_EQ(box->contextMenuPolicy(), Qt::CustomContextMenu); // run mode, scaleable
    TZoomActions &zoom = form->Zoom();
    EXPECT_TRUE(zoom.ScaleIncAction()->isEnabled());
    EXPECT_FALSE(zoom.Scale100Action()->isEnabled());

    QTest::keyClick(form.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_DOUBLE_EQ(a->Scale(), 1.5);
    EXPECT_EQ(zoom.CurrentScaleLabel()->text(), "150%");
    // The mnemo measures 400 by 300 at scale 1, which gives 600 by 450 at 1.5.
    EXPECT_EQ(box->widget()->size(), QSize(600, 450));
    // Lets the layout show the scroll bars that the larger mnemo needs.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    EXPECT_TRUE(zoom.Scale100Action()->isEnabled());
    EXPECT_TRUE(zoom.ScaleDecAction()->isEnabled());

    // The scale menu near the lower edge: the mnemo point under it stays there.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    const QPoint p(120, box->viewport()->height() - 8);
    const auto mnemoPoint = [&] {
        // From viewport to mnemo coordinates: add the scroll offset, then divide by the scale. At
        // x = 120 with no scrolling this is 80 at scale 1.5; at 2.0 the same point lies at 160, so
        // the bar must move to 40.
        return QPointF((p.x() + box->horizontalScrollBar()->value()) / a->Scale(),
                       (p.y() + box->verticalScrollBar()->value()) / a->Scale());
    };
    const QPointF before = mnemoPoint();
    // Remembers the point in viewport coordinates, and the menu's zoom command keeps that point in
    // place.
    zoom.ScalePopupMenuPopup(box->viewport()->mapToGlobal(p));
    EXPECT_EQ(zoom.PopupPoint(), p);
    QAction *inc = zoom.ScalePopupMenu()->actions().at(0);
    EXPECT_TRUE(inc->isEnabled());
    inc->trigger();
    // An open popup takes the keyboard input, so it is closed before the key presses that follow.
    zoom.ScalePopupMenu()->hide();
    EXPECT_DOUBLE_EQ(a->Scale(), 2.0);
    const QPointF after = mnemoPoint();
    // The scroll bars hold whole pixels, so the point may be off by a fraction.
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);

    // The wheel at scale 2: a notch is 240 pixels; not while panning.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    const int bottom = box->verticalScrollBar()->value();
    // One notch must fit completely, otherwise the bar would stop at its minimum and the
    // difference would not be 240.
    ASSERT_GT(bottom, 240);
    const auto wheel = [&](Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(p), box->viewport()->mapToGlobal(QPointF(p)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box->viewport(), &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(wheel(Qt::NoModifier));
    EXPECT_EQ(box->verticalScrollBar()->value(), bottom - 240);
    form->SetPanning(true);
    // While panning the event is left unaccepted and the bar does not move.
    EXPECT_FALSE(wheel(Qt::NoModifier));
    EXPECT_EQ(box->verticalScrollBar()->value(), bottom - 240);
    form->SetPanning(false);

    QTest::keyClick(form.get(), Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(a->Scale(), 1.0);
    QTest::keyClick(form.get(), Qt::Key_Asterisk, Qt::KeypadModifier);
    // The smaller ratio wins so that the whole mnemo fits. The width gives 500 / 400 = 1.25; the
    // height decides once the box is lower than 375 pixels.
    EXPECT_NEAR(a->Scale(), std::min(500.0 / 400, box->height() / 300.0), 1e-9);
    // A mnemo that is not scaleable takes no zoom command.
    a->Header().Scaleable = false;
    // The flag was written straight into the header, so the actions are refreshed by hand.
    zoom.UpdateActions();
    EXPECT_FALSE(zoom.ScaleIncAction()->isEnabled());
    EXPECT_FALSE(zoom.ScaleBestFitAction()->isEnabled());
}

TEST_F(Navigation, KeypadPressesZoomWhenTheShortcutMapMissesThem)
{
    Open();
    TMnemo *a = Mnemo(A);
    // As the X11 platform delivers them: a plain key press, no shortcut match.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "+");
    // sendEvent hands the event to the widget without passing through the shortcut map, so the
    // zoom here comes from the handling of the key press itself.
    QApplication::sendEvent(form->ScrollBox()->viewport(), &plus);
    EXPECT_DOUBLE_EQ(a->Scale(), 1.5);
    QKeyEvent rowPlus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QApplication::sendEvent(form->ScrollBox()->viewport(), &rowPlus);
    EXPECT_DOUBLE_EQ(a->Scale(), 1.5); // only the numeric pad zooms
    // Keys of other windows are theirs.
    QKeyEvent treePlus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, "+");
    // The tree is a window of its own, so the same keypad key sent there must leave the scale at
    // 1.5.
    QApplication::sendEvent(Tree().TreeView(), &treePlus);
    EXPECT_DOUBLE_EQ(a->Scale(), 1.5);
}
