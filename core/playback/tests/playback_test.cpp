/*
 * Runs the playback worker through a real TMnemo and checks the records, the new-data flags and
 * the animation. The fixture installs the worker factory; most tests also put FakeHistory behind
 * the host, which answers on the worker's thread and can hold a query until a permit is given.
 * Results reach the records through the event loop, so tests wait with WaitFor instead of
 * sleeping. Fake data is set before playback starts or while a query is held at the gate.
 */
#include "mnemoplayback.h"

#include "historybackend.h"
#include "messages.h"
#include "mnemofixture.h"
#include "openproject.h"
#include "settings.h"
#include "sxcontrolhost.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace scopix;

using namespace mtest;

namespace {

const QUuid MnemoID = sx::Guid("{7C1B2C3D-1111-4222-8333-444455556666}");

bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    // Waiting has to process events, because the sink's queued drains run in this thread's event
    // loop. The condition is tested before the time limit, so a late success still counts.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Sample
{
    std::uint8_t bytes[THistorySampleLayout::Size] = {};

    Sample(int id, int resultKind, std::uint8_t kind, const void *value, TFileTime time,
           std::uint8_t state = 0, std::uint8_t historyByte = 7)
    {
        using L = THistorySampleLayout;
        // Unaligned on purpose, as the service packs them.
        std::memcpy(bytes + L::ID, &id, 4);
        std::memcpy(bytes + L::Time, &time, 8);
        bytes[L::HistoryByte] = historyByte;
        bytes[L::State] = state;
        bytes[L::ValueKind] = kind;
        // Four bytes are copied whatever the kind, so even a discrete value has to be passed as an
        // array of four.
        std::memcpy(bytes + L::Value, value, 4);
        std::memcpy(bytes + L::ResultKind, &resultKind, 4);
    }
};

// A history database: which source keeps each head, the samples it has, the
// queries it was asked; queries wait for permits when gated.
class FakeHistory : public THistoryBackend
{
public:
    struct Query
    {
        std::string Source;
        std::vector<int> IDs;
        TDateTime TimeUTC;
        int Mode, A, B;
    };

    std::map<std::uint16_t, std::pair<std::string, int>> sources; // by passport number
    std::map<int, std::vector<Sample>> samples;                   // by number in the source
    std::vector<int> extraIDs; // samples for numbers that were not asked for
    int answer = 0;
    bool throwInQuery = false;
    bool gated = false;

    int GetDBParamByPasspEx(const TPasspHead &head, TSXDBParam &param) override
    {
        std::lock_guard lock(m_mutex);
        ++paramQueries;
        const auto it = sources.find(head.passpID());
        if (it == sources.end())
            return SXNoHistoryDB;
        // Points into the map's own string, so sources must stay unchanged while the worker looks
        // its records up.
        param.Source = it->second.first.c_str();
        param.ID = it->second.second;
        return 0;
    }

    int GetDBParamsOneSampleExUTC(const char *source, int count, const int *ids, TDateTime utc,
                                  int mode, int a, int b, TSXSampleCallback callback,
                                  void *user) override
    {
        {
            // The query is recorded before the gate, so a test can see it while it is still held.
            // The lock is released before the callbacks run.
            std::unique_lock lock(m_mutex);
            queries.push_back({source, std::vector<int>(ids, ids + count), utc, mode, a, b});
            m_waiting = true;
            m_changed.notify_all();
            if (gated)
                m_changed.wait(lock, [this] { return m_permits > 0; });
            if (gated)
                --m_permits;
            m_waiting = false;
        }
        // Thrown on the worker's thread after the gate; the catch in run() turns it into a failed
        // worker.
        if (throwInQuery)
            throw std::runtime_error("history failed");
        for (int id : extraIDs) {
            const Sample s(id, 1, PasspTypeAnalog, "\0\0\0\0", 0);
            // Keeps the worker's answer to a number outside the batch, which should be false.
            unknownAnswers.push_back(callback(user, s.bytes));
        }
        for (int i = 0; i < count; ++i)
            for (const Sample &s : samples[ids[i]])
                callback(user, s.bytes);
        return answer;
    }

    void Permit()
    {
        std::lock_guard lock(m_mutex);
        // Permits are counted, so one given before the query arrives is kept for it. Each lets one
        // gated query through.
        ++m_permits;
        m_changed.notify_all();
    }
    // Until a query waits for its permit.
    bool WaitForQuery()
    {
        // Gives up after five seconds and returns false, so a worker that does not ask fails the
        // test instead of hanging it.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_waiting; });
    }
    std::vector<Query> Queries()
    {
        // Returns a copy made under the lock, so a test can compare it while the worker may be
        // adding queries.
        std::lock_guard lock(m_mutex);
        return queries;
    }

    std::vector<Query> queries;
    std::vector<bool> unknownAnswers;
    int paramQueries = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = 0;
    bool m_waiting = false;
};

class Animation : public TPlaybackAnimation
{
public:
    // A plain switch without a count: overlapping busy workers are counted by the sinks, not here.
    void Start() override { running = true; }
    void Stop() override { running = false; }
    bool running = false;
};

class Playback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = FreshWorld();
        world->env.PlaybackWorkers = PlaybackWorkerFactory(host);
        SetPlaybackAnimation(&animation);
    }
    void TearDown() override
    {
        // The mnemo goes first, while the animation and the history backend are still in place: a
        // worker ending with it may have to stop the one and finish a call to the other.
        mnemo.reset();
        world.reset();
        SetPlaybackAnimation(nullptr);
        host.SetHistoryBackend(nullptr);
    }

    // One object on the analog passports of group 1 with the given numbers.
    TMnemo &Shown(std::initializer_list<int> ids)
    {
        // The records come in the order of the numbers, so Record(i) belongs to the i-th one
        // given.
        for (int id : ids)
            world->factory.behaviours[QStringLiteral("A")].passps.push_back(
                {World::Analog(1, id), 0});
        world->WriteMnemo(MnemoID, {{QStringLiteral("A")}});
        mnemo = world->MakeMnemo(MnemoID);
        world->shell.current = mnemo.get();
        EXPECT_TRUE(mnemo->ShowMnemo());
        // The refresh would take the flags the tests look for.
        mnemo->Polling().StopRefresh();
        return *mnemo;
    }
    TPassp &Record(int i) const { return *Gauge()->records.at(size_t(i)); }
    TestGauge *Gauge() const { return static_cast<TestGauge *>(mnemo->Object(0)->Control()); }
    // The sink raises both flags after copying the values, so once this is true the records of
    // that pass are complete.
    bool Flags() const { return mnemo->NewData(false) && mnemo->NewData(true); }
    // Starts playback at time and waits for the pass that sets the flags.
    bool Start(TDateTime time)
    {
        // SetPlayback takes no time of its own; the shell supplies it and has to be set first.
        world->shell.playbackTime = time;
        mnemo->SetPlayback(true);
        return WaitFor([this] { return Flags(); });
    }

    T_SXControl host;
    FakeHistory history;
    Animation animation;
    std::unique_ptr<World> world;
    std::unique_ptr<TMnemo> mnemo;
};

TEST_F(Playback, BuiltInServiceShowsNotInHistoryAtEachRequestedTime)
{
    // No backend is set, so the host's built-in service answers. The first time starts playback,
    // the second goes to the worker already running.
    TMnemo &m = Shown({1, 2});
    for (TDateTime time : {45000.25, 45001.75}) {
        // Without this the flags of the first round would satisfy the second wait before its pass
        // had run.
        m.Polling().ClearNewData();
        if (!m.InPlayback()) {
            ASSERT_TRUE(Start(time));
        } else {
            m.SetPlaybackTime(time);
            ASSERT_TRUE(WaitFor([this] { return Flags(); }));
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Record(i).State, PasspStateNotInHistory);
            // Read back as the requested local time.
            EXPECT_DOUBLE_EQ(FileTimeToDateTime(Record(i).timestamp()), time);
        }
    }
    // Needs its own wait: AnimationOff is queued after the values, so the flags can be up while
    // the animation still runs.
    EXPECT_TRUE(WaitFor([this] { return !animation.running; }));
}

TEST_F(Playback, OneQueryPerSourceWithUtcTimeAndTheFixedConstants)
{
    host.SetHistoryBackend(&history);
    // "Src" and "src" are one source; numbers 3 and 4 in "Other"; 5 nowhere.
    history.sources = {{1, {"Src", 10}}, {2, {"src", 20}}, {3, {"Other", 30}}, {4, {"Other", 40}}};
    // The sources alternate here, so two queries come out only if the worker sorts before it
    // splits the batches.
    Shown({1, 3, 2, 4, 5});
    const TDateTime time = 45000.5;
    ASSERT_TRUE(Start(time));
    const auto queries = history.Queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].Source, "Other");
    EXPECT_EQ(queries[0].IDs, (std::vector<int>{30, 40}));
    // Compared in lower case because either spelling may stand for the merged source.
    EXPECT_EQ(QString::fromStdString(queries[1].Source).toLower(), QStringLiteral("src"));
    EXPECT_EQ(queries[1].IDs, (std::vector<int>{10, 20}));
    for (const auto &q : queries) {
        // Local noon, 45000.5, is three hours ahead of UTC, so the service must be asked for
        // 45000.375.
        EXPECT_DOUBLE_EQ(q.TimeUTC, time - 3.0 / 24); // TZ=MSK-3
        EXPECT_EQ(std::tuple(q.Mode, q.A, q.B), std::tuple(1, 0, 0));
    }
    EXPECT_EQ(Record(4).State, PasspStateNotInHistory);
}

TEST_F(Playback, SamplesFillRecordsByResultKind)
{
    host.SetHistoryBackend(&history);
    history.sources = {{1, {"S", 1}}, {2, {"S", 2}}, {3, {"S", 3}}, {4, {"S", 4}}};
    const float analog = 2.5f;
    // The nines would show up in the record if more than the first byte of a discrete value were
    // copied.
    const std::uint8_t digit[4] = {1, 9, 9, 9};
    const TFileTime stamp = 133000000000000000ull;
    history.samples[1] = {Sample(1, 1, PasspTypeAnalog, &analog, stamp, 3)};
    history.samples[2] = {Sample(2, 3, PasspTypeDigit, digit, stamp)};
    // Result kind 5 carries no usable value, so the 2.5 and the stamp in this sample must not
    // reach the record.
    history.samples[3] = {Sample(3, 5, PasspTypeAnalog, &analog, stamp)};
    // number 4: no sample although the read succeeds
    history.extraIDs = {99};
    Shown({1, 2, 3, 4});
    // The previous time's values must not survive a pass.
    for (int i = 0; i < 4; ++i)
        Record(i).State = 0;
    const TDateTime time = 45010.5;
    ASSERT_TRUE(Start(time));

    EXPECT_EQ(Record(0).State, 3);
    EXPECT_EQ(Record(0).timestamp(), stamp);
    EXPECT_EQ(Record(0).HistoryByte, 7);
    EXPECT_FLOAT_EQ(Record(0).analogValue(), 2.5f);
    EXPECT_EQ(Record(1).ValueKind, PasspTypeDigit);
    EXPECT_EQ(Record(1).ValueBytes[0], 1);
    EXPECT_EQ(Record(1).ValueBytes[1], 0); // one byte taken for a discrete value
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Record(i).State, PasspStateNoHistoryData);
        EXPECT_DOUBLE_EQ(FileTimeToDateTime(Record(i).timestamp()), time);
    }
    EXPECT_EQ(history.unknownAnswers, (std::vector<bool>{false}));
    EXPECT_EQ(Record(0).Head, World::Analog(1, 1)); // heads untouched
}

TEST_F(Playback, NegativeAnswerMarksTheBatchWithoutData)
{
    host.SetHistoryBackend(&history);
    history.sources = {{1, {"S", 1}}, {2, {"T", 2}}};
    const float analog = 1;
    history.samples[1] = {Sample(1, 1, PasspTypeAnalog, &analog, 5)};
    // Two sources make two queries and both fail. Record 0 does receive a sample, yet the negative
    // answer overrides it.
    history.answer = -3;
    Shown({1, 2});
    ASSERT_TRUE(Start(45000));
    EXPECT_EQ(Record(0).State, PasspStateNoHistoryData);
    EXPECT_EQ(Record(1).State, PasspStateNoHistoryData);
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(Record(1).timestamp()), 45000);
}

TEST_F(Playback, OfTwoQuickRequestsOnlyTheSecondSetsTheFlags)
{
    host.SetHistoryBackend(&history);
    history.sources = {{1, {"S", 1}}};
    history.gated = true;
    const float first = 1, second = 2;
    history.samples[1] = {Sample(1, 1, PasspTypeAnalog, &first, 100)};
    TMnemo &m = Shown({1});
    world->shell.playbackTime = 45000;
    m.SetPlayback(true);
    ASSERT_TRUE(history.WaitForQuery());
    m.SetPlaybackTime(45001); // arrives while the first pass reads
    // Lets the first query alone through. That pass was for 45000 while 45001 is already
    // requested, so its values arrive without the flags.
    history.Permit();
    ASSERT_TRUE(WaitFor([this] { return Record(0).timestamp() == 100; }));
    EXPECT_FALSE(m.NewData(false));
    EXPECT_FALSE(m.NewData(true));

    // The second query is held at the gate, so the worker is not reading the samples while they
    // are replaced.
    history.samples[1] = {Sample(1, 1, PasspTypeAnalog, &second, 200)};
    history.Permit();
    ASSERT_TRUE(WaitFor([this] { return Flags(); }));
    EXPECT_EQ(Record(0).timestamp(), 200u);
}

TEST_F(Playback, AFailedWorkerMarksAllRecordsAtOnce)
{
    host.SetHistoryBackend(&history);
    history.sources = {{1, {"S", 1}}};
    history.throwInQuery = true;
    TMnemo &m = Shown({1, 2});
    // Succeeds although the query throws, because marking all records raises the flags too. Number
    // 2 has no source, and that finding from the lookup must survive the failure.
    ASSERT_TRUE(Start(45000));
    EXPECT_EQ(Record(0).State, PasspStateNoHistoryData);
    EXPECT_EQ(Record(1).State, PasspStateNotInHistory);
    EXPECT_TRUE(WaitFor([this] { return !animation.running; }));

    m.Polling().ClearNewData();
    m.SetPlaybackTime(45002); // answered at once, on this thread
    // Checked without WaitFor: no event needs processing once the worker has failed.
    EXPECT_TRUE(Flags());
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(Record(0).timestamp()), 45002);
    EXPECT_EQ(Record(1).State, PasspStateNotInHistory);
}

// Run under ThreadSanitizer and AddressSanitizer too: nothing may touch the
// records after the worker is gone, and nothing may race on them before.
TEST_F(Playback, EndingPlaybackDuringABusyPass)
{
    enum class End { Stop, Unload, Adjust };
    for (End end : {End::Stop, End::Unload, End::Adjust}) {
        SCOPED_TRACE(int(end));
        // Called by hand to give each way of ending a fresh world and mnemo within one test.
        TearDown();
        SetUp();
        // Hides the fixture's history, so permits, samples and counts start from zero in each
        // round.
        FakeHistory history;
        host.SetHistoryBackend(&history);
        history.sources = {{1, {"S", 1}}, {2, {"S", 2}}};
        history.gated = true;
        const float v = 4;
        history.samples[1] = {Sample(1, 1, PasspTypeAnalog, &v, 100)};
        TMnemo &m = Shown({1, 2});
        m.SetPlayback(true);
        ASSERT_TRUE(history.WaitForQuery());
        // Makes sure the sink has switched the animation on, so that ending playback has something
        // to switch off again.
        ASSERT_TRUE(WaitFor([this] { return animation.running; }));
        // The pass goes on while the main thread waits for the worker.
        std::thread release([&history] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            history.Permit();
        });
        switch (end) {
        case End::Stop:
            m.SetPlayback(false);
            break;
        case End::Unload:
            m.UnloadMnemo();
            break;
        case End::Adjust:
            m.SetAdjustMode(true);
            break;
        }
        release.join();
        // Runs whatever is still queued; it must neither touch the records nor start the animation
        // again.
        QCoreApplication::processEvents();
        EXPECT_FALSE(m.InPlayback());
        EXPECT_FALSE(animation.running);
        EXPECT_EQ(PlaybackBusyCount(), 0);
        if (end == End::Stop) {
            EXPECT_EQ(Record(0).State, PasspStateNotPolled);
            EXPECT_EQ(Record(1).State, PasspStateNotPolled);
            EXPECT_TRUE(world->Running(m.NormalGroup()));
            // A new start asks for the sources again.
            const int asked = history.paramQueries;
            history.gated = false;
            history.Permit();
            ASSERT_TRUE(Start(45000));
            // Two records, so a new worker makes two more lookups. An unchanged count would mean
            // the old results were reused.
            EXPECT_EQ(history.paramQueries, asked + 2);
            EXPECT_EQ(Record(0).timestamp(), 100u);
            // The worker has to end before the backend is taken away and the local history goes
            // out of scope.
            m.SetPlayback(false);
            host.SetHistoryBackend(nullptr);
        } else {
            EXPECT_EQ(m.RecordCount(), 0);
        }
    }
}

} // namespace

namespace {

// The playback flag is the program's: it stays set when the current mnemo
// changes, and stopping ends the playback of every mnemo, not only the
// current one's.
TEST_F(Playback, StoppingAfterTheCurrentMnemoChangedEndsEveryPlayback)
{
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    const QUuid other = sx::Guid("{7C1B2C3D-2222-4222-8333-444455556666}");
    world->WriteMnemo(MnemoID, {{QStringLiteral("A")}});
    world->WriteMnemo(other, {{QStringLiteral("A")}});
    TMnemoList list(world->env);
    TMnemo *a = list.GetItem(list.AddMnemo(MnemoID));
    TMnemo *b = list.GetItem(list.AddMnemo(other));
    scopix::OpenProject().SetMnemos(&list);
    world->shell.current = a;
    scopix::OpenProject().Current = a;
    ASSERT_TRUE(a->ShowMnemo());
    // Starts through the host, not the mnemo, since the mode belongs to the whole program.
    host.StartPlaybackMode();
    ASSERT_TRUE(a->InPlayback());

    a->HideMnemo();
    world->shell.current = b;
    scopix::OpenProject().Current = b;
    ASSERT_TRUE(b->ShowMnemo());
    EXPECT_TRUE(host.IsPlaybackMode());

    host.StopPlaybackMode();
    EXPECT_FALSE(a->InPlayback());
    EXPECT_FALSE(host.IsPlaybackMode());
    // The first mnemo is hidden and no longer current, yet its record must drop the playback state
    // as well.
    EXPECT_EQ(a->Records().front()->State, PasspStateNotPolled);
    // The list is local to this test, so the project's pointers to it and its mnemo are cleared
    // before it is destroyed.
    scopix::OpenProject().Current = nullptr;
    scopix::OpenProject().SetMnemos(nullptr);
}

} // namespace
