// The client against the in-process simulation server: golden monitoring
// logs, client handles, values through the callback, writes, and the end of
// every callback at StopMonitoring.

#include "opcclient.h"
#include "opcfixture.h"
#include "passpwrite.h"

#include "activation.h"
#include "calllog.h"
#include "messages.h"

#include "qtgtest.h"

#include <QTest>

#include <gtest/gtest.h>

namespace scopix::opcclient {
namespace {

using namespace scopix::opcda;
using namespace scopix::opcclient::testing;

// Each start log compared below opens with this line.
const QString Dashes(48, QLatin1Char('-'));

// The start line carries the clock; everything else is compared as it stands.
QStringList Normalized(QStringList log)
{
    // The list is taken by value, so the lines are replaced in a copy and the caller's log stays
    // as written. The placeholder must match the start line of the expected lists letter for
    // letter.
    for (QString &line : log)
        if (line.startsWith(QStringLiteral("Запуск мониторинга осуществлен ")))
            line = QStringLiteral("Запуск мониторинга осуществлен <date> в <time>");
    return log;
}

// Collects the argument at position arg from each logged call of one method, in call order. A call
// with too few arguments gives an empty string, so it shows up as a mismatch in the comparison
// instead of an index failure.
QStringList CallArgs(const QString &method, int arg)
{
    QStringList out;
    for (const SimCall &c : CallLog::calls(method))
        out << c.args.value(arg);
    return out;
}

// Gives each test a new store and a client bound to it, with the shared message and call records
// emptied first. Tests fill the store, start the client, and may stop it themselves; TearDown
// stops it again in any case.
class OpcClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The message script and the call log are reached through static functions and so outlive
        // a single test. Without clearing, counts such as the number of RemoveGroup calls would
        // include those of earlier tests.
        MessageScript::enable();
        MessageScript::clear();
        CallLog::clear();
        store.InitPasspStore();
    }
    void TearDown() override
    {
        // Runs also after a failed ASSERT has left the test body early, so monitoring is stopped
        // while the store that the callbacks write into still exists.
        QStringList scratch;
        client.StopMonitoring(&scratch);
    }

    // The store must be declared before the client: members are built in this order and destroyed
    // in reverse, so the client never outlives the store it was given.
    TPasspStore store;
    TOPCClient client{store};
};

// Runs six groups in one start: two that share a server text, one that differs from it only in
// case, one without tags, one of local variables and one whose server does not exist. The log
// order follows the group order, and a group that cannot be connected does not keep the later ones
// from being tried.
TEST_F(OpcClientTest, GoldenLogSharedAndCaseVariantServersRefusedItemLocalAndMissingGroups)
{
    RegisterServers({{"Sim.A", {}}});
    TConnectInfo *g1 = AddGroup(store, 1, "G1", "Sim.A");
    TAnalogParamInfo *a0 = AddAnalog(g1, 1, "Temp");
    TAnalogParamInfo *a1 = AddAnalog(g1, 2, "Refused");
    TAnalogParamInfo *a2 = AddAnalog(g1, 3, "Level");
    TDigitParamInfo *d0 = AddDigit(g1, 1, "Run");
    TDigitParamInfo *d1 = AddDigit(g1, 2, "Alarm");
    TConnectInfo *g2 = AddGroup(store, 2, "G2", "Sim.A");
    AddAnalog(g2, 1, "Temp");
    TConnectInfo *g3 = AddGroup(store, 3, "G3", "sim.a");
    AddAnalog(g3, 1, "Level");
    // A group without tags gets its own log line and no connection attempt, although its server is
    // already connected.
    AddGroup(store, 4, "Empty", "Sim.A", 1000);
    // The server text of a local group is still looked up like a ProgID, so the log reports it as
    // not found. The passport state is what separates it from the missing server below.
    TConnectInfo *local = AddGroup(store, 5, "Переменные", "Нет", 1000);
    TAnalogParamInfo *var = AddAnalog(local, 1, QString());
    TConnectInfo *missing = AddGroup(store, 6, "Missing", "No.Such.Server");
    TAnalogParamInfo *lost = AddAnalog(missing, 1, "Temp");
    TDigitParamInfo *lostD = AddDigit(missing, 1, "Run");

    QStringList log;
    client.StartMonitoring(&log);

    const QStringList expected{
        Dashes,
        "Запуск мониторинга осуществлен <date> в <time>",
        "",
        "Попытка коннекта к серверу     Sim.A    ...ok",
        "        Добавлена группа G1  [100 ms]",
        "            Аналоговых паспортов: 3",
        "               Добавлено паспортов: 2",
        "            Дискретных паспортов: 2",
        "               Добавлено паспортов: 2",
        "        Добавлена группа G2  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
        "Попытка коннекта к серверу     sim.a    ...ok",
        "        Добавлена группа G3  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
        "    В группе Empty  [1000 ms] нет ни одного тега",
        "Попытка коннекта к серверу      Нет",
        " Не найден GUID OPC-сервера Нет Коннект   faild.",
        "Попытка коннекта к серверу      No.Such.Server",
        " Не найден GUID OPC-сервера No.Such.Server Коннект   faild.",
        "",
        "    Всего добавлено паспортов: 6",
    };
    // The closing total counts accepted items only: 2 analog and 2 discrete in G1, 1 in G2 and 1
    // in G3 make 6. The refused item is missing from it.
    EXPECT_EQ(Normalized(log), expected);
    EXPECT_TRUE(MessageScript::records().isEmpty());

    // One connection for the identical texts, a second for the case variant.
    EXPECT_EQ(client.connectionCount(), 2);
    // ServerIndex points at a connection, not at a group: G1 and G2 share number 0, and the text
    // in other case opens number 1.
    EXPECT_EQ(g1->ServerIndex, 0);
    EXPECT_EQ(g2->ServerIndex, 0);
    EXPECT_EQ(g3->ServerIndex, 1);
    // Group names and client group handles count up within one connection, so the first group on
    // the second connection is Grp0 again.
    EXPECT_EQ(CallArgs("AddGroup", 0), (QStringList{"Grp0", "Grp1", "Grp0"}));
    EXPECT_EQ(CallArgs("AddGroup", 3), (QStringList{"0", "1", "0"})); // client group handles
    EXPECT_TRUE(g1->Connected && g2->Connected && g3->Connected);
    EXPECT_FALSE(local->Connected);
    EXPECT_FALSE(missing->Connected);

    // Client handles: analog by index, discrete after them.
    EXPECT_EQ(a0->ClientHandle, 0);
    // The refused item keeps its list position: index 1 is skipped, not reused, so a2 has handle 2
    // and the first discrete handle is 3, the number of analog passports. The callback relies on
    // this to turn a handle back into an index.
    EXPECT_EQ(a2->ClientHandle, 2);
    EXPECT_EQ(a1->State, PasspStateItemNotAdded);
    EXPECT_EQ(d0->ClientHandle, 3);
    EXPECT_EQ(d1->ClientHandle, 4);

    // A server that is not there: no connection, not a normal zero.
    EXPECT_EQ(lost->State, PasspStateNoConnection);
    EXPECT_EQ(lostD->State, PasspStateNoConnection);
    // Local variables are not waiting for a server.
    EXPECT_EQ(var->State, PasspStateNormal);

    // The first callback after the advise brings every item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a0->Timestamp != 0 && d0->Timestamp != 0; }, 5000));
    // Worked out: (12 - 4) / 16 = 0.5 of the raw span, and half of 0..100 is 50.
    EXPECT_FLOAT_EQ(a0->Value, 50); // raw 12 on 4..20 is 50 on 0..100
    EXPECT_EQ(a0->State, PasspStateNormal);
    EXPECT_EQ(d0->Value, 1);
    EXPECT_EQ(a1->State, PasspStateItemNotAdded);

    QStringList stopLog;
    client.StopMonitoring(&stopLog);
    EXPECT_TRUE(stopLog.isEmpty());
    // One removal for each of the three groups that were added; the empty, local and missing
    // groups have nothing to remove.
    EXPECT_EQ(CallLog::calls("RemoveGroup").size(), 3);
    EXPECT_EQ(client.connectionCount(), 0);
    EXPECT_FALSE(g1->Connected);
    // Checked on G2, which was registered as Grp1 and not as Grp0.
    EXPECT_EQ(g2->GroupNo, 0);
    // Passports keep their values after the stop.
    EXPECT_FLOAT_EQ(a0->Value, 50);
}

// Three missing interfaces have three different effects. Without IOPCSyncIO a box is shown but the
// group is filled and monitored; without IOPCItemMgt the group is not added and the start goes on
// without a box; without IConnectionPointContainer a box is shown and the start ends there.
TEST_F(OpcClientTest, MissingGroupInterfacesShowTheirBoxes)
{
    RegisterServers(
        {{"Sim.NoSync", QJsonObject{{"missingInterfaces", QJsonArray{"IOPCSyncIO"}}}},
         {"Sim.NoItemMgt", QJsonObject{{"missingInterfaces", QJsonArray{"IOPCItemMgt"}}}},
         {"Sim.NoCPC", QJsonObject{{"missingInterfaces", QJsonArray{"IConnectionPointContainer"}}}},
         {"Sim.A", {}}});
    TConnectInfo *g1 = AddGroup(store, 1, "NoSync", "Sim.NoSync");
    TAnalogParamInfo *p1 = AddAnalog(g1, 1, "Temp");
    TConnectInfo *g2 = AddGroup(store, 2, "NoMgt", "Sim.NoItemMgt");
    AddAnalog(g2, 1, "Temp");
    TConnectInfo *g3 = AddGroup(store, 3, "NoCPC", "Sim.NoCPC");
    AddAnalog(g3, 1, "Temp");
    TConnectInfo *g4 = AddGroup(store, 4, "Later", "Sim.A");
    AddAnalog(g4, 1, "Temp");

    QStringList log;
    client.StartMonitoring(&log);
    const QStringList expected{
        Dashes,
        "Запуск мониторинга осуществлен <date> в <time>",
        "",
        "Попытка коннекта к серверу     Sim.NoSync    ...ok",
        "        Добавлена группа NoSync  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
        "Попытка коннекта к серверу     Sim.NoItemMgt    ...ok",
        "      Группа NoMgt  [100 ms] не добавлена",
        "Попытка коннекта к серверу     Sim.NoCPC    ...ok",
        "        Добавлена группа NoCPC  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
    };
    // The start ends at the missing connection points: no later group, no closing lines.
    EXPECT_EQ(Normalized(log), expected);
    const auto boxes = MessageScript::records();
    // ASSERT and not EXPECT, because the lines below index the list and must not run with fewer
    // boxes.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].caption, "Ошибка при запросе интерфейса IOPCSyncIO");
    EXPECT_EQ(boxes[0].text, "Error");
    EXPECT_EQ(boxes[1].caption, "Ошибка при запросе интерфейса IConnectionPointContainer");
    EXPECT_EQ(boxes[1].text, "Error");
    EXPECT_TRUE(g1->Connected);
    EXPECT_FALSE(g2->Connected);
    EXPECT_FALSE(g4->Connected);

    // Writes to the group without synchronous I/O end with code 2.
    TPassp rec{};
    // The arguments after the type are the group ID and the passport ID, here passport 1 of the
    // NoSync group. Its access check and inverse scaling pass, so the result comes from the
    // client's write and not from an earlier refusal.
    rec.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    rec.setAnalogValue(50);
    QString result;
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultNoSyncIO);
    (void)p1;
}

// Each group has a server that fails at a different step: creating the server, adding the group,
// advising the callback and removing the group. None of these shows a message box, and none ends
// the start, so all four groups appear in the log.
TEST_F(OpcClientTest, GoldenLogOfServerAndGroupFailures)
{
    RegisterServers({{"Sim.NoServer", QJsonObject{{"missingInterfaces", QJsonArray{"IOPCServer"}}}},
                     {"Sim.NoGroup", QJsonObject{{"addGroup", "E_FAIL"}}},
                     {"Sim.NoAdvise", QJsonObject{{"advise", "CONNECT_E_CANNOTCONNECT"}}},
                     {"Sim.NoRemove", QJsonObject{{"removeGroup", "E_FAIL"}}}});
    TConnectInfo *g1 = AddGroup(store, 1, "NoServer", "Sim.NoServer");
    TAnalogParamInfo *a1 = AddAnalog(g1, 1, "Temp");
    TDigitParamInfo *d1 = AddDigit(g1, 1, "Run");
    TConnectInfo *g2 = AddGroup(store, 2, "NoGroup", "Sim.NoGroup");
    AddAnalog(g2, 1, "Temp");
    TConnectInfo *g3 = AddGroup(store, 3, "NoAdvise", "Sim.NoAdvise");
    AddAnalog(g3, 1, "Temp");
    TConnectInfo *g4 = AddGroup(store, 4, "NoRemove", "Sim.NoRemove");
    AddAnalog(g4, 1, "Temp");

    QStringList log;
    client.StartMonitoring(&log);
    const QStringList expected{
        Dashes,
        "Запуск мониторинга осуществлен <date> в <time>",
        "",
        "Попытка коннекта к серверу      Sim.NoServer",
        " Не удалось присоединиться к OPC-серверу. Выход.",
        "Попытка коннекта к серверу     Sim.NoGroup    ...ok",
        "      Группа NoGroup  [100 ms] не добавлена",
        "Попытка коннекта к серверу     Sim.NoAdvise    ...ok",
        "        Добавлена группа NoAdvise  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
        "         IConnectionPointContainer не установлен ",
        "Попытка коннекта к серверу     Sim.NoRemove    ...ok",
        "        Добавлена группа NoRemove  [100 ms]",
        "            Аналоговых паспортов: 1",
        "               Добавлено паспортов: 1",
        "            Дискретных паспортов: 0",
        "               Добавлено паспортов: 0",
        "",
        "    Всего добавлено паспортов: 2",
    };
    // The total is 2: one passport of NoAdvise and one of NoRemove. Items count as added even
    // where the callback could not be advised.
    EXPECT_EQ(Normalized(log), expected);
    EXPECT_TRUE(MessageScript::records().isEmpty());
    // A server that cannot be created leaves no normal zero behind.
    EXPECT_FALSE(g1->Connected);
    EXPECT_EQ(a1->State, PasspStateNoConnection);
    EXPECT_EQ(d1->State, PasspStateNoConnection);
    EXPECT_FALSE(g2->Connected);
    // A failed advise leaves the group connected, since its items are in place; only the delivery
    // of values is missing.
    EXPECT_TRUE(g3->Connected);
    EXPECT_TRUE(g4->Connected);

    // A failed removal is logged and the stop goes on.
    QStringList stopLog;
    client.StopMonitoring(&stopLog);
    // Exactly one line: NoAdvise is removed without a message and only NoRemove reports an error.
    // Both groups still end as not connected, so a server that refuses the removal cannot block
    // the stop.
    EXPECT_EQ(stopLog, QStringList{"         Ошибка удаления группы "});
    EXPECT_FALSE(g3->Connected);
    EXPECT_FALSE(g4->Connected);
    EXPECT_EQ(client.connectionCount(), 0);
}

// Checks that passports left without data say so. Each case puts a faulty group first, a sound one
// after it and a local one last, and then looks at the states directly after the start, without
// waiting for a delivery.
TEST_F(OpcClientTest, PassportsOfGroupsThatGetNoDataReadNoConnection)
{
    // Only the missing connection points end the start. In that case the later group is never
    // reached, and its passports must read no connection as well.
    const struct
    {
        const char *what;
        QJsonObject faults;
        bool laterStarted; // false: the start ends at the faulty group
    } cases[] = {
        {"AddGroup fails", QJsonObject{{"addGroup", "E_FAIL"}}, true},
        {"no item management", QJsonObject{{"missingInterfaces", QJsonArray{"IOPCItemMgt"}}}, true},
        {"Advise fails", QJsonObject{{"advise", "CONNECT_E_CANNOTCONNECT"}}, true},
        {"no connection points",
         QJsonObject{{"missingInterfaces", QJsonArray{"IConnectionPointContainer"}}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList scratch;
        // The stop comes before the store is set up anew, because a callback holds a plain pointer
        // to its passport group and must be detached while that group still exists.
        client.StopMonitoring(&scratch);
        store.InitPasspStore();
        MessageScript::clear();
        RegisterServers({{"Sim.Faulty", c.faults}, {"Sim.A", {}}});
        TConnectInfo *faulty = AddGroup(store, 1, "Faulty", "Sim.Faulty");
        TAnalogParamInfo *fa = AddAnalog(faulty, 1, "Temp");
        TDigitParamInfo *fd = AddDigit(faulty, 1, "Run");
        TConnectInfo *later = AddGroup(store, 2, "Later", "Sim.A");
        TAnalogParamInfo *la = AddAnalog(later, 1, "Temp");
        TDigitParamInfo *ld = AddDigit(later, 1, "Run");
        // A local variable holds written values whatever the servers do.
        TAnalogParamInfo *local = AddAnalog(AddGroup(store, 3, "Local", "Нет"), 1, QString());

        client.StartMonitoring(&scratch);
        EXPECT_EQ(fa->State, PasspStateNoConnection);
        EXPECT_EQ(fd->State, PasspStateNoConnection);
        EXPECT_EQ(later->Connected, c.laterStarted);
        // State 0 stands for normal here: the later group was started, so its passports are not
        // marked even though no value may have arrived yet.
        const std::uint8_t laterState = c.laterStarted ? 0 : PasspStateNoConnection;
        EXPECT_EQ(la->State, laterState);
        EXPECT_EQ(ld->State, laterState);
        EXPECT_EQ(local->State, 0);
    }
}

// A server whose OPC group comes without item management: the simulation
// server cannot be told to do that, so it stands behind a remote host.
class GroupWithoutItemMgt : public IUnknown
{
public:
    // Each request gets an empty pointer, whichever interface is named, so the client sees a group
    // object it can do nothing with.
    std::shared_ptr<IUnknown> QueryInterface(const IID &) override { return {}; }
};

// A server whose AddGroup succeeds but hands out a group object without any further interface. The
// failure therefore appears only when the client asks the group for item management, one step
// later than with a server that refuses AddGroup. It must be owned by a shared_ptr, because
// QueryInterface returns a shared pointer to the object itself.
class ServerWithBareGroups : public IOPCServer,
                             public std::enable_shared_from_this<ServerWithBareGroups>
{
public:
    std::shared_ptr<IUnknown> QueryInterface(const IID &iid) override
    {
        if (iid == IID_IOPCServer || iid == IID_IUnknown)
            return std::static_pointer_cast<IUnknown>(shared_from_this());
        return {};
    }
    // The requested rate comes back unchanged as the revised one, and the group handle is 7, not
    // 0, so that the test can tell a cleared handle from one that was kept.
    HRESULT AddGroup(const QString &, bool, DWORD rate, OPCHANDLE, const std::int32_t *,
                     const float *, DWORD, OPCHANDLE *serverGroup, DWORD *revised, const IID &,
                     std::shared_ptr<IUnknown> *unknown) override
    {
        *serverGroup = 7;
        *revised = rate;
        *unknown = std::make_shared<GroupWithoutItemMgt>();
        return S_OK;
    }
    HRESULT GetStatus(OPCSERVERSTATUS *) override { return E_NOTIMPL; }
    HRESULT RemoveGroup(OPCHANDLE serverGroup, bool) override
    {
        removed << serverGroup;
        return S_OK;
    }
    QList<OPCHANDLE> removed;
};

// Covers a group that is added but cannot take items. Unlike the server without IOPCItemMgt in the
// tests above, where the group counts as not added and the start goes on, this one logs the group
// as added, shows a box and ends the start.
TEST_F(OpcClientTest, GroupWithoutItemManagementEndsTheStart)
{
    // Bare.Groups is registered so that its ProgID can be resolved to a class; the object itself
    // then comes from the factory below.
    RegisterServers({{"Bare.Groups", {}}, {"Sim.A", {}}});
    const auto bare = std::make_shared<ServerWithBareGroups>();
    // Replaces the creation of remote objects. The server list component is still made locally
    // from the machine's registry, so the name lookup works; any other class yields the bare
    // server.
    SetRemoteFactory([bare](const QString &, const CLSID &clsid, std::shared_ptr<IUnknown> *obj) {
        if (clsid == CLSID_OPCServerList)
            return CreateLocalInstance(ServerRegistry::machine(), clsid, obj);
        *obj = bare;
        return S_OK;
    });
    // The host in braces sends the creation through the remote factory. The log shows the ProgID
    // without the host.
    TConnectInfo *g1 = AddGroup(store, 1, "Bare", "{plant}Bare.Groups");
    AddAnalog(g1, 1, "Temp");
    TConnectInfo *g2 = AddGroup(store, 2, "Later", "Sim.A");
    AddAnalog(g2, 1, "Temp");

    QStringList log;
    client.StartMonitoring(&log);
    // The factory is removed right after the start and before any ASSERT, since an early return
    // would otherwise leave it installed for later tests.
    SetRemoteFactory({});
    const QStringList expected{
        Dashes,
        "Запуск мониторинга осуществлен <date> в <time>",
        "",
        "Попытка коннекта к серверу     Bare.Groups    ...ok",
        "        Добавлена группа Bare  [100 ms]",
    };
    // No later group and no closing lines.
    EXPECT_EQ(Normalized(log), expected);
    const auto boxes = MessageScript::records();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, "Ошибка при запросе интерфейса IOPCItemMgt");
    EXPECT_EQ(boxes[0].text, "Error");
    // The handle 7 that the server gave out is not kept in the descriptor once the start has
    // failed at this group.
    EXPECT_EQ(client.descriptors().at(0).ServerGroupHandle, 0u);
    EXPECT_FALSE(g2->Connected);
    // Neither group gets data: both read "no connection", not a zero.
    EXPECT_EQ(g1->AnalogPassportsList.at(0)->State, PasspStateNoConnection);
    EXPECT_EQ(g2->AnalogPassportsList.at(0)->State, PasspStateNoConnection);
    // The simulation server logs its own calls. An empty log shows that Later was never added; the
    // bare server does not write to it.
    EXPECT_TRUE(CallLog::calls("AddGroup").isEmpty());
}

// Checks the connection made for browsing. The browse interface and a known address space type are
// required, while item properties are optional: without them the connection succeeds and the
// properties pointer stays empty.
TEST_F(OpcClientTest, BrowseConnection)
{
    RegisterServers(
        {{"Sim.A", {}},
         {"Sim.NoBrowse",
          QJsonObject{{"missingInterfaces", QJsonArray{"IOPCBrowseServerAddressSpace"}}}},
         {"Sim.NoOrg", QJsonObject{{"queryOrganization", "E_FAIL"}}},
         {"Sim.OddOrg", QJsonObject{{"organization", 3}}},
         {"Sim.NoProps", QJsonObject{{"missingInterfaces", QJsonArray{"IOPCItemProperties"}}}}});
    const QString noBrowse = " Не удалось получить интерфейс просмотра адресного пространства "
                             "OPC-сервера. Выход.";
    // The same text is expected for a failed query and for an answer of 3, which is neither of the
    // two standard organizations, hierarchical (1) and flat (2).
    const QString noOrg = " Ошибка при получении типа адресного пространства OPC-сервера. Выход.";
    const struct
    {
        QString text;
        bool ok, props;
        QString lastLine;
    } cases[] = {
        {"Sim.A", true, true, "Попытка коннекта к серверу     Sim.A    ...ok"},
        {"Sim.NoProps", true, false, "Попытка коннекта к серверу     Sim.NoProps    ...ok"},
        {"Sim.NoBrowse", false, false, noBrowse},
        {"Sim.NoOrg", false, false, noOrg},
        {"Sim.OddOrg", false, false, noOrg},
        {"No.Such", false, false, " Не найден GUID OPC-сервера No.Such Коннект   faild."},
        // No closing brace: a host and no ProgID, so no class to look for.
        {"{plant", false, false, " Не найден GUID OPC-сервера  Коннект   faild."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        std::shared_ptr<IOPCServer> server;
        std::shared_ptr<IOPCBrowseServerAddressSpace> browse;
        std::shared_ptr<IOPCItemProperties> props;
        OPCNAMESPACETYPE org{};
        QStringList log;
        // All output pointers start empty for each case, so the checks below show what this call
        // alone handed out.
        EXPECT_EQ(client.ConnectOPCServerBrowse(c.text, &server, &browse, &log, &org, &props),
                  c.ok);
        // Taking the last line of an empty list is not allowed, so this has to stop the test
        // first.
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last(), c.lastLine);
        // A failed connection hands out nothing.
        EXPECT_EQ(bool(server), c.ok);
        EXPECT_EQ(bool(browse), c.ok);
        EXPECT_EQ(bool(props), c.props);
        if (c.ok) {
            EXPECT_EQ(org, OPC_NS_FLAT);
        }
    }
}

// Checks what the client takes from item properties at the start: access rights and the EU range.
// The configured conversion type has to survive, because a missing range changes only the
// effective type that the client keeps for the run.
TEST_F(OpcClientTest, PropertiesGiveRightsAndRangeWithoutTouchingTheConfiguredType)
{
    RegisterServers({{"Sim.A", {}}});
    TConnectInfo *g = AddGroup(store, 1, "G", "Sim.A");
    TAnalogParamInfo *ranged = AddAnalog(g, 1, "ReadOnly");
    // With IsUse set, a write is decided by the rights of the server and not by the configured
    // flag, so the refusal below depends on what the start has read.
    ranged->RequestServer.IsUse = true;
    ranged->ServerWriteAccess = true; // from an earlier run: revoked now
    TAnalogParamInfo *noRange = AddAnalog(g, 2, "Level");
    noRange->RequestServer.IsUse = true;
    // The last argument 0 selects the mode in which a discrete passport follows the rights of the
    // server. The write access set on the next line is out of date and has to be revoked by the
    // start.
    TDigitParamInfo *asked = AddDigit(g, 1, "Alarm", 0);
    asked->ServerWriteAccess = true;

    QStringList log;
    client.StartMonitoring(&log);
    EXPECT_TRUE(ranged->ServerReadAccess);
    EXPECT_FALSE(ranged->ServerWriteAccess);
    EXPECT_TRUE(ranged->ServerRangeValid);
    EXPECT_EQ(ranged->ServerEULow, 0);
    EXPECT_EQ(ranged->ServerEUHigh, 10);
    EXPECT_FALSE(asked->ServerWriteAccess);
    EXPECT_TRUE(asked->ServerReadAccess);
    // No EU range: values pass unscaled, but the passport keeps its type for the next save.
    EXPECT_FALSE(noRange->ServerRangeValid);
    EXPECT_EQ(noRange->ProcessType, ProcessTypeLinear);
    // The arguments are group index and passport index, both counted from 0: index 1 is the
    // passport without a range, index 0 the ranged one.
    EXPECT_EQ(client.EffectiveProcessType(0, 1), ProcessTypeNone);
    EXPECT_EQ(client.EffectiveProcessType(0, 0), ProcessTypeLinear);
    ASSERT_TRUE(QTest::qWaitFor([&] { return noRange->Timestamp != 0; }, 5000));
    // The raw 7.5 arrives as it is. Scaled from 4..20 to 0..100 it would read 21.875, so the check
    // would catch a conversion by the configured type.
    EXPECT_FLOAT_EQ(noRange->Value, 7.5f);
    EXPECT_FLOAT_EQ(ranged->Value, 10); // raw 1 on the server's 0..10 is 10 on 0..100

    // Refused by the server's rights.
    TPassp rec{};
    rec.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    rec.setAnalogValue(50);
    // The preset text differs from each result text, so an untouched result cannot pass for a
    // refusal.
    QString result = "unchanged";
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultError);
    // The write is refused by the access check, before any call goes to the server.
    EXPECT_TRUE(CallLog::calls("Write").isEmpty());
    rec.Head = TPasspHead::make(0, PasspTypeDigit, 1, 1);
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultError);
}

// Follows writes from the passport record to the value that the simulation server received. The
// cases separate refusals made before the call, which leave no Write in the log, from errors that
// the server itself returns.
TEST_F(OpcClientTest, WritesToTheServer)
{
    RegisterServers({{"Sim.A", {}}});
    TConnectInfo *g = AddGroup(store, 1, "G", "Sim.A");
    AddAnalog(g, 1, "Temp");
    AddAnalog(g, 2, "WriteFails");
    // Without conversion the written 5 must arrive as 5. The client does not know that the item is
    // read-only, so the call is made and the server's refusal becomes the error text.
    AddAnalog(g, 3, "ReadOnly")->ProcessType = ProcessTypeNone;
    TAnalogParamInfo *flat = AddAnalog(g, 4, "Level");
    // Equal borders leave a scale of zero length, for which UnscaleValue has no inverse and
    // returns nullopt.
    flat->UpBorder = flat->DownBorder;
    // Inverted, so a written true must reach the server as false.
    AddDigit(g, 1, "Run")->InvertsOuts = true;
    // Mode 1 is none of the modes that permit a write, so the passport refuses it whatever the
    // server allows.
    AddDigit(g, 2, "Alarm", 1);
    QStringList log;
    client.StartMonitoring(&log);

    // The expected 12 is the inverse of the reading scale: 50 on 0..100 is 0.5, and 4 + 16 * 0.5 =
    // 12. An empty sent text means that no Write call may appear at all.
    const struct
    {
        std::uint8_t type;
        int id;
        float analog;
        bool digit;
        QString result;
        QString sent; // the value the server got, "" for no write
    } cases[] = {
        {PasspTypeAnalog, 1, 50, false, WriteResultOk, "VT_R4:12"},
        // S_FALSE with a failing item error is a write error.
        {PasspTypeAnalog, 2, 50, false, WriteResultError, "VT_R4:12"},
        // The server refuses a read-only item.
        {PasspTypeAnalog, 3, 5, false, WriteResultError, "VT_R4:5"},
        // A flat scale cannot be converted back to the server's range.
        {PasspTypeAnalog, 4, 5, false, WriteResultFailure, ""},
        {PasspTypeDigit, 1, 0, true, WriteResultOk, "VT_BOOL:false"},
        {PasspTypeDigit, 2, 0, true, WriteResultError, ""},
        // Unknown passport: the text stays.
        {PasspTypeAnalog, 9, 1, false, "unchanged", ""},
        {PasspTypeDigit, 9, 1, false, "unchanged", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.type) << "/" << c.id);
        // Emptied for each case, because the check below expects at most the one write of this
        // case.
        CallLog::clear();
        TPassp rec{};
        rec.Head = TPasspHead::make(0, c.type, 1, std::uint16_t(c.id));
        if (c.type == PasspTypeAnalog)
            rec.setAnalogValue(c.analog);
        else
            rec.setDigitByte(c.digit ? 255 : 0);
        QString result = "unchanged";
        WritePasspValue(client, store, rec, 5, {}, &result);
        EXPECT_EQ(result, c.result);
        const auto writes = CallLog::calls("Write");
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(writes.isEmpty());
        } else {
            ASSERT_EQ(writes.size(), 1);
            // The logged arguments hold more than the value, so the joined text is searched for it
            // and not compared as a whole.
            EXPECT_TRUE(writes[0].args.join(' ').contains(c.sent))
                << qPrintable(writes[0].args.join(QLatin1Char(32)));
        }
    }

    // A zero-filled record has group ID 0, which counts as no passport chosen. That sets its own
    // text, unlike an unknown passport in an existing group, which leaves the text alone.
    TPassp none{};
    QString result = "unchanged";
    WritePasspValue(client, store, none, 5, {}, &result);
    EXPECT_EQ(result, WriteResultNoPassport);
}

// Local variables are written straight into the passport. No server is registered, so a result of
// OK cannot come from a server call.
TEST_F(OpcClientTest, LocalVariablesHoldTheWrittenValue)
{
    RegisterServers({});
    TConnectInfo *local = AddGroup(store, 1, "Переменные", "Нет", 1000);
    TAnalogParamInfo *a = AddAnalog(local, 1, QString());
    a->RequestServer.TagUpBorder = 20;
    TDigitParamInfo *d = AddDigit(local, 1, QString());
    // Inversion is set to show that it plays no part here: a written true is stored as 1, where a
    // server item would be sent false.
    d->InvertsOuts = true;
    QStringList log;
    client.StartMonitoring(&log);

    TPassp rec{};
    rec.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    rec.setAnalogValue(50);
    QString result;
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultOk);
    EXPECT_FLOAT_EQ(a->Value, 50);

    rec.Head = TPasspHead::make(0, PasspTypeDigit, 1, 1);
    // Any nonzero byte counts as true; 255 is stored as 1 and not as 255.
    rec.setDigitByte(255);
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultOk);
    EXPECT_EQ(d->Value, 1);
    rec.setDigitByte(0);
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(d->Value, 0);

    // Nothing is converted back for a local variable: a flat scale takes the value too.
    a->UpBorder = a->DownBorder;
    // The analog record is built again, because the head last named the discrete passport. With
    // equal borders a server write would end in the failure text; here 37.5 is stored as it is.
    rec.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    rec.setAnalogValue(37.5);
    WritePasspValue(client, store, rec, 5, {}, &result);
    EXPECT_EQ(result, WriteResultOk);
    EXPECT_FLOAT_EQ(a->Value, 37.5);
}

// Checks from two sides that a stop is final: a direct call on a callback that is still held, and
// a wait long enough for updates that might still be under way.
TEST_F(OpcClientTest, NoValueReachesTheStoreAfterStop)
{
    RegisterServers({{"Sim.A", {}}});
    TConnectInfo *g = AddGroup(store, 1, "G", "Sim.A", 50);
    TAnalogParamInfo *ramp = AddAnalog(g, 1, "Ramp");
    ramp->ProcessType = ProcessTypeNone;
    QStringList log;
    client.StartMonitoring(&log);
    // This copy keeps the callback object alive after the client has dropped its own, so the
    // object can still be called after the stop.
    const auto callback = client.descriptors().at(0).Callback;
    ASSERT_TRUE(callback);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ramp->Timestamp != 0; }, 5000));

    client.StopMonitoring(&log);
    EXPECT_FALSE(callback->attached());
    // Both fields get marker values that a delivery would overwrite. They are set after the stop,
    // so any change seen below must have come later.
    ramp->Timestamp = 0;
    ramp->Value = -1;
    // Whoever still holds the callback cannot reach the passports.
    callback->OnDataChange(0, 0, S_OK, S_OK, {0}, {OpcVariant::fromR8(5)}, {OPC_QUALITY_GOOD}, {77},
                           {S_OK});
    // The wait spans six update periods of 50 ms and keeps the event loop running, so a late
    // update would have time to arrive.
    QTest::qWait(300);
    EXPECT_EQ(ramp->Timestamp, 0u);
    EXPECT_EQ(ramp->Value, -1);
}

// Drives the callback directly, without a server or client. Two analog and two discrete passports
// make handles 0 and 1 analog, 2 and 3 discrete, and 4 the first one out of range.
TEST_F(OpcClientTest, CallbackFindsPassportsByClientHandleOnly)
{
    TConnectInfo *g = AddGroup(store, 1, "G", "Sim.A");
    TAnalogParamInfo *a0 = AddAnalog(g, 1, "A0");
    TAnalogParamInfo *a1 = AddAnalog(g, 2, "A1");
    TDigitParamInfo *d0 = AddDigit(g, 1, "D0");
    TDigitParamInfo *d1 = AddDigit(g, 2, "D1");
    a0->ClientHandle = 0;
    // Handle 1 leads to this passport by position, but the 7 does not match it, so the delivered
    // value is dropped.
    a1->ClientHandle = 7; // stale: refused at the last start
    d0->ClientHandle = 2;
    d1->ClientHandle = 3;
    for (auto *a : {a0, a1})
        a->ProcessType = ProcessTypeNone;
    TOPCDataCallback cb(g, {ProcessTypeNone, ProcessTypeNone});

    const struct
    {
        OPCHANDLE handle;
        OpcVariant value;
        OPCQUALITY quality;
        // The address of a time stamp names the expected passport; after each case all four stamps
        // are compared against it.
        TFileTime *stamp; // the passport that takes it, nullptr when ignored
    } cases[] = {
        {0, OpcVariant::fromR4(3), 0xC0, &a0->Timestamp},
        {1, OpcVariant::fromR4(3), 0xC0, nullptr},
        {2, OpcVariant::fromBool(true), 0xC0, &d0->Timestamp},
        {3, OpcVariant::fromBool(true), 0x40, &d1->Timestamp},
        {4, OpcVariant::fromR4(3), 0xC0, nullptr},           // n + m
        {0xFFFFFFFFu, OpcVariant::fromR4(3), 0xC0, nullptr}, // negative
        // A good value of a type that cannot be stored is dropped whole.
        {0, OpcVariant::fromDate(40000), 0xC0, nullptr},
        {0, OpcVariant::typeOnly(VT_CY), 0xC1, nullptr},
        // A bad one still sets the time stamp and the state.
        {0, OpcVariant::typeOnly(VT_CY), 0x00, &a0->Timestamp},
    };
    FILETIME stamp = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.handle << " " << qPrintable(c.value.describe()));
        // All stamps go back to 0 before each case, so a passport that took the previous value
        // does not appear to have taken this one.
        for (TParentPassp *p : std::initializer_list<TParentPassp *>{a0, a1, d0, d1})
            p->Timestamp = 0;
        // Raised before use, so the first case delivers 101 and each case has its own nonzero
        // stamp.
        ++stamp;
        EXPECT_EQ(
            cb.OnDataChange(0, 0, S_OK, S_OK, {c.handle}, {c.value}, {c.quality}, {stamp}, {S_OK}),
            S_OK);
        // All four passports are checked and not just the expected one, so a value stored in the
        // wrong place fails too.
        for (TParentPassp *p : std::initializer_list<TParentPassp *>{a0, a1, d0, d1})
            EXPECT_EQ(p->Timestamp, &p->Timestamp == c.stamp ? stamp : 0u);
    }
    // Read completions store alike.
    EXPECT_EQ(
        cb.OnReadComplete(0, 0, S_OK, S_OK, {0}, {OpcVariant::fromI4(9)}, {0xC0}, {5}, {S_OK}),
        S_OK);
    EXPECT_FLOAT_EQ(a0->Value, 9);
}

// A host is recognized only when the text begins with a brace: Sim{x}A stays a ProgID as a whole.
// Empty braces give an empty host, the same as no braces.
TEST(OpcClientFunctionsTest, SplitServerName)
{
    const struct
    {
        QString text, host, progId;
    } cases[] = {
        {"{127.0.0.2}Sim.A", "127.0.0.2", "Sim.A"},
        {"{plant-1}Vendor.Server.1", "plant-1", "Vendor.Server.1"},
        {"Sim.A", "", "Sim.A"},
        {"Sim{x}A", "", "Sim{x}A"},
        {"{}Sim.A", "", "Sim.A"},
        {"{host", "host", ""}, // no "}": nothing to connect to
        {"", "", ""},
    };
    for (const auto &c : cases) {
        // Both outputs start as x, so a case that expects an empty text fails if the function
        // leaves the output untouched.
        QString host = "x", progId = "x";
        SplitServerName(c.text, &host, &progId);
        EXPECT_EQ(host, c.host) << qPrintable(c.text);
        EXPECT_EQ(progId, c.progId) << qPrintable(c.text);
    }
}

// The call result is judged first and the item results only for S_FALSE. S_OK is a success even
// with an empty item list; S_FALSE needs an item that succeeded, so an empty list is an error; a
// failed call is an error even when its item says S_OK.
TEST(OpcClientFunctionsTest, WriteResultCodes)
{
    const struct
    {
        HRESULT call;
        QList<HRESULT> items;
        int code;
    } cases[] = {
        {S_OK, {S_OK}, WriteItemOk},
        {S_OK, {}, WriteItemOk},
        {S_FALSE, {S_OK}, WriteItemOk},
        {S_FALSE, {E_FAIL}, WriteItemError},
        {S_FALSE, {OPC_E_BADRIGHTS}, WriteItemError},
        {S_FALSE, {OPC_E_BADTYPE}, WriteItemError},
        {S_FALSE, {}, WriteItemError},
        {E_FAIL, {S_OK}, WriteItemError},
        {RPC_E_TIMEOUT, {}, WriteItemError},
        {RPC_E_DISCONNECTED, {}, WriteItemError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WriteResultCode(c.call, c.items), c.code) << qPrintable(HResultName(c.call));
}

} // namespace
} // namespace scopix::opcclient
