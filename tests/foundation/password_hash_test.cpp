/*
 * Tests how passwords are hashed and how a typed password is checked against a stored value, which
 * may be an argon2id hash or plain text. The shape of the stored value decides first: text with
 * the argon2id prefix is verified as a hash, anything else is compared character by character. The
 * check returns two flags, and needsRehash is set only together with accepted, when the stored
 * form is plain or weaker than a new hash.
 */
#include "foundation/security/password_hash.h"

#include <gtest/gtest.h>
#include <sodium.h>

using foundation::checkPassword;
using foundation::hashPassword;
using foundation::isPasswordHash;

namespace {

TEST(PasswordHash, HashAcceptsOnlyItsPassword)
{
    const QString password = QStringLiteral("收银Pa55");
    const QString hash = hashPassword(password);
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$")));
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(password));
    EXPECT_NE(hash, hashPassword(password)) << "every hash has its own salt";

    const auto right = checkPassword(hash, password);
    EXPECT_TRUE(right.accepted);
    EXPECT_FALSE(right.needsRehash);
    // The last entry is the hash itself: typing the stored text must not work as a password.
    for (const QString& wrong : {QStringLiteral("收银pa55"), QStringLiteral("收银Pa5"), QString(), hash}) {
        const auto check = checkPassword(hash, wrong);
        EXPECT_FALSE(check.accepted) << wrong.toStdString();
        EXPECT_FALSE(check.needsRehash) << wrong.toStdString();
    }
}

TEST(PasswordHash, EmptyPasswordHashIsNotEmpty)
{
    // An empty password gets a real hash, so it cannot be confused with an empty stored value.
    const QString hash = hashPassword(QString());
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_TRUE(checkPassword(hash, QString()).accepted);
    EXPECT_FALSE(checkPassword(hash, QStringLiteral("846")).accepted);
}

struct LegacyCase
{
    const char* stored;
    const char* typed;
    bool accepted;
};

class LegacyPasswordTest : public ::testing::TestWithParam<LegacyCase>
{
};

TEST_P(LegacyPasswordTest, PlainValueComparedUnchangedAndFlaggedForRehash)
{
    const LegacyCase& c = GetParam();
    const QString stored = QString::fromUtf8(c.stored);
    EXPECT_FALSE(isPasswordHash(stored));
    const auto check = checkPassword(stored, QString::fromUtf8(c.typed));
    EXPECT_EQ(check.accepted, c.accepted);
    // Only an accepted password is known to be right, so only then may it be hashed again.
    EXPECT_EQ(check.needsRehash, c.accepted);
}

// Case and trailing spaces count, and "$argon2i$x" is plain text because its prefix lacks the d.
INSTANTIATE_TEST_SUITE_P(Table, LegacyPasswordTest,
                         ::testing::Values(LegacyCase{"846", "846", true}, LegacyCase{"846", "847", false},
                                           LegacyCase{"", "", true}, LegacyCase{"", "846", false},
                                           LegacyCase{"846", "", false}, LegacyCase{"Abc", "abc", false},
                                           LegacyCase{"846 ", "846", false}, LegacyCase{"密码", "密码", true},
                                           LegacyCase{"$argon2i$x", "$argon2i$x", true}));

TEST(PasswordHash, DamagedHashAcceptsNothing)
{
    QString hash = hashPassword(QStringLiteral("846"));
    // Picks whichever of A and B differs from the present character, so the hash is changed in
    // every run.
    hash[hash.size() - 2] = hash[hash.size() - 2] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(checkPassword(hash, QStringLiteral("846")).accepted);

    // Hash-shaped text is never taken for a plain password, even when typed as it stands.
    const QString garbage = QStringLiteral("$argon2id$garbage");
    EXPECT_TRUE(isPasswordHash(garbage));
    const auto check = checkPassword(garbage, garbage);
    EXPECT_FALSE(check.accepted);
    EXPECT_FALSE(check.needsRehash);
}

TEST(PasswordHash, WeakerHashIsAcceptedAndFlaggedForRehash)
{
    // Needed before other libsodium calls; it returns 1 when already initialised, hence the check
    // for 0 or more.
    ASSERT_GE(sodium_init(), 0);
    char weak[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(weak, "846", 3, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    const auto check = checkPassword(QString::fromLatin1(weak), QStringLiteral("846"));
    EXPECT_TRUE(check.accepted);
    EXPECT_TRUE(check.needsRehash);
}

} // namespace
