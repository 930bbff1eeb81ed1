#include "alertbinding.h"
#include "qtgtest.h"

#include "sxcontrolhost.h"
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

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
    EXPECT_EQ(host.AlarmsAckAlarm(77, nullptr), -1);

    Qt::HANDLE receivedOn = nullptr;
    QSignalSpy spy(&host.AlertLink(), &TAlertLink::alarmNotified);
    QObject::connect(
        &host.AlertLink(), &TAlertLink::alarmNotified, &host.AlertLink(),
        [&](int, int) { receivedOn = QThread::currentThreadId(); }, Qt::DirectConnection);
    const TSXAlarmRecord alarm{42, QStringLiteral("Авария"), QStringLiteral("насос")};
    EXPECT_EQ(host.AlarmsAckAlarm(77, &alarm), 1);
    EXPECT_EQ(host.AlarmsAckAlarm(78, &alarm), -2); // nobody subscribed with that tag
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy[0][0].toInt(), subscription);
    EXPECT_EQ(spy[0][1].toInt(), 42);
    EXPECT_EQ(receivedOn, QThread::currentThreadId());

    EXPECT_EQ(host.AlarmsUnsubscribe(subscription, 77), 0);
    EXPECT_EQ(host.AlarmsUnsubscribe(subscription, 77), -2);
}
