#pragma once

// The 31 service interfaces of the host object, in the order of the host's
// interface table. A grown interface lists every GUID of its chain in IIDs,
// oldest first; a client that asked for an older GUID gets the same table and
// uses only the methods its version declared (marked "since" below). IID is
// the newest GUID, the one queryInterface<T> asks for.
//
// Types: strings are QString; a TStrings is a QStringList; a TGUID is a QUuid;
// a control is a QWidget; a colour is the Windows colour integer (TColor); the
// node interface of the view-settings document is a QDomElement. Where the
// callers outside this system fix a parameter list that the program never
// uses, the list below is a plain one and says so.

#include "passprecords.h"
#include "sxclasses.h"
#include "sxcontrol.h"
#include "sxdatetime.h"
#include "sxintf.h"

#include <QDomElement>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>

class QCoreApplication;
class QWidget;

// Windows colour integer, red in the low byte (sx::ColorFromWin / ColorToWin).
using TColor = quint32;

// Answer of every history-database and samples slot: no history database.
constexpr int SXNoHistoryDB = -29;

// The alarm record handed to the alarm-client library's acknowledge.
struct TSXAlarmRecord
{
    int Code = 0;
    QString Text1;
    QString Text2;
};

// A history source and parameter number of a passport (GetDBParamByPasspEx).
struct TSXDBParam
{
    const char *Source = nullptr;
    int ID = 0;
};

// Called once per sample by GetDBParamsOneSampleExUTC; false stops the read.
using TSXSampleCallback = bool (*)(void *UserData, const void *Sample);

#define SX_GUIDS(...)                                                                              \
    static constexpr auto IIDs = std::array{__VA_ARGS__};                                          \
    static constexpr QUuid IID = IIDs.back();

#define SX_INTF_END(Name)                                                                          \
protected:                                                                                         \
    ~Name() = default;

// 1
class ISXAdjustMode : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{24A1E657-FD50-49AB-AA90-531716C12ADE}"))
    virtual bool IsAdjustMode() = 0;
    SX_INTF_END(ISXAdjustMode)
};

// 2; A, B and C are passed through to the trend viewer unchanged.
class ISXTrends : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{8A4CDBBA-6459-49B3-B41E-EB073DA03F97}"))
    virtual bool CanShowTrend() = 0;
    virtual void ShowTrend(const TPasspHead &Head, int A, int B, int C) = 0;
    virtual void ShowTrends(const TPasspHeadArray &Heads, int A, int B, int C) = 0;
    SX_INTF_END(ISXTrends)
};

// 3
class ISXStations : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{435D2D2F-C176-4A11-A756-5DEDC551D045}"))
    virtual int GetLocalStationID() = 0;
    virtual void FillStationList(QStringList &List) = 0;
    SX_INTF_END(ISXStations)
};

// 4: the host polling group of extension packages.
class ISXPasspPolling : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{092DE4C4-AC81-47D7-B182-83B702B7CA7F}"))
    virtual PPassp AddPasspToGroup(const TPasspHead &Head) = 0;
    virtual bool GetPasspState(const TPassp *P, TPassp &Passp) = 0;
    SX_INTF_END(ISXPasspPolling)
};

// 5
class ISXPrint : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{5FDA50AB-4F7B-4769-975B-D3507B3125EA}"))
    virtual void PrintActiveMnemo() = 0;
    SX_INTF_END(ISXPrint)
};

// 6
class ISXFloatForm : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{697D7A90-D2A3-41FB-90F5-C83981FDA887}"))
    virtual bool FloatFormHasTaskbarButton() = 0;
    SX_INTF_END(ISXFloatForm)
};

// 7: user rights. RegisterAction, ChangeUser and IsActionRegistered take no
// arguments that the program uses.
class ISXGardex : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{AB996A9C-EA18-490F-A9C7-01D6F23E0DAD}"),
             sx::Guid("{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}"))
    virtual void GardexGetUserName(QString &Name) = 0;
    virtual void GardexGetBaseUserName(QString &Name) = 0;
    virtual bool GardexCheckAction(const QString &Action, int Mode) = 0;
    virtual void GardexSetupDialog() = 0;
    virtual bool GardexRegisterAction(const QString &Action, const QString &Description) = 0;
    virtual bool GardexChangeUser() = 0;
    // since {43A2C1CE-...}
    virtual bool GardexIsActionRegistered(const QString &Action) = 0;
    SX_INTF_END(ISXGardex)
};

// 8: samples of the history database (none here: every slot answers SXNoHistoryDB).
class ISXSamples : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{0136C18E-7593-4774-9CB5-D74707CC82F2}"))
    virtual int AddSampleUTC(const TPasspHead &Head, TDateTime TimeUTC, double Value) = 0;
    virtual int DeleteSampleUTC(const TPasspHead &Head, TDateTime TimeUTC) = 0;
    SX_INTF_END(ISXSamples)
};

// 9: the history database. The program has none; the parameter lists of the
// slots nobody here calls are plain ones (a source name, parameter numbers, a
// time range and an out buffer).
class ISXHistoryDB : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{39117D15-6E23-49C4-9196-EAE3C57A28F3}"),
             sx::Guid("{4C78C298-2B77-46D4-8D8A-0BCBA0828BED}"),
             sx::Guid("{384E2506-69C6-4B41-A044-202F2EBD5FFC}"),
             sx::Guid("{646C54A5-EF1D-47BE-AA91-CDBA3BCED387}"))
    virtual QString SelectDB() = 0;
    virtual int GetDBInfo(const char *Source, void *Info) = 0;
    virtual int SelectDBParams(const char *Source, void *Params) = 0;
    virtual int SelectDBParamsEx(const char *Source, void *Params, int Flags) = 0;
    virtual int GetDBParamInfo(const char *Source, int ID, void *Info) = 0;
    virtual int GetDBParamsData(const char *Source, int Count, const int *IDs, TDateTime From,
                                TDateTime To, void *Data) = 0;
    virtual int GetDBParamsDataUTC(const char *Source, int Count, const int *IDs, TDateTime From,
                                   TDateTime To, void *Data) = 0;
    virtual int GetDBParamsIntegral(const char *Source, int Count, const int *IDs, TDateTime From,
                                    TDateTime To, void *Data) = 0;
    virtual int GetDBParamsIntegralUTC(const char *Source, int Count, const int *IDs,
                                       TDateTime From, TDateTime To, void *Data) = 0;
    virtual int GetDBParamTimeStat(const char *Source, int ID, TDateTime From, TDateTime To,
                                   void *Stat) = 0;
    virtual int GetDBParamTimeStatUTC(const char *Source, int ID, TDateTime From, TDateTime To,
                                      void *Stat) = 0;
    virtual int GetDBParamDerangeStat(const char *Source, int ID, TDateTime From, TDateTime To,
                                      void *Stat) = 0;
    virtual int GetDBParamDerangeStatUTC(const char *Source, int ID, TDateTime From, TDateTime To,
                                         void *Stat) = 0;
    virtual TDateTime LocalTimeToUTC(TDateTime Local) = 0;
    virtual TDateTime UTCToLocalTime(TDateTime UTC) = 0;
    virtual int GetDBParamByPassp(const TPasspHead &Head, TSXDBParam &Param) = 0;
    virtual int GetDBParamsOneSample(const char *Source, int Count, const int *IDs, TDateTime Time,
                                     void *Data) = 0;
    virtual int GetDBParamsOneSampleUTC(const char *Source, int Count, const int *IDs,
                                        TDateTime TimeUTC, void *Data) = 0;
    // since {4C78C298-...}: reads one sample per parameter at TimeUTC (the
    // playback worker passes Mode 1, A 0, B 0), calling Callback once per
    // sample; negative on failure.
    virtual int GetDBParamsOneSampleExUTC(const char *Source, int Count, const int *IDs,
                                          TDateTime TimeUTC, int Mode, int A, int B,
                                          TSXSampleCallback Callback, void *UserData) = 0;
    // since {384E2506-...}
    virtual int GetDBParamsLimitedData(const char *Source, int Count, const int *IDs,
                                       TDateTime From, TDateTime To, int Limit, void *Data) = 0;
    virtual int GetDBParamsLimitedDataUTC(const char *Source, int Count, const int *IDs,
                                          TDateTime From, TDateTime To, int Limit, void *Data) = 0;
    // since {646C54A5-...}: 0 when the passport is kept in a history source.
    virtual int GetDBParamByPasspEx(const TPasspHead &Head, TSXDBParam &Param) = 0;
    SX_INTF_END(ISXHistoryDB)
};

// 10: passport write; Mode: rights asked with mode 0 (true) or -1; Skip: no rights check.
class ISXWriteP : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{D1280DAF-92D9-4E3B-9E05-7B9819B0C2D7}"))
    virtual bool WriteP(PPassp Passp, QString &ErrText, bool Mode, bool Skip) = 0;
    virtual bool WritePWOPM(PPassp Passp, QString &ErrText, bool Mode, bool Skip) = 0;
    virtual bool WritePFromThread(PPassp Passp, int X) = 0;
    SX_INTF_END(ISXWriteP)
};

// 11
class ISXApplication : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{453B3CC9-EC14-4444-98AA-89DA0E89AE70}"))
    virtual QCoreApplication *GetApplication() = 0;
    SX_INTF_END(ISXApplication)
};

// 12
class ISXWritePas : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{C2544E40-B507-4C68-A0E3-D081E879A503}"))
    virtual bool WritePas(PPassp Passp, QString &ErrText, bool Mode) = 0;
    virtual bool WritePasWOPM(PPassp Passp, QString &ErrText, bool Mode) = 0;
    virtual bool WritePasFromThread(PPassp Passp) = 0;
    SX_INTF_END(ISXWritePas)
};

// 13
class ISXPlayback : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{FD4C3BE1-8C21-49E4-A5AE-775935EB408C}"),
             sx::Guid("{D0E18F0B-967B-4A18-8FF7-1BAC91B843FC}"))
    virtual bool IsPlaybackMode() = 0;
    virtual TDateTime GetPlaybackDateTime() = 0;
    // since {D0E18F0B-...}
    virtual void StartPlaybackMode() = 0;
    virtual void StopPlaybackMode() = 0;
    virtual void SetPlaybackDateTime(TDateTime DateTime) = 0;
    SX_INTF_END(ISXPlayback)
};

// 14
class ISXReboot : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{A137768C-2C1C-4F21-99B5-1C07E1C34B48}"))
    virtual void RebootWindows() = 0;
    SX_INTF_END(ISXReboot)
};

// 15: the alarm-client library; the arguments are passed through unchanged; -1
// when the library is not loaded.
class ISXAlarmsSubscription : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{8C850C1A-5330-4440-A33C-8A0714F0487D}"))
    virtual int AlarmsSubscribe(int A, int B, int C, int D) = 0;
    virtual int AlarmsAckAlarm(int A, const TSXAlarmRecord *Alarm) = 0;
    virtual int AlarmsUnsubscribe(int A, int B) = 0;
    SX_INTF_END(ISXAlarmsSubscription)
};

// 16
class ISXAlarms : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{25B7B28A-3622-4F08-B4D2-30B807332791}"))
    virtual bool GetAlarm(const TPasspHead &Head, TAlarmState &State) = 0;
    virtual int SwitchAlarmCheckBack(const TPasspHead &Head) = 0;
    virtual int CheckBackAlarm(const TPasspHead &Head, int Value) = 0;
    virtual bool IsMnemoAlarming(const QUuid &ID) = 0;
    SX_INTF_END(ISXAlarms)
};

// 17
class ISXErrorStrings : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{8823288D-6D9D-48F9-90DB-0A96A5D12489}"),
             sx::Guid("{4E6DDCE4-CFA0-474B-82BE-626323980538}"))
    virtual void GetPasspErrorString(const TPassp *P, QString &Text) = 0;
    // since {4E6DDCE4-...}
    virtual void GetShortErrorString(std::uint8_t State, QString &Text) = 0;
    virtual void GetLongErrorString(std::uint8_t State, QString &Text) = 0;
    SX_INTF_END(ISXErrorStrings)
};

// 18
class ISXMnemoObjectInformation : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{9509816D-F083-4893-AB9B-BABABCF24FB2}"))
    virtual void GetMnemoObjectGUID(QWidget *Control, QUuid &ID) = 0;
    SX_INTF_END(ISXMnemoObjectInformation)
};

// 19: Node is set to the child element Name of the view settings, or to a null
// element when that fails.
class ISXExtensionsSettings : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{29AE77F5-98ED-4F16-AEBC-F771B5080965}"))
    virtual void GetSettingsXMLNodeIntf(const QString &Name, QDomElement &Node) = 0;
    SX_INTF_END(ISXExtensionsSettings)
};

// 20
class ISXTransparency : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{0692D868-03D2-439D-B34B-B871D0DDDA58}"))
    virtual bool GetCurrentAlphaBlend() = 0;
    virtual std::uint8_t GetCurrentAlphaBlendValue() = 0;
    SX_INTF_END(ISXTransparency)
};

// 21
class ISXMnemoLoadErrors : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{65A593C9-CF6D-44FD-9728-08B205081C72}"))
    virtual bool IsMnemoLoading(QWidget *Control) = 0;
    virtual bool AddMnemoLoadError(QWidget *Control, const QString &Text) = 0;
    SX_INTF_END(ISXMnemoLoadErrors)
};

// 22: the event journal. A and B are passed through unchanged.
class ISXEvents : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{B238196D-102D-40FE-B143-49ED4D7F0683}"),
             sx::Guid("{C4FFCFAE-9932-46BD-A22C-EEF45C979B7C}"),
             sx::Guid("{D284EAC9-815F-4C26-AFDE-8C7838211DC0}"))
    virtual int AddEventToDisControlGroup(const QString &Text) = 0;
    virtual int AddEventToAnalogControlGroup(const QString &Text) = 0;
    // The group handle.
    virtual int OpenUserEventsGroup(const QString &Name, const QString &Description) = 0;
    virtual int AddToUserEventsGroup(int Group, const QString &Text) = 0;
    virtual bool ClearUserEventsGroup(int Group) = 0;
    // since {C4FFCFAE-...}
    virtual bool SelectEventsGroup(int Group) = 0;
    // since {D284EAC9-...}
    virtual int AddEvent(int Group, const QString &Text, const QString &User, int A, int B) = 0;
    // Records an alarm; ID receives its identifier (GUID_NULL here).
    virtual int AddAlarm(int Group, const QString &Text, const QString &User, QUuid &ID, int A,
                         int B) = 0;
    virtual int AckAlarm(const QUuid &ID, const QString &Text, int A, int B) = 0;
    virtual int AddEventToDisControlGroupUsr(const QString &Text, const QString &User) = 0;
    virtual int AddEventToAnalogControlGroupUsr(const QString &Text, const QString &User) = 0;
    SX_INTF_END(ISXEvents)
};

// One of the main window's dock sites, where extension packages dock their
// windows. Not queried by GUID: handed out by ISXDockSites only.
class ISXDockSite
{
public:
    virtual ~ISXDockSite() = default;
    // Takes Window in as a page captioned with its window title; false when
    // the site refuses it (one of the main window's tool bars, or already here).
    virtual bool DockWindow(QWidget *Window) = 0;
    // Gives Window back as a window of its own; false while the site is
    // locked or when Window is not docked here.
    virtual bool UndockWindow(QWidget *Window) = 0;
    // The widget the site is drawn in.
    virtual QWidget *SiteWidget() = 0;
};

// 23
class ISXDockSites : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{175B1422-D20D-48E0-BF2B-4E772BD02F98}"))
    // nullptr while the main window has no such site.
    virtual ISXDockSite *GetBottomDockSite() = 0;
    virtual ISXDockSite *GetTopDockSite() = 0;
    SX_INTF_END(ISXDockSites)
};

// 24
class ISXPasspWrite : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{A2E7D4A4-FD1D-434A-8335-FED8CFEFA461}"))
    virtual bool WritePassport(PPassp Passp, QString &ErrText) = 0;
    virtual bool WritePasspWOPM(PPassp Passp, QString &ErrText) = 0;
    virtual bool WritePassportFromThread(PPassp Passp) = 0;
    SX_INTF_END(ISXPasspWrite)
};

// 25: passport selection and information. The browse and flowlet slots answer
// constants; their parameter lists are plain ones.
class ISXPasspSel : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{92FDE073-496D-4B5C-925E-F7DB476EE159}"),
             sx::Guid("{B9BBC9DE-B30C-42ED-92CE-9BFC452BDBB6}"),
             sx::Guid("{94E04BF2-FDB9-45FD-8C42-BAE9D0F2889E}"),
             sx::Guid("{956CE09E-168D-428E-ABE3-98B673A8547E}"),
             sx::Guid("{562C8CD6-7540-4355-8CCE-1C1089DBF33A}"),
             sx::Guid("{457B769E-4C40-4E37-B056-9F4E3889DA9A}"))
    // The host's result list, valid until the next selection; empty when cancelled.
    virtual TPasspHeadPtrList *SelectPassp(std::uint8_t ValueType, const TPasspHead *Current,
                                           bool MultiSelect, int Reserved) = 0;
    // False when Info is nullptr or the passport's group is unknown.
    virtual bool GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info) = 0;
    virtual std::uint8_t GetPasspValueType(const TPasspHead &Head) = 0;
    virtual void ShowPasspInfo(const TPasspHead *Head, int X, int Y) = 0;
    virtual void ClosePasspInfo() = 0;
    // since {B9BBC9DE-...}
    virtual QString SelectPassportsGroup() = 0;
    virtual TPasspHeadPtrList *GetPassportsInGroup(const QString &Group) = 0;
    // since {94E04BF2-...}
    virtual int SelectFlowlet() = 0;
    virtual QString GetFlowletName(int Flowlet) = 0;
    virtual int SelectFlowletTU() = 0;
    virtual QString GetFlowletTUName(int Flowlet) = 0;
    virtual int GetPasspByFullPath(const QString &Path, TPasspHead &Head) = 0;
    // since {956CE09E-...}
    virtual QString GetStringIdByFullPath(const QString &Path) = 0;
    virtual QString GetFullPathByStringId(const QString &StringId) = 0;
    virtual int SelectTU() = 0;
    // since {562C8CD6-...}
    virtual int ChangeBrowsePos(int Pos) = 0;
    virtual int EnumGroup(int Index) = 0;
    virtual int EnumPassp(int Group, int Index) = 0;
    virtual QString GetCurrentPoint() = 0;
    virtual int SetBrowsePos(const QString &Point) = 0;
    virtual QString GetStationName(int Station) = 0;
    virtual QString GetGroupName(int Group) = 0;
    // No image list here: nullptr.
    virtual void *GetImageList() = 0;
    // since {457B769E-...}
    virtual TPasspHeadPtrList *SelectPassports(std::uint8_t ValueType, const TPasspHead *Current,
                                               bool MultiSelect, int Reserved) = 0;
    SX_INTF_END(ISXPasspSel)
};

// 26
class ISXProjectInfo : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{F4A3A9BA-ECB3-4665-983C-7657774A6330}"))
    virtual void GetProjectFileName(QString &Name) = 0;
    virtual void GetProjectName(QString &Name) = 0;
    // Ends with the folder separator.
    virtual void GetProjectFolder(QString &Folder) = 0;
    virtual TColor GetAlarmColor(std::uint8_t Status) = 0;
    SX_INTF_END(ISXProjectInfo)
};

// 27
class ISXOpenDialog : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{457AC12F-C01A-475B-B20B-1AC0996C52EE}"))
    virtual bool SelectFile(QString &FileName, const QString &Filter, const QString &Title,
                            const QString &InitialDir) = 0;
    virtual bool SelectImage(QString &FileName, const QString &Filter, const QString &Title,
                             const QString &InitialDir) = 0;
    SX_INTF_END(ISXOpenDialog)
};

// 28: Font starts the dialog and takes the choice on OK.
class ISXFontDialog : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{E1843415-A598-4C95-8F9C-F8F716FE853B}"))
    virtual bool SelectFont(QFont &Font) = 0;
    virtual bool SelectFontNoEffects(QFont &Font) = 0;
    SX_INTF_END(ISXFontDialog)
};

// 29
class ISXColorDialog : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{FB6080DF-3E4E-4A07-91AB-DC3D401952C7}"))
    virtual bool SelectColor(TColor &Color) = 0;
    SX_INTF_END(ISXColorDialog)
};

// 30
class ISXMnemoDialog : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{29A68D8A-6789-4BF0-8322-9521A6F6A5D4}"),
             sx::Guid("{80598303-894E-4CC4-9853-E0CCB8394A04}"),
             sx::Guid("{BEF38A90-8563-4AF2-B766-65954B07F5E7}"))
    virtual bool SelectMnemo(QUuid &ID) = 0;
    virtual void GetMnemoName(const QUuid &ID, QString &Name) = 0;
    virtual void GetMnemoComments(const QUuid &ID, QString &Text) = 0;
    virtual bool MnemoExists(const QUuid &ID) = 0;
    virtual void ParentMnemoID(QWidget *Control, QUuid &ID) = 0;
    virtual void GoToMnemo(const QUuid &ID) = 0;
    virtual void GetPrevMnemo(const QUuid &ID, QUuid &PrevID) = 0;
    virtual void GetNextMnemo(const QUuid &ID, QUuid &NextID) = 0;
    virtual void GetCurrentMnemoID(QUuid &ID) = 0;
    // Owned by the mnemo; nullptr when there is no such mnemo.
    virtual TParamAddrList *GetMnParamAddrList(const QUuid &ID) = 0;
    virtual bool IsPopUpMnemo(const QUuid &ID) = 0;
    virtual void ClosePopUpMnemo(const QUuid &ID) = 0;
    virtual void CloseAllPopUpMnemosExcept(const QUuid &ID) = 0;
    // since {80598303-...}
    virtual void GetFullMnemoName(const QUuid &ID, QString &Name) = 0;
    // since {BEF38A90-...}
    virtual bool IsMnemoVisible(const QUuid &ID) = 0;
    SX_INTF_END(ISXMnemoDialog)
};

// 31: the address of the program's process-wide critical section.
class ISXIBCriticalSection : public IInterface
{
public:
    SX_GUIDS(sx::Guid("{8AC612CC-3B97-4FF0-8EF0-FD0C0596E794}"))
    virtual void *GetIBCriticalSecton() = 0;
    SX_INTF_END(ISXIBCriticalSection)
};

#undef SX_GUIDS
#undef SX_INTF_END

namespace sx {

// Fills table with every GUID of the 31 service interfaces of host, in the
// order of the host's interface table (the newest history-database GUID after
// ISXMnemoObjectInformation, the newest rights GUID after ISXMnemoLoadErrors),
// each chain answered by the one interface pointer. Host derives from all 31.
template <class Host> void AddHostInterfaces(TSXInterfaceTable &table, Host *host)
{
    auto *gardex = static_cast<ISXGardex *>(host);
    auto *history = static_cast<ISXHistoryDB *>(host);
    table.addChain<ISXAdjustMode>(host);
    table.addChain<ISXTrends>(host);
    table.addChain<ISXStations>(host);
    table.addChain<ISXPasspPolling>(host);
    table.addChain<ISXPrint>(host);
    table.addChain<ISXFloatForm>(host);
    table.add(ISXGardex::IIDs[0], gardex);
    table.addChain<ISXSamples>(host);
    for (size_t i = 0; i + 1 < ISXHistoryDB::IIDs.size(); ++i)
        table.add(ISXHistoryDB::IIDs[i], history);
    table.addChain<ISXWriteP>(host);
    table.addChain<ISXApplication>(host);
    table.addChain<ISXWritePas>(host);
    table.addChain<ISXPlayback>(host);
    table.addChain<ISXReboot>(host);
    table.addChain<ISXAlarmsSubscription>(host);
    table.addChain<ISXAlarms>(host);
    table.addChain<ISXErrorStrings>(host);
    table.addChain<ISXMnemoObjectInformation>(host);
    table.add(ISXHistoryDB::IID, history);
    table.addChain<ISXExtensionsSettings>(host);
    table.addChain<ISXTransparency>(host);
    table.addChain<ISXMnemoLoadErrors>(host);
    table.add(ISXGardex::IID, gardex);
    table.addChain<ISXEvents>(host);
    table.addChain<ISXDockSites>(host);
    table.addChain<ISXPasspWrite>(host);
    table.addChain<ISXPasspSel>(host);
    table.addChain<ISXProjectInfo>(host);
    table.addChain<ISXOpenDialog>(host);
    table.addChain<ISXFontDialog>(host);
    table.addChain<ISXColorDialog>(host);
    table.addChain<ISXMnemoDialog>(host);
    table.addChain<ISXIBCriticalSection>(host);
}

} // namespace sx
