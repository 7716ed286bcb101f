// The write-off window under the offscreen platform: opened from the menu and by number, and a
// write-off entered through its boxes and buttons, each grid showing its side's items with its total
// under them.

#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "settlement/windows/window_setup.h"
#include "settlement/windows/write_off_window.h"
#include "settlement/write_off.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/settlement/settlement_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using settlement::TFormJS_HXD;
using testing_support::openFromMenu;
using testing_support::SettlementRows;

namespace {

// Both tests work on this one partner, so the partner row, the seeded sources and the balances
// must all carry the same code.
const QString kCustomer = SettlementRows::kCustomer;

class WriteOffWindowTest : public testing_support::WindowTest
{
protected:
    // The base SetUp has to succeed first, because the seeding below writes through the fixture.
    // The partners come next, then one advance and two sales documents, all approved and all for
    // the same partner.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        rows.addPartners();
        rows.approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S1"), QDate(2026, 12, 1), kCustomer, 300);
        rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 2), kCustomer, 200);
        rows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 3), kCustomer, 150);
        // The balances must agree with the sources above: 350 is X1 plus X2 (200 + 150) and 300 is
        // the advance S1. Using up the advance therefore leaves 50 receivable, the figure the
        // first test ends on.
        rows.setBalances(kCustomer, 350, 300, 0, 0);
        settlement::registerSettlementWindows();
    }
    void TearDown() override
    {
        // The registry is global to the program, so what SetUp registered is dropped here and does
        // not carry over into the next test.
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    /// The numbers of the sources a grid shows.
    static QStringList shown(const TFormJS_HXD& w, int side)
    {
        // Both sides index into the same table of lines: shownRows picks the row numbers belonging
        // to a side, and DJID is read from the model at those rows. The order is the grid's, so
        // comparisons with a list check order as well.
        QStringList numbers;
        for (int row : w.shownRows(side))
            numbers << w.model().lines().value(row, QStringLiteral("DJID")).toString();
        return numbers;
    }
    static QString footer(foundation::DataGrid* grid)
    {
        // The column is looked up by field, so the check does not depend on where XJS stands in
        // the grid.
        return grid->footerText(grid->columnOfField(QStringLiteral("XJS")));
    }

    SettlementRows rows{*this};
};

// A write-off typed by the clerk: the kind box, the partner, each grid with its side's items; the
// automatic assignment fills both sides and their footers; approval posts and locks the window.
TEST_F(WriteOffWindowTest, WriteOffEnteredThroughTheWindow)
{
    TFormJS_HXD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("核销单"));
    EXPECT_FALSE(w.tbDC->isVisibleTo(&w));
    ASSERT_EQ(w.ComboBox1->count(), 5);
    EXPECT_EQ(w.ComboBox1->itemText(3), QStringLiteral("应收冲应收"));
    // The kind is chosen before the new document is started, to show that adding keeps the choice.
    // This kind puts the sales documents on side 1 and leaves side 2 empty.
    w.ComboBox1->setCurrentIndex(2);
    w.tbADDClick();
    EXPECT_EQ(w.ComboBox1->currentIndex(), 2);
    w.DBEdit_DW->setText(QStringLiteral("WXS"));
    // Setting the text does not move the focus, so the exit handler is called by hand; it turns
    // the typed WXS into the partner and loads the balance and the sources.
    w.DBEdit_DWExit();
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("王先生"));
    EXPECT_EQ(w.stYUSYE->text(), QStringLiteral("300.00"));
    EXPECT_EQ(shown(w, 1), (QStringList{"X1", "X2"}));
    EXPECT_TRUE(shown(w, 2).isEmpty());

    // Changing the kind with the partner already entered must refill both grids: the advance moves
    // in on side 1 and the sales documents go to side 2.
    w.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(shown(w, 1), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(shown(w, 2), (QStringList{"X1", "X2"}));
    EXPECT_EQ(w.DBGridEh2->columnTitle(w.DBGridEh2->columnOfField(QStringLiteral("XJS"))),
              QStringLiteral("本次核销金额"));

    // The sides hold 300 and 350, so the smaller one limits the assignment: S1 gives its whole
    // 300, X1 takes 200 and X2 the remaining 100. Both footers must therefore show 300.00.
    w.tbAuto1->click();
    EXPECT_EQ(footer(w.DBGridEh1), QStringLiteral("300.00"));
    EXPECT_EQ(footer(w.DBGridEh2), QStringLiteral("300.00"));

    approve(w);
    // Approval posts the 300 to both balances: the advance falls from 300 to 0 and the receivable
    // from 350 to 50. That 50 is the part of X2 left uncovered, 150 - 100.
    EXPECT_EQ(rows.balance(kCustomer, "YUSYE"), 0);
    EXPECT_EQ(rows.balance(kCustomer, "YINSYE"), 50);
    EXPECT_EQ(rows.outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 50);
    // The element type is spelled out because the widgets are of different classes, from which the
    // list type could not be deduced.
    for (QWidget* locked : std::initializer_list<QWidget*>{w.ComboBox1, w.DBEdit_DW, w.tbAuto1, w.tbAuto2, w.tbRefresh1,
                                                           w.tbRefresh2, w.btOK})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_TRUE(w.btNotOK->isEnabled());
}

TEST_F(WriteOffWindowTest, OpensFromTheMenuAndByNumber)
{
    QString number;
    {
        // The write-off is made through the model alone, in a scope of its own, so that it is gone
        // before a window opens the stored document.
        settlement::WriteOffModel writeOff;
        writeOff.FormCreate();
        writeOff.newDocument();
        writeOff.PartnerStep(kCustomer, false);
        writeOff.tbAuto1Click();
        // The expected message is announced before approve runs, since the message comes up during
        // that call.
        prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("审核通过成功！"));
        writeOff.approve();
        number = writeOff.currentNumber();
    }
    foundation::TFormMain main;
    main.show();
    QMdiSubWindow* sub = openFromMenu(main, QStringLiteral("JS_HXD"));
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(qobject_cast<TFormJS_HXD*>(sub->widget()), nullptr);
    EXPECT_EQ(testing_support::currentTabText(main), QStringLiteral("核销单"));

    foundation::OpenDocumentForm(QStringLiteral("HXD_ZB"), number);
    // The opened document is taken from the active subwindow, so this also checks that opening by
    // number brings its window to the front.
    auto* opened = qobject_cast<TFormJS_HXD*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Edit_ID->text(), number);
    EXPECT_TRUE(opened->model().isApproved());
    // The assignment was never typed into this window, so the rows and the 300.00 below show that
    // it was stored and read back.
    EXPECT_EQ(shown(*opened, 2), (QStringList{"X1", "X2"}));
    EXPECT_EQ(footer(opened->DBGridEh2), QStringLiteral("300.00"));
}

} // namespace
