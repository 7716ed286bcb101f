// The full product picker and the quick list as windows: how they open for the caller, ticking
// across pages, choosing, the add mode's category rules, look-ups through the code picker, edits in
// the grid, unsaved changes, keys, and the quick list's columns and confirmation.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/product_picker_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/widget_support.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::PickedCode;
using foundation::ProductPickerOptions;
using foundation::TFormChoiceSP;
using foundation::TFormShowSP;
using testing_support::Confirm;
using testing_support::confirmRow;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;
using testing_support::shownColumnTitles;

namespace {

// Title the picker's notices are expected under; the full-width colon is part of the compared
// text. The save and exit questions use 提示 without the colon, and the hot-key message has a title
// of its own.
const QString kNotice = QStringLiteral("提示：");
const ProductPickerOptions kMultiple{};
// The values are positional: the second one separates add mode from plain single choice, the third
// turns multiple choice off. Both are bools, so swapping those members in the struct would still
// compile and change what these constants mean.
const ProductPickerOptions kSingle{{}, false, true};
const ProductPickerOptions kAddMode{{}, true, true};

// Each test works on a freshly seeded SQLite catalogue, while scripted objects stand in for
// message boxes and the code picker. An expected message, question or look-up is queued before the
// action that triggers it. Tests act through the form's buttons, handlers and grid model, then
// compare the form's data set with what stored() reads from the database.
class ProductPickerWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    // Seeds eight products: four in 0101, two in 0102 and two in 02. Many expectations count on
    // these numbers and on the highest code per category, so adding a row here changes list sizes,
    // page contents and the codes given to new products.
    void SetUp() override
    {
        // Without the tables the statements below cannot run, so seeding stops here.
        if (!setUpTables(QStringLiteral("data/products.db"), {"BM_SP", "BM_SPLB", "BM_JLDW", "GG_QX", "GG_TB_ZB",
                                                              "GG_TB_MX", "GG_TB_XS", "GG_TB_GS", "GG_TB_LS"}))
            return;
        // Created by hand because it is not among the tables requested above. It backs the SX02
        // column; both names contain 红 but neither equals it, so typing 红 is no exact match.
        db().exec(QStringLiteral("create table BM_SX02 (BM varchar(10), MC varchar(50), JP varchar(20), "
                                 "QY_FLAG varchar(1))"));
        db().exec(QStringLiteral("insert into BM_SX02 (BM,MC,JP,QY_FLAG) values ('01','红色','HS','T'),"
                                 "('02','深红','SH','T')"));
        // Every seeded product uses 包 and 箱 is the alternative to switch to. 打 is left out on
        // purpose: the look-up test types it to get a unit that the table does not know.
        db().exec(QStringLiteral("insert into BM_JLDW (BM,MC,JP,QY_FLAG) values ('01','包','B','T'),"
                                 "('02','箱','X','T')"));
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('20','商品资料修改权','SPTZ')"));
        // FL holds the code of the parent category, or * at the top. So 01 is an upper category
        // with the leaves 0101 and 0102, while 02 is a top category and a leaf at once.
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values ('01','食品','*','T'),"
                                 "('0101','饼干','01','T'),('0102','饮料','01','T'),('02','日化','*','T')"));
        for (const char* row :
             {"01010001|饼干一|0101", "01010002|饼干二|0101", "01010003|饼干三|0101", "01010004|饼干四|0101",
              "01020001|可乐|0102", "01020002|雪碧|0102", "02000001|洗衣粉|02", "02000002|香皂|02"}) {
            // Each seed row is code, name and category. Unit 包, price 2 and the enabled flag T are
            // the same for all rows and sit in the statement itself.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_SP (BM,MC,LB,JLDW,JJ,QY_FLAG) values (:bm,:mc,:lb,'包',2,'T')"),
                      {{"bm", c.at(0)}, {"mc", c.at(1)}, {"lb", c.at(2)}});
        }
        m_module.context().loginName = QStringLiteral("zhang");
        m_module.context().otherRights = QStringLiteral("'SPTZ','SEE_CB'");
        m_module.context().costHidden = false;
        // Captions go by position: the second, 颜色, becomes the title of column SX02 and also the
        // title under which the code picker is asked for that attribute.
        m_module.context().attributeCaptions = {QStringLiteral("规格"), QStringLiteral("颜色"), QStringLiteral("产地"),
                                                QStringLiteral("等级")};
    }
    void TearDown() override
    {
        // Checks the scripted look-ups first, so one that a test expected but the window never
        // requested is reported before the base class tears down its part.
        m_pickers.verifyAllUsed();
        SqliteCatalogueTablesTest::TearDown();
    }

    // Reads the codes from the picker's data set, not from painted cells, so it works on a form
    // that was never shown. It covers the loaded page only: three codes when the page size is 3.
    static QStringList listed(TFormChoiceSP& form)
    {
        return testing_support::columnTexts(form.picker().products(), QStringLiteral("BM"));
    }

    // Finds the column by field name, so tests do not depend on column order. It reaches hidden
    // columns too, such as TM.
    static QModelIndex cell(TFormChoiceSP& form, int row, const char* field)
    {
        return form.grid()->model()->index(row, form.grid()->columnOfField(QString::fromLatin1(field)));
    }

    /// Types a value into the grid cell of a field, as the cell editor hands it over.
    static bool type(TFormChoiceSP& form, int row, const char* field, const QString& text)
    {
        // The result is the model's verdict: false when the edit is refused, as with a code
        // already in use or a look-up that was cancelled.
        return form.grid()->model()->setData(cell(form, row, field), text, Qt::EditRole);
    }

    /// A click in the check-mark column of a row, as the grid reports it.
    static void tick(TFormChoiceSP& form, int row) { emit form.grid()->clicked(cell(form, row, "XZ")); }

    static bool columnShown(TFormChoiceSP& form, const char* field)
    {
        return form.grid()->isColumnVisible(form.grid()->columnOfField(QString::fromLatin1(field)));
    }

    // Looks up by object name and gives nullptr when there is no such child. Callers use the
    // result directly, so renaming a button in the form means renaming it here.
    static QToolButton* button(const QWidget& form, const char* name)
    {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    // Reads from the database past the form's data set, so an unsaved edit does not show up here.
    // A missing product gives a null value. The field name is spliced in because a column cannot
    // be bound as a parameter; the code is bound.
    QVariant stored(const char* code, const char* field)
    {
        return db().scalar(QStringLiteral("select %1 from BM_SP where BM=:bm").arg(QLatin1String(field)),
                           {{"bm", QString::fromLatin1(code)}});
    }

    // Each script is declared before the scoped object built from it. Members are destroyed in
    // reverse order, so the scoped object goes first while its script still exists; swapping the
    // two would also pass an unconstructed script to it.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
    ScriptedPickers m_pickers;
    ScopedPickers m_scopedPickers{m_pickers};
};

// Runs one set of checks over three ways of opening. Check marks and the two bulk buttons belong
// to multiple choice alone, add mode starts empty and without a pager, and the cost columns JJ and
// GZJ follow the session's cost setting.
TEST_F(ProductPickerWindowTest, OpensOnTheRootInTheCallersMode)
{
    const struct
    {
        const char* name;
        ProductPickerOptions options;
        bool costHidden;
        bool checkMarks;
        // Rows expected with the root selected: 8 is the whole seed, 0 means that add mode does
        // not load existing products.
        int listed;
        bool pager;
    } cases[] = {
        {"multiple choice", kMultiple, false, true, 8, true},
        {"single choice without the cost right", kSingle, true, false, 8, true},
        {"add mode", kAddMode, false, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form is built, because the columns are checked straight after
        // construction with no refresh in between.
        m_module.context().costHidden = c.costHidden;
        TFormChoiceSP form(c.options);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("<<商品资料>>选择"));
        const QTreeWidgetItem* root = form.categoryTree()->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), QStringLiteral("商品类别"));
        EXPECT_EQ(form.categoryTree()->currentItem(), root);
        // Only 01 and 02 hang directly below the root; 0101 and 0102 belong under 01.
        ASSERT_EQ(root->childCount(), 2);
        EXPECT_EQ(root->child(0)->text(0), QStringLiteral("01.食品"));
        EXPECT_EQ(listed(form).size(), c.listed);
        EXPECT_EQ(columnShown(form, "XZ"), c.checkMarks);
        EXPECT_EQ(form.selectAllButton()->isEnabled(), c.checkMarks);
        EXPECT_EQ(form.removeAllButton()->isEnabled(), c.checkMarks);
        // isHidden() reports the pager's own flag. isVisible() would be false in all three cases,
        // since the form itself is never shown here.
        EXPECT_EQ(form.pager()->isHidden(), !c.pager);
        EXPECT_EQ(columnShown(form, "JJ"), !c.costHidden);
        EXPECT_EQ(columnShown(form, "GZJ"), !c.costHidden);
        EXPECT_FALSE(columnShown(form, "TM"));
        EXPECT_EQ(form.grid()->columnTitle(form.grid()->columnOfField(QStringLiteral("SX02"))), QStringLiteral("颜色"));
        EXPECT_FALSE(form.pasteButton()->isEnabled());
        const QList<QAction*> histories = form.historyMenu()->actions();
        EXPECT_EQ(histories.size(), 6);
        for (const QAction* action : histories)
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
}

TEST_F(ProductPickerWindowTest, MultipleChoiceAcrossPagesReturnsTheCodesInTickingOrder)
{
    // showProductPicker() blocks in a modal event loop until the window closes. The script is
    // therefore queued beforehand and runs inside that loop, where the picker is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormChoiceSP*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Watches the model during the page change and the ticks, and aborts the run if its
        // signals and its contents disagree.
        QAbstractItemModelTester tester(form->grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        form->pager()->pageSizeEdit()->setText(QStringLiteral("3"));
        // Setting the text alone imitates typing; the exit handler is called to apply the new size
        // and reload the first page.
        form->pager()->Edit_PageSizeExit();
        ASSERT_EQ(listed(*form), (QStringList{"01010001", "01010002", "01010003"}));
        // Ticks rows 2, 0, 1 on purpose, so the result can tell ticking order (…03, …01, …02) from
        // list order.
        tick(*form, 2);
        tick(*form, 0);
        tick(*form, 1);
        form->pager()->spNextClick();
        ASSERT_EQ(listed(*form), (QStringList{"01010004", "01020001", "01020002"}));
        // Row 0 was ticked on the first page as 01010001. It now holds 01010004 and must be clear,
        // which shows that ticks belong to the product code and not to the row number.
        EXPECT_EQ(cell(*form, 0, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        tick(*form, 1);
        tick(*form, 0);
        EXPECT_EQ(cell(*form, 1, "XZ").data(Qt::CheckStateRole).toInt(), Qt::Checked);
        // Makes the unticked 01020002 current before choosing. It is absent from the result, so
        // the current row does not count once something is ticked.
        form->setCurrentRow(2);
        button(*form, "tbChoice")->click();
    });
    EXPECT_EQ(foundation::showProductPicker(kMultiple),
              (QStringList{"01010003", "01010001", "01010002", "01020001", "01010004"}));
}

TEST_F(ProductPickerWindowTest, SelectAllAndRemoveAllWorkOnTheLoadedPage)
{
    TFormChoiceSP form(kMultiple);
    // Ticks 02000002 in another category first, to have a choice lying outside the page that the
    // two bulk buttons work on.
    form.selectCategory(QStringLiteral("02"));
    tick(form, 1);
    form.selectCategory(QStringLiteral("01"));
    form.spChoiceAllClick();
    // Category 01 includes its subcategories, so select all adds four biscuits and two drinks to
    // the earlier tick: 1 + 6 = 7, with the earlier one still first.
    EXPECT_EQ(form.chosen().size(), 7);
    EXPECT_EQ(form.chosen().first(), QStringLiteral("02000002"));
    form.spRemoveALLClick();
    // Remove all takes back the six codes of the loaded list and leaves the tick made in category
    // 02.
    EXPECT_EQ(form.chosen(), QStringList{"02000002"});
    tick(form, 0);
    EXPECT_EQ(form.chosen(), (QStringList{"02000002", "01010001"}));
    // A second click on the same row unticks it again.
    tick(form, 0);
    EXPECT_EQ(form.chosen(), QStringList{"02000002"});
}

TEST_F(ProductPickerWindowTest, WithoutTicksTheCurrentRowIsChosenAndAnEmptyListStaysOpen)
{
    TFormChoiceSP form(kMultiple);
    form.show();
    form.filterItems()->setCurrentIndex(form.filterItems()->findText(QStringLiteral("名称")));
    // The filter works as soon as the text changes; the list is checked on the next line without
    // any further step.
    form.filterText()->setText(QStringLiteral("没有这种商品"));
    ASSERT_TRUE(listed(form).isEmpty());
    // With no ticks and no current row there is nothing to return, so the button must neither
    // accept nor close.
    button(form, "tbChoice")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.chosen().isEmpty());

    form.filterText()->setText(QStringLiteral("饼干"));
    form.setCurrentRow(1);
    // 饼干 matches the four products of 0101, and row 1 is 01010002. The plus key accepts that row
    // because nothing is ticked.
    QTest::keyClick(form.grid(), '+');
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), QStringList{"01010002"});
}

TEST_F(ProductPickerWindowTest, SingleChoiceIgnoresClicksInTheCheckMarkColumn)
{
    TFormChoiceSP form(kSingle);
    tick(form, 0);
    tick(form, 1);
    EXPECT_TRUE(form.chosen().isEmpty());
    form.setCurrentRow(3);
    form.doubleClickChooses()->setChecked(false);
    // The handler is called directly. With the check box off a double click chooses nothing; with
    // it on, the same call takes row 3, 01010004.
    form.DBGridEh1DblClick();
    EXPECT_TRUE(form.chosen().isEmpty());
    form.doubleClickChooses()->setChecked(true);
    form.DBGridEh1DblClick();
    EXPECT_EQ(form.chosen(), QStringList{"01010004"});
}

TEST_F(ProductPickerWindowTest, AddModeRefusesTheRootAndUpperCategoriesAndAddsInALeaf)
{
    TFormChoiceSP form(kAddMode);
    form.show();
    // New products need a leaf category, because it becomes their LB and starts their code. The
    // root and the upper category 01 each get their own message, the latter naming the category
    // with its tree label.
    m_prompter.expectMessage(kNotice, QStringLiteral("请先在左侧窗口中选择具体的[商品类别]！"));
    button(form, "nbInsert")->click();
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    m_prompter.expectMessage(kNotice, QStringLiteral("请先在左侧窗口中选择[01.食品]的最下一级类别！"));
    button(form, "nbInsert")->click();
    EXPECT_TRUE(listed(form).isEmpty());

    ASSERT_TRUE(form.selectCategory(QStringLiteral("0101")));
    button(form, "nbInsert")->click();
    // The new code follows the highest one in the category: 01010004 gives 01010005. The four
    // existing biscuits stay out of the list in add mode.
    ASSERT_EQ(listed(form), QStringList{"01010005"});
    // The code is already filled in, so the cursor lands on the name as the next field to type.
    EXPECT_EQ(form.grid()->fieldName(form.grid()->currentIndex().column()), QStringLiteral("MC"));
    EXPECT_TRUE(type(form, 0, "MC", QStringLiteral("威化饼")));
    EXPECT_TRUE(type(form, 0, "JJ", QStringLiteral("6.5")));
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // Saved before choosing, because closing with pending edits would bring up a question that
    // this test does not script.
    button(form, "tbSave")->click();
    button(form, "tbChoice")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), QStringList{"01010005"});
    EXPECT_EQ(stored("01010005", "LB").toString(), QStringLiteral("0101"));
    // Neither JP nor GZJ was typed: JP comes from the initials of the name (威化饼 gives WHB) and GZJ
    // follows the entered JJ of 6.5.
    EXPECT_EQ(stored("01010005", "JP").toString(), QStringLiteral("WHB"));
    EXPECT_DOUBLE_EQ(stored("01010005", "GZJ").toDouble(), 6.5);
}

TEST_F(ProductPickerWindowTest, AttributeAndUnitLookUpsGoThroughTheCodePicker)
{
    TFormChoiceSP form(kMultiple);
    form.show();
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    ASSERT_TRUE(form.selectCategory(QStringLiteral("0101")));
    // The typed text is handed to the picker as its preset. The cell then takes the picked name
    // 深红, not the code 02.
    m_pickers.expectCode(QStringLiteral("颜色"), QStringLiteral("红"), QStringLiteral("BM_SX02"),
                         PickedCode{QStringLiteral("02"), QStringLiteral("深红")});
    EXPECT_TRUE(type(form, 0, "SX02", QStringLiteral("红")));
    EXPECT_EQ(cell(form, 0, "SX02").data().toString(), QStringLiteral("深红"));
    // An empty answer stands for a cancelled picker: the edit is refused and the cell keeps 包.
    m_pickers.expectCode(QStringLiteral("计量单位"), QStringLiteral("打"), QStringLiteral("BM_JLDW"), std::nullopt);
    EXPECT_FALSE(type(form, 0, "JLDW", QStringLiteral("打")));
    EXPECT_EQ(cell(form, 0, "JLDW").data().toString(), QStringLiteral("包"));

    // The ellipsis button picks without preset; the picked name is not looked up again.
    const QModelIndex unit = cell(form, 1, "JLDW");
    form.grid()->setCurrentIndex(unit);
    form.grid()->edit(unit);
    // While a cell is being edited, indexWidget() returns its open editor, which holds the
    // ellipsis button.
    QWidget* editor = form.grid()->indexWidget(unit);
    ASSERT_NE(editor, nullptr);
    m_pickers.expectCode(QStringLiteral("计量单位"), QString(), QStringLiteral("BM_JLDW"),
                         PickedCode{QStringLiteral("02"), QStringLiteral("箱")});
    editor->findChild<QToolButton*>(QStringLiteral("ellipsis"))->click();
    EXPECT_EQ(unit.data().toString(), QStringLiteral("箱"));
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    form.tbSaveClick();
    // Colour, refused unit and ellipsis make three requests. Looking up 箱 again when the editor
    // hands it over would make a fourth.
    EXPECT_EQ(m_pickers.requests().size(), 3);
    EXPECT_EQ(stored("01010002", "JLDW").toString(), QStringLiteral("箱"));
    EXPECT_EQ(stored("01010001", "SX02").toString(), QStringLiteral("深红"));
}

TEST_F(ProductPickerWindowTest, GridEditsFollowTheProductRules)
{
    TFormChoiceSP form(kMultiple);
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    ASSERT_TRUE(form.selectCategory(QStringLiteral("0102")));
    // 01010001 belongs to 0101 while 0102 is listed, so the duplicate check has to look beyond the
    // loaded rows.
    m_prompter.expectMessage(kNotice, QStringLiteral("该编码已存在!"));
    EXPECT_FALSE(type(form, 0, "BM", QStringLiteral("01010001")));
    EXPECT_TRUE(type(form, 0, "JJ", QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(form.picker().products().value(0, QStringLiteral("GZJ")).toDouble(), 3.0);
    // The cell shows two decimals while the data set keeps the plain number.
    EXPECT_EQ(cell(form, 0, "JJ").data().toString(), QStringLiteral("3.00"));
    EXPECT_TRUE(type(form, 0, "TM", QStringLiteral("6901")));
    EXPECT_EQ(form.picker().products().value(0, QStringLiteral("TM")).toString(), QStringLiteral("6901"));

    const QModelIndex enabled = cell(form, 0, "QY_FLAG");
    EXPECT_FALSE(enabled.data(Qt::ForegroundRole).isValid());
    // The check box maps to the letters T and F in the data set. Clearing it greys the row, which
    // is why the name cell is tested for the colour and not the flag's own cell.
    EXPECT_TRUE(form.grid()->model()->setData(enabled, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(form.picker().products().value(0, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("F"));
    EXPECT_EQ(cell(form, 0, "MC").data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Dark));

    form.setCurrentRow(0);
    form.copyButton()->click();
    EXPECT_TRUE(form.pasteButton()->isEnabled());
    form.setCurrentRow(1);
    // Pasting carries over the name and even the hidden TM value, but row 1 keeps its own code
    // 01020002, as codes must stay unique.
    form.pasteButton()->click();
    EXPECT_EQ(cell(form, 1, "MC").data().toString(), QStringLiteral("可乐"));
    EXPECT_EQ(cell(form, 1, "BM").data().toString(), QStringLiteral("01020002"));
    EXPECT_EQ(form.picker().products().value(1, QStringLiteral("TM")).toString(), QStringLiteral("6901"));
    // No save question is scripted in this test, so the pending edits are dropped before the form
    // goes away.
    form.picker().products().cancelUpdates();
}

TEST_F(ProductPickerWindowTest, UnsavedEditsAreSettledBeforeAReloadAndAskedAboutOnClosing)
{
    TFormChoiceSP form(kMultiple);
    form.show();
    form.pager()->pageSizeEdit()->setText(QStringLiteral("7"));
    form.pager()->Edit_PageSizeExit();
    ASSERT_TRUE(form.selectCategory(QStringLiteral("01")));
    ASSERT_TRUE(form.selectCategory(QStringLiteral("0102")));
    // The drink category has two products, so the new one lands in row 2 with the code 01020003.
    button(form, "nbInsert")->click();
    type(form, 2, "MC", QStringLiteral("橙汁"));
    // Changing the category reloads the list and would lose the new row, so the question comes
    // first. Yes saves, and only then does category 02 load.
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(form.selectCategory(QStringLiteral("02")));
    EXPECT_EQ(stored("01020003", "MC").toString(), QStringLiteral("橙汁"));
    EXPECT_EQ(listed(form), (QStringList{"02000001", "02000002"}));

    button(form, "nbInsert")->click();
    // Closing asks a different question from reloading: Yes here means leaving without saving, not
    // saving. No is the preselected answer, so a careless Enter keeps the window open.
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    button(form, "tbChoice")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(m_prompter.messages().last().preselected, Answer::No);
    EXPECT_TRUE(form.chosen().isEmpty()) << "the refused close takes the choice back";

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    QTest::keyClick(form.grid(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // The new row would have been 02000003; leaving through Escape and Yes must not have written
    // it.
    EXPECT_TRUE(stored("02000003", "BM").isNull());
    foundation::IniFile saved;
    // Reads the file afresh, so the page size 7 must really have reached the disk. The default -1
    // would reveal a missing key.
    ASSERT_TRUE(saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"))));
    EXPECT_EQ(saved.readInt(QStringLiteral("FormChoiceSP"), QStringLiteral("PageSize"), -1), 7);
}

TEST_F(ProductPickerWindowTest, HotKeysAreShownAndF1F2F3MoveTheFocus)
{
    TFormChoiceSP form(kMultiple);
    m_prompter.expectMessage(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细][F3商品类别]"));
    button(form, "tbHotKey")->click();
    form.show();
    // focusWidget() reports a widget only in the active window, so the form has to be activated
    // before the keys are sent.
    QApplication::setActiveWindow(&form);
    // Each key goes to the widget that got the focus from the one before, so the keys are tried
    // from the grid, the filter field and the tree.
    QTest::keyClick(form.grid(), Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), form.filterText());
    QTest::keyClick(form.filterText(), Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), form.categoryTree());
    QTest::keyClick(form.categoryTree(), Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), form.grid());
}

// ---------------------------------------------------------------------------------------------
// The quick list

TEST_F(ProductPickerWindowTest, TheQuickListShowsNothingForFewerThanTwoMatches)
{
    DataSet matches;
    matches.open(db(), QStringLiteral("select * from BM_SP where BM='01010001'"));
    // One match needs no window: row 0 is returned at once and the caller's rows stay. With no
    // match the answer is nullopt, so callers can tell "first row" from "nothing".
    EXPECT_EQ(foundation::showProductList(matches, QString()), 0);
    EXPECT_EQ(matches.rowCount(), 1);
    matches.open(db(), QStringLiteral("select * from BM_SP where BM='none'"));
    EXPECT_EQ(foundation::showProductList(matches, QString()), std::nullopt);
}

TEST_F(ProductPickerWindowTest, TheQuickListShowsTheAllowedPricesAndReturnsTheConfirmedRow)
{
    const struct
    {
        const char* name;
        Confirm how;
        std::optional<int> result;
        // Confirming keeps the three matches, so the returned row number still points into them;
        // Escape empties the caller's data set.
        int rowsAfter;
    } cases[] = {
        {"enter", Confirm::Enter, 1, 3},
        {"plus", Confirm::Plus, 1, 3},
        {"button", Confirm::Button, 1, 3},
        {"double click", Confirm::DoubleClick, 1, 3},
        {"escape", Confirm::Escape, std::nullopt, 0},
    };
    // The call below asks for PFJ and JJ, but JJ is a cost column, so with the cost hidden it must
    // add no title to the expected list.
    m_module.context().costHidden = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet matches;
        matches.open(db(), QStringLiteral("select * from BM_SP where LB='0101' and BM<>'01010004' order by BM"));
        QTimer::singleShot(0, [how = c.how] {
            auto* list = qobject_cast<TFormShowSP*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("<<商品资料>>选择"));
            foundation::DataGrid* grid = list->grid();
            EXPECT_EQ(shownColumnTitles(*grid),
                      (QStringList{"商品编码", "商品名称", "规格", "颜色", "单位", "批发价", "零售价"}));
            EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
            // Row 1 rather than 0, so a confirmed result differs from the row 0 returned for a
            // single match.
            confirmRow(*list, *grid, 1, how);
        });
        EXPECT_EQ(foundation::showProductList(matches, QStringLiteral("PFJ,JJ")), c.result);
        EXPECT_EQ(matches.rowCount(), c.rowsAfter);
    }
}

} // namespace
