#pragma once
// The window of the product-line documents over the shared document window: the barcode box
// "商品条码：" over the grid, the product picker on the product cell, the product picture of the
// current line (double click, hot key 403), the product search over the lines (404) and the product
// columns' captions. Every purchasing, sales and inventory document window derives from it.

#include "documents/windows/document_window.h"

namespace documents {

class ProductDocumentModel;

/// The line columns a clerk types into (blue titles) on the purchase documents; every other column
/// of the lines is read-only.
inline const QString kEditableLineColumns =
    QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,PFJ,LSJ,HYJ,JS,SS");
/// The line columns shown until the operator's grid style says otherwise.
inline const QString kShownLineColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,SL,DJ,JE,JS,SS");
/// The line columns summed in the grid's footer.
inline const QString kSummedLineColumns = QStringLiteral("SL,JE,SE,HJ,ZKJE,JS,SS");

/// The layout of a product-line document's window: the shared one with the product columns as its
/// defaults, and what the product layer shows.
struct ProductWindowLayout : DocumentWindowLayout
{
    ProductWindowLayout();

    /// The barcode box "商品条码：" over the grid.
    bool barcodeBox = true;
    /// The master field whose warehouse the product picture shows the stock of.
    QString warehouseField = QStringLiteral("CKBM");
};

class ProductDocumentWindow : public DocumentWindow
{
    Q_OBJECT
public:
    ProductDocumentModel& productModel() const { return *m_products; }

    QLineEdit* Edit_TXM = nullptr;

    /// Enter in the barcode box.
    void Edit_TXMKeyPress();
    /// The product cell's button: the product picker.
    void DBGridEh1Columns1EditButtonClick();
    /// The product picture of the current line in the document's warehouse.
    void DBGridEh1DblClick();

    /// Enter in the barcode box runs it; otherwise as the shared window.
    bool FormKeyPress(QWidget* active, QKeyEvent* event) override;

protected:
    /// Takes ownership of the model.
    ProductDocumentWindow(ProductDocumentModel* model, const ProductWindowLayout& layout, QWidget* parent);

    QList<LineColumnCaption> sharedLineColumns() const override;
    QList<QWidget*> lineTabStops() const override;
    QWidget* sharedControl(const QString& field) const override;
    /// Adds 403 (product picture) and 404 (product search).
    bool runWindowHotKey(int code) override;
    /// Adds 301 (barcode box) and 402 (product picker).
    bool runFocusKey(int code) override;

private:
    /// The product search over the lines (hot key 404).
    void searchProduct();

    ProductDocumentModel* m_products;
    QString m_warehouseField;
};

} // namespace documents
