#pragma once
// The top-up document (充值单, `CZD`): money a member pays into stored value, with the bonus of the
// chosen top-up type. Its one settlement line holds the money received (`JSJE` = `JE`, the bonus is
// not money); approval credits the member's stored value and advance balance with amount and bonus
// (`HJ`) and then sends the top-up notice; un-approval takes the credit back, whatever the member has
// spent meanwhile. The level is not re-graded.

#include "members_counter/member_document.h"

namespace members_counter {

class TopUpModel : public MemberDocumentModel
{
    Q_OBJECT
public:
    explicit TopUpModel(QObject* parent = nullptr);

    /// The pattern's creation, then the enabled top-up types (`BM_CZLX`); the first is the default of
    /// a new document.
    void FormCreate() override;
    foundation::DataSet& topUpTypes() { return m_types; }

    /// Choosing a top-up type on an unapproved document: its name, amount `CZJE` and bonus `ZSJE`.
    void setTopUpType(const QString& code);
    /// The amount is typed only while the type gives no bonus.
    bool amountEditable() const;
    /// The amount `JE` (numeric check "充值金额", only while `amountEditable`); the bonus is set only
    /// through the type.
    bool setMasterText(const QString& field, const QString& text) override;
    /// The pattern's settlement line, with the method's type `LX`.
    void setSettlementMethod(const QString& code) override;
    /// `RQ` from the date box, `HJ` := `JE` + `ZS`, then the member, the amount, the settlement method
    /// and the handler, each refused with its message; the default summary "充值[member]".
    bool CheckZB() override;
    /// The approval frame, then the top-up notice.
    void approve() override;
    /// Refused while the document is booked ("该单已记帐，取消审核前，请先反记帐！"); nothing else
    /// refuses it.
    void unapprove() override;

protected:
    void newDocumentDefaults() override;
    void recheckUnapprovalGuards() override;
    /// `CARD_CZ`, `CARD_YE` and `YUSYE` of the member's row as stored, up (or down) by `HJ` as stored.
    void postDocument(posting::StockDirection direction) override;

private:
    void applyType(int row);

    foundation::DataSet m_types;
};

} // namespace members_counter
