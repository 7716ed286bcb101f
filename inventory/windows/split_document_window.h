#pragma once
// `TFormKC_CLD`, the split "拆零单": the document window with the whole product ("拆零商品：", its
// picker, attributes and unit) and the split quantity in the master panel, and lines that come only
// from the whole's split definition, which "定义[&C]" opens. The counter split shows the same
// controls over its own model, so they are shared here.

#include "inventory/split_document.h"
#include "inventory/windows/whole_product_window.h"

class QToolButton;

namespace inventory {

/// The split's controls and handlers over a split model: the document window and the counter split.
class SplitWindow : public WholeProductWindow
{
    Q_OBJECT
public:
    SplitDocumentModel& split() const { return *m_split; }

    QToolButton* tbCL = nullptr; ///< "定义[&C]"

    /// "定义[&C]": the definition dialog of the whole product, modal.
    void tbCLClick();

protected:
    /// Takes ownership of the model. The counter split leaves out warehouse, handler, summary and
    /// remark, and shows no cost columns until the operator's layout does.
    SplitWindow(SplitDocumentModel* model, bool counter, QWidget* parent);

    /// After the definition dialog closed.
    virtual void definitionClosed() {}

    QWidget* ownControl(const QString& field) const override;
    /// 201 the whole product box, 202 the quantity box, 402 the box and its picker, 403 the picture
    /// of the whole product.
    bool runOwnHotKey(int code) override;

private:
    SplitDocumentModel* m_split;
};

class TFormKC_CLD : public SplitWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_CLD(QWidget* parent = nullptr);
};

} // namespace inventory
