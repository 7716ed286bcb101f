#include "foundation/security/md5.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct DigestCase
{
    QString text;
    QString digest;
};

void PrintTo(const DigestCase& c, std::ostream* os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class Md5HexTest : public testing::TestWithParam<DigestCase>
{
};

TEST_P(Md5HexTest, GivesTheCapitalHexDigestOfTheUtf8Bytes)
{
    EXPECT_EQ(foundation::Md5Hex(GetParam().text), GetParam().digest);
}

// The first three are test vectors of RFC 1321; the last one pins the UTF-8 bytes of a Chinese password.
INSTANTIATE_TEST_SUITE_P(
    Digests, Md5HexTest,
    testing::Values(DigestCase{QString(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E")},
                    DigestCase{QStringLiteral("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72")},
                    DigestCase{QStringLiteral("message digest"), QStringLiteral("F96B697D7CB7938D525A2F31AAF161D0")},
                    DigestCase{QStringLiteral("密码Ab1"), QStringLiteral("8B87A9B56E667EB1E3DFF2568866E867")}));

} // namespace
