// The chart window through its handlers: the class rows written as it opens, the class tree, the
// columns shown by level, titles added and saved below tree nodes with the tree read again, the
// question on leaving a node with pending changes, and the refused code change and delete.

#include "administration/windows/account_titles_window.h"
#include "foundation/windows/data_grid.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataGrid;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::storedRows;

namespace {

// This caption, with its colon, belongs to messages and to the question on clearing. The question
// on leaving a node has the caption without the colon, so that one is spelled out where it is
// expected.
const QString kTip = QStringLiteral("提示：");

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The value goes through the grid's model in the edit role, so the window's own handling of an
// edit runs. The result is false when the edit is refused. The column is found by its field, which
// keeps the tests independent of the column order.
bool typeInto(DataGrid* grid, int row, const char* field, const QVariant& value)
{
    const QModelIndex cell = grid->model()->index(row, grid->columnOfField(QString::fromLatin1(field)));
    return grid->model()->setData(cell, value, Qt::EditRole);
}

bool shows(const DataGrid* grid, const char* field)
{
    return grid->isColumnVisible(grid->columnOfField(QString::fromLatin1(field)));
}

// Just the direct children are listed; titles deeper down need a call on their own parent.
QStringList childCaptions(const QTreeWidgetItem* node)
{
    QStringList captions;
    for (int i = 0; i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

class AccountTitlesWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        const QStringList tables{"BM_KM", "QCKMD_MX", "BM_CK", "BM_WLDW", "BM_YG", "GG_TB_MX"};
        if (!setUpTables(QStringLiteral("data/titles.db"), tables))
            return;
        for (const QString& table : tables)
            ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, table));
        // The titles are stored before a window is built, so its first reading of the tree finds
        // them. No class rows are among them: the window has to write those itself.
        db().exec(utf8("insert into BM_KM (ID,BM,MC,QC,FL,CC,FX) values "
                       "('1001','1001','现金','现金','1',0,'借'),"
                       "('1002','1002','银行存款','银行存款','1',0,'借'),"
                       "('1002,1002001','1002001','工行','银行存款 - 工行','1002',1,'借'),"
                       "('2121','2121','应付账款','应付账款','2',0,'贷')"));
        db().exec(utf8("insert into QCKMD_MX (ID,KMID,KMBM) values ('QC001','1001','1001')"));
    }

    QStringList stored(const char* sql) { return storedRows(db(), utf8(sql)); }

    // The prompter is declared first so that it outlives the scope that installs it.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_installed{m_prompter};
};

TEST_F(AccountTitlesWindowTest, TitlesAreAddedBelowTreeNodesAndTheTreeFollowsTheSave)
{
    administration::TFormZL_KM form;
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(form.windowTitle(), utf8("会计科目"));
    // The setup wrote no row with FL '*', so these five come from opening the window.
    EXPECT_EQ(stored("select count(*) from BM_KM where FL='*'"), QStringList{"5"});
    QTreeWidgetItem* root = form.accountTree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), utf8("全部(资产类)"));
    // 1002001 is missing here because it hangs below 1002, not below the class.
    EXPECT_EQ(childCaptions(root), utf8("1001.现金,1002.银行存款").split(u','));
    EXPECT_TRUE(shows(form.grid(), "LX"));
    EXPECT_TRUE(shows(form.grid(), "FZ_DW"));
    EXPECT_FALSE(shows(form.grid(), "FZ_BM"));

    // A second-level title below 1001: its code, path, full name, level and direction.
    form.accountTree()->setCurrentItem(root->child(0));
    // The columns depend on the selected node: LX shows at the class and goes away below a title,
    // while FZ_DW stays for one more level and is hidden below 1001001.
    EXPECT_FALSE(shows(form.grid(), "LX"));
    EXPECT_TRUE(shows(form.grid(), "FZ_DW"));
    const int row = form.appendRow();
    // 1001 has no sub-titles yet, so the new row is the first; its code is 1001 followed by 001.
    ASSERT_EQ(row, 0);
    EXPECT_EQ(form.titles().rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("1001001"));
    ASSERT_TRUE(typeInto(form.grid(), row, "MC", utf8("人民币")));
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(form.tbSaveClick());
    EXPECT_EQ(stored("select ID,QC,FL,CC,FX from BM_KM where BM='1001001'"),
              QStringList{utf8("1001,1001001|现金 - 人民币|1001|1|借")});
    // The tree has been read again by the save. The children are fetched anew from root, and the
    // test relies on the root item itself surviving that reading.
    ASSERT_EQ(childCaptions(root->child(0)), QStringList{utf8("1001001.人民币")});

    // Third level, with the question when leaving the node unsaved.
    QTreeWidgetItem* second = root->child(0)->child(0);
    form.accountTree()->setCurrentItem(second);
    EXPECT_FALSE(shows(form.grid(), "FZ_DW"));
    ASSERT_EQ(form.appendRow(), 0);
    ASSERT_TRUE(typeInto(form.grid(), 0, "MC", utf8("零钱")));
    // Changing the node runs the question and, after Yes, the save before setCurrentItem returns.
    // Both prompts are therefore scripted beforehand, in the order in which they appear.
    m_prompter.expectQuestion(utf8("提示"), utf8("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("保存成功！"));
    form.accountTree()->setCurrentItem(root);
    EXPECT_EQ(stored("select ID,QC,CC from BM_KM where BM='1001001001'"),
              QStringList{utf8("1001,1001001,1001001001|现金 - 人民币 - 零钱|2")});
    // The move itself went through after the save: the titles now stand on class 1.
    EXPECT_EQ(form.titles().nodeData(), QStringLiteral("1"));

    // The tabs show the other classes.
    form.tabs()->setCurrentIndex(1);
    // The top item is fetched again here, as the tab has put another class into the tree.
    EXPECT_EQ(form.accountTree()->topLevelItem(0)->text(0), utf8("全部(负债类)"));
    EXPECT_EQ(childCaptions(form.accountTree()->topLevelItem(0)), QStringList{utf8("2121.应付账款")});
    m_prompter.verifyAllUsed();
}

TEST_F(AccountTitlesWindowTest, ACodeChangeAndDeletesAreRefusedAsTheTitlesNeedThem)
{
    administration::TFormZL_KM form;
    ASSERT_TRUE(form.opened());
    m_prompter.expectMessage(kTip, utf8("该科目已有下级科目，不能修改编码！"));
    // Row 1 is 1002, which has the sub-title 1002001.
    EXPECT_FALSE(typeInto(form.grid(), 1, "BM", QStringLiteral("1003")));
    EXPECT_EQ(form.titles().rows().value(1, QStringLiteral("BM")).toString(), QStringLiteral("1002"));

    for (const auto& [row, message] : {std::pair{0, "当前科目在[期初科目余额单]中已使用，不能删除！"},
                                       std::pair{1, "请先删除当前科目所属的子科目(明细科目)！"}}) {
        // deleteRow() takes no row number and works on the current row, so that is set first. The
        // outcome is seen in the scripted message and in the absence of pending changes.
        form.setCurrentRow(row);
        m_prompter.expectMessage(kTip, utf8(message));
        form.deleteRow();
    }
    EXPECT_FALSE(form.titles().hasPendingChanges());

    // Clearing from the grid's menu asks first and is refused by the first title in use.
    QAction* clear = form.gridMenu()->findChild<QAction*>(QStringLiteral("TQ_QK"));
    ASSERT_NE(clear, nullptr);
    m_prompter.expectQuestion(kTip, utf8("您确信要清空科目吗?"), Answer::Yes);
    m_prompter.expectMessage(kTip, utf8("当前科目在[期初科目余额单]中已使用，不能删除！"));
    clear->trigger();
    // 1001 and 1002 are both still listed after the refused clearing.
    EXPECT_EQ(form.grid()->model()->rowCount(), 2);
    m_prompter.verifyAllUsed();
}

} // namespace
