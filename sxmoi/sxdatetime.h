#pragma once

// TDateTime: days since 1899-12-30 00:00 as a double, the fraction being the
// time of day (before the epoch the fraction still counts forward from the day's
// midnight, so -1.25 is 1899-12-29 06:00). FILETIME (TFileTime): 100 ns
// intervals since 1601-01-01 UTC. The converters below take value-record time
// stamps (UTC) to local time for display and back.

#include "passprecords.h"
#include "sxmoiglobal.h"

#include <QDateTime>

using TDateTime = double;

namespace sx {

// Plain arithmetic, no time zone: FILETIME and TDateTime on the same clock.
SXMOI_EXPORT TDateTime FileTimeToDateTimeUTC(TFileTime ft);
// Rounded to the nearest millisecond; times before 1601 give 0.
SXMOI_EXPORT TFileTime DateTimeToFileTimeUTC(TDateTime dt);

// The wall-clock fields of dt, with the given time spec (Qt::LocalTime or Qt::UTC).
SXMOI_EXPORT QDateTime DateTimeToQDateTime(TDateTime dt, Qt::TimeSpec spec = Qt::LocalTime);
// The wall-clock fields of value (in its own time spec) as TDateTime.
SXMOI_EXPORT TDateTime QDateTimeToDateTime(const QDateTime &value);

SXMOI_EXPORT TDateTime UTCToLocalTime(TDateTime utc);

} // namespace sx

// A value-record time stamp (UTC) as local date and time.
SXMOI_EXPORT TDateTime FileTimeToDateTime(TFileTime ft);
// Local date and time as a FILETIME (UTC); the inverse of FileTimeToDateTime.
SXMOI_EXPORT TFileTime DateTimeToFileTime(TDateTime local);
SXMOI_EXPORT TDateTime LocalTimeToUTC(TDateTime local);
