// The host's interface table: all 46 GUIDs answered, one pointer per chain,
// in the host's table order, and nothing for an unknown GUID.

#include "sxcontrol.h"
#include "sxhostnull.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every method answers the Null default; only the table matters here.
class FakeHost : public TSXControl,
                 public NullAdjustMode,
                 public NullTrends,
                 public NullStations,
                 public NullPasspPolling,
                 public NullPrint,
                 public NullFloatForm,
                 public NullGardex,
                 public NullSamples,
                 public NullHistoryDB,
                 public NullWriteP,
                 public NullApplication,
                 public NullWritePas,
                 public NullPlayback,
                 public NullReboot,
                 public NullAlarmsSubscription,
                 public NullAlarms,
                 public NullErrorStrings,
                 public NullMnemoObjectInformation,
                 public NullExtensionsSettings,
                 public NullTransparency,
                 public NullMnemoLoadErrors,
                 public NullEvents,
                 public NullDockSites,
                 public NullPasspWrite,
                 public NullPasspSel,
                 public NullProjectInfo,
                 public NullOpenDialog,
                 public NullFontDialog,
                 public NullColorDialog,
                 public NullMnemoDialog,
                 public NullIBCriticalSection
{
public:
    // Fills the table from this object, so its entries have to lead to the same base subobjects
    // that pointers() lists.
    FakeHost() { sx::AddHostInterfaces(interfaceTable(), this); }

    // One override replaces slot 0 in TSXControl and in every service base at once, so a query
    // entering through any service pointer lands in the same table.
    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return TSXControl::QueryInterface(iid, obj);
    }

    // The interface pointers in declaration order (1..31).
    std::array<void *, 31> pointers()
    {
        // Each cast moves the pointer to the subobject of that base, so the addresses differ from
        // one another. It must happen while the type is known, as a void pointer can no longer be
        // adjusted. The order is the numbering that GuidCase::intf uses: ISXHistoryDB stands
        // ninth, at index 8.
        return {
            static_cast<ISXAdjustMode *>(this),
            static_cast<ISXTrends *>(this),
            static_cast<ISXStations *>(this),
            static_cast<ISXPasspPolling *>(this),
            static_cast<ISXPrint *>(this),
            static_cast<ISXFloatForm *>(this),
            static_cast<ISXGardex *>(this),
            static_cast<ISXSamples *>(this),
            static_cast<ISXHistoryDB *>(this),
            static_cast<ISXWriteP *>(this),
            static_cast<ISXApplication *>(this),
            static_cast<ISXWritePas *>(this),
            static_cast<ISXPlayback *>(this),
            static_cast<ISXReboot *>(this),
            static_cast<ISXAlarmsSubscription *>(this),
            static_cast<ISXAlarms *>(this),
            static_cast<ISXErrorStrings *>(this),
            static_cast<ISXMnemoObjectInformation *>(this),
            static_cast<ISXExtensionsSettings *>(this),
            static_cast<ISXTransparency *>(this),
            static_cast<ISXMnemoLoadErrors *>(this),
            static_cast<ISXEvents *>(this),
            static_cast<ISXDockSites *>(this),
            static_cast<ISXPasspWrite *>(this),
            static_cast<ISXPasspSel *>(this),
            static_cast<ISXProjectInfo *>(this),
            static_cast<ISXOpenDialog *>(this),
            static_cast<ISXFontDialog *>(this),
            static_cast<ISXColorDialog *>(this),
            static_cast<ISXMnemoDialog *>(this),
            static_cast<ISXIBCriticalSection *>(this),
        };
    }
    // QueryInterface does not reveal the order of the entries, so the order check needs the table
    // itself.
    const TSXInterfaceTable &table() { return interfaceTable(); }
};

// One expected row of the table. Rows with the same number form a chain and need not be
// neighbours: number 9 has four rows, the newest of them after the row for 18.
struct GuidCase
{
    // Braced text, written out apart from the IID constants so that a changed constant shows up as
    // a difference.
    const char *guid;
    int intf; // 1-based number of the interface
};

// The host's table order, oldest GUID of a chain first.
const GuidCase HostGuids[] = {
    {"{24A1E657-FD50-49AB-AA90-531716C12ADE}", 1},  {"{8A4CDBBA-6459-49B3-B41E-EB073DA03F97}", 2},
    {"{435D2D2F-C176-4A11-A756-5DEDC551D045}", 3},  {"{092DE4C4-AC81-47D7-B182-83B702B7CA7F}", 4},
    {"{5FDA50AB-4F7B-4769-975B-D3507B3125EA}", 5},  {"{697D7A90-D2A3-41FB-90F5-C83981FDA887}", 6},
    {"{AB996A9C-EA18-490F-A9C7-01D6F23E0DAD}", 7},  {"{0136C18E-7593-4774-9CB5-D74707CC82F2}", 8},
    {"{39117D15-6E23-49C4-9196-EAE3C57A28F3}", 9},  {"{4C78C298-2B77-46D4-8D8A-0BCBA0828BED}", 9},
    {"{384E2506-69C6-4B41-A044-202F2EBD5FFC}", 9},  {"{D1280DAF-92D9-4E3B-9E05-7B9819B0C2D7}", 10},
    {"{453B3CC9-EC14-4444-98AA-89DA0E89AE70}", 11}, {"{C2544E40-B507-4C68-A0E3-D081E879A503}", 12},
    {"{FD4C3BE1-8C21-49E4-A5AE-775935EB408C}", 13}, {"{D0E18F0B-967B-4A18-8FF7-1BAC91B843FC}", 13},
    {"{A137768C-2C1C-4F21-99B5-1C07E1C34B48}", 14}, {"{8C850C1A-5330-4440-A33C-8A0714F0487D}", 15},
    {"{25B7B28A-3622-4F08-B4D2-30B807332791}", 16}, {"{8823288D-6D9D-48F9-90DB-0A96A5D12489}", 17},
    {"{4E6DDCE4-CFA0-474B-82BE-626323980538}", 17}, {"{9509816D-F083-4893-AB9B-BABABCF24FB2}", 18},
    {"{646C54A5-EF1D-47BE-AA91-CDBA3BCED387}", 9},  {"{29AE77F5-98ED-4F16-AEBC-F771B5080965}", 19},
    {"{0692D868-03D2-439D-B34B-B871D0DDDA58}", 20}, {"{65A593C9-CF6D-44FD-9728-08B205081C72}", 21},
    {"{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}", 7},  {"{B238196D-102D-40FE-B143-49ED4D7F0683}", 22},
    {"{C4FFCFAE-9932-46BD-A22C-EEF45C979B7C}", 22}, {"{D284EAC9-815F-4C26-AFDE-8C7838211DC0}", 22},
    {"{175B1422-D20D-48E0-BF2B-4E772BD02F98}", 23}, {"{A2E7D4A4-FD1D-434A-8335-FED8CFEFA461}", 24},
    {"{92FDE073-496D-4B5C-925E-F7DB476EE159}", 25}, {"{B9BBC9DE-B30C-42ED-92CE-9BFC452BDBB6}", 25},
    {"{94E04BF2-FDB9-45FD-8C42-BAE9D0F2889E}", 25}, {"{956CE09E-168D-428E-ABE3-98B673A8547E}", 25},
    {"{562C8CD6-7540-4355-8CCE-1C1089DBF33A}", 25}, {"{457B769E-4C40-4E37-B056-9F4E3889DA9A}", 25},
    {"{F4A3A9BA-ECB3-4665-983C-7657774A6330}", 26}, {"{457AC12F-C01A-475B-B20B-1AC0996C52EE}", 27},
    {"{E1843415-A598-4C95-8F9C-F8F716FE853B}", 28}, {"{FB6080DF-3E4E-4A07-91AB-DC3D401952C7}", 29},
    {"{29A68D8A-6789-4BF0-8322-9521A6F6A5D4}", 30}, {"{80598303-894E-4CC4-9853-E0CCB8394A04}", 30},
    {"{BEF38A90-8563-4AF2-B766-65954B07F5E7}", 30}, {"{8AC612CC-3B97-4FF0-8EF0-FD0C0596E794}", 31},
};

} // namespace

// Checks two things for each expected row: the GUID sits at the same position in the table, and
// asking for it gives the pointer of its interface. All GUIDs of a chain share one pointer, so a
// caller that knows only an older GUID gets the present object and depends on the older slots
// staying in place.
TEST(HostInterfaces, EveryGuidAnsweredWithItsChainsPointerInTableOrder)
{
    FakeHost host;
    const auto ptrs = host.pointers();
    const auto &entries = host.table().entries();
    // Fatal, since the loop runs over the expected rows and would read past the end of a shorter
    // table.
    ASSERT_EQ(entries.size(), std::ssize(HostGuids));
    for (size_t i = 0; i < std::size(HostGuids); ++i) {
        const GuidCase &c = HostGuids[i];
        const QUuid iid = QUuid::fromString(QLatin1String(c.guid));
        // fromString gives the null GUID for malformed text; stopping here keeps a typing error in
        // the list from looking like a missing interface.
        ASSERT_FALSE(iid.isNull()) << c.guid;
        EXPECT_EQ(entries[i].iid, iid) << "table position " << i;
        void *obj = nullptr;
        EXPECT_EQ(host.QueryInterface(iid, &obj), sx::S_OK) << c.guid;
        // intf counts from 1 and the array from 0: the row of 646C54A5 has 9 and must give
        // ptrs[8], as the three older rows of its chain do.
        EXPECT_EQ(obj, ptrs[c.intf - 1]) << c.guid;
    }
}

TEST(HostInterfaces, NewestGuidIsWhatQueryInterfaceAsksFor)
{
    FakeHost host;
    // FakeHost contains an IInterface in each of its bases, so its address alone does not convert
    // to one; going through TSXControl settles which is meant.
    TSXControl *asPackagesSeeIt = &host;
    EXPECT_EQ(queryInterface<ISXPasspSel>(asPackagesSeeIt), static_cast<ISXPasspSel *>(&host));
    // IID has to be the last GUID of its chain in HostGuids. The table would answer an older one
    // just as well, so the query above cannot notice a stale constant.
    EXPECT_EQ(ISXPasspSel::IID,
              QUuid::fromString(QLatin1String("{457B769E-4C40-4E37-B056-9F4E3889DA9A}")));
    EXPECT_EQ(ISXHistoryDB::IID,
              QUuid::fromString(QLatin1String("{646C54A5-EF1D-47BE-AA91-CDBA3BCED387}")));
    EXPECT_EQ(ISXGardex::IID,
              QUuid::fromString(QLatin1String("{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}")));
}

// Slot 0 of any service reaches the whole table.
TEST(HostInterfaces, AnyServiceReachesAnyOther)
{
    FakeHost host;
    // Held as a bare IInterface, so the next query can only go through slot 0 of this service and
    // not through TSXControl directly.
    IInterface *colours = queryInterface<ISXColorDialog>(static_cast<TSXControl *>(&host));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(queryInterface<ISXMnemoDialog>(colours), static_cast<ISXMnemoDialog *>(&host));
    // The -1 is the default from IInterface, which keeps no count.
    EXPECT_EQ(colours->_AddRef(), -1);
    EXPECT_EQ(colours->_Release(), -1);
}

TEST(HostInterfaces, UnknownGuidRefused)
{
    FakeHost host;
    // The third GUID is a real one, but it names an interface that controls answer, the second in
    // MOInterfaceQueryOrder; the host must refuse it like the null and the random one.
    const QUuid unknown[] = {QUuid(), QUuid::createUuid(),
                             sx::Guid("{A984E67A-8EB7-4642-9FD5-CB227C6E3643}")};
    for (const QUuid &iid : unknown) {
        // Starts non-null, so the check below proves that a refusal clears it.
        void *obj = &host;
        EXPECT_NE(host.QueryInterface(iid, &obj), sx::S_OK);
        EXPECT_EQ(obj, nullptr);
    }
    // The host knows this GUID but has nowhere to put the answer, so it must return an error and
    // not write through the null pointer.
    EXPECT_NE(host.QueryInterface(ISXAdjustMode::IID, nullptr), sx::S_OK);
}
