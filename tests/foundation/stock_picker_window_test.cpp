// The stock picker window — the columns each document and operator see, ticking over pages, single
// choice, the pop-up histories — and the product search window with its messages and its counted
// quantity.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/stock_picker_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::DocumentLines;
using foundation::ProductSearchPickers;
using foundation::StockPickerOptions;
using foundation::TFormChoiceSP_KC;
using foundation::TFormSearchSP;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");

class StockPickerWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    // The six products are enabled and have the same four prices, so the tests turn on codes,
    // categories and stock. 0105 has zero stock, which keeps it off the picker's list and leaves
    // five rows, but the product search can still find it. The operator starts with costs visible
    // and both rights, and a test takes away what it needs to.
    void SetUp() override
    {
        if (!setUpTables(QStringLiteral("data/stock.db"),
                         {"BM_SP", "BM_SPLB", "KC_KCDTB", "GG_TB_ZB", "GG_TB_MX", "GG_TB_XS", "GG_TB_GS", "GG_TB_LS"}))
            return;
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values ('01','饮料','*','T'),"
                                 "('02','日用','*','T')"));
        // code|name|category|pinyin|available stock in warehouse 01
        for (const char* row : {"0101|可乐|01|KL|5", "0102|雪碧|01|XB|2", "0103|芬达|01|FD|1", "0104|橙汁|01|CZ|3",
                                "0105|旧可乐|01|JKL|0", "0201|毛巾|02|MJ|4"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_SP (BM,MC,LB,JP,QY_FLAG,JJ,PFJ,LSJ,HYJ) "
                                     "values (:bm,:mc,:lb,:jp,'T',2,3,4,3.5)"),
                      {{"bm", c.at(0)}, {"mc", c.at(1)}, {"lb", c.at(2)}, {"jp", c.at(3)}});
            db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL) values ('01',:sp,:sl,:sl)"),
                      {{"sp", c.at(0)}, {"sl", c.at(4).toDouble()}});
        }
        m_module.context().loginName = QStringLiteral("zhang");
        m_module.context().costHidden = false;
        m_module.context().otherRights = QStringLiteral("'SEE_CB','POS_SEE_KCSL'");
    }
    void TearDown() override
    {
        // The opener is static and outlives the form. A test's lambda captures its local variables
        // by reference, so it has to be removed before another test could call it.
        TFormChoiceSP_KC::setHistoryOpener({});
        SqliteCatalogueTablesTest::TearDown();
    }

    static QStringList listed(TFormChoiceSP_KC& form)
    {
        return testing_support::columnTexts(form.picker().products(), QStringLiteral("BM"));
    }

    static bool shown(TFormChoiceSP_KC& form, const char* field)
    {
        // A field without a column fails the test here. If it only returned false, a misspelt name
        // would pass as a hidden column. EXPECT is used because ASSERT returns without a value,
        // which a function returning bool does not allow.
        const int column = form.grid()->columnOfField(QString::fromLatin1(field));
        EXPECT_GE(column, 0) << field;
        return column >= 0 && form.grid()->isColumnVisible(column);
    }

    static QModelIndex cell(TFormChoiceSP_KC& form, int row, const char* field)
    {
        // The column is looked up by its field, so the tests do not depend on the order of the
        // columns.
        return form.grid()->model()->index(row, form.grid()->columnOfField(QString::fromLatin1(field)));
    }

    static void setPageSize(TFormChoiceSP_KC& form, int size)
    {
        // Setting the text from code does not make a line edit report that editing has finished,
        // so the handler that applies the size is called directly.
        form.pager()->pageSizeEdit()->setText(QString::number(size));
        form.pager()->Edit_PageSizeExit();
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

struct ColumnCase
{
    const char* name;
    QStringList list;
    const char* otherRights;
    bool costHidden;
    // From here on, the flags say whether the column is expected to be visible. They stand for SL,
    // JJ, PFJ, LSJ and HYJ in that order.
    bool quantity;
    bool purchasePrice;
    bool wholesale;
    bool retail;
    bool member;
};

TEST_F(StockPickerWindowTest, ShowsTheDocumentsPriceAndTheQuantityAsTheOperatorMaySee)
{
    // The quantity is hidden only for XSD when the operator has neither right, and either one
    // brings it back. The purchase price follows the cost right alone. LSJ shows in each case and
    // the document's own price column beside it. The cost right does not open the other prices:
    // the second case shows the quantity and the purchase price, yet wholesale and member stay
    // hidden.
    const ColumnCase cases[] = {
        {"counter sale without cost and stock rights",
         {"01", "LSJ", "XSD"},
         "",
         true,
         false,
         false,
         false,
         true,
         false},
        {"counter sale with the cost right", {"01", "LSJ", "XSD"}, "'SEE_CB'", false, true, true, false, true, false},
        {"counter sale with the stock right",
         {"01", "HYJ", "XSD"},
         "'POS_SEE_KCSL'",
         true,
         true,
         false,
         false,
         true,
         true},
        {"average cost shows the retail price", {"01", "CBJJ"}, "", true, true, false, false, true, false},
        {"delivery at wholesale", {"01", "PFJ"}, "'SEE_CB'", false, true, true, true, true, false},
        {"no price column", {"01"}, "", true, true, false, false, true, false},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights go into the context before the form is built. The columns are checked
        // straight after construction, with no further call that could refresh them.
        m_module.context().otherRights = QString::fromLatin1(c.otherRights);
        m_module.context().costHidden = c.costHidden;
        TFormChoiceSP_KC form(StockPickerOptions::fromList(c.list));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("<<商品资料>>选择"));
        EXPECT_EQ(shown(form, "SL"), c.quantity);
        EXPECT_EQ(shown(form, "JJ"), c.purchasePrice);
        EXPECT_EQ(shown(form, "PFJ"), c.wholesale);
        EXPECT_EQ(shown(form, "LSJ"), c.retail);
        EXPECT_EQ(shown(form, "HYJ"), c.member);
        // P1 is a column of the grid, as shown() checks, but it is no document's price column here
        // and stays hidden. XZ is visible because these lists allow several choices.
        EXPECT_FALSE(shown(form, "P1"));
        EXPECT_TRUE(shown(form, "XZ"));
        EXPECT_EQ(form.grid()->columnTitle(form.grid()->columnOfField(QStringLiteral("SL"))), QStringLiteral("数量"));
    }
}

TEST_F(StockPickerWindowTest, TicksSurvivePagingAndComeBackInTickingOrder)
{
    TFormChoiceSP_KC form(StockPickerOptions::fromList({"01"}));
    // Checks the model's signals and indexes during the paging below and aborts the test at the
    // first inconsistency.
    QAbstractItemModelTester tester(form.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(form.categoryTree()->currentItem()->text(0), QStringLiteral("商品类别"));
    EXPECT_EQ(listed(form), (QStringList{"0101", "0102", "0103", "0104", "0201"}));
    EXPECT_FALSE(form.pager()->pageLabel()->isVisible());

    // Five rows at two a page give three pages. The list is back on the first one, so row 1 is now
    // 0102, and that is the product ticked next.
    setPageSize(form, 2);
    form.DBGridEh1CellClick(cell(form, 1, "XZ"));
    EXPECT_EQ(cell(form, 1, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    form.pager()->nextButton()->click();
    EXPECT_EQ(listed(form), (QStringList{"0103", "0104"}));
    EXPECT_EQ(form.pager()->pageLabel()->text(), QStringLiteral("第2页 共3页 记录总数：5"));
    // Both rows of page 2 are ticked, then the click on the mark of row 0 unticks 0103. The click
    // on the name in row 1 changes nothing, because only the mark column toggles, so 0104 stays
    // ticked.
    form.spChoiceAllClick();
    form.DBGridEh1CellClick(cell(form, 0, "XZ"));
    form.DBGridEh1CellClick(cell(form, 1, "MC"));
    EXPECT_EQ(cell(form, 0, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(form, 1, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The rows are loaded again on the way back, and 0102 still shows its tick. The mark follows
    // the codes remembered by the picker and not the grid row.
    form.pager()->priorButton()->click();
    EXPECT_EQ(cell(form, 1, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // The plus key accepts the dialog. The current row 0101 is not added, because 0102 and 0104
    // are ticked already.
    form.setCurrentRow(0);
    QTest::keyClick(form.grid(), '+');
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.picker().chosen(), (QStringList{"0102", "0104"}));
    // A separate object reads the file, so the page size must really have been written to disk.
    // The default of -1 tells a missing entry from a saved one.
    foundation::IniFile saved;
    ASSERT_TRUE(saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"))));
    EXPECT_EQ(saved.readInt(QStringLiteral("FormChoiceSP_KC"), QStringLiteral("PageSize"), -1), 2);
}

TEST_F(StockPickerWindowTest, SingleChoiceHidesTheMarkAndTakesTheRowDoubleClicked)
{
    // The "0" in fourth place selects single choice. With no ticking, the mark column goes and the
    // two buttons that act on many rows are disabled.
    TFormChoiceSP_KC form(StockPickerOptions::fromList({"01", " ", " ", "0"}));
    EXPECT_FALSE(shown(form, "XZ"));
    EXPECT_FALSE(form.chooseAllButton()->isEnabled());
    EXPECT_FALSE(form.removeAllButton()->isEnabled());

    // A category of its own lists only its products.
    QTreeWidgetItem* root = form.categoryTree()->topLevelItem(0);
    // Checked before child(1) is used, since child() returns null for an index out of range. The
    // two children are the categories inserted in SetUp.
    ASSERT_EQ(root->childCount(), 2);
    // Changing the current item is enough to reload the list. Going back to the root brings the
    // five products back, which the rows used below rely on: row 2 is 0103.
    form.categoryTree()->setCurrentItem(root->child(1));
    EXPECT_EQ(form.category(), QStringLiteral("02"));
    EXPECT_EQ(listed(form), QStringList{"0201"});
    form.categoryTree()->setCurrentItem(root);

    // A click on the hidden mark leaves nothing chosen. The double click takes the current row and
    // closes the dialog, so the row has to be made current first.
    form.DBGridEh1CellClick(cell(form, 2, "XZ"));
    EXPECT_TRUE(form.picker().chosen().isEmpty());
    form.setCurrentRow(2);
    form.DBGridEh1DblClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.picker().chosen(), QStringList{"0103"});
}

TEST_F(StockPickerWindowTest, ThePopUpOpensTheHistoriesOfTheCurrentProduct)
{
    QList<std::pair<TFormChoiceSP_KC::History, QStringList>> opened;
    // The opener only records its calls, so no history window is opened. The parent widget is
    // ignored.
    TFormChoiceSP_KC::setHistoryOpener([&](TFormChoiceSP_KC::History history, const QStringList& arguments, QWidget*) {
        opened.append({history, arguments});
    });
    // With costs hidden, RKJLClick opens nothing and shows no message either, so four clicks leave
    // three records.
    m_module.context().costHidden = true;
    TFormChoiceSP_KC form(StockPickerOptions::fromList({"01"}));
    EXPECT_TRUE(form.historyMenu()->actions().first()->isEnabled());
    form.setCurrentRow(1);
    form.RKJLClick();
    form.XSJLClick();
    form.BJJLClick();
    form.KCFBClick();
    using History = TFormChoiceSP_KC::History;
    // The arguments come from row 1, product 0102, and differ by history: sales gets name, code
    // and two values that do not narrow it, quotations name and code, and the stock distribution
    // the code alone.
    const QList<std::pair<History, QStringList>> expected{
        {History::Sales, {"雪碧", "0102", "全部", "%"}},
        {History::Quotations, {"雪碧", "0102"}},
        {History::StockDistribution, {"0102"}},
    };
    EXPECT_EQ(opened, expected);

    m_prompter.expectMessage(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细][F3商品类别]"));
    form.tbHotKeyClick();
}

// ---------------------------------------------------------------------------------------------
// The product search

class ProductSearchWindowTest : public StockPickerWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because it creates the tables in which the search looks
        // products up. The lines then hold 0101, 0102 and 0101 with quantities 1, 2 and 3, so 0101
        // can be found twice and 0201 on no line.
        StockPickerWindowTest::SetUp();
        m_lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPSL")});
        for (const char* code : {"0101", "0102", "0101"}) {
            const int row = m_lines.append();
            m_lines.setValue(row, QStringLiteral("SPBM"), QString::fromLatin1(code));
            m_lines.setValue(row, QStringLiteral("SPSL"), 1.0 + row);
        }
        m_document.lines = &m_lines;
        m_module.context().quantityDecimals = 2;
    }

    void type(TFormSearchSP& form, const QString& text)
    {
        // Setting the text alone counts as editing. The handler for leaving the box is called as
        // well, since that is what looks the product up.
        form.productBox()->setText(text);
        form.Edit_SPBMExit();
    }

    DataSet m_lines;
    DocumentLines m_document;
};

TEST_F(ProductSearchWindowTest, ReportsWhatItCannotFindAndAsksAtTheEnd)
{
    // No picker functions are given, so the texts typed here must match one product or none. A
    // text with several matches would need the quick list.
    TFormSearchSP form(m_document, 0, {});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("搜索商品"));
    // The form is not shown in the test, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the box would appear together with the form.
    EXPECT_FALSE(form.quantityBox()->isVisibleTo(&form));
    m_prompter.expectMessage(kNotice, QStringLiteral("请先选择商品！"));
    form.searchButton()->click();

    m_prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    type(form, QStringLiteral("zz"));
    EXPECT_TRUE(form.productBox()->text().isEmpty());
    EXPECT_EQ(m_prompter.messages().last().icon, foundation::MessageIcon::Warning);

    // Looking the product up fills in its name but does not move the document. Only the button
    // does that: the first click finds row 0, the second row 2.
    type(form, QStringLiteral("0101"));
    EXPECT_EQ(form.productName()->text(), QStringLiteral("可乐"));
    EXPECT_EQ(form.searchButton()->text(), QStringLiteral("从开始处搜索[&S]"));
    form.searchButton()->click();
    EXPECT_EQ(m_document.currentRow, 0);
    EXPECT_EQ(form.searchButton()->text(), QStringLiteral("搜索下一处[&N]"));
    form.searchButton()->click();
    EXPECT_EQ(m_document.currentRow, 2);
    // Row 2 is the last line already, so the third click asks at once, and No leaves the cursor
    // there.
    m_prompter.expectQuestion(kNotice, QStringLiteral("已到结尾，没有搜索到该商品。是否从开始处搜索？"), Answer::No);
    form.searchButton()->click();
    EXPECT_EQ(m_document.currentRow, 2);

    // Editing the box starts over at the first line.
    form.productBox()->setText(QStringLiteral("0102"));
    EXPECT_TRUE(form.productName()->text().isEmpty());
    EXPECT_EQ(form.searchButton()->text(), QStringLiteral("从开始处搜索[&S]"));
    m_prompter.verifyAllUsed();
}

TEST_F(ProductSearchWindowTest, InAStockCountTheQuantityBoxEditsTheLineFound)
{
    // Each click on the code button takes one code from the front. There are two for the two
    // clicks below, and a third would call takeFirst() on an empty list.
    QStringList picked{QStringLiteral("0102"), QStringLiteral("0201")};
    ProductSearchPickers pickers;
    pickers.chooseProduct = [&]() -> std::optional<QString> { return picked.takeFirst(); };
    QList<QStringList> offered;
    pickers.chooseFromList = [&](DataSet& matches, const QString&) -> std::optional<int> {
        QStringList codes;
        for (int row = 0; row < matches.rowCount(); ++row)
            codes << matches.value(row, QStringLiteral("BM")).toString();
        offered << codes;
        // Takes the first of the matches offered.
        return 0;
    };
    TFormSearchSP form(m_document, 1, pickers);
    EXPECT_TRUE(form.quantityBox()->isVisibleTo(&form));

    QToolButton* codeButton = form.findChild<QToolButton*>(QStringLiteral("btCode"));
    ASSERT_NE(codeButton, nullptr);
    codeButton->click();
    // One click runs the whole chain: the picked code goes into the box, the name is looked up,
    // the line is searched without the search button, and the quantity box shows the 2 of row 1.
    EXPECT_EQ(form.productBox()->text(), QStringLiteral("0102"));
    EXPECT_EQ(form.productName()->text(), QStringLiteral("雪碧"));
    EXPECT_EQ(m_document.currentRow, 1);
    EXPECT_EQ(form.quantityBox()->text(), QStringLiteral("2"));
    form.quantityBox()->setText(QStringLiteral("12.5"));
    // Sent by hand, because setText() does not emit it. The box writes its value to the line on
    // this signal.
    emit form.quantityBox()->editingFinished();
    EXPECT_DOUBLE_EQ(m_lines.value(1, QStringLiteral("SPSL")).toDouble(), 12.5);

    // A product on no line leaves the box unbound.
    m_prompter.expectMessage(kNotice, QStringLiteral("没有搜索到该商品！"));
    codeButton->click();
    EXPECT_TRUE(form.productBox()->text().isEmpty());
    EXPECT_TRUE(form.quantityBox()->text().isEmpty());
    EXPECT_TRUE(form.quantityBox()->isReadOnly());

    // Several matches of a pinyin text go to the quick list; the product chosen binds the box again.
    type(form, QStringLiteral("kl"));
    EXPECT_EQ(offered, QList<QStringList>{(QStringList{"0101", "0105"})});
    EXPECT_EQ(form.productBox()->text(), QStringLiteral("0101"));
    EXPECT_EQ(form.productName()->text(), QStringLiteral("可乐"));
    EXPECT_EQ(m_document.currentRow, 0);
    EXPECT_EQ(form.quantityBox()->text(), QStringLiteral("1"));
    EXPECT_FALSE(form.quantityBox()->isReadOnly());
    m_prompter.verifyAllUsed();
}

} // namespace
