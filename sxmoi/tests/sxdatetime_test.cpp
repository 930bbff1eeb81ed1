/*
 * Checks conversions between FILETIME ticks, TDateTime day numbers and QDateTime. One table of
 * known moments is run in both directions in UTC, and later tests add the edges, the wall-clock
 * fields and the local offset. The local test depends on the time zone set for the process.
 */
#include "sxdatetime.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// FILETIME counts 100 ns ticks from 1601. The 134774 days up to 1970 times 864000000000 ticks a
// day give this number.
constexpr TFileTime Unix1970 = 116444736000000000ULL;

struct UtcCase
{
    const char *what;
    TFileTime ft;
    TDateTime dt;
};

const UtcCase UtcCases[] = {
    {"FILETIME epoch", 0, -109205.0},
    {"TDateTime epoch", 94353120000000000ULL, 0.0},
    {"Unix epoch", Unix1970, 25569.0},
    {"one millisecond later", Unix1970 + 10000, 25569.0 + 1.0 / 86400000.0},
    {"noon 2000-01-01", 125912016000000000ULL, 36526.5},
    // Before the epoch the fraction still runs forward from midnight.
    {"1899-12-29 06:00", 94352472000000000ULL, -1.25},
};

} // namespace

TEST(DateTime, FileTimeAndDateTimeOnOneClockBothDirections)
{
    for (const UtcCase &c : UtcCases) {
        EXPECT_DOUBLE_EQ(sx::FileTimeToDateTimeUTC(c.ft), c.dt) << c.what;
        EXPECT_EQ(sx::DateTimeToFileTimeUTC(c.dt), c.ft) << c.what;
    }
}

TEST(DateTime, FileTimeEdges)
{
    // A fraction that rounds up to a whole day carries into the next day.
    EXPECT_EQ(sx::DateTimeToFileTimeUTC(1.0 - 1e-13), sx::DateTimeToFileTimeUTC(1.0));
    // Nothing before 1601 fits a FILETIME.
    EXPECT_EQ(sx::DateTimeToFileTimeUTC(-200000.0), 0u);
    // Zero is also the correct result for -109205.0, so a caller cannot tell a failure from the
    // first moment of 1601 by the result alone.
    EXPECT_EQ(sx::DateTimeToFileTimeUTC(std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST(DateTime, WallClockFields)
{
    const QDateTime t = sx::DateTimeToQDateTime(-1.25, Qt::UTC);
    EXPECT_EQ(t.date(), QDate(1899, 12, 29));
    EXPECT_EQ(t.time(), QTime(6, 0));
    EXPECT_DOUBLE_EQ(sx::QDateTimeToDateTime(t), -1.25);
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0), Qt::LocalTime);
    // The day number holds the clock reading, so noon local time gives .5 whatever the zone.
    EXPECT_DOUBLE_EQ(sx::QDateTimeToDateTime(noon), 36526.5);
    EXPECT_EQ(sx::DateTimeToQDateTime(36526.5), noon);
}

// The test runs with TZ=MSK-3: local time is UTC + 3 h all year.
TEST(DateTime, LocalConversionsBothDirections)
{
    // Three hours are 0.125 of a day, so the local value for 1970 is 25569.125.
    const TDateTime local1970 = 25569.0 + 3.0 / 24.0;
    struct Case
    {
        TFileTime ft;
        TDateTime local;
    };
    const Case cases[] = {
        {Unix1970, local1970},
        {125912016000000000ULL, 36526.5 + 3.0 / 24.0},
    };
    for (const Case &c : cases) {
        // Day numbers are compared with a tolerance because they are fractions in floating point,
        // but the way back must land on the exact tick.
        EXPECT_NEAR(FileTimeToDateTime(c.ft), c.local, 1e-9);
        EXPECT_EQ(DateTimeToFileTime(c.local), c.ft);
        EXPECT_EQ(DateTimeToFileTime(FileTimeToDateTime(c.ft)), c.ft);
    }
    EXPECT_NEAR(LocalTimeToUTC(local1970), 25569.0, 1e-9);
    EXPECT_NEAR(sx::UTCToLocalTime(25569.0), local1970, 1e-9);
}
