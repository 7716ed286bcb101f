#pragma once
// The points redemption (兑现积分单, `DFD`): points a member exchanges for goods or services. Approval
// adds them to the member's redeemed points `DXJF` and takes them from the remaining points `SYJF`;
// un-approval gives them back. No settlement line, no voucher, no notice, no re-grading. The
// redemption history lists a member's approved redemptions.

#include "members_counter/member_document.h"

namespace members_counter {

class RedemptionModel : public MemberDocumentModel
{
    Q_OBJECT
public:
    explicit RedemptionModel(QObject* parent = nullptr);

    /// The points `DXJF`: the numeric check "兑现积分", then refused with "[兑现积分]不能大于[剩余积分]！"
    /// above the member's remaining points as last read.
    bool setMasterText(const QString& field, const QString& text) override;
    /// `RQ` from the date box, then the member and the handler, each refused with its message; the
    /// approver and the default summary "兑现积分[member]". Points of 0 pass.
    bool CheckZB() override;
    /// The member's remaining points `SYJF` as last read, for the "剩余积分：" box.
    double remainingPoints();
    /// Every distinct non-empty `DXNR` already stored, for the "兑现内容：" list. A database error is
    /// shown; none then.
    QStringList storedContents();

protected:
    void newDocumentDefaults() override;
    /// No voucher is kept for a redemption.
    void recheckUnapprovalGuards() override {}
    /// The member's row as stored: approval refuses points beyond its remaining points, since another
    /// redemption may have used them since this one was typed.
    void postDocument(posting::StockDirection direction) override;
};

/// The approved redemptions of `member` ordered by date and number: `RQ`, `ID`, `DXJF`, `DXNR`,
/// `JBRMC`, `BZ`. A database error is shown (caption "提示："); false then.
bool LoadRedemptionHistory(foundation::Database& db, const QString& member, foundation::DataSet& history);

} // namespace members_counter
