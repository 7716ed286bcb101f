// The gateway against a local fake on the loopback address: both styles' requests and replies, the
// escaping of every value in an address, the time-out, the account functions, and the password kept
// out of the log, the messages and the settings file.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/security/md5.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/sms/sms_text.h"
#include "tests/members_counter/fake_gateway.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>

namespace {

using members_counter::SendSMS;
using testing_support::FakeGateway;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

const QString kNotice = QStringLiteral("提示：");
// The & would end the value early if it were sent unescaped; escaped, the password reads
// Secret%269. The part before it is the same in both forms, so a search for Secret finds either.
const QString kPassword = QStringLiteral("Secret&9");

QStringList mobileNumbers(int count)
{
    QStringList numbers;
    // Seven fixed digits and four counted ones make 11: 0 gives 13800000000 and 249 gives
    // 13800000249. Up to 10000 numbers stay distinct and of the right length.
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
    return numbers;
}

class SmsGatewayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gateway.listening());
        // The data module is handed over as a plain pointer to a member of this fixture, so
        // TearDown has to set it back to null before the fixture is destroyed.
        foundation::setDataModule(&m_module);
        members_counter::resetSMSState();
    }
    void TearDown() override
    {
        m_prompter.verifyAllUsed();
        members_counter::resetSMSState();
        foundation::windowRegistry().registerService<members_counter::SmsOptionsDialog>(nullptr);
        foundation::setDataModule(nullptr);
    }

    /// The account of a gateway style, pointed at the fake.
    void account(int style, const QString& password = kPassword)
    {
        members_counter::SmsSettings s;
        s.userId = QStringLiteral("10086");
        s.userName = QStringLiteral("shop");
        s.password = password;
        s.providerType = style;
        foundation::IniFile& ini = foundation::defaultIni();
        s.write(ini);
        ini.writeString(QStringLiteral("SMS"), QStringLiteral("AddressA"), m_gateway.endpoint());
        ini.writeString(QStringLiteral("SMS"), QStringLiteral("AddressB"), m_gateway.endpoint());
        ini.save();
        members_counter::resetSMSState();
    }
    QByteArray target(int request) const { return m_gateway.requests().value(request).target; }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the module;
    // m_prompter has to stand before m_scoped, which is built from it.
    testing_support::TempProgramFolder m_folder;
    foundation::DataModule m_module;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    FakeGateway m_gateway;
};

TEST_F(SmsGatewayTest, StyleASendsAHundredNumbersARequest)
{
    account(0);
    for (int i = 0; i < 3; ++i)
        m_gateway.reply(QStringLiteral("1:发送成功"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第1次成功发送100条短信！"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第2次成功发送100条短信！"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第3次成功发送50条短信！"));
    const QStringList numbers = mobileNumbers(250);
    EXPECT_TRUE(SendSMS(numbers, QStringLiteral("你好")));
    ASSERT_EQ(m_gateway.requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_gateway.requests()[i].method, "GET");
        // mid() takes 100 numbers from the start of each block and, for the last, the 50 that are
        // left: 250 numbers give 100, 100 and 50.
        EXPECT_EQ(FakeGateway::queryValue(target(i), "MOBILE"), numbers.mid(i * 100, 100).join(QLatin1Char(',')));
    }
    // 你好 is C4 E3 BA C3 in the Chinese code page. Qt's network layer writes the escapes' digits in upper
    // case, which HTTP reads the same.
    EXPECT_TRUE(target(0).startsWith("/?CORPID=10086&USERNAME=shop&PASSWORD=Secret%269&CONTENT=%C4%E3%BA%C3&MOBILE="))
        << target(0).toStdString();
}

TEST_F(SmsGatewayTest, StyleBPostsTwoHundredNumbersARequestAndStopsAtARefusal)
{
    account(1);
    m_gateway.reply(QStringLiteral("100|成功"));
    m_gateway.reply(QStringLiteral("102|余额不足"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第1次成功发送200条短信！"));
    m_prompter.expectMessage(kNotice, QStringLiteral("不好意思，短信不足"));
    // 450 numbers would need three requests, of 200, 200 and 50. The answer 102 to the second ends
    // the sending, so the third is never made, and the result is false although the first 200
    // numbers were accepted.
    EXPECT_FALSE(SendSMS(mobileNumbers(450), QStringLiteral("你好")));
    ASSERT_EQ(m_gateway.requests().size(), 2);
    const FakeGateway::Request& first = m_gateway.requests()[0];
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.contentType, "application/x-www-form-urlencoded");
    // The values travel in the address even with POST, so the body is empty. The password goes as
    // its MD5 hex and not as text.
    EXPECT_TRUE(first.body.isEmpty());
    EXPECT_TRUE(first.target.startsWith("/tx/?uid=10086&pwd=" + foundation::Md5Hex(kPassword).toLatin1() +
                                        "&content=%C4%E3%BA%C3&mobile="))
        << first.target.toStdString();
    EXPECT_EQ(FakeGateway::queryValue(first.target, "mobile").count(QLatin1Char(',')), 199);
}

TEST_F(SmsGatewayTest, EveryValueIsEscapedInTheAddress)
{
    account(0, QStringLiteral("p&w=1 密"));
    // Written after account() has reset the state, so the reset is repeated for the new name to
    // count.
    foundation::defaultIni().writeString(QStringLiteral("SMS"), QStringLiteral("UserName"), QStringLiteral("店=1&2"));
    members_counter::resetSMSState();
    m_gateway.reply(QStringLiteral("1"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第1次成功发送1条短信！"));
    const QString text = QStringLiteral("满100减20&送=礼 品");
    EXPECT_TRUE(SendSMS({QStringLiteral("13800000001")}, text, QStringLiteral("2026-12-17 09:30:00")));
    ASSERT_EQ(m_gateway.requests().size(), 1);
    const QByteArray sent = target(0);
    EXPECT_EQ(FakeGateway::queryValue(sent, "CONTENT"), text);
    // The raw form is compared as well, because decoding alone would also accept a text escaped in
    // another way. Lower case evens out the digits that Qt writes in upper case.
    EXPECT_EQ(FakeGateway::rawQueryValue(sent, "CONTENT").toLower(), members_counter::EncodeGatewayValue(text));
    EXPECT_EQ(FakeGateway::queryValue(sent, "PASSWORD"), QStringLiteral("p&w=1 密"));
    EXPECT_EQ(FakeGateway::queryValue(sent, "USERNAME"), QStringLiteral("店=1&2"));
    // The blank of the send time becomes "+", each colon "%3a".
    EXPECT_EQ(FakeGateway::rawQueryValue(sent, "sendtime").toLower(), "2026-12-17+09%3a30%3a00");
    EXPECT_EQ(FakeGateway::queryValue(sent, "MOBILE"), QStringLiteral("13800000001"));
}

TEST_F(SmsGatewayTest, AGatewayThatDoesNotAnswerIsReportedAfterTheTimeOut)
{
    account(0);
    foundation::defaultIni().writeInt(QStringLiteral("SMS"), QStringLiteral("TimeOut"), 1);
    m_gateway.stayQuiet();
    m_prompter.expectMessage(kNotice, QStringLiteral("提交数据失败！原因：网关在1秒内没有应答"));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(SendSMS({QStringLiteral("13800000001")}, QStringLiteral("你好")));
    // A loose limit: it shows that the call gives up by itself, even on a slow machine, and not
    // that it ends after exactly the one second set above.
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_EQ(m_gateway.requests().size(), 1);
    EXPECT_EQ(m_prompter.messages().value(0).icon, foundation::MessageIcon::Warning);
}

// Qt's message handler is a plain function pointer and cannot capture anything, so the lines are
// collected in a variable of the file.
QStringList g_log;

void recordLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

TEST_F(SmsGatewayTest, ThePasswordIsNeverLoggedShownOrStoredInTheClear)
{
    account(0);
    // The settings file holds the password protected.
    QFile settings(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(settings.readAll());
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret"), Qt::CaseInsensitive)) << stored.toStdString();
    EXPECT_EQ(members_counter::SmsSettings::read(foundation::defaultIni()).password, kPassword);

    // A refused request: Qt's error text names the whole address.
    m_gateway.reply(QString(), 404);
    m_prompter.expectMessageMatching(kNotice, QRegularExpression(QStringLiteral("^提交数据失败！原因：")));
    g_log.clear();
    // The debug lines of this category are switched on, so that the request itself is logged and
    // can be checked. Handler and rules are put back before the assertions that could leave the
    // test early.
    QLoggingCategory::setFilterRules(QStringLiteral("korrin.sms.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    EXPECT_FALSE(SendSMS({QStringLiteral("13800000001")}, QStringLiteral("你好")));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString shown = m_prompter.messages()[0].text;
    // The password is masked within the message; the stars show that it was replaced and not that
    // the address was merely left out.
    EXPECT_TRUE(shown.contains(QStringLiteral("******"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Secret"), Qt::CaseInsensitive)) << shown.toStdString();
    // Without this the loop below would also pass on an empty log.
    ASSERT_GE(g_log.size(), 2); // the request and its failure
    for (const QString& line : std::as_const(g_log))
        EXPECT_FALSE(line.contains(QStringLiteral("Secret"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST_F(SmsGatewayTest, AccountQueriesOfBothStyles)
{
    const QString authentication = QStringLiteral("不好意思，验证失败!可能帐号或密码填写错误。");
    account(1);
    const QByteArray query = "/mm/?uid=10086&pwd=" + foundation::Md5Hex(kPassword).toLatin1();
    // The first field is the result and the third the count: 100|0|250 reports 250, 101 reports a
    // failed login, and 100|0 has no third field.
    m_gateway.reply(QStringLiteral("100|0|250"));
    m_gateway.reply(QStringLiteral("100|0|1200"));
    m_gateway.reply(QStringLiteral("101|0|0"));
    m_gateway.reply(QStringLiteral("100|0"));
    m_prompter.expectMessage(kNotice, QStringLiteral("到目前为止,您还剩余短信250条。"));
    m_prompter.expectMessage(kNotice, QStringLiteral("到目前为止,您已发短信1200条。"));
    m_prompter.expectMessage(kNotice, authentication);
    members_counter::ShowSMSBalance();
    members_counter::ShowSMSSentCount();
    members_counter::ShowSMSBalance();
    members_counter::ShowSMSBalance(); // fewer than three fields: nothing shown
    ASSERT_EQ(m_gateway.requests().size(), 4);
    EXPECT_EQ(target(0), query);
    EXPECT_EQ(target(1), query + "&cmd=send");
    // Checked in between, because style A uses the same failure text and a message left over from
    // style B could otherwise be taken for it.
    m_prompter.verifyAllUsed();

    account(0);
    // Style A answers with the bare count; a negative one, such as -5, is reported as a failed
    // login.
    m_gateway.reply(QStringLiteral("88"));
    m_gateway.reply(QStringLiteral("-5"));
    m_prompter.expectMessage(kNotice, QStringLiteral("到目前为止,您还剩余短信88条。"));
    m_prompter.expectMessage(kNotice, authentication);
    m_prompter.expectMessage(kNotice, QStringLiteral("不好意思，暂不支持该功能!"));
    members_counter::ShowSMSBalance();
    members_counter::ShowSMSBalance();
    members_counter::ShowSMSSentCount();
    // Four requests of style B and two of style A: the sent count is not offered for style A, and
    // that is said without asking the gateway.
    ASSERT_EQ(m_gateway.requests().size(), 6);
    EXPECT_EQ(target(4), "/Balance.asp?CORPID=10086&USERNAME=shop&PASSWORD=Secret%269");
}

TEST_F(SmsGatewayTest, AChangedPasswordReplacesTheStoredOne)
{
    account(0);
    m_prompter.expectInput(QStringLiteral("修改密码"), QStringLiteral("新密码："), QStringLiteral("new&pw"));
    m_gateway.reply(QStringLiteral("1"));
    m_prompter.expectMessage(kNotice, QStringLiteral("修改密码成功!"));
    members_counter::ChangeSMSPassword();
    ASSERT_EQ(m_gateway.requests().size(), 1);
    EXPECT_EQ(target(0), "/Upassword.asp?CORPID=10086&USERNAME=shop&PASSWORD=Secret%269&NEWPASSWORD=new%26pw");
    // Read again through reloadDefaultIni, so this shows that the new password was saved and not
    // just remembered.
    EXPECT_EQ(members_counter::SmsSettings::read(foundation::reloadDefaultIni()).password, QStringLiteral("new&pw"));

    // The next request sends the new password; a refused change keeps it.
    account(1, QStringLiteral("new&pw"));
    // An empty entry is not stopped before sending: the request goes out with nothing after
    // newpwd=, and the answer 103 brings the message. The stored password is left as it was.
    m_prompter.expectInput(QStringLiteral("修改密码"), QStringLiteral("新密码："), QString());
    m_gateway.reply(QStringLiteral("103"));
    m_prompter.expectMessage(kNotice, QStringLiteral("请填写新密码!"));
    members_counter::ChangeSMSPassword();
    EXPECT_EQ(target(1), "/pw/?uid=10086&pwd=" + foundation::Md5Hex(QStringLiteral("new&pw")).toLatin1() + "&newpwd=");
    EXPECT_EQ(members_counter::SmsSettings::read(foundation::reloadDefaultIni()).password, QStringLiteral("new&pw"));
}

TEST_F(SmsGatewayTest, WithoutAnAccountIdTheSettingsWindowIsOfferedFirst)
{
    // Without the window nothing can be sent.
    EXPECT_FALSE(SendSMS({QStringLiteral("13800000001")}, QStringLiteral("你好")));
    int shown = 0;
    // Called from within SendSMS when no account is set. SendSMS then goes on with the account
    // written here, so the same call sends the message and returns true without a second try.
    foundation::windowRegistry().registerService(std::make_shared<members_counter::SmsOptionsDialog>([&] {
        ++shown;
        account(0);
    }));
    m_gateway.reply(QStringLiteral("1"));
    m_prompter.expectMessage(kNotice, QStringLiteral("恭喜你第1次成功发送1条短信！"));
    EXPECT_TRUE(SendSMS({QStringLiteral("13800000001")}, QStringLiteral("你好")));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m_gateway.requests().size(), 1);
}

} // namespace
