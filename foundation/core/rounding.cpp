#include "foundation/core/rounding.h"

#include "foundation/core/prompter.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace foundation {

namespace {

constexpr double kOutOfRange = 1e15;

// The rounding runs for every figure of every line: the powers are looked up, not computed.
long double powerOfTen(int decimals)
{
    static const auto table = [] {
        std::array<long double, 23> powers{};
        long double p = 1.0L;
        for (long double& entry : powers) {
            entry = p;
            p *= 10.0L;
        }
        return powers;
    }();
    if (decimals >= 0 && decimals < static_cast<int>(table.size()))
        return table[static_cast<size_t>(decimals)];
    return std::pow(10.0L, static_cast<long double>(decimals));
}

// The quotient and sum are formed in long double (the x87 80-bit format on our targets): that precision
// decides which near-halfway values round up, and the stored figures of existing data were rounded so.
std::optional<double> roundMagnitude(int decimals, double magnitude)
{
    // From 1e15 on the shortest text turns to exponent form ("1e+15"), which the length test would let
    // through, and the scaled value soon leaves the 64-bit range: no such value fits a column.
    if (!(magnitude < kOutOfRange))
        return std::nullopt;
    const long double power = powerOfTen(decimals);
    const double step = static_cast<double>(1.0L / power);
    const long double shifted = static_cast<long double>(magnitude) / step + 0.5L;
    // Many decimals can still push a large value past the 64-bit range.
    if (!(shifted < 9223372036854775808.0L))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(shifted);
    // Dividing by the exact power gives the double nearest to the decimal (38 / 10 is 3.8, where
    // 38 × 0.1 would be 3.8000000000000003).
    const auto rounded = decimals >= 0 && decimals <= 22 && whole < (std::int64_t{1} << 53)
                             ? static_cast<double>(whole) / static_cast<double>(power)
                             : static_cast<double>(static_cast<long double>(whole) * step);
    // 999999999999999.5 rounds up into the same range.
    if (!(rounded < kOutOfRange))
        return std::nullopt;
    return rounded;
}

std::optional<double> roundSigned(int decimals, double value)
{
    const bool negative = !(value > 0);
    std::optional<double> rounded = roundMagnitude(decimals, negative ? -value : value);
    if (rounded && negative)
        rounded = -*rounded;
    if (rounded && *rounded == 0)
        rounded = 0.0; // no "-0"
    return rounded;
}

bool tooLong(const QString& text)
{
    return text.contains(u'.') ? text.size() > 12 : text.size() > 10;
}

// Whether the rounded value's text surely fits, told from its magnitude without writing it: a sign,
// the whole digits, a point and every decimal within 12 characters (and so within 10 without the
// decimals). Such a value has at most 15 significant digits, so its text is exactly those digits.
// Values this cannot vouch for go through the text.
bool surelyFits(int decimals, double rounded)
{
    if (decimals < 0 || decimals > 9)
        return false;
    const double magnitude = std::abs(rounded);
    int wholeDigits = 1;
    for (double limit = 10; magnitude >= limit && wholeDigits < 12; limit *= 10)
        ++wholeDigits;
    const int length = (rounded < 0 ? 1 : 0) + wholeDigits + (decimals > 0 ? 1 + decimals : 0);
    return decimals > 0 ? length <= 12 : length <= 10;
}

} // namespace

double RoundDecimals(int decimals, const std::optional<QString>& label, double value, Prompter* prompter)
{
    const std::optional<double> rounded = roundSigned(decimals, value);
    if (rounded && surelyFits(decimals, *rounded))
        return *rounded;
    const QString text = QString::number(rounded.value_or(value), 'g', 15);
    if (rounded && !tooLong(text))
        return *rounded;

    if (label) {
        Prompter& target = prompter ? *prompter : foundation::prompter();
        target.message(QStringLiteral("提示"), QStringLiteral("[%1]的值[%2]超出允许范围！").arg(*label, text));
    }
    return 0.0;
}

double roundToDecimals(int decimals, double value)
{
    return roundSigned(decimals, value).value_or(value);
}

double RoundMoney(const QString& label, double value, Prompter* prompter)
{
    return RoundDecimals(2, label, value, prompter);
}

} // namespace foundation
