#pragma once

// What the host-services object needs of the rest of the program: the mnemos
// and the project tree, the shell's dialogs and windows, the extension
// packages and the OPC write. The shell hands the host one object derived
// from this class; every default below is the host's answer while that part
// of the program is not there (no mnemo, no dialog shown, no provider).

#include "passprecords.h"
#include "sxclasses.h"
#include "sxdatetime.h"

#include <QDomDocument>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>

class QObject;
class QWidget;

// The project's alarm colours, Windows colour integers.
struct THostAlarmColors
{
    quint32 Normal = 0;
    quint32 PMI = 0;
    quint32 PMA = 0;
    quint32 AMI = 0;
    quint32 AMA = 0;
};

// One open dialog: filter in the "Caption|*.ext|..." form.
struct THostOpenDialog
{
    QString Filter;
    QString Title;
    QString InitialDir;
    QString FileName;
};

class THostEnvironment
{
public:
    virtual ~THostEnvironment() = default;

    // Shell state.
    virtual bool AdjustMode() { return false; }
    virtual QString ProjectFileName() { return QString(); }
    virtual QString ProjectName() { return QString(); }
    virtual int PollingPeriod() { return 1000; }
    virtual int ControlTimeout() { return 5000; }
    virtual THostAlarmColors AlarmColors() { return {}; }
    virtual void *CriticalSection() { return nullptr; }
    // Sets RebootOnExit and closes the main window.
    virtual void RebootOnExit() {}
    virtual void PrintActiveMnemo() {}
    virtual QWidget *BottomDockSite() { return nullptr; }
    virtual QWidget *TopDockSite() { return nullptr; }
    // The project's view-settings document; nullptr when none is open.
    virtual QDomDocument *ViewSettings() { return nullptr; }
    virtual int LocalStationID() { return 0; }
    virtual void FillStationList(QStringList &) {}

    // Mnemos (the project tree's lookups).
    virtual bool HasCurrentMnemo() { return false; }
    virtual QUuid CurrentMnemoID() { return QUuid(); }
    // The fast and normal polling-group handles of the current mnemo.
    virtual bool CurrentMnemoPollGroups(int &fast, int &normal)
    {
        fast = normal = -1;
        return false;
    }
    virtual bool SelectMnemo(QUuid &) { return false; }
    virtual QString MnemoName(const QUuid &) { return QString(); }
    virtual QString MnemoComments(const QUuid &) { return QString(); }
    virtual QString FullMnemoName(const QUuid &) { return QString(); }
    virtual bool MnemoExists(const QUuid &) { return false; }
    virtual bool IsMnemoVisible(const QUuid &) { return false; }
    // The GUID of the loaded mnemo that is this widget; null for any other.
    virtual QUuid LoadedMnemoID(QWidget *) { return QUuid(); }
    virtual void TryShowMnemo(const QUuid &) {}
    virtual QUuid PrevMnemo(const QUuid &) { return QUuid(); }
    virtual QUuid NextMnemo(const QUuid &) { return QUuid(); }
    // Owned by the mnemo; nullptr when the mnemo is not in the list.
    virtual TParamAddrList *MnParamAddrList(const QUuid &) { return nullptr; }
    virtual bool IsPopUpMnemo(const QUuid &) { return false; }
    virtual void ClosePopUpMnemo(const QUuid &) {}
    virtual void CloseAllPopUpMnemosExcept(const QUuid &) {}
    // True when owner is the mnemo whose file is being loaded right now.
    virtual bool IsLoadingMnemo(QObject *) { return false; }
    virtual void AddMnemoLoadError(QObject *, const QString &) {}
    // The GUID of the placed object of control in its owner mnemo's list.
    virtual bool MnemoObjectGUID(QWidget *, QUuid &) { return false; }
    // History playback of the current mnemo.
    virtual bool StartMnemoPlayback() { return false; }
    virtual void StopMnemoPlayback() {}
    virtual void SetMnemoPlaybackDateTime(TDateTime) {}

    // Shared dialogs; each answers true on OK.
    virtual bool RunColorDialog(quint32 &) { return false; }
    virtual bool RunFontDialog(QFont &, bool /*effects*/) { return false; }
    // On OK dialog.FileName holds the choice.
    virtual bool RunOpenDialog(THostOpenDialog &, bool /*picture*/) { return false; }
    // The passport selection window: filter 0 any, 1 analog, 2 discrete.
    virtual bool RunPasspSelection(std::uint8_t /*typeFilter*/, const TPasspHead & /*current*/,
                                   bool /*multiSelect*/, QList<TPasspHead> & /*selected*/)
    {
        return false;
    }
    // The passport information window (only one at a time).
    virtual void ShowPasspInfoWindow(const TPasspHead &, int /*x*/, int /*y*/) {}
    virtual void ClosePasspInfoWindow() {}

    // Extension packages.
    virtual void NotifyExtensions(int /*code*/) {}
    virtual bool HasAlarmProvider() { return false; }
    virtual bool GetAlarm(const TPasspHead &, TAlarmState &) { return false; }
    virtual int SwitchAlarmCheckBack(const TPasspHead &) { return 0; }
    virtual int CheckBackAlarm(const TPasspHead &, int) { return 0; }
    virtual bool CanShowTrend() { return false; }
    virtual void ShowTrends(const TPasspHeadArray &, int, int, int) {}

    // The passport value write: the result text, "OK" for success. pump, when
    // set, processes pending window messages while the write waits.
    virtual QString WritePasspValue(TPassp &, int /*timeoutMs*/,
                                    const std::function<void()> & /*pump*/)
    {
        return QStringLiteral("03h - Ошибка записи !");
    }
};
