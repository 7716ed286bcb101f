/*
 * Supplies two reports and the data they read. The summary runs one statement shape twice, first
 * appending sales rows and then merging returns into them by code and name; cost and margin are
 * netted during that merge, while amount and tax are netted per row in computeNet. The list
 * instead opens its result directly on a single select. Both take the period from bounds() and the
 * user's restrictions from commonCondition(), and both count approved documents only. Field names
 * tie the parts together: those filled by the queries must match the declared columns.
 */
#include "tests/reporting/test_reports.h"

#include "foundation/db/dialect.h"

namespace testing_support {

using reporting::ColumnKind;
using reporting::Grouping;
using reporting::ResultColumn;

// The position in this list is the id of the ranking button, so reordering the entries changes
// what a click on button(1) ranks by. The last entry, for no ranking, names the code column BM.
QList<reporting::RankChoice> SalesSummaryForTest::rankChoices() const
{
    return {{QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
            {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
            {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")},
            {QStringLiteral("不使用排行榜功能"), QStringLiteral("BM")}};
}

void SalesSummaryForTest::declareColumns(reporting::ResultTable& table)
{
    // The titles of BM and MC stay empty because they depend on the grouping; grouped by handler
    // they read 经办人编码 and 经办人名称.
    table.addColumn({QStringLiteral("BM"), QString(), ColumnKind::Text, 15, 0, true});
    table.addColumn({QStringLiteral("MC"), QString(), ColumnKind::Text, 50, 20, true});
    // The part before "|" is the group heading and the part after it the column's own title. Field
    // names are plain ASCII, but the titles are UTF-8 and must go through fromUtf8, since
    // fromLatin1 would turn each byte into a character of its own.
    const char* figures[][2] = {{"XSJE", "销售出库|金额"}, {"XSSE", "销售出库|税额"}, {"XSHJ", "销售出库|合计"},
                                {"THJE", "销售退货|金额"}, {"THSE", "销售退货|税额"}, {"THHJ", "销售退货|合计"},
                                {"SXJE", "实际销售|金额"}, {"SXSE", "实际销售|税额"}, {"SXHJ", "实际销售|合计"},
                                {"XSCB", "实际销售|成本"}, {"XSML", "实际销售|毛利"}};
    for (const auto& f : figures)
        table.addColumn({QString::fromLatin1(f[0]), QString::fromUtf8(f[1])});
    // The margin rate is declared apart from the loop because it needs its own format settings. It
    // is also absent from summedFields(), as percentages of different rows do not add up.
    table.addColumn({QStringLiteral("XSMLL"), QStringLiteral("实际销售|毛利率(%)"), ColumnKind::Number, 0, 16, true});
    table.addRankColumns();
}

QList<Grouping> SalesSummaryForTest::makeGroupings(const foundation::Dialect& dialect) const
{
    return reporting::standardGroupings(dialect);
}

// Fills the result in two steps whose order matters: the merge needs the sales rows in place to
// subtract from. A group with returns but no sales, such as customer C02, still gets a row.
void SalesSummaryForTest::query(foundation::Database& db)
{
    // The grouping is dereferenced without a check, so one must have been chosen before the query
    // runs.
    const Grouping& g = *grouping();
    const foundation::SqlClause where = commonCondition();
    // Builds the select for one pair of tables, kind_ZB and kind_MX. The grouping expression
    // stands in both the select list and the group by, so it must be valid in both and can carry
    // no column alias. The grouping's tables and join, and the condition text, are appended
    // without a separator, so each must bring its own leading comma or "and" when it is not empty.
    auto statement = [&](const QString& kind) {
        return QStringLiteral("select ") + g.expression() +
               QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.XSCB),sum(M.XSML) from %1_ZB Z,%1_MX M,BM_WLDW "
                              "W,BM_SP S")
                   .arg(kind) +
               g.tables + QStringLiteral(" where Z.ID=M.ID and Z.DWBM=W.BM and M.SPBM=S.BM") + g.join +
               QStringLiteral(" and Z.SH=:sh and Z.RQ between :rq1 and :rq2") + where.text +
               QStringLiteral(" group by ") + g.expression();
    };
    foundation::Params params = bounds().params();
    // The one parameter list serves both statements, which works because they use the same
    // placeholders.
    params << foundation::Param("sh", QStringLiteral("T")) << where.params;
    // The fields are matched to the select by position: two from the grouping expression, then the
    // five sums. Changing the order of one list requires the same change in the other.
    appendRows(db, statement(QStringLiteral("XSD")), params,
               {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XSJE"), QStringLiteral("XSSE"),
                QStringLiteral("XSHJ"), QStringLiteral("XSCB"), QStringLiteral("XSML")});
    // Returned amounts are kept in columns of their own with factor 1, whereas cost and margin are
    // subtracted from the sales figures with factor -1. For 李四 the cost becomes 60 - 70 = -10 and
    // the margin 40 - 30 = 10.
    mergeRows(db, statement(returnsTable), params, {QStringLiteral("BM"), QStringLiteral("MC")},
              {{QStringLiteral("THJE"), 1},
               {QStringLiteral("THSE"), 1},
               {QStringLiteral("THHJ"), 1},
               {QStringLiteral("XSCB"), -1},
               {QStringLiteral("XSML"), -1}});
}

QStringList SalesSummaryForTest::summedFields() const
{
    return {QStringLiteral("XSJE"), QStringLiteral("XSSE"), QStringLiteral("XSHJ"), QStringLiteral("THJE"),
            QStringLiteral("THSE"), QStringLiteral("THHJ"), QStringLiteral("SXJE"), QStringLiteral("SXSE"),
            QStringLiteral("SXHJ"), QStringLiteral("XSCB"), QStringLiteral("XSML")};
}

// Derives the net columns of one row. Cost and margin are left alone because the merge has already
// netted them; subtracting here would count the returns twice. For 张三 the amount is 30 - 10 = 20,
// the tax 3.9 - 1.3 = 2.6 and the total 22.6.
void SalesSummaryForTest::computeNet(int row)
{
    reporting::ResultTable& t = result();
    const double amount = t.number(row, QStringLiteral("XSJE")) - t.number(row, QStringLiteral("THJE"));
    const double tax = t.number(row, QStringLiteral("XSSE")) - t.number(row, QStringLiteral("THSE"));
    t.rows().setValue(row, QStringLiteral("SXJE"), amount);
    t.rows().setValue(row, QStringLiteral("SXSE"), tax);
    // The total is the sum of the two net figures, not XSHJ less THHJ, so the three columns agree
    // within the row.
    t.rows().setValue(row, QStringLiteral("SXHJ"), amount + tax);
}

void DeliveryListForTest::declareColumns(reporting::ResultTable& table)
{
    // LX is the field documentKindField() names: it tells the window which kind of document a
    // double click opens, and ID tells which one.
    table.addColumn({QStringLiteral("LX"), QStringLiteral("单据类型"), ColumnKind::Text, 10, 0, true});
    table.addColumn({QStringLiteral("ID"), QStringLiteral("单据编号"), ColumnKind::Text, 16, 0, true});
    table.addColumn({QStringLiteral("DWMC"), QStringLiteral("客户名称"), ColumnKind::Text, 50, 20, true});
    table.addColumn({QStringLiteral("ZJE"), QStringLiteral("总金额")});
}

void DeliveryListForTest::query(foundation::Database& db)
{
    const foundation::SqlClause where = commonCondition();
    foundation::Params params = bounds().params();
    // The kind is bound as a constant, so every row carries XSD_ZB in LX.
    params << foundation::Param("sh", QStringLiteral("T")) << foundation::Param("lx", QStringLiteral("XSD_ZB"))
           << where.params;
    // The rows are the select's own, with no appending or merging, so their initial order is that
    // of "order by Z.ID". The condition text follows :rq2 directly and must therefore begin with
    // its own "and".
    result().rows().open(db,
                         QStringLiteral("select :lx as LX,Z.ID,Z.DWMC,Z.ZJE from XSD_ZB Z where Z.SH=:sh and Z.RQ "
                                        "between :rq1 and :rq2") +
                             where.text + QStringLiteral(" order by Z.ID"),
                         params);
}

void addSalesForReports(DocumentFixture& f)
{
    f.addCustomer(QStringLiteral("C01"), QStringLiteral("王先生"), QStringLiteral("WXS"));
    f.addCustomer(QStringLiteral("C02"), QStringLiteral("李女士"), QStringLiteral("LNS"));
    f.addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
    f.insertRow(QStringLiteral("BM_SPLB"), {{"BM", "01"}, {"MC", "食品"}, {"FL", "*"}, {"CC", 0}, {"QY_FLAG", "T"}});
    f.insertRow(QStringLiteral("BM_SPLB"), {{"BM", "02"}, {"MC", "日用品"}, {"FL", "*"}, {"CC", 0}, {"QY_FLAG", "T"}});
    f.addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 5, 10);
    f.addProduct(QStringLiteral("P02"), QStringLiteral("电饭煲"), 60, 100);
    // Moves P02 into the second category, so that a grouping by category has two groups to tell
    // apart.
    f.db().exec(QStringLiteral("update BM_SP set LB='02' where BM='P02'"));

    struct Document
    {
        const char* code;
        const char* id;
        const char* date;
        const char* warehouse;
        const char* warehouseName;
        const char* customer;
        const char* customerName;
        const char* handler;
        const char* handlerName;
        const char* product;
        double quantity;
        double amount;
        double cost;
        const char* approved;
    };
    // Each row serves a case. X001 is the only November document, X002 and X003 share a day at
    // different times, and X004 is unapproved and must never count. Y001 returns goods for a
    // customer without an approved sale. Y002 takes back the amount of X003 at cost 70 instead of
    // 60, so 李四 ends with net sales of 0 but a margin of 10.
    const Document documents[] = {
        {"XSD", "X001", "2026-11-20 10:00:00", "01", "总仓", "C01", "王先生", "0001", "张三", "P01", 1, 10, 5, "T"},
        {"XSD", "X002", "2026-12-03 09:15:00", "01", "总仓", "C01", "王先生", "0001", "张三", "P01", 2, 20, 10, "T"},
        {"XSD", "X003", "2026-12-03 15:00:00", "02", "门店", "C01", "王先生", "0002", "李四", "P02", 1, 100, 60, "T"},
        {"XSD", "X004", "2026-12-04 11:00:00", "01", "总仓", "C02", "李女士", "0001", "张三", "P01", 5, 50, 25, "F"},
        {"XTD", "Y001", "2026-12-05 16:00:00", "01", "总仓", "C02", "李女士", "0001", "张三", "P01", 1, 10, 5, "T"},
        {"XTD", "Y002", "2026-12-03 17:30:00", "02", "门店", "C01", "王先生", "0002", "李四", "P02", 1, 100, 70, "T"},
    };
    for (const Document& d : documents) {
        const QString code = QString::fromLatin1(d.code);
        // Amounts are without tax, which is added at 13%: an amount of 10 gives a tax of 1.3 and a
        // line total of 11.3.
        const double tax = d.amount * 0.13;
        // The code picks the table, so XSD goes to the sales and XTD to the returns that
        // returnsTable names by default. With one line per document, the master's ZJE equals the
        // line's JE.
        f.insertRow(code + QStringLiteral("_ZB"), {{"ID", d.id},
                                                   {"RQ", d.date},
                                                   {"SH", d.approved},
                                                   {"CKBM", d.warehouse},
                                                   {"CKMC", QString::fromUtf8(d.warehouseName)},
                                                   {"DWBM", d.customer},
                                                   {"DWMC", QString::fromUtf8(d.customerName)},
                                                   {"JBRBM", d.handler},
                                                   {"JBRMC", QString::fromUtf8(d.handlerName)},
                                                   {"ZJE", d.amount}});
        // The margin is derived from amount and cost, so the two always add up to JE. Returns are
        // stored with positive figures too; the report applies the sign.
        f.insertRow(code + QStringLiteral("_MX"), {{"ID", d.id},
                                                   {"XH", 1},
                                                   {"SPBM", d.product},
                                                   {"SL", d.quantity},
                                                   {"JE", d.amount},
                                                   {"SE", tax},
                                                   {"HJ", d.amount + tax},
                                                   {"XSCB", d.cost},
                                                   {"XSML", d.amount - d.cost}});
    }
}

} // namespace testing_support
