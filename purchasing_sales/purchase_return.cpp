/*
 * Prices the lines of a purchase return, limits the product search to what the warehouse can give
 * back, copies lines from a receipt, and posts stock and partner balance. The product search and
 * the stock picker both need a warehouse first, because they work on its stock. A new line tries
 * the supplier's last price, then the product's purchase price, then the warehouse's cost.
 * postLine queues stock, postDocument writes it with the balance, and endPosting empties the
 * queue.
 */
#include "purchasing_sales/purchase_return.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

PurchaseReturnModel::PurchaseReturnModel(QObject* parent) : PurchaseDocumentModel(returnKind(), parent) {}

documents::DocumentKind PurchaseReturnModel::returnKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("THD");
    kind.caption = QStringLiteral("采购退货单");
    kind.partnerLabel = QStringLiteral("供货商");
    kind.partnerPicker = QStringLiteral("GHS");
    kind.termField = QStringLiteral("SKQX");
    kind.dueField = QStringLiteral("SKQZ");
    kind.dueLabel = QStringLiteral("应收");
    kind.paidNowLabel = QStringLiteral("本次现收");
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    // Quantities are entered as positive numbers. postLine marks the movement as a return through
    // its stock effect and does not negate anything itself.
    kind.positiveQuantityOnly = true;
    kind.createsDefaultPartner = false;
    kind.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    return kind;
}

// A negative row means that no partner was found and gives a term of 0, as does an empty XYTS.
int PurchaseReturnModel::partnerTerm(const DataSet& partners, int row) const
{
    return row >= 0 ? partners.value(row, QStringLiteral("XYTS")).toInt() : 0;
}

// The flag must be set before the partner step, because afterPartnerStep reads it to decide
// whether to reprice the lines. After clearing the box it returns at once, so it does not bring
// back earlier prices.
void PurchaseReturnModel::setUseLastPrice(bool checked)
{
    useLastPrice = checked;
    PartnerStep(masterText(QStringLiteral("DWBM")), false);
}

double PurchaseReturnModel::GetPrice(int row)
{
    return supplierLastPrice(row);
}

// Gives each line the supplier's last price or, where that is 0, JJ of the product: no supplier
// price and JJ 12.5 give 12.5. Unlike in the receipt, both cases then take the document's discount
// and the same calculation.
void PurchaseReturnModel::afterPartnerStep()
{
    if (!useLastPrice || lines().rowCount() == 0)
        return;
    try {
        setRecalculating(false);
        for (int row = 0; row < lines().rowCount(); ++row) {
            double price = GetPrice(row);
            if (price == 0)
                price = db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"),
                                    {{"bm", lines().value(row, QStringLiteral("SPBM"))}})
                            .toDouble();
            setLine(row, QStringLiteral("ZK"), wholeDiscount());
            setLine(row, enteredPriceColumn(), price);
            foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 0, wholeDiscount(), 0);
        }
    } catch (const DbError& e) {
        // Lines repriced before the error keep their new prices. The steps below still run, so
        // recalculation is switched on again and the totals match the lines.
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
}

// Checks for a warehouse before searching, because openProductQuery filters by it.
bool PurchaseReturnModel::FillSP(const QString& text, documents::LookUpMode mode)
{
    if (!editable() || needsWarehouse())
        return false;
    return PurchaseDocumentModel::FillSP(text, mode);
}

void PurchaseReturnModel::openProductQuery(DataSet& products, const QString& text, documents::LookUpMode mode)
{
    // Without negative stock only what the warehouse has available can go back.
    openAvailableProductQuery(products, masterText(QStringLiteral("CKBM")), text, mode);
}

void PurchaseReturnModel::noProductFound(const QString&, documents::LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    // Only typed text sends the user back to the cell to correct it. Other look-up modes just show
    // the warning.
    if (mode == documents::LookUpMode::Typed)
        emit backToProductCell();
}

// Tries three sources in turn and stops at the first that has a price. Recalculation is switched
// on before the assignment, so the amounts can follow the price.
void PurchaseReturnModel::fillLinePrices(int row, const DataSet& product)
{
    if (useLastPrice && applySupplierLastPrice(row))
        return;
    const double price = purchasePrice(product);
    setLine(row, QStringLiteral("ZK"), wholeDiscount());
    setRecalculating(true);
    if (price != 0) {
        // The return keeps the cost lookup below from overwriting a price that was found.
        assignLine(row, enteredPriceColumn(), price);
        return;
    }
    // A product without purchase prices goes back at the warehouse's moving average cost.
    const QVariant cost =
        db().scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                    {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", lines().value(row, QStringLiteral("SPBM"))}});
    // The cost goes into DJ itself, whichever column is the entered one. A product without a stock
    // row in this warehouse gets 0.
    assignLine(row, QStringLiteral("DJ"), cost.toDouble());
}

void PurchaseReturnModel::chooseProducts()
{
    if (!editable() || needsWarehouse())
        return;
    foundation::StockPickerOptions options;
    options.warehouse = masterText(QStringLiteral("CKBM"));
    const std::optional<QStringList> chosen = foundation::pickers().ChooseStockProducts(options);
    // A cancelled picker returns no value and leaves the lines untouched.
    if (chosen)
        fillChosenProducts(*chosen);
}

// Quantities, prices, tax and amounts are all copied, so no per-line step is passed to recalculate
// them, unlike in the receipt's copyFrom. The lines therefore keep the receipt's figures and do
// not take the supplier's last price here.
void PurchaseReturnModel::copyFromReceipt()
{
    if (!editable())
        return;
    const std::optional<QString> chosen = chooseSourceDocument(QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"));
    if (!chosen)
        return;
    copySourceLines(QStringLiteral("RKD_MX"), *chosen, CopyTarget::BlankCurrentLine,
                    {"SPBM", "SPMC", "SX01",  "SX02",  "SX03", "SX04", "JLDW", "MJSL", "SL", "JS",
                     "SS",   "YJ",   "YJ_HS", "DJ_HS", "ZK",   "DJ",   "JE",   "RT",   "SE", "HJ"});
}

void PurchaseReturnModel::postLine(int row, StockDirection direction)
{
    queueStock(posting::StockEffect::PurchaseReturn, direction, lines().value(row, QStringLiteral("SPBM")).toString(),
               stockValues(row, false));
}

// Writes the stock queued by postLine, then moves the partner's YINSYE by the document's WJS. The
// receipt uses YINFYE for the same step.
void PurchaseReturnModel::postDocument(StockDirection direction)
{
    postQueuedStock();
    postPartnerBalance(QStringLiteral("YINSYE"), direction, masterNumber(QStringLiteral("WJS")));
}

// Runs the same way after success and failure, so that queued lines cannot slip into the next
// posting.
void PurchaseReturnModel::endPosting(bool)
{
    clearQueuedStock();
}

} // namespace purchasing_sales
