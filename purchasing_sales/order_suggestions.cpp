/*
 * Builds in memory the products a purchase order could contain, in three ways that share one base
 * class. generate() lays out the result from columns() and calls the compute() of the kind, which
 * queries the account set, adds rows mostly through appendProduct and fills the suggested quantity
 * DHSL. productConditions narrows all three by category and, if the operator context says so, by
 * supplier. FormCreate has to come before generate() in the sales model, whose dates are otherwise
 * invalid; the two kinds based on sales also read a setting from the ini file there, and their
 * FormClose writes it back.
 */
#include "purchasing_sales/order_suggestions.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"

#include <QMap>
#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using foundation::Param;
using foundation::Params;

namespace purchasing_sales {

namespace {

const QString kSection = QStringLiteral("DHD");

/// The product data a result row copies, named alike in `BM_SP`.
constexpr const char* kProductFields[] = {"SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "PFJ", "LSJ", "HYJ"};

foundation::Database& accountSet()
{
    return foundation::dm().accountSet();
}

/// The condition of the product conditions on the lines' product code.
QString lineCondition(const QStringList& conditions)
{
    // The document and stock lines carry the product code, while the conditions test columns of
    // BM_SP, hence the sub-select. The text starts with " and " so that it can follow other tests
    // in a where clause; without conditions it adds nothing.
    if (conditions.isEmpty())
        return {};
    return QStringLiteral(" and M.SPBM in (select BM from BM_SP where ") + conditions.join(QStringLiteral(" and ")) +
           QStringLiteral(" and QY_FLAG='T')");
}

/// Rounded up from one half of the last unit and cut off beyond it, as the model always rounded:
/// a negative value is not rounded symmetrically.
double roundHalfUp(double value, int decimals)
{
    // Adds one half and truncates toward zero. With 0 decimals 2.4 gives 2 and 2.5 gives 3, but
    // -2.7 becomes trunc(-2.2) = -2, where symmetric rounding would give -3.
    const long double scale = std::pow(10.0L, decimals);
    return static_cast<double>(std::trunc(static_cast<long double>(value) * scale + 0.5L) / scale);
}

int dayCount(const QString& text)
{
    // Fractions of a day are dropped: "7.9" counts as 7. Text that is no number would give 0, so
    // compute() replaces it before calling this.
    return static_cast<int>(std::floor(text.trimmed().toDouble()));
}

} // namespace

OrderSuggestions::OrderSuggestions(QString supplier) : m_supplier(std::move(supplier)) {}

OrderSuggestions::~OrderSuggestions() = default;

void OrderSuggestions::FormCreate()
{
    foundation::IndentCodeList(m_categories, QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"),
                               QStringLiteral("ALL"));
    category = QStringLiteral("%");
    QStringList fields;
    for (const SuggestionColumn& column : columns())
        fields << column.field;
    // The fields are set already here, so the empty result has its columns before the first
    // generate().
    m_result.setFields(fields);
}

QDate OrderSuggestions::today() const
{
    return foundation::dm().context().workingDateOrToday();
}

QList<SuggestionColumn> OrderSuggestions::columns() const
{
    const foundation::OperatorContext& context = foundation::dm().context();
    QList<SuggestionColumn> list = {{QStringLiteral("SPBM"), QStringLiteral("商品编码")},
                                    {QStringLiteral("SPMC"), QStringLiteral("商品名称")}};
    // Gives SX01 to SX04; the captions array is indexed from 0, the field names from 1.
    for (int i = 0; i < 4; ++i)
        list.append({QStringLiteral("SX0%1").arg(i + 1), context.attributeCaptions[static_cast<size_t>(i)]});
    list.append({QStringLiteral("JLDW"), QStringLiteral("单位")});
    // Hidden columns must stay in this list: the fields of the result are taken from it, and
    // appendProduct writes this one and the three prices below.
    list.append({QStringLiteral("MJSL"), QString(), false});
    list += extraColumns();
    list.append({QStringLiteral("DHSL"), QStringLiteral("建议订货|数量")});
    // Without the cost right only the visibility changes; the price is still computed and kept in
    // the row.
    list.append({QStringLiteral("DHDJ"), QStringLiteral("建议订货|单价"), !context.costHidden});
    for (const char* price : {"PFJ", "LSJ", "HYJ"})
        list.append({QString::fromLatin1(price), QString(), false});
    return list;
}

void OrderSuggestions::generate()
{
    foundation::BusyCursor busy(foundation::prompter());
    QStringList fields;
    for (const SuggestionColumn& column : columns())
        fields << column.field;
    m_result.setFields(fields);
    try {
        compute();
    } catch (const DbError& e) {
        // A failure midway may leave rows already appended. Setting the fields again empties the
        // result, so a partial list is never taken for a complete one.
        m_result.setFields(fields);
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
    }
}

QStringList OrderSuggestions::productConditions(const QString& prefix, Params& params) const
{
    QStringList conditions;
    // Both an empty category and "%" mean all products and add no condition.
    if (!category.isEmpty() && category != u"%") {
        // The category and its sub-categories, whose codes begin with the parent's.
        conditions << accountSet().dialect().like(prefix + QStringLiteral("LB"), QStringLiteral(":lb"));
        // Escaping keeps wildcard characters within the code literal, so only the appended "%"
        // matches freely: "01" finds 01 and 0102, but not 02.
        params << Param("lb", foundation::Dialect::escapeLike(category) + QStringLiteral("%"));
    }
    if (foundation::dm().context().limitToLastSupplier) {
        conditions << prefix + QStringLiteral("GHSBM=:ghs");
        params << Param("ghs", m_supplier);
    }
    return conditions;
}

int OrderSuggestions::appendProduct(const DataSet& products, int row)
{
    const int line = m_result.append();
    // Code and name are called BM and MC in the product table and need renaming here; the fields
    // in kProductFields have the same name on both sides.
    m_result.setValue(line, QStringLiteral("SPBM"), products.value(row, QStringLiteral("BM")));
    m_result.setValue(line, QStringLiteral("SPMC"), products.value(row, QStringLiteral("MC")));
    for (const char* field : kProductFields)
        m_result.setValue(line, QString::fromLatin1(field), products.value(row, QString::fromLatin1(field)));
    // GZJ is preferred and JJ is the fallback. A null reads as 0, so a product with no GZJ and a
    // JJ of 12.5 is suggested at 12.5.
    double price = products.value(row, QStringLiteral("GZJ")).toDouble();
    if (price <= 0)
        price = products.value(row, QStringLiteral("JJ")).toDouble();
    m_result.setValue(line, QStringLiteral("DHDJ"), price);
    return line;
}

// ------------------------------------------------------------------------------------------------
// By the stock limits

QList<SuggestionColumn> StockLimitSuggestions::extraColumns() const
{
    // These names must match the fields compute() writes, as the result has no others; the same
    // holds for the columns of the sales model.
    return {{QStringLiteral("MAXSL"), QStringLiteral("库存数量|最高")},
            {QStringLiteral("MINSL"), QStringLiteral("库存数量|最低")},
            {QStringLiteral("KCSL"), QStringLiteral("库存数量|当前")}};
}

void StockLimitSuggestions::compute()
{
    Params params;
    // Stock is summed over all rows of a product before it is compared. The comparison is strict,
    // so a product exactly at its minimum is not listed, and one without a positive maximum is
    // left out because there is no level to fill up to.
    QString sql = QStringLiteral("select S.*,K.KCSL from BM_SP S inner join (select SPBM,sum(KCSL) as KCSL from "
                                 "KC_KCDTB group by SPBM) K on S.BM=K.SPBM where S.MAX_KC>0 and S.MIN_KC>K.KCSL and "
                                 "S.QY_FLAG='T'");
    for (const QString& condition : productConditions(QStringLiteral("S."), params))
        sql += QStringLiteral(" and ") + condition;
    sql += QStringLiteral(" order by S.LB,S.BM");
    DataSet products;
    products.open(accountSet(), sql, params);
    for (int i = 0; i < products.rowCount(); ++i) {
        const int row = appendProduct(products, i);
        const double stock = products.value(i, QStringLiteral("KCSL")).toDouble();
        const double maximum = products.value(i, QStringLiteral("MAX_KC")).toDouble();
        result().setValue(row, QStringLiteral("KCSL"), stock);
        result().setValue(row, QStringLiteral("MAXSL"), maximum);
        result().setValue(row, QStringLiteral("MINSL"), products.value(i, QStringLiteral("MIN_KC")));
        // Orders up to the maximum, not the minimum: with minimum 10, maximum 50 and stock 8 the
        // suggestion is 42. Rounding to 4 decimals removes the tiny rest a binary subtraction can
        // leave.
        result().setValue(row, QStringLiteral("DHSL"), foundation::roundToDecimals(4, maximum - stock));
    }
}

// ------------------------------------------------------------------------------------------------
// By the sales model

SalesModelSuggestions::SalesModelSuggestions(QString supplier) : OrderSuggestions(std::move(supplier)) {}

QString SalesModelSuggestions::modelText()
{
    return QStringLiteral(
        "数学模型：建议订货数量=(期间销售订货数量+期间销售出库数量)×系数-当前实际库存数量-在途采购订货数量");
}

void SalesModelSuggestions::FormCreate()
{
    OrderSuggestions::FormCreate();
    // The end date is set first because the start is derived from it: the first day of the same
    // month.
    to = today();
    from = QDate(to.year(), to.month(), 1);
    coefficient = foundation::defaultIni().readString(kSection, QStringLiteral("XS"), QStringLiteral("0.75"));
}

void SalesModelSuggestions::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kSection, QStringLiteral("XS"), coefficient);
    ini.save();
}

void SalesModelSuggestions::setPeriod(const QString& period)
{
    // A name periodRange does not know leaves both dates as they were.
    if (const std::optional<foundation::DateRange> range = foundation::periodRange(period, today())) {
        from = range->from;
        to = range->to;
    }
}

QList<SuggestionColumn> SalesModelSuggestions::extraColumns() const
{
    return {{QStringLiteral("XSDHSL"), QStringLiteral("期间销售订货数量")},
            {QStringLiteral("XSCKSL"), QStringLiteral("期间销售出库数量")},
            {QStringLiteral("SJKCSL"), QStringLiteral("当前实际库存数量")},
            {QStringLiteral("CGDHSL"), QStringLiteral("在途采购订货数量")}};
}

void SalesModelSuggestions::compute()
{
    Params params;
    const QString condition = lineCondition(productConditions(QString(), params));
    // Copied before the dates are added: the two sales queries bind the period, while the stock
    // and open order queries have no dates and get only the product conditions. Each statement
    // thus receives just the names it contains.
    Params period = params;
    // The end runs to the last second of the day, so documents with a time of day on the last date
    // are included.
    period << Param("rq1", QDateTime(from, QTime(0, 0))) << Param("rq2", QDateTime(to, QTime(23, 59, 59)));

    // The sums of one product. They start at 0 because a product may turn up in only some of the
    // four queries.
    struct Figures
    {
        double ordered = 0;
        double delivered = 0;
        double stock = 0;
        double onOrder = 0;
    };
    QMap<QString, Figures> figures; // by product code: the result's order
    // Runs a query of code and sum and adds the sums to the figure the member pointer selects. The
    // first query that mentions a code creates its entry, so the map ends up with the union of all
    // four; rows without a code are skipped.
    const auto collect = [&](const QString& sql, const Params& bound, double Figures::*figure) {
        QSqlQuery q = accountSet().exec(sql, bound);
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (!code.isEmpty())
                figures[code].*figure += q.value(1).toDouble();
        }
    };
    collect(QStringLiteral("select M.SPBM,sum(M.SL) from XDD_ZB Z,XDD_MX M where Z.ID=M.ID and Z.SH='T' and "
                           "Z.RQ between :rq1 and :rq2") +
                condition + QStringLiteral(" group by M.SPBM"),
            period, &Figures::ordered);
    collect(QStringLiteral("select M.SPBM,sum(M.SL) from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and Z.SH='T' and "
                           "Z.RQ between :rq1 and :rq2") +
                condition + QStringLiteral(" group by M.SPBM"),
            period, &Figures::delivered);
    // This statement has no where clause of its own, so the leading " and " of the condition has
    // to be turned into one.
    collect(QStringLiteral("select M.SPBM,sum(M.KCSL) from KC_KCDTB M") + foundation::ConditionToWhere(condition) +
                QStringLiteral(" group by M.SPBM"),
            params, &Figures::stock);
    // What approved, not terminated orders still expect.
    collect(QStringLiteral("select M.SPBM,sum(M.WDSL) from DHD_ZB Z,DHD_MX M where Z.ID=M.ID and Z.SH='T' and "
                           "Z.ZZ='F'") +
                condition + QStringLiteral(" group by M.SPBM"),
            params, &Figures::onOrder);

    // With a factor of 0 the sales drop out, and only a product whose stock and open orders add up
    // to less than 0 can still be suggested.
    const double factor = foundation::IsNumber(coefficient) ? coefficient.trimmed().toDouble() : 0.0;
    const int decimals = foundation::dm().context().quantityDecimals;
    DataSet product;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        // Only the sales part is rounded to the quantity decimals; stock and open orders are
        // subtracted as they are. With 21 delivered, 10 ordered, factor 0.75 and 0 decimals, 23.25
        // becomes 23; less 12 in stock and 8 on order, 3 are suggested.
        const Figures& f = it.value();
        // Held to the column's precision so that sums that cancel out are not kept as a tiny rest.
        const double suggested = foundation::roundToDecimals(
            4, roundHalfUp((f.delivered + f.ordered) * factor, decimals) - f.stock - f.onOrder);
        if (suggested <= 0)
            continue;
        // Read per product and only after the test above, so products that need nothing cost no
        // query.
        product.open(accountSet(), QStringLiteral("select * from BM_SP where BM=:bm"), {{"bm", it.key()}});
        int row = 0;
        // A code that has sales or stock lines but no product row is still listed, with just its
        // code, a price of 0 and the figures.
        if (product.rowCount() > 0) {
            row = appendProduct(product, 0);
        } else {
            row = result().append();
            result().setValue(row, QStringLiteral("SPBM"), it.key());
            result().setValue(row, QStringLiteral("DHDJ"), 0.0);
        }
        result().setValue(row, QStringLiteral("XSDHSL"), f.ordered);
        result().setValue(row, QStringLiteral("XSCKSL"), f.delivered);
        result().setValue(row, QStringLiteral("SJKCSL"), f.stock);
        result().setValue(row, QStringLiteral("CGDHSL"), f.onOrder);
        result().setValue(row, QStringLiteral("DHSL"), suggested);
    }
}

// ------------------------------------------------------------------------------------------------
// By the sales of the last days

void RecentSalesSuggestions::FormCreate()
{
    OrderSuggestions::FormCreate();
    days = foundation::defaultIni().readString(kSection, QStringLiteral("Days2"), QStringLiteral("30"));
}

void RecentSalesSuggestions::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    ini.writeString(kSection, QStringLiteral("Days2"), days);
    ini.save();
}

void RecentSalesSuggestions::compute()
{
    // The box's text itself is replaced, so FormClose then stores "30" and not the unusable entry.
    if (!foundation::IsNumber(days))
        days = QStringLiteral("30");
    Params params;
    const QString condition = lineCondition(productConditions(QString(), params));
    // The start is counted back from the working date, which is itself included: with "7" on the
    // 20th the range runs from the 13th at 0:00 to the end of the 20th.
    params << Param("rq1", QDateTime(today().addDays(-dayCount(days)), QTime(0, 0)))
           << Param("rq2", QDateTime(today(), QTime(23, 59, 59)));
    DataSet products;
    // The inner query sums approved deliveries per product and already names the sum DHSL, so the
    // quantity sold becomes the suggestion unchanged, with no regard to stock. The join drops
    // products without sales in the range.
    products.open(accountSet(),
                  QStringLiteral("select S.*,X.DHSL from BM_SP S inner join (select M.SPBM,sum(M.SL) as DHSL from "
                                 "XSD_ZB Z,XSD_MX M where Z.ID=M.ID and Z.RQ between :rq1 and :rq2 and Z.SH='T'") +
                      condition + QStringLiteral(" group by M.SPBM) X on S.BM=X.SPBM order by S.LB,S.BM"),
                  params);
    for (int i = 0; i < products.rowCount(); ++i) {
        const int row = appendProduct(products, i);
        result().setValue(row, QStringLiteral("DHSL"), products.value(i, QStringLiteral("DHSL")));
    }
}

} // namespace purchasing_sales
