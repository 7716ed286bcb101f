// The counter dialogs under the offscreen platform, through their handlers and the scripted prompter: a
// held bill chosen by the filter box's keys; the signed discount typed into the grid and signed after a
// wrong password; the overdue documents stopping a sale, and going on only with the right; the screen
// lock from the main menu, which Esc does not close and only the operator's password opens; and the two
// dialogs the back-office sales delivery calls: the overdue documents of a member it is to sell to, and
// the signed discount of hot key 430.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "members_counter/windows/counter_dialogs/held_bill_window.h"
#include "members_counter/windows/counter_dialogs/lock_screen_window.h"
#include "members_counter/windows/counter_dialogs/overdue_window.h"
#include "members_counter/windows/counter_dialogs/signed_discount_window.h"
#include "members_counter/windows/window_setup.h"
#include "programs/korrin/composition_root.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "tests/members_counter/counter_dialogs_fixture.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using members_counter::TFormCX_CQWFKJL;
using members_counter::TFormLockScreen;
using members_counter::TFormXS_QDYH;
using members_counter::TFormXS_TD;
using testing_support::CounterRows;
using testing_support::sendKey;
using testing_support::whenModal;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kWrongPassword = QStringLiteral("密码错,请重新填写！");

// Base for the dialog tests. Dialogs are either built directly and driven by clicks and keys, or
// opened through their static functions with a whenModal handler waiting for them.
class CounterDialogWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The macro makes this
        // one return as well, so the counter rows are not inserted into a half-prepared fixture.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        rows.addCounterRows();
    }
    void TearDown() override
    {
        // The registry is reached through a global function, so windows registered by one test
        // would still be there for the next one. It is emptied before the base class takes its own
        // parts down.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    // Reads the numbers in list order, so comparisons check the sorting as well as the filtering.
    static QStringList shownNumbers(TFormXS_TD& form)
    {
        QStringList shown;
        for (int row = 0; row < form.list().bills().rowCount(); ++row)
            shown << form.list().numberAt(row);
        return shown;
    }

    // Bound to this fixture and built after the WindowTest base, so the reference it receives
    // already has a constructed base behind it.
    CounterRows rows{*this};
};

TEST_F(CounterDialogWindowTest, HeldBillIsChosenFromTheFilterBox)
{
    rows.addHeldBills();
    TFormXS_TD form;
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("提单(操作员：收银甲)"));
    EXPECT_TRUE(form.CheckBox_CZY->isChecked());
    EXPECT_TRUE(form.CheckBox_CK->isChecked());
    // With both boxes ticked three of the five held bills are listed, and H-02 stands before H-01,
    // so the order is not that of the numbers.
    EXPECT_EQ(shownNumbers(form),
              (QStringList{QStringLiteral("H-02"), QStringLiteral("H-01"), QStringLiteral("H-05")}));

    // Both boxes cleared: every held bill of the day after 汇总.
    form.CheckBox_CZY->setChecked(false);
    form.CheckBox_CK->setChecked(false);
    form.tbHZ->click();
    EXPECT_EQ(form.list().bills().rowCount(), 5);

    // The arrows move the list while the cashier stays in the filter box; Enter takes the bill.
    form.Edit_FilterContent->setText(QStringLiteral("李"));
    // Typing is enough to narrow the list; 汇总 is not clicked again. The two matches are rows 0 and
    // 1.
    EXPECT_EQ(shownNumbers(form), (QStringList{QStringLiteral("H-04"), QStringLiteral("H-05")}));
    sendKey(form.Edit_FilterContent, Qt::Key_Down);
    sendKey(form.Edit_FilterContent, Qt::Key_Down);
    EXPECT_EQ(form.DBGridEh1->currentRow(), 1);
    // Up and Down together come back to row 1, so Enter must take H-05. Had either key been
    // ignored, the selection would have ended on another row or shown that the arrows do not reach
    // the grid.
    sendKey(form.Edit_FilterContent, Qt::Key_Up);
    sendKey(form.Edit_FilterContent, Qt::Key_Down);
    sendKey(form.Edit_FilterContent, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.chosenNumber(), QStringLiteral("H-05"));
    // The cleared boxes are remembered.
    EXPECT_FALSE(foundation::defaultIni().readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_CZY"), true));
    // The default handed to readBool is true, so a false answer can come only from a stored value,
    // not from a missing key.
    EXPECT_FALSE(foundation::defaultIni().readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_CK"), true));
}

TEST_F(CounterDialogWindowTest, ChooseHeldBillGivesTheNumberOrNothing)
{
    rows.addHeldBills();
    QWidget owner;
    // The handler is set before ChooseHeldBill because that call does not return until the dialog
    // is closed; nothing after it could drive the dialog.
    whenModal<TFormXS_TD>(&owner, [](TFormXS_TD& form) {
        // The filter column is switched first, so 86.5 is looked for in the total amount and
        // leaves H-02 to be chosen.
        form.ComboBox_FilterItems->setCurrentIndex(form.ComboBox_FilterItems->findText(QStringLiteral("总金额")));
        form.Edit_FilterContent->setText(QStringLiteral("86.5"));
        form.tbChoice->click();
    });
    EXPECT_EQ(TFormXS_TD::ChooseHeldBill(&owner), std::optional<QString>(QStringLiteral("H-02")));

    // Leaving with Esc gives an empty optional, which callers must tell apart from a chosen
    // number.
    whenModal<TFormXS_TD>(&owner, [](TFormXS_TD& form) { sendKey(&form, Qt::Key_Escape); });
    EXPECT_EQ(TFormXS_TD::ChooseHeldBill(&owner), std::nullopt);

    // A filter that leaves nothing: 选中 takes nothing and the picker stays until 退出.
    whenModal<TFormXS_TD>(&owner, [](TFormXS_TD& form) {
        form.Edit_FilterContent->setText(QStringLiteral("没有这张单"));
        form.tbChoice->click();
        EXPECT_TRUE(form.isVisible());
        form.tbExit->click();
    });
    EXPECT_EQ(TFormXS_TD::ChooseHeldBill(&owner), std::nullopt);
}

TEST_F(CounterDialogWindowTest, SignedDiscountTypedIntoTheGridIsSignedAfterAWrongPassword)
{
    rows.addSavedSale(QStringLiteral("D-01"));
    // The form is created without being run modally, so the test can click, look at the state in
    // between and click again. The pointer can be null, hence the assertion before it is used.
    const std::unique_ptr<TFormXS_QDYH> form = TFormXS_QDYH::CreateForDocument(nullptr, QStringLiteral("D-01"));
    ASSERT_NE(form, nullptr);
    foundation::DataGrid* grid = form->DBGridEh1;
    // The grid opens with the discount column current, so the manager can type at once.
    EXPECT_EQ(grid->fieldName(grid->currentIndex().column()), QStringLiteral("ZK"));
    // The quantity and the product are not the manager's to change.
    EXPECT_EQ(testing_support::openCell(grid, 0, QStringLiteral("SL")), nullptr);
    // openCell gives a null pointer when the grid offers no editor for the cell.
    EXPECT_EQ(testing_support::openCell(grid, 0, QStringLiteral("SPMC")), nullptr);

    testing_support::typeCell(grid, 0, QStringLiteral("ZK"), QStringLiteral("90"));
    // 90 means ninety percent of the price is charged: 20 becomes 18. The footer follows at once,
    // 18 plus 100 for the rest of the sale.
    EXPECT_DOUBLE_EQ(form->discount().lines().value(0, QStringLiteral("JE")).toDouble(), 18);
    EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("HJ"))), QStringLiteral("118.00"));

    // No signer yet; then the manager with a wrong password; nothing is written meanwhile.
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[签单人]！"));
    form->BitBtn1->click();
    testing_support::choose(form->DBLookupComboboxEh_QDR, CounterRows::kManager);
    EXPECT_EQ(form->Label_QDRMC->text(), QStringLiteral("王店长"));
    form->Edit_MM->setText(QStringLiteral("m2"));
    prompter.expectMessage(kNotice, kWrongPassword);
    form->BitBtn1->click();
    // Checked here and not just at teardown, so both refusals are known to have been shown before
    // the successful attempt begins.
    prompter.verifyAllUsed();
    EXPECT_NE(form->result(), QDialog::Accepted);
    // The signer is still empty in the database after two refusals. QString compares null and
    // empty as equal, so either form passes.
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID='D-01'")), QString());

    // The same form is used again: the typed discount and the chosen signer survive the refusal,
    // and only the password is entered anew.
    form->Edit_MM->setText(QStringLiteral("m1"));
    form->BitBtn1->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // QDR holds the signer's name, not the code that was chosen in the box.
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID='D-01'")), QStringLiteral("王店长"));
    // The discounted amount reaches the stored line together with the signature.
    EXPECT_EQ(number(QStringLiteral("select HJ from XSD_MX where ID='D-01' and XH=1")), 18);
}

TEST_F(CounterDialogWindowTest, SignDiscountGivesTheSignerOrNothing)
{
    rows.addSavedSale(QStringLiteral("D-01"));
    QWidget owner;
    // BitBtn2 gives the signing up, and the caller receives an empty optional.
    whenModal<TFormXS_QDYH>(&owner, [](TFormXS_QDYH& form) { form.BitBtn2->click(); });
    EXPECT_FALSE(TFormXS_QDYH::SignDiscount(&owner, QStringLiteral("D-01")));

    whenModal<TFormXS_QDYH>(&owner, [](TFormXS_QDYH& form) {
        // Grid rows count from 0 and XH from 1, so row 1 is the line read back below with XH=2.
        // Here the price is typed instead of the discount.
        testing_support::typeCell(form.DBGridEh1, 1, QStringLiteral("DJ"), QStringLiteral("80"));
        testing_support::choose(form.DBLookupComboboxEh_QDR, CounterRows::kManager);
        form.Edit_MM->setText(QStringLiteral("m1"));
        form.BitBtn1->click();
    });
    const std::optional<members_counter::SignedDiscountResult> signed_ =
        TFormXS_QDYH::SignDiscount(&owner, QStringLiteral("D-01"));
    // Stops the test before the optional is dereferenced.
    ASSERT_TRUE(signed_);
    EXPECT_EQ(signed_->signerCode, CounterRows::kManager);
    EXPECT_EQ(signed_->signerName, QStringLiteral("王店长"));
    // The total covers the whole sale: 20 for the untouched first line plus 80 for the repriced
    // second.
    EXPECT_DOUBLE_EQ(signed_->total, 100);
    EXPECT_EQ(number(QStringLiteral("select DJ from XSD_MX where ID='D-01' and XH=2")), 80);
}

TEST_F(CounterDialogWindowTest, OverdueDocumentsStopTheSaleUnlessTheRightGoesOn)
{
    const QDate today = workingDate();
    const QString customer = CounterRows::kCustomer;
    QWidget owner;
    // Nothing overdue: no dialog, the sale goes on.
    rows.addDelivery(QStringLiteral("S-02"), customer, today.addDays(-20), today.addDays(1), 50, 0, true);
    // S-02 is wholly unpaid, but its term ends tomorrow, so it does not count as overdue. No
    // handler is waiting, because no dialog is expected.
    EXPECT_TRUE(TFormCX_CQWFKJL::ConfirmOverdueCustomer(&owner, customer, QStringLiteral("王先生")));

    // The term ended yesterday and 100 - 99.99 = 0.01 is still owed: a single cent is enough to
    // stop the sale.
    rows.addDelivery(QStringLiteral("S-01"), customer, today.addDays(-30), today.addDays(-1), 100, 99.99, true);
    // Builds a handler for each case: goOn picks the button to click, offered says whether btOK
    // should be visible. The inner lambda copies both values, since it runs after this call has
    // returned.
    const auto shown = [](bool goOn, bool offered) {
        return [goOn, offered](TFormCX_CQWFKJL& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("客户超期未付款记录-王先生"));
            // One row although the customer has two unpaid deliveries: S-02 is not yet due and
            // stays off the list.
            EXPECT_EQ(form.ClientDataSet1().rowCount(), 1);
            EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnOfField(QStringLiteral("ID"))),
                      QStringLiteral("合计(记录:1)"));
            EXPECT_EQ(form.DBGridEh1->footerText(form.DBGridEh1->columnOfField(QStringLiteral("WJS"))),
                      QStringLiteral("0.01"));
            EXPECT_EQ(form.btOK->isVisible(), offered);
            (goOn ? form.btOK : form.btCancel)->click();
        };
    };
    // Cancelling with the right at hand still refuses the sale; the right merely offers the
    // choice.
    whenModal<TFormCX_CQWFKJL>(&owner, shown(false, true));
    EXPECT_FALSE(TFormCX_CQWFKJL::ConfirmOverdueCustomer(&owner, customer, QStringLiteral("王先生")));
    whenModal<TFormCX_CQWFKJL>(&owner, shown(true, true));
    EXPECT_TRUE(TFormCX_CQWFKJL::ConfirmOverdueCustomer(&owner, customer, QStringLiteral("王先生")));

    // Without the right only 停止销售 is there.
    rows.logInAs(CounterRows::kCashier, QStringLiteral("'HY_SG'"));
    whenModal<TFormCX_CQWFKJL>(&owner, shown(false, false));
    EXPECT_FALSE(TFormCX_CQWFKJL::ConfirmOverdueCustomer(&owner, customer, QStringLiteral("王先生")));
}

TEST_F(CounterDialogWindowTest, ScreenLockFromTheMenuOpensOnlyForTheOperatorsPassword)
{
    // The administrator, whose menu holds every command, with a password of the account set's own.
    db().exec(QStringLiteral("update GG_XTBL set AdminPassword=:mm"),
              {{"mm", foundation::hashPassword(QStringLiteral("a1"))}});
    // The services are installed before the main window is made, and both come before the registry
    // is searched for the command.
    korrin::installServices(foundation::prompter(), foundation::pickers(), module());
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    const foundation::WindowRegistration* registration =
        foundation::windowRegistry().find(QStringLiteral("XT_LockScreen"));
    // The pointer is dereferenced on the next line, so a missing registration has to end the test
    // here.
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->kind, foundation::WindowKind::Modal);

    // The checks on the lock sit inside the handler, so a command that opened nothing would
    // otherwise pass unnoticed. The flag turns that into a failure.
    bool shown = false;
    // Capturing by reference works because runCommand, called below in this same scope, runs the
    // handler before it returns.
    whenModal<TFormLockScreen>(main.get(), [this, &shown](TFormLockScreen& form) {
        shown = true;
        EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(form.Label1->text(), QStringLiteral("请输入当前操作员的[登录密码]以解除屏幕锁定!"));
        EXPECT_EQ(form.Edit_MM->echoMode(), QLineEdit::Password);
        // Esc and a close request leave it standing.
        sendKey(&form, Qt::Key_Escape);
        // close() is tried apart from Esc because a window can be asked to close without any key
        // being pressed.
        form.close();
        EXPECT_TRUE(form.isVisible());
        // Another employee's password does not open the administrator's lock.
        form.Edit_MM->setText(QStringLiteral("m1"));
        // m1 is the manager's own valid password in the signing tests, so this shows that the lock
        // compares with the operator logged in and not with just any employee.
        prompter.expectMessage(kNotice, kWrongPassword);
        sendKey(&form, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        // Makes sure the refusal was really shown before the right password is entered.
        prompter.verifyAllUsed();
        form.Edit_MM->setText(QStringLiteral("a1"));
        form.btOK->click();
        EXPECT_FALSE(form.isVisible());
    });
    // The lock is registered as modal, so this returns after the handler has unlocked it; the
    // handler has to be in place beforehand.
    main->runCommand(QStringLiteral("XT_LockScreen"));
    EXPECT_TRUE(shown);
}

// Drives the same two dialogs from the sales delivery window, with a member on file and the
// operator's defaults set to known values.
class DeliveryDialogTest : public CounterDialogWindowTest
{
protected:
    static inline const QString kMember = QStringLiteral("20001");

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CounterDialogWindowTest::SetUp());
        // Held by reference, so the assignments change the module's own context and not a copy.
        // With no default customer, a new delivery takes its customer from what the test enters.
        foundation::OperatorContext& c = module().context();
        c.defaultSettlement = QStringLiteral("1");
        c.defaultCustomer.clear();
        c.confirmBelowCost = false;
        insertRow(QStringLiteral("BM_WLDW"), {{"BM", kMember},
                                              {"MC", QStringLiteral("张小梅")},
                                              {"JP", QStringLiteral("ZXM")},
                                              {"DWLX", 2},
                                              {"SYJG", QStringLiteral("零售价")},
                                              {"SYZK", 100},
                                              {"YUSYE", 0},
                                              {"YINSYE", 0},
                                              {"WLYE", 0},
                                              {"HYJB", QStringLiteral("01")},
                                              {"QY_FLAG", QStringLiteral("T")}});
        // Repeated for each test, because TearDown of the base class empties the window registry.
        members_counter::registerMemberWindows();
    }

    static void enterCustomer(purchasing_sales::TFormXS_XSD& w, const QString& customer)
    {
        w.DBEdit_DW->setText(customer);
        // Setting the text does not move the focus, so the exit handler is called directly. Any
        // dialog it raises runs inside this call, which is why the tests set their handlers before
        // entering a customer.
        w.DBEdit_DWExit();
    }
};

TEST_F(DeliveryDialogTest, AMemberWithAnOverdueDeliveryIsTakenOnlyWhenTheSaleGoesOn)
{
    const QDate today = workingDate();
    rows.addDelivery(QStringLiteral("S-01"), kMember, today.addDays(-30), today.addDays(-1), 100, 40, true);
    purchasing_sales::TFormXS_XSD w;
    w.tbADDClick();
    testing_support::choose(w.DBLookupComboboxEh_CK, QStringLiteral("01"));
    enterCustomer(w, CounterRows::kCustomer);
    // The later check that a refusal keeps the old customer means something only if that customer
    // was taken first.
    ASSERT_EQ(w.model().masterText(QStringLiteral("DWBM")), CounterRows::kCustomer);

    // 停止销售: the delivery keeps its customer, and the box shows it again.
    int shown = 0;
    whenModal<TFormCX_CQWFKJL>(&w, [&shown](TFormCX_CQWFKJL& form) {
        ++shown;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("客户超期未付款记录-张小梅"));
        // 100 due less 40 paid leaves 60.
        EXPECT_EQ(form.ClientDataSet1().value(0, QStringLiteral("WJS")).toDouble(), 60);
        form.btCancel->click();
    });
    enterCustomer(w, kMember);
    EXPECT_EQ(shown, 1);
    // Both the model and the box are checked: the box held the member's code when the sale was
    // stopped and has to be set back, or the two would disagree.
    EXPECT_EQ(w.model().masterText(QStringLiteral("DWBM")), CounterRows::kCustomer);
    EXPECT_EQ(w.DBEdit_DW->text(), CounterRows::kCustomer);

    whenModal<TFormCX_CQWFKJL>(&w, [&shown](TFormCX_CQWFKJL& form) {
        ++shown;
        form.btOK->click();
    });
    enterCustomer(w, kMember);
    // The dialog comes up a second time for the same member, so an earlier refusal is not
    // remembered as an answer.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(w.model().masterText(QStringLiteral("DWBM")), kMember);
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("张小梅"));

    // The delivery was never saved, so closing asks first. The scripted Yes lets close() succeed.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::Yes);
    EXPECT_TRUE(w.close());
}

TEST_F(DeliveryDialogTest, HotKey430SavesTheDeliveryAndRecordsTheSigningManager)
{
    purchasing_sales::TFormXS_XSD w;
    w.tbADDClick();
    testing_support::choose(w.DBLookupComboboxEh_CK, QStringLiteral("01"));
    enterCustomer(w, CounterRows::kCustomer);
    testing_support::typeLines(w, {{QStringLiteral("P01"), QStringLiteral("2")}});
    ASSERT_EQ(w.model().lines().rowCount(), 1);
    // Taken before the dialog opens, as the amount the halved values are measured against.
    const double listed = w.model().lines().value(0, QStringLiteral("HJ")).toDouble();
    // With an amount of 0 the comparisons with listed / 2 below would hold even if no discount
    // were applied.
    ASSERT_GT(listed, 0);

    // The handler must wait before the key is pressed, because signing happens within the key
    // press. A discount of 50 charges half the listed amount.
    whenModal<TFormXS_QDYH>(&w, [](TFormXS_QDYH& form) {
        testing_support::typeCell(form.DBGridEh1, 0, QStringLiteral("ZK"), QStringLiteral("50"));
        testing_support::choose(form.DBLookupComboboxEh_QDR, CounterRows::kManager);
        form.Edit_MM->setText(QStringLiteral("m1"));
        form.BitBtn1->click();
    });
    // Ctrl+Q is the key for 430.
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_Q, Qt::ControlModifier));

    // The test never saves by itself; the hot key does, as signing works on a stored document. The
    // number is therefore read afterwards and used to find the rows.
    const QString id = w.Edit_ID->text();
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("王店长"));
    EXPECT_EQ(number(QStringLiteral("select HJ from XSD_MX where ID=:id"), {{"id", id}}), listed / 2);
    // The window shows the sale as signed, and the stored total is summed from the new prices.
    EXPECT_EQ(number(QStringLiteral("select ZHJ from XSD_ZB where ID=:id"), {{"id", id}}), listed / 2);
    // No change is pending and the lines carry the new amounts, so the window agrees with the
    // database and a later save would not bring the old prices back.
    EXPECT_FALSE(w.model().hasUnsavedChanges());
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("HJ")).toDouble(), listed / 2);
    EXPECT_DOUBLE_EQ(w.model().masterNumber(QStringLiteral("ZHJ")), listed / 2);
}

} // namespace
