// The counter sale window under the offscreen platform: opened through the registry's "FZ_XS", a sale
// scanned into the barcode box, paid by bank card with change and posted with 落单, with the customer
// display's bytes read from a pseudo-terminal; the previous-sale boxes; a held bill taken up through
// the held-bill picker; the manager's signed discount on Ctrl+Q (430) and the whole-bill discount
// (409); a member with an overdue delivery stopped by the overdue dialog; Esc on unsaved lines; the
// rights that lock boxes.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "members_counter/windows/counter_dialogs/held_bill_window.h"
#include "members_counter/windows/counter_dialogs/overdue_window.h"
#include "members_counter/windows/counter_dialogs/signed_discount_window.h"
#include "members_counter/windows/counter_sale_window.h"
#include "members_counter/windows/window_setup.h"
#include "tests/members_counter/counter_dialogs_fixture.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/pseudo_terminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

using members_counter::TFormCX_CQWFKJL;
using members_counter::TFormXS_QDYH;
using members_counter::TFormXS_TD;
using members_counter::TFormXS_XSD_POS;
using testing_support::CounterRows;
using testing_support::whenModal;

namespace {

const QString kNotice = QStringLiteral("提示：");
// The ordinary customer of a new sale, and the one that must come back when a member is refused.
const QString kWalkIn = QStringLiteral("30002");

// Fixture for the real window. It is created through the registry as the program does it, while
// the tests call the event handlers directly after setting the boxes, so nothing depends on
// keyboard focus. Results are read from the widgets, the model behind them and the database.
class CounterSaleWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function; the macro makes this one
        // stop too, before it touches a database that is not there.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        members_counter::registerMemberWindows();
        rows.addCounterRows();
        // 5 pieces worth 300, a cost of 60 each.
        setStock(QStringLiteral("01"), QStringLiteral("P02"), 5, 300);
        // Spoken amounts play on threads of their own; the tests do without them.
        foundation::defaultIni().writeBool(QStringLiteral("XSD_POS"), QStringLiteral("Sound"), false);
        foundation::OperatorContext& c = module().context();
        c.defaultCustomer = kWalkIn;
        c.defaultWarehouse = QStringLiteral("01");
        c.defaultSettlement = QStringLiteral("1");
        c.salesPriceColumn = QStringLiteral("DJ");
        c.storeDiscount = 100;
        c.companyName = QStringLiteral("惠民超市有限公司");
    }
    void TearDown() override
    {
        // The window goes first, while the registry and the database it uses still exist.
        m_window.reset();
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    /// The window as the main window's command opens it, shown.
    TFormXS_XSD_POS& open()
    {
        const foundation::WindowRegistration* registration = foundation::windowRegistry().find(QStringLiteral("FZ_XS"));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void and
        // this one returns the window.
        EXPECT_NE(registration, nullptr);
        EXPECT_EQ(registration->kind, foundation::WindowKind::Modal);
        // Created without a parent, so m_window is its only owner. The cast gives null if the
        // registered factory builds another kind of window.
        m_window.reset(qobject_cast<TFormXS_XSD_POS*>(registration->factory(nullptr)));
        EXPECT_NE(m_window, nullptr);
        // Shown and not run modally, so control comes back to the test.
        m_window->show();
        return *m_window;
    }
    void scan(const QString& text)
    {
        // Setting the text does not submit it; the handler called next does, and it empties the
        // box after a successful scan.
        m_window->Edit_TXM->setText(text);
        m_window->Edit_TXMKeyPress();
    }
    void receive(const QString& amount)
    {
        // The same order as a cashier's visit to the box: enter, change, leave. The change is
        // worked out when the box is left.
        m_window->DBEdit_SKEnter();
        m_window->DBEdit_SK->setText(amount);
        m_window->DBEdit_SKChange();
        m_window->DBEdit_SKExit();
    }

    /// What a VT-LED8CV display is sent for an amount in mode 2, 3 or 4.
    static QByteArray shown(int mode, const char* amount)
    {
        // The amount goes between a fixed start and end, and the mode follows as a digit. Mode 2
        // is used for the total, 3 for the amount received and 4 for the change.
        return QByteArray("\x1b\x51\x41") + amount + "\x0d\x1b\x73" + QByteArray::number(mode);
    }

    CounterRows rows{*this};
    std::unique_ptr<TFormXS_XSD_POS> m_window;
};

// One sale from start to end: 3 x 10 + 100 = 130 due, 150 by bank card, 20 back in cash.
TEST_F(CounterSaleWindowTest, ScannedSalePaidByCardIsPostedAndTheNextSaleStarts)
{
    testing_support::PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    // The port name is mapped to the pseudo-terminal, and the display is chosen in the context,
    // before open(), because the window opens the display when it is created.
    foundation::defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("COM3"), pty.slavePath());
    module().context().displayModel = QStringLiteral("VT-LED8CV");
    module().context().displayPort = QStringLiteral("COM3");
    TFormXS_XSD_POS& w = open();
    ASSERT_TRUE(w.display().isOpen());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("Ver15.0306 － 惠民超市有限公司专用")));
    const QString first = w.Edit_ID->text();
    ASSERT_EQ(first.size(), 16);
    EXPECT_EQ(w.DBEdit_DW->text(), kWalkIn);
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("王先生"));
    // The columns are headed by their captions, not their field names.
    EXPECT_EQ(w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QStringLiteral("SPBM"))), QStringLiteral("商品编码"));
    EXPECT_EQ(w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QStringLiteral("HWBH"))), QStringLiteral("货位编号"));

    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+3"));
    EXPECT_EQ(w.lbSPMC->text(), QStringLiteral("矿泉水  ￥10.00"));
    scan(QStringLiteral("P02"));
    EXPECT_TRUE(w.Edit_TXM->text().isEmpty());
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("130.00"));
    testing_support::choose(w.DBLookupComboboxEh_JSFS, QStringLiteral("2"));
    receive(QStringLiteral("150"));
    EXPECT_EQ(w.DBEdit_ZL->text(), QStringLiteral("20.00"));

    w.btLD->click();
    EXPECT_EQ(text(QStringLiteral("select SH from XSD_ZB where ID=:id"), {{"id", first}}), QStringLiteral("T"));
    // The second settlement line is the change, booked as a negative amount.
    EXPECT_EQ(number(QStringLiteral("select JSJE from XSD_JS where ID=:id and XH=2"), {{"id", first}}), -20);
    EXPECT_EQ(stockOf(QStringLiteral("01"), "KCSL", QStringLiteral("P01")), 17);
    // These boxes keep the sale just posted in view while the rest of the window already belongs
    // to the next one.
    EXPECT_EQ(w.Edit_QDYS->text(), QStringLiteral("130.00"));
    EXPECT_EQ(w.Edit_QDSK->text(), QStringLiteral("150.00"));
    EXPECT_EQ(w.Edit_QDZL->text(), QStringLiteral("20.00"));
    // The display followed the total, the amount typed and the change, and was cleared.
    const QByteArray bytes = shown(2, "10.00") + shown(2, "30.00") + shown(2, "130.00") + shown(3, "150.00") +
                             shown(4, "20.00") + QByteArray("\x0c");
    // Compared as hex text, so that a difference in control bytes can be read in the failure
    // message.
    EXPECT_EQ(pty.read(bytes.size()).toHex(' '), bytes.toHex(' '));
    EXPECT_NE(w.Edit_ID->text(), first);
    EXPECT_TRUE(w.DBEdit_YS->text().isEmpty());
    EXPECT_TRUE(w.btLD->isEnabled());
}

TEST_F(CounterSaleWindowTest, HeldBillComesBackThroughThePicker)
{
    TFormXS_XSD_POS& w = open();
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+2"));
    const QString held = w.Edit_ID->text();
    w.btGD->click();
    ASSERT_NE(w.Edit_ID->text(), held);
    EXPECT_EQ(text(QStringLiteral("select SH from XSD_ZB where ID=:id"), {{"id", held}}), QStringLiteral("F"));

    // The handler is set up before the key is run, because the picker is modal and runHotKey does
    // not return until it is closed.
    whenModal<TFormXS_TD>(&w, [&](TFormXS_TD& form) {
        form.ComboBox_FilterItems->setCurrentIndex(form.ComboBox_FilterItems->findText(QStringLiteral("单号")));
        form.Edit_FilterContent->setText(held);
        form.tbChoice->click();
    });
    // 603 opens the held-bill picker. The chosen bill replaces the empty sale, with its line and
    // its due of 2 x 10 = 20.
    w.runHotKey(603);
    EXPECT_EQ(w.Edit_ID->text(), held);
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("20.00"));
    EXPECT_EQ(w.sale().lines().rowCount(), 1);
}

// The two discounts follow each other on the same sale, to show which price the second one starts
// from.
TEST_F(CounterSaleWindowTest, ManagerDiscountAndWholeBillDiscountKeys)
{
    TFormXS_XSD_POS& w = open();
    scan(QStringLiteral("P02"));
    const QString sale = w.Edit_ID->text();
    whenModal<TFormXS_QDYH>(&w, [](TFormXS_QDYH& form) {
        // The dialog needs all three: the discount on the line, a signer from the list and that
        // signer's password.
        testing_support::typeCell(form.DBGridEh1, 0, QStringLiteral("ZK"), QStringLiteral("90"));
        testing_support::choose(form.DBLookupComboboxEh_QDR, CounterRows::kManager);
        form.Edit_MM->setText(QStringLiteral("m1"));
        form.BitBtn1->click();
    });
    // Ctrl+Q is 430 on the counter.
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    // The event is handed straight to the window's key handler, and true means that the key was
    // taken.
    EXPECT_TRUE(w.FormKeyDown(&ctrlQ));
    EXPECT_EQ(w.Edit_ID->text(), sale);
    // 100 at 90 percent. The sale keeps its number and is shown again with the signer.
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("90.00"));
    EXPECT_EQ(text(QStringLiteral("select QDR from XSD_ZB where ID=:id"), {{"id", sale}}), QStringLiteral("王店长"));
    EXPECT_EQ(w.sale().masterText(QStringLiteral("QDR")), QStringLiteral("王店长"));

    // A whole-bill discount that is not a number is 100.
    prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), QStringLiteral("abc"));
    w.runHotKey(409);
    EXPECT_EQ(w.sale().masterNumber(QStringLiteral("ZDZK")), 100);
    // 50 on the list price the manager left.
    prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), QStringLiteral("50"));
    w.runHotKey(409);
    // 50 percent of the list price 100. Counted from the signed price of 90 it would be 45.
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("50.00"));
}

TEST_F(CounterSaleWindowTest, MemberWithAnOverdueDeliveryIsStoppedByTheDialog)
{
    // All balances are zero, so only the delivery added below can give a reason to stop this
    // member.
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,SYJG,SYZK,YUSYE,YINSYE,WLYE,LJXF,LJJF,SYJF,"
                             "CARD_YE,HYJB,QY_FLAG) values ('20001','张小梅','ZXM',2,'13800000001','零售价',100,0,0,0,"
                             "0,0,0,0,'01','T')"));
    // The second date is yesterday, which makes the delivery overdue by one day on the working
    // date.
    rows.addDelivery(QStringLiteral("S-01"), QStringLiteral("20001"), workingDate().addDays(-30),
                     workingDate().addDays(-1), 100, 40, true);
    TFormXS_XSD_POS& w = open();
    whenModal<TFormCX_CQWFKJL>(&w, [](TFormCX_CQWFKJL& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("客户超期未付款记录-张小梅"));
        form.btCancel->click();
    });
    w.DBEdit_DW->setText(QStringLiteral("20001"));
    // Called by hand after the text is set, because setText alone does not look up a customer.
    w.SQL_ZBDWBMSetText();
    EXPECT_EQ(w.sale().masterText(QStringLiteral("DWBM")), kWalkIn);
    // Cancelling also puts the box back, so the refused member's code does not stay on show beside
    // the old customer.
    EXPECT_EQ(w.DBEdit_DW->text(), kWalkIn);

    // The earlier refusal is not remembered: the dialog opens again, and this time OK lets the
    // member in.
    whenModal<TFormCX_CQWFKJL>(&w, [](TFormCX_CQWFKJL& form) { form.btOK->click(); });
    w.DBEdit_DW->setText(QStringLiteral("20001"));
    w.SQL_ZBDWBMSetText();
    EXPECT_EQ(w.sale().masterText(QStringLiteral("DWBM")), QStringLiteral("20001"));
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("张小梅"));
}

TEST_F(CounterSaleWindowTest, EscOnUnsavedLinesAsksFirst)
{
    TFormXS_XSD_POS& w = open();
    scan(QStringLiteral("P01"));
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::No);
    // reject() is what Esc runs in a Qt dialog. Answering no must leave the window open with its
    // line, and so the second call has something to ask about.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                            foundation::Answer::Yes);
    w.reject();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(number(QStringLiteral("select count(*) from XSD_ZB")), 0) << "an unsaved sale is dropped";
}

// The cashier holds the document rights but only one of the optional ones. All of this is set
// before open(), since the window locks its boxes from the rights in the context.
TEST_F(CounterSaleWindowTest, RightsLockTheCustomerAdjustmentAndPrices)
{
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("liming");
    c.documentRights = QStringLiteral("'XSD1','XSD2','XSD5','XSD6'");
    c.otherRights = QStringLiteral("'POS_ChangeYYY'");
    TFormXS_XSD_POS& w = open();
    EXPECT_TRUE(w.DBEdit_DW->isReadOnly());
    EXPECT_TRUE(w.DBEdit_TJ->isReadOnly());
    // Asked relative to the window, so the answer concerns the box itself and not whether its
    // parents are on screen.
    EXPECT_FALSE(w.CheckBox_Price->isVisibleTo(&w));
    EXPECT_FALSE(w.DBComboBox_LX->isEnabled()) << "retail only without CanUsePFJ";
    EXPECT_TRUE(w.DBLookupComboboxEh_JBR->isEnabled());
    const int price = w.DBGridEh1->columnOfField(QStringLiteral("DJ"));
    // The column has to exist; otherwise the null editor below would prove nothing about rights.
    ASSERT_GE(price, 0);
    scan(QStringLiteral("P01"));
    // No editor opens on the price, while the quantity in the same row can still be edited, so it
    // is the column that is locked and not the whole grid.
    EXPECT_EQ(testing_support::openCell(w.DBGridEh1, 0, QStringLiteral("DJ")), nullptr);
    EXPECT_NE(testing_support::openCell(w.DBGridEh1, 0, QStringLiteral("SL")), nullptr);
}

} // namespace
