#pragma once
// Gregorian dates turned into Chinese lunar dates, so that birthdays kept in the lunar calendar can be
// matched against a day's lunar month and day. Covers 1901-01-01 to 2051-02-10 (lunar years 1901 to 2050).

#include <QDate>
#include <QString>

#include <optional>

namespace foundation {

/// A lunar date; a day of a leap month carries the number of the month the leap month follows.
struct LunarDate
{
    int year = 0;
    int month = 0;
    int day = 0;
};

/// The length of a lunar month and of the leap month that follows it (0 when none follows).
struct LunarMonthLength
{
    int days = 0;
    int leapDays = 0;
};

/// The lunar date of `date` as eight digits: 4-digit year, 2-digit month, 2-digit day ("20230201" for
/// 2023-03-22, the first day of the leap second month). Empty for an invalid date or one outside
/// 1901-01-01..2051-02-10, so that it matches no birthday.
QString SolarToLunar(const QDate& date);

/// The month that lunar `year`'s leap month follows, 0 for none (and for years outside 1901..2050).
int LunarLeapMonth(int year);

/// Days (29 or 30) of lunar `month` of `year` and of the leap month following it. Years up to 1900 count
/// 30 days a month; months outside 1..12 and years after 2050 give 0 days.
LunarMonthLength LunarMonthDays(int year, int month);

/// Days of lunar `year`, leap month included (360 for years up to 1900, 0 after 2050).
int LunarYearDays(int year);

/// b - a in whole days (0 when either date is invalid).
qint64 WholeDaysBetween(const QDate& a, const QDate& b);

/// The lunar date `dayNumber` days after 1901-01-01; none outside the covered range.
std::optional<LunarDate> DayNumberToLunar(qint64 dayNumber);

} // namespace foundation
