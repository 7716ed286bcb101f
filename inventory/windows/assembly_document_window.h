#pragma once
// `TFormKC_ZZD`, the assembly "组装单": the document window with the kit ("组装商品：", its picker,
// attributes and unit), its quantity, fee, unit cost and amount in the master panel, and component
// lines filled from the kit's definition ("定义[&C]") or entered by hand, the barcode box showing
// the current line's product name beside it.

#include "inventory/assembly_document.h"
#include "purchasing_sales/windows/document_window.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace inventory {

class TFormKC_ZZD : public purchasing_sales::DocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown); the kit's unit cost and
    /// amount are left out for an operator without the cost right.
    explicit TFormKC_ZZD(QWidget* parent = nullptr);

    AssemblyDocumentModel& assembly() const { return *m_assembly; }

    QLineEdit* DBEdit_SPBM = nullptr; ///< "组装商品："
    QLineEdit* DBEdit_SPMC = nullptr;
    /// Captioned by the account set's captions of `SX01` and `SX02` + "：".
    QLineEdit* DBEdit_SX01 = nullptr;
    QLineEdit* DBEdit_SX02 = nullptr;
    QLineEdit* DBEdit_JLDW = nullptr;
    QLineEdit* DBEdit_SL = nullptr; ///< "组装数量："
    QLineEdit* DBEdit_FY = nullptr; ///< "组装费用："
    QLineEdit* DBEdit_DJ = nullptr; ///< "组装单价：", read-only
    QLineEdit* DBEdit_JE = nullptr; ///< "组装金额：", read-only
    /// The product name of the current line, beside the barcode box.
    QLabel* lbSPMC = nullptr;
    QToolButton* tbZZ = nullptr; ///< "定义[&C]"

    /// The kit box was left after typing (`SQL_ZBSPBMSetText`).
    void SQL_ZBSPBMSetText();
    /// The kit quantity box was left after typing (`SQL_ZBSLSetText`).
    void SQL_ZBSLSetText();
    /// The fee box was left after typing (`SQL_ZBFYSetText`).
    void SQL_ZBFYSetText();
    /// "定义[&C]": the definition dialog of the kit, modal.
    void tbZZClick();
    /// `frReport1GetValue`: the variable "SP" of the assembly; nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable) const;

protected:
    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 211 the kit box, 212 the quantity box, 213 the fee box, 402 the kit box and its picker.
    bool runOwnHotKey(int code) override;
    std::optional<QString> printValue(const QString& variable, int row) override;
    void commitOwnEdits() override;

private:
    void showKit();
    void showProductName();
    /// Hands a box's typed text to the model's master field, then shows what the model kept.
    void enterText(QLineEdit* box, const QString& field);

    AssemblyDocumentModel* m_assembly;
    bool m_entering = false; ///< a box's text is being handed to the model
};

} // namespace inventory
