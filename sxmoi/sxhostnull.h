/*
 * Implements host service interfaces with methods that do nothing or return a fixed value. Where a
 * body returns `{}`, the result is value-initialised: false for bool, 0 for an integer, null for a
 * pointer, a null string for QString. Arguments are ignored, and output references and buffers
 * keep whatever the caller put in them, except the settings node, which is reset. None of the
 * classes adds a field or calls another, so no call affects a later one, and a fake has to supply
 * any link between calls itself.
 */
#pragma once

// Null answers of the host's service interfaces, for fakes in tests: a fake
// derives from the Null bases and overrides only what it looks at. Nothing
// selectable, nothing known, no window shown; pictures fully opaque.

#include "sxhostintf.h"

#include <QDomElement>

class NullAdjustMode : public ISXAdjustMode
{
public:
    // The override keyword makes the compiler reject a signature that has drifted from the
    // interface; without it a mismatch could pass as a new, unrelated method.
    bool IsAdjustMode() override { return {}; }
};

class NullTrends : public ISXTrends
{
public:
    bool CanShowTrend() override { return {}; }
    // ShowTrends does not go through this method, so a fake that records both kinds of request has
    // to override both.
    void ShowTrend(const TPasspHead &, int, int, int) override {}
    void ShowTrends(const TPasspHeadArray &, int, int, int) override {}
};

class NullStations : public ISXStations
{
public:
    int GetLocalStationID() override { return {}; }
    // The list is neither cleared nor filled: one that arrives with two entries leaves with the
    // same two.
    void FillStationList(QStringList &) override {}
};

class NullPasspPolling : public ISXPasspPolling
{
public:
    // Null means nothing was allocated; the caller has nothing to release and must test the
    // pointer before using it.
    PPassp AddPasspToGroup(const TPasspHead &) override { return {}; }
    // The second passport is not written, so its contents mean nothing new when the result is
    // false.
    bool GetPasspState(const TPassp *, TPassp &) override { return {}; }
};

class NullPrint : public ISXPrint
{
public:
    void PrintActiveMnemo() override {}
};

class NullFloatForm : public ISXFloatForm
{
public:
    bool FloatFormHasTaskbarButton() override { return {}; }
};

class NullGardex : public ISXGardex
{
public:
    // With no return value and the string untouched, the caller cannot tell an unanswered request
    // from an answer equal to its initial text.
    void GardexGetUserName(QString &) override {}
    void GardexGetBaseUserName(QString &) override {}
    // Refuses whatever action is asked for; a test of code that runs only after a true answer
    // needs its own override.
    bool GardexCheckAction(const QString &, int) override { return {}; }
    void GardexSetupDialog() override {}
    // Remembers nothing, so GardexIsActionRegistered still answers false for a name that was just
    // passed here.
    bool GardexRegisterAction(const QString &, const QString &) override { return {}; }
    bool GardexChangeUser() override { return {}; }
    bool GardexIsActionRegistered(const QString &) override { return {}; }
};

class NullSamples : public ISXSamples
{
public:
    // The sample is dropped, and nothing links this class to NullHistoryDB; a fake that should
    // read back what was added has to join the two.
    int AddSampleUTC(const TPasspHead &, TDateTime, double) override { return {}; }
    int DeleteSampleUTC(const TPasspHead &, TDateTime) override { return {}; }
};

// The integer queries return 0 and leave the void pointer's target alone. Whatever a caller takes
// 0 to mean, its buffer holds only what it put there itself, so it should be initialised before
// the call.
class NullHistoryDB : public ISXHistoryDB
{
public:
    QString SelectDB() override { return {}; }
    int GetDBInfo(const char *, void *) override { return {}; }
    int SelectDBParams(const char *, void *) override { return {}; }
    int SelectDBParamsEx(const char *, void *, int) override { return {}; }
    int GetDBParamInfo(const char *, int, void *) override { return {}; }
    int GetDBParamsData(const char *, int, const int *, TDateTime, TDateTime, void *) override
    {
        return {};
    }
    // The UTC variants and the plain ones do not forward to each other; a fake must override the
    // exact variant that the tested code calls.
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
    // The argument is dropped, so converting a time to UTC and back does not restore it. A test
    // that follows real times needs both conversions overridden.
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
    // The callback is never invoked, so code that gathers its samples there sees none.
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
};

class NullWriteP : public ISXWriteP
{
public:
    // Reports failure without a reason: the result is false, but the string gets no message.
    bool WriteP(PPassp, QString &, bool, bool) override { return {}; }
    bool WritePWOPM(PPassp, QString &, bool, bool) override { return {}; }
    bool WritePFromThread(PPassp, int) override { return {}; }
};

class NullApplication : public ISXApplication
{
public:
    // Null even when the test itself has created a QCoreApplication, so the result must be checked
    // before use.
    QCoreApplication *GetApplication() override { return {}; }
};

class NullWritePas : public ISXWritePas
{
public:
    bool WritePas(PPassp, QString &, bool) override { return {}; }
    bool WritePasWOPM(PPassp, QString &, bool) override { return {}; }
    bool WritePasFromThread(PPassp) override { return {}; }
};

class NullPlayback : public ISXPlayback
{
public:
    bool IsPlaybackMode() override { return {}; }
    TDateTime GetPlaybackDateTime() override { return {}; }
    // No mode is stored: IsPlaybackMode stays false after this call, and a time given to
    // SetPlaybackDateTime is not returned by GetPlaybackDateTime.
    void StartPlaybackMode() override {}
    void StopPlaybackMode() override {}
    void SetPlaybackDateTime(TDateTime) override {}
};

class NullReboot : public ISXReboot
{
public:
    // The empty body lets a test run through this call and carry on.
    void RebootWindows() override {}
};

class NullAlarmsSubscription : public ISXAlarmsSubscription
{
public:
    // Two subscriptions both get 0, so they cannot be told apart by the result.
    int AlarmsSubscribe(int, int, int, int) override { return {}; }
    int AlarmsAckAlarm(int, const TSXAlarmRecord *) override { return {}; }
    int AlarmsUnsubscribe(int, int) override { return {}; }
};

class NullAlarms : public ISXAlarms
{
public:
    bool GetAlarm(const TPasspHead &, TAlarmState &) override { return {}; }
    int SwitchAlarmCheckBack(const TPasspHead &) override { return {}; }
    int CheckBackAlarm(const TPasspHead &, int) override { return {}; }
    bool IsMnemoAlarming(const QUuid &) override { return {}; }
};

class NullErrorStrings : public ISXErrorStrings
{
public:
    void GetPasspErrorString(const TPassp *, QString &) override {}
    void GetShortErrorString(std::uint8_t, QString &) override {}
    void GetLongErrorString(std::uint8_t, QString &) override {}
};

class NullMnemoObjectInformation : public ISXMnemoObjectInformation
{
public:
    // A default-constructed QUuid passed in stays null; one that already holds an id keeps that
    // id.
    void GetMnemoObjectGUID(QWidget *, QUuid &) override {}
};

class NullExtensionsSettings : public ISXExtensionsSettings
{
public:
    void GetSettingsXMLNodeIntf(const QString &, QDomElement &Node) override
    {
        // Assigning a null element makes isNull() true for the caller. Without it, a node reused
        // from an earlier call would still refer to the old element, since QDomElement copies
        // share their data.
        Node = QDomElement();
    }
};

class NullTransparency : public ISXTransparency
{
public:
    bool GetCurrentAlphaBlend() override { return {}; }
    // Written out because `{}` would give 0, the opposite end of the 0 to 255 range.
    std::uint8_t GetCurrentAlphaBlendValue() override { return 255; }
};

class NullMnemoLoadErrors : public ISXMnemoLoadErrors
{
public:
    bool IsMnemoLoading(QWidget *) override { return {}; }
    bool AddMnemoLoadError(QWidget *, const QString &) override { return {}; }
};

class NullEvents : public ISXEvents
{
public:
    int AddEventToDisControlGroup(const QString &) override { return {}; }
    int AddEventToAnalogControlGroup(const QString &) override { return {}; }
    // Gives 0 for whatever names are passed, and ClearUserEventsGroup and SelectEventsGroup then
    // answer false for that 0 too.
    int OpenUserEventsGroup(const QString &, const QString &) override { return {}; }
    int AddToUserEventsGroup(int, const QString &) override { return {}; }
    bool ClearUserEventsGroup(int) override { return {}; }
    bool SelectEventsGroup(int) override { return {}; }
    int AddEvent(int, const QString &, const QString &, int, int) override { return {}; }
    // The QUuid is not const, yet it is left as passed; a caller that goes on to AckAlarm does so
    // with its own initial value.
    int AddAlarm(int, const QString &, const QString &, QUuid &, int, int) override { return {}; }
    int AckAlarm(const QUuid &, const QString &, int, int) override { return {}; }
    int AddEventToDisControlGroupUsr(const QString &, const QString &) override { return {}; }
    int AddEventToAnalogControlGroupUsr(const QString &, const QString &) override { return {}; }
};

class NullDockSite : public ISXDockSite
{
public:
    bool DockWindow(QWidget *) override { return {}; }
    bool UndockWindow(QWidget *) override { return {}; }
    QWidget *SiteWidget() override { return {}; }
};

class NullDockSites : public ISXDockSites
{
public:
    // Returns null rather than a NullDockSite, so a fake that wants docking calls to arrive must
    // return a site object of its own.
    ISXDockSite *GetBottomDockSite() override { return {}; }
    ISXDockSite *GetTopDockSite() override { return {}; }
};

class NullPasspWrite : public ISXPasspWrite
{
public:
    bool WritePassport(PPassp, QString &) override { return {}; }
    bool WritePasspWOPM(PPassp, QString &) override { return {}; }
    bool WritePassportFromThread(PPassp) override { return {}; }
};

class NullPasspSel : public ISXPasspSel
{
public:
    // The result is a null pointer, not an empty list; it must be tested before its items are
    // counted.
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
    // The answer is 0 whatever the argument, so a loop that ends at 0 stops at once, while one
    // waiting for a negative value would never end.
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
};

class NullProjectInfo : public ISXProjectInfo
{
public:
    void GetProjectFileName(QString &) override {}
    void GetProjectName(QString &) override {}
    void GetProjectFolder(QString &) override {}
    TColor GetAlarmColor(std::uint8_t) override { return {}; }
};

class NullOpenDialog : public ISXOpenDialog
{
public:
    // Comes back false with the first string unchanged, so a file name set beforehand survives the
    // call.
    bool SelectFile(QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    bool SelectImage(QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

class NullFontDialog : public ISXFontDialog
{
public:
    bool SelectFont(QFont &) override { return {}; }
    bool SelectFontNoEffects(QFont &) override { return {}; }
};

class NullColorDialog : public ISXColorDialog
{
public:
    bool SelectColor(TColor &) override { return {}; }
};

class NullMnemoDialog : public ISXMnemoDialog
{
public:
    bool SelectMnemo(QUuid &) override { return {}; }
    void GetMnemoName(const QUuid &, QString &) override {}
    void GetMnemoComments(const QUuid &, QString &) override {}
    bool MnemoExists(const QUuid &) override { return {}; }
    void ParentMnemoID(QWidget *, QUuid &) override {}
    void GoToMnemo(const QUuid &) override {}
    // The output id is not moved on; a loop that steps until the id changes or becomes null would
    // not finish.
    void GetPrevMnemo(const QUuid &, QUuid &) override {}
    void GetNextMnemo(const QUuid &, QUuid &) override {}
    void GetCurrentMnemoID(QUuid &) override {}
    TParamAddrList *GetMnParamAddrList(const QUuid &) override { return {}; }
    bool IsPopUpMnemo(const QUuid &) override { return {}; }
    void ClosePopUpMnemo(const QUuid &) override {}
    void CloseAllPopUpMnemosExcept(const QUuid &) override {}
    void GetFullMnemoName(const QUuid &, QString &) override {}
    bool IsMnemoVisible(const QUuid &) override { return {}; }
};

class NullIBCriticalSection : public ISXIBCriticalSection
{
public:
    // There is no lock behind the null pointer, so it must not be entered.
    void *GetIBCriticalSecton() override { return {}; }
};
