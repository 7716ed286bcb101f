#pragma once
// `TFormJS_SRD` (收入单) and `TFormJS_ZCD` (支出单): the settlement document window with lines of income
// or expense account titles, the optional partner with its balances, and in the settlement panel the
// total due, the amount received or paid at once and the settlement method.

#include "settlement/income_expense.h"
#include "settlement/windows/settlement_document_window.h"

namespace settlement {

class IncomeExpenseWindow : public SettlementDocumentWindow
{
    Q_OBJECT
public:
    IncomeExpenseModel& income() const { return *m_income; }

    /// The total due "应收金额" or "应付金额" (`ZJE`), read-only.
    QLineEdit* DBEdit_ZJE = nullptr;

    /// The button of the account cell: the account list to choose from.
    void chooseAccount();

protected:
    IncomeExpenseWindow(IncomeSide side, QWidget* parent);

    void afterShowMaster() override;
    /// 361 goes to the account column.
    bool runFocusKey(int code) override;
    /// The print title is the kind's own ("其它收入单", "费用支出单").
    std::optional<QString> printValue(const QString& variable, int row) override;

private:
    IncomeExpenseModel* m_income;
};

class TFormJS_SRD : public IncomeExpenseWindow
{
    Q_OBJECT
public:
    explicit TFormJS_SRD(QWidget* parent = nullptr);

    QLineEdit* DBEdit_XS = nullptr;
};

class TFormJS_ZCD : public IncomeExpenseWindow
{
    Q_OBJECT
public:
    explicit TFormJS_ZCD(QWidget* parent = nullptr);

    QLineEdit* DBEdit_XF = nullptr;
};

} // namespace settlement
