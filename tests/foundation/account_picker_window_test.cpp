// The account-title picker window: the tab and node it opens on, the tree and the grid of the
// selected node, choosing from either, editing and saving titles in place, the questions before
// unsaved edits are left, the grid's menu, and the two launchers.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/account_picker_window.h"
#include "foundation/windows/data_grid.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::ChosenAccount;
using foundation::PickedCode;
using foundation::TFormChoiceKM;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Title of the prompts that come from the picker behind the window. The window's own questions
// about unsaved data have a title without the colon, written out where they are expected.
const QString kNotice = QStringLiteral("提示：");

// Drives the real window over a small chart in SQLite. Buttons, menus and handlers are triggered
// by code, prompts are answered by the script, and results are read from three places: the tree,
// the picker's rows and the stored table.
class AccountPickerWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // The inserts below need these tables, so the setup ends here when they could not be made.
        if (!setUpTables(QStringLiteral("data/titles.db"), {"BM_KM", "QCKMD_MX", "BM_WLDW", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        administration::writeCatalogue(db(), m_catalogue, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        // The rows have seven parts, the last one being FZ_YG, and no level is inserted. The
        // grid's columns must therefore follow the depth of the node in the tree and not a stored
        // level.
        for (const char* row : {"1|1|<<资产类>>||*|借|F", "2|2|<<负债类>>||*|贷|F", "1001|1001|现金|现金|1|借|F",
                                "1002|1002|银行存款|银行存款|1|借|F", "1131|1131|应收账款|应收账款|1|借|T",
                                "1001,1001001|1001001|人民币|现金 - 人民币|1001|借|F",
                                "1001,1001001,1001001001|1001001001|零钱|现金 - 人民币 - 零钱|1001,1001001|借|F",
                                "2121|2121|应付账款|应付账款|2|贷|F"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,FL,FX,FZ_DW,FZ_CK,FZ_BM,FZ_YG,QY_FLAG) "
                                     "values (:id,:bm,:mc,:qc,:fl,:fx,'F','F','F',:yg,'T')"),
                      {{"id", c.at(0)},
                       {"bm", c.at(1)},
                       {"mc", c.at(2)},
                       {"qc", c.at(3)},
                       {"fl", c.at(4)},
                       {"fx", c.at(5)},
                       {"yg", c.at(6)}});
        }
        // The one supplier that the grid menu's extraction finds.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values ('S1','华丰食品',1,'T')"));
    }

    // Reads the picker's rows behind the grid, so unsaved titles are included and deleted ones are
    // gone.
    static QStringList listed(TFormChoiceKM& form)
    {
        return testing_support::columnTexts(form.picker().titles(), QStringLiteral("BM"));
    }

    static QStringList childCaptions(const QTreeWidgetItem* node)
    {
        QStringList captions;
        for (int i = 0; i < node->childCount(); ++i)
            captions << node->child(i)->text(0);
        return captions;
    }

    /// The tree node with the caption, searched through the loaded nodes.
    static QTreeWidgetItem* node(TFormChoiceKM& form, const char* caption)
    {
        const QList<QTreeWidgetItem*> found =
            form.tree()->findItems(QString::fromUtf8(caption), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    /// Clicks a node and makes it current, as a mouse click does.
    static void select(TFormChoiceKM& form, const char* caption)
    {
        // Both steps are needed: making an item current from code does not emit the click signal,
        // so the handler is called directly afterwards. The item is thus already current when the
        // handler runs, and the handler has to put it back if leaving is refused.
        QTreeWidgetItem* item = node(form, caption);
        ASSERT_NE(item, nullptr) << caption;
        form.tree()->setCurrentItem(item);
        form.tv_kmClick(item);
    }

    static bool visible(TFormChoiceKM& form, const char* field)
    {
        return form.grid()->isColumnVisible(form.grid()->columnOfField(QString::fromLatin1(field)));
    }

    static QModelIndex cell(TFormChoiceKM& form, int row, const char* field)
    {
        return form.grid()->model()->index(row, form.grid()->columnOfField(QString::fromLatin1(field)));
    }

    static QToolButton* button(const QWidget& form, const char* name)
    {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    static void trigger(QMenu* menu, const char* name)
    {
        // Works on object names, so the tests do not depend on the menu texts, and the menu need
        // not be open.
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                action->trigger();
    }

    QString stored(const char* code, const char* field)
    {
        // The field is joined into the statement because a column name cannot be bound as a
        // parameter; the code is bound.
        return db()
            .scalar(QStringLiteral("select ") + QString::fromLatin1(field) + QStringLiteral(" from BM_KM where BM=:bm"),
                    {{"bm", QString::fromLatin1(code)}})
            .toString();
    }

    // Declared before the scope that refers to it, so that it is destroyed after it.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

// Opening picks a tab from the class digit, then a node from the title's name. An unknown or empty
// name leaves the class root selected, and a digit outside the classes, such as 9, falls back to
// the first tab.
TEST_F(AccountPickerWindowTest, OpensOnTheClassTabWithTheNamedTitleSelected)
{
    const struct
    {
        const char* name;
        const char* classDigit;
        const char* title;
        int tab;
        const char* root;
        const char* current;
        const char* listed;
    } cases[] = {
        {"named title", "1", "银行存款", 0, "全部(资产类)", "1002.银行存款", ""},
        {"unknown name", "1", "无此科目", 0, "全部(资产类)", "全部(资产类)", "1001,1002,1131"},
        {"second class", "2", "", 1, "全部(负债类)", "全部(负债类)", "2121"},
        {"no class digit", "9", "", 0, "全部(资产类)", "全部(资产类)", "1001,1002,1131"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFormChoiceKM form(QString::fromLatin1(c.classDigit), QString::fromUtf8(c.title));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("<<会计科目>>选择"));
        EXPECT_EQ(form.tabs()->count(), 5);
        EXPECT_EQ(form.tabs()->currentIndex(), c.tab);
        ASSERT_EQ(form.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(form.tree()->topLevelItem(0)->text(0), QString::fromUtf8(c.root));
        ASSERT_NE(form.tree()->currentItem(), nullptr);
        EXPECT_EQ(form.tree()->currentItem()->text(0), QString::fromUtf8(c.current));
        EXPECT_EQ(listed(form).join(u','), QString::fromLatin1(c.listed));
        // The type column is for first-level titles, so it is shown while the current item has no
        // parent, whatever the case.
        const bool atRoot = form.tree()->currentItem()->parent() == nullptr;
        EXPECT_EQ(visible(form, "LX"), atRoot);
        EXPECT_TRUE(visible(form, "FZ_DW"));
        EXPECT_FALSE(visible(form, "FZ_BM"));
        EXPECT_FALSE(visible(form, "ID"));
        EXPECT_EQ(form.grid()->columnTitle(form.grid()->columnOfField(QStringLiteral("FZ_CK"))),
                  QStringLiteral("辅助核算|仓库或库房"));
    }
}

// Child nodes are loaded by the click on their parent, so a deeper node can be found only after
// the one above it was selected. The same click fills the grid and sets its columns for the level.
TEST_F(AccountPickerWindowTest, ClickingANodeLoadsItsChildNodesAndTheGridFollowsTheLevel)
{
    TFormChoiceKM form(QStringLiteral("1"));
    // Aborts the test when the grid's model breaks the rules of its signals or indexes. It stays
    // attached while the rows are replaced several times below.
    QAbstractItemModelTester tester(form.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(childCaptions(form.tree()->topLevelItem(0)),
              (QStringList{"1001.现金", "1002.银行存款", "1131.应收账款"}));
    select(form, "1001.现金");
    EXPECT_EQ(childCaptions(node(form, "1001.现金")), QStringList{"1001001.人民币"});
    EXPECT_EQ(listed(form), QStringList{"1001001"});
    EXPECT_FALSE(visible(form, "LX"));
    EXPECT_TRUE(visible(form, "FZ_YG"));

    // The enabled column stays while the three auxiliary columns go, so the level must hide
    // particular columns and not a whole group at the end.
    select(form, "1001001.人民币");
    EXPECT_EQ(listed(form), QStringList{"1001001001"});
    EXPECT_FALSE(visible(form, "FZ_DW"));
    EXPECT_FALSE(visible(form, "FZ_CK"));
    EXPECT_FALSE(visible(form, "FZ_YG"));
    EXPECT_TRUE(visible(form, "QY_FLAG"));

    // The tab's other class, then back: the tree is built anew.
    form.tabs()->setCurrentIndex(1);
    EXPECT_EQ(form.tree()->topLevelItem(0)->text(0), QStringLiteral("全部(负债类)"));
    EXPECT_EQ(listed(form), QStringList{"2121"});
    // Written past the window, so the tree cannot know of it until the refresh. The new title then
    // comes first, as the nodes are ordered by code.
    db().exec(
        QStringLiteral("insert into BM_KM (ID,BM,MC,QC,FL,FX) values ('2101','2101','短期借款','短期借款','2','贷')"));
    trigger(form.treeMenu(), "Refresh");
    EXPECT_EQ(childCaptions(form.tree()->topLevelItem(0)), (QStringList{"2101.短期借款", "2121.应付账款"}));
}

// The choice button has two possible sources, and the keyboard focus decides between them. Double
// clicks on the grid take the grid's row.
TEST_F(AccountPickerWindowTest, ChoosingTakesTheTreesTitleWhileItHasTheFocusElseTheGridsRow)
{
    TFormChoiceKM form(QStringLiteral("1"));
    form.show();
    // A widget holds the focus only in an active window, so the form is shown and activated before
    // the tree is given the focus.
    QApplication::setActiveWindow(&form);
    form.tree()->setFocus();
    button(form, "tbChoice")->click();
    EXPECT_TRUE(form.isVisible()) << "the class root is no title";
    EXPECT_FALSE(form.chosen());

    select(form, "1131.应收账款");
    // Selecting may have moved the focus, so it is set again. 1131 has no sub-titles and its grid
    // is empty, so the result can come only from the tree.
    form.tree()->setFocus();
    button(form, "tbChoice")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), (ChosenAccount{QStringLiteral("1131"), QStringLiteral("应收账款"), QStringLiteral("YG")}));

    TFormChoiceKM grid(QStringLiteral("1"), QStringLiteral("现金"));
    // The new row becomes the current one, and the double click that follows is therefore aimed at
    // a title without a path.
    button(grid, "nbInsert")->click();
    grid.DBGridEh1DblClick();
    EXPECT_FALSE(grid.chosen()) << "a title not saved has no path";
    // Drops the new row, which leaves 1001001 as the row to choose.
    grid.picker().titles().cancelUpdates();
    grid.setCurrentRow(0);
    grid.DBGridEh1DblClick();
    EXPECT_EQ(grid.chosen(),
              (ChosenAccount{QStringLiteral("1001,1001001"), QStringLiteral("现金 - 人民币"), QString()}));
}

// The launchers run a modal dialog and do not return before it closes. The timer is set beforehand
// so that its function runs inside the dialog's event loop, finds the form as the active modal
// widget and works it from there.
TEST_F(AccountPickerWindowTest, TheLaunchersReturnTheOwnCodeOrThePath)
{
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormChoiceKM*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->tree()->currentItem()->text(0), QStringLiteral("1001.现金"));
        form->DBGridEh1DblClick();
    });
    // This launcher gives the own code, 1001001, where the other one gives the whole path and the
    // kind.
    EXPECT_EQ(foundation::showAccountByClass(QStringLiteral("1"), QStringLiteral("现金")),
              (PickedCode{QStringLiteral("1001001"), QStringLiteral("现金 - 人民币")}));

    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormChoiceKM*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        // Index 2 is 1131, after 1001 and 1002. The node is made current without a click, so the
        // double click alone must be enough to choose it.
        form->tree()->setCurrentItem(form->tree()->topLevelItem(0)->child(2));
        form->tv_kmDblClick();
    });
    EXPECT_EQ(foundation::showAccount(QStringLiteral("1")),
              (ChosenAccount{QStringLiteral("1131"), QStringLiteral("应收账款"), QStringLiteral("YG")}));

    // Closing without a choice gives no value.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(foundation::showAccount(QStringLiteral("2")), std::nullopt);
}

// Follows a title from the insert button to the table, then through a failed check and the level
// limit.
TEST_F(AccountPickerWindowTest, TitlesAreAddedAndSavedInPlaceAndTheNodeReloadsItsChildren)
{
    TFormChoiceKM form(QStringLiteral("1"), QStringLiteral("现金"));
    button(form, "nbInsert")->click();
    const int row = form.currentRow();
    // The new row stands after 1001001, the only title below 1001.
    ASSERT_EQ(row, 1);
    // The cursor goes to the name, since the code has already been drawn.
    EXPECT_EQ(form.grid()->fieldName(form.grid()->currentIndex().column()), QStringLiteral("MC"));
    EXPECT_EQ(cell(form, row, "BM").data().toString(), QStringLiteral("1001002"));
    QAbstractItemModel* model = form.grid()->model();
    EXPECT_TRUE(model->setData(cell(form, row, "MC"), QStringLiteral("外币"), Qt::EditRole));
    EXPECT_TRUE(model->setData(cell(form, row, "FZ_DW"), Qt::Checked, Qt::CheckStateRole));
    // The second tick must clear the first, as a title keeps one auxiliary flag at a time. This
    // shows that edits made through the grid's model follow that rule too.
    EXPECT_TRUE(model->setData(cell(form, row, "FZ_CK"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(cell(form, row, "FZ_DW").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(form, row, "FZ_CK").data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(form, row, "QY_FLAG").data(Qt::CheckStateRole).toInt(), Qt::Checked);

    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    button(form, "tbSave")->click();
    EXPECT_EQ(stored("1001002", "ID"), QStringLiteral("1001,1001002"));
    EXPECT_EQ(stored("1001002", "QC"), QStringLiteral("现金 - 外币"));
    EXPECT_EQ(stored("1001002", "FZ_CK"), QStringLiteral("T"));
    // The save reloads the children of the current node, so the new title appears in the tree
    // without a click.
    EXPECT_EQ(childCaptions(node(form, "1001.现金")), (QStringList{"1001001.人民币", "1001002.外币"}));

    // A failed check keeps the edits and moves to the row.
    button(form, "nbInsert")->click();
    form.picker().titles().setValue(2, QStringLiteral("BM"), QStringLiteral("1002009"));
    // Moves away from the failing row first; otherwise the check of the current row below would
    // pass without any move.
    form.setCurrentRow(0);
    m_prompter.expectMessage(kNotice, QStringLiteral("当前行[编码]的前4位必须是[1001]！"));
    button(form, "tbSave")->click();
    EXPECT_EQ(form.currentRow(), 2);
    EXPECT_TRUE(stored("1002009", "ID").isEmpty());
    // Clears the edits, so that selecting other nodes below raises no question.
    form.picker().titles().cancelUpdates();

    // Nothing is added below a third-level title.
    select(form, "1001001.人民币");
    select(form, "1001001001.零钱");
    m_prompter.expectMessage(kNotice, QStringLiteral("科目编码不能超过三级！"));
    button(form, "nbInsert")->click();
    EXPECT_TRUE(listed(form).isEmpty());
}

// The window asks before a node or tab is left with edits. No drops them and goes on, Yes saves
// first, and a save that fails keeps the user where the edits are.
TEST_F(AccountPickerWindowTest, LeavingANodeWithUnsavedEditsAsksToSaveFirst)
{
    TFormChoiceKM form(QStringLiteral("1"), QStringLiteral("现金"));
    button(form, "nbInsert")->click();
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::No);
    select(form, "1002.银行存款");
    EXPECT_TRUE(stored("1001002", "ID").isEmpty());
    EXPECT_TRUE(listed(form).isEmpty());

    // Yes saves the list of the node left, whose child nodes load again.
    button(form, "nbInsert")->click();
    // 1002 has no sub-titles, so its first code is 1002 followed by 001.
    ASSERT_EQ(listed(form), QStringList{"1002001"});
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // The save must run for the node being left before the tree is built anew for class 2; the
    // path 1002,1002001 shows that the old parent was used.
    form.tabs()->setCurrentIndex(1);
    EXPECT_EQ(stored("1002001", "ID"), QStringLiteral("1002,1002001"));
    EXPECT_EQ(listed(form), QStringList{"2121"});

    // A save that fails keeps the node and the edits.
    button(form, "nbInsert")->click();
    // Row 1 is the new 2122. Without a direction it fails the row check, which makes the save
    // after the Yes fail.
    form.picker().titles().setValue(1, QStringLiteral("FX"), QString());
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("当前行[余额方向]还没有填呢！"));
    form.tabs()->setCurrentIndex(0);
    // The tab bar had already switched when the question came, so the window has to set it back to
    // the tab whose rows are still shown.
    EXPECT_EQ(form.tabs()->currentIndex(), 1);
    EXPECT_EQ(listed(form), (QStringList{"2121", "2122"}));
    // The edits are still pending after the failed save, so the next attempt to leave asks again.
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("当前行[余额方向]还没有填呢！"));
    select(form, "2121.应付账款");
    // The helper had made 2121 current before the click was handled; the selection must return to
    // the root that owns the unsaved rows.
    EXPECT_EQ(form.tree()->currentItem()->text(0), QStringLiteral("全部(负债类)"));
    EXPECT_EQ(listed(form), (QStringList{"2121", "2122"}));
}

// Extraction below 2121 joins the codes to 2121S1 and puts the cursor on the first row. The title
// is not saved, so clearing simply takes it out of the list again.
TEST_F(AccountPickerWindowTest, TheGridMenuExtractsAndClearsTitles)
{
    TFormChoiceKM form(QStringLiteral("2"), QStringLiteral("应付账款"));
    m_prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取供货商吗?"), Answer::Yes);
    trigger(form.gridMenu(), "TQ_GHS");
    EXPECT_EQ(listed(form), QStringList{"2121S1"});
    EXPECT_EQ(form.currentRow(), 0);

    m_prompter.expectQuestion(kNotice, QStringLiteral("您确信要清空科目吗?"), Answer::Yes);
    trigger(form.gridMenu(), "TQ_QK");
    EXPECT_TRUE(listed(form).isEmpty());
}

// Deletes follow the picker's checks, and leaving by the Escape key or by the exit button leads to
// the same question while a delete is pending.
TEST_F(AccountPickerWindowTest, ClosingWithUnsavedEditsAsksAndDeletesAreChecked)
{
    TFormChoiceKM form(QStringLiteral("1"));
    form.show();
    m_prompter.expectMessage(kNotice, QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
    // The cursor starts on row 0, which is 1001 and has sub-titles, so the delete is refused and
    // the list stays whole.
    button(form, "nbDelete")->click();
    EXPECT_EQ(listed(form), (QStringList{"1001", "1002", "1131"}));
    // Row 2 is 1131, which has no sub-titles. It leaves the list without a prompt and becomes the
    // unsaved change that the questions below are about.
    form.setCurrentRow(2);
    button(form, "nbDelete")->click();
    EXPECT_EQ(listed(form), (QStringList{"1001", "1002"}));

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    QTest::keyClick(form.grid(), Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(m_prompter.messages().last().preselected, Answer::No);
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    button(form, "tbExit")->click();
    EXPECT_FALSE(form.isVisible());
    // Leaving with Yes gives up the pending delete, so the title is still stored.
    EXPECT_EQ(stored("1131", "ID"), QStringLiteral("1131"));
}

} // namespace
