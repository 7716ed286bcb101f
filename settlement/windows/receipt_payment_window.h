#pragma once
// `TFormJS_SKD` (收款单) and `TFormJS_FKD` (付款单): the settlement document window with the partner's
// open items in the grid, "刷新" and "自动分配" over it, and in the settlement panel the line total, the
// write-down, the amount received or paid, the settlement method and the advance check box.

#include "settlement/open_items.h"
#include "settlement/windows/settlement_document_window.h"

class QCheckBox;

namespace settlement {

class ReceiptPaymentModel;

class ReceiptPaymentWindow : public SettlementDocumentWindow
{
    Q_OBJECT
public:
    ReceiptPaymentModel& money() const { return *m_money; }

    QCheckBox* CheckBox1 = nullptr;
    QToolButton* tbRefresh = nullptr;
    QToolButton* tbAuto = nullptr;
    /// The line total "收款合计" or "付款合计".
    QLabel* totalBox() const { return m_total; }

    void tbRefreshClick();
    void tbAutoClick();
    /// The clerk ticked or cleared the advance check box.
    void CheckBox1Click();

protected:
    ReceiptPaymentWindow(MoneySide side, const char* totalName, QWidget* parent);

    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    /// The history of an advance: the documents that settled it since.
    bool showsSettlementHistory() const override;
    /// 361 goes to the line amount.
    bool runFocusKey(int code) override;

private:
    ReceiptPaymentModel* m_money;
    QLabel* m_total = nullptr;
};

class TFormJS_SKD : public ReceiptPaymentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_SKD(QWidget* parent = nullptr);

    QLabel* stSKHJ = nullptr;
    QLineEdit* DBEdit_SS = nullptr;
};

class TFormJS_FKD : public ReceiptPaymentWindow
{
    Q_OBJECT
public:
    explicit TFormJS_FKD(QWidget* parent = nullptr);

    QLabel* stFKHJ = nullptr;
    QLineEdit* DBEdit_SF = nullptr;
};

} // namespace settlement
