#pragma once

// The event-journal and user-rights hooks. This system has no journal and no
// rights server: every right is granted, the user name is empty and journal
// entries are dropped. A real provider (and the tests' recording sink) plugs
// in through SetJournalProvider / SetRightsProvider; the free functions below
// are what the program calls at every event and right check.

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>

class QObject;

namespace scopix {

class JournalProvider
{
public:
    virtual ~JournalProvider() = default;
    virtual bool Load() { return true; }
    virtual bool Init(const QString &projectFile, void *criticalSection, int reserved);
    // The group handle.
    virtual int RegisterGroup(const QString &name, const QString &author,
                              const QString &description);
    virtual int AddEvent(int group, const QString &text, const QString &user, int a, int b);
    virtual int AddToGroup(int group, const QString &text);
    virtual bool ClearUserGroup() { return true; }
    virtual bool SelectGroup() { return true; }
    // ID receives the alarm's identifier.
    virtual int AddAlarm(QUuid &id, int group, const QString &text, const QString &user, int a,
                         int b);
    virtual int AckAlarm(int a, int b);
    virtual bool Done() { return true; }
    virtual bool Unload() { return true; }
};

// The rights hook's initialisation record, filled at project opening. The
// hook is part of the program, so this is a plain structure, not a layout.
struct TRightsInitRecord
{
    QString ProjectFile;
    void *CriticalSection = nullptr; // the process-wide one, for outside users
    // The hook reports a new current user with its name.
    std::function<void(const QString &name)> UserChanged;
};

class RightsProvider
{
public:
    virtual ~RightsProvider() = default;
    virtual bool Load() { return true; }
    virtual bool Init(const TRightsInitRecord &record);
    // host is the host-services object or nullptr; mode 0 or -1.
    virtual bool CheckAction(const QString &action, QObject *host, int mode);
    virtual bool RegisterAction() { return true; }
    virtual bool IsActionRegistered() { return true; }
    virtual bool ChangeUser() { return true; }
    virtual void SetupDialog() {}
    virtual QString UserName() const { return m_userName; }
    virtual QString BaseUserName() const { return m_baseUserName; }
    virtual bool Done() { return true; }
    virtual bool Unload() { return true; }

protected:
    QString m_userName;
    QString m_baseUserName;
};

// nullptr puts the built-in provider back. The provider is not owned.
void SetJournalProvider(JournalProvider *provider);
void SetRightsProvider(RightsProvider *provider);

bool JournalLoad();
bool JournalInit(const QString &projectFile, void *criticalSection, int reserved = 0);
int JournalRegisterGroup(const QString &name, const QString &author, const QString &description);
int JournalAddEvent(int group, const QString &text, const QString &user, int a = 0, int b = 0);
int JournalAddToGroup(int group, const QString &text);
bool JournalClearUserGroup();
bool JournalSelectGroup();
int JournalAddAlarm(QUuid &id, int group, const QString &text, const QString &user, int a, int b);
int JournalAckAlarm(int a, int b);
bool JournalDone();
bool JournalUnload();

// The program's six event groups, registered at each project opening.
inline const QString EventGroupStartStop = QStringLiteral("Tarnis_Start_Stop");
inline const QString EventGroupDControl = QStringLiteral("Tarnis_DControl");
inline const QString EventGroupAControl = QStringLiteral("Tarnis_AControl");
inline const QString EventGroupControl = QStringLiteral("Tarnis_Control");
inline const QString EventGroupAdjust = QStringLiteral("Tarnis_Adjust");
inline const QString EventGroupDebug = QStringLiteral("Tarnis_Debug");
// Registers the six groups (name also as author, empty description) and keeps
// their handles for EventGroup.
void RegisterEventGroups();
// The handle of one of the six groups; 0 before RegisterEventGroups.
int EventGroup(const QString &name);

// The start-up steps of both hooks: the rights hook loaded, then the
// journal hook, whose debug group then receives ReportDebugError; unloaded in
// reverse order at shut-down.
void AddHookStartSteps();

bool RightsLoad();
bool RightsInit(const TRightsInitRecord &record);
bool RightsCheckAction(const QString &action, QObject *host = nullptr, int mode = 0);
bool RightsRegisterAction();
bool RightsIsActionRegistered();
bool RightsChangeUser();
void RightsSetupDialog();
QString RightsGetUserName();
QString RightsGetBaseUserName();
bool RightsDone();
bool RightsUnload();

} // namespace scopix
