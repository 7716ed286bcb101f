#include "reports/stock_ledger.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/paging.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

namespace reports {

using foundation::Database;
using foundation::DbError;
using foundation::Param;
using foundation::Params;
using reporting::ColumnKind;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kTotals = QStringLiteral("合  计");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr int kTotalsSort = 99;
/// A balance quantity at or below this has no average cost.
constexpr double kLeastQuantity = 0.0001;

enum class Side { In, Out, BySign };

/// One source of the ledger: rows of a document kind's lines (or masters) that move the product.
struct Source
{
    int sort;
    const char* kind;   ///< the ledger's `LX`
    const char* code;   ///< the document type code: tables code_ZB and code_MX
    bool masterProduct; ///< the product sits on the master (split and assembly)
    Side side;
    const char* price;  ///< the line's price column; null: none
    const char* amount; ///< the line's amount column
    bool quantity;      ///< the line moves a quantity
    const char* warehouseColumn;
    const char* other; ///< the master column shown after the summary
    const char* before;
    const char* after;
    bool received; ///< only received transfers
    bool dayOnly;  ///< the time of day is dropped
    bool handler;  ///< the master's handler is shown
};

const Source kSources[] = {
    {1, "期初库存单", "QCKCD", false, Side::In, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, false},
    {2, "采购入库单", "RKD", false, Side::In, "DJ", "JE", true, "CKBM", "DWMC", "-", "", false, false, true},
    {3, "拆零单", "CLD", false, Side::In, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {4, "组装单", "ASS", true, Side::In, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {5, "销售退货单", "XTD", false, Side::In, "CBJJ", "XSCB", true, "CKBM", "DWMC", "-", "", false, true, true},
    {6, "调拨单", "DBD", false, Side::In, "DJ", "JE", true, "DRCKBM", "DCCKMC", "-从[", "]调入", true, false, true},
    {7, "报溢单", "BYD", false, Side::In, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {8, "销售出库单", "XSD", false, Side::Out, "CBJJ", "XSCB", true, "CKBM", "DWMC", "-", "", false, true, true},
    {9, "采购退货单", "THD", false, Side::Out, "DJ", "JE", true, "CKBM", "DWMC", "-", "", false, false, true},
    {10, "盘点单", "PDD", false, Side::BySign, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {11, "报损单", "BSD", false, Side::Out, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {12, "拆零单", "CLD", true, Side::Out, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {13, "组装单", "ASS", false, Side::Out, "DJ", "JE", true, "CKBM", "CKMC", "-", "", false, false, true},
    {14, "调拨单", "DBD", false, Side::Out, "CBJJ", "DBCB", true, "DCCKBM", "DRCKMC", "-调出至[", "]", false, false,
     true},
    {15, "库存调整单", "TZD", false, Side::Out, nullptr, "JE", false, "CKBM", "CKMC", "-", "", false, false, true},
};

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

/// The statement of one source: number, date, summary, the shown column, handler, quantity, price
/// and amount of each row that moves the product.
QString sourceSql(const Source& s, const QString& warehouseCondition)
{
    const QString master = text(s.code) + QStringLiteral("_ZB");
    const QString from = s.masterProduct ? master + QStringLiteral(" Z")
                                         : master + QStringLiteral(" Z,") + text(s.code) + QStringLiteral("_MX M");
    const QString row = s.masterProduct ? QStringLiteral("Z.") : QStringLiteral("M.");
    QStringList columns{QStringLiteral("Z.ID"),
                        QStringLiteral("Z.RQ"),
                        QStringLiteral("Z.ZY"),
                        QStringLiteral("Z.") + text(s.other),
                        s.handler ? QStringLiteral("Z.JBRMC") : QStringLiteral("null"),
                        s.quantity ? row + QStringLiteral("SL") : QStringLiteral("null"),
                        s.price ? row + text(s.price) : QStringLiteral("null"),
                        row + text(s.amount)};
    QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + from +
                  QStringLiteral(" where ");
    if (!s.masterProduct)
        sql += QStringLiteral("Z.ID=M.ID and ");
    sql += row + QStringLiteral("SPBM=:sp and Z.SH=:sh and Z.RQ between :rq1 and :rq2") + warehouseCondition;
    if (s.received)
        sql += QStringLiteral(" and Z.QR=:qr");
    return sql + QStringLiteral(" order by Z.ID");
}

double sum(double a, double b)
{
    return foundation::roundToDecimals(4, a + b);
}

QVariant shownIfNotZero(double value)
{
    return value != 0 ? QVariant(value) : QVariant();
}

QVariant numberOrNull(const QVariant& value)
{
    return value.isNull() || value.toDouble() == 0 ? QVariant() : QVariant(value.toDouble());
}

/// The document type code of a kind whose cost can be re-apportioned.
QString reapportionCode(const QString& kind)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("销售出库单"), QStringLiteral("XSD")},   {QStringLiteral("销售退货单"), QStringLiteral("XTD")},
        {QStringLiteral("调拨单"), QStringLiteral("DBD")},       {QStringLiteral("报损单"), QStringLiteral("BSD")},
        {QStringLiteral("报溢单"), QStringLiteral("BYD")},       {QStringLiteral("盘点单"), QStringLiteral("PDD")},
        {QStringLiteral("期初库存单"), QStringLiteral("QCKCD")},
    };
    return codes.value(kind);
}

} // namespace

const QStringList& StockLedgerModel::sourceKinds()
{
    static const QStringList kinds = [] {
        QStringList list;
        for (const Source& s : kSources)
            list << text(s.kind);
        return list;
    }();
    return kinds;
}

StockLedgerModel::StockLedgerModel(QObject* parent) : QObject(parent)
{
    using reporting::ResultColumn;
    m_ledger.addColumn({QStringLiteral("SORT"), QString(), ColumnKind::Integer, 0, 0, false});
    m_ledger.addColumn({QStringLiteral("RQ"), QStringLiteral("单据日期"), ColumnKind::DateTime, 10, 0, true});
    m_ledger.addColumn({QStringLiteral("LX"), QStringLiteral("单据类型"), ColumnKind::Text, 10, 0, true});
    m_ledger.addColumn({QStringLiteral("ID"), QStringLiteral("单据编号"), ColumnKind::Text, 16, 0, true});
    m_ledger.addColumn({QStringLiteral("ZY"), QStringLiteral("摘要"), ColumnKind::Text, 50, 20, true});
    m_ledger.addColumn({QStringLiteral("RKSL"), QStringLiteral("增加|数量")});
    m_ledger.addColumn({QStringLiteral("RKDJ"), QStringLiteral("增加|单价")});
    m_ledger.addColumn({QStringLiteral("RKJE"), QStringLiteral("增加|金额")});
    m_ledger.addColumn({QStringLiteral("CKSL"), QStringLiteral("减少|数量")});
    m_ledger.addColumn({QStringLiteral("CKDJ"), QStringLiteral("减少|单价")});
    m_ledger.addColumn({QStringLiteral("CKJE"), QStringLiteral("减少|金额")});
    m_ledger.addColumn({QStringLiteral("JCSL"), QStringLiteral("结存|数量")});
    m_ledger.addColumn({QStringLiteral("CBJJ"), QStringLiteral("结存|均价")});
    m_ledger.addColumn({QStringLiteral("JCJE"), QStringLiteral("结存|金额")});
    m_ledger.addColumn({QStringLiteral("JBRMC"), QStringLiteral("经办人"), ColumnKind::Text, 10, 0, true});
}

StockLedgerModel::~StockLedgerModel() = default;

bool StockLedgerModel::FormCreate()
{
    const QDate today = foundation::dm().context().workingDateOrToday();
    dateFrom = QDate(today.year(), today.month(), 1);
    dateTo = today;
    warehouse = QStringLiteral("%");
    filterItem = QStringLiteral("全部");
    filterText.clear();
    const auto outcome = foundation::reportFailure(kNotice, [this] {
        foundation::LoadWarehouseList(m_warehouses, QStringLiteral("ALL"));
        foundation::FilterProducts(filterItem, filterText, m_products, 0);
    });
    return outcome.ok();
}

bool StockLedgerModel::filterProducts()
{
    return foundation::reportFailure(kNotice,
                                     [this] { foundation::FilterProducts(filterItem, filterText, m_products, 0); })
        .ok();
}

bool StockLedgerModel::preset(const QString& warehouseCode, const QDate& from, const QDate& to,
                              const QString& productCode)
{
    if (!warehouseCode.isEmpty())
        warehouse = warehouseCode;
    if (from.isValid())
        dateFrom = from;
    if (to.isValid())
        dateTo = to;
    filterItem = QStringLiteral("编码");
    filterText = productCode;
    if (!filterProducts() || m_products.rowCount() == 0)
        return false;
    return build(m_products.value(0, QStringLiteral("BM")).toString());
}

bool StockLedgerModel::yearHasOpeningStock(Database& db, int year)
{
    return db.scalar(QStringLiteral("select count(*) from QCKCD_ZB where SH=:sh and RQ between :y1 and :y2"),
                     {{"sh", QStringLiteral("T")},
                      {"y1", QStringLiteral("%1-01-01 00:00:00").arg(year, 4, 10, QLatin1Char('0'))},
                      {"y2", QStringLiteral("%1-12-31 23:59:59").arg(year, 4, 10, QLatin1Char('0'))}})
               .toInt() > 0;
}

void StockLedgerModel::readSources(Database& db, const QString& product, const QString& warehouseKey, bool exact,
                                   const QString& start, const QString& end)
{
    foundation::DataSet& rows = m_ledger.rows();
    int step = 0;
    for (const Source& s : kSources) {
        const QString column = QStringLiteral("Z.") + text(s.warehouseColumn);
        foundation::SqlClause warehouseCondition;
        if (warehouseKey == u"%") {
            warehouseCondition = foundation::WarehouseScopeClause(column, QStringLiteral("and"));
        } else if (exact) {
            warehouseCondition = {QStringLiteral(" and ") + column + QStringLiteral("=:ck"), {{"ck", warehouseKey}}};
        } else {
            warehouseCondition = {QStringLiteral(" and ") + db.dialect().like(column, QStringLiteral(":ck")),
                                  {{"ck", foundation::Dialect::escapeLike(warehouseKey) + QLatin1Char('%')}}};
        }
        Params params{{"sp", product}, {"sh", QStringLiteral("T")}, {"rq1", start}, {"rq2", end}};
        params << warehouseCondition.params;
        if (s.received)
            params << Param("qr", QStringLiteral("T"));
        QSqlQuery q = db.exec(sourceSql(s, warehouseCondition.text), params);
        while (q.next()) {
            const int row = rows.append();
            QDateTime at = foundation::toDateTime(q.value(1));
            if (s.dayOnly && at.isValid())
                at = QDateTime(at.date(), QTime(0, 0));
            rows.setValue(row, QStringLiteral("SORT"), s.sort);
            rows.setValue(row, QStringLiteral("RQ"), at);
            rows.setValue(row, QStringLiteral("LX"), text(s.kind));
            rows.setValue(row, QStringLiteral("ID"), q.value(0).toString());
            rows.setValue(row, QStringLiteral("ZY"),
                          q.value(2).toString() + text(s.before) + q.value(3).toString() + text(s.after));
            if (s.handler)
                rows.setValue(row, QStringLiteral("JBRMC"), q.value(4).toString());
            const double quantity = q.value(5).toDouble();
            const bool in = s.side == Side::In || (s.side == Side::BySign && quantity > 0);
            const double sign = s.side == Side::BySign && !in ? -1 : 1;
            const QString prefix = in ? QStringLiteral("RK") : QStringLiteral("CK");
            if (s.quantity)
                rows.setValue(row, prefix + QStringLiteral("SL"), shownIfNotZero(sign * quantity));
            rows.setValue(row, prefix + QStringLiteral("DJ"), numberOrNull(q.value(6)));
            rows.setValue(row, prefix + QStringLiteral("JE"), shownIfNotZero(sign * q.value(7).toDouble()));
        }
        if (progress)
            progress(++step);
    }
}

StockLedgerModel::Balance StockLedgerModel::walk()
{
    foundation::DataSet& rows = m_ledger.rows();
    rows.sort({{QStringLiteral("RQ"), Qt::AscendingOrder},
               {QStringLiteral("SORT"), Qt::AscendingOrder},
               {QStringLiteral("ID"), Qt::AscendingOrder}});
    const int decimals = foundation::dm().context().priceDecimals;
    Balance balance;
    double in = 0;
    double inAmount = 0;
    double out = 0;
    double outAmount = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        in = sum(in, m_ledger.number(row, QStringLiteral("RKSL")));
        inAmount = sum(inAmount, m_ledger.number(row, QStringLiteral("RKJE")));
        out = sum(out, m_ledger.number(row, QStringLiteral("CKSL")));
        outAmount = sum(outAmount, m_ledger.number(row, QStringLiteral("CKJE")));
        balance.quantity = sum(in, -out);
        balance.value = sum(inAmount, -outAmount);
        rows.setValue(row, QStringLiteral("JCSL"), shownIfNotZero(balance.quantity));
        rows.setValue(row, QStringLiteral("JCJE"), shownIfNotZero(balance.value));
        rows.setValue(row, QStringLiteral("CBJJ"),
                      balance.quantity > kLeastQuantity
                          ? QVariant(reporting::truncatedAverage(balance.value / balance.quantity, decimals))
                          : QVariant());
    }
    m_totalIn = in;
    m_totalInAmount = inAmount;
    m_totalOut = out;
    m_totalOutAmount = outAmount;
    return balance;
}

void StockLedgerModel::appendTotals(const Balance& balance)
{
    foundation::DataSet& rows = m_ledger.rows();
    const int decimals = foundation::dm().context().priceDecimals;
    const int row = rows.append();
    rows.setValue(row, QStringLiteral("SORT"), kTotalsSort);
    rows.setValue(row, QStringLiteral("RQ"), QDateTime::fromString(m_endText, kDateTimeFormat));
    rows.setValue(row, QStringLiteral("LX"), kTotals);
    auto positive = [](double value) { return value > 0 ? QVariant(value) : QVariant(); };
    rows.setValue(row, QStringLiteral("RKSL"), positive(m_totalIn));
    rows.setValue(row, QStringLiteral("RKJE"), positive(m_totalInAmount));
    rows.setValue(row, QStringLiteral("CKSL"), positive(m_totalOut));
    rows.setValue(row, QStringLiteral("CKJE"), positive(m_totalOutAmount));
    if (m_totalIn > 0)
        rows.setValue(row, QStringLiteral("RKDJ"), reporting::truncatedAverage(m_totalInAmount / m_totalIn, decimals));
    if (m_totalOut > 0)
        rows.setValue(row, QStringLiteral("CKDJ"),
                      reporting::truncatedAverage(m_totalOutAmount / m_totalOut, decimals));
    rows.setValue(row, QStringLiteral("JCSL"), shownIfNotZero(balance.quantity));
    rows.setValue(row, QStringLiteral("JCJE"), shownIfNotZero(balance.value));
    if (balance.quantity > kLeastQuantity)
        rows.setValue(row, QStringLiteral("CBJJ"),
                      reporting::truncatedAverage(balance.value / balance.quantity, decimals));
}

bool StockLedgerModel::build(const QString& product)
{
    if (product.isEmpty())
        return false;
    m_finalQuantity = 0;
    m_finalValue = 0;
    m_builtWarehouse = warehouse.isEmpty() ? QStringLiteral("%") : warehouse;
    m_builtProduct = product;
    m_startText = QStringLiteral("%1-01-01 00:00:00").arg(dateTo.year(), 4, 10, QLatin1Char('0'));
    m_endText = dateTo.toString(kDateFormat) + QStringLiteral(" 23:59:59");
    foundation::BusyCursor busy(foundation::prompter());
    if (progress)
        progress(0);
    m_ledger.clearRows();
    const auto outcome = foundation::reportFailure(kNotice, QStringLiteral("汇总失败！原因："), [this, &product] {
        Database& db = foundation::dm().accountSet();
        if (!yearHasOpeningStock(db, dateTo.year())) {
            m_startText = QStringLiteral("1899-01-01 00:00:00");
        } else if (dateFrom.year() != dateTo.year()) {
            foundation::prompter().message(kNotice, QStringLiteral("日期范围不能跨年度！"),
                                           foundation::MessageIcon::Warning);
            return false;
        }
        readSources(db, product, m_builtWarehouse, false, m_startText, m_endText);
        const Balance balance = walk();
        m_finalQuantity = balance.quantity;
        m_finalValue = balance.value;
        appendTotals(balance);
        return true;
    });
    if (!outcome || !outcome.value()) {
        m_ledger.clearRows();
        m_finalQuantity = 0;
        m_finalValue = 0;
        return false;
    }
    // Movements before the period stay hidden but count in every balance.
    const QDateTime first(dateFrom, QTime(0, 0));
    m_ledger.rows().setFilter([first](const foundation::RowRef& r) {
        return r.value(QStringLiteral("SORT")).toInt() == kTotalsSort ||
               r.value(QStringLiteral("RQ")).toDateTime() >= first;
    });
    if (progress)
        progress(progressSteps);
    return true;
}

int StockLedgerModel::rowOf(const QString& kind, const QString& number) const
{
    const foundation::DataSet& rows = m_ledger.rows();
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.value(row, QStringLiteral("LX")).toString() == kind &&
            rows.value(row, QStringLiteral("ID")).toString() == number)
            return row;
    return -1;
}

foundation::TablePrint StockLedgerModel::tablePrint(const QString& productName) const
{
    foundation::TablePrint print;
    print.title = caption();
    print.header = QStringLiteral("商品编码：") + m_builtProduct + QStringLiteral("  商品名称：") + productName;
    print.footer = QStringLiteral("日期:") + m_startText + QStringLiteral("至") + m_endText;
    print.headerAlignment = 0;
    print.titleAlignment = 1;
    print.landscape = true;
    print.paperCode = 8;
    return print;
}

StockLedgerModel::Balance StockLedgerModel::exactBalance(Database& db)
{
    reporting::ResultTable& table = m_ledger;
    // The exact warehouse's rows are read into the ledger's own table and the ledger built again
    // afterwards by the caller.
    table.clearRows();
    readSources(db, m_builtProduct, m_builtWarehouse, true, m_startText, m_endText);
    return walk();
}

void StockLedgerModel::writeStockRow(Database& db, const Balance& balance)
{
    const Params key{{"ck", m_builtWarehouse}, {"sp", m_builtProduct}};
    QSqlQuery row =
        db.exec(QStringLiteral("select KCSL,YDSL,JCSL,JRSL,CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp") +
                    db.dialect().forUpdate(),
                key);
    double reserved = 0;
    double lent = 0;
    double borrowed = 0;
    double cost = 0;
    if (row.next()) {
        reserved = row.value(1).toDouble();
        lent = row.value(2).toDouble();
        borrowed = row.value(3).toDouble();
        cost = row.value(4).toDouble();
    } else {
        db.execute(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM) values (:ck,:sp)"), key);
    }
    if (balance.quantity > kLeastQuantity)
        cost = reporting::truncatedAverage(balance.value / balance.quantity, foundation::dm().context().priceDecimals);
    Params values = key;
    values << Param("kcsl", balance.quantity)
           << Param("kysl", foundation::roundToDecimals(4, balance.quantity - reserved - lent + borrowed))
           << Param("kcje", balance.value) << Param("cbjj", cost);
    db.execute(QStringLiteral("update KC_KCDTB set KCSL=:kcsl,KYSL=:kysl,KCJE=:kcje,CBJJ=:cbjj "
                              "where CKBM=:ck and SPBM=:sp"),
               values);
}

bool StockLedgerModel::updateStock()
{
    if (m_ledger.rows().rowCount() == 0 || foundation::LacksOtherRight(this, QStringLiteral("KCTZ")))
        return false;
    if (m_builtWarehouse == u"%") {
        foundation::prompter().message(kNotice, QStringLiteral("请先选择具体的[仓库]作为条件汇总！"),
                                       foundation::MessageIcon::Warning);
        return false;
    }
    if (foundation::prompter().ask(QStringLiteral("提示"),
                                   QStringLiteral("您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?"),
                                   foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return false;
    const auto outcome = foundation::reportFailure(kNotice, QStringLiteral("更新库存失败！原因："), [this] {
        Database& db = foundation::dm().accountSet();
        foundation::Transaction tx(db);
        const Balance balance = exactBalance(db);
        writeStockRow(db, balance);
        tx.commit();
    });
    // The ledger shows the built warehouse with the warehouses under it again.
    const QString shownWarehouse = warehouse;
    warehouse = m_builtWarehouse;
    build(m_builtProduct);
    warehouse = shownWarehouse;
    return outcome.ok();
}

void StockLedgerModel::reapportion(Database& db, const QString& code, const QString& number, double cost)
{
    const bool sales = code == u"XSD" || code == u"XTD";
    const bool transfer = code == u"DBD";
    // The line's cost, its counterpart (margin or difference) and the price column of the kind.
    const QString lineCost = sales ? QStringLiteral("XSCB") : transfer ? QStringLiteral("DBCB") : QStringLiteral("JE");
    const QString lineOther = sales ? QStringLiteral("XSML") : transfer ? QStringLiteral("DBCE") : QString();
    const QString linePrice = sales || transfer ? QStringLiteral("CBJJ") : QStringLiteral("DJ");
    auto money = [](double value) { return foundation::roundToDecimals(2, value); };

    QSqlQuery lines = db.exec(QStringLiteral("select XH,SL,%1,%2 from %3_MX where ID=:id and SPBM=:sp")
                                  .arg(lineCost, lineOther.isEmpty() ? QStringLiteral("null") : lineOther, code),
                              {{"id", number}, {"sp", m_builtProduct}});
    struct Line
    {
        int xh;
        double cost;
        double other;
    };
    QList<Line> changed;
    double total = 0;
    while (lines.next()) {
        const double old = lines.value(2).toDouble();
        const double d = money(old - lines.value(1).toDouble() * cost);
        changed << Line{lines.value(0).toInt(), money(old - d), money(lines.value(3).toDouble() + d)};
        total = money(total + d);
    }
    for (const Line& line : changed) {
        QString set = QStringLiteral("%1=:p,%2=:cost").arg(linePrice, lineCost);
        Params p{{"id", number}, {"xh", line.xh}, {"p", cost}, {"cost", line.cost}};
        if (!lineOther.isEmpty()) {
            set += QStringLiteral(",%1=:other").arg(lineOther);
            p << Param("other", line.other);
        }
        db.execute(QStringLiteral("update %1_MX set %2 where ID=:id and XH=:xh").arg(code, set), p);
    }

    const QString masterCost = sales || transfer ? QStringLiteral("ZCB") : QStringLiteral("ZJE");
    const QString masterOther = sales ? QStringLiteral("ZML") : transfer ? QStringLiteral("ZCE") : QString();
    const QString warehouseColumn = transfer ? QStringLiteral("DCCKBM") : QStringLiteral("CKBM");
    QSqlQuery master = db.exec(
        QStringLiteral("select %1,%2,%3 from %4_ZB where ID=:id")
            .arg(masterCost, masterOther.isEmpty() ? QStringLiteral("null") : masterOther, warehouseColumn, code),
        {{"id", number}});
    if (!master.next())
        throw DbError(QStringLiteral("单据[%1]不存在！").arg(number));
    QString set = QStringLiteral("%1=:cost").arg(masterCost);
    // The change stamp tells a window still showing the document that it changed.
    if (db.columnNames(code + QStringLiteral("_ZB")).contains(QStringLiteral("ver"), Qt::CaseInsensitive))
        set += QStringLiteral(",VER=coalesce(VER,0)+1");
    Params masterValues{{"id", number}, {"cost", money(master.value(0).toDouble() - total)}};
    if (!masterOther.isEmpty()) {
        set += QStringLiteral(",%1=:other").arg(masterOther);
        masterValues << Param("other", money(master.value(1).toDouble() + total));
    }
    const QString stockWarehouse = master.value(2).toString();
    master.finish();
    db.execute(QStringLiteral("update %1_ZB set %2 where ID=:id").arg(code, set), masterValues);

    // The stock row the document took the cost out of (or put it into). A transfer's receiving row was
    // posted at the line's amount, which does not change, so it stays as it is and agrees with the
    // ledger's in row.
    const bool takesOut = code == u"XSD" || code == u"BSD" || transfer;
    const double change = takesOut ? total : -total;
    const Params stockKey{{"ck", stockWarehouse}, {"sp", m_builtProduct}};
    QSqlQuery stock =
        db.exec(QStringLiteral("select KCSL,KCJE from KC_KCDTB where CKBM=:ck and SPBM=:sp") + db.dialect().forUpdate(),
                stockKey);
    double quantity = 0;
    double value = 0;
    if (stock.next()) {
        quantity = stock.value(0).toDouble();
        value = stock.value(1).toDouble();
    } else {
        db.execute(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM) values (:ck,:sp)"), stockKey);
    }
    stock.finish();
    value = money(value + change);
    Params values = stockKey;
    values << Param("kcje", value);
    QString stockSet = QStringLiteral("KCJE=:kcje");
    if (quantity > 0) {
        stockSet += QStringLiteral(",CBJJ=:cbjj");
        values << Param("cbjj",
                        foundation::roundToDecimals(foundation::dm().context().priceDecimals, value / quantity));
    }
    db.execute(QStringLiteral("update KC_KCDTB set ") + stockSet + QStringLiteral(" where CKBM=:ck and SPBM=:sp"),
               values);
}

int StockLedgerModel::reapportionCost(int row)
{
    foundation::DataSet& rows = m_ledger.rows();
    if (rows.rowCount() == 0 || row < 0 || row >= rows.rowCount() ||
        foundation::LacksOtherRight(this, QStringLiteral("KCTZ")))
        return -1;
    const QString kind = rows.value(row, QStringLiteral("LX")).toString();
    const QString number = rows.value(row, QStringLiteral("ID")).toString();
    const QString code = reapportionCode(kind);
    const QString kinds = QStringLiteral("销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单");
    if (code.isEmpty()) {
        foundation::prompter().message(kNotice, QStringLiteral("[重摊成本]仅适用于") + kinds + QStringLiteral("！"),
                                       foundation::MessageIcon::Warning);
        return -1;
    }
    const auto booked = foundation::reportFailure(kNotice, [&] {
        if (code == u"QCKCD")
            return false;
        const QString voucher =
            foundation::dm()
                .accountSet()
                .scalar(QStringLiteral("select PZH from %1_ZB where ID=:id").arg(code), {{"id", number}})
                .toString()
                .trimmed();
        return !voucher.isEmpty();
    });
    if (!booked)
        return -1;
    if (booked.value()) {
        foundation::prompter().message(kNotice, QStringLiteral("该单据已记帐,不能再重新分摊成本！"),
                                       foundation::MessageIcon::Warning);
        return -1;
    }
    const QVariant preset = rows.value(row > 0 ? row - 1 : row, QStringLiteral("CBJJ"));
    const std::optional<QString> typed =
        foundation::prompter().input(QStringLiteral("重新分摊成本"), QStringLiteral("请输入新分摊的成本均价："),
                                     preset.isNull() ? QString() : QString::number(preset.toDouble()));
    if (!typed)
        return -1;
    bool ok = false;
    const double cost = typed->trimmed().toDouble(&ok);
    if (!ok) {
        foundation::prompter().message(kNotice,
                                       QStringLiteral("数值转换失败！原因：") + QStringLiteral("[") + *typed +
                                           QStringLiteral("]不是合法的数字"),
                                       foundation::MessageIcon::Warning);
        return -1;
    }
    const auto outcome = foundation::reportFailure(kNotice, QStringLiteral("重新分摊成本失败！原因："), [&] {
        Database& db = foundation::dm().accountSet();
        foundation::Transaction tx(db);
        reapportion(db, code, number, cost);
        tx.commit();
    });
    if (!outcome)
        return -1;
    foundation::prompter().message(kNotice, QStringLiteral("重新分摊成本成功！"));
    const QString shownWarehouse = warehouse;
    warehouse = m_builtWarehouse;
    build(m_builtProduct);
    warehouse = shownWarehouse;
    return rowOf(kind, number);
}

} // namespace reports
