// The user switch, the account-set switch and the password change on a small account set, on both
// engines.

#include "administration/account_set_list.h"
#include "foundation/security/password_hash.h"
#include "foundation/security/secret_store.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_switch.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using foundation::AccountSetSwitch;
using foundation::Database;
using foundation::DbKind;
using foundation::OperatorContext;
using foundation::PasswordChange;
using foundation::UserSwitch;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// The tests log operators in and out and change passwords against a small database, once per
// engine. The fixture fills the employee and option tables and puts employee 0103 into the
// module's context as the current operator. Each test then drives one of the three dialog classes
// through that module and compares the context, the log table and the stored passwords with what
// they were before. The scripted prompter must be told of each message before the call that shows
// it. The account-set tests also need the list database, which a helper creates before ShowZT is
// called.
const QString kCaption = QStringLiteral("提示");
// Shared by the user switch and the account-set switch. The password change has a message of its
// own for a wrong old password.
const QString kWrongPassword = QStringLiteral("[登录密码]不正确,请重新填写!");

/// Everything of the context that a switch may change, in one comparable list.
QStringList identityOf(const OperatorContext& c)
{
    // The expected lists in the tests are compared by position, so a new entry or another order
    // here means changing each of them. The database name and the account-set kind are not part of
    // the list; the account-set test checks them separately.
    return {c.loginName,
            c.typedPassword,
            c.operatorCode,
            c.operatorName,
            c.menuRights,
            c.documentRights,
            c.warehouseScope,
            c.otherRights,
            c.defaultWarehouse,
            c.defaultCustomer,
            c.costHidden ? QStringLiteral("cost hidden") : QStringLiteral("cost shown"),
            c.accountSetName,
            c.accountSetPart};
}

// The base fixture supplies the tables, the module and the connection parameters of the engine
// under test.
class OperatorSwitchTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // The inserts below need these tables, so the set-up stops here if they could not be made.
        if (!setUpTables({"BM_YG", "GG_XTBL", "GG_LOG", "GG_QX"}))
            return;
        // K001 is the customer that a user switch gives to an operator without one of his own.
        db().exec(QStringLiteral("insert into GG_XTBL (ID,DEFAULT_KH,AdminPassword) values (1,'K001','')"));
        // The right SEE_CB decides about the costs: after a user switch, employee 0101, who holds
        // it, sees them, and 0103, who does not, has them hidden.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('01','成本查看权','SEE_CB')"));
        // BM|MC|DLMC|MM|QX_CD|QX_CK|QX_QT|MRCK|MRKH|QY_FLAG; 张三's password is still stored plain.
        for (const char* row : {"0101|张三|zhang|123|'CG_RKD'|'01'|'SEE_CB'|01|K101|T", "0102|李四|li|1|||||K102|F",
                                "0103|王五|wang|9|'XS_XSD'|'02'|'HY_SEE'|02||T"}) {
            // split() keeps empty parts, so each row yields ten parts and the fixed positions
            // below stay right even where several rights in a row are blank.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            // The values are bound, not written into the statement, because the rights carry
            // single quotes as part of their text.
            db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,QX_CD,QX_CK,QX_QT,MRCK,MRKH,QY_FLAG) "
                                     "values (:bm,:mc,:dlmc,:mm,:cd,:ck,:qt,:mrck,:mrkh,:qy)"),
                      {{"bm", c.at(0)},
                       {"mc", c.at(1)},
                       {"dlmc", c.at(2)},
                       {"mm", c.at(3)},
                       {"cd", c.at(4)},
                       {"ck", c.at(5)},
                       {"qt", c.at(6)},
                       {"mrck", c.at(7)},
                       {"mrkh", c.at(8)},
                       {"qy", c.at(9)}});
        }

        // 王五 is logged in, with the restrictions of his row and a customer of his own.
        OperatorContext& c = m_module.context();
        // From here on the context is filled by hand, without a log-in, so the log table is still
        // empty when a test starts.
        c.accountSetName = QStringLiteral("总店帐套");
        c.accountSetPart = QStringLiteral("10");
        c.databaseType = GetParam();
        c.loginName = QStringLiteral("wang");
        c.typedPassword = QStringLiteral("9");
        c.operatorCode = QStringLiteral("0103");
        c.operatorName = QStringLiteral("王五");
        c.menuRights = QStringLiteral("'XS_XSD'");
        // The employee rows inserted above have no value for this. The switch tests expect it to
        // be empty afterwards, which shows that the previous operator's document rights do not
        // pass to the next one.
        c.documentRights = QStringLiteral("'XS_1'");
        c.warehouseScope = QStringLiteral("'02'");
        c.otherRights = QStringLiteral("'HY_SEE'");
        c.defaultWarehouse = QStringLiteral("02");
        // Employee 0103 has no customer in his row, so K103 marks a value that came from the
        // context alone. A user switch must replace it, while the account-set switch leaves it in
        // place.
        c.defaultCustomer = QStringLiteral("K103");
        // Opposite to what employee 0101 gets, so that a switch to him has to change it.
        c.costHidden = true;
    }

    void TearDown() override
    {
        // The module has to let go of the main connection before the base class clears up, or it
        // would keep pointing to a connection that may be gone.
        m_module.setMainConnection(nullptr);
        CatalogueTablesTest::TearDown();
    }

    /// "BM|MC|CONTENT" of every log row, in order.
    QStringList logLines()
    {
        // Sorting by ID makes the order of the entries testable: the old operator must leave
        // before the new one enters.
        QStringList lines;
        QSqlQuery q = db().exec(QStringLiteral("select BM, MC, CONTENT from GG_LOG order by ID"));
        while (q.next())
            lines << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        return lines;
    }

    /// The account-set list with a set that is gone and, second and preselected, this test's set.
    void listAccountSets()
    {
        auto list = Database::openSqlite(m_folder.filePath(QStringLiteral("data/zt.db")));
        // A failed ASSERT leaves this helper but not the test that called it. It also needs a
        // function returning void.
        ASSERT_TRUE(list) << list.message().toStdString();
        Database& zt = *list.value();
        administration::createAccountSetListTables(zt);
        // Default is a reserved word in SQL, so the dialect has to quote the column name for its
        // engine.
        const QString defaultColumn = zt.dialect().identifier(QStringLiteral("Default"));
        // This set has the flag 0 and a database that the tests never open. It is there to show
        // that the second one is chosen by its flag and not by its place.
        zt.exec(QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName1,TimeOut,%1,ZTType) "
                               "values (1,'总店帐套','2020-01-01 00:00:00',0,'gone',15,0,0)")
                    .arg(defaultColumn));
        const foundation::ConnectionParams& p = m_test->params();
        // The two engines use different columns: SQLite gives its file in DBName1, PostgreSQL
        // gives DBName2 along with server, user and password.
        const bool server = p.kind == DbKind::PostgreSQL;
        // The server is stored as host and port joined by a comma, and the password in its
        // protected form. The stored time-out of 0 and the kind 1 are checked again after the
        // switch.
        zt.exec(QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName1,DBName2,ServerName,UserID,UserPass,"
                               "TimeOut,%1,ZTType) values (2,'分店帐套','2021-01-01 00:00:00',:type,:file,:db,"
                               ":server,:user,:pass,0,1,1)")
                    .arg(defaultColumn),
                {{"type", server ? 1 : 0},
                 {"file", server ? QString() : p.database},
                 {"db", server ? p.database : QString()},
                 {"server", server ? p.host + QStringLiteral(",%1").arg(p.port) : QString()},
                 {"user", server ? p.user : QString()},
                 {"pass",
                  server ? foundation::protectSecret(p.password, foundation::SecretKey::ProgramFolder) : QString()}});
        // The connection is moved into the module, so the local result must not be used after this
        // line.
        m_module.setZtConnection(std::move(list).value());
    }

    ScriptedPrompter m_prompter;
    // Declared after the prompter it refers to, and therefore destroyed before it.
    ScopedPrompter m_scoped{m_prompter};
};

// One UserSwitch object serves all cases, because it is the object that counts the wrong
// passwords.
TEST_P(OperatorSwitchTest, UserSwitchRefusalsAndWrongPasswordsChangeNothing)
{
    // A copy of the values, not a reference, so that later changes to the context would show.
    const QStringList before = identityOf(m_module.context());
    UserSwitch userSwitch(m_module, m_prompter);
    const struct
    {
        const char* name;
        const char* password;
        const char* message; ///< null: the window closes with cancel
    } cases[] = {
        {"", "9", "[登录名称]还没有填写呢!"},
        {"nobody", "9", "[登录名称]不存在,请重新填写!"},
        {"li", "1", "员工[李四]已停止使用!"},
        {"ADMIN", "845", "[登录密码]不正确,请重新填写!"},
        {"zhang", "124", "[登录密码]不正确,请重新填写!"},
        {"0101", "", nullptr},
    };
    for (const auto& c : cases) {
        // The last case expects no message, so nothing is announced to the prompter for it.
        if (c.message)
            m_prompter.expectMessage(kCaption, QString::fromUtf8(c.message));
        EXPECT_EQ(userSwitch.logIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password)),
                  c.message ? UserSwitch::Outcome::Stay : UserSwitch::Outcome::Cancelled)
            << c.name;
    }
    // Counted are the failures of ADMIN, zhang and 0101. An unknown name or a stopped employee is
    // refused without counting. The third wrong password cancels the window.
    EXPECT_EQ(userSwitch.wrongPasswords(), 3);
    EXPECT_EQ(identityOf(m_module.context()), before);
    EXPECT_TRUE(logLines().isEmpty());
    // A plain password is replaced by its hash only on success, so after the failed attempts the
    // stored 123 is still there.
    EXPECT_EQ(db().scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString(), QStringLiteral("123"));
}

TEST_P(OperatorSwitchTest, UserSwitchHandsTheContextToTheNewOperator)
{
    // The employee code serves as log-in name; a plain stored password is replaced by its hash.
    UserSwitch toZhang(m_module, m_prompter);
    ASSERT_EQ(toZhang.logIn(QStringLiteral("0101"), QStringLiteral("123")), UserSwitch::Outcome::Accepted);
    // The log-in name is kept as typed, here the employee code 0101 and not zhang. The account set
    // stays as it was.
    EXPECT_EQ(identityOf(m_module.context()), (QStringList{"0101", "123", "0101", "张三", "'CG_RKD'", "", "'01'",
                                                           "'SEE_CB'", "01", "K101", "cost shown", "总店帐套", "10"}));
    // The first entry still carries the old operator, so it has to be written before the context
    // changes.
    EXPECT_EQ(logLines(), (QStringList{"0103|王五|退出系统(后台)", "0101|张三|进入系统(后台)"}));
    const QString stored = db().scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString();
    EXPECT_TRUE(foundation::isPasswordHash(stored));
    // A hash alone would not show that it belongs to this password, so the test checks 123 against
    // it.
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("123")).accepted);

    // Without a customer of his own the account set's default customer applies, not the previous
    // operator's; the administrator holds every right and no restriction.
    const struct
    {
        const char* name;
        const char* password;
        QStringList identity;
    } cases[] = {
        {"wang",
         "9",
         {"wang", "9", "0103", "王五", "'XS_XSD'", "", "'02'", "'HY_SEE'", "02", "K001", "cost hidden", "总店帐套",
          "10"}},
        {"Admin", "846", {"Admin", "846", "000", "管理员", "", "", "", "", "", "K001", "cost shown", "总店帐套", "10"}},
    };
    for (const auto& c : cases) {
        // A new object per switch, as for a newly opened window, while the module carries the
        // context from one case to the next.
        UserSwitch userSwitch(m_module, m_prompter);
        // Fatal on failure, since the identity check below would then compare the previous
        // operator's data.
        ASSERT_EQ(userSwitch.logIn(QString::fromUtf8(c.name), QString::fromUtf8(c.password)),
                  UserSwitch::Outcome::Accepted);
        EXPECT_EQ(identityOf(m_module.context()), c.identity) << c.name;
    }
    // The first two entries were checked above. Each further switch adds one for leaving and one
    // for entering, which makes four.
    EXPECT_EQ(logLines().mid(2), (QStringList{"0101|张三|退出系统(后台)", "0103|王五|进入系统(后台)",
                                              "0103|王五|退出系统(后台)", "000|管理员|进入系统(后台)"}));
    // The initial administrator password is not written anywhere.
    EXPECT_TRUE(db().scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString().isEmpty());
}

TEST_P(OperatorSwitchTest, AccountSetSwitchUntouchedChangesNothing)
{
    listAccountSets();
    const QStringList before = identityOf(m_module.context());
    // Kept as a pointer: the test asks whether it is the same connection, not an equal one.
    const Database* connection = m_module.mainConnection();
    AccountSetSwitch accountSwitch(m_module, m_prompter);
    ASSERT_TRUE(accountSwitch.ShowZT());
    EXPECT_EQ(accountSwitch.accountSetNames(), (QStringList{"总店帐套", "分店帐套"}));
    // Index 1 is the second set, which carries the default flag. Opening the window picks it but
    // does not connect to it yet.
    EXPECT_EQ(accountSwitch.selectedIndex(), 1);
    EXPECT_EQ(accountSwitch.resultCode(), AccountSetSwitch::NothingHappened);
    EXPECT_EQ(m_module.mainConnection(), connection);
    EXPECT_EQ(identityOf(m_module.context()), before);
}

// The employee code 0101 is refused here although the user switch accepts it: this window looks
// for the log-in name alone.
TEST_P(OperatorSwitchTest, AccountSetSwitchByLogInNameOnly)
{
    listAccountSets();
    AccountSetSwitch accountSwitch(m_module, m_prompter);
    ASSERT_TRUE(accountSwitch.ShowZT());
    m_prompter.expectMessage(kCaption, QStringLiteral("[登录名称]不存在,请重新填写!"));
    EXPECT_EQ(accountSwitch.logIn(QStringLiteral("0101"), QStringLiteral("123")), AccountSetSwitch::Outcome::Stay);
    // The connection is made before the name is checked, so it stands even though the log-in was
    // refused. The result code tells the caller that much, while the context still holds the old
    // operator.
    EXPECT_TRUE(accountSwitch.connected());
    EXPECT_EQ(accountSwitch.resultCode(), AccountSetSwitch::ConnectionAttempted);
    EXPECT_EQ(m_module.context().operatorCode, QStringLiteral("0103"));

    // Blanks around the name are dropped, since the context holds zhang without them. The second
    // try uses the same object and the connection already made.
    EXPECT_EQ(accountSwitch.logIn(QStringLiteral(" zhang "), QStringLiteral("123")),
              AccountSetSwitch::Outcome::Accepted);
    EXPECT_EQ(accountSwitch.resultCode(), AccountSetSwitch::Switched);
    // The expected part matches the set's number 2 followed by its stored type, 1 for PostgreSQL
    // and 0 for SQLite.
    const QString part = GetParam() == DbKind::PostgreSQL ? QStringLiteral("21") : QStringLiteral("20");
    // The options (the default customer among them) are reloaded by the main window.
    EXPECT_EQ(identityOf(m_module.context()), (QStringList{"zhang", "123", "0101", "张三", "'CG_RKD'", "", "'01'",
                                                           "'SEE_CB'", "01", "K103", "cost hidden", "分店帐套", part}));
    EXPECT_EQ(m_module.context().accountSetKind, 1);
    EXPECT_EQ(m_module.context().databaseName, m_test->params().database);
    // The chosen set stores a time-out of 0, and 15 is the value in use after the switch.
    EXPECT_EQ(accountSwitch.timeOut(), 15);
    // Read through the fixture's own connection, which shows that the hash was written to the
    // database and not just held in the window.
    EXPECT_TRUE(
        foundation::isPasswordHash(db().scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString()));
}

// Wrong passwords are counted for the window and not per name: three for admin and one for zhang
// make four. The user switch gives up one attempt earlier.
TEST_P(OperatorSwitchTest, AccountSetSwitchEndsTheProgramOnTheFourthWrongPassword)
{
    listAccountSets();
    AccountSetSwitch accountSwitch(m_module, m_prompter);
    ASSERT_TRUE(accountSwitch.ShowZT());
    for (int i = 0; i < 3; ++i) {
        m_prompter.expectMessage(kCaption, kWrongPassword);
        EXPECT_EQ(accountSwitch.logIn(QStringLiteral("admin"), QStringLiteral("x")), AccountSetSwitch::Outcome::Stay);
    }
    // No message is announced for the fourth attempt; the outcome alone tells the caller to end
    // the program.
    EXPECT_EQ(accountSwitch.logIn(QStringLiteral("zhang"), QStringLiteral("x")), AccountSetSwitch::Outcome::EndProgram);
    EXPECT_EQ(accountSwitch.resultCode(), AccountSetSwitch::ConnectionAttempted);
    EXPECT_EQ(m_module.context().operatorCode, QStringLiteral("0103"));
}

TEST_P(OperatorSwitchTest, PasswordChangeOfAnEmployee)
{
    // Replaces the operator from the set-up, because the password change works on whoever the
    // context names.
    m_module.context().loginName = QStringLiteral("zhang");
    m_module.context().operatorCode = QStringLiteral("0101");
    m_module.context().operatorName = QStringLiteral("张三");
    PasswordChange change(m_module, m_prompter);
    EXPECT_EQ(change.caption(), QStringLiteral("登录密码修改 - 张三"));
    const struct
    {
        const char* oldPassword;
        const char* newPassword;
        const char* repeated;
        const char* message;
    } cases[] = {
        {"12", "456", "456", "[原密码]错，请重新填写！"},
        {"123", "", "", "[新密码]还没有填写呢！"},
        {"123", "456", "465", "[新密码]与[验证密码]不一致！，请重新填写！"},
        {"123", "456", "456", "密码更改成功！"},
        // The old password is now the new one.
        {"123", "789", "789", "[原密码]错，请重新填写！"},
    };
    // The cases build on each other and must stay in this order: the fourth changes the password
    // from 123 to 456, which is why 123 is refused as the old one in the fifth.
    for (const auto& c : cases) {
        // This caption ends in a full-width colon, unlike kCaption, so the constant cannot be used
        // here.
        m_prompter.expectMessage(QStringLiteral("提示："), QString::fromUtf8(c.message));
        change.changePassword(QString::fromUtf8(c.oldPassword), QString::fromUtf8(c.newPassword),
                              QString::fromUtf8(c.repeated));
    }
    const QString stored = db().scalar(QStringLiteral("select MM from BM_YG where BM='0101'")).toString();
    EXPECT_TRUE(foundation::isPasswordHash(stored));
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("456")).accepted);
    // Another employee's row must keep its plain password, which shows that the update is limited
    // to the operator's own row.
    EXPECT_EQ(db().scalar(QStringLiteral("select MM from BM_YG where BM='0103'")).toString(), QStringLiteral("9"));
}

// The administrator has no row in the employee table; his password is kept in the option table
// GG_XTBL.
TEST_P(OperatorSwitchTest, PasswordChangeOfTheAdministratorStartsFromTheInitialPassword)
{
    m_module.context().loginName = QStringLiteral("admin");
    m_module.context().operatorCode = QStringLiteral("000");
    m_module.context().operatorName = QStringLiteral("管理员");
    PasswordChange change(m_module, m_prompter);
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("[原密码]错，请重新填写！"));
    EXPECT_FALSE(change.changePassword(QString(), QStringLiteral("abc"), QStringLiteral("abc")));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("密码更改成功！"));
    // 846 is the same initial password that the user switch accepts for the administrator.
    EXPECT_TRUE(change.changePassword(QStringLiteral("846"), QStringLiteral("abc"), QStringLiteral("abc")));
    const QString stored = db().scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString();
    EXPECT_TRUE(foundation::isPasswordHash(stored));
    EXPECT_TRUE(foundation::checkPassword(stored, QStringLiteral("abc")).accepted);

    // The user switch now takes the new administrator password only.
    m_prompter.expectMessage(kCaption, kWrongPassword);
    // One object for both attempts: a single wrong password is below the limit, so the next log-in
    // can still succeed.
    UserSwitch userSwitch(m_module, m_prompter);
    EXPECT_EQ(userSwitch.logIn(QStringLiteral("admin"), QStringLiteral("846")), UserSwitch::Outcome::Stay);
    EXPECT_EQ(userSwitch.logIn(QStringLiteral("admin"), QStringLiteral("abc")), UserSwitch::Outcome::Accepted);
}

// Runs each test of the fixture once per engine, with the engine in the test name. GetParam()
// tells the tests which one it is.
INSTANTIATE_TEST_SUITE_P(Engines, OperatorSwitchTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
