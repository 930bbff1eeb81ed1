#pragma once

// The few services of the operating system the program asks for. Code calls them through
// SystemServices(), so tests and scripted runs get a recorder and never restart the machine.

#include <QDBusMessage>
#include <QList>
#include <QString>

namespace scopix {

class ISystemServices
{
public:
    virtual ~ISystemServices() = default;
    // Asks the system to restart; true when the request was accepted.
    virtual bool RebootSystem() = 0;
    // Raises the priority of this process; best effort, false when refused.
    virtual bool SetHighPriority() = 0;
};

// Restart through logind over the system bus, priority through setpriority.
class LogindSystemServices : public ISystemServices
{
public:
    static constexpr int kHighPriorityNice = -10;

    bool RebootSystem() override;
    bool SetHighPriority() override;
    // The call RebootSystem() sends: Manager.Reboot(interactive = false).
    static QDBusMessage rebootMessage();
};

// Records the calls and answers with the configured results.
class RecordingSystemServices : public ISystemServices
{
public:
    enum class Call { Reboot, HighPriority };

    bool RebootSystem() override;
    bool SetHighPriority() override;

    QList<Call> calls;
    bool rebootResult = true;
    bool priorityResult = true;
};

// The process-wide services. Unless set, the real ones, except in test runs
// ($SCOPIX_TEST_WORK set), which get a process-wide recorder.
ISystemServices &SystemServices();
// Replaces the process-wide services (nullptr: back to the default); not owned.
void SetSystemServices(ISystemServices *services);
// True when the environment marks a test run; the real restart then refuses to act.
bool IsTestRun();

} // namespace scopix
