// The partner picker window and the quick list: the kind they open on, reloading with unsaved edits,
// partners added and chosen in place, the keys, closing, and the quick list's read-only copy.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/desktop_pickers.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/partner_picker_window.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/widget_support.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::PickedCode;
using foundation::TFormChoiceWldw;
using foundation::TFormShowWLDW;
using testing_support::Confirm;
using testing_support::confirmRow;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::shownColumnTitles;

namespace {

// Title of the picker's plain messages. The yes/no questions use the same word without the colon,
// so the two titles are not interchangeable.
const QString kNotice = QStringLiteral("提示：");
// Rights are held as one string of quoted names, so a test that takes a right away replaces the
// whole string.
const QString kAllRights = QStringLiteral("'SEE_GHS','HY_SEE','HY_BJ','HY_Delete'");

// Seeds two partners of type 1, one of type 2 and two of type 3. The expected codes in the tests
// rest on these rows: an inserted supplier gets 10003 because 10002 is the highest supplier code,
// and an extra seeded row would shift such numbers.
class PartnerPickerWindowTest : public testing_support::SqliteCatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables(QStringLiteral("data/partners.db"),
                         {"BM_WLDW", "BM_HYJB", "GG_QX", "GG_TB_ZB", "GG_TB_MX", "GG_TB_XS", "GG_TB_GS", "GG_TB_LS"}))
            return;
        // The MC text of the HY_Delete row is the name that appears in the refusal expected by
        // DeletingAMemberNeedsTheRight, so the two texts must stay equal.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('05','会员资料修改权','HY_BJ'),"
                                 "('14','会员删除权','HY_Delete')"));
        for (const char* row :
             {"10001|华丰食品|1", "10002|利民日化|1", "20001|王会员|2", "30001|张三|3", "30002|李四|3"}) {
            // Each row is code, name and type; "20001|王会员|2" becomes BM 20001 with DWLX 2.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values (:bm,:mc,:lx,'T')"),
                      {{"bm", c.at(0)}, {"mc", c.at(1)}, {"lx", c.at(2).toInt()}});
        }
        m_module.context().loginName = QStringLiteral("zhang");
        m_module.context().otherRights = kAllRights;
        m_module.context().workingDate = QDate(2024, 3, 15);
    }
    // Reads the codes from the picker's data set in row order, so a row that was inserted but not
    // saved is listed too. Compare with stored(), which sees saved rows only.
    static QStringList listed(TFormChoiceWldw& form)
    {
        return testing_support::columnTexts(form.picker().partners(), QStringLiteral("BM"));
    }

    // Asks the database rather than the form. A code without a row gives a null value, which
    // counts as not stored.
    bool stored(const char* code)
    {
        return !db().scalar(QStringLiteral("select BM from BM_WLDW where BM=:bm"), {{"bm", QString::fromLatin1(code)}})
                    .isNull();
    }

    /// Types a value into the grid cell of a field, as the cell editor hands it over.
    static bool type(TFormChoiceWldw& form, int row, const char* field, const QString& text)
    {
        // The result is that of the model's setData, so false means the grid refused the value, as
        // it does for a code that is already taken.
        const int column = form.grid()->columnOfField(QString::fromLatin1(field));
        return form.grid()->model()->setData(form.grid()->model()->index(row, column), text, Qt::EditRole);
    }

    // Finds a tool button by its object name. The callers use the pointer at once, so renaming a
    // button in the window means renaming it here as well.
    static QToolButton* button(const QWidget& form, const char* name)
    {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    // Must stay declared before m_scoped, which takes a reference to it; members are built in this
    // order and destroyed in reverse.
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

// One way of opening the window: the caller's text and the operator's rights, followed by the
// state expected from them.
struct OpeningCase
{
    const char* name;
    const char* kindText;
    const char* otherRights;
    int checked; ///< 1 to 3: the radio button; 0: none
    bool suppliersEnabled;
    bool membersEnabled;
    // Expected codes in row order, joined by commas; an empty text means that no partner is
    // listed.
    const char* listed;
    // Whether the XB and SR columns are shown, which is expected whenever members or customers are
    // listed.
    bool personColumns;
};

// The caller's text gives only the starting point. GHS tries suppliers, then members, then
// customers; KH tries members, then customers, and never falls back to suppliers. With GHS and
// only 'HY_SEE', button 2 is checked and 20001 is listed. A text that is neither checks no button
// and lists nothing.
TEST_F(PartnerPickerWindowTest, OpensOnTheKindTheCallerAndTheRightsAllow)
{
    const OpeningCase cases[] = {
        {"supplier side", "GHS", "'SEE_GHS','HY_SEE'", 1, true, true, "10001,10002", false},
        {"supplier side without suppliers", "GHS", "'HY_SEE'", 2, false, true, "20001", true},
        {"supplier side with neither", "GHS", "", 3, false, false, "30001,30002", true},
        {"customer side", "KH", "'SEE_GHS','HY_SEE'", 2, true, true, "20001", true},
        {"customer side without members", "KH", "'SEE_GHS'", 3, true, false, "30001,30002", true},
        {"other text", "XS", "'SEE_GHS','HY_SEE'", 0, true, true, "", false},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the form is built, because the opening kind is already settled when the
        // constructor returns.
        m_module.context().otherRights = QString::fromLatin1(c.otherRights);
        TFormChoiceWldw form(QString::fromLatin1(c.kindText));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("<<往来单位>>选择"));
        const QRadioButton* buttons[] = {form.supplierButton(), form.memberButton(), form.customerButton()};
        // The buttons are numbered from 1, so a checked value of 0 matches none of them and all
        // three must be off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), c.checked == i + 1) << i;
        EXPECT_EQ(form.supplierButton()->isEnabled(), c.suppliersEnabled);
        EXPECT_EQ(form.memberButton()->isEnabled(), c.membersEnabled);
        // Customers need no right, which makes them the last resort of every fallback.
        EXPECT_TRUE(form.customerButton()->isEnabled());
        EXPECT_EQ(listed(form).join(u','), QString::fromLatin1(c.listed));
        const foundation::DataGrid* grid = form.grid();
        EXPECT_EQ(grid->isColumnVisible(grid->columnOfField(QStringLiteral("XB"))), c.personColumns);
        EXPECT_EQ(grid->isColumnVisible(grid->columnOfField(QStringLiteral("SR"))), c.personColumns);
        EXPECT_FALSE(grid->isColumnVisible(grid->columnOfField(QStringLiteral("DWLX"))));
        EXPECT_EQ(grid->columnTitle(grid->columnOfField(QStringLiteral("XYJE"))), QStringLiteral("信用金额"));
    }
}

// Takes one form through the three outcomes of switching kind with a new row pending: saved,
// dropped after a question, and dropped without one. Each part starts from the list the previous
// one left, so their order matters.
TEST_F(PartnerPickerWindowTest, ChangingTheKindWithUnsavedEditsAsksToSaveFirst)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    // The new row comes after the loaded ones with its code already filled in: 10001 and 10002 are
    // followed by 10003.
    button(form, "nbInsert")->click();
    ASSERT_EQ(listed(form), (QStringList{"10001", "10002", "10003"}));
    EXPECT_TRUE(type(form, 2, "MC", QStringLiteral("新供货商")));
    // Answers are queued before the click, since the question, the save and the reload all run
    // inside it.
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::Yes);
    m_prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    form.customerButton()->click();
    EXPECT_TRUE(stored("10003"));
    EXPECT_EQ(form.picker().kind(), QStringLiteral("3"));
    EXPECT_EQ(listed(form), (QStringList{"30001", "30002"}));

    // The form now lists customers, so the dropped row would have been 30003.
    button(form, "nbInsert")->click();
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"), Answer::No);
    form.memberButton()->click();
    EXPECT_FALSE(stored("30003"));
    EXPECT_EQ(listed(form), QStringList{"20001"});

    // The member list of an operator who may not edit members drops the edits without a question.
    m_module.context().otherRights = QStringLiteral("'SEE_GHS','HY_SEE'");
    // HY_BJ is taken away while the form is open, and the switch must already follow the new
    // rights. 20002 is the next free member code.
    button(form, "nbInsert")->click();
    form.customerButton()->click();
    EXPECT_FALSE(stored("20002"));
    EXPECT_EQ(listed(form), (QStringList{"30001", "30002"}));
}

// Adds a member, fills it in through the grid and chooses it with one key, with no separate save
// in between.
TEST_F(PartnerPickerWindowTest, AJustTypedPartnerIsSavedSilentlyAndChosenWithPlus)
{
    TFormChoiceWldw form(QStringLiteral("KH"));
    // Checks the grid model on every change and aborts the test if the inserted row or the edits
    // break the rules of Qt's item models.
    QAbstractItemModelTester tester(form.grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    button(form, "nbInsert")->click();
    const int row = form.currentRow();
    // 20001 is the only member loaded, so the new row is row 1.
    ASSERT_EQ(row, 1);
    // 30001 belongs to a customer and is not in the member list, so the duplicate check has to
    // look beyond the loaded rows.
    m_prompter.expectMessage(kNotice, QStringLiteral("该编码已存在!"));
    EXPECT_FALSE(type(form, row, "BM", QStringLiteral("30001")));
    EXPECT_TRUE(type(form, row, "BM", QStringLiteral("20088")));
    EXPECT_TRUE(type(form, row, "MC", QStringLiteral("赵六")));
    EXPECT_TRUE(type(form, row, "XB", QStringLiteral("女")));
    // Nothing here sets QY_FLAG; a new partner starts out enabled.
    const QModelIndex enabled = form.grid()->model()->index(row, form.grid()->columnOfField(QStringLiteral("QY_FLAG")));
    EXPECT_EQ(enabled.data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Plus has to save the pending row before it accepts, or the caller would receive a code that
    // the database does not hold.
    QTest::keyClick(form.grid(), '+');
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), (PickedCode{QStringLiteral("20088"), QStringLiteral("赵六")}));
    // JP was never typed. It is filled from the name: 赵六 gives Z and L.
    EXPECT_EQ(db().scalar(QStringLiteral("select JP from BM_WLDW where BM='20088'")).toString(), QStringLiteral("ZL"));
    EXPECT_EQ(db().scalar(QStringLiteral("select XB from BM_WLDW where BM='20088'")).toString(), QStringLiteral("女"));
    // The one message is the refusal of the duplicate code above.
    EXPECT_EQ(m_prompter.messages().size(), 1) << "choosing reports no save";
}

// The typed name exists only in the open editor until it is committed. Calling click() does not
// move the focus, so the editor is not closed by losing it and the choose button has to post the
// edit itself.
TEST_F(PartnerPickerWindowTest, AnOpenCellEditIsPostedBeforeChoosing)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    form.show();
    button(form, "nbInsert")->click();
    const QModelIndex name = form.grid()->currentIndex();
    // Inserting leaves the current cell on the name, as the code is already filled in.
    ASSERT_EQ(form.grid()->fieldName(name.column()), QStringLiteral("MC"));
    form.grid()->edit(name);
    auto* editor = qobject_cast<QLineEdit*>(form.grid()->indexWidget(name));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 50);
    editor->setText(QStringLiteral("孙记五金"));
    button(form, "tbChoice")->click();
    EXPECT_EQ(form.chosen(), (PickedCode{QStringLiteral("10003"), QStringLiteral("孙记五金")}));
    EXPECT_TRUE(stored("10003"));
}

// A row without a code blocks both saving and choosing, and each attempt reports it and leaves the
// window open.
TEST_F(PartnerPickerWindowTest, AnEmptyCodeKeepsThePickerOpenOnItsRow)
{
    TFormChoiceWldw form(QStringLiteral("KH"));
    form.show();
    button(form, "nbInsert")->click();
    // Blanked in the data set directly, so the check made when a cell is typed into does not come
    // into play.
    form.picker().partners().setValue(1, QStringLiteral("BM"), QString());
    // Moves away from the faulty row, so that the later check for row 1 proves that saving brought
    // the user back to it.
    form.setCurrentRow(0);
    m_prompter.expectMessage(kNotice, QStringLiteral("当前行的[编码]还没有填呢！"));
    form.tbSaveClick();
    EXPECT_EQ(form.currentRow(), 1);
    m_prompter.expectMessage(kNotice, QStringLiteral("当前行的[编码]还没有填呢！"));
    button(form, "tbChoice")->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.chosen());
    // Discards the blank row, so the form is not destroyed with changes pending.
    form.picker().partners().cancelUpdates();
}

// Setting the text filters the list at once: of 30001 and 30002 only 李四 remains. Enter then
// chooses that row straight from the filter box, without a step into the grid.
TEST_F(PartnerPickerWindowTest, EnterInTheFilterTextChoosesTheOnlyMatchOfAnUnpagedList)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    form.customerButton()->click();
    form.filterItems()->setCurrentIndex(form.filterItems()->findText(QStringLiteral("名称")));
    form.filterText()->setText(QStringLiteral("李"));
    EXPECT_EQ(listed(form), QStringList{"30002"});
    QTest::keyClick(form.filterText(), Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosen(), (PickedCode{QStringLiteral("30002"), QStringLiteral("李四")}));
}

// Calls the double-click handler directly. No row is selected beforehand, so the choice falls on
// the first supplier, 10001.
TEST_F(PartnerPickerWindowTest, DoubleClickChoosesOnlyWhileTicked)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    form.doubleClickChooses()->setChecked(false);
    form.DBGridEh1DblClick();
    EXPECT_FALSE(form.chosen());
    form.doubleClickChooses()->setChecked(true);
    form.DBGridEh1DblClick();
    EXPECT_EQ(form.chosen(), (PickedCode{QStringLiteral("10001"), QStringLiteral("华丰食品")}));
}

// The operator may see and edit members, so the refusal can only come from the missing HY_Delete.
// The row must still be listed afterwards.
TEST_F(PartnerPickerWindowTest, DeletingAMemberNeedsTheRight)
{
    m_module.context().otherRights = QStringLiteral("'HY_SEE','HY_BJ'");
    TFormChoiceWldw form(QStringLiteral("KH"));
    m_prompter.expectMessage(kNotice,
                             QStringLiteral("对不起，您没有[会员删除权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    button(form, "nbDelete")->click();
    EXPECT_EQ(listed(form), QStringList{"20001"});
}

TEST_F(PartnerPickerWindowTest, HotKeysAreShownAndF1F2MoveTheFocus)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    m_prompter.expectMessage(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细]"));
    button(form, "tbHotKey")->click();
    form.show();
    // Qt reports a focus widget only for the active window, so the form must be shown and
    // activated before the keys are sent.
    QApplication::setActiveWindow(&form);
    QTest::keyClick(form.grid(), Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), form.filterText());
    QTest::keyClick(form.filterText(), Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), form.grid());
}

// Escape and the exit button ask the same question. No keeps the window open with its edits; Yes
// closes it without saving them.
TEST_F(PartnerPickerWindowTest, ClosingWithUnsavedEditsAsksAndWritesThePageSizeBack)
{
    TFormChoiceWldw form(QStringLiteral("GHS"));
    form.show();
    form.pager()->pageSizeEdit()->setText(QStringLiteral("7"));
    // Changing the text from code does not make the edit lose focus, so the exit handler that
    // takes over the new size is called by hand.
    form.pager()->Edit_PageSizeExit();
    button(form, "nbInsert")->click();
    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    QTest::keyClick(form.grid(), Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // No is preselected, so confirming by reflex keeps the unsaved work.
    EXPECT_EQ(m_prompter.messages().last().preselected, Answer::No);

    m_prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    button(form, "tbExit")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(stored("10003"));
    // Loads the file afresh, which proves that the size reached the disk; the default of -1 would
    // show a missing entry.
    foundation::IniFile saved;
    ASSERT_TRUE(saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"))));
    EXPECT_EQ(saved.readInt(QStringLiteral("FormChoiceWldw"), QStringLiteral("PageSize"), -1), 7);
}

// ChoosePartner blocks in a modal loop. The zero timer is therefore set before the call and fires
// inside that loop, where the window can be found and operated.
TEST_F(PartnerPickerWindowTest, TheLauncherReturnsThePartnerChosenWithOk)
{
    foundation::DesktopPickers service;
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormChoiceWldw*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->memberButton()->isChecked());
        form->tbChoiceClick();
    });
    EXPECT_EQ(service.ChoosePartner(QStringLiteral("KH")),
              (PickedCode{QStringLiteral("20001"), QStringLiteral("王会员")}));

    // Closing without a choice gives no value at all, rather than an empty code.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(service.ChoosePartner(QStringLiteral("GHS")), std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// The quick list

TEST_F(PartnerPickerWindowTest, TheQuickListOffersWhatTheOperatorMaySeeAndReopensTheLookUp)
{
    // Each way of leaving the list with the second row current. The result is a row number in the
    // reopened set, not in the list: the list shows 10001 and 30001, the second is confirmed, the
    // set is reopened with 30001 alone, and the result is 0. Escape returns nothing, yet the set
    // still ends up on the row that was current.
    const struct
    {
        const char* name;
        Confirm how;
        std::optional<int> result;
        const char* current;
    } cases[] = {
        {"enter", Confirm::Enter, 0, "30001"},
        {"plus", Confirm::Plus, 0, "30001"},
        {"button", Confirm::Button, 0, "30001"},
        {"double click", Confirm::DoubleClick, 0, "30001"},
        {"escape", Confirm::Escape, std::nullopt, "30001"},
    };
    // Without HY_SEE the member 20001 is left out, so three matches become two rows.
    m_module.context().otherRights = QStringLiteral("'SEE_GHS'");
    foundation::DesktopPickers service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, because the call narrows the caller's set to one row.
        DataSet matches;
        matches.open(db(), QStringLiteral("select * from BM_WLDW where BM in ('10001','20001','30001') order by BM"));
        QTimer::singleShot(0, [how = c.how] {
            auto* list = qobject_cast<TFormShowWLDW*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->windowTitle(), QStringLiteral("<<往来单位>>选择"));
            foundation::DataGrid* grid = list->grid();
            ASSERT_EQ(grid->model()->rowCount(), 2) << "the member is not offered";
            EXPECT_EQ(shownColumnTitles(*grid), (QStringList{"编码", "名称", "地址", "电话", "手机"}));
            EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
            confirmRow(*list, *grid, 1, how);
        });
        EXPECT_EQ(service.ChoosePartnerFromList(matches), c.result);
        ASSERT_EQ(matches.rowCount(), 1);
        EXPECT_EQ(matches.value(0, QStringLiteral("BM")).toString(), QString::fromLatin1(c.current));
    }
}

// A single match is taken as row 0 and no match gives nothing. No timer is set to close a window,
// as none may open.
TEST_F(PartnerPickerWindowTest, TheQuickListIsNotShownForFewerThanTwoMatches)
{
    foundation::DesktopPickers service;
    DataSet matches;
    matches.open(db(), QStringLiteral("select * from BM_WLDW where BM='30001'"));
    EXPECT_EQ(service.ChoosePartnerFromList(matches), 0);
    matches.open(db(), QStringLiteral("select * from BM_WLDW where BM='none'"));
    EXPECT_EQ(service.ChoosePartnerFromList(matches), std::nullopt);
}

// Two matches are enough to open the window, but the operator may see neither suppliers nor
// members, so choosing on the empty list yields nothing.
TEST_F(PartnerPickerWindowTest, TheQuickListOpensEmptyWhenTheRightsLeaveNothing)
{
    m_module.context().otherRights.clear();
    DataSet matches;
    matches.open(db(), QStringLiteral("select * from BM_WLDW where BM in ('10001','20001') order by BM"));
    QTimer::singleShot(0, [] {
        auto* list = qobject_cast<TFormShowWLDW*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->grid()->model()->rowCount(), 0);
        list->choose();
    });
    EXPECT_EQ(foundation::showPartnerList(matches), std::nullopt);
    // The caller's set is emptied too, while the checks below show that the partners themselves
    // stay in the database.
    EXPECT_EQ(matches.rowCount(), 0);
    EXPECT_TRUE(stored("10001"));
    EXPECT_TRUE(stored("20001"));
}

} // namespace
