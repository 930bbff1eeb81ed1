#include "hooks.h"
#include "hostfixture.h"
#include "qtgtest.h"

#include <gtest/gtest.h>

TEST(Hooks, BuiltInProvidersGrantEveryRightAndDropEntries)
{
    using namespace scopix;
    for (const char *action : {"RunApplication", "RunCopy", "ScrMode", "CloseApplication",
                               "EditAdvancedMode", "EditMode", "EngMnem", "DC", "AC"}) {
        EXPECT_TRUE(RightsCheckAction(QString::fromLatin1(action), nullptr, -1)) << action;
        EXPECT_TRUE(RightsGetUserName().isEmpty());
    }
    EXPECT_TRUE(RightsLoad() && RightsInit(TRightsInitRecord{}) && RightsRegisterAction() &&
                RightsIsActionRegistered() && RightsChangeUser() && RightsDone() && RightsUnload());
    EXPECT_TRUE(RightsGetBaseUserName().isEmpty());

    EXPECT_TRUE(JournalLoad() && JournalInit(QStringLiteral("p.sxp"), nullptr));
    RegisterEventGroups();
    EXPECT_EQ(EventGroup(EventGroupControl), 0);
    EXPECT_EQ(JournalAddEvent(0, QStringLiteral("t"), QString()), 1);
    EXPECT_EQ(JournalAddToGroup(0, QStringLiteral("t")), 1);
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
    EXPECT_EQ(journal.names.size(), 6);
    for (const QString &name :
         {scopix::EventGroupStartStop, scopix::EventGroupDControl, scopix::EventGroupAControl,
          scopix::EventGroupControl, scopix::EventGroupAdjust, scopix::EventGroupDebug})
        EXPECT_EQ(journal.names.value(scopix::EventGroup(name)), name);
    scopix::SetJournalProvider(nullptr);
    scopix::RegisterEventGroups();
    EXPECT_EQ(scopix::EventGroup(scopix::EventGroupDebug), 0);
}
