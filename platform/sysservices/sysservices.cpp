/*
 * Hands out the object that carries out restart and priority requests, chosen anew on each
 * SystemServices() call: the one set by SetSystemServices(), else a recorder in a test run, else
 * the logind one. The test-run check is repeated in RebootSystem(), which covers an object created
 * without going through that choice.
 */
#include "sysservices.h"

#include <QDBusConnection>
#include <QDBusReply>

#include <sys/resource.h>

namespace scopix {

namespace {
// Not owned: whoever sets it must reset it before the object dies.
ISystemServices *g_services = nullptr;
} // namespace

bool IsTestRun()
{
    // A variable set to an empty value counts as unset.
    return !qEnvironmentVariableIsEmpty("SCOPIX_TEST_WORK");
}

QDBusMessage LogindSystemServices::rebootMessage()
{
    QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Reboot"));
    msg << false; // interactive: no authentication dialog
    return msg;
}

bool LogindSystemServices::RebootSystem()
{
    if (IsTestRun())
        return false; // a test that reached the real service must not restart the machine
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // Blocks for up to ten seconds; a D-Bus error or a timeout gives an error message instead of a
    // reply, and so false.
    const QDBusMessage reply = bus.call(rebootMessage(), QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LogindSystemServices::SetHighPriority()
{
    // Process id 0 means the calling process. A negative nice value usually needs privileges, so a
    // refusal is an ordinary result.
    return ::setpriority(PRIO_PROCESS, 0, kHighPriorityNice) == 0;
}

bool RecordingSystemServices::RebootSystem()
{
    calls.append(Call::Reboot);
    return rebootResult;
}

bool RecordingSystemServices::SetHighPriority()
{
    calls.append(Call::HighPriority);
    return priorityResult;
}

ISystemServices &SystemServices()
{
    if (g_services)
        return *g_services;
    if (IsTestRun()) {
        // Lives until the process ends, so its recorded calls add up across tests.
        static RecordingSystemServices recorder;
        return recorder;
    }
    static LogindSystemServices real;
    return real;
}

void SetSystemServices(ISystemServices *services)
{
    g_services = services;
}

} // namespace scopix
