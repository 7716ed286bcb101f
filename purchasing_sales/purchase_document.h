#pragma once
// What the purchase documents share over the product-line layer: the entered price column of the
// purchase side, the supplier's last receipt prices and the price a purchase line starts from. The
// receipt, the return, the purchase order and the peer quotation derive from it.

#include "documents/product_document.h"

namespace purchasing_sales {

class PurchaseDocumentModel : public documents::ProductDocumentModel
{
    Q_OBJECT
protected:
    explicit PurchaseDocumentModel(documents::DocumentKind kind, QObject* parent = nullptr);

    /// The line's entered price column for purchases (`JJ_GZFS`, default `DJ`).
    QString enteredPriceColumn() const;
    /// `GetPrice`: copies the supplier's last receipt prices of the line's product into the line
    /// (every saved receipt counts); the entered price column's value, 0 when there is none.
    double supplierLastPrice(int row);
    /// With the supplier's last price option: a line the supplier delivered before takes those
    /// prices and is recalculated with the totals; false when there is no such price.
    bool applySupplierLastPrice(int row);
    /// The price a purchase line starts from: the product's tracking price `GZJ`, else its `JJ`.
    static double purchasePrice(const foundation::DataSet& product);
};

} // namespace purchasing_sales
