/*
 * Checks Russian day and month names in long date formats, and that numbers keep a decimal point
 * although the locale uses a comma.
 */
#include "localenames.h"
#include "qtgtest.h"
#include "sxutils.h"

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

using namespace scopix;

TEST(LocaleNames, LongDatesUseRussianNamesWithGenitiveMonths)
{
    struct Case
    {
        QDate date;
        QString format;
        QString expected;
    };
    const Case cases[] = {
        {QDate(2024, 3, 8), "dddd, d MMMM yyyy", "пятница, 8 марта 2024"},
        {QDate(2023, 1, 1), "dddd d MMMM", "воскресенье 1 января"},
        {QDate(2023, 12, 30), "d MMMM, dddd", "30 декабря, суббота"},
        {QDate(2023, 5, 15), "dd.MM.yyyy ddd", "15.05.2023 Mon"}, // short forms untouched
        {QDate(2023, 5, 15), "'dddd' MMMM", "dddd мая"},          // quoted text stays
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTimeLong(QDateTime(c.date, QTime(10, 0)), c.format), c.expected);
    // Day 2 is Monday, so the week is not counted from Monday; 0 and month 13 lie outside the
    // ranges.
    EXPECT_EQ(LongDayName(2), "понедельник");
    EXPECT_EQ(LongDayName(0), "");
    EXPECT_EQ(LongMonthName(9), "сентября");
    EXPECT_EQ(LongMonthName(13), "");
}

TEST(LocaleNames, NumbersUseAPointUnderACommaLocale)
{
    // Sets the comma on purpose, so that ApplyDecimalPoint has something to change.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The C library too, where the machine has the locale.
    const bool cRussian = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
    // Without a comma here the checks below would pass even if ApplyDecimalPoint did nothing.
    ASSERT_EQ(QLocale().decimalPoint(), ",");

    ApplyDecimalPoint();
    EXPECT_EQ(QLocale().toString(1.5), "1.5");
    EXPECT_EQ(QLocale().toDouble("2.25"), 2.25);
    EXPECT_EQ(sx::FormatReal(-0.125), "-0.125");
    char buf[32];
    // snprintf follows the C library's locale, which is separate from QLocale and needs its own
    // check.
    std::snprintf(buf, sizeof buf, "%.2f", 3.25);
    EXPECT_STREQ(buf, "3.25") << (cRussian ? "ru_RU" : "C");
}
