#pragma once
// `TFormKC_TZD`, the stock cost difference adjustment "库存成本差额调整单": the stock document window
// whose lines the warehouse box generates; the clerk neither types nor adds nor deletes a line, and
// there is no barcode box and no column set-up.

#include "documents/windows/product_document_window.h"
#include "inventory/cost_adjustment.h"

namespace inventory {

class TFormKC_TZD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown).
    explicit TFormKC_TZD(QWidget* parent = nullptr);

    CostAdjustmentModel& adjustment() const { return *m_adjustment; }

private:
    CostAdjustmentModel* m_adjustment;
};

} // namespace inventory
