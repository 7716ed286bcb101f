#pragma once
// Reports that exist only to drive the report frame in tests: a sales summary with every grouping,
// the merge of returns and the ranking, one whose second query fails, and a document list shown
// straight from its query with footer totals; and the account set they read.

#include "reporting/summary_report.h"
#include "tests/purchasing_sales/document_fixture.h"

namespace testing_support {

/// Sales minus returns by the chosen grouping, with net figures, cost, margin, margin rate and rank.
class SalesSummaryForTest : public reporting::SummaryReport
{
    Q_OBJECT
public:
    using SummaryReport::SummaryReport;

    QString caption() const override { return QStringLiteral("销售开单汇总表"); }
    QString windowCode() const override { return QStringLiteral("XS_TEST"); }
    QString conditionKey() const override { return QStringLiteral("TEST_01"); }
    QString reportCode() const override { return QStringLiteral("XS_TEST"); }
    reporting::ChartSpec chart() const override
    {
        return {QStringLiteral("SXJE"), QStringLiteral("MC"), QStringLiteral("销售开单情况")};
    }
    QList<reporting::RankChoice> rankChoices() const override;

    /// The master table of the returns; a missing one makes the second query fail.
    QString returnsTable = QStringLiteral("XTD");

protected:
    void declareColumns(reporting::ResultTable& table) override;
    QList<reporting::Grouping> makeGroupings(const foundation::Dialect& dialect) const override;
    void query(foundation::Database& db) override;
    QStringList summedFields() const override;
    void computeNet(int row) override;
    QString rateField() const override { return QStringLiteral("XSMLL"); }
    QString netAmountField() const override { return QStringLiteral("SXJE"); }
};

/// The approved deliveries of the period, shown straight from the query with footer totals; a
/// double click opens the delivery.
class DeliveryListForTest : public reporting::Report
{
    Q_OBJECT
public:
    using Report::Report;

    QString caption() const override { return QStringLiteral("销售出库单列表"); }
    QString windowCode() const override { return QStringLiteral("XS_LIST"); }
    reporting::RowOpens rowOpens() const override { return reporting::RowOpens::Document; }
    QString documentKindField() const override { return QStringLiteral("LX"); }
    QString footerSumFields() const override { return QStringLiteral("ZJE"); }
    QString footerLabelField() const override { return QStringLiteral("ID"); }
    bool columnSetup() const override { return true; }

protected:
    void declareColumns(reporting::ResultTable& table) override;
    void query(foundation::Database& db) override;
};

/// The account set of the frame tests: two customers (王先生 buys and returns, 李女士 only returns),
/// two warehouses, two categories, and deliveries and returns of November and December 2026.
void addSalesForReports(DocumentFixture& fixture);

} // namespace testing_support
