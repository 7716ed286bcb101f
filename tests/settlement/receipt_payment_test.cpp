// Receipts and payments on both engines, through their headless models: the open items a partner's
// receipt lists from the year floor on, the automatic allocation, approval and un-approval with the
// items' settled and outstanding amounts and the partner's balances; advances and their refusal to
// un-approve once used; the write-down right; opening items of two kinds for one partner; what the
// approval reads again inside its transaction.

#include "foundation/db/db_error.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "posting/partner_posting.h"
#include "posting/row_locks.h"
#include "settlement/open_items.h"
#include "settlement/receipt_payment.h"
#include "tests/settlement/settlement_fixture.h"
#include "tests/support/pdf_text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

using foundation::DbKind;
using posting::StockDirection;
using settlement::MoneySide;
using settlement::MoneySideRules;
using settlement::PaymentModel;
using settlement::ReceiptModel;
using settlement::ReceiptPaymentModel;
using testing_support::SettlementFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");
const QString kSaved = QStringLiteral("保存成功！");
const QString kCustomer = SettlementFixture::kCustomer;

class ReceiptPaymentTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addPartners();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A new document of the partner on the working date.
    void start(ReceiptPaymentModel& model, const QString& partner, bool advance = false)
    {
        model.FormCreate();
        model.setAdvance(advance);
        model.newDocument();
        model.PartnerStep(partner, false);
    }
    void open(ReceiptPaymentModel& model, const QString& id)
    {
        model.FormCreate();
        model.numberTextChanged(id);
        model.leaveNumberBox();
        ASSERT_TRUE(model.isOpen());
    }
    QStringList lineColumn(const ReceiptPaymentModel& model, const char* field)
    {
        QStringList values;
        for (int row = 0; row < model.lines().rowCount(); ++row) {
            const QVariant value = model.lines().value(row, QString::fromLatin1(field));
            values << (value.isNull() ? QStringLiteral("-") : value.toString());
        }
        return values;
    }
    QStringList amounts(const ReceiptPaymentModel& model, const char* field)
    {
        QStringList values;
        for (int row = 0; row < model.lines().rowCount(); ++row) {
            const QVariant value = model.lines().value(row, QString::fromLatin1(field));
            values << (value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble(), 'f', 2));
        }
        return values;
    }
    void approve(ReceiptPaymentModel& model, const QString& message = kApproved)
    {
        prompter.expectMessage(kNotice, message);
        model.approve();
    }
    void unapprove(ReceiptPaymentModel& model, const QString& message = kWithdrawn)
    {
        prompter.expectMessage(kNotice, message);
        model.unapprove();
    }
    void save(ReceiptPaymentModel& model)
    {
        prompter.expectMessage(kNotice, kSaved);
        model.saveDocument();
    }
    /// An operator other than the administrator, with every right of receipts and payments and
    /// `others` among the other rights.
    void logInClerk(const QString& others)
    {
        foundation::OperatorContext& c = module().context();
        c.loginName = QStringLiteral("liming");
        c.documentRights = QStringLiteral("'SKD1','SKD2','SKD3','SKD4','SKD5','SKD6','SKD7','FKD1','FKD2','FKD3',"
                                          "'FKD4','FKD5','FKD6','FKD7'");
        c.otherRights = others;
    }
};

// The receipt of 150 over deliveries of 100, 80 and 60: the allocation settles 100 and 50 and stops;
// approval lowers the two deliveries and the receivable, un-approval gives both back and the receipt
// lists the three open items again.
TEST_P(ReceiptPaymentTest, ReceiptAllocatedOverThreeDeliveriesApprovesAndUnapproves)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 120, 40);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X3"), QDate(2026, 12, 3), kCustomer, 60);
    // Settled in full, and not yet approved: neither is offered.
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X4"), QDate(2026, 12, 4), kCustomer, 30, 30);
    db().exec(QStringLiteral("update XSD_ZB set SH='F' where ID='X3'"));
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X5"), QDate(2026, 12, 3), kCustomer, 60);
    setBalances(kCustomer, 240, 0, 0, 0);

    ReceiptModel receipt;
    start(receipt, kCustomer);
    const QString id = receipt.currentNumber();
    EXPECT_EQ(lineColumn(receipt, "DJID"), (QStringList{"X1", "X2", "X5"}));
    EXPECT_EQ(lineColumn(receipt, "DJLX"), (QStringList{"XSD", "XSD", "XSD"}));
    EXPECT_EQ(amounts(receipt, "WJS"), (QStringList{"100.00", "80.00", "60.00"}));
    EXPECT_EQ(amounts(receipt, "XJS"), (QStringList{"-", "-", "-"}));

    ASSERT_TRUE(receipt.setMasterText(QStringLiteral("ZJE"), QStringLiteral("150")));
    receipt.tbAutoClick();
    EXPECT_EQ(amounts(receipt, "XJS"), (QStringList{"100.00", "50.00", "-"}));
    EXPECT_EQ(receipt.lineTotal(), 150);
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("ZJE")), 150);
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("YSE")), 150);
    EXPECT_EQ(receipt.footers().value(QStringLiteral("XJS")), QStringLiteral("150.00"));
    EXPECT_EQ(receipt.settlement().value(0, QStringLiteral("JSJE")).toDouble(), 150);

    approve(receipt);
    EXPECT_TRUE(receipt.isApproved());
    // The line without an amount was not kept.
    EXPECT_EQ(number(QStringLiteral("select count(*) from SKD_MX where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(text(QStringLiteral("select ZY from SKD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("收款[收款：王先生]"));
    EXPECT_EQ(number(QStringLiteral("select JSJE from SKD_JS where ID=:id"), {{"id", id}}), 150);
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 100);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 0);
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 90);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 30);
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X5")), 0);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X5")), 60);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 90);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 90);

    unapprove(receipt);
    EXPECT_FALSE(receipt.isApproved());
    EXPECT_EQ(text(QStringLiteral("select SH from SKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("F"));
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 0);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 100);
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 40);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 80);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 240);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 240);
    EXPECT_EQ(lineColumn(receipt, "DJID"), (QStringList{"X1", "X2", "X5"}));
    EXPECT_EQ(amounts(receipt, "XJS"), (QStringList{"-", "-", "-"}));
}

// The allocation's cases: nothing received settles every item in full; an amount ending on an item
// gives the next one nothing and stops there; lines after the stop keep their amounts.
TEST_P(ReceiptPaymentTest, AllocationWalksTheItemsFromTheFirst)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 80);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X3"), QDate(2026, 12, 3), kCustomer, 60);
    const struct
    {
        const char* name;
        const char* received;
        const char* thirdBefore;
        QStringList lines;
        double total;
    } cases[] = {
        {"nothing received", "", "", {"100.00", "80.00", "60.00"}, 240},
        {"ends on an item", "100", "", {"100.00", "0.00", "-"}, 100},
        {"stops before the third", "150", "7", {"100.00", "50.00", "7.00"}, 157},
        {"more than all", "500", "", {"100.00", "80.00", "60.00"}, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptModel receipt;
        start(receipt, kCustomer);
        if (*c.thirdBefore)
            receipt.setLineText(2, QStringLiteral("XJS"), QString::fromLatin1(c.thirdBefore));
        receipt.setMasterText(QStringLiteral("ZJE"), QString::fromLatin1(c.received));
        receipt.tbAutoClick();
        EXPECT_EQ(amounts(receipt, "XJS"), c.lines);
        EXPECT_EQ(receipt.lineTotal(), c.total);
        // The amount received follows the lines: cut down to them when it was more.
        EXPECT_EQ(receipt.masterNumber(QStringLiteral("ZJE")), c.total);
        EXPECT_TRUE(receipt.master().value(0, QStringLiteral("TJE")).isNull());
    }
}

// An advance received raises the advance balance and becomes an open item of payments; once a
// payment has refunded part of it, it cannot be un-approved, also not from a window that loaded it
// before the payment. Printing or exporting it from that window writes nothing of what the payment
// settled.
TEST_P(ReceiptPaymentTest, AdvanceReceiptRefundedByAPaymentRefusesUnapproval)
{
    ReceiptModel advance;
    start(advance, kCustomer, true);
    const QString id = advance.currentNumber();
    EXPECT_TRUE(advance.isAdvance());
    EXPECT_EQ(advance.lines().rowCount(), 0);
    EXPECT_FALSE(advance.writeDownEditable());
    ASSERT_TRUE(advance.setMasterText(QStringLiteral("ZJE"), QStringLiteral("500")));
    EXPECT_EQ(advance.masterNumber(QStringLiteral("WJS")), 500);
    approve(advance);
    EXPECT_EQ(text(QStringLiteral("select ZY from SKD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("收款[预收：王先生]"));
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), id), 500);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 500);
    EXPECT_EQ(balance(kCustomer, "WLYE"), -500);

    ReceiptModel stale;
    open(stale, id);

    PaymentModel refund;
    start(refund, kCustomer);
    ASSERT_EQ(lineColumn(refund, "DJID"), QStringList{id});
    EXPECT_EQ(lineColumn(refund, "DJLX"), QStringList{QStringLiteral("SKD")});
    EXPECT_EQ(amounts(refund, "YJS"), QStringList{QStringLiteral("500.00")});
    refund.setLineText(0, QStringLiteral("XJS"), QStringLiteral("200"));
    EXPECT_EQ(refund.masterNumber(QStringLiteral("YSE")), 200);
    EXPECT_EQ(refund.masterNumber(QStringLiteral("YFE")), 0);
    approve(refund);
    EXPECT_EQ(settled(QStringLiteral("SKD_ZB"), id), 200);
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), id), 300);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 300);
    EXPECT_EQ(balance(kCustomer, "WLYE"), -300);

    // Exporting runs the silent save, which has nothing of the advance to write back.
    ASSERT_TRUE(stale.prepareOutput(QStringLiteral("Export")));
    EXPECT_EQ(settled(QStringLiteral("SKD_ZB"), id), 200);
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), id), 300);

    unapprove(stale, QStringLiteral("取消审核失败！原因：该单已有其它相关结算记录，不能取消审核！"));
    EXPECT_TRUE(stale.isApproved());
    ReceiptModel reopened;
    open(reopened, id);
    unapprove(reopened, QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
    EXPECT_EQ(text(QStringLiteral("select SH from SKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 300);

    // Once the refund is taken back, the advance is whole again and may go.
    unapprove(refund);
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), id), 500);
    ReceiptModel whole;
    open(whole, id);
    unapprove(whole);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 0);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 0);
}

// Ticking the advance box drops the lines; clearing it lists the open items again, without amounts.
TEST_P(ReceiptPaymentTest, AdvanceBoxClearsAndReloadsTheLines)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    ReceiptModel receipt;
    start(receipt, kCustomer);
    receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("40"));
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("ZJE")), 40);

    receipt.setAdvance(true);
    EXPECT_TRUE(receipt.isAdvance());
    EXPECT_EQ(receipt.lines().rowCount(), 0);
    EXPECT_EQ(receipt.masterText(QStringLiteral("ZY")), QStringLiteral("预收货款"));
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("WJS")), 40);

    receipt.setAdvance(false);
    EXPECT_EQ(receipt.masterText(QStringLiteral("ZY")), QStringLiteral("收货款"));
    EXPECT_EQ(lineColumn(receipt, "DJID"), QStringList{QStringLiteral("X1")});
    EXPECT_EQ(amounts(receipt, "XJS"), QStringList{QStringLiteral("-")});
    EXPECT_TRUE(receipt.master().value(0, QStringLiteral("WJS")).isNull());
}

// Without the write-down right a receipt of less than its lines is refused at the save with the
// right's own message and the focus on the amount received; with it, the difference is the write-down,
// which a reopened receipt keeps and the approval books: the lines settled in full, the money received.
TEST_P(ReceiptPaymentTest, WriteDownNeedsItsRightAndSurvivesReopening)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    setBalances(kCustomer, 100, 0, 0, 0);
    logInClerk(QStringLiteral("'SEE_ALL_DJ'"));
    {
        ReceiptModel receipt;
        start(receipt, kCustomer);
        EXPECT_FALSE(receipt.writeDownEditable());
        receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("100"));
        ASSERT_TRUE(receipt.setMasterText(QStringLiteral("ZJE"), QStringLiteral("90")));
        EXPECT_FALSE(receipt.setMasterText(QStringLiteral("TJE"), QStringLiteral("10")));
        EXPECT_TRUE(receipt.master().value(0, QStringLiteral("TJE")).isNull());
        QSignalSpy focus(&receipt, &ReceiptPaymentModel::focusRequested);
        prompter.expectMessage(
            kNotice, QStringLiteral("对不起，您没有[整单调价权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
        receipt.saveDocument();
        EXPECT_TRUE(receipt.isNew());
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.last().at(0).toString(), QStringLiteral("ZJE"));
        EXPECT_EQ(number(QStringLiteral("select count(*) from SKD_ZB")), 0);
    }

    logInClerk(QStringLiteral("'SEE_ALL_DJ','JETJ'"));
    QString id;
    {
        ReceiptModel receipt;
        start(receipt, kCustomer);
        id = receipt.currentNumber();
        EXPECT_TRUE(receipt.writeDownEditable());
        receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("100"));
        ASSERT_TRUE(receipt.setMasterText(QStringLiteral("ZJE"), QStringLiteral("90")));
        EXPECT_EQ(receipt.masterNumber(QStringLiteral("TJE")), 10);
        save(receipt);
    }
    // Reopened by a clerk without the right: the stored write-down stands.
    logInClerk(QStringLiteral("'SEE_ALL_DJ'"));
    ReceiptModel reopened;
    open(reopened, id);
    EXPECT_EQ(reopened.masterNumber(QStringLiteral("TJE")), 10);
    EXPECT_EQ(reopened.masterNumber(QStringLiteral("ZJE")), 90);
    EXPECT_EQ(reopened.lineTotal(), 100);
    EXPECT_FALSE(reopened.hasUnsavedChanges());
    approve(reopened);
    EXPECT_EQ(number(QStringLiteral("select JSJE from SKD_JS where ID=:id"), {{"id", id}}), 90);
    EXPECT_EQ(number(QStringLiteral("select TJE from SKD_ZB where ID=:id"), {{"id", id}}), 10);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 0);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 0);
}

// The checks of a save, in their order, with their texts and the field they focus.
TEST_P(ReceiptPaymentTest, SaveChecksInOrder)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    const struct
    {
        const char* name;
        std::function<void(ReceiptModel&)> fill;
        const char* message;
        const char* focus;
    } cases[] = {
        {"no partner", [](ReceiptModel&) {}, "还没有填写[往来单位]呢！", "DWBM"},
        {"no method",
         [](ReceiptModel& r) {
             r.PartnerStep(kCustomer, false);
             r.master().setValue(0, QStringLiteral("JSFSBM"), QVariant());
         },
         "还没有填写[结算方式]呢！", "JSFSBM"},
        {"no amount", [](ReceiptModel& r) { r.PartnerStep(kCustomer, false); }, "还没有填写[实收金额]或[调减]呢！",
         "ZJE"},
        {"more than the lines",
         [](ReceiptModel& r) {
             r.PartnerStep(kCustomer, false);
             r.setLineText(0, QStringLiteral("XJS"), QStringLiteral("50"));
             r.setMasterText(QStringLiteral("ZJE"), QStringLiteral("50.02"));
         },
         "[实收金额]不能大于[收款合计]！", "ZJE"},
        {"more than outstanding",
         [](ReceiptModel& r) {
             r.PartnerStep(kCustomer, false);
             r.setLineText(0, QStringLiteral("XJS"), QStringLiteral("100.01"));
         },
         "当前行的[本次收款]大于[未结算金额]！", "XJS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptModel receipt;
        receipt.FormCreate();
        receipt.newDocument();
        c.fill(receipt);
        QSignalSpy focus(&receipt, &ReceiptPaymentModel::focusRequested);
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        receipt.saveDocument();
        EXPECT_TRUE(receipt.isNew());
        ASSERT_FALSE(focus.isEmpty());
        EXPECT_EQ(focus.last().at(0).toString(), QString::fromLatin1(c.focus));
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) from SKD_ZB")), 0);
}

// An opening document holding a receivable and a prepayment of one partner under one source number:
// each kind is listed on its own line and settled on its own item, never the other; sources dated
// before the year of an approved opening document are not offered.
TEST_P(ReceiptPaymentTest, OpeningItemsOfTwoKindsAreSettledEachOnItsOwn)
{
    db().exec(QStringLiteral("insert into QCWLD_ZB (ID,RQ,SH) values ('QC01',:rq,'T')"),
              {{"rq", QDateTime(QDate(2026, 1, 5), QTime(0, 0))}});
    const auto item = [this](int line, const char* kind, double amount, const char* summary) {
        db().exec(QStringLiteral("insert into QCWLD_MX (ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,EJS,WJS,ZY) values "
                                 "('QC01',:xh,'期初往来余额单','QC01',:rq,:dw,'王先生',:kx,:je,0,:je,:zy)"),
                  {{"xh", line},
                   {"rq", QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
                   {"dw", kCustomer},
                   {"kx", QString::fromUtf8(kind)},
                   {"je", amount},
                   {"zy", QString::fromUtf8(summary)}});
    };
    item(1, "应收账款", 300, "");
    item(2, "预付账款", 200, "旧订金");
    // A payable of the same partner: payments settle it, receipts do not.
    item(3, "应付账款", 70, "");
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X-OLD"), QDate(2025, 12, 20), kCustomer, 40);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 3, 1), kCustomer, 50);
    setBalances(kCustomer, 390, 0, 70, 200);

    ReceiptModel receipt;
    start(receipt, kCustomer);
    ASSERT_EQ(lineColumn(receipt, "DJLX"), (QStringList{"XSD", "QCWLD-YS", "QCWLD-YF"}));
    EXPECT_EQ(lineColumn(receipt, "DJID"), (QStringList{"X1", "QC01", "QC01"}));
    EXPECT_EQ(lineColumn(receipt, "ZY"),
              (QStringList{"往来", "期初往来余额-应收账款", "期初往来余额-预付账款-旧订金"}));
    receipt.setLineText(1, QStringLiteral("XJS"), QStringLiteral("120"));
    receipt.setLineText(2, QStringLiteral("XJS"), QStringLiteral("50"));
    EXPECT_EQ(receipt.firstPart(), 120);
    EXPECT_EQ(receipt.secondPart(), 50);
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("YSE")), 120);
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("YFE")), 50);
    approve(receipt);

    const auto openingItem = [this](const char* kind, const char* field) {
        return number(QStringLiteral("select %1 from QCWLD_MX where ID='QC01' and KXLX=:kx").arg(QLatin1String(field)),
                      {{"kx", QString::fromUtf8(kind)}});
    };
    EXPECT_EQ(openingItem("应收账款", "EJS"), 120);
    EXPECT_EQ(openingItem("应收账款", "WJS"), 180);
    EXPECT_EQ(openingItem("预付账款", "EJS"), 50);
    EXPECT_EQ(openingItem("预付账款", "WJS"), 150);
    EXPECT_EQ(openingItem("应付账款", "WJS"), 70);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 270);
    EXPECT_EQ(balance(kCustomer, "YUFYE"), 150);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 270 - 70 + 150);

    // The payment side reads the same suffixes as other kinds: "QCWLD-YF" is its payable.
    PaymentModel payment;
    start(payment, kCustomer);
    EXPECT_EQ(lineColumn(payment, "DJLX"), QStringList{QStringLiteral("QCWLD-YF")});
    EXPECT_EQ(lineColumn(payment, "ZY"), QStringList{QStringLiteral("期初往来余额-应付账款")});
    payment.setLineText(0, QStringLiteral("XJS"), QStringLiteral("70"));
    approve(payment);
    EXPECT_EQ(openingItem("应付账款", "WJS"), 0);
    EXPECT_EQ(openingItem("预付账款", "WJS"), 150);
    EXPECT_EQ(balance(kCustomer, "YINFYE"), 0);

    unapprove(receipt);
    EXPECT_EQ(openingItem("应收账款", "WJS"), 300);
    EXPECT_EQ(openingItem("预付账款", "WJS"), 200);
    EXPECT_EQ(balance(kCustomer, "YUFYE"), 200);
}

// The approval reads each source again inside its transaction: what changed since the receipt was
// filled refuses the whole approval, which leaves every source, the partner and the receipt as they
// were.
TEST_P(ReceiptPaymentTest, ApprovalRefusesSourcesChangedSinceTheyWereListed)
{
    const struct
    {
        const char* name;
        const char* change;
        const char* message;
    } cases[] = {
        {"settled meanwhile", "update XSD_ZB set EJS=70,WJS=30 where ID='X2'",
         "审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！"},
        {"deleted meanwhile", "delete from XSD_ZB where ID='X2'", "审核通过失败！原因：单据[X2]已不存在！"},
        {"unknown kind", "update SKD_MX set DJLX='GG_ZT' where DJID='X2'", "审核通过失败！原因：单据类型[GG_ZT]无效！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from XSD_ZB"));
        approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
        approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 80);
        setBalances(kCustomer, 180, 0, 0, 0);
        ReceiptModel receipt;
        start(receipt, kCustomer);
        receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("100"));
        receipt.setLineText(1, QStringLiteral("XJS"), QStringLiteral("40"));
        save(receipt);
        db().exec(QString::fromUtf8(c.change));

        approve(receipt, QString::fromUtf8(c.message));
        EXPECT_FALSE(receipt.isApproved());
        EXPECT_EQ(text(QStringLiteral("select SH from SKD_ZB where ID=:id"), {{"id", receipt.currentNumber()}}),
                  QStringLiteral("F"));
        EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 100);
        EXPECT_EQ(balance(kCustomer, "YINSYE"), 180);
    }
}

// Two clerks approve receipts against one delivery at once, each on its own connection: the second
// waits for the first's lock on the delivery, then finds less outstanding than its line and is refused.
TEST_P(ReceiptPaymentTest, TwoReceiptsApprovedAtOnceAgainstOneItemPostOnce)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    setBalances(kCustomer, 100, 0, 0, 0);
    ReceiptModel receipt;
    start(receipt, kCustomer);
    receipt.setLineText(0, QStringLiteral("XJS"), QStringLiteral("80"));
    save(receipt);

    auto other = testDatabase().connectAgain();
    auto probe = testDatabase().connectAgain();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(probe, nullptr);
    // The other clerk's approval of 60 on the same delivery, held open until this one waits for it.
    const MoneySideRules& rules = MoneySideRules::of(MoneySide::Receipt);
    other->begin();
    posting::LockPartners(*other, {kCustomer});
    settlement::SettleOpenItem(*other, rules, kCustomer, QStringLiteral("XSD"), QStringLiteral("X1"), 60,
                               StockDirection::Approve);
    posting::PartnerQuery partner(*other, kCustomer);
    posting::UpdatePartnerBalance(partner, QStringLiteral("YINSYE"), false, 60, false);
    partner.dataSet().writeChanges(*other);
    std::atomic<bool> waited = false;
    std::thread watcher([&] {
        QElapsedTimer timer;
        timer.start();
        while (!waited && timer.elapsed() < 5000) {
            waited = probe
                         ->scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                                 "datname=current_database() and wait_event_type='Lock'"))
                         .toInt() > 0;
            if (!waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        other->commit();
    });
    approve(receipt, QStringLiteral("审核通过失败！原因：当前行的[本次收款]大于[未结算金额]！"));
    watcher.join();

    EXPECT_TRUE(waited);
    EXPECT_FALSE(receipt.isApproved());
    EXPECT_EQ(settled(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 60);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 40);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 40);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 40);
}

// The delivered formats of receipts and payments print the document's lines, the amount received or
// paid, in figures and in words, under the kind's title.
TEST_P(ReceiptPaymentTest, DeliveredFormatsPrintTheLinesAndTheAmount)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 150);
    approvedDocument(QStringLiteral("RKD_ZB"), QStringLiteral("R1"), QDate(2026, 12, 1), kCustomer, 80);
    const struct
    {
        MoneySide side;
        const char* source;
        const char* amount;
        QStringList texts;
    } cases[] = {
        {MoneySide::Receipt, "X1", "150", {"收款单", "本次收款", "X1", "王先生", "实收金额：150.00", "壹佰伍拾"}},
        {MoneySide::Payment, "R1", "80", {"付款单", "本次付款", "R1", "王先生", "实付金额：80.00", "捌拾"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::unique_ptr<ReceiptPaymentModel> model;
        if (c.side == MoneySide::Receipt)
            model = std::make_unique<ReceiptModel>();
        else
            model = std::make_unique<PaymentModel>();
        start(*model, kCustomer);
        ASSERT_EQ(model->lines().rowCount(), 1);
        model->setLineText(0, QStringLiteral("XJS"), QString::fromLatin1(c.amount));
        const std::optional<foundation::ResolvedFormat> format = model->preparePrint();
        ASSERT_TRUE(format);
        foundation::PrintJob job;
        job.formatPath = format->path;
        job.sources = {{QStringLiteral("SQL_ZB"), &model->master()}, {QStringLiteral("SQL_MX"), &model->lines()}};
        foundation::setDocumentPrintVariables(job, &model->master(), &model->lines(), QStringLiteral("SQL_MX"),
                                              model->kind().caption, model->masterNumber(QStringLiteral("ZJE")));
        const QString pdf = QDir(foundation::printFormatFolder(foundation::FormatKind::Document))
                                .filePath(model->kind().code + QStringLiteral(".pdf"));
        const auto written = foundation::writeReportPdf(job, pdf);
        ASSERT_TRUE(written) << written.message().toStdString();
        const QString printed = testing_support::pdfText(pdf);
        for (const QString& expected : c.texts)
            EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << " in " << printed.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptPaymentTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
