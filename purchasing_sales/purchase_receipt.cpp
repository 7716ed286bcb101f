/*
 * Prices the lines of a purchase receipt, fills them from a purchase order, an earlier receipt or
 * an import, and posts the document in either direction. Sale prices go through GetSalePrice,
 * while purchase prices come from the supplier's last price or from the product. Posting runs as
 * beginPosting, postLine for a line, postDocument, then endPosting. postLine only collects work in
 * m_priceLines, m_orderLines and the stock queue, postDocument writes it out, and endPosting
 * empties these so the next posting starts clean.
 */
#include "purchasing_sales/purchase_receipt.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

namespace {

// FormCreate and FormClose must share this section, or the saved options would not be found again
// at the next start.
const QString kSection = QStringLiteral("RKD");

} // namespace

PurchaseReceiptModel::PurchaseReceiptModel(QObject* parent) : PurchaseDocumentModel(receiptKind(), parent) {}

// Static, because the constructor passes the result to the base before this object's own members
// exist.
documents::DocumentKind PurchaseReceiptModel::receiptKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("RKD");
    kind.caption = QStringLiteral("采购入库单");
    kind.partnerLabel = QStringLiteral("供货商");
    kind.partnerPicker = QStringLiteral("GHS");
    kind.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    return kind;
}

void PurchaseReceiptModel::FormCreate()
{
    PurchaseDocumentModel::FormCreate();
    foundation::IniFile& ini = foundation::defaultIni();
    useLastPrice = ini.readBool(kSection, QStringLiteral("DJ1"), false);
    pricesPerWarehouse = ini.readBool(kSection, QStringLiteral("DJ2"), false);
}

void PurchaseReceiptModel::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeBool(kSection, QStringLiteral("DJ1"), useLastPrice);
    ini.writeBool(kSection, QStringLiteral("DJ2"), pricesPerWarehouse);
    ini.save();
}

// The three arguments are the fallback. They are replaced only when the per-warehouse option is
// on, a warehouse is chosen and SP_PRICE has a row for the product. That row then replaces all
// three together, so a null LSJ in it gives a null LSJ on the line, not the product's own.
void PurchaseReceiptModel::GetSalePrice(int row, const QVariant& pfj, const QVariant& lsj, const QVariant& hyj)
{
    QVariant prices[3] = {pfj, lsj, hyj};
    const QString warehouse = masterText(QStringLiteral("CKBM"));
    if (pricesPerWarehouse && !warehouse.isEmpty()) {
        // The column order must match the order of the prices array, since the results are copied
        // by position.
        QSqlQuery q = db().exec(QStringLiteral("select PFJ,LSJ,HYJ from SP_PRICE where CKBM=:ck and SPBM=:sp"),
                                {{"ck", warehouse}, {"sp", lines().value(row, QStringLiteral("SPBM"))}});
        if (q.next())
            for (int i = 0; i < 3; ++i)
                prices[i] = q.value(i);
    }
    setLine(row, QStringLiteral("PFJ"), prices[0]);
    setLine(row, QStringLiteral("LSJ"), prices[1]);
    setLine(row, QStringLiteral("HYJ"), prices[2]);
}

double PurchaseReceiptModel::GetPrice(int row)
{
    return supplierLastPrice(row);
}

// Sale prices are set first, because the supplier's last price ends the method early and would
// otherwise leave them unfilled. Without such a price, the line takes the document's discount and
// the product's purchase price.
void PurchaseReceiptModel::fillLinePrices(int row, const DataSet& product)
{
    GetSalePrice(row, product.value(0, QStringLiteral("PFJ")), product.value(0, QStringLiteral("LSJ")),
                 product.value(0, QStringLiteral("HYJ")));
    if (useLastPrice && applySupplierLastPrice(row))
        return;
    const double price = purchasePrice(product);
    // The discount is stored before the price, so that a calculation started by the price already
    // finds it.
    setLine(row, QStringLiteral("ZK"), wholeDiscount());
    setRecalculating(true);
    assignLine(row, enteredPriceColumn(), price);
}

// Reprices the existing lines for the current supplier, but only while the last-price option is
// on. A line without a supplier price falls back to JJ of the product, and a missing product or a
// null JJ becomes 0.
void PurchaseReceiptModel::afterPartnerStep()
{
    if (!useLastPrice || lines().rowCount() == 0)
        return;
    try {
        // Recalculation stays off during the loop, and the totals are brought up to date once by
        // the Calculate at the end.
        setRecalculating(false);
        for (int row = 0; row < lines().rowCount(); ++row) {
            // This branch sets no price itself. It only recalculates the line, starting from its
            // quantity.
            if (GetPrice(row) > 0) {
                recalcLine(row, QStringLiteral("SL"));
                continue;
            }
            const QVariant price = db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"),
                                               {{"bm", lines().value(row, QStringLiteral("SPBM"))}});
            setLine(row, QStringLiteral("ZK"), wholeDiscount());
            setLine(row, enteredPriceColumn(), price.toDouble());
            foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 0, wholeDiscount(), 0);
        }
    } catch (const DbError& e) {
        // A database error ends the loop at that line: lines already handled keep their new prices
        // and the later ones keep their old.
        warn(e.message());
    }
    // Placed after the catch so that it also runs when a query failed. Otherwise recalculation
    // would stay off for the rest of the editing.
    setRecalculating(true);
    Calculate();
}

void PurchaseReceiptModel::noProductFound(const QString& text, documents::LookUpMode mode)
{
    PurchaseDocumentModel::noProductFound(text, mode);
}

// Both sources share one path and differ in their tables and in the column that supplies the
// quantity. The picker is given the current supplier code.
void PurchaseReceiptModel::copyFrom(ReceiptSource source)
{
    if (!editable())
        return;
    const bool fromOrder = source == ReceiptSource::PurchaseOrder;
    const QString masterTable = fromOrder ? QStringLiteral("DHD_ZB") : QStringLiteral("RKD_ZB");
    DataSet documents;
    const std::optional<QString> chosen = foundation::pickers().ChooseSourceDocument(
        foundation::SourcePickerMode::Full, documents, fromOrder ? QStringLiteral("采购订货单") : kind().caption,
        masterTable, masterText(QStringLiteral("DWBM")));
    const QString number = chosen.value_or(QString());
    // beginPosting opens the order named here. Copying from an earlier receipt empties the link,
    // so that posting does not work on an order the lines did not come from. The link is written
    // before the empty check, so closing the picker without a choice empties it too.
    setMaster(QStringLiteral("ID_DHD"), fromOrder ? number : QString());
    if (number.isEmpty())
        return;
    copySourceLines(
        fromOrder ? QStringLiteral("DHD_MX") : QStringLiteral("RKD_MX"), number, CopyTarget::BlankCurrentLine,
        {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS"},
        [&](int row, const DataSet& copied, int i) {
            // SL is left out of the copied columns because its source differs. An order line with
            // SL 10 and WDSL 4 gives a receipt line of 4, while an earlier receipt hands over its
            // own SL.
            setLine(row, QStringLiteral("SL"),
                    copied.value(i, fromOrder ? QStringLiteral("WDSL") : QStringLiteral("SL")).toDouble());
            // Needs SL already in place, because the box split works from that column.
            foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
            recalcLine(row, QStringLiteral("SL"));
            // Sale prices are not copied from the source document but read afresh from the
            // product. If the product is gone, nulls are passed, and only a row in SP_PRICE can
            // still supply prices.
            QSqlQuery prices = db().exec(QStringLiteral("select PFJ,LSJ,HYJ from BM_SP where BM=:bm"),
                                         {{"bm", lines().value(row, QStringLiteral("SPBM"))}});
            if (prices.next())
                GetSalePrice(row, prices.value(0), prices.value(1), prices.value(2));
            else
                GetSalePrice(row, QVariant(), QVariant(), QVariant());
        });
}

// Fills only what the import left open: a price that is 0, a missing HJ, or a line without an
// amount. Values the import did bring are kept.
void PurchaseReceiptModel::afterImport(int linesBefore)
{
    const QString priceColumn = enteredPriceColumn();
    completeImportedLines(linesBefore, [&](int row, const DataSet& product) {
        // Compares first, so that a line already carrying the document number is not written
        // again.
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
        const auto discountAndTax = [&] {
            foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 1, wholeDiscount(),
                                            context().defaultTaxRate);
        };
        if (lineNumber(row, priceColumn) == 0) {
            // An imported code that matches no product has an empty data set, so the price is set
            // to 0 instead of being read from it.
            setLine(row, priceColumn, product.rowCount() > 0 ? purchasePrice(product) : 0.0);
            discountAndTax();
        }
        // Read after the price step, which may just have filled JE.
        const double amount = lineNumber(row, QStringLiteral("JE"));
        // The imported amount is trusted and only the total is added: JE 100, SE 13 and HJ 0 give
        // HJ 113. With JE 0 the amounts are worked out from the price instead, and with both JE
        // and HJ present the line stays as it is.
        if (amount != 0 && lineNumber(row, QStringLiteral("HJ")) == 0)
            setLine(row, QStringLiteral("HJ"),
                    foundation::RoundMoney(QStringLiteral("价税合计"), amount + lineNumber(row, QStringLiteral("SE"))));
        else if (amount == 0)
            discountAndTax();
    });
}

// ------------------------------------------------------------------------------------------------
// Posting

void PurchaseReceiptModel::beginPosting(StockDirection)
{
    // Must come before the first postLine, which looks up its product among these order lines.
    m_orderLines.open(db(), masterText(QStringLiteral("ID_DHD")));
}

void PurchaseReceiptModel::postLine(int row, StockDirection direction)
{
    const bool approve = direction == StockDirection::Approve;
    // Prices are collected on approval only. In the other direction m_priceLines stays empty,
    // postDocument skips the price step, and the prices remembered at approval are not taken back.
    if (approve)
        SetPrice(row, lineNumber(row, enteredPriceColumn()));
    const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
    queueStock(posting::StockEffect::PurchaseReceipt, direction, product, stockValues(row, true));
    // A product that the order does not contain gives a negative index and moves no order
    // quantity. Otherwise a line of 5 moves the order by 5 on approval and by -5 in the other
    // direction.
    const int orderLine = m_orderLines.locate(product);
    if (orderLine >= 0)
        m_orderLines.move(orderLine,
                          approve ? lineNumber(row, QStringLiteral("SL")) : -lineNumber(row, QStringLiteral("SL")));
}

void PurchaseReceiptModel::postDocument(StockDirection direction)
{
    // The walk queued every line; the products' prices and the stock rows are written now, each
    // table in a few statements.
    if (!m_priceLines.empty()) {
        posting::PurchasePriceRequest request;
        request.supplierCode = masterText(QStringLiteral("DWBM"));
        request.supplierName = masterText(QStringLiteral("DWMC"));
        request.derivePrices = context().derivePricesOnReceipt;
        request.priceDecimals = context().priceDecimals;
        request.salePricesTyped = salePriceEdited();
        request.perWarehouse = pricesPerWarehouse;
        request.warehouse = masterText(QStringLiteral("CKBM"));
        request.warehouseName = masterText(QStringLiteral("CKMC"));
        posting::PostPurchasePrices(db(), request, m_priceLines);
    }
    postQueuedStock();
    postPartnerBalance(QStringLiteral("YINFYE"), direction, masterNumber(QStringLiteral("WJS")));
    m_orderLines.write(db());
}

// Covers the columns that postLine and SetPrice read by name. A column newly read there belongs in
// this list too. The last entry depends on which price column is the entered one.
QStringList PurchaseReceiptModel::postedLineColumns() const
{
    return {QStringLiteral("SPBM"), QStringLiteral("SL"),   QStringLiteral("JE"),   QStringLiteral("DEF1"),
            QStringLiteral("DEF2"), QStringLiteral("DEF3"), QStringLiteral("DEF4"), QStringLiteral("DEF5"),
            QStringLiteral("DJ"),   QStringLiteral("PFJ"),  QStringLiteral("LSJ"),  QStringLiteral("HYJ"),
            enteredPriceColumn()};
}

// Clears whether or not the posting was committed. Price lines left behind would be posted again
// together with those of the next posting.
void PurchaseReceiptModel::endPosting(bool)
{
    m_orderLines.clear();
    m_priceLines.clear();
    clearQueuedStock();
}

// Copies the values now, so postDocument needs no second pass over the lines. The entered price
// and DJ are kept separately, because the entered column need not be DJ.
void PurchaseReceiptModel::SetPrice(int row, double enteredPrice)
{
    posting::PurchasePriceLine line;
    line.product = lines().value(row, QStringLiteral("SPBM")).toString();
    line.enteredPrice = enteredPrice;
    line.unitPrice = lineNumber(row, QStringLiteral("DJ"));
    const char* salePrices[] = {"PFJ", "LSJ", "HYJ"};
    // Kept as variants, so a null sale price stays distinct from a price of 0.
    for (size_t i = 0; i < 3; ++i)
        line.salePrices[i] = lines().value(row, QString::fromLatin1(salePrices[i]));
    m_priceLines.push_back(std::move(line));
}

} // namespace purchasing_sales
