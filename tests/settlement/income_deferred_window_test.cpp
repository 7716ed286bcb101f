// The income, expense, deferred expense and amortisation windows under the offscreen platform: opened
// from the menu and by number; an income typed through its boxes with part received and its settlement
// history; a deferred expense approved and amortised through the amortisation window, and the
// amortisation history "摊销历程(&C)" of its line.

#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/main_window.h"
#include "settlement/deferred_expense.h"
#include "settlement/income_expense.h"
#include "settlement/windows/amortisation_history_window.h"
#include "settlement/windows/deferred_expense_window.h"
#include "settlement/windows/income_expense_window.h"
#include "settlement/windows/settlement_history_window.h"
#include "settlement/windows/window_setup.h"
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

using settlement::TFormCX_JSLC;
using settlement::TFormCX_TXLC;
using settlement::TFormJS_FSD;
using settlement::TFormJS_SRD;
using settlement::TFormJS_TXD;
using settlement::TFormJS_ZCD;
using testing_support::openFromMenu;
using testing_support::SettlementRows;

namespace {

// Drives the settlement windows the way a clerk would, through their boxes, cells, hot keys and
// buttons, and checks the result in the widgets, in the model behind them and in the database.
// Text set from code moves no focus, so the tests call the exit and change handlers themselves
// after filling a box. Approval is the turning point of both document tests: it moves the stored
// amounts, and the history dialogs are read only after it. The fixture supplies the partners and
// the window registrations that the tests build on.
const QString kNotice = QStringLiteral("提示：");
const QString kCustomer = SettlementRows::kCustomer;

class IncomeDeferredWindowTest : public testing_support::WindowTest
{
protected:
    // The base set-up comes first because the partners are written through it; if it fails
    // fatally, the macro returns here and nothing further is prepared.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        rows.addPartners();
        settlement::registerSettlementWindows();
    }
    // Takes things down in reverse order: the registrations go before the base class dismantles
    // what it set up, so none is left for the next test.
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }

    /// The column titles of `fields` in the grid of `w`.
    static QString titles(documents::DocumentWindow& w, const QStringList& fields)
    {
        QStringList shown;
        // Titles are looked up by field, not by position, so a heading attached to the wrong field
        // shows up. In a two-level heading the expected text has "|" between the group and the
        // column.
        for (const QString& field : fields)
            shown << w.DBGridEh1->columnTitle(w.DBGridEh1->columnOfField(field));
        return shown.join(u',');
    }

    // Receives the test while it is still being constructed, so it is first used in SetUp, after
    // the base set-up.
    SettlementRows rows{*this};
};

TEST_F(IncomeDeferredWindowTest, WindowsOpenFromTheMenuAndByNumber)
{
    foundation::TFormMain main;
    main.show();
    const struct
    {
        const char* command;
        const char* caption;
    } commands[] = {
        {"JS_SRD", "收入单"}, {"JS_ZCD", "支出单"}, {"JS_FSD", "待摊费用发生单"}, {"JS_TXD", "待摊费用摊销单"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        QMdiSubWindow* window = openFromMenu(main, QString::fromLatin1(c.command));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(testing_support::currentTabText(main), QString::fromUtf8(c.caption));
    }

    // A master row alone, unapproved and without lines: 80 in total, 80 paid at once, 80 settled,
    // 0 open. Opening by number has to cope with that.
    db().exec(QStringLiteral("insert into ZCD_ZB (ID,RQ,JBRBM,JSFSBM,ZDR,ZJE,XJS,EJS,WJS,SH) values "
                             "('Z0001','2026-12-01 00:00:00','0000','1','系统管理员',80,80,80,0,'F')"));
    // The number is looked up by the master table's name, not by the menu command used above.
    foundation::OpenDocumentForm(QStringLiteral("ZCD_ZB"), QStringLiteral("Z0001"));
    // The loop left the amortisation window active, so the cast gives null unless the call really
    // brought an expense window to the front.
    auto* shown = qobject_cast<TFormJS_ZCD*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Edit_ID->text(), QStringLiteral("Z0001"));
    EXPECT_EQ(shown->DBEdit_XF->text(), QStringLiteral("80.00"));
    EXPECT_EQ(titles(*shown, {"XH", "KMBM", "KMQC", "JE", "BZ"}),
              QStringLiteral("序号,支出项目|编码,支出项目|名称,金额,备注"));
}

// An income typed by the clerk: the lines' total is received at once until 本次现收 is lowered, the
// rest stays open; approval locks the boxes and "结算历程(&H)" shows what was received on it.
TEST_F(IncomeDeferredWindowTest, IncomeEnteredThroughTheWindow)
{
    // Starting from zero, the balance checked after the approval comes from this document alone.
    rows.setBalances(kCustomer, 0, 0, 0, 0);
    TFormJS_SRD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("收入单"));
    w.tbADDClick();
    w.DBEdit_DW->setText(QStringLiteral("WXS"));
    // Leaving the box resolves the typed short code to the partner, filling the name box and the
    // model's DWBM.
    w.DBEdit_DWExit();
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("王先生"));
    // The partner is optional: an emptied box clears it.
    w.DBEdit_DW->clear();
    w.DBEdit_DWExit();
    EXPECT_TRUE(w.model().masterText(QStringLiteral("DWBM")).isEmpty());
    EXPECT_TRUE(w.DBEdit_DWMC->text().isEmpty());
    // The partner is entered again because the approval below must have a balance to move.
    w.DBEdit_DW->setText(QStringLiteral("WXS"));
    w.DBEdit_DWExit();
    EXPECT_EQ(w.model().masterText(QStringLiteral("DWBM")), kCustomer);
    w.setCellText(0, QStringLiteral("KMBM"), QStringLiteral("5102"));
    w.setCellText(0, QStringLiteral("JE"), QStringLiteral("260"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("KMQC")).toString(), QStringLiteral("其他业务收入"));
    EXPECT_EQ(w.DBEdit_ZJE->text(), QStringLiteral("260.00"));
    EXPECT_EQ(w.DBEdit_XS->text(), QStringLiteral("260.00"));
    EXPECT_EQ(titles(w, {"XH", "KMBM", "KMQC", "JE", "BZ"}),
              QStringLiteral("序号,收入项目|编码,收入项目|名称,金额,备注"));

    // 本次现收 takes its hot key F9.
    testing_support::takeKeyboard(w.DBEdit_DW);
    EXPECT_TRUE(testing_support::pressKey(w, Qt::Key_F9, Qt::NoModifier));
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_XS);
    w.DBEdit_XS->setText(QStringLiteral("200"));
    // Leaving the box recomputes the open rest: 260 due less 200 received leaves WJS at 60.
    w.paidNowExit();
    EXPECT_DOUBLE_EQ(w.model().masterNumber(QStringLiteral("WJS")), 60);

    approve(w);
    EXPECT_DOUBLE_EQ(rows.balance(kCustomer, "YINSYE"), 60);
    // The element type is spelled out because the widgets have different classes and no common
    // type would be deduced.
    for (QWidget* locked : std::initializer_list<QWidget*>{w.DBEdit_DW, w.DBEdit_XS, w.DBLookupComboboxEh_JSFS, w.btOK})
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    ASSERT_TRUE(w.btJSLC->isEnabled());
    QStringList history;
    // Must be arranged before the click, which returns only once the dialog has closed. Hiding the
    // form ends it, and by then the captured list is filled.
    testing_support::whenModal<TFormCX_JSLC>(&w, [&history](TFormCX_JSLC& form) {
        const foundation::DataSet& list = form.ClientDataSet1();
        for (int row = 0; row < list.rowCount(); ++row)
            history << list.value(row, QStringLiteral("LX")).toString() + QStringLiteral(" ") +
                           QString::number(list.value(row, QStringLiteral("JE")).toDouble(), 'f', 2);
        form.hide();
    });
    w.btJSLC->click();
    // The total row comes first, then the 200 received at once; the open 60 is no settlement and
    // does not appear.
    EXPECT_EQ(history, (QStringList{"合  计 200.00", "现结算 200.00"}));
}

// A deferred expense approved in its window, then amortised in the amortisation window: the new
// document lists the open line, the amount is typed into its cell, the approval moves it; the deferred
// window's "摊销历程(&C)" lists the amortisation.
TEST_F(IncomeDeferredWindowTest, DeferredExpenseAmortisedThroughTheWindows)
{
    TFormJS_FSD deferred;
    EXPECT_EQ(deferred.windowTitle(), QStringLiteral("待摊费用发生单"));
    // The window is never shown, so isVisible would be false for every button; isHidden tells
    // whether this one was hidden explicitly.
    EXPECT_TRUE(deferred.btJSLC->isHidden());
    deferred.tbADDClick();
    deferred.setCellText(0, QStringLiteral("KMBM"), QStringLiteral("1301"));
    deferred.setCellText(0, QStringLiteral("DTX"), QStringLiteral("1200"));
    EXPECT_EQ(deferred.DBEdit_ZJE->text(), QStringLiteral("1200.00"));
    EXPECT_FALSE(deferred.btTXLC->isEnabled());
    approve(deferred);
    EXPECT_TRUE(deferred.btTXLC->isEnabled());
    const QString id = deferred.model().currentNumber();

    TFormJS_TXD amortisation;
    EXPECT_TRUE(amortisation.tbDC->isHidden());
    amortisation.tbADDClick();
    // The new document fetched the approved deferred line by itself. Row 0 is read next, so any
    // other count stops the test.
    ASSERT_EQ(amortisation.model().lines().rowCount(), 1);
    EXPECT_EQ(amortisation.model().lines().value(0, QStringLiteral("DJID")).toString(), id);
    EXPECT_EQ(titles(amortisation, {"DJID", "WTX", "XTX"}), QStringLiteral("单据编号,未摊销金额,本次摊销金额"));
    // The amortisation account takes its hot key Ctrl+F3.
    testing_support::takeKeyboard(amortisation.DBEdit_ZY);
    EXPECT_TRUE(testing_support::pressKey(amortisation, Qt::Key_F3, Qt::ControlModifier));
    EXPECT_EQ(QApplication::focusWidget(), amortisation.DBLookupComboboxEh_KM);
    const int account = amortisation.DBLookupComboboxEh_KM->findData(QStringLiteral("5502"));
    // findData returns -1 for an unknown account, which would otherwise clear the selection.
    ASSERT_GE(account, 0);
    amortisation.DBLookupComboboxEh_KM->setCurrentIndex(account);
    amortisation.DBLookupComboboxEh_KMChange();
    EXPECT_EQ(amortisation.DBEdit_KMQC->text(), QStringLiteral("管理费用"));
    amortisation.setCellText(0, QStringLiteral("XTX"), QStringLiteral("100"));
    // The unamortised amount cannot be typed over: the 5 is dropped and the line keeps its 1200.
    amortisation.setCellText(0, QStringLiteral("WTX"), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(amortisation.model().lineNumber(0, QStringLiteral("WTX")), 1200);
    approve(amortisation);
    // Read from the database, since the approval reduces the deferred document's stored line: 1200
    // less 100 leaves 1100.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select WTX from FSD_MX where ID=:id"), {{"id", id}}), 1100);

    // Opens the document again after the amortisation, so the history is asked for from its
    // present state.
    deferred.openNumber(id);
    QStringList history;
    testing_support::whenModal<TFormCX_TXLC>(&deferred, [&history](TFormCX_TXLC& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("摊销历程"));
        const foundation::DataSet& list = form.ClientDataSet1();
        for (int row = 0; row < list.rowCount(); ++row)
            history << list.value(row, QStringLiteral("ID")).toString() + QStringLiteral(" ") +
                           QString::number(list.value(row, QStringLiteral("XTX")).toDouble(), 'f', 2);
        form.hide();
    });
    deferred.btTXLC->click();
    EXPECT_EQ(history, (QStringList{amortisation.model().currentNumber() + QStringLiteral(" 100.00")}));
}

} // namespace
