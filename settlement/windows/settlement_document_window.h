#pragma once
// The window of the settlement documents over the shared document window: the partner's four
// balances "预收余额", "预付余额", "应收余额", "应付余额" in the master panel, and a settlement panel that
// each kind lays out from its own boxes and the shared ones (the write-down, the settled amount, the
// settlement method and its name) before the approval buttons.

#include "documents/windows/document_window.h"

class QLabel;

namespace settlement {

class SettlementDocumentModel;

class SettlementDocumentWindow : public documents::DocumentWindow
{
    Q_OBJECT
public:
    QLabel* stYUSYE = nullptr;

protected:
    /// Takes ownership of the model. The kind's constructor places its settlement panel's entries
    /// (`addSettlementField`) and then calls `initialise()`.
    SettlementDocumentWindow(SettlementDocumentModel* model, const documents::DocumentWindowLayout& layout,
                             QWidget* parent);

    /// The settlement method box and its name, as one entry of the settlement panel.
    documents::MasterField settlementMethodField();
    /// Shows the four balances; a kind's override calls it.
    void afterShowMaster() override;
    /// Locks or unlocks the write-down box: typed only where the model says it is.
    void lockWriteDown(bool editable);

private:
    void showAdvanceReceived();
};

} // namespace settlement
