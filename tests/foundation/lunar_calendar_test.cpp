/*
 * Checks the conversion of Gregorian dates to lunar ones, written as eight digits, and the month
 * and year lengths behind it. Fixed pairs of dates pin single conversions, while a table of lunar
 * new years and a list of leap months test the tables by a second route: lengths counted between
 * Gregorian dates must equal the lengths the library reports. Dates just outside the covered span,
 * 1901-01-01 to 2051-02-10, must give empty text. The tests share no state and can run in any
 * order.
 */
#include "foundation/rules/lunar_calendar.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

namespace {

using foundation::DayNumberToLunar;
using foundation::LunarLeapMonth;
using foundation::LunarMonthDays;
using foundation::LunarYearDays;
using foundation::SolarToLunar;
using foundation::WholeDaysBetween;

// An empty QString becomes "", so a date without a lunar counterpart can be compared like the
// rest.
std::string lunar(const QDate& date)
{
    return SolarToLunar(date).toStdString();
}

// Zero padding keeps each field at a fixed width: 2023, 2, 1 gives "20230201", not "202321".
std::string eightDigits(int year, int month, int day)
{
    return QStringLiteral("%1%2%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .toStdString();
}

struct Case
{
    QDate solar;
    const char* lunar;
};

// The dates sit in pairs on both sides of a month or year change, where an error of one day shows.
// The 2023 rows also fix that a leap month repeats its predecessor's number, so two solar dates
// share "20230201".
TEST(SolarToLunar, KnownDates)
{
    const Case cases[] = {
        {QDate(1901, 1, 1), "19001111"},   // first covered day
        {QDate(1901, 1, 19), "19001129"},  // last day of the 11th month of 1900
        {QDate(1901, 1, 20), "19001201"},  // its 12th month
        {QDate(1901, 2, 18), "19001230"},  // lunar new year's eve
        {QDate(1901, 2, 19), "19010101"},  // first day of lunar 1901
        {QDate(2023, 2, 20), "20230201"},  // second month of 2023
        {QDate(2023, 3, 22), "20230201"},  // the leap month after it, same number
        {QDate(2023, 4, 20), "20230301"},  // third month
        {QDate(2024, 2, 9), "20231230"},   // end of the 384-day year
        {QDate(2024, 2, 10), "20240101"},  // lunar new year 2024
        {QDate(1933, 7, 22), "19330530"},  // the leap fifth month of 1933 has 30 days
        {QDate(1933, 7, 23), "19330601"},  // sixth month
        {QDate(2025, 4, 27), "20250330"},  // the third month of 2025 has 30 days
        {QDate(2025, 4, 28), "20250401"},  // fourth month
        {QDate(2050, 12, 31), "20501118"}, // last Gregorian day of 2050
        {QDate(2051, 2, 10), "20501229"},  // last covered day
    };
    // EXPECT lets the remaining rows run after a failure; the ISO date names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(lunar(c.solar), c.lunar) << c.solar.toString(Qt::ISODate).toStdString();
}

// The first two dates are the direct neighbours of the covered span; a null QDate must give empty
// text as well.
TEST(SolarToLunar, EmptyOutsideTheTables)
{
    EXPECT_EQ(lunar(QDate(1900, 12, 31)), "");
    EXPECT_EQ(lunar(QDate(2051, 2, 11)), "");
    EXPECT_EQ(lunar(QDate(1800, 6, 1)), "");
    EXPECT_EQ(lunar(QDate(2200, 6, 1)), "");
    EXPECT_EQ(lunar(QDate()), "");
    // Day numbers outside the span give a false result. The last covered day lies 54827 days after
    // 1901-01-01, so 54828 is the first number past the end.
    EXPECT_FALSE(DayNumberToLunar(-1));
    EXPECT_FALSE(DayNumberToLunar(54828));
}

// The Gregorian date of the first day of every lunar year 1901..2050.
constexpr std::array<std::array<int, 3>, 150> kNewYears = {{
    {1901, 2, 19}, {1902, 2, 8},  {1903, 1, 29}, {1904, 2, 16}, {1905, 2, 4},  {1906, 1, 25}, {1907, 2, 13},
    {1908, 2, 2},  {1909, 1, 22}, {1910, 2, 10}, {1911, 1, 30}, {1912, 2, 18}, {1913, 2, 6},  {1914, 1, 26},
    {1915, 2, 14}, {1916, 2, 3},  {1917, 1, 23}, {1918, 2, 11}, {1919, 2, 1},  {1920, 2, 20}, {1921, 2, 8},
    {1922, 1, 28}, {1923, 2, 16}, {1924, 2, 5},  {1925, 1, 24}, {1926, 2, 13}, {1927, 2, 2},  {1928, 1, 23},
    {1929, 2, 10}, {1930, 1, 30}, {1931, 2, 17}, {1932, 2, 6},  {1933, 1, 26}, {1934, 2, 14}, {1935, 2, 4},
    {1936, 1, 24}, {1937, 2, 11}, {1938, 1, 31}, {1939, 2, 19}, {1940, 2, 8},  {1941, 1, 27}, {1942, 2, 15},
    {1943, 2, 5},  {1944, 1, 25}, {1945, 2, 13}, {1946, 2, 2},  {1947, 1, 22}, {1948, 2, 10}, {1949, 1, 29},
    {1950, 2, 17}, {1951, 2, 6},  {1952, 1, 27}, {1953, 2, 14}, {1954, 2, 3},  {1955, 1, 24}, {1956, 2, 12},
    {1957, 1, 31}, {1958, 2, 18}, {1959, 2, 8},  {1960, 1, 28}, {1961, 2, 15}, {1962, 2, 5},  {1963, 1, 25},
    {1964, 2, 13}, {1965, 2, 2},  {1966, 1, 21}, {1967, 2, 9},  {1968, 1, 30}, {1969, 2, 17}, {1970, 2, 6},
    {1971, 1, 27}, {1972, 2, 15}, {1973, 2, 3},  {1974, 1, 23}, {1975, 2, 11}, {1976, 1, 31}, {1977, 2, 18},
    {1978, 2, 7},  {1979, 1, 28}, {1980, 2, 16}, {1981, 2, 5},  {1982, 1, 25}, {1983, 2, 13}, {1984, 2, 2},
    {1985, 2, 20}, {1986, 2, 9},  {1987, 1, 29}, {1988, 2, 17}, {1989, 2, 6},  {1990, 1, 27}, {1991, 2, 15},
    {1992, 2, 4},  {1993, 1, 23}, {1994, 2, 10}, {1995, 1, 31}, {1996, 2, 19}, {1997, 2, 7},  {1998, 1, 28},
    {1999, 2, 16}, {2000, 2, 5},  {2001, 1, 24}, {2002, 2, 12}, {2003, 2, 1},  {2004, 1, 22}, {2005, 2, 9},
    {2006, 1, 29}, {2007, 2, 18}, {2008, 2, 7},  {2009, 1, 26}, {2010, 2, 14}, {2011, 2, 3},  {2012, 1, 23},
    {2013, 2, 10}, {2014, 1, 31}, {2015, 2, 19}, {2016, 2, 8},  {2017, 1, 28}, {2018, 2, 16}, {2019, 2, 5},
    {2020, 1, 25}, {2021, 2, 12}, {2022, 2, 1},  {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29}, {2026, 2, 17},
    {2027, 2, 6},  {2028, 1, 26}, {2029, 2, 13}, {2030, 2, 3},  {2031, 1, 23}, {2032, 2, 11}, {2033, 1, 31},
    {2034, 2, 19}, {2035, 2, 8},  {2036, 1, 28}, {2037, 2, 15}, {2038, 2, 4},  {2039, 1, 24}, {2040, 2, 12},
    {2041, 2, 1},  {2042, 1, 22}, {2043, 2, 10}, {2044, 1, 30}, {2045, 2, 17}, {2046, 2, 6},  {2047, 1, 26},
    {2048, 2, 14}, {2049, 2, 2},  {2050, 1, 23},
}};

// Row i belongs to lunar year 1901 + i, so the table must stay complete and in order. For i = 122
// the year is 2023, which runs from 2023-01-22 to 2024-02-10, or 384 days.
TEST(SolarToLunar, EveryNewYear)
{
    for (std::size_t i = 0; i < kNewYears.size(); ++i) {
        const int year = 1901 + static_cast<int>(i);
        const QDate first(kNewYears[i][0], kNewYears[i][1], kNewYears[i][2]);
        // The last row has no successor, so the day after the covered span closes lunar 2050.
        const QDate next = i + 1 < kNewYears.size()
                               ? QDate(kNewYears[i + 1][0], kNewYears[i + 1][1], kNewYears[i + 1][2])
                               : QDate(2051, 2, 11);
        SCOPED_TRACE(year);
        EXPECT_EQ(lunar(first), eightDigits(year, 1, 1));
        const std::string eve = lunar(first.addDays(-1));
        // A twelfth month has 29 or 30 days and kNewYears doesn't say which, so both are accepted.
        // For 1901 the eve still falls in lunar 1900.
        EXPECT_TRUE(eve == eightDigits(year - 1, 12, 29) || eve == eightDigits(year - 1, 12, 30)) << eve;
        // The library's year length is held against a plain count of days between two new years.
        EXPECT_EQ(LunarYearDays(year), WholeDaysBetween(first, next));
    }
}

// The three dates bound two adjoining months, each ending the day before the next date. For 2023
// the second month runs from 02-20 to 03-21, 30 days, and its leap month from 03-22 to 04-19, 29
// days.
struct LeapCase
{
    int year;
    int leapMonth;
    QDate monthStart;     // first day of the month the leap month follows
    QDate leapStart;      // first day of the leap month
    QDate nextMonthStart; // first day of the month after the leap month
};

TEST(SolarToLunar, LeapMonthsCarryTheNumberOfTheMonthTheyFollow)
{
    const LeapCase cases[] = {
        {1903, 5, QDate(1903, 5, 27), QDate(1903, 6, 25), QDate(1903, 7, 24)},
        {1933, 5, QDate(1933, 5, 24), QDate(1933, 6, 23), QDate(1933, 7, 23)},
        {1957, 8, QDate(1957, 8, 25), QDate(1957, 9, 24), QDate(1957, 10, 23)},
        {1984, 10, QDate(1984, 10, 24), QDate(1984, 11, 23), QDate(1984, 12, 22)},
        {2020, 4, QDate(2020, 4, 23), QDate(2020, 5, 23), QDate(2020, 6, 21)},
        {2023, 2, QDate(2023, 2, 20), QDate(2023, 3, 22), QDate(2023, 4, 20)},
        {2025, 6, QDate(2025, 6, 25), QDate(2025, 7, 25), QDate(2025, 8, 23)},
        {2033, 11, QDate(2033, 11, 22), QDate(2033, 12, 22), QDate(2034, 1, 20)},
        {2050, 3, QDate(2050, 3, 23), QDate(2050, 4, 21), QDate(2050, 5, 21)},
    };
    for (const LeapCase& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(LunarLeapMonth(c.year), c.leapMonth);
        // One result carries both lengths: days for the ordinary month, leapDays for the leap
        // month that follows it.
        const foundation::LunarMonthLength length = LunarMonthDays(c.year, c.leapMonth);
        EXPECT_EQ(length.days, WholeDaysBetween(c.monthStart, c.leapStart));
        EXPECT_EQ(length.leapDays, WholeDaysBetween(c.leapStart, c.nextMonthStart));
        EXPECT_EQ(lunar(c.monthStart), eightDigits(c.year, c.leapMonth, 1));
        // The text doesn't mark a leap month, so its first day reads the same as that of the month
        // before.
        EXPECT_EQ(lunar(c.leapStart), eightDigits(c.year, c.leapMonth, 1));
        // The day before each boundary must carry the full length of the month it ends, which ties
        // the conversion to the length table.
        EXPECT_EQ(lunar(c.leapStart.addDays(-1)), eightDigits(c.year, c.leapMonth, length.days));
        EXPECT_EQ(lunar(c.nextMonthStart.addDays(-1)), eightDigits(c.year, c.leapMonth, length.leapDays));
        // The highest leap month listed is 11, so adding one stays within the twelve months.
        EXPECT_EQ(lunar(c.nextMonthStart), eightDigits(c.year, c.leapMonth + 1, 1));
    }
}

TEST(LunarTables, YearLengthsAndEdges)
{
    EXPECT_EQ(LunarYearDays(2023), 384);
    EXPECT_EQ(LunarYearDays(2024), 354);
    // Zero stands both for a year without a leap month and for a year outside the tables.
    EXPECT_EQ(LunarLeapMonth(1901), 0);
    EXPECT_EQ(LunarLeapMonth(2024), 0);
    EXPECT_EQ(LunarLeapMonth(1900), 0);
    EXPECT_EQ(LunarLeapMonth(2051), 0);
    EXPECT_EQ(LunarMonthDays(2024, 3).leapDays, 0);
    EXPECT_EQ(LunarMonthDays(1900, 11).days, 30);
    EXPECT_EQ(LunarYearDays(1900), 360);
    // A year or month out of range yields a length of zero instead of failing.
    EXPECT_EQ(LunarMonthDays(2051, 1).days, 0);
    EXPECT_EQ(LunarMonthDays(2024, 13).days, 0);
}

// The result is the second date minus the first: 30 days to January 31 and 19 more give 49, and
// swapping the dates flips the sign.
TEST(WholeDaysBetween, SignedDifference)
{
    EXPECT_EQ(WholeDaysBetween(QDate(1901, 1, 1), QDate(1901, 2, 19)), 49);
    EXPECT_EQ(WholeDaysBetween(QDate(1901, 2, 19), QDate(1901, 1, 1)), -49);
    EXPECT_EQ(WholeDaysBetween(QDate(1901, 1, 1), QDate(2051, 2, 10)), 54827);
}

} // namespace
