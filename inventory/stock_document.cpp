/*
 * Turns the line flow into behaviour: it decides which products can be found, which picker opens
 * and what price a new line starts with. Typed text and picked codes both end in FillSP, so an
 * outgoing document without a warehouse is refused on either route. Posting adds one check here,
 * made before an un-approval; moving the stock is left to the derived documents.
 */
#include "inventory/stock_document.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

StockDocumentModel::StockDocumentModel(documents::DocumentKind kind, LineFlow flow, QObject* parent)
    : ProductDocumentModel(std::move(kind), parent), m_flow(flow)
{
}

double StockDocumentModel::warehouseCost(const QString& warehouse, const QString& product) const
{
    // Without a stock row the empty result converts to 0, which fillLinePrices treats as no cost
    // known.
    return db()
        .scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                {{"ck", warehouse}, {"sp", product}})
        .toDouble();
}

bool StockDocumentModel::needsStockWarehouse()
{
    if (!stockWarehouse().isEmpty())
        return false;
    warn(QStringLiteral("请先填写[") + stockWarehouseLabel() + QStringLiteral("]！"));
    requestFocus(stockWarehouseField());
    return true;
}

bool StockDocumentModel::FillSP(const QString& text, LookUpMode mode)
{
    // Editability comes first, so a read-only document is refused silently instead of warning and
    // moving the focus.
    if (!editable() || (m_flow == LineFlow::Out && needsStockWarehouse()))
        return false;
    return ProductDocumentModel::FillSP(text, mode);
}

void StockDocumentModel::chooseProducts()
{
    if (!editable())
        return;
    std::optional<QStringList> chosen;
    if (m_flow == LineFlow::Out) {
        if (needsStockWarehouse())
            return;
        foundation::StockPickerOptions options;
        options.warehouse = stockWarehouse();
        chosen = foundation::pickers().ChooseStockProducts(options);
    } else {
        chosen = foundation::pickers().ChooseProducts(foundation::ProductPickerOptions());
    }
    if (!chosen)
        return;
    // The first code is filled without appending, so three chosen codes add two lines; an empty
    // choice changes nothing.
    for (int i = 0; i < chosen->size(); ++i) {
        if (i > 0)
            appendLine();
        FillSP(chosen->at(i), LookUpMode::ByCode);
    }
}

bool StockDocumentModel::wholeProductFilled(const QString& productRefusal, const QString& quantityRefusal)
{
    if (masterText(QStringLiteral("SPBM")).isEmpty()) {
        warn(productRefusal);
        requestFocus(QStringLiteral("SPBM"));
        return false;
    }
    // The negated comparison refuses NaN as well as 0 and negative quantities.
    if (!(masterNumber(QStringLiteral("SL")) > 0)) {
        warn(quantityRefusal);
        requestFocus(QStringLiteral("SL"));
        return false;
    }
    return true;
}

void StockDocumentModel::openProductQuery(DataSet& products, const QString& text, LookUpMode mode)
{
    if (m_flow == LineFlow::In) {
        ProductDocumentModel::openProductQuery(products, text, mode);
        return;
    }
    // Without negative stock only what the warehouse has available can leave it.
    openAvailableProductQuery(products, stockWarehouse(), text, mode);
}

void StockDocumentModel::noProductFound(const QString&, LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    // Only a typed look-up goes back to the cell; a code handed over by chooseProducts just gets
    // the warning.
    if (mode == LookUpMode::Typed)
        emit backToProductCell();
}

void StockDocumentModel::fillLinePrices(int row, const DataSet& product)
{
    double cost = 0;
    // An incoming line skips the query and keeps 0, so the test below gives it the purchase price.
    if (m_flow == LineFlow::Out)
        cost = warehouseCost(stockWarehouse(), lines().value(row, QStringLiteral("SPBM")).toString());
    // No stock row, or a cost of exactly 0: the purchase price stands in.
    if (cost == 0)
        cost = product.value(0, QStringLiteral("JJ")).toDouble();
    setRecalculating(true);
    assignLine(row, QStringLiteral("DJ"), cost);
}

void StockDocumentModel::beginPosting(posting::StockDirection direction)
{
    // Approvals, and masters without a PZH field, have no voucher to check.
    if (direction != posting::StockDirection::Withdraw || !master().hasField(QStringLiteral("PZH")))
        return;
    // Booked since it was loaded: the voucher must be undone first.
    const QString voucher =
        db().scalar(QStringLiteral("select PZH from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:id"),
                    {{"id", currentNumber()}})
            .toString();
    // An empty or null PZH lets the un-approval go on.
    if (!voucher.isEmpty())
        throw DbError(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
}

} // namespace inventory
