/*
 * Runs an order to a supplier from entry to approval: it prices lines, tracks what has not
 * arrived, fills a panel about the current product and posts the prepayment. Signals from the line
 * and master data drive the follow-up work, and the recalculation flag gates it. Bulk steps switch
 * the flag off, write whole lines with their amounts, then switch it on and total once. Saving
 * passes through the checks, which an approved order skips. Approval and its withdrawal share one
 * posting step, and a receipt that refers to the order stands against withdrawal.
 */
#include "purchasing_sales/purchase_order.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_lookup.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

namespace {

const QString kSection = QStringLiteral("DHD");

/// The summed line fields; those with a master total name its rounding label.
constexpr documents::OrderTotal kOrderTotals[] = {
    {"SL", "ZSL", "总数量", true},    {"JS", "ZJS", "总件数", false},   {"SS", "ZSS", "总散数", false},
    {"JE", "ZJE", "总金额", false},   {"SE", "ZSE", "总税额", false},   {"HJ", "ZHJ", "总合计", false},
    {"YDSL", nullptr, nullptr, true}, {"WDSL", nullptr, nullptr, true},
};

/// The product fields a line of a request or a suggestion takes, named alike on both sides.
constexpr const char* kProductFields[] = {"SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "PFJ", "LSJ", "HYJ"};
// copyFromOrder reads its query result by position into these names, so their order must match the
// select list PFJ, LSJ, HYJ there.
constexpr const char* kSalePrices[] = {"PFJ", "LSJ", "HYJ"};

// The decimals come from the session's quantity setting, so the panel's stock and sales figures
// are formatted alike.
QString quantityText(double value)
{
    return foundation::FormatAmount(12, foundation::dm().context().quantityDecimals, true, value);
}

} // namespace

PurchaseOrderModel::PurchaseOrderModel(QObject* parent) : PurchaseDocumentModel(orderKind(), parent)
{
    // Connected after the base: its recalculation of a changed line has run when these do.
    connect(&lines(), &DataSet::valueChanged, this, &PurchaseOrderModel::onLineFieldChanged);
    // Setting YJS from code passes through here as well as typing does, so the settlement line
    // follows the prepayment whichever way it was set.
    connect(&master(), &DataSet::valueChanged, this, &PurchaseOrderModel::onMasterFieldChanged);
    connect(this, &documents::DocumentModel::documentLoaded, this, &PurchaseOrderModel::onDocumentShown);
    connect(this, &documents::DocumentModel::currentLineChanged, this, &PurchaseOrderModel::refreshProductInfo);
}

// The code set here is also what unapprove passes to the rights check, and the caption is the
// title copyFromOrder gives its picker.
documents::DocumentKind PurchaseOrderModel::orderKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("DHD");
    kind.caption = QStringLiteral("采购订货单");
    kind.partnerLabel = QStringLiteral("供货商");
    kind.partnerPicker = QStringLiteral("GHS");
    kind.hasWarehouse = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.createsDefaultPartner = false;
    kind.costColumns = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    return kind;
}

void PurchaseOrderModel::FormCreate()
{
    // The base creation comes first; the settlement method list is then opened with the order's
    // own filter.
    PurchaseDocumentModel::FormCreate();
    // A prepayment is money paid out: the methods without an account (kind 9) cannot carry it.
    settlementMethods().open(db(),
                             QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1) order by BM") +
                                 db().dialect().textOrder());
    const QDate today = context().workingDateOrToday();
    m_deliveryDate = today.addDays(30);
    foundation::IniFile& ini = foundation::defaultIni();
    rememberedPlace = ini.readString(kSection, QStringLiteral("DHDD"));
    rememberedContact = ini.readString(kSection, QStringLiteral("LXR"));
    rememberedPhone = ini.readString(kSection, QStringLiteral("LXDH"));
    // Kept as text because the user edits it freely; refreshProductInfo decides whether it is a
    // number.
    m_salesDays = ini.readString(kSection, QStringLiteral("Days1"), QStringLiteral("30"));
    useLastPrice = ini.readBool(kSection, QStringLiteral("DJ"), false);
}

// Keys and defaults pair with those read in FormCreate: a key renamed in one place only would lose
// the setting at the next start. Nothing reaches the file before save().
void PurchaseOrderModel::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kSection, QStringLiteral("DHDD"), rememberedPlace);
    ini.writeString(kSection, QStringLiteral("LXR"), rememberedContact);
    ini.writeString(kSection, QStringLiteral("LXDH"), rememberedPhone);
    ini.writeString(kSection, QStringLiteral("Days1"), m_salesDays);
    ini.writeBool(kSection, QStringLiteral("DJ"), useLastPrice);
    ini.save();
}

void PurchaseOrderModel::newDocumentDefaults()
{
    setMaster(QStringLiteral("DHDD"), rememberedPlace);
    setMaster(QStringLiteral("LXR"), rememberedContact);
    setMaster(QStringLiteral("LXDH"), rememberedPhone);
    // A new order starts as not terminated; setTerminated switches the same field between T and F.
    setMaster(QStringLiteral("ZZ"), QStringLiteral("F"));
}

void PurchaseOrderModel::onDocumentShown()
{
    if (!isOpen()) {
        // Forgetting the number makes the same order count as newly shown when it is opened again,
        // so its stored delivery date is read afresh.
        m_shownNumber.clear();
        refreshProductInfo();
        return;
    }
    // documentLoaded is also emitted for an order already on show, as linesCopied does. Returning
    // here keeps a delivery date the user has picked but not saved from being replaced by the
    // stored one.
    if (m_shownNumber == currentNumber())
        return;
    m_shownNumber = currentNumber();
    // A new order keeps the delivery date the picker holds; a stored one shows its own.
    if (!isNew()) {
        const QDateTime delivery = foundation::toDateTime(master().value(0, QStringLiteral("JHRQ")));
        // An order stored without a valid delivery date leaves the picker at the date it had.
        if (delivery.isValid())
            m_deliveryDate = delivery.date();
    }
    refreshProductInfo();
}

// Takes the values from the saved order, so the next new order proposes them within the same
// session; FormClose is what carries them over to the next one.
void PurchaseOrderModel::afterSave()
{
    rememberedPlace = masterText(QStringLiteral("DHDD"));
    rememberedContact = masterText(QStringLiteral("LXR"));
    rememberedPhone = masterText(QStringLiteral("LXDH"));
}

void PurchaseOrderModel::setTerminated(bool terminated)
{
    // Only an open document is required, not an editable one, since the flag may change after
    // approval.
    if (!isOpen())
        return;
    setMaster(QStringLiteral("ZZ"), terminated ? QStringLiteral("T") : QStringLiteral("F"));
}

// ------------------------------------------------------------------------------------------------
// Prices and lines

void PurchaseOrderModel::setUseLastPrice(bool checked)
{
    useLastPrice = checked;
    // Running the partner step again reprices the existing lines when the box is ticked. When it
    // is cleared, afterPartnerStep returns early and the lines keep the prices they have.
    if (editable())
        PartnerStep(masterText(QStringLiteral("DWBM")), false);
}

double PurchaseOrderModel::GetPrice(int row)
{
    return supplierLastPrice(row);
}

// Reprices every line that has a product for the newly chosen supplier, but only while the last
// price option is on. A line the supplier has delivered takes those prices; another falls back to
// the product's JJ at discount 100.
void PurchaseOrderModel::afterPartnerStep()
{
    refreshProductInfo();
    if (!useLastPrice || lines().rowCount() == 0)
        return;
    try {
        // With the flag off, onLineFieldChanged ignores the single writes, so a half-repriced line
        // triggers no totals.
        setRecalculating(false);
        for (int row = 0; row < lines().rowCount(); ++row) {
            if (lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
                continue;
            if (GetPrice(row) > 0) {
                // GetPrice has already copied the prices into the line, so only the amounts are
                // left to work out from the quantity.
                recalcLine(row, QStringLiteral("SL"));
                continue;
            }
            const QVariant price = db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"),
                                               {{"bm", lines().value(row, QStringLiteral("SPBM"))}});
            setLine(row, QStringLiteral("ZK"), 100.0);
            // The fallback price must be in the entered price column before the next call derives
            // the line's other amounts from it.
            setLine(row, enteredPriceColumn(), price.toDouble());
            foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 0, 100, 0);
        }
    } catch (const DbError& e) {
        // Lines repriced before the failure keep their new prices; the flag and the totals are
        // still restored below.
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
}

void PurchaseOrderModel::openProductQuery(DataSet& products, const QString& text, documents::LookUpMode mode)
{
    // The pick list shows each product's available quantity over all warehouses as "数量".
    foundation::openProductLookUp(products, db(),
                                  {.text = text,
                                   .codeOnly = mode == documents::LookUpMode::ByCode,
                                   .stock = foundation::ProductStock::AvailableSummed});
}

void PurchaseOrderModel::fillLinePrices(int row, const DataSet& product)
{
    setLine(row, QStringLiteral("WDSL"), 1.0);
    setLine(row, QStringLiteral("YDSL"), QVariant());
    for (const char* field : kSalePrices)
        setLine(row, QString::fromLatin1(field), product.value(0, QString::fromLatin1(field)));
    // The receipt lookup runs only with the option on. When it succeeds, it has already
    // recalculated the line and the totals; otherwise the line starts at discount 100 from the
    // product's own price.
    if (!useLastPrice || !applySupplierLastPrice(row)) {
        setLine(row, QStringLiteral("ZK"), 100.0);
        // Switched on before the price is assigned, because change handlers such as
        // onLineFieldChanged do nothing while the flag is off.
        setRecalculating(true);
        assignLine(row, enteredPriceColumn(), purchasePrice(product));
    }
    refreshProductInfo();
}

void PurchaseOrderModel::onLineFieldChanged(int row, int field)
{
    // Bulk copying writes WDSL itself with the flag off, so this handler must stay out of it.
    if (!recalculating() || !isOpen())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    if (name == u"SL") {
        // An order line's quantity keeps what has not arrived yet in step.
        const long double outstanding =
            static_cast<long double>(lineNumber(row, QStringLiteral("SL"))) - lineNumber(row, QStringLiteral("YDSL"));
        // An order of 10 with 3 arrived has 7 outstanding. Writing WDSL cannot loop, as this
        // handler acts on SL and SPBM only.
        setLine(row, QStringLiteral("WDSL"), static_cast<double>(outstanding));
        // The totals include WDSL, so they have to be taken after it has changed.
        Calculate();
    } else if (name == u"SPBM" && row == currentLine()) {
        // The panel describes the current line only; a product changed in another line does not
        // concern it.
        refreshProductInfo();
    }
}

void PurchaseOrderModel::onMasterFieldChanged(int, int field)
{
    if (!recalculating() || !editable())
        return;
    const QString name = master().fieldNames().value(field).toUpper();
    if (name == u"YJS")
        copyPrepaymentToSettlement();
}

// Handles the prepayment here and leaves other fields to the base. On false nothing was stored:
// the order is not editable or the text is not valid for two decimals.
bool PurchaseOrderModel::setMasterText(const QString& field, const QString& text)
{
    if (field.compare(u"YJS", Qt::CaseInsensitive) != 0)
        return PurchaseDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField numeric;
    numeric.name = QStringLiteral("YJS");
    numeric.decimals = 2;
    numeric.label = QStringLiteral("预付");
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    // Cleared text is stored as null rather than 0.
    setMaster(QStringLiteral("YJS"), text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    return true;
}

void PurchaseOrderModel::setSettlementMethod(const QString& code)
{
    PurchaseDocumentModel::setSettlementMethod(code);
    // The settlement line carries the prepayment.
    if (editable())
        copyPrepaymentToSettlement();
}

void PurchaseOrderModel::Calculate()
{
    if (!isOpen())
        return;
    // The result is kept because footers() hands out this copy; the signal comes after it so that
    // listeners read the new sums.
    m_orderFooters = sumOrderTotals(kOrderTotals);
    emit totalsChanged();
}

// ------------------------------------------------------------------------------------------------
// The product information panel

void PurchaseOrderModel::setSalesDays(const QString& days)
{
    m_salesDays = days;
    refreshProductInfo();
}

void PurchaseOrderModel::refreshProductInfo()
{
    // Emptied first, so that a line without product or a failed query shows blanks and not the
    // figures of the product before.
    m_history.clear();
    m_stockQuantity.clear();
    m_salesQuantity.clear();
    const QString product = currentProduct();
    if (!product.isEmpty()) {
        try {
            // Lowest unit price first, and the newest receipt first among equal prices; the limit
            // then keeps ten.
            m_history.open(db(),
                           QStringLiteral("select Z.RQ,Z.ID,Z.DWMC,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ "
                                          "from RKD_ZB Z,RKD_MX M where Z.ID=M.ID and M.SPBM=:SPBM "
                                          "order by M.DJ,Z.RQ desc,M.ID desc") +
                               db().dialect().limit(10),
                           {{"SPBM", product}});
            m_stockQuantity = quantityText(
                db().scalar(QStringLiteral("select sum(KYSL) from KC_KCDTB where SPBM=:sp"), {{"sp", product}})
                    .toDouble());
            // Text that is not a number leaves the sales figure blank without a warning.
            if (foundation::IsNumber(m_salesDays)) {
                // Deliveries dated from that many days before the working date up to it, approved or not.
                const int days = static_cast<int>(std::floor(m_salesDays.trimmed().toDouble()));
                // With 30 days and a working date of 31 March the range runs from 1 March 00:00:00
                // to 31 March 23:59:59, so both end days count in full.
                const QDate today = context().workingDateOrToday();
                m_salesQuantity = quantityText(
                    db().scalar(QStringLiteral("select sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and "
                                               "M.SPBM=:sp and Z.RQ between :rq1 and :rq2"),
                                {{"sp", product},
                                 {"rq1", QDateTime(today.addDays(-days), QTime(0, 0))},
                                 {"rq2", QDateTime(today, QTime(23, 59, 59))}})
                        .toDouble());
            }
        } catch (const DbError& e) {
            // Figures read before the failure stay, later ones remain blank, and the signal below
            // is sent either way.
            warn(e.message());
        }
    }
    emit productInfoChanged();
}

// ------------------------------------------------------------------------------------------------
// Lines from an earlier order, a replenishment request and the suggestions

int PurchaseOrderModel::targetLine()
{
    // Reuses the current line while its product is empty, so a fresh blank line is not left above
    // the copied ones. Writing SPBM is what marks a line as taken, so callers must fill it before
    // they ask again.
    const int row = currentLine();
    if (row < 0 || row >= lines().rowCount() || !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        return appendLine();
    return row;
}

// Each bulk copy has to end here, after a database error too: this switches recalculation back on
// and totals the lines that did arrive.
void PurchaseOrderModel::linesCopied()
{
    setCurrentLine(0);
    setRecalculating(true);
    Calculate();
    // Called directly because onDocumentShown returns early for the signal below when the order's
    // number has not changed.
    refreshProductInfo();
    emit documentLoaded();
}

void PurchaseOrderModel::copyFromOrder()
{
    if (!editable())
        return;
    const std::optional<QString> chosen = chooseSourceDocument(kind().caption, QStringLiteral("DHD_ZB"));
    if (!chosen)
        return;
    try {
        DataSet source;
        source.open(db(), QStringLiteral("select * from DHD_MX where ID=:id order by XH"), {{"id", *chosen}});
        // Keeps the amounts as the earlier order stored them; recalculating could round them
        // differently.
        setRecalculating(false);
        for (int i = 0; i < source.rowCount(); ++i) {
            const int row = targetLine();
            for (const char* field : {"SPBM", "SPMC", "SX01",  "SX02", "SX03", "SX04",  "JLDW", "MJSL", "JS", "SS",
                                      "SL",   "YJ",   "YJ_HS", "ZK",   "DJ",   "DJ_HS", "JE",   "RT",   "SE", "HJ"})
                setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
            // Nothing of the new order has arrived, so the whole quantity is outstanding, however
            // much of the source order was received.
            setLine(row, QStringLiteral("WDSL"), source.value(i, QStringLiteral("SL")));
            QSqlQuery prices = db().exec(QStringLiteral("select PFJ,LSJ,HYJ from BM_SP where BM=:bm"),
                                         {{"bm", source.value(i, QStringLiteral("SPBM"))}});
            const bool found = prices.next();
            // Sale prices come from the product as it is now, not from the old order; they are
            // cleared when the product no longer exists.
            for (int p = 0; p < 3; ++p)
                setLine(row, QString::fromLatin1(kSalePrices[p]), found ? prices.value(p) : QVariant());
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    linesCopied();
}

// Expects recalculation to be off and SPBM and SPMC to be set by the caller, because the sources
// name those two differently.
void PurchaseOrderModel::fillProductLine(int row, const DataSet& source, int sourceRow, double quantity, double price)
{
    for (const char* field : kProductFields)
        setLine(row, QString::fromLatin1(field), source.value(sourceRow, QString::fromLatin1(field)));
    setLine(row, QStringLiteral("SL"), quantity);
    setLine(row, QStringLiteral("WDSL"), quantity);
    setLine(row, QStringLiteral("RT"), context().defaultTaxRate);
    setLine(row, QStringLiteral("ZK"), 100.0);
    setLine(row, enteredPriceColumn(), price);
    // Quantity, tax rate, discount and price must all be in the line by now, since the amounts are
    // worked out from them.
    foundation::ApplyDiscountAndTax(QStringLiteral("JJ"), lines(), row, 0, 100, 0);
    foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
}

void PurchaseOrderModel::copyFromReplenishmentRequest()
{
    if (!editable())
        return;
    DataSet documents;
    const std::optional<QString> chosen =
        foundation::pickers().ChooseSourceDocument(foundation::SourcePickerMode::Full, documents,
                                                   QStringLiteral("销售补货单"), QStringLiteral("BHD_ZB"), QString());
    // The picker can also return an empty number, which counts as no choice.
    if (!chosen || chosen->isEmpty())
        return;
    try {
        // One line per product: a request may list a product more than once.
        DataSet products;
        // Quantities 5 and 3 of one product become a single line of 8. The inner join drops
        // products that are missing from BM_SP, and S.* supplies the fields fillProductLine
        // copies.
        products.open(db(),
                      QStringLiteral("select S.*,B.SL from BM_SP S inner join (select SPBM,sum(SL) as SL from BHD_MX "
                                     "where ID=:id group by SPBM) B on S.BM=B.SPBM order by S.LB,S.BM"),
                      {{"id", *chosen}});
        setRecalculating(false);
        for (int i = 0; i < products.rowCount(); ++i) {
            const int row = targetLine();
            setLine(row, QStringLiteral("SPBM"), products.value(i, QStringLiteral("BM")));
            setLine(row, QStringLiteral("SPMC"), products.value(i, QStringLiteral("MC")));
            double price = products.value(i, QStringLiteral("GZJ")).toDouble();
            // A negative GZJ also gives way to JJ here, whereas purchasePrice replaces only a
            // zero.
            if (price <= 0)
                price = products.value(i, QStringLiteral("JJ")).toDouble();
            fillProductLine(row, products, i, products.value(i, QStringLiteral("SL")).toDouble(), price);
        }
    } catch (const DbError& e) {
        warn(e.message());
    }
    linesCopied();
}

void PurchaseOrderModel::takeSuggestions(const DataSet& rows)
{
    if (!editable())
        return;
    // No database is read in this loop, so there is no error to catch between switching the flag
    // off and linesCopied.
    setRecalculating(false);
    for (int i = 0; i < rows.rowCount(); ++i) {
        const int row = targetLine();
        setLine(row, QStringLiteral("SPBM"), rows.value(i, QStringLiteral("SPBM")));
        setLine(row, QStringLiteral("SPMC"), rows.value(i, QStringLiteral("SPMC")));
        // Quantity and price are taken as the suggestion row gives them; the product's own prices
        // are not consulted.
        fillProductLine(row, rows, i, rows.value(i, QStringLiteral("DHSL")).toDouble(),
                        rows.value(i, QStringLiteral("DHDJ")).toDouble());
    }
    linesCopied();
}

// ------------------------------------------------------------------------------------------------
// Checks, approval

bool PurchaseOrderModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Of an approved order only the terminated flag changes; its fields stay as approved.
    if (isApproved())
        return true;
    const auto store = [this](const QString& field, const QDate& day) {
        const QDateTime value(day, QTime(0, 0));
        // Writes only when the day differs, so checking an unchanged order does not touch its
        // fields.
        if (foundation::toDateTime(master().value(0, field)) != value)
            setMaster(field, value);
    };
    // The dates are stored before the checks, so they stay in the order even when a check below
    // refuses it.
    store(QStringLiteral("RQ"), date());
    store(QStringLiteral("JHRQ"), m_deliveryDate);

    const auto refuse = [this](const QString& text, const QString& focus) {
        warn(text);
        requestFocus(focus);
        return false;
    };
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[供货商]呢！"), QStringLiteral("DWBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    if (masterText(QStringLiteral("JSFSBM")).isEmpty())
        return refuse(QStringLiteral("还没有填写[结算方式]呢！"), QStringLiteral("JSFSBM"));
    // Compared at two decimals so that tiny binary differences do not refuse a full prepayment:
    // 100.004 against 100.00 passes, 100.01 does not.
    if (foundation::roundToDecimals(2, masterNumber(QStringLiteral("YJS"))) >
        foundation::roundToDecimals(2, masterNumber(QStringLiteral("ZHJ"))))
        return refuse(QStringLiteral("[预付]不能大于[总合计]！"), QStringLiteral("YJS"));
    return true;
}

bool PurchaseOrderModel::CheckMX()
{
    // The lines of an approved order are not checked again, matching CheckZB, so a changed
    // terminated flag can be saved.
    return isApproved() || PurchaseDocumentModel::CheckMX();
}

void PurchaseOrderModel::approve()
{
    saveAndApprove();
}

// One receipt is enough to stand against the withdrawal, so the lowest number is read and the rest
// are left.
QString PurchaseOrderModel::referringReceipt()
{
    return db()
        .scalar(QStringLiteral("select ID from RKD_ZB where ID_DHD=:id order by ID") + db().dialect().limit(1),
                {{"id", currentNumber()}})
        .toString();
}

void PurchaseOrderModel::unapprove()
{
    // The right is asked for before anything is looked up.
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("Not OK")))
        return;
    // The lookup is passed as a function, so it queries the receipts when it is called and not
    // beforehand.
    if (orderMayBeUnapproved([this] { return referringReceipt(); }, QStringLiteral("采购入库单")))
        WriteKC(StockDirection::Withdraw);
}

// Uses the same receipt lookup as unapprove, so a receipt saved in the meantime is found as well.
void PurchaseOrderModel::recheckUnapprovalGuards()
{
    recheckOrderUnapproval([this] { return referringReceipt(); }, QStringLiteral("采购入库单"));
}

void PurchaseOrderModel::postDocument(StockDirection direction)
{
    // Only the prepayment moves: it is the supplier's advance paid while the order is approved.
    setMaster(QStringLiteral("WJS"), QVariant());
    const double prepaid = masterNumber(QStringLiteral("YJS"));
    if (prepaid <= 0)
        return;
    setMaster(QStringLiteral("WJS"), prepaid);
    // A prepayment of 500 moves YUFYE by 500; the direction decides whether it is booked or taken
    // back, so both ways must use the same amount.
    postPartnerBalance(QStringLiteral("YUFYE"), direction, prepaid);
}

} // namespace purchasing_sales
