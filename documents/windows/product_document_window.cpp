/*
 * Puts the product features on top of the shared document window: a barcode box, a picker button
 * in the product cell, the product picture and the product search. The key handlers take their own
 * codes first and pass the others to DocumentWindow. The work on the lines goes through
 * m_products, the same model the base window was built with, and the grid's focus and current line
 * are then moved to match.
 */
#include "documents/windows/product_document_window.h"

#include "documents/product_document.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/product_picture_window.h"
#include "foundation/windows/stock_picker_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace documents {
namespace {

// Serves as the line key, the cell with the picker's button and the column that takes the focus,
// so these stay in step.
const QString kProductField = QStringLiteral("SPBM");
/// The barcode box's tag: apart from the edit controls', among those enabled while the document is.
constexpr int kBarcodeTag = 8;

} // namespace

ProductWindowLayout::ProductWindowLayout()
{
    editableColumns = kEditableLineColumns;
    shownColumns = kShownLineColumns;
    summedColumns = kSummedLineColumns;
    lineKeyField = kProductField;
}

// The base constructor has to run first, as the barcode box is placed in the parent of the grid it
// makes. The warehouse field is copied, so the layout need not outlive the call.
ProductDocumentWindow::ProductDocumentWindow(ProductDocumentModel* model, const ProductWindowLayout& layout,
                                             QWidget* parent)
    : DocumentWindow(model, layout, parent), m_products(model), m_warehouseField(layout.warehouseField)
{
    QWidget* panel = DBGridEh1->parentWidget();
    Edit_TXM = new QLineEdit(panel);
    Edit_TXM->setObjectName(QStringLiteral("Edit_TXM"));
    Edit_TXM->setProperty("tag", kBarcodeTag);
    // Room for 16 digits: at 7 pixels a digit the box is at least 112 wide.
    Edit_TXM->setMinimumWidth(Edit_TXM->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    auto* barcodeLabel = new QLabel(QStringLiteral("商品条码："), panel);
    // The box is made even when the layout leaves it out, only hidden, so the other methods can
    // use Edit_TXM without a null check.
    Edit_TXM->setVisible(layout.barcodeBox);
    barcodeLabel->setVisible(layout.barcodeBox);
    addLineTool(barcodeLabel);
    addLineTool(Edit_TXM);

    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例（片） 、库存数量"));
    setCellButton(kProductField, [this] { DBGridEh1Columns1EditButtonClick(); });
    // The clicked index is not used; the handler goes by the model's current line.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &ProductDocumentWindow::DBGridEh1DblClick);
    // After the cell's editor has closed, as a Shift+Tab back to the cell would arrive.
    connect(
        model, &ProductDocumentModel::backToProductCell, this, [this] { focusGridColumn(kProductField); },
        Qt::QueuedConnection);
}

QList<LineColumnCaption> ProductDocumentWindow::sharedLineColumns() const
{
    // The attributes take the account set's captions.
    return {
        {QStringLiteral("XH"), QStringLiteral("序号"), 4},
        {QStringLiteral("SPBM"), QStringLiteral("商品编码"), 13},
        {QStringLiteral("SPMC"), QStringLiteral("商品名称"), 18},
        {QStringLiteral("SX01"), QString(), 8},
        {QStringLiteral("SX02"), QString(), 8},
        {QStringLiteral("SX03"), QString(), 8},
        {QStringLiteral("SX04"), QString(), 8},
        {QStringLiteral("JLDW"), QStringLiteral("单位"), 4},
        {QStringLiteral("MJSL"), QStringLiteral("每件数量"), 8},
        {QStringLiteral("SL"), QStringLiteral("数量"), 9},
        {QStringLiteral("JS"), QStringLiteral("件数"), 7},
        {QStringLiteral("SS"), QStringLiteral("散数"), 7},
        {QStringLiteral("YJ"), QStringLiteral("原价"), 9},
        {QStringLiteral("YJ_HS"), QStringLiteral("含税原价"), 9},
        {QStringLiteral("ZK"), QStringLiteral("折扣(%)"), 7},
        {QStringLiteral("DJ"), QStringLiteral("单价"), 9},
        {QStringLiteral("DJ_HS"), QStringLiteral("含税单价"), 9},
        {QStringLiteral("JE"), QStringLiteral("金额"), 10},
        {QStringLiteral("RT"), QStringLiteral("税率(%)"), 7},
        {QStringLiteral("SE"), QStringLiteral("税额"), 9},
        {QStringLiteral("HJ"), QStringLiteral("价税合计"), 10},
        {QStringLiteral("ZKJE"), QStringLiteral("折扣金额"), 9},
        {QStringLiteral("PFJ"), QStringLiteral("批发价"), 9},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 9},
        {QStringLiteral("HYJ"), QStringLiteral("会员价"), 9},
    };
}

QList<QWidget*> ProductDocumentWindow::lineTabStops() const
{
    return {Edit_TXM, DBGridEh1};
}

// kFocusBarcode is compared like a field name but stands for the barcode box; other names go to
// the base.
QWidget* ProductDocumentWindow::sharedControl(const QString& field) const
{
    if (field == kFocusBarcode)
        return Edit_TXM;
    return DocumentWindow::sharedControl(field);
}

// When the model returns false, the focus moves on as Tab would. The text is read before the model
// runs, and the box is emptied whichever way the call went.
void ProductDocumentWindow::Edit_TXMKeyPress()
{
    const QString text = Edit_TXM->text();
    if (!m_products->enterBarcodeText(text)) {
        // The focus chain is a ring, so coming back to the box ends the search with the focus
        // unmoved.
        for (QWidget* next = Edit_TXM->nextInFocusChain(); next && next != Edit_TXM; next = next->nextInFocusChain()) {
            // The chain runs through the whole top-level window, hence the ancestor check. A box
            // with Qt::ClickFocus (2) is passed over, since 2 & Qt::TabFocus (1) is 0.
            if (isAncestorOf(next) && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    if (!text.isEmpty())
        Edit_TXM->clear();
}

void ProductDocumentWindow::DBGridEh1Columns1EditButtonClick()
{
    m_products->chooseProducts();
}

void ProductDocumentWindow::DBGridEh1DblClick()
{
    const int row = m_products->currentLine();
    // With 3 lines, rows 0 to 2 pass; -1 and 3 return without a picture.
    if (!m_products->isOpen() || row < 0 || row >= m_products->lines().rowCount())
        return;
    foundation::ShowProductPicture(m_products->lines().value(row, kProductField).toString(),
                                   m_products->masterText(m_warehouseField), this);
}

// Both codes return true even with no document open, so they count as handled and do not reach the
// base.
bool ProductDocumentWindow::runWindowHotKey(int code)
{
    const bool open = m_products->isOpen();
    switch (code) {
    case 403:
        if (open)
            DBGridEh1DblClick();
        return true;
    case 404:
        if (open)
            searchProduct();
        return true;
    default:
        return DocumentWindow::runWindowHotKey(code);
    }
}

void ProductDocumentWindow::searchProduct()
{
    // Text still in an open cell editor has to reach the lines before the search reads them.
    DBGridEh1->postEdit();
    foundation::DocumentLines lines;
    // The search gets pointers to the model's own lines and hooks, not copies.
    lines.lines = &m_products->lines();
    lines.currentRow = m_products->currentLine();
    lines.moved = [this](int row) { goToLine(row); };
    lines.hooks = &m_products->lineHooks();
    foundation::showProductSearch(lines, 0, foundation::servicePickersForSearch(), this);
    // The row held here when the search returns becomes the current line of the grid.
    goToLine(lines.currentRow);
}

bool ProductDocumentWindow::runFocusKey(int code)
{
    switch (code) {
    case 301:
        // A barcode box the kind's window leaves out takes no focus.
        if (Edit_TXM->isVisibleTo(this))
            Edit_TXM->setFocus();
        return true;
    case 402:
        focusGridColumn(kProductField);
        DBGridEh1Columns1EditButtonClick();
        return true;
    default:
        return DocumentWindow::runFocusKey(code);
    }
}

// Enter on the main keys or the keypad is consumed here for the barcode box, so the base does not
// handle the same key again.
bool ProductDocumentWindow::FormKeyPress(QWidget* active, QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && active == Edit_TXM) {
        Edit_TXMKeyPress();
        return true;
    }
    return DocumentWindow::FormKeyPress(active, event);
}

} // namespace documents
