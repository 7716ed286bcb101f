#pragma once
// The settlement document pattern: receipts, payments and the other documents that move money or
// settle open items, on the document pattern without product lines. Such a document has a partner of
// any kind with its four balances, a handler, one settlement line whose amount follows one master
// amount, the settlement methods of kinds 0 and 1, the default summary at every save and no stock.

#include "documents/document_model.h"

namespace settlement {

/// The pattern's defaults of a settlement document kind: partner, settlement line following
/// `settledField`, no warehouse, no term, no default partner; the kind fills in code, caption, picker,
/// the label of the settled amount and whether it has lines.
documents::DocumentKind settlementKind(const QString& code, const QString& caption, const QString& partnerPicker,
                                       const QString& settledField, const QString& settledLabel);

/// The model of a settlement document window; a kind derives from it and adds its lines, amounts,
/// checks and posting.
class SettlementDocumentModel : public documents::DocumentModel
{
    Q_OBJECT
public:
    explicit SettlementDocumentModel(documents::DocumentKind kind, QObject* parent = nullptr);

    /// The pattern's creation; the settlement methods are those of kinds 0 and 1 only.
    void FormCreate() override;
    /// The partner step: by code, or typed also by initials, among every partner kind; the partner's
    /// contact (else the operator) becomes the handler, the balances are read and `afterPartnerStep`
    /// runs. A typed text that finds no one clears the partner after "无符合条件的往来单位！"; a
    /// code from the picker that finds no one changes nothing.
    void PartnerStep(const QString& text, bool typed) override;

protected:
    /// The extra text of the default summary at a save: "[extra]" after the kind's name; none when
    /// empty.
    virtual QString summaryExtra() const { return {}; }
    /// The default summary of the kind, set by the save of an unapproved document; the kind's
    /// `CheckMX` calls it once its lines passed.
    void setSummary();
    /// As stored now: a voucher number refuses the un-approval.
    void recheckUnapprovalGuards() override;
    /// The settlement line's amount follows the settled field also while the recalculation switch is
    /// off; a kind's override calls this first.
    void afterMasterChange(const QString& field) override;
    /// Sets a master amount where it differs (nothing written for an equal value).
    void setAmount(const QString& field, const QVariant& value);
};

} // namespace settlement
