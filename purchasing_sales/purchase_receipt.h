#pragma once
// The purchase receipt (`RKD`, "采购入库单"): goods received from a supplier into one warehouse.
// Its prices (last price of the supplier, tracking price, per-warehouse sale prices), the barcode
// box, the settlement fields, lines from a purchase order or an earlier receipt, the import
// post-processing, and its approval: stock in, the source order's arrived quantities, the supplier's
// payable and the purchase price memory.

#include "posting/price_memory.h"
#include "purchasing_sales/purchase_document.h"
#include "purchasing_sales/source_order_lines.h"

namespace purchasing_sales {

/// The two items of the reference menu.
enum class ReceiptSource { PurchaseOrder, Receipt };

class PurchaseReceiptModel : public PurchaseDocumentModel
{
    Q_OBJECT
public:
    explicit PurchaseReceiptModel(QObject* parent = nullptr);

    static documents::DocumentKind receiptKind();

    /// Reads the two price options from `Default.ini` (section `RKD`, `DJ1`, `DJ2`).
    void FormCreate() override;
    /// Writes the two price options back (`FormClose`).
    void FormClose();

    /// `CheckBox_Price1` "使用当前供货商最近一次供货价格".
    bool useLastPrice = false;
    /// `CheckBox_Price2` "分仓库(门店)填写售价".
    bool pricesPerWarehouse = false;

    /// `GetSalePrice`: the line's sale prices from the given product prices or, per warehouse,
    /// from `SP_PRICE`.
    void GetSalePrice(int row, const QVariant& pfj, const QVariant& lsj, const QVariant& hyj);
    /// `GetPrice`: the supplier's last purchase prices of the line's product; the price of the
    /// entered price column, 0 when there is none.
    double GetPrice(int row);
    /// The reference menu: lines from a purchase order or an earlier receipt.
    void copyFrom(ReceiptSource source);
    /// The post-processing of `tbImportClick` once the import window has added lines after
    /// `linesBefore`.
    void afterImport(int linesBefore);
    /// `SetPrice` of one line, inside the approval: the line's prices join those the approval
    /// remembers once its walk is through (`posting::PostPurchasePrices`), the top line of a product
    /// last.
    void SetPrice(int row, double enteredPrice);

protected:
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void afterPartnerStep() override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    void beginPosting(posting::StockDirection direction) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;
    void endPosting(bool committed) override;
    QStringList postedLineColumns() const override;

private:
    SourceOrderLines m_orderLines{QStringLiteral("DHD_MX"), QStringLiteral("YDSL"), QStringLiteral("WDSL")};
    std::vector<posting::PurchasePriceLine> m_priceLines;
};

} // namespace purchasing_sales
