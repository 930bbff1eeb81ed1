/*
 * Runs one set of expectations against each OPC DA backend that the test parameter can build.
 * startMachine writes a registration file and simulation configs to disk and starts a factory on
 * them, and createServer then makes servers by class ID. MakeGroup and AdviseOn turn such a server
 * into a group with items and a recording sink. Callbacks arrive through the event loop, so tests
 * wait with WaitFor or Pump and then read the Calls record. The expected values are tied to the
 * JSON texts below, so a change to a config usually means a change to a test.
 */
#include "conformance.h"
#include "countingsink.h"
#include "testsupport.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace scopix::opcda::testing {

// These must match the clsid strings in the registration JSON, since createServer finds a server
// by this value alone. The last one, kLargeClsid, is registered only when startMachine is given a
// positive largeItems.
const CLSID kMainClsid{"{A0000001-0000-4000-8000-000000000001}"};
const CLSID kFlatClsid{"{A0000001-0000-4000-8000-000000000002}"};
const CLSID kFaultyClsid{"{A0000001-0000-4000-8000-000000000003}"};
const CLSID kCaseClsid{"{A0000001-0000-4000-8000-000000000004}"};
const CLSID kQuietClsid{"{A0000001-0000-4000-8000-000000000005}"};
const CLSID kLargeClsid{"{A0000001-0000-4000-8000-000000000006}"};

namespace {

// Listed out of order on purpose, Sim.Main.1 in two categories and a ProgID
// that differs from it only in case.
const char *kRegistration = R"({
  "servers": [
    { "progId": "Sim.Quiet.1", "clsid": "{A0000001-0000-4000-8000-000000000005}",
      "description": "Quiet", "categories": ["DA20"], "simulation": "quiet.json" },
    { "progId": "Sim.Main.1", "clsid": "{A0000001-0000-4000-8000-000000000001}",
      "description": "Main simulation", "categories": ["DA10", "DA20"], "opcKey": true,
      "simulation": "main.json" },
    { "progId": "sim.main.1", "clsid": "{A0000001-0000-4000-8000-000000000004}",
      "description": "Case variant", "categories": ["DA20"], "simulation": "flat.json" },
    { "progId": "Sim.Flat.1", "clsid": "{A0000001-0000-4000-8000-000000000002}",
      "description": "Flat", "categories": ["DA20"], "simulation": "flat.json" },
    { "progId": "Sim.Faulty.1", "clsid": "{A0000001-0000-4000-8000-000000000003}",
      "description": "Faulty", "categories": ["DA10"], "simulation": "faulty.json" }
  ],
  "serverList": { "list2": %LIST2%, "list1": true }
})";

// The tests depend on the details here: 200 ms is the lowest rate granted, Temp starts at 12, and
// the tree holds 14 leaves. "cdt" has three forms: absent gives the type number, a string gives
// that text, and null makes the property missing. The items without a generator keep their value
// until a test writes it, so no other callbacks are expected from them.
const char *kMain = R"({
  "minUpdateRate": 200,
  "vendorInfo": "Main vendor text",
  "items": [
    { "name": "Analog", "items": [
      { "name": "Temp", "type": "VT_R4", "access": "rw", "euLow": 4, "euHigh": 20, "value": 12 },
      { "name": "Level", "type": "VT_R8", "access": "r", "value": 1.5, "cdt": "double" },
      { "name": "NoCdt", "type": "VT_I4", "access": "r", "cdt": null },
      { "name": "Refused", "type": "VT_R4", "faults": { "add": "OPC_E_BADRIGHTS" } },
      { "name": "FailWrite", "type": "VT_R4", "access": "rw",
        "faults": { "writeError": "E_FAIL" } },
      { "name": "DeniedOk", "type": "VT_R4", "access": "rw",
        "faults": { "writeError": "OPC_E_BADRIGHTS", "writeResult": "S_OK" } },
      { "name": "Hang", "type": "VT_R4", "access": "rw", "faults": { "writeHangMs": 600000 } },
      { "name": "NoId", "type": "VT_R4", "faults": { "getItemId": "E_FAIL" } }
    ] },
    { "name": "Digital", "items": [
      { "name": "Pump", "type": "VT_BOOL", "access": "rw", "value": true },
      { "name": "Script", "type": "VT_R4", "access": "r",
        "generator": { "kind": "steps", "steps": [
          { "value": 1 },
          { "value": "NaN" },
          { "value": 2, "quality": 64 },
          { "value": 0, "type": "VT_CY" },
          { "value": 3, "quality": 216 } ] } },
      { "name": "BadHandle", "type": "VT_I2", "access": "r", "value": 7,
        "faults": { "clientHandle": 4000000000 } }
    ] },
    { "name": "Broken", "faults": { "changeDown": "E_FAIL" }, "items": [
      { "name": "Inside", "type": "VT_R4" } ] },
    { "name": "Unreadable", "faults": { "browse": "E_FAIL" }, "items": [
      { "name": "Inside", "type": "VT_R4" } ] },
    { "name": "Top", "type": "VT_UI2", "access": "r", "value": 5 }
  ]
})";

// Two registrations use this config, Sim.Flat.1 and sim.main.1. The colons are plain characters of
// the names and create no branches.
const char *kFlat = R"({
  "organization": "flat",
  "items": [
    { "name": "dev1:x", "type": "VT_I2", "value": 1 },
    { "name": "dev1:y", "type": "VT_BOOL", "value": false },
    { "name": "dev2:z", "type": "VT_BSTR", "value": "text" }
  ]
})";

// The server can still be created and asked for its status. Only adding a group and asking for the
// organization fail.
const char *kFaulty = R"({
  "state": "failed",
  "vendorInfo": "Broken vendor",
  "faults": { "addGroup": "E_FAIL", "queryOrganization": "E_FAIL" },
  "items": [ { "name": "X", "type": "VT_R4" } ]
})";

// With initialUpdate off, Still never causes a callback because its value never changes, while
// Moving alternates between 1 and 2. IOPCSyncIO is missing from the groups, the other two
// interfaces from the server itself.
const char *kQuiet = R"({
  "initialUpdate": false,
  "minUpdateRate": 50,
  "faults": { "missingInterfaces": ["IOPCBrowseServerAddressSpace", "IOPCItemProperties",
                                    "IOPCSyncIO"] },
  "items": [
    { "name": "Moving", "type": "VT_I4", "access": "r",
      "generator": { "kind": "steps", "repeat": true, "steps": [ { "value": 1 }, { "value": 2 } ] } },
    { "name": "Still", "type": "VT_I4", "access": "r", "value": 9 }
  ]
})";

// Truncates, so a second startMachine in one test replaces the earlier texts. ASSERT_TRUE needs a
// void function and leaves only this one when it fails.
void WriteFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(text);
}

// Set while a test is inside a synchronous call: a callback then is re-entrant.
bool g_inCall = false;

// What one sink has seen. It must outlive the callbacks to that sink, which holds a plain pointer
// to it.
struct Calls
{
    // One entry per callback, in order of arrival. Tests index into it, so entry 0 is the first
    // callback after Advise.
    QList<test::DataChange> changes;
    // Stays true once a callback has arrived during a marked synchronous call.
    bool reentered = false;
};

// Passes each callback on to CountingSink for recording and also notes whether it came while
// g_inCall was set. The flag is only set around Advise and around one Write, so other calls are
// not checked.
class Sink : public test::CountingSink
{
public:
    explicit Sink(Calls *calls) : CountingSink(&calls->changes), m_calls(calls) {}
    HRESULT OnDataChange(DWORD tid, OPCHANDLE group, HRESULT mq, HRESULT me,
                         const QList<OPCHANDLE> &h, const QList<OpcVariant> &v,
                         const QList<OPCQUALITY> &q, const QList<FILETIME> &t,
                         const QList<HRESULT> &e) override
    {
        if (g_inCall)
            m_calls->reentered = true;
        return CountingSink::OnDataChange(tid, group, mq, me, h, v, q, t, e);
    }

private:
    Calls *m_calls;
};

using scopix::test::WaitFor;

using scopix::test::Pump;

// A group on a server with the items added, client handles 0, 1, ...
struct Group
{
    // Null when the object has no IOPCServer. Tests go through it for RemoveGroup and for
    // interfaces that belong to the server and not to the group.
    std::shared_ptr<IOPCServer> server;
    // The server's handle, needed by RemoveGroup. It differs from the client handle, which
    // MakeGroup sets to 0 and which callbacks report.
    OPCHANDLE handle = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> unknown;
    // Runs parallel to the item list, as does errors. Both stay empty when no items were asked for
    // or the group has no IOPCItemMgt.
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    // Remains E_FAIL if AddGroup was never reached.
    HRESULT addHr = E_FAIL;
};

// Never asserts: it returns whatever was reached, and the caller checks addHr and errors. That
// lets tests use it for servers that refuse the group. Two groups on one server need different
// names, as a repeated name is refused.
Group MakeGroup(const std::shared_ptr<IUnknown> &object, const QStringList &items,
                DWORD rate = 1000, const QString &name = QStringLiteral("Grp0"))
{
    Group g;
    g.server = Query<IOPCServer>(object);
    if (!g.server)
        return g;
    // The first 0 after the rate is the client group handle, so callbacks of these groups carry
    // group 0.
    g.addHr = g.server->AddGroup(name, true, rate, 0, nullptr, nullptr, 0, &g.handle, &g.rate,
                                 IID_IOPCItemMgt, &g.unknown);
    auto mgt = Query<IOPCItemMgt>(g.unknown);
    if (!mgt || items.isEmpty())
        return g;
    QList<OPCITEMDEF> defs;
    for (int i = 0; i < items.size(); ++i) {
        OPCITEMDEF d;
        d.szItemID = items.at(i);
        // The client handle is the index in items, which lets a test tie a callback entry back to
        // its item: handle 2 is the third one.
        d.hClient = OPCHANDLE(i);
        defs.append(d);
    }
    // The overall result is dropped because a mixed list gives S_FALSE. The per-item errors say
    // which items were refused.
    mgt->AddItems(defs, &g.results, &g.errors);
    return g;
}

// Gives cookie 0 and leaves *hr at E_FAIL when the group has no data callback point. Some callers
// pass a temporary sink, so the connection point has to keep its own reference for callbacks to
// arrive.
DWORD AdviseOn(const Group &g, const std::shared_ptr<Sink> &sink, HRESULT *hr)
{
    DWORD cookie = 0;
    *hr = E_FAIL;
    auto cpc = Query<IConnectionPointContainer>(g.unknown);
    std::shared_ptr<IConnectionPoint> point;
    if (!cpc || Failed(cpc->FindConnectionPoint(IID_IOPCDataCallback, &point)) || !point)
        return 0;
    // A callback delivered from within Advise would set reentered. The flag must be cleared right
    // afterwards, or the normal callbacks from the event loop would count as re-entrant.
    g_inCall = true;
    *hr = point->Advise(sink, &cookie);
    g_inCall = false;
    return cookie;
}

} // namespace

// Has to run before createServer, which uses m_factory. It may run again in the same test: the
// files are overwritten and a new factory takes the place of the old one.
void OpcConformance::startMachine(bool list2, int largeItems)
{
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK") + QStringLiteral("/machine");
    QDir().mkpath(dir);
    QByteArray reg(kRegistration);
    // The template is not valid JSON until this placeholder has become true or false.
    reg.replace("%LIST2%", list2 ? "true" : "false");
    if (largeItems > 0) {
        // Puts the extra entry at the head of the array, hence its trailing comma. The other
        // registrations keep their order.
        reg.replace(R"("servers": [)",
                    R"("servers": [
    { "progId": "Sim.Large.1", "clsid": "{A0000001-0000-4000-8000-000000000006}",
      "categories": ["DA20"], "simulation": "large.json" },)");
        QJsonArray items;
        // Item I7 holds the value 7. With MakeGroup's client handles counting the same way, a
        // callback entry is right exactly when its value equals its handle.
        for (int i = 0; i < largeItems; ++i)
            items.append(QJsonObject{
                {"name", QStringLiteral("I%1").arg(i)}, {"type", "VT_I4"}, {"value", i}});
        WriteFile(dir + QStringLiteral("/large.json"),
                  QJsonDocument(QJsonObject{{"organization", "flat"}, {"items", items}})
                      .toJson(QJsonDocument::Compact));
    }
    WriteFile(dir + QStringLiteral("/servers.json"), reg);
    WriteFile(dir + QStringLiteral("/main.json"), kMain);
    WriteFile(dir + QStringLiteral("/flat.json"), kFlat);
    WriteFile(dir + QStringLiteral("/faulty.json"), kFaulty);
    WriteFile(dir + QStringLiteral("/quiet.json"), kQuiet);
    // The factory starts last because the registration refers to the simulation files by name, and
    // they should all be in place by then.
    m_factory = GetParam().make();
    ASSERT_TRUE(m_factory->start(dir + QStringLiteral("/servers.json")));
}

// Uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value. After a
// failure the result may be null, so tests that need the object assert on it or on an interface
// queried from it.
std::shared_ptr<IUnknown> OpcConformance::createServer(const CLSID &clsid)
{
    std::shared_ptr<IUnknown> object;
    const HRESULT hr = m_factory->create(clsid, &object);
    EXPECT_EQ(hr, S_OK) << qPrintable(HResultName(hr));
    return object;
}

TEST_P(OpcConformance, AddGroupGrantsOrRevisesTheRate)
{
    startMachine();
    auto server = Query<IOPCServer>(createServer(kMainClsid));
    ASSERT_TRUE(server);
    struct Case
    {
        DWORD requested;
        HRESULT hr;
        DWORD revised;
    };
    // With a minimum of 200, a request for 50 is raised to 200 and answered with
    // OPC_S_UNSUPPORTEDRATE. That is a success code: the group exists and is counted below. A
    // request for exactly 200 is granted as it stands.
    const Case cases[] = {{50, OPC_S_UNSUPPORTEDRATE, 200}, {1000, S_OK, 1000}, {200, S_OK, 200}};
    int n = 0;
    for (const Case &c : cases) {
        OPCHANDLE h = 0;
        DWORD revised = 0;
        // Released at the end of each turn, yet the final count is 3: a group lives until it is
        // removed, not until the client drops its pointer.
        std::shared_ptr<IUnknown> unk;
        EXPECT_EQ(server->AddGroup(QStringLiteral("Grp%1").arg(n), true, c.requested, DWORD(n),
                                   nullptr, nullptr, 0, &h, &revised, IID_IOPCItemMgt, &unk),
                  c.hr)
            << c.requested;
        EXPECT_EQ(revised, c.revised);
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(Query<IOPCItemMgt>(unk));
        ++n;
    }
    // A second group of the same name is refused.
    OPCHANDLE h = 0;
    DWORD revised = 0;
    std::shared_ptr<IUnknown> unk;
    EXPECT_EQ(server->AddGroup(QStringLiteral("Grp0"), true, 1000, 9, nullptr, nullptr, 0, &h,
                               &revised, IID_IOPCItemMgt, &unk),
              OPC_E_DUPLICATENAME);
    OPCSERVERSTATUS st;
    ASSERT_EQ(server->GetStatus(&st), S_OK);
    // Three groups from the table; the refused duplicate has not added a fourth.
    EXPECT_EQ(st.dwGroupCount, 3u);
}

TEST_P(OpcConformance, AddItemsReportsEachRefusal)
{
    startMachine();
    // One call mixes good and bad items. A refusal must not stop the items after it, so Top in
    // last place still succeeds. An empty ID is invalid, which is a different error from a
    // well-formed ID that does not exist.
    Group g = MakeGroup(createServer(kMainClsid),
                        {QStringLiteral("Analog.Temp"), QStringLiteral("Analog.Nope"),
                         QStringLiteral("Analog.Refused"), QString(), QStringLiteral("Top")});
    ASSERT_EQ(g.addHr, S_OK);
    ASSERT_EQ(g.errors.size(), 5);
    EXPECT_EQ(g.errors, (QList<HRESULT>{S_OK, OPC_E_UNKNOWNITEMID, OPC_E_BADRIGHTS,
                                        OPC_E_INVALIDITEMID, S_OK}));
    EXPECT_EQ(g.results[0].vtCanonicalDataType, VT_R4);
    EXPECT_EQ(g.results[0].dwAccessRights, OPC_READABLE | OPC_WRITEABLE);
    EXPECT_EQ(g.results[4].vtCanonicalDataType, VT_UI2);
    EXPECT_EQ(g.results[4].dwAccessRights, OPC_READABLE);
    // Writes address items by server handle, so two items of one group may not share one.
    EXPECT_NE(g.results[0].hServer, g.results[4].hServer);

    // All accepted: S_OK; a requested type the value cannot take: OPC_E_BADTYPE.
    auto mgt = Query<IOPCItemMgt>(g.unknown);
    QList<OPCITEMRESULT> res;
    QList<HRESULT> err;
    OPCITEMDEF ok;
    ok.szItemID = QStringLiteral("Digital.Pump");
    EXPECT_EQ(mgt->AddItems({ok}, &res, &err), S_OK);
    OPCITEMDEF bad;
    bad.szItemID = QStringLiteral("Analog.Temp");
    bad.vtRequestedDataType = VT_CY;
    // S_FALSE is a success code, so a check with Failed() alone would miss the refused item.
    EXPECT_EQ(mgt->AddItems({bad}, &res, &err), S_FALSE);
    EXPECT_EQ(err, QList<HRESULT>{OPC_E_BADTYPE});
}

TEST_P(OpcConformance, WriteAnswersPerItem)
{
    startMachine();
    const QStringList ids = {QStringLiteral("Analog.Temp"), QStringLiteral("Analog.Level"),
                             QStringLiteral("Analog.FailWrite"), QStringLiteral("Analog.DeniedOk"),
                             QStringLiteral("Digital.Pump")};
    Group g = MakeGroup(createServer(kMainClsid), ids);
    ASSERT_EQ(g.errors, QList<HRESULT>(ids.size(), S_OK));
    auto sync = Query<IOPCSyncIO>(g.unknown);
    ASSERT_TRUE(sync);
    struct Case
    {
        const char *what;
        qsizetype item; // -1: a handle the group never gave
        OpcVariant value;
        HRESULT hr;
        HRESULT itemError;
    };
    // The order matters, because the cases share one group and three of them write Analog.Temp:
    // 15.5 is stored, then the text "7" is converted to 7, and "abc" is refused without changing
    // it. The read-back after the loop therefore expects 7.
    const Case cases[] = {
        {"writable", 0, OpcVariant::fromR4(15.5f), S_OK, S_OK},
        {"converted", 0, OpcVariant::fromString(QStringLiteral("7")), S_OK, S_OK},
        {"read only", 1, OpcVariant::fromR8(1), S_FALSE, OPC_E_BADRIGHTS},
        {"item error", 2, OpcVariant::fromR4(1), S_FALSE, E_FAIL},
        {"S_OK with item error", 3, OpcVariant::fromR4(1), S_OK, OPC_E_BADRIGHTS},
        {"bad type", 0, OpcVariant::fromString(QStringLiteral("abc")), S_FALSE, OPC_E_BADTYPE},
        {"boolean", 4, OpcVariant::fromBool(false), S_OK, S_OK},
        {"unknown handle", -1, OpcVariant::fromR4(1), S_FALSE, OPC_E_INVALIDHANDLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const OPCHANDLE h = c.item < 0 ? 0xFFFFu : g.results[c.item].hServer;
        QList<HRESULT> errors;
        // Both levels are checked because they can disagree. DeniedOk answers S_OK for the call
        // while its item carries OPC_E_BADRIGHTS, so the call result alone does not prove a write
        // went through.
        EXPECT_EQ(sync->Write({h}, {c.value}, &errors), c.hr);
        EXPECT_EQ(errors, QList<HRESULT>{c.itemError});
    }
    // The written value is what the server now holds.
    auto props = Query<IOPCItemProperties>(g.server);
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    ASSERT_EQ(
        props->GetItemProperties(QStringLiteral("Analog.Temp"), {OPC_PROP_VALUE}, &data, &errors),
        S_OK);
    EXPECT_EQ(data[0], OpcVariant::fromR4(7));
}

TEST_P(OpcConformance, HangingWriteEndsInTimeOut)
{
    startMachine();
    Group g = MakeGroup(createServer(kMainClsid), {QStringLiteral("Analog.Hang")});
    auto sync = Query<IOPCSyncIO>(g.unknown);
    ASSERT_TRUE(sync);
    QElapsedTimer t;
    t.start();
    QList<HRESULT> errors;
    EXPECT_EQ(sync->Write({g.results[0].hServer}, {OpcVariant::fromR4(1)}, &errors), RPC_E_TIMEOUT);
    // The item is set to hang for 600000 ms, so only the call time-out can end the write this
    // early. The bound is twice the default time-out of 5000 ms; a longer one set through the
    // environment could break it.
    EXPECT_LT(t.elapsed(), 10000);
}

TEST_P(OpcConformance, ItemPropertiesAnswerNumberTextOrMissing)
{
    startMachine();
    auto props = Query<IOPCItemProperties>(createServer(kMainClsid));
    ASSERT_TRUE(props);
    struct Case
    {
        const char *item;
        DWORD pid;
        HRESULT error;
        OpcVariant value;
    };
    // Rights are a bit mask, so "rw" gives 1 + 2 = 3 and "r" gives 1. Level has no euLow or euHigh
    // in the config, and a missing limit must be reported as an invalid property and not as 0.
    const Case cases[] = {
        {"Analog.Temp", OPC_PROP_CDT, S_OK, OpcVariant::fromI2(VT_R4)},
        {"Analog.Level", OPC_PROP_CDT, S_OK, OpcVariant::fromString(QStringLiteral("double"))},
        {"Analog.NoCdt", OPC_PROP_CDT, OPC_E_INVALID_PID, OpcVariant()},
        {"Analog.Temp", OPC_PROP_RIGHTS, S_OK, OpcVariant::fromI4(3)},
        {"Analog.Level", OPC_PROP_RIGHTS, S_OK, OpcVariant::fromI4(1)},
        {"Analog.Temp", OPC_PROP_HIEU, S_OK, OpcVariant::fromR8(20)},
        {"Analog.Temp", OPC_PROP_LOEU, S_OK, OpcVariant::fromR8(4)},
        {"Analog.Level", OPC_PROP_HIEU, OPC_E_INVALID_PID, OpcVariant()},
        {"Analog.Level", OPC_PROP_LOEU, OPC_E_INVALID_PID, OpcVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.pid));
        QList<OpcVariant> data;
        QList<HRESULT> errors;
        // A missing property fails only its own entry and turns the call into S_FALSE, with an
        // empty variant in its place so that data and errors stay parallel. An unknown item,
        // tested after the loop, fails the whole call.
        EXPECT_EQ(props->GetItemProperties(QString::fromLatin1(c.item), {c.pid}, &data, &errors),
                  c.error == S_OK ? S_OK : S_FALSE);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], c.error);
        EXPECT_EQ(data[0], c.value);
    }
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    EXPECT_EQ(
        props->GetItemProperties(QStringLiteral("No.Such"), {OPC_PROP_RIGHTS}, &data, &errors),
        OPC_E_UNKNOWNITEMID);
}

namespace {

// Collects a complete listing in batches of two. An empty list can mean an empty branch or a
// failure, so callers must look at *hr: S_FALSE stands for nothing found, a failure code for a
// listing that broke.
QStringList Names(IOPCBrowseServerAddressSpace &b, OPCBROWSETYPE type, HRESULT *hr)
{
    std::unique_ptr<IEnumString> e;
    *hr = b.BrowseOPCItemIDs(type, QStringLiteral("*"), VT_EMPTY, 0, &e);
    QStringList all;
    if (!e)
        return all;
    QStringList batch;
    while (e->Next(2, &batch) == S_OK)
        all += batch;
    // Next answers S_OK only for a full batch, so the rest is added here: three names arrive as
    // two plus one. With four names the last call must leave batch empty, or the last two would
    // appear twice.
    all += batch;
    return all;
}

// Walks the tree as the tag browser does: leaves then branches, down and up.
// Returns false at the first failure; ids collects item IDs seen so far.
bool Walk(IOPCBrowseServerAddressSpace &b, QStringList *ids, QString *failedAt)
{
    HRESULT hr = S_OK;
    // Names runs once, before the first turn, so hr still holds the listing's result after the
    // loop. A leaf whose ID cannot be read is skipped and does not end the walk.
    for (const QString &leaf : Names(b, OPC_LEAF, &hr)) {
        QString id;
        if (Succeeded(b.GetItemID(leaf, &id)) && !id.isEmpty())
            ids->append(id);
    }
    if (Failed(hr))
        return false;
    // The names are gathered in full before descending, because the recursion moves the browse
    // position that they are relative to.
    const QStringList branches = Names(b, OPC_BRANCH, &hr);
    if (Failed(hr))
        return false;
    for (const QString &br : branches) {
        if (Failed(b.ChangeBrowsePosition(OPC_BROWSE_DOWN, br))) {
            *failedAt = br;
            return false;
        }
        if (!Walk(b, ids, failedAt)) {
            // A failed listing inside br returns with failedAt empty, and the parent fills in the
            // name. The check keeps the innermost branch when the failure passes up through
            // several levels. A failure at the starting position leaves it empty.
            if (failedAt->isEmpty())
                *failedAt = br;
            return false;
        }
        // Each branch is left again before the next is entered, since moving down takes a name
        // relative to the current position. After a failure the walk does not move back, and
        // callers have to reset the position themselves.
        if (Failed(b.ChangeBrowsePosition(OPC_BROWSE_UP, QString())))
            return false;
    }
    return true;
}

} // namespace

TEST_P(OpcConformance, HierarchicalBrowseWalksAndFailsAtABrokenBranch)
{
    startMachine();
    auto browse = Query<IOPCBrowseServerAddressSpace>(createServer(kMainClsid));
    ASSERT_TRUE(browse);
    OPCNAMESPACETYPE org{};
    ASSERT_EQ(browse->QueryOrganization(&org), S_OK);
    EXPECT_EQ(org, OPC_NS_HIERARCHIAL);

    HRESULT hr = E_FAIL;
    EXPECT_EQ(Names(*browse, OPC_BRANCH, &hr),
              (QStringList{"Analog", "Digital", "Broken", "Unreadable"}));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Names(*browse, OPC_LEAF, &hr), QStringList{"Top"});
    // There is nothing above the root, so moving up fails.
    EXPECT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_UP, QString()), E_FAIL);

    // The walk gets through Analog and Digital, then Broken refuses entry.
    QStringList ids;
    QString failedAt;
    EXPECT_FALSE(Walk(*browse, &ids, &failedAt));
    // Unreadable comes after Broken in the listing and is never reached, so it is tested
    // separately below.
    EXPECT_EQ(failedAt, "Broken");
    EXPECT_TRUE(ids.contains("Top"));
    EXPECT_TRUE(ids.contains("Analog.Temp"));
    EXPECT_TRUE(ids.contains("Digital.Pump"));
    EXPECT_FALSE(ids.contains("Analog.NoId")); // GetItemID fails for it

    // A branch whose listing fails; a branch with no sub-branches answers S_FALSE.
    ASSERT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_TO, QStringLiteral("Unreadable")), S_OK);
    Names(*browse, OPC_LEAF, &hr);
    EXPECT_EQ(hr, E_FAIL);
    ASSERT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_TO, QStringLiteral("Digital")), S_OK);
    EXPECT_TRUE(Names(*browse, OPC_BRANCH, &hr).isEmpty());
    EXPECT_EQ(hr, S_FALSE);
    QString id;
    // The name is resolved against the current position, Digital, and comes back as the full ID.
    EXPECT_EQ(browse->GetItemID(QStringLiteral("Script"), &id), S_OK);
    EXPECT_EQ(id, "Digital.Script");
    EXPECT_EQ(browse->GetItemID(QStringLiteral("Nope"), &id), E_INVALIDARG);
    EXPECT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_DOWN, QStringLiteral("Nope")), E_INVALIDARG);

    // Flat listing of a hierarchical space gives the full IDs below the position.
    ASSERT_EQ(browse->ChangeBrowsePosition(OPC_BROWSE_TO, QString()), S_OK);
    const QStringList flat = Names(*browse, OPC_FLAT, &hr);
    EXPECT_TRUE(flat.contains("Broken.Inside"));
    // Analog has 8 leaves, Digital 3, and Broken, Unreadable and the root one each: 14. The faults
    // on changing into and listing a branch do not affect a flat listing from the root.
    EXPECT_EQ(flat.size(), 14);
}

TEST_P(OpcConformance, FlatBrowseListsEveryItem)
{
    startMachine();
    auto object = createServer(kFlatClsid);
    auto browse = Query<IOPCBrowseServerAddressSpace>(object);
    ASSERT_TRUE(browse);
    OPCNAMESPACETYPE org{};
    ASSERT_EQ(browse->QueryOrganization(&org), S_OK);
    EXPECT_EQ(org, OPC_NS_FLAT);
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Names(*browse, OPC_FLAT, &hr), (QStringList{"dev1:x", "dev1:y", "dev2:z"}));
    EXPECT_EQ(hr, S_OK);
    QString id;
    EXPECT_EQ(browse->GetItemID(QStringLiteral("dev2:z"), &id), S_OK);
    EXPECT_EQ(id, "dev2:z");
    EXPECT_TRUE(Names(*browse, OPC_BRANCH, &hr).isEmpty());
    EXPECT_EQ(hr, S_FALSE);
    std::unique_ptr<IEnumString> e;
    // The name pattern and the data type both apply: dev1* matches x and y, and of these only y is
    // a VT_BOOL.
    EXPECT_EQ(browse->BrowseOPCItemIDs(OPC_FLAT, QStringLiteral("dev1*"), VT_BOOL, 0, &e), S_OK);
    QStringList got;
    e->Next(10, &got);
    EXPECT_EQ(got, QStringList{"dev1:y"});
}

TEST_P(OpcConformance, StatusAndServerFaults)
{
    startMachine();
    OPCSERVERSTATUS st;
    auto main = Query<IOPCServer>(createServer(kMainClsid));
    ASSERT_EQ(main->GetStatus(&st), S_OK);
    EXPECT_EQ(st.dwServerState, DWORD(OPC_STATUS_RUNNING));
    EXPECT_EQ(st.szVendorInfo, "Main vendor text");
    EXPECT_NE(st.ftStartTime, 0u);

    auto faultyObject = createServer(kFaultyClsid);
    auto faulty = Query<IOPCServer>(faultyObject);
    // A failed server still answers GetStatus with S_OK. The failure shows only in dwServerState.
    ASSERT_EQ(faulty->GetStatus(&st), S_OK);
    EXPECT_EQ(st.dwServerState, DWORD(OPC_STATUS_FAILED));
    EXPECT_EQ(st.szVendorInfo, "Broken vendor");
    Group g = MakeGroup(faultyObject, {});
    EXPECT_EQ(g.addHr, E_FAIL);
    EXPECT_FALSE(g.unknown);
    OPCNAMESPACETYPE org{};
    EXPECT_EQ(Query<IOPCBrowseServerAddressSpace>(faultyObject)->QueryOrganization(&org), E_FAIL);

    // Interfaces a server does not offer.
    auto quiet = createServer(kQuietClsid);
    EXPECT_TRUE(Query<IOPCServer>(quiet));
    EXPECT_FALSE(Query<IOPCBrowseServerAddressSpace>(quiet));
    EXPECT_FALSE(Query<IOPCItemProperties>(quiet));
    Group q = MakeGroup(quiet, {QStringLiteral("Still")});
    EXPECT_TRUE(Query<IOPCItemMgt>(q.unknown));
    EXPECT_TRUE(Query<IConnectionPointContainer>(q.unknown));
    EXPECT_FALSE(Query<IOPCSyncIO>(q.unknown));
}

TEST_P(OpcConformance, ServerListWithAndWithoutList2)
{
    // Both passes must give the same answers through IOPCServerList, with IOPCServerList2 present
    // only in the first.
    for (const bool list2 : {true, false}) {
        SCOPED_TRACE(list2 ? "with IOPCServerList2" : "IOPCServerList only");
        startMachine(list2);
        auto object = createServer(CLSID_OPCServerList);
        ASSERT_TRUE(object);
        auto l2 = Query<IOPCServerList2>(object);
        auto l1 = Query<IOPCServerList>(object);
        EXPECT_EQ(bool(l2), list2);
        ASSERT_TRUE(l1);

        std::unique_ptr<IEnumGUID> e;
        ASSERT_EQ(l1->EnumClassesOfCategories({CATID_OPCDAServer20}, {}, &e), S_OK);
        QList<QUuid> ids, batch;
        // No remainder needs adding after this loop, since a batch of one is either full or empty.
        while (e->Next(1, &batch) == S_OK)
            ids += batch;
        // Registration order, the case variant included; sorting and
        // dropping duplicates is the client's business.
        EXPECT_EQ(ids, (QList<QUuid>{kQuietClsid, kMainClsid, kCaseClsid, kFlatClsid}));
        ASSERT_EQ(l1->EnumClassesOfCategories({CATID_OPCDAServer10, CATID_OPCDAServer20}, {}, &e),
                  S_OK);
        ids.clear();
        e->Next(100, &ids);
        EXPECT_EQ(ids.size(), 5); // Sim.Main.1 once although in both categories

        QString progId, userType, verInd;
        ASSERT_EQ(l1->GetClassDetails(kCaseClsid, &progId, &userType), S_OK);
        EXPECT_EQ(progId, "sim.main.1");
        EXPECT_EQ(userType, "Case variant");
        if (l2) {
            ASSERT_EQ(l2->GetClassDetails(kMainClsid, &progId, &userType, &verInd), S_OK);
            EXPECT_EQ(progId, "Sim.Main.1");
            // The version-independent form drops the trailing number: Sim.Main.1 becomes Sim.Main.
            EXPECT_EQ(verInd, "Sim.Main");
        }
        EXPECT_EQ(l1->GetClassDetails(QUuid::createUuid(), &progId, &userType),
                  REGDB_E_CLASSNOTREG);
        CLSID clsid;
        // The lookup ignores case, although the listing keeps names that differ only in case as
        // separate entries.
        ASSERT_EQ(l1->CLSIDFromProgID(QStringLiteral("SIM.FLAT.1"), &clsid), S_OK);
        EXPECT_EQ(clsid, kFlatClsid);
    }
}

TEST_P(OpcConformance, FirstCallbackAfterAdviseAndNoneAfterRemove)
{
    startMachine();
    auto object = createServer(kMainClsid);
    Group g = MakeGroup(
        object,
        {QStringLiteral("Analog.Temp"), QStringLiteral("Digital.Pump"), QStringLiteral("Top")},
        200);
    Calls calls;
    auto sink = std::make_shared<Sink>(&calls);
    HRESULT hr = E_FAIL;
    AdviseOn(g, sink, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(calls.changes.isEmpty()); // never inside Advise
    ASSERT_TRUE(WaitFor([&] { return !calls.changes.isEmpty(); }, 5000));
    EXPECT_FALSE(calls.reentered);
    // This reference points into a growing list, so it is used only before the next wait lets more
    // callbacks in.
    const auto &first = calls.changes.first();
    EXPECT_EQ(first.group, 0u);
    EXPECT_EQ(first.handles, (QList<OPCHANDLE>{0, 1, 2}));
    EXPECT_EQ(first.values[0], OpcVariant::fromR4(12));
    EXPECT_EQ(first.values[1], OpcVariant::fromBool(true));
    EXPECT_EQ(first.values[2], OpcVariant::fromUI2(5));
    EXPECT_EQ(first.qualities, (QList<OPCQUALITY>(3, OPC_QUALITY_GOOD)));
    EXPECT_NE(first.times[0], 0u);

    // A write comes back as a change of that item alone.
    QList<HRESULT> errors;
    g_inCall = true;
    // Marked as a synchronous call: the resulting change has to come later from the event loop,
    // not from inside Write.
    EXPECT_EQ(Query<IOPCSyncIO>(g.unknown)->Write({g.results[1].hServer},
                                                  {OpcVariant::fromBool(false)}, &errors),
              S_OK);
    g_inCall = false;
    ASSERT_TRUE(WaitFor([&] { return calls.changes.size() >= 2; }, 5000));
    EXPECT_EQ(calls.changes[1].handles, QList<OPCHANDLE>{1});
    EXPECT_EQ(calls.changes[1].values[0], OpcVariant::fromBool(false));

    ASSERT_EQ(g.server->RemoveGroup(g.handle, false), S_OK);
    // No events run between the removal and this line, so a callback still queued at removal would
    // be delivered during Pump and fail the comparison.
    const qsizetype seen = calls.changes.size();
    // A value change after removal must not reach the sink.
    auto sync = Query<IOPCSyncIO>(g.unknown);
    // The removed group may no longer offer the interface, or may refuse the write. Either is
    // accepted, as only the silence of the sink is tested.
    if (sync)
        sync->Write({g.results[1].hServer}, {OpcVariant::fromBool(true)}, &errors);
    // 800 ms covers four update periods of 200 ms, enough for a group that is still running to
    // show itself.
    Pump(800);
    EXPECT_EQ(calls.changes.size(), seen);
    EXPECT_EQ(g.server->RemoveGroup(g.handle, false), E_INVALIDARG);
    EXPECT_FALSE(calls.reentered);
}

// OPC lets two groups of one server carry the same client group handle; each
// callback still belongs to the group it was advised on.
TEST_P(OpcConformance, GroupsWithTheSameClientHandleKeepTheirOwnCallbacks)
{
    startMachine();
    auto object = createServer(kMainClsid);
    // Both groups get client handle 0 from MakeGroup, and their single items also have handle 0.
    // Only the values can tell the callbacks apart: a VT_R4 of 12 for A and a VT_UI2 of 5 for B.
    Group a = MakeGroup(object, {QStringLiteral("Analog.Temp")}, 200, QStringLiteral("A"));
    Group b = MakeGroup(object, {QStringLiteral("Top")}, 200, QStringLiteral("B"));
    ASSERT_NE(a.handle, b.handle);
    Calls callsA, callsB;
    HRESULT hr = E_FAIL;
    AdviseOn(a, std::make_shared<Sink>(&callsA), &hr);
    ASSERT_EQ(hr, S_OK);
    AdviseOn(b, std::make_shared<Sink>(&callsB), &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(
        WaitFor([&] { return !callsA.changes.isEmpty() && !callsB.changes.isEmpty(); }, 5000));
    for (const auto &c : callsA.changes)
        EXPECT_EQ(c.values, QList<OpcVariant>{OpcVariant::fromR4(12)});
    for (const auto &c : callsB.changes)
        EXPECT_EQ(c.values, QList<OpcVariant>{OpcVariant::fromUI2(5)});

    // Removing one leaves the other's callbacks flowing to it alone.
    ASSERT_EQ(b.server->RemoveGroup(b.handle, false), S_OK);
    const qsizetype seenB = callsB.changes.size();
    QList<HRESULT> errors;
    ASSERT_EQ(Query<IOPCSyncIO>(a.unknown)->Write({a.results[0].hServer}, {OpcVariant::fromR4(13)},
                                                  &errors),
              S_OK);
    // Waits for the last entry and not for a count, because earlier callbacks carry 12. The list
    // is known to be non-empty from the wait above, which last() requires.
    ASSERT_TRUE(WaitFor(
        [&] { return callsA.changes.last().values == QList{OpcVariant::fromR4(13)}; }, 5000));
    EXPECT_EQ(callsB.changes.size(), seenB);
}

TEST_P(OpcConformance, NoFirstCallbackWhenSwitchedOff)
{
    startMachine();
    Group g = MakeGroup(createServer(kQuietClsid),
                        {QStringLiteral("Moving"), QStringLiteral("Still")}, 50);
    Calls calls;
    HRESULT hr = E_FAIL;
    AdviseOn(g, std::make_shared<Sink>(&calls), &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(WaitFor([&] { return calls.changes.size() >= 2; }, 5000));
    // Only the moving item, never the still one.
    for (const auto &c : calls.changes)
        EXPECT_EQ(c.handles, QList<OPCHANDLE>{0});
    // The starting value 1 was never reported, so the first callback is the change to the second
    // step.
    EXPECT_EQ(calls.changes[0].values[0], OpcVariant::fromI4(2));
}

TEST_P(OpcConformance, ScriptedStepsCarryOddValuesAndHandles)
{
    startMachine();
    Group g =
        MakeGroup(createServer(kMainClsid),
                  {QStringLiteral("Digital.Script"), QStringLiteral("Digital.BadHandle")}, 200);
    Calls calls;
    HRESULT hr = E_FAIL;
    AdviseOn(g, std::make_shared<Sink>(&calls), &hr);
    ASSERT_EQ(hr, S_OK);
    // One callback per step is expected: the first carries step one together with BadHandle, the
    // other four carry Script alone because BadHandle keeps its value.
    ASSERT_TRUE(WaitFor([&] { return calls.changes.size() >= 5; }, 8000));
    // First: both items, the faulty one under the configured client handle.
    EXPECT_EQ(calls.changes[0].handles, (QList<OPCHANDLE>{0, 4000000000u}));
    EXPECT_EQ(calls.changes[0].values[1], OpcVariant::fromI2(7));
    QList<std::pair<VARTYPE, OPCQUALITY>> seen;
    for (qsizetype i = 1; i < 5; ++i) {
        ASSERT_EQ(calls.changes[i].handles, QList<OPCHANDLE>{0});
        seen.append({calls.changes[i].values[0].vt(), calls.changes[i].qualities[0]});
    }
    // NaN does not equal itself, so it needs this check and cannot be part of the comparison
    // below.
    EXPECT_TRUE(std::isnan(*calls.changes[1].values[0].toDouble()));
    // Type and quality are compared as pairs for steps two to five. The VT_CY step overrides the
    // item's own VT_R4 for that one callback, so a client cannot rely on the type it was given by
    // AddItems.
    EXPECT_EQ(seen, (QList<std::pair<VARTYPE, OPCQUALITY>>{{VT_R4, OPC_QUALITY_GOOD},
                                                           {VT_R4, OPC_QUALITY_UNCERTAIN},
                                                           {VT_CY, OPC_QUALITY_GOOD},
                                                           {VT_R4, OPC_QUALITY_LOCAL_OVERRIDE}}));
    EXPECT_EQ(calls.changes[2].values[0], OpcVariant::fromR4(2));
}

// A group far larger than one frame of the daemon's wire: every item arrives
// with its value, in one callback or in several of the same group.
TEST_P(OpcConformance, LargeGroupDeliversEveryItem)
{
    constexpr int kItems = 50000;
    startMachine(true, kItems);
    auto object = createServer(kLargeClsid);
    ASSERT_TRUE(object);
    QStringList ids;
    for (int i = 0; i < kItems; ++i)
        ids << QStringLiteral("I%1").arg(i);
    Group g = MakeGroup(object, ids, 200);
    ASSERT_EQ(g.addHr, S_OK) << qPrintable(HResultName(g.addHr));
    ASSERT_EQ(g.errors, QList<HRESULT>(kItems, S_OK));
    Calls calls;
    auto sink = std::make_shared<Sink>(&calls);
    HRESULT hr = E_FAIL;
    AdviseOn(g, sink, &hr);
    ASSERT_EQ(hr, S_OK);
    QList<bool> seen(kItems, false);
    int seenCount = 0;
    int wrong = 0;
    // Kept outside the lambda so that each poll continues after the last callback checked, without
    // reading the whole list again.
    qsizetype read = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (; read < calls.changes.size(); ++read) {
                const test::DataChange &c = calls.changes[read];
                EXPECT_EQ(c.group, 0u);
                for (qsizetype i = 0; i < c.handles.size(); ++i) {
                    const OPCHANDLE h = c.handles[i];
                    // The range test comes first because h indexes seen below. Since item, handle
                    // and value share one number, this also catches values attached to the wrong
                    // handle.
                    if (h >= OPCHANDLE(kItems) || c.values[i] != OpcVariant::fromI4(qint32(h))) {
                        ++wrong;
                        continue;
                    }
                    // An item may arrive more than once; counting only its first arrival keeps
                    // seenCount from reaching kItems while others are still missing.
                    if (!seen[h]) {
                        seen[h] = true;
                        ++seenCount;
                    }
                }
            }
            return seenCount == kItems;
        },
        20000))
        << seenCount << " of " << kItems << " items seen";
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(calls.reentered);
    EXPECT_EQ(g.server->RemoveGroup(g.handle, true), S_OK);
}

} // namespace scopix::opcda::testing
