#pragma once

// What the host-services object needs of the rest of the program beyond the
// open project (which it reads directly, mnemos and tree included): the
// shell's dialogs, windows and navigation, the extension packages and the OPC
// write. The shell hands the host one object derived
// from this class and answers every call; tests use TNullHostEnvironment.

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
class ISXDockSite;

namespace scopix {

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
    virtual void *CriticalSection() = 0;
    // Sets RebootOnExit and closes the main window.
    virtual void RebootOnExit() = 0;
    virtual void PrintActiveMnemo() = 0;
    virtual ISXDockSite *BottomDockSite() = 0;
    virtual ISXDockSite *TopDockSite() = 0;
    // The project's view-settings document; nullptr when none is open.
    virtual QDomDocument *ViewSettings() = 0;
    virtual int LocalStationID() = 0;
    virtual void FillStationList(QStringList &) = 0;

    // Mnemo windows and navigation.
    virtual bool SelectMnemo(QUuid &) = 0;
    virtual void TryShowMnemo(const QUuid &) = 0;
    virtual void ClosePopUpMnemo(const QUuid &) = 0;
    virtual void CloseAllPopUpMnemosExcept(const QUuid &) = 0;

    // Shared dialogs; each answers true on OK.
    virtual bool RunColorDialog(quint32 &) = 0;
    virtual bool RunFontDialog(QFont &, bool /*effects*/) = 0;
    // On OK dialog.FileName holds the choice.
    virtual bool RunOpenDialog(THostOpenDialog &, bool /*picture*/) = 0;
    // The passport selection window: filter 0 any, 1 analog, 2 discrete.
    virtual bool RunPasspSelection(std::uint8_t /*typeFilter*/, const TPasspHead & /*current*/,
                                   bool /*multiSelect*/, QList<TPasspHead> & /*selected*/) = 0;
    // The passport information window (only one at a time).
    virtual void ShowPasspInfoWindow(const TPasspHead &, int /*x*/, int /*y*/) = 0;
    virtual void ClosePasspInfoWindow() = 0;

    // Extension packages.
    virtual void NotifyExtensions(int /*code*/) = 0;
    virtual bool HasAlarmProvider() = 0;
    virtual bool GetAlarm(const TPasspHead &, TAlarmState &) = 0;
    virtual int SwitchAlarmCheckBack(const TPasspHead &) = 0;
    virtual int CheckBackAlarm(const TPasspHead &, int) = 0;
    virtual bool CanShowTrend() = 0;
    virtual void ShowTrends(const TPasspHeadArray &, int, int, int) = 0;

    // The passport value write: the result text, "OK" for success. pump, when
    // set, processes pending window messages while the write waits.
    virtual QString WritePasspValue(TPassp &, int /*timeoutMs*/,
                                    const std::function<void()> & /*pump*/) = 0;
};

// Harmless answers for tests and for a host with no program around it (no
// mnemo, no dialog shown, no provider); tests override what they look at.
class TNullHostEnvironment : public THostEnvironment
{
public:
    void *CriticalSection() override { return nullptr; }
    void RebootOnExit() override {}
    void PrintActiveMnemo() override {}
    ISXDockSite *BottomDockSite() override { return nullptr; }
    ISXDockSite *TopDockSite() override { return nullptr; }
    QDomDocument *ViewSettings() override { return nullptr; }
    int LocalStationID() override { return 0; }
    void FillStationList(QStringList &) override {}
    bool SelectMnemo(QUuid &) override { return false; }
    void TryShowMnemo(const QUuid &) override {}
    void ClosePopUpMnemo(const QUuid &) override {}
    void CloseAllPopUpMnemosExcept(const QUuid &) override {}
    bool RunColorDialog(quint32 &) override { return false; }
    bool RunFontDialog(QFont &, bool /*effects*/) override { return false; }
    bool RunOpenDialog(THostOpenDialog &, bool /*picture*/) override { return false; }
    bool RunPasspSelection(std::uint8_t /*typeFilter*/, const TPasspHead & /*current*/,
                           bool /*multiSelect*/, QList<TPasspHead> & /*selected*/) override
    {
        return false;
    }
    void ShowPasspInfoWindow(const TPasspHead &, int /*x*/, int /*y*/) override {}
    void ClosePasspInfoWindow() override {}
    void NotifyExtensions(int /*code*/) override {}
    bool HasAlarmProvider() override { return false; }
    bool GetAlarm(const TPasspHead &, TAlarmState &) override { return false; }
    int SwitchAlarmCheckBack(const TPasspHead &) override { return 0; }
    int CheckBackAlarm(const TPasspHead &, int) override { return 0; }
    bool CanShowTrend() override { return false; }
    void ShowTrends(const TPasspHeadArray &, int, int, int) override {}
    QString WritePasspValue(TPassp &, int /*timeoutMs*/,
                            const std::function<void()> & /*pump*/) override
    {
        return QStringLiteral("03h - Ошибка записи !");
    }
};

} // namespace scopix
