#pragma once
// What the sales documents need of the members subsystem before it is built: the member card a sale
// or a return is paid or identified with (look-up, validity, password) and the spend notice sent to
// a member after a sale. The card check only reads `HY_CARD`; the notice goes through a gateway the
// members subsystem registers, and without one nothing is sent and nothing is said.

#include <QDate>
#include <QString>

#include <optional>

namespace foundation {
class DataSet;
class Database;
} // namespace foundation

namespace purchasing_sales {

/// The state of a card that may be used.
inline const QString kCardInUse = QStringLiteral("在用");

/// One row of `HY_CARD` as a sale reads it.
struct MemberCard
{
    QString number;   ///< `CARD`
    QString state;    ///< `STATE`
    QDate validUntil; ///< `YXQZ`; invalid when the card has no end date
    QString password; ///< `MM` as stored: empty, a hash, or a legacy plain value
};

/// The card of a sale: the card with the entered number when there is one, otherwise the customer's
/// first card in use. Nullopt when none is found. Throws DbError.
std::optional<MemberCard> FindSaleCard(foundation::Database& db, const QString& cardNumber,
                                       const QString& customerCode);

/// The first card number of a member (the print variable "HYKH"); empty when it has none. Throws
/// DbError.
QString FirstCardOfMember(foundation::Database& db, const QString& memberCode);

/// Whether `typed` opens the card: its stored hash verified, or a legacy plain value compared as it
/// stands. Nothing is written back; the members subsystem replaces plain values.
bool VerifyCardPassword(const MemberCard& card, const QString& typed);

/// The refusal of a card on `workingDate` (expired, or not in use); empty when it may be used. A card
/// is valid through the whole of its `YXQZ` day.
QString CardRefusal(const MemberCard& card, const QDate& workingDate);

/// The card check before a sale or return is approved: the entered card, else the customer's card in
/// use; none found passes, except that a stored-value payment (`storedValue`) of a member who has
/// cards but none in use is refused ("该会员没有在用的会员卡！"). Of several cards in use the card
/// dialog (`InputMemberCard`) chooses one of them. An expired card or one not in use is refused with
/// its message; a card with a password asks for it ("密码验证") and refuses a cancelled or wrong one.
/// True when the approval may go on; `checkedCard` then receives the card checked (empty: none).
/// Messages go through the prompter; database errors are shown and refuse.
bool CheckSaleCard(const QString& cardNumber, const QString& customerCode, const QDate& workingDate,
                   bool storedValue = false, QString* checkedCard = nullptr);

/// The spend notice of a member's approved sale (`SendSpendSMS`). The members subsystem registers the
/// gateway that fills the template and sends it; the caller goes on whatever happens to the message.
class SpendNotifier
{
public:
    virtual ~SpendNotifier() = default;
    /// `partner` holds the member's row (row 0), `cardNumber` the card entered for the sale or empty.
    virtual void SendSpendSMS(const foundation::DataSet& partner, const QString& cardNumber, double amount,
                              double points) = 0;
};

/// The notifier registered as a service of the window registry; without one a silent one that sends
/// nothing.
SpendNotifier& spendNotifier();

} // namespace purchasing_sales
