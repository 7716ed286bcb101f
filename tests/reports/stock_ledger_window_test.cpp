// The stock ledger window, headless: the menu item "KC_TZ" the report windows register, the
// presetting the stock list and the stock analysis use, the money columns an operator without the
// cost right does not see, the double click that opens a row's document, and the right both
// writers ask for.

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/purchase_receipt_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "reports/windows/stock_ledger_window.h"
#include "reports/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/row_texts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <gtest/gtest.h>

using reports::TFormCX_TZ;

namespace {

// The fixture gives each test a small shop and the window registry it needs, and the two tests
// then take the ledger down different roads. One goes through the main window: menu item first,
// then showStockLedger on the same window, then double clicks on its rows. The other builds the
// window by itself, because rights are read from the operator context and not from the menu. Both
// rely on the rows seeded in SetUp, where P01 has an opening stock line and one receipt and P011
// has neither.
class StockLedgerWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so without this wrapper the
        // seeding would go on after a failed base set-up.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 5, 8);
        // This code begins with P01, so a ledger that picked its product by prefix alone could
        // land on the wrong one.
        addProduct(QStringLiteral("P011"), QStringLiteral("矿泉水大瓶"), 9, 15);
        insertRow(QStringLiteral("QCKCD_ZB"),
                  {{"ID", "Q001"}, {"RQ", "2026-01-01 00:00:00"}, {"SH", "T"}, {"CKBM", "01"}, {"CKMC", "总仓"}});
        // Head and line belong together by ID. The amount agrees with quantity times price: 10 x 5
        // = 50 here, 20 x 6 = 120 on the receipt.
        insertRow(QStringLiteral("QCKCD_MX"),
                  {{"ID", "Q001"}, {"XH", 1}, {"SPBM", "P01"}, {"SL", 10}, {"DJ", 5}, {"JE", 50}});
        insertRow(QStringLiteral("RKD_ZB"), {{"ID", "R001"},
                                             {"RQ", "2026-03-05 00:00:00"},
                                             {"SH", "T"},
                                             {"CKBM", "01"},
                                             {"DWMC", "华丰食品"},
                                             {"JBRMC", "张三"}});
        insertRow(QStringLiteral("RKD_MX"),
                  {{"ID", "R001"}, {"XH", 1}, {"SPBM", "P01"}, {"SL", 20}, {"DJ", 6}, {"JE", 120}});
        reports::registerReportWindows();
        // Needed beside the report windows because the double click on a receipt row has to open a
        // purchasing window.
        purchasing_sales::registerDocumentWindows();
    }
    void TearDown() override
    {
        // The registry is reached through a free function and outlives the fixture, so entries
        // left here would carry over into the next test.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }
};

TEST_F(StockLedgerWindowTest, OpensFromItsMenuItemAndPresetsForTheWindowsThatOpenItOnARow)
{
    foundation::TFormMain main;
    main.show();
    ASSERT_TRUE(main.menuItem(QStringLiteral("KC_TZ"))->isEnabled());
    QMdiSubWindow* sub = testing_support::openFromMenu(main, QStringLiteral("KC_TZ"));
    // Null covers both a menu item that opened nothing and one that opened another type of window;
    // the assertion below stops on either.
    auto* fromMenu = sub ? qobject_cast<TFormCX_TZ*>(sub->widget()) : nullptr;
    ASSERT_NE(fromMenu, nullptr);
    EXPECT_EQ(testing_support::currentTabText(main), QStringLiteral("商品进销存台帐"));
    EXPECT_EQ(fromMenu->DateTimePicker1->date(), QDate(2026, 12, 1));
    EXPECT_EQ(fromMenu->DBLookupComboBox_CK->currentData().toString(), QStringLiteral("%"));
    EXPECT_EQ(fromMenu->model().products().rowCount(), 2);

    TFormCX_TZ* ledger =
        reports::showStockLedger(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 17), QStringLiteral("P01"));
    // The ledger already open is reused and its filters overwritten, so the window count stays at
    // one.
    EXPECT_EQ(ledger, fromMenu);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(ledger->ComboBox_FilterItems->currentText(), QStringLiteral("编码"));
    EXPECT_EQ(ledger->Edit_FilterContent->text(), QStringLiteral("P01"));
    EXPECT_EQ(ledger->DBLookupComboBox_CK->currentData().toString(), QStringLiteral("01"));
    EXPECT_EQ(ledger->DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(ledger->model().builtProduct(), QStringLiteral("P01"));
    // This order fixes the row numbers used below: 0 is the opening stock, 1 the receipt, 2 the
    // totals.
    EXPECT_EQ(testing_support::columnTexts(ledger->model().rows(), QStringLiteral("LX")),
              (QStringList{QStringLiteral("期初库存单"), QStringLiteral("采购入库单"), QStringLiteral("合  计")}));
    EXPECT_EQ(ledger->ProgressBar1->value(), reports::StockLedgerModel::progressSteps);

    // A double click on a document row opens it; on the totals row, nothing.
    ledger->DBGridEh2->setCurrentRow(2);
    ledger->DBGridEh2DblClick();
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    ledger->DBGridEh2->setCurrentRow(1);
    ledger->DBGridEh2DblClick();
    auto* receipt = qobject_cast<purchasing_sales::TFormCG_RKD*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->Edit_ID->text(), QStringLiteral("R001"));
}

TEST_F(StockLedgerWindowTest, MoneyColumnsAndWritersNeedTheirRights)
{
    // A reference to the shared context, not a copy, so the rights are changed before the window
    // is built.
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("clerk");
    c.operatorCode = QStringLiteral("E01");
    c.costHidden = true;
    c.otherRights.clear();
    TFormCX_TZ w;
    w.preset(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 17), QStringLiteral("P01"));
    QStringList hidden;
    // Names are gathered in column order, so the comparison below also fails when hidden columns
    // change places.
    for (int column = 0; column < w.DBGridEh2->model()->columnCount(); ++column)
        if (!w.DBGridEh2->isColumnVisible(column))
            hidden << w.DBGridEh2->fieldName(column);
    EXPECT_EQ(hidden, (QStringList{QStringLiteral("SORT"), QStringLiteral("RKDJ"), QStringLiteral("RKJE"),
                                   QStringLiteral("CKDJ"), QStringLiteral("CKJE"), QStringLiteral("CBJJ"),
                                   QStringLiteral("JCJE")}));

    const QString refusal = QStringLiteral("对不起，您没有[库存调整权]！\n\n请在[系统维护->权限设置->其它]中设置！");
    // The expected message is queued before the click that raises it, once for each writer.
    prompter.expectMessage(QStringLiteral("提示："), refusal);
    w.tbUpdateKCClick();
    prompter.expectMessage(QStringLiteral("提示："), refusal);
    w.DBGridEh2->setCurrentRow(0);
    w.tbUpdateCBClick();
    // Neither refused click may leave an adjustment document behind.
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB")), 0);
}

} // namespace
