#pragma once
// The modal window of the member documents (top-up, points redemption) over the settlement document
// window: no lines, the tool bar of save, new, delete, print, exit and hot keys, and the member box
// typed into only with the right `HY_SG`.

#include "settlement/windows/settlement_document_window.h"

class QEventLoop;

namespace members_counter {

class MemberDocumentModel;

class MemberDocumentWindow : public settlement::SettlementDocumentWindow
{
    Q_OBJECT
public:
    /// Shows the window centred on its owner's window and returns once it has been closed.
    void exec();

protected:
    /// Takes ownership of the model; `printAmountField` is the master field printed as the amount (none
    /// when empty). The kind's constructor places its settlement panel's entries and then calls
    /// `initialise()`.
    MemberDocumentWindow(MemberDocumentModel* model, const QString& printAmountField, QWidget* owner);

    /// A new document of `member`, the code applied as if chosen from the picker.
    void startForMember(const QString& member);
    void afterFormCreate() override;
    bool showsSettlementHistory() const override { return false; }
    /// Hidden, by closing or otherwise, the window ends its modal showing.
    void hideEvent(QHideEvent* event) override;

private:
    QEventLoop* m_loop = nullptr; ///< the loop of the modal showing, while it runs
};

} // namespace members_counter
