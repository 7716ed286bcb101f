#include "foundation/security/scramble_password.h"
#include "foundation/security/secret_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using foundation::LegacyForm;
using foundation::protectSecret;
using foundation::unprotectSecret;

namespace {

class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        foundation::setSecretKeyFile(keyFile());
    }
    void TearDown() override { foundation::setSecretKeyFile(QString()); }

    QString keyFile() const { return m_dir.filePath(QStringLiteral("korrin/secret.key")); }

    QTemporaryDir m_dir;
};

TEST_F(SecretStoreTest, RoundTripHidesTheSecret)
{
    for (const QString& plain : {QStringLiteral("sa"), QStringLiteral("服务器密码 \"';--"), QString(300, u'x')}) {
        const QString stored = protectSecret(plain);
        EXPECT_TRUE(stored.startsWith(QLatin1String("enc1:")));
        EXPECT_TRUE(foundation::isProtectedSecret(stored));
        EXPECT_FALSE(stored.contains(plain));
        EXPECT_NE(stored, protectSecret(plain)) << "every value has its own nonce";
        EXPECT_EQ(unprotectSecret(stored), plain);
        EXPECT_EQ(unprotectSecret(stored, LegacyForm::Scrambled), plain);
    }
}

TEST_F(SecretStoreTest, EmptySecretStaysEmptyWithoutKey)
{
    EXPECT_EQ(protectSecret(QString()), QString());
    EXPECT_EQ(unprotectSecret(QString()), QString());
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretStoreTest, KeyFileIsPrivateAndKeptAcrossRuns)
{
    const QString stored = protectSecret(QStringLiteral("846"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // Setting the path again drops the key held in memory, as a new run of the program would.
    foundation::setSecretKeyFile(keyFile());
    EXPECT_EQ(unprotectSecret(stored), QStringLiteral("846"));
}

TEST_F(SecretStoreTest, AlteredValueOrOtherKeyGivesNothing)
{
    const QString stored = protectSecret(QStringLiteral("head-office"));
    ASSERT_FALSE(stored.isEmpty());

    QString flipped = stored;
    const qsizetype middle = flipped.size() / 2;
    flipped[middle] = flipped[middle] == u'A' ? u'B' : u'A';
    const QString cases[] = {
        flipped,
        stored.left(stored.size() - 4),
        QStringLiteral("enc1:"),
        QStringLiteral("enc1:AAAA"),
        QStringLiteral("enc1:not base64!"),
        stored + QStringLiteral("AAAA"),
    };
    for (const QString& value : cases)
        EXPECT_EQ(unprotectSecret(value), std::nullopt) << value.toStdString();

    foundation::setSecretKeyFile(m_dir.filePath(QStringLiteral("other/secret.key")));
    protectSecret(QStringLiteral("makes the other key"));
    EXPECT_EQ(unprotectSecret(stored), std::nullopt);
}

TEST_F(SecretStoreTest, DecryptingWithoutKeyFileCreatesNone)
{
    const QString stored = protectSecret(QStringLiteral("846"));
    ASSERT_TRUE(QFile::remove(keyFile()));
    foundation::setSecretKeyFile(keyFile());
    EXPECT_EQ(unprotectSecret(stored), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretStoreTest, DamagedKeyFileIsNeitherUsedNorReplaced)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).absolutePath()));
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();

    EXPECT_EQ(protectSecret(QStringLiteral("846")), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("short"));
}

struct LegacyCase
{
    const char* stored;
    LegacyForm form;
    const char* secret;
};

class LegacySecretTest : public SecretStoreTest, public ::testing::WithParamInterface<LegacyCase>
{
};

TEST_P(LegacySecretTest, OlderFormsAreRead)
{
    const LegacyCase& c = GetParam();
    EXPECT_EQ(unprotectSecret(QString::fromUtf8(c.stored), c.form), QString::fromUtf8(c.secret));
}

// "965" is "846" as ScramblePassword writes it.
INSTANTIATE_TEST_SUITE_P(Table, LegacySecretTest,
                         ::testing::Values(LegacyCase{"sa123", LegacyForm::Plain, "sa123"},
                                           LegacyCase{"965", LegacyForm::Plain, "965"},
                                           LegacyCase{"965", LegacyForm::Scrambled, "846"},
                                           LegacyCase{"", LegacyForm::Scrambled, ""},
                                           LegacyCase{"寇砃", LegacyForm::Scrambled, "密码"}));

} // namespace
