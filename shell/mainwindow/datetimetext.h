#pragma once

// The texts of the clock, the date hint and the date and time panel, from a
// given moment so that they can be checked on fixed dates.

#include <QDate>
#include <QString>
#include <QTime>

namespace scopix {

// "5 марта 2024 года (вторник)": genitive month, weekday in brackets.
QString LongDateText(const QDate &date);
// " Дата: 5.03.2024 "
QString DatePanelText(const QDate &date);
// " Время: 7:05:09 "
QString TimePanelText(const QTime &time);
// "7:05:09": the hour without a leading zero and no time zone.
QString ClockText(const QTime &time);

} // namespace scopix
