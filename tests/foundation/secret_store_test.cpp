/*
 * Checks how secrets are encrypted for storage and read back, with key files kept in a temporary
 * folder. A secret is protected with either the user's key or a key shared through the program
 * folder, and the prefix of the stored text tells which one is needed to read it. The key paths
 * and the keys held in memory are process-wide state, so the fixtures set the paths before a test
 * and replace them afterwards. Setting the key path again also forgets the loaded keys, which is
 * how the tests imitate a new run or another user. The remaining cases cover damaged values,
 * missing or damaged key files, file modes and older stored forms.
 */
#include "foundation/core/program_folder.h"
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
using foundation::SecretKey;
using foundation::unprotectSecret;

namespace {

// Gives a test its own key path in a fresh temporary folder. The key file does not exist at the
// start; the first protectSecret that needs it creates it.
class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only the path is set. The "korrin" folder is not created here, so writing the first key
        // has to create it too.
        foundation::setSecretKeyFile(keyFile());
    }
    // The path must not outlive the test, because the folder it points into is deleted together
    // with m_dir.
    void TearDown() override { foundation::setSecretKeyFile(QString()); }

    QString keyFile() const { return m_dir.filePath(QStringLiteral("korrin/secret.key")); }

    QTemporaryDir m_dir;
};

TEST_F(SecretStoreTest, RoundTripHidesTheSecret)
{
    // None of these can turn up in the base64 form by chance, so a match means a leak.
    for (const QString& plain : {QStringLiteral("sa!"), QStringLiteral("服务器密码 \"';--"), QString(300, u'x')}) {
        const QString stored = protectSecret(plain);
        EXPECT_TRUE(stored.startsWith(QLatin1String("enc1:")));
        EXPECT_TRUE(foundation::isProtectedSecret(stored));
        EXPECT_FALSE(stored.contains(plain));
        EXPECT_NE(stored, protectSecret(plain)) << "every value has its own nonce";
        EXPECT_EQ(unprotectSecret(stored), plain);
        // The legacy form matters only for values without a prefix, so asking for Scrambled must
        // not change how an encrypted value is read.
        EXPECT_EQ(unprotectSecret(stored, LegacyForm::Scrambled), plain);
    }
}

TEST_F(SecretStoreTest, EmptySecretStaysEmptyWithoutKey)
{
    // An empty secret comes back as an empty value, not as nullopt, and it must not cause a key to
    // be created.
    EXPECT_EQ(protectSecret(QString()), QString());
    EXPECT_EQ(unprotectSecret(QString()), QString());
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretStoreTest, KeyFileIsPrivateAndKeptAcrossRuns)
{
    const QString stored = protectSecret(QStringLiteral("846"));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(keyFile()).constData(), &info), 0);
    // The mask drops the file type and leaves the permission bits: read and write for the owner,
    // nothing for group and others.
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
    // The middle lies beyond the five characters of "enc1:", so the change hits the encrypted part
    // and not the marker.
    const qsizetype middle = flipped.size() / 2;
    // Swapping in A, or B where A already stands, always changes the character and keeps the text
    // valid base64, so the rejection cannot come from the decoding step.
    flipped[middle] = flipped[middle] == u'A' ? u'B' : u'A';
    // Besides the flipped character: one base64 group (three bytes) cut off, no payload at all, a
    // payload of three bytes, text that is not base64, and one group added. All must give nullopt
    // rather than a damaged secret.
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
    // Called only to create a key at the new path; otherwise the next check would fail for want of
    // a key and not because the key is the wrong one.
    protectSecret(QStringLiteral("makes the other key"));
    EXPECT_EQ(unprotectSecret(stored), std::nullopt);
}

TEST_F(SecretStoreTest, DecryptingWithoutKeyFileCreatesNone)
{
    const QString stored = protectSecret(QStringLiteral("846"));
    ASSERT_TRUE(QFile::remove(keyFile()));
    // Forgets the key in memory. Without this the value could still be decrypted and the missing
    // file would go unnoticed.
    foundation::setSecretKeyFile(keyFile());
    EXPECT_EQ(unprotectSecret(stored), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretStoreTest, DamagedKeyFileIsNeitherUsedNorReplaced)
{
    // QFile does not create missing folders, so the parent has to exist before the damaged file
    // can be written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(keyFile()).absolutePath()));
    QFile file(keyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Five bytes instead of the 32 of a real key.
    file.write("short");
    file.close();

    // Encryption reports failure by an empty result. The file must keep its bytes: a fresh key
    // written over it would end every chance of reading secrets saved under the old one, should it
    // be restored.
    EXPECT_EQ(protectSecret(QStringLiteral("846")), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("short"));
}

// A key file open to more users than its own is never used as it stands: its mode is closed, and
// the log says so.
TEST_F(SecretStoreTest, KeyFileOpenToOthersIsClosedBeforeUseAndLogged)
{
    // Static because the handler is passed as a plain function pointer, so its lambda cannot
    // capture a local list.
    static QStringList warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    const QString folderData = m_dir.filePath(QStringLiteral("program/data"));
    ASSERT_TRUE(QDir().mkpath(folderData));
    foundation::ProgramFolder::setPath(m_dir.filePath(QStringLiteral("program")));
    // A row gives the mode put on the key file and the mode expected after use. Bits beyond the
    // allowed ones are removed, so a user key goes from 0644 to 0600 and a folder key from 0660 to
    // 0640. A stricter mode stays: 0400 is not widened to 0600.
    const struct
    {
        SecretKey which;
        mode_t written;
        mode_t used;
    } cases[] = {
        {SecretKey::User, 0644, 0600},          {SecretKey::User, 0640, 0600},
        {SecretKey::User, 0606, 0600},          {SecretKey::User, 0600, 0600},
        {SecretKey::User, 0400, 0400},          {SecretKey::ProgramFolder, 0644, 0640},
        {SecretKey::ProgramFolder, 0660, 0640}, {SecretKey::ProgramFolder, 0640, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.which == SecretKey::User ? "user key " : "folder key ") << std::oct << c.written);
        const QString path = foundation::secretKeyFile(c.which);
        // Each row starts from a newly made key, so the mode left by the row before cannot
        // influence it. On a row without a file yet, the failed removal does not matter.
        QFile::remove(path);
        // The key in memory has to go as well, or protectSecret would have no reason to write a
        // new file.
        foundation::setSecretKeyFile(keyFile());
        const QString stored = protectSecret(QStringLiteral("846"), c.which);
        ASSERT_FALSE(stored.isEmpty());
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.written), 0);
        // A new run reads the key file again.
        foundation::setSecretKeyFile(keyFile());
        // Leaves only the warnings raised while the key is read back.
        warnings.clear();
        EXPECT_EQ(unprotectSecret(stored), QStringLiteral("846"));
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.used);
        // An unchanged mode must log nothing; a corrected one logs exactly one warning, and it
        // names the file.
        if (c.written == c.used)
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        else
            EXPECT_TRUE(warnings.size() == 1 && warnings.front().contains(path) &&
                        warnings.front().contains(QStringLiteral("its mode was set to")))
                << warnings.join(u'\n').toStdString();
    }
    // The handler is process-wide, so the earlier one is put back before other tests log anything.
    qInstallMessageHandler(previous);
    foundation::ProgramFolder::setPath(QString());
}

// The account-set list lives in the program folder and is read by every user who runs the programs
// from it; each user has a configuration folder, and so a user key, of their own.
class SharedSecretTest : public SecretStoreTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only leaves that function; this wrapper makes it stop
        // here as well.
        ASSERT_NO_FATAL_FAILURE(SecretStoreTest::SetUp());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("program/data"))));
        foundation::ProgramFolder::setPath(m_dir.filePath(QStringLiteral("program")));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        foundation::ProgramFolder::setPath(QString());
        SecretStoreTest::TearDown();
    }

    /// Another user starts the programs: another key of their own, every key read afresh.
    void becomeUser(const char* name)
    {
        // For "first" the path ends in first/korrin/secret.key. Names that differ give separate
        // user keys, while the program folder and its key stay the same.
        foundation::setSecretKeyFile(m_dir.filePath(QString::fromLatin1(name) + QStringLiteral("/korrin/secret.key")));
    }
};

TEST_F(SharedSecretTest, ProgramFolderKeyServesEveryUserOfTheFolder)
{
    becomeUser("first");
    ASSERT_TRUE(foundation::makeSecretKey(SecretKey::ProgramFolder));
    const QString keyPath = m_dir.filePath(QStringLiteral("program/data/zt.key"));
    EXPECT_EQ(foundation::secretKeyFile(SecretKey::ProgramFolder), keyPath);
    struct stat key = {};
    struct stat folder = {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath).constData(), &key), 0);
    ASSERT_EQ(::stat(QFile::encodeName(m_dir.filePath(QStringLiteral("program/data"))).constData(), &folder), 0);
    EXPECT_EQ(key.st_mode & 0777, 0640u) << "the users of the folder's group read it, nobody else";
    // The mode grants reading to the group, which is of use only if the file belongs to the same
    // group as the folder.
    EXPECT_EQ(key.st_gid, folder.st_gid);
    EXPECT_EQ(key.st_size, 32);

    const QString shared = protectSecret(QStringLiteral("sa-password"), SecretKey::ProgramFolder);
    // "enc2:" marks the folder's key and "enc1:" the user's. unprotectSecret takes no key
    // argument, so the prefix has to tell it which file to read.
    EXPECT_TRUE(shared.startsWith(QLatin1String("enc2:")));
    EXPECT_TRUE(foundation::isProtectedSecret(shared));
    EXPECT_FALSE(shared.contains(QStringLiteral("sa-password")));
    // Written by an older version with the saving user's own key.
    const QString older = protectSecret(QStringLiteral("sa-password"));
    ASSERT_TRUE(older.startsWith(QLatin1String("enc1:")));
    EXPECT_EQ(unprotectSecret(older), QStringLiteral("sa-password"));

    becomeUser("second");
    // The second user has no key file of their own at this point, and the shared value must not
    // depend on one.
    EXPECT_EQ(unprotectSecret(shared), QStringLiteral("sa-password"));
    EXPECT_EQ(unprotectSecret(older), std::nullopt);
    // The folder's key is one: another user's secrets use it rather than a new one.
    EXPECT_EQ(unprotectSecret(protectSecret(QStringLiteral("x"), SecretKey::ProgramFolder)), QStringLiteral("x"));
    becomeUser("first");
    // The second user has written a secret in between; reading the first one still proves that the
    // folder's key was not replaced.
    EXPECT_EQ(unprotectSecret(shared), QStringLiteral("sa-password"));

    // Another program folder has a key of its own.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere/data"))));
    foundation::ProgramFolder::setPath(m_dir.filePath(QStringLiteral("elsewhere")));
    // Creates the key of this folder, so that the check after it fails on a different key and not
    // on a missing one.
    protectSecret(QStringLiteral("makes the other key"), SecretKey::ProgramFolder);
    EXPECT_EQ(unprotectSecret(shared), std::nullopt);
}

TEST_F(SharedSecretTest, MissingFolderKeyReadsNothingAndCreatesNone)
{
    // No makeSecretKey call comes first: protecting a value creates the folder's key when there is
    // none.
    const QString shared = protectSecret(QStringLiteral("846"), SecretKey::ProgramFolder);
    ASSERT_TRUE(QFile::remove(foundation::secretKeyFile(SecretKey::ProgramFolder)));
    // Switching users also drops the folder key from memory, so the next read has to look for the
    // deleted file.
    becomeUser("second");
    EXPECT_EQ(unprotectSecret(shared), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(foundation::secretKeyFile(SecretKey::ProgramFolder)));
}

// One value in an older form: the stored text in UTF-8, the form the caller says it has, and the
// secret expected from it.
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
    // The stored texts carry no prefix, so the form decides: "965" stays "965" when read as Plain
    // and becomes "846" when read as Scrambled.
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
