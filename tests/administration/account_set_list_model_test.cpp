// The rules of the account-set window on the account-set list of a fresh program folder: the list
// edited in place, the administrator's password, and creating, connecting, compacting and dropping
// the row of a set on both engines.

#include "administration/account_set_list_model.h"
#include "administration/admin_password.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/security/password_hash.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using administration::AccountSetListModel;
using administration::AccountSetSetup;
using administration::InitialData;
using foundation::Answer;
using foundation::Database;
using foundation::DbKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// The boxes use two captions: this one ends in a colon, while the password prompts and their error
// messages use the word without it. Expectations must keep the difference, so the two cannot be
// merged into one constant.
const QString kCaption = QStringLiteral("提示：");
const QString kPasswordLabel = QStringLiteral("请输入管理员密码：");

// Gives each test a temporary program folder with the demonstration set listed as its only row.
// The tests drive the model and then read GG_ZT directly, so they check what was stored and not
// only what the model reports.
class AccountSetListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is made the global one before the demonstration set is opened, and TearDown()
        // clears the pointer before m_dm is destroyed.
        foundation::setDataModule(&m_dm);
        std::unique_ptr<Database> demo;
        ASSERT_NO_FATAL_FAILURE(testing_support::openDemoAccountSet(m_dm, m_prompter, m_folder, demo));
    }
    void TearDown() override { foundation::setDataModule(nullptr); }

    // The pointer is not checked, so this may only be called once SetUp() has opened the list.
    Database& list() { return *m_dm.ztConnection(); }

    /// The stored list: "XH MC Default" per row, in `XH` order.
    QStringList storedRows()
    {
        QStringList rows;
        // Default is an SQL keyword and has to be quoted as a column name.
        QSqlQuery q = list().exec(QStringLiteral("select XH, MC, \"Default\" from GG_ZT order by XH"));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toString())
                        .arg(q.value(2).toInt());
        return rows;
    }

    void expectPassword(const QString& typed) { m_prompter.expectInput(QStringLiteral("提示"), kPasswordLabel, typed); }

    // Declared first and so destroyed last: whatever m_dm still holds open in the folder is
    // released before the folder goes.
    testing_support::TempProgramFolder m_folder;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    foundation::DataModule m_dm;
};

TEST_F(AccountSetListModelTest, TheListIsEditedInPlace)
{
    // The new row takes its date and both database names from this clock, which is why 5 April
    // 2030 appears below as MyDB20300405.
    testing_support::FixedClock clock(QDateTime(QDate(2030, 4, 5), QTime(10, 20)));
    AccountSetListModel model(m_dm, m_prompter);
    // Counts the calls that ask the window to show the database page again; it is reset before the
    // edits that are checked.
    int shown = 0;
    model.setShowDatabase([&shown] { ++shown; });
    ASSERT_TRUE(model.open());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.pageCaption(), QStringLiteral("请配置[演示帐套]数据库"));
    // Deleting the demonstration set's row leaves its file.
    ASSERT_TRUE(model.deleteRow(0));
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(m_folder.filePath(QStringLiteral("data/demo.db"))));

    // Rows of the model count from 0 and XH counts from 1, so the first row of an emptied list is
    // row 0 with XH 1.
    ASSERT_EQ(model.insertRow(), 0);
    QSqlQuery q = list().exec(QStringLiteral("select * from GG_ZT"));
    ASSERT_TRUE(q.next());
    const struct
    {
        const char* field;
        QVariant value;
    } defaults[] = {
        {"XH", 1},
        {"RQ", QStringLiteral("2030-04-05 00:00:00")},
        {"DBType", 0},
        {"DBName1", QStringLiteral("MyDB20300405.db")},
        {"DBName2", QStringLiteral("MyDB20300405")},
        {"ServerName", QStringLiteral("127.0.0.1")},
        {"UserID", QStringLiteral("sa")},
        {"UserPass", QString()},
        {"TimeOut", 15},
        {"Default", 0},
        {"ZTType", 0},
    };
    // Values are compared as text because the driver may return another numeric type than the int
    // written in the table, and a null password and an empty one both become an empty string.
    for (const auto& d : defaults)
        EXPECT_EQ(q.value(QLatin1String(d.field)).toString(), d.value.toString()) << d.field;
    EXPECT_EQ(model.currentKind(), DbKind::SQLite);
    EXPECT_EQ(model.publicCaption(), QStringLiteral("压缩修复数据库"));

    for (const char* name : {"A", "B", "C", "D"}) {
        // The first pass names the empty row inserted above, and B, C and D each add a row. The
        // list therefore ends with four rows, not five.
        const int row =
            model.rowCount() == 1 && model.value(0, QStringLiteral("MC")).toString().isEmpty() ? 0 : model.insertRow();
        ASSERT_TRUE(model.setValue(row, QStringLiteral("MC"), QString::fromLatin1(name)));
    }
    ASSERT_TRUE(model.setValue(0, QStringLiteral("Default"), 1));
    // Deleting row 2 of 4 numbers the rows after it again.
    ASSERT_TRUE(model.deleteRow(1));
    // B had XH 2. Once it is gone C moves from 3 to 2 and D from 4 to 3, so the numbers stay
    // without gaps, and A keeps the default.
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("1 A 1"), QStringLiteral("2 C 0"), QStringLiteral("3 D 0")}));
    // A new default takes it from the rows of other names only.
    ASSERT_TRUE(model.setValue(2, QStringLiteral("MC"), QStringLiteral("A")));
    // After the renaming, rows 0 and 2 are both called A. Making C the default clears the flag of
    // row 0.
    ASSERT_TRUE(model.setValue(1, QStringLiteral("Default"), 1));
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("1 A 0"), QStringLiteral("2 C 1"), QStringLiteral("3 A 0")}));
    ASSERT_TRUE(model.setValue(0, QStringLiteral("Default"), 1));
    // Row 0 already has the default and shares its name with row 2, so both keep it; only C lost
    // its flag, one step earlier.
    ASSERT_TRUE(model.setValue(2, QStringLiteral("Default"), 1));
    EXPECT_EQ(storedRows(), (QStringList{QStringLiteral("1 A 1"), QStringLiteral("2 C 0"), QStringLiteral("3 A 1")}));

    // The database page follows the current row's engine and name.
    model.setCurrentRow(1);
    // Three edits of the current row follow. The engine and the name each refresh the page and the
    // description does not, so the count must be 2.
    shown = 0;
    ASSERT_TRUE(model.setValue(1, QStringLiteral("DBType"), 1));
    ASSERT_TRUE(model.setValue(1, QStringLiteral("MC"), QStringLiteral("服务器")));
    ASSERT_TRUE(model.setValue(1, QStringLiteral("Detail"), QStringLiteral("说明")));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(model.currentKind(), DbKind::PostgreSQL);
    EXPECT_EQ(model.pageCaption(), QStringLiteral("请配置[服务器]数据库"));
    EXPECT_EQ(model.publicCaption(), QStringLiteral("清除数据库日志"));
}

TEST_F(AccountSetListModelTest, ServerPasswordIsStoredProtectedAfterTheAdministratorsPassword)
{
    AccountSetListModel model(m_dm, m_prompter);
    ASSERT_TRUE(model.open());
    // The list has a single row in this test, so the query needs no condition.
    auto stored = [&] { return list().scalar(QStringLiteral("select UserPass from GG_ZT")).toString(); };

    // With nothing configured the accepted password is 846, so 845 is the wrong one.
    expectPassword(QStringLiteral("845"));
    m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("密码错!"));
    EXPECT_FALSE(model.setServerPassword(0, QStringLiteral("s3cret")));
    // An empty optional stands for a cancelled input box. Unlike a wrong password, it is followed
    // by no message.
    m_prompter.expectInput(QStringLiteral("提示"), kPasswordLabel, std::nullopt);
    EXPECT_FALSE(model.setServerPassword(0, QStringLiteral("s3cret")));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(model.hasServerPassword(0));

    expectPassword(QStringLiteral("846"));
    ASSERT_TRUE(model.setServerPassword(0, QStringLiteral("s3cret")));
    EXPECT_TRUE(model.hasServerPassword(0));
    EXPECT_FALSE(stored().contains(QStringLiteral("s3cret")));
    // The stored text must be recognised as protected and must also turn back into the typed
    // password; checking only that the plain text is absent would let a damaged value pass.
    EXPECT_TRUE(foundation::isProtectedSecret(stored()));
    EXPECT_EQ(foundation::unprotectSecret(stored()).value_or(QString()), QStringLiteral("s3cret"));
    ASSERT_TRUE(model.setValue(0, QStringLiteral("DBType"), 1));
    // The row handed on for connecting carries the password in plain form, unlike the stored
    // field.
    EXPECT_EQ(model.accountSetRow(0)->userPass, QStringLiteral("s3cret"));
}

TEST_F(AccountSetListModelTest, AdministratorsPasswordIsAHashChangedOnlyHere)
{
    foundation::IniFile& ini = foundation::defaultIni();
    const QString pub = QStringLiteral("Public");
    // The cases show the order of precedence: a stored hash wins over the initial password, and
    // that wins over the built-in 846. In the last case 1234 is still in the settings but is
    // refused because the hash of k3y is there.
    const struct
    {
        const char* what;
        QString initial;
        QString hash;
        QString right;
        QString wrong;
    } cases[] = {
        {"nothing set", QString(), QString(), QStringLiteral("846"), QStringLiteral("8460")},
        {"another initial password", QStringLiteral("1234"), QString(), QStringLiteral("1234"), QStringLiteral("846")},
        {"a hash set", QStringLiteral("1234"), foundation::hashPassword(QStringLiteral("k3y")), QStringLiteral("k3y"),
         QStringLiteral("1234")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings object is shared, so both keys are removed first; otherwise a value from
        // the case before would decide this one.
        ini.eraseKey(pub, QStringLiteral("AdminInitPassword"));
        ini.eraseKey(pub, QStringLiteral("ZTAdminPassword"));
        if (!c.initial.isEmpty())
            ini.writeString(pub, QStringLiteral("AdminInitPassword"), c.initial);
        if (!c.hash.isEmpty())
            ini.writeString(pub, QStringLiteral("ZTAdminPassword"), c.hash);
        EXPECT_TRUE(administration::isAdminPassword(c.right));
        EXPECT_FALSE(administration::isAdminPassword(c.wrong));
        // An empty password is refused in every case, also when nothing is configured.
        EXPECT_FALSE(administration::isAdminPassword(QString()));
    }

    // The change asks the current password, then the new one twice; the initial one is never written.
    ini.eraseKey(pub, QStringLiteral("ZTAdminPassword"));
    // The loop ended with a hash in force. With that erased and this value written, 846 is the
    // current password again.
    ini.writeString(pub, QStringLiteral("AdminInitPassword"), QStringLiteral("846"));
    const QString caption = QStringLiteral("提示");
    expectPassword(QStringLiteral("846"));
    m_prompter.expectInput(caption, QStringLiteral("请输入新的管理员密码："), QStringLiteral("n3w"));
    // Differs from the first entry only in the case of the last letter, so the comparison must be
    // case-sensitive.
    m_prompter.expectInput(caption, QStringLiteral("请再输入一次新的管理员密码："), QStringLiteral("n3W"));
    m_prompter.expectMessage(caption, QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));
    EXPECT_FALSE(administration::changeAdminPassword(m_prompter));
    // 846 is accepted once more, which shows that the failed attempt changed nothing.
    expectPassword(QStringLiteral("846"));
    m_prompter.expectInput(caption, QStringLiteral("请输入新的管理员密码："), QStringLiteral("n3w"));
    m_prompter.expectInput(caption, QStringLiteral("请再输入一次新的管理员密码："), QStringLiteral("n3w"));
    m_prompter.expectMessage(caption, QStringLiteral("管理员密码修改成功！"));
    ASSERT_TRUE(administration::changeAdminPassword(m_prompter));

    // A separate object reads the file from disk, so the checks prove that the change was saved
    // and not just held in memory.
    foundation::IniFile saved;
    saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini")));
    const QString hash = saved.readString(pub, QStringLiteral("ZTAdminPassword"));
    EXPECT_TRUE(foundation::isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(QStringLiteral("n3w")));
    EXPECT_EQ(saved.readString(pub, QStringLiteral("AdminInitPassword")), QStringLiteral("846"));
    EXPECT_TRUE(administration::isAdminPassword(QStringLiteral("n3w")));
    // The initial password is still in the file, but the new hash now takes precedence over it.
    EXPECT_FALSE(administration::isAdminPassword(QStringLiteral("846")));
}

/// One account set of the engine listed as row 2 and made by the window's create command.
class AccountSetCommandsTest : public AccountSetListModelTest, public ::testing::WithParamInterface<DbKind>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AccountSetListModelTest::SetUp());
        // m_admin stays null when no server is configured or the connection fails. serverMissing()
        // turns that into a skip or a failure before the test body uses it.
        if (GetParam() == DbKind::PostgreSQL) {
            m_server = testing_support::postgresServer();
            if (m_server)
                if (auto admin = Database::open(*m_server))
                    m_admin = std::move(admin).value();
        }
    }
    void TearDown() override
    {
        // Releases the test's own connection first, so that it does not stand in the way of
        // dropping the database or removing the folder.
        m_dm.setMainConnection(nullptr);
        if (m_admin) {
            // A busy server may not have ended the set's sessions in time for the first try.
            for (int attempt = 0; attempt < 3; ++attempt)
                if (m_admin->tryExec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name)))
                    break;
            // The role goes after the database, because PostgreSQL refuses to drop a role that
            // still owns one.
            m_admin->tryExec(QStringLiteral("drop role if exists \"%1\"").arg(AccountSetSetup::ownerRoleOf(m_name)));
        }
        AccountSetListModelTest::TearDown();
    }
    bool serverMissing() const { return GetParam() == DbKind::PostgreSQL && !m_admin; }

    /// Adds the set's row and makes it current.
    void addRow(AccountSetListModel& model)
    {
        // The demonstration set is row 0, so the new set must become row 1.
        const int row = model.insertRow();
        ASSERT_EQ(row, 1);
        ASSERT_TRUE(model.setValue(row, QStringLiteral("MC"), QStringLiteral("分店")));
        if (GetParam() == DbKind::SQLite) {
            // Only the bare name is entered; the file is expected at data/shop.db, as filePath()
            // gives it.
            ASSERT_TRUE(model.setValue(row, QStringLiteral("DBName1"), QStringLiteral("shop")));
            return;
        }
        ASSERT_TRUE(model.setValue(row, QStringLiteral("DBType"), 1));
        ASSERT_TRUE(model.setValue(row, QStringLiteral("DBName2"), m_name));
        ASSERT_TRUE(model.setValue(row, QStringLiteral("ServerName"),
                                   m_server->host + QStringLiteral(",%1").arg(m_server->port)));
        ASSERT_TRUE(model.setValue(row, QStringLiteral("UserID"), m_server->user));
        // setServerPassword() asks for the administrator's password, so the answer must be
        // scripted before the call.
        expectPassword(QStringLiteral("846"));
        ASSERT_TRUE(model.setServerPassword(row, m_server->password));
    }

    /// Expects the questions of creating the set; `exists` when its database is there already.
    void expectCreation(bool exists)
    {
        // A new SQLite file is created without a question and only an existing one needs consent.
        // PostgreSQL asks before every creation and a second time when the database exists. Both
        // end with the same success message.
        if (GetParam() == DbKind::SQLite) {
            if (exists)
                m_prompter.expectQuestion(
                    kCaption, QStringLiteral("数据库") + filePath() + QStringLiteral("已存在，您确信要重新创建吗?"),
                    Answer::Yes);
        } else {
            m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
            if (exists)
                m_prompter.expectQuestion(
                    kCaption, QStringLiteral("数据库") + m_name + QStringLiteral("已存在，您确信要重新创建吗?"),
                    Answer::Yes);
        }
        m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
    }

    QString filePath() const { return m_folder.filePath(QStringLiteral("data/shop.db")); }

    // The server is asked through m_admin, which is independent of the connection to the set
    // itself. The PostgreSQL branch needs m_admin to be open.
    bool databaseExists()
    {
        if (GetParam() == DbKind::SQLite)
            return QFileInfo::exists(filePath());
        return m_admin->scalar(QStringLiteral("select count(*) from pg_database where datname=:n"), {{"n", m_name}})
                   .toInt() == 1;
    }

    std::optional<foundation::ConnectionParams> m_server;
    std::unique_ptr<Database> m_admin;
    // Twelve random hexadecimal digits keep runs that share a server apart. PostgreSQL folds
    // unquoted names to lower case, so the capital letter makes the quotes in TearDown()
    // necessary.
    const QString m_name = QStringLiteral("Korrin_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in;
// inside a helper they would leave only the helper and the test would run on. A missing server is
// a failure where one is required and a skip elsewhere.
#define REQUIRE_SERVER()                                                                                               \
    do {                                                                                                               \
        if (serverMissing()) {                                                                                         \
            if (testing_support::postgresRequired())                                                                   \
                FAIL() << "KORRIN_PG is not set";                                                                      \
            GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";                                \
        }                                                                                                              \
    } while (false)

TEST_P(AccountSetCommandsTest, CreateConnectCompactAndDropTheRow)
{
    REQUIRE_SERVER();
    AccountSetListModel model(m_dm, m_prompter);
    ASSERT_TRUE(model.open());
    // An ASSERT inside addRow() leaves only addRow(), so the caller has to check for a fatal
    // failure before it goes on.
    ASSERT_NO_FATAL_FAILURE(addRow(model));

    // The password prompt comes before the creation questions, and the script follows that order.
    expectPassword(QStringLiteral("846"));
    expectCreation(false);
    ASSERT_TRUE(model.createDatabase(InitialData::Production));
    ASSERT_NE(m_dm.mainConnection(), nullptr);
    EXPECT_EQ(m_dm.mainConnection()->kind(), GetParam());
    // Production data means a set that is ready but empty: one settings row and no rows in BM_SP.
    EXPECT_EQ(m_dm.mainConnection()->scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    EXPECT_EQ(m_dm.mainConnection()->scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 0);
    if (GetParam() == DbKind::PostgreSQL) {
        // The database and its tables belong to the set's owner role.
        const QString owner = AccountSetSetup::ownerRoleOf(m_name);
        EXPECT_EQ(m_admin
                      ->scalar(QStringLiteral("select pg_get_userbyid(datdba) from pg_database where datname=:n"),
                               {{"n", m_name}})
                      .toString(),
                  owner);
        EXPECT_EQ(m_dm.mainConnection()
                      ->scalar(QStringLiteral("select count(*) from pg_tables where schemaname='public' and "
                                              "tableowner<>:o"),
                               {{"o", owner}})
                      .toInt(),
                  0);
    }

    // The maintenance connection at the level of the upgrade: the row's own login and database.
    const bool connected = GetParam() == DbKind::SQLite ? model.ConnectAccessDB(true) : model.ConnectSQLServerDB(2);
    ASSERT_TRUE(connected);
    // Taken only after the connect call, since that call may replace the main connection and leave
    // an earlier reference dangling.
    Database& set = *m_dm.mainConnection();
    EXPECT_EQ(set.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    // Room the compaction gives back.
    set.exec(QStringLiteral("create table JUNK (T varchar(2000))"));
    {
        // One transaction around all the inserts spares a commit for each of the 4000 rows.
        foundation::Transaction tx(set);
        QSqlQuery insert = set.prepare(QStringLiteral("insert into JUNK (T) values (?)"));
        // 4000 rows of 1500 characters make about 6 MB, enough to outweigh the rest of the set in
        // the size check below.
        for (int i = 0; i < 4000; ++i)
            set.run(insert, QVariantList{QString(1500, QLatin1Char('x' + i % 3))});
        tx.commit();
    }
    set.exec(QStringLiteral("delete from JUNK"));
    // The file shrinks; the server rewrites each table into new files (how much of the room it gives
    // back depends on the transactions of the other sessions on the server).
    const QString relationFile = QStringLiteral("select relfilenode from pg_class where relname='junk'");
    // Holds a size in bytes for SQLite and a file number for PostgreSQL, so the two are checked
    // differently below. The query looks for 'junk' because PostgreSQL stored the unquoted JUNK in
    // lower case.
    const qint64 before =
        GetParam() == DbKind::SQLite ? QFileInfo(filePath()).size() : set.scalar(relationFile).toLongLong();

    // Both engines ask for the password before their own question.
    expectPassword(QStringLiteral("846"));
    if (GetParam() == DbKind::SQLite) {
        m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要压缩修复数据库吗？"), Answer::Yes);
        m_prompter.expectMessage(kCaption, QStringLiteral("压缩修复数据库成功！"));
    } else {
        m_prompter.expectQuestion(kCaption, QStringLiteral("您确信客户端已经全部退出了吗?"), Answer::Yes);
        m_prompter.expectMessage(kCaption, QStringLiteral("清除数据库日志成功！"));
    }
    ASSERT_TRUE(model.runPublicCommand());
    if (GetParam() == DbKind::SQLite) {
        // The deleted rows made up most of the file, so what remains must fit into less than a
        // quarter of the old size. No temporary copy may be left in the backup folder.
        EXPECT_LT(QFileInfo(filePath()).size(), before / 4);
        EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("backup/temp.db"))));
        // Opening the compacted file on a connection of its own shows that it is still readable
        // and kept its settings row.
        auto again = Database::openSqlite(filePath());
        ASSERT_TRUE(again);
        EXPECT_EQ(again.value()->scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    } else {
        // A table that is rewritten gets a new file number, so a changed number proves the rewrite
        // whatever the size. The connection is fetched again in case the command replaced it.
        EXPECT_NE(m_dm.mainConnection()->scalar(relationFile).toLongLong(), before);
    }

    // Dropping the row leaves the database; the window's end closes the maintenance connection.
    ASSERT_TRUE(model.deleteRow(1));
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("1 演示帐套 1")});
    EXPECT_TRUE(databaseExists());
    model.close();
    EXPECT_EQ(m_dm.mainConnection(), nullptr);
}

// Creates a set, marks it with a row of its own, then tries to create it again with a wrong, a
// cancelled and a right password. Only the last attempt may replace the marked database.
TEST_P(AccountSetCommandsTest, AdministratorsPasswordComesBeforeAnExistingDatabaseIsDropped)
{
    REQUIRE_SERVER();
    AccountSetListModel model(m_dm, m_prompter);
    ASSERT_TRUE(model.open());
    ASSERT_NO_FATAL_FAILURE(addRow(model));
    expectPassword(QStringLiteral("846"));
    expectCreation(false);
    ASSERT_TRUE(model.createDatabase(InitialData::Production));
    m_dm.mainConnection()->exec(QStringLiteral("insert into BM_CK (BM,MC) values ('09','留下的仓库')"));
    // Each call opens its own connection to the set and closes it on return, so the check leaves
    // no session open that could hold up the next creation. The database must exist, because a
    // failed opening is not handled here.
    auto marked = [this] {
        std::unique_ptr<Database> db;
        if (GetParam() == DbKind::SQLite) {
            db = std::move(Database::openSqlite(filePath())).value();
        } else {
            foundation::ConnectionParams params = *m_server;
            params.database = m_name;
            db = std::move(Database::open(params)).value();
        }
        return db->scalar(QStringLiteral("select count(*) from BM_CK where BM='09'")).toInt() == 1;
    };
    // Shows that the marker can be found at all; without this a missing row later would prove
    // nothing.
    ASSERT_TRUE(marked());

    // The successful case must stay last: it destroys the marker that the two refusals need to
    // find.
    const struct
    {
        const char* what;
        std::optional<QString> typed;
        bool dropped;
    } cases[] = {
        {"wrong password", QStringLiteral("847"), false},
        {"cancelled", std::nullopt, false},
        {"right password", QStringLiteral("846"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompter.expectInput(QStringLiteral("提示"), kPasswordLabel, c.typed);
        // Only a wrong password brings the error message; cancelling ends the command silently.
        if (c.typed && !c.dropped)
            m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("密码错!"));
        if (c.dropped)
            expectCreation(true);
        EXPECT_EQ(model.createDatabase(InitialData::Production), c.dropped);
        // Checked inside the loop so that an unused expectation is reported under its own case and
        // does not carry over to the next.
        m_prompter.verifyAllUsed();
        // True in the last case too, because the database is created again at once. Only the
        // missing marker tells the new one from the old.
        EXPECT_TRUE(databaseExists());
        EXPECT_EQ(marked(), !c.dropped);
    }
}

// Runs both tests once per engine; the PostgreSQL runs depend on REQUIRE_SERVER.
INSTANTIATE_TEST_SUITE_P(Engines, AccountSetCommandsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
