#pragma once
// `TFormKC_CLD`, the split "拆零单": the document window with the whole product ("拆零商品：", its
// picker, attributes and unit) and the split quantity in the master panel, and lines that come only
// from the whole's split definition, which "定义[&C]" opens. The counter split shows the same
// controls over its own model, so they are shared here.

#include "inventory/split_document.h"
#include "purchasing_sales/windows/document_window.h"

class QLineEdit;
class QToolButton;

namespace inventory {

/// The split's controls and handlers over a split model: the document window and the counter split.
class SplitWindow : public purchasing_sales::DocumentWindow
{
    Q_OBJECT
public:
    SplitDocumentModel& split() const { return *m_split; }

    QLineEdit* DBEdit_SPBM = nullptr; ///< "拆零商品："
    QLineEdit* DBEdit_SPMC = nullptr;
    /// Captioned by the account set's captions of `SX01` and `SX02` + "：".
    QLineEdit* DBEdit_SX01 = nullptr;
    QLineEdit* DBEdit_SX02 = nullptr;
    QLineEdit* DBEdit_JLDW = nullptr;
    QLineEdit* DBEdit_SL = nullptr; ///< "拆零数量："
    QToolButton* tbCL = nullptr;    ///< "定义[&C]"

    /// The whole product box was left after typing (`SQL_ZBSPBMSetText`).
    void SQL_ZBSPBMSetText();
    /// The split quantity box was left after typing (`SQL_ZBSLSetText`); a refused text shows the
    /// quantity that stays.
    void SQL_ZBSLSetText();
    /// "定义[&C]": the definition dialog of the whole product, modal.
    void tbCLClick();
    /// `frReport1GetValue`: the variable "SP" of the split; nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable) const;

protected:
    /// Takes ownership of the model. The counter split leaves out warehouse, handler, summary and
    /// remark, and shows no cost columns until the operator's layout does.
    SplitWindow(SplitDocumentModel* model, bool counter, QWidget* parent);

    /// After the definition dialog closed.
    virtual void definitionClosed() {}

    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    /// 201 the whole product box, 202 the quantity box, 402 the box and its picker, 403 the picture
    /// of the whole product.
    bool runOwnHotKey(int code) override;
    std::optional<QString> printValue(const QString& variable, int row) override;
    void commitOwnEdits() override;

private:
    void showWhole();

    SplitDocumentModel* m_split;
    bool m_entering = false; ///< a box's text is being handed to the model
};

class TFormKC_CLD : public SplitWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_CLD(QWidget* parent = nullptr);
};

} // namespace inventory
