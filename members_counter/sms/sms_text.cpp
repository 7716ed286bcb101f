/*
 * Converts text on its way to and from the SMS gateway with pure functions that share no state
 * beyond constants. Outgoing values pass through GBK into percent-encoding, while reply bytes are
 * decoded from GBK and then cut into fields. Notice templates are filled from a list of
 * placeholder and value pairs chosen by notice kind. Message length is counted on GBK bytes too,
 * so the count and the encoding rest on the same conversion.
 */
#include "members_counter/sms/sms_text.h"

#include "foundation/print/receipt_format.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <iconv.h>
#include <utility>

namespace members_counter {
namespace {

// The limits count characters as CountSMSCharacters does, not bytes. The report's closing text
// repeats 280, 64 and 70 as literals, so a changed constant needs that text changed as well.
constexpr int kMaxCharacters = 280;
constexpr int kMobilePart = 64;
constexpr int kOtherPart = 70;

// Works on single GBK bytes, not characters. The second byte of a GBK pair can fall in the ASCII
// range and is then kept too: the pair 81 40 is encoded as "%81@".
bool keptAsIs(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

/// Two decimals, as money is shown.
QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

/// A plain decimal number: no trailing zeros, no exponent.
QString plainNumber(double value)
{
    // The fixed four decimals guarantee a decimal point, which stops the loop before zeros of the
    // whole part: 100 gives "100.0000", then "100.", then "100"; 12.5 gives "12.5".
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value such as -0.00001 rounds to "-0.0000" and is stripped to "-0", hence
    // the special case.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Everything up to U+0020 counts as an end, so line breaks and tabs split fields just as blanks
// do.
bool endsField(QChar c, QChar separator)
{
    return c == separator || c.unicode() <= u' ';
}

} // namespace

QString defaultTopUpTemplate()
{
    // Each placeholder must be spelled exactly as in FillNoticeTemplate and belong to the top-up
    // kind, or it would appear literally in the message.
    return QStringLiteral("尊敬的[会员姓氏][会员称谓]，您本次成功充值[充值金额]元，本次充值时间是[业务时间]，"
                          "截止本次充值时间，您的充值余额为[充值余额]元。【[公司简称]】");
}

QString defaultSpendTemplate()
{
    return QStringLiteral("尊敬的[会员姓氏][会员称谓]，您尾号为[卡号尾号]的会员卡于[业务时间]在[公司简称]消费[消费金额]"
                          "元，预存余额为[充值余额]，本次积分为[本次积分]，剩余积分为[剩余积分]。");
}

QStringList noticePlaceholders()
{
    // One list serves both notice kinds, though [充值金额] is filled only in top-up notices, and
    // [消费金额] and the three points placeholders only in consumption notices.
    return {QStringLiteral("[会员姓名]"), QStringLiteral("[会员姓氏]"), QStringLiteral("[会员称谓]"),
            QStringLiteral("[会员卡号]"), QStringLiteral("[卡号尾号]"), QStringLiteral("[业务时间]"),
            QStringLiteral("[充值金额]"), QStringLiteral("[消费金额]"), QStringLiteral("[充值余额]"),
            QStringLiteral("[本次积分]"), QStringLiteral("[累计积分]"), QStringLiteral("[剩余积分]"),
            QStringLiteral("[公司简称]")};
}

QByteArray EncodeGatewayValue(const QString& value)
{
    static const char hexDigits[] = "0123456789abcdef";
    QByteArray encoded;
    for (const char c : foundation::toGbk(value)) {
        // Plain char may be signed; without the cast a byte such as 0xD6 would be negative and the
        // shift below would give a negative index. "中" (D6 D0) becomes "%d6%d0".
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            encoded += c;
        } else if (byte == ' ') {
            // A literal plus sign is not in the kept set and becomes "%2b", so it stays distinct
            // from a blank.
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

QString fromGbk(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // iconv_open reports failure as -1 cast to its handle type. The Latin-1 fallback keeps each
    // byte as one character, so ASCII parts of a reply stay readable.
    if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
        return QString::fromLatin1(bytes);
    QByteArray out;
    QByteArray in = bytes;
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // A full output buffer (E2BIG) is no error here: the converted part is appended and the
        // loop goes on, since iconv has moved inPtr and inLeft past what it consumed.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut sequence: its first byte stands for one unknown character.
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            out += "\xEF\xBF\xBD";
            // Skipping one byte guarantees progress, so damaged input cannot loop forever, and
            // decoding resumes at the very next byte.
            ++inPtr;
            --inLeft;
            continue;
        }
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QStringList SplitGatewayReply(const QString& reply, QChar separator)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = reply.size();
    while (i < n) {
        // Runs of separators and blanks are skipped here, so empty fields vanish and later ones
        // move up: `1,,"a b"` with a comma gives two fields, "1" and "a b".
        if (endsField(reply[i], separator)) {
            ++i;
            continue;
        }
        QString field;
        if (reply[i] == u'"') {
            // Quotes count only at the start of a field. Without a closing quote the rest of the
            // reply becomes the field.
            const qsizetype close = reply.indexOf(u'"', i + 1);
            field = reply.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? n : close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !endsField(reply[i], separator))
                ++i;
            field = reply.mid(start, i - start);
        }
        if (!field.isEmpty())
            fields << field;
    }
    return fields;
}

QString FillNoticeTemplate(const QString& text, NoticeKind kind, const NoticeValues& values)
{
    const bool spend = kind == NoticeKind::Spend;
    // Any sex other than 女, including an empty one, gives 先生. A card number shorter than four
    // characters is used whole as its own tail.
    QList<std::pair<QString, QString>> replacements = {
        {QStringLiteral("[会员姓名]"), values.memberName},
        {QStringLiteral("[会员姓氏]"), values.memberName.left(1)},
        {QStringLiteral("[会员称谓]"), values.memberSex == u"女" ? QStringLiteral("女士") : QStringLiteral("先生")},
        {QStringLiteral("[会员卡号]"), values.cardNumber},
        {QStringLiteral("[卡号尾号]"), values.cardNumber.right(4)},
        {QStringLiteral("[业务时间]"), values.businessTime},
        {QStringLiteral("[充值余额]"), amountText(values.cardBalance)},
        {QStringLiteral("[公司简称]"), values.companyShortName},
    };
    if (spend) {
        replacements += {
            {QStringLiteral("[消费金额]"), amountText(values.spendAmount)},
            {QStringLiteral("[本次积分]"), plainNumber(values.points)},
            {QStringLiteral("[累计积分]"), plainNumber(values.totalPoints)},
            {QStringLiteral("[剩余积分]"), plainNumber(values.remainingPoints)},
        };
    } else {
        replacements += {{QStringLiteral("[充值金额]"), amountText(values.topUpAmount)}};
    }
    // One pass over the template, so that a value holding a placeholder's text is never filled again.
    QString filled;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : replacements) {
            // Each placeholder ends at its own bracket, so none is a prefix of another and the
            // order of the list does not affect the result.
            if (QStringView(text).mid(i).startsWith(placeholder)) {
                filled += value;
                i += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            filled += text[i++];
    }
    return filled;
}

int CountSMSCharacters(const QString& text)
{
    const QByteArray bytes = foundation::toGbk(text);
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Skips the second byte of the pair, so "A中" (41 D6 D0) counts as 2.
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            ++i;
        ++count;
    }
    return count;
}

QString SMSLengthReport(const QString& text)
{
    if (text.isEmpty())
        return {};
    const int n = CountSMSCharacters(text);
    QString report = QStringLiteral("检查结果：当前短信内容一共包含") + QString::number(n) + QStringLiteral("个字");
    if (n <= kMaxCharacters) {
        // Adding the part size less one rounds the division up: 65 characters make (65 + 63) / 64
        // = 2 parts for mobile, but (65 + 69) / 70 = 1 for the others.
        report += QStringLiteral("。移动手机按") + QString::number((n + kMobilePart - 1) / kMobilePart) +
                  QStringLiteral("条发送") + QStringLiteral("；电信和联通手机按") +
                  QString::number((n + kOtherPart - 1) / kOtherPart) + QStringLiteral("条发送。");
    } else {
        report += QStringLiteral("\r\r") + QStringLiteral("，超出规定长度") + QString::number(n - kMaxCharacters) +
                  QStringLiteral("个字，需要精简。");
    }
    report += QStringLiteral("\r\r") +
              QStringLiteral("计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。") +
              QStringLiteral("\r\r") +
              QStringLiteral("          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。");
    return report;
}

} // namespace members_counter
