#pragma once
// The master panel part the split and assembly windows share: the whole product's boxes (its code
// with the picker button, its name, two attributes and unit) and its quantity, shown from the model
// and typed into it, and the opening of the whole product's definition dialog.

#include "documents/windows/product_document_window.h"
#include "inventory/whole_product_document.h"

#include <functional>
#include <memory>

class QLineEdit;

namespace inventory {

class ProductDefinitionWindow;

class WholeProductWindow : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    QLineEdit* DBEdit_SPBM = nullptr; ///< "拆零商品：" or "组装商品："
    QLineEdit* DBEdit_SPMC = nullptr;
    /// Captioned by the account set's captions of `SX01` and `SX02` + "：".
    QLineEdit* DBEdit_SX01 = nullptr;
    QLineEdit* DBEdit_SX02 = nullptr;
    QLineEdit* DBEdit_JLDW = nullptr;
    QLineEdit* DBEdit_SL = nullptr; ///< "拆零数量：" or "组装数量："

    /// The whole product box was left after typing (`SQL_ZBSPBMSetText`).
    void SQL_ZBSPBMSetText();
    /// The quantity box was left after typing (`SQL_ZBSLSetText`); a refused text shows the quantity
    /// that stays.
    void SQL_ZBSLSetText();
    /// `frReport1GetValue`: the variable "SP" of the document; nullopt for the shared ones.
    std::optional<QString> frReport1GetValue(const QString& variable) const;

protected:
    /// Takes ownership of the model; creates the boxes, before those of the kind.
    WholeProductWindow(WholeProductDocumentModel* model, documents::ProductWindowLayout layout, QWidget* parent);

    /// The code box, the picker button and the name box in one row, the master panel's field.
    QWidget* wholeProductRow();
    /// The boxes as the model has them.
    virtual void showWhole();
    /// Hands a box's typed text to the model's master field, then shows what the model kept.
    void enterText(QLineEdit* box, const QString& field);
    /// A master number for its box: empty while unset, else with `decimals` (the shortest form when
    /// negative).
    QString numberText(const QString& field, int decimals) const;
    /// Sets a box's text only when it changed, so that a box being typed into keeps its cursor.
    static void showText(QLineEdit* box, const QString& text);
    /// "定义[&C]": the edits in progress, then the dialog `create` makes for the whole product, modal.
    /// False when there is no whole product or the dialog failed to open (the failure shown).
    bool runDefinition(const std::function<std::unique_ptr<ProductDefinitionWindow>(const QString&)>& create);

    void afterShowMaster() override;
    QWidget* ownControl(const QString& field) const override;
    std::optional<QString> printValue(const QString& variable, int row) override;
    void commitOwnEdits() override;

private:
    WholeProductDocumentModel* m_whole;
    bool m_entering = false; ///< a box's text is being handed to the model
};

} // namespace inventory
