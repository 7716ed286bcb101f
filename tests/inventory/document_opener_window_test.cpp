// The document opener on the real document windows: a stored document shows as if its number had
// been typed, the menu right is checked first, and the kinds opened on a number need none.

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/opening_stock_window.h"
#include "inventory/windows/window_setup.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using foundation::OpenDocumentForm;
using foundation::TFormMain;

namespace {

// Opens stored documents by kind and number through OpenDocumentForm and looks at what appears in
// the main window. The fixture stores one purchase receipt and one opening stock document and
// registers the real windows. Each test creates and shows a main window first, then calls the
// opener, which is given just the two texts, and reads the active MDI child. Operator rights come
// from the shared session context and the employee table, so tests that need a limited operator
// set up both before opening anything.
const QString kSupplier = QStringLiteral("S01");

class DocumentOpenerTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base set-up would return from that function alone; the macro
        // ends this one too, so no insert runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        addSupplierAndProducts(kSupplier);
        // An unapproved receipt in warehouse 01. The warehouse matters to the last test, where an
        // operator limited to 02 asks for it.
        db().exec(QStringLiteral("insert into RKD_ZB (ID,RQ,DWBM,CKBM,SH) values ('R0001',:rq,:dw,'01','F')"),
                  {{"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}, {"dw", kSupplier}});
        db().exec(
            QStringLiteral("insert into RKD_MX (ID,XH,SPBM,SL,DJ,JE,SE,HJ) values ('R0001',1,'P01',10,5,50,0,50)"));
        db().exec(QStringLiteral("insert into QCKCD_ZB (ID,RQ,CKBM,SH) values ('Q0001',:rq,'01','F')"),
                  {{"rq", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}});
        // Fills the window registry with the receipt and opening stock windows that the tests
        // expect to see opened.
        purchasing_sales::registerDocumentWindows();
        inventory::registerInventoryWindows();
    }

    void TearDown() override
    {
        // The registry is shared, so its entries would outlast the test. One test registers a
        // function that refers to a local list, and that must not remain callable afterwards.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    // An employee whose menu rights hold only the sales delivery.
    void logInAsClerk()
    {
        // Menu rights are stored as one text of quoted codes; the quotes are part of the value.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,QX_CD) values ('E01','李明','liming',:qx)"),
                  {{"qx", QStringLiteral("'XS_XSD'")}});
        // A reference to the live context, so the assignments take effect for the next call
        // without a login.
        foundation::OperatorContext& c = module().context();
        c.loginName = QStringLiteral("liming");
        c.operatorCode = QStringLiteral("E01");
        c.operatorName = QStringLiteral("李明");
    }

    QWidget* activeWindow(TFormMain& main)
    {
        // Gives null when no child window is active. qobject_cast passes null on, so the callers'
        // ASSERT_NE covers both no window and a window of the wrong type.
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
};

TEST_F(DocumentOpenerTest, OpensAStoredReceiptByItsNumberInTheOpenWindowOfItsKind)
{
    TFormMain main;
    main.show();
    OpenDocumentForm(QStringLiteral("入库单"), QStringLiteral("R0001"));
    auto* receipt = qobject_cast<purchasing_sales::TFormCG_RKD*>(activeWindow(main));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->Edit_ID->text(), QStringLiteral("R0001"));
    EXPECT_EQ(receipt->DBEdit_DW->text(), kSupplier);
    EXPECT_EQ(receipt->model().lines().rowCount(), 1);

    // Another number goes to the same window.
    receipt->tbADDClick();
    // The same kind in another spelling: table name and title, where the first call gave a short
    // title. The window was put on a new document just before, so the number and supplier checked
    // below must come from this call.
    OpenDocumentForm(QStringLiteral("RKD_ZB,采购入库单"), QStringLiteral("R0001"));
    // Still one child window: the open receipt window is reused.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(receipt->Edit_ID->text(), QStringLiteral("R0001"));
    EXPECT_EQ(receipt->DBEdit_DW->text(), kSupplier);

    // The opening stock takes the number through its number list.
    OpenDocumentForm(QStringLiteral("期初库存单"), QStringLiteral("Q0001"));
    auto* opening = qobject_cast<inventory::TFormQC_KCD*>(activeWindow(main));
    ASSERT_NE(opening, nullptr);
    // This window shows its number in a combo box, unlike the receipt's line edit.
    EXPECT_EQ(opening->ComboBox1->currentText(), QStringLiteral("Q0001"));
    EXPECT_EQ(opening->model().masterText(QStringLiteral("CKBM")), QStringLiteral("01"));
}

TEST_F(DocumentOpenerTest, MenuRightIsCheckedExceptForKindsOpenedOnANumber)
{
    QList<std::pair<QObject*, QString>> requests;
    // Stands in for a window that takes a number directly: it records the owner and number it was
    // given, so the test can check the call without opening anything.
    foundation::windowRegistry().registerNumberedWindow(QStringLiteral("TFormXS_BHD"),
                                                        [&requests](QObject* owner, const QString& number) {
                                                            requests.append({owner, number});
                                                        });
    logInAsClerk();
    TFormMain main;
    main.show();

    // Expectations are queued before the call that raises the message. The text names the purchase
    // receipt, whose right the clerk lacks.
    prompter.expectMessage(
        QStringLiteral("提示："),
        QStringLiteral("对不起，您没有[采购入库单]操作权限！\n\n请在[系统维护->权限设置->菜单]中设置！"));
    OpenDocumentForm(QStringLiteral("RKD_ZB"), QStringLiteral("R0001"));
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());

    // No window yet for receipts of money, an empty number, an unknown kind: nothing at all.
    OpenDocumentForm(QStringLiteral("收款单"), QStringLiteral("K0001"));
    OpenDocumentForm(QStringLiteral("入库单"), QString());
    OpenDocumentForm(QStringLiteral("提货单"), QStringLiteral("R0001"));
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());

    // The clerk has no right to this kind either, yet the request goes through, once, with the
    // main window as owner.
    OpenDocumentForm(QStringLiteral("销售补货单"), QStringLiteral("B0001"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().first, &main);
    EXPECT_EQ(requests.first().second, QStringLiteral("B0001"));
}

TEST_F(DocumentOpenerTest, AnotherWarehousesDocumentOpensNoWindow)
{
    // This operator holds the menu right for receipts, so the refusal below can come only from the
    // warehouse scope: '02', while R0001 lies in '01'.
    db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,QX_CD) values ('E02','王芳','wangfang',:qx)"),
              {{"qx", QStringLiteral("'CG_RKD'")}});
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("wangfang");
    c.operatorCode = QStringLiteral("E02");
    c.operatorName = QStringLiteral("王芳");
    c.documentRights = QStringLiteral("'RKD1'");
    c.otherRights = QStringLiteral("'SEE_ALL_DJ'");
    c.warehouseScope = QStringLiteral("'02'");
    TFormMain main;
    main.show();

    prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("对不起，您没有该仓库单据的权限！"));
    OpenDocumentForm(QStringLiteral("入库单"), QStringLiteral("R0001"));
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    // Checked here so that the refusal is known to have been shown before the scope widens.
    prompter.verifyAllUsed();

    // c refers to the session's own context, so the wider scope counts for the next opening at
    // once.
    c.warehouseScope = QStringLiteral("'01','02'");
    OpenDocumentForm(QStringLiteral("入库单"), QStringLiteral("R0001"));
    auto* receipt = qobject_cast<purchasing_sales::TFormCG_RKD*>(activeWindow(main));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->Edit_ID->text(), QStringLiteral("R0001"));
}

} // namespace
