/*
 * Turns the long day and month fields of a Qt date format into quoted Russian names and leaves the
 * other fields to the C locale. ApplyDecimalPoint stands apart from this: it changes the defaults
 * of the whole process.
 */
#include "localenames.h"

#include <QLocale>

#include <clocale>

namespace scopix {

namespace {

const char16_t *const DayNames[7] = {u"воскресенье", u"понедельник", u"вторник", u"среда",
                                     u"четверг",     u"пятница",     u"суббота"};
const char16_t *const MonthNames[12] = {u"января",   u"февраля", u"марта",  u"апреля",
                                        u"мая",      u"июня",    u"июля",   u"августа",
                                        u"сентября", u"октября", u"ноября", u"декабря"};

// A name as a quoted literal of a Qt date format.
QString Quoted(const QString &name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

} // namespace

QString LongDayName(int sundayBased)
{
    if (sundayBased < 1 || sundayBased > 7)
        return QString();
    return QString::fromUtf16(DayNames[sundayBased - 1]);
}

QString LongMonthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(MonthNames[month - 1]);
}

QString FormatDateTimeLong(const QDateTime &dt, const QString &format)
{
    // Qt counts Monday as 1 and Sunday as 7.
    const int day = dt.date().dayOfWeek() % 7 + 1;
    const int month = dt.date().month();
    QString out;
    bool inQuote = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is copied unchanged; a doubled quote flips the flag twice and leaves it
            // as it was.
            inQuote = !inQuote;
            out += c;
            ++i;
            continue;
        }
        // Equal letters in a row form one field, and only a run of exactly four is replaced: "d
        // MMMM yyyy" in May becomes "d 'мая' yyyy", while "MMM" goes through as it is.
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (!inQuote && run == 4 && c == QLatin1Char('d'))
            out += Quoted(LongDayName(day));
        else if (!inQuote && run == 4 && c == QLatin1Char('M'))
            out += Quoted(LongMonthName(month));
        else
            out += format.mid(i, run);
        i += run;
    }
    // The quotes make Qt print the inserted names as they stand.
    return QLocale::c().toString(dt, out);
}

void ApplyDecimalPoint()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace scopix
