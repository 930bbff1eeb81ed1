/*
 * Routes the program's journal and rights calls to a replaceable provider. Each free function asks
 * journal() or rights() for the current provider and passes its arguments on unchanged; with none
 * plugged in, a built-in object answers. Group handles obtained from the journal are kept in
 * g_groups and looked up by name. The start steps load both hooks and connect debug errors to the
 * journal.
 */
#include "hooks.h"

#include "log.h"
#include "startup.h"

#include <QHash>

namespace scopix {

bool JournalProvider::Init(const QString &, void *, int)
{
    return true;
}

int JournalProvider::RegisterGroup(const QString &, const QString &, const QString &)
{
    // The same 0 that EventGroup gives for an unknown name, so with this provider a registered
    // group and a missing one look alike.
    return 0;
}

int JournalProvider::AddEvent(int, const QString &, const QString &, int, int)
{
    return 1;
}

int JournalProvider::AddToGroup(int, const QString &)
{
    return 1;
}

int JournalProvider::AddAlarm(QUuid &id, int, const QString &, const QString &, int, int)
{
    // Overwrites whatever the caller passed in with a null identifier.
    id = QUuid();
    return 1;
}

int JournalProvider::AckAlarm(int, int)
{
    return 1;
}

bool RightsProvider::Init(const TRightsInitRecord &)
{
    m_userName.clear();
    return true;
}

bool RightsProvider::CheckAction(const QString &, QObject *, int)
{
    // Cleared at each check as well as in Init, so a name set by a derived class does not survive
    // a call to this base version.
    m_userName.clear();
    return true;
}

namespace {

JournalProvider *g_journal = nullptr;
RightsProvider *g_rights = nullptr;
QHash<QString, int> g_groups;

JournalProvider &journal()
{
    // Created at first use and kept until the program ends. The pointer is tested on every call,
    // so a provider change takes effect with the next one.
    static JournalProvider builtIn;
    return g_journal ? *g_journal : builtIn;
}

RightsProvider &rights()
{
    static RightsProvider builtIn;
    return g_rights ? *g_rights : builtIn;
}

} // namespace

void SetJournalProvider(JournalProvider *provider)
{
    // Only the pointer is stored: the caller must keep the provider alive until it is replaced or
    // reset with nullptr.
    g_journal = provider;
}

void SetRightsProvider(RightsProvider *provider)
{
    g_rights = provider;
}

bool JournalLoad()
{
    return journal().Load();
}

bool JournalInit(const QString &projectFile, void *criticalSection, int reserved)
{
    return journal().Init(projectFile, criticalSection, reserved);
}

int JournalRegisterGroup(const QString &name, const QString &author, const QString &description)
{
    return journal().RegisterGroup(name, author, description);
}

int JournalAddEvent(int group, const QString &text, const QString &user, int a, int b)
{
    return journal().AddEvent(group, text, user, a, b);
}

int JournalAddToGroup(int group, const QString &text)
{
    return journal().AddToGroup(group, text);
}

bool JournalClearUserGroup()
{
    return journal().ClearUserGroup();
}

bool JournalSelectGroup()
{
    return journal().SelectGroup();
}

int JournalAddAlarm(QUuid &id, int group, const QString &text, const QString &user, int a, int b)
{
    return journal().AddAlarm(id, group, text, user, a, b);
}

int JournalAckAlarm(int a, int b)
{
    return journal().AckAlarm(a, b);
}

bool JournalDone()
{
    return journal().Done();
}

bool JournalUnload()
{
    return journal().Unload();
}

void RegisterEventGroups()
{
    // Handles of an earlier registration are dropped, since they belong to the provider that
    // issued them. After a change of provider the groups need registering again.
    g_groups.clear();
    for (const QString &name : {EventGroupStartStop, EventGroupDControl, EventGroupAControl,
                                EventGroupControl, EventGroupAdjust, EventGroupDebug})
        g_groups.insert(name, JournalRegisterGroup(name, name, QString()));
}

int EventGroup(const QString &name)
{
    return g_groups.value(name, 0);
}

bool RightsLoad()
{
    return rights().Load();
}

bool RightsInit(const TRightsInitRecord &record)
{
    return rights().Init(record);
}

bool RightsCheckAction(const QString &action, QObject *host, int mode)
{
    return rights().CheckAction(action, host, mode);
}

bool RightsRegisterAction()
{
    return rights().RegisterAction();
}

bool RightsIsActionRegistered()
{
    return rights().IsActionRegistered();
}

bool RightsChangeUser()
{
    return rights().ChangeUser();
}

void RightsSetupDialog()
{
    rights().SetupDialog();
}

QString RightsGetUserName()
{
    return rights().UserName();
}

QString RightsGetBaseUserName()
{
    return rights().BaseUserName();
}

bool RightsDone()
{
    return rights().Done();
}

bool RightsUnload()
{
    return rights().Unload();
}

// Adds the rights step before the journal step.
void AddHookStartSteps()
{
    // Both hooks answer true in this system; a false load has no failure
    // path of its own, so the start goes on.
    AddStartStep(StartPhase::Hooks, {QStringLiteral("rights hook"),
                                     [] {
                                         RightsLoad();
                                         return 0;
                                     },
                                     [] { RightsUnload(); }});
    AddStartStep(StartPhase::Hooks, {QStringLiteral("journal hook"),
                                     [] {
                                         JournalLoad();
                                         // The group is looked up for each message, not once here:
                                         // a message reported before RegisterEventGroups goes out
                                         // with handle 0, a later one with the debug group's
                                         // handle.
                                         SetDebugErrorSink([](const QString &text) {
                                             JournalAddToGroup(EventGroup(EventGroupDebug), text);
                                         });
                                         return 0;
                                     },
                                     [] {
                                         // The sink goes before the journal is unloaded, so an
                                         // error reported during or after the unload is not sent
                                         // to it.
                                         SetDebugErrorSink(nullptr);
                                         JournalUnload();
                                     }});
}

} // namespace scopix
