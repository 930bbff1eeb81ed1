/*
 * Plays first and second instance with several objects in one process, and once with a helper
 * program, inside a temporary folder. Objects can stand in for programs because each opens the
 * lock file itself and flock treats each open as a separate holder. The message tests keep one
 * order: acquire, listen, attach the spy, send, then wait, since the signal is only emitted while
 * the spy runs the event loop.
 */
#include "singleinstance.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace scopix;
using Lock = SingleInstance::LockResult;

namespace {

// Test names, so a running program on this machine is never disturbed.
const QString kMutex = QStringLiteral("_Test_Unique_Mutex_");
const QString kMessage = QStringLiteral("_Test_Unique_Message_");

// Each test gets a new folder, removed afterwards, so a lock or socket from one test cannot affect
// the next.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_dir = m_tmp.path();
    }
    // In the temp folder: a socket path must stay short (about 107 bytes), build trees
    // may lie deep.
    QTemporaryDir m_tmp{QDir::tempPath() + QStringLiteral("/sxsi-XXXXXX")};
    QString m_dir;
};

TEST_F(SingleInstanceTest, LockIsHeldUntilReleased)
{
    // Held by pointer so that its destructor can run in mid-test, in place of a program ending.
    auto a = std::make_unique<SingleInstance>(kMutex, kMessage, m_dir);
    SingleInstance b(kMutex, kMessage, m_dir);
    EXPECT_EQ(a->acquire(), Lock::Created);
    EXPECT_TRUE(a->isFirstInstance());
    EXPECT_EQ(b.acquire(), Lock::AlreadyExists);
    EXPECT_FALSE(b.isFirstInstance());
    EXPECT_EQ(a->lockFilePath(), m_dir + QStringLiteral("/_Test_Unique_Mutex_.lock"));

    SingleInstance other(QStringLiteral("_Other_Mutex_"), kMessage, m_dir);
    EXPECT_EQ(other.acquire(), Lock::Created); // a different mutex text is a different lock

    a.reset(); // the running instance ends
    // Without this, acquire() would just return the cached AlreadyExists.
    b.release();
    EXPECT_EQ(b.acquire(), Lock::Created);
}

TEST_F(SingleInstanceTest, LockThatCannotBeMadeCountsAsFirst)
{
    // Creating the lock file does not create missing folders, so the open fails.
    SingleInstance s(kMutex, kMessage, m_dir + QStringLiteral("/no/such/folder"));
    EXPECT_EQ(s.acquire(), Lock::Failed);
    EXPECT_TRUE(s.isFirstInstance());
    EXPECT_TRUE(s.lockError().contains(s.lockFilePath()));
}

TEST_F(SingleInstanceTest, SecondInstanceMessageReachesTheFirst)
{
    SingleInstance first(kMutex, kMessage, m_dir);
    ASSERT_EQ(first.acquire(), Lock::Created);
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &SingleInstance::messageReceived);

    SingleInstance second(kMutex, kMessage, m_dir);
    ASSERT_EQ(second.acquire(), Lock::AlreadyExists);
    // This instance lacks the lock, so listen() probes the socket first. The system completes the
    // connection although the first instance's event loop is not running, and the empty probe adds
    // no message to the count below.
    EXPECT_FALSE(second.listen()); // cannot take over a live instance's socket
    ASSERT_TRUE(second.sendMessage());
    // sendMessage() returns before the receiver has read anything; the wait lets it do so.
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 29);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 29);

    // Two different values reveal a swap, and the negative one shows that the sign survives the
    // 32-bit transfer.
    ASSERT_TRUE(second.sendMessage(1, -2)); // the parameters travel apart
    ASSERT_TRUE(spy.wait(5000));
    // The spy keeps earlier signals, so the second message is at index 1.
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(1).toInt(), -2);
}

TEST_F(SingleInstanceTest, NobodyListening)
{
    SingleInstance s(kMutex, kMessage, m_dir);
    EXPECT_FALSE(s.sendMessage(29, 29, 500));
}

TEST_F(SingleInstanceTest, SocketLeftByACrashIsTakenOver)
{
    SingleInstance first(kMutex, kMessage, m_dir);
    {
        // A plain file at the socket path makes the first attempt to listen fail; the server then
        // removes it and tries again. The inner scope closes the file but leaves it on disk.
        QFile leftover(first.serverPath());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(first.acquire(), Lock::Created);
    ASSERT_TRUE(first.listen()) << first.listenError().toStdString();
    QSignalSpy spy(&first, &SingleInstance::messageReceived);
    // Sends without acquire(), as sending does not depend on the lock state.
    ASSERT_TRUE(SingleInstance(kMutex, kMessage, m_dir).sendMessage());
    EXPECT_TRUE(spy.wait(5000));
}

TEST_F(SingleInstanceTest, SecondProcessSignalsAndEnds)
{
    const QString peer = qEnvironmentVariable("SINGLEINSTANCE_TEST_PEER");
    ASSERT_FALSE(peer.isEmpty());
    QProcess alone;
    // The helper expects folder, mutex, message, in that order. Its lock ends with its process, so
    // the first instance below can take it.
    alone.start(peer, {m_dir, kMutex, kMessage});
    ASSERT_TRUE(alone.waitForFinished(10000));
    EXPECT_EQ(alone.exitCode(), 0); // no one else: it was first

    SingleInstance first(kMutex, kMessage, m_dir);
    ASSERT_EQ(first.acquire(), Lock::Created);
    ASSERT_TRUE(first.listen());
    QSignalSpy spy(&first, &SingleInstance::messageReceived);
    QProcess second;
    second.start(peer, {m_dir, kMutex, kMessage});
    // The wait also runs the event loop that accepts the helper's connection; blocking on the
    // process instead would leave the message unread.
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 29);
    // The spy's event loop may already have seen it end.
    ASSERT_TRUE(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 3);
}

TEST_F(SingleInstanceTest, DefaultFolder)
{
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore step relies on that difference.
    const QByteArray savedDir = qgetenv("SCOPIX_INSTANCE_DIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");

    qputenv("SCOPIX_INSTANCE_DIR", m_dir.toLocal8Bit());
    // The environment is read in the constructor, so each temporary object sees the current
    // values. None calls acquire(), so the default lock file is not touched.
    EXPECT_EQ(SingleInstance().lockFilePath(),
              m_dir + QStringLiteral("/_ScopixOPC_Unique_Mutex_.lock"));
    EXPECT_EQ(SingleInstance().serverPath(), m_dir + QStringLiteral("/_ScopixOPC_Unique_Message_"));

    qunsetenv("SCOPIX_INSTANCE_DIR");
    qputenv("XDG_RUNTIME_DIR", m_dir.toLocal8Bit());
    EXPECT_EQ(SingleInstance().lockFilePath(),
              m_dir + QStringLiteral("/_ScopixOPC_Unique_Mutex_.lock"));

    qunsetenv("XDG_RUNTIME_DIR");
    const QString uid = QString::number(::getuid());
    // The user id goes before the extension and appears only in this shared folder.
    EXPECT_EQ(SingleInstance().lockFilePath(), QDir::tempPath() +
                                                   QStringLiteral("/_ScopixOPC_Unique_Mutex_-") +
                                                   uid + QStringLiteral(".lock"));

    // The checks above are EXPECTs, so after a failed one the test still gets here and restores
    // the environment for later tests.
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("SCOPIX_INSTANCE_DIR", savedDir);
    restore("XDG_RUNTIME_DIR", savedRuntime);
}

} // namespace
