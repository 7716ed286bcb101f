#pragma once
// The texts of the SMS gateway that need no network: the encoding of values put into a gateway
// address, the reading of the gateway's replies, the notice templates and the length check of the
// bulk messages.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace members_counter {

/// The top-up notice offered when none is stored (`Content1`).
QString defaultTopUpTemplate();
/// The consumption notice offered when none is stored (`Content2`).
QString defaultSpendTemplate();
/// The thirteen placeholders the settings window offers, in its order.
QStringList noticePlaceholders();

/// A value as it goes into a gateway address: its GBK bytes, letters, digits and ! $ ' ( ) * - . @ _
/// kept, a blank as "+", every other byte as "%" and two lower-case hexadecimal digits.
QByteArray EncodeGatewayValue(const QString& value);

/// GBK bytes as text (the gateways answer in the Chinese code page); a byte sequence GBK does not
/// know becomes U+FFFD.
QString fromGbk(const QByteArray& bytes);

/// The fields of a reply: they end at `separator` and also at blanks and control characters, a
/// field in double quotes is taken whole without its quotes, and empty fields are dropped.
QStringList SplitGatewayReply(const QString& reply, QChar separator);

/// What a notice puts into its template.
struct NoticeValues
{
    QString memberName;       ///< `MC`
    QString memberSex;        ///< `XB`
    QString cardNumber;       ///< the card, or the member code when there is none
    QString businessTime;     ///< yyyy-MM-dd hh:mm:ss
    double cardBalance = 0;   ///< `CARD_YE`
    QString companyShortName; ///< `DWJC`
    // The top-up notice's own value.
    double topUpAmount = 0; ///< `HJ`
    // The consumption notice's own values.
    double spendAmount = 0;     ///< `ZJE`
    double points = 0;          ///< `BCJF`
    double totalPoints = 0;     ///< `LJJF`
    double remainingPoints = 0; ///< `SYJF`
};

enum class NoticeKind { TopUp, Spend };

/// The template with every occurrence of each placeholder of the notice replaced; a placeholder the
/// notice does not fill stays as it is. Amounts show two decimals, points as plain numbers.
QString FillNoticeTemplate(const QString& text, NoticeKind kind, const NoticeValues& values);

/// The characters of a message as the carriers count them: a GBK byte of 0x80 or above starts a
/// two-byte character, every other byte is one.
int CountSMSCharacters(const QString& text);

/// The length check's report of a message (`CheckSMSLength`); empty for an empty text.
QString SMSLengthReport(const QString& text);

} // namespace members_counter
