// The analysis chart over a report's result: the data types it offers, the three chart kinds, and
// the report's filter while the window is open.

#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/chart_window.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::TFormChart;

namespace {

// Rows are filled by position, so every addRow list has to follow this order.
const QStringList kFields{QStringLiteral("BM"),   QStringLiteral("MC"),   QStringLiteral("SL"), QStringLiteral("JE"),
                          QStringLiteral("XSCB"), QStringLiteral("XSML"), QStringLiteral("BZ")};

class ChartWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is reached through a global pointer, which TearDown clears before m_dm is
        // destroyed.
        foundation::setDataModule(&m_dm);
        m_dm.context().costHidden = false;
        // Two products and the report's totals row; SL is null on one row, BZ is text.
        m_data.setFields(kFields);
        // XSCB and XSML add up to JE in each row, here 15 + 10 = 25.
        addRow({QStringLiteral("01"), QStringLiteral("可乐"), 10, 25.0, 15.0, 10.0, QStringLiteral("整箱")});
        addRow({QStringLiteral("02"), QStringLiteral("雪碧"), QVariant(), 12.5, 8.0, 4.5, QVariant()});
        // Its MC text is what the filter in openChart recognises. Left in, it would count each
        // amount twice.
        addRow({QStringLiteral("合计"), QStringLiteral("合计"), 10, 37.5, 23.0, 14.5, QVariant()});
    }
    void TearDown() override { foundation::setDataModule(nullptr); }

    // Sets as many fields as there are values, starting at the first, so a test with fewer fields
    // can pass a shorter list.
    void addRow(const QVariantList& values)
    {
        const int row = m_data.append();
        for (int field = 0; field < static_cast<int>(values.size()); ++field)
            m_data.setValue(row, field, values.at(field));
    }

    // Opens the chart with valueField chosen and MC as the label. XSML and the text fields get no
    // caption on purpose: the tests rely on XSML appearing under its bare field name.
    std::unique_ptr<TFormChart> openChart(const QString& valueField)
    {
        const DataSet::Filter withoutTotals = [](const foundation::RowRef& row) {
            return row.value(QStringLiteral("MC")).toString() != u"合计";
        };
        return TFormChart::CreateForDataSet(m_data, withoutTotals, valueField, QStringLiteral("MC"),
                                            QStringLiteral("销售"),
                                            {{QStringLiteral("SL"), QStringLiteral("销售|数量")},
                                             {QStringLiteral("JE"), QStringLiteral("销售|金额|合计")},
                                             {QStringLiteral("XSCB"), QStringLiteral("销售成本")}});
    }

    // Follows the order of the group's buttons, so comparing the result checks the order of the
    // data types as well as their texts.
    static QStringList buttonTexts(const QButtonGroup* group)
    {
        QStringList texts;
        for (const QAbstractButton* button : group->buttons())
            texts << button->text();
        return texts;
    }

    foundation::DataModule m_dm;
    DataSet m_data;
};

TEST_F(ChartWindowTest, OffersTheNumericFieldsAndLeavesOutCostFieldsWithoutTheCostRight)
{
    struct Case
    {
        bool costHidden;
        QStringList offered;
    };
    // Only the first bar of a caption is dropped: "销售|金额|合计" becomes "销售金额|合计". BM, MC and BZ hold
    // text and are not offered, while SL is, despite its null. Hiding costs removes XSCB and also
    // XSML, from which the cost could be worked out.
    for (const Case& c : {Case{false,
                               {QStringLiteral("销售数量"), QStringLiteral("销售金额|合计"), QStringLiteral("销售成本"),
                                QStringLiteral("XSML")}},
                          Case{true, {QStringLiteral("销售数量"), QStringLiteral("销售金额|合计")}}}) {
        // Set before the window opens, and each case opens a window of its own.
        m_dm.context().costHidden = c.costHidden;
        const auto chart = openChart(QStringLiteral("JE"));
        EXPECT_EQ(buttonTexts(chart->dataTypes()), c.offered) << "costHidden " << c.costHidden;
        EXPECT_EQ(chart->chosenField(), QStringLiteral("JE"));
    }
}

// One window goes through all the steps, so their order matters: each kind must replace the series
// of the one before, which is why the series count is checked to be 1 every time.
TEST_F(ChartWindowTest, DrawsTheChosenKindOverTheFilteredRowsAndSwitchesTheFilterOffWhenClosed)
{
    const auto window = openChart(QStringLiteral("JE"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("销售分析"));
    // Three rows are stored; opening the chart filters the data set itself, so the totals row is
    // hidden from every user of m_data until the window closes.
    EXPECT_EQ(m_data.rowCount(), 2);
    QChart* chart = window->chart();

    // Bars: one set of the chosen field's values, labelled by the label field.
    EXPECT_EQ(chart->title(), QStringLiteral("销售柱状图"));
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(chart->series().first());
    ASSERT_TRUE(bars);
    EXPECT_TRUE(bars->isLabelsVisible());
    ASSERT_EQ(bars->count(), 1);
    EXPECT_EQ(bars->barSets().first()->at(0), 25.0);
    EXPECT_EQ(bars->barSets().first()->at(1), 12.5);
    const auto axes = chart->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(axes.first())->categories(),
              QStringList({QStringLiteral("可乐"), QStringLiteral("雪碧")}));

    // Pie: label and share on every slice, no axes.
    window->chartKinds()->button(static_cast<int>(TFormChart::ChartKind::Pie))->click();
    EXPECT_EQ(chart->title(), QStringLiteral("销售饼状图"));
    ASSERT_EQ(chart->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(chart->series().first());
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->count(), 2);
    // The share is taken over the filtered rows: 25 / (25 + 12.5) = 66.67%. With the totals row
    // included it would be 25 / 75 = 33.33%.
    EXPECT_EQ(pie->slices().at(0)->label(), QStringLiteral("可乐 66.67%"));
    EXPECT_EQ(pie->slices().at(1)->label(), QStringLiteral("雪碧 33.33%"));
    EXPECT_TRUE(pie->slices().at(0)->isLabelVisible());
    EXPECT_TRUE(chart->axes().isEmpty());

    // Line of another data type: a null value counts as 0.
    window->chartKinds()->button(static_cast<int>(TFormChart::ChartKind::Line))->click();
    // Button 0 is SL, the first numeric field in kFields.
    window->dataTypes()->button(0)->click();
    EXPECT_EQ(window->chosenField(), QStringLiteral("SL"));
    EXPECT_EQ(chart->title(), QStringLiteral("销售曲线图"));
    ASSERT_EQ(chart->series().size(), 1);
    auto* line = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_TRUE(line);
    // x is the row's position from 0 and y its value: 10 in the first row, and 0 for the null in
    // the second.
    EXPECT_EQ(line->points(), QList<QPointF>({QPointF(0, 10), QPointF(1, 0)}));
    EXPECT_TRUE(line->pointLabelsVisible());

    // Closing takes the filter off, so the totals row is back and the count returns to 3.
    window->reject();
    EXPECT_EQ(m_data.rowCount(), 3);
}

TEST_F(ChartWindowTest, AReportWithoutNumericFieldsOffersNoDataTypeAndDrawsNothing)
{
    // Replaces the seven fields from SetUp. JE, which openChart still asks for, no longer exists,
    // so the window must cope with a chosen field it cannot find.
    m_data.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
    addRow({QStringLiteral("01"), QStringLiteral("可乐")});
    const auto window = openChart(QStringLiteral("JE"));
    EXPECT_TRUE(window->dataTypes()->buttons().isEmpty());
    EXPECT_TRUE(window->chart()->series().isEmpty());
}

} // namespace
