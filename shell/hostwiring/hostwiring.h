#pragma once

// The host-services object wired into the program: created at start-up with
// the alarm-client binding and the remote OPC activation, and answering from
// the main window once it exists.

#include "hostenv.h"

#include <QPointer>

namespace scopix {

class TMainForm;

// What the host answers from the program: the shell state, the project
// options, the main window's navigation and windows, the shared dialogs of the
// start-up and the OPC write. The form is not owned.
class TMainFormHostEnvironment : public THostEnvironment
{
public:
    explicit TMainFormHostEnvironment(TMainForm &form);

    void *CriticalSection() override;
    void RebootOnExit() override;
    void PrintActiveMnemo() override;
    QWidget *BottomDockSite() override;
    QWidget *TopDockSite() override;
    QDomDocument *ViewSettings() override;
    int LocalStationID() override;
    void FillStationList(QStringList &list) override;

    bool SelectMnemo(QUuid &id) override;
    void TryShowMnemo(const QUuid &id) override;
    void ClosePopUpMnemo(const QUuid &id) override;
    void CloseAllPopUpMnemosExcept(const QUuid &id) override;

    bool RunColorDialog(quint32 &color) override;
    bool RunFontDialog(QFont &font, bool effects) override;
    bool RunOpenDialog(THostOpenDialog &dialog, bool picture) override;
    bool RunPasspSelection(std::uint8_t typeFilter, const TPasspHead &current, bool multiSelect,
                           QList<TPasspHead> &selected) override;
    void ShowPasspInfoWindow(const TPasspHead &head, int x, int y) override;
    void ClosePasspInfoWindow() override;

    void NotifyExtensions(int code) override;
    bool HasAlarmProvider() override;
    bool GetAlarm(const TPasspHead &head, TAlarmState &state) override;
    int SwitchAlarmCheckBack(const TPasspHead &head) override;
    int CheckBackAlarm(const TPasspHead &head, int value) override;
    bool CanShowTrend() override;
    void ShowTrends(const TPasspHeadArray &heads, int a, int b, int c) override;

    QString WritePasspValue(TPassp &record, int timeoutMs,
                            const std::function<void()> &pump) override;

private:
    QPointer<TMainForm> m_form;
};

// "Caption|*.a;*.b|..." as the name filters of a file dialog.
QStringList HostDialogFilters(const QString &filter);

// Start-up: the status texts, the host object (which loads the alarm-client
// library), the remote OPC activation, the host handed to the package loader.
// Always 0: nothing of it can stop the start.
int StartHostControl();
void FinishHostControl();

// Once the main window exists the host answers from it; detached before the
// window goes.
void AttachHostToMainForm(TMainForm &form);
// The same for the program's main window, when it is a TMainForm.
int AttachHostToProgramWindow();
void DetachHostFromMainForm();

// Adds both as start steps of the program (module lists, then the windows).
void RegisterHostWiring();

} // namespace scopix
