// The grid widget and the column-setup dialog, offscreen: title clicks, frozen columns, the footer
// row, the display style with a saved layout and the cost rule, read-only switching, the sale-price
// filter, the edit-control switch and the user-defined columns.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/title_header.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/title_cells.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using foundation::DataGrid;
using foundation::DataSet;
using foundation::TFormSetDisplayStyle;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Drives the DataGrid widget and the TFormSetDisplayStyle dialog against a small SQLite account
// set holding three products. A test starts from the fixture's open m_lines and shown m_grid, acts
// through clicks, helper functions or the dialog's list, and then reads the result from the view,
// the field information in the DataSetModel or the database. State belongs to fields rather than
// to column numbers, so several tests open the set again or build a second grid to see that it
// follows the names. A message box must be announced to m_prompter before the action that raises
// it, and kCaption is the title those messages carry.
const QString kCaption = QStringLiteral("提示：");

/// An account set with products in SP, the grid-style tables and the rights table; operator 0001
/// holds the cost right and the right to set up grid columns.
class DataGridTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    // Returns early when the tables cannot be set up, which leaves m_lines without fields and
    // m_grid without a data set.
    void SetUp() override
    {
        if (!setUpTables(QStringLiteral("data/grid.db"),
                         {"GG_TB_GS", "GG_TB_LS", "GG_TB_XS", "GG_QX", "GG_ZD", "GG_TB_MX"}))
            return;
        // The right is held as a quoted code in otherRights, and the GG_QX row below pairs the
        // same code with its name. The cost flag starts off, so a test that needs hidden cost
        // columns switches it on itself.
        auto& c = m_module.context();
        c.loginName = QStringLiteral("zhang");
        c.operatorCode = QStringLiteral("0001");
        c.otherRights = QStringLiteral("'SetupBL'");
        c.costHidden = false;
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('21','设置表栏权','SetupBL')"));
        db().exec(QStringLiteral("create table SP (ID integer, BM varchar(10), MC varchar(20), JJ numeric(12,4), "
                                 "CBJJ numeric(12,4), SL numeric(12,4), JE numeric(12,2), RQ text)"));
        // The quantities 3, 10 and 1 are in neither ascending nor descending order, so a sort on
        // SL is visible in the codes. SL and JE both add up to 14, from 3+10+1 and 4.5+7.5+2,
        // which the footer tests rely on.
        db().exec(QStringLiteral("insert into SP values (1,'A01','铅笔',1.5,1.25,3,4.5,'2025-03-16 10:20:30'),"
                                 "(2,'A02','橡皮',0.75,0.5,10,7.5,'2025-03-17 08:00:00'),"
                                 "(3,'A03','直尺',2,1.5,1,2,'2025-03-18 09:30:00')"));
        // SP is in the account set's catalogue, as every table is: SQLite gives whole numbers of its
        // numeric columns as integers, and the catalogue tells they are numbers.
        for (const auto& [xh, mc, lx] :
             {std::tuple{10, "ID", "int"}, std::tuple{20, "BM", "varchar"}, std::tuple{30, "MC", "varchar"},
              std::tuple{40, "JJ", "numeric"}, std::tuple{50, "CBJJ", "numeric"}, std::tuple{60, "SL", "numeric"},
              std::tuple{70, "JE", "numeric"}, std::tuple{80, "RQ", "datetime"}})
            db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX) values ('SP',:xh,:mc,:lx)"),
                      {{"xh", xh}, {"mc", QLatin1String(mc)}, {"lx", QLatin1String(lx)}});
        // The order by ID fixes row 0 as A01, row 1 as A02 and row 2 as A03 for the tests that
        // address rows by number.
        m_lines.open(db(), QStringLiteral("select * from SP order by ID"));
        m_grid.setDataSet(&m_lines);
        // Tag 1 keeps ID off the dialog's list of columns, so list rows are one behind the field
        // numbers.
        m_grid.setColumnTag(QStringLiteral("ID"), 1);
        // Deliberately too narrow for all eight columns, so that there is something to scroll.
        // Tests that click or measure titles widen the grid first.
        m_grid.resize(400, 240);
        m_grid.show();
    }

    // Looks the field up in m_lines at the time of the call, so the number is right again after
    // the set is opened with other columns. It also fits a second grid, provided that grid's query
    // returns the same fields in the same order.
    int column(const char* field) const { return m_lines.fieldIndex(QLatin1String(field)); }
    // Reads the display text through the grid's model, so number and date formats are included,
    // and it works for hidden columns too.
    QString shown(int row, const char* field) const
    {
        return m_grid.model()->index(row, column(field)).data().toString();
    }
    // Reads the set itself in its current row order, without display formats, which is how the
    // effect of a sort is seen.
    QStringList values(const char* field) const
    {
        QStringList list;
        for (int row = 0; row < m_lines.rowCount(); ++row)
            list << m_lines.value(row, QLatin1String(field)).toString();
        return list;
    }

    // Declaration order matters here. The scoped prompter takes a reference to m_prompter and must
    // go before it, and the grid that shows m_lines must be destroyed before the set; C++ destroys
    // members in reverse order.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    DataSet m_lines;
    DataGrid m_grid;
};

TEST_F(DataGridTest, TitleClicksSortAscendingDescendingAscending)
{
    m_grid.resize(1000, 240); // every title in view
    // Wires the title signal to SortByColumn, so a mouse click on the header runs the sort through
    // the same signal a window would use.
    QObject::connect(&m_grid, &DataGrid::titleClicked, &m_grid,
                     [this](int clicked) { foundation::SortByColumn(&m_grid, clicked); });
    QHeaderView* header = m_grid.horizontalHeader();
    const int sl = column("SL");
    // A point just inside the left edge of the SL title, in viewport coordinates, because the
    // click below is sent to the header's viewport.
    const QPoint title(header->sectionViewportPosition(sl) + 5, header->height() / 2);
    // Ascending SL is 1, 3, 10, hence A03, A01, A02. The third click goes back to ascending; there
    // is no unsorted step in the cycle.
    const struct
    {
        Qt::SortOrder marker;
        QStringList codes;
    } clicks[] = {
        {Qt::AscendingOrder, {"A03", "A01", "A02"}},
        {Qt::DescendingOrder, {"A02", "A01", "A03"}},
        {Qt::AscendingOrder, {"A03", "A01", "A02"}},
    };
    for (const auto& click : clicks) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        EXPECT_EQ(values("BM"), click.codes);
        EXPECT_EQ(m_grid.sortMarker(sl), click.marker);
        // The grid's own marker and Qt's sort indicator are separate state and must agree on both
        // column and direction.
        EXPECT_EQ(header->sortIndicatorSection(), sl);
        EXPECT_EQ(header->sortIndicatorOrder(), click.marker);
    }
    // Another column starts ascending again.
    foundation::SortByColumn(&m_grid, column("MC"));
    // Only the column sorted last keeps a marker: SL loses the one it had when MC is sorted.
    EXPECT_EQ(m_grid.sortMarker(column("MC")), Qt::AscendingOrder);
    EXPECT_EQ(m_grid.sortMarker(sl), std::nullopt);
}

TEST_F(DataGridTest, TwoLevelTitlesShareTheirUpperLevelInTheHeader)
{
    m_grid.resize(1000, 240); // every title in view
    // The cast yields null if the grid has another header class, and the assertion stops the test
    // before the pointer is used.
    auto* header = qobject_cast<foundation::TitleHeader*>(m_grid.horizontalHeader());
    ASSERT_NE(header, nullptr);
    // Captions are set on the fields, not on the header. The bar in a caption separates the upper
    // level from the lower one, and neighbours with the same upper text share a cell.
    foundation::DataSetModel* fields = m_grid.dataModel();
    for (const auto& [field, caption] :
         {std::pair{"BM", "商品|编码"}, std::pair{"MC", "商品|名称"}, std::pair{"JJ", "价格|进价"},
          std::pair{"CBJJ", "价格|成本"}, std::pair{"SL", "数量"}})
        fields->setCaption(QLatin1String(field), QString::fromUtf8(caption));
    EXPECT_EQ(m_grid.columnTitle(column("BM")), QStringLiteral("商品|编码"));

    using foundation::TitleCell;
    const foundation::TitleLayout& layout = header->titleLayout();
    EXPECT_EQ(layout.rows, 2);
    // A cell is its text, its first title row, the rows it spans, and its first and last column. A
    // caption without a bar spans both rows, as 数量 does with 0, 2. Cells of the upper row come
    // first from left to right, then those of the lower row, so number 1 is 商品 and number 6 is 编码.
    EXPECT_EQ(layout.cells, (QList<TitleCell>{{"ID", 0, 2, 0, 0},
                                              {"商品", 0, 1, 1, 2},
                                              {"价格", 0, 1, 3, 4},
                                              {"数量", 0, 2, 5, 5},
                                              {"JE", 0, 2, 6, 6},
                                              {"RQ", 0, 2, 7, 7},
                                              {"编码", 1, 1, 1, 1},
                                              {"名称", 1, 1, 2, 2},
                                              {"进价", 1, 1, 3, 3},
                                              {"成本", 1, 1, 4, 4}}));
    // Two rows of the height of one; the shared cell spans both columns in the upper row.
    const int rowHeight = header->QHeaderView::sizeHint().height();
    EXPECT_EQ(header->height(), 2 * rowHeight);
    const int bm = column("BM");
    const int mc = column("MC");
    // The x position where MC starts, which is also where the section of BM ends.
    const int boundary = header->sectionViewportPosition(mc);
    EXPECT_EQ(header->cellRect(layout.cells.at(1)), QRect(header->sectionViewportPosition(bm), 0,
                                                          m_grid.columnWidth(bm) + m_grid.columnWidth(mc), rowHeight));
    EXPECT_EQ(header->cellRect(layout.cells.at(6)),
              QRect(header->sectionViewportPosition(bm), rowHeight, m_grid.columnWidth(bm), rowHeight));

    // Drawn so: between the two columns a divider runs through the lower row, none through the upper.
    const QImage drawn = header->viewport()->grab().toImage();
    // Compares the pixel just left of the boundary with one a few pixels inside MC; different
    // colours mean a line was drawn there. The heights used, 3 pixels into a row, stay near its
    // top edge.
    const auto dividerAt = [&](int y) { return drawn.pixel(boundary - 1, y) != drawn.pixel(boundary + 4, y); };
    EXPECT_FALSE(dividerAt(3));
    EXPECT_TRUE(dividerAt(rowHeight + 3));

    // A hidden column leaves the cell it shared, and takes its place again when shown; the frozen
    // columns' header draws levels alike.
    m_grid.setColumnVisible(column("CBJJ"), false);
    // cellsOf(3) gives the cells above JJ, upper level first. With CBJJ hidden the shared cell
    // ends at column 3 instead of 4, while the lower cell is unchanged.
    EXPECT_EQ(header->titleLayout().cellsOf(3), (QList<TitleCell>{{"价格", 0, 1, 3, 3}, {"进价", 1, 1, 3, 3}}));
    m_grid.setColumnVisible(column("CBJJ"), true);
    EXPECT_EQ(header->titleLayout().cellsOf(3), (QList<TitleCell>{{"价格", 0, 1, 3, 4}, {"进价", 1, 1, 3, 3}}));
    // Three frozen columns are ID, BM and MC, so the whole shared 商品 cell lies inside the frozen
    // part. The two headers must be equally high, or the frozen rows would not line up with the
    // others.
    m_grid.setFrozenColumns(3);
    auto* frozenHeader = qobject_cast<foundation::TitleHeader*>(m_grid.frozenView()->horizontalHeader());
    ASSERT_NE(frozenHeader, nullptr);
    EXPECT_EQ(frozenHeader->height(), header->height());
    EXPECT_EQ(frozenHeader->titleLayout().cellsOf(2), (QList<TitleCell>{{"商品", 0, 1, 1, 2}, {"名称", 1, 1, 2, 2}}));

    // Titles without levels take one row again.
    for (const char* field : {"BM", "MC", "JJ", "CBJJ"})
        fields->setCaption(QLatin1String(field), QString());
    EXPECT_EQ(header->titleLayout().rows, 1);
    EXPECT_EQ(header->height(), header->QHeaderView::sizeHint().height());
}

TEST_F(DataGridTest, FrozenColumnsAreTheFirstShownOnesAndStayInPlace)
{
    // With ID hidden, the first two shown columns are BM and MC. Counting hidden columns as well
    // would freeze only BM.
    m_grid.setColumnVisible(column("ID"), false);
    m_grid.setFrozenColumns(2);
    QTableView* frozen = m_grid.frozenView();
    ASSERT_TRUE(frozen->isVisible());
    // The frozen view numbers its columns as the grid does and hides those that are not frozen.
    for (int c = 0; c < m_lines.fieldCount(); ++c)
        EXPECT_EQ(frozen->isColumnHidden(c), c != column("BM") && c != column("MC")) << c;
    // The frozen view is exactly as wide as its two columns and starts at the left edge of the
    // grid's viewport, so it covers the same columns underneath.
    EXPECT_EQ(frozen->width(), m_grid.columnWidth(column("BM")) + m_grid.columnWidth(column("MC")));
    EXPECT_EQ(frozen->geometry().left(), m_grid.viewport()->geometry().left());

    m_grid.horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->maximum());
    // Makes sure the grid really scrolled; otherwise the position checks after it would hold
    // trivially.
    EXPECT_GT(m_grid.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->geometry().left(), m_grid.viewport()->geometry().left());
    // BM stays at offset 0 in the frozen header, so the frozen view has not scrolled along with
    // the grid.
    EXPECT_EQ(frozen->horizontalHeader()->sectionViewportPosition(column("BM")), 0);

    m_grid.setFrozenColumns(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST_F(DataGridTest, WidthsAndVisibilityFollowTheFieldsWhenTheSetIsOpenedAgain)
{
    // One width is set through the stored value and the other through the ordinary view call; both
    // have to survive the reopening.
    m_grid.setStoredColumnWidth(column("MC"), 140);
    m_grid.setColumnWidth(column("JJ"), 130);
    m_grid.setColumnVisible(column("JJ"), false);
    // Hiding a column in the grid is recorded on its field, and that record is what outlives the
    // columns.
    EXPECT_FALSE(m_grid.dataModel()->fieldInfo(QStringLiteral("JJ")).visible);
    // The new query moves JJ from column 3 to column 0 and leaves most fields out, so settings
    // kept by column number would land on the wrong fields.
    m_lines.open(db(), QStringLiteral("select JJ,MC,BM from SP"));
    EXPECT_EQ(m_grid.columnWidth(column("MC")), 140);
    EXPECT_TRUE(m_grid.isColumnHidden(column("JJ")));
    EXPECT_FALSE(m_grid.isColumnHidden(column("BM")));
    EXPECT_EQ(m_grid.storedColumnWidth(column("MC")), 140);
    // Qt reports width 0 for a hidden column, so the stored width is asked for instead. Showing
    // the column again must restore those 130 pixels.
    EXPECT_EQ(m_grid.storedColumnWidth(column("JJ")), 130);
    m_grid.setColumnVisible(column("JJ"), true);
    EXPECT_EQ(m_grid.columnWidth(column("JJ")), 130);
}

TEST_F(DataGridTest, FooterShowsLiveSumsAndTheRowCountOfTheCall)
{
    foundation::ApplyGridStyle(&m_grid);
    // Measured with the style applied but no footer yet, as the height to compare with while the
    // footer is shown and after it is cleared.
    const int rowsHeight = m_grid.viewport()->height();
    // The second argument names the column that carries the caption with the row count, the third
    // the columns to add up.
    foundation::SetGridFooterTotals(&m_grid, QStringLiteral("BM"), QStringLiteral("SL,JE,MC"));
    EXPECT_EQ(m_grid.footerText(column("BM")), QStringLiteral("合计(记录:3)"));
    EXPECT_EQ(m_grid.footerText(column("SL")), QStringLiteral("14.00"));
    EXPECT_EQ(m_grid.footerText(column("JE")), QStringLiteral("14.00"));
    EXPECT_EQ(m_grid.footerText(column("MC")), QString()); // not a number column
    // JJ is a number column but was not in the list, so it gets no total.
    EXPECT_EQ(m_grid.footerText(column("JJ")), QString());

    // The sum follows the edit, 14 + 2.5 = 16.50, while the count stays at 3 although the set now
    // has four rows: it is fixed when SetGridFooterTotals is called.
    const int row = m_lines.append();
    m_lines.setValue(row, QStringLiteral("SL"), 2.5);
    EXPECT_EQ(m_grid.footerText(column("SL")), QStringLiteral("16.50"));
    EXPECT_EQ(m_grid.footerText(column("BM")), QStringLiteral("合计(记录:3)"));

    QWidget* footer = m_grid.footerWidget();
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(footer->font().pointSize(), 9);
    // QRect's bottom() is the last row of pixels inside, so one more is the first row below the
    // viewport. The footer takes its height from the viewport and does not cover data rows.
    EXPECT_EQ(footer->geometry().top(), m_grid.viewport()->geometry().bottom() + 1);
    EXPECT_EQ(m_grid.viewport()->height(), rowsHeight - footer->height());

    m_grid.clearFooter();
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(m_grid.viewport()->height(), rowsHeight);
    EXPECT_EQ(m_grid.footerText(column("BM")), QString());
}

TEST_F(DataGridTest, FooterTotalWidensItsColumnInsteadOfBeingClipped)
{
    foundation::ApplyGridStyle(&m_grid);
    foundation::SetGridFooterTotals(&m_grid, QStringLiteral("BM"), QStringLiteral("JE"));
    // Narrowed after the footer is set up, so the widening has to come with the new total.
    m_grid.setColumnWidth(column("JE"), 20);
    m_lines.setValue(0, QStringLiteral("JE"), 12345678.5);
    // 12345678.5 + 7.5 + 2 = 12345688.00. The column must hold this text as measured in the
    // footer's own font, plus 6 pixels.
    const QString total = m_grid.footerText(column("JE"));
    ASSERT_EQ(total, QStringLiteral("12345688.00"));
    EXPECT_GE(m_grid.columnWidth(column("JE")), m_grid.footerWidget()->fontMetrics().horizontalAdvance(total) + 6);
}

TEST_F(DataGridTest, DisplayStyleFormatsNumbersDatesAndAttributeCaptions)
{
    // The style row gives three decimals to the fields listed in FW. SL is not in that list and
    // shows two, so 1.5 in JJ becomes 1.500 and 1 in SL becomes 1.00.
    db().exec(QStringLiteral("insert into GG_TB_XS (XH,XM,XSW,FW) values (1,'单价',3,',JJ,CBJJ,')"));
    foundation::ApplyGridStyle(&m_grid);
    EXPECT_EQ(shown(0, "JJ"), QStringLiteral("1.500"));
    EXPECT_EQ(shown(2, "SL"), QStringLiteral("1.00"));
    // The time of day is dropped from the display only, and the whole-number field ID gets no
    // decimals.
    EXPECT_EQ(shown(0, "RQ"), QStringLiteral("2025-03-16"));
    EXPECT_EQ(shown(0, "ID"), QStringLiteral("1"));
    const QVariant alignment = m_grid.model()->headerData(column("JJ"), Qt::Horizontal, Qt::TextAlignmentRole);
    EXPECT_EQ(alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // A text column returns no alignment at all, which leaves the choice to the header's default.
    EXPECT_FALSE(m_grid.model()->headerData(column("MC"), Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

/// The layout a right-holder sets up is saved, read again for another grid and put on the columns
/// it was made for, though the first column (tag 1) is not in the list.
TEST_F(DataGridTest, SavedLayoutReachesTheRightColumnsAndCostColumnsStayHidden)
{
    {
        // The inner block destroys the dialog before the grid is checked, so what is seen
        // afterwards was really handed over to the grid.
        TFormSetDisplayStyle form(&m_grid, QStringLiteral("TEST"), QString());
        foundation::ColumnSetup& setup = form.setup();
        ASSERT_EQ(setup.rows().rowCount(), m_lines.fieldCount() - 1);
        const int mc = 1; // rows start at the second column
        ASSERT_EQ(setup.fieldOfRow(mc), QStringLiteral("MC"));
        // Edits go through the list's own model, as typing in the dialog would, and the tester
        // aborts as soon as that model breaks the rules of Qt's item models.
        QAbstractItemModel* list = form.list()->model();
        QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
        list->setData(list->index(mc, TFormSetDisplayStyle::CustomCaptionColumn), QStringLiteral("品名"));
        list->setData(list->index(mc, TFormSetDisplayStyle::WidthColumn), 150);
        // The list lacks ID, so SL, field 5, is on row 4.
        const int sl = m_lines.fieldIndex(QStringLiteral("SL")) - 1;
        list->setData(list->index(sl, TFormSetDisplayStyle::ShownColumn), Qt::Unchecked, Qt::CheckStateRole);
        form.frozenBox()->setValue(1);
        // Only saving raises a message here; leaving the dialog afterwards applies the layout
        // without one.
        m_prompter.expectMessage(kCaption, QStringLiteral("保存成功！"));
        form.saveClick();
        form.exitClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // ID must keep its title. If list rows were used as column numbers without the shift by one,
    // 品名 would appear on BM.
    EXPECT_EQ(m_grid.columnTitle(column("ID")), QStringLiteral("ID"));
    EXPECT_EQ(m_grid.columnTitle(column("MC")), QStringLiteral("品名"));
    EXPECT_EQ(m_grid.columnTitle(column("BM")), QStringLiteral("BM"));
    EXPECT_EQ(m_grid.columnWidth(column("MC")), 150);
    EXPECT_TRUE(m_grid.isColumnHidden(column("SL")));
    EXPECT_FALSE(m_grid.isColumnHidden(column("ID")));
    EXPECT_EQ(m_grid.frozenColumns(), 1);

    // The saved layout shows JJ and CBJJ for both operators, so their visibility depends on the
    // cost flag alone.
    const struct
    {
        bool costHidden;
        bool costShown;
    } operators[] = {{false, true}, {true, false}};
    for (const auto& op : operators) {
        m_module.context().costHidden = op.costHidden;
        // A new set and a new grid know nothing of the dialog, so the layout can only come from
        // what was saved under TEST.
        DataSet lines;
        lines.open(db(), QStringLiteral("select * from SP"));
        DataGrid other;
        other.setDataSet(&lines);
        other.setColumnTag(QStringLiteral("ID"), 1);
        foundation::ApplyGridStyle(&other, QStringLiteral("TEST"));
        EXPECT_EQ(other.columnTitle(column("MC")), QStringLiteral("品名"));
        EXPECT_EQ(other.columnTitle(column("BM")), QStringLiteral("BM"));
        EXPECT_EQ(other.columnWidth(column("MC")), 150);
        EXPECT_TRUE(other.isColumnHidden(column("SL")));
        EXPECT_FALSE(other.isColumnHidden(column("ID")));
        EXPECT_EQ(other.frozenColumns(), 1);
        EXPECT_EQ(!other.isColumnHidden(column("JJ")), op.costShown);
        EXPECT_EQ(!other.isColumnHidden(column("CBJJ")), op.costShown);
        // The cost rule also reaches the field itself, so code that asks the field rather than the
        // view gets the same answer.
        EXPECT_EQ(other.dataModel()->fieldInfo(QStringLiteral("CBJJ")).visible, op.costShown);
    }
}

TEST_F(DataGridTest, SetupRefusesToCloseWithFewerShownColumnsThanFrozenOnes)
{
    TFormSetDisplayStyle form(&m_grid, QStringLiteral("TEST"), QString());
    form.show();
    // The list's own titles: "栏名" once over the default and the custom caption.
    auto* titles = qobject_cast<foundation::TitleHeader*>(form.list()->horizontalHeader());
    ASSERT_NE(titles, nullptr);
    EXPECT_EQ(titles->titleLayout().cells.at(1), (foundation::TitleCell{"栏名", 0, 1, 1, 2}));
    foundation::ColumnSetup& setup = form.setup();
    // Rows 0 to 2, that is BM, MC and JJ, remain shown.
    for (int row = 3; row < setup.rows().rowCount(); ++row)
        setup.setShown(row, false);
    ASSERT_EQ(setup.shownCount(), 3);
    // Three frozen out of three shown is already refused, since at least one shown column must
    // remain unfrozen: 3 + 1 gives the 4 in the message.
    form.frozenBox()->setValue(3);
    m_prompter.expectMessage(kCaption, QStringLiteral("显示列不能少于4！"));
    // Escape goes through the same check as leaving by the button, and a refusal leaves the dialog
    // open.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // Two frozen columns out of three shown pass. Closing puts the layout on the grid even though
    // it was not saved.
    form.frozenBox()->setValue(2);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(m_grid.frozenColumns(), 2);
    EXPECT_TRUE(m_grid.isColumnHidden(column("JE")));
}

TEST_F(DataGridTest, SetupWithoutTheRightSavesNothingAndAppliesOnlyCaptions)
{
    // Without the right the dialog still opens and can be edited; the refusal comes only on saving
    // and clearing.
    m_module.context().otherRights.clear();
    const QString refusal = QStringLiteral("对不起，您没有[设置表栏权]！\n\n请在[系统维护->权限设置->其它]中设置！");
    TFormSetDisplayStyle form(&m_grid, QStringLiteral("TEST"), QString());
    foundation::ColumnSetup& setup = form.setup();
    setup.rows().setValue(0, QStringLiteral("DisplayName_New"), QStringLiteral("货号"));
    setup.rows().setValue(0, QStringLiteral("DisplayWidth"), 200);
    setup.setShown(1, false);
    // Announced twice, once for saveClick and once for clearClick. Leaving the dialog raises no
    // message.
    m_prompter.expectMessage(kCaption, refusal);
    m_prompter.expectMessage(kCaption, refusal);
    form.saveClick();
    form.clearClick();
    form.exitClick();
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from GG_TB_GS")).toInt(), 0);
    // The refused clear has left the list complete.
    EXPECT_EQ(setup.rows().rowCount(), m_lines.fieldCount() - 1);
    // Of the three edits only the caption of BM reaches the grid; its new width and the hiding of
    // MC are dropped.
    EXPECT_EQ(m_grid.columnTitle(column("BM")), QStringLiteral("货号"));
    EXPECT_NE(m_grid.columnWidth(column("BM")), 200);
    EXPECT_FALSE(m_grid.isColumnHidden(column("MC")));
}

TEST_F(DataGridTest, BlueColumnsAreLockedAndUnlockedTogether)
{
    // The blue title doubles as the mark of the group: SetBlueColumnsReadOnly later picks its
    // columns by that colour.
    foundation::SetColumnsReadOnly(&m_grid, QStringLiteral("SL,JE"), false, Qt::blue);
    // An invalid colour means no title colour, so MC is locked on its own and stands outside the
    // group.
    foundation::SetColumnsReadOnly(&m_grid, QStringLiteral("MC"), true, QColor());
    EXPECT_EQ(m_grid.titleColor(column("SL")), QColor(Qt::blue));
    EXPECT_FALSE(m_grid.titleColor(column("MC")).isValid());

    const QModelIndex sl = m_grid.model()->index(0, column("SL"));
    foundation::SetBlueColumnsReadOnly(&m_grid, true);
    EXPECT_TRUE(m_grid.isColumnReadOnly(column("SL")));
    EXPECT_TRUE(m_grid.isColumnReadOnly(column("JE")));
    EXPECT_FALSE(m_grid.isColumnReadOnly(column("BM")));
    // A locked column refuses edits twice, through the item flags that stop an editor from opening
    // and through setData, so a direct write to the model fails as well.
    EXPECT_FALSE(m_grid.model()->flags(sl) & Qt::ItemIsEditable);
    EXPECT_FALSE(m_grid.model()->setData(sl, 9));

    foundation::SetBlueColumnsReadOnly(&m_grid, false);
    EXPECT_FALSE(m_grid.isColumnReadOnly(column("SL")));
    // Unlocking the group must not free MC, which was locked separately.
    EXPECT_TRUE(m_grid.isColumnReadOnly(column("MC")));
    EXPECT_TRUE(m_grid.model()->setData(sl, 9));
    EXPECT_EQ(m_lines.value(0, QStringLiteral("SL")).toDouble(), 9);
}

TEST_F(DataGridTest, SalePriceColumnsFollowTheAllowedList)
{
    // The table stays empty, since only its columns matter here.
    db().exec(QStringLiteral("create table JG (BM varchar(10), JJ numeric(12,2), PFJ numeric(12,2), "
                             "LSJ numeric(12,2), HYJ numeric(12,2), P1 numeric(12,2))"));
    DataSet prices;
    prices.open(db(), QStringLiteral("select * from JG"));
    DataGrid grid;
    grid.setDataSet(&prices);
    // P1 starts hidden, so the check further down proves that the filter also shows allowed
    // columns and does not merely hide the others.
    grid.setColumnVisible(prices.fieldIndex(QStringLiteral("P1")), false);
    m_module.context().costHidden = true;
    foundation::ShowPriceColumns(&grid, QStringLiteral("P1,LSJ"));
    const auto hidden = [&](const char* field) { return grid.isColumnHidden(prices.fieldIndex(QLatin1String(field))); };
    EXPECT_TRUE(hidden("JJ"));
    EXPECT_TRUE(hidden("PFJ"));
    EXPECT_TRUE(hidden("HYJ"));
    EXPECT_FALSE(hidden("LSJ"));
    EXPECT_FALSE(hidden("P1"));
    // BM is no price column and is left alone, although it is not in the list.
    EXPECT_FALSE(hidden("BM"));
    EXPECT_FALSE(grid.dataModel()->fieldInfo(QStringLiteral("PFJ")).visible);

    foundation::ShowPriceColumns(&grid, QString()); // an empty list changes nothing
    EXPECT_TRUE(hidden("PFJ"));
    EXPECT_FALSE(hidden("LSJ"));

    // The same filter on the fields: the grid follows them.
    foundation::ShowPriceFields(*grid.dataModel(), QStringLiteral("HYJ"));
    // A new list replaces the previous one: HYJ comes back and LSJ, allowed before, is now hidden.
    EXPECT_FALSE(hidden("HYJ"));
    EXPECT_TRUE(hidden("LSJ"));
    EXPECT_TRUE(hidden("JJ"));
}

TEST(EditControls, EnableEditControlsFromTheMinimumTag)
{
    // The window owns the controls as their parent and deletes them when the test ends.
    QWidget window;
    auto* tagged = new QLineEdit(&window);
    auto* untagged = new QLineEdit(&window);
    auto* button = new QPushButton(&window);
    auto* check = new QCheckBox(&window);
    auto* date = new QDateEdit(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    // Tag 5 equals the minimum passed below, so the test covers the boundary: a control whose tag
    // is exactly the minimum is switched. The casts give the braced list one element type.
    for (QWidget* w : {static_cast<QWidget*>(tagged), static_cast<QWidget*>(check), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(combo)})
        w->setProperty("tag", 5);
    button->setProperty("tag", 9);

    foundation::EnableEditControls(&window, false, 5);
    EXPECT_FALSE(tagged->isEnabled());
    // A control without a tag is below any positive minimum, so it keeps its state.
    EXPECT_TRUE(untagged->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(check->isEnabled()); // not an edit control
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(combo->isEnabled());

    // Minimum 0 takes in the tagged controls again. findChildren also returns inner widgets, such
    // as the line edits inside the date and combo boxes, and those must be enabled too.
    foundation::EnableEditControls(&window, true, 0);
    for (QWidget* w : window.findChildren<QWidget*>())
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
}

TEST_F(DataGridTest, UserDefinedColumnsHaveBlueTitlesWhenEditable)
{
    // Describes CBJJ as a user-defined column: its title 参考成本, its type, and three decimals, which
    // turn 1.25 into 1.250.
    db().exec(QStringLiteral("insert into GG_ZD (XH,MC,SM,LX,KD,XSW) values (1,'CBJJ','参考成本','数值型',12,3)"));
    // With "0" the column is editable and its title blue, which makes it one of the columns
    // SetBlueColumnsReadOnly locks. It is hidden until something shows it.
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("0"));
    const int c = column("CBJJ");
    EXPECT_TRUE(m_grid.isColumnHidden(c));
    EXPECT_EQ(m_grid.titleColor(c), QColor(Qt::blue));
    EXPECT_EQ(m_grid.columnTitle(c), QStringLiteral("参考成本"));
    EXPECT_EQ(shown(0, "CBJJ"), QStringLiteral("1.250"));
    EXPECT_FALSE(m_grid.isColumnReadOnly(c));
    foundation::SetBlueColumnsReadOnly(&m_grid, true);
    EXPECT_TRUE(m_grid.isColumnReadOnly(c));

    // With "1" the same column loses its blue title and is read-only.
    foundation::AddCustomFields(&m_grid, m_lines, QStringLiteral("1"));
    EXPECT_FALSE(m_grid.titleColor(c).isValid());
    EXPECT_TRUE(m_grid.isColumnReadOnly(c));
    // CBJJ moves to column 0 in this query, so its hidden state has to follow the field name.
    m_lines.open(db(), QStringLiteral("select CBJJ,BM from SP"));
    EXPECT_TRUE(m_grid.isColumnHidden(column("CBJJ")));
    EXPECT_FALSE(m_grid.isColumnHidden(column("BM")));
}

} // namespace
