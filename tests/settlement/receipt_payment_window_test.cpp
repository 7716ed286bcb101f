// The receipt and payment windows under the offscreen platform: opened from the menu and by number,
// a receipt entered through its boxes and buttons, the advance box and the write-down box's lock; the
// settlement history "结算历程(&H)" of a sales delivery and of an advance receipt, through the window
// registry.

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "settlement/receipt_payment.h"
#include "settlement/windows/receipt_payment_window.h"
#include "settlement/windows/settlement_history_window.h"
#include "settlement/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/settlement/settlement_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using settlement::TFormCX_JSLC;
using settlement::TFormJS_FKD;
using settlement::TFormJS_SKD;
using testing_support::openFromMenu;
using testing_support::SettlementRows;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kCustomer = SettlementRows::kCustomer;

class ReceiptWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        rows.addPartners();
        settlement::registerSettlementWindows();
    }
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    /// The rows of the history list as "kind amount", in the list's order.
    static QStringList historyRows(TFormCX_JSLC& form)
    {
        QStringList shown;
        const foundation::DataSet& list = form.ClientDataSet1();
        for (int row = 0; row < list.rowCount(); ++row)
            shown << list.value(row, QStringLiteral("LX")).toString() + QStringLiteral(" ") +
                         QString::number(list.value(row, QStringLiteral("JE")).toDouble(), 'f', 2);
        return shown;
    }

    /// Clicks "结算历程(&H)" of `w`, which must be enabled, and gives the rows the history showed.
    QStringList historyOf(documents::DocumentWindow& w)
    {
        EXPECT_TRUE(w.btJSLC->isEnabled());
        QStringList shown;
        testing_support::whenModal<TFormCX_JSLC>(&w, [&shown](TFormCX_JSLC& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("结算历程"));
            EXPECT_EQ(form.DBGridEh1->columnTitle(form.DBGridEh1->columnOfField(QStringLiteral("LX"))),
                      QStringLiteral("单据类型"));
            shown = historyRows(form);
            form.hide();
        });
        w.btJSLC->click();
        return shown;
    }

    SettlementRows rows{*this};
};

TEST_F(ReceiptWindowTest, ReceiptAndPaymentOpenFromTheMenuAndByNumber)
{
    foundation::TFormMain main;
    main.show();
    QMdiSubWindow* receipt = openFromMenu(main, QStringLiteral("JS_SKD"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_NE(qobject_cast<TFormJS_SKD*>(receipt->widget()), nullptr);
    EXPECT_EQ(testing_support::currentTabText(main), QStringLiteral("收款单"));
    QMdiSubWindow* payment = openFromMenu(main, QStringLiteral("JS_FKD"));
    ASSERT_NE(payment, nullptr);
    auto* paymentWindow = qobject_cast<TFormJS_FKD*>(payment->widget());
    ASSERT_NE(paymentWindow, nullptr);
    EXPECT_EQ(paymentWindow->CheckBox1->text(), QStringLiteral("本款是预付款(&Y)"));

    rows.approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S0001"), QDate(2026, 12, 1), kCustomer, 500);
    foundation::OpenDocumentForm(QStringLiteral("SKD_ZB"), QStringLiteral("S0001"));
    auto* shown = qobject_cast<TFormJS_SKD*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Edit_ID->text(), QStringLiteral("S0001"));
    EXPECT_TRUE(shown->CheckBox1->isChecked());
    EXPECT_EQ(shown->DBEdit_SS->text(), QStringLiteral("500.00"));
    EXPECT_FALSE(shown->CheckBox1->isEnabled());
}

// A receipt typed by the clerk: the partner's open items fill the grid, the amount received is spread
// by "自动分配", the total shows under the lines; approval locks the boxes.
TEST_F(ReceiptWindowTest, ReceiptEnteredThroughTheWindow)
{
    rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 80);
    rows.setBalances(kCustomer, 180, 0, 0, 0);
    TFormJS_SKD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("收款单"));
    w.tbADDClick();
    w.DBEdit_DW->setText(QStringLiteral("WXS"));
    w.DBEdit_DWExit();
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("王先生"));
    EXPECT_EQ(w.stYINSYE->text(), QStringLiteral("180.00"));
    EXPECT_TRUE(w.stYUSYE->text().isEmpty());
    ASSERT_EQ(w.model().lines().rowCount(), 2);
    EXPECT_TRUE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnOfField(QStringLiteral("XJS"))));
    // Every shown column under its caption, none under its field name.
    QStringList titles;
    for (const char* field : {"DJID", "DJRQ", "ZY", "YJS", "EJS", "WJS", "XJS", "JBRMC", "ZDR", "SHR", "BZ"})
        titles << w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QString::fromLatin1(field)));
    EXPECT_EQ(titles.join(u','),
              QStringLiteral("单据编号,开单日期,摘要,应结算金额,已结算金额,未结算金额,本次收款,经办人,"
                             "制单人,审核人,备注"));

    // The amount box takes its hot key F9.
    testing_support::takeKeyboard(w.DBEdit_DW);
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_F9, Qt::NoModifier));
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_SS);
    w.DBEdit_SS->setText(QStringLiteral("120"));
    w.tbAutoClick();
    EXPECT_EQ(w.stSKHJ->text(), QStringLiteral("120.00"));
    EXPECT_EQ(w.DBEdit_SS->text(), QStringLiteral("120.00"));
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("XJS")), 100);
    EXPECT_EQ(w.model().lineNumber(1, QStringLiteral("XJS")), 20);
    // The administrator holds the write-down right.
    EXPECT_FALSE(w.DBEdit_TJ->isReadOnly());

    approve(w);
    EXPECT_EQ(rows.balance(kCustomer, "YINSYE"), 60);
    EXPECT_EQ(rows.outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 60);
    for (QWidget* locked : std::initializer_list<QWidget*>{w.DBEdit_DW, w.DBEdit_SS, w.DBEdit_TJ, w.CheckBox1,
                                                           w.DBLookupComboboxEh_JSFS, w.tbAuto, w.tbRefresh, w.btOK})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(w.btNotOK->isEnabled());
    // A receipt of open items has no history of its own.
    EXPECT_FALSE(w.btJSLC->isEnabled());
}

// The advance box locks the write-down box and empties the grid; clearing it brings the items back
// and, for a clerk with the right, the write-down box too. Without the right it stays locked.
TEST_F(ReceiptWindowTest, AdvanceBoxAndWriteDownRightLockTheWriteDown)
{
    rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    TFormJS_SKD w;
    w.tbADDClick();
    w.DBEdit_DW->setText(kCustomer);
    w.DBEdit_DWExit();
    ASSERT_EQ(w.model().lines().rowCount(), 1);
    EXPECT_FALSE(w.DBEdit_TJ->isReadOnly());

    w.CheckBox1->click();
    EXPECT_TRUE(w.DBEdit_TJ->isReadOnly());
    EXPECT_EQ(w.model().lines().rowCount(), 0);
    EXPECT_EQ(w.DBEdit_ZY->text(), QStringLiteral("预收货款"));
    w.CheckBox1->click();
    EXPECT_FALSE(w.DBEdit_TJ->isReadOnly());
    EXPECT_EQ(w.model().lines().rowCount(), 1);

    module().context().loginName = QStringLiteral("liming");
    module().context().documentRights = QStringLiteral("'SKD1','SKD2'");
    module().context().otherRights = QStringLiteral("'SEE_ALL_DJ'");
    TFormJS_SKD clerk;
    clerk.tbADDClick();
    EXPECT_TRUE(clerk.DBEdit_TJ->isReadOnly());
    clerk.CheckBox1->click();
    clerk.CheckBox1->click();
    EXPECT_TRUE(clerk.DBEdit_TJ->isReadOnly());
}

// "结算历程(&H)" of a delivery with 100 received on it and a receipt of 50, and of an advance receipt
// refunded in part by a payment: each lists what settled it, with the total first.
TEST_F(ReceiptWindowTest, SettlementHistoryOpensFromTheDocumentWindows)
{
    rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 300, 100);
    {
        settlement::ReceiptModel receipt;
        receipt.FormCreate();
        receipt.newDocument();
        receipt.PartnerStep(kCustomer, false);
        receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("50"));
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        receipt.approve();
        // A receipt not approved does not count.
        receipt.newDocument();
        receipt.PartnerStep(kCustomer, false);
        receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("30"));
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        receipt.saveDocument();
    }
    purchasing_sales::TFormXS_XSD delivery;
    delivery.openNumber(QStringLiteral("X1"));
    ASSERT_TRUE(delivery.model().isApproved());
    EXPECT_EQ(historyOf(delivery), (QStringList{"合  计 150.00", "现结算 100.00", "收款单 50.00"}));

    rows.approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S0001"), QDate(2026, 12, 2), kCustomer, 500);
    {
        settlement::PaymentModel refund;
        refund.FormCreate();
        refund.newDocument();
        refund.PartnerStep(kCustomer, false);
        ASSERT_EQ(refund.lines().rowCount(), 1);
        refund.setLineText(0, QStringLiteral("XJS"), QStringLiteral("200"));
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        refund.approve();
    }
    TFormJS_SKD advance;
    advance.openNumber(QStringLiteral("S0001"));
    EXPECT_EQ(historyOf(advance), (QStringList{"合  计 200.00", "付款单 200.00"}));

    // Without the settlement windows registered, the button stays disabled.
    foundation::windowRegistry().clear();
    purchasing_sales::TFormXS_XSD alone;
    alone.openNumber(QStringLiteral("X1"));
    EXPECT_FALSE(alone.btJSLC->isEnabled());
}

} // namespace
