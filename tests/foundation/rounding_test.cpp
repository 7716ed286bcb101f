#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

using foundation::Answer;
using foundation::Buttons;
using foundation::MessageIcon;
using foundation::RoundDecimals;
using foundation::RoundMoney;

// Records messages; any other kind of prompt is a failure here.
class RecordingPrompter : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, MessageIcon) override
    {
        captions.append(caption);
        texts.append(text);
    }
    Answer ask(const QString&, const QString& text, Buttons, Answer preselected, MessageIcon) override
    {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return preselected;
    }
    std::optional<QString> input(const QString&, const QString& label, const QString&, bool) override
    {
        ADD_FAILURE() << "unexpected input box: " << label.toStdString();
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected file chooser";
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override
    {
        ADD_FAILURE() << "unexpected file chooser";
        return std::nullopt;
    }

    QStringList captions;
    QStringList texts;
};

// The product of the whole number and the double step is not always the double nearest the decimal
// (8.125 gives 8.120000000000001), so results are compared by their shortest text, as the overflow rule reads them.
std::string text(double value)
{
    return QString::number(value, 'g', 15).toStdString();
}

struct RoundCase
{
    int decimals;
    double value;
    const char* expected;
};

void PrintTo(const RoundCase& c, std::ostream* os)
{
    *os << c.value << " to " << c.decimals << " decimals";
}

class RoundDecimalsTest : public testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundDecimalsTest, RoundsHalfAwayFromZeroWithTheDoubleStep)
{
    const RoundCase& c = GetParam();
    RecordingPrompter recorder;
    const double result = RoundDecimals(c.decimals, QStringLiteral("金额"), c.value, &recorder);
    EXPECT_EQ(text(result), c.expected);
    EXPECT_NEAR(result, std::stod(c.expected), 1e-9);
    EXPECT_TRUE(recorder.texts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundDecimalsTest,
    testing::Values(RoundCase{0, 2.5, "3"}, RoundCase{0, -2.5, "-3"}, RoundCase{0, 2.4999, "2"},
                    RoundCase{2, 2.3451, "2.35"}, RoundCase{2, -2.3451, "-2.35"}, RoundCase{2, 12.345, "12.35"},
                    RoundCase{2, -12.345, "-12.35"},
                    // The double nearest 0.01 is slightly above it, so these round down.
                    RoundCase{2, 0.125, "0.12"}, RoundCase{2, 8.125, "8.12"}, RoundCase{2, 2.675, "2.67"},
                    RoundCase{2, -2.675, "-2.67"}, RoundCase{4, 1.23456, "1.2346"}, RoundCase{2, 0, "0"},
                    RoundCase{2, -0.001, "0"}, RoundCase{0, 9876543210.0, "9876543210"},
                    RoundCase{2, 987654321.98, "987654321.98"}, RoundCase{0, -999999999.0, "-999999999"},
                    // Whole values with decimals have no point: 10 characters fit.
                    RoundCase{2, 9999999999.0, "9999999999"}, RoundCase{2, -99999999.99, "-99999999.99"},
                    RoundCase{8, 0.00001234, "1.234e-05"}));

struct OverflowCase
{
    int decimals;
    double value;
    QString text; // as shown in the message
};

void PrintTo(const OverflowCase& c, std::ostream* os)
{
    *os << c.text.toStdString() << " to " << c.decimals << " decimals";
}

class RoundDecimalsOverflowTest : public testing::TestWithParam<OverflowCase>
{
};

TEST_P(RoundDecimalsOverflowTest, GivesZeroAndNamesTheLabelAndValue)
{
    const OverflowCase& c = GetParam();
    RecordingPrompter recorder;
    EXPECT_EQ(RoundDecimals(c.decimals, QStringLiteral("金额"), c.value, &recorder), 0.0);
    ASSERT_EQ(recorder.texts.size(), 1);
    EXPECT_EQ(recorder.captions.at(0), QStringLiteral("提示"));
    EXPECT_EQ(recorder.texts.at(0), QStringLiteral("[金额]的值[%1]超出允许范围！").arg(c.text));
}

TEST_P(RoundDecimalsOverflowTest, IsSilentWithoutALabel)
{
    const OverflowCase& c = GetParam();
    RecordingPrompter recorder;
    EXPECT_EQ(RoundDecimals(c.decimals, std::nullopt, c.value, &recorder), 0.0);
    EXPECT_TRUE(recorder.texts.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundDecimalsOverflowTest,
    testing::Values(OverflowCase{0, 12345678901.0, QStringLiteral("12345678901")},
                    OverflowCase{2, 12345678901.0, QStringLiteral("12345678901")},
                    OverflowCase{2, 9876543210.98, QStringLiteral("9876543210.98")},
                    // The minus sign counts toward the 10 and 12 characters.
                    OverflowCase{0, -1234567890.0, QStringLiteral("-1234567890")},
                    OverflowCase{2, -987654321.98, QStringLiteral("-987654321.98")},
                    // Too large for the 64-bit intermediate: no rounded value, so the typed one is named.
                    OverflowCase{2, 1e300, QStringLiteral("1e+300")},
                    // From 1e15 on the text is in exponent form and short enough for the length test.
                    OverflowCase{0, 1e15, QStringLiteral("1e+15")}, OverflowCase{2, 1e16, QStringLiteral("1e+16")},
                    OverflowCase{2, -1e15, QStringLiteral("-1e+15")},
                    OverflowCase{0, 999999999999999.5, QStringLiteral("1e+15")}));

TEST(RoundMoneyTest, RoundsToTwoDecimalsWithTheLabel)
{
    RecordingPrompter recorder;
    EXPECT_EQ(text(RoundMoney(QStringLiteral("单价"), 8.125, &recorder)), "8.12");
    EXPECT_EQ(RoundMoney(QStringLiteral("单价"), 9876543210.98, &recorder), 0.0);
    EXPECT_EQ(recorder.texts, QStringList{QStringLiteral("[单价]的值[9876543210.98]超出允许范围！")});
}

TEST(RoundMoneyTest, UsesTheProgramsPrompterByDefault)
{
    RecordingPrompter recorder;
    foundation::Prompter& previous = foundation::prompter();
    foundation::setPrompter(&recorder);
    const double result = RoundMoney(QStringLiteral("折扣"), 12345678901.0);
    foundation::setPrompter(&previous);
    EXPECT_EQ(result, 0.0);
    EXPECT_EQ(recorder.texts, QStringList{QStringLiteral("[折扣]的值[12345678901]超出允许范围！")});
}

} // namespace

TEST(RoundToDecimals, SameRuleWithoutTheLengthLimit)
{
    EXPECT_DOUBLE_EQ(foundation::roundToDecimals(2, 2.675), 2.67);
    EXPECT_DOUBLE_EQ(foundation::roundToDecimals(2, -2.3451), -2.35);
    // A stored amount wider than an input box still keeps its value.
    EXPECT_DOUBLE_EQ(foundation::roundToDecimals(4, 123456789.123456), 123456789.1235);
    // Out of range for rounding: left for the column's width check.
    EXPECT_DOUBLE_EQ(foundation::roundToDecimals(2, 1e16), 1e16);
}

TEST(RoundToDecimals, GivesTheDoubleNearestToTheDecimal)
{
    // Exact comparisons: a stored 3.8 must read back as 3.8, not 3.8000000000000003.
    EXPECT_EQ(foundation::roundToDecimals(1, 3.8), 3.8);
    EXPECT_EQ(foundation::roundToDecimals(4, 3.8), 3.8);
    EXPECT_EQ(foundation::roundToDecimals(2, 0.1 + 0.2), 0.3);
    EXPECT_EQ(foundation::RoundDecimals(2, std::nullopt, -12.345), -12.35);
}
