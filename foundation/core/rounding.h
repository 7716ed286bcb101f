#pragma once
// The one rounding rule of money, prices and quantities: half away from zero, with a value that no
// longer fits a decimal column (12 characters) turned into 0.

#include <QString>

#include <optional>

namespace foundation {

class Prompter;

/// Rounds `value` to `decimals` decimals, half away from zero, computing in extended precision with the
/// step 10^-decimals held as a double (so 0.125 and 2.675 round down to 0.12 and 2.67, 12.345 up to 12.35).
/// When the rounded value's shortest text (up to 15 significant digits) is longer than 10 characters
/// without a decimal point or 12 with one, or the value's magnitude is 1e15 or more (its text would be in
/// exponent form), the result is 0; with a label, the message "[label]的值[text]超出允许范围！" is shown
/// first through `prompter` (the program's prompter when null).
double RoundDecimals(int decimals, const std::optional<QString>& label, double value, Prompter* prompter = nullptr);

/// The same rounding without the 12-character test, for values on their way into a column whose width
/// the catalogue checks (the data layer must never turn a stored amount into 0). A value of magnitude
/// 1e15 or more is returned as it is.
double roundToDecimals(int decimals, double value);

/// RoundDecimals to 2 decimals with a label.
double RoundMoney(const QString& label, double value, Prompter* prompter = nullptr);

} // namespace foundation
