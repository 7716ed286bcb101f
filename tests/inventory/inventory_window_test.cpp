// The inventory document windows, headless on SQLite: each window is filled as a clerk fills it,
// saved and approved, and the stock rows show what it posted; the panels leave out what the kind
// lacks and show the kind's own controls. The receiving confirmation posts the in side of a transfer.

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/cost_adjustment_window.h"
#include "inventory/windows/loss_report_window.h"
#include "inventory/windows/other_stock_document_window.h"
#include "inventory/windows/transfer_window.h"
#include "inventory/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using documents::DocumentWindow;
using foundation::Answer;
using testing_support::choose;
using testing_support::ExitCase;
using testing_support::exitCaseName;
using testing_support::ExitState;
using testing_support::openCell;
using testing_support::openFromMenu;
using testing_support::sendKey;
using testing_support::typeCell;
using testing_support::typeLines;

namespace {

const QString kNotice = QStringLiteral("提示：");
// SetUp adds the store but not this code, so the main warehouse has to exist once the base
// fixture's SetUp has run. New documents start on it, which the tests rely on when they leave the
// warehouse unchosen.
const QString kMain = QStringLiteral("01");
const QString kStore = QStringLiteral("02");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");

class InventoryWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function returns from that function alone. The macro
        // makes this SetUp stop too, so no products or warehouse are added on top of a half-built
        // base.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        // The third argument is the purchase price that new lines take: 3 of the water come to 12,
        // and 4 of the noodles at 2.5 come to 10.
        addProduct(kWater, QStringLiteral("矿泉水"), 4, 8);
        addProduct(kNoodles, QStringLiteral("方便面"), 2.5, 4);
        addWarehouse(kStore, QStringLiteral("门店"));
    }

    // Asks whether the control would be visible if its window were. The tests do not show their
    // document windows, and isVisible() is false for a child of a hidden window, so it could not
    // tell a left-out control from a present one.
    static bool shown(DocumentWindow& w, QWidget* control) { return control->isVisibleTo(&w); }

    static QString lineText(DocumentWindow& w, int row, const char* field)
    {
        return w.model().lines().value(row, QLatin1String(field)).toString();
    }

    // The order is warehouse, column, product. Both codes are QStrings, so swapping them still
    // compiles and asks for a stock row under the wrong keys.
    double stock(const QString& warehouse, const char* column, const QString& product)
    {
        return stockOf(warehouse, column, product);
    }

    /// A transfer typed into its window: from the main warehouse to the store, at `basis`.
    void enterTransfer(inventory::TFormKC_DBD& w, const QString& basis, const QList<std::pair<QString, QString>>& lines)
    {
        // Adding comes first because it starts the document and sets its defaults, among them the
        // main warehouse as the source. That is why only the receiving warehouse is chosen here.
        w.tbADDClick();
        choose(w.DBLookupComboboxEh_DRCK, kStore);
        // Setting the text from code does not send the signal a user's choice would, so the click
        // handler is called by hand afterwards. The basis is in place before the lines are typed.
        w.DBComboBox_JG->setCurrentText(basis);
        w.DBComboBox_JGClick();
        typeLines(w, lines);
    }
};

TEST_F(InventoryWindowTest, LossReportTakesGoodsOutWithTheirReason)
{
    // Gives the reason cell a row to match: typing just 破 further down must fill in the whole name
    // 破损.
    db().exec(QStringLiteral("insert into BM_BSYY (BM,MC,JP,QY_FLAG) values ('01','破损','PS','T')"));
    // Ten pieces worth 40 give a unit cost of 4. The loss of 3 is therefore worth 12, and approval
    // must leave 7 pieces worth 28.
    setStock(kMain, kWater, 10, 40);
    inventory::TFormKC_BSD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报损单"));
    // No partner and no settlement: their boxes are left out, the voucher button stays.
    for (QWidget* absent :
         std::initializer_list<QWidget*>{w.DBEdit_DW, w.btTS, w.DBComboBox_QX, w.stYINFYE, w.DBEdit_HJ, w.DBEdit_TJ,
                                         w.DBLookupComboboxEh_JSFS, w.btJSLC})
        EXPECT_FALSE(shown(w, absent)) << absent->objectName().toStdString();
    for (QWidget* present : std::initializer_list<QWidget*>{w.DBLookupComboboxEh_CK, w.DBLookupComboboxEh_JBR,
                                                            w.Edit_TXM, w.btOK, w.btDYPZ})
        EXPECT_TRUE(shown(w, present)) << present->objectName().toStdString();

    w.tbADDClick();
    // Item data carries the code while the box shows a name, so the default is checked by code.
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentData().toString(), kMain);
    EXPECT_EQ(w.DBLookupComboboxEh_JBR->currentData().toString(), QStringLiteral("0000"));
    typeCell(w, 0, "SPBM", kWater);
    typeCell(w, 0, "SL", QStringLiteral("3"));
    typeCell(w, 0, "BSYY", QStringLiteral("破"));
    EXPECT_EQ(lineText(w, 0, "BSYY"), QStringLiteral("破损"));
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 12);
    EXPECT_EQ(w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QStringLiteral("BSYY"))), QStringLiteral("报损原因"));

    // The reason cell's button opens the reason picker.
    QWidget* editor = openCell(w, 0, "BSYY");
    ASSERT_NE(editor, nullptr);
    // The picker's answer is queued before the button is clicked, because the click asks for it
    // straight away. This test put only 破损 in the table, so 过期 in the cell shows that the picked
    // entry itself is used.
    pickers.expectCode(QStringLiteral("报损原因"), QString(), QStringLiteral("BM_BSYY"),
                       foundation::PickedCode{QStringLiteral("02"), QStringLiteral("过期")});
    editor->findChild<QToolButton*>(QStringLiteral("ellipsis"))->click();
    // Ends the edit so that the picked reason reaches the model. lineText reads the model, not the
    // open cell editor.
    w.DBGridEh1->postEdit();
    EXPECT_EQ(lineText(w, 0, "BSYY"), QStringLiteral("过期"));

    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    approve(w);
    EXPECT_EQ(stock(kMain, "KCSL", kWater), 7);
    EXPECT_EQ(stock(kMain, "KCJE", kWater), 28);
    EXPECT_EQ(text(QStringLiteral("select BSYY from BSD_MX")), QStringLiteral("过期"));
    // The summary was not typed: it is put together from the document's kind and the product name
    // on its line.
    EXPECT_EQ(text(QStringLiteral("select ZY from BSD_ZB")), QStringLiteral("报损[矿泉水]"));
    EXPECT_EQ(w.DBEdit_SHR->text(), QStringLiteral("系统管理员"));
    // Approval locks the header, while the voucher button becomes usable on the approved document.
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());
    EXPECT_TRUE(w.btDYPZ->isEnabled());
}

TEST_F(InventoryWindowTest, OverageReportTakesItsLinesFromTheBarcodeBox)
{
    inventory::TFormKC_BYD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报溢单"));
    w.tbADDClick();
    // The two entries build one line between them: the product code opens it and +4 brings its
    // quantity to 4 without adding a second row. The box empties after each Return, ready for the
    // next scan.
    for (const char* typed : {"P02", "+4"}) {
        w.Edit_TXM->setText(QLatin1String(typed));
        sendKey(w.Edit_TXM, Qt::Key_Return);
        EXPECT_TRUE(w.Edit_TXM->text().isEmpty());
    }
    ASSERT_EQ(w.model().lines().rowCount(), 1);
    EXPECT_EQ(lineText(w, 0, "SPBM"), kNoodles);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("SL")), 4);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 10); // at the purchase price
    approve(w);
    // No stock was set up for the noodles, so the whole balance comes from this document: 4 pieces
    // at 2.5, worth 10.
    EXPECT_EQ(stock(kMain, "KCSL", kNoodles), 4);
    EXPECT_EQ(stock(kMain, "KCJE", kNoodles), 10);
}

TEST_F(InventoryWindowTest, OtherReceiptsAndIssuesMoveTheQuantitiesOfTheirKind)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
    setStock(kMain, kWater, 10, 40);
    // Both cases move 3 pieces of a stock of 10. Kind 1 on a receipt takes back lent goods, so
    // available rises to 13 and lent-out falls from 0 to -3. Kind 0 on an issue lends goods,
    // giving 7 and 3. The windows are made by functions so that each one is built inside its own
    // pass of the loop.
    const struct
    {
        std::function<std::unique_ptr<inventory::OtherStockWindow>()> open;
        const char* caption;
        const char* kindCaption;
        int kind;
        const char* summary;
        double available;
        double lentOut;
        double borrowedIn;
    } cases[] = {
        {[] { return std::make_unique<inventory::TFormKC_ORD>(); }, "其它入库单", "入库类型", 1,
         "其它入库[收到借出商品：矿泉水]", 13, -3, 0},
        {[] { return std::make_unique<inventory::TFormKC_OCD>(); }, "其它出库单", "出库类型", 0,
         "其它出库[借出商品：矿泉水]", 7, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::unique_ptr<inventory::OtherStockWindow> w = c.open();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->RadioGroup_LX->title(), QString::fromUtf8(c.kindCaption));
        EXPECT_TRUE(shown(*w, w->DBEdit_DW));
        EXPECT_FALSE(shown(*w, w->btDYPZ));
        EXPECT_FALSE(shown(*w, w->DBComboBox_QX));
        w->tbADDClick();
        EXPECT_TRUE(w->RadioButton_LX0->isChecked());
        typeCell(*w, 0, "SPBM", kWater);
        typeCell(*w, 0, "SL", QStringLiteral("3"));
        // The partner is still empty, so saving stops with this message. The typed line stays in
        // the window and is approved later in the same pass.
        prompter.expectMessage(kNotice, QStringLiteral("还没有填写[往来单位]呢！"));
        w->tbSaveClick();

        w->DBEdit_DW->setText(QStringLiteral("S01"));
        // Setting text from code moves no focus, so the exit handler is called directly. It looks
        // up the code and fills in the partner's name.
        w->DBEdit_DWExit();
        EXPECT_EQ(w->DBEdit_DWMC->text(), QStringLiteral("华丰食品"));
        (c.kind == 0 ? w->RadioButton_LX0 : w->RadioButton_LX1)->click();
        approve(*w);
        EXPECT_FALSE(w->RadioGroup_LX->isEnabled());
        // Receipts and issues have their own header tables, named after the kind's code. Each gets
        // one document here, so the selects need no filter.
        const QString table = w->document().kind().code + QStringLiteral("_ZB");
        EXPECT_EQ(text(QStringLiteral("select LX from ") + table), QString::number(c.kind));
        EXPECT_EQ(text(QStringLiteral("select ZY from ") + table), QString::fromUtf8(c.summary));
        // Lending and taking back leave the stock quantity at 10 in both cases; only the available
        // and lent-out figures move.
        EXPECT_EQ(stock(kMain, "KCSL", kWater), 10);
        EXPECT_EQ(stock(kMain, "KYSL", kWater), c.available);
        EXPECT_EQ(stock(kMain, "JCSL", kWater), c.lentOut);
        EXPECT_EQ(stock(kMain, "JRSL", kWater), c.borrowedIn);

        // Cancelling the approval undoes the posting and unlocks the kind. The second case depends
        // on it, since its expected figures also start from 10 available and 0 lent out.
        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        w->btNotOKClick();
        EXPECT_TRUE(w->RadioGroup_LX->isEnabled());
        EXPECT_EQ(stock(kMain, "KYSL", kWater), 10);
    }
}

TEST_F(InventoryWindowTest, CostAdjustmentShowsItsGeneratedLinesReadOnlyAndClearsThem)
{
    // The water has no pieces left but still carries a value of 0.05, which is what this document
    // clears. The noodles have neither quantity nor value, so they must not get a line.
    setStock(kMain, kWater, 0, 0.05);
    setStock(kMain, kNoodles, 0, 0);
    inventory::TFormKC_TZD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("库存成本差额调整单"));
    EXPECT_FALSE(shown(w, w.Edit_TXM));
    EXPECT_FALSE(shown(w, w.tbSZBL));
    EXPECT_FALSE(shown(w, w.DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbInsert"))));
    EXPECT_FALSE(shown(w, w.DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbDelete"))));

    w.tbADDClick();
    // Adding the document generates its lines with nothing typed. One row means the water was
    // found and the noodles were skipped.
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(lineText(w, 0, "SPBM"), kWater);
    const int amount = w.DBGridEh1->columnOfField(QStringLiteral("JE"));
    EXPECT_EQ(w.DBGridEh1->columnTitle(amount), QStringLiteral("成本差额"));
    for (const char* field : {"SPBM", "JE"})
        EXPECT_TRUE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QLatin1String(field)))) << field;
    EXPECT_EQ(w.DBEdit_ZY->text(), QStringLiteral("库存成本差额调整[矿泉水]"));

    approve(w);
    // The line's amount equals the leftover value, so posting it takes 0.05 down to 0.
    EXPECT_EQ(stock(kMain, "KCJE", kWater), 0);
    EXPECT_EQ(number(QStringLiteral("select JE from TZD_MX")), 0.05);
}

TEST_F(InventoryWindowTest, TransferMovesGoodsBetweenItsTwoWarehousesAtItsBasis)
{
    setStock(kMain, kWater, 10, 40);
    // A wholesale price of 6 against a unit cost of 4 keeps the two amounts apart: 3 pieces give
    // 18 at the basis, 12 at cost and a difference of 6.
    db().exec(QStringLiteral("update BM_SP set PFJ=6 where BM=:bm"), {{"bm", kWater}});
    inventory::TFormKC_DBD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("调拨单"));
    EXPECT_FALSE(shown(w, w.DBLookupComboboxEh_CK));
    EXPECT_TRUE(shown(w, w.DBLookupComboboxEh_DCCK));
    EXPECT_TRUE(w.DBComboBox_JG->isEnabled());

    w.tbADDClick();
    EXPECT_EQ(w.DBLookupComboboxEh_DCCK->currentData().toString(), kMain);
    // The source warehouse is chosen as the target on purpose, so that the save below is refused.
    // The target is then changed to the store before approval.
    choose(w.DBLookupComboboxEh_DRCK, kMain);
    w.DBComboBox_JG->setCurrentText(QStringLiteral("批发价"));
    w.DBComboBox_JGClick();
    typeCell(w, 0, "SPBM", kWater);
    typeCell(w, 0, "SL", QStringLiteral("3"));
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 18);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("DBCB")), 12);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("DBCE")), 6);
    EXPECT_EQ(w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QStringLiteral("DBCE"))), QStringLiteral("调拨差额"));

    prompter.expectMessage(kNotice, QStringLiteral("[调出仓库]与[调入仓库]不能相同！"));
    w.tbSaveClick();
    choose(w.DBLookupComboboxEh_DRCK, kStore);
    approve(w);
    EXPECT_EQ(text(QStringLiteral("select SYJG from DBD_ZB")), QStringLiteral("批发价"));
    EXPECT_EQ(text(QStringLiteral("select DRCKMC from DBD_ZB")), QStringLiteral("门店"));
    // The goods leave at cost, 40 - 12 = 28, and arrive at the chosen basis, 18. The two
    // warehouses together hold 46 instead of 40, the 6 being the transfer difference.
    EXPECT_EQ(stock(kMain, "KCSL", kWater), 7);
    EXPECT_EQ(stock(kMain, "KCJE", kWater), 28);
    EXPECT_EQ(stock(kStore, "KCSL", kWater), 3);
    EXPECT_EQ(stock(kStore, "KCJE", kWater), 18);
    // Confirmation is not switched on in this test, so approval posts both sides at once and the
    // label has nothing to report.
    EXPECT_TRUE(w.Label_QR->text().isEmpty());
    EXPECT_FALSE(w.DBComboBox_JG->isEnabled());
    EXPECT_FALSE(w.DBLookupComboboxEh_DRCK->isEnabled());
}

TEST_F(InventoryWindowTest, ReceivingConfirmationPostsTheInSideOfAWaitingTransfer)
{
    // With this on, approving a transfer leaves the store at 0 and marks the document as not yet
    // received. The in side waits for the confirmation window.
    module().context().transfersNeedConfirmation = true;
    setStock(kMain, kWater, 10, 40);
    inventory::TFormKC_DBD transfer;
    enterTransfer(transfer, QStringLiteral("成本价"), {{kWater, QStringLiteral("3")}});
    approve(transfer);
    EXPECT_EQ(transfer.Label_QR->text(), QStringLiteral("【未确认收货】"));
    EXPECT_EQ(stock(kStore, "KCSL", kWater), 0);

    inventory::TFormKC_DRQR w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("调入确认"));
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 12, 1));
    ASSERT_EQ(w.DBGridEh1->model()->rowCount(), 1);
    EXPECT_EQ(w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QStringLiteral("DRCKMC"))),
              QStringLiteral("调入仓库"));
    EXPECT_EQ(w.DBGridEh2->model()->rowCount(), 1);
    EXPECT_EQ(w.sbCmd->text(), QStringLiteral("调入确认[Q]"));

    // The question and the success message are queued in the order in which the click raises them.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[确认调入]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("确认调入成功！"));
    w.sbCmdClick();
    EXPECT_EQ(stock(kStore, "KCSL", kWater), 3);
    // At the cost basis the 3 pieces come in at 4 each, so the store gains 12, not the 18 of a
    // wholesale transfer.
    EXPECT_EQ(stock(kStore, "KCJE", kWater), 12);
    // One button serves both directions: its caption turns to cancelling once the transfer has
    // been confirmed.
    EXPECT_EQ(w.sbCmd->text(), QStringLiteral("取消确认[Q]"));
    EXPECT_EQ(text(QStringLiteral("select QRR from DBD_ZB")), QStringLiteral("系统管理员"));

    // Each radio button lists its transfers at once.
    w.RadioButton2->click();
    EXPECT_EQ(w.DBGridEh1->model()->rowCount(), 1);
    w.RadioButton1->click();
    // The only transfer is confirmed by now, so the waiting list is empty and the button has
    // nothing to act on.
    EXPECT_EQ(w.DBGridEh1->model()->rowCount(), 0);
    EXPECT_FALSE(w.sbCmd->isEnabled());
}

// Adds the parameter to the existing fixture through the interface class, so the plain TEST_F
// tests can go on using InventoryWindowTest without one.
class ExitingInventoryWindow : public InventoryWindowTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitingInventoryWindow, ClosesTheWindowWithItsFrameAndTab)
{
    module().context().transfersNeedConfirmation = true;
    setStock(kMain, kWater, 10, 40);
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    // The callback fills the window with an unsaved transfer. It accepts nothing but a transfer
    // window, so the edited and approved cases below all use KC_DBD.
    expectExit(main, GetParam(), [this](DocumentWindow& w) {
        auto* transfer = qobject_cast<inventory::TFormKC_DBD*>(&w);
        ASSERT_NE(transfer, nullptr);
        enterTransfer(*transfer, QStringLiteral("成本价"), {{kWater, QStringLiteral("3")}});
    });
    // The registry is shared by the whole process, so it is emptied to keep these registrations
    // out of later tests.
    foundation::windowRegistry().clear();
}

// The transfer stands for the inventory documents; the receiving confirmation holds no edits.
INSTANTIATE_TEST_SUITE_P(Cases, ExitingInventoryWindow,
                         ::testing::Values(ExitCase{"KC_DBD", ExitState::Opened},
                                           ExitCase{"KC_DBD", ExitState::EditedYes},
                                           ExitCase{"KC_DBD", ExitState::EditedNo},
                                           ExitCase{"KC_DBD", ExitState::Approved},
                                           ExitCase{"KC_DRQR", ExitState::Opened}),
                         [](const auto& p) { return exitCaseName(p.param); });

TEST_F(InventoryWindowTest, MenuCommandsOpenTheInventoryWindows)
{
    module().context().transfersNeedConfirmation = true;
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    const struct
    {
        const char* command;
        const char* object;
    } cases[] = {{"KC_BSD", "FormKC_BSD"},  {"KC_BYD", "FormKC_BYD"}, {"KC_ORD", "FormKC_ORD"},
                 {"KC_OCD", "FormKC_OCD"},  {"KC_TZD", "FormKC_TZD"}, {"KC_DBD", "FormKC_DBD"},
                 {"KC_DRQR", "FormKC_DRQR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromLatin1(c.command);
        QMdiSubWindow* sub = openFromMenu(main, command);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->widget()->objectName(), QLatin1String(c.object));
        // Running the command a second time must bring the open window to the front. Seven
        // commands run twice therefore still leave seven subwindows at the end.
        main.runCommand(command);
        EXPECT_EQ(main.mdiArea()->activeSubWindow(), sub);
    }
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 7);
    foundation::windowRegistry().clear();
}

} // namespace
