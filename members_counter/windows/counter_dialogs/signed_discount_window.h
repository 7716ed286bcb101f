#pragma once
// `TFormXS_QDYH`, the manager-signed discount 店长签单优惠 of a saved sale: the lines' prices and discounts
// changed by a manager, who signs with the log-in password. The rules are `SignedDiscount`'s.

#include "members_counter/counter_dialogs/signed_discount.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

class TFormXS_QDYH : public QDialog
{
    Q_OBJECT
public:
    /// Shows the signed discount of the saved sale `number` modally over `owner`: who signed and the lines'
    /// sums when a manager signed it, nothing when it was left (or the sale could not be read). The caller
    /// saves the sale before and reads it again afterwards.
    static std::optional<SignedDiscountResult> SignDiscount(QWidget* owner, const QString& number);

    /// The window on the sale `number`; null when it cannot be read (the error was shown).
    static std::unique_ptr<TFormXS_QDYH> CreateForDocument(QWidget* owner, const QString& number);
    ~TFormXS_QDYH() override;

    SignedDiscount& discount() { return m_discount; }

    foundation::DataGrid* DBGridEh1 = nullptr;
    /// The signer box 签单人: the enabled employees by code.
    QComboBox* DBLookupComboboxEh_QDR = nullptr;
    QLabel* Label_QDRMC = nullptr;
    QLineEdit* Edit_MM = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QToolButton* tbSZBL = nullptr;

    /// A typed cell of the lines (the grid's editor hands its text here).
    void setCellText(int row, const QString& field, const QString& text);
    void DBLookupComboboxEh_QDRKeyValueChanged();
    /// 确认: signs and closes, or shows why not and puts the focus where the cashier must look.
    void BitBtn1Click();
    /// 退出: closes without writing.
    void BitBtn2Click();
    void tbSZBLClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit TFormXS_QDYH(QWidget* owner);
    void setUpLines();
    void Calculate();

    SignedDiscount m_discount;
};

} // namespace members_counter
