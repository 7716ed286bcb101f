#include "foundation/rules/numeric_input.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"

#include <QVariant>

#include <cmath>

namespace foundation {

namespace {

// A decimal column holds 12 characters: the decimals after the point, the rest (a minus sign
// included) before it.
constexpr int kColumnRoom = 12;

// What a clerk types as a number: ASCII digits with at most one point and a leading minus. Exponents,
// blanks, group separators and a plus sign are refused: "1e11" is four characters but eleven digits,
// and the column room below is counted in characters. "12." and ".5" are plain decimals (12 and 0.5,
// their parts counted like any other text's); a lone "-" or "." is no number.
bool isPlainDecimal(QStringView text)
{
    bool point = false;
    bool digit = false;
    for (qsizetype i = text.startsWith(u'-') ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::optional<double> toNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "inf" and "nan" convert, but no column can hold them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The refusal for a typed decimal, with %1 for the label and %2 for the text; nullopt when it passes.
std::optional<QString> decimalTextRefusal(int decimals, const QString& text)
{
    if (!isPlainDecimal(text) || !toNumber(text))
        return QStringLiteral("[%1]的值[%2]不是合法的数字！");
    const qsizetype point = text.indexOf(u'.');
    const qsizetype before = point < 0 ? text.size() : point;
    const qsizetype after = point < 0 ? 0 : text.size() - point - 1;
    if (after > decimals)
        return QStringLiteral("对于[%1]的值[%2],其小数部分超出允许范围！");
    if (before > kColumnRoom - decimals)
        return QStringLiteral("对于[%1]的值[%2],其整数部分超出允许范围！");
    return std::nullopt;
}

void refuse(const QString& pattern, const NumericField& field, const QString& text, const std::optional<QString>& label)
{
    const QString shown = label && !label->isEmpty() ? *label : field.displayLabel();
    prompter().message(QStringLiteral("提示"), pattern.arg(shown, text));
}

} // namespace

bool IsInvalidNumericText(const NumericField& field, const QString& text, const std::optional<QString>& label)
{
    if (text.isEmpty())
        return false;
    const std::optional<QString> refusal = decimalTextRefusal(field.decimals, text);
    if (!refusal)
        return false;
    refuse(*refusal, field, text, label);
    return true;
}

void CheckNumericText(DataSet& set, int row, const NumericField& field, const QString& text,
                      const std::optional<QString>& label)
{
    if (text.isEmpty()) {
        set.setValue(row, field.name, QVariant());
        return;
    }
    if (IsInvalidNumericText(field, text, label))
        return;
    set.setValue(row, field.name, *toNumber(text));
}

void CheckIntegerText(DataSet& set, int row, const NumericField& field, const QString& text,
                      const std::optional<QString>& label)
{
    if (text.isEmpty()) {
        set.setValue(row, field.name, QVariant());
        return;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        refuse(QStringLiteral("[%1]的值[%2]不是合法的整数！"), field, text, label);
        return;
    }
    if (text.size() > 10) {
        refuse(QStringLiteral("[%1]的值[%2]超出允许范围！"), field, text, label);
        return;
    }
    set.setValue(row, field.name, value);
}

void NumericInputHooks::attach(const NumericField& field, NumericTextHandler handler)
{
    m_hooks.insert(field.name.toLower(), Hook{field, std::move(handler)});
}

bool NumericInputHooks::setText(int row, const QString& fieldName, const QString& text) const
{
    const auto hook = m_hooks.constFind(fieldName.toLower());
    if (hook == m_hooks.constEnd())
        return false;
    hook->handler(m_set, row, hook->field, text);
    return true;
}

void HookNumericInput(NumericInputHooks& hooks, const QList<NumericField>& decimalFields,
                      const NumericTextHandler& handler)
{
    for (const NumericField& field : decimalFields) {
        if (field.tag < 2 && hooks.dataSet().hasField(field.name))
            hooks.attach(field, handler);
    }
}

bool IsNumber(const QString& text)
{
    return !text.isEmpty() && toNumber(text).has_value();
}

bool IsDecimalText(const QString& text)
{
    return text.contains(u'.') && text.size() <= kColumnRoom && isPlainDecimal(text) && IsNumber(text);
}

bool IsPlusNumber(const QString& text)
{
    const QString number = text.mid(1);
    return text.startsWith(u'+') && number.size() <= kColumnRoom && isPlainDecimal(number) && IsNumber(number);
}

std::optional<int> LocateShortCode(const QString& text, const DataSet& codes)
{
    if (text.size() > 2)
        return std::nullopt;
    const int row = codes.locate(QStringLiteral("BM"), text, Qt::CaseInsensitive);
    if (row < 0)
        return std::nullopt;
    return row;
}

int StrToIntSafe(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

QString FormatAmount(int width, int decimals, bool force, double value)
{
    if (value == 0 && !force)
        return {};
    const QString text = QString::asprintf("%*.*f", width, decimals, value);
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(blanks) == u' ')
        ++blanks;
    return text.mid(blanks);
}

} // namespace foundation
