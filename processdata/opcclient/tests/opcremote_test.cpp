// The server list of a machine, and a remote group against the daemon on a
// loopback address: values arrive, a killed daemon turns the passports to
// "no connection" without a hang, a restart brings values again.

#include "opcclient.h"
#include "opcfixture.h"
#include "opcserverlist.h"
#include "passpwrite.h"

#include "daemonprocess.h"
#include "remoteproxy.h"

#include "qtgtest.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace scopix::opcclient {
namespace {

using namespace scopix::opcda;
using namespace scopix::opcclient::testing;

// Writes the JSON to a work file, points SCOPIX_OPC_SERVERS at it and reloads the registry, so
// lookups after the call see this registration. The function has to return void because
// ASSERT_TRUE leaves it with a plain return.
void WriteRegistration(const QByteArray &json)
{
    const QString path = WorkPath("list.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    // Closing flushes the buffered text. The reload below could otherwise read an incomplete file.
    f.close();
    qputenv("SCOPIX_OPC_SERVERS", path.toUtf8());
    ServerRegistry::reload();
}

// Keeps the order of the list, so a comparison with the result checks the sorting as well as the
// contents.
QStringList ProgIds(const TOPCServerList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetProgID(i);
    return out;
}

// Starts daemon serving "Sim.Remote", which the local machine then no longer
// knows: the server lives only behind the daemon.
::testing::AssertionResult StartRemoteSim(scopix::opcsimd::DaemonProcess &daemon)
{
    // The order counts here: the server is registered before the daemon starts with the
    // registration file, and the local registration is emptied after the start has succeeded.
    RegisterServers({{"Sim.Remote", {}}});
    if (!daemon.start(QStringLiteral("127.0.0.2"),
                      {QStringLiteral("--registration"), WorkPath("servers.json")}))
        return ::testing::AssertionFailure() << qPrintable(daemon.error());
    // The port is known once the daemon has started. It travels to the client through the
    // environment, and the tests that use it unset the variable at their end.
    qputenv("SCOPIX_OPCSIMD_PORT", QByteArray::number(daemon.port()));
    RegisterServers({});
    return ::testing::AssertionSuccess();
}

TEST(OpcServerListTest, SortedOncePerClassAndProgId)
{
    // Runs the same checks with "list2" on and off, because both ways of listing must give the
    // same result.
    for (const char *lists :
         {R"({"list2": true, "list1": true})", R"({"list2": false, "list1": true})"}) {
        // Names the configuration of the current pass in a failure message.
        SCOPED_TRACE(lists);
        WriteRegistration(QByteArray(R"({"servers": [
          {"progId": "Zeta.Server", "clsid": "{C0000000-0000-4000-8000-000000000001}", "categories": ["DA20"]},
          {"progId": "alpha.Server", "clsid": "{C0000000-0000-4000-8000-000000000002}", "categories": ["DA20", "DA10"]},
          {"progId": "ALPHA.SERVER", "clsid": "{C0000000-0000-4000-8000-000000000003}", "categories": ["DA20"]},
          {"progId": "Beta", "clsid": "{C0000000-0000-4000-8000-000000000004}", "description": "b", "categories": ["DA20"]},
          {"progId": "Old.Only", "clsid": "{C0000000-0000-4000-8000-000000000005}", "categories": ["DA10"]}],
          "serverList": )") +
                          lists + "}");
        TOPCServerList da20({}, {CATID_OPCDAServer20});
        // The constructor asks for nothing, so the list stays empty until the first Refresh.
        EXPECT_EQ(da20.Count(), 0);
        da20.Refresh();
        // Four of the five entries are DA20. "alpha.Server" and "ALPHA.SERVER" differ only in case
        // and count as one, which leaves three, sorted without regard to case: "Beta" stands
        // between "alpha" and "Zeta".
        EXPECT_EQ(ProgIds(da20), (QStringList{"alpha.Server", "Beta", "Zeta.Server"}));
        // The class ending in 2 belongs to "alpha.Server", the first of the two equal names in the
        // registration. The class ending in 3 is the one dropped.
        EXPECT_EQ(da20.GetCLSID(0), QUuid("{C0000000-0000-4000-8000-000000000002}"));
        EXPECT_EQ(da20.Server(1).Description, "b");
        EXPECT_TRUE(da20.Server(1).Vendor.isEmpty());
        // A server in both categories is listed once.
        TOPCServerList both({}, {CATID_OPCDAServer20, CATID_OPCDAServer10});
        both.Refresh();
        // "Old.Only" joins through DA10, so five registered entries less one repeated name give
        // four.
        EXPECT_EQ(ProgIds(both), (QStringList{"alpha.Server", "Beta", "Old.Only", "Zeta.Server"}));
        // Refresh starts afresh.
        both.Refresh();
        EXPECT_EQ(both.Count(), 4);
    }
}

TEST(OpcServerListTest, NoComponentOrNoHostGivesAnEmptyList)
{
    WriteRegistration(
        R"({"servers": [{"progId": "A", "clsid": "{C0000000-0000-4000-8000-000000000001}",
        "categories": ["DA20"]}], "serverList": {"list2": false, "list1": false}})");
    // The server is registered in the category asked for, yet with both list components turned off
    // there is nothing to answer the query.
    TOPCServerList local({}, {CATID_OPCDAServer20});
    local.Refresh();
    EXPECT_EQ(local.Count(), 0);
    remote::InstallRemoteFactory();
    // Nobody listens on this port of this loopback address.
    qputenv("SCOPIX_OPCSIMD_PORT", "1");
    TOPCServerList remoteList(QStringLiteral("127.0.0.3"), {CATID_OPCDAServer20});
    remoteList.Refresh();
    // A refused connection must end as an empty list, the same result as a host without servers.
    EXPECT_EQ(remoteList.Count(), 0);
    qunsetenv("SCOPIX_OPCSIMD_PORT");
}

TEST(OpcRemoteTest, DaemonGroupDeliversLosesAndRecovers)
{
    remote::InstallRemoteFactory();
    scopix::opcsimd::DaemonProcess daemon;
    ASSERT_TRUE(StartRemoteSim(daemon));

    TPasspStore store;
    store.InitPasspStore();
    TOPCClient client(store);
    // Set before the start, so the calls of this test are held to two seconds from the first
    // connection on.
    client.SetControlTimeOutMs(2000);
    // The braces carry the host and the rest is the server name. It is written in lower case
    // although "Sim.Remote" is registered, so the connection also has to match names regardless of
    // case.
    TConnectInfo *g = AddGroup(store, 1, "Remote", "{127.0.0.2}sim.remote", 100);
    TAnalogParamInfo *temp = AddAnalog(g, 1, "Temp");
    TAnalogParamInfo *ramp = AddAnalog(g, 2, "Ramp");
    ramp->ProcessType = ProcessTypeNone;

    QStringList log;
    client.StartMonitoring(&log);
    ASSERT_TRUE(g->Connected) << qPrintable(log.join('\n'));
    EXPECT_TRUE(log.contains("Попытка коннекта к серверу     sim.remote    ...ok"));
    // A Timestamp other than 0 is the sign that a value has arrived. qWaitFor keeps the event loop
    // running meanwhile, so queued deliveries are handled, and gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return temp->Timestamp != 0; }, 5000));
    EXPECT_FLOAT_EQ(temp->Value, 50);
    EXPECT_EQ(temp->State, PasspStateNormal);

    QElapsedTimer clock;
    // Started before the kill, so the measured time covers the whole way from the lost daemon to
    // the changed states.
    clock.start();
    daemon.kill();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return temp->State == PasspStateNoConnection && ramp->State == PasspStateNoConnection;
        },
        5000));
    EXPECT_LT(clock.elapsed(), 5000);
    // Restarted so that the stop is timed by itself: with the daemon gone it must still return
    // within three seconds.
    clock.restart();
    QStringList stopLog;
    client.StopMonitoring(&stopLog);
    EXPECT_LT(clock.elapsed(), 3000);

    // The daemon is back: a new start brings values again.
    scopix::opcsimd::DaemonProcess again;
    // The new daemon may listen on another port. StartRemoteSim sets the port variable again
    // before monitoring starts.
    ASSERT_TRUE(StartRemoteSim(again));
    // Cleared because the value of the first run left it set, and the wait below would then end at
    // once without a new value.
    temp->Timestamp = 0;
    client.StartMonitoring(&log);
    ASSERT_TRUE(g->Connected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return temp->Timestamp != 0; }, 5000));
    EXPECT_EQ(temp->State, PasspStateNormal);
    client.StopMonitoring(&stopLog);
    // Later tests in the same process must not inherit the port of a daemon that is gone.
    qunsetenv("SCOPIX_OPCSIMD_PORT");
}

// Writes to an item whose write does not return and checks that the caller gets an error within
// the control timeout. The stop afterwards has to be quick as well.
TEST(OpcRemoteTest, HangingWriteEndsWithinTheControlTimeOut)
{
    remote::InstallRemoteFactory();
    scopix::opcsimd::DaemonProcess daemon;
    ASSERT_TRUE(StartRemoteSim(daemon));

    TPasspStore store;
    store.InitPasspStore();
    TOPCClient client(store);
    TConnectInfo *g = AddGroup(store, 1, "Remote", "{127.0.0.2}Sim.Remote", 100);
    TAnalogParamInfo *temp = AddAnalog(g, 1, "Hangs");
    QStringList log;
    client.StartMonitoring(&log);
    ASSERT_TRUE(g->Connected) << qPrintable(log.join('\n'));

    // Set after the connection: it reaches the proxies already made.
    client.SetControlTimeOutMs(1000);
    // The record addresses passport 1 of group 1, the one added above, and carries the value 50.
    TPassp rec{};
    rec.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    rec.setAnalogValue(50);
    QString result;
    QElapsedTimer clock;
    clock.start();
    WritePasspValue(client, store, rec, 0, {}, &result);
    // The timeout is 1000 ms, and the limit leaves two more seconds for a slow machine.
    EXPECT_LT(clock.elapsed(), 3000);
    // A write cut off by the timeout is reported as an error, not as a success or an empty result.
    EXPECT_EQ(result, WriteResultError);

    // The daemon still sits in the write; end it before the stop.
    daemon.kill();
    // Waits until the loss is noticed, so the stop below is timed against a connection already
    // known to be dead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return temp->State == PasspStateNoConnection; }, 5000));
    QStringList stopLog;
    clock.restart();
    client.StopMonitoring(&stopLog);
    EXPECT_LT(clock.elapsed(), 3000);
    qunsetenv("SCOPIX_OPCSIMD_PORT");
}

} // namespace
} // namespace scopix::opcclient
