// Server logins of a PostgreSQL account set: made as members of the set's owner role, with the digest
// of the password for a name with "MD5" in any letter case, and used by the log-in and the account-set
// switch; refusals, quoting and password changes.

#include "administration/account_set_creation.h"
#include "administration/server_logins.h"
#include "foundation/security/md5.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/login.h"
#include "foundation/session/operator_switch.h"
#include "tests/support/demo_account_set.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QRegularExpression>
#include <QUuid>

#include <gtest/gtest.h>

using administration::AccountSetSetup;
using administration::ServerLogins;
using foundation::Answer;
using foundation::Database;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kCaption = QStringLiteral("提示：");

/// A production account set on the test server, made as the window makes it, and the logins a test
/// adds, all dropped again at the end.
class ServerLoginsTest : public ::testing::Test
{
protected:
    // Prepares the program side first, with the demo account set and the list of sets, and then
    // the server side: an administrative connection and a new production set. Without a configured
    // server the second half is left out and m_admin stays null, which is what REQUIRE_SERVER
    // tests.
    void SetUp() override
    {
        foundation::setDataModule(&m_dm);
        std::unique_ptr<Database> demo;
        // An ASSERT that fails inside the helper ends just the helper; this wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(testing_support::openDemoAccountSet(m_dm, m_prompter, m_folder, demo));
        m_server = testing_support::postgresServer();
        if (!m_server)
            return;
        auto admin = Database::open(*m_server);
        ASSERT_TRUE(admin) << admin.message().toStdString();
        // Kept apart from the set's own connection, because PostgreSQL does not drop a database
        // from a session that is connected to it.
        m_admin = std::move(admin).value();
        administration::AccountSetRow row;
        row.mc = QStringLiteral("服务器帐套");
        row.dbType = foundation::DbKind::PostgreSQL;
        row.dbName2 = m_name;
        row.serverName = serverText();
        row.userId = m_server->user;
        row.userPass = m_server->password;
        // The question and the success message are scripted in the order in which createAccountSet
        // must show them.
        m_prompter.expectQuestion(kCaption, QStringLiteral("您确信要新建数据库吗?"), Answer::Yes);
        m_prompter.expectMessage(kCaption, QStringLiteral("创建正式数据库成功！"));
        AccountSetSetup setup(*m_dm.ztConnection(), m_prompter, 0);
        m_set = setup.createAccountSet(row, administration::InitialData::Production, QStringLiteral("创建正式数据库"));
        ASSERT_TRUE(m_set);
    }
    // Also runs after a skipped test or a setup that stopped early, hence the check of m_admin.
    // The set's connections are closed first, then the database is dropped and last the roles,
    // since PostgreSQL refuses to drop a role that still owns a database.
    void TearDown() override
    {
        m_dm.setMainConnection(nullptr);
        m_set.reset();
        if (m_admin) {
            // A busy server may not have ended the set's sessions in time for the first try.
            for (int attempt = 0; attempt < 3; ++attempt)
                if (m_admin->tryExec(QStringLiteral("drop database if exists \"%1\" with (force)").arg(m_name)))
                    break;
            // Covers each name handed out by role(), created or not, which is why the statement
            // says "if exists". The owner role comes last.
            for (const QString& role : m_roles + QStringList{AccountSetSetup::ownerRoleOf(m_name)})
                m_admin->tryExec(QStringLiteral("drop role if exists \"%1\"").arg(role));
        }
        // The registered pointer is cleared while m_dm still exists; the member is destroyed after
        // TearDown.
        foundation::setDataModule(nullptr);
    }

    // Host and port in one text parted by a comma, as the account-set row takes them: localhost
    // and 5432 become localhost,5432.
    QString serverText() const { return m_server->host + QStringLiteral(",%1").arg(m_server->port); }
    // Adds the suffix of this run to the stem and notes the name for TearDown. Take each login
    // name from here, or the role stays on the server after the test.
    QString role(const char* stem)
    {
        m_roles << QString::fromLatin1(stem) + m_suffix;
        return m_roles.last();
    }
    bool roleExists(const QString& name)
    {
        // Compares the name exactly as written, letter case included, so it can show that a
        // refused login left no role behind.
        return m_admin->scalar(QStringLiteral("select count(*) from pg_roles where rolname=:r"), {{"r", name}})
                   .toInt() == 1;
    }
    /// Connects to the set as a login with the password the server is to check.
    foundation::Result<std::unique_ptr<Database>> connectAs(const QString& name, const QString& serverPassword)
    {
        // Host and port stay those of the administrative connection; database, user and password
        // are replaced. The password goes to the server as given, so for a name with MD5 the
        // caller passes the digest.
        foundation::ConnectionParams params = *m_server;
        params.database = m_name;
        params.user = name;
        params.password = serverPassword;
        return Database::open(params);
    }

    testing_support::TempProgramFolder m_folder;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    foundation::DataModule m_dm;
    std::optional<foundation::ConnectionParams> m_server;
    // Null when no server is configured.
    std::unique_ptr<Database> m_admin;
    std::unique_ptr<Database> m_set;
    // Ten hexadecimal digits of a fresh UUID keep the database and roles of parallel or aborted
    // runs apart.
    const QString m_suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Built from m_suffix and therefore declared after it. The capital letter means that SQL must
    // put the name in quotes, as PostgreSQL folds unquoted names to lower case.
    const QString m_name = QStringLiteral("Korrin_") + m_suffix;
    QStringList m_roles;
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. When the environment demands a server, its absence is a failure
// instead of a skip.
#define REQUIRE_SERVER()                                                                                               \
    do {                                                                                                               \
        if (!m_admin) {                                                                                                \
            if (testing_support::postgresRequired())                                                                   \
                FAIL() << "KORRIN_PG is not set";                                                                      \
            GTEST_SKIP() << "KORRIN_PG is not set: no PostgreSQL server for this test";                                \
        }                                                                                                              \
    } while (false)

TEST_F(ServerLoginsTest, DigestLoginsConnectThroughTheLogInAndTheSwitchWhateverTheirLetterCase)
{
    REQUIRE_SERVER();
    const QString plain = QStringLiteral("pw-1");
    // The two names differ in letter case alone and share the suffix. Both roles exist side by
    // side on the server, so a step that folded the name would reach the wrong login or collide
    // with the other one.
    for (const QString& name : {role("QW_MD5_"), role("qw_md5_")}) {
        SCOPED_TRACE(name.toStdString());
        ServerLogins logins(*m_set, m_prompter);
        m_prompter.expectMessage(kCaption, QStringLiteral("新建用户成功！"));
        ASSERT_TRUE(logins.createLogin(name, plain, plain));
        // The server knows the digest only, and the login reaches the set's tables as a member.
        EXPECT_FALSE(connectAs(name, plain));
        auto direct = connectAs(name, foundation::Md5Hex(plain));
        ASSERT_TRUE(direct) << direct.message().toStdString();
        // A plain read of one of the set's tables; it succeeds only if the new login has the
        // rights of the owner role.
        EXPECT_EQ(direct.value()->scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
        direct.value().reset();

        // Takes the default mark from the sets already listed, so that the row added next is the
        // one the log-in preselects.
        m_dm.ztConnection()->exec(QStringLiteral("update GG_ZT set \"Default\"=0"));
        // The row keeps the plain password in protected form, not the digest. The log-in and the
        // switch therefore have to derive the digest from the user name themselves, which is the
        // point of this test.
        m_dm.ztConnection()->exec(
            QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName2,ServerName,UserID,UserPass,TimeOut,"
                           "\"Default\",ZTType) values (2,:mc,'2030-01-01 00:00:00',1,:db,:server,:user,:pass,0,1,0)"),
            {{"mc", name},
             {"db", m_name},
             {"server", serverText()},
             {"user", name},
             {"pass", foundation::protectSecret(plain, foundation::SecretKey::ProgramFolder)}});
        {
            foundation::Login login(m_dm, m_prompter);
            ASSERT_TRUE(login.FormCreate());
            // Index 1 is the second entry, the row with XH 2 inserted above.
            ASSERT_EQ(login.selectedIndex(), 1);
            EXPECT_EQ(login.logIn(QStringLiteral("admin"), QStringLiteral("846"), false),
                      foundation::Login::Outcome::Accepted);
            // Asks the server who is connected: this must be the new login, not the administrative
            // user that made the set.
            EXPECT_EQ(m_dm.mainConnection()->scalar(QStringLiteral("select current_user")).toString(), name);
        }
        {
            // The switch goes to the same set through its own path to the connection, so the
            // digest is proved there separately.
            foundation::AccountSetSwitch change(m_dm, m_prompter);
            ASSERT_TRUE(change.ShowZT());
            change.chooseAccountSet(1);
            EXPECT_EQ(change.logIn(QStringLiteral("admin"), QStringLiteral("846")),
                      foundation::AccountSetSwitch::Outcome::Accepted);
            EXPECT_EQ(change.resultCode(), foundation::AccountSetSwitch::Switched);
            EXPECT_EQ(m_dm.mainConnection()->scalar(QStringLiteral("select current_user")).toString(), name);
        }
        // Ends the session of this login before its row goes. The next round inserts XH 2 again,
        // so the row must not remain.
        m_dm.setMainConnection(nullptr);
        m_dm.ztConnection()->exec(QStringLiteral("delete from GG_ZT where XH=2"));
    }
}

TEST_F(ServerLoginsTest, RefusalsAndAPasswordThatNeedsQuoting)
{
    REQUIRE_SERVER();
    ServerLogins logins(*m_set, m_prompter);
    const QString nameRule =
        QStringLiteral("[用户名]不合法：只能由字母、数字和下划线组成，不能以数字开头，最多63个字符！");
    // The first three rows leave out one field each and expect that field to be named. Abc against
    // abc shows that the comparison heeds letter case. The last three break the name rule:
    // forbidden characters, a leading digit, and 64 letters where PostgreSQL keeps 63.
    const struct
    {
        QString name;
        QString password;
        QString confirmation;
        QString message;
    } refused[] = {
        {QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("[用户名]还没有填写呢！")},
        {QStringLiteral("u"), QString(), QStringLiteral("a"), QStringLiteral("[密码]还没有填写呢！")},
        {QStringLiteral("u"), QStringLiteral("a"), QString(), QStringLiteral("[验证密码]还没有填写呢！")},
        {QStringLiteral("u"), QStringLiteral("Abc"), QStringLiteral("abc"),
         QStringLiteral("密码]与[验证密码]不一致，请重新填写！")},
        {QStringLiteral("x\"; drop role sa; --"), QStringLiteral("a"), QStringLiteral("a"), nameRule},
        {QStringLiteral("1abc"), QStringLiteral("a"), QStringLiteral("a"), nameRule},
        {QString(64, QLatin1Char('a')), QStringLiteral("a"), QStringLiteral("a"), nameRule},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message.toStdString());
        m_prompter.expectMessage(kCaption, c.message);
        // These names do not come from role(), as none of them may lead to a role that would need
        // dropping.
        EXPECT_FALSE(logins.createLogin(c.name, c.password, c.confirmation));
    }

    // A quote and a backslash stay part of the password.
    const QString name = role("plain_");
    // The text is it's\ok' with a single backslash. The stem has no MD5 in it, so the server gets
    // this password itself and the checks below connect with it unhashed.
    const QString password = QStringLiteral("it's\\ok'");
    m_prompter.expectMessage(kCaption, QStringLiteral("新建用户成功！"));
    ASSERT_TRUE(logins.createLogin(name, password, password));
    EXPECT_TRUE(connectAs(name, password));
    // The same text with two backslashes must fail, which shows that the quoting did not store a
    // doubled one.
    EXPECT_FALSE(connectAs(name, QStringLiteral("it's\\\\ok'")));
    // A name made already is refused by the server, with its reason.
    m_prompter.expectMessageMatching(kCaption, QRegularExpression(QStringLiteral("^新建用户失败！原因：.*")));
    // The reason is the server's own wording, so the pattern fixes just the beginning of the
    // message.
    EXPECT_FALSE(logins.createLogin(name, password, password));

    // A database owned by a login has no owner role to join: nothing is made.
    const QString older = m_name + QStringLiteral("_old");
    // Created directly by the administrative login, which thus becomes the owner, unlike a set
    // made through AccountSetSetup with its separate owner role.
    m_admin->exec(QStringLiteral("create database \"%1\"").arg(older));
    {
        // The block ends this session before the drop below; PostgreSQL refuses a plain drop while
        // another session is connected to the database.
        foundation::ConnectionParams params = *m_server;
        params.database = older;
        auto db = Database::open(params);
        ASSERT_TRUE(db);
        ServerLogins olderLogins(*db.value(), m_prompter);
        // Taken from role() although it should be refused: if it were created by mistake, TearDown
        // would still remove it.
        const QString refusedName = role("older_");
        m_prompter.expectMessage(kCaption, QStringLiteral("新建用户失败！原因：数据库的所有者[%1]是登录用户，没有独立的"
                                                          "所有者角色，请重新创建数据库！")
                                               .arg(m_server->user));
        EXPECT_FALSE(olderLogins.createLogin(refusedName, password, password));
        EXPECT_FALSE(roleExists(refusedName));
    }
    // Plainly first: the forced form cannot end the server's own maintenance worker for a login
    // that is no superuser.
    if (!m_admin->tryExec(QStringLiteral("drop database \"%1\"").arg(older)))
        m_admin->exec(QStringLiteral("drop database \"%1\" with (force)").arg(older));
}

TEST_F(ServerLoginsTest, APasswordChangeProvesTheOldPasswordFirst)
{
    REQUIRE_SERVER();
    ServerLogins logins(*m_set, m_prompter);
    const QString name = role("Shop_Md5_");
    m_prompter.expectMessage(kCaption, QStringLiteral("新建用户成功！"));
    ASSERT_TRUE(logins.createLogin(name, QStringLiteral("old"), QStringLiteral("old")));

    // One missing field per row, then two new passwords that differ in letter case alone. All are
    // answered from the input, with the login unchanged.
    const struct
    {
        QString oldPassword;
        QString newPassword;
        QString confirmation;
        QString message;
    } refused[] = {
        {QString(), QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("[原密码]还没有填写呢！")},
        {QStringLiteral("old"), QString(), QStringLiteral("n"), QStringLiteral("[新密码]还没有填写呢！")},
        {QStringLiteral("old"), QStringLiteral("n"), QString(), QStringLiteral("[验证密码]还没有填写呢！")},
        {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("New"),
         QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！")},
    };
    for (const auto& c : refused) {
        m_prompter.expectMessage(kCaption, c.message);
        EXPECT_FALSE(logins.changePassword(name, c.oldPassword, c.newPassword, c.confirmation));
    }
    m_prompter.expectMessage(kCaption, QStringLiteral("[用户名]还没有填写呢！"));
    EXPECT_FALSE(logins.changePassword(QString(), QStringLiteral("old"), QStringLiteral("n"), QStringLiteral("n")));

    // The expected reason is the server's authentication error, so the old password has to be
    // tried in a real connection and not compared with a stored copy.
    m_prompter.expectMessageMatching(
        kCaption, QRegularExpression(QStringLiteral("^修改密码失败！原因：.*password authentication failed")));
    EXPECT_FALSE(logins.changePassword(name, QStringLiteral("wrong"), QStringLiteral("new"), QStringLiteral("new")));
    // The failed change must leave the old password in force. The name contains Md5, so it is the
    // digest that connects.
    EXPECT_TRUE(connectAs(name, foundation::Md5Hex(QStringLiteral("old"))));

    m_prompter.expectMessage(kCaption, QStringLiteral("修改密码成功！"));
    ASSERT_TRUE(logins.changePassword(name, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")));
    // Both directions count: the old digest no longer connects and the digest of the new password
    // does, so a change hashes as the creation did.
    EXPECT_FALSE(connectAs(name, foundation::Md5Hex(QStringLiteral("old"))));
    EXPECT_TRUE(connectAs(name, foundation::Md5Hex(QStringLiteral("new"))));
}

} // namespace
