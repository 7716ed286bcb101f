#pragma once
// `TFormCG_BJD`, the peer quotation window "同行报价单": the document window without settlement,
// balances, term and voucher, with the peer's earlier quotations of the current product under the
// lines, the reference to an earlier quotation and the replenishment request button.

#include "documents/windows/product_document_window.h"
#include "purchasing_sales/peer_quotation.h"

class QTabWidget;

namespace purchasing_sales {

class TFormCG_BJD : public documents::ProductDocumentWindow
{
    Q_OBJECT
public:
    /// `FormCreate`: the model's creation (a database failure is shown) and the history grid.
    explicit TFormCG_BJD(QWidget* parent = nullptr);

    PeerQuotationModel& quotation() const { return *m_quotation; }

    /// "补货[&H]": the replenishment request window, modal, for no sales order, on the request it last
    /// held when opened from a peer quotation (`ID_BHD` of section `BJD` in `Default.ini`).
    QToolButton* tbBH = nullptr;
    QTabWidget* PageControl1 = nullptr;
    /// `SQL_BJJL`: the peer's quotations of the current product, cheapest first.
    foundation::DataGrid* DBGridEh2 = nullptr;

    /// "参考[&K]": the lines of an earlier approved quotation.
    void tbCKClick();
    /// Leaving the product column of a line without product opens the product picker.
    void DBGridEh1ColExit();

private:
    void showPriceHistory();

    PeerQuotationModel* m_quotation;
    bool m_historyStyled = false;
};

} // namespace purchasing_sales
