// The voucher windows under the offscreen platform: the menu's window and the document opener, a
// voucher typed, balanced, saved and approved through its controls, the template tree and the
// template manager, the modal show window, and the voucher viewer of the documents showing a voucher
// saved here.

#include "bookkeeping/voucher.h"
#include "bookkeeping/windows/voucher_template_window.h"
#include "bookkeeping/windows/voucher_window.h"
#include "bookkeeping/windows/window_setup.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/voucher_viewer_window.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using bookkeeping::TFormZW_Jzpz;
using bookkeeping::TFormZW_JzpzMB;
using bookkeeping::TFormZW_JzpzShow;
using foundation::Answer;
using testing_support::clickNavigator;
using testing_support::typeCell;

namespace {

// Title expected on the outcome messages in these tests, full-width colon included. The question
// about applying a template carries a title without the colon, so this constant cannot stand in
// there.
const QString kNotice = QStringLiteral("提示：");

// Fixture for the voucher window tests. What a window would ask or tell the user is answered by
// prompter and pickers, so an expectation has to be queued before the call that triggers the
// dialog.
class VoucherWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone. The wrapper
        // makes this SetUp stop as well, so the windows are not registered on top of a base that
        // failed to come up.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        bookkeeping::registerBookkeepingWindows();
    }
    void TearDown() override
    {
        // The registry is reached through a free function and is not owned by the fixture, so it
        // is emptied here; otherwise the windows registered by one test would still be there for
        // the next. The order mirrors SetUp: registrations go first, then the base.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    /// A two-line voucher typed into the window, balanced by "自动找平(&B)".
    void typeVoucher(bookkeeping::VoucherWindow& w, const QString& amount)
    {
        // The assertion below ends this helper but not the test that called it, so after a failure
        // here the caller runs on with a voucher that is not open.
        w.tbADDClick();
        ASSERT_TRUE(w.voucher().isOpen());
        typeCell(w, 0, QStringLiteral("ZY"), QStringLiteral("提现"));
        typeCell(w, 0, QStringLiteral("KMBM"), QStringLiteral("1001"));
        typeCell(w, 0, QStringLiteral("JFJE"), amount);
        // Starts the second line. It gets just an account code: its summary is carried over from
        // the line above, and its amount is left to the balancing step.
        clickNavigator(w, "nbInsert");
        typeCell(w, 1, QStringLiteral("KMBM"), QStringLiteral("1002"));
        w.btBalanceClick();
    }
    /// The footer of an amount column.
    static QString footer(bookkeeping::VoucherWindow& w, const char* field)
    {
        // The column is looked up by field name, so reordering the grid does not break the
        // callers. The result is the formatted text, such as "120.50" for 120.5, and must be
        // compared as text.
        return w.DBGridEh1->footerText(w.DBGridEh1->columnOfField(QString::fromLatin1(field)));
    }
    /// A voucher as the fixed-asset windows write one: origin "SG" with a machine number, unapproved.
    void storeFixedAssetVoucher(const QString& id, const QString& number)
    {
        // Writes straight to the tables, bypassing the window and its rules, so the rows must be
        // consistent by themselves. The header and its lines are tied by ID, and SH "F" is what
        // leaves the voucher open for approval.
        insertRow(QStringLiteral("JZPZ_ZB"), {{"ID", id},
                                              {"RQ", QDateTime(workingDate(), QTime(0, 0))},
                                              {"PZZ", QStringLiteral("转")},
                                              {"FJS", 1},
                                              {"DJLX", QStringLiteral("SG")},
                                              {"PZH", number},
                                              {"SH", QStringLiteral("F")},
                                              {"VER", 0}});
        // The debit line. It and the credit line below carry the same 42.5, so the voucher
        // balances. Each of the two sets just its own side and leaves the other amount column out
        // of the insert.
        insertRow(QStringLiteral("JZPZ_MX"), {{"ID", id},
                                              {"XH", 1},
                                              {"ZY", QStringLiteral("计提折旧")},
                                              {"KM1BM", QStringLiteral("5502")},
                                              {"KMBM", QStringLiteral("5502")},
                                              {"KMQC", QStringLiteral("管理费用")},
                                              {"JFJE", 42.5}});
        insertRow(QStringLiteral("JZPZ_MX"), {{"ID", id},
                                              {"XH", 2},
                                              {"ZY", QStringLiteral("计提折旧")},
                                              {"KM1BM", QStringLiteral("1502")},
                                              {"KMBM", QStringLiteral("1502")},
                                              {"KMQC", QStringLiteral("累计折旧")},
                                              {"DFJE", 42.5}});
    }
};

TEST_F(VoucherWindowTest, TheMenuAndTheDocumentOpenerOpenTheVoucherWindow)
{
    foundation::TFormMain main;
    main.show();
    QMdiSubWindow* opened = testing_support::openFromMenu(main, QStringLiteral("ZW_JZPZ"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(qobject_cast<TFormZW_Jzpz*>(opened->widget()), nullptr);
    EXPECT_EQ(testing_support::currentTabText(main), QStringLiteral("登记记帐凭证(单)"));

    // The voucher has to be stored before the opener is called, since the opener is given nothing
    // but the table name and the identifier.
    storeFixedAssetVoucher(QStringLiteral("FA0001"), QStringLiteral("26121700001"));
    foundation::OpenDocumentForm(QStringLiteral("JZPZ_ZB"), QStringLiteral("FA0001"));
    // The opened document is found as the active MDI child. The menu has already opened a window
    // of the same class, so the cast alone proves little; the identifier checked below shows that
    // the stored voucher was loaded.
    auto* shown = qobject_cast<TFormZW_Jzpz*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Edit_ID->text(), QStringLiteral("FA0001"));
    EXPECT_EQ(shown->DBComboBox_PZZ->currentText(), QStringLiteral("转"));
    EXPECT_EQ(shown->voucher().lines().rowCount(), 2);
}

TEST_F(VoucherWindowTest, AVoucherTypedBalancedSavedAndApprovedThroughTheWindow)
{
    TFormZW_Jzpz w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("登记记帐凭证(单)"));
    typeVoucher(w, QStringLiteral("120.5"));
    // The helper sets neither the voucher type nor the attachment count, so these two checks show
    // the values a new voucher starts with.
    EXPECT_EQ(w.DBComboBox_PZZ->currentText(), QStringLiteral("记帐"));
    EXPECT_EQ(w.DBEdit_FJS->text(), QStringLiteral("1"));
    EXPECT_EQ(w.voucher().lines().value(1, QStringLiteral("DFJE")).toDouble(), 120.5);
    // Nothing typed a summary on the second line; the text was copied from the first when the line
    // was inserted.
    EXPECT_EQ(w.voucher().lines().value(1, QStringLiteral("ZY")).toString(), QStringLiteral("提现"));
    EXPECT_EQ(footer(w, "JFJE"), QStringLiteral("120.50"));
    EXPECT_EQ(footer(w, "DFJE"), QStringLiteral("120.50"));
    EXPECT_EQ(footer(w, "ZY"), QStringLiteral("合  计"));
    QStringList titles;
    // Titles are collected by field, so the comparison fixes which caption belongs to which field
    // and not the order of the columns on screen.
    for (const char* field : {"ZY", "KMBM", "KMQC", "JFJE", "DFJE"})
        titles << w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QString::fromLatin1(field)));
    EXPECT_EQ(titles, (QStringList{"摘要", "科目编码", "科目全称", "借方金额", "贷方金额"}));

    // Both defaults are replaced through the controls, and the saved row is then read back with
    // SQL. This proves that edits in the controls reach the database and not just the screen.
    w.DBComboBox_PZZ->setCurrentText(QStringLiteral("付"));
    w.DBEdit_FJS->setText(QStringLiteral("3"));
    // Queued before the click because the message is raised while the handler runs.
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    const QString id = w.voucher().currentNumber();
    EXPECT_EQ(text(QStringLiteral("select PZZ from JZPZ_ZB where ID=:id"), {{"id", id}}), QStringLiteral("付"));
    EXPECT_EQ(number(QStringLiteral("select FJS from JZPZ_ZB where ID=:id"), {{"id", id}}), 3);

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    w.btOKClick();
    // Approval swaps the two approval buttons and locks editing: balancing and the voucher type
    // are disabled, and the approver's box shows the operator's name.
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.btBalance->isEnabled());
    EXPECT_FALSE(w.DBComboBox_PZZ->isEnabled());
    EXPECT_EQ(w.DBEdit_SHR->text(), module().context().operatorName);
    // An approved voucher is refused for deletion with a message. No confirmation question is
    // queued, so the refusal has to come before any such question, and the count below shows that
    // the row survived.
    prompter.expectMessage(kNotice, QStringLiteral("该记帐凭证已审核通过，不能删除！"));
    w.tbDeleteClick();
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB where ID=:id"), {{"id", id}}), 1);
}

TEST_F(VoucherWindowTest, TheTemplateTreeAppliesATemplateAndOpensTheManager)
{
    // The template must exist before the window is built, because the tree is checked straight
    // after construction without a refresh. QY_FLAG "T" is what gets it listed; the end of this
    // test sets "F" and it disappears.
    insertRow(QStringLiteral("BM_PZMB"), {{"BM", QStringLiteral("01")},
                                          {"MC", QStringLiteral("现金销售")},
                                          {"ZY", QStringLiteral("销售商品")},
                                          {"QY_FLAG", QStringLiteral("T")}});
    // The template's line has no summary of its own. The summary seen on the voucher line further
    // down comes from ZY of the template header above.
    insertRow(QStringLiteral("JZPZ_MB"), {{"BM", QStringLiteral("01")},
                                          {"XH", 1},
                                          {"KM1BM", QStringLiteral("1001")},
                                          {"KMBM", QStringLiteral("1001")},
                                          {"KMQC", QStringLiteral("现金")},
                                          {"JFJE", 30},
                                          {"DFJE", 0}});
    TFormZW_Jzpz w;
    // The tree holds the template root and two entries that act as commands, one for adding and
    // one for refreshing. The rest of the test addresses them by position 0, 1 and 2, so their
    // order matters.
    ASSERT_EQ(w.tv_mb->topLevelItemCount(), 3);
    QTreeWidgetItem* root = w.tv_mb->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("凭证模版"));
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("现金销售"));
    EXPECT_EQ(w.tv_mb->topLevelItem(1)->text(0), QStringLiteral("新增模板"));
    EXPECT_EQ(w.tv_mb->topLevelItem(2)->text(0), QStringLiteral("刷新列表"));

    // The template's name is built into the question, and the answer Yes lets the template be
    // applied. No voucher was started beforehand: applying the template opens one.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要使用[现金销售]模板吗?"), Answer::Yes);
    w.tv_mbClick(root->child(0));
    ASSERT_TRUE(w.voucher().isOpen());
    ASSERT_EQ(w.voucher().lines().rowCount(), 1);
    EXPECT_EQ(w.voucher().lines().value(0, QStringLiteral("ZY")).toString(), QStringLiteral("销售商品"));
    // The template's debit of 30 arrives on the voucher line and is summed into the footer as
    // "30.00".
    EXPECT_EQ(footer(w, "JFJE"), QStringLiteral("30.00"));

    // Has to be armed before the click, since that click opens the manager modally and does not
    // return until it is closed. The checks run while the manager is up, and hiding it ends the
    // modal loop.
    testing_support::whenModal<TFormZW_JzpzMB>(&w, [](TFormZW_JzpzMB& manager) {
        EXPECT_EQ(manager.windowTitle(), QStringLiteral("记帐凭证模板管理"));
        EXPECT_EQ(manager.templates().templates().rowCount(), 1);
        EXPECT_EQ(manager.templates().lines().rowCount(), 1);
        manager.hide();
    });
    w.tv_mbClick(w.tv_mb->topLevelItem(1));

    // A template disabled meanwhile leaves the tree once it is refreshed.
    db().execute(QStringLiteral("update BM_PZMB set QY_FLAG='F'"));
    w.tv_mbClick(w.tv_mb->topLevelItem(2));
    // The root item is fetched again instead of using the earlier pointer, because a refresh may
    // rebuild the items.
    EXPECT_EQ(w.tv_mb->topLevelItem(0)->childCount(), 0);
}

// The template manager's grids hand typed cells to its rules: a template added, named, given a line
// by its account code and amount, and saved.
TEST_F(VoucherWindowTest, TheTemplateManagerAddsATemplateThroughItsGrids)
{
    TFormZW_JzpzMB manager;
    EXPECT_EQ(manager.tbADD->text(), QStringLiteral("增加[&A]"));
    manager.tbADDClick();
    ASSERT_EQ(manager.templates().templates().rowCount(), 1);
    // Text is entered through the manager and not through the grid's model, so it takes the same
    // path as a typed cell and the rules behind the cell run.
    manager.setCellText(manager.DBGridEh1, 0, QStringLiteral("MC"), QStringLiteral("提现"));
    manager.setCellText(manager.DBGridEh1, 0, QStringLiteral("ZY"), QStringLiteral("从银行提现"));
    // The returned index is the row of the new line and is used to address it in the second grid.
    const int line = manager.templates().appendLine();
    // Only the code is typed. The account name 银行存款 found in the saved row further down was filled
    // in from it.
    manager.setCellText(manager.DBGridEh2, line, QStringLiteral("KMBM"), QStringLiteral("1002"));
    manager.setCellText(manager.DBGridEh2, line, QStringLiteral("DFJE"), QStringLiteral("500"));
    EXPECT_EQ(manager.DBGridEh2->columnTitle(manager.DBGridEh2->columnOfField(QStringLiteral("KMQC"))),
              QStringLiteral("科目全称"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    manager.tbSaveClick();
    // The codes in these queries were never typed: the first template is given BM "01" and its
    // first line XH 1. The amount entered as the text "500" is compared as a number.
    EXPECT_EQ(text(QStringLiteral("select MC from BM_PZMB where BM='01'")), QStringLiteral("提现"));
    EXPECT_EQ(text(QStringLiteral("select KMQC from JZPZ_MB where BM='01' and XH=1")), QStringLiteral("银行存款"));
    EXPECT_EQ(number(QStringLiteral("select DFJE from JZPZ_MB where BM='01' and XH=1")), 500);
}

// The fixed-asset windows show the voucher they have just written: unapproved, it can be edited and
// approved in the dialog; an identifier no longer stored starts a new voucher of that number.
TEST_F(VoucherWindowTest, TheShowWindowLoadsTheVoucherGivenAndClosesItsQueries)
{
    storeFixedAssetVoucher(QStringLiteral("FA0001"), QStringLiteral("26121700001"));
    // Loading happens during creation, so the voucher can be checked before the dialog is run.
    const auto shown = TFormZW_JzpzShow::CreateForDocument(QStringLiteral("FA0001"));
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("登记记帐凭证(单)"));
    // The form stands as a top-level window and needs no main window or MDI area around it.
    EXPECT_TRUE(shown->isWindow());
    ASSERT_TRUE(shown->voucher().isOpen());
    EXPECT_EQ(shown->voucher().lines().rowCount(), 2);
    EXPECT_EQ(footer(*shown, "DFJE"), QStringLiteral("42.50"));
    // SH "F" in the stored header makes approval available and its cancellation unavailable.
    EXPECT_TRUE(shown->btOK->isEnabled());
    EXPECT_FALSE(shown->btNotOK->isEnabled());
    // Unlike the voucher window opened from the menu, this form has no template tree.
    EXPECT_EQ(shown->findChild<QTreeWidget*>(), nullptr);

    // Runs inside exec() below, so it must be registered first. Each expectation is queued right
    // before its click, and leaving through the exit button is what lets exec() return.
    testing_support::whenModal<TFormZW_JzpzShow>(shown.get(), [this](TFormZW_JzpzShow& form) {
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        form.btOKClick();
        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        form.btNotOKClick();
        form.tbExitClick();
    });
    shown->exec();
    EXPECT_FALSE(shown->isVisible());
    // The form object is still alive here, held by the pointer; closing it has nevertheless closed
    // the voucher's data.
    EXPECT_FALSE(shown->voucher().isOpen());
    // Approval was followed by its cancellation, so the stored flag is back at its starting value
    // "F".
    EXPECT_EQ(text(QStringLiteral("select SH from JZPZ_ZB where ID='FA0001'")), QStringLiteral("F"));

    // No row FA0002 was ever stored, so the form starts a new voucher and keeps the requested
    // identifier instead of drawing another.
    const auto fresh = TFormZW_JzpzShow::CreateForDocument(QStringLiteral("FA0002"));
    EXPECT_TRUE(fresh->voucher().isNew());
    EXPECT_EQ(fresh->Edit_ID->text(), QStringLiteral("FA0002"));
}

// Ctrl+Down and Ctrl+Up browse to the neighbouring vouchers inside the dialog.
TEST_F(VoucherWindowTest, TheShowWindowBrowsesToTheNeighbouringVouchers)
{
    storeFixedAssetVoucher(QStringLiteral("FA0001"), QStringLiteral("26121700001"));
    // The identifier leaves a gap after FA0001, so browsing has to find the next stored voucher
    // and cannot simply add one to the number.
    storeFixedAssetVoucher(QStringLiteral("FA0003"), QStringLiteral("26121700002"));
    const auto shown = TFormZW_JzpzShow::CreateForDocument(QStringLiteral("FA0001"));
    EXPECT_TRUE(testing_support::pressKey(*shown, Qt::Key_Down, Qt::ControlModifier));
    EXPECT_EQ(shown->Edit_ID->text(), QStringLiteral("FA0003"));
    // The line count shows that the lines were loaded along with the header when the voucher
    // changed.
    EXPECT_EQ(shown->voucher().lines().rowCount(), 2);
    shown->btPriorClick();
    EXPECT_EQ(shown->Edit_ID->text(), QStringLiteral("FA0001"));
}

// F4 and F2 open the account and summary pickers of the current line; a line left from its account
// column without an account asks for one at once.
TEST_F(VoucherWindowTest, HotKeysAndAnAccountLeftEmptyOpenThePickers)
{
    TFormZW_Jzpz w;
    w.tbADDClick();
    // The chosen account carries "DW" as its third value, which makes a second picker open for
    // that auxiliary kind. Both picks must therefore be queued before the single key press.
    pickers.expectAccount(
        QStringLiteral("1"),
        foundation::ChosenAccount{QStringLiteral("1131"), QStringLiteral("应收账款"), QStringLiteral("DW")});
    pickers.expectAuxItem(QStringLiteral("DW"), QString(), foundation::PickedCode{"30002", "王先生"});
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_F4, Qt::NoModifier));
    const foundation::DataSet& lines = w.voucher().lines();
    // The two picks are joined: account 1131 followed by item 30002 gives 113130002, and the full
    // name becomes the account name, a dash, then the item name with its code in brackets.
    EXPECT_EQ(lines.value(0, QStringLiteral("KMBM")).toString(), QStringLiteral("113130002"));
    EXPECT_EQ(lines.value(0, QStringLiteral("KMQC")).toString(), QStringLiteral("应收账款 - 王先生(30002)"));

    pickers.expectCode(QStringLiteral("摘要"), QString(), QStringLiteral("BM_ZY"),
                       foundation::PickedCode{"01", "收到货款"});
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_F2, Qt::NoModifier));
    EXPECT_EQ(lines.value(0, QStringLiteral("ZY")).toString(), QStringLiteral("收到货款"));

    clickNavigator(w, "nbInsert");
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.value(1, QStringLiteral("ZY")).toString(), QStringLiteral("收到货款"));
    QAbstractItemModel* cells = w.DBGridEh1->model();
    // Places the cursor in the empty account cell of the second line. Entering the cell asks for
    // nothing; it is the move away from it that does.
    w.DBGridEh1->setCurrentIndex(cells->index(1, w.DBGridEh1->columnOfField(QStringLiteral("KMBM"))));
    // Here the third value is empty, so no auxiliary picker follows and the code is stored as
    // chosen, 1001.
    pickers.expectAccount(QStringLiteral("1"),
                          foundation::ChosenAccount{QStringLiteral("1001"), QStringLiteral("现金"), QString()});
    // Moving to the debit column leaves the account cell while it is still empty, which opens the
    // picker.
    w.DBGridEh1->setCurrentIndex(cells->index(1, w.DBGridEh1->columnOfField(QStringLiteral("JFJE"))));
    EXPECT_EQ(lines.value(1, QStringLiteral("KMBM")).toString(), QStringLiteral("1001"));
}

// The documents' viewer "调阅记帐凭证" reads the vouchers of a number as this window stores them.
TEST_F(VoucherWindowTest, TheDocumentsVoucherViewerShowsAVoucherSavedHere)
{
    TFormZW_Jzpz w;
    typeVoucher(w, QStringLiteral("88"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    const QString id = w.voucher().currentNumber();
    // The number a writer of machine-numbered vouchers gives it.
    db().execute(QStringLiteral("update JZPZ_ZB set PZH='26121700009' where ID=:id"), {{"id", id}});

    // Must come after the update above, since the viewer searches by the voucher number and not by
    // ID. The combo then offers the ID of the voucher found, here a single one.
    const auto viewer = foundation::TFormCX_JZPZ::CreateForVoucherNo(QStringLiteral("26121700009"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->voucherCombo()->count(), 1);
    EXPECT_EQ(viewer->voucherCombo()->itemText(0), id);
    ASSERT_EQ(viewer->lines().rowCount(), 2);
    EXPECT_EQ(viewer->lines().value(0, QStringLiteral("KMBM")).toString(), QStringLiteral("1001"));
    // The name was filled in when code 1002 was typed and was saved with the line, so the viewer
    // can show it.
    EXPECT_EQ(viewer->lines().value(1, QStringLiteral("KMQC")).toString(), QStringLiteral("银行存款"));
    // The credit of 88 came from balancing, not from typing, and is shown as "88.00".
    EXPECT_EQ(viewer->grid()->footerText(viewer->grid()->columnOfField(QStringLiteral("DFJE"))),
              QStringLiteral("88.00"));
}

} // namespace
