#pragma once

// Russian long day and month names, and numbers with a point whatever the
// system's language says.

#include <QDateTime>
#include <QString>

namespace scopix {

// 1 = Sunday ... 7 = Saturday, as the program counts days; empty outside.
QString LongDayName(int sundayBased);
// 1 = January ... 12; genitive forms ("января"); empty outside.
QString LongMonthName(int month);

// Formats like QDateTime::toString(format) in the C locale, except that
// "dddd" gives the Russian day name and "MMMM" the Russian month name.
QString FormatDateTimeLong(const QDateTime &dt, const QString &format);

// Numbers in files and clipboard texts use a point: the default QLocale and
// the C library's numeric category are set to C. Called at start and again
// when the system reports a locale change.
void ApplyDecimalPoint();

} // namespace scopix
