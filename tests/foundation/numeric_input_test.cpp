// The checks of typed numbers (with their messages), the handlers attached to a set's decimal fields,
// and the text tests of the barcode box.

#include "foundation/db/data_set.h"
#include "foundation/rules/numeric_input.h"
#include "tests/support/scripted_prompter.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using foundation::DataSet;
using foundation::NumericField;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// These tests feed typed text to the numeric checks and compare both the message shown and the
// value left in the data set. The fixture holds one row whose four fields start at the same old
// value, so a refused text can be told from an assigned one and from null. A scripted prompter
// receives each expected message before the call that should show it. Most checks are tables of
// cases run through one test body. The later groups call helpers for text kinds, code lookup,
// integer conversion and amount formatting, which need no shared fixture.
const QString kCaption = QStringLiteral("提示");
// No accepted case in the tables assigns 5, so reading 5 back shows that the field was left alone.
constexpr double kOldValue = 5;

// Cases are named in the test output by their name.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& test)
{
    // GoogleTest builds the test's full name from this, so case names must be unique within a
    // table and hold nothing but letters, digits and underscores.
    return test.param.name;
}

// Base of the single tests and of both typed-text tables. GoogleTest builds a new object for each
// test, so no value or expected message carries over to the next one.
class NumericInputTest : public testing::Test
{
protected:
    // The scope is tied to the scripted prompter for the whole life of the fixture, so the checks,
    // which are given no prompter as an argument, can still be observed.
    NumericInputTest() : m_scope(m_prompter)
    {
        // HJ is left out on purpose of this list: the handler test uses it as a field the set does
        // not have.
        m_set.setFields({QStringLiteral("JE"), QStringLiteral("DJ"), QStringLiteral("SL"), QStringLiteral("JS")});
        m_row = m_set.append();
        for (const QString& field : m_set.fieldNames())
            m_set.setValue(m_row, field, kOldValue);
    }

    // Returns the raw variant, not a number, so that a test can tell null from zero and an int
    // from a double.
    QVariant value(const QString& field) const { return m_set.value(m_row, field); }

    // The order of these two members matters: the scope is built from the prompter, so the
    // prompter must be declared first. Destruction runs in reverse, which ends the scope while the
    // prompter still exists.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope;
    DataSet m_set;
    int m_row = 0;
};

// What became of the field.
enum class Outcome { Assigned, Null, Kept };

// One typed text with its expected result, shared by the decimal and the integer table. The
// integer test fixes its field at 0 decimals and does not read the decimals given here.
struct TextCase
{
    const char* name;
    int decimals;
    QString text;
    // Without a value the message names the field by its display label; with one, the given label
    // takes that place.
    std::optional<QString> label;
    QString message; // empty: none
    Outcome outcome;
    // Read for the outcome Assigned alone, so the other cases leave it at its default.
    double assigned = 0;
};

// ---- CheckNumericText

class CheckNumericTextTest : public NumericInputTest, public testing::WithParamInterface<TextCase>
{
};

// The table runs through CheckNumericText, which returns nothing to this test: its effect is seen
// in the message and in the stored field.
TEST_P(CheckNumericTextTest, AssignsOrRefusesTheTypedText)
{
    const TextCase& c = GetParam();
    // The expectation has to be in place before the check runs, because the message is shown
    // during the call.
    if (!c.message.isEmpty())
        m_prompter.expectMessage(kCaption, c.message);
    const NumericField field{QStringLiteral("JE"), c.decimals, QStringLiteral("金额")};
    foundation::CheckNumericText(m_set, m_row, field, c.text, c.label);
    switch (c.outcome) {
    case Outcome::Assigned:
        EXPECT_DOUBLE_EQ(value(field.name).toDouble(), c.assigned);
        break;
    case Outcome::Null:
        EXPECT_TRUE(value(field.name).isNull());
        break;
    case Outcome::Kept:
        // A field cleared by mistake would read as 0 here and fail against 5.
        EXPECT_DOUBLE_EQ(value(field.name).toDouble(), kOldValue);
        break;
    }
}

// The room before the point shrinks as the decimals grow: 10 characters with 2 decimals and 8 with
// 4, which is 12 minus the decimals in both. It is counted in characters, so -1234567890 has ten
// digits but eleven characters and is refused. Malformed text gets the message about an illegal
// number, whatever its length. For well-formed text the decimal part is judged before the whole
// part, as 12345678901.567 shows by breaking both limits and reporting the decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckNumericTextTest,
    testing::Values(TextCase{"Empty", 2, QString(), std::nullopt, QString(), Outcome::Null},
                    TextCase{"TenCharactersBeforeThePoint", 2, QStringLiteral("1234567890.25"), std::nullopt, QString(),
                             Outcome::Assigned, 1234567890.25},
                    TextCase{"ElevenCharactersBeforeThePoint", 2, QStringLiteral("12345678901"), std::nullopt,
                             QStringLiteral("对于[金额]的值[12345678901],其整数部分超出允许范围！"), Outcome::Kept},
                    TextCase{"MinusSignCounts", 2, QStringLiteral("-1234567890"), std::nullopt,
                             QStringLiteral("对于[金额]的值[-1234567890],其整数部分超出允许范围！"), Outcome::Kept},
                    TextCase{"TooManyDecimals", 2, QStringLiteral("1.567"), std::nullopt,
                             QStringLiteral("对于[金额]的值[1.567],其小数部分超出允许范围！"), Outcome::Kept},
                    // Both parts too long: the decimal-part message is the one shown.
                    TextCase{"DecimalsBeforeWholePart", 2, QStringLiteral("12345678901.567"), std::nullopt,
                             QStringLiteral("对于[金额]的值[12345678901.567],其小数部分超出允许范围！"), Outcome::Kept},
                    TextCase{"CommaIsNoDecimalPoint", 2, QStringLiteral("1,5"), std::nullopt,
                             QStringLiteral("[金额]的值[1,5]不是合法的数字！"), Outcome::Kept},
                    TextCase{"InfinityIsNoNumber", 2, QStringLiteral("inf"), std::nullopt,
                             QStringLiteral("[金额]的值[inf]不是合法的数字！"), Outcome::Kept},
                    TextCase{"FourDecimalsAllowEightBeforeThePoint", 4, QStringLiteral("12345678.1234"), std::nullopt,
                             QString(), Outcome::Assigned, 12345678.1234},
                    TextCase{"FourDecimalsRefuseNine", 4, QStringLiteral("123456789"), std::nullopt,
                             QStringLiteral("对于[金额]的值[123456789],其整数部分超出允许范围！"), Outcome::Kept},
                    TextCase{"GivenLabel", 2, QStringLiteral("1.567"), QStringLiteral("实收金额"),
                             QStringLiteral("对于[实收金额]的值[1.567],其小数部分超出允许范围！"), Outcome::Kept},
                    // Only digits, one point and a leading minus: the room is counted in characters.
                    TextCase{"Digits", 2, QStringLiteral("12"), std::nullopt, QString(), Outcome::Assigned, 12},
                    TextCase{"LeadingMinus", 2, QStringLiteral("-3.5"), std::nullopt, QString(), Outcome::Assigned,
                             -3.5},
                    TextCase{"ExponentIsNoNumber", 2, QStringLiteral("1e11"), std::nullopt,
                             QStringLiteral("[金额]的值[1e11]不是合法的数字！"), Outcome::Kept},
                    TextCase{"BlankSeparatorIsNoNumber", 2, QStringLiteral("1 000"), std::nullopt,
                             QStringLiteral("[金额]的值[1 000]不是合法的数字！"), Outcome::Kept},
                    TextCase{"GroupSeparatorIsNoNumber", 2, QStringLiteral("1,000"), std::nullopt,
                             QStringLiteral("[金额]的值[1,000]不是合法的数字！"), Outcome::Kept},
                    TextCase{"LeadingBlankIsNoNumber", 2, QStringLiteral(" 12"), std::nullopt,
                             QStringLiteral("[金额]的值[ 12]不是合法的数字！"), Outcome::Kept},
                    TextCase{"PlusSignIsNoNumber", 2, QStringLiteral("+12"), std::nullopt,
                             QStringLiteral("[金额]的值[+12]不是合法的数字！"), Outcome::Kept},
                    // A point with digits on one side only is a plain decimal.
                    TextCase{"TrailingPoint", 2, QStringLiteral("12."), std::nullopt, QString(), Outcome::Assigned, 12},
                    TextCase{"LeadingPoint", 2, QStringLiteral(".5"), std::nullopt, QString(), Outcome::Assigned, 0.5},
                    TextCase{"LonePointIsNoNumber", 2, QStringLiteral("."), std::nullopt,
                             QStringLiteral("[金额]的值[.]不是合法的数字！"), Outcome::Kept},
                    TextCase{"TwoMinusSignsAreNoNumber", 2, QStringLiteral("--1"), std::nullopt,
                             QStringLiteral("[金额]的值[--1]不是合法的数字！"), Outcome::Kept},
                    TextCase{"TwoPointsAreNoNumber", 2, QStringLiteral("1.2.3"), std::nullopt,
                             QStringLiteral("[金额]的值[1.2.3]不是合法的数字！"), Outcome::Kept},
                    TextCase{"FullWidthDigitsAreNoNumber", 2, QStringLiteral("１２"), std::nullopt,
                             QStringLiteral("[金额]的值[１２]不是合法的数字！"), Outcome::Kept}),
    caseName<TextCase>);

// The display label is empty here and no label is passed, so the message falls back to the field
// name DJ.
TEST_F(NumericInputTest, FieldWithoutDisplayLabelIsNamedByItsName)
{
    m_prompter.expectMessage(kCaption, QStringLiteral("[DJ]的值[x]不是合法的数字！"));
    foundation::CheckNumericText(m_set, m_row, NumericField{QStringLiteral("DJ"), 2, {}}, QStringLiteral("x"));
}

// IsInvalidNumericText applies the decimal limit and shows the same message as CheckNumericText,
// but it takes no data set and answers true when the text is refused.
TEST_F(NumericInputTest, InvalidTextCheckShowsTheMessageButNeverAssigns)
{
    const NumericField field{QStringLiteral("JS"), 2, QStringLiteral("整件数")};
    // Empty text counts as valid, which agrees with CheckNumericText, where it clears the field
    // without a message.
    EXPECT_FALSE(foundation::IsInvalidNumericText(field, QString()));
    EXPECT_FALSE(foundation::IsInvalidNumericText(field, QStringLiteral("3.5")));

    m_prompter.expectMessage(kCaption, QStringLiteral("对于[整件数]的值[3.555],其小数部分超出允许范围！"));
    EXPECT_TRUE(foundation::IsInvalidNumericText(field, QStringLiteral("3.555")));
    EXPECT_DOUBLE_EQ(value(field.name).toDouble(), kOldValue);
}

// ---- CheckIntegerText

class CheckIntegerTextTest : public NumericInputTest, public testing::WithParamInterface<TextCase>
{
};

// Same pattern as the decimal test, but the stored type is checked too.
TEST_P(CheckIntegerTextTest, AssignsOrRefusesTheTypedText)
{
    const TextCase& c = GetParam();
    if (!c.message.isEmpty())
        m_prompter.expectMessage(kCaption, c.message);
    const NumericField field{QStringLiteral("JS"), 0, QStringLiteral("整件数")};
    foundation::CheckIntegerText(m_set, m_row, field, c.text, c.label);
    const QVariant stored = value(field.name);
    switch (c.outcome) {
    case Outcome::Assigned:
        // The old value was stored as a double, so an Int type proves that the check wrote a new
        // value and did not store the text or a double.
        EXPECT_EQ(stored.typeId(), QMetaType::Int);
        // The case table keeps its numbers as double. That is exact for each 32-bit integer, so
        // the cast loses nothing.
        EXPECT_EQ(stored.toInt(), static_cast<int>(c.assigned));
        break;
    case Outcome::Null:
        EXPECT_TRUE(stored.isNull());
        break;
    case Outcome::Kept:
        EXPECT_DOUBLE_EQ(stored.toDouble(), kOldValue);
        break;
    }
}

// Length and range are separate limits with separate messages. 2147483648 has ten characters and
// passes the length limit, but is one above the largest 32-bit int, so it is no legal integer.
// -2147483648 would fit into 32 bits, yet its eleven characters exceed the limit of ten, so it is
// reported as out of the allowed range.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckIntegerTextTest,
    testing::Values(TextCase{"Empty", 0, QString(), std::nullopt, QString(), Outcome::Null},
                    TextCase{"TenCharacters", 0, QStringLiteral("-214748364"), std::nullopt, QString(),
                             Outcome::Assigned, -214748364},
                    TextCase{"NotAnInteger", 0, QStringLiteral("3.5"), std::nullopt,
                             QStringLiteral("[整件数]的值[3.5]不是合法的整数！"), Outcome::Kept},
                    TextCase{"Beyond32Bits", 0, QStringLiteral("2147483648"), std::nullopt,
                             QStringLiteral("[整件数]的值[2147483648]不是合法的整数！"), Outcome::Kept},
                    TextCase{"ElevenCharacters", 0, QStringLiteral("-2147483648"), QStringLiteral("件数"),
                             QStringLiteral("[件数]的值[-2147483648]超出允许范围！"), Outcome::Kept}),
    caseName<TextCase>);

// ---- HookNumericInput

TEST_F(NumericInputTest, WindowHandlerIsAttachedToDecimalFieldsWithTagsBelowTwo)
{
    foundation::NumericInputHooks hooks(m_set);
    // Counts how often the window's handler is reached, which the return values of setText alone
    // would not show.
    int calls = 0;
    // The window's CheckNumeric: the check without a label.
    const foundation::NumericTextHandler checkNumeric = [&calls](DataSet& set, int row, const NumericField& field,
                                                                 const QString& text) {
        ++calls;
        foundation::CheckNumericText(set, row, field, text);
    };
    // Tags 0 and 1 get the handler and tag 2 does not. HJ has tag 0 but is missing from the set,
    // so the list may name fields that a set lacks.
    foundation::HookNumericInput(hooks,
                                 {NumericField{QStringLiteral("JE"), 2, QStringLiteral("金额"), 0},
                                  NumericField{QStringLiteral("DJ"), 4, QStringLiteral("单价"), 1},
                                  NumericField{QStringLiteral("SL"), 2, QStringLiteral("数量"), 2},
                                  NumericField{QStringLiteral("HJ"), 2, QStringLiteral("价税合计"), 0}},
                                 checkNumeric);

    m_prompter.expectMessage(kCaption, QStringLiteral("对于[金额]的值[1.567],其小数部分超出允许范围！"));
    // True means that a handler took the text, not that the text was accepted: 1.567 is refused
    // here and the old value stays.
    EXPECT_TRUE(hooks.setText(m_row, QStringLiteral("JE"), QStringLiteral("1.567")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("JE")).toDouble(), kOldValue);

    // Field names are found in any letter case, with the field's own decimals.
    EXPECT_TRUE(hooks.setText(m_row, QStringLiteral("dj"), QStringLiteral("1.5678")));
    // Four decimals pass because DJ was registered with 4. Under JE's limit of 2 the same text
    // would have been refused.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("DJ")).toDouble(), 1.5678);

    // A tag of 2 keeps the field's own handler; a field the set lacks gets none.
    EXPECT_FALSE(hooks.setText(m_row, QStringLiteral("SL"), QStringLiteral("1.567")));
    EXPECT_FALSE(hooks.setText(m_row, QStringLiteral("HJ"), QStringLiteral("1.567")));
    // The two calls are those for JE and dj. SL and HJ did not reach the handler.
    EXPECT_EQ(calls, 2);
}

// ---- Text kinds of the barcode box

struct TextKindCase
{
    // The three answers are independent: a text may be a number without being a decimal text or a
    // plus number.
    QString text;
    bool number;
    bool decimal;
    bool plus;
};

// GoogleTest finds this overload through the argument's type and uses it to show the typed text in
// a failure report, since these cases carry no names.
void PrintTo(const TextKindCase& c, std::ostream* os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class TextKindTest : public testing::TestWithParam<TextKindCase>
{
};

// All three functions get the same text, so each case also shows where their answers part.
TEST_P(TextKindTest, TellsNumbersDecimalsAndPlusNumbersApart)
{
    const TextKindCase& c = GetParam();
    EXPECT_EQ(foundation::IsNumber(c.text), c.number);
    EXPECT_EQ(foundation::IsDecimalText(c.text), c.decimal);
    EXPECT_EQ(foundation::IsPlusNumber(c.text), c.plus);
}

// IsNumber is wider than CheckNumericText: it takes 1e3 and +3, which the typed-number check
// refuses in that form. A decimal text needs a point and passes with eight digits before it but
// not with nine. A plus number passes with twelve digits after the sign but not with thirteen;
// beyond that it is still a number.
INSTANTIATE_TEST_SUITE_P(Cases, TextKindTest,
                         testing::Values(TextKindCase{QString(), false, false, false},
                                         TextKindCase{QStringLiteral("12"), true, false, false},
                                         TextKindCase{QStringLiteral("12.5"), true, true, false},
                                         TextKindCase{QStringLiteral("-3"), true, false, false},
                                         TextKindCase{QStringLiteral("1e3"), true, false, false},
                                         TextKindCase{QStringLiteral("1,5"), false, false, false},
                                         TextKindCase{QStringLiteral("abc"), false, false, false},
                                         TextKindCase{QStringLiteral("1.2.3"), false, false, false},
                                         TextKindCase{QStringLiteral("12345678.123"), true, true, false},
                                         TextKindCase{QStringLiteral("123456789.123"), true, false, false},
                                         TextKindCase{QStringLiteral("+3"), true, false, true},
                                         TextKindCase{QStringLiteral("+"), false, false, false},
                                         TextKindCase{QStringLiteral("+abc"), false, false, false},
                                         TextKindCase{QStringLiteral("+123456789012"), true, false, true},
                                         TextKindCase{QStringLiteral("+1234567890123"), true, false, false},
                                         // The barcode box takes plain decimals only.
                                         TextKindCase{QStringLiteral("+1e11"), true, false, false},
                                         TextKindCase{QStringLiteral("1e1.5"), false, false, false},
                                         TextKindCase{QStringLiteral("+ 12"), false, false, false}));

// The result is a row index wrapped in an optional, so a miss cannot be confused with a hit in row
// 0.
TEST(LocateShortCodeTest, FindsCodesOfAtMostTwoCharactersIgnoringCase)
{
    DataSet codes;
    codes.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
    // append() returns the index of the new row, so 01, XJ and ABC lie in rows 0, 1 and 2.
    for (const char* code : {"01", "XJ", "ABC"})
        codes.setValue(codes.append(), QStringLiteral("BM"), QString::fromLatin1(code));

    EXPECT_EQ(foundation::LocateShortCode(QStringLiteral("xj"), codes), 1);
    EXPECT_EQ(foundation::LocateShortCode(QStringLiteral("01"), codes), 0);
    EXPECT_EQ(foundation::LocateShortCode(QStringLiteral("zz"), codes), std::nullopt);
    // Three characters are never searched, even when such a code exists.
    EXPECT_EQ(foundation::LocateShortCode(QStringLiteral("abc"), codes), std::nullopt);
}

// Zero stands for failure as well as for a real zero, so a caller cannot tell the two apart.
TEST(StrToIntSafeTest, GivesZeroForAnythingButAnInteger)
{
    // 4.2 gives 0 and is not cut to 4; 99999999999 is too large for an int and gives 0 as well,
    // with no wrap-around.
    const std::pair<QString, int> cases[] = {
        {QString(), 0},
        {QStringLiteral("42"), 42},
        {QStringLiteral("-7"), -7},
        {QStringLiteral("4.2"), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("99999999999"), 0},
    };
    // The text is added to the failure message because all cases share this one line.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(foundation::StrToIntSafe(text), expected) << text.toStdString();
}

// The fields follow the argument order of FormatAmount. The force flag decides whether a zero is
// written out or left blank.
struct FormatCase
{
    int width;
    int decimals;
    bool force;
    double value;
    QString expected;
};

// Replaces GoogleTest's default output for the struct. The width is not printed.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.value << " with " << c.decimals << " decimals" << (c.force ? ", forced" : "");
}

class FormatAmountTest : public testing::TestWithParam<FormatCase>
{
};

// The expected texts hold no padding, although most of them are shorter than the given width.
TEST_P(FormatAmountTest, FormatsWithoutLeadingBlanks)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(foundation::FormatAmount(c.width, c.decimals, c.force, c.value), c.expected);
}

// Zero with 2 decimals gives an empty text, or 0.00 when forced. Values are rounded to the
// decimals, so 3.456 becomes 3.46 and 36.4 with none becomes 36. A width that is too small cuts
// nothing: 123456.7 with width 4 and 3 decimals still gives 123456.700.
INSTANTIATE_TEST_SUITE_P(Cases, FormatAmountTest,
                         testing::Values(FormatCase{12, 2, false, 0, QString()},
                                         FormatCase{12, 2, true, 0, QStringLiteral("0.00")},
                                         FormatCase{12, 2, false, 3.456, QStringLiteral("3.46")},
                                         FormatCase{12, 2, false, -1234.5, QStringLiteral("-1234.50")},
                                         FormatCase{12, 0, false, 36.4, QStringLiteral("36")},
                                         FormatCase{4, 3, false, 123456.7, QStringLiteral("123456.700")}));

} // namespace
