/*
 * Runs a customer's sales order from entry to approval on top of the shared sales document. Line
 * edits reach onLineFieldChanged, which resets the undelivered quantity and sums the totals again;
 * those totals then cap the prepayment in CheckZB. The prepayment is typed into the master, copied
 * to the settlement line and, on approval, posted to the customer's advance balance, while the
 * lines reserve stock. Withdrawing runs the same posting hooks in the other direction, guarded by
 * a search for deliveries that name the order. The history panel depends on the customer and the
 * current line's product, so it is read again when a document is shown, the line changes or the
 * product changes.
 */
#include "purchasing_sales/sales_order.h"

#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/print/print_values.h"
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

/// The summed line fields; those with a master total name its rounding label.
constexpr documents::OrderTotal kOrderTotals[] = {
    {"SL", "ZSL", "总数量", true},    {"JS", "ZJS", "总件数", false},   {"SS", "ZSS", "总散数", false},
    {"JE", "ZJE", "总金额", false},   {"SE", "ZSE", "总税额", false},   {"HJ", "ZHJ", "总合计", false},
    {"YFSL", nullptr, nullptr, true}, {"WFSL", nullptr, nullptr, true},
};

// Null counts as different even from 0, so a fresh field gets a real number written. The tolerance
// absorbs floating-point noise: a stored 5 against 5.0000000001 is the same quantity.
bool differs(const QVariant& stored, double value)
{
    return stored.isNull() || std::abs(stored.toDouble() - value) > 1e-9;
}

} // namespace

SalesOrderModel::SalesOrderModel(QObject* parent) : SalesDocumentModel(orderKind(), SalesKind::Order, parent)
{
    // Connected after the bases: their recalculation of a changed line has run when these do.
    connect(&lines(), &DataSet::valueChanged, this, &SalesOrderModel::onLineFieldChanged);
    connect(this, &documents::DocumentModel::documentLoaded, this, &SalesOrderModel::onDocumentShown);
    // Moving to another line changes the product the panel is about; a new product within the
    // current line arrives through onLineFieldChanged instead.
    connect(this, &documents::DocumentModel::currentLineChanged, this, &SalesOrderModel::refreshSalesHistory);
}

// Static because the constructor passes its result to the base class, before any part of this
// object exists.
documents::DocumentKind SalesOrderModel::orderKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("XDD");
    kind.caption = QStringLiteral("销售订货单");
    kind.partnerLabel = QStringLiteral("客户");
    kind.partnerPicker = QStringLiteral("KH");
    kind.supplierSide = false;
    // The order has no credit term.
    kind.termField = QStringLiteral("SKQX");
    kind.dueField = QStringLiteral("SKQZ");
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.createsDefaultPartner = false;
    kind.side = foundation::LineSide::Sales;
    return kind;
}

void SalesOrderModel::FormCreate()
{
    // The base opens the list with every enabled method, so it has to run first; the narrower
    // query below then replaces that list.
    SalesDocumentModel::FormCreate();
    // A prepayment is money received: the methods without an account (kind 9) and the stored-value
    // card cannot carry it.
    settlementMethods().open(db(),
                             QStringLiteral("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1) order by BM") +
                                 db().dialect().textOrder());
}

SalesOrderModel::CustomerBalances SalesOrderModel::customerBalances() const
{
    CustomerBalances b;
    // The cast is needed because partner() is not const; the row is only read here.
    DataSet& customer = const_cast<SalesOrderModel*>(this)->partner();
    // Without a customer row the three texts stay empty.
    if (customer.rowCount() == 0)
        return b;
    const auto text = [&customer](const char* field) {
        return foundation::FormatAmount(12, 2, false, customer.value(0, QString::fromLatin1(field)).toDouble());
    };
    b.advanceReceived = text("YUSYE");
    b.receivable = text("YINSYE");
    b.payable = text("YINFYE");
    return b;
}

void SalesOrderModel::onDocumentShown()
{
    if (!isOpen()) {
        // Calculate returns at once when no document is open, so the old footers have to be
        // cleared here.
        m_orderFooters.clear();
        m_history.clear();
        emit salesHistoryChanged();
        return;
    }
    refreshSalesHistory();
}

// ------------------------------------------------------------------------------------------------
// The sales history panel

void SalesOrderModel::refreshSalesHistory()
{
    // Cleared before the keys are tested, so a missing customer or product, or a failed query,
    // does not leave another product's sales on show.
    m_history.clear();
    const QString customer = masterText(QStringLiteral("DWBM"));
    const QString product = currentProduct();
    if (!customer.isEmpty() && !product.isEmpty()) {
        const foundation::Dialect& d = db().dialect();
        try {
            m_history.open(
                db(),
                QStringLiteral("select Z.RQ,Z.ID,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ from XSD_ZB Z,XSD_MX M "
                               "where Z.ID=M.ID and Z.DWBM=:DWBM and M.SPBM=:SPBM order by Z.RQ desc,M.ID") +
                    d.textOrder() + QStringLiteral(" desc") + d.limit(10),
                {{"DWBM", customer}, {"SPBM", product}});
            m_stockQuantity = foundation::FormatAmount(
                12, context().quantityDecimals, false,
                db().scalar(QStringLiteral("select sum(KYSL) from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                            {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", product}})
                    .toDouble());
        } catch (const DbError& e) {
            // Caught here because this also runs as a slot, and an exception must not pass through
            // Qt's signal delivery. The signal below is still sent, so the view follows whatever
            // was read.
            warn(e.message());
        }
    }
    emit salesHistoryChanged();
}

// ------------------------------------------------------------------------------------------------
// Lines

void SalesOrderModel::chooseProducts()
{
    if (!editable())
        return;
    if (pricing().warnIfNoWarehouse()) {
        requestFocus(QStringLiteral("CKBM"));
        return;
    }
    foundation::StockPickerOptions options;
    options.warehouse = masterText(QStringLiteral("CKBM"));
    options.priceColumn = pricing().priceColumn();
    options.kind = foundation::kSalesOrderKind;
    const std::optional<QStringList> chosen = foundation::pickers().ChooseStockProducts(options);
    if (chosen)
        fillChosenProducts(*chosen);
}

bool SalesOrderModel::FillSP(const QString& text, documents::LookUpMode mode)
{
    if (!SalesDocumentModel::FillSP(text, mode))
        return false;
    // The slot refreshes the panel only while recalculating() holds and for the current line, so a
    // successful fill asks for it explicitly.
    refreshSalesHistory();
    return true;
}

void SalesOrderModel::onLineFieldChanged(int row, int field)
{
    if (!recalculating() || !isOpen())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    // Writing WFSL raises valueChanged again, but that name matches neither branch, so the slot
    // does not loop. Example: SL goes from 3 to 5, WFSL still holds 3, so it is set to 5.
    if (name == u"SL" || name == u"ZP") {
        // Until the order is approved, everything ordered is still to be delivered.
        if (differs(lines().value(row, QStringLiteral("WFSL")), lineNumber(row, QStringLiteral("SL"))))
            setLine(row, QStringLiteral("WFSL"), lineNumber(row, QStringLiteral("SL")));
        // Must follow the WFSL write, because WFSL is one of the summed columns.
        Calculate();
    } else if (name == u"SPBM" && row == currentLine()) {
        refreshSalesHistory();
    }
}

void SalesOrderModel::copyFromOrder()
{
    if (!editable() || needsWarehouse())
        return;
    const std::optional<QString> chosen = chooseSourceDocument(kind().caption, QStringLiteral("XDD_ZB"));
    if (!chosen)
        return;
    // A copied order has delivered nothing yet.
    copySourceLines(QStringLiteral("XDD_MX"), *chosen, CopyTarget::NewLine,
                    {"SPBM",   "SPMC", "SX01", "SX02", "SX03",  "SX04", "JLDW", "MJSL",  "JFGZ",
                     "SL",     "JS",   "SS",   "YJ",   "YJ_HS", "ZK",   "DJ",   "DJ_HS", "DJ_LSJ",
                     "DJ_ZDJ", "JE",   "RT",   "SE",   "HJ",    "ZP",   "DZ",   "JF"},
                    [this](int row, const DataSet& source, int i) {
                        // Taken from the source's ordered quantity, not its remaining one: a
                        // source line of 10 with 6 left to deliver gives 10 here. That is why WFSL
                        // is absent from the copied field list.
                        setLine(row, QStringLiteral("WFSL"), source.value(i, QStringLiteral("SL")));
                    });
}

// ------------------------------------------------------------------------------------------------
// Prepayment, totals, checks

bool SalesOrderModel::setMasterText(const QString& field, const QString& text)
{
    if (field.compare(u"YJS", Qt::CaseInsensitive) != 0)
        return SalesDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField numeric;
    numeric.name = QStringLiteral("YJS");
    numeric.decimals = 2;
    numeric.label = QStringLiteral("预收");
    // Checked before anything is written, so refused text leaves the old prepayment in place.
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    // An emptied box is stored as null, not 0.
    setMaster(QStringLiteral("YJS"), text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    return true;
}

void SalesOrderModel::masterFieldChanged(const QString& field)
{
    if (field != u"YJS") {
        SalesDocumentModel::masterFieldChanged(field);
        return;
    }
    copyPrepaymentToSettlement();
}

void SalesOrderModel::setSettlementMethod(const QString& code)
{
    // The method is set first, so the prepayment is copied to a settlement line that already
    // carries it.
    SalesDocumentModel::setSettlementMethod(code);
    if (editable())
        copyPrepaymentToSettlement();
}

void SalesOrderModel::Calculate()
{
    if (!isOpen())
        return;
    // kOrderTotals decides which columns are summed and which master totals they feed; CheckZB
    // relies on the resulting ZHJ.
    m_orderFooters = sumOrderTotals(kOrderTotals);
    emit totalsChanged();
}

bool SalesOrderModel::CheckZB()
{
    if (!isOpen())
        return false;
    const QDateTime day(date(), QTime(0, 0));
    // Written only when the date differs, and before the checks below, so RQ is already adjusted
    // even if one of them refuses.
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);

    if (!salesHeaderFilled())
        return false;
    // Both sides are rounded because summed amounts carry binary noise: 0.1 + 0.7 comes out just
    // under 0.8, and a prepayment of 0.80 would be refused without it. A prepayment equal to the
    // total passes.
    if (foundation::roundToDecimals(2, masterNumber(QStringLiteral("YJS"))) >
        foundation::roundToDecimals(2, masterNumber(QStringLiteral("ZHJ"))))
        return refuse(QStringLiteral("[预收]不能大于[总合计]！"), QStringLiteral("YJS"));
    return true;
}

// ------------------------------------------------------------------------------------------------
// Approval

void SalesOrderModel::approve()
{
    saveAndApprove();
}

QString SalesOrderModel::referringDelivery()
{
    const foundation::Dialect& d = db().dialect();
    return db()
        .scalar(QStringLiteral("select ID from XSD_ZB where ID_DHD=:id order by ID") + d.textOrder() + d.limit(1),
                {{"id", currentNumber()}})
        .toString();
}

void SalesOrderModel::unapprove()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("Not OK")))
        return;
    // The reversal starts only if the guard agrees. The lookup is passed as a function, so it is
    // queried when the guard calls it.
    if (orderMayBeUnapproved([this] { return referringDelivery(); }, QStringLiteral("销售出库单")))
        WriteKC(StockDirection::Withdraw);
}

void SalesOrderModel::recheckUnapprovalGuards()
{
    // Runs the delivery lookup afresh instead of reusing the earlier answer, as a delivery may
    // have been made from the order in between.
    recheckOrderUnapproval([this] { return referringDelivery(); }, QStringLiteral("销售出库单"));
}

void SalesOrderModel::postLine(int row, StockDirection direction)
{
    // The ordered quantity is reserved: no cost moves and nothing checks the available quantity.
    postStock(posting::StockEffect::SalesOrder, direction, row, false);
}

void SalesOrderModel::postDocument(StockDirection direction)
{
    // The prepayment is the customer's advance received while the order is approved.
    setMaster(QStringLiteral("WJS"), QVariant());
    // Used for both directions: approving with YJS 200 sets WJS to 200 and posts 200 to YUSYE, and
    // withdrawing posts the same 200 the other way. With no positive prepayment WJS stays null and
    // the balance is not touched.
    const double prepaid = masterNumber(QStringLiteral("YJS"));
    if (prepaid <= 0)
        return;
    setMaster(QStringLiteral("WJS"), prepaid);
    postPartnerBalance(QStringLiteral("YUSYE"), direction, prepaid);
}

// ------------------------------------------------------------------------------------------------
// Replenishment, export and print

void SalesOrderModel::openReplenishmentRequest(const ShowReplenishmentRequest& show)
{
    if (!isApproved() || !show)
        return;
    QString request;
    try {
        const foundation::Dialect& d = db().dialect();
        request = db().scalar(QStringLiteral("select ID from BHD_ZB where ID_XDD=:id order by ID") + d.textOrder() +
                                  d.limit(1),
                              {{"id", currentNumber()}})
                      .toString();
    } catch (const DbError& e) {
        // Stopping here matters: going on with an empty number would look like "no request yet"
        // and open a second one.
        warn(e.message());
        return;
    }
    // The order's request is made once; afterwards the button opens it.
    if (request.isEmpty())
        show(QString(), currentNumber());
    else
        show(request, QString());
}

QString SalesOrderModel::exportTitle() const
{
    return context().companyName + kind().caption + QStringLiteral("-") + masterText(QStringLiteral("DWMC"));
}

std::optional<QString> SalesOrderModel::printVariable(const QString& variable, int lineRow)
{
    // Summed from the lines on each call and rounded once at the end, not line by line.
    double amount = 0;
    for (int row = 0; row < lines().rowCount(); ++row)
        amount += lineNumber(row, QStringLiteral("HJ"));
    const QString value = foundation::GetPrintValue(&master(), &lines(), lineRow, variable, kind().caption,
                                                    foundation::roundToDecimals(2, amount));
    // The marker for an unknown name becomes nullopt, so the caller can tell it from a known
    // variable whose value is empty.
    if (value == foundation::kUnknownPrintVariable)
        return std::nullopt;
    return value;
}

} // namespace purchasing_sales
