/*
 * Checks that ScramblePassword undoes itself: in modes 0 and 1 alike, a second pass restores the
 * text, and the other modes tried give an empty string.
 */
#include "foundation/security/scramble_password.h"

#include <gtest/gtest.h>

using foundation::ScramblePassword;

namespace {

struct ScrambleCase
{
    const char16_t* plain;
    const char16_t* scrambled;
};

class ScramblePasswordTest : public ::testing::TestWithParam<ScrambleCase>
{
};

// Each unit XOR its 1-based position: '8'^1 = '9', '4'^2 = '6', '6'^3 = '5'.
const ScrambleCase scrambleCases[] = {
    {u"846", u"965"},   {u"abc", u"```"},           {u"", u""},
    {u"\x01", u"\x00"}, {u"密码", u"\u5BC7\u7803"}, {u"AAAAAAAAAAAA", u"@CBEDGFIHKJM"},
};

TEST_P(ScramblePasswordTest, BothModesScrambleAndRestore)
{
    const QString plain = QString::fromUtf16(GetParam().plain);
    // The length is passed because a scrambled text may contain a zero unit: \x01 at position 1
    // becomes 1^1 = 0, which would otherwise end the string.
    const QString scrambled = QString::fromUtf16(GetParam().scrambled, plain.size());
    EXPECT_EQ(ScramblePassword(plain, 0), scrambled);
    EXPECT_EQ(ScramblePassword(plain, 1), scrambled);
    EXPECT_EQ(ScramblePassword(scrambled, 0), plain);
    EXPECT_EQ(ScramblePassword(scrambled, 1), plain);
}

INSTANTIATE_TEST_SUITE_P(Table, ScramblePasswordTest, ::testing::ValuesIn(scrambleCases));

// 846 is not empty, so the empty result comes from the mode.
TEST(ScramblePassword, OtherModesYieldEmpty)
{
    for (int mode : {-1, 2, 3, 100})
        EXPECT_TRUE(ScramblePassword(QStringLiteral("846"), mode).isEmpty()) << "mode " << mode;
}

} // namespace
