#pragma once
// `TFormJS_FSD` (待摊费用发生单): the deferred expense lines with their amounts to amortise, amortised and
// open, the settlement method and "摊销历程(&C)" for the line the grid stands on. `TFormJS_TXD`
// (待摊费用摊销单): the amortisation account, and the open deferred lines listed when the document is
// started, on which the clerk types the amounts amortised now.

#include "documents/windows/document_window.h"
#include "settlement/windows/settlement_document_window.h"

#include <QComboBox>

namespace settlement {

class AmortisationModel;
class DeferredExpenseModel;

class TFormJS_FSD : public SettlementDocumentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_FSD(QWidget* parent = nullptr);

    DeferredExpenseModel& deferred() const { return *m_deferred; }

    /// 结算金额 (`ZJE`), read-only.
    QLineEdit* DBEdit_ZJE = nullptr;
    QPushButton* btTXLC = nullptr;

    /// "摊销历程(&C)": the approved amortisations of the current line, when the document is approved.
    void btTXLCClick();
    /// The button of the account cell: the account list to choose from.
    void chooseAccount();

protected:
    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    /// The deferred document has the amortisation history instead.
    bool showsSettlementHistory() const override { return false; }
    std::optional<QString> printValue(const QString& variable, int row) override;

private:
    DeferredExpenseModel* m_deferred;
};

class TFormJS_TXD : public documents::DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_TXD(QWidget* parent = nullptr);

    AmortisationModel& amortisation() const { return *m_amortisation; }

    /// 摊销帐户 and its full name.
    QComboBox* DBLookupComboboxEh_KM = nullptr;
    QLineEdit* DBEdit_KMQC = nullptr;

    /// `SQL_ZBKMBMChange`: the account chosen in the drop-down.
    void DBLookupComboboxEh_KMChange();

protected:
    void afterFormCreate() override;
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 141 goes to the amortisation account.
    bool runOwnHotKey(int code) override;
    /// 361 goes to the amount amortised now.
    bool runFocusKey(int code) override;
    std::optional<QString> printValue(const QString& variable, int row) override;

private:
    AmortisationModel* m_amortisation;
};

} // namespace settlement
