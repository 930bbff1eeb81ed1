/*
 * Declares the class that answers plug-in calls, and the free functions that create, find and free
 * its program-wide instance. Work comes from two directions: packages call the overridden
 * interface methods, while the program itself calls methods such as SetEnvironment(),
 * ModeChanged() and ProjectClosed() to keep the object in step with the open project. Live
 * passport values stay in m_records, filled by one polling group known by m_pollHandle, and a
 * timer watches m_newData. The environment and the history backend are borrowed pointers with
 * built-in fallbacks, so they must outlive their use here.
 */
#pragma once

// The host-services object: the one object through which plug-in and extension
// packages reach the program. It answers every service GUID of the contract
// with the same object and passes most calls on to the host environment.

#include "historybackend.h"
#include "hostenv.h"
#include "passprecordset.h"
#include "sxhostintf.h"

#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace scopix {

// A forward declaration is enough here because the class is held through a pointer and returned by
// reference; the full type is needed in the source file, where the link is created and destroyed.
class TAlertLink;

// With this many bases, a pointer to one of them generally differs in value from the pointer to
// the object, so conversions must go through the C++ types and not through a void pointer to
// another base. A new service needs its base here as well as its overrides below.
class T_SXControl : public TSXControl,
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
    Q_OBJECT
public:
    // alertLinkPath: the alarm-client library (the program's folder by default).
    explicit T_SXControl(const QString &alertLinkPath = QString(), QObject *owner = nullptr);
    // Must stay defined in the source file: destroying the unique_ptr to TAlertLink needs the
    // complete type, which this header does not have.
    ~T_SXControl() override;

    int QueryInterface(const QUuid &iid, void **obj) override;

    // The environment is not owned; nullptr gives the built-in answers.
    void SetEnvironment(THostEnvironment *env);
    // The reference is good only until that environment is replaced or destroyed, so fetch it anew
    // instead of keeping it.
    THostEnvironment &Env() const { return *m_env; }

    // Called by the mode switch after the mnemos switched.
    void ModeChanged();
    // Called by the options dialog when the polling period changed.
    void PollPeriodChanged();
    // Called when a project closes, after the polling groups were freed: the
    // host group's handle is dropped, the records are freed and playback ends.
    void ProjectClosed();

    // The backend of the two history queries playback uses; nullptr gives
    // the built-in one (no history database). Not owned; set while no
    // playback worker runs.
    void SetHistoryBackend(THistoryBackend *backend);

    // The main window's playback date and time pickers.
    void SetProgramPlaybackDateTime(TDateTime value) { m_playbackDateTime = value; }

    TAlertLink &AlertLink() const { return *m_alertLink; }
    // Is -1 until the first AddPasspToGroup() creates the group, and again after ProjectClosed().
    // A mode change keeps the handle.
    int PollHandle() const { return m_pollHandle; }
    int RecordCount() const { return m_records.Count(); }
    // True between a callback of the polling group and the next timer tick, which clears it.
    bool NewData() const { return m_newData; }
    // One tick of the 10 ms poll timer.
    void PollTimerTick();
    // The write routine behind every write variant.
    bool DoWritePassport(PPassp Passp, QString &ErrText, bool Pump, bool RightsMode,
                         bool SkipRights);

    // ISXAdjustMode
    bool IsAdjustMode() override;
    // ISXTrends
    bool CanShowTrend() override;
    void ShowTrend(const TPasspHead &Head, int A, int B, int C) override;
    void ShowTrends(const TPasspHeadArray &Heads, int A, int B, int C) override;
    // ISXStations
    int GetLocalStationID() override;
    void FillStationList(QStringList &List) override;
    // ISXPasspPolling
    PPassp AddPasspToGroup(const TPasspHead &Head) override;
    // Copies the record into Passp and returns true only for a pointer that is still in the set.
    // On false Passp is unchanged, which is also the answer in adjust mode.
    bool GetPasspState(const TPassp *P, TPassp &Passp) override;
    // ISXPrint
    void PrintActiveMnemo() override;
    // ISXFloatForm
    bool FloatFormHasTaskbarButton() override;
    // ISXGardex
    void GardexGetUserName(QString &Name) override;
    void GardexGetBaseUserName(QString &Name) override;
    bool GardexCheckAction(const QString &Action, int Mode) override;
    void GardexSetupDialog() override;
    // Both arguments are ignored by the implementation; the answer comes from the rights functions
    // alone. The same holds for GardexIsActionRegistered().
    bool GardexRegisterAction(const QString &Action, const QString &Description) override;
    bool GardexChangeUser() override;
    bool GardexIsActionRegistered(const QString &Action) override;
    // ISXSamples
    int AddSampleUTC(const TPasspHead &Head, TDateTime TimeUTC, double Value) override;
    int DeleteSampleUTC(const TPasspHead &Head, TDateTime TimeUTC) override;
    // ISXHistoryDB
    QString SelectDB() override;
    int GetDBInfo(const char *Source, void *Info) override;
    int SelectDBParams(const char *Source, void *Params) override;
    int SelectDBParamsEx(const char *Source, void *Params, int Flags) override;
    int GetDBParamInfo(const char *Source, int ID, void *Info) override;
    int GetDBParamsData(const char *Source, int Count, const int *IDs, TDateTime From, TDateTime To,
                        void *Data) override;
    int GetDBParamsDataUTC(const char *Source, int Count, const int *IDs, TDateTime From,
                           TDateTime To, void *Data) override;
    int GetDBParamsIntegral(const char *Source, int Count, const int *IDs, TDateTime From,
                            TDateTime To, void *Data) override;
    int GetDBParamsIntegralUTC(const char *Source, int Count, const int *IDs, TDateTime From,
                               TDateTime To, void *Data) override;
    int GetDBParamTimeStat(const char *Source, int ID, TDateTime From, TDateTime To,
                           void *Stat) override;
    int GetDBParamTimeStatUTC(const char *Source, int ID, TDateTime From, TDateTime To,
                              void *Stat) override;
    int GetDBParamDerangeStat(const char *Source, int ID, TDateTime From, TDateTime To,
                              void *Stat) override;
    int GetDBParamDerangeStatUTC(const char *Source, int ID, TDateTime From, TDateTime To,
                                 void *Stat) override;
    TDateTime LocalTimeToUTC(TDateTime Local) override;
    TDateTime UTCToLocalTime(TDateTime UTC) override;
    // Answers SXNoHistoryDB without asking the backend, unlike GetDBParamByPasspEx(), which a
    // backend set through SetHistoryBackend() can answer.
    int GetDBParamByPassp(const TPasspHead &Head, TSXDBParam &Param) override;
    int GetDBParamsOneSample(const char *Source, int Count, const int *IDs, TDateTime Time,
                             void *Data) override;
    int GetDBParamsOneSampleUTC(const char *Source, int Count, const int *IDs, TDateTime TimeUTC,
                                void *Data) override;
    int GetDBParamsOneSampleExUTC(const char *Source, int Count, const int *IDs, TDateTime TimeUTC,
                                  int Mode, int A, int B, TSXSampleCallback Callback,
                                  void *UserData) override;
    int GetDBParamsLimitedData(const char *Source, int Count, const int *IDs, TDateTime From,
                               TDateTime To, int Limit, void *Data) override;
    int GetDBParamsLimitedDataUTC(const char *Source, int Count, const int *IDs, TDateTime From,
                                  TDateTime To, int Limit, void *Data) override;
    int GetDBParamByPasspEx(const TPasspHead &Head, TSXDBParam &Param) override;
    // ISXWriteP
    bool WriteP(PPassp Passp, QString &ErrText, bool Mode, bool Skip) override;
    bool WritePWOPM(PPassp Passp, QString &ErrText, bool Mode, bool Skip) override;
    // The FromThread variants write nothing and return false, so a caller must not take them for a
    // queued write.
    bool WritePFromThread(PPassp Passp, int X) override;
    // ISXApplication
    QCoreApplication *GetApplication() override;
    // ISXWritePas
    bool WritePas(PPassp Passp, QString &ErrText, bool Mode) override;
    bool WritePasWOPM(PPassp Passp, QString &ErrText, bool Mode) override;
    bool WritePasFromThread(PPassp Passp) override;
    // ISXPlayback
    bool IsPlaybackMode() override;
    TDateTime GetPlaybackDateTime() override;
    void StartPlaybackMode() override;
    void StopPlaybackMode() override;
    // Sets the time of the current mnemo only; GetPlaybackDateTime() does not reflect it, and
    // without a current mnemo the call has no effect.
    void SetPlaybackDateTime(TDateTime DateTime) override;
    // ISXReboot
    void RebootWindows() override;
    // ISXAlarmsSubscription
    int AlarmsSubscribe(int A, int B, int C, int D) override;
    int AlarmsAckAlarm(int A, const TSXAlarmRecord *Alarm) override;
    int AlarmsUnsubscribe(int A, int B) override;
    // ISXAlarms
    bool GetAlarm(const TPasspHead &Head, TAlarmState &State) override;
    int SwitchAlarmCheckBack(const TPasspHead &Head) override;
    int CheckBackAlarm(const TPasspHead &Head, int Value) override;
    // Looks through the mnemo's parameter addresses for an alarm that is active and not checked
    // back; false during playback or without an alarm provider.
    bool IsMnemoAlarming(const QUuid &ID) override;
    // ISXErrorStrings
    void GetPasspErrorString(const TPassp *P, QString &Text) override;
    void GetShortErrorString(std::uint8_t State, QString &Text) override;
    void GetLongErrorString(std::uint8_t State, QString &Text) override;
    // ISXMnemoObjectInformation
    void GetMnemoObjectGUID(QWidget *Control, QUuid &ID) override;
    // ISXExtensionsSettings
    void GetSettingsXMLNodeIntf(const QString &Name, QDomElement &Node) override;
    // ISXTransparency
    bool GetCurrentAlphaBlend() override;
    std::uint8_t GetCurrentAlphaBlendValue() override;
    // ISXMnemoLoadErrors
    bool IsMnemoLoading(QWidget *Control) override;
    bool AddMnemoLoadError(QWidget *Control, const QString &Text) override;
    // ISXEvents
    int AddEventToDisControlGroup(const QString &Text) override;
    int AddEventToAnalogControlGroup(const QString &Text) override;
    int OpenUserEventsGroup(const QString &Name, const QString &Description) override;
    int AddToUserEventsGroup(int Group, const QString &Text) override;
    bool ClearUserEventsGroup(int Group) override;
    bool SelectEventsGroup(int Group) override;
    int AddEvent(int Group, const QString &Text, const QString &User, int A, int B) override;
    int AddAlarm(int Group, const QString &Text, const QString &User, QUuid &ID, int A,
                 int B) override;
    // ID and Text are ignored; only A and B reach the journal.
    int AckAlarm(const QUuid &ID, const QString &Text, int A, int B) override;
    int AddEventToDisControlGroupUsr(const QString &Text, const QString &User) override;
    int AddEventToAnalogControlGroupUsr(const QString &Text, const QString &User) override;
    // ISXDockSites
    ISXDockSite *GetBottomDockSite() override;
    ISXDockSite *GetTopDockSite() override;
    // ISXPasspWrite
    bool WritePassport(PPassp Passp, QString &ErrText) override;
    bool WritePasspWOPM(PPassp Passp, QString &ErrText) override;
    bool WritePassportFromThread(PPassp Passp) override;
    // ISXPasspSel
    TPasspHeadPtrList *SelectPassp(std::uint8_t ValueType, const TPasspHead *Current,
                                   bool MultiSelect, int Reserved) override;
    // Info may be null, which gives false. When the group is unknown the text fields get
    // placeholders instead of being left empty.
    bool GetPasspInfo(const TPasspHead &Head, TPasspInfo *Info) override;
    // Reads the type from the head itself, so it works for passports the store does not know.
    std::uint8_t GetPasspValueType(const TPasspHead &Head) override;
    void ShowPasspInfo(const TPasspHead *Head, int X, int Y) override;
    void ClosePasspInfo() override;
    QString SelectPassportsGroup() override;
    // Ignores its argument and empties the shared selection list, so it also wipes the result of
    // an earlier SelectPassp().
    TPasspHeadPtrList *GetPassportsInGroup(const QString &Group) override;
    int SelectFlowlet() override;
    QString GetFlowletName(int Flowlet) override;
    int SelectFlowletTU() override;
    QString GetFlowletTUName(int Flowlet) override;
    int GetPasspByFullPath(const QString &Path, TPasspHead &Head) override;
    QString GetStringIdByFullPath(const QString &Path) override;
    QString GetFullPathByStringId(const QString &StringId) override;
    int SelectTU() override;
    int ChangeBrowsePos(int Pos) override;
    int EnumGroup(int Index) override;
    int EnumPassp(int Group, int Index) override;
    QString GetCurrentPoint() override;
    int SetBrowsePos(const QString &Point) override;
    QString GetStationName(int Station) override;
    QString GetGroupName(int Group) override;
    void *GetImageList() override;
    TPasspHeadPtrList *SelectPassports(std::uint8_t ValueType, const TPasspHead *Current,
                                       bool MultiSelect, int Reserved) override;
    // ISXProjectInfo
    void GetProjectFileName(QString &Name) override;
    void GetProjectName(QString &Name) override;
    void GetProjectFolder(QString &Folder) override;
    TColor GetAlarmColor(std::uint8_t Status) override;
    // ISXOpenDialog
    bool SelectFile(QString &FileName, const QString &Filter, const QString &Title,
                    const QString &InitialDir) override;
    bool SelectImage(QString &FileName, const QString &Filter, const QString &Title,
                     const QString &InitialDir) override;
    // ISXFontDialog
    bool SelectFont(QFont &Font) override;
    bool SelectFontNoEffects(QFont &Font) override;
    // ISXColorDialog
    bool SelectColor(TColor &Color) override;
    // ISXMnemoDialog
    bool SelectMnemo(QUuid &ID) override;
    void GetMnemoName(const QUuid &ID, QString &Name) override;
    void GetMnemoComments(const QUuid &ID, QString &Text) override;
    bool MnemoExists(const QUuid &ID) override;
    // Starts from the parent of Control; a null control or one without a parent passes null to the
    // project lookup.
    void ParentMnemoID(QWidget *Control, QUuid &ID) override;
    void GoToMnemo(const QUuid &ID) override;
    void GetPrevMnemo(const QUuid &ID, QUuid &PrevID) override;
    void GetNextMnemo(const QUuid &ID, QUuid &NextID) override;
    void GetCurrentMnemoID(QUuid &ID) override;
    // The result can be null, so test it before use as IsMnemoAlarming() does.
    TParamAddrList *GetMnParamAddrList(const QUuid &ID) override;
    bool IsPopUpMnemo(const QUuid &ID) override;
    void ClosePopUpMnemo(const QUuid &ID) override;
    void CloseAllPopUpMnemosExcept(const QUuid &ID) override;
    void GetFullMnemoName(const QUuid &ID, QString &Name) override;
    bool IsMnemoVisible(const QUuid &ID) override;
    // ISXIBCriticalSection
    void *GetIBCriticalSecton() override;

private:
    void freeRecords();
    // Shared body of SelectFile() and SelectImage(). FileName is both the preset and the result,
    // and is changed only when the dialog is confirmed.
    bool selectFile(THostOpenDialog &dialog, QString &FileName, const QString &Filter,
                    const QString &Title, const QString &InitialDir, const QString &defaultFilter,
                    const QString &defaultTitle, bool picture);

    // Holds the last selection; callers receive its address, so it must live in the object rather
    // than on the stack.
    TPasspHeadPtrList m_selList;
    QTimer m_pollTimer;
    // Negative means no group; outside AddPasspToGroup() the calls that use this handle are made
    // only after testing for that.
    int m_pollHandle = -1;
    // Raised by the polling callback and lowered by the timer tick, which lets many updates share
    // one notification.
    bool m_newData = false;
    // Keeps the records whose pointers AddPasspToGroup() hands out; clearing it on adjust mode or
    // project close ends their life.
    TPasspRecordSet m_records;
    std::unique_ptr<TAlertLink> m_alertLink;
    // The constructor points it at the built-in environment and SetEnvironment() replaces null
    // with the same, so after construction it is not null.
    THostEnvironment *m_env = nullptr;
    TNoHistoryBackend m_noHistory;
    // Atomic so that a query on another thread reads a whole pointer. It starts at m_noHistory, so
    // queries work before a backend is set.
    std::atomic<THistoryBackend *> m_history{&m_noHistory};
    // Picker time, 0 until SetProgramPlaybackDateTime() is first called.
    TDateTime m_playbackDateTime = 0;
    // Kept between calls because InitialDir carries the last chosen folder into the next one.
    THostOpenDialog m_openDialog;
    THostOpenDialog m_pictureDialog;
};

// The program's one host object: created once at start-up (after the status
// texts were read), freed at the end.
T_SXControl *CreateHostControl();
// Pointers from CreateHostControl() or HostControl() are dead after this call, so packages must
// let go of their services first. The status texts are cleared even when there is no host.
void FreeHostControl();
// Null before CreateHostControl() and after FreeHostControl(); unlike CreateHostControl() it does
// not create the object.
T_SXControl *HostControl();

// True while a passport write waits for its result.
bool PasspWriteInProgress();
// History playback of the program; set by the playback service.
bool PlaybackMode();
// Changes the flag alone. StartPlaybackMode() and StopPlaybackMode() also switch the mnemos, so
// calling this directly leaves their state as it was.
void SetPlaybackMode(bool on);

// The filter of every picture format the program reads, "Caption|*.ext;...|...".
QString PictureFilesFilter();

} // namespace scopix
