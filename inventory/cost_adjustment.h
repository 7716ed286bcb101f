#pragma once
// The stock cost difference adjustment (`TZD`, "库存成本差额调整单"): clears the value left on the stock
// rows of one warehouse whose book quantity is 0. Its lines are generated from those rows whenever the
// warehouse is set, never entered; approval takes each line's stored value off its row and touches
// nothing else.

#include "inventory/stock_document.h"

namespace inventory {

class CostAdjustmentModel : public StockDocumentModel
{
    Q_OBJECT
public:
    explicit CostAdjustmentModel(QObject* parent = nullptr);

    static documents::DocumentKind adjustmentKind();

    /// `SQL_MXBeforeInsert`, `SQL_MXBeforeDelete`: lines come and go only with the generation.
    int appendLine() override;
    bool deleteLine(int row) override;
    /// There is no product look-up, product picker or barcode box.
    bool FillSP(const QString& text, documents::LookUpMode mode) override;
    void chooseProducts() override {}
    /// No line check: only a document without lines is refused.
    bool CheckMX() override;

protected:
    void postLine(int row, posting::StockDirection direction) override;

private:
    void onWarehouseChanged(int row, int field);
    /// One line per stock row of the warehouse with book quantity 0 and a value left.
    void generateLines();

    bool m_generating = false;
};

} // namespace inventory
