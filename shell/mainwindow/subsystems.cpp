/*
 * Passes each project-level request of the main window on to the module that does the work:
 * rights, journal, passports, object classes, mnemo list, extension packages and monitoring. The
 * class keeps no state of its own; what the calls share sits behind process-wide accessors such as
 * Process(), HostControl() and AutoLoadedBPLList(). Rights and journal receive the same critical
 * section and are ended together by DoneHooks. Rights and journal report failure as false, while
 * an unreadable passport file is thrown.
 */
#include "subsystems.h"

#include "autoloadedbpl.h"
#include "hooks.h"
#include "mnemolist.h"
#include "mobpl.h"
#include "moclasses.h"
#include "opcclient.h"
#include "passpfile.h"
#include "pollinggroups.h"
#include "startup.h"
#include "switches.h"
#include "sxcontrolhost.h"

#include <QStringList>

#include <stdexcept>

namespace scopix {

bool TProgramSubsystems::InitRights(const QString &projectFile,
                                    std::function<void(const QString &name)> userChanged)
{
    // The hook itself was loaded by the start-up.
    TRightsInitRecord record;
    record.ProjectFile = projectFile;
    record.CriticalSection = Process().criticalSection;
    record.UserChanged = std::move(userChanged);
    return RightsInit(record);
}

bool TProgramSubsystems::CheckRight(const QString &right)
{
    return RightsCheckAction(right);
}

QString TProgramSubsystems::UserName()
{
    return RightsGetUserName();
}

void TProgramSubsystems::SetupUserDialog()
{
    RightsSetupDialog();
}

bool TProgramSubsystems::RegisterEventGroups(const QString &projectFile)
{
    if (!JournalInit(projectFile, Process().criticalSection))
        return false;
    // Runs once the journal has started, so a false result leaves the groups unregistered. The
    // qualifier is needed because the member of the same name hides the free function.
    scopix::RegisterEventGroups();
    return true;
}

void TProgramSubsystems::Journal(const QString &group, const QString &text, const QString &user)
{
    JournalAddEvent(EventGroup(group), text, user);
}

int TProgramSubsystems::LoadPassports(const QString &folder)
{
    TPasspLoadResult details;
    // Only 0 is turned into an exception; a negative result goes back to the caller, who has to
    // check it.
    const int result = scopix::LoadPassports(folder, &details);
    // A file that cannot be read fails the opening with its own reason: a
    // project half without passports would show stale zeros as values.
    if (result == 0)
        throw std::runtime_error(details.Error.toStdString());
    return result;
}

void TProgramSubsystems::LoadClassList()
{
    // The host is set before the class list is loaded. Without a host the list is still loaded.
    if (T_SXControl *host = HostControl())
        SetMOHostControl(host);
    LoadMOClassList(ProcessSwitches().regMO);
}

void TProgramSubsystems::LoadMnemoList(const QString &projectFile, const QString &projectName,
                                       TMnemoTreeSink &tree)
{
    TMnemoListFile::LoadMnemoList(projectFile, projectName, tree);
}

void TProgramSubsystems::LoadExtensions()
{
    AutoLoadedBPLList().SetHost(HostControl());
    AutoLoadedBPLList().OpenAll(MOPackageFolder());
}

void TProgramSubsystems::UnloadExtensions()
{
    AutoLoadedBPLList().CloseAll();
}

void TProgramSubsystems::NotifyExtensions(int code)
{
    AutoLoadedBPLList().NotifyAll(code);
}

void TProgramSubsystems::ModeChanged()
{
    if (T_SXControl *host = HostControl())
        host->ModeChanged();
}

void TProgramSubsystems::StartMonitoring()
{
    QStringList scratch;
    opcclient::StartMonitoring(&scratch);
}

void TProgramSubsystems::StopMonitoring()
{
    QStringList scratch;
    opcclient::StopMonitoring(&scratch);
}

void TProgramSubsystems::ReleasePackages()
{
    ReleaseAllMOBPLs();
}

void TProgramSubsystems::FreePassports()
{
    // Without the qualifier this would call the member itself and never end.
    scopix::FreePassports();
    if (T_SXControl *host = HostControl())
        host->ProjectClosed();
}

void TProgramSubsystems::DoneHooks()
{
    JournalDone();
    RightsDone();
}

void TProgramSubsystems::PostSingleInstanceMessage()
{
    PostUniqueMessage();
}

bool TProgramSubsystems::PasspWriteInProgress()
{
    // Qualified for the same reason as in FreePassports: the plain name would recurse.
    return scopix::PasspWriteInProgress();
}

void TProgramSubsystems::OptionsLoaded(int controlTimeOutSec)
{
    // The option is in seconds and the client takes milliseconds, so 5 is passed on as 5000.
    opcclient::OPCClient().SetControlTimeOutMs(controlTimeOutSec * 1000);
}

} // namespace scopix
