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

const QString kSection = QStringLiteral("RKD");

/// The sale prices and the markups `JG_AUTO` derives them by.
struct MarkedUpPrice
{
    const char* markup;
    const char* price;
};
constexpr MarkedUpPrice kMarkups[] = {{"FD_PFJ", "PFJ"}, {"FD_LSJ", "LSJ"}, {"FD_HYJ", "HYJ"}, {"FD1", "P1"},
                                      {"FD2", "P2"},     {"FD3", "P3"},     {"FD4", "P4"},     {"FD5", "P5"}};

} // namespace

PurchaseReceiptModel::PurchaseReceiptModel(QObject* parent) : PurchaseDocumentModel(receiptKind(), parent) {}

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

void PurchaseReceiptModel::GetSalePrice(int row, const QVariant& pfj, const QVariant& lsj, const QVariant& hyj)
{
    QVariant prices[3] = {pfj, lsj, hyj};
    const QString warehouse = masterText(QStringLiteral("CKBM"));
    if (pricesPerWarehouse && !warehouse.isEmpty()) {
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

void PurchaseReceiptModel::fillLinePrices(int row, const DataSet& product)
{
    GetSalePrice(row, product.value(0, QStringLiteral("PFJ")), product.value(0, QStringLiteral("LSJ")),
                 product.value(0, QStringLiteral("HYJ")));
    if (useLastPrice && applySupplierLastPrice(row))
        return;
    const double price = purchasePrice(product);
    setLine(row, QStringLiteral("ZK"), wholeDiscount());
    setRecalculating(true);
    assignLine(row, enteredPriceColumn(), price);
}

void PurchaseReceiptModel::afterPartnerStep()
{
    if (!useLastPrice || lines().rowCount() == 0)
        return;
    try {
        setRecalculating(false);
        for (int row = 0; row < lines().rowCount(); ++row) {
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
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
}

void PurchaseReceiptModel::noProductFound(const QString& text, documents::LookUpMode mode)
{
    PurchaseDocumentModel::noProductFound(text, mode);
}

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
    setMaster(QStringLiteral("ID_DHD"), fromOrder ? number : QString());
    if (number.isEmpty())
        return;
    copySourceLines(
        fromOrder ? QStringLiteral("DHD_MX") : QStringLiteral("RKD_MX"), number, CopyTarget::BlankCurrentLine,
        {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS"},
        [&](int row, const DataSet& copied, int i) {
            setLine(row, QStringLiteral("SL"),
                    copied.value(i, fromOrder ? QStringLiteral("WDSL") : QStringLiteral("SL")).toDouble());
            foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
            recalcLine(row, QStringLiteral("SL"));
            QSqlQuery prices = db().exec(QStringLiteral("select PFJ,LSJ,HYJ from BM_SP where BM=:bm"),
                                         {{"bm", lines().value(row, QStringLiteral("SPBM"))}});
            if (prices.next())
                GetSalePrice(row, prices.value(0), prices.value(1), prices.value(2));
            else
                GetSalePrice(row, QVariant(), QVariant(), QVariant());
        });
}

void PurchaseReceiptModel::afterImport(int linesBefore)
{
    const QString priceColumn = enteredPriceColumn();
    completeImportedLines(linesBefore, [&](int row, const DataSet& product) {
        if (lines().value(row, QStringLiteral("ID")).toString() != currentNumber())
            setLine(row, QStringLiteral("ID"), currentNumber());
        const auto discountAndTax = [&] {
            foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 1, wholeDiscount(),
                                            context().defaultTaxRate);
        };
        if (lineNumber(row, priceColumn) == 0) {
            setLine(row, priceColumn, product.rowCount() > 0 ? purchasePrice(product) : 0.0);
            discountAndTax();
        }
        const double amount = lineNumber(row, QStringLiteral("JE"));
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
    m_orderLines.open(db(), masterText(QStringLiteral("ID_DHD")));
}

void PurchaseReceiptModel::postLine(int row, StockDirection direction)
{
    const bool approve = direction == StockDirection::Approve;
    if (approve)
        SetPrice(row, lineNumber(row, enteredPriceColumn()));
    postStock(posting::StockEffect::PurchaseReceipt, direction, row, true);
    const int orderLine = m_orderLines.locate(lines().value(row, QStringLiteral("SPBM")).toString());
    if (orderLine >= 0)
        m_orderLines.move(orderLine,
                          approve ? lineNumber(row, QStringLiteral("SL")) : -lineNumber(row, QStringLiteral("SL")));
}

void PurchaseReceiptModel::postDocument(StockDirection direction)
{
    postPartnerBalance(QStringLiteral("YINFYE"), direction, masterNumber(QStringLiteral("WJS")));
    m_orderLines.write(db());
}

void PurchaseReceiptModel::endPosting(bool)
{
    m_orderLines.clear();
}

void PurchaseReceiptModel::SetPrice(int row, double enteredPrice)
{
    DataSet product;
    product.setUpdateTable(QStringLiteral("BM_SP"), {QStringLiteral("BM")});
    // Only the columns the memory reads or writes: this runs for every line of an approval.
    product.open(db(),
                 QStringLiteral("select BM,JJ,GZJ,GHSBM,GHSMC,PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,FD_PFJ,FD_LSJ,FD_HYJ,FD1,FD2,"
                                "FD3,FD4,FD5 from BM_SP where BM=:bm"),
                 {{"bm", lines().value(row, QStringLiteral("SPBM"))}});
    if (product.rowCount() == 0)
        return;
    if (enteredPrice > 0) {
        product.setValue(0, QStringLiteral("GZJ"), enteredPrice);
        product.setValue(0, QStringLiteral("JJ"), lineNumber(row, QStringLiteral("DJ")));
    }
    product.setValue(0, QStringLiteral("GHSBM"), masterText(QStringLiteral("DWBM")));
    product.setValue(0, QStringLiteral("GHSMC"), masterText(QStringLiteral("DWMC")));
    if (context().derivePricesOnReceipt) {
        // A line without a price derives nothing: a 0 price would otherwise zero every marked-up
        // sale price of the product.
        if (enteredPrice > 0)
            for (const MarkedUpPrice& pair : kMarkups) {
                const double markup = product.value(0, QString::fromLatin1(pair.markup)).toDouble();
                if (markup == 0)
                    continue;
                product.setValue(0, QString::fromLatin1(pair.price),
                                 foundation::RoundDecimals(context().priceDecimals, std::nullopt,
                                                           enteredPrice * (1 + markup / 100)));
            }
    } else if (salePriceEdited()) {
        DataSet* target = &product;
        DataSet warehousePrice;
        if (pricesPerWarehouse) {
            product.writeChanges(db());
            warehousePrice.setUpdateTable(QStringLiteral("SP_PRICE"), {QStringLiteral("CKBM"), QStringLiteral("SPBM")});
            warehousePrice.open(
                db(), QStringLiteral("select * from SP_PRICE where CKBM=:ck and SPBM=:sp"),
                {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", lines().value(row, QStringLiteral("SPBM"))}});
            if (warehousePrice.rowCount() == 0) {
                warehousePrice.append();
                warehousePrice.setValue(0, QStringLiteral("SPBM"), lines().value(row, QStringLiteral("SPBM")));
                warehousePrice.setValue(0, QStringLiteral("CKBM"), masterText(QStringLiteral("CKBM")));
                warehousePrice.setValue(0, QStringLiteral("CKMC"), masterText(QStringLiteral("CKMC")));
            }
            target = &warehousePrice;
        }
        for (const char* field : {"PFJ", "LSJ", "HYJ"}) {
            const QString name = QString::fromLatin1(field);
            // Lines whose sale prices were never filled (imported ones) keep the product's prices.
            if (lines().value(row, name).isNull())
                continue;
            target->setValue(0, name, lines().value(row, name));
        }
        target->writeChanges(db());
        if (target == &warehousePrice)
            return;
    }
    product.writeChanges(db());
}

} // namespace purchasing_sales
