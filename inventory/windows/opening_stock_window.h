#pragma once
// `TFormQC_KCD`, the opening stock "期初商品库存单": the stock document window over the number list,
// with the quantities lent out and borrowed in at the opening and the import of lines from a
// workbook.

#include "inventory/opening_stock.h"
#include "inventory/windows/opening_document_window.h"

namespace inventory {

class TFormQC_KCD : public OpeningDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown) and the number list.
    explicit TFormQC_KCD(QWidget* parent = nullptr);

    OpeningStockModel& openingStock() const { return *m_stock; }

    QToolButton* tbImport = nullptr;

    /// "导入[&I]": lines from a workbook through the import window, then completed from their products.
    void tbImportClick();

private:
    OpeningStockModel* m_stock;
};

} // namespace inventory
