/*
 * Prices the lines of a sales document and works out its totals and points, with the differences
 * between document kinds held in one set of switches. The customer step (GetJG) leaves a price
 * column and a working discount in the object, and the line routines read both when they try the
 * price sources in turn. An approved adjustment price can clear a line's flags, so the price is
 * sought before the discount is chosen. Calculate comes last: it derives cost, margin, discount
 * and points from the priced lines and writes the sums to the master row.
 */
#include "purchasing_sales/sales_pricing.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/pickers/product_lookup.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;

namespace purchasing_sales {

namespace {

const QString kNotice = QStringLiteral("提示：");
// Flags are compared as exact text, so an empty or null flag is neither on nor off. A test for "T"
// and a test for "F" therefore treat such a line differently.
const QString kFlagOn = QStringLiteral("T");
const QString kFlagOff = QStringLiteral("F");

/// The summed line fields with their master totals and the labels their rounding names.
struct TotalField
{
    const char* line;
    const char* master;
    // Decoded as UTF-8 in Calculate because it is Chinese text; the two field names are read as
    // Latin-1.
    const char* label;
};
// An entry's position is also its slot in the figures Calculate stores per line, so a new entry
// moves the slots behind the totals and needs a larger kLineFigures.
constexpr TotalField kTotals[] = {
    {"SL", "ZSL", "总数量"},   {"JS", "ZJS", "总件数"},   {"SS", "ZSS", "总散数"},
    {"JE", "ZJE", "总金额"},   {"SE", "ZSE", "总税额"},   {"HJ", "ZHJ", "总合计"},
    {"ZKJE", "ZZK", "总折扣"}, {"XSCB", "ZCB", "总成本"}, {"XSML", "ZML", "总毛利"},
};

foundation::OperatorContext& context()
{
    return foundation::dm().context();
}

// Compares as numbers with a small tolerance, so 0.1 + 0.2 equals a stored 0.3. Null equals only
// null: replacing a stored 0 by null counts as a change and is written.
bool sameValue(const QVariant& stored, const QVariant& value)
{
    if (stored.isNull() || value.isNull())
        return stored.isNull() == value.isNull();
    return std::abs(stored.toDouble() - value.toDouble()) < 1e-9;
}

/// Writes a field only when its value changes, so that a recalculation marks nothing as edited.
void putChanged(DataSet& set, int row, const QString& field, const QVariant& value)
{
    // The field test lets document kinds whose sets lack a figure share the same code; the row
    // itself must exist.
    if (set.hasField(field) && !sameValue(set.value(row, field), value))
        set.setValue(row, field, value);
}

// Column names cannot be bound as query parameters and are joined into the SQL text, so only names
// from the fixed list come back: " lsj " gives "LSJ", anything unlisted gives an empty string.
QString knownColumn(const QString& column)
{
    const QString upper = column.trimmed().toUpper();
    return salePriceColumns().contains(upper) ? upper : QString();
}

} // namespace

SalesPricingSwitches SalesPricingSwitches::forKind(SalesKind kind)
{
    // The member defaults are the delivery's settings and each case states only its deviations. A
    // new kind without a case of its own would therefore price like a delivery.
    SalesPricingSwitches s;
    switch (kind) {
    case SalesKind::Delivery:
    case SalesKind::Counter:
        break;
    case SalesKind::Return:
        s.storeDiscount = false;
        s.savings = false;
        s.shelfNumber = false;
        s.retailAndMinimum = false;
        s.lookUp = SalesLookUp::Plain;
        s.cost = SalesLineCost::PurchasePrice;
        break;
    // With no cost source the line fill leaves CBJJ alone; where it is empty or absent, Calculate
    // takes the cost as 0 and the margin equals the amount.
    case SalesKind::Order:
        s.lastPrice = false;
        s.storeDiscount = false;
        s.adjustmentClearsFlags = false;
        s.repricingSetsDiscount = false;
        s.points = false;
        s.savings = false;
        s.shelfNumber = false;
        s.pendingQuantity = true;
        s.lookUp = SalesLookUp::AnyInWarehouse;
        s.cost = SalesLineCost::None;
        break;
    }
    return s;
}

const QStringList& salePriceColumns()
{
    // The order must match the name list in memberPriceColumn, which turns a name's position into
    // an index here. The first entry is also the fallback for unknown names.
    static const QStringList columns = {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                                        QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                                        QStringLiteral("P4"),  QStringLiteral("P5")};
    return columns;
}

QString memberPriceColumn(const QString& priceName)
{
    static const QString names = QStringLiteral("批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五");
    const int at = priceName.isEmpty() ? -1 : static_cast<int>(names.indexOf(priceName));
    if (at < 0)
        return salePriceColumns().first();
    // The commas before the match give the entry number. "会员价" is found at position 8 with two
    // commas before it, so entry 2, HYJ, is taken. A partial name goes to its first match: "售价" is
    // met inside "零售价" and gives LSJ.
    const int entry = static_cast<int>(names.left(at).count(QLatin1Char(',')));
    return salePriceColumns().at(entry);
}

QString salesEnteredPriceColumn()
{
    // The setting is trimmed and upper-cased, and anything outside the four names becomes DJ, so
    // callers can use the result as a line field name without a test of their own.
    const QString column = context().salesPriceColumn.trimmed().toUpper();
    static const QStringList allowed = {QStringLiteral("DJ"), QStringLiteral("YJ"), QStringLiteral("YJ_HS"),
                                        QStringLiteral("DJ_HS")};
    return allowed.contains(column) ? column : QStringLiteral("DJ");
}

double PriceAdjustmentPrice(foundation::Database& db, const QString& warehouse, const QString& product,
                            const QDate& date, const QString& priceColumn)
{
    const QString column = knownColumn(priceColumn);
    Q_ASSERT(!column.isEmpty());
    // The assertion stops a debug build on an unknown column; a release build goes on to return 0,
    // which callers read as no price.
    if (column.isEmpty() || !date.isValid())
        return 0;
    // Whole days count: a validity stored with a time of day still covers its first and last day.
    QSqlQuery q = db.exec(QStringLiteral("select M.") + column +
                              QStringLiteral(" from TJD_ZB Z,TJD_MX M where Z.ID=M.ID"
                                             " and (Z.CKBM=:ck or Z.CKBM=:all) and M.SPBM=:sp"
                                             " and Z.SSSJ1<=:dayEnd and Z.SSSJ2>=:dayStart and Z.SH=:sh"
                                             " order by Z.RQ desc,Z.ID desc") +
                              db.dialect().limit(1),
                          {{"ck", warehouse},
                           {"all", QStringLiteral("%")},
                           {"sp", product},
                           {"dayEnd", QDateTime(date, QTime(23, 59, 59))},
                           {"dayStart", QDateTime(date, QTime(0, 0))},
                           {"sh", kFlagOn}});
    // Only the newest matching line is read. If its price is 0, an older adjustment with a price
    // is not considered and the caller moves on to the warehouse price.
    return q.next() ? q.value(0).toDouble() : 0.0;
}

double RulePoints(const QString& rule, double quantity, double amount, double margin)
{
    if (rule.isEmpty())
        return 0;
    bool ok = false;
    // The value starts at the third character and takes up to ten: "1-10" yields 10, so an amount
    // of 250 earns 25 points, and "3-5" on an amount of 200 earns 10. A rule too short to hold a
    // value fails the conversion and earns 0.
    const double v = rule.mid(2, 10).trimmed().toDouble(&ok);
    if (!ok || !(v > 0))
        return 0;
    const int decimals = context().pointsDecimals;
    const QString label = QStringLiteral("积分合计");
    switch (rule.at(0).unicode()) {
    case u'1':
        return foundation::RoundDecimals(decimals, std::nullopt, amount / v);
    case u'2':
        return foundation::RoundDecimals(decimals, label, v * quantity);
    case u'3':
        return foundation::RoundDecimals(decimals, label, v * amount / 100);
    case u'4':
        return foundation::RoundDecimals(decimals, label, v * margin / 100);
    default:
        return 0;
    }
}

// ------------------------------------------------------------------------------------------------

SalesPricing::SalesPricing(SalesKind kind, DataSet& master, DataSet& lines)
    : m_kind(kind), m_switches(SalesPricingSwitches::forKind(kind)), m_master(master), m_lines(lines),
      m_lineFigures(std::make_unique<foundation::RowFigures>(lines, kLineFigures))
{
}

SalesPricing::~SalesPricing() = default;

foundation::Database& SalesPricing::db() const
{
    return foundation::dm().accountSet();
}

// Document kinds have different line fields. Through this test the helpers below read a missing
// field or row as empty or 0 and drop writes to it, so the shared routines need no case per kind.
bool SalesPricing::hasLine(int row, const QString& field) const
{
    return row >= 0 && row < m_lines.rowCount() && m_lines.hasField(field);
}

QString SalesPricing::lineText(int row, const QString& field) const
{
    return hasLine(row, field) ? m_lines.value(row, field).toString() : QString();
}

// A result of 0 does not tell a stored 0 from a null, non-numeric or missing value.
double SalesPricing::lineNumber(int row, const QString& field) const
{
    return hasLine(row, field) ? m_lines.value(row, field).toDouble() : 0.0;
}

// Writes even when the value is unchanged, unlike putChanged.
void SalesPricing::setLine(int row, const QString& field, const QVariant& value)
{
    if (hasLine(row, field))
        m_lines.setValue(row, field, value);
}

// Reads the first master row; a set without rows gives the same empty text as a blank field.
QString SalesPricing::masterText(const QString& field) const
{
    return m_master.rowCount() > 0 && m_master.hasField(field) ? m_master.value(0, field).toString() : QString();
}

void SalesPricing::setPriceColumn(const QString& column)
{
    const QString known = knownColumn(column);
    // m_priceColumn must stay one of the eight listed names, because GetCKPrice and repriceLines
    // join it into SQL unchecked. GetJG keeps to this as well.
    m_priceColumn = known.isEmpty() ? QStringLiteral("LSJ") : known;
}

void SalesPricing::GetJG(bool isMember, const QString& memberPriceName, double memberDiscount, const QString& saleType)
{
    m_member = isMember;
    if (isMember) {
        m_workingDiscount = memberDiscount == 0 ? 100.0 : memberDiscount;
        m_priceColumn = memberPriceColumn(memberPriceName);
    } else {
        // The working discount is left as it was here. Unless the caller has reset it, a discount
        // of 85 from a previous member would carry over to this customer.
        m_priceColumn = saleType.trimmed() == u"批发" ? QStringLiteral("PFJ") : QStringLiteral("LSJ");
    }
    const double store = context().storeDiscount;
    // The lower discount wins: with a store-wide 90, a member's 95 becomes 90 and a member's 80
    // stays.
    if (m_switches.storeDiscount && store < 100 && store < m_workingDiscount)
        m_workingDiscount = store;
}

void SalesPricing::GetJG(const DataSet& partner, const QString& saleType)
{
    if (partner.rowCount() == 0) {
        GetJG(false, QString(), 0, saleType);
        return;
    }
    // Null fields convert to 0 or empty text, so a member without SYZK ends at 100 and one without
    // SYJG gets PFJ.
    GetJG(partner.value(0, QStringLiteral("DWLX")).toInt() == 2, partner.value(0, QStringLiteral("SYJG")).toString(),
          partner.value(0, QStringLiteral("SYZK")).toDouble(), saleType);
}

// ------------------------------------------------------------------------------------------------
// Price sources

double SalesPricing::GetPrice(int row)
{
    QSqlQuery q =
        db().exec(QStringLiteral("select M.YJ,M.YJ_HS,M.DJ,M.DJ_HS,M.ZK,M.RT from XSD_ZB Z,XSD_MX M "
                                 "where Z.ID=M.ID and Z.DWBM=:dw and M.SPBM=:sp "
                                 "order by Z.RQ desc,Z.ID desc,M.XH desc") +
                      db().dialect().limit(1),
                  {{"dw", masterText(QStringLiteral("DWBM"))}, {"sp", lineText(row, QStringLiteral("SPBM"))}});
    // With no earlier sale the line is left untouched, so the caller can go on to the next price
    // source.
    if (!q.next())
        return 0;
    // Matched to the select list by position; change both together.
    const char* fields[] = {"YJ", "YJ_HS", "DJ", "DJ_HS", "ZK", "RT"};
    for (int i = 0; i < 6; ++i)
        setLine(row, QString::fromLatin1(fields[i]), q.value(i));
    // Read back from the line, so the operator's setting decides which of the four copied prices
    // counts.
    return lineNumber(row, salesEnteredPriceColumn());
}

double SalesPricing::GetTJPrice(int row, const QDate& date)
{
    return PriceAdjustmentPrice(db(), masterText(QStringLiteral("CKBM")), lineText(row, QStringLiteral("SPBM")), date,
                                m_priceColumn);
}

double SalesPricing::GetCKPrice(int row)
{
    return db()
        .scalar(QStringLiteral("select ") + m_priceColumn +
                    QStringLiteral(" from SP_PRICE where CKBM=:ck and SPBM=:sp"),
                {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", lineText(row, QStringLiteral("SPBM"))}})
        .toDouble();
}

QString shelfNumber(foundation::Database& db, const QString& warehouse, const QString& product)
{
    return db
        .scalar(QStringLiteral("select HWBH from SP_HWBH where CKBM=:ck and SPBM=:sp"),
                {{"ck", warehouse}, {"sp", product}})
        .toString();
}

QString SalesPricing::GetHWBH(const QString& product)
{
    return shelfNumber(db(), masterText(QStringLiteral("CKBM")), product);
}

double SalesPricing::adjustmentOrWarehousePrice(int row, const QDate& date, PriceSource& source)
{
    source = PriceSource::Adjustment;
    double price = GetTJPrice(row, date);
    // Promotional prices take no member discount and earn no points.
    if (price > 0 && m_switches.adjustmentClearsFlags) {
        setLine(row, QStringLiteral("DZ"), kFlagOff);
        setLine(row, QStringLiteral("JF"), kFlagOff);
    }
    // The tests differ on purpose for negative prices: a negative adjustment price is kept and the
    // warehouse is not asked, but the flags stay, since they are cleared only above 0. If the
    // warehouse has no price either, 0 is returned and the caller turns to the product price.
    if (price == 0) {
        source = PriceSource::Warehouse;
        price = GetCKPrice(row);
    }
    return price;
}

// ------------------------------------------------------------------------------------------------
// Look-up and line fill

bool SalesPricing::warnIfNoWarehouse() const
{
    if (m_switches.lookUp == SalesLookUp::Plain || !masterText(QStringLiteral("CKBM")).isEmpty())
        return false;
    foundation::prompter().message(kNotice, QStringLiteral("请先填写[仓库]！"), foundation::MessageIcon::Warning);
    return true;
}

void SalesPricing::openProductQuery(DataSet& products, const QString& text, documents::LookUpMode mode) const
{
    const bool withStock = m_switches.lookUp != SalesLookUp::Plain;
    // Only the look-up kind of the delivery and counter sale can ask for stocked products alone,
    // and the operator setting for negative stock lifts that. An order still joins the stock but
    // has no such condition.
    foundation::openProductLookUp(
        products, db(),
        {.text = text,
         .codeOnly = mode == documents::LookUpMode::ByCode,
         .stock = withStock ? foundation::ProductStock::Available : foundation::ProductStock::None,
         .warehouse = masterText(QStringLiteral("CKBM")),
         .inStockOnly = m_switches.lookUp == SalesLookUp::StockInWarehouse && !context().allowNegativeStock});
}

PriceSource SalesPricing::fillLine(int row, const DataSet& product, int productRow, const QDate& date)
{
    const auto from = [&](const char* field) { return product.value(productRow, QString::fromLatin1(field)); };
    const QString code = from("BM").toString();
    // Must be set before priceLine, whose queries take the product code from the line and not from
    // the product row.
    setLine(row, QStringLiteral("SPBM"), code);
    setLine(row, QStringLiteral("SPMC"), from("MC"));
    for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "JFGZ"})
        setLine(row, QString::fromLatin1(field), from(field));
    setLine(row, QStringLiteral("JF"), from("JF_FLAG"));
    setLine(row, QStringLiteral("ZP"), from("ZP_FLAG"));
    // The flags go in before the price cascade, which may clear DZ and JF and then chooses the
    // discount by DZ. Set afterwards, they would undo that clearing.
    setLine(row, QStringLiteral("DZ"), from("DZ_FLAG"));
    // Without a positive default rate the line keeps the RT it has.
    if (context().defaultTaxRate > 0)
        setLine(row, QStringLiteral("RT"), context().defaultTaxRate);
    setLine(row, QStringLiteral("SL"), 1.0);
    setLine(row, QStringLiteral("SS"), 1.0);
    if (m_switches.pendingQuantity)
        setLine(row, QStringLiteral("WFSL"), 1.0);
    setLine(row, QStringLiteral("YJ"), QVariant());
    setLine(row, QStringLiteral("YJ_HS"), QVariant());

    if (m_switches.shelfNumber) {
        const QString shelf = GetHWBH(code);
        // The warehouse's own shelf number goes first; the product's general HWBH fills in when
        // there is none.
        setLine(row, QStringLiteral("HWBH"), shelf.isEmpty() ? from("HWBH") : QVariant(shelf));
    }
    if (m_switches.cost == SalesLineCost::StockThenPurchase) {
        const double cost = db().scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                                        {{"ck", masterText(QStringLiteral("CKBM"))}, {"sp", code}})
                                .toDouble();
        // A missing stock row and a stored cost of 0 both fall back to the purchase price.
        setLine(row, QStringLiteral("CBJJ"), cost != 0 ? QVariant(cost) : from("JJ"));
    } else if (m_switches.cost == SalesLineCost::PurchasePrice) {
        setLine(row, QStringLiteral("CBJJ"), from("JJ"));
    }
    if (m_switches.retailAndMinimum) {
        setLine(row, QStringLiteral("DJ_LSJ"), from("LSJ"));
        setLine(row, QStringLiteral("DJ_ZDJ"), from("ZDJ"));
    }
    return priceLine(row, product.value(productRow, m_priceColumn).toDouble(), date);
}

PriceSource SalesPricing::priceLine(int row, double productPrice, const QDate& date)
{
    bool on = true;
    // The order of the tests matters: GetPrice overwrites line fields when it finds a sale, so it
    // may run only when both switches ask for it.
    if (m_switches.lastPrice && m_useLastPrice && GetPrice(row) > 0) {
        // The line holds the last sale's prices, discount and tax rate; only its amounts follow.
        foundation::RecalcDetailRow(QStringLiteral("SL"), m_lines, row, on, foundation::LineSide::Sales);
        return PriceSource::LastPrice;
    }
    PriceSource source = PriceSource::Adjustment;
    double price = adjustmentOrWarehousePrice(row, date, source);
    if (price == 0) {
        source = PriceSource::Product;
        price = productPrice;
    }
    // DZ is read after the price search. With a working discount of 90 a "T" line gets 90, but on
    // a delivery an adjustment price has just set DZ to "F", so that line gets 100. An order does
    // not clear the flag and keeps 90.
    setLine(row, QStringLiteral("ZK"), lineText(row, QStringLiteral("DZ")) == kFlagOn ? m_workingDiscount : 100.0);
    const QString entered = salesEnteredPriceColumn();
    setLine(row, entered, price);
    foundation::RecalcDetailRow(entered, m_lines, row, on, foundation::LineSide::Sales);
    return source;
}

// ------------------------------------------------------------------------------------------------
// Re-pricing and the whole-document discount

void SalesPricing::repriceLines(const QDate& date)
{
    const QString entered = salesEnteredPriceColumn();
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        // A line priced here also takes that sale's discount, so a changed working discount does
        // not reach it.
        if (m_switches.lastPrice && m_useLastPrice && GetPrice(row) > 0) {
            bool on = true;
            foundation::RecalcDetailRow(QStringLiteral("SL"), m_lines, row, on, foundation::LineSide::Sales);
            continue;
        }
        PriceSource source = PriceSource::Adjustment;
        double price = adjustmentOrWarehousePrice(row, date, source);
        // No product row is at hand as in the line fill, so the last resort is read from the
        // product table.
        if (price == 0)
            price = db().scalar(QStringLiteral("select ") + m_priceColumn + QStringLiteral(" from BM_SP where BM=:bm"),
                                {{"bm", lineText(row, QStringLiteral("SPBM"))}})
                        .toDouble();
        if (m_switches.repricingSetsDiscount)
            setLine(row, QStringLiteral("ZK"),
                    lineText(row, QStringLiteral("DZ")) == kFlagOn ? m_workingDiscount : 100.0);
        setLine(row, entered, price);
        foundation::ApplyDiscountAndTax(QStringLiteral("SJ"), m_lines, row, 0, 0, 0);
    }
}

void SalesPricing::applyWholeDiscount(double discount)
{
    // Kept in the object as well, so that lines filled later receive the same discount.
    m_workingDiscount = discount;
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        if (lineText(row, QStringLiteral("DZ")) == kFlagOn)
            setLine(row, QStringLiteral("ZK"), m_workingDiscount);
        // Runs for non-discountable lines too; they are recomputed with the ZK they already have.
        foundation::ApplyDiscountAndTax(QStringLiteral("ZK_XS"), m_lines, row, 0, 0, 0);
    }
}

// ------------------------------------------------------------------------------------------------
// Discount entry

bool SalesPricing::SQL_MXZKSetText(int row, const QString& text, const foundation::NumericField& field)
{
    if (!hasLine(row, QStringLiteral("ZK")) || foundation::IsInvalidNumericText(field, text))
        return false;
    if (lineText(row, QStringLiteral("DZ")) != kFlagOn) {
        foundation::prompter().message(kNotice, QStringLiteral("该商品不允许打折！"), foundation::MessageIcon::Warning);
        return false;
    }
    // An empty text is stored as null because converting it would give 0, which is a discount
    // value of its own.
    m_lines.setValue(row, QStringLiteral("ZK"), text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    return true;
}

bool SalesPricing::discountAllowed(int row) const
{
    // Only an explicit "F" blocks the buttons. A line with an empty DZ passes here, while typed
    // entry requires "T".
    return lineText(row, QStringLiteral("DZ")) != kFlagOff;
}

// ------------------------------------------------------------------------------------------------
// Figures

QHash<QString, QString> SalesPricing::Calculate()
{
    QHash<QString, QString> footers;
    if (m_master.rowCount() == 0)
        return footers;
    // What each line adds: the summed fields, then its savings, its points by rule and its amount in
    // the points pool. Only lines changed since the last sum are worked out again.
    constexpr size_t kSavings = std::size(kTotals);
    // The nine totals take slots 0 to 8, savings 9, rule points 10 and the pool 11, which makes
    // the twelve that the assertion below checks.
    constexpr size_t kRulePoints = kSavings + 1;
    constexpr size_t kPool = kSavings + 2;
    static_assert(kPool + 1 == kLineFigures);
    // Without this field the retail price would read as 0 and the savings would become minus the
    // line amount.
    const bool hasRetailPrice = m_lines.hasField(QStringLiteral("DJ_LSJ"));
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        if (!m_lineFigures->isStale(row))
            continue;
        double figures[kLineFigures] = {};
        const double quantity = lineNumber(row, QStringLiteral("SL"));
        const double amount = lineNumber(row, QStringLiteral("JE"));
        const double cost =
            foundation::RoundMoney(QStringLiteral("销售成本"), lineNumber(row, QStringLiteral("CBJJ")) * quantity);
        const double margin = foundation::RoundMoney(QStringLiteral("销售毛利"), amount - cost);
        // Cost, margin and the discount below must be written before the totals loop, which reads
        // them back from the line.
        putChanged(m_lines, row, QStringLiteral("XSCB"), cost);
        putChanged(m_lines, row, QStringLiteral("XSML"), margin);

        const double listAmount =
            foundation::RoundMoney(QStringLiteral("折扣额"), lineNumber(row, QStringLiteral("YJ")) * quantity);
        // Rounding removes floating-point residue that would otherwise show as a tiny discount.
        // With YJ 10, quantity 3 and amount 27 the result is 3; an amount of 33 gives -3 and is
        // stored as null.
        const double discount = foundation::roundToDecimals(2, listAmount - amount);
        const bool gift = lineText(row, QStringLiteral("ZP")) == kFlagOn;
        putChanged(m_lines, row, QStringLiteral("ZKJE"), !gift && discount > 0 ? QVariant(discount) : QVariant());

        for (size_t i = 0; i < std::size(kTotals); ++i)
            figures[i] = lineNumber(row, QString::fromLatin1(kTotals[i].line));
        // Unlike ZKJE, this may be negative, when a line sells above its retail price.
        if (m_switches.savings && hasRetailPrice)
            figures[kSavings] =
                foundation::RoundMoney(QStringLiteral("优惠额"), lineNumber(row, QStringLiteral("DJ_LSJ")) * quantity) -
                amount;
        if (lineText(row, QStringLiteral("JF")) == kFlagOn) {
            const QString rule = lineText(row, QStringLiteral("JFGZ"));
            // A line goes one way or the other, so its amount is not counted twice. Rule "2-5"
            // with quantity 3 gives 15 points; a line without a dash in its rule adds its amount
            // to the pool.
            if (rule.contains(QLatin1Char('-')))
                figures[kRulePoints] = RulePoints(rule, quantity, amount, margin);
            else
                figures[kPool] = amount;
        }
        m_lineFigures->store(row, figures);
    }
    double sums[std::size(kTotals)] = {};
    double savings = 0;
    double rulePoints = 0;
    double pointsPool = 0;
    // Sums start from zero over the current rows and take unchanged lines from their stored
    // figures.
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        for (size_t i = 0; i < std::size(kTotals); ++i)
            sums[i] += m_lineFigures->figure(row, static_cast<int>(i));
        savings += m_lineFigures->figure(row, kSavings);
        rulePoints += m_lineFigures->figure(row, kRulePoints);
        pointsPool += m_lineFigures->figure(row, kPool);
    }

    for (size_t i = 0; i < std::size(kTotals); ++i) {
        const QString line = QString::fromLatin1(kTotals[i].line);
        putChanged(m_master, 0, QString::fromLatin1(kTotals[i].master),
                   foundation::RoundMoney(QString::fromUtf8(kTotals[i].label), sums[i]));
        // The footer formats the unrounded sum, with the operator's quantity decimals for SL and
        // two for the other fields.
        footers.insert(line,
                       foundation::FormatAmount(12, line == u"SL" ? context().quantityDecimals : 2, false, sums[i]));
    }
    if (m_switches.savings)
        putChanged(m_master, 0, QStringLiteral("YHE"), foundation::RoundMoney(QStringLiteral("优惠额"), savings));
    if (m_switches.points) {
        // Stays null for a non-member, which clears points stored while the customer was a member.
        QVariant points;
        if (m_member) {
            const int decimals = context().pointsDecimals;
            // An amount per point of 0 is taken as 1 to avoid dividing by zero.
            const double perPoint = context().amountPerPoint != 0 ? context().amountPerPoint : 1.0;
            // The pool is divided as a whole, so small lines add up before rounding. Rule points
            // of 15 and a pool of 250 at 10 per point make 40.
            points = foundation::roundToDecimals(
                decimals, rulePoints + foundation::RoundDecimals(decimals, std::nullopt, pointsPool / perPoint));
        }
        putChanged(m_master, 0, QStringLiteral("BCJF"), points);
    }
    return footers;
}

} // namespace purchasing_sales
