// Income and expense documents on both engines, through their headless models: the amount chain of the
// lines, the part received at once and the rest left open on the document, the settled amounts kept
// as stored when a saved document is opened again, the partner's receivable or payable moved by the
// approval, a receipt settling the open rest and the un-approval it then refuses, and the save checks.

#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "settlement/deferred_expense.h"
#include "settlement/income_expense.h"
#include "settlement/receipt_payment.h"
#include "settlement/settlement_history.h"
#include "tests/settlement/settlement_fixture.h"
#include "tests/support/pdf_text.h"

#include <QDir>

#include <gtest/gtest.h>

using foundation::DbKind;
using settlement::ExpenseModel;
using settlement::IncomeExpenseModel;
using settlement::IncomeModel;
using settlement::IncomeSide;
using settlement::ReceiptModel;
using testing_support::SettlementFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");
const QString kSaved = QStringLiteral("保存成功！");
const QString kCustomer = SettlementFixture::kCustomer;
const QString kSupplier = SettlementFixture::kSupplier;
const QString kSettledElsewhere = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");

class IncomeExpenseTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addPartners();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A new document with `partner` (none when empty) and the lines of `accounts` and `amounts`.
    void start(IncomeExpenseModel& model, const QString& partner, const QStringList& accounts,
               const QStringList& amounts)
    {
        model.FormCreate();
        model.newDocument();
        ASSERT_TRUE(model.isOpen());
        if (!partner.isEmpty())
            model.PartnerStep(partner, false);
        for (int i = 0; i < accounts.size(); ++i) {
            const int row = i < model.lines().rowCount() ? i : model.appendLine();
            model.setLineText(row, QStringLiteral("KMBM"), accounts[i]);
            model.setLineText(row, QStringLiteral("JE"), amounts.value(i));
        }
    }
    void open(IncomeExpenseModel& model, const QString& id)
    {
        model.FormCreate();
        model.numberTextChanged(id);
        model.leaveNumberBox();
        ASSERT_TRUE(model.isOpen());
    }
    /// "ZJE XJS EJS WJS" of the model's master, and the settlement line's `JSJE`.
    static QString amounts(IncomeExpenseModel& model)
    {
        QStringList parts;
        for (const char* field : {"ZJE", "XJS", "EJS", "WJS"})
            parts << QString::number(model.masterNumber(QString::fromLatin1(field)), 'f', 2);
        parts << QString::number(model.settlement().value(0, QStringLiteral("JSJE")).toDouble(), 'f', 2);
        return parts.join(u' ');
    }
    /// The same as stored.
    QString storedAmounts(const QString& table, const QString& id)
    {
        QStringList parts;
        for (const char* field : {"ZJE", "XJS", "EJS", "WJS"})
            parts << QString::number(
                number(QStringLiteral("select %1 from %2_ZB where ID=:id").arg(QLatin1String(field), table),
                       {{"id", id}}),
                'f', 2);
        parts << QString::number(number(QStringLiteral("select JSJE from %1_JS where ID=:id").arg(table), {{"id", id}}),
                                 'f', 2);
        return parts.join(u' ');
    }
};

// An income of 300 + 200 of which 350 is received at once: 150 stays open on the document, survives
// reopening (a later line change still takes the whole total again), and the approval adds it to the
// customer's receivable. A receipt then settles 100 of it; the un-approval is refused from then on,
// whether the window read the document before the receipt or after it.
TEST_P(IncomeExpenseTest, PartReceivedIncomeStaysReceivableUntilAReceiptSettlesIt)
{
    setBalances(kCustomer, 20, 0, 0, 0);
    IncomeModel income;
    start(income, kCustomer, {"5102", "5201"}, {"300", "200"});
    const QString id = income.currentNumber();
    EXPECT_EQ(income.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    EXPECT_EQ(income.lines().value(0, QStringLiteral("KMQC")).toString(), QStringLiteral("其他业务收入"));
    EXPECT_EQ(income.lines().value(1, QStringLiteral("KM1BM")).toString(), QStringLiteral("5201"));
    EXPECT_EQ(amounts(income), QStringLiteral("500.00 500.00 500.00 0.00 500.00"));
    ASSERT_TRUE(income.setMasterText(QStringLiteral("XJS"), QStringLiteral("350")));
    EXPECT_EQ(amounts(income), QStringLiteral("500.00 350.00 350.00 150.00 350.00"));
    prompter.expectMessage(kNotice, kSaved);
    income.saveDocument();
    EXPECT_EQ(storedAmounts(QStringLiteral("SRD"), id), QStringLiteral("500.00 350.00 350.00 150.00 350.00"));
    EXPECT_EQ(text(QStringLiteral("select ZY from SRD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("收入[其他业务收入]"));

    {
        IncomeModel reopened;
        open(reopened, id);
        EXPECT_EQ(amounts(reopened), QStringLiteral("500.00 350.00 350.00 150.00 350.00"));
        EXPECT_FALSE(reopened.hasUnsavedChanges());
        reopened.setLineText(1, QStringLiteral("JE"), QStringLiteral("100"));
        EXPECT_EQ(amounts(reopened), QStringLiteral("400.00 400.00 400.00 0.00 400.00"));
    }

    IncomeModel approved;
    open(approved, id);
    prompter.expectMessage(kNotice, kApproved);
    approved.approve();
    EXPECT_EQ(text(QStringLiteral("select SH from SRD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(storedAmounts(QStringLiteral("SRD"), id), QStringLiteral("500.00 350.00 350.00 150.00 350.00"));
    EXPECT_DOUBLE_EQ(balance(kCustomer, "YINSYE"), 170);
    EXPECT_DOUBLE_EQ(balance(kCustomer, "WLYE"), 170);

    ReceiptModel receipt;
    receipt.FormCreate();
    receipt.newDocument();
    receipt.PartnerStep(kCustomer, false);
    const int item = receipt.lines().locate(QStringLiteral("DJID"), id);
    ASSERT_GE(item, 0);
    EXPECT_EQ(receipt.lines().value(item, QStringLiteral("DJLX")).toString(), QStringLiteral("SRD"));
    EXPECT_DOUBLE_EQ(receipt.lineNumber(item, QStringLiteral("YJS")), 500);
    EXPECT_DOUBLE_EQ(receipt.lineNumber(item, QStringLiteral("WJS")), 150);
    receipt.setLineText(item, QStringLiteral("XJS"), QStringLiteral("100"));
    prompter.expectMessage(kNotice, kApproved);
    receipt.approve();
    EXPECT_EQ(storedAmounts(QStringLiteral("SRD"), id), QStringLiteral("500.00 350.00 450.00 50.00 350.00"));
    EXPECT_DOUBLE_EQ(balance(kCustomer, "YINSYE"), 70);

    foundation::DataSet history;
    ASSERT_TRUE(settlement::LoadSettlementHistory(db(), QStringLiteral("SRD"), approved.master(), history));
    double settledTotal = 0;
    for (int row = 0; row < history.rowCount(); ++row)
        if (history.value(row, QStringLiteral("LX")).toString() == u"收款单")
            settledTotal += history.value(row, QStringLiteral("JE")).toDouble();
    EXPECT_DOUBLE_EQ(settledTotal, 100);

    // Read before the receipt: the transaction finds the settlement as stored now.
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + kSettledElsewhere);
    approved.unapprove();
    IncomeModel later;
    open(later, id);
    prompter.expectMessage(kNotice, kSettledElsewhere);
    later.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from SRD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(balance(kCustomer, "YINSYE"), 70);
}

// Income and expense, with and without partner: the approval moves the receivable or the payable by
// what is left open, which the receipt or the payment then lists as an open item, and the
// un-approval takes it back; without partner the rest stays on the document alone.
TEST_P(IncomeExpenseTest, ApprovalMovesTheSidesBalanceByTheOpenRest)
{
    struct Case
    {
        IncomeSide side;
        QString partner;
        const char* balanceField;
        double balanceAfter;
    };
    const Case cases[] = {
        {IncomeSide::Income, kCustomer, "YINSYE", 60},
        {IncomeSide::Expense, kSupplier, "YINFYE", 60},
        {IncomeSide::Income, QString(), "YINSYE", 0},
        {IncomeSide::Expense, QString(), "YINFYE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(c.side == IncomeSide::Income ? "SRD" : "ZCD", c.partner).toStdString());
        setBalances(kCustomer, 0, 0, 0, 0);
        setBalances(kSupplier, 0, 0, 0, 0);
        std::unique_ptr<IncomeExpenseModel> model;
        if (c.side == IncomeSide::Income)
            model = std::make_unique<IncomeModel>();
        else
            model = std::make_unique<ExpenseModel>();
        const QString account = c.side == IncomeSide::Income ? QStringLiteral("5301") : QStringLiteral("550101");
        start(*model, c.partner, {account}, {"100"});
        ASSERT_TRUE(model->setMasterText(QStringLiteral("XJS"), QStringLiteral("40")));
        const QString id = model->currentNumber();
        const QString table = model->rules().code;
        prompter.expectMessage(kNotice, kApproved);
        model->approve();
        EXPECT_EQ(storedAmounts(table, id), QStringLiteral("100.00 40.00 40.00 60.00 40.00"));
        const QString partner = c.partner.isEmpty() ? kCustomer : c.partner;
        EXPECT_DOUBLE_EQ(balance(partner, c.balanceField), c.balanceAfter);
        if (!c.partner.isEmpty()) {
            // The open rest is an item the side's receipt or payment lists.
            std::unique_ptr<settlement::ReceiptPaymentModel> settler;
            if (c.side == IncomeSide::Income)
                settler = std::make_unique<ReceiptModel>();
            else
                settler = std::make_unique<settlement::PaymentModel>();
            settler->FormCreate();
            settler->newDocument();
            settler->PartnerStep(c.partner, false);
            const int item = settler->lines().locate(QStringLiteral("DJID"), id);
            ASSERT_GE(item, 0);
            EXPECT_EQ(settler->lines().value(item, QStringLiteral("DJLX")).toString(), table);
            EXPECT_DOUBLE_EQ(settler->lineNumber(item, QStringLiteral("YJS")), 100);
            EXPECT_DOUBLE_EQ(settler->lineNumber(item, QStringLiteral("WJS")), 60);
        }
        prompter.expectMessage(kNotice, kWithdrawn);
        model->unapprove();
        EXPECT_DOUBLE_EQ(balance(partner, c.balanceField), 0);
        EXPECT_EQ(text(QStringLiteral("select SH from %1_ZB where ID=:id").arg(table), {{"id", id}}),
                  QStringLiteral("F"));
    }
}

// The save's checks stop at the first failure with the side's own words: the handler, the settlement
// method, more received than due, a line with an account but no amount, no line at all. A line
// without account is dropped, its amount with it.
TEST_P(IncomeExpenseTest, SaveChecksInOrder)
{
    struct Case
    {
        IncomeSide side;
        std::function<void(IncomeExpenseModel&)> spoil;
        QString message;
    };
    const auto set = [](const char* field, const char* value) {
        return [=](IncomeExpenseModel& m) { m.setMasterValue(QString::fromLatin1(field), QString::fromLatin1(value)); };
    };
    const Case cases[] = {
        {IncomeSide::Income, set("JBRBM", ""), QStringLiteral("还没有填写[经办人]呢！")},
        {IncomeSide::Income, [](IncomeExpenseModel& m) { m.master().setValue(0, QStringLiteral("JSFSBM"), QString()); },
         QStringLiteral("还没有填写[结算方式]呢！")},
        {IncomeSide::Income,
         [](IncomeExpenseModel& m) { m.setMasterText(QStringLiteral("XJS"), QStringLiteral("120")); },
         QStringLiteral("[本次现收]不能大于[应收金额]！")},
        {IncomeSide::Expense,
         [](IncomeExpenseModel& m) { m.setMasterText(QStringLiteral("XJS"), QStringLiteral("120")); },
         QStringLiteral("[本次现付]不能大于[应付金额]！")},
        {IncomeSide::Income,
         [](IncomeExpenseModel& m) {
             const int row = m.appendLine();
             m.setLineText(row, QStringLiteral("KMBM"), QStringLiteral("5102"));
         },
         QStringLiteral("当前行的[金额]还没有填写呢！")},
        {IncomeSide::Expense, [](IncomeExpenseModel& m) { m.setLineText(0, QStringLiteral("KMBM"), QString()); },
         QStringLiteral("还没有填写费用明细呢！")},
        {IncomeSide::Income, [](IncomeExpenseModel& m) { m.setLineText(0, QStringLiteral("KMBM"), QString()); },
         QStringLiteral("还没有填写收入明细呢！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        std::unique_ptr<IncomeExpenseModel> model;
        if (c.side == IncomeSide::Income)
            model = std::make_unique<IncomeModel>();
        else
            model = std::make_unique<ExpenseModel>();
        start(*model, QString(), {c.side == IncomeSide::Income ? "5102" : "5503"}, {"100"});
        c.spoil(*model);
        prompter.expectMessage(kNotice, c.message);
        model->saveDocument();
        EXPECT_EQ(number(QStringLiteral("select count(*) from %1_ZB").arg(model->rules().code)), 0);
    }

    // An account code outside the list is not taken; a line left without one goes at the save.
    IncomeModel income;
    start(income, QString(), {"5102", "1001"}, {"100", "30"});
    EXPECT_TRUE(income.lines().value(1, QStringLiteral("KMBM")).toString().isEmpty());
    EXPECT_DOUBLE_EQ(income.masterNumber(QStringLiteral("ZJE")), 130);
    prompter.expectMessage(kNotice, kSaved);
    income.saveDocument();
    EXPECT_EQ(storedAmounts(QStringLiteral("SRD"), income.currentNumber()),
              QStringLiteral("100.00 100.00 100.00 0.00 100.00"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from SRD_MX")), 1);
    EXPECT_EQ(income.footers().value(QStringLiteral("JE")).trimmed(), QStringLiteral("100.00"));
    // The next document starts with no total of its own.
    income.newDocument();
    EXPECT_TRUE(income.footers().value(QStringLiteral("JE")).trimmed().isEmpty());
}

// The delivered formats of the income, expense, deferred expense and amortisation documents print
// their lines and the amount, in figures and in words.
TEST_P(IncomeExpenseTest, DeliveredFormatsPrintTheLinesAndTheAmount)
{
    {
        settlement::DeferredExpenseModel deferred;
        deferred.FormCreate();
        deferred.newDocument();
        deferred.setLineText(0, QStringLiteral("KMBM"), QStringLiteral("1301"));
        deferred.setLineText(0, QStringLiteral("DTX"), QStringLiteral("90"));
        prompter.expectMessage(kNotice, kApproved);
        deferred.approve();
    }
    const struct
    {
        std::function<settlement::SettlementDocumentModel*()> make;
        QStringList texts;
    } cases[] = {
        {[] { return new IncomeModel; }, {"收入项目名称", "其他业务收入", "应收金额：70.00", "柒拾"}},
        {[] { return new ExpenseModel; }, {"支出项目名称", "管理费用", "应付金额：70.00", "柒拾"}},
        {[] { return new settlement::DeferredExpenseModel; },
         {"费用(科目)全称", "待摊费用", "结算金额：70.00", "柒拾"}},
        {[] { return new settlement::AmortisationModel; }, {"本次摊销金额", "待摊费用", "本次摊销合计：70.00", "柒拾"}},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<settlement::SettlementDocumentModel> model(c.make());
        SCOPED_TRACE(model->kind().code.toStdString());
        model->FormCreate();
        model->newDocument();
        ASSERT_TRUE(model->isOpen());
        if (auto* income = qobject_cast<IncomeExpenseModel*>(model.get())) {
            income->setLineText(0, QStringLiteral("KMBM"),
                                income->rules().side == IncomeSide::Income ? QStringLiteral("5102")
                                                                           : QStringLiteral("5502"));
            income->setLineText(0, QStringLiteral("JE"), QStringLiteral("70"));
        } else if (auto* deferred = qobject_cast<settlement::DeferredExpenseModel*>(model.get())) {
            deferred->setLineText(0, QStringLiteral("KMBM"), QStringLiteral("1301"));
            deferred->setLineText(0, QStringLiteral("DTX"), QStringLiteral("70"));
        } else {
            ASSERT_TRUE(model->setMasterText(QStringLiteral("KMBM"), QStringLiteral("5501")));
            ASSERT_EQ(model->lines().rowCount(), 1);
            model->setLineText(0, QStringLiteral("XTX"), QStringLiteral("70"));
        }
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

INSTANTIATE_TEST_SUITE_P(Engines, IncomeExpenseTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
