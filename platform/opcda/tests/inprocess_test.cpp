// The conformance table against the in-process simulation server, and the
// parts of the layer that only exist in process: registration file, activation
// routing, variant conversions, the call log and the demo config.

#include "activation.h"
#include "calllog.h"
#include "conformance.h"
#include "countingsink.h"
#include "serverregistry.h"
#include "simserver.h"
#include "testsupport.h"

#include "qtgtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>

#include <cmath>
#include <limits>

namespace scopix::opcda::testing {
namespace {

// Lets the shared conformance cases run against simulation servers living in this process. start()
// loads the registration file a case has written into a registry owned by the factory, and
// create() activates from that same registry, so start() has to come first. Because the registry
// is a member, the cases depend neither on the machine-wide registry nor on SCOPIX_OPC_SERVERS.
class InProcessFactory : public ConformanceFactory
{
public:
    bool start(const QString &path) override { return m_registry.load(path); }
    HRESULT create(const CLSID &clsid, std::shared_ptr<IUnknown> *object) override
    {
        return CreateLocalInstance(m_registry, clsid, object);
    }

private:
    ServerRegistry m_registry;
};

INSTANTIATE_TEST_SUITE_P(InProcess, OpcConformance,
                         ::testing::Values(ConformanceParam{
                             "InProcess", [] { return std::make_unique<InProcessFactory>(); }}),
                         ConformanceParamName);

// Writes text to a file in the directory named by SCOPIX_TEST_WORK, which must be set and exist,
// and returns its path. Truncating lets a test reuse one name for several contents. The QFile is
// destroyed on return, which flushes and closes it before the caller loads the path. A failed open
// is recorded, but the path is still returned.
QString WorkFile(const QString &name, const QByteArray &text)
{
    const QString path = qEnvironmentVariable("SCOPIX_TEST_WORK") + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    return path;
}

TEST(ServerRegistryTest, LooksUpProgIdsWithoutCase)
{
    const QString path = WorkFile("reg.json", R"({"servers": [
        {"progId": "Vendor.Server.1", "clsid": "{B0000000-0000-4000-8000-000000000001}",
         "description": "one", "categories": ["DA20"], "opcKey": true},
        {"progId": "Other.Server", "clsid": "{B0000000-0000-4000-8000-000000000002}",
         "categories": ["DA10", "{11111111-2222-4333-8444-555555555555}"]}]})");
    ServerRegistry reg;
    ASSERT_TRUE(reg.load(path));
    CLSID clsid;
    EXPECT_EQ(reg.clsidFromProgId("vendor.SERVER.1", &clsid), S_OK);
    EXPECT_EQ(clsid, QUuid("{B0000000-0000-4000-8000-000000000001}"));
    // A ProgID must match in full: dropping the trailing ".1" gives CO_E_CLASSSTRING, not the
    // versioned entry.
    EXPECT_EQ(reg.clsidFromProgId("Vendor.Server", &clsid), CO_E_CLASSSTRING);
    // Other.Server has no "opcKey", so it counts as false and stays out of this list.
    EXPECT_EQ(reg.opcKeyProgIds(), QStringList{"Vendor.Server.1"});
    // Other.Server names one category by the short form "DA10" and one by a bare GUID; both
    // spellings have to end up as category ids that can be searched.
    EXPECT_EQ(reg.classesOfCategory(CATID_OPCDAServer10).size(), 1);
    EXPECT_EQ(reg.classesOfCategory(QUuid("{11111111-2222-4333-8444-555555555555}")).size(), 1);

    // The class is registered but has nothing to run.
    std::shared_ptr<IUnknown> object;
    // A random CLSID is in no registration, so the lookup itself fails; the next call gets past
    // the lookup and fails only because that entry has no "simulation".
    EXPECT_EQ(CreateLocalInstance(reg, QUuid::createUuid(), &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateLocalInstance(reg, QUuid("{B0000000-0000-4000-8000-000000000001}"), &object),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(object);
}

TEST(ServerRegistryTest, MissingFileIsEmptyAndBrokenFileIsAnError)
{
    ServerRegistry reg;
    // A machine without a registration file is a normal state, so load() succeeds and leaves an
    // empty list. Only a file that exists but can't be used is an error.
    EXPECT_TRUE(reg.load(QStringLiteral("/nonexistent/servers.json")));
    EXPECT_TRUE(reg.servers().isEmpty());
    // Each text fails at a different stage: JSON syntax, an entry without a CLSID, a category name
    // that isn't known, and a simulation given as the name of a file that doesn't exist.
    const char *broken[] = {
        "{not json",
        R"({"servers": [{"progId": "A"}]})",
        R"({"servers": [{"progId": "A", "clsid": "{B0000000-0000-4000-8000-000000000001}",
            "categories": ["DA30"]}]})",
        R"({"servers": [{"progId": "A", "clsid": "{B0000000-0000-4000-8000-000000000001}",
            "simulation": "missing.json"}]})",
    };
    for (const char *text : broken) {
        QString error;
        // The file is rewritten on every pass and the same registry is reused, so a refusal must
        // not depend on starting from a fresh object.
        EXPECT_FALSE(reg.load(WorkFile("broken.json", text), &error)) << text;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ServerRegistryTest, MachineRegistryFollowsTheEnvironment)
{
    const QString path = WorkFile("machine.json", R"({"servers": [
        {"progId": "Env.Server.1", "clsid": "{B0000000-0000-4000-8000-0000000000EE}",
         "simulation": {"items": [{"name": "X"}]}}], "serverList": {"list2": false}})");
    // The variable has to be set before reload(), since activation with an empty host name works
    // from the machine registry as last loaded.
    qputenv("SCOPIX_OPC_SERVERS", path.toLocal8Bit());
    ServerRegistry::reload();
    EXPECT_EQ(ServerRegistry::defaultPath(), path);
    std::shared_ptr<IUnknown> object;
    EXPECT_EQ(CreateInstance(QUuid("{B0000000-0000-4000-8000-0000000000EE}"), QString(), &object),
              S_OK);
    EXPECT_TRUE(Query<IOPCServer>(object));
    // The server list object can be created although no entry of "servers" mentions it. "list2":
    // false takes away just its newer interface, so the query gives null.
    EXPECT_EQ(CreateInstance(CLSID_OPCServerList, QString(), &object), S_OK);
    EXPECT_FALSE(Query<IOPCServerList2>(object));
    // Unset first, then reload, so that later tests don't keep seeing Env.Server.1. The checks
    // above are EXPECT, not ASSERT, so a failed one still reaches this cleanup.
    qunsetenv("SCOPIX_OPC_SERVERS");
    ServerRegistry::reload();
}

TEST(ServerRegistryTest, InstalledRegistrationFollowsTheUsersAndYieldsItsProgIds)
{
    const QString user = WorkFile("user.json", R"({"servers": [
        {"progId": "Scopix.Simulation.1", "clsid": "{B0000000-0000-4000-8000-0000000000A1}"}]})");
    const QString installed = WorkFile("installed.json", R"({"servers": [
        {"progId": "scopix.simulation.1", "clsid": "{B0000000-0000-4000-8000-0000000000B1}"},
        {"progId": "Scopix.Other.1", "clsid": "{B0000000-0000-4000-8000-0000000000B2}"}]})");
    struct Case
    {
        const char *what;
        QString user, installed;
        QStringList clsids; // in lookup order
    };
    // In "both", the user's A1 and the installed B1 share a ProgID apart from case, so A1 wins and
    // B1 is dropped, while B2 has a name of its own and follows after the user's entries. Without
    // a user file B1 is back. The ids are in lower case because that is how QUuid::toString()
    // writes them.
    const Case cases[] = {
        {"both",
         user,
         installed,
         {"{b0000000-0000-4000-8000-0000000000a1}", "{b0000000-0000-4000-8000-0000000000b2}"}},
        {"no user file",
         "/nonexistent/user.json",
         installed,
         {"{b0000000-0000-4000-8000-0000000000b1}", "{b0000000-0000-4000-8000-0000000000b2}"}},
        {"nothing installed",
         user,
         "/nonexistent/installed.json",
         {"{b0000000-0000-4000-8000-0000000000a1}"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ServerRegistry reg;
        ASSERT_TRUE(reg.loadMachine(c.user, c.installed));
        QStringList clsids;
        for (const ServerRegistration &s : reg.servers())
            clsids << s.clsid.toString();
        EXPECT_EQ(clsids, c.clsids);
    }
}

TEST(ActivationTest, HostsGoToTheRemoteFactory)
{
    std::shared_ptr<IUnknown> object;
    // With no remote factory set, a host name must give an RPC error and never fall back to a
    // local server. This check relies on no earlier test having left a factory behind.
    EXPECT_EQ(CreateInstance(kMainClsid, QStringLiteral("plant-1"), &object),
              RPC_S_SERVER_UNAVAILABLE);
    QString seenHost;
    CLSID seenClsid;
    // The factory takes over every activation that names a host, and its HRESULT reaches the
    // caller unchanged. The odd choice of E_ACCESSDENIED makes it distinguishable from the error
    // above.
    SetRemoteFactory([&](const QString &host, const CLSID &clsid, std::shared_ptr<IUnknown> *) {
        seenHost = host;
        seenClsid = clsid;
        return E_ACCESSDENIED;
    });
    EXPECT_EQ(CreateInstance(kMainClsid, QStringLiteral("plant-1"), &object), E_ACCESSDENIED);
    EXPECT_EQ(seenHost, "plant-1");
    EXPECT_EQ(seenClsid, kMainClsid);
    // The lambda refers to locals of this test, and the factory setting outlives them, so it must
    // be cleared before returning.
    SetRemoteFactory({});
}

TEST(CallLogTest, RecordsArgumentsOfEachCall)
{
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(CreateSimulationServer(QJsonDocument::fromJson(R"({"items": [
                  {"name": "A", "type": "VT_R4", "access": "rw"}]})")
                                         .object(),
                                     QStringLiteral("Log.Test"), &object),
              S_OK);
    // The log is shared by the whole process; clearing it here makes the indexes below start at
    // AddGroup.
    CallLog::clear();
    auto server = Query<IOPCServer>(object);
    OPCHANDLE h = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    server->AddGroup(QStringLiteral("Grp1"), true, 500, 1, nullptr, nullptr, 0, &h, &rate,
                     IID_IOPCItemMgt, &group);
    QList<OPCITEMRESULT> res;
    QList<HRESULT> err;
    OPCITEMDEF d;
    d.szItemID = QStringLiteral("A");
    d.hClient = 3;
    Query<IOPCItemMgt>(group)->AddItems({d}, &res, &err);
    Query<IOPCSyncIO>(group)->Write({res[0].hServer}, {OpcVariant::fromR4(2.5f)}, &err);

    const auto calls = CallLog::calls();
    // AddGroup, AddItems and Write are logged in call order, though they go to different objects.
    // The interface queries in between leave no entry.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].object, "Log.Test");
    EXPECT_EQ(calls[0].method, "AddGroup");
    // Booleans are logged as 1 or 0 and the interface id by its name. The two null pointers and
    // the output parameters are left out, which is why eight inputs give six strings.
    EXPECT_EQ(calls[0].args, (QStringList{"Grp1", "1", "500", "1", "0", "IOPCItemMgt"}));
    // The test set only the item id and client handle; VT_EMPTY and the final 1 come from the
    // defaults of OPCITEMDEF.
    EXPECT_EQ(calls[1].args, QStringList{"A|3|VT_EMPTY|1"});
    EXPECT_EQ(calls[2].args, QStringList{QStringLiteral("%1=VT_R4:2.5").arg(res[0].hServer)});
    EXPECT_EQ(calls[2].result, S_OK);
}

TEST(SimConfigTest, RefusesConfigsItCannotRun)
{
    // Each config has one flaw: an unknown word, a branch in a flat space, a missing name, missing
    // steps, or a number out of range. 100000 doesn't fit VT_I2, which ends at 32767. The huge
    // seed and interval exceed any 64-bit integer, and a period of 0.5 ms is below one whole
    // millisecond.
    const char *bad[] = {
        R"({"organization": "tree"})",
        R"({"organization": "flat", "items": [{"name": "B", "items": []}]})",
        R"({"items": [{"type": "VT_R4"}]})",
        R"({"items": [{"name": "A", "type": "VT_I2", "value": 100000}]})",
        R"({"items": [{"name": "A", "generator": {"kind": "wobble"}}]})",
        R"({"items": [{"name": "A", "generator": {"kind": "steps"}}]})",
        R"({"items": [{"name": "A", "faults": {"add": "E_WHATEVER"}}]})",
        R"({"state": "sleeping"})",
        R"({"items": [{"name": "A", "generator": {"kind": "randomwalk", "seed": 5.6e111}}]})",
        R"({"items": [{"name": "A", "generator": {"kind": "randomwalk", "seed": -1}}]})",
        R"({"items": [{"name": "A", "generator": {"kind": "ramp", "intervalMs": 5.1e71}}]})",
        R"({"items": [{"name": "A", "generator": {"kind": "sine", "periodMs": 0.5}}]})",
    };
    for (const char *text : bad) {
        std::shared_ptr<IUnknown> object;
        QString error;
        EXPECT_EQ(
            CreateSimulationServer(QJsonDocument::fromJson(text).object(), "X", &object, &error),
            E_INVALIDARG)
            << text;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimConfigTest, AddGroupCanSucceedWithoutInterface)
{
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(
        CreateSimulationServer(QJsonDocument::fromJson(R"({"faults": {"addGroupNoInterface": true,
                      "missingInterfaces": ["IOPCItemMgt"]}})")
                                   .object(),
                               "X", &object),
        S_OK);
    auto server = Query<IOPCServer>(object);
    OPCHANDLE h = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    EXPECT_EQ(server->AddGroup("G", true, 1000, 0, nullptr, nullptr, 0, &h, &rate, IID_IOPCItemMgt,
                               &group),
              S_OK);
    // A success code alone doesn't prove there is an interface, so callers must test the pointer
    // too. The group exists all the same, as its nonzero handle shows.
    EXPECT_FALSE(group);
    EXPECT_NE(h, 0u);
}

TEST(SimConfigTest, DemoConfigRuns)
{
    ServerRegistry reg;
    QString error;
    ASSERT_TRUE(reg.load(QStringLiteral(SCOPIX_DEMO_OPC_DIR "/servers.json"), &error))
        << qPrintable(error);
    CLSID clsid;
    ASSERT_EQ(reg.clsidFromProgId("Scopix.Simulation.1", &clsid), S_OK);
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(CreateLocalInstance(reg, clsid, &object), S_OK);
    auto props = Query<IOPCItemProperties>(object);
    QList<OpcVariant> data;
    QList<HRESULT> errors;
    ASSERT_EQ(
        props->GetItemProperties("Boiler.Level", {OPC_PROP_HIEU, OPC_PROP_LOEU}, &data, &errors),
        S_OK);
    // Values come back in the order of the requested ids, so index 0 is the high limit,
    // OPC_PROP_HIEU.
    EXPECT_EQ(data[0], OpcVariant::fromR8(100));
}

// One row of the conversion table; an empty expected means the conversion has to be refused.
struct Conversion
{
    OpcVariant from;
    VARTYPE to;
    std::optional<OpcVariant> expected;
};

TEST(OpcVariantTest, ChangeTypeConvertsOrRefuses)
{
    // Rounding goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside the
    // target are refused, not wrapped or saturated: 40000 is above 32767, -1 has no unsigned form,
    // and 1e300 is beyond a float's roughly 3.4e38. True becomes -1 because VARIANT_TRUE has all
    // bits set, while any nonzero integer converts to true.
    const Conversion cases[] = {
        {OpcVariant::fromR8(2.5), VT_I4, OpcVariant::fromI4(2)}, // half to even
        {OpcVariant::fromR8(3.5), VT_I2, OpcVariant::fromI2(4)},
        {OpcVariant::fromR8(40000), VT_I2, std::nullopt},
        {OpcVariant::fromI4(-1), VT_UI2, std::nullopt},
        {OpcVariant::fromBool(true), VT_I2, OpcVariant::fromI2(-1)},
        {OpcVariant::fromI4(0), VT_BOOL, OpcVariant::fromBool(false)},
        {OpcVariant::fromI4(5), VT_BOOL, OpcVariant::fromBool(true)},
        {OpcVariant::fromString("1.25"), VT_R4, OpcVariant::fromR4(1.25f)},
        {OpcVariant::fromString("x"), VT_R8, std::nullopt},
        {OpcVariant::fromString("TRUE"), VT_BOOL, OpcVariant::fromBool(true)},
        {OpcVariant::fromR4(0.5f), VT_BSTR, OpcVariant::fromString("0.5")},
        {OpcVariant::fromR8(1e300), VT_R4, std::nullopt},
        {OpcVariant::fromR8(std::numeric_limits<double>::quiet_NaN()), VT_I4, std::nullopt},
        {OpcVariant::typeOnly(VT_CY), VT_R8, std::nullopt},
    };
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.from.describe().toStdString() + " -> " + VarTypeName(c.to).toStdString());
        const auto got = c.from.changeType(c.to);
        // Stops the test on a mismatch, so that expected is known to hold a value when it is
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
    EXPECT_EQ(OpcVariant::fromBool(true).toDouble(), -1.0);
    EXPECT_FALSE(OpcVariant::typeOnly(VT_CY).toBool().has_value());
}

TEST(HResultTest, NamesAndNumbersRoundTrip)
{
    EXPECT_EQ(HResultName(OPC_E_BADRIGHTS), "OPC_E_BADRIGHTS");
    // A code without a known name is written as hex, a form ParseHResult() also reads.
    EXPECT_EQ(HResultName(Hr(0xC0041234u)), "0xC0041234");
    EXPECT_EQ(ParseHResult("opc_s_unsupportedrate"), OPC_S_UNSUPPORTEDRATE);
    EXPECT_EQ(ParseHResult("0x80004005"), E_FAIL);
    EXPECT_EQ(ParseHResult("1"), S_FALSE);
    // This needs 33 bits; it must be refused, not cut down to 0xFFFFFFFF.
    EXPECT_FALSE(ParseHResult("0x1FFFFFFFF").has_value());
    EXPECT_FALSE(ParseHResult("nonsense").has_value());
    EXPECT_EQ(quint32(OPC_E_BADRIGHTS), 0xC0040006u);
    // HRESULT is signed and failures are negative, so the cast is needed to compare ranges. OPC's
    // own errors start at 0xC0000000, and system ones such as E_FAIL (0x80004005) lie below.
    EXPECT_GE(quint32(OPC_E_BADRIGHTS), 0xC0000000u);
    EXPECT_LT(quint32(E_FAIL), 0xC0000000u);
    // FILETIME counts 100 ns ticks from 1601. The Unix epoch is 11644473600 seconds later, and ten
    // million ticks per second give this constant.
    EXPECT_EQ(FileTimeFromMSecsSinceEpoch(0), 116444736000000000ull);
    EXPECT_EQ(MSecsSinceEpochFromFileTime(FileTimeFromMSecsSinceEpoch(1234567)), 1234567);
}

} // namespace

// A random walk wanders inside its bounds, a step at most per interval.
TEST(SimConfigTest, RandomWalkStaysInItsBoundsAndMoves)
{
    // The walk starts at 3 with steps up to 0.5, so as few as two steps can reach a bound, and
    // staying inside really gets tested. minUpdateRate is lowered to 10 to let the group below ask
    // for 10 ms.
    const QJsonObject config = QJsonDocument::fromJson(R"({"minUpdateRate": 10, "items": [
        {"name": "W", "type": "VT_R8", "value": 3,
         "generator": {"kind": "randomWalk", "min": 2, "max": 4, "step": 0.5,
                       "intervalMs": 10, "seed": 7}}]})")
                                   .object();
    std::shared_ptr<IUnknown> object;
    ASSERT_EQ(CreateSimulationServer(config, "Walk", &object), S_OK);
    auto server = Query<IOPCServer>(object);
    OPCHANDLE h = 0;
    DWORD rate = 0;
    std::shared_ptr<IUnknown> group;
    ASSERT_EQ(
        server->AddGroup("G", true, 10, 0, nullptr, nullptr, 0, &h, &rate, IID_IOPCItemMgt, &group),
        S_OK);
    OPCITEMDEF def;
    def.szItemID = QStringLiteral("W");
    QList<OPCITEMRESULT> results;
    QList<HRESULT> errors;
    ASSERT_EQ(Query<IOPCItemMgt>(group)->AddItems({def}, &results, &errors), S_OK);
    std::shared_ptr<IConnectionPoint> point;
    ASSERT_EQ(
        Query<IConnectionPointContainer>(group)->FindConnectionPoint(IID_IOPCDataCallback, &point),
        S_OK);
    QList<test::DataChange> changes;
    // The sink writes into changes through a plain pointer, so the list must outlive the
    // callbacks.
    auto sink = std::make_shared<test::CountingSink>(&changes);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    // One item changing every 10 ms needs about 200 ms for 20 values; the 3 s limit leaves room
    // for a slow machine.
    scopix::test::WaitFor([&] { return sink->items >= 20; }, 3000);
    ASSERT_GE(sink->items, 20);
    QSet<double> distinct;
    for (const test::DataChange &c : std::as_const(changes)) {
        ASSERT_EQ(c.values.size(), c.handles.size());
        for (const OpcVariant &x : c.values) {
            // A value that isn't a number becomes NaN, which fails both comparisons below, so it
            // is reported instead of skipped.
            const double v = x.toDouble().value_or(std::numeric_limits<double>::quiet_NaN());
            EXPECT_GE(v, 2.0);
            EXPECT_LE(v, 4.0);
            distinct.insert(v);
        }
    }
    // A stuck generator would give one distinct value. Ten out of at least twenty leaves room for
    // a walk that returns to a value, for instance at a bound.
    EXPECT_GE(distinct.size(), 10);
    // Forced removal, since the test still holds a reference to the group. It comes before changes
    // goes out of scope.
    server->RemoveGroup(h, true);
}

} // namespace scopix::opcda::testing
