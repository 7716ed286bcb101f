#pragma once
// The sales return (`XTD`, "销售退货单"): goods a customer brings back into one warehouse, refunded now
// or owed to the customer. Approval puts the goods back at their sales cost, raises the customer's
// payable and takes the sale back from the member account (a card refund raises the card balance);
// un-approval posts it again and is refused when the card no longer covers the refund.

#include "purchasing_sales/sales_document.h"

namespace purchasing_sales {

class SalesReturnModel : public SalesDocumentModel
{
    Q_OBJECT
public:
    explicit SalesReturnModel(QObject* parent = nullptr);

    static documents::DocumentKind returnKind();

    /// The product cell button: the plain product picker, no warehouse needed.
    void chooseProducts() override;
    /// "参考[&K]": the customer, handler and lines of a delivery of the customer, as stored.
    void copyFromDelivery();
    /// A gift line may keep quantity 0.
    bool CheckMX() override;
    /// Approval: the silent save, the card check, the posting.
    void approve() override;

protected:
    int partnerTerm(const foundation::DataSet& partners, int row) const override;
    QString cardMethodRefusal() const override;
    bool checksPaidNow() const override { return true; }
    void postLine(int row, posting::StockDirection direction) override;
    void postDocument(posting::StockDirection direction) override;
    void endPosting(bool committed) override;
};

} // namespace purchasing_sales
