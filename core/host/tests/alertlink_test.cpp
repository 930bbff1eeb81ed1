/*
 * Runs the host's alarm calls against alert libraries whose paths come from environment variables,
 * plus one path that does not exist. A library that does not load makes each call answer -1, while
 * a complete one answers through its own codes and reports acknowledgements through the
 * alarmNotified signal. That signal arrives by way of the event loop, so the tests wait on a spy
 * after acknowledging. The last test compares memory mappings before and after many
 * acknowledgements.
 */
#include "alertbinding.h"
#include "qtgtest.h"

#include "sxcontrolhost.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace scopix;

namespace {
QString envPath(const char *name)
{
    return qEnvironmentVariable(name);
}
} // namespace

TEST(AlertLink, AbsentOrIncompleteLibraryLeavesSubscriptionsAnsweringMinusOne)
{
    const TSXAlarmRecord alarm{1, QStringLiteral("a"), QStringLiteral("b")};
    for (const QString &path :
         {QStringLiteral("/nonexistent/AlertLink.so"), envPath("ALERTLINK_NOINIT")}) {
        T_SXControl host(path);
        EXPECT_FALSE(host.AlertLink().Loaded()) << path.toStdString();
        EXPECT_EQ(host.AlarmsSubscribe(1, 2, 3, 4), -1) << path.toStdString();
        EXPECT_EQ(host.AlarmsAckAlarm(1, &alarm), -1) << path.toStdString();
        EXPECT_EQ(host.AlarmsUnsubscribe(1, 1), -1) << path.toStdString();
    }
}

TEST(AlertLink, CompleteLibraryForwardsAndNotifiesOnTheMainThread)
{
    T_SXControl host(envPath("ALERTLINK_FULL"));
    ASSERT_TRUE(host.AlertLink().Loaded());
    const int subscription = host.AlarmsSubscribe(77, 0, 0, 0);
    EXPECT_GT(subscription, 0);
    // A null record is refused with -1 even though the library is loaded and tag 77 is subscribed.
    EXPECT_EQ(host.AlarmsAckAlarm(77, nullptr), -1);

    Qt::HANDLE receivedOn = nullptr;
    QSignalSpy spy(&host.AlertLink(), &TAlertLink::alarmNotified);
    // The direct connection runs the lambda in whichever thread emits the signal. A queued one
    // would run it in the receiver's thread and so hide an emission from the library's thread.
    QObject::connect(
        &host.AlertLink(), &TAlertLink::alarmNotified, &host.AlertLink(),
        [&](int, int) { receivedOn = QThread::currentThreadId(); }, Qt::DirectConnection);
    const TSXAlarmRecord alarm{42, QStringLiteral("Авария"), QStringLiteral("насос")};
    EXPECT_EQ(host.AlarmsAckAlarm(77, &alarm), 1);
    EXPECT_EQ(host.AlarmsAckAlarm(78, &alarm), -2); // nobody subscribed with that tag
    // The wait runs the event loop that delivers the notification. It is an ASSERT because the
    // next lines index spy[0].
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy[0][0].toInt(), subscription);
    EXPECT_EQ(spy[0][1].toInt(), 42);
    EXPECT_EQ(receivedOn, QThread::currentThreadId());

    EXPECT_EQ(host.AlarmsUnsubscribe(subscription, 77), 0);
    EXPECT_EQ(host.AlarmsUnsubscribe(subscription, 77), -2);
}

namespace {
// Counts one line per mapping, or gives -1 if the file cannot be opened, which the caller's
// ASSERT_GT catches.
int mappingCount()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return maps.readAll().count('\n');
}
} // namespace

// Every acknowledgement reports from a thread of the library's own; a station
// acknowledges alarms for months, so those threads must not pile up.
TEST(AlertLink, ManyAcknowledgementsLeaveNoThreadsBehind)
{
    T_SXControl host(envPath("ALERTLINK_FULL"));
    ASSERT_TRUE(host.AlertLink().Loaded());
    const int subscription = host.AlarmsSubscribe(91, 0, 0, 0);
    QSignalSpy spy(&host.AlertLink(), &TAlertLink::alarmNotified);
    const TSXAlarmRecord alarm{1, QStringLiteral("a"), QStringLiteral("b")};
    // Taken after loading and subscribing, so the library's own mappings belong to the baseline.
    const int before = mappingCount();
    ASSERT_GT(before, 0);
    constexpr int Acks = 300;
    for (int i = 0; i < Acks; ++i)
        ASSERT_EQ(host.AlarmsAckAlarm(91, &alarm), 1);
    // All 300 notifications must be in before counting again. If each thread kept even one
    // mapping, the growth would be 300, far above the limit of 50.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == Acks; }, 10000));
    // A thread left unjoined keeps its stack mapped; a handful of mappings is noise.
    EXPECT_LT(mappingCount() - before, 50);
    EXPECT_EQ(host.AlarmsUnsubscribe(subscription, 91), 0);
}
