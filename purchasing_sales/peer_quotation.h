#pragma once
// The peer quotation (`BJD`, "同行报价单"): the prices another trader quoted for products, priced
// like a purchase. It moves no stock and no balance; approval only marks it. For the current line's
// product the window shows the peer's earlier quotations, cheapest first; lines can be copied from an
// earlier approved quotation.

#include "purchasing_sales/purchase_document.h"
#include "purchasing_sales/replenishment_request.h"

namespace purchasing_sales {

class PeerQuotationModel : public PurchaseDocumentModel
{
    Q_OBJECT
public:
    explicit PeerQuotationModel(QObject* parent = nullptr);

    static documents::DocumentKind quotationKind();

    /// The base creation; the tax rate of new lines starts at the account set's default. The
    /// quotation has no settlement, so the barcode box knows no settlement method codes.
    void FormCreate() override;

    /// The tax rate a new line takes: the last rate typed into a line, at first the default rate.
    double newLineTaxRate() const { return m_newLineTaxRate; }

    /// The peer step: by code, or typed also by pinyin initials; enabled or not, of any kind.
    void PartnerStep(const QString& text, bool typed) override;
    /// Approval saves first and asks for the right afterwards.
    void approve() override;

    /// `SQL_BJJL`: the peer's quotations of the current line's product, cheapest first.
    foundation::DataSet& priceHistory() { return m_history; }
    /// The price history of the current line's product, read again.
    void refreshPriceHistory();
    /// Leaving the product column of a line without product opens the picker.
    void leaveProductColumn();
    /// "参考[&K]": the lines of an earlier approved quotation, copied as they are.
    void copyFromQuotation();

    /// `ID_BHD` of section `BJD` of `Default.ini`: the replenishment request "补货[&H]" opens.
    static QString lastReplenishmentRequest();
    /// Stores the number the replenishment window last held.
    static void setLastReplenishmentRequest(const QString& number);
    /// "补货[&H]": the replenishment request last used from this window, for no sales
    /// order; the number it last held is remembered.
    void openReplenishmentRequest(const ShowReplenishmentRequest& show);

signals:
    void priceHistoryChanged();

protected:
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    void onLineFieldChanged(int row, int field);

    double m_newLineTaxRate = 0;
    foundation::DataSet m_history;
};

} // namespace purchasing_sales
