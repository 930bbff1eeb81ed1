#include "hostwiring.h"

#include "autoloadedbpl.h"
#include "formpasspinfo.h"
#include "formpasspsel.h"
#include "mainform.h"
#include "mnemobind.h"
#include "mobpl.h"
#include "passpstore.h"
#include "passpwrite.h"
#include "projectoptions.h"
#include "projecttreeform.h"
#include "remoteproxy.h"
#include "startup.h"
#include "sxcontrolhost.h"
#include "sxforms.h"
#include "sxutils.h"

#include <QApplication>
#include <QColorDialog>
#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QRecursiveMutex>

#include <memory>

namespace scopix {

namespace {

std::unique_ptr<TMainFormHostEnvironment> &AttachedEnvironment()
{
    static std::unique_ptr<TMainFormHostEnvironment> env;
    return env;
}

} // namespace

TMainFormHostEnvironment::TMainFormHostEnvironment(TMainForm &form) : m_form(&form)
{
}

// ---- shell state and options ----

void *TMainFormHostEnvironment::CriticalSection()
{
    return Process().criticalSection;
}

void TMainFormHostEnvironment::RebootOnExit()
{
    ShellState().RebootOnExit = true;
    if (m_form)
        m_form->close();
}

QDomDocument *TMainFormHostEnvironment::ViewSettings()
{
    // Only the open project's settings: the document is empty without one.
    QDomDocument *doc = OpenProject().ViewSettings.Document();
    if (!m_form || !m_form->ProjectOpen() || !doc || doc->documentElement().isNull())
        return nullptr;
    return doc;
}

int TMainFormHostEnvironment::LocalStationID()
{
    return GetLocalStationID(OpenProject().FileName);
}

void TMainFormHostEnvironment::FillStationList(QStringList &list)
{
    FillStationsList(OpenProject().FileName, list);
}

// ---- mnemos ----

void TMainFormHostEnvironment::TryShowMnemo(const QUuid &id)
{
    if (m_form && m_form->TreeForm())
        m_form->RunAction([tree = m_form->TreeForm(), id] { tree->TryShowMnemo(id); });
}

// ---- calls whose part of the program is not built yet ----

void TMainFormHostEnvironment::PrintActiveMnemo()
{
    // Printing is not built yet.
}

QWidget *TMainFormHostEnvironment::BottomDockSite()
{
    // The main window's dock sites are not built yet.
    return nullptr;
}

QWidget *TMainFormHostEnvironment::TopDockSite()
{
    // The main window's dock sites are not built yet.
    return nullptr;
}

bool TMainFormHostEnvironment::SelectMnemo(QUuid &id)
{
    // The mnemo selection window is not built yet: nothing is chosen.
    Q_UNUSED(id);
    return false;
}

void TMainFormHostEnvironment::ClosePopUpMnemo(const QUuid &id)
{
    // Pop-up mnemo windows are not built yet: none is open.
    Q_UNUSED(id);
}

void TMainFormHostEnvironment::CloseAllPopUpMnemosExcept(const QUuid &id)
{
    // Pop-up mnemo windows are not built yet: none is open.
    Q_UNUSED(id);
}

void TMainFormHostEnvironment::NotifyExtensions(int code)
{
    AutoLoadedBPLList().NotifyAll(code);
}

bool TMainFormHostEnvironment::HasAlarmProvider()
{
    return AutoLoadedBPLList().HasAlarmProvider();
}

bool TMainFormHostEnvironment::GetAlarm(const TPasspHead &head, TAlarmState &state)
{
    return AutoLoadedBPLList().GetAlarmByPassp(head, state);
}

int TMainFormHostEnvironment::SwitchAlarmCheckBack(const TPasspHead &head)
{
    return AutoLoadedBPLList().SwitchAlarmCheckBack(head);
}

int TMainFormHostEnvironment::CheckBackAlarm(const TPasspHead &head, int value)
{
    return AutoLoadedBPLList().CheckBackAlarm(head, value);
}

bool TMainFormHostEnvironment::CanShowTrend()
{
    return AutoLoadedBPLList().CanShowTrend();
}

void TMainFormHostEnvironment::ShowTrends(const TPasspHeadArray &heads, int a, int b, int c)
{
    AutoLoadedBPLList().ShowTrend(heads, a, b, c);
}

// ---- shared dialogs ----

bool TMainFormHostEnvironment::RunColorDialog(quint32 &color)
{
    QColorDialog *d = Process().colorDialog;
    if (!d)
        return false;
    d->setCurrentColor(sx::ColorFromWin(color));
    if (d->exec() != QDialog::Accepted)
        return false;
    color = sx::ColorToWin(d->selectedColor());
    return true;
}

bool TMainFormHostEnvironment::RunFontDialog(QFont &font, bool effects)
{
    // Qt's font dialog always offers strike-out and underline; without effects
    // the caller's ones are kept.
    QFontDialog *d = Process().fontDialog;
    if (!d)
        return false;
    d->setCurrentFont(font);
    if (d->exec() != QDialog::Accepted)
        return false;
    QFont chosen = d->selectedFont();
    if (!effects) {
        chosen.setStrikeOut(font.strikeOut());
        chosen.setUnderline(font.underline());
    }
    font = chosen;
    return true;
}

bool TMainFormHostEnvironment::RunOpenDialog(THostOpenDialog &dialog, bool picture)
{
    QFileDialog *d = picture ? Process().pictureOpenDialog : Process().openDialog;
    if (!d)
        return false;
    d->setFileMode(QFileDialog::ExistingFile);
    d->setNameFilters(HostDialogFilters(dialog.Filter));
    d->setWindowTitle(dialog.Title);
    if (!dialog.InitialDir.isEmpty())
        d->setDirectory(dialog.InitialDir);
    d->selectFile(dialog.FileName);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
        return false;
    dialog.FileName = d->selectedFiles().constFirst();
    return true;
}

bool TMainFormHostEnvironment::RunPasspSelection(std::uint8_t typeFilter, const TPasspHead &current,
                                                 bool multiSelect, QList<TPasspHead> &selected)
{
    // The dialog zeroes the head of a deleted passport; the caller's stays.
    TPasspHead head = current;
    QWidget *owner = QApplication::activeModalWidget();
    TFormPasspSel dialog(PasspStore(), owner ? owner : m_form.data());
    dialog.SetTypeFilter(typeFilter);
    dialog.SetCurrentHead(&head);
    dialog.SetMultiSelect(multiSelect);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    selected = dialog.Result();
    return true;
}

void TMainFormHostEnvironment::ShowPasspInfoWindow(const TPasspHead &head, int x, int y)
{
    ShowPasspInfoForm(PasspStore(), head, QPoint(x, y));
}

void TMainFormHostEnvironment::ClosePasspInfoWindow()
{
    ClosePasspInfoForm();
}

QStringList HostDialogFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString raw = parts.at(i + 1).trimmed();
        QStringList list = raw.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file on Windows; here it would hide names without a dot.
        for (QString &pattern : list)
            if (pattern.trimmed() == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        const QString patterns = list.join(QLatin1Char(' '));
        // The dialog reads the patterns from the caption's last parentheses;
        // a caption that already shows them keeps them there once.
        const QString caption = parts.at(i).trimmed();
        const QString shown = QLatin1Char('(') + raw + QLatin1Char(')');
        if (caption.endsWith(shown))
            filters << caption.left(caption.size() - shown.size()) + QLatin1Char('(') + patterns +
                           QLatin1Char(')');
        else
            filters << caption + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    if (filters.isEmpty())
        filters << QStringLiteral("All (*)");
    return filters;
}

// ---- write ----

QString TMainFormHostEnvironment::WritePasspValue(TPassp &record, int timeoutMs,
                                                  const std::function<void()> &pump)
{
    // Left empty when the passport is not found: the host counts that as a failure.
    QString result;
    opcclient::WritePasspValue(record, timeoutMs > 0 ? (timeoutMs + 999) / 1000 : 0, pump, &result);
    return result;
}

// ---- start-up ----

int StartHostControl()
{
    T_SXControl *host = CreateHostControl();
    opcda::remote::InstallRemoteFactory();
    SetMOHostControl(host);
    return 0;
}

void FinishHostControl()
{
    DetachHostFromMainForm();
    SetMOHostControl(nullptr);
    FreeHostControl();
}

void AttachHostToMainForm(TMainForm &form)
{
    T_SXControl *host = HostControl();
    if (!host)
        return;
    auto env = std::make_unique<TMainFormHostEnvironment>(form);
    host->SetEnvironment(env.get());
    AttachedEnvironment() = std::move(env);
}

void DetachHostFromMainForm()
{
    if (T_SXControl *host = HostControl())
        host->SetEnvironment(nullptr);
    AttachedEnvironment().reset();
}

int AttachHostToProgramWindow()
{
    if (auto *form = qobject_cast<TMainForm *>(Process().windows.main))
        AttachHostToMainForm(*form);
    return 0;
}

void RegisterHostWiring()
{
    AddStartStep(StartPhase::Modules,
                 {QStringLiteral("host control object"), StartHostControl, FinishHostControl});
    AddStartStep(StartPhase::Windows, {QStringLiteral("host environment"),
                                       AttachHostToProgramWindow, DetachHostFromMainForm});
}

} // namespace scopix
