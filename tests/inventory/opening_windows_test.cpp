// The windows of the three opening documents, headless on SQLite: the number chosen in the number
// list, the lines typed as a clerk types them, saved and approved, and the refusals each window
// shows; the menu commands open them.

#include "foundation/db/database.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "inventory/windows/opening_account_balances_window.h"
#include "inventory/windows/opening_partner_balances_window.h"
#include "inventory/windows/opening_stock_window.h"
#include "inventory/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using documents::DocumentWindow;
using foundation::Answer;
using testing_support::clickNavigator;
using testing_support::ExitCase;
using testing_support::exitCaseName;
using testing_support::ExitState;
using testing_support::openFromMenu;
using testing_support::typeCell;

namespace {

// The caption is checked together with the text, so a prompt with the right words under another
// caption does not meet an expectation.
const QString kNotice = QStringLiteral("提示：");
const QString kMain = QStringLiteral("01");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
const QString kCustomer = QStringLiteral("C01");
const QString kReceivable = QStringLiteral("应收账款");

// Every test here starts from the same small set: two products and one partner, added on top of
// what the base fixture prepares. The helpers act on the window's own controls where they can, so
// the handlers behind the buttons are tested along with the model.
class OpeningWindowsTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp leaves only that function. The macro makes this
        // SetUp return too, so nothing is inserted into a database that is not ready.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        // The first number is the purchase price an opening stock line starts from: one unit of
        // the water comes to 5, ten units to 50.
        addProduct(kWater, QStringLiteral("矿泉水"), 5, 8);
        addProduct(kNoodles, QStringLiteral("方便面"), 2, 4);
        // The partner test types JP, here WFJ, in place of the code C01, so the two must stay
        // different for the look-up to be tested.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) values (:bm,'王府井百货','WFJ',3,'T')"),
                  {{"bm", kCustomer}});
    }

    // Goes through the navigator's button and not the model, so the grid and the current line
    // follow as they do for a clerk.
    static void insertLine(DocumentWindow& w) { clickNavigator(w, "nbInsert"); }

    // The windows are never shown, so isVisible() would be false for every control. isVisibleTo()
    // tells whether the control would appear if the window were shown, which is what the layout
    // checks need.
    static bool shown(QWidget& w, QWidget* control) { return control->isVisibleTo(&w); }

    // Columns are found by field name, so a check does not depend on their order in the grid.
    static QString columnTitle(DocumentWindow& w, const char* field)
    {
        return w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(QLatin1String(field)));
    }

    double stock(const char* column, const QString& product) { return stockOf(kMain, column, product); }
};

// One document goes through refusal, saving, refused approval and approval, and a second window
// then reads it back. The steps build on each other, so changing a quantity early on changes the
// stock figures at the end.
TEST_F(OpeningWindowsTest, OpeningStockIsEnteredApprovedAndChosenAgainFromTheNumberList)
{
    inventory::TFormQC_KCD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("期初商品库存单"));
    // The element type is spelled out because the members are pointers to different widget
    // classes, from which a bare braced list could not deduce a common type.
    for (QWidget* absent : std::initializer_list<QWidget*>{w.Edit_ID, w.tbPrint, w.DBLookupComboboxEh_JBR, w.DBEdit_DW,
                                                           w.btDYPZ, w.DBEdit_HJ})
        EXPECT_FALSE(shown(w, absent)) << absent->objectName().toStdString();
    for (QWidget* present :
         std::initializer_list<QWidget*>{w.ComboBox1, w.DBLookupComboboxEh_CK, w.Edit_TXM, w.tbImport, w.tbSZBL})
        EXPECT_TRUE(shown(w, present)) << present->objectName().toStdString();
    // Nothing is stored yet, so the list is empty and the window starts without a document.
    EXPECT_EQ(w.ComboBox1->count(), 0);
    EXPECT_FALSE(w.model().isOpen());

    // The number is given when the document is created, before any save. The box shows it as text
    // at once, but the list gains its entry only after the successful save further down.
    w.tbADDClick();
    const QString id = w.model().currentNumber();
    EXPECT_EQ(w.ComboBox1->currentText(), id);
    EXPECT_EQ(w.DBLookupComboboxEh_CK->currentData().toString(), kMain);
    typeCell(w, 0, QStringLiteral("SPBM"), kWater);
    // A product fills in at one unit of its purchase price.
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("SL")), 1);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 5);
    // Ten units at 5 make 50. The 2 typed into JCSL afterwards must leave that amount alone.
    typeCell(w, 0, QStringLiteral("SL"), QStringLiteral("10"));
    typeCell(w, 0, QStringLiteral("JCSL"), QStringLiteral("2"));
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 50);
    EXPECT_EQ(columnTitle(w, "JCSL"), QStringLiteral("借出数量"));
    EXPECT_EQ(columnTitle(w, "JRSL"), QStringLiteral("借入数量"));
    EXPECT_FALSE(w.DBGridEh1->isColumnVisible(w.DBGridEh1->columnOfField(QStringLiteral("JS"))));

    insertLine(w);
    typeCell(w, 1, QStringLiteral("SPBM"), kNoodles);
    // The first line is valid and the second is not. The save is refused as a whole: the current
    // line moves to index 1, the number list stays empty and no master row is stored.
    typeCell(w, 1, QStringLiteral("SL"), QStringLiteral("0"));
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量]还没有填写呢！"));
    w.tbSaveClick();
    EXPECT_EQ(w.model().currentLine(), 1);
    EXPECT_EQ(w.ComboBox1->count(), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from QCKCD_ZB")), 0);

    // Zero counts as not filled in, but a negative quantity is accepted. Saving does not look at
    // the stock; that check belongs to approval.
    typeCell(w, 1, QStringLiteral("SL"), QStringLiteral("-3"));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    w.tbSaveClick();
    ASSERT_EQ(w.ComboBox1->count(), 1);
    EXPECT_EQ(w.ComboBox1->itemText(0), id);

    // The negative line needs stock of its product to take from.
    prompter.expectMessage(kNotice,
                           QStringLiteral("审核通过失败！原因：审核通过后，当前行商品的可用库存数量(0)将为负数！"));
    w.btOKClick();
    EXPECT_FALSE(w.model().isApproved());
    // Five units are put in stock so that the line of -3 can be taken from them: 5 - 3 leaves the
    // 2 checked below. Before this the stock was 0, the number quoted in the refusal.
    setStock(kMain, kNoodles, 5, 10);
    ASSERT_NO_FATAL_FAILURE(approve(w));
    EXPECT_EQ(stock("KCSL", kWater), 10);
    // The amount comes from the line, 10 units at 5.
    EXPECT_EQ(stock("KCJE", kWater), 50);
    EXPECT_EQ(stock("JCSL", kWater), 2);
    EXPECT_EQ(stock("KCSL", kNoodles), 2);
    // The summary is made from the first line's product; the noodles on the second line are not
    // named.
    EXPECT_EQ(w.DBEdit_ZY->text(), QStringLiteral("期初库存[矿泉水]"));
    // Approval locks the fields of the document but not the number list, because another document
    // must still be reachable from here.
    EXPECT_FALSE(w.DBLookupComboboxEh_CK->isEnabled());
    EXPECT_TRUE(w.ComboBox1->isEnabled());

    // Another window opens the document from its list.
    inventory::TFormQC_KCD other;
    // The list is filled when the window is constructed, yet no document is opened. The partner
    // window behaves differently and opens its newest one.
    ASSERT_EQ(other.ComboBox1->count(), 1);
    EXPECT_FALSE(other.model().isOpen());
    other.ComboBox1->setCurrentIndex(0);
    // Leaving the list is what the test uses to load the chosen number, so the exit handler is
    // called directly; no focus moves in a window that is not shown.
    other.ComboBox1Exit();
    ASSERT_TRUE(other.model().isOpen());
    EXPECT_EQ(other.model().currentNumber(), id);
    EXPECT_EQ(other.model().lines().rowCount(), 2);
    EXPECT_TRUE(other.model().isApproved());
    EXPECT_EQ(other.DBEdit_SHR->text(), QStringLiteral("系统管理员"));
}

// Covers the partner and item kind kept on each line, the refusal of two lines alike in both, and
// the way each kind reaches its own balance of the partner on approval.
TEST_F(OpeningWindowsTest, OpeningPartnerItemsTakeTheirPartnerAndKindPerLine)
{
    inventory::TFormQC_WLD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("期初往来余额单"));
    for (QWidget* absent : std::initializer_list<QWidget*>{w.Edit_ID, w.tbPrint, w.DBLookupComboboxEh_CK,
                                                           w.DBLookupComboboxEh_JBR, w.Edit_TXM, w.btDYPZ})
        EXPECT_FALSE(shown(w, absent)) << absent->objectName().toStdString();
    EXPECT_TRUE(shown(w, w.noteLabel));
    EXPECT_TRUE(w.noteLabel->text().startsWith(QStringLiteral("当[款项类型]为[累计消费]时,")));
    EXPECT_FALSE(w.DBEdit_ZY->isReadOnly());
    // Without an opening document the window opens empty.
    EXPECT_FALSE(w.model().isOpen());

    w.tbADDClick();
    const QString id = w.model().currentNumber();
    // The short code finds the partner, and the line takes its name. The item kind is filled in as
    // well, so a line is usable without opening the kind list.
    typeCell(w, 0, QStringLiteral("DWBM"), QStringLiteral("WFJ"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("DWMC")).toString(), QStringLiteral("王府井百货"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("KXLX")).toString(), kReceivable);
    // With nothing entered as settled, the unsettled amount follows the typed one: 1000 gives
    // 1000.
    typeCell(w, 0, QStringLiteral("YJS"), QStringLiteral("1000"));
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("WJS")), 1000);
    EXPECT_EQ(columnTitle(w, "DWBM"), QStringLiteral("往来单位|编码"));
    EXPECT_EQ(columnTitle(w, "WJS"), QStringLiteral("未结算金额"));

    // Alt+W picks the partner of a new line.
    insertLine(w);
    pickers.expectPartner(QStringLiteral("GHS"), foundation::PickedCode{kCustomer, QStringLiteral("王府井百货")});
    // The key event goes straight to the grid, since a window that is not shown has no keyboard
    // focus. sendEvent returns after the event is handled, so the picked partner can be checked on
    // the next line.
    QKeyEvent altW(QEvent::KeyPress, Qt::Key_W, Qt::AltModifier);
    QApplication::sendEvent(w.DBGridEh1, &altW);
    EXPECT_EQ(w.model().lines().value(1, QStringLiteral("DWBM")).toString(), kCustomer);
    typeCell(w, 1, QStringLiteral("YJS"), QStringLiteral("500"));

    // Both lines now hold the same partner with the same default kind, which is why the message
    // counts 2 records and asks for 2 documents.
    prompter.expectMessage(kNotice,
                           QStringLiteral("[王府井百货]的[应收账款]在本单中有[2]条记录!\n\n"
                                          "为了方便会计核算，请将它们分开，用[2]个[期初往来余额单]分别填写。"));
    w.btOKClick();
    EXPECT_FALSE(w.model().isApproved());
    // No save was clicked before, so the number in the list shows that approval had already saved
    // the document when the duplicate check refused it.
    EXPECT_EQ(w.ComboBox1->itemText(0), id);

    // The item kind is chosen from its list; an advance received falls due never.
    foundation::DataGrid* grid = w.DBGridEh1;
    const QModelIndex kind = grid->model()->index(1, grid->columnOfField(QStringLiteral("KXLX")));
    grid->setCurrentIndex(kind);
    // indexWidget() has an editor to return only while the cell is being edited, so the edit must
    // be started before the combo box is fetched.
    grid->edit(kind);
    auto* kinds = qobject_cast<QComboBox*>(grid->indexWidget(kind));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->count(), 7);
    kinds->setCurrentText(QStringLiteral("预收账款"));
    // Changing the combo box alters only the editor. The line gets the new kind when the edit is
    // posted, and the checks below read the line.
    grid->postEdit();
    EXPECT_EQ(w.model().lines().value(1, QStringLiteral("KXLX")).toString(), QStringLiteral("预收账款"));
    EXPECT_TRUE(w.model().lines().value(1, QStringLiteral("JSQZ")).isNull());
    // The due date emptied by the change of kind is not locked: a date typed by hand is still
    // accepted.
    typeCell(w, 1, QStringLiteral("JSQZ"), QStringLiteral("2027-03-31"));
    EXPECT_EQ(foundation::toDateTime(w.model().lines().value(1, QStringLiteral("JSQZ"))).date(), QDate(2027, 3, 31));

    // The kinds now differ, so the duplicate check lets the document pass although both lines have
    // the same partner.
    ASSERT_NO_FATAL_FAILURE(approve(w));
    // A column name cannot be bound as a query parameter, so it is put into the text; the partner
    // code is bound as usual.
    const auto partner = [this](const char* column) {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)),
                      {{"bm", kCustomer}});
    };
    // Each kind goes to its own balance, 1000 receivable and 500 received in advance, and WLYE
    // holds the difference, 1000 - 500 = 500.
    EXPECT_EQ(partner("YINSYE"), 1000);
    EXPECT_EQ(partner("YUSYE"), 500);
    EXPECT_EQ(partner("WLYE"), 500);
    EXPECT_FALSE(w.DBEdit_ZY->isEnabled());

    // The newest document opens with the window.
    inventory::TFormQC_WLD again;
    ASSERT_TRUE(again.model().isOpen());
    EXPECT_EQ(again.ComboBox1->currentText(), id);
    EXPECT_TRUE(again.model().isApproved());
}

// Follows one account balance document from the first typed figure to approval. The amounts are
// chosen so that it is first out of balance by 1000, then balanced, then out by the 300 fetched
// from a partner document.
TEST_F(OpeningWindowsTest, OpeningAccountBalancesRollUpBalanceAndFetchThroughTheWindow)
{
    // Only this role, in place of the set's own.
    db().exec(QStringLiteral("delete from GG_KM"));
    // The fetch button later names 应收账款 and stands at account 1131, the name and code given here.
    // Changing either means changing the tree and button checks too.
    db().exec(QStringLiteral("insert into GG_KM (ID,KMMC,KMBM) values (1,'应收账款','1131')"));
    db().exec(QStringLiteral("update BM_KM set FZ_DW='T' where ID='1131'"));
    // The source document is written directly with SH set to T, so the fetch has an approved
    // document to read without going through the partner window.
    db().exec(QStringLiteral("insert into QCWLD_ZB (ID,RQ,SH) values ('W1',:rq,'T')"),
              {{"rq", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    db().exec(QStringLiteral("insert into QCWLD_MX (ID,XH,DWBM,DWMC,KXLX,YJS,EJS,WJS) "
                             "values ('W1',1,:bm,'王府井百货',:kind,300,0,300)"),
              {{"bm", kCustomer}, {"kind", kReceivable}});

    inventory::TFormQC_KMD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("期初会计科目余额单"));
    for (QWidget* absent :
         std::initializer_list<QWidget*>{w.Edit_ID, w.tbPrint, w.Edit_TXM, w.tbSZBL, w.btGetData,
                                         w.DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbInsert"))})
        EXPECT_FALSE(shown(w, absent)) << absent->objectName().toStdString();
    for (QWidget* present : std::initializer_list<QWidget*>{w.ComboBox1, w.tv_km, w.ButtonTest})
        EXPECT_TRUE(shown(w, present)) << present->objectName().toStdString();
    // The tree with its five classes is there before any document is open. Children count from 0,
    // so child(4) is the fifth class.
    QTreeWidgetItem* root = w.tv_km->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("会计科目快速定位"));
    ASSERT_EQ(root->childCount(), 5);
    EXPECT_EQ(root->child(4)->text(0), QStringLiteral("5.损益类"));

    w.tbADDClick();
    ASSERT_TRUE(w.model().isOpen());
    // The line is looked up by its KMID at every call and not remembered as an index, so the
    // checks still hold when the fetch brings in further lines.
    const auto row = [&w](const char* path) {
        return w.model().lines().locate(QStringLiteral("KMID"), QString::fromLatin1(path));
    };
    const auto amount = [&w, &row](const char* path, const char* column) {
        return w.model().lineNumber(row(path), QString::fromLatin1(column));
    };
    EXPECT_EQ(columnTitle(w, "NC_JF"), QStringLiteral("本年年初|借方"));

    // Account 1 has accounts below it, so the typed 5 is refused. The total of exactly 1000 after
    // the next entry proves that nothing of it stayed.
    prompter.expectMessage(kNotice, QStringLiteral("非末级科目，不能直接填写数字！"));
    typeCell(w, row("1"), QStringLiteral("NC_JF"), QStringLiteral("5"));
    typeCell(w, row("1001"), QStringLiteral("NC_JF"), QStringLiteral("1000"));
    EXPECT_EQ(amount("1", "NC_JF"), 1000);
    EXPECT_EQ(amount("1", "YE_JF"), 1000);
    // Assets are 1000 with nothing on the other side, so the difference is the full 1000.
    prompter.expectMessage(kNotice, QStringLiteral("期初会计科目余额不平,请认真核对！"));
    w.ButtonTestClick();
    EXPECT_EQ(w.stAssets->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(w.stDifference->text(), QStringLiteral("1000.00"));
    // 600 in liabilities and 400 in equity match the 1000 in assets.
    typeCell(w, row("2101"), QStringLiteral("NC_DF"), QStringLiteral("600"));
    typeCell(w, row("3101"), QStringLiteral("NC_DF"), QStringLiteral("400"));
    prompter.expectMessage(kNotice, QStringLiteral("恭喜您，期初会计科目余额平衡！"));
    w.ButtonTestClick();
    EXPECT_EQ(w.stLiabilities->text(), QStringLiteral("600.00"));
    EXPECT_EQ(w.stEquity->text(), QStringLiteral("400.00"));
    // A balanced document shows an empty difference, not 0.00.
    EXPECT_EQ(w.stDifference->text(), QString());

    // The tree hangs the accounts of a class under it; choosing one moves to its line, where the
    // fetch is offered.
    QTreeWidgetItem* assets = root->child(0);
    w.tv_kmClick(assets);
    QTreeWidgetItem* receivables = nullptr;
    // The account is matched by the code kept as item data, since the visible text also carries
    // its name.
    for (int i = 0; i < assets->childCount(); ++i)
        if (assets->child(i)->data(0, Qt::UserRole).toString() == u"1131")
            receivables = assets->child(i);
    ASSERT_NE(receivables, nullptr);
    EXPECT_EQ(receivables->text(0), QStringLiteral("1131.应收账款"));
    w.tv_km->setCurrentItem(receivables);
    EXPECT_EQ(w.model().currentLine(), row("1131"));
    EXPECT_TRUE(shown(w, w.btGetData));
    EXPECT_EQ(w.btGetData->text(), QStringLiteral("从[期初往来余额单]中提取期初[应收账款]"));
    w.btGetData->click();
    // The key joins the account with a sub-account made of 1131 and the partner code C01. Its 300
    // rolls up to the class: 1000 + 300 = 1300.
    EXPECT_EQ(amount("1131,1131C01", "NC_JF"), 300);
    EXPECT_EQ(amount("1", "NC_JF"), 1300);

    // The fetch has unbalanced the document by 1300 - 1000 = 300. Unlike in the partner window,
    // the question comes before any save, so after No the master table is still empty.
    prompter.expectQuestion(kNotice, QStringLiteral("期初余额不平,您确信要审核通过吗?"), Answer::No);
    w.btOKClick();
    EXPECT_FALSE(w.model().isApproved());
    EXPECT_EQ(w.stDifference->text(), QStringLiteral("300.00"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from QCKMD_ZB")), 0);

    // Being out of balance is a warning and no bar: after Yes the same document is saved and
    // approved with its difference of 300.
    prompter.expectQuestion(kNotice, QStringLiteral("期初余额不平,您确信要审核通过吗?"), Answer::Yes);
    ASSERT_NO_FATAL_FAILURE(approve(w));
    EXPECT_EQ(text(QStringLiteral("select SH from QCKMD_ZB")), QStringLiteral("T"));
    EXPECT_EQ(number(QStringLiteral("select NC_JF from QCKMD_MX where KMID='1131,1131C01'")), 300);
    EXPECT_EQ(w.ComboBox1->itemText(0), w.model().currentNumber());
    EXPECT_FALSE(w.DBEdit_ZY->isEnabled());
}

// The parameter interface is added on its own because the fixture already derives from the test
// class; TestWithParam would bring in that base a second time.
class ExitingOpeningDocument : public OpeningWindowsTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(ExitingOpeningDocument, ClosesTheWindowWithItsFrameAndTab)
{
    // The windows are registered before the main window is created, as its menu commands need
    // them.
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    // The callback makes the edit for the exit cases. A product with a positive quantity can be
    // both saved and approved without any stock prepared beforehand.
    expectExit(main, GetParam(), [](DocumentWindow& w) {
        w.tbADDClick();
        typeCell(w, 0, QStringLiteral("SPBM"), kWater);
        typeCell(w, 0, QStringLiteral("SL"), QStringLiteral("10"));
    });
    // The registry is shared by the whole process, so it is emptied to keep these windows out of
    // later tests.
    foundation::windowRegistry().clear();
}

// The four cases share one command, so their names must tell them apart by state; the generator
// takes both from the parameter.
INSTANTIATE_TEST_SUITE_P(Cases, ExitingOpeningDocument,
                         ::testing::Values(ExitCase{"ZT_SPKC", ExitState::Opened},
                                           ExitCase{"ZT_SPKC", ExitState::EditedYes},
                                           ExitCase{"ZT_SPKC", ExitState::EditedNo},
                                           ExitCase{"ZT_SPKC", ExitState::Approved}),
                         [](const auto& p) { return exitCaseName(p.param); });

TEST_F(OpeningWindowsTest, MenuCommandsOpenTheOpeningDocuments)
{
    inventory::registerInventoryWindows();
    foundation::TFormMain main;
    const struct
    {
        const char* command;
        const char* object;
    } cases[] = {{"ZT_SPKC", "FormQC_KCD"}, {"ZT_WLYE", "FormQC_WLD"}, {"ZT_KMYE", "FormQC_KMD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const QString command = QString::fromLatin1(c.command);
        QMdiSubWindow* sub = openFromMenu(main, command);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->widget()->objectName(), QLatin1String(c.object));
        // Running the command again must bring the open window forward and not create another. The
        // count of 3 after six commands confirms it.
        main.runCommand(command);
        EXPECT_EQ(main.mdiArea()->activeSubWindow(), sub);
    }
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3);
    foundation::windowRegistry().clear();
}

} // namespace
