// The transport on its own: a daemon host in this process (its connections
// run in their own threads) and client connections on the main thread.

#include "daemonhost.h"
#include "hello.h"
#include "remoteconnection.h"
#include "testcertificate.h"
#include "testsupport.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace scopix;

using namespace scopix::opcda::remote;
using scopix::test::WaitFor;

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
    WaitFor([&] { return got.size() >= 3; }, 3000);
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

namespace {

// Log lines of the transport (both ends run in this process here).
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
                QMutexLocker lock(&s_mutex);
                if (s_lines)
                    *s_lines << m;
            });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }
    bool has(const QString &text) const { return !lines().filter(text).isEmpty(); }

private:
    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Everything a raw peer gets until the daemon closes (or ms pass). The
// listener lives in this thread: the loop keeps it accepting.
QByteArray ReadUntilClosed(QTcpSocket &socket, int ms)
{
    QByteArray got;
    WaitFor(
        [&] {
            got += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
    return got + socket.readAll();
}

bool Connect(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
    return WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 2000);
}

bool ClosedWithin(QTcpSocket &socket, int ms)
{
    ReadUntilClosed(socket, ms);
    return socket.state() == QAbstractSocket::UnconnectedState;
}

} // namespace

// Idle peers are closed when their hello does not come, and one address
// holds only a few connections, so they cannot lock out everyone else.
TEST_F(TransportTest, IdlePeersAreClosedAndOneAddressHoldsFewConnections)
{
    WireLimits limits;
    limits.helloTimeoutMs = 300;
    limits.maxConnectionsPerPeer = 2;
    startHost(limits);
    LogCapture log;

    QTcpSocket idle;
    ASSERT_TRUE(Connect(idle, host->serverPort()));
    EXPECT_TRUE(ClosedWithin(idle, 3000)) << "an idle connection stays open";
    EXPECT_TRUE(log.has(QStringLiteral("refused 127.0.0.1 - no hello in time")))
        << log.lines().join('\n').toStdString();

    // Two held from 127.0.0.3: a third from there is closed at once; another
    // address still gets in.
    limits.helloTimeoutMs = 5000;
    startHost(limits);
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.3"))));
        if (i < 2)
            ASSERT_TRUE(Connect(*s, host->serverPort()));
        else
            s->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), host->serverPort());
        held.push_back(std::move(s));
    }
    EXPECT_TRUE(ClosedWithin(*held[2], 1000)) << "a third connection of one address is kept";
    EXPECT_EQ(held[0]->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(log.has(QStringLiteral("refused 127.0.0.3 - too many connections")));
    RemoteConnection other(url, 3000);
    EXPECT_TRUE(other.open());
    QByteArray reply;
    EXPECT_EQ(other.call("echo:in", &reply), CallStatus::Ok);
}

// With an access key the hello is a challenge and response; a wrong key or
// none is refused, logged on both ends with the peer's address, and a peer
// that skips the hello gets nothing but the challenge and the refusal.
TEST_F(TransportTest, AccessKeyIsAskedByChallengeAndResponse)
{
    DaemonSecurity security;
    security.accessKey = QByteArray("0123456789abcdef-the-daemon-key");
    host.reset();
    host =
        std::make_unique<DaemonHost>([] { return std::make_unique<TestHandler>(); }, WireLimits{});
    host->setSecurity(security);
    ASSERT_TRUE(host->start(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    url = QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(host->serverPort()));

    struct Case
    {
        const char *name;
        QByteArray key;
        bool in;
    };
    const Case cases[] = {
        {"the key", security.accessKey, true},
        {"another key", QByteArray("0123456789abcdef-not-the-key"), false},
        {"no key", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        RemoteConnection conn(url, 3000);
        conn.setSecurity({c.key, QSslCertificate()});
        EXPECT_EQ(conn.open(), c.in);
        EXPECT_EQ(conn.isRefused(), !c.in);
        if (c.in) {
            QByteArray reply;
            EXPECT_EQ(conn.call("echo:in", &reply), CallStatus::Ok);
            continue;
        }
        QTest::qWait(100);
        EXPECT_TRUE(log.has(QStringLiteral("refused 127.0.0.1 - access key not accepted")))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.has(QStringLiteral("OPC daemon 127.0.0.1:%1 refused the connection")
                                .arg(host->serverPort())))
            << log.lines().join('\n').toStdString();
    }

    // Whatever a peer sends in place of the hello, the daemon answers only
    // its challenge and the refusal.
    QTcpSocket raw;
    ASSERT_TRUE(Connect(raw, host->serverPort()));
    raw.write(QByteArray(4096, 'x'));
    const QByteArray got = ReadUntilClosed(raw, 3000);
    ASSERT_EQ(got.size(), hello::kChallengeBytes + 1) << got.toHex().toStdString();
    EXPECT_TRUE(got.startsWith("SXH1\1"));
    EXPECT_EQ(got.back(), hello::kRefused);
}

// With a certificate the daemon speaks TLS; the client gets in only when the
// daemon shows the very certificate it was given.
TEST_F(TransportTest, TlsDaemonIsReachedOnlyWithItsCertificate)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath());
    DaemonSecurity security;
    QSslCertificate other;
    QSslKey otherKey;
    ASSERT_TRUE(
        testcert::MakeCertificate(dir, "daemon", &security.certificate, &security.privateKey));
    ASSERT_TRUE(testcert::MakeCertificate(dir, "other", &other, &otherKey));
    security.accessKey = QByteArray("0123456789abcdef-the-daemon-key");
    WireLimits limits;
    limits.helloTimeoutMs = 1000;
    host.reset();
    host = std::make_unique<DaemonHost>([] { return std::make_unique<TestHandler>(); }, limits);
    host->setSecurity(security);
    ASSERT_TRUE(host->start(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    url = QUrl(QStringLiteral("tcp://127.0.0.1:%1").arg(host->serverPort()));

    RemoteConnection good(url, 5000);
    good.setSecurity({security.accessKey, security.certificate});
    ASSERT_TRUE(good.open());
    QByteArray reply;
    ASSERT_EQ(good.call("echo:private", &reply), CallStatus::Ok);
    EXPECT_EQ(reply, "private");

    RemoteConnection wrong(url, 3000);
    wrong.setSecurity({security.accessKey, other});
    EXPECT_FALSE(wrong.open());
    EXPECT_TRUE(wrong.isRefused());

    RemoteConnection plain(url, 2000);
    plain.setSecurity({security.accessKey, QSslCertificate()});
    EXPECT_FALSE(plain.open());
}
