// The transport on its own: a daemon host in this process (its connections
// run in their own threads) and client connections on the main thread.

#include "daemonhost.h"
#include "remoteconnection.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace scopix::opcda::remote;

namespace {

// Requests: "echo:<x>", "sleep:<ms>", "burst:<n>" (n notifications, then the
// reply), "drop" (the daemon closes the connection).
class TestHandler : public ChannelHandler
{
public:
    QByteArray handle(const QByteArray &request) override
    {
        if (request.startsWith("echo:"))
            return request.mid(5);
        if (request.startsWith("sleep:")) {
            QThread::msleep(request.mid(6).toULong());
            return "slept";
        }
        if (request.startsWith("burst:")) {
            const int n = request.mid(6).toInt();
            for (int i = 0; i < n; ++i)
                notify(QByteArray::number(i));
            return "burst";
        }
        if (request == "drop") {
            drop();
            return "dropping";
        }
        return "?";
    }
};

class TransportTest : public ::testing::Test
{
protected:
    void SetUp() override { startHost(WireLimits{}); }
    void startHost(const WireLimits &limits)
    {
        host = std::make_unique<DaemonHost>([] { return std::make_unique<TestHandler>(); }, limits);
        ASSERT_TRUE(host->start(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        url = QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(host->serverPort()));
    }
    std::unique_ptr<DaemonHost> host;
    QUrl url;
};

} // namespace

TEST_F(TransportTest, CallsReturnRepliesAndNotificationsWaitForTheCallToEnd)
{
    RemoteConnection conn(url, 3000);
    ASSERT_TRUE(conn.open());
    QByteArray reply;
    ASSERT_EQ(conn.call("echo:abc", &reply), CallStatus::Ok);
    EXPECT_EQ(reply, "abc");

    bool inCall = false;
    bool reentered = false;
    QList<QByteArray> got;
    conn.setNotifyHandler([&](const QByteArray &p) {
        reentered = reentered || inCall;
        got << p;
    });
    inCall = true;
    ASSERT_EQ(conn.call("burst:3", &reply), CallStatus::Ok);
    inCall = false;
    EXPECT_TRUE(got.isEmpty()) << "notification delivered inside the synchronous call";
    QElapsedTimer t;
    t.start();
    while (got.size() < 3 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(got, (QList<QByteArray>{"0", "1", "2"}));
    EXPECT_FALSE(reentered);
}

TEST_F(TransportTest, BlockedCallTimesOutAndOtherConnectionsGoOn)
{
    RemoteConnection slow(url, 400);
    RemoteConnection other(url, 3000);
    ASSERT_TRUE(slow.open());
    ASSERT_TRUE(other.open());
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(slow.call("sleep:1500", &reply), CallStatus::TimedOut);
    EXPECT_LT(t.elapsed(), 1200);
    EXPECT_FALSE(slow.isLost());
    // The blocked connection has its own thread in the daemon.
    ASSERT_EQ(other.call("echo:x", &reply), CallStatus::Ok);
    EXPECT_EQ(reply, "x");
}

TEST_F(TransportTest, DroppedConnectionIsReportedOnceAndLaterCallsFailAtOnce)
{
    RemoteConnection conn(url, 3000);
    ASSERT_TRUE(conn.open());
    QSignalSpy lost(&conn, &RemoteConnection::connectionLost);
    QByteArray reply;
    ASSERT_EQ(conn.call("drop", &reply), CallStatus::Ok);
    EXPECT_EQ(reply, "dropping");
    EXPECT_TRUE(lost.wait(3000));
    EXPECT_TRUE(conn.isLost());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(conn.call("echo:x", &reply), CallStatus::Lost);
    EXPECT_EQ(conn.call("echo:y", &reply), CallStatus::Lost);
    EXPECT_LT(t.elapsed(), 500);
    QTest::qWait(100);
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(TransportTest, OpenFailsWithoutADaemonOrOverTheConnectionLimit)
{
    const quint16 port = host->serverPort();
    host.reset();
    RemoteConnection none(QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(port)), 2000);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(none.open());
    EXPECT_LT(t.elapsed(), 1500) << "a refused connection must not wait for the time-out";

    WireLimits one;
    one.maxConnections = 1;
    startHost(one);
    RemoteConnection first(url, 1000);
    RemoteConnection second(url, 1000);
    EXPECT_TRUE(first.open());
    EXPECT_FALSE(second.open());
    QByteArray reply;
    EXPECT_EQ(first.call("echo:still", &reply), CallStatus::Ok);
}
