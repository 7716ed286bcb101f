#include "foundation/rules/lunar_calendar.h"

#include <QLatin1Char>

#include <array>
#include <cstddef>
#include <cstdint>

namespace foundation {

namespace {

constexpr int kFirstYear = 1901;
constexpr int kYears = 150;

// The published month lengths of lunar years 1901..2050: bit 15 is month 1, and when the year has a
// leap month the bit after its month belongs to it, moving the later months one bit down. Set = 30 days.
// 1933's leap fifth month has 30 days (the new moon falls just after midnight, the sixth month starts on
// 1933-07-23), which some circulating tables get wrong.
constexpr std::array<std::uint16_t, kYears> kMonthSizeWords = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0, // 1901-1910
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970, // 1911-1920
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0, // 1921-1930
    0xD4A0, 0xEA50, 0x6D48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0, // 1931-1940
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0, // 1941-1950
    0xB550, 0x55A8, 0x4DA0, 0xA5B0, 0x52B8, 0x52B0, 0xA950, 0xE950, 0x6AA0, 0xAD50, // 1951-1960
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0, // 1961-1970
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB6A0, 0x96D0, 0x95B0, // 1971-1980
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978, // 1981-1990
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960, // 1991-2000
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, // 2001-2010
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8, // 2011-2020
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0, // 2021-2030
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0, // 2031-2040
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0, // 2041-2050
};

// The month each year's leap month follows (0 for none), a half-byte a year: even offsets from 1901 in
// the high half.
constexpr std::array<std::uint8_t, kYears / 2> kLeapMonthNibbles = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x20, 0x70, 0x05, 0x00, 0x40, 0x02, 0x06, // 1901-1930
    0x00, 0x50, 0x03, 0x07, 0x00, 0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06, // 1931-1960
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60, 0x04, 0x0A, 0x00, 0x60, 0x05, // 1961-1990
    0x00, 0x30, 0x80, 0x05, 0x00, 0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04, // 1991-2020
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06, 0x00, 0x50, 0x02, 0x07, 0x00, 0x50, 0x03, // 2021-2050
};

// Lunar 1901 begins 49 days after 1901-01-01 (lunar 1900, month 11, day 11).
constexpr int kDaysBeforeFirstYear = 49;

constexpr bool inTable(int year)
{
    return year >= kFirstYear && year < kFirstYear + kYears;
}

constexpr int leapMonth(int year)
{
    if (!inTable(year))
        return 0;
    const int offset = year - kFirstYear;
    const std::uint8_t pair = kLeapMonthNibbles[static_cast<std::size_t>(offset / 2)];
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

constexpr int daysOfBit(int year, int bit)
{
    return (kMonthSizeWords[static_cast<std::size_t>(year - kFirstYear)] >> bit) & 1 ? 30 : 29;
}

constexpr LunarMonthLength monthDays(int year, int month)
{
    if (month < 1 || month > 12)
        return {};
    if (year < kFirstYear)
        return {30, 0};
    if (!inTable(year))
        return {};
    const int leap = leapMonth(year);
    if (leap == 0 || month <= leap)
        return {daysOfBit(year, 16 - month), month == leap ? daysOfBit(year, 15 - leap) : 0};
    return {daysOfBit(year, 15 - month), 0};
}

constexpr int yearDays(int year)
{
    int total = 0;
    for (int month = 1; month <= 12; ++month) {
        const LunarMonthLength length = monthDays(year, month);
        total += length.days + length.leapDays;
    }
    return total;
}

constexpr qint64 coveredDays()
{
    qint64 total = kDaysBeforeFirstYear;
    for (int year = kFirstYear; year < kFirstYear + kYears; ++year)
        total += yearDays(year);
    return total;
}

// Day numbers 0 .. kCoveredDays - 1 run from 1901-01-01 to 2051-02-10, the day before lunar 2051 begins.
constexpr qint64 kCoveredDays = coveredDays();
static_assert(kCoveredDays == 54828, "the month table must end on 2051-02-10");

} // namespace

int LunarLeapMonth(int year)
{
    return leapMonth(year);
}

LunarMonthLength LunarMonthDays(int year, int month)
{
    return monthDays(year, month);
}

int LunarYearDays(int year)
{
    return yearDays(year);
}

qint64 WholeDaysBetween(const QDate& a, const QDate& b)
{
    return a.daysTo(b);
}

std::optional<LunarDate> DayNumberToLunar(qint64 dayNumber)
{
    if (dayNumber < 0 || dayNumber >= kCoveredDays)
        return std::nullopt;
    // 1901-01-01 falls on lunar 1900-11-11; the 11th month of 1900 has 29 days, the 12th 30.
    if (dayNumber < kDaysBeforeFirstYear) {
        const int n = static_cast<int>(dayNumber);
        return n > 18 ? LunarDate{1900, 12, n - 18} : LunarDate{1900, 11, n + 11};
    }

    int n = static_cast<int>(dayNumber - kDaysBeforeFirstYear);
    int year = kFirstYear;
    while (n >= yearDays(year)) {
        n -= yearDays(year);
        ++year;
    }
    int month = 1;
    for (;; ++month) {
        const LunarMonthLength length = monthDays(year, month);
        if (n < length.days)
            break;
        n -= length.days;
        if (length.leapDays != 0) {
            if (n < length.leapDays)
                break;
            n -= length.leapDays;
        }
    }
    return LunarDate{year, month, n + 1};
}

QString SolarToLunar(const QDate& date)
{
    if (!date.isValid())
        return {};
    const std::optional<LunarDate> lunar = DayNumberToLunar(WholeDaysBetween(QDate(1901, 1, 1), date));
    if (!lunar)
        return {};
    const QLatin1Char zero('0');
    return QStringLiteral("%1%2%3")
        .arg(lunar->year, 4, 10, zero)
        .arg(lunar->month, 2, 10, zero)
        .arg(lunar->day, 2, 10, zero);
}

} // namespace foundation
