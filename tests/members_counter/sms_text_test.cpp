/*
 * Checks the text functions behind the SMS feature, which need no window, database or gateway. Two
 * tests cover the exchange with the gateway: values are encoded on the way out and replies are
 * split on the way back. The other two cover the message itself, from filling a template with the
 * values of a notice to counting its characters and the messages it costs. The tests share no
 * state, and the tabular ones name the failing row through SCOPED_TRACE.
 */
#include "members_counter/sms/sms_text.h"

#include <gtest/gtest.h>

namespace {

using namespace members_counter;

// Expected output follows form encoding on GBK bytes: a blank becomes a plus, hex digits are lower
// case, and a Chinese character takes two escapes. So 会员 卡 gives four escapes, a plus and two
// more. The row of punctuation that passes through unchanged pins the characters that must not be
// escaped.
TEST(SmsTextTest, ValuesAreEncodedAsGbkBytesWithTheirOwnEscapes)
{
    const struct
    {
        QString value;
        QByteArray encoded;
    } cases[] = {
        {QStringLiteral("a&b=c"), "a%26b%3dc"},
        // 会员 in GBK is BB E1 D4 B1.
        {QStringLiteral("会员 卡"), "%bb%e1%d4%b1+%bf%a8"},
        {QStringLiteral("2026-12-17 09:30:00"), "2026-12-17+09%3a30%3a00"},
        {QStringLiteral("Az09!$'()*-.@_"), "Az09!$'()*-.@_"},
        {QStringLiteral("100%+/?#"), "100%25%2b%2f%3f%23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(EncodeGatewayValue(c.value), c.encoded);
    }
}

// Empty fields are dropped, so "||" gives an empty list and the trailing CR LF of the second reply
// adds no fourth field. Double quotes keep a blank inside one field and are removed themselves,
// which is why 账号 冻结 stays whole while 密码 错误 falls into two.
TEST(SmsTextTest, RepliesSplitAtTheSeparatorBlanksAndControlCharacters)
{
    const struct
    {
        QString reply;
        QChar separator;
        QStringList fields;
    } cases[] = {
        {QStringLiteral("1:发送成功"), QLatin1Char(':'), {QStringLiteral("1"), QStringLiteral("发送成功")}},
        {QStringLiteral("100|0|250\r\n"),
         QLatin1Char('|'),
         {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("250")}},
        {QStringLiteral("-1:密码 错误"),
         QLatin1Char(':'),
         {QStringLiteral("-1"), QStringLiteral("密码"), QStringLiteral("错误")}},
        {QStringLiteral("0:\"账号 冻结\""), QLatin1Char(':'), {QStringLiteral("0"), QStringLiteral("账号 冻结")}},
        {QStringLiteral("||"), QLatin1Char('|'), {}},
        {QString(), QLatin1Char('|'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_EQ(SplitGatewayReply(c.reply, c.separator), c.fields);
    }
}

TEST(SmsTextTest, NoticesFillTheirOwnPlaceholdersOnly)
{
    NoticeValues v;
    v.memberName = QStringLiteral("张小梅");
    v.memberSex = QStringLiteral("女");
    v.cardNumber = QStringLiteral("8800123456");
    v.businessTime = QStringLiteral("2026-12-17 09:30:00");
    // Money is filled with two decimals, 150.5 becoming 150.50, while points keep their shortest
    // form, 1040 and 1040.5.
    v.cardBalance = 150.5;
    v.companyShortName = QStringLiteral("惠民超市");
    v.topUpAmount = 100;
    v.spendAmount = 49.9;
    v.points = 50;
    v.totalPoints = 1040;
    v.remainingPoints = 1040.5;

    // The default texts shorten some values: 张小梅 is greeted by the first character of the name
    // plus 女士, and the spend notice below shows just the last four digits of the card, 3456.
    EXPECT_EQ(
        FillNoticeTemplate(defaultTopUpTemplate(), NoticeKind::TopUp, v),
        QStringLiteral("尊敬的张女士，您本次成功充值100.00元，本次充值时间是2026-12-17 09:30:00，截止本次充值时间，"
                       "您的充值余额为150.50元。【惠民超市】"));
    EXPECT_EQ(FillNoticeTemplate(defaultSpendTemplate(), NoticeKind::Spend, v),
              QStringLiteral("尊敬的张女士，您尾号为3456的会员卡于2026-12-17 09:30:00在惠民超市消费49.90元，"
                             "预存余额为150.50，本次积分为50，剩余积分为1040.5。"));
    // A placeholder of the other notice stays; every occurrence is filled; a man is "先生".
    v.memberSex = QStringLiteral("男");
    EXPECT_EQ(FillNoticeTemplate(QStringLiteral("[会员姓名][会员称谓][消费金额][会员卡号]/[会员卡号][累计积分]"),
                                 NoticeKind::TopUp, v),
              QStringLiteral("张小梅先生[消费金额]8800123456/8800123456[累计积分]"));
    EXPECT_EQ(FillNoticeTemplate(QStringLiteral("[充值金额][累计积分]"), NoticeKind::Spend, v),
              QStringLiteral("[充值金额]1040"));
    // A value holding a placeholder's text is not filled again.
    v.memberName = QStringLiteral("[会员卡号]");
    EXPECT_EQ(FillNoticeTemplate(QStringLiteral("[会员姓名]"), NoticeKind::Spend, v), QStringLiteral("[会员卡号]"));
}

TEST(SmsTextTest, TheLengthCheckCountsDoubleByteCharactersOnce)
{
    const QString rules = QStringLiteral("\r\r计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。\r\r"
                                         "          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。");
    // The rows sit on the limits of 64 and 70 characters a message. 65 characters need 2 messages
    // at 64 but 1 at 70; 140 need 3 at 64, as two hold 128, and exactly 2 at 70. 281 is one over
    // the maximum of 280, and the report then gives the excess in place of message counts.
    const struct
    {
        QString text;
        int count;
        QString report;
    } cases[] = {
        {QString(64, QLatin1Char('a')), 64,
         QStringLiteral("检查结果：当前短信内容一共包含64个字。移动手机按1条发送；电信和联通手机按1条发送。")},
        {QString(65, QLatin1Char('a')), 65,
         QStringLiteral("检查结果：当前短信内容一共包含65个字。移动手机按2条发送；电信和联通手机按1条发送。")},
        {QString(100, QChar(0x4F1A)) + QString(40, QLatin1Char('a')), 140,
         QStringLiteral("检查结果：当前短信内容一共包含140个字。移动手机按3条发送；电信和联通手机按2条发送。")},
        {QString(281, QLatin1Char('a')), 281,
         QStringLiteral("检查结果：当前短信内容一共包含281个字\r\r，超出规定长度1个字，需要精简。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(CountSMSCharacters(c.text), c.count);
        EXPECT_EQ(SMSLengthReport(c.text), c.report + rules);
    }
    // An empty text gives no report at all, not even the charging rules that end the others.
    EXPECT_TRUE(SMSLengthReport(QString()).isEmpty());
}

} // namespace
