#pragma once
// `TFormKC_ZZD`, the assembly "组装单": the document window with the kit ("组装商品：", its picker,
// attributes and unit), its quantity, fee, unit cost and amount in the master panel, and component
// lines filled from the kit's definition ("定义[&C]") or entered by hand, the barcode box showing
// the current line's product name beside it.

#include "inventory/assembly_document.h"
#include "inventory/windows/whole_product_window.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace inventory {

class TFormKC_ZZD : public WholeProductWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown); the kit's unit cost and
    /// amount are left out for an operator without the cost right.
    explicit TFormKC_ZZD(QWidget* parent = nullptr);

    AssemblyDocumentModel& assembly() const { return *m_assembly; }

    QLineEdit* DBEdit_FY = nullptr; ///< "组装费用："
    QLineEdit* DBEdit_DJ = nullptr; ///< "组装单价：", read-only
    QLineEdit* DBEdit_JE = nullptr; ///< "组装金额：", read-only
    /// The product name of the current line, beside the barcode box.
    QLabel* lbSPMC = nullptr;
    QToolButton* tbZZ = nullptr; ///< "定义[&C]"

    /// The fee box was left after typing (`SQL_ZBFYSetText`).
    void SQL_ZBFYSetText();
    /// "定义[&C]": the definition dialog of the kit, modal.
    void tbZZClick();

protected:
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 211 the kit box, 212 the quantity box, 213 the fee box, 402 the kit box and its picker.
    bool runOwnHotKey(int code) override;
    void commitOwnEdits() override;
    /// The kit's boxes, then its fee, unit cost and amount.
    void showWhole() override;

private:
    void showProductName();

    AssemblyDocumentModel* m_assembly;
};

} // namespace inventory
