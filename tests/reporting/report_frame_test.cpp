// The report frame on both engines through test-only reports: each grouping with returns merged,
// zeros shown empty, margin rates, the totals row and the ranking (against golden files); the
// refusals and edge cases of a query; a query that fails part-way; the print and export data.

#include "foundation/session/operator_context.h"
#include "tests/reporting/test_reports.h"
#include "tests/support/golden.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using foundation::DbKind;
using testing_support::DocumentFixture;
using testing_support::SalesSummaryForTest;

namespace {

const QString kNotice = QStringLiteral("提示：");
// The columns of the golden files in their order, including IsMC and Sort, which serve the frame
// and not the reader. Adding, removing or moving a name here changes every golden file.
const QStringList kSummaryFields = {
    QStringLiteral("BM"),   QStringLiteral("MC"),    QStringLiteral("XSJE"), QStringLiteral("XSSE"),
    QStringLiteral("XSHJ"), QStringLiteral("THJE"),  QStringLiteral("THSE"), QStringLiteral("THHJ"),
    QStringLiteral("SXJE"), QStringLiteral("SXSE"),  QStringLiteral("SXHJ"), QStringLiteral("XSCB"),
    QStringLiteral("XSML"), QStringLiteral("XSMLL"), QStringLiteral("IsMC"), QStringLiteral("Sort")};

// Holds the same sales data for each test but no report. Each test builds its own, so grouping,
// period and rows do not carry over from one to the next.
class ReportFrameTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        testing_support::addSalesForReports(*this);
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // The period is set after FormCreate, so it replaces any dates chosen there. It spans all of
    // November and December up to the 17th.
    void open(SalesSummaryForTest& report)
    {
        ASSERT_TRUE(report.FormCreate());
        report.dateFrom = QDate(2026, 11, 1);
        report.dateTo = QDate(2026, 12, 17);
    }
};

TEST_P(ReportFrameTest, EachGroupingMergesReturnsAndTotalsAndRanks)
{
    const struct
    {
        const char* grouping;
        // Choices 0 and 1 go with the ranked golden files, 3 with those that are not ranked.
        int rankChoice;
        const char* golden;
    } cases[] = {
        {"仓库", 3, "reporting/golden/sales_by_warehouse.csv"},
        {"日期", 3, "reporting/golden/sales_by_date.csv"},
        {"年月", 3, "reporting/golden/sales_by_month.csv"},
        {"客户", 0, "reporting/golden/sales_by_customer_ranked.csv"},
        {"经办人", 1, "reporting/golden/sales_by_handler_ranked.csv"},
        {"商品类别", 3, "reporting/golden/sales_by_category.csv"},
    };
    for (const auto& c : cases) {
        // A fresh report for each case keeps the ranking and column settings of one grouping out
        // of the next.
        SalesSummaryForTest report;
        open(report);
        report.setGrouping(QString::fromUtf8(c.grouping));
        // 年月 moved the period to 上旬; the test's period is the one set here.
        report.dateFrom = QDate(2026, 11, 1);
        report.dateTo = QDate(2026, 12, 17);
        report.setRankChoice(c.rankChoice);
        ASSERT_TRUE(report.run()) << c.grouping;
        // Compares the complete result, totals row and helper columns included, so a change in
        // order or in the display of zeros fails as well.
        testing_support::expectGolden(testing_support::csvOf(report.result().rows(), kSummaryFields),
                                      QString::fromLatin1(c.golden));
    }
}

TEST_P(ReportFrameTest, GroupingCaptionsTheKeyColumnsAndTheMonthResetsThePeriod)
{
    SalesSummaryForTest report;
    open(report);
    // A reference into the report's own result, so it shows what setGrouping changes at once,
    // without running a query.
    foundation::DataSetModel& fields = report.result().fields();
    const struct
    {
        const char* grouping;
        const char* keyCaption;
        // A customer has a code and a name, while a date or month is its own key and leaves the
        // name column nothing to show.
        bool nameShown;
        bool periodReset;
    } cases[] = {
        {"客户", "客户编码", true, false},
        {"日期", "日期", false, false},
        {"年月", "年月", false, true},
    };
    for (const auto& c : cases) {
        // Put back in each round, so that a moved period can only come from the setGrouping call
        // that follows.
        report.dateFrom = QDate(2026, 11, 1);
        report.dateTo = QDate(2026, 12, 17);
        // The return value tells the caller that the period was moved and any date boxes have to
        // be refreshed.
        EXPECT_EQ(report.setGrouping(QString::fromUtf8(c.grouping)), c.periodReset) << c.grouping;
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("BM")).caption, QString::fromUtf8(c.keyCaption));
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("MC")).visible, c.nameShown) << c.grouping;
        // For 年月 the period 1 November to 17 December becomes 1 to 10 December 2026; the other
        // groupings leave it alone.
        EXPECT_EQ(report.dateFrom, c.periodReset ? QDate(2026, 12, 1) : QDate(2026, 11, 1)) << c.grouping;
        EXPECT_EQ(report.dateTo, c.periodReset ? QDate(2026, 12, 10) : QDate(2026, 12, 17)) << c.grouping;
    }
    // The title follows the grouping set last, which is the final case of the loop.
    EXPECT_EQ(report.title(), QStringLiteral("销售开单汇总表-年月"));

    // The empty item of the combo refuses the query.
    report.setGrouping(QString());
    prompter.expectMessage(kNotice, QStringLiteral("请选择汇总方式！"));
    EXPECT_FALSE(report.run());
}

// The warehouse chosen in the report and the operator's warehouse scope both limit the rows. The
// same empty scope leaves admin unrestricted but shows clerk nothing.
TEST_P(ReportFrameTest, FiltersNarrowTheRowsWithBoundValues)
{
    const struct
    {
        // The sign % stands for all warehouses; for admin it gives the same two customers and net
        // 20 as warehouse 01.
        const char* warehouse;
        QString login;
        // A list of quoted codes, so '02' limits the operator to that one warehouse.
        QString scope;
        // Counts customers only; the totals row is added in the check below.
        int dataRows;
        double net;
    } cases[] = {
        {"01", QStringLiteral("admin"), QString(), 2, 20},
        {"%", QStringLiteral("admin"), QString(), 2, 20},
        {"%", QStringLiteral("clerk"), QStringLiteral("'02'"), 1, 0},
        // An operator with an empty warehouse scope sees only the totals row.
        {"%", QStringLiteral("clerk"), QString(), 0, 0},
    };
    for (const auto& c : cases) {
        // Set before the report is created, so that the report works under this operator from the
        // start.
        module().context().loginName = c.login;
        module().context().warehouseScope = c.scope;
        SalesSummaryForTest report;
        open(report);
        report.setGrouping(QStringLiteral("客户"));
        report.warehouse = QString::fromLatin1(c.warehouse);
        ASSERT_TRUE(report.run());
        const foundation::DataSet& rows = report.result().rows();
        // Two customers make three rows. Even with no customers the totals row remains, so row 0
        // can be read in every case.
        ASSERT_EQ(rows.rowCount(), c.dataRows + 1) << c.warehouse << " " << c.scope.toStdString();
        EXPECT_EQ(rows.value(0, QStringLiteral("MC")).toString(), QStringLiteral("合计"));
        EXPECT_DOUBLE_EQ(rows.value(0, QStringLiteral("SXJE")).toDouble(), c.net);
    }
    // A warehouse code holding a quote or a wildcard is a value like any other.
    module().context().loginName = QStringLiteral("admin");
    SalesSummaryForTest report;
    open(report);
    report.setGrouping(QStringLiteral("客户"));
    report.warehouse = QStringLiteral("0' or '1'='1");
    ASSERT_TRUE(report.run());
    // The single row is the totals row: no warehouse has this code, and the quotes did not widen
    // the filter.
    EXPECT_EQ(report.result().rows().rowCount(), 1);
}

TEST_P(ReportFrameTest, AQueryThatFailsPartWayLeavesNoRows)
{
    SalesSummaryForTest report;
    open(report);
    report.setGrouping(QStringLiteral("客户"));
    ASSERT_TRUE(report.run());
    // Rows must be there from a successful run; otherwise the empty result at the end would prove
    // nothing.
    ASSERT_GT(report.result().rows().rowCount(), 1);
    // The deliveries are read, then the returns fail: nothing read before the failure stays.
    report.returnsTable = QStringLiteral("NO_SUCH");
    prompter.expectMessageMatching(kNotice, QRegularExpression(QStringLiteral("^汇总失败！原因：.+")));
    EXPECT_FALSE(report.run());
    // Zero rows, not one: a query that finds nothing still has its totals row, while a failed one
    // leaves not even that.
    EXPECT_EQ(report.result().rows().rowCount(), 0);
}

TEST_P(ReportFrameTest, PrintAndExportTakeThePeriodTheTitleAndTheShownColumns)
{
    SalesSummaryForTest report;
    open(report);
    report.setGrouping(QStringLiteral("日期"));
    report.warehouse = QStringLiteral("01");
    report.dateFrom = QDate(2026, 11, 1);
    report.dateTo = QDate(2026, 12, 17);
    ASSERT_TRUE(report.run());
    const foundation::TablePrint print = report.tablePrint();
    EXPECT_EQ(print.title, QStringLiteral("销售开单汇总表-日期"));
    // The dates are widened to whole days, so 17 December appears as 23:59:59, the same limits the
    // print variables give.
    EXPECT_EQ(print.header, QStringLiteral("日期范围:2026-11-01 00:00:00至2026-12-17 23:59:59"));
    EXPECT_EQ(print.footer, QStringLiteral("制表日期：2026-12-17"));
    EXPECT_EQ(report.printVariable(QStringLiteral("起始日期")), QStringLiteral("2026-11-01 00:00:00"));
    EXPECT_EQ(report.printVariable(QStringLiteral("截止日期")), QStringLiteral("2026-12-17 23:59:59"));
    EXPECT_EQ(report.printVariable(QStringLiteral("名称")), QStringLiteral("日期"));
    // The report holds code 01, but the print shows the name of the warehouse.
    EXPECT_EQ(report.printVariable(QStringLiteral("仓库")), QStringLiteral("总仓"));
    // An unknown variable gives no value at all, which the caller can tell apart from an empty
    // text.
    EXPECT_EQ(report.printVariable(QStringLiteral("其它")), std::nullopt);

    // The export leaves out the hidden name column, and the cost columns for an operator without
    // the cost right.
    module().context().costHidden = true;
    QStringList shown;
    for (const foundation::ExcelColumn& column : report.exportColumns())
        if (column.visible)
            shown << column.field;
    // Of the sixteen summary fields eleven remain. MC is hidden by the grouping, XSCB, XSML and
    // XSMLL go with the cost right, and Sort is not exported either.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("BM"), QStringLiteral("XSJE"), QStringLiteral("XSSE"),
                                  QStringLiteral("XSHJ"), QStringLiteral("THJE"), QStringLiteral("THSE"),
                                  QStringLiteral("THHJ"), QStringLiteral("SXJE"), QStringLiteral("SXSE"),
                                  QStringLiteral("SXHJ"), QStringLiteral("IsMC")}));
}

// Both engines are held to the same golden files and figures, so any difference in sorting or
// rounding between them shows up as a failure.
INSTANTIATE_TEST_SUITE_P(Engines, ReportFrameTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
