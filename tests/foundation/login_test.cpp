// The log-in rules on the demonstration account set of a fresh program folder.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "foundation/security/md5.h"
#include "foundation/security/password_hash.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/login.h"
#include "foundation/session/program_instance.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataModule;
using foundation::Login;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Drives Login against a newly made demonstration account set and checks the resulting operator
// context, stored rows and prompts. SetUp installs the fixture's DataModule, records program
// starts instead of launching them, and adds one active and one stopped employee. The log-in tests
// build a Login, call FormCreate first and then logIn or ConnectDB, and read the outcome from
// m_dm.context(), the list connection and the account set itself. Prompts are scripted, so an
// expected message must be queued before the call that shows it. The tests that need PostgreSQL
// are skipped without a server, or fail if one is required.
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation::setDataModule(&m_dm);
        // Returning true makes the caller see a successful start, while the name only lands in
        // m_started.
        m_dm.startProgram = [this](const QString& program) {
            m_started << program;
            return true;
        };
        // A fatal assertion inside a helper leaves only that helper; this wrapper also ends SetUp,
        // which would otherwise go on to dereference an unset m_demo.
        ASSERT_NO_FATAL_FAILURE(testing_support::openDemoAccountSet(m_dm, m_prompter, m_folder, m_demo));
        // The bound right lists carry their own single quotes as part of the stored text, and
        // menuRights is later expected with those quotes intact. The password is stored in plain
        // text on purpose, for the hash replacement test.
        m_demo->exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QX_CD,QX_CK,QY_FLAG) values "
                                    "('0101','张三','zhang','123',:cd,:ck,'T')"),
                     {{"cd", QStringLiteral("'CG_RKD'")}, {"ck", QStringLiteral("'01'")}});
        // The password '1' is the one RefusedOperators types, so the refusal of this employee
        // comes from QY_FLAG 'F' and not from a wrong password.
        m_demo->exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QY_FLAG) values ('0102','李四','li','1','F')"));
    }

    int logLines() { return m_demo->scalar(QStringLiteral("select count(*) from GG_LOG")).toInt(); }

    // Members are destroyed in reverse order, so the folder stays until m_demo and m_dm, which
    // work on files inside it, are gone. Keep it first.
    testing_support::TempProgramFolder m_folder;
    ScriptedPrompter m_prompter;
    // Holds a reference to m_prompter and so has to be declared after it.
    ScopedPrompter m_scoped{m_prompter};
    DataModule m_dm;
    // The test's own handle on the account set. It stays usable when the main connection of m_dm
    // is missing or has been reset.
    std::unique_ptr<foundation::Database> m_demo;
    QStringList m_started;
};

TEST_F(LoginTest, FirstAdministratorLogIn)
{
    // A list written by an older program has no ZTType column.
    m_dm.ztConnection()->exec(QStringLiteral("alter table GG_ZT drop column ZTType"));
    Login login(m_dm, m_prompter);
    // FormCreate has to restore the dropped column, since the select of ZTType below needs it; the
    // existing row then reads as 0.
    ASSERT_TRUE(login.FormCreate());
    EXPECT_TRUE(m_dm.ztConnection()->hasTable(QStringLiteral("GG_ZT")));
    EXPECT_EQ(m_dm.ztConnection()->scalar(QStringLiteral("select ZTType from GG_ZT")).toInt(), 0);
    EXPECT_EQ(login.accountSetNames(), QStringList{QStringLiteral("演示帐套")});
    EXPECT_EQ(login.selectedIndex(), 0);
    // The new list offers the administrator, stored with the first log-in.
    EXPECT_EQ(login.remembered().value(0, QStringLiteral("DLMC")).toString(), QStringLiteral("admin"));
    // ... without the initial password remembered for it.
    const auto offered = login.findRemembered(QStringLiteral("admin"));
    // Fatal because the optional is dereferenced right after.
    ASSERT_TRUE(offered);
    EXPECT_FALSE(offered->remember);
    EXPECT_TRUE(offered->password.isEmpty());
    EXPECT_TRUE(login.remembered().value(0, QStringLiteral("MM")).toString().isEmpty());

    // The name is matched without regard to case: the offered entry is "admin", the typed one
    // "Admin", and GG_DL afterwards holds the typed spelling.
    EXPECT_EQ(login.logIn(QStringLiteral("Admin"), QStringLiteral("846"), true), Login::Outcome::Accepted);
    const auto& c = m_dm.context();
    EXPECT_EQ(c.operatorCode, QStringLiteral("000"));
    EXPECT_EQ(c.operatorName, QStringLiteral("管理员"));
    EXPECT_TRUE(c.isAdministrator());
    // The first digit is the one-based place in the list, here index 0 giving 1. The PostgreSQL
    // set at index 1 gets "21" in a later test.
    EXPECT_EQ(c.accountSetPart, QStringLiteral("10"));
    EXPECT_EQ(c.companyName, QStringLiteral("示例商贸公司"));
    EXPECT_FALSE(c.costHidden);
    EXPECT_TRUE(c.workingDate.isValid());
    QSqlQuery dl = m_dm.ztConnection()->exec(QStringLiteral("select BM, DLMC, JZMM, MM from GG_DL"));
    ASSERT_TRUE(dl.next());
    EXPECT_EQ(dl.value(0).toString(), QStringLiteral("000"));
    EXPECT_EQ(dl.value(1).toString(), QStringLiteral("Admin"));
    // JZMM mirrors the third argument of logIn: true is stored as "T", false as "F".
    EXPECT_EQ(dl.value(2).toString(), QStringLiteral("T"));
    // The remembered password is never stored in the clear.
    EXPECT_NE(dl.value(3).toString(), QStringLiteral("846"));
    // A text that cannot be read back becomes an empty string here, which fails the comparison
    // instead of dereferencing an empty optional.
    EXPECT_EQ(foundation::unprotectSecret(dl.value(3).toString()).value_or(QString()), QStringLiteral("846"));
    // The initial administrator password is not written anywhere.
    EXPECT_TRUE(m_demo->scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString().isEmpty());

    // Choosing the remembered entry in a new window fills the password.
    Login again(m_dm, m_prompter);
    ASSERT_TRUE(again.FormCreate());
    const auto remembered = again.findRemembered(QStringLiteral("Admin"));
    ASSERT_TRUE(remembered);
    EXPECT_TRUE(remembered->remember);
    EXPECT_EQ(remembered->password, QStringLiteral("846"));
}

TEST_F(LoginTest, PlainStoredPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    Login login(m_dm, m_prompter);
    ASSERT_TRUE(login.FormCreate());
    // The operator is named by the code in BM here and by the DLMC "zhang" further down; both lead
    // to the same employee. GG_DL keeps whichever was typed, so its DLMC is "0101" after this
    // call.
    ASSERT_EQ(login.logIn(QStringLiteral("0101"), QStringLiteral("123"), false), Login::Outcome::Accepted);
    // Read through the test's own handle, so the hash must have reached the account set and not
    // just the memory of the Login.
    const QString stored = m_demo->scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString();
    EXPECT_TRUE(foundation::isPasswordHash(stored));
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("123")).accepted);
    EXPECT_EQ(m_dm.context().operatorName, QStringLiteral("张三"));
    EXPECT_EQ(m_dm.context().menuRights, QStringLiteral("'CG_RKD'"));
    EXPECT_EQ(m_dm.context().defaultCustomer, QString());
    EXPECT_TRUE(m_dm.context().costHidden);
    QSqlQuery dl = m_dm.ztConnection()->exec(QStringLiteral("select DLMC, JZMM, MM from GG_DL where BM='0101'"));
    ASSERT_TRUE(dl.next());
    EXPECT_EQ(dl.value(0).toString(), QStringLiteral("0101"));
    EXPECT_EQ(dl.value(1).toString(), QStringLiteral("F"));
    // Without the remember flag the row is still written, but with no password in it.
    EXPECT_TRUE(dl.value(2).toString().isEmpty());

    // The hash keeps working; a wrong password twice warns, the third ends the window silently.
    Login next(m_dm, m_prompter);
    ASSERT_TRUE(next.FormCreate());
    // Exactly two messages are queued. Tries one and two show them and return Stay; the third
    // returns Cancelled and must show nothing.
    for (int i = 0; i < 2; ++i) {
        m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[登录密码]不正确,请重新填写!"));
        EXPECT_EQ(next.logIn(QStringLiteral("zhang"), QStringLiteral("124"), false), Login::Outcome::Stay);
    }
    EXPECT_EQ(next.logIn(QStringLiteral("zhang"), QStringLiteral("124"), false), Login::Outcome::Cancelled);
    // Neither the accepted log-in nor the three wrong passwords add a line to GG_LOG.
    EXPECT_EQ(logLines(), 0);
}

TEST_F(LoginTest, RefusedOperators)
{
    // One Login serves all the cases. Four refusals in a row each return Stay, so an empty,
    // unknown or stopped name does not use up the three password tries.
    Login login(m_dm, m_prompter);
    ASSERT_TRUE(login.FormCreate());
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "[登录名称]还没有填写呢!"},
        {"nobody", "[登录名称]不存在,请重新填写!"},
        {"li", "员工[李四]已停止使用!"},
        {"o'brien; --", "[登录名称]不存在,请重新填写!"},
    };
    // The name with a quote and comment marks must get the same answer as any unknown name; pasted
    // into the SQL text, it would break the statement instead.
    for (const auto& c : cases) {
        m_prompter.expectMessage(QStringLiteral("提示"), QString::fromUtf8(c.message));
        EXPECT_EQ(login.logIn(QString::fromUtf8(c.name), QStringLiteral("1"), false), Login::Outcome::Stay);
    }
    EXPECT_TRUE(m_dm.context().operatorCode.isEmpty());
}

TEST_F(LoginTest, NewerAccountSetStartsTheUpdaterAndEndsTheRun)
{
    // The limit lies between 0306 and 0307: an equal version, an older one and one without the
    // "Ver" prefix are accepted, and only the higher one is refused.
    for (const auto& [version, refused] : {std::pair{"Ver15.0306", false}, std::pair{"Ver15.0305", false},
                                           std::pair{"5.0", false}, std::pair{"Ver15.0307", true}}) {
        m_demo->exec(QStringLiteral("update GG_XTBL set SoftVersion=:v"), {{"v", QString::fromLatin1(version)}});
        // endOfRun and m_started outlive the Login, which is new in each pass, so they are reset
        // to keep one case from colouring the next.
        m_dm.endOfRun = 0;
        m_started.clear();
        Login login(m_dm, m_prompter);
        ASSERT_TRUE(login.FormCreate());
        if (refused)
            m_prompter.expectMessage(QStringLiteral("升级提示"),
                                     QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"));
        EXPECT_EQ(login.logIn(QStringLiteral("admin"), QStringLiteral("846"), false),
                  refused ? Login::Outcome::Cancelled : Login::Outcome::Accepted)
            << version;
        EXPECT_EQ(m_started, refused ? QStringList{QStringLiteral("Upfetch")} : QStringList{}) << version;
        // A refused log-in must leave no main connection behind, although the set had to be read
        // to learn its version.
        EXPECT_EQ(m_dm.mainConnection() == nullptr, refused);
    }
}

TEST_F(LoginTest, MissingAccountSetFile)
{
    // The list holds a bare name: 'gone' is looked up as data/gone.db inside the program folder,
    // as the expected message shows.
    m_dm.ztConnection()->exec(QStringLiteral("update GG_ZT set DBName1='gone'"));
    Login login(m_dm, m_prompter);
    ASSERT_TRUE(login.FormCreate());
    const QString advice =
        QStringLiteral("请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，然后点击[浏览]按钮选择。");
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("当前所选帐套配置的数据库文件[") +
                                                           m_folder.filePath(QStringLiteral("data/gone.db")) +
                                                           QStringLiteral("]不存在！\n\n") + advice);
    EXPECT_EQ(login.logIn(QStringLiteral("admin"), QStringLiteral("846"), false), Login::Outcome::Stay);
    m_dm.ztConnection()->exec(QStringLiteral("update GG_ZT set DBName1=''"));
    // The Login works on the list it has loaded, so the changed row is taken in through ShowZT
    // before connecting again.
    ASSERT_TRUE(login.ShowZT());
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("当前所选帐套没有配置数据库文件！\n\n") + advice);
    EXPECT_FALSE(login.ConnectDB());
}

TEST_F(LoginTest, SecondInstanceIsRefused)
{
    foundation::Brand first;
    foundation::Brand second;
    foundation::ProgramInstance running;
    // The object stays in scope to the end of the test, so its claim on the name still stands when
    // the others try.
    ASSERT_TRUE(running.StartProgramInstance(QStringLiteral("后台"), first));
    EXPECT_EQ(first.word, QStringLiteral("Torvane"));
    foundation::ProgramInstance again;
    m_prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("程序已经运行!"));
    // The guard goes by the program name: a second object in the same process is refused under the
    // same name, so no second process is needed.
    EXPECT_FALSE(again.StartProgramInstance(QStringLiteral("后台"), second));
    // The counter program has a guard of its own.
    foundation::ProgramInstance counter;
    EXPECT_TRUE(counter.StartProgramInstance(QStringLiteral("前台"), second));
}

TEST_F(LoginTest, PostgresAccountSetWithTheMd5LogInRule)
{
    const auto server = testing_support::postgresServer();
    // FAIL and GTEST_SKIP both return from the test, so the server is dereferenced only when it is
    // present.
    if (!server) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    // Ten hexadecimal digits keep the names of parallel runs apart on a shared server and are
    // valid in an unquoted SQL identifier.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString database = QStringLiteral("login_") + suffix;
    const QString role = QStringLiteral("shop_md5_") + suffix;
    const QString plain = QStringLiteral("s3cret");
    // The set is created through the administrative login, then used through a login named "…md5…",
    // whose password on the server is the MD5 text of the stored one.
    administration::AccountSetRow row;
    row.mc = QStringLiteral("服务器帐套");
    row.dbType = foundation::DbKind::PostgreSQL;
    row.dbName2 = database;
    // Host and port share one field, separated by a comma.
    row.serverName = server->host + QStringLiteral(",%1").arg(server->port);
    row.userId = server->user;
    row.userPass = server->password;
    m_prompter.expectQuestion(QStringLiteral("提示："), QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("创建演示数据库成功！"));
    administration::AccountSetSetup setup(*m_dm.ztConnection(), m_prompter, 0);
    auto created =
        setup.createAccountSet(row, administration::InitialData::Demonstration, QStringLiteral("创建演示数据库"));
    ASSERT_TRUE(created);
    // CREATE ROLE takes no bound parameters, so the text is joined. The MD5 text has only
    // hexadecimal digits and needs no escaping. The list below stores the protected plain
    // password, so the log-in works only if the program derives the MD5 text itself.
    created->exec(QStringLiteral("create role ") + role + QStringLiteral(" login password '") +
                  foundation::Md5Hex(plain) + QStringLiteral("'"));
    // The grant covers the tables that exist at this moment, so it has to follow the creation of
    // the set.
    created->exec(QStringLiteral("grant all on all tables in schema public to ") + role);
    created.reset();

    // Only the new row may be the default, otherwise the expected selection of index 1 would not
    // be certain.
    m_dm.ztConnection()->exec(QStringLiteral("update GG_ZT set \"Default\"=0"));
    // The late date places this set after the demonstration set. TimeOut is stored as 0 on
    // purpose, to see the fallback to 15 below.
    m_dm.ztConnection()->exec(
        QStringLiteral(
            "insert into GG_ZT (XH,MC,RQ,DBType,DBName2,ServerName,UserID,UserPass,TimeOut,\"Default\",ZTType)"
            " values (2,'服务器帐套','2030-01-01 00:00:00',1,:db,:server,:user,:pass,0,1,1)"),
        {{"db", database}, {"server", row.serverName}, {"user", role}, {"pass", foundation::protectSecret(plain)}});
    {
        Login login(m_dm, m_prompter);
        ASSERT_TRUE(login.FormCreate());
        ASSERT_EQ(login.selectedIndex(), 1);
        EXPECT_EQ(login.logIn(QStringLiteral("admin"), QStringLiteral("846"), false), Login::Outcome::Accepted);
        EXPECT_EQ(m_dm.context().accountSetPart, QStringLiteral("21"));
        EXPECT_EQ(m_dm.context().accountSetKind, 1);
        EXPECT_EQ(m_dm.context().databaseName, database);
        EXPECT_EQ(login.timeOut(), 15);
    }
    // Gives up the module's connection before the database is dropped.
    m_dm.setMainConnection(nullptr);
    if (auto admin = foundation::Database::open(*server)) {
        // The database goes first, because PostgreSQL refuses to drop a role that still owns
        // objects or holds grants. Failures of this clean-up do not fail the test.
        admin.value()->tryExec(QStringLiteral("drop database if exists ") + database + QStringLiteral(" with (force)"));
        admin.value()->tryExec(QStringLiteral("drop role if exists ") +
                               administration::AccountSetSetup::ownerRoleOf(database));
        admin.value()->tryExec(QStringLiteral("drop role if exists ") + role);
    }
}

// The stored server password of the shared list: usable by every user of the program folder, and
// never swapped for an empty one when it cannot be read. The server checks passwords.
TEST_F(LoginTest, StoredServerPasswordOfTheSharedList)
{
    const auto server = testing_support::postgresServer();
    if (!server) {
        if (testing_support::postgresRequired())
            FAIL() << "KORRIN_PG is not set";
        GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";
    }
    QTemporaryDir users;
    ASSERT_TRUE(users.isValid());
    // The key file path is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString ownKey = foundation::secretKeyFile();
    // A user is played by a key file in a subfolder of his own; switching the path switches the
    // user.
    auto becomeUser = [&users](const QString& name) {
        foundation::setSecretKeyFile(users.filePath(name + QStringLiteral("/secret.key")));
    };
    becomeUser(QStringLiteral("saver"));
    // Protected with the program folder's key, which every user of the folder can read, unlike
    // saversOwn below, which depends on the saving user's key file.
    const QString right = foundation::protectSecret(server->password, foundation::SecretKey::ProgramFolder);
    QString altered = right;
    // Swaps the middle character for 'A', or for 'B' if it is already 'A', so the text differs for
    // certain and keeps its length.
    altered[altered.size() / 2] = altered[altered.size() / 2] == u'A' ? u'B' : u'A';
    const QString saversOwn = foundation::protectSecret(server->password);
    const QString wrong =
        foundation::protectSecret(QStringLiteral("not-the-password"), foundation::SecretKey::ProgramFolder);

    const QString unreadable = QStringLiteral("保存的[数据库密码]无法读取，请重新输入！");
    // A wrong password and an empty one draw different replies from the server side, hence the two
    // alternatives; the reply must start on the line right after the heading.
    const QRegularExpression refused(
        QStringLiteral("^数据库连接失败！原因：\\n[^\\n]*(password authentication failed|no password supplied)"));
    const struct
    {
        const char* what;
        QString stored;
        const char* user;               ///< whose configuration folder the program runs with
        // An empty string means that no message is expected at all.
        std::optional<QString> message; ///< the whole text, or nullopt for the server's refusal
        bool connects;
    } cases[] = {
        {"the folder's key, saving user", right, "saver", QString(), true},
        {"the folder's key, another user", right, "other", QString(), true},
        {"older form of the saving user", saversOwn, "saver", QString(), true},
        {"older plain form", server->password, "other", QString(), true},
        {"older form of another user", saversOwn, "other", unreadable, false},
        {"altered", altered, "other", unreadable, false},
        {"wrong password", wrong, "other", std::nullopt, false},
        {"empty password", QString(), "other", std::nullopt, false},
    };
    // The same stored text can give two results: saversOwn connects as "saver" but is unreadable
    // as "other", whose key file differs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dm.ztConnection()->exec(QStringLiteral("delete from GG_ZT"));
        // The maintenance database 'postgres' is enough, because only ConnectDB is called and no
        // operator is looked up.
        m_dm.ztConnection()->exec(
            QStringLiteral(
                "insert into GG_ZT (XH,MC,RQ,DBType,DBName2,ServerName,UserID,UserPass,TimeOut,\"Default\","
                "ZTType) values (1,'服务器帐套','2030-01-01 00:00:00',1,'postgres',:server,:user,:pass,5,1,0)"),
            {{"server", server->host + QStringLiteral(",%1").arg(server->port)},
             {"user", server->user},
             {"pass", c.stored}});
        // The user has to be in place before ConnectDB reads the stored password.
        becomeUser(QString::fromLatin1(c.user));
        // Drops the connection of the previous pass, so the check of mainConnection below speaks
        // for this case alone.
        m_dm.setMainConnection(nullptr);
        Login login(m_dm, m_prompter);
        ASSERT_TRUE(login.FormCreate());
        if (c.message && !c.message->isEmpty())
            m_prompter.expectMessage(QStringLiteral("提示："), *c.message);
        else if (!c.message)
            m_prompter.expectMessageMatching(QStringLiteral("提示："), refused);
        // An unreadable password shows its message only: had an empty one been sent in its place,
        // the server's refusal would follow.
        EXPECT_EQ(login.ConnectDB(), c.connects);
        EXPECT_EQ(login.connected(), c.connects);
        EXPECT_EQ(m_dm.mainConnection() != nullptr, c.connects);
        // Checked in each pass, so that a message that never came is reported under its own case.
        m_prompter.verifyAllUsed();
    }
    m_dm.setMainConnection(nullptr);
    foundation::setSecretKeyFile(ownKey);
}

} // namespace
