#pragma once
// The purchase return (`THD`, "采购退货单"): goods sent back from one warehouse to a supplier, which
// then owes their value as a receivable. Only products with available stock are found (unless
// negative stock is allowed); lines can be copied from a receipt; approval takes stock out.

#include "purchasing_sales/purchase_document.h"

namespace purchasing_sales {

class PurchaseReturnModel : public PurchaseDocumentModel
{
    Q_OBJECT
public:
    explicit PurchaseReturnModel(QObject* parent = nullptr);

    static documents::DocumentKind returnKind();

    /// `CheckBox_Price` "使用当前供货商最近一次供货价格", unchecked in every new window.
    bool useLastPrice = false;
    /// The box ticked or cleared, then re-runs the partner step with the current supplier.
    void setUseLastPrice(bool checked);

    /// The supplier's last receipt price of the line's product (as the receipt's `GetPrice`).
    double GetPrice(int row);
    /// "参考[&K]": lines copied unchanged from a receipt of the supplier.
    void copyFromReceipt();
    /// The product cell button: the stock picker of the return's warehouse.
    void chooseProducts() override;
    bool FillSP(const QString& text, documents::LookUpMode mode) override;

protected:
    int partnerTerm(const foundation::DataSet& partners, int row) const override;
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void afterPartnerStep() override;
    void openProductQuery(foundation::DataSet& products, const QString& text, documents::LookUpMode mode) override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;
    void endPosting(bool committed) override;
};

} // namespace purchasing_sales
