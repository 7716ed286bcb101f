// The base-data windows through their handlers: a save stopped on its failing row, the account of a
// settlement method, the tree of warehouses with its node question and refused deletion, the
// employee's log-in name and cash float, a product's prices limited to the operator's warehouses,
// the close question, the export, and the registration under the menu items.

#include "administration/windows/administration_windows.h"
#include "administration/windows/base_data_windows.h"
#include "administration/windows/product_settings_windows.h"
#include "foundation/db/data_set_model.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataGrid;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;
using testing_support::storedRows;

namespace {

// Messages carry this caption with its colon; the questions on changing the node and on closing
// are expected under the plain form without it.
const QString kTip = QStringLiteral("提示：");

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

/// Types a value into a cell as the grid's editor commits it.
bool typeInto(DataGrid* grid, int row, const char* field, const QVariant& value)
{
    const QModelIndex cell = grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field)));
    return grid->model()->setData(cell, value, Qt::EditRole);
}

// The display value is read through the model, which also covers columns that show a looked-up
// name, such as LXMC and MRCKMC.
QString shown(DataGrid* grid, int row, const char* field)
{
    return grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field))).data().toString();
}

/// The titles of the visible columns as the grid shows them, left to right.
QStringList titlesShown(const DataGrid* grid)
{
    QStringList titles;
    const QHeaderView* header = grid->horizontalHeader();
    // The loop follows positions on screen and translates each to its column, since a header can
    // show columns in another order than the model has them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (grid->isColumnVisible(column))
            titles << grid->columnTitle(column);
    }
    return titles;
}

// Captions of the direct children alone; a deeper level needs a call on its own parent.
QStringList nodeCaptions(const QTreeWidgetItem* node)
{
    QStringList captions;
    for (int i = 0; i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

class BaseDataWindowsTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        const QStringList tables{"BM_ZW",    "BM_YG",    "BM_CK",    "BM_SPLB", "BM_SP",     "BM_JSFS", "BM_KM",
                                 "BM_HYJB",  "BM_WLDW",  "BM_CZLX",  "GG_HZ",   "GG_QX",     "GG_SX",   "GG_TB_XS",
                                 "GG_TB_GS", "GG_TB_LS", "SP_PRICE", "SP_HWBH", "SP_KHSPBM", "GG_TB_MX"};
        if (!setUpTables(QStringLiteral("data/base.db"), tables))
            return;
        for (const QString& table : tables)
            ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, table));
        // The tests run as the administrator unless they set another name, which has to happen
        // before the window is built.
        m_module.context().loginName = QStringLiteral("admin");
    }

    void TearDown() override
    {
        // The registry is shared by the whole process, so entries made by one test would still be
        // there for the next.
        foundation::windowRegistry().clear();
        SqliteCatalogueTablesTest::TearDown();
    }

    QStringList stored(const char* sql) { return storedRows(db(), utf8(sql)); }

    // Prompts and pickers follow one pattern: the scripted object is declared before the scope
    // that installs it, and so is destroyed after it.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
    ScriptedPickers m_pickers;
    ScopedPickers m_pickersInstalled{m_pickers};
};

// The save checks the rows before it writes: the first two are fine here, yet the table stays
// empty because the third has no code.
TEST_F(BaseDataWindowsTest, SaveStopsOnTheThirdRowWithoutCodeAndWritesNothing)
{
    administration::TFormZL_ZW form;
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(titlesShown(form.grid()), utf8("编码,名称,启用").split(u','));
    ASSERT_EQ(form.appendRow(), 0);
    ASSERT_TRUE(typeInto(form.grid(), 0, "MC", utf8("经理")));
    ASSERT_EQ(form.appendRow(), 1);
    // The next code is the one before plus one, with the leading zero kept: after 01 comes 02.
    EXPECT_EQ(shown(form.grid(), 1, "BM"), QStringLiteral("02"));
    // A code that is no number leaves the next row without one.
    ASSERT_TRUE(typeInto(form.grid(), 1, "BM", QStringLiteral("AB")));
    ASSERT_TRUE(typeInto(form.grid(), 1, "MC", utf8("店长")));
    ASSERT_EQ(form.appendRow(), 2);
    EXPECT_EQ(shown(form.grid(), 2, "BM"), QString());
    // The current row is moved away from the failing one, so that finding it on row 2 afterwards
    // is the work of the save.
    form.setCurrentRow(0);

    m_prompter.expectMessage(kTip, utf8("当前行[编码]还没有填呢！"));
    EXPECT_FALSE(form.tbSaveClick());
    EXPECT_EQ(form.currentRow(), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BM_ZW")).toInt(), 0);

    // Mended, the three rows go out at once.
    ASSERT_TRUE(typeInto(form.grid(), 2, "BM", QStringLiteral("03")));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    EXPECT_TRUE(form.tbSaveClick());
    // Row 03 went out without a name, so an empty name does not stop this save. AB sorts after the
    // digits, and T is the flag the rows started with.
    EXPECT_EQ(stored("select BM,MC,QY_FLAG from BM_ZW order by BM"),
              QStringList({utf8("01|经理|T"), utf8("03||T"), utf8("AB|店长|T")}));
}

TEST_F(BaseDataWindowsTest, DownOnTheLastRowAddsARowOnlyOnceItHasAName)
{
    administration::TFormZL_ZW form;
    ASSERT_TRUE(form.opened());
    ASSERT_EQ(form.appendRow(), 0);
    ASSERT_TRUE(typeInto(form.grid(), 0, "MC", utf8("经理")));
    // The cursor is put on the last row, in the name column, as the starting point for the Down
    // key.
    form.grid()->setCurrentIndex(form.grid()->model()->index(0, form.grid()->columnOfField(QStringLiteral("MC"))));
    QTest::keyClick(form.grid(), Qt::Key_Down);
    ASSERT_EQ(form.grid()->model()->rowCount(), 2);
    EXPECT_EQ(shown(form.grid(), 1, "BM"), QStringLiteral("02"));
    // The cursor moves onto the row that the key has just added.
    EXPECT_EQ(form.grid()->currentIndex().row(), 1);
    // The new row has no name yet: a second Down adds nothing.
    QTest::keyClick(form.grid(), Qt::Key_Down);
    EXPECT_EQ(form.grid()->model()->rowCount(), 2);
    // Typing lands in the name; Enter moves on to the next column.
    form.show();
    // Keyboard focus is reported for the active window alone; without this, focusWidget() could
    // not find the cell's editor.
    QApplication::setActiveWindow(&form);
    form.grid()->setFocus();
    // The first letter opens the editor and is already its content. The following keys go to the
    // editor, which now has the focus, and not to the grid. No Shift is sent, so the text comes
    // out as dz.
    QTest::keyClick(form.grid(), Qt::Key_D);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, form.grid());
    QTest::keyClick(editor, Qt::Key_Z);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(shown(form.grid(), 1, "MC"), QStringLiteral("dz"));
    // Return both commits the name and moves on to the column after it.
    EXPECT_EQ(form.grid()->currentIndex().column(), form.grid()->columnOfField(QStringLiteral("QY_FLAG")));
}

TEST_F(BaseDataWindowsTest, SettlementMethodTakesThePickedAccountAndItsTypeName)
{
    db().exec(
        QStringLiteral("insert into BM_KM (ID,BM,MC,QC,CC) values ('1002,100201','100201','工行','银行存款-工行',1)"));
    administration::TFormZL_JSFS form;
    ASSERT_TRUE(form.opened());
    // The account columns wait for the column setup.
    EXPECT_EQ(titlesShown(form.grid()), utf8("编码,名称,结算方式类型|编码,结算方式类型|名称,启用").split(u','));
    const int row = form.appendRow();
    // A new row starts with code 1, without a leading zero, and with a type that is shown as cash.
    EXPECT_EQ(shown(form.grid(), row, "BM"), QStringLiteral("1"));
    EXPECT_EQ(shown(form.grid(), row, "LXMC"), utf8("现金"));
    ASSERT_TRUE(typeInto(form.grid(), row, "MC", utf8("工行")));
    ASSERT_TRUE(typeInto(form.grid(), row, "LX", QStringLiteral("1")));
    // The name of the type follows its code as soon as the code is typed.
    EXPECT_EQ(shown(form.grid(), row, "LXMC"), utf8("存款"));
    // The picker is scripted with the argument it has to be called with and the account it hands
    // back; the double click on the grid then opens it.
    m_pickers.expectAccount(QStringLiteral("1"),
                            foundation::ChosenAccount{QStringLiteral("1002,100201"), utf8("银行存款-工行"), QString()});
    form.DBGridEh1DblClick();
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(form.tbSaveClick());
    // The picked path 1002,100201 is cut at its comma: the first part goes to KM1BM, the second to
    // KM2BM, and KM3BM stays empty for want of a third level. KMBM takes the last part, 100201.
    EXPECT_EQ(stored("select BM,MC,LX,KM1BM,KM2BM,KM3BM,KMBM,KMQC from BM_JSFS"),
              QStringList(utf8("1|工行|1|1002|100201||100201|银行存款-工行")));
}

TEST_F(BaseDataWindowsTest, WarehouseTreeAsksBeforeItChangesNodeAndKeepsParentsWithChildren)
{
    administration::TFormZL_CK form;
    ASSERT_TRUE(form.opened());
    // An empty table starts with its first warehouse.
    QTreeWidgetItem* root = form.tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), utf8("仓库资料"));
    EXPECT_EQ(nodeCaptions(root), QStringList(utf8("01.第一类")));
    // The first warehouse is in the table already, although nothing was saved by this test.
    EXPECT_EQ(stored("select BM,MC,FL,QY_FLAG from BM_CK"), QStringList(utf8("01|第一类|*|T")));

    // Changes dropped at the question (No), then kept (Yes) below 01.
    const int dropped = form.appendRow();
    EXPECT_EQ(shown(form.grid(), dropped, "BM"), QStringLiteral("02"));
    // After No the row 02 is dropped and the node still changes. No message about a save is
    // scripted, because none is made.
    m_prompter.expectQuestion(utf8("提示"), utf8("数据没有保存，现在保存吗？"), Answer::No);
    form.tree()->setCurrentItem(root->child(0));
    // The grid now lists what lies below 01, which is nothing yet.
    EXPECT_EQ(form.grid()->model()->rowCount(), 0);
    const int below = form.appendRow();
    // A code below a node is the node's code plus two digits: 01 and 01 give 0101.
    EXPECT_EQ(shown(form.grid(), below, "BM"), QStringLiteral("0101"));
    ASSERT_TRUE(typeInto(form.grid(), below, "MC", utf8("冷库")));
    // After Yes the save runs as part of the node change, so the question and its message are
    // scripted together, in that order.
    m_prompter.expectQuestion(utf8("提示"), utf8("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    form.tree()->setCurrentItem(root);
    // The dropped 02 is absent. FL holds the parent's code, or '*' at the top, and CC counts the
    // levels from 0.
    EXPECT_EQ(stored("select BM,MC,FL,CC from BM_CK order by BM"),
              QStringList({utf8("01|第一类|*|0"), utf8("0101|冷库|01|1")}));
    EXPECT_EQ(nodeCaptions(root), QStringList(utf8("01.第一类")));
    // The tree was read again after the save, so the new warehouse hangs below its parent.
    EXPECT_EQ(nodeCaptions(root->child(0)), QStringList(utf8("0101.冷库")));

    // 01 still has 0101 below it.
    m_prompter.expectMessage(kTip, utf8("请先删除该仓库的下级仓库！"));
    // Back on the root, row 0 is 01. The refused delete leaves the row in the grid and nothing
    // pending.
    form.setCurrentRow(0);
    form.deleteRow();
    EXPECT_EQ(form.grid()->model()->rowCount(), 1);
    EXPECT_FALSE(form.model().hasPendingChanges());
}

TEST_F(BaseDataWindowsTest, EmployeeNameGivesTheLogInNameAndOnlyTheAdministratorSetsTheFloat)
{
    // The warehouse has to exist so that its code, typed as the default warehouse, can be turned
    // into its name below.
    db().exec(QStringLiteral("insert into BM_CK (BM,MC,FL,CC,QY_FLAG) values ('01',:mc,'*',0,'T')"),
              {{"mc", utf8("总仓")}});
    for (const auto& [login, floatEditable] : {std::pair{"admin", true}, std::pair{"zhang", false}}) {
        SCOPED_TRACE(login);
        m_module.context().loginName = QString::fromLatin1(login);
        // A window is built anew for each log-in name, after the name is set, because the right to
        // edit the cash float depends on it.
        administration::TFormZL_YG form;
        ASSERT_TRUE(form.opened());
        const int row = form.appendRow();
        EXPECT_EQ(shown(form.grid(), row, "BM"), QStringLiteral("001"));
        ASSERT_TRUE(typeInto(form.grid(), row, "MC", utf8("张三")));
        // The log-in name is proposed from the first letters of the name's pronunciation.
        EXPECT_EQ(shown(form.grid(), row, "DLMC"), QStringLiteral("ZS"));
        ASSERT_TRUE(typeInto(form.grid(), row, "MRCK", QStringLiteral("01")));
        EXPECT_EQ(shown(form.grid(), row, "MRCKMC"), utf8("总仓"));
        // A new employee uses the global formats: the ticks show it.
        const QModelIndex global =
            form.grid()->model()->index(row, form.grid()->columnOfField(QStringLiteral("DJ_QJ")));
        // DJ_QJ is shown as a tick box, so its state is read in the check role and not as text.
        EXPECT_EQ(global.data(Qt::CheckStateRole).toInt(), Qt::Checked);
        const QModelIndex cashFloat =
            form.grid()->model()->index(row, form.grid()->columnOfField(QStringLiteral("CSJE")));
        // The administrator may edit the float; for the other operator the cell loses its editable
        // flag, though it is still in the grid.
        EXPECT_EQ(form.grid()->model()->flags(cashFloat).testFlag(Qt::ItemIsEditable), floatEditable);
        // The unsaved employee is dropped before the window goes, so nothing is left pending from
        // one round to the next.
        form.model().cancelChanges();
    }
}

TEST_F(BaseDataWindowsTest, ProductPricesStayWithinTheOperatorsWarehouses)
{
    // Five warehouses exist, while the operator's scope below names two of them. The one stored
    // price row belongs to 04, outside that scope.
    for (const char* code : {"01", "02", "03", "04", "05"})
        db().exec(QStringLiteral("insert into BM_CK (BM,MC,FL,CC,QY_FLAG) values (:bm,:mc,'*',0,'T')"),
                  {{"bm", QString::fromLatin1(code)}, {"mc", utf8("仓") + QString::fromLatin1(code)}});
    db().exec(QStringLiteral("insert into SP_PRICE (CKBM,CKMC,SPBM,LSJ) values ('04','x','P1',9)"));
    foundation::DataSet products;
    // The product comes from a query of constants, so the window takes its prices from the data
    // set it is given and BM_SP stays empty.
    products.open(db(), QStringLiteral("select 'P1' as BM, 'Cola' as MC, 2.5 as PFJ, 3.5 as LSJ, 3 as HYJ, "
                                       "1 as P1, 1 as P2, 1 as P3, 1 as P4, 1 as P5, 'A-1' as HWBH"));
    m_module.context().loginName = QStringLiteral("zhang");
    // The scope is written as quoted codes separated by a comma, the form of an SQL list.
    m_module.context().warehouseScope = QStringLiteral("'01','03'");
    {
        std::unique_ptr<administration::TFormZL_InputPrice> form =
            administration::TFormZL_InputPrice::CreateForProduct(nullptr, products, 0);
        ASSERT_TRUE(form && form->opened());
        EXPECT_EQ(form->windowTitle(), utf8("分仓库(门店)商品售价设置 - 品名:Cola"));
        EXPECT_EQ(form->grid()->model()->rowCount(), 0); // the row of 04 lies outside
        // The button adds a row for each warehouse in the scope. Pressed a second time it adds
        // none, as the two rows stored at the end show.
        form->BitBtn1Click();
        form->BitBtn1Click();
        const int extra = form->appendRow(); // no warehouse chosen
        m_prompter.expectMessage(kTip, utf8("当前行[仓库]还没有填呢！"));
        EXPECT_FALSE(form->tbSaveClick());
        // The stopped save moves to the row without a warehouse, which is then deleted so that the
        // next save can pass.
        EXPECT_EQ(form->currentRow(), extra);
        form->model().deleteRow(extra);
        m_prompter.expectMessage(kTip, utf8("保存成功！"));
        ASSERT_TRUE(form->tbSaveClick());
    }
    // 01 and 03 took the product's prices 2.5, 3.5 and 3. The row of 04 was not shown to this
    // operator and keeps its price of 9.
    EXPECT_EQ(stored("select CKBM,CKMC,SPBM,PFJ,LSJ,HYJ from SP_PRICE order by CKBM"),
              QStringList({utf8("01|仓01|P1|2.5|3.5|3"), utf8("03|仓03|P1|2.5|3.5|3"), utf8("04|x|P1|0|9|0")}));

    // The administrator sees every warehouse's row.
    m_module.context().loginName = QStringLiteral("admin");
    // The scope in the context is still 01 and 03; the administrator's name alone is enough to see
    // all three rows.
    const auto all = administration::TFormZL_InputPrice::CreateForProduct(nullptr, products, 0);
    ASSERT_TRUE(all && all->opened());
    EXPECT_EQ(all->grid()->model()->rowCount(), 3);
}

TEST_F(BaseDataWindowsTest, ClosingWithPendingChangesAsksAndNoKeepsThem)
{
    // The two windows word the question differently, down to the final question mark, so each case
    // carries its own text.
    const struct
    {
        const char* window;
        std::function<std::unique_ptr<foundation::CodeTableWindow>()> make;
        const char* question;
    } cases[] = {
        {"jobs", [] { return std::make_unique<administration::TFormZL_ZW>(); }, "数据还没有保存，您确信要退出吗？"},
        {"top-up types", [] { return std::make_unique<administration::TFormZL_CZLX>(); },
         "数据没有保存，您确信要退出吗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<foundation::CodeTableWindow> form = c.make();
        // The window is shown first, since the checks below read its visibility to tell whether it
        // was closed.
        form->show();
        form->appendRow();
        // No means stay: the window remains open with its unsaved row, so the same question comes
        // again at the next exit and is answered with Yes.
        m_prompter.expectQuestion(utf8("提示"), utf8(c.question), Answer::No);
        form->tbExitClick();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->grid()->model()->rowCount(), 1);
        m_prompter.expectQuestion(utf8("提示"), utf8(c.question), Answer::Yes);
        form->tbExitClick();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(BaseDataWindowsTest, ExportWritesTheShownColumnsUnderTheCaption)
{
    db().exec(QStringLiteral("insert into BM_ZW (BM,MC,QY_FLAG) values ('01',:mc,'T')"), {{"mc", utf8("经理")}});
    administration::TFormZL_ZW form;
    const QString path = m_folder.filePath(QStringLiteral("jobs.xlsx"));
    // The file dialog is scripted to return a path in the test's own folder, where the export then
    // writes.
    m_prompter.expectSaveFile(utf8("另存为"), QStringLiteral("Excel files (*.xlsx)"), path);
    form.tbDCClick();
    // A missing file has size 0 as well, so this one check covers both that the file exists and
    // that it has content.
    EXPECT_TRUE(QFileInfo(path).size() > 0);
}

TEST_F(BaseDataWindowsTest, WindowsAreRegisteredUnderTheirMenuItems)
{
    administration::registerAdministrationWindows();
    const auto& registry = foundation::windowRegistry();
    // The kind is part of what is checked: the small lists open as modal windows, the others as
    // MDI windows. The name is added to the failure text because the loop sets no trace of its
    // own.
    for (const auto& [name, kind] :
         {std::pair{"ZL_ZW", foundation::WindowKind::Modal}, std::pair{"ZL_HYJB", foundation::WindowKind::Modal},
          std::pair{"ZL_CZLX", foundation::WindowKind::Modal}, std::pair{"ZL_PY", foundation::WindowKind::Modal},
          std::pair{"ZL_JSFS", foundation::WindowKind::Mdi}, std::pair{"ZL_CK", foundation::WindowKind::Mdi},
          std::pair{"ZL_YG", foundation::WindowKind::Mdi}, std::pair{"ZL_SPLB", foundation::WindowKind::Mdi},
          std::pair{"ZL_KM", foundation::WindowKind::Mdi}}) {
        const foundation::WindowRegistration* found = registry.find(QString::fromLatin1(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->kind, kind) << name;
    }
}

} // namespace
