// The host's interface table: all 46 GUIDs answered, one pointer per chain,
// in the host's table order, and nothing for an unknown GUID.

#include "sxcontrol.h"
#include "sxhostintf.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every method answers a default; only the table matters here.
class FakeHost : public TSXControl,
                 public ISXAdjustMode,
                 public ISXTrends,
                 public ISXStations,
                 public ISXPasspPolling,
                 public ISXPrint,
                 public ISXFloatForm,
                 public ISXGardex,
                 public ISXSamples,
                 public ISXHistoryDB,
                 public ISXWriteP,
                 public ISXApplication,
                 public ISXWritePas,
                 public ISXPlayback,
                 public ISXReboot,
                 public ISXAlarmsSubscription,
                 public ISXAlarms,
                 public ISXErrorStrings,
                 public ISXMnemoObjectInformation,
                 public ISXExtensionsSettings,
                 public ISXTransparency,
                 public ISXMnemoLoadErrors,
                 public ISXEvents,
                 public ISXDockSites,
                 public ISXPasspWrite,
                 public ISXPasspSel,
                 public ISXProjectInfo,
                 public ISXOpenDialog,
                 public ISXFontDialog,
                 public ISXColorDialog,
                 public ISXMnemoDialog,
                 public ISXIBCriticalSection
{
public:
    FakeHost() { sx::AddHostInterfaces(interfaceTable(), this); }

    int QueryInterface(const QUuid &iid, void **obj) override
    {
        return TSXControl::QueryInterface(iid, obj);
    }

    // The interface pointers in declaration order (1..31).
    std::array<void *, 31> pointers()
    {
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
    const TSXInterfaceTable &table() { return interfaceTable(); }

    // ISXAdjustMode
    bool IsAdjustMode() override { return {}; }
    // ISXTrends
    bool CanShowTrend() override { return {}; }
    void ShowTrend(const TPasspHead &, int, int, int) override {}
    void ShowTrends(const TPasspHeadArray &, int, int, int) override {}
    // ISXStations
    int GetLocalStationID() override { return {}; }
    void FillStationList(QStringList &) override {}
    // ISXPasspPolling
    PPassp AddPasspToGroup(const TPasspHead &) override { return {}; }
    bool GetPasspState(const TPassp *, TPassp &) override { return {}; }
    // ISXPrint
    void PrintActiveMnemo() override {}
    // ISXFloatForm
    bool FloatFormHasTaskbarButton() override { return {}; }
    // ISXGardex
    void GardexGetUserName(QString &) override {}
    void GardexGetBaseUserName(QString &) override {}
    bool GardexCheckAction(const QString &, int) override { return {}; }
    void GardexSetupDialog() override {}
    bool GardexRegisterAction(const QString &, const QString &) override { return {}; }
    bool GardexChangeUser() override { return {}; }
    bool GardexIsActionRegistered(const QString &) override { return {}; }
    // ISXSamples
    int AddSampleUTC(const TPasspHead &, TDateTime, double) override { return {}; }
    int DeleteSampleUTC(const TPasspHead &, TDateTime) override { return {}; }
    // ISXHistoryDB
    QString SelectDB() override { return {}; }
    int GetDBInfo(const char *, void *) override { return {}; }
    int SelectDBParams(const char *, void *) override { return {}; }
    int SelectDBParamsEx(const char *, void *, int) override { return {}; }
    int GetDBParamInfo(const char *, int, void *) override { return {}; }
    int GetDBParamsData(const char *, int, const int *, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamsDataUTC(const char *, int, const int *, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamsIntegral(const char *, int, const int *, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamsIntegralUTC(const char *, int, const int *, TDateTime, TDateTime,
                               void *) override
    {
        return {};
    }
    int GetDBParamTimeStat(const char *, int, TDateTime, TDateTime, void *) override { return {}; }
    int GetDBParamTimeStatUTC(const char *, int, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamDerangeStat(const char *, int, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamDerangeStatUTC(const char *, int, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    TDateTime LocalTimeToUTC(TDateTime) override { return {}; }
    TDateTime UTCToLocalTime(TDateTime) override { return {}; }
    int GetDBParamByPassp(const TPasspHead &, TSXDBParam &) override { return {}; }
    int GetDBParamsOneSample(const char *, int, const int *, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamsOneSampleUTC(const char *, int, const int *, TDateTime, void *) override
    {
        return {};
    }
    int GetDBParamsOneSampleExUTC(const char *, int, const int *, TDateTime, int, int, int,
                                  TSXSampleCallback, void *) override
    {
        return {};
    }
    int GetDBParamsLimitedData(const char *, int, const int *, TDateTime, TDateTime, int,
                               void *) override
    {
        return {};
    }
    int GetDBParamsLimitedDataUTC(const char *, int, const int *, TDateTime, TDateTime, int,
                                  void *) override
    {
        return {};
    }
    int GetDBParamByPasspEx(const TPasspHead &, TSXDBParam &) override { return {}; }
    // ISXWriteP
    bool WriteP(PPassp, QString &, bool, bool) override { return {}; }
    bool WritePWOPM(PPassp, QString &, bool, bool) override { return {}; }
    bool WritePFromThread(PPassp, int) override { return {}; }
    // ISXApplication
    QCoreApplication *GetApplication() override { return {}; }
    // ISXWritePas
    bool WritePas(PPassp, QString &, bool) override { return {}; }
    bool WritePasWOPM(PPassp, QString &, bool) override { return {}; }
    bool WritePasFromThread(PPassp) override { return {}; }
    // ISXPlayback
    bool IsPlaybackMode() override { return {}; }
    TDateTime GetPlaybackDateTime() override { return {}; }
    void StartPlaybackMode() override {}
    void StopPlaybackMode() override {}
    void SetPlaybackDateTime(TDateTime) override {}
    // ISXReboot
    void RebootWindows() override {}
    // ISXAlarmsSubscription
    int AlarmsSubscribe(int, int, int, int) override { return {}; }
    int AlarmsAckAlarm(int, const TSXAlarmRecord *) override { return {}; }
    int AlarmsUnsubscribe(int, int) override { return {}; }
    // ISXAlarms
    bool GetAlarm(const TPasspHead &, TAlarmState &) override { return {}; }
    int SwitchAlarmCheckBack(const TPasspHead &) override { return {}; }
    int CheckBackAlarm(const TPasspHead &, int) override { return {}; }
    bool IsMnemoAlarming(const QUuid &) override { return {}; }
    // ISXErrorStrings
    void GetPasspErrorString(const TPassp *, QString &) override {}
    void GetShortErrorString(std::uint8_t, QString &) override {}
    void GetLongErrorString(std::uint8_t, QString &) override {}
    // ISXMnemoObjectInformation
    void GetMnemoObjectGUID(QWidget *, QUuid &) override {}
    // ISXExtensionsSettings
    void GetSettingsXMLNodeIntf(const QString &, QDomElement &) override {}
    // ISXTransparency
    bool GetCurrentAlphaBlend() override { return {}; }
    std::uint8_t GetCurrentAlphaBlendValue() override { return {}; }
    // ISXMnemoLoadErrors
    bool IsMnemoLoading(QWidget *) override { return {}; }
    bool AddMnemoLoadError(QWidget *, const QString &) override { return {}; }
    // ISXEvents
    int AddEventToDisControlGroup(const QString &) override { return {}; }
    int AddEventToAnalogControlGroup(const QString &) override { return {}; }
    int OpenUserEventsGroup(const QString &, const QString &) override { return {}; }
    int AddToUserEventsGroup(int, const QString &) override { return {}; }
    bool ClearUserEventsGroup(int) override { return {}; }
    bool SelectEventsGroup(int) override { return {}; }
    int AddEvent(int, const QString &, const QString &, int, int) override { return {}; }
    int AddAlarm(int, const QString &, const QString &, QUuid &, int, int) override { return {}; }
    int AckAlarm(const QUuid &, const QString &, int, int) override { return {}; }
    int AddEventToDisControlGroupUsr(const QString &, const QString &) override { return {}; }
    int AddEventToAnalogControlGroupUsr(const QString &, const QString &) override { return {}; }
    // ISXDockSites
    QWidget *GetBottomDockSite() override { return {}; }
    QWidget *GetTopDockSite() override { return {}; }
    // ISXPasspWrite
    bool WritePassport(PPassp, QString &) override { return {}; }
    bool WritePasspWOPM(PPassp, QString &) override { return {}; }
    bool WritePassportFromThread(PPassp) override { return {}; }
    // ISXPasspSel
    TPasspHeadPtrList *SelectPassp(std::uint8_t, const TPasspHead *, bool, int) override
    {
        return {};
    }
    bool GetPasspInfo(const TPasspHead &, TPasspInfo *) override { return {}; }
    std::uint8_t GetPasspValueType(const TPasspHead &) override { return {}; }
    void ShowPasspInfo(const TPasspHead *, int, int) override {}
    void ClosePasspInfo() override {}
    QString SelectPassportsGroup() override { return {}; }
    TPasspHeadPtrList *GetPassportsInGroup(const QString &) override { return {}; }
    int SelectFlowlet() override { return {}; }
    QString GetFlowletName(int) override { return {}; }
    int SelectFlowletTU() override { return {}; }
    QString GetFlowletTUName(int) override { return {}; }
    int GetPasspByFullPath(const QString &, TPasspHead &) override { return {}; }
    QString GetStringIdByFullPath(const QString &) override { return {}; }
    QString GetFullPathByStringId(const QString &) override { return {}; }
    int SelectTU() override { return {}; }
    int ChangeBrowsePos(int) override { return {}; }
    int EnumGroup(int) override { return {}; }
    int EnumPassp(int, int) override { return {}; }
    QString GetCurrentPoint() override { return {}; }
    int SetBrowsePos(const QString &) override { return {}; }
    QString GetStationName(int) override { return {}; }
    QString GetGroupName(int) override { return {}; }
    void *GetImageList() override { return {}; }
    TPasspHeadPtrList *SelectPassports(std::uint8_t, const TPasspHead *, bool, int) override
    {
        return {};
    }
    // ISXProjectInfo
    void GetProjectFileName(QString &) override {}
    void GetProjectName(QString &) override {}
    void GetProjectFolder(QString &) override {}
    TColor GetAlarmColor(std::uint8_t) override { return {}; }
    // ISXOpenDialog
    bool SelectFile(QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    bool SelectImage(QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    // ISXFontDialog
    bool SelectFont(QFont &) override { return {}; }
    bool SelectFontNoEffects(QFont &) override { return {}; }
    // ISXColorDialog
    bool SelectColor(TColor &) override { return {}; }
    // ISXMnemoDialog
    bool SelectMnemo(QUuid &) override { return {}; }
    void GetMnemoName(const QUuid &, QString &) override {}
    void GetMnemoComments(const QUuid &, QString &) override {}
    bool MnemoExists(const QUuid &) override { return {}; }
    void ParentMnemoID(QWidget *, QUuid &) override {}
    void GoToMnemo(const QUuid &) override {}
    void GetPrevMnemo(const QUuid &, QUuid &) override {}
    void GetNextMnemo(const QUuid &, QUuid &) override {}
    void GetCurrentMnemoID(QUuid &) override {}
    TParamAddrList *GetMnParamAddrList(const QUuid &) override { return {}; }
    bool IsPopUpMnemo(const QUuid &) override { return {}; }
    void ClosePopUpMnemo(const QUuid &) override {}
    void CloseAllPopUpMnemosExcept(const QUuid &) override {}
    void GetFullMnemoName(const QUuid &, QString &) override {}
    bool IsMnemoVisible(const QUuid &) override { return {}; }
    // ISXIBCriticalSection
    void *GetIBCriticalSecton() override { return {}; }
};

struct GuidCase
{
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

TEST(HostInterfaces, EveryGuidAnsweredWithItsChainsPointerInTableOrder)
{
    FakeHost host;
    const auto ptrs = host.pointers();
    const auto &entries = host.table().entries();
    ASSERT_EQ(entries.size(), std::ssize(HostGuids));
    for (size_t i = 0; i < std::size(HostGuids); ++i) {
        const GuidCase &c = HostGuids[i];
        const QUuid iid = QUuid::fromString(QLatin1String(c.guid));
        ASSERT_FALSE(iid.isNull()) << c.guid;
        EXPECT_EQ(entries[i].iid, iid) << "table position " << i;
        void *obj = nullptr;
        EXPECT_EQ(host.QueryInterface(iid, &obj), sx::S_OK) << c.guid;
        EXPECT_EQ(obj, ptrs[c.intf - 1]) << c.guid;
    }
}

TEST(HostInterfaces, NewestGuidIsWhatQueryInterfaceAsksFor)
{
    FakeHost host;
    TSXControl *asPackagesSeeIt = &host;
    EXPECT_EQ(queryInterface<ISXPasspSel>(asPackagesSeeIt), static_cast<ISXPasspSel *>(&host));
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
    IInterface *colours = queryInterface<ISXColorDialog>(static_cast<TSXControl *>(&host));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(queryInterface<ISXMnemoDialog>(colours), static_cast<ISXMnemoDialog *>(&host));
    EXPECT_EQ(colours->_AddRef(), -1);
    EXPECT_EQ(colours->_Release(), -1);
}

TEST(HostInterfaces, UnknownGuidRefused)
{
    FakeHost host;
    const QUuid unknown[] = {QUuid(), QUuid::createUuid(),
                             sx::Guid("{A984E67A-8EB7-4642-9FD5-CB227C6E3643}")};
    for (const QUuid &iid : unknown) {
        void *obj = &host;
        EXPECT_NE(host.QueryInterface(iid, &obj), sx::S_OK);
        EXPECT_EQ(obj, nullptr);
    }
    EXPECT_NE(host.QueryInterface(ISXAdjustMode::IID, nullptr), sx::S_OK);
}
