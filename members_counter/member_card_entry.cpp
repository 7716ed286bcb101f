/*
 * Turns the text of a card reader or of the card box into a checked card and its member, and
 * changes the password stored for that card. checkCard resets the state, strips the track marks,
 * tests the card and remembers its password; showMember then loads the member row from which the
 * name and the amounts are read. A reader that gives member codes starts at showMember and joins
 * the same path with one of the member's cards. The password methods work on the card number and
 * password remembered there, so a card has to be taken before they can do anything.
 */
#include "members_counter/member_card_entry.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/data_module.h"
#include "foundation/session/window_registry.h"

namespace members_counter {
namespace {

const QString kNotice = QStringLiteral("提示：");

void warn(const QString& text)
{
    foundation::prompter().message(kNotice, text, foundation::MessageIcon::Warning);
}

} // namespace

MemberCardReader* memberCardReader()
{
    return foundation::windowRegistry().service<MemberCardReader>();
}

QString cardNumberFromTrack(const QString& text)
{
    // ";12345?" has 7 characters, so 5 are taken from position 1 and "12345" remains. ";?" gives
    // an empty number, which checkCard turns down without a message, and ";123" lacks the end mark
    // and is returned whole.
    if (text.size() >= 2 && text.startsWith(u';') && text.endsWith(u'?'))
        return text.mid(1, text.size() - 2);
    return text;
}

const QStringList& MemberCardEntry::amountFields()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList fields{QStringLiteral("CARD_CZ"), QStringLiteral("CARD_XF"), QStringLiteral("CARD_YE"),
                                    QStringLiteral("LJJF"),    QStringLiteral("DXJF"),    QStringLiteral("SYJF")};
    return fields;
}

bool MemberCardEntry::mayType() const
{
    return !foundation::LacksOtherRight(nullptr, QStringLiteral("HY_SG"));
}

bool MemberCardEntry::readCard()
{
    MemberCardReader* reader = memberCardReader();
    if (!reader)
        return false;
    const QString read = reader->ReadMemberCard();
    if (read.isEmpty())
        return false;
    if (!reader->readsMemberCodes())
        return checkCard(read);
    // An unknown member code stops here with its own message, before its cards are searched.
    if (!showMember(read))
        return false;
    // Of several cards in use the first in text order is taken: with "A2" and "A1" it is "A1". An
    // empty answer ends the read with no further message.
    const auto firstCard = foundation::reportFailure(kNotice, [&] {
        foundation::Database& db = foundation::dm().accountSet();
        return db
            .scalar(QStringLiteral("select CARD from HY_CARD where KHBM=:bm and STATE=:state order by CARD") +
                        db.dialect().textOrder() + db.dialect().limit(1),
                    {{"bm", read}, {"state", purchasing_sales::kCardInUse}})
            .toString();
    });
    if (!firstCard || firstCard->isEmpty())
        return false;
    // This clears what showMember has just set and loads the member again through the card, so a
    // refused card leaves no member shown.
    return checkCard(*firstCard);
}

void MemberCardEntry::cardTyped()
{
    // The four values describe one card and are cleared together; a password left behind would be
    // compared for a different card.
    m_card.clear();
    m_memberCode.clear();
    m_password.clear();
    m_member.clear();
}

bool MemberCardEntry::checkCard(const QString& text)
{
    // Clearing comes before the tests, so a card that is refused leaves nothing of the previous
    // one.
    cardTyped();
    const QString number = cardNumberFromTrack(text);
    if (number.isEmpty())
        return false;
    // The result has three states: no outer value after a database failure, an inner nullopt after
    // a refusal already shown, otherwise the member code of the card.
    const auto checked = foundation::reportFailure(kNotice, [&]() -> std::optional<QString> {
        foundation::Database& db = foundation::dm().accountSet();
        const std::optional<purchasing_sales::MemberCard> card = purchasing_sales::FindSaleCard(db, number, {});
        if (!card) {
            warn(QStringLiteral("该会员卡号不存在！"));
            return std::nullopt;
        }
        const QString refusal = purchasing_sales::CardRefusal(*card, foundation::dm().context().workingDateOrToday());
        if (!refusal.isEmpty()) {
            warn(refusal);
            return std::nullopt;
        }
        m_password = card->password;
        if (!m_password.isEmpty() && !foundation::isPasswordHash(m_password)) {
            // A plain value from an older database is kept only as its hash from now on.
            const QString hashed = foundation::hashPassword(m_password);
            // The condition on the old plain value keeps this update from overwriting a password
            // that was changed after the card was read.
            db.exec(QStringLiteral("update HY_CARD set MM=:hashed where CARD=:card and MM=:plain"),
                    {{"hashed", hashed}, {"card", card->number}, {"plain", m_password}});
            m_password = hashed;
        }
        return db.scalar(QStringLiteral("select KHBM from HY_CARD where CARD=:card"), {{"card", card->number}})
            .toString();
    });
    if (!checked || !checked->has_value()) {
        // The password may already have been set when a later statement failed, so it is dropped
        // here.
        m_password.clear();
        return false;
    }
    m_card = number;
    return showMember(**checked);
}

bool MemberCardEntry::showMember(const QString& code)
{
    // The code is emptied first and set again only once the row is found, so result() gives
    // nothing after a failure.
    m_memberCode.clear();
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        m_member.open(foundation::dm().accountSet(), QStringLiteral("select * from BM_WLDW where BM=:bm"),
                      {{"bm", code}});
    });
    if (!outcome)
        return false;
    if (m_member.rowCount() == 0) {
        warn(QStringLiteral("该会员卡号对应的会员不存在！"));
        return false;
    }
    m_memberCode = code;
    return true;
}

QString MemberCardEntry::memberName() const
{
    return m_member.rowCount() > 0 ? m_member.value(0, QStringLiteral("MC")).toString() : QString();
}

QString MemberCardEntry::amountText(const QString& field) const
{
    // 12.5 gives "12.50" and a null or zero field gives a blank. The test precedes the rounding,
    // so 0.004 still shows as "0.00".
    const double amount = m_member.rowCount() > 0 ? m_member.value(0, field).toDouble() : 0.0;
    return amount == 0 ? QString() : QString::number(amount, 'f', 2);
}

std::optional<foundation::MemberCardChoice> MemberCardEntry::result() const
{
    if (m_memberCode.isEmpty())
        return std::nullopt;
    return foundation::MemberCardChoice{m_memberCode, m_card};
}

void MemberCardEntry::storePassword(const QString& stored)
{
    // Both callers make sure that m_card is filled. If the update throws, the next line is not
    // reached and the remembered password stays as it was.
    foundation::dm().accountSet().exec(QStringLiteral("update HY_CARD set MM=:mm where CARD=:card"),
                                       {{"mm", stored}, {"card", m_card}});
    m_password = stored;
}

bool MemberCardEntry::changePassword(const QString& oldPassword, const QString& newPassword,
                                     const QString& verification)
{
    if (m_card.isEmpty()) {
        warn(QStringLiteral("[会员卡号]还没有填写！"));
        return false;
    }
    // The old password is tested against the value remembered by checkCard or by the last change,
    // without reading the card again.
    if (!purchasing_sales::VerifyCardPassword({m_card, {}, {}, m_password}, oldPassword)) {
        warn(QStringLiteral("[原密码]错，请重新填写！"));
        return false;
    }
    if (newPassword != verification) {
        warn(QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"));
        return false;
    }
    // An empty new password leaves the card without one, as an empty `MM` means.
    const QString stored = newPassword.isEmpty() ? QString() : foundation::hashPassword(newPassword);
    if (!foundation::reportFailure(kNotice, [&] { storePassword(stored); }))
        return false;
    foundation::prompter().message(kNotice, QStringLiteral("修改密码成功！"));
    return true;
}

bool MemberCardEntry::clearPassword()
{
    // The right takes the place of the old password, which is not asked for here.
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_FK")))
        return false;
    if (m_card.isEmpty()) {
        warn(QStringLiteral("[会员卡号]还没有填写！"));
        return false;
    }
    if (!foundation::reportFailure(kNotice, [&] { storePassword(QString()); }))
        return false;
    foundation::prompter().message(kNotice, QStringLiteral("清空密码成功！"));
    return true;
}

} // namespace members_counter
