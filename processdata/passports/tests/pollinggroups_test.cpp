/*
 * Checks how polling groups copy passport values from a store into records that belong to the
 * caller. The PollingTest fixture builds a small store and a list on top of it. A test then
 * creates a group, adds records by address and runs a poll, either by calling Poll() directly or
 * by letting the Qt event loop fire the group's timer. Since groups keep bare record addresses,
 * records must outlive any poll, and several tests clear a group before its records go. The final
 * test drives the same steps through the free functions and the program-wide store and list.
 */
#include "pollinggroups.h"

#include "passpstore.h"
#include "qtgtest.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

using namespace scopix;

namespace {

// Fixture passports carry Stamp plus their own ID, so passport 10 has Stamp + 10 and a copied
// timestamp shows which passport it came from.
constexpr TFileTime Stamp = 133'000'000'000'000'000ULL;

// A record as its owner allocates it: not zero-filled, only head and state set.
struct Record
{
    TPassp rec;
    explicit Record(std::uint8_t type, std::uint8_t group, std::uint16_t id)
    {
        // The 0xAB filler marks bytes nobody has written: a test that still finds 0xAB after a
        // poll knows the poll left that byte alone. It has to come before the head and state are
        // set, or it would overwrite them.
        std::memset(static_cast<void *>(&rec), 0xAB, sizeof rec);
        rec.Head = TPasspHead::make(7, type, group, id);
        rec.State = PasspStateNotPolled;
    }
};

// Each test starts with one connection group, Id 2, holding analog passports 10, 11, 12 and
// discrete passports 5 and 6. Their states are picked so that both copied and zeroed values occur.
class PollingTest : public ::testing::Test
{
protected:
    // Also called by hand in TicksFollowStoreChangesAndNewHeads to get a fresh store for each
    // case, so it has to work on a fixture that is already set up.
    void SetUp() override
    {
        m_store.InitPasspStore();
        auto g = std::make_unique<TConnectInfo>();
        g->Id = 2;
        addAnalog(*g, 10, PasspStateAlarmMin, 7.5f);
        // The 9.0 must not reach a record: in this state a poll writes zeros, and a non-zero
        // source makes the difference visible.
        addAnalog(*g, 11, PasspStateItemNotAdded, 9.0f);
        addAnalog(*g, 12, 6, -1.25f);
        addDigit(*g, 5, PasspStateNormal, 255);
        // Value 1 with a bad state, so that the 0 expected in the record can't be a plain copy.
        addDigit(*g, 6, PasspStateBadValue, 1);
        m_store.AddConnectInfo(std::move(g));
        // Without create() the list hands out no groups: CreatePollingGroup() returns -1, as
        // NothingWorksBeforeTheListExists shows.
        m_list.create();
    }

    static void addAnalog(TConnectInfo &g, int id, std::uint8_t state, float value)
    {
        auto p = std::make_unique<TAnalogParamInfo>();
        p->ID = std::uint16_t(id);
        p->State = state;
        p->Value = value;
        p->Timestamp = Stamp + id;
        g.AnalogPassportsList.push_back(std::move(p));
    }
    static void addDigit(TConnectInfo &g, int id, std::uint8_t state, std::uint8_t value)
    {
        auto p = std::make_unique<TDigitParamInfo>();
        p->ID = std::uint16_t(id);
        p->State = state;
        p->Value = value;
        p->Timestamp = Stamp + id;
        g.DigitPassportsList.push_back(std::move(p));
    }
    // A group without callbacks and with user data 0, for tests that only look at handles, timers
    // or records.
    int create(int interval = 500) { return m_list.CreatePollingGroup(interval, 0, {}, {}); }
    // The handle must name an existing slot, because the group pointer is used without a check. A
    // freed slot still qualifies.
    bool timerOn(int handle) const { return m_list.group(handle)->Timer->isActive(); }

    // The list is constructed from the store, so the store is declared first: members are built in
    // this order and destroyed in reverse.
    TPasspStore m_store;
    TPollingGroupList m_list{m_store};
};

// A handle is a slot number. A group in a brand-new slot ticks at once, while one placed in a
// freed slot stays off until StartPollingGroup().
TEST_F(PollingTest, NewGroupsRunAndReusedSlotsWaitForStart)
{
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(create(), 2);
    for (int h : {0, 1, 2})
        EXPECT_TRUE(timerOn(h)) << h;

    // Freeing keeps the slot and its timer object, so group(2) can still be inspected; it is only
    // marked free and its timer stopped.
    m_list.FreePollingGroup(2);
    EXPECT_TRUE(m_list.group(2)->Free);
    EXPECT_FALSE(timerOn(2));
    EXPECT_EQ(create(750), 2);
    EXPECT_FALSE(m_list.group(2)->Free);
    EXPECT_FALSE(timerOn(2));
    EXPECT_EQ(m_list.group(2)->Timer->interval(), 750);
    m_list.StartPollingGroup(2);
    EXPECT_TRUE(timerOn(2));

    m_list.FreePollingGroup(0);
    m_list.FreePollingGroup(1);
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(create(), 1);
    // Slots 0 and 1 have just been refilled and 2 is in use, so this group gets a new slot, 3, and
    // the count becomes 4.
    EXPECT_EQ(create(), 3);
    EXPECT_EQ(m_list.count(), 4);
}

TEST_F(PollingTest, ReusedSlotForgetsItsLastOwner)
{
    int calls = 0;
    // Both callbacks raise the same counter, so a leftover of either one would show.
    const int h = m_list.CreatePollingGroup(
        500, 1, [&](quintptr) { ++calls; }, [&](quintptr) { ++calls; });
    Record r(PasspTypeAnalog, 2, 10);
    ASSERT_EQ(m_list.AddParamToPollingGroup(h, &r.rec), 0);
    m_list.FreePollingGroup(h);
    // The owner frees its records after freeing the group.
    EXPECT_TRUE(m_list.group(h)->Records.empty());
    EXPECT_EQ(m_list.CreatePollingGroup(500, 2, {}, {}), h);
    // Polling directly needs no running timer, which matters because a reused slot starts switched
    // off. Neither the old callbacks nor the old record may be touched.
    m_list.group(h)->Poll();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(m_list.group(h)->UserData, 2u);
}

// An interval of 20 ms gets a precise timer and 500 ms a coarse one, whose firing time Qt may
// shift to save wake-ups.
TEST_F(PollingTest, FastGroupsUsePreciseTimers)
{
    const int fast = create(20);
    const int normal = create(500);
    EXPECT_EQ(m_list.group(fast)->Timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(m_list.group(normal)->Timer->timerType(), Qt::CoarseTimer);
    // The timer type has to be chosen again with each new interval, not just when the group is
    // created.
    m_list.SetPollingGroupInterval(normal, 20);
    EXPECT_EQ(m_list.group(normal)->Timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(m_list.group(normal)->Timer->interval(), 20);
    // Zero and negative intervals are ignored here, so the earlier 20 ms stays in force.
    for (int ignored : {0, -5}) {
        m_list.SetPollingGroupInterval(normal, ignored);
        EXPECT_EQ(m_list.group(normal)->Timer->interval(), 20);
    }
}

// A 0 ms Qt timer fires on every pass of the event loop; such a group must not
// poll at all until it gets a positive interval.
TEST_F(PollingTest, NoPositiveIntervalMeansNoTicks)
{
    for (int interval : {0, -5}) {
        int ticks = 0;
        const int h = m_list.CreatePollingGroup(interval, 0, {}, [&](quintptr) { ++ticks; });
        Record r(PasspTypeAnalog, 2, 10);
        // A record is needed for this check to mean anything: a group without records calls no
        // callbacks, so ticks would stay 0 even if the timer ran.
        ASSERT_EQ(m_list.AddParamToPollingGroup(h, &r.rec), 0);
        EXPECT_FALSE(timerOn(h)) << interval;
        // qWait() runs the event loop; without it no timer could fire and the zero count would
        // prove nothing.
        QTest::qWait(30);
        EXPECT_EQ(ticks, 0) << interval;

        // A new group is on from the start: it ticks as soon as it gets an interval.
        m_list.SetPollingGroupInterval(h, 20);
        EXPECT_TRUE(timerOn(h)) << interval;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000)) << interval;
        m_list.StopPollingGroup(h);
        // A positive interval starts a group that was merely waiting for one, but must not restart
        // a group that was stopped explicitly.
        m_list.SetPollingGroupInterval(h, 40);
        EXPECT_FALSE(timerOn(h)) << "stopped stays stopped";
        // The group still holds the address of r and a callback that refers to ticks, and both die
        // at the end of this pass. Without records the group has nothing to copy and calls no
        // callback.
        m_list.ClearPollingGroup(h);
    }
    // A reused slot given no interval stays off after a start, too.
    m_list.FreePollingGroup(0);
    ASSERT_EQ(create(0), 0);
    m_list.StartPollingGroup(0);
    EXPECT_FALSE(timerOn(0));
}

// AddParamToPollingGroup() returns the record's position in the group, or -1 when it refuses.
// Whatever the result, a non-null record is left at "no connection" until a poll fills it.
TEST_F(PollingTest, AddParamRefusesWhatCannotBePolled)
{
    const int h = create();
    struct Case
    {
        const char *name;
        int handle;
        std::uint8_t type, group;
        std::uint16_t id;
        int result;
        std::uint8_t kind; // ValueKind afterwards
    };
    // The order counts: refused records take no position, so the analog record gets 0 and the
    // discrete one after it gets 1. A head with group 0 is turned down before ValueKind is
    // written, hence the 0xAB; the other refusals still store the type there.
    const Case cases[] = {
        {"group 0", h, PasspTypeAnalog, 0, 10, -1, 0xAB},
        {"unknown type", h, 3, 2, 10, -1, 3},
        {"missing group", h, PasspTypeAnalog, 9, 10, -1, PasspTypeAnalog},
        {"missing passport", h, PasspTypeAnalog, 2, 99, -1, PasspTypeAnalog},
        {"analog id used by digit only", h, PasspTypeAnalog, 2, 5, -1, PasspTypeAnalog},
        {"invalid handle", 5, PasspTypeAnalog, 2, 10, -1, PasspTypeAnalog},
        {"analog", h, PasspTypeAnalog, 2, 10, 0, PasspTypeAnalog},
        {"digit", h, PasspTypeDigit, 2, 5, 1, PasspTypeDigit},
    };
    for (const Case &c : cases) {
        // The record dies with each pass while the group may keep its address. Nothing in this
        // test runs the event loop or calls Poll(), and the group is cleared at the end.
        Record r(c.type, c.group, c.id);
        EXPECT_EQ(m_list.AddParamToPollingGroup(c.handle, &r.rec), c.result) << c.name;
        EXPECT_EQ(r.rec.State, PasspStateNoConnection) << c.name;
        EXPECT_EQ(r.rec.ValueKind, c.kind) << c.name;
    }
    EXPECT_EQ(m_list.AddParamToPollingGroup(h, nullptr), -1);
    m_list.ClearPollingGroup(h);
}

TEST_F(PollingTest, PollCopiesAsTheRecordLayoutRequires)
{
    const int h = create();
    struct Case
    {
        const char *name;
        std::uint8_t type;
        std::uint16_t id;
        std::uint8_t state;
        std::uint8_t kind;
        std::uint8_t value[4];
        TFileTime stamp;
    };
    float f75 = 7.5f, fneg = -1.25f;
    std::uint8_t b75[4], bneg[4];
    // The expected values are compared as raw bytes, so they are taken from real floats in the
    // machine's own byte order.
    std::memcpy(b75, &f75, 4);
    std::memcpy(bneg, &fneg, 4);
    // States 41 and 45 zero the value and the timestamp, whatever the passport holds: analog 11
    // stores 9.0 but yields four zero bytes. State 6 is copied like a normal one. A discrete
    // record changes only its first value byte, so 255 is followed by three untouched 0xAB bytes.
    const Case cases[] = {
        {"alarm zone", PasspTypeAnalog, 10, 3, 1, {b75[0], b75[1], b75[2], b75[3]}, Stamp + 10},
        {"state 6 still copied",
         PasspTypeAnalog,
         12,
         6,
         1,
         {bneg[0], bneg[1], bneg[2], bneg[3]},
         Stamp + 12},
        {"item not added", PasspTypeAnalog, 11, 45, 1, {0, 0, 0, 0}, 0},
        // Only the first value byte of a discrete record is written.
        {"discrete true", PasspTypeDigit, 5, 0, 2, {255, 0xAB, 0xAB, 0xAB}, Stamp + 5},
        {"discrete bad value", PasspTypeDigit, 6, 41, 2, {0, 0xAB, 0xAB, 0xAB}, 0},
    };
    // The group keeps the address of each record. Separate heap objects keep theirs when the
    // vector grows, which records stored directly in it would not.
    std::vector<std::unique_ptr<Record>> records;
    for (const Case &c : cases) {
        records.push_back(std::make_unique<Record>(c.type, 2, c.id));
        ASSERT_GE(m_list.AddParamToPollingGroup(h, &records.back()->rec), 0) << c.name;
    }
    // The second round repeats the checks on a tick that can use the passports found by the first,
    // and must give the same result.
    for (int tick = 0; tick < 2; ++tick) {
        m_list.group(h)->Poll();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Case &c = cases[i];
            const TPassp &r = records[i]->rec;
            EXPECT_EQ(r.State, c.state) << c.name;
            EXPECT_EQ(r.ValueKind, c.kind) << c.name;
            EXPECT_EQ(std::memcmp(r.ValueBytes, c.value, 4), 0) << c.name;
            EXPECT_EQ(r.timestamp(), c.stamp) << c.name;
            // Reserved bytes and the playback byte are never written by a poll.
            EXPECT_EQ(r.Reserved[0], 0xAB) << c.name;
            EXPECT_EQ(r.Reserved[3], 0xAB) << c.name;
            EXPECT_EQ(r.HistoryByte, 0xAB) << c.name;
            EXPECT_EQ(r.Head.StationID, 7) << c.name;
        }
    }
}

// A record whose passport can no longer be found goes back to "no connection" with zero value and
// timestamp, rather than keeping its last reading.
TEST_F(PollingTest, RecordOfAVanishedPassportStaysAtNoConnection)
{
    const int h = create();
    Record analog(PasspTypeAnalog, 2, 10);
    Record digit(PasspTypeDigit, 2, 5);
    Record retyped(PasspTypeAnalog, 2, 12);
    ASSERT_EQ(m_list.AddParamToPollingGroup(h, &analog.rec), 0);
    ASSERT_EQ(m_list.AddParamToPollingGroup(h, &digit.rec), 1);
    ASSERT_EQ(m_list.AddParamToPollingGroup(h, &retyped.rec), 2);
    m_list.group(h)->Poll();
    ASSERT_EQ(analog.rec.State, 3);

    // The argument is the position in the store, not the Id: group 2 sits at index 0.
    m_store.DeleteConnectInfo(0);
    // Type 9 is neither analog nor discrete. The poll is expected to rewrite such a head to type
    // 3, group 0, passport 0, keeping only station 7.
    retyped.rec.Head.PasspType = 9;
    m_list.group(h)->Poll();
    for (const TPassp *r : {&analog.rec, &digit.rec}) {
        EXPECT_EQ(r->State, PasspStateNoConnection);
        EXPECT_EQ(r->timestamp(), 0u);
        EXPECT_EQ(r->ValueBytes[0], 0);
    }
    EXPECT_EQ(analog.rec.analogValue(), 0.0f);
    EXPECT_EQ(retyped.rec.State, PasspStateNoConnection);
    EXPECT_EQ(retyped.rec.Head, TPasspHead::make(7, 3, 0, 0));
}

// The tick keeps the passports it found; every change of the store that can
// free, move or renumber one, and a new head on the record, is seen at the
// next tick.
TEST_F(PollingTest, TicksFollowStoreChangesAndNewHeads)
{
    // Each case changes the store or the record between two polls; state and value are what the
    // second poll must leave behind.
    struct Case
    {
        const char *name;
        std::function<void(TPasspStore &, TPassp &)> change;
        std::uint8_t state;
        float value;
    };
    const Case cases[] = {
        {"renumbered by resort",
         [](TPasspStore &store, TPassp &) {
             TConnectInfo *g = store.GetConnectInfoByID(2);
             // Passport 10 becomes 13, so the record's head, which still asks for 10, finds
             // nothing.
             TPasspStore::ResortAnalogPassp(g, 0, 10, g->AnalogPassportsList[0].get(), 13);
         },
         PasspStateNoConnection, 0.0f},
        {"another passport copied in",
         [](TPasspStore &store, TPassp &) {
             TAnalogParamInfo other;
             // The passport at index 0 takes over ID 9, so ID 10 is gone although the list is as
             // long as before.
             other.ID = 9;
             TPasspStore::SetAnalogPasspByIndex(store.GetConnectInfoByID(2), 0, other);
         },
         PasspStateNoConnection, 0.0f},
        {"store loaded again",
         [](TPasspStore &store, TPassp &) {
             store.InitPasspStore();
             auto g = std::make_unique<TConnectInfo>();
             g->Id = 2;
             addAnalog(*g, 10, PasspStatePreAlarmMax, 42.0f);
             store.AddConnectInfo(std::move(g));
         },
         PasspStatePreAlarmMax, 42.0f},
        {"group deleted and added again",
         [](TPasspStore &store, TPassp &) {
             // The new group has the same Id and passport ID as the deleted one. A poll that held
             // on to the old passport would read freed memory instead of 5.0.
             store.DeleteConnectInfo(0);
             auto g = std::make_unique<TConnectInfo>();
             g->Id = 2;
             addAnalog(*g, 10, PasspStateNormal, 5.0f);
             store.AddConnectInfo(std::move(g));
         },
         PasspStateNormal, 5.0f},
        {"record given another head", [](TPasspStore &, TPassp &r) { r.Head.setPasspID(12); }, 6,
         -1.25f},
    };
    for (const Case &c : cases) {
        // Rebuilds the store and list, so no case sees the changes of the one before. It pairs
        // with the destroy() below, which also drops the group before r goes out of scope.
        SetUp();
        const int h = create();
        Record r(PasspTypeAnalog, 2, 10);
        ASSERT_GE(m_list.AddParamToPollingGroup(h, &r.rec), 0) << c.name;
        m_list.group(h)->Poll();
        // Makes sure the first poll found the passport, so that the change really hits something
        // the group has already looked up.
        ASSERT_EQ(r.rec.analogValue(), 7.5f) << c.name;
        c.change(m_store, r.rec);
        m_list.group(h)->Poll();
        EXPECT_EQ(r.rec.State, c.state) << c.name;
        EXPECT_EQ(r.rec.analogValue(), c.value) << c.name;
        m_list.destroy();
    }
}

// The before-callback runs while the record still holds its previous contents, the after-callback
// once the copy is done. Here that is state 40 left by adding the record, then state 3 from
// passport 10.
TEST_F(PollingTest, CallbacksFrameTheCopy)
{
    std::vector<std::string> calls;
    Record r(PasspTypeAnalog, 2, 10);
    const int h = m_list.CreatePollingGroup(
        500, 42,
        [&](quintptr ud) {
            calls.push_back("before " + std::to_string(ud) + " state " +
                            std::to_string(r.rec.State));
        },
        [&](quintptr ud) {
            calls.push_back("after " + std::to_string(ud) + " state " +
                            std::to_string(r.rec.State));
        });
    m_list.group(h)->Poll();
    EXPECT_TRUE(calls.empty()) << "no records, no callbacks";
    ASSERT_EQ(m_list.AddParamToPollingGroup(h, &r.rec), 0);
    m_list.group(h)->Poll();
    EXPECT_EQ(calls, (std::vector<std::string>{"before 42 state 40", "after 42 state 3"}));
}

TEST_F(PollingTest, TicksRunThroughTheEventLoop)
{
    int ticks = 0;
    int befores = 0;
    int idleCalls = 0;
    // A running group without records calls neither callback.
    const int idle = m_list.CreatePollingGroup(
        20, 0, [&](quintptr) { ++idleCalls; }, [&](quintptr) { ++idleCalls; });
    const int h = m_list.CreatePollingGroup(
        20, 0, [&](quintptr) { ++befores; }, [&](quintptr) { ++ticks; });
    Record a(PasspTypeAnalog, 2, 10);
    Record d(PasspTypeDigit, 2, 5);
    m_list.AddParamToPollingGroup(h, &a.rec);
    m_list.AddParamToPollingGroup(h, &d.rec);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
    // The two counts can be compared because qWaitFor() tests its condition between events, never
    // in the middle of a poll. Two records in the group still mean one pair of calls per tick.
    EXPECT_EQ(befores, ticks) << "one before- and one after-poll call per tick";
    EXPECT_TRUE(m_list.group(idle)->Timer->isActive());
    EXPECT_EQ(idleCalls, 0);
    EXPECT_EQ(a.rec.analogValue(), 7.5f);
    EXPECT_TRUE(d.rec.digitValue());

    // Changes the value in place, without replacing the passport, so the next tick must read it
    // afresh rather than repeat an earlier copy.
    m_store.GetAnalogPassp(2, 10)->Value = 8.25f;
    // Waiting for a tick beyond this count guarantees a full poll after the change.
    const int seen = ticks;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > seen; }, 5000));
    EXPECT_EQ(a.rec.analogValue(), 8.25f);

    m_list.StopPollingGroup(h);
    const int stopped = ticks;
    // 100 ms is five periods of the 20 ms timer, enough for ticks to show up if the group were
    // still running.
    QTest::qWait(100);
    EXPECT_EQ(ticks, stopped);
    // The records are locals and are destroyed before the fixture's list, so the group must let go
    // of them first.
    m_list.ClearPollingGroup(h);
}

TEST_F(PollingTest, InfoAndClear)
{
    const int h = create();
    std::vector<std::unique_ptr<Record>> records;
    // All twelve records ask for the same passport; duplicates are accepted and each counts as a
    // parameter.
    for (int i = 0; i < 12; ++i) {
        records.push_back(std::make_unique<Record>(PasspTypeAnalog, 2, 10));
        m_list.AddParamToPollingGroup(h, &records.back()->rec);
    }
    // Starting from -1 shows that the zeros expected below were really written by the call.
    int cycle = -1, params = -1, errors = -1;
    EXPECT_EQ(m_list.GetPollingGroupInfo(h, &cycle, &params, &errors), 0);
    EXPECT_EQ(cycle, 0);
    EXPECT_EQ(params, 12);
    EXPECT_EQ(errors, 0);
    m_list.ClearPollingGroup(h);
    // Clearing stops the timer as well as dropping the records.
    EXPECT_FALSE(timerOn(h));
    m_list.GetPollingGroupInfo(h, &cycle, &params, &errors);
    EXPECT_EQ(params, 0);
}

TEST_F(PollingTest, InvalidHandles)
{
    create();
    // Only handle 0 exists, so these are below the range, just past its end and far beyond it.
    // Free, clear, stop and start quietly return 0 for them, whereas setting the interval or
    // asking for information throws.
    for (int bad : {-1, 1, 1000}) {
        EXPECT_EQ(m_list.FreePollingGroup(bad), 0);
        EXPECT_EQ(m_list.ClearPollingGroup(bad), 0);
        EXPECT_EQ(m_list.StopPollingGroup(bad), 0);
        EXPECT_EQ(m_list.StartPollingGroup(bad), 0);
        EXPECT_THROW(m_list.SetPollingGroupInterval(bad, 100), std::out_of_range);
        int a, b, c;
        EXPECT_THROW(m_list.GetPollingGroupInfo(bad, &a, &b, &c), std::out_of_range);
    }
    EXPECT_TRUE(timerOn(0));
    // Handle 0 is valid here, so the -1 comes from the function itself and not from a bad handle.
    EXPECT_EQ(RefreshGroupStub(0), -1);
    EXPECT_EQ(RefreshNowStub(), -1);
}

TEST_F(PollingTest, NothingWorksBeforeTheListExists)
{
    TPollingGroupList list(m_store);
    EXPECT_EQ(list.CreatePollingGroup(500, 0, {}, {}), -1);
    Record r(PasspTypeAnalog, 2, 10);
    EXPECT_EQ(list.AddParamToPollingGroup(0, &r.rec), -1);
    EXPECT_THROW(list.SetPollingGroupInterval(0, 100), std::out_of_range);
    list.create();
    EXPECT_EQ(list.CreatePollingGroup(500, 0, {}, {}), 0);
    // After destroy() old handles behave like any invalid handle: the count is 0 and starting
    // group 0 does nothing but return 0.
    list.destroy();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.StartPollingGroup(0), 0);
}

TEST(PasspStateText, Texts)
{
    struct Case
    {
        int state;
        const char *text;
    };
    // The last three codes have no text of their own and must give an empty string, not a
    // neighbour's text.
    for (const Case c : {
             Case{0, "Нормальная работа тега"},
             Case{1, "Значение тега в зоне предаварийного минимума"},
             Case{2, "Значение тега в зоне предаварийного максимума"},
             Case{3, "Значение тега в зоне аварийного минимума"},
             Case{4, "Значение тега в зоне аварийного максимума"},
             Case{40, "Нет связи с сервером"},
             Case{41, "Недостоверное значение тега"},
             Case{44, "Ошибка при пересчете значений по квадратичной шкале"},
             Case{45, "Ошибка при добавлении тега в группу опроса"},
             Case{5, ""},
             Case{42, ""},
             Case{254, ""},
         }) {
        TPassp r{};
        r.State = std::uint8_t(c.state);
        EXPECT_EQ(GetPasspStateText(&r), QString::fromUtf8(c.text)) << c.state;
    }
    EXPECT_EQ(GetPasspStateText(nullptr), QString());
}

// Uses the program-wide store and list, which outlive the test, so it sets them up itself and
// calls FreePassports() again at the end.
TEST(PollingProgramWide, FreePassportsInvalidatesEveryHandle)
{
    PasspStore().InitPasspStore();
    auto g = std::make_unique<TConnectInfo>();
    g->Id = 1;
    auto p = std::make_unique<TAnalogParamInfo>();
    p->ID = 1;
    g->AnalogPassportsList.push_back(std::move(p));
    PasspStore().AddConnectInfo(std::move(g));
    PollingGroups().create();

    const int first = CreatePollingGroup(500, 0, {}, {});
    const int second = CreatePollingGroup(20, 0, {}, {});
    Record r(PasspTypeAnalog, 1, 1);
    EXPECT_EQ(AddParamToPollingGroup(second, &r.rec), 0);
    EXPECT_EQ(FreePassports(), 0);
    EXPECT_EQ(PollingGroups().count(), 0);
    EXPECT_FALSE(PasspStore().exists());
    EXPECT_EQ(StartPollingGroup(first), 0);
    EXPECT_THROW(SetPollingGroupInterval(second, 100), std::out_of_range);
    // The list itself stays for the next project.
    EXPECT_TRUE(PollingGroups().exists());
    // Numbering starts over at 0, the value first had. A handle kept from before FreePassports()
    // could therefore name someone else's group.
    EXPECT_EQ(CreatePollingGroup(500, 0, {}, {}), 0);
    FreePassports();
}

} // namespace
