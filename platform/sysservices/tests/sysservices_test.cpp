/*
 * Covers which service object is handed out and what the restart call contains, without sending
 * it. The tests need the test-run variable set in the environment; the first one checks that
 * before it touches the real service.
 */
#include "sysservices.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace scopix;

namespace {

TEST(SystemServices, TestRunsNeverGetTheRealRestart)
{
    // An ASSERT, since going on without the mark would send a real restart request below.
    ASSERT_TRUE(IsTestRun());
    EXPECT_NE(dynamic_cast<RecordingSystemServices *>(&SystemServices()), nullptr);
    // Even called directly, the real service refuses in a test run.
    LogindSystemServices real;
    EXPECT_FALSE(real.RebootSystem());
}

TEST(SystemServices, ReplacedServicesAreUsedUntilReset)
{
    RecordingSystemServices rec;
    // Differs from the default true, so the false result below shows that this recorder answered.
    rec.rebootResult = false;
    SetSystemServices(&rec);
    EXPECT_FALSE(SystemServices().RebootSystem());
    EXPECT_TRUE(SystemServices().SetHighPriority());
    EXPECT_EQ(rec.calls,
              (QList<RecordingSystemServices::Call>{RecordingSystemServices::Call::Reboot,
                                                    RecordingSystemServices::Call::HighPriority}));
    // The recorder is a local, so the global pointer must be reset before it goes out of scope.
    SetSystemServices(nullptr);
    EXPECT_NE(&SystemServices(), &rec);
}

TEST(SystemServices, RebootAsksLogindWithoutInteraction)
{
    const QDBusMessage msg = LogindSystemServices::rebootMessage();
    EXPECT_EQ(msg.service(), QStringLiteral("org.freedesktop.login1"));
    EXPECT_EQ(msg.path(), QStringLiteral("/org/freedesktop/login1"));
    EXPECT_EQ(msg.interface(), QStringLiteral("org.freedesktop.login1.Manager"));
    EXPECT_EQ(msg.member(), QStringLiteral("Reboot"));
    ASSERT_EQ(msg.arguments().size(), 1);
    // The argument's type sets the D-Bus signature; an int would convert to false just as well but
    // be sent as another type.
    EXPECT_EQ(msg.arguments().at(0).metaType(), QMetaType::fromType<bool>());
    EXPECT_FALSE(msg.arguments().at(0).toBool());
}

} // namespace
