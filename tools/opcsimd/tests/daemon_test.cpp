// The daemon program: its command line, the conformance table over a daemon on
// 127.0.0.2, the activation route for "{host}" servers, and a daemon that dies
// under its client.

#include "activation.h"
#include "conformance.h"
#include "daemonoptions.h"
#include "daemonprocess.h"
#include "remotehost.h"
#include "remoteproxy.h"
#include "remotesession.h"
#include "testcertificate.h"
#include "testsupport.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace scopix;
using namespace scopix::opcda;

namespace {

constexpr const char *kDaemonAddress = "127.0.0.2";

// The daemon's own hanging calls outlast the client's time-out, so the
// client is the one that gives up.
QProcessEnvironment DaemonEnv()
{
    // The inherited environment is passed on with one value replaced. 120000 ms lies well above
    // the 2000 and 30000 ms that the loss tests set on the client.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SCOPIX_OPC_CALL_TIMEOUT_MS"), QStringLiteral("120000"));
    return env;
}

// Call it after a successful start, since the address and port are read from the daemon process at
// that moment.
QUrl UrlOf(const opcsimd::DaemonProcess &d)
{
    return remote::DaemonUrl(d.address(), d.port());
}

// Lets the shared conformance table run against a daemon in a process of its own. The factory owns
// that process, so it has to outlive the objects made through it.
class DaemonFactory : public opcda::testing::ConformanceFactory
{
public:
    bool start(const QString &registrationPath) override
    {
        const bool ok = m_daemon.start(
            kDaemonAddress, {QStringLiteral("--registration"), registrationPath}, DaemonEnv());
        // Records the reason in the test log; the returned value lets the caller stop.
        EXPECT_TRUE(ok) << qPrintable(m_daemon.error());
        return ok;
    }
    HRESULT create(const CLSID &clsid, std::shared_ptr<IUnknown> *object) override
    {
        // Connects by URL directly, without the host lookup that the activation test covers.
        return remote::CreateRemoteInstance(UrlOf(m_daemon), clsid, object);
    }

private:
    opcsimd::DaemonProcess m_daemon;
};

using scopix::test::WaitFor;

QString WorkPath(const QString &name)
{
    // SCOPIX_TEST_WORK must name the work directory. An empty name yields that directory with a
    // trailing slash, which the TLS test uses.
    return qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') + name;
}

// Returns void because ASSERT_TRUE needs that. A failed open is recorded as a failure but ends
// only this helper, not the test that called it.
void WriteFile(const QString &path, const QByteArray &text)
{
    // Truncating matters because names such as client.json are written again with other content.
    // The file is closed on return, so a daemon started next reads it whole.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A key file of random bytes with the given mode, made for this run.
QString WriteKey(const QString &name, int bytes, QFile::Permissions mode)
{
    const QString path = WorkPath(name);
    QByteArray key(bytes, Qt::Uninitialized);
    for (char &c : key)
        c = char(QRandomGenerator::system()->bounded(256));
    // A file left by an earlier test or run may lack the owner's write bit, as short.key does, and
    // could then not be opened for writing.
    QFile::remove(path);
    WriteFile(path, key);
    // The mode comes last, since some of the modes asked for forbid writing.
    QFile::setPermissions(path, mode);
    return path;
}

// One writable item whose value climbs from 0 to 100 every 1000 ms; enough for tests that need
// just some server with an item to add.
const char *kOneServer = R"({"items": [
    {"name": "Temp", "type": "VT_R4", "access": "rw", "value": 3,
     "generator": {"kind": "ramp", "min": 0, "max": 100, "periodMs": 1000}}]})";
// Shared by the tests; each daemon has its own registry, so the id can be used again.
const QUuid kOneClsid{"{C3000000-0000-4000-8000-000000000001}"};

} // namespace

namespace scopix::opcda::testing {
// Stands in the namespace of the OpcConformance fixture, as the macro needs. The lambda builds a
// new factory, and with it a new daemon process object, on each call.
INSTANTIATE_TEST_SUITE_P(Daemon, OpcConformance,
                         ::testing::Values(ConformanceParam{
                             "Daemon", [] { return std::make_unique<DaemonFactory>(); }}),
                         ConformanceParamName);
} // namespace scopix::opcda::testing

// Runs the parser inside the test process, so no daemon is started and no port is bound.
TEST(DaemonOptions, CommandLineCases)
{
    WriteFile(WorkPath("one.json"), kOneServer);
    const QString sim = WorkPath("one.json");
    const QString key = WriteKey("good.key", 32, QFile::ReadOwner | QFile::WriteOwner);
    // Right length but mode 0440, so only the group's read bit can be the reason for refusing it.
    const QString openKey = WriteKey("open.key", 32, QFile::ReadOwner | QFile::ReadGroup);
    // The opposite case: the mode is strict, and only the 8 bytes are at fault.
    const QString shortKey = WriteKey("short.key", 8, QFile::ReadOwner);
    struct Case
    {
        const char *name;
        QStringList args;
        bool ok;
    };
    // Each refused case breaks one rule, with the other options valid or absent. The last one
    // stops at the check that both TLS options are given, before any file is opened, so the key
    // file can stand in as the path. Cases without --registration that get far enough load the
    // default registration file.
    const Case cases[] = {
        {"defaults", {}, true},
        {"address and port", {"--listen", "127.0.0.2", "--port", "0"}, true},
        {"bare config",
         {"--simulation", sim, "--progid", "One.1", "--clsid", kOneClsid.toString()},
         true},
        {"address that is none", {"--listen", "localhost;rm"}, false},
        {"port out of range", {"--port", "70000"}, false},
        {"port not a number", {"--port", "80a"}, false},
        {"config without ProgID", {"--simulation", sim, "--clsid", kOneClsid.toString()}, false},
        {"config without CLSID", {"--simulation", sim, "--progid", "One.1"}, false},
        {"missing config",
         {"--simulation", sim + "x", "--progid", "A", "--clsid", kOneClsid.toString()},
         false},
        {"missing registration", {"--registration", WorkPath("none.json")}, false},
        {"unknown option", {"--open-to-all"}, false},
        {"stray argument", {"extra"}, false},
        {"off loopback without a key", {"--listen", "0.0.0.0"}, false},
        {"off loopback with a key", {"--listen", "0.0.0.0", "--key-file", key}, true},
        {"key asked on loopback without one", {"--require-key"}, false},
        {"key asked on loopback", {"--require-key", "--key-file", key}, true},
        {"key readable by others", {"--require-key", "--key-file", openKey}, false},
        {"key too short", {"--require-key", "--key-file", shortKey}, false},
        {"missing key file", {"--require-key", "--key-file", key + "x"}, false},
        {"certificate without its key", {"--certificate", key}, false},
    };
    for (const Case &c : cases) {
        // New for each case, so that no address, key or message carries over to the next.
        opcsimd::DaemonOptions o;
        QString error;
        // The program name is put in front because the parser skips the first element.
        const bool ok = opcsimd::ParseDaemonOptions(QStringList{"opcsimd"} + c.args, &o, &error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << qPrintable(error);
        // Ties the message to the result both ways: a refusal must explain itself, and a success
        // must leave the text empty.
        EXPECT_EQ(error.isEmpty(), ok) << c.name;
    }

    // The table checks only accept or refuse; this second parse looks at the values stored.
    opcsimd::DaemonOptions o;
    QString error;
    ASSERT_TRUE(opcsimd::ParseDaemonOptions(
        {"opcsimd", "--simulation", sim, "--progid", "One.1", "--clsid", kOneClsid.toString()}, &o,
        &error));
    EXPECT_EQ(o.address, QHostAddress(QHostAddress::LocalHost)); // loopback unless told
    // Compared with the function and not with a number, so it also holds when the environment
    // changes the port.
    EXPECT_EQ(o.port, remote::DaemonPort());
    EXPECT_FALSE(o.untilKilled);
    // Registered as "One.1" and looked up in lower case, so the search must ignore case.
    const ServerRegistration *entry = o.registry->findProgId("one.1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, kOneClsid);
    EXPECT_TRUE(entry->categories.contains(CATID_OPCDAServer20));
}

TEST(DaemonProgram, EndsWhenItsInputCloses)
{
    opcsimd::DaemonProcess d;
    // Started without --until-killed, so the daemon watches its standard input.
    ASSERT_TRUE(d.start(kDaemonAddress, {})) << qPrintable(d.error());
    EXPECT_EQ(d.address(), kDaemonAddress);
    // The daemon's read() then returns 0 and its event loop quits, which gives the exit code 0
    // expected below.
    d.process().closeWriteChannel();
    EXPECT_TRUE(d.process().waitForFinished(5000));
    EXPECT_EQ(d.process().exitCode(), 0);

    // A port already taken: the daemon says so and ends.
    QTcpServer taken;
    // Port 0 lets the system choose, and the open server holds that port until the test ends.
    ASSERT_TRUE(taken.listen(QHostAddress(kDaemonAddress), 0));
    QProcess p;
    // Run through a plain QProcess, as this start is meant to fail and its exit code and error
    // output are what counts.
    p.start(qEnvironmentVariable("SCOPIX_BIN_DIR") + "/opcsimd",
            {"--listen", kDaemonAddress, "--port", QString::number(taken.serverPort())});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cannot listen"));
}

// "{host}ProgID" goes through activation: the host's server list gives the
// CLSID, the server is created there.
TEST(DaemonActivation, HostServersResolveThroughTheHostsList)
{
    WriteFile(WorkPath("one.json"), kOneServer);
    // With no servers in the registration file, the one from --simulation is the only one listed,
    // so the list can be compared exactly.
    WriteFile(WorkPath("empty.json"), R"({"servers": []})");
    opcsimd::DaemonProcess d;
    ASSERT_TRUE(
        d.start(kDaemonAddress,
                {"--registration", WorkPath("empty.json"), "--simulation", WorkPath("one.json"),
                 "--progid", "Remote.One.1", "--clsid", kOneClsid.toString()},
                DaemonEnv()))
        << qPrintable(d.error());
    // A host name carries no port, so the client side takes it from this variable. It has to be
    // set before the first CreateInstance below.
    qputenv(remote::kDaemonPortEnv, QByteArray::number(d.port()));
    // The factory is global to the process, which is why the end of the test takes it out again.
    remote::InstallRemoteFactory();

    std::shared_ptr<IUnknown> list;
    ASSERT_EQ(CreateInstance(CLSID_OPCServerList, kDaemonAddress, &list), S_OK);
    auto l2 = Query<IOPCServerList2>(list);
    ASSERT_TRUE(l2);
    std::unique_ptr<IEnumGUID> e;
    ASSERT_EQ(l2->EnumClassesOfCategories({CATID_OPCDAServer20}, {}, &e), S_OK);
    QList<QUuid> ids;
    // Asks for 10 where one is expected, so that a surplus server would show up in the comparison.
    e->Next(10, &ids);
    ASSERT_EQ(ids, QList<QUuid>{kOneClsid});
    QString progId, userType, indep;
    ASSERT_EQ(l2->GetClassDetails(ids[0], &progId, &userType, &indep), S_OK);
    EXPECT_EQ(progId, "Remote.One.1");

    std::shared_ptr<IUnknown> server;
    ASSERT_EQ(CreateInstance(ids[0], kDaemonAddress, &server), S_OK);
    EXPECT_TRUE(Query<IOPCServer>(server));
    // A fresh random id is registered nowhere. The pointer still holds the server made above, so
    // the next line shows that a failed call clears it.
    EXPECT_EQ(CreateInstance(QUuid::createUuid(), kDaemonAddress, &server), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(server);

    // Nothing listens there, or the host text is no host: unavailable, at once.
    for (const char *host : {"127.0.0.3", "a b", "host/../x", "{x}"}) {
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(CreateInstance(kOneClsid, host, &server), RPC_S_SERVER_UNAVAILABLE) << host;
        EXPECT_LT(t.elapsed(), 3000) << host;
    }
    // Undoes the global factory and the variable, so that later tests in this process do not see
    // them.
    SetRemoteFactory({});
    qunsetenv(remote::kDaemonPortEnv);
}

TEST(DaemonLoss, KilledDaemonFailsTheNextCallsAndIsReportedOnce)
{
    WriteFile(WorkPath("one.json"), kOneServer);
    opcsimd::DaemonProcess d;
    ASSERT_TRUE(d.start(kDaemonAddress,
                        {"--simulation", WorkPath("one.json"), "--progid", "Remote.One.1",
                         "--clsid", kOneClsid.toString()},
                        DaemonEnv()))
        << qPrintable(d.error());
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(remote::CreateRemoteInstance(UrlOf(d), kOneClsid, &object), S_OK);
    auto connection = Query<remote::IRemoteConnection>(object);
    ASSERT_TRUE(connection);
    // Short on purpose: the first call after the kill may have to wait for this limit.
    connection->setCallTimeoutMs(2000);
    EXPECT_EQ(connection->callTimeoutMs(), 2000);
    // Connected before the kill, or the signal could be missed.
    QSignalSpy lost(connection->session(), &remote::RemoteServerSession::connectionLost);

    auto server = Query<IOPCServer>(object);
    OPCHANDLE handle = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    ASSERT_EQ(server->AddGroup("Grp0", true, 100, 0, nullptr, nullptr, 0, &handle, &rate,
                               IID_IOPCItemMgt, &group),
              S_OK);
    OPCITEMDEF def;
    def.szItemID = QStringLiteral("Temp");
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    // The item's server handle in results is needed for the write after the loss.
    ASSERT_EQ(Query<IOPCItemMgt>(group)->AddItems({def}, &results, &errors), S_OK);
    EXPECT_FALSE(connection->isConnectionLost());

    d.kill();
    QElapsedTimer t;
    t.start();
    OPCSERVERSTATUS status;
    const HRESULT first = server->GetStatus(&status);
    // Either is right: it depends on whether the client notices the closed connection before the
    // call's limit of 2000 ms runs out.
    EXPECT_TRUE(first == RPC_E_DISCONNECTED || first == RPC_E_TIMEOUT)
        << qPrintable(HResultName(first));
    // The 2000 ms limit plus 500 ms of slack.
    EXPECT_LT(t.elapsed(), 2500);
    ASSERT_TRUE(WaitFor([&] { return lost.count() > 0; }, 3000));
    EXPECT_TRUE(connection->isConnectionLost());

    // Every later call, of the server and of its group, fails at once.
    t.restart();
    // From here only RPC_E_DISCONNECTED is accepted, as the loss is already known and there is
    // nothing left to wait for.
    EXPECT_EQ(server->GetStatus(&status), RPC_E_DISCONNECTED);
    EXPECT_EQ(
        Query<IOPCSyncIO>(group)->Write({results[0].hServer}, {OpcVariant::fromR4(1)}, &errors),
        RPC_E_DISCONNECTED);
    EXPECT_EQ(server->RemoveGroup(handle, false), RPC_E_DISCONNECTED);
    // Covers the three calls together. Even one that waited for its 2000 ms limit would break it.
    EXPECT_LT(t.elapsed(), 500);
    // The condition is never true, so this spends the full 200 ms and gives a second, wrong signal
    // time to arrive before the count.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(lost.count(), 1);
    // The references are dropped while the daemon is dead, so letting go of the objects must work
    // without it.
    object.reset();
    server.reset();
    group.reset();
    connection.reset();
}

// A daemon that dies while a call waits for it ends that call at once, long
// before its time-out.
TEST(DaemonLoss, DaemonKilledDuringACallEndsTheCall)
{
    // The write hangs for 600000 ms, longer than any time-out in play, so it cannot finish by
    // itself during the test.
    WriteFile(WorkPath("hang.json"), R"({"items": [
        {"name": "Hang", "type": "VT_R4", "access": "rw", "faults": {"writeHangMs": 600000}}]})");
    opcsimd::DaemonProcess d;
    ASSERT_TRUE(d.start(kDaemonAddress,
                        {"--simulation", WorkPath("hang.json"), "--progid", "Remote.Hang.1",
                         "--clsid", kOneClsid.toString()},
                        DaemonEnv()))
        << qPrintable(d.error());
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(remote::CreateRemoteInstance(UrlOf(d), kOneClsid, &object), S_OK);
    auto connection = Query<remote::IRemoteConnection>(object);
    ASSERT_TRUE(connection);
    // Far above the 5000 ms allowed below, so a call that ended by time-out could not pass for one
    // ended by the loss.
    connection->setCallTimeoutMs(30000);
    QSignalSpy lost(connection->session(), &remote::RemoteServerSession::connectionLost);
    auto server = Query<IOPCServer>(object);
    OPCHANDLE handle = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    ASSERT_EQ(server->AddGroup("Grp0", true, 1000, 0, nullptr, nullptr, 0, &handle, &rate,
                               IID_IOPCItemMgt, &group),
              S_OK);
    OPCITEMDEF def;
    def.szItemID = QStringLiteral("Hang");
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    ASSERT_EQ(Query<IOPCItemMgt>(group)->AddItems({def}, &results, &errors), S_OK);

    // Set up before the blocking call. The timer belongs to this thread, so it fires only because
    // Write runs the event loop while it waits.
    QTimer::singleShot(300, [&d] { d.kill(); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(
        Query<IOPCSyncIO>(group)->Write({results[0].hServer}, {OpcVariant::fromR4(1)}, &errors),
        RPC_E_DISCONNECTED);
    // The kill comes at about 300 ms; the rest is room for a slow machine.
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_TRUE(WaitFor([&] { return lost.count() > 0; }, 3000));
    EXPECT_EQ(lost.count(), 1);
}

// A daemon that asks for the key: a client whose registration names the key
// file gets in; one without is refused, and both ends log it with the address.
TEST(DaemonAccess, RegistrationNamesTheKeyTheHelloAnswersWith)
{
    WriteFile(WorkPath("one.json"), kOneServer);
    const QString key = WriteKey("daemon.key", 32, QFile::ReadOwner | QFile::WriteOwner);
    opcsimd::DaemonProcess d;
    ASSERT_TRUE(d.start(kDaemonAddress,
                        {"--require-key", "--key-file", key, "--simulation", WorkPath("one.json"),
                         "--progid", "Remote.One.1", "--clsid", kOneClsid.toString()},
                        DaemonEnv()))
        << qPrintable(d.error());
    // The client's own registration: an entry naming that host and the key.
    WriteFile(WorkPath("client.json"), QStringLiteral(R"({"servers": [
        {"progId": "Remote.One.1", "clsid": "%1", "host": "%2", "keyFile": "daemon.key"}]})")
                                           .arg(kOneClsid.toString(), kDaemonAddress)
                                           .toUtf8());
    ServerRegistry registry;
    ASSERT_TRUE(registry.load(WorkPath("client.json")));
    remote::ClientSecurity security;
    ASSERT_TRUE(remote::SecurityForHost(registry, kDaemonAddress, &security));
    // The entry names the key file without a directory; 32 bytes show that it was found and read
    // whole.
    EXPECT_EQ(security.accessKey.size(), 32);

    std::shared_ptr<IUnknown> object;
    EXPECT_EQ(remote::CreateRemoteInstance(UrlOf(d), kOneClsid, &object, security), S_OK);
    EXPECT_TRUE(Query<IOPCServer>(object));
    // Emptied first, so that the check after the refused call tests what that call left behind.
    object.reset();
    // Same daemon and CLSID but no security argument, so the missing key is the only difference.
    EXPECT_EQ(remote::CreateRemoteInstance(UrlOf(d), kOneClsid, &object), E_ACCESSDENIED);
    EXPECT_FALSE(object);

    // A key file others may read is not used at all.
    QFile::setPermissions(key, QFile::ReadOwner | QFile::ReadOther);
    // The registry is not loaded again, so the file's mode must be checked at this call and not
    // just at load time.
    EXPECT_FALSE(remote::SecurityForHost(registry, kDaemonAddress, &security));
    // The daemon is stopped before its error output is read, so that the refusal is already in it.
    d.stop();
    const QString log = QString::fromLocal8Bit(d.process().readAllStandardError());
    // The client's address, whichever loopback address it left from.
    EXPECT_TRUE(
        log.contains(QRegularExpression(R"(refused 127\.0\.0\.\d+ - access key not accepted)")))
        << log.toStdString();
}

// With a certificate the daemon speaks TLS; the client's registration names
// the certificate it must present, and any other is refused.
TEST(DaemonAccess, TlsDaemonIsReachedThroughTheRegisteredCertificate)
{
    // Both ends need TLS support in Qt; without it the test is skipped, not failed.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    WriteFile(WorkPath("one.json"), kOneServer);
    const QString key = WriteKey("daemon.key", 32, QFile::ReadOwner | QFile::WriteOwner);
    QSslCertificate cert, other;
    QSslKey privateKey, otherKey;
    // The daemon is given tls.pem and tls.key from the work directory. The key must be readable by
    // its owner alone, or the daemon refuses to start.
    ASSERT_TRUE(remote::testcert::MakeCertificate(WorkPath(""), "tls", &cert, &privateKey));
    ASSERT_TRUE(remote::testcert::MakeCertificate(WorkPath(""), "other", &other, &otherKey));
    opcsimd::DaemonProcess d;
    ASSERT_TRUE(d.start(kDaemonAddress,
                        {"--require-key", "--key-file", key, "--certificate", WorkPath("tls.pem"),
                         "--private-key", WorkPath("tls.key"), "--simulation", WorkPath("one.json"),
                         "--progid", "Remote.One.1", "--clsid", kOneClsid.toString()},
                        DaemonEnv()))
        << qPrintable(d.error());
    // One daemon serves both rounds and only the client's registration changes. The key is right
    // each time, so a refusal in the second round comes from the certificate.
    for (const char *pem : {"tls.pem", "other.pem"}) {
        SCOPED_TRACE(pem);
        WriteFile(WorkPath("client.json"),
                  QStringLiteral(R"({"servers": [{"progId": "Remote.One.1", "clsid": "%1",
                      "host": "%2", "keyFile": "daemon.key", "certificate": "%3"}]})")
                      .arg(kOneClsid.toString(), kDaemonAddress, pem)
                      .toUtf8());
        ServerRegistry registry;
        ASSERT_TRUE(registry.load(WorkPath("client.json")));
        remote::ClientSecurity security;
        // Succeeds for other.pem too, as it is a valid certificate; the mismatch shows only when
        // the client connects.
        ASSERT_TRUE(remote::SecurityForHost(registry, kDaemonAddress, &security));
        std::shared_ptr<IUnknown> object;
        const bool pinned = QByteArray(pem) == "tls.pem";
        EXPECT_EQ(remote::CreateRemoteInstance(UrlOf(d), kOneClsid, &object, security),
                  pinned ? S_OK : E_ACCESSDENIED);
        // After a refusal the object is null, and the query on it must give null as well.
        EXPECT_EQ(bool(Query<IOPCServer>(object)), pinned);
    }
}
