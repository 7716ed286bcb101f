#pragma once
// The rules of the card number dialog "会员卡号输入": a card number read or typed is checked (known,
// valid on the working date, in use), its member is shown with the stored value and points, and the
// card's password is changed or cleared. Card passwords are stored as hashes; a plain value left by
// an older database is replaced by its hash as soon as the dialog takes the card.

#include "foundation/db/data_set.h"
#include "foundation/pickers/pickers.h"
#include "purchasing_sales/member_service.h"

#include <QString>

#include <optional>

namespace members_counter {

/// What reads and writes a card on the configured card reader. The card-reader front registers it in
/// the window registry; without one "读卡[&R]" and "写卡[&W]" are disabled.
class MemberCardReader
{
public:
    virtual ~MemberCardReader() = default;
    /// The text read: a card number, or, for readers that read member codes, a member code; empty
    /// when nothing was read (the reader has said why).
    virtual QString ReadMemberCard() = 0;
    /// The reader gives member codes rather than card numbers.
    virtual bool readsMemberCodes() const { return false; }
    /// Writes the card number (and, for readers that keep it, the member code) to the card; true on
    /// success, otherwise the reader has said why.
    virtual bool WriteMemberCard(const QString& cardNumber, const QString& memberCode) = 0;
};

/// The reader registered in the window registry; null when none is.
MemberCardReader* memberCardReader();

/// A magnetic-track image, ";" + number + "?", gives the bare number; other text stays as it is.
QString cardNumberFromTrack(const QString& text);

/// The model of `TFormInputCard`.
class MemberCardEntry
{
public:
    /// The six amounts of the member's account the dialog shows, in order.
    static const QStringList& amountFields();

    /// Without the other right `HY_SG` cards come from the reader only.
    bool mayType() const;
    bool mayRead() const { return memberCardReader() != nullptr; }

    /// "读卡[&R]": a card number is checked (`checkCard`); a member code read shows that member and
    /// takes its first card in use. False when nothing was taken.
    bool readCard();
    /// Typing in the card box: the member shown and the result are cleared.
    void cardTyped();
    /// The card box left after a change. An unknown card ("该会员卡号不存在！"), an expired one or
    /// one not in use is refused with its message, and the box is to be cleared (false). Otherwise
    /// the card's password is remembered (a plain stored value is replaced by its hash first) and
    /// its member shown. False too after a database failure's warning.
    bool checkCard(const QString& text);
    /// Shows the member of a code: "该会员卡号对应的会员不存在！" when it has no row. False then, or
    /// after a database failure's warning.
    bool showMember(const QString& code);

    /// The card number taken (after the track image is stripped).
    const QString& cardNumber() const { return m_card; }
    const QString& memberCode() const { return m_memberCode; }
    QString memberName() const;
    /// An amount of the member shown with 2 decimals, blank for 0 or no member.
    QString amountText(const QString& field) const;
    /// The dialog's result on OK: the member and card, when a member is set.
    std::optional<foundation::MemberCardChoice> result() const;

    /// "修改密码[&X]": the old password must open the card, the new one and its verification agree;
    /// then the new password is stored as a hash ("修改密码成功！") and becomes the remembered one.
    bool changePassword(const QString& oldPassword, const QString& newPassword, const QString& verification);
    /// "清空密码[&Q]" (right `HY_FK`): the card keeps no password ("清空密码成功！").
    bool clearPassword();

private:
    /// Stores `stored` as the card's `MM`. Throws DbError.
    void storePassword(const QString& stored);

    QString m_card;
    QString m_memberCode;
    QString m_password; ///< `MM` of the card as stored
    foundation::DataSet m_member;
};

} // namespace members_counter
