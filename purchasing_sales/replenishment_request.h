#pragma once
// The replenishment request (`BHD`, "销售补货单"): products and quantities to be bought in to serve
// sales, typed by the clerk or taken from a sales order, where each order line asks for the part of
// its quantity that the warehouse's available stock does not cover. Lines carry the retail price and
// an amount for reference only; the request moves no stock and no balance, and approval only marks
// it. Its window is modal: opened on a request number, or on a new one for a sales order, it hands
// the number it last held back to the window that opened it.

#include "documents/product_document.h"

#include <functional>

namespace purchasing_sales {

/// Shows the replenishment window modally on a request number (empty: none) and a sales order
/// (empty: none) and returns the number the window last held. The windows library supplies it.
using ShowReplenishmentRequest = std::function<QString(const QString& request, const QString& order)>;

class ReplenishmentRequestModel : public documents::ProductDocumentModel
{
    Q_OBJECT
public:
    explicit ReplenishmentRequestModel(QObject* parent = nullptr);

    static documents::DocumentKind requestKind();

    /// `CreateForOrder`: the creation (`FormCreate`) on `request`. With a sales `order` the order's
    /// warehouse is kept and, when no request was given, a new number of type `BHD` is drawn; a new
    /// request then takes that warehouse, records the order in `ID_XDD` and copies its lines
    /// (`Getdata`). A number is loaded at once (`Edit_IDExit`).
    void CreateForOrder(const QString& request, const QString& order);
    /// The base creation without settlement methods: the barcode box knows no method codes.
    void FormCreate() override;
    /// The number the window last took from its number box, which the opening window keeps.
    QString lastNumber() const { return currentNumber(); }

    /// `ZSL` and `ZJE` of the master, footers of `SL` and `JE`.
    void Calculate() override;
    QHash<QString, QString> footers() const override { return m_requestFooters; }
    /// Approval saves first and asks for the right afterwards.
    void approve() override;

protected:
    /// A product's line takes its retail price `LSJ` as the unit price.
    void fillLinePrices(int row, const foundation::DataSet& product) override;
    void noProductFound(const QString& text, documents::LookUpMode mode) override;
    void postLine(int, posting::StockDirection) override {}
    void postDocument(posting::StockDirection) override {}

private:
    void onLineFieldChanged(int row, int field);
    void onDocumentShown();
    /// `Getdata`: one line per line of the source order, asking for what the warehouse's available
    /// stock before the order's reservation does not cover. Throws DbError.
    void Getdata(const QString& order);

    QString m_sourceOrder;     ///< the sales order a new request copies, until it has been copied
    QString m_sourceWarehouse; ///< that order's warehouse
    QHash<QString, QString> m_requestFooters;
};

} // namespace purchasing_sales
