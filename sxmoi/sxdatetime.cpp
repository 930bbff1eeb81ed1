/*
 * Converts between FILETIME ticks, TDateTime days and QDateTime. TDateTime values are split into a
 * signed day and a forward-counting fraction, then joined again by the same rule. The zone-free
 * functions do the arithmetic; the local ones add or subtract the zone offset, which Qt supplies
 * for the instant concerned.
 */
#include "sxdatetime.h"

#include <cmath>

namespace {

constexpr std::int64_t TicksPerDay = 864000000000LL; // 100 ns units
constexpr std::int64_t DaysFrom1601To1899 = 109205;  // 1601-01-01 .. 1899-12-30
constexpr std::int64_t TicksFrom1601To1970 = 116444736000000000LL;
constexpr std::int64_t MSecsPerDay = 86400000;
const QDate Epoch(1899, 12, 30);

// Splits dt into its day and the time of day (0 <= frac < 1).
void SplitDateTime(TDateTime dt, std::int64_t &day, double &frac)
{
    // Truncation toward zero keeps the stored day: -1.25 gives day -1 and fraction 0.25, where
    // floor would give day -2.
    const double t = std::trunc(dt);
    day = static_cast<std::int64_t>(t);
    frac = std::fabs(dt - t);
}

TDateTime JoinDateTime(std::int64_t day, double frac)
{
    // The inverse of the split: for a negative day the fraction is subtracted, so day -1 at 06:00
    // becomes -1.25.
    return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

// Local offset from UTC, in seconds, at the UTC instant ft.
int LocalOffsetAt(TFileTime ft)
{
    const qint64 ms = (static_cast<std::int64_t>(ft) - TicksFrom1601To1970) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc();
}

} // namespace

namespace sx {

TDateTime FileTimeToDateTimeUTC(TFileTime ft)
{
    const auto ticks = static_cast<std::int64_t>(ft);
    // Whole days are divided off in integers, so only the remainder within a day is rounded to a
    // double.
    const std::int64_t days = ticks / TicksPerDay;
    const std::int64_t rem = ticks % TicksPerDay;
    return JoinDateTime(days - DaysFrom1601To1899,
                        static_cast<double>(rem) / static_cast<double>(TicksPerDay));
}

TFileTime DateTimeToFileTimeUTC(TDateTime dt)
{
    if (!std::isfinite(dt))
        return 0;
    std::int64_t day;
    double frac;
    SplitDateTime(dt, day, frac);
    // A double of days carries about a microsecond near today's dates: keep
    // whole milliseconds so that a time written as 1 ms does not come back as
    // 0.9999999 ms.
    auto ms = static_cast<std::int64_t>(std::llround(frac * MSecsPerDay));
    // Rounding can reach a full day: a fraction of 0.999999999 gives 86400000 ms, which becomes
    // midnight of the next day.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        ++day;
    }
    const std::int64_t ticks = ms * 10000;
    const std::int64_t d = day + DaysFrom1601To1899;
    if (d < 0)
        return 0;
    return static_cast<TFileTime>(d * TicksPerDay + ticks);
}

QDateTime DateTimeToQDateTime(TDateTime dt, Qt::TimeSpec spec)
{
    std::int64_t day;
    double frac;
    SplitDateTime(dt, day, frac);
    auto ms = static_cast<std::int64_t>(std::llround(frac * MSecsPerDay));
    // The same carry as above; QTime has no 24:00, so 86400000 ms would be an invalid time.
    if (ms >= MSecsPerDay) {
        ms -= MSecsPerDay;
        ++day;
    }
    return QDateTime(Epoch.addDays(day), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                     spec);
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    const std::int64_t day = Epoch.daysTo(value.date());
    const double frac = value.time().msecsSinceStartOfDay() / static_cast<double>(MSecsPerDay);
    return JoinDateTime(day, frac);
}

TDateTime UTCToLocalTime(TDateTime utc)
{
    return QDateTimeToDateTime(DateTimeToQDateTime(utc, Qt::UTC).toLocalTime());
}

} // namespace sx

TDateTime FileTimeToDateTime(TFileTime ft)
{
    // The offset is in seconds and a second is 10000000 ticks, so UTC+3 adds 108000000000. Results
    // before 1601 are held at 0.
    const std::int64_t local = static_cast<std::int64_t>(ft) + LocalOffsetAt(ft) * 10000000LL;
    return sx::FileTimeToDateTimeUTC(static_cast<TFileTime>(std::max<std::int64_t>(local, 0)));
}

TFileTime DateTimeToFileTime(TDateTime local)
{
    // The local clock reading is first converted as if it were UTC; subtracting the offset valid
    // at that local time then gives the real UTC instant.
    const TFileTime asUtc = sx::DateTimeToFileTimeUTC(local);
    const int offset = sx::DateTimeToQDateTime(local, Qt::LocalTime).offsetFromUtc();
    const std::int64_t ft = static_cast<std::int64_t>(asUtc) - offset * 10000000LL;
    return static_cast<TFileTime>(std::max<std::int64_t>(ft, 0));
}

TDateTime LocalTimeToUTC(TDateTime local)
{
    return sx::QDateTimeToDateTime(sx::DateTimeToQDateTime(local, Qt::LocalTime).toUTC());
}
