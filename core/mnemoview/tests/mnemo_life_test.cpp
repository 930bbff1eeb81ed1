/*
 * Drives a TMnemo through loading, showing, polling, hiding, mode switches, playback, insertion,
 * saving and unloading, against the simulated shell, store and polling that World provides. A test
 * scripts the behaviour of stored objects by name in world->factory before the load, because
 * showing the mnemo in run mode already registers their passports. It then calls the mnemo
 * directly and checks its state together with world->log, where objects and playback workers leave
 * entries in the order they were called. Polling and refreshing are separate steps: World::Poll
 * marks a group's data as new, and RefreshTick passes it on to the subscribers.
 */
#include "mnemofixture.h"

#include "messages.h"
#include "settings.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

using namespace scopix;

using namespace mtest;

namespace {

// One fixed id ties together the file WriteMnemo stores, the mnemo MakeMnemo opens and the GUID_
// key of its stored zoom.
const QUuid MnemoID = sx::Guid("{0A1B2C3D-1111-4222-8333-444455556666}");

// Gives each test a new World. The mnemo pointer stays empty until Shown or the test itself fills
// it, so Gauge can be used only after that.
class MnemoLife : public ::testing::Test
{
protected:
    void SetUp() override { world = FreshWorld(); }
    void TearDown() override
    {
        // The mnemo goes first because ending it may still write to the world: a mnemo destroyed
        // in playback stops its worker, which logs into world->log.
        mnemo.reset();
        world.reset();
    }

    // A mnemo of the named objects, loaded and shown in run mode as the current one.
    TMnemo &Shown(const std::vector<StoredObject> &objects)
    {
        // A test that sets shell.adjust before calling this gets the mnemo loaded in adjust mode
        // instead, with LoadedMode() true.
        world->WriteMnemo(MnemoID, objects);
        mnemo = world->MakeMnemo(MnemoID);
        // Set before showing, since a switch to run mode starts polling only for the shell's
        // current mnemo or for a NeverStop one.
        world->shell.current = mnemo.get();
        // An ASSERT cannot be used here: it returns without a value, and this function returns a
        // reference.
        EXPECT_TRUE(mnemo->ShowMnemo());
        return *mnemo;
    }
    // The cast is unchecked and relies on the test factory making TestGauge controls. The index is
    // the object's place in the list given to WriteMnemo.
    TestGauge *Gauge(int i) const { return static_cast<TestGauge *>(mnemo->Object(i)->Control()); }

    // Declared before mnemo so that member destruction, which runs in reverse order, would also
    // end the mnemo first.
    std::unique_ptr<World> world;
    std::unique_ptr<TMnemo> mnemo;
};

TEST_F(MnemoLife, ObjectsOnOnePassportShareOneRecordAndFastAndNormalShareIt)
{
    const TPasspHead a1 = World::Analog(1, 1);
    // The second number of a passport entry picks the polling group: 0 is the normal group, 1 the
    // fast one.
    world->factory.behaviours[QStringLiteral("A")].passps = {{a1, 0}};
    world->factory.behaviours[QStringLiteral("B")].passps = {{a1, 0}, {a1, 1}};
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});

    // Three registrations of a1, one by A and two by B, end in a single record; the pointer
    // comparisons below prove the sharing.
    EXPECT_EQ(m.RecordCount(), 1);
    ASSERT_EQ(Gauge(0)->records.size(), 1u);
    ASSERT_EQ(Gauge(1)->records.size(), 2u);
    EXPECT_EQ(Gauge(0)->records[0], Gauge(1)->records[0]);
    EXPECT_EQ(Gauge(1)->records[1], Gauge(1)->records[0]);
    ASSERT_GE(m.FastGroup(), 0);
    ASSERT_GE(m.NormalGroup(), 0);
    EXPECT_NE(m.FastGroup(), m.NormalGroup());
    // A shared record does not merge the groups: each one still lists the passport for its own
    // polling.
    EXPECT_GE(world->Params(m.FastGroup()), 1);
    EXPECT_GE(world->Params(m.NormalGroup()), 1);
    // Subscribed once per group however many passports an object registers there.
    EXPECT_EQ(m.Subscribers(false).size(), 2u);
    // Only B registered a passport in the fast group, while A and B are both in the normal one.
    EXPECT_EQ(m.Subscribers(true).size(), 1u);

    // Right after registration the record reads "no connection", as the polling code sets it.
    EXPECT_EQ(Gauge(0)->records[0]->State, PasspStateNoConnection);
    EXPECT_TRUE(Gauge(0)->records[0]->Head == a1);
    EXPECT_TRUE(m.RefreshTimerActive());
    EXPECT_TRUE(world->Running(m.NormalGroup()));
}

TEST_F(MnemoLife, TickCallsFastThenNormalSubscribersEachInItsOwnGuard)
{
    const TPasspHead a1 = World::Analog(1, 1), a2 = World::Analog(1, 2);
    world->factory.behaviours[QStringLiteral("A")].passps = {{a1, 0}};
    world->factory.behaviours[QStringLiteral("B")].passps = {{a2, 1}};
    // B comes before C among the fast subscribers, so C's entry after B's shows that the exception
    // did not end the round.
    world->factory.behaviours[QStringLiteral("B")].throwInChanged = true;
    world->factory.behaviours[QStringLiteral("C")].passps = {{a2, 1}, {a1, 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
    // Changing the store alone notifies nobody. Poll has to raise the group's new-data flag before
    // RefreshTick calls a subscriber.
    world->store.GetAnalogPassp(1, 1)->State = 3;
    world->store.GetAnalogPassp(1, 1)->Value = 7.5f;

    world->log.clear();
    m.RefreshTick(); // nothing new: nobody is called
    EXPECT_TRUE(world->log.empty());

    // The normal group is polled first on purpose of the check below: the calls still come fast
    // first, so their order is set by the tick and not by the polls.
    world->Poll(m.NormalGroup());
    world->Poll(m.FastGroup());
    EXPECT_TRUE(m.NewData(true));
    EXPECT_TRUE(m.NewData(false));
    m.RefreshTick();
    // C is in both groups and is called twice, with 1 for the fast group and 0 for the normal one.
    // Within a group the calls follow the object order.
    const Log expected = {QStringLiteral("B:Changed(1)"), QStringLiteral("C:Changed(1)"),
                          QStringLiteral("A:Changed(0)"), QStringLiteral("C:Changed(0)")};
    EXPECT_EQ(world->log, expected);
    // The tick consumes both flags, so another tick without a poll would call nobody.
    EXPECT_FALSE(m.NewData(true));
    EXPECT_FALSE(m.NewData(false));
    // A is only in the normal group, so it was called once and saw the state 3 that was put in the
    // store.
    ASSERT_EQ(Gauge(0)->seen.size(), 1u);
    EXPECT_EQ(Gauge(0)->seen[0], 3);
    EXPECT_FLOAT_EQ(Gauge(0)->records[0]->analogValue(), 7.5f);

    // Only the fast group polled: only its subscribers hear of it.
    world->log.clear();
    // C also has a normal passport but is called just once here, because the normal group's flag
    // stays down.
    world->Poll(m.FastGroup());
    m.RefreshTick();
    EXPECT_EQ(world->log, (Log{QStringLiteral("B:Changed(1)"), QStringLiteral("C:Changed(1)")}));
}

TEST_F(MnemoLife, RecordAccessIsLimitedToTheMnemosOwnRecords)
{
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}});
    TPassp *own = Gauge(0)->records[0];
    // A valid TPassp that the mnemo did not create. It is refused for not being one of the mnemo's
    // records, just as a null pointer is.
    TPassp foreign{};
    TPassp out{};
    EXPECT_TRUE(m.GetPasspValue(own, out));
    EXPECT_TRUE(out.Head == own->Head);
    EXPECT_FALSE(m.GetPasspValue(&foreign, out));
    EXPECT_FALSE(m.GetPasspValue(nullptr, out));
    EXPECT_EQ(m.GetPasspErrorText(&foreign), QStringLiteral("Ошибка!"));
    EXPECT_EQ(m.GetPasspErrorText(nullptr), QStringLiteral("Ошибка!"));
    // For a record of its own the mnemo derives the text from State, so writing State directly is
    // enough to select each message.
    own->State = PasspStateNotPolled;
    EXPECT_EQ(m.GetPasspErrorText(own), QStringLiteral("Параметр еще не опрошен"));
    own->State = PasspStateNoConnection;
    EXPECT_EQ(m.GetPasspErrorText(own), QStringLiteral("Нет связи с сервером"));
}

// One row of the hiding table. The first two flags say which groups get a passport, the next four
// are the objects' answers when asked whether polling may stop, and the last three are what must
// still run after HideMnemo.
struct StopCase
{
    const char *name;
    bool fastGroup, normalGroup;
    bool aFast, aNormal; // answers of object A
    bool bFast, bNormal; // answers of object B
    bool fastRuns, normalRuns, timerRuns;
};

class StopMatrix : public MnemoLife, public ::testing::WithParamInterface<StopCase>
{
};

// A group stops when both objects agree to it, with one addition: a refusal in the fast round
// keeps the normal group running too. The refresh timer runs as long as one group does.
TEST_P(StopMatrix, HidingStopsOnlyWhatEveryObjectLetsGo)
{
    const StopCase &c = GetParam();
    std::vector<Passp> passps;
    if (c.normalGroup)
        passps.push_back({World::Analog(1, 1), 0});
    if (c.fastGroup)
        passps.push_back({World::Analog(1, 2), 1});
    Behaviour &a = world->factory.behaviours[QStringLiteral("A")];
    // Only A registers passports. B has none and is asked all the same, so its refusal counts as
    // much as A's.
    a.passps = passps;
    a.canStopFast = c.aFast;
    a.canStopNormal = c.aNormal;
    Behaviour &b = world->factory.behaviours[QStringLiteral("B")];
    b.canStopFast = c.bFast;
    b.canStopNormal = c.bNormal;
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});

    // Drops the entries from loading, so that the counts below cover only the questions asked
    // while hiding.
    world->log.clear();
    m.HideMnemo();
    EXPECT_EQ(world->Running(m.FastGroup()), c.fastRuns);
    EXPECT_EQ(world->Running(m.NormalGroup()), c.normalRuns);
    EXPECT_EQ(m.RefreshTimerActive(), c.timerRuns);
    // Every object is asked in each round that has a group, even after a refusal.
    const auto asked = [&](const QString &what) {
        return std::count(world->log.begin(), world->log.end(), what);
    };
    // B is the second object, so counting its questions shows that a refusal by A does not cut the
    // round short. A group that does not exist is not asked about.
    EXPECT_EQ(asked(QStringLiteral("B:CanStop(fast)")), c.fastGroup ? 1 : 0);
    EXPECT_EQ(asked(QStringLiteral("B:CanStop(normal)")), c.normalGroup ? 1 : 0);
}

// In OneKeepsFast both objects release the normal group, but A refuses the fast one, and all three
// results are true. In OneKeepsNormal the fast group stops and only the normal group and the timer
// go on. The names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopMatrix,
    ::testing::Values(
        StopCase{"AllAgree", true, true, true, true, true, true, false, false, false},
        StopCase{"OneKeepsFast", true, true, false, true, true, true, true, true, true},
        StopCase{"OneKeepsNormal", true, true, true, true, true, false, false, true, true},
        StopCase{"NoFastGroupAllAgree", false, true, true, true, true, true, false, false, false},
        StopCase{"NoFastGroupFastRefusalIgnored", false, true, false, true, false, true, false,
                 false, false},
        StopCase{"NoNormalGroupFastRefused", true, false, true, true, false, true, true, false,
                 true},
        StopCase{"NoNormalGroupNormalRefusalIgnored", true, false, true, false, true, false, false,
                 false, false}),
    [](const ::testing::TestParamInfo<StopCase> &i) { return std::string(i.param.name); });

TEST_F(MnemoLife, NeverStopMnemoKeepsPollingWhenHidden)
{
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    // The last argument is extra XML for the mnemo's file. NeverStop there makes HideMnemo leave
    // both the group and the refresh timer running.
    world->WriteMnemo(MnemoID, {{QStringLiteral("A")}}, 200, 100,
                      QStringLiteral("<NeverStop>true</NeverStop>"));
    mnemo = world->MakeMnemo(MnemoID);
    ASSERT_TRUE(mnemo->ShowMnemo());
    mnemo->HideMnemo();
    EXPECT_TRUE(world->Running(mnemo->NormalGroup()));
    EXPECT_TRUE(mnemo->RefreshTimerActive());
}

// Entering adjust mode empties and stops the groups but keeps their handles; going back to run
// mode fills and starts the same groups again.
TEST_F(MnemoLife, AdjustModeRoundTripStopsGroupsAndRegistersAgain)
{
    const TPasspHead a1 = World::Analog(1, 1), a2 = World::Analog(1, 2);
    world->factory.behaviours[QStringLiteral("A")].passps = {{a1, 0}, {a2, 1}};
    world->factory.behaviours[QStringLiteral("B")].passps = {{a1, 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});
    const int fast = m.FastGroup(), normal = m.NormalGroup();

    world->log.clear();
    ASSERT_TRUE(m.SetAdjustMode(true));
    // LoadedMode() is true in adjust mode and false in run mode, so it flips with each switch.
    EXPECT_TRUE(m.LoadedMode());
    EXPECT_EQ(m.RecordCount(), 0);
    EXPECT_TRUE(m.Subscribers(false).empty());
    EXPECT_TRUE(m.Subscribers(true).empty());
    EXPECT_EQ(m.FastGroup(), fast); // handles kept
    EXPECT_EQ(m.NormalGroup(), normal);
    // The group still exists under its old handle but holds no parameters, because the records
    // they pointed to are gone.
    EXPECT_EQ(world->Params(fast), 0);
    EXPECT_EQ(world->Params(normal), 0);
    EXPECT_FALSE(world->Running(fast));
    EXPECT_FALSE(world->Running(normal));
    EXPECT_FALSE(m.RefreshTimerActive());
    EXPECT_NE(std::find(world->log.begin(), world->log.end(), QStringLiteral("A:Adjust")),
              world->log.end());

    world->log.clear();
    ASSERT_TRUE(m.SetAdjustMode(false));
    EXPECT_FALSE(m.LoadedMode());
    // Three registrations give two records: a1 shared by A and B, and a2 of A alone.
    EXPECT_EQ(m.RecordCount(), 2);
    EXPECT_EQ(m.Subscribers(false).size(), 2u);
    EXPECT_EQ(m.Subscribers(true).size(), 1u);
    // One record each group, however many objects asked for it.
    EXPECT_EQ(world->Params(fast), 1);
    EXPECT_EQ(world->Params(normal), 1);
    EXPECT_TRUE(world->Running(fast));
    EXPECT_TRUE(world->Running(normal));
    EXPECT_TRUE(m.RefreshTimerActive());
    EXPECT_EQ(Gauge(0)->records[0], Gauge(1)->records[0]);
    // Registering again starts the record afresh, so it reads "no connection" until the next poll,
    // as after the first load.
    EXPECT_EQ(Gauge(0)->records[0]->State, PasspStateNoConnection);
    // Passports are registered before the object hears of run mode.
    const auto work = std::find(world->log.begin(), world->log.end(), QStringLiteral("A:Work"));
    EXPECT_NE(work, world->log.end());
    // The passport list was rebuilt on the way.
    EXPECT_EQ(m.Data().ParamList.Count(), 2);
}

// current and neverStop are the conditions at the moment of the switch to run mode; polling is the
// expected result for both the group and the timer.
struct RunSwitchCase
{
    const char *name;
    bool current, neverStop;
    bool polling; // groups and timer running after the switch to run mode
};

class RunSwitch : public MnemoLife, public ::testing::WithParamInterface<RunSwitchCase>
{
};

TEST_P(RunSwitch, PollingStartsOnlyForTheCurrentOrANeverStopMnemo)
{
    const RunSwitchCase &c = GetParam();
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    world->WriteMnemo(MnemoID, {{QStringLiteral("A")}}, 200, 100,
                      c.neverStop ? QStringLiteral("<NeverStop>true</NeverStop>") : QString());
    mnemo = world->MakeMnemo(MnemoID);
    // Current for the first showing in every row; the row's own value is applied later, while the
    // mnemo is in adjust mode, so only the second switch is under test.
    world->shell.current = mnemo.get();
    ASSERT_TRUE(mnemo->ShowMnemo());
    ASSERT_TRUE(mnemo->SetAdjustMode(true)); // the groups now exist, stopped and empty
    world->shell.current = c.current ? mnemo.get() : nullptr;
    ASSERT_TRUE(mnemo->SetAdjustMode(false));
    ASSERT_GE(mnemo->NormalGroup(), 0);
    // The passport is registered in each case. A mnemo that is not current has a filled group that
    // merely does not run.
    EXPECT_EQ(world->Params(mnemo->NormalGroup()), 1);
    EXPECT_EQ(world->Running(mnemo->NormalGroup()), c.polling);
    EXPECT_EQ(mnemo->RefreshTimerActive(), c.polling);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSwitch,
                         ::testing::Values(RunSwitchCase{"Current", true, false, true},
                                           RunSwitchCase{"NotCurrent", false, false, false},
                                           RunSwitchCase{"NotCurrentNeverStop", false, true, true}),
                         [](const ::testing::TestParamInfo<RunSwitchCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(MnemoLife, UnloadFreesObjectsPollingAndTheUndoList)
{
    // Insertion works only in adjust mode. It is used here to leave a modified flag and an undo
    // step for the unload to clear.
    world->shell.adjust = true;
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}});
    const TMnemoClassInfo cls{TestClassID, QStringLiteral("Тест"), QStringLiteral("TTestGauge"),
                              QStringLiteral("Test.bpl")};
    ASSERT_TRUE(m.InsertMnemoObject(cls, 30, 40));
    ASSERT_TRUE(m.Modified());
    world->shell.adjust = false;
    // Back in run mode the passports are registered, which gives the unload a live group to
    // release.
    ASSERT_TRUE(m.SetAdjustMode(false));
    // The handle is kept in a local because the mnemo's own becomes -1 on unload, while the
    // released group is still looked up by the old number.
    const int normal = m.NormalGroup();
    ASSERT_GE(normal, 0);

    m.UnloadMnemo();
    // LoadAge is -1 as long as nothing is loaded; a failed load leaves the same value.
    EXPECT_EQ(m.LoadAge(), -1);
    EXPECT_EQ(m.ObjectCount(), 0);
    EXPECT_TRUE(m.findChildren<TestGauge *>().isEmpty());
    // Equal counters mean that the package use taken by the inserted object was given back with
    // it.
    EXPECT_EQ(world->factory.acquired, world->factory.released);
    EXPECT_EQ(m.NormalGroup(), -1);
    ASSERT_NE(world->polling.group(normal), nullptr);
    // The polling side keeps the group's entry and marks it free rather than removing it.
    EXPECT_TRUE(world->polling.group(normal)->Free);
    EXPECT_EQ(m.RecordCount(), 0);
    EXPECT_TRUE(m.Subscribers(false).empty());
    EXPECT_FALSE(m.RefreshTimerActive());
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(m.UndoList().count(), 0);
}

// The parsed file outlives the call-up and goes with the memory trim, or
// with the objects when the mnemo is unloaded first.
TEST_F(MnemoLife, ParsedFileIsFreedAfterTheCallUpOrOnUnload)
{
    TMnemo &m = Shown({{QStringLiteral("A")}});
    EXPECT_TRUE(m.Document().HoldsParsedFile());
    QElapsedTimer waited;
    waited.start();
    // The trim arrives through the event loop, so events are pumped until the file is gone. The
    // limit of ten delays turns a trim that does not come into a failed check instead of a hang.
    while (m.Document().HoldsParsedFile() && waited.elapsed() < 10 * MemoryTrimDelay)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(m.Document().HoldsParsedFile());
    // The lower bound shows that the file was not dropped at once. Half the delay leaves slack,
    // since the clock starts only after ShowMnemo has returned.
    EXPECT_GE(waited.elapsed(), MemoryTrimDelay / 2);

    m.UnloadMnemo();
    ASSERT_TRUE(m.ShowMnemo());
    ASSERT_TRUE(m.Document().HoldsParsedFile());
    // No events are processed between showing and unloading here, so it is the unload that frees
    // the file, not the delayed trim.
    m.UnloadMnemo();
    EXPECT_FALSE(m.Document().HoldsParsedFile());
}

TEST_F(MnemoLife, PassportListKeepsHeadsThatDifferOnlyInTheGroup)
{
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0},
                                                             {World::Analog(2, 1), 0}};
    // B repeats a passport of A in the fast group. The polling group is not part of the passport's
    // identity, so this adds no entry to the list.
    world->factory.behaviours[QStringLiteral("B")].passps = {{World::Analog(1, 1), 1}};
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});
    m.RebuildParamList();
    // Three registrations leave two entries, 1:1 and 2:1. They share the passport number and
    // differ in GroupID alone.
    ASSERT_EQ(m.Data().ParamList.Count(), 2);
    EXPECT_EQ(m.Data().ParamList.GetItem(0).GroupID, 1);
    EXPECT_EQ(m.Data().ParamList.GetItem(1).GroupID, 2);
    // The registration tells them apart as well.
    EXPECT_EQ(m.RecordCount(), 2);
}

TEST_F(MnemoLife, InsertWithOkAddsObjectAndUndoStep)
{
    world->shell.adjust = true;
    TMnemo &m = Shown({{QStringLiteral("A")}});
    ASSERT_TRUE(m.LoadedMode());
    const TMnemoClassInfo cls{TestClassID, QStringLiteral("Тест"), QStringLiteral("TTestGauge"),
                              QStringLiteral("Test.bpl")};
    world->log.clear();
    // Taken after loading, so that the check further down counts just the one refresh caused by
    // the insertion.
    const int refreshes = world->shell.treeRefreshes;
    ASSERT_TRUE(m.InsertMnemoObject(cls, 30, 40));
    ASSERT_EQ(m.ObjectCount(), 2);
    TMnemoItem *item = m.Object(1);
    // The caption is built from the class caption and the control's name from the class name, each
    // with the first free number.
    EXPECT_EQ(item->Name(), QStringLiteral("Тест 1"));
    EXPECT_EQ(item->Control()->objectName(), QStringLiteral("TTestGauge1"));
    // The log gives height before width: BaseSize(10,20) belongs to an object 20 wide and 10 high.
    EXPECT_EQ(item->Bounds(), QRectF(30, 40, 20, 10));
    EXPECT_EQ(item->Control()->pos(), QPoint(30, 40));
    // The object gets its size and is put in adjust mode before its editor opens, so the user
    // edits an object that is already set up.
    EXPECT_EQ(world->log, (Log{QStringLiteral("new:BaseSize(10,20)"), QStringLiteral("new:Adjust"),
                               QStringLiteral("new:Edit")}));
    EXPECT_EQ(world->shell.selected, 1);
    EXPECT_TRUE(m.Modified());
    ASSERT_EQ(m.UndoList().count(), 1);
    const TUndo *step = m.UndoList().GetItem(0);
    EXPECT_EQ(step->Kind, TUndoKind::Insertion);
    EXPECT_EQ(step->Caption, QStringLiteral("Вставка нового объекта"));
    // The undo step refers to the object by its ID inside the Control node, not by pointer or
    // index.
    EXPECT_EQ(step->Node.tagName(), QStringLiteral("Ins"));
    EXPECT_EQ(mnxml::ChildText(step->Node.firstChildElement(QStringLiteral("Control")),
                               QStringLiteral("ID")),
              sx::GuidToString(item->ID()));
    EXPECT_EQ(world->shell.treeRefreshes, refreshes + 1);
    EXPECT_EQ(world->factory.released, 0); // the object keeps its package use

    // A second one of the class gets the next free caption.
    ASSERT_TRUE(m.InsertMnemoObject(cls, 0, 0));
    EXPECT_EQ(m.Object(2)->Name(), QStringLiteral("Тест 2"));
    EXPECT_EQ(m.Object(2)->Control()->objectName(), QStringLiteral("TTestGauge2"));
}

// The insertion point is given in zoomed pixels, while Bounds holds unscaled units.
TEST_F(MnemoLife, InsertOnAZoomedMnemoStoresUnscaledPlace)
{
    world->shell.adjust = true;
    TMnemo &m = Shown({});
    m.ZoomAt(0, 0, false, 2);
    ASSERT_DOUBLE_EQ(m.Scale(), 2);
    const TMnemoClassInfo cls{TestClassID, QStringLiteral("Тест"), QStringLiteral("TTestGauge"),
                              QStringLiteral("Test.bpl")};
    world->log.clear();
    ASSERT_TRUE(m.InsertMnemoObject(cls, 30, 41));
    TMnemoItem *item = m.Object(0);
    // At scale 2 the point (30, 41) is stored as (15, 20.5). The odd 41 shows that the half is
    // kept, so scaling back gives exactly 41. The size is not divided: 20 by 10 is stored and 40
    // by 20 is displayed.
    EXPECT_EQ(item->Bounds(), QRectF(15, 20.5, 20, 10));
    EXPECT_EQ(item->Control()->geometry(), QRect(30, 41, 40, 20));
    EXPECT_EQ(world->log.front(), QStringLiteral("new:BaseSize(10,20)"));
}

TEST_F(MnemoLife, InsertCancelledOrFailedLeavesMnemoUnchanged)
{
    world->shell.adjust = true;
    TMnemo &m = Shown({{QStringLiteral("A")}});
    const TMnemoClassInfo cls{TestClassID, QStringLiteral("Тест"), QStringLiteral("TTestGauge"),
                              QStringLiteral("Test.bpl")};
    // newObject scripts objects created by insertion, and refusing the edit plays the part of a
    // cancelled dialog. By then the control and the package use exist, so both have to be undone.
    world->factory.newObject.acceptEdit = false;
    EXPECT_FALSE(m.InsertMnemoObject(cls, 30, 40));
    EXPECT_EQ(m.ObjectCount(), 1);
    EXPECT_EQ(m.UndoList().count(), 0);
    EXPECT_FALSE(m.Modified());
    EXPECT_EQ(world->factory.acquired, world->factory.released);
    // Only A's control is left as a child, so the cancelled one was really deleted and not just
    // hidden.
    EXPECT_EQ(m.findChildren<TestGauge *>().size(), 1);

    world->factory.packageFails = true;
    EXPECT_FALSE(m.InsertMnemoObject(cls, 30, 40));
    const auto boxes = scopix::MessageScript::records();
    // Exactly one box: the package failure is reported, while the cancelled insertion before it
    // stayed silent.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Не удалось загрузить пакет 'Test.bpl'"));

    // Run mode inserts nothing.
    world->factory.packageFails = false;
    world->shell.adjust = false;
    ASSERT_TRUE(m.SetAdjustMode(false));
    EXPECT_FALSE(m.InsertMnemoObject(cls, 30, 40));
    EXPECT_EQ(world->factory.acquired, world->factory.released);
}

TEST_F(MnemoLife, ShowingAgainDoesNotReloadAndRestoresStoredZoom)
{
    // With this setting on, HideMnemo writes scale and position into the shell's settings node and
    // ShowMnemo reads them back.
    scopix::Settings().StoreMnemoScalePos = true;
    TMnemo &m = Shown({{QStringLiteral("A")}});
    EXPECT_EQ(world->factory.loads, 1);
    m.ZoomAt(0, 0, false, 2);
    m.HideMnemo();
    const QDomElement e = world->shell.MnemosSettingsNode().firstChildElement(
        QStringLiteral("GUID_") + sx::GuidToPlainString(MnemoID));
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(mnxml::ChildText(e, QStringLiteral("Scale")), QStringLiteral("2"));
    // The order of the child elements is checked as well as their presence: Scale, then X, then Y.
    QStringList order;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        order << c.tagName();
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("Scale"), QStringLiteral("X"), QStringLiteral("Y")}));

    // Changes the scale while hidden, so that the 2 seen after showing again can come only from
    // the stored settings.
    m.ZoomAt(0, 0, false, 1);
    ASSERT_TRUE(m.ShowMnemo());
    // Still one load: the second showing reuses the objects already in memory.
    EXPECT_EQ(world->factory.loads, 1);
    EXPECT_DOUBLE_EQ(m.Scale(), 2);
    EXPECT_EQ(m.LoadAge(), 1);
}

// Loading's progress is short information beside the status text; the
// status text itself tells what is loading, and saving keeps its progress there.
TEST_F(MnemoLife, LoadProgressIsShortInformationSaveProgressTheStatusText)
{
    world->shell.adjust = true;
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});
    const QStringList &info = world->shell.infos;
    EXPECT_TRUE(info.contains(QStringLiteral("XML...")));
    EXPECT_TRUE(info.contains(QStringLiteral("0")));
    EXPECT_TRUE(info.contains(QStringLiteral("фон...")));
    EXPECT_EQ(info.last(), QString()); // cleared when shown
    // Loading and saving use the same "XML..." text, so the list it lands in tells the two kinds
    // of progress apart.
    EXPECT_FALSE(world->shell.statuses.contains(QStringLiteral("XML...")));
    EXPECT_TRUE(world->shell.statuses.first().startsWith(
        QStringLiteral("Подождите, идёт загрузка мнемосхемы \"")));

    // Emptied so that the checks below see only what saving reports.
    world->shell.statuses.clear();
    world->shell.infos.clear();
    m.SetModified(true);
    ASSERT_TRUE(m.SaveMnemo());
    EXPECT_TRUE(world->shell.statuses.contains(QStringLiteral("XML...")));
    EXPECT_FALSE(world->shell.infos.contains(QStringLiteral("XML...")));
}

TEST_F(MnemoLife, UnreadableMnemoStaysHiddenWithItsErrors)
{
    mnemo = world->MakeMnemo(MnemoID); // no file written
    EXPECT_FALSE(mnemo->ShowMnemo());
    EXPECT_TRUE(mnemo->isHidden());
    EXPECT_EQ(mnemo->LoadAge(), -1);
    // The status line gives the general failure, while the exact reason stays in LoadErrors for
    // the caller to read.
    EXPECT_EQ(world->shell.statuses.last(),
              QStringLiteral("Не удалось загрузить мнемосхему 'Мнемосхема'"));
    ASSERT_EQ(mnemo->LoadErrors().size(), 1);
    EXPECT_TRUE(mnemo->LoadErrors()[0].startsWith(QStringLiteral("Не найден файл")));
}

TEST_F(MnemoLife, LoadErrorsOfAMissingClassAreShownOnceAndTheOthersLoad)
{
    world->WriteMnemo(MnemoID, {{QStringLiteral("A")}});
    // A second object of an unknown class, spliced into the file.
    const QString file =
        world->project + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoID);
    QDomDocument doc = mnxml::ReadDocument(file);
    QDomElement controls = doc.documentElement().firstChildElement(QStringLiteral("Controls"));
    // A copy of A's element is a complete, well-formed object, so the changed ClassID is what
    // makes it fail.
    QDomElement bad = controls.firstChildElement().cloneNode(true).toElement();
    bad.setAttribute(QStringLiteral("ClassID"),
                     QStringLiteral("{99999999-8888-7777-6666-555555555555}"));
    mnxml::SetChildText(bad, QStringLiteral("Name"), QStringLiteral("Z"));
    controls.appendChild(bad);
    ASSERT_TRUE(mnxml::SaveDocument(doc, file, nullptr));

    mnemo = world->MakeMnemo(MnemoID);
    ASSERT_TRUE(mnemo->ShowMnemo());
    EXPECT_EQ(mnemo->ObjectCount(), 1);
    ASSERT_EQ(world->shell.loadErrorsShown.size(), 1);
    EXPECT_EQ(world->shell.loadErrorsShown[0],
              QStringLiteral("Не удалось создать объект 'Z' (Не найден класс с идентификатором "
                             "{99999999-8888-7777-6666-555555555555})"));
    // Errors handed to the shell are dropped from the mnemo, so they are not shown again. After a
    // load that fails entirely they are kept.
    EXPECT_TRUE(mnemo->LoadErrors().isEmpty());
}

// A worker that notes what it saw of the mnemo when it was told to end.
class RecordingWorker : public TPlaybackWorker
{
public:
    // Holds plain references, so the mnemo and the log must both outlive the worker.
    RecordingWorker(TMnemo &m, Log &log) : m_mnemo(m), m_log(log) {}
    void SetTime(TDateTime) override { m_log.push_back(QStringLiteral("worker:SetTime")); }
    void Terminate() override { m_log.push_back(QStringLiteral("worker:Terminate")); }
    void Wait() override
    {
        // Records the count at the moment the mnemo waits for the worker. A value of 1 proves that
        // the records the worker may be using had not been freed yet.
        m_log.push_back(QStringLiteral("worker:Wait records=%1").arg(m_mnemo.RecordCount()));
    }
    ~RecordingWorker() override { m_log.push_back(QStringLiteral("worker:freed")); }

private:
    TMnemo &m_mnemo;
    Log &m_log;
};

TEST_F(MnemoLife, PlaybackWorkerEndsBeforeTheRecordsAreFreed)
{
    // The mnemo gets its worker from this hook when playback begins. The lambda reaches the log
    // through the fixture, so the world must outlive the worker.
    world->env.PlaybackWorkers = [this](TMnemo &m) {
        return std::make_unique<RecordingWorker>(m, world->log);
    };
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}});
    m.SetPlayback(true);
    EXPECT_TRUE(m.InPlayback());
    // Playback takes over the records, so the regular polling of the group is stopped meanwhile.
    EXPECT_FALSE(world->Running(m.NormalGroup()));

    world->log.clear();
    m.UnloadMnemo();
    ASSERT_GE(world->log.size(), 5u);
    // Unloading may log more than is compared here. The size check above keeps resize from padding
    // a shorter log with empty entries.
    world->log.resize(5);
    // The worker is told to end, waited for and destroyed before the first object hears that it is
    // hidden; the records go after the wait.
    EXPECT_EQ(world->log, (Log{QStringLiteral("worker:Terminate"), QStringLiteral("worker:SetTime"),
                               QStringLiteral("worker:Wait records=1"),
                               QStringLiteral("worker:freed"), QStringLiteral("A:Hidden")}));
    EXPECT_EQ(m.RecordCount(), 0);
    EXPECT_EQ(m.NormalGroup(), -1);
}

TEST_F(MnemoLife, PlaybackOffMarksRecordsUnpolledAndRestartsPolling)
{
    world->env.PlaybackWorkers = [this](TMnemo &m) {
        return std::make_unique<RecordingWorker>(m, world->log);
    };
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}});
    m.SetPlayback(true);
    world->log.clear();
    m.SetPlayback(false);
    EXPECT_FALSE(m.InPlayback());
    // Values left from playback must not pass for live ones, so the records are marked as not
    // polled yet.
    EXPECT_EQ(Gauge(0)->records[0]->State, PasspStateNotPolled);
    // Both flags are raised, though A uses only the normal group, so the next tick makes the
    // subscribers redraw without waiting for a poll.
    EXPECT_TRUE(m.NewData(false));
    EXPECT_TRUE(m.NewData(true));
    EXPECT_TRUE(world->Running(m.NormalGroup()));
    EXPECT_EQ(world->log.front(), QStringLiteral("worker:Terminate"));
    EXPECT_NE(std::find(world->log.begin(), world->log.end(), QStringLiteral("A:Playback(0)")),
              world->log.end());
}

TEST_F(MnemoLife, EnteringAdjustModeInPlaybackStopsTheWorkerBeforeTheRecordsGo)
{
    world->env.PlaybackWorkers = [this](TMnemo &m) {
        return std::make_unique<RecordingWorker>(m, world->log);
    };
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}});
    m.SetPlayback(true);
    world->log.clear();
    ASSERT_TRUE(m.SetAdjustMode(true));
    EXPECT_FALSE(m.InPlayback());
    ASSERT_GE(world->log.size(), 4u);
    // Entries 0 and 1 are Terminate and SetTime, as in the unload test. The wait still sees one
    // record, which the switch frees only afterwards.
    EXPECT_EQ(world->log[2], QStringLiteral("worker:Wait records=1"));
    EXPECT_EQ(world->log[3], QStringLiteral("worker:freed"));
    EXPECT_EQ(m.RecordCount(), 0);
}

TEST_F(MnemoLife, DestroyingAMnemoInPlaybackStopsTheWorkerFirst)
{
    world->env.PlaybackWorkers = [this](TMnemo &m) {
        return std::make_unique<RecordingWorker>(m, world->log);
    };
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    Shown({{QStringLiteral("A")}}).SetPlayback(true);
    world->log.clear();
    // Destroys the mnemo without hiding or unloading it first, so the destructor itself has to end
    // the worker while the records still exist.
    mnemo.reset();
    ASSERT_GE(world->log.size(), 3u);
    EXPECT_EQ(world->log[2], QStringLiteral("worker:Wait records=1"));
}

TEST_F(MnemoLife, ModeSwitchFaultOfOneObjectIsReportedAndTheSwitchGoesOn)
{
    // The failing object is the first one, so B's entry in the log shows that the switch carried
    // on past it.
    world->factory.behaviours[QStringLiteral("A")].throwInAdjust = true;
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});
    world->log.clear();
    ASSERT_TRUE(m.SetAdjustMode(true));
    EXPECT_TRUE(m.LoadedMode());
    EXPECT_EQ(world->log.back(), QStringLiteral("B:Adjust"));
    const auto boxes = scopix::MessageScript::records();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ошибка !"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    // The text names the object and carries the exception's own message in brackets.
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("A : Exception при смене режима работы\n\r(bad state)"));
}

TEST_F(MnemoLife, PassportFaultOfOneObjectDoesNotStopTheSwitchToRunMode)
{
    // Loading in adjust mode postpones registration, so A's exception is raised in the switch to
    // run mode and not during the load.
    world->shell.adjust = true;
    world->factory.behaviours[QStringLiteral("A")].throwInAddPassps = true;
    world->factory.behaviours[QStringLiteral("B")].passps = {{World::Analog(1, 2), 0}};
    TMnemo &m = Shown({{QStringLiteral("A")}, {QStringLiteral("B")}});
    ASSERT_TRUE(m.LoadedMode());

    world->shell.adjust = false;
    world->log.clear();
    ASSERT_TRUE(m.SetAdjustMode(false));
    EXPECT_FALSE(m.LoadedMode());
    // A failed to register and is no subscriber, yet it is still told of run mode, as the log
    // below shows.
    EXPECT_EQ(m.Subscribers(false), (std::vector<TMnemoItem *>{m.Object(1)}));
    EXPECT_EQ(m.RecordCount(), 1);
    EXPECT_TRUE(world->Running(m.NormalGroup()));
    EXPECT_TRUE(m.RefreshTimerActive());
    EXPECT_EQ(world->log, (Log{QStringLiteral("A:Work"), QStringLiteral("B:Work")}));
    // The passport list still holds what the other object shows; saving goes on too.
    ASSERT_EQ(m.Data().ParamList.Count(), 1);
    EXPECT_EQ(m.Data().ParamList.GetItem(0).PasspID, 2);
    ASSERT_TRUE(m.SetAdjustMode(true));
    // Saving in adjust mode meets A's fault again and must still succeed, with B's passport kept
    // in the list.
    EXPECT_TRUE(m.SaveMnemo());
    EXPECT_EQ(m.Data().ParamList.Count(), 1);
}

} // namespace

// A group shown "on error" whose passport never gets data shows from the start.
struct ErrorGroupCase
{
    const char *name;
    int group, id;
    bool shown;
};

// Reuses the MnemoLife fixture, but builds the mnemo in the test body because Shown has no way to
// pass the groups' XML.
class ErrorGroup : public MnemoLife, public ::testing::WithParamInterface<ErrorGroupCase>
{
};

TEST_P(ErrorGroup, ShowsAtStartWhenItsPassportCannotBePolled)
{
    const ErrorGroupCase c = GetParam();
    const StoredObject member{QStringLiteral("A")};
    // Writes group and id as hexadecimal padded to 2 and 4 digits: group 1 with id 0x63 gives
    // $00$01$01$0063$01.
    const QString passp = QStringLiteral("$00$01$%1$%2$01")
                              .arg(c.group, 2, 16, QLatin1Char('0'))
                              .arg(c.id, 4, 16, QLatin1Char('0'))
                              .toUpper();
    const QString groups =
        QStringLiteral("<Groups><Group ID=\"{6A000000-0000-4000-8000-000000000001}\">"
                       "<Name>Авария</Name><Connected>true</Connected><Passp>%1</Passp>"
                       "<VisibleWhen>2</VisibleWhen><DownAnValue>0</DownAnValue>"
                       "<UpAnValue>0</UpAnValue><HideInDesign>false</HideInDesign>"
                       "<Control ID=\"%2\"/></Group></Groups>")
            .arg(passp, sx::GuidToString(member.id));
    world->WriteMnemo(MnemoID, {member}, 200, 100, groups);
    mnemo = world->MakeMnemo(MnemoID);
    world->shell.current = mnemo.get();
    ASSERT_TRUE(mnemo->ShowMnemo());
    ASSERT_EQ(mnemo->Groups().count(), 1);
    // A shown member has the mnemo as its control's parent and a hidden one does not, so the
    // parent tells whether the group is visible.
    EXPECT_EQ(mnemo->Object(0)->Control()->parentWidget() == mnemo.get(), c.shown);
    // A poll of the group's records changes nothing for a refused passport.
    world->Poll(mnemo->NormalGroup());
    mnemo->RefreshTick();
    EXPECT_EQ(mnemo->Object(0)->Control()->parentWidget() == mnemo.get(), c.shown);
}

// The first two passports cannot be polled, so their groups count as being in error from the
// start. The third is in the store, and its group stays hidden.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorGroup,
                         ::testing::Values(ErrorGroupCase{"MissingFromTheStore", 1, 0x63, true},
                                           ErrorGroupCase{"GroupZero", 0, 1, true},
                                           ErrorGroupCase{"InTheStore", 1, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MnemoLife, RemovingAGroupedObjectTakesItOutOfItsGroupBeforeTheSave)
{
    // The same StoredObject values go into the file and into the groups' XML, which keeps the
    // member ids matching.
    const StoredObject a{QStringLiteral("A")}, b{QStringLiteral("B")}, c{QStringLiteral("C")};
    const QString groups =
        QStringLiteral("<Groups><Group ID=\"{6A000000-0000-4000-8000-000000000003}\">"
                       "<Name>Пара</Name><HideInDesign>false</HideInDesign>"
                       "<Control ID=\"%1\"/><Control ID=\"%2\"/></Group></Groups>")
            .arg(sx::GuidToString(a.id), sx::GuidToString(b.id));
    world->WriteMnemo(MnemoID, {a, b, c}, 200, 100, groups);
    mnemo = world->MakeMnemo(MnemoID);
    world->shell.current = mnemo.get();
    ASSERT_TRUE(mnemo->ShowMnemo());
    ASSERT_EQ(mnemo->Groups().count(), 1);
    // Fetched before the removal. B is not removed, so its control stays valid and can be compared
    // later.
    QWidget *bControl = mnemo->ObjectByID(b.id)->Control();
    mnemo->RemoveObject(mnemo->ObjectByID(a.id));
    EXPECT_EQ(mnemo->ObjectCount(), 2);
    // The group holds plain widget pointers, so A's control has to leave the list when A is
    // removed; otherwise the next mode switch would touch a deleted widget.
    EXPECT_EQ(mnemo->Groups().GetItem(0)->Members, QList<QWidget *>{bControl});
    // The switch shows the group's members again: only the living one.
    ASSERT_TRUE(mnemo->SetAdjustMode(true));
    EXPECT_EQ(bControl->parentWidget(), mnemo.get());
    ASSERT_TRUE(mnemo->SaveMnemo());

    // Reads the saved file back from disk, so the check covers what was written and not just the
    // list in memory.
    const QDomDocument saved = mnxml::ReadDocument(mnemo->FileName());
    const QDomElement group = saved.documentElement()
                                  .firstChildElement(QStringLiteral("Groups"))
                                  .firstChildElement(QStringLiteral("Group"));
    QStringList members;
    for (QDomElement e = group.firstChildElement(QStringLiteral("Control")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Control")))
        members << e.attribute(QStringLiteral("ID"));
    EXPECT_EQ(members, QStringList{sx::GuidToString(b.id)});
}
