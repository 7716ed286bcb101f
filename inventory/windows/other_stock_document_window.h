#pragma once
// `TFormKC_ORD`, the other receipt "其它入库单", and `TFormKC_OCD`, the other issue "其它出库单": the
// stock document window with a partner but no settlement, and the radio group of the document's kind
// (borrowing, lending and their returns).

#include "documents/windows/product_document_window.h"
#include "inventory/other_stock_document.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace inventory {

/// What the two windows share: the model of their document and the kind's radio group.
class OtherStockWindow : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    OtherStockDocumentModel& document() const { return *m_document; }

    /// The kind `LX`: "入库类型" or "出库类型" with its two items.
    QGroupBox* RadioGroup_LX = nullptr;
    QRadioButton* RadioButton_LX0 = nullptr;
    QRadioButton* RadioButton_LX1 = nullptr;

    /// An item of the radio group was clicked: `LX` follows at once.
    void RadioGroup_LXClick(int index);

protected:
    OtherStockWindow(OtherStock which, QWidget* parent);

    void afterShowMaster() override;
    void afterSetState(bool approved) override;
    std::optional<QString> printValue(const QString& variable, int row) override;

private:
    OtherStockDocumentModel* m_document;
    QButtonGroup* m_items;
};

class TFormKC_ORD : public OtherStockWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_ORD(QWidget* parent = nullptr);
};

class TFormKC_OCD : public OtherStockWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_OCD(QWidget* parent = nullptr);
};

} // namespace inventory
