// Backup and restore of an account set on both engines, the backup log and the deletion of backups,
// which never reaches outside the backup folder.

#include "administration/account_set_backup.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/catalogue.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using administration::AccountSetBackup;
using foundation::Answer;
using foundation::Database;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;
using testing_support::TestDatabase;

namespace {

// Messages carry this caption with its full-width colon; the questions below are expected under
// "提示" without one, so the two can't share a constant.
const QString kCaption = QStringLiteral("提示：");

// Each test runs once per engine, on a new program folder, database and prompter, so the log
// counts below start from zero.
class BackupTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(m_test);
        const auto catalogue = foundation::Catalogue::fromTsvFolder(m_folder.filePath(QStringLiteral("catalogue")));
        ASSERT_TRUE(catalogue) << catalogue.message().toStdString();
        // BM_CK stands for the data a restore must bring back, GG_LOG_BF is the log that backing
        // up writes. The macro is needed because a fatal failure inside a helper only returns from
        // that helper.
        ASSERT_NO_FATAL_FAILURE(testing_support::createCatalogueTables(
            set(), catalogue.value(), {QStringLiteral("BM_CK"), QStringLiteral("GG_LOG_BF")}));
        set().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('01','总仓')"));
    }

    Database& set() { return *m_test.db(); }
    QString backupFolder() const { return m_folder.filePath(QStringLiteral("backup")); }

    // Queues the success message first, since it is shown during the call. The empty second
    // argument selects the default backup folder; "SHOP-01" and "000" come back as JQH and CZY of
    // the log row.
    bool backUp(const QString& name)
    {
        m_prompter.expectMessage(kCaption, QStringLiteral("数据备份成功！"));
        return AccountSetBackup(set(), m_prompter)
            .backup(name, QString(), QStringLiteral("SHOP-01"), QStringLiteral("000"));
    }

    // Must be called before the restore it answers. The text names the database at risk, so it is
    // built from the connection's own parameters.
    void expectRestoreQuestion(Answer answer)
    {
        m_prompter.expectQuestion(QStringLiteral("提示"),
                                  QStringLiteral("执行恢复后，当前数据库[") + set().params().database +
                                      QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?"),
                                  answer);
    }

    // One string per row, such as "01 总仓". Sorting by BM lets a test compare the whole list
    // without depending on the engine's row order.
    QStringList stores()
    {
        QStringList rows;
        QSqlQuery q = set().exec(QStringLiteral("select BM, MC from BM_CK order by BM"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return rows;
    }

    int logRows() { return set().scalar(QStringLiteral("select count(*) from GG_LOG_BF")).toInt(); }

    // Returns void because ASSERT_TRUE can only be used in such a function; callers wrap it to
    // stop on failure. It creates the missing parent folders and replaces a file already there.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    TempProgramFolder m_folder;
    TestDatabase m_test{GetParam()};
    ScriptedPrompter m_prompter;
    // Declared after m_prompter because it is constructed from it; members are destroyed in
    // reverse order, so it also goes first.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(BackupTest, ARestoreTakesTheSetBackToItsBackup)
{
    ASSERT_TRUE(backUp(QStringLiteral("总店(20240207).bak")));
    const QString file = backupFolder() + QStringLiteral("/总店(20240207).bak");
    EXPECT_TRUE(QFileInfo(file).isFile());
    QSqlQuery log = set().exec(QStringLiteral("select BF_FILE, JQH, CZY, XZ, BF_TIME from GG_LOG_BF"));
    ASSERT_TRUE(log.next());
    EXPECT_EQ(log.value(0).toString(), file);
    EXPECT_EQ(log.value(1).toString(), QStringLiteral("SHOP-01"));
    EXPECT_EQ(log.value(2).toString(), QStringLiteral("000"));
    // F means not ticked: the deletion test shows that only rows with T are removed.
    EXPECT_EQ(log.value(3).toString(), QStringLiteral("F"));
    // The absolute difference allows two minutes either way between the logged time and the test's
    // clock.
    EXPECT_LT(std::abs(foundation::toDateTime(log.value(4)).secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_FALSE(log.next());

    set().exec(QStringLiteral("update BM_CK set MC='改过的' where BM='01'"));
    set().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('02','新仓')"));
    // Question and success message are queued in the order the restore shows them.
    expectRestoreQuestion(Answer::Yes);
    m_prompter.expectMessage(kCaption, QStringLiteral("数据恢复成功！"));
    ASSERT_TRUE(AccountSetBackup(set(), m_prompter).restore(file));

    // The same connection works on the restored set, which has the backup's rows and its own log.
    EXPECT_EQ(stores(), QStringList{QStringLiteral("01 总仓")});
    // The backup's own log row is not in the copy it made, so the count falls from 1 to 0 with the
    // restore.
    EXPECT_EQ(logRows(), 0);
    set().exec(QStringLiteral("insert into BM_CK (BM,MC) values ('03','恢复后')"));
    // Store 01 from the backup plus the new 03; a surviving 02 would make three.
    EXPECT_EQ(stores().size(), 2);
}

TEST_P(BackupTest, ADamagedBackupLeavesTheSetUntouched)
{
    // This backup supplies real bytes to damage and leaves the single log row that each case
    // expects to find again.
    ASSERT_TRUE(backUp(QStringLiteral("good.bak")));
    QFile good(backupFolder() + QStringLiteral("/good.bak"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    set().exec(QStringLiteral("update BM_CK set MC='改过的' where BM='01'"));
    // From a real backup of 8192 bytes, the second case keeps the first 4096, and the third keeps
    // them too but fills the other 4096 with 0x5a. The third therefore has a genuine start and the
    // full length, which a check of either alone would accept.
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"bytes that are no backup", QByteArray("this is not a backup of anything\n").repeated(200)},
        {"a backup cut short", bytes.left(bytes.size() / 2)},
        {"a backup with damaged pages", bytes.left(bytes.size() / 2) + QByteArray(bytes.size() / 2, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = backupFolder() + QStringLiteral("/damaged.bak");
        ASSERT_NO_FATAL_FAILURE(writeFile(file, c.content));
        expectRestoreQuestion(Answer::Yes);
        // The reason differs by case and engine, so the pattern only demands that some text
        // follows the colon.
        m_prompter.expectMessageMatching(kCaption, QRegularExpression(QStringLiteral("^数据恢复失败！原因：.+")));
        EXPECT_FALSE(AccountSetBackup(set(), m_prompter).restore(file));
        // The name changed after the backup must survive: "总仓" here would mean that part of the
        // restore had reached the set.
        EXPECT_EQ(stores(), QStringList{QStringLiteral("01 改过的")});
        EXPECT_EQ(logRows(), 1);
        // A failed restore must leave no file under the database's name with ".restore" added.
        EXPECT_FALSE(QFileInfo::exists(set().params().database + QStringLiteral(".restore")));
    }
}

TEST_P(BackupTest, RefusalsChangeNothing)
{
    const QString missingFolder = m_folder.filePath(QStringLiteral("nowhere"));
    const QString missingFile = backupFolder() + QStringLiteral("/none.bak");
    // With the folder in place, the missing backup file is refused for the file itself.
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    ASSERT_NO_FATAL_FAILURE(writeFile(backupFolder() + QStringLiteral("/kept.bak"), "x"));
    // Commands take the object by reference, so one table covers both backup and restore. A name
    // of one blank counts as not filled in, and the missing folder appears in its message with a
    // slash added.
    const struct
    {
        const char* name;
        std::function<bool(AccountSetBackup&)> command;
        QString text;
    } cases[] = {
        {"no file name", [](AccountSetBackup& b) { return b.backup(QStringLiteral(" "), {}, {}, {}); },
         QStringLiteral("[备份文件名称]还没有填写呢！")},
        {"a folder that does not exist",
         [&](AccountSetBackup& b) { return b.backup(QStringLiteral("a.bak"), missingFolder, {}, {}); },
         QStringLiteral("备份文件存放位置[") + missingFolder + QStringLiteral("/]不存在。")},
        {"a name leaving the folder",
         [](AccountSetBackup& b) { return b.backup(QStringLiteral("../a.bak"), {}, {}, {}); },
         QStringLiteral("备份文件名称[../a.bak]不合法！")},
        {"no backup file chosen", [](AccountSetBackup& b) { return b.restore(QString()); },
         QStringLiteral("请选择备件文件！")},
        {"a backup file that does not exist", [&](AccountSetBackup& b) { return b.restore(missingFile); },
         QStringLiteral("备件文件[") + missingFile + QStringLiteral("]不存在！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.expectMessage(kCaption, c.text);
        AccountSetBackup backup(set(), m_prompter);
        EXPECT_FALSE(c.command(backup));
    }
    // No to the restore question.
    expectRestoreQuestion(Answer::No);
    // The content "x" is no backup, yet no failure message is expected, because answering No ends
    // the restore first.
    EXPECT_FALSE(AccountSetBackup(set(), m_prompter).restore(backupFolder() + QStringLiteral("/kept.bak")));

    EXPECT_EQ(stores(), QStringList{QStringLiteral("01 总仓")});
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files), QStringList{QStringLiteral("kept.bak")});
    // From the backup folder, "../a.bak" would land here, directly in the program folder.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("a.bak"))));
}

TEST_P(BackupTest, DeletingRemovesTheTickedBackupsOfTheBackupFolderOnly)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.filePath(QStringLiteral("other.bak"));
    ASSERT_NO_FATAL_FAILURE(writeFile(outside, "elsewhere"));
    // The link sits in the backup folder but its target does not, so comparing paths as text would
    // not tell it from a proper backup.
    const QString link = backupFolder() + QStringLiteral("/link.bak");
    // The tick goes to XZ; the times differ so that the log can be read back in a known order.
    auto addRow = [&](const QString& file, const char* tick, const char* time) {
        set().exec(QStringLiteral("insert into GG_LOG_BF (BF_TIME,BF_FILE,JQH,CZY,XZ) values (:t,:f,'PC','000',:x)"),
                   {{"t", QString::fromLatin1(time)}, {"f", file}, {"x", QString::fromLatin1(tick)}});
    };
    auto files = [&] {
        // QDir::System also lists links whose target is gone, so link.bak stays visible even if
        // the outside file were deleted.
        QStringList names = QDir(backupFolder()).entryList(QDir::Files | QDir::System);
        names.sort();
        return names;
    };
    auto logged = [&] {
        QStringList rows;
        QSqlQuery q = set().exec(QStringLiteral("select BF_FILE from GG_LOG_BF order by BF_TIME"));
        while (q.next())
            rows << QFileInfo(q.value(0).toString()).fileName();
        return rows;
    };
    for (const char* name : {"a.bak", "b.bak", "c.bak"})
        ASSERT_NO_FATAL_FAILURE(writeFile(backupFolder() + QLatin1Char('/') + QLatin1String(name), name));
    // Has to follow the writes above, which create the backup folder the link is placed in.
    ASSERT_TRUE(QFile::link(outside, link));
    addRow(backupFolder() + QStringLiteral("/a.bak"), "T", "2024-02-01 10:00:00");
    addRow(backupFolder() + QStringLiteral("/b.bak"), "F", "2024-02-02 10:00:00");
    addRow(backupFolder() + QStringLiteral("/c.bak"), "T", "2024-02-03 10:00:00");
    const QStringList allFiles{QStringLiteral("a.bak"), QStringLiteral("b.bak"), QStringLiteral("c.bak"),
                               QStringLiteral("link.bak")};
    ASSERT_EQ(files(), allFiles);

    // A ticked row whose file lies outside the backup folder refuses the whole deletion.
    const QString refusedPaths[] = {outside, backupFolder() + QStringLiteral("/../outside.bak"), link};
    // Three ways out: a path elsewhere, one that starts with the backup folder but climbs out
    // through "..", and a link. Each pass removes its row again, so the next one meets a single
    // offending path.
    for (const QString& path : refusedPaths) {
        SCOPED_TRACE(path.toStdString());
        addRow(path, "T", "2024-02-04 10:00:00");
        m_prompter.expectMessage(kCaption, QStringLiteral("备份文件[") + path +
                                               QStringLiteral("]不在备份文件存放位置[") + backupFolder() +
                                               QStringLiteral("/]中，不能删除！"));
        EXPECT_FALSE(AccountSetBackup(set(), m_prompter).deleteBackups(QString()));
        // Rows a.bak and c.bak are ticked and valid, yet their files must remain: one bad row
        // stops the deletion before any file goes.
        EXPECT_EQ(files(), allFiles);
        EXPECT_TRUE(QFileInfo::exists(outside));
        set().exec(QStringLiteral("delete from GG_LOG_BF where BF_FILE=:f"), {{"f", path}});
    }

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要删除吗?"), Answer::No);
    EXPECT_FALSE(AccountSetBackup(set(), m_prompter).deleteBackups(QString()));
    // Answering No keeps all three rows, ticked or not.
    EXPECT_EQ(logged().size(), 3);

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要删除吗?"), Answer::Yes);
    EXPECT_TRUE(AccountSetBackup(set(), m_prompter).deleteBackups(QString()));
    EXPECT_EQ(logged(), QStringList{QStringLiteral("b.bak")});
    // The ticked a.bak and c.bak are gone from log and disk. b.bak was not ticked, and link.bak no
    // longer has a log row, so both stay.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("b.bak"), QStringLiteral("link.bak")}));
}

// A plain TEST, since names and folders need no database. Month and day are padded to two digits,
// so 7 February 2024 gives 20240207.
TEST(BackupNames, AProposedNameIsTheSetsNameAndTheWorkingDate)
{
    EXPECT_EQ(AccountSetBackup::defaultFileName(QStringLiteral("总店"), QDate(2024, 2, 7)),
              QStringLiteral("总店(20240207).bak"));
    TempProgramFolder folder;
    EXPECT_EQ(administration::backupFolder(QString()), folder.filePath(QStringLiteral("backup/")));
    // A given folder replaces the default and gets a closing slash, so a file name can be appended
    // directly.
    EXPECT_EQ(administration::backupFolder(QStringLiteral("/srv/bak")), QStringLiteral("/srv/bak/"));
}

// Runs the four parameterised tests on both engines, eight runs in all; a new engine is added to
// this list.
INSTANTIATE_TEST_SUITE_P(Engines, BackupTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
