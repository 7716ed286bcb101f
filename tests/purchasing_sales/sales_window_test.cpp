// The sales delivery and return windows, headless on SQLite: a member's delivery typed in with the
// amount received and the change, saved and approved; the card method refused to an ordinary
// customer; a return approved; the buttons and keys of windows not built yet; the member card key;
// the whole-document discount key and the price columns without the price right; the discount
// buttons and flag check boxes of the grid; printing through a receipt format and the page
// subtotals of the delivered report format.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/main_window.h"
#include "purchasing_sales/windows/sales_delivery_window.h"
#include "purchasing_sales/windows/sales_return_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "tests/purchasing_sales/window_test_support.h"
#include "tests/support/pdf_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using documents::DocumentWindow;
using purchasing_sales::SalesDocumentWindow;
using purchasing_sales::TFormXS_THD;
using purchasing_sales::TFormXS_XSD;
using testing_support::choose;
using testing_support::openFromMenu;
using testing_support::pressKey;
using testing_support::typeCell;
using testing_support::typeLines;

namespace {

// Box titles come in two spellings, this one with a full-width colon and a plain one without it.
// Tests that expect the plain one write it out, so the two must not be merged.
const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01");
const QString kMember = QStringLiteral("20001");
const QString kOrdinary = QStringLiteral("30002"); // added by addSalesCustomerAndProducts
const QString kCash = QStringLiteral("1");
const QString kCard = QStringLiteral("3");
const QString kSaved = QStringLiteral("保存成功！");
const QString kApproved = QStringLiteral("审核通过成功！");

using WindowFactory = std::function<std::unique_ptr<SalesDocumentWindow>()>;
// The case tables hold these factories so that one test body runs on both windows through their
// common base. Each case makes a fresh window, so nothing typed in one case reaches the next.
const WindowFactory kDelivery = [] { return std::make_unique<TFormXS_XSD>(); };
const WindowFactory kReturn = [] { return std::make_unique<TFormXS_THD>(); };

// The tests calculate with the stock prepared here: P01 starts with 20 pieces worth 120, so 6 each
// at cost, and P02 with 5 worth 300, so 60 each. P01 sells at 10 and P02 at 100.
class SalesWindowTest : public testing_support::WindowTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base. The wrapper stops this method as
        // well, so the lines below do not run on a half-built account set.
        ASSERT_NO_FATAL_FAILURE(WindowTest::SetUp());
        foundation::OperatorContext& c = module().context();
        // These settings keep the expected amounts simple: no tax and a discount of 100, which
        // leaves the price whole. Cash as the default settlement is why the tests find a method
        // filled in without choosing one.
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.amountPerPoint = 1;
        c.defaultSettlement = kCash;
        c.defaultCustomer.clear();
        c.confirmBelowCost = false;
        // A member at the retail price without discount and without money on the card.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                 "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,'张小梅',:bm,"
                                 "2,'13800000001','零售价',100,0,0,0,0,0,0,0,0,0,0,0,0,'01','T')"),
                  {{"bm", kMember}});
        addSalesCustomerAndProducts();
        setStock(kWarehouse, QStringLiteral("P02"), 5, 300);
    }

    /// A new document of the customer from warehouse 01, with the products and quantities typed.
    static void enterDocument(DocumentWindow& w, const QString& customer,
                              const QList<std::pair<QString, QString>>& lines)
    {
        // The steps follow an operator's order: the new document first, then the warehouse and the
        // customer, and the product lines last. The document is left unsaved, so closing its
        // window straight afterwards raises a question.
        w.tbADDClick();
        choose(w.DBLookupComboboxEh_CK, kWarehouse);
        w.DBEdit_DW->setText(customer);
        // Setting the text in code moves no focus, so the handler for leaving the box is called by
        // hand. It makes the typed code the customer of the document; without it the box would
        // only show the text.
        w.DBEdit_DWExit();
        typeLines(w, lines);
    }

    // The column is KCSL for the quantity or KCJE for the amount at cost.
    double stock(const char* column, const QString& product) { return stockOf(kWarehouse, column, product); }
    double partnerNumber(const char* column, const QString& code)
    {
        // A column name cannot be a bound parameter, so it is put into the statement text and must
        // be a literal from the tests. The customer code is bound.
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)), {{"bm", code}});
    }
};

// One document of 50 goes through three entries of the amount received: more than is due, no
// number, and less than is due. It is then saved and approved with the last one, so the later
// figures build on 30 received and 20 owed.
TEST_F(SalesWindowTest, MemberDeliveryTypedInIsSavedAndApproved)
{
    TFormXS_XSD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售出库单"));
    enterDocument(w, kMember, {{QStringLiteral("P01"), QStringLiteral("5")}});
    // Only the customer, the product and the quantity were typed. The name, sale type and
    // settlement method must fill themselves in, and 5 pieces at 10 give the 50.00 below.
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("张小梅"));
    EXPECT_EQ(w.DBComboBox_LX->currentText(), QStringLiteral("零售"));
    EXPECT_EQ(w.DBEdit_JSFSMC->text(), QStringLiteral("现金"));
    EXPECT_EQ(w.lbSPMC->text(), QStringLiteral("矿泉水"));
    EXPECT_EQ(w.DBEdit_HJ->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w.DBEdit_YS->text(), QStringLiteral("50.00"));

    // 80 received on 50 due: 30 change, paid out of the cash line.
    w.DBEdit_SK->setText(QStringLiteral("80"));
    w.DBEdit_SKExit();
    EXPECT_EQ(w.DBEdit_14->text(), QStringLiteral("50.00"));
    EXPECT_EQ(w.DBEdit_ZL->text(), QStringLiteral("30.00"));
    ASSERT_EQ(w.model().settlement().rowCount(), 1);
    // The settlement line holds what the shop keeps, 80 - 30 = 50, and not the 80 handed over.
    EXPECT_EQ(w.model().settlement().value(0, QStringLiteral("JSJE")).toDouble(), 50);

    // A typed text that is no number keeps the amount.
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[收款]的值[8x]不是合法的数字！"));
    // The expected message is scripted before the action that raises it, here and in the other
    // tests, because the box is answered while the handler runs.
    w.DBEdit_SK->setText(QStringLiteral("8x"));
    w.DBEdit_SKExit();
    // The box returns to the last accepted amount, shown with two decimals, so the bad text does
    // not stay visible.
    EXPECT_EQ(w.DBEdit_SK->text(), QStringLiteral("80.00"));

    // 30 received, typed and saved straight away: 20 stays owed.
    w.DBEdit_SK->setText(QStringLiteral("30"));
    // The handler for leaving the box is deliberately not called after 30 was typed, so saving has
    // to take in the pending text itself. The menu entry is found by its position, the fourth, and
    // a reordered menu would trigger another command.
    w.PopupMenu2->actions().at(3)->trigger();
    EXPECT_EQ(w.DBMemo_BZ->toPlainText(), QStringLiteral("上门自提。"));
    prompter.expectMessage(kNotice, kSaved);
    w.tbSaveClick();
    // With 30 received on 50 there is no change. The box is then empty rather than 0.00, while the
    // stored field below is 0.
    EXPECT_TRUE(w.DBEdit_ZL->text().isEmpty());
    const QString id = w.Edit_ID->text();
    // Reads one field of the stored header by document number, so the checks below see the
    // database and not the window's copy.
    const auto stored = [&](const char* field) {
        return number(QStringLiteral("select %1 from XSD_ZB where ID=:id").arg(QLatin1String(field)), {{"id", id}});
    };
    // The whole 30 received counts as settled, and 50 - 30 = 20 stays unsettled. The settlement
    // lines checked further down must add up to the same 30.
    EXPECT_EQ(stored("SK"), 30);
    EXPECT_EQ(stored("XJS"), 30);
    EXPECT_EQ(stored("WJS"), 20);
    EXPECT_EQ(stored("ZL"), 0);
    EXPECT_EQ(text(QStringLiteral("select BZ from XSD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("上门自提。"));
    EXPECT_EQ(number(QStringLiteral("select sum(JSJE) from XSD_JS where ID=:id"), {{"id", id}}), 30);

    prompter.expectMessage(kNotice, kApproved);
    w.btOKClick();
    // Goods leave at cost and not at the selling price: 20 - 5 = 15 pieces, and 120 - 5 × 6 = 90
    // in value.
    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 15);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P01")), 90);
    // The receivable rises only by the unpaid 20, while the member's accumulated purchases rise by
    // the full 50.
    EXPECT_EQ(partnerNumber("YINSYE", kMember), 20);
    EXPECT_EQ(partnerNumber("LJXF", kMember), 50);
    // The balance shown in the window must be read again after approval, or it would still show
    // the amount from before the posting.
    EXPECT_EQ(w.stYINSYE->text(), QStringLiteral("20.00"));
    // An approved document is already posted, so its entry boxes must be locked.
    for (QWidget* control : std::initializer_list<QWidget*>{w.DBEdit_SK, w.DBComboBox_LX, w.DBEdit_DW})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(SalesWindowTest, CardMethodIsRefusedToAnOrdinaryCustomer)
{
    const struct
    {
        const char* name;
        WindowFactory create;
        const char* table;
        // The two windows word the card method differently in their refusals, so each case carries
        // its own text.
        QString message;
    } cases[] = {
        {"delivery", kDelivery, "XSD_ZB", QStringLiteral("普通客户不能使用[充值卡]结算方式！")},
        {"return", kReturn, "XTD_ZB", QStringLiteral("普通客户不能使用[储值卡]结算方式！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SalesDocumentWindow> w = c.create();
        enterDocument(*w, kOrdinary, {{QStringLiteral("P01"), QStringLiteral("2")}});
        choose(w->DBLookupComboboxEh_JSFS, kCard);
        EXPECT_EQ(w->DBEdit_JSFSMC->text(), QStringLiteral("储值卡"));
        prompter.expectMessage(kNotice, c.message);
        w->tbSaveClick();
        // Checked at once, so that a missing refusal is reported under this case and not at the
        // end of the test.
        prompter.verifyAllUsed();
        // Counting the whole table is enough because each case writes to a table of its own, which
        // is still empty here. The refused save must leave no header behind.
        EXPECT_EQ(number(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table))), 0);

        // Paid in cash the same document is saved.
        choose(w->DBLookupComboboxEh_JSFS, kCash);
        prompter.expectMessage(kNotice, kSaved);
        w->tbSaveClick();
        EXPECT_EQ(number(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table))), 1);
        // Everything is saved by now, so closing asks no question and none is scripted.
        w->close();
    }
}

TEST_F(SalesWindowTest, ReturnApprovalPutsTheGoodsBackAndOwesTheRest)
{
    TFormXS_THD w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("销售退货单"));
    enterDocument(w, kMember, {{QStringLiteral("P01"), QStringLiteral("3")}});
    EXPECT_EQ(w.DBComboBox_QX->currentText(), QStringLiteral("30"));
    // 3 pieces at 10 make 30 to be refunded. The 10 paid now leaves 20, which approval adds to
    // what the shop owes the member.
    EXPECT_EQ(w.DBEdit_YF->text(), QStringLiteral("30.00"));
    w.DBEdit_XF->setText(QStringLiteral("10"));
    w.paidNowExit();

    prompter.expectMessage(kNotice, kApproved);
    // The document was not saved beforehand. Approval stores it as well, with only the approval
    // message, and the header is then found in the table by its number.
    w.btOKClick();
    // Back at the cost of the product's last purchase price: 3 × 6.
    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 23);
    // The stock value grows by cost and not by the refund: 120 + 3 × 6 = 138, where the price of
    // 10 would give 150.
    EXPECT_EQ(stock("KCJE", QStringLiteral("P01")), 138);
    EXPECT_EQ(partnerNumber("YINFYE", kMember), 20);
    EXPECT_EQ(text(QStringLiteral("select SH from XTD_ZB where ID=:id"), {{"id", w.Edit_ID->text()}}),
              QStringLiteral("T"));
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.DBEdit_XF->isEnabled());
}

TEST_F(SalesWindowTest, WindowsNotBuiltYetKeepTheirButtonsAndKeysIdle)
{
    const struct
    {
        const char* name;
        WindowFactory create;
        QStringList buttons;
        // The return case lists no keys, so the key loop below does not run for it.
        QList<std::pair<int, Qt::KeyboardModifiers>> keys; ///< stock distribution, manager
    } cases[] = {
        {"delivery",
         kDelivery,
         {QStringLiteral("tbXF"), QStringLiteral("tbCL")},
         {{Qt::Key_F6, Qt::ShiftModifier}, {Qt::Key_Q, Qt::ControlModifier}}},
        {"return", kReturn, {QStringLiteral("tbXF")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SalesDocumentWindow> w = c.create();
        enterDocument(*w, kMember, {{QStringLiteral("P01"), QStringLiteral("1")}});
        for (const QString& name : c.buttons) {
            auto* button = w->findChild<QToolButton*>(name);
            // The check is fatal because the next line uses the pointer.
            ASSERT_NE(button, nullptr) << name.toStdString();
            EXPECT_FALSE(button->isEnabled()) << name.toStdString();
        }
        EXPECT_FALSE(w->btJSLC->isEnabled());
        for (const auto& [key, modifiers] : c.keys) {
            // The window must report the key as handled and still change nothing: the customer and
            // the single line stay as entered.
            EXPECT_TRUE(pressKey(*w, key, modifiers)) << key;
            EXPECT_EQ(w->model().masterText(QStringLiteral("DWBM")), kMember);
            EXPECT_EQ(w->model().lines().rowCount(), 1);
        }
        EXPECT_TRUE(w->sales().memberCardNumber().isEmpty());
        // The document was never saved, so closing asks first. The scripted Yes lets the window
        // go; without it the close would meet an unexpected question.
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                foundation::Answer::Yes);
        EXPECT_TRUE(w->close());
    }
}

TEST_F(SalesWindowTest, MemberCardKeyMakesTheCardsHolderTheCustomer)
{
    const struct
    {
        const char* name;
        WindowFactory create;
        std::optional<foundation::MemberCardChoice> dialog; ///< what the card dialog gives; none: cancelled
        QString customer;
        QString card;
    } cases[] = {
        {"delivery", kDelivery, foundation::MemberCardChoice{kMember, QStringLiteral("8800001")}, kMember,
         QStringLiteral("8800001")},
        {"return", kReturn, foundation::MemberCardChoice{kMember, QStringLiteral("8800001")}, kMember,
         QStringLiteral("8800001")},
        {"dialog cancelled", kDelivery, std::nullopt, kOrdinary, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SalesDocumentWindow> w = c.create();
        // The document starts with the ordinary customer, so a switch to the member shows, and a
        // cancelled dialog can be seen to keep the old one.
        enterDocument(*w, kOrdinary, {{QStringLiteral("P01"), QStringLiteral("1")}});
        pickers.expectMemberCard(c.dialog);
        EXPECT_TRUE(pressKey(*w, Qt::Key_F10, Qt::NoModifier));
        // Proves that the key did open the card dialog. In the cancelled case nothing else would
        // show it, because the document stays the same.
        pickers.verifyAllUsed();
        EXPECT_EQ(w->model().masterText(QStringLiteral("DWBM")), c.customer);
        EXPECT_EQ(w->sales().memberCardNumber(), c.card);
        // Changing the customer must not drop the lines already entered.
        EXPECT_EQ(w->model().lines().rowCount(), 1);
        prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                foundation::Answer::Yes);
        EXPECT_TRUE(w->close());
    }
}

// Both cases have the same document rights and no other rights, so the login name alone decides
// who may change prices.
TEST_F(SalesWindowTest, WholeDocumentDiscountAndPriceColumnsNeedThePriceRight)
{
    const struct
    {
        const char* login;
        bool priceRight;
    } cases[] = {{"admin", true}, {"liming", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        foundation::OperatorContext& context = module().context();
        // The operator is set before the window is created, so that the window is built under his
        // rights.
        context.loginName = QString::fromLatin1(c.login);
        context.documentRights = QStringLiteral("'XSD1','XSD2','XSD6','XSD7'");
        context.otherRights.clear();
        TFormXS_XSD w;
        w.tbADDClick();
        // The operator's warehouse list holds only the warehouses of his scope.
        w.model().setWarehouse(kWarehouse);
        // The customer goes in through the model because the box is read-only for the operator
        // without the price right.
        w.model().PartnerStep(kMember, false);
        typeCell(w, 0, "SPBM", QStringLiteral("P02"));

        // The last-price box, the price columns, the customer box and the sale type follow the rights.
        EXPECT_EQ(w.CheckBox_Price->isHidden(), !c.priceRight);
        for (const char* field : {"DJ", "ZK", "HJ", "DZ"})
            EXPECT_EQ(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QLatin1String(field))), !c.priceRight)
                << field;
        // These columns stay open to both operators, so a lock that covered the whole grid would
        // fail here.
        for (const char* field : {"SL", "ZP", "JF"})
            EXPECT_FALSE(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QLatin1String(field)))) << field;
        EXPECT_EQ(w.DBEdit_DW->isReadOnly(), !c.priceRight);
        EXPECT_EQ(w.DBComboBox_LX->isEnabled(), c.priceRight);

        // F7: the whole-document discount, asked only of an operator with the right.
        if (c.priceRight)
            prompter.expectInput(QStringLiteral("整单折扣"), QStringLiteral("请输入整单折扣："), QStringLiteral("90"));
        // The key counts as handled in both cases. Without the right no input is scripted, because
        // the operator must not be asked for a discount.
        EXPECT_TRUE(pressKey(w, Qt::Key_F7, Qt::NoModifier));
        prompter.verifyAllUsed();
        const double discount = c.priceRight ? 90 : 100;
        EXPECT_EQ(w.model().masterNumber(QStringLiteral("ZDZK")), discount);
        EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("ZK")), discount);
        // The amount can be compared with the discount because the line is one P02 at 100: 100 ×
        // 90 / 100 = 90, and without the right it stays 100.
        EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), discount);

        // Approval unlocks nothing that the rights keep locked.
        prompter.expectMessage(kNotice, kApproved);
        w.btOKClick();
        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        // Withdrawing the approval makes the document editable again, which is the moment a locked
        // price column could be opened by mistake. The checks below therefore come after it.
        w.btNotOKClick();
        EXPECT_EQ(w.DBGridEh1->isColumnReadOnly(w.DBGridEh1->columnOfField(QStringLiteral("DJ"))), !c.priceRight);
        EXPECT_EQ(w.DBComboBox_LX->isEnabled(), c.priceRight);
        prompter.verifyAllUsed();
    }
}

TEST_F(SalesWindowTest, DiscountButtonsStepOnlyDiscountableLines)
{
    TFormXS_XSD w;
    enterDocument(w, kMember, {{QStringLiteral("P02"), QStringLiteral("1")}});
    // The second argument is the direction, and each press moves the discount by one point: 100,
    // 99, 98. One piece at 100 then costs 98.
    w.DBGridEh1Columns11EditButtonDown(0, -1);
    w.DBGridEh1Columns11EditButtonDown(0, -1);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("ZK")), 98);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("JE")), 98);
    w.DBGridEh1Columns11EditButtonDown(0, 1);
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("ZK")), 99);

    // The check box of the discount flag turns it off; the buttons then do nothing, silently.
    w.flagCellClick(0, QStringLiteral("DZ"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("DZ")).toString(), QStringLiteral("F"));
    w.DBGridEh1Columns11EditButtonDown(0, -1);
    // The discount stays at 99, and no message is scripted, so a box raised here would be
    // unexpected.
    EXPECT_EQ(w.model().lineNumber(0, QStringLiteral("ZK")), 99);

    // A gift line has no discount amount.
    w.flagCellClick(0, QStringLiteral("ZP"));
    EXPECT_EQ(w.model().lines().value(0, QStringLiteral("ZP")).toString(), QStringLiteral("T"));
    // The field must be null and not zero.
    EXPECT_TRUE(w.model().lines().value(0, QStringLiteral("ZKJE")).isNull());
}

TEST_F(SalesWindowTest, ReceiptFormatsPrintTheirCopiesAndTheDeliveryIsMarkedPrinted)
{
    const struct
    {
        const char* name;
        WindowFactory create;
        const char* code;
        int copies; ///< printed of the format's 2
    } cases[] = {{"delivery", kDelivery, "XSD", 2}, {"return", kReturn, "XTD", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QString::fromLatin1(c.code);
        // An ordinary file takes the place of the printer port, so the test can read back exactly
        // the bytes that were sent.
        const QString device = QDir(foundation::printFormatFolder(foundation::FormatKind::Document))
                                   .filePath(code + QStringLiteral("-port"));
        // The file is created empty before printing, so whatever it holds afterwards comes from
        // this case.
        QFile empty(device);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        // The format below names LPT1 as its port, and this entry maps that name to the file. The
        // two names must match.
        foundation::defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT1"), device);
        // The stored format is replaced by a minimal one that prints only the document number,
        // with two copies asked for. The row is found by its code, so each case changes only its
        // own format.
        db().exec(QStringLiteral("update GG_PZ set FileName=:file,FileData=:data,AllCopies=2,AddDate=:added "
                                 "where ShortName=:code"),
                  {{"file", code + QStringLiteral(".qtf")},
                   {"data", QByteArray("[Public]\nXPPort=LPT1\n[Title]\nCount=1\nT0=[id]\n")},
                   // Stored after the shipped receipt format was copied in, so the stored one is used.
                   {"added", QDateTime::currentDateTime().addSecs(60)},
                   {"code", code}});

        std::unique_ptr<SalesDocumentWindow> w = c.create();
        enterDocument(*w, kMember, {{QStringLiteral("P01"), QStringLiteral("1")}});
        prompter.expectMessage(kNotice, QStringLiteral("打印完成！"));
        // Printing starts from an unsaved document, and only the printing message is expected.
        // Afterwards the window must hold no unsaved changes, so printing has stored the document
        // on the way.
        w->tbPrintClick();
        const QString id = w->Edit_ID->text();
        QFile printed(device);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const QByteArray receipt = QByteArray("\x1C&\r\n") + id.toLatin1() + QByteArray("\r\n\r\n\x1C.");
        // The output is compared byte for byte, so an extra copy or a stray byte fails. The
        // delivery prints both copies of the format and the return only one.
        EXPECT_EQ(printed.readAll(), receipt.repeated(c.copies));
        EXPECT_FALSE(w->model().hasUnsavedChanges());
        if (code == u"XSD") {
            EXPECT_EQ(text(QStringLiteral("select DY from XSD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
        }
        w->close();
    }
}

// Twelve lines with the quantities 1 to 12 at 10 each make 78 pieces and 780.00, spread over three
// pages with different subtotals.
TEST_F(SalesWindowTest, DeliveredDeliveryFormatPrintsTheSubtotalOfEachPage)
{
    TFormXS_XSD w;
    enterDocument(w, kMember, {});
    // The new document already has its first line, so the insert button is pressed only from the
    // second product on. Rows count from 0, hence i - 1 when the quantity is set.
    for (int i = 1; i <= 12; ++i) {
        if (i > 1)
            w.DBNavigator1->findChild<QToolButton*>(QStringLiteral("nbInsert"))->click();
        w.productModel().FillSP(QStringLiteral("P01"), documents::LookUpMode::ByCode);
        w.model().setLineText(i - 1, QStringLiteral("SL"), QString::number(i));
    }
    foundation::ResolvedFormat format = foundation::LoadDocumentFormat(QStringLiteral("XSD"));
    ASSERT_TRUE(QFile::exists(format.path)) << format.path.toStdString();
    EXPECT_EQ(format.engine(), foundation::FormatEngine::Report);
    // Five rows to a page fix where the pages break. This must be set before the print job is made
    // from the format.
    format.allRows = 5;
    const foundation::PrintJob job = w.printJob(format);
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("delivery.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();

    // 10 a unit: the pages hold lines 1-5, 6-10 and 11-12.
    const QString printed = testing_support::pdfText(pdf);
    // The extracted text separates pages by a form feed. Empty parts are skipped so that a
    // trailing separator does not count as a fourth page.
    const QStringList pages = printed.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // The check is fatal because the loop below reads three pages by index.
    ASSERT_EQ(pages.size(), 3) << printed.toStdString();
    // Each page counts its own lines only: 1 to 5 make 15 pieces, 6 to 10 make 40, and 11 and 12
    // make 23, each times 10.
    const char* subtotals[] = {"150.00", "400.00", "230.00"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pages.at(page).contains(QStringLiteral("本页小计：")));
        EXPECT_TRUE(pages.at(page).contains(QLatin1String(subtotals[page]))) << pages.at(page).toStdString();
    }
    EXPECT_TRUE(printed.contains(QStringLiteral("销售出库单")));
    // The last page also carries the total of the document, 150 + 400 + 230 = 780.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("780.00")));
}

TEST_F(SalesWindowTest, DeliveredReturnFormatPrintsTheRefund)
{
    TFormXS_THD w;
    enterDocument(w, kMember, {{QStringLiteral("P02"), QStringLiteral("1")}});
    w.DBEdit_XF->setText(QStringLiteral("40"));
    // The handler takes the typed 40 into the document, and the print job reads it from there. The
    // return is neither saved nor approved before it is printed.
    w.paidNowExit();
    const foundation::ResolvedFormat format = foundation::LoadDocumentFormat(QStringLiteral("XTD"));
    ASSERT_TRUE(QFile::exists(format.path)) << format.path.toStdString();
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("return.pdf"));
    const auto written = foundation::writeReportPdf(w.printJob(format), pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    // One P02 at 100 gives the amount due. The labels are searched together with their amounts, so
    // a figure printed under the wrong label fails.
    for (const QString& expected : {QStringLiteral("销售退货单"), QStringLiteral("张小梅"), QStringLiteral("电饭煲"),
                                    QStringLiteral("应付：100.00"), QStringLiteral("本次现付：40.00")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

TEST_F(SalesWindowTest, MenuCommandsOpenTheSalesWindows)
{
    // Each entry gives a menu command, the title its window must carry and a check of the window's
    // class, so a command that opens the wrong window fails even if the title matches.
    testing_support::expectMenuWindows(
        {
            {"XS_XSD", "销售出库单", [](QWidget* w) { return qobject_cast<TFormXS_XSD*>(w) != nullptr; }},
            {"XS_THD", "销售退货单", [](QWidget* w) { return qobject_cast<TFormXS_THD*>(w) != nullptr; }},
        },
        false);
}

} // namespace
