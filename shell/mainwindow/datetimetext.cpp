/*
 * Formats the short date and the clock with the C locale, so regional settings cannot change them;
 * the long date goes to FormatDateTimeLong as midnight of the given day.
 */
#include "datetimetext.h"

#include "localenames.h"

#include <QDateTime>
#include <QLocale>

namespace scopix {

QString LongDateText(const QDate &date)
{
    return FormatDateTimeLong(QDateTime(date, QTime(0, 0)),
                              QStringLiteral("d MMMM yyyy 'года' (dddd)"));
}

QString DatePanelText(const QDate &date)
{
    return QStringLiteral(" Дата: ") + QLocale::c().toString(date, QStringLiteral("d.MM.yyyy")) +
           QLatin1Char(' ');
}

QString TimePanelText(const QTime &time)
{
    return QStringLiteral(" Время: ") + ClockText(time) + QLatin1Char(' ');
}

QString ClockText(const QTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("H:mm:ss"));
}

} // namespace scopix
