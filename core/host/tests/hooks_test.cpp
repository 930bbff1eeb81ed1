/*
 * Exercises the rights and journal hooks, first with the built-in providers and then with
 * recording ones plugged in. Providers are set as process-wide pointers, and the event group
 * handles come from whichever journal was set when RegisterEventGroups last ran, so the groups are
 * registered again after each change of provider. The last test follows a whole start and finish,
 * and checks the order of loading and that debug reports reach the journal only between the two.
 */
#include "hooks.h"
#include "hostfixture.h"
#include "log.h"
#include "messages.h"
#include "qtgtest.h"
#include "registry.h"
#include "startup.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(Hooks, BuiltInProvidersGrantEveryRightAndDropEntries)
{
    using namespace scopix;
    for (const char *action : {"RunApplication", "RunCopy", "ScrMode", "CloseApplication",
                               "EditAdvancedMode", "EditMode", "EngMnem", "DC", "AC"}) {
        EXPECT_TRUE(RightsCheckAction(QString::fromLatin1(action), nullptr, -1)) << action;
        EXPECT_TRUE(RightsGetUserName().isEmpty());
    }
    // The chain stops at the first false, so a failure here means the later calls did not run.
    EXPECT_TRUE(RightsLoad() && RightsInit(TRightsInitRecord{}) && RightsRegisterAction() &&
                RightsIsActionRegistered() && RightsChangeUser() && RightsDone() && RightsUnload());
    EXPECT_TRUE(RightsGetBaseUserName().isEmpty());

    EXPECT_TRUE(JournalLoad() && JournalInit(QStringLiteral("p.sxp"), nullptr));
    RegisterEventGroups();
    EXPECT_EQ(EventGroup(EventGroupControl), 0);
    EXPECT_EQ(JournalAddEvent(0, QStringLiteral("t"), QString()), 1);
    EXPECT_EQ(JournalAddToGroup(0, QStringLiteral("t")), 1);
    // Starts as a real identifier, so finding it null afterwards proves that JournalAddAlarm
    // cleared it.
    QUuid id = QUuid::createUuid();
    JournalAddAlarm(id, 0, QStringLiteral("t"), QString(), 0, 0);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(JournalAckAlarm(1, 2), 1);
    EXPECT_TRUE(JournalClearUserGroup() && JournalSelectGroup() && JournalDone() &&
                JournalUnload());
}

TEST(Hooks, PluggedProviderReceivesTheSixProgramGroups)
{
    RecordingJournal journal;
    scopix::SetJournalProvider(&journal);
    scopix::RegisterEventGroups();
    // Handles from the recording journal are distinct, so six names mean six registrations. The
    // loop then goes from name to handle and back to the name, which would fail if two groups had
    // swapped handles.
    EXPECT_EQ(journal.names.size(), 6);
    for (const QString &name :
         {scopix::EventGroupStartStop, scopix::EventGroupDControl, scopix::EventGroupAControl,
          scopix::EventGroupControl, scopix::EventGroupAdjust, scopix::EventGroupDebug})
        EXPECT_EQ(journal.names.value(scopix::EventGroup(name)), name);
    scopix::SetJournalProvider(nullptr);
    // Without this the groups would keep the recording journal's handles, which start at 100; the
    // built-in provider gives 0.
    scopix::RegisterEventGroups();
    EXPECT_EQ(scopix::EventGroup(scopix::EventGroupDebug), 0);
}

namespace {

// Reports success for the mutex and the message registration and drops messages, so start-up goes
// ahead without signalling between processes.
struct QuietInstance : scopix::InstanceSignal
{
    bool createMutex(QString *) override { return true; }
    bool registerMessage() override { return true; }
    void postMessage(int, int) override {}
    void onMessage(std::function<void(int, int)>) override {}
    void closeMutex() override {}
};

struct TracingJournal : RecordingJournal
{
    // Must be set before the start-up, since Load and Unload write through it unchecked. Both
    // tracing providers share one list, which is what makes their relative order visible.
    QStringList *trace = nullptr;
    bool Load() override
    {
        *trace << "JournalLoad";
        return true;
    }
    bool Unload() override
    {
        *trace << "JournalUnload";
        return true;
    }
};

struct TracingRights : scopix::RightsProvider
{
    QStringList *trace = nullptr;
    bool Load() override
    {
        *trace << "RightsLoad";
        return true;
    }
    bool Unload() override
    {
        *trace << "RightsUnload";
        return true;
    }
};

} // namespace

TEST(Hooks, LoadedOnceByTheStartUpAndTheDebugReportsReachTheJournalMeanwhile)
{
    using namespace scopix;
    QStringList trace;
    TracingJournal journal;
    journal.trace = &trace;
    TracingRights rights;
    rights.trace = &trace;
    SetJournalProvider(&journal);
    SetRightsProvider(&rights);
    MessageScript::enable();
    MessageScript::clear();
    // Leaves the hook steps as the only ones that start() runs.
    ClearStartSteps();
    AddHookStartSteps();

    const QString path = qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()) + "/hooks.reg";
    // Settings left by an earlier run must not influence this start.
    QFile::remove(path);
    Registry registry(path);
    QuietInstance instance;
    Sounds sounds;
    InitDeinit init(registry, instance, sounds);
    ASSERT_EQ(init.start(), ExitNormal);
    EXPECT_EQ(trace, (QStringList{"RightsLoad", "JournalLoad"}));

    // Registered before the report, so that the recorded handle can be turned back into the
    // group's name.
    RegisterEventGroups();
    ReportDebugError(QStringLiteral("Не удалось сохранить"));
    ASSERT_EQ(journal.entries.size(), 1);
    EXPECT_EQ(journal.entries[0].group, EventGroupDebug);
    EXPECT_EQ(journal.entries[0].text, QStringLiteral("Не удалось сохранить"));
    EXPECT_EQ(MessageScript::records().size(), 1); // and shown

    init.finish();
    // Unloading runs in reverse: the journal goes first, while the rights provider is still
    // loaded.
    EXPECT_EQ(trace, (QStringList{"RightsLoad", "JournalLoad", "JournalUnload", "RightsUnload"}));
    // Unloaded: the journal hears no more.
    ReportDebugError(QStringLiteral("потом"));
    EXPECT_EQ(journal.entries.size(), 1);

    ClearStartSteps();
    // Both providers are locals of this test, so the global pointers must be dropped before they
    // go out of scope.
    SetJournalProvider(nullptr);
    SetRightsProvider(nullptr);
    RegisterEventGroups();
}
