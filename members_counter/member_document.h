#pragma once
// What the member documents (the top-up and the points redemption) share over the settlement
// document pattern: a member as the partner, chosen by code or by initials and taking only its code
// and name, and no lines to walk at approval.

#include "settlement/settlement_document.h"

namespace members_counter {

/// The pattern's defaults of a member document kind: the member picker ("KH") and "往来单位" in the
/// no-match message; `settlementLine` gives it the `_JS` line of a settlement method.
documents::DocumentKind memberDocumentKind(const QString& code, const QString& caption, const QString& settledField,
                                           const QString& settledLabel, bool settlementLine);

class MemberDocumentModel : public settlement::SettlementDocumentModel
{
    Q_OBJECT
public:
    explicit MemberDocumentModel(documents::DocumentKind kind, bool matchInitialsAlways, QObject* parent = nullptr);

    /// The member step: the partner with the code or, for a typed text (for a redemption any text),
    /// also the partners whose initials contain it; of several the clerk picks one. Only `DWBM` and
    /// `DWMC` change; the member's row is read again. A text that finds no one clears the member after
    /// "无符合条件的往来单位！"; a code from the picker that finds no one changes nothing.
    void PartnerStep(const QString& text, bool typed) override;
    /// The member row as last read (`SQL_BM_WLDW`).
    const foundation::DataSet& member() { return partner(); }

protected:
    void postLine(int, posting::StockDirection) override {}

private:
    bool m_matchInitialsAlways;
};

} // namespace members_counter
