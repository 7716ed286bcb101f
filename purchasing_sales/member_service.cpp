/*
 * Reads member cards from HY_CARD and decides whether a sale may go on with one. CheckSaleCard
 * runs the whole sequence: it settles on a card number, loads the row through FindSaleCard, tests
 * date and state with CardRefusal, and asks for the password last. The first step that refuses
 * ends the check, so the order decides which message the clerk sees. The spend notice is separate:
 * spendNotifier hands out the registered gateway or a silent one.
 */
#include "purchasing_sales/member_service.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"

#include <QSqlQuery>

using foundation::prompter;

namespace purchasing_sales {

namespace {

const QString kNotice = QStringLiteral("提示：");

// Stands in when no gateway is registered, so callers of spendNotifier need no null test.
class SilentNotifier : public SpendNotifier
{
public:
    void SendSpendSMS(const foundation::DataSet&, const QString&, double, double) override {}
};

SilentNotifier g_silent;

} // namespace

std::optional<MemberCard> FindSaleCard(foundation::Database& db, const QString& cardNumber, const QString& customerCode)
{
    const foundation::Dialect& d = db.dialect();
    // With a number the state is not filtered, so a card out of use still comes back and
    // CardRefusal can name its state. Without one only cards in use count, and the first in text
    // order is taken.
    QSqlQuery q = cardNumber.isEmpty()
                      ? db.exec(QStringLiteral("select CARD,STATE,YXQZ,MM from HY_CARD where KHBM=:bm and STATE=:state "
                                               "order by CARD") +
                                    d.textOrder() + d.limit(1),
                                {{"bm", customerCode}, {"state", kCardInUse}})
                      : db.exec(QStringLiteral("select CARD,STATE,YXQZ,MM from HY_CARD where CARD=:card"),
                                {{"card", cardNumber}});
    if (!q.next())
        return std::nullopt;
    MemberCard card;
    card.number = q.value(0).toString();
    // Trimmed because the state is compared exactly with kCardInUse; stray blanks would make a
    // usable card look refused.
    card.state = q.value(1).toString().trimmed();
    card.validUntil = q.value(2).isNull() ? QDate() : foundation::toDateTime(q.value(2)).date();
    card.password = q.value(3).toString();
    return card;
}

QString FirstCardOfMember(foundation::Database& db, const QString& memberCode)
{
    const foundation::Dialect& d = db.dialect();
    return db
        .scalar(QStringLiteral("select CARD from HY_CARD where KHBM=:bm order by CARD") + d.textOrder() + d.limit(1),
                {{"bm", memberCode}})
        .toString();
}

bool VerifyCardPassword(const MemberCard& card, const QString& typed)
{
    return foundation::checkPassword(card.password, typed).accepted;
}

QString CardRefusal(const MemberCard& card, const QDate& workingDate)
{
    // The date is tested before the state, so a card both expired and out of use is reported as
    // expired. A card valid until the 31st passes on the 31st and is refused on the 1st.
    if (card.validUntil.isValid() && card.validUntil < workingDate)
        return QStringLiteral("该会员卡号已过期！\n\n有效期至：") +
               card.validUntil.toString(QStringLiteral("yyyy-MM-dd"));
    if (card.state != kCardInUse)
        return QStringLiteral("该会员卡号已") + card.state + QStringLiteral("！");
    return QString();
}

bool CheckSaleCard(const QString& cardNumber, const QString& customerCode, const QDate& workingDate, bool storedValue,
                   QString* checkedCard)
{
    // Cleared first, so that a refusal, or a pass without a card, leaves it empty.
    if (checkedCard)
        checkedCard->clear();
    std::optional<MemberCard> card;
    try {
        foundation::Database& db = foundation::dm().accountSet();
        QString number = cardNumber;
        if (number.isEmpty()) {
            QStringList inUse;
            bool hasCards = false;
            QSqlQuery q = db.exec(QStringLiteral("select CARD,STATE from HY_CARD where KHBM=:bm order by CARD") +
                                      db.dialect().textOrder(),
                                  {{"bm", customerCode}});
            while (q.next()) {
                // Set for a card in whatever state, which tells a member without cards from one
                // whose cards are all out of use.
                hasCards = true;
                if (q.value(1).toString().trimmed() == kCardInUse)
                    inUse << q.value(0).toString();
            }
            if (inUse.isEmpty()) {
                // Paying from the card needs a card that may be used, not merely none to check.
                if (storedValue && hasCards) {
                    prompter().message(kNotice, QStringLiteral("该会员没有在用的会员卡！"),
                                       foundation::MessageIcon::Warning);
                    return false;
                }
                return true;
            }
            // A single card in use is taken without asking; the picker opens only from two
            // upwards.
            number = inUse.first();
            if (inUse.size() > 1) {
                const std::optional<foundation::MemberCardChoice> chosen = foundation::pickers().InputMemberCard();
                if (!chosen)
                    return false;
                // The picker is not told which customer is meant, so its answer must be one of the
                // cards just read.
                if (!inUse.contains(chosen->cardNumber)) {
                    prompter().message(kNotice, QStringLiteral("该会员卡号不是当前会员的在用卡！"),
                                       foundation::MessageIcon::Warning);
                    return false;
                }
                number = chosen->cardNumber;
            }
        }
        // The list above holds only numbers, so the row is read again for its end date and
        // password.
        card = FindSaleCard(db, number, customerCode);
    } catch (const foundation::DbError& e) {
        prompter().message(kNotice, e.message(), foundation::MessageIcon::Warning);
        return false;
    }
    if (!card)
        return true;
    const QString refusal = CardRefusal(*card, workingDate);
    if (!refusal.isEmpty()) {
        prompter().message(kNotice, refusal, foundation::MessageIcon::Warning);
        return false;
    }
    if (!card->password.isEmpty()) {
        const std::optional<QString> typed =
            prompter().input(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), QString(), true);
        // Cancelling refuses without a message; an empty answer is not a cancel and still goes
        // through the password check.
        if (!typed)
            return false;
        if (!VerifyCardPassword(*card, *typed)) {
            prompter().message(QStringLiteral("提示"), QStringLiteral("密码错!"), foundation::MessageIcon::Warning);
            return false;
        }
    }
    if (checkedCard)
        *checkedCard = card->number;
    return true;
}

SpendNotifier& spendNotifier()
{
    SpendNotifier* installed = foundation::windowRegistry().service<SpendNotifier>();
    return installed ? *installed : static_cast<SpendNotifier&>(g_silent);
}

} // namespace purchasing_sales
