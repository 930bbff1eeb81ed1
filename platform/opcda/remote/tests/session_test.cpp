// Typed calls through a daemon host in this process, over a recording backend.

#include "daemonchannel.h"
#include "remotesession.h"
#include "testsupport.h"

#include "qtgtest.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace scopix;

using namespace scopix::opcda::remote;
using scopix::test::Pump;
using scopix::test::WaitFor;

namespace {

// The cast to a signed 32-bit number makes codes with the top bit set negative. 0xC0040007 is
// therefore a failure, while 0x0004000D stays positive and counts as success, which is why many
// tests ask for a code >= 0 instead of S_OK.
constexpr HRESULT32 OPC_E_UNKNOWNITEMID = qint32(0xC0040007u);
constexpr HRESULT32 OPC_E_BADRIGHTS = qint32(0xC0040006u);
constexpr HRESULT32 OPC_S_UNSUPPORTEDRATE = qint32(0x0004000Du);

// The link between the test and the backends, which run in the daemon's threads. calls and written
// need the mutex on both sides; liveItems is atomic and is read without it.
struct Shared
{
    QMutex mutex;
    QStringList calls;
    QList<WireValue> written;
    QAtomicInt liveItems; // items the backends hold now
    void log(const QString &c)
    {
        // QMutex is not recursive here, so a caller that already holds the mutex would block
        // itself.
        QMutexLocker lock(&mutex);
        calls << c;
    }
};

// Rate 0 is revised to 100; item "bad" is refused; a write to handle 2 is
// refused for rights; handle 99 hangs for a second. After Advise it sends a
// callback every 20 ms, also after RemoveGroup, so the client filter shows.
class FakeBackend : public DaemonBackend
{
public:
    explicit FakeBackend(std::shared_ptr<Shared> s) : m_s(std::move(s)) {}
    HRESULT32 createServer(const QUuid &, quint32 *id) override
    {
        m_s->log("create");
        *id = ++m_next;
        return hr::S_OK_;
    }
    void releaseServer(quint32 id) override
    {
        m_s->log(QStringLiteral("release %1").arg(id));
        // Gives back the items of all groups, whatever the id, so this fake fits connections with
        // one server. Clearing the map afterwards keeps a second release from subtracting them
        // again.
        for (int n : std::as_const(m_items))
            m_s->liveItems.fetchAndSubRelaxed(n);
        m_items.clear();
    }
    HRESULT32 addGroup(quint32, const GroupArgs &a, GroupResult *g) override
    {
        m_s->log("addGroup " + a.name);
        // The handle is predictable: client group 0 becomes 1000 and 1 becomes 1001. Tests that
        // build raw frames rely on this.
        g->serverGroup = 1000 + a.clientGroup;
        g->revisedRate = a.requestedRate == 0 ? 100 : a.requestedRate;
        g->offered = OffersItemMgt | OffersSyncIO | OffersConnectionPoints;
        m_client[g->serverGroup] = a.clientGroup;
        return a.requestedRate == 0 ? OPC_S_UNSUPPORTEDRATE : hr::S_OK_;
    }
    HRESULT32 removeGroup(quint32, quint32 group, bool) override
    {
        m_s->log(QStringLiteral("removeGroup %1").arg(group));
        // take() removes the entry and gives 0 for an unknown group, so removing a group twice
        // does not lower the count twice.
        m_s->liveItems.fetchAndSubRelaxed(m_items.take(group));
        return hr::S_OK_;
    }
    HRESULT32 addItems(quint32, quint32 group, const QList<ItemDef> &items, QList<ItemResult> *res,
                       QList<HRESULT32> *err) override
    {
        m_s->log(QStringLiteral("addItems %1").arg(items.size()));
        HRESULT32 code = hr::S_OK_;
        for (const ItemDef &d : items) {
            const bool bad = d.itemId == QLatin1String("bad");
            if (!bad) {
                ++m_items[group];
                m_s->liveItems.fetchAndAddRelaxed(1);
            }
            // The server handle is the client handle plus one, so client handle 2 gives 3, and 0
            // is left for a refused item.
            res->append({bad ? 0u : d.clientHandle + 1, 5, 3});
            err->append(bad ? OPC_E_UNKNOWNITEMID : hr::S_OK_);
            // One refused item turns the whole call into S_FALSE, while the other items are still
            // added.
            if (bad)
                code = hr::S_FALSE_;
        }
        return code;
    }
    HRESULT32 write(quint32, quint32, const QList<quint32> &handles, const QList<WireValue> &values,
                    QList<HRESULT32> *err) override
    {
        m_s->log("write");
        HRESULT32 code = hr::S_OK_;
        for (int i = 0; i < handles.size(); ++i) {
            // Sleeps in the daemon's thread before the value is recorded and without holding the
            // mutex, so the test can go on reading the shared lists.
            if (handles[i] == 99)
                QThread::msleep(1000);
            {
                QMutexLocker lock(&m_s->mutex);
                // Recorded even for handle 2, whose write is refused just below, so written shows
                // what arrived and not what was accepted.
                m_s->written << values[i];
            }
            err->append(handles[i] == 2 ? OPC_E_BADRIGHTS : hr::S_OK_);
            if (handles[i] == 2)
                code = hr::S_FALSE_;
        }
        return code;
    }
    HRESULT32 advise(quint32, quint32 group, std::function<void(const DataNotification &)> sink,
                     quint32 *cookie) override
    {
        *cookie = 7;
        // The timer fires from the event loop of the thread that runs the backend. It is owned by
        // m_timers and stops when the backend is destroyed; removeGroup leaves it running.
        auto *timer = new QTimer;
        m_timers.emplace_back(timer);
        const quint32 client = m_client.value(group);
        // The counter lives in the closure, so each advise starts its values at 1.0 again.
        QObject::connect(timer, &QTimer::timeout, [sink, client, n = 0]() mutable {
            DataNotification d;
            d.groupClientHandle = client;
            d.items << ItemState{0, WireValue{5, double(++n)}, 0x00C0, 0x01D0000000000000ull, 0};
            sink(d);
        });
        timer->start(20);
        return hr::S_OK_;
    }

private:
    std::shared_ptr<Shared> m_s;
    quint32 m_next = 0;
    QHash<quint32, quint32> m_client;
    QHash<quint32, int> m_items; // group -> items it holds
    std::vector<std::unique_ptr<QTimer>> m_timers;
};

// A daemon host in this process whose connections get the handlers make()
// builds, and a session on it (null when it could not be opened).
struct Hosted
{
    // Declared before the session, so it is destroyed after it: the session can still reach the
    // daemon while it closes.
    std::unique_ptr<DaemonHost> host;
    std::unique_ptr<RemoteServerSession> session;
};

Hosted HostAndOpen(const WireLimits &limits, ChannelHandlerFactory make)
{
    Hosted h;
    h.host = std::make_unique<DaemonHost>(std::move(make), limits);
    // Port 0 lets the system choose a free port, which serverPort() then tells. If listening
    // fails, the result has no session and the caller's ASSERT_TRUE catches it.
    if (!h.host->start(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return h;
    HRESULT32 code = hr::E_FAIL_;
    h.session = RemoteServerSession::create(
        QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(h.host->serverPort())), QUuid::createUuid(),
        3000, &code);
    return h;
}

// Channels over backends of one class, built with these arguments.
template <class Backend, class... Args>
ChannelHandlerFactory Channels(const WireLimits &limits, Args... args)
{
    // Everything is captured by copy, because the factory runs later and once per connection. Each
    // connection thus gets a backend of its own, while a shared_ptr among the arguments still
    // leads to the same Shared.
    return
        [=] { return std::make_unique<DaemonChannel>(std::make_unique<Backend>(args...), limits); };
}

// A daemon with small limits over FakeBackend, so that a few groups or items are enough to go over
// them.
class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These limits are the daemon's. The session is given none, so it does not split a list of
        // five items and the daemon has to refuse it.
        limits.maxItemsPerCall = 4;
        limits.maxGroupsPerServer = 2;
        limits.maxServersPerConnection = 16;
        host = std::make_unique<DaemonHost>(
            [s = shared, l = limits] {
                return std::make_unique<DaemonChannel>(std::make_unique<FakeBackend>(s), l);
            },
            limits);
        ASSERT_TRUE(host->start(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        url = QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(host->serverPort()));
    }
    std::unique_ptr<RemoteServerSession> open(int timeoutMs = 3000)
    {
        HRESULT32 code = hr::E_FAIL_;
        auto s = RemoteServerSession::create(url, QUuid::createUuid(), timeoutMs, &code);
        // EXPECT and not ASSERT, because an ASSERT can return only from a void function. Callers
        // must test the pointer themselves.
        EXPECT_EQ(code, hr::S_OK_);
        return s;
    }
    WireLimits limits;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::unique_ptr<DaemonHost> host;
    QUrl url;
};

} // namespace

TEST_F(SessionTest, GroupItemsAndWritesCarryResultsAndItemErrors)
{
    auto s = open();
    ASSERT_TRUE(s);
    GroupResult g;
    // The requested rate is 0, so the fake revises it to 100 and answers with a success code other
    // than S_OK. The code and the filled result must both come through.
    EXPECT_EQ(s->addGroup({QStringLiteral("Grp0"), true, 0, 0, 0, 0}, &g), OPC_S_UNSUPPORTEDRATE);
    EXPECT_EQ(g.revisedRate, 100u);
    EXPECT_EQ(g.serverGroup, 1000u);

    QList<ItemResult> res;
    QList<HRESULT32> err;
    const QList<ItemDef> defs{
        {"", "A.1", true, 0, 0}, {"", "bad", true, 1, 0}, {"", "Тег", true, 2, 0}};
    EXPECT_EQ(s->addItems(g.serverGroup, defs, &res, &err), hr::S_FALSE_);
    ASSERT_EQ(err.size(), 3);
    EXPECT_EQ(err, (QList<HRESULT32>{0, OPC_E_UNKNOWNITEMID, 0}));
    // The third item has client handle 2, so its server handle is 3; the refused item before it
    // must not shift the results.
    EXPECT_EQ(res[2].serverHandle, 3u);

    // A double, a boolean, a non-ASCII string and a negative 64-bit integer, to show that type and
    // value survive the wire.
    const QList<WireValue> values{
        {5, 1.5}, {11, true}, {8, QStringLiteral("текст")}, {20, qint64(-7)}};
    EXPECT_EQ(s->write(g.serverGroup, {1, 2, 3, 4}, values, &err), hr::S_FALSE_);
    EXPECT_EQ(err, (QList<HRESULT32>{0, OPC_E_BADRIGHTS, 0, 0}));
    QMutexLocker lock(&shared->mutex);
    // All four values are expected, also the one for handle 2, since the fake records before it
    // refuses.
    EXPECT_EQ(shared->written, values);
}

TEST_F(SessionTest, OverLimitRequestsAreRefusedBeforeTheBackend)
{
    auto s = open();
    ASSERT_TRUE(s);
    GroupResult g;
    ASSERT_EQ(s->addGroup({"G0", true, 500, 0, 0, 0}, &g), hr::S_OK_);
    ASSERT_EQ(s->addGroup({"G1", true, 500, 1, 0, 0}, &g), hr::S_OK_);
    // The limit is two groups per server, so the third is refused although the first two are in
    // order.
    EXPECT_EQ(s->addGroup({"G2", true, 500, 2, 0, 0}, &g), hr::E_OUTOFMEMORY_);

    QList<ItemResult> res;
    QList<HRESULT32> err;
    const QList<ItemDef> five(5, ItemDef{"", "A", true, 0, 0});
    EXPECT_EQ(s->addItems(g.serverGroup, five, &res, &err), hr::E_INVALIDARG_);
    // A single item, within the count limit, so it is the length of its ID that gets it refused.
    const QList<ItemDef> longId{{"", QString(5000, QChar('x')), true, 0, 0}};
    EXPECT_EQ(s->addItems(g.serverGroup, longId, &res, &err), hr::E_INVALIDARG_);

    // A raw frame claiming more items than it holds, and an unknown server id.
    RemoteConnection raw(url, 3000);
    // A bare connection sends bytes as they are, which allows frames that the typed session would
    // not build.
    ASSERT_TRUE(raw.open());
    QByteArray reply;
    ASSERT_EQ(raw.call(WireWriter().u16(quint16(Op::CreateServer)).u32(0).uuid({}).take(), &reply),
              CallStatus::Ok);
    const quint32 id = [&] {
        // A reply begins with the result code and the server id follows it, so the code has to be
        // read first, even though it is not used here.
        WireReader r(reply, limits);
        r.i32();
        return r.u32();
    }();
    // Each frame breaks one rule: counts that are larger than the content or the limit, an unknown
    // server, missing arguments, a frame too short for its op code, or bytes left over at the end.
    const QList<QByteArray> hostile{
        WireWriter().u16(quint16(Op::AddItems)).u32(id).u32(1000).u32(3).take(),
        WireWriter().u16(quint16(Op::AddItems)).u32(id + 100).u32(1000).u32(0).take(),
        WireWriter().u16(quint16(Op::AddGroup)).u32(id).take(),
        QByteArray("\x01", 1),
        // More property IDs than allowed, and fewer than claimed.
        WireWriter().u16(quint16(Op::GetItemProperties)).u32(id).str("A").u32(65).take(),
        WireWriter().u16(quint16(Op::GetItemProperties)).u32(id).str("A").u32(2).u32(5).take(),
        // Seventeen categories; a browse request with bytes left over.
        WireWriter().u16(quint16(Op::EnumClasses)).u32(id).boolean(true).u32(17).take(),
        WireWriter()
            .u16(quint16(Op::BrowseItemIds))
            .u32(id)
            .u32(1)
            .str("*")
            .u16(0)
            .u32(0)
            .u8(0)
            .take(),
        WireWriter().u16(quint16(Op::GetClassDetails)).u32(id).boolean(false).take(),
    };
    for (const QByteArray &frame : hostile) {
        // The transport call itself succeeds and the refusal is in the reply. The connection must
        // survive each frame, since the next one uses it again.
        ASSERT_EQ(raw.call(frame, &reply), CallStatus::Ok);
        WireReader r(reply, limits);
        EXPECT_EQ(r.i32(), hr::E_INVALIDARG_);
    }
    QMutexLocker lock(&shared->mutex);
    // The three over-limit or malformed item requests left no trace in the log, so they were
    // refused before the backend was called.
    EXPECT_EQ(shared->calls.filter("addItems").size(), 0) << shared->calls.join(',').toStdString();
    EXPECT_EQ(shared->calls.filter("list").size(), 0) << shared->calls.join(',').toStdString();
}

// A backend that answers more names or classes than one reply may carry:
// the list is cut at the count limit or at what fits one frame, and the cut
// is told by S_FALSE.
class ListingBackend : public FakeBackend
{
public:
    ListingBackend(std::shared_ptr<Shared> s, int count, int length)
        : FakeBackend(std::move(s)), m_count(count), m_length(length)
    {
    }
    // Ignores the maximum it is given, so that the cut seen by the client is the channel's work.
    HRESULT32 browseItemIds(quint32, const BrowseArgs &, quint32, QStringList *names,
                            bool *enumerator) override
    {
        for (int i = 0; i < m_count; ++i)
            *names << QString(m_length, QChar('a' + i % 26));
        *enumerator = true;
        return hr::S_OK_;
    }
    HRESULT32 enumClasses(quint32, bool, const QList<QUuid> &, const QList<QUuid> &, quint32,
                          QList<QUuid> *classes, bool *enumerator) override
    {
        for (int i = 0; i < m_count; ++i)
            *classes << QUuid::createUuid();
        *enumerator = true;
        return hr::S_OK_;
    }

private:
    int m_count, m_length;
};

TEST(SessionLists, LongListsAreCutToOneReply)
{
    struct Case
    {
        const char *name;
        int count, length;
        quint32 maxItems, maxFrame;
        int expectNames;
        HRESULT32 expect;
    };
    // In the last case the frame is the limit. At two bytes per character a name of 4096
    // characters takes 8192 bytes: four take 32768 of the 40960 bytes, while five would fill the
    // frame and leave no room for the rest of the reply.
    const Case cases[] = {
        {"fits", 3, 10, 4, 1u << 20, 3, hr::S_OK_},
        {"over the count limit", 10, 10, 4, 1u << 20, 4, hr::S_FALSE_},
        {"over the frame", 10, 4096, 100, 40 * 1024, 4, hr::S_FALSE_},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WireLimits limits;
        limits.maxItemsPerCall = c.maxItems;
        limits.maxFrameBytes = c.maxFrame;
        auto shared = std::make_shared<Shared>();
        Hosted hosted =
            HostAndOpen(limits, Channels<ListingBackend>(limits, shared, c.count, c.length));
        auto &s = hosted.session;
        ASSERT_TRUE(s);
        QStringList names;
        bool enumerator = false;
        EXPECT_EQ(s->browseItemIds({1, "*", 0, 0}, &names, &enumerator), c.expect);
        EXPECT_EQ(names.size(), c.expectNames);
        EXPECT_TRUE(enumerator);
        QList<QUuid> classes;
        // Classes are judged by count alone: ten IDs of 16 bytes fit the smallest frame used here.
        // So the case over the frame limit still returns all ten with S_OK.
        EXPECT_EQ(s->enumClasses(true, {QUuid()}, {}, &classes, &enumerator),
                  c.count > int(c.maxItems) ? hr::S_FALSE_ : hr::S_OK_);
        EXPECT_EQ(classes.size(), qMin(c.count, int(c.maxItems)));
    }
}

TEST_F(SessionTest, CallbacksStopAtRemoveGroupAndNeverRunInsideACall)
{
    auto s = open();
    ASSERT_TRUE(s);
    GroupResult g;
    ASSERT_GE(s->addGroup({"G0", true, 20, 3, 0, 0}, &g), 0);
    int received = 0;
    bool inCall = false;
    bool reentered = false;
    quint32 cookie = 0;
    ASSERT_EQ(s->advise(
                  g.serverGroup,
                  [&](const DataNotification &n) {
                      // Runs in the test's own thread, so inCall is true here only if the callback
                      // was delivered while write() was waiting for its answer.
                      reentered = reentered || inCall;
                      EXPECT_EQ(n.groupClientHandle, 3u);
                      ++received;
                  },
                  &cookie),
              hr::S_OK_);
    WaitFor([&] { return received >= 3; }, 2000);
    EXPECT_GE(received, 3);
    // Calls while callbacks stream in: none is delivered inside a call.
    for (int i = 0; i < 5; ++i) {
        QList<HRESULT32> err;
        // The flag encloses just the blocking call; Pump() below comes after it is cleared and is
        // where callbacks are expected.
        inCall = true;
        s->write(g.serverGroup, {1}, {WireValue{5, 1.0}}, &err);
        inCall = false;
        // Longer than the 20 ms period of the fake's timer, so new callbacks keep arriving between
        // the writes.
        Pump(30);
    }
    EXPECT_FALSE(reentered);
    ASSERT_EQ(s->removeGroup(g.serverGroup, false), hr::S_OK_);
    const int atRemove = received;
    // The fake goes on sending after RemoveGroup, about ten callbacks in this time, so an
    // unchanged count shows that they are held back from the sink.
    Pump(200);
    EXPECT_EQ(received, atRemove);
}

// A client with two daemon connections: while it waits in a call on one, the
// other's callbacks wait too, and come once the call has returned.
TEST_F(SessionTest, NoCallbackOfAnyConnectionRunsInsideACall)
{
    auto a = open();
    auto b = open();
    ASSERT_TRUE(a && b);
    GroupResult ga, gb;
    ASSERT_GE(a->addGroup({"A", true, 20, 1, 0, 0}, &ga), 0);
    ASSERT_GE(b->addGroup({"B", true, 20, 2, 0, 0}, &gb), 0);
    bool inCall = false;
    bool reentered = false;
    int received = 0;
    quint32 cookie = 0;
    // The callbacks belong to b while the blocking call below goes through a, so a guard within
    // one connection would not be enough.
    ASSERT_EQ(b->advise(
                  gb.serverGroup,
                  [&](const DataNotification &) {
                      reentered = reentered || inCall;
                      ++received;
                  },
                  &cookie),
              hr::S_OK_);
    QList<HRESULT32> err;
    inCall = true;
    // The write sleeps a second in a's backend, time for about fifty callbacks from b.
    EXPECT_EQ(a->write(ga.serverGroup, {99}, {WireValue{5, 1.0}}, &err), hr::S_OK_); // ~1 s
    inCall = false;
    EXPECT_FALSE(reentered);
    // Callbacks held back during the call must be delayed and not lost, so at least one has to
    // arrive now.
    WaitFor([&] { return received > 0; }, 2000);
    EXPECT_GT(received, 0);
}

TEST_F(SessionTest, HangingWriteTimesOutAndUnreachableDaemonIsReported)
{
    auto s = open(300);
    ASSERT_TRUE(s);
    GroupResult g;
    ASSERT_GE(s->addGroup({"G0", true, 500, 0, 0, 0}, &g), 0);
    QList<HRESULT32> err;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(s->write(g.serverGroup, {99}, {WireValue{5, 1.0}}, &err), hr::RPC_E_TIMEOUT_);
    // The backend sleeps 1000 ms and the time-out is 300 ms. Staying under 900 ms proves that the
    // call gave up by itself and did not wait for the backend.
    EXPECT_LT(t.elapsed(), 900);

    // Read before the host is destroyed, so that the next attempt goes to a port where the daemon
    // has just stopped listening.
    const quint16 port = host->serverPort();
    host.reset();
    // Starts as success, so the expected failure code can only come from create().
    HRESULT32 code = hr::S_OK_;
    auto none = RemoteServerSession::create(QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(port)),
                                            QUuid::createUuid(), 1000, &code);
    EXPECT_FALSE(none);
    EXPECT_EQ(code, hr::RPC_S_SERVER_UNAVAILABLE_);
}

// Sends about 28 MB/s of callbacks once advised, numbered by their
// transaction ID.
class FloodBackend : public FakeBackend
{
public:
    using FakeBackend::FakeBackend;
    HRESULT32 advise(quint32, quint32, std::function<void(const DataNotification &)> sink,
                     quint32 *cookie) override
    {
        *cookie = 1;
        // Assigning a new timer destroys an earlier one, so a second advise does not double the
        // stream.
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [sink, n = quint32(0)]() mutable {
            DataNotification d;
            // Numbers run from 1 without gaps, which lets a client detect a lost or reordered
            // notification.
            d.transactionId = ++n;
            for (quint32 i = 0; i < 1000; ++i)
                d.items << ItemState{i, WireValue{5, double(i)}, 0x00C0, 1, 0};
            sink(d);
        });
        m_timer->start(1);
        return hr::S_OK_;
    }

private:
    std::unique_ptr<QTimer> m_timer;
};

// A client that stops reading must not make the daemon buffer without end.
TEST(SessionBacklog, ClientThatDoesNotReadIsDropped)
{
    WireLimits limits;
    // One MiB is a fraction of a second of this stream, so the limit is reached long before the
    // client starts reading again.
    limits.maxSendBacklogBytes = 1024 * 1024;
    auto shared = std::make_shared<Shared>();
    Hosted hosted = HostAndOpen(limits, Channels<FloodBackend>(limits, shared));
    auto &s = hosted.session;
    ASSERT_TRUE(s);
    bool lost = false;
    QObject::connect(s.get(), &RemoteServerSession::connectionLost, [&] { lost = true; });
    GroupResult g;
    ASSERT_GE(s->addGroup({"G", true, 100, 0, 0, 0}, &g), 0);
    quint32 cookie = 0;
    ASSERT_EQ(s->advise(
                  g.serverGroup, [](const DataNotification &) {}, &cookie),
              hr::S_OK_);
    // msleep blocks the thread without running its event loop, unlike Pump() or WaitFor().
    QThread::msleep(3000); // reads nothing meanwhile
    // The loss can only be noticed once the event loop runs again and has worked through what was
    // already received, hence the long wait.
    EXPECT_TRUE(WaitFor([&] { return lost; }, 10000));
}

// Sends one notification of count items (text values of chars characters
// when chars > 0) once advised.
class BigBackend : public FakeBackend
{
public:
    BigBackend(std::shared_ptr<Shared> s, int count, int chars)
        : FakeBackend(std::move(s)), m_count(count), m_chars(chars)
    {
    }
    HRESULT32 advise(quint32, quint32, std::function<void(const DataNotification &)> sink,
                     quint32 *cookie) override
    {
        *cookie = 1;
        // A zero timer sends from the event loop after advise has returned, so the notification
        // does not precede the cookie. Count and length are copied, so the closure does not depend
        // on the backend object.
        QTimer::singleShot(0, [sink, count = m_count, chars = m_chars] {
            DataNotification d;
            d.groupClientHandle = 5;
            for (int i = 0; i < count; ++i) {
                // The value follows from the index, which is also the client handle, so the
                // receiver can work out what each item must contain.
                const WireValue v = chars > 0 ? WireValue{8, QString(chars, QChar('a' + i % 26))}
                                              : WireValue{5, double(i)};
                d.items << ItemState{quint32(i), v, 0x00C0, 1, 0};
            }
            sink(d);
        });
        return hr::S_OK_;
    }

private:
    int m_count, m_chars;
};

// A group larger than one frame (by its count or by its bytes) arrives whole,
// in several notifications of that group.
TEST(SessionLargeGroups, NotificationsLargerThanAFrameArriveInParts)
{
    struct Case
    {
        const char *name;
        int count, chars;
    };
    // The first case has many small values. The second has few items but six million characters,
    // so it exceeds a frame by size and not by count.
    const Case cases[] = {{"more items than a frame holds", 25000, 0},
                          {"more bytes than a frame holds", 1500, 4000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WireLimits limits;
        auto shared = std::make_shared<Shared>();
        Hosted hosted = HostAndOpen(limits, Channels<BigBackend>(limits, shared, c.count, c.chars));
        auto &s = hosted.session;
        ASSERT_TRUE(s);
        GroupResult g;
        ASSERT_GE(s->addGroup({"G", true, 100, 5, 0, 0}, &g), 0);
        // A set of client handles: an item delivered twice counts once, so reaching the full size
        // means that each index has arrived.
        QSet<quint32> seen;
        int parts = 0;
        bool wrong = false;
        quint32 cookie = 0;
        ASSERT_EQ(
            s->advise(
                g.serverGroup,
                [&](const DataNotification &n) {
                    ++parts;
                    // Each part must name the group by both handles, since the client has nothing
                    // else to join the parts by.
                    wrong = wrong || n.groupClientHandle != 5 || n.serverGroup != g.serverGroup;
                    for (const ItemState &i : n.items) {
                        const WireValue expect =
                            c.chars > 0
                                ? WireValue{8, QString(c.chars, QChar('a' + i.clientHandle % 26))}
                                : WireValue{5, double(i.clientHandle)};
                        wrong = wrong || !(i.value == expect);
                        seen.insert(i.clientHandle);
                    }
                },
                &cookie),
            hr::S_OK_);
        WaitFor([&] { return seen.size() == c.count; }, 10000);
        EXPECT_EQ(seen.size(), c.count);
        // More than one part shows that the notification really was split and that the case is
        // large enough to test it.
        EXPECT_GT(parts, 1);
        EXPECT_FALSE(wrong);
        EXPECT_FALSE(s->isLost());
    }
}

// Fails a whole write call that carries the given handle.
class FailingWriteBackend : public FakeBackend
{
public:
    // The base class is initialised before the members, so s is copied first and moved from
    // afterwards. The base's own pointer is private, hence the second one.
    FailingWriteBackend(std::shared_ptr<Shared> s, quint32 failing)
        : FakeBackend(s), m_s(std::move(s)), m_failing(failing)
    {
    }
    HRESULT32 write(quint32 server, quint32 group, const QList<quint32> &handles,
                    const QList<WireValue> &values, QList<HRESULT32> *err) override
    {
        // Tests number their handles from 1, so a failing handle of 0 matches nothing and turns
        // the failure off.
        if (!handles.contains(m_failing))
            return FakeBackend::write(server, group, handles, values, err);
        // The text contains "write", so a failed call is counted by the same filter as a
        // successful one.
        m_s->log("failed write");
        return hr::E_OUTOFMEMORY_;
    }

private:
    std::shared_ptr<Shared> m_s;
    quint32 m_failing;
};

// A write larger than one call (by its count or by its bytes) goes in parts;
// every item's result comes back in its place, and the items of a part that
// failed carry that failure, never success.
TEST(SessionLargeGroups, WritesLargerThanACallGoInPartsWithEveryResultInPlace)
{
    struct Case
    {
        const char *name;
        int count, chars;
        quint32 failing; // handle whose call fails; 0: none
        HRESULT32 code;
        int calls;
        int failedFrom, failedTo; // indexes of the failed part
    };
    // 25000 items go as 10000, 10000 and 5000. Handle 15000 has index 14999, so the second part
    // fails, indexes 10000 to 19999, and the rest still gets written. In the second case S_FALSE
    // comes from handle 2 alone. In the third, handle 1 fails the first part, and no further call
    // follows.
    const Case cases[] = {
        {"more items than a call carries", 25000, 0, 15000, hr::S_FALSE_, 3, 10000, 20000},
        {"more bytes than a call carries", 1500, 4000, 0, hr::S_FALSE_, 3, 0, 0},
        {"a failing first part fails the call", 25000, 0, 1, hr::E_OUTOFMEMORY_, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WireLimits limits;
        auto shared = std::make_shared<Shared>();
        Hosted hosted =
            HostAndOpen(limits, Channels<FailingWriteBackend>(limits, shared, c.failing));
        auto &s = hosted.session;
        ASSERT_TRUE(s);
        GroupResult g;
        ASSERT_GE(s->addGroup({"G", true, 100, 0, 0, 0}, &g), 0);
        QList<quint32> handles;
        QList<WireValue> values, written;
        QList<HRESULT32> expected;
        for (int i = 0; i < c.count; ++i) {
            handles << quint32(i + 1);
            values << (c.chars > 0 ? WireValue{8, QString(c.chars, QChar('a' + i % 26))}
                                   : WireValue{5, double(i)});
            // The range is half open, and 0 to 0 means that no part fails.
            const bool failed = i >= c.failedFrom && i < c.failedTo;
            expected << (failed ? hr::E_OUTOFMEMORY_ : i + 1 == 2 ? OPC_E_BADRIGHTS : hr::S_OK_);
            // Values of the failed part never reach FakeBackend::write, so they are missing from
            // the expected list as well.
            if (!failed)
                written << values.last();
        }
        QList<HRESULT32> err;
        EXPECT_EQ(s->write(g.serverGroup, handles, values, &err), c.code);
        // Declared after hosted and so released before it: when the connection ends, the backend
        // logs its release and needs this mutex.
        QMutexLocker lock(&shared->mutex);
        EXPECT_EQ(shared->calls.filter("write").size(), c.calls);
        // When the whole call fails, the per-item results are not compared; it is enough that
        // nothing was written.
        if (c.code < 0) {
            EXPECT_TRUE(shared->written.isEmpty());
            continue;
        }
        EXPECT_EQ(err, expected);
        EXPECT_EQ(shared->written, written);
    }
}

// Passes calls to the channel; after GetStatus it also sends a notification
// that is no notification.
class JunkAfterStatus : public ChannelHandler
{
public:
    explicit JunkAfterStatus(std::unique_ptr<ChannelHandler> inner) : m_inner(std::move(inner)) {}
    QByteArray handle(const QByteArray &request) override
    {
        // The inner handler is reached only through this one, so it must be given the callbacks
        // set here before it handles a request that may use them.
        m_inner->notify = notify;
        m_inner->drop = drop;
        const QByteArray reply = m_inner->handle(request);
        WireReader r(request, WireLimits{});
        // The op code is the first field of a request. The junk goes out before the reply is
        // returned, and its length is passed explicitly because the leading zero byte would end a
        // C string.
        if (Op(r.u16()) == Op::GetStatus)
            notify(QByteArray("\x00\x01junk", 6));
        return reply;
    }

private:
    std::unique_ptr<ChannelHandler> m_inner;
};

// A frame the client cannot read leaves it no way to know the group's
// values: that is a broken connection, reported once, not a silent drop.
TEST(SessionFaults, UndecodableNotificationLosesTheConnectionOnce)
{
    const WireLimits limits;
    auto shared = std::make_shared<Shared>();
    // Wraps the ordinary channel factory, so each connection gets its own channel with the junk
    // sender around it.
    Hosted hosted = HostAndOpen(limits, [inner = Channels<FakeBackend>(limits, shared)] {
        return std::make_unique<JunkAfterStatus>(inner());
    });
    auto &s = hosted.session;
    ASSERT_TRUE(s);
    int lost = 0;
    QObject::connect(s.get(), &RemoteServerSession::connectionLost, [&] { ++lost; });
    ServerStatus status;
    // The result is not checked, because the junk frame is sent before this call's own reply; the
    // loss of the connection is what counts.
    s->getStatus(&status);
    WaitFor([&] { return lost > 0; }, 3000);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(s->isLost());
    GroupResult g;
    // After the loss a call must fail at once with the code for a vanished daemon, not run into
    // its time-out.
    EXPECT_EQ(s->addGroup({"G", true, 100, 0, 0, 0}, &g), hr::RPC_E_DISCONNECTED_);
    // Leaves time for a second signal, which the last check would then catch.
    Pump(200);
    EXPECT_EQ(lost, 1);
}

// One connection holds at most its item budget; the rest are refused one by
// one as out of resources, and removing a group gives its share back.
TEST(SessionLimits, ItemsOverTheConnectionBudgetAreRefusedPerItem)
{
    WireLimits limits;
    limits.maxItemsPerCall = 4;
    // Two full calls of four items would make eight, so the second call goes over the budget in
    // its middle.
    limits.maxItemsPerConnection = 6;
    auto shared = std::make_shared<Shared>();
    Hosted hosted = HostAndOpen(limits, Channels<FakeBackend>(limits, shared));
    auto &s = hosted.session;
    ASSERT_TRUE(s);
    GroupResult a, b;
    ASSERT_GE(s->addGroup({"A", true, 100, 0, 0, 0}, &a), 0);
    ASSERT_GE(s->addGroup({"B", true, 100, 1, 0, 0}, &b), 0);
    const QList<ItemDef> four(4, ItemDef{"", "X", true, 0, 0});
    QList<ItemResult> res;
    QList<HRESULT32> err;
    EXPECT_EQ(s->addItems(a.serverGroup, four, &res, &err), hr::S_OK_);
    EXPECT_EQ(s->addItems(b.serverGroup, four, &res, &err), hr::S_FALSE_);
    // Group A holds four of the six, so B gets two items and the other two are refused, in the
    // order of the request.
    EXPECT_EQ(err, (QList<HRESULT32>{0, 0, hr::E_OUTOFMEMORY_, hr::E_OUTOFMEMORY_}));
    EXPECT_EQ(res[2].serverHandle, 0u);
    // The backend counts six and not eight, so the refused items were never added there.
    EXPECT_EQ(shared->liveItems.loadRelaxed(), 6);
    // Gives back A's four and leaves B's two, so the next four items bring the total to exactly
    // six again.
    ASSERT_EQ(s->removeGroup(a.serverGroup, true), hr::S_OK_);
    EXPECT_EQ(s->addItems(b.serverGroup, four, &res, &err), hr::S_OK_);
    EXPECT_EQ(shared->liveItems.loadRelaxed(), 6);
}

// A client that goes away without releasing anything leaves nothing behind
// in the backend.
TEST(SessionLimits, ClientThatLeavesReleasesItsGroupsAndItems)
{
    const WireLimits limits;
    auto shared = std::make_shared<Shared>();
    Hosted hosted = HostAndOpen(limits, Channels<FakeBackend>(limits, shared));
    {
        RemoteConnection raw(
            QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(hosted.host->serverPort())), 3000);
        ASSERT_TRUE(raw.open());
        QByteArray reply;
        ASSERT_EQ(
            raw.call(WireWriter().u16(quint16(Op::CreateServer)).u32(0).uuid({}).take(), &reply),
            CallStatus::Ok);
        WireReader r(reply, limits);
        r.i32();
        const quint32 id = r.u32();
        for (quint32 group : {0u, 1u}) {
            WireWriter w;
            // The fields must follow the order the daemon reads: name, active flag, rate, client
            // group, then deadband and locale on the next line.
            w.u16(quint16(Op::AddGroup)).u32(id).str("G").boolean(true).u32(100).u32(group);
            w.f32(0).u32(0);
            ASSERT_EQ(raw.call(w.take(), &reply), CallStatus::Ok);
            WireWriter items;
            // 1000 + group is the handle that FakeBackend gives out, so the AddGroup reply need
            // not be decoded.
            items.u16(quint16(Op::AddItems)).u32(id).u32(1000 + group).u32(3);
            for (int i = 0; i < 3; ++i)
                items.str("").str("X").boolean(true).u32(quint32(i)).u16(0);
            ASSERT_EQ(raw.call(items.take(), &reply), CallStatus::Ok);
        }
        // Two groups of three items; without this check a count of 0 at the end would prove
        // nothing.
        ASSERT_EQ(shared->liveItems.loadRelaxed(), 6);
    } // gone without ReleaseServer or RemoveGroup
    // The daemon notices the closed connection in its own thread, some time after the scope ends,
    // so the count has to be waited for.
    WaitFor([&] { return shared->liveItems.loadRelaxed() == 0; }, 3000);
    EXPECT_EQ(shared->liveItems.loadRelaxed(), 0);
}

// A client slower than its server still gets every notification, in order:
// the daemon waits for it instead of piling up and dropping it.
TEST(SessionBacklog, SlowClientGetsEveryNotification)
{
    WireLimits limits;
    limits.maxSendBacklogBytes = 1024 * 1024;
    auto shared = std::make_shared<Shared>();
    Hosted hosted = HostAndOpen(limits, Channels<FloodBackend>(limits, shared));
    auto &s = hosted.session;
    ASSERT_TRUE(s);
    bool lost = false;
    QObject::connect(s.get(), &RemoteServerSession::connectionLost, [&] { lost = true; });
    GroupResult g;
    ASSERT_GE(s->addGroup({"G", true, 100, 0, 0, 0}, &g), 0);
    // Numbers start at 1, so with 0 here the first notification is not taken for a gap.
    quint32 last = 0;
    int gaps = 0;
    quint32 cookie = 0;
    ASSERT_EQ(s->advise(
                  g.serverGroup,
                  [&](const DataNotification &n) {
                      // Counts a number that is missing, repeated or out of order. Since last is
                      // updated anyway, one jump is counted once.
                      gaps += n.transactionId == last + 1 ? 0 : 1;
                      last = n.transactionId;
                      QThread::msleep(3); // three times slower than the server
                  },
                  &cookie),
              hr::S_OK_);
    // Expected to run into its time-out: it serves to run the event loop for four seconds and ends
    // early only if the connection is lost.
    WaitFor([&] { return lost; }, 4000);
    EXPECT_FALSE(lost);
    EXPECT_EQ(gaps, 0);
    // At 3 ms each, at most about 1300 notifications fit into four seconds, so 300 leaves a wide
    // margin and still rules out a stalled stream.
    EXPECT_GT(last, 300u);
}
