// Deferred expenses and their amortisation on both engines, through their headless models: the deferred
// document's amounts and its refusal of an account twice; the amortisation document listing the open
// lines of the approved deferred documents, its approval moving the amounts typed on them; two
// amortisations started before either is approved; negative amortisations; the source line found by
// its own account code under shared first codes; the amortisation history; the un-approval guards.

#include "settlement/deferred_expense.h"
#include "tests/settlement/settlement_fixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using foundation::DbKind;
using settlement::AmortisationModel;
using settlement::DeferredExpenseModel;
using testing_support::SettlementFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");
const QString kAboveOpen = QStringLiteral("当前行的[本次摊销]大于[未摊销金额]！");
const QString kBelowZero = QStringLiteral("当前行的[本次摊销]不能使已摊销金额小于零！");
const QString kApprovalFailed = QStringLiteral("审核通过失败！原因：");

class DeferredExpenseTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addPartners();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// An approved deferred expense document with one line per account of `accounts` and `amounts`;
    /// its number.
    QString approvedDeferred(const QStringList& accounts, const QList<double>& amounts)
    {
        DeferredExpenseModel model;
        model.FormCreate();
        model.newDocument();
        for (int i = 0; i < accounts.size(); ++i) {
            const int row = i < model.lines().rowCount() ? i : model.appendLine();
            model.setLineText(row, QStringLiteral("KMBM"), accounts[i]);
            model.setLineText(row, QStringLiteral("DTX"), QString::number(amounts.value(i)));
        }
        prompter.expectMessage(kNotice, kApproved);
        model.approve();
        EXPECT_TRUE(model.isApproved());
        return model.currentNumber();
    }
    /// A new amortisation document on the sales expense account, saved so that the next one takes
    /// the next number.
    void startAmortisation(AmortisationModel& model)
    {
        model.FormCreate();
        model.newDocument();
        ASSERT_TRUE(model.isOpen());
        ASSERT_TRUE(model.setMasterText(QStringLiteral("KMBM"), QStringLiteral("5501")));
        EXPECT_EQ(model.masterText(QStringLiteral("KMQC")), QStringLiteral("营业费用"));
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        model.saveDocument();
    }
    /// Amortises `amount` of the line of `deferred` on `account` (approval expected to pass).
    void amortise(const QString& deferred, const QString& account, double amount)
    {
        AmortisationModel model;
        startAmortisation(model);
        setAmount(model, deferred, account, amount);
        prompter.expectMessage(kNotice, kApproved);
        model.approve();
        ASSERT_TRUE(model.isApproved());
    }
    static void setAmount(AmortisationModel& model, const QString& deferred, const QString& account, double amount)
    {
        for (int row = 0; row < model.lines().rowCount(); ++row)
            if (model.lines().value(row, QStringLiteral("DJID")).toString() == deferred &&
                model.lines().value(row, QStringLiteral("KMBM")).toString() == account)
                model.setLineText(row, QStringLiteral("XTX"), QString::number(amount));
    }
    /// "ETX WTX" of a stored deferred line.
    QString source(const QString& deferred, const QString& account)
    {
        const foundation::Params key = {{"id", deferred}, {"km", account}};
        return QStringLiteral("%1 %2")
            .arg(number(QStringLiteral("select ETX from FSD_MX where ID=:id and KMBM=:km"), key), 0, 'f', 2)
            .arg(number(QStringLiteral("select WTX from FSD_MX where ID=:id and KMBM=:km"), key), 0, 'f', 2);
    }
};

// The deferred document: an edit of the amount to amortise opens all of it, the total and the
// settlement line follow; the approval refuses an account twice in the document.
TEST_P(DeferredExpenseTest, DeferredDocumentTotalsAndRefusesAnAccountTwice)
{
    DeferredExpenseModel model;
    model.FormCreate();
    EXPECT_EQ(model.accounts().locate(QStringLiteral("BM"), QStringLiteral("1301")), 0);
    EXPECT_EQ(model.accounts().rowCount(), 1);
    model.newDocument();
    model.setLineText(0, QStringLiteral("KMBM"), QStringLiteral("1301"));
    model.setLineText(0, QStringLiteral("DTX"), QStringLiteral("1200"));
    const int second = model.appendLine();
    model.setLineText(second, QStringLiteral("KMBM"), QStringLiteral("1301"));
    model.setLineText(second, QStringLiteral("DTX"), QStringLiteral("300.5"));
    EXPECT_DOUBLE_EQ(model.lineNumber(second, QStringLiteral("WTX")), 300.5);
    EXPECT_DOUBLE_EQ(model.masterNumber(QStringLiteral("ZJE")), 1500.5);
    EXPECT_DOUBLE_EQ(model.settlement().value(0, QStringLiteral("JSJE")).toDouble(), 1500.5);
    EXPECT_EQ(model.footers().value(QStringLiteral("WTX")).trimmed(), QStringLiteral("1500.50"));
    prompter.expectMessage(kNotice, QStringLiteral("该单中有重复的[费用(科目)编码]！"));
    model.approve();
    const QString id = model.currentNumber();
    EXPECT_EQ(text(QStringLiteral("select SH from FSD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("F"));
    EXPECT_EQ(text(QStringLiteral("select ZY from FSD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("待摊费用发生[待摊费用]"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select sum(ETX) from FSD_MX where ID=:id"), {{"id", id}}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select JSJE from FSD_JS where ID=:id"), {{"id", id}}), 1500.5);
}

// Two amortisations started while 1000 is open: the first takes 600; the second, still showing 1000
// open, is refused at its approval when it asks for 500, and passes with the 400 left. The line is then
// closed: a new amortisation no longer lists it, its history lists both, and the deferred document
// cannot be un-approved until they are.
TEST_P(DeferredExpenseTest, TwoAmortisationsStartedBeforeEitherIsApproved)
{
    const QString deferred = approvedDeferred({"1301"}, {1000});
    AmortisationModel first;
    AmortisationModel second;
    startAmortisation(first);
    startAmortisation(second);
    ASSERT_EQ(first.lines().rowCount(), 1);
    ASSERT_EQ(second.lines().rowCount(), 1);
    EXPECT_DOUBLE_EQ(second.lineNumber(0, QStringLiteral("WTX")), 1000);
    EXPECT_EQ(first.appendLine(), -1);

    setAmount(first, deferred, QStringLiteral("1301"), 600);
    prompter.expectMessage(kNotice, kApproved);
    first.approve();
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("600.00 400.00"));

    setAmount(second, deferred, QStringLiteral("1301"), 500);
    prompter.expectMessage(kNotice, kApprovalFailed + kAboveOpen);
    second.approve();
    EXPECT_FALSE(second.isApproved());
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("600.00 400.00"));
    EXPECT_EQ(text(QStringLiteral("select SH from TXD_ZB where ID=:id"), {{"id", second.currentNumber()}}),
              QStringLiteral("F"));

    setAmount(second, deferred, QStringLiteral("1301"), 400);
    prompter.expectMessage(kNotice, kApproved);
    second.approve();
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("1000.00 0.00"));

    AmortisationModel third;
    startAmortisation(third);
    EXPECT_EQ(third.lines().rowCount(), 0);

    foundation::DataSet history;
    ASSERT_TRUE(settlement::LoadAmortisationHistory(db(), deferred, QStringLiteral("1301"), history));
    ASSERT_EQ(history.rowCount(), 2);
    EXPECT_EQ(history.value(0, QStringLiteral("ID")).toString(), first.currentNumber());
    EXPECT_DOUBLE_EQ(history.value(1, QStringLiteral("XTX")).toDouble(), 400);

    DeferredExpenseModel document;
    document.FormCreate();
    document.numberTextChanged(deferred);
    document.leaveNumberBox();
    prompter.expectMessage(kNotice, QStringLiteral("该单已有其它相关摊销记录，不能取消审核！"));
    document.unapprove();
    prompter.expectMessage(kNotice, kWithdrawn);
    second.unapprove();
    prompter.expectMessage(kNotice, kWithdrawn);
    first.unapprove();
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("0.00 1000.00"));
    document.numberTextChanged(deferred);
    document.leaveNumberBox();
    prompter.expectMessage(kNotice, kWithdrawn);
    document.unapprove();
}

// A negative amortisation corrects a booked one and passes, unless it would take the amortised amount
// below zero: refused by the walk on what the line showed when started, or by the approval on what
// is stored now. A line of 0 is dropped; more than open is refused.
TEST_P(DeferredExpenseTest, NegativeAmortisationMayNotTakeTheAmortisedAmountBelowZero)
{
    struct Case
    {
        double amount;
        double meanwhile; ///< amortised by another document after this one was started
        QString message;  ///< empty: approved
        const char* after;
    };
    const Case cases[] = {
        {-200, 0, {}, "400.00 600.00"},         {-600, 0, {}, "0.00 1000.00"},
        {-700, 0, kBelowZero, "600.00 400.00"}, {-500, -200, kApprovalFailed + kBelowZero, "400.00 600.00"},
        {450, 0, kAboveOpen, "600.00 400.00"},  {400, 100, kApprovalFailed + kAboveOpen, "700.00 300.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after %2").arg(c.amount).arg(c.meanwhile).toStdString());
        const QString deferred = approvedDeferred({"1301"}, {1000});
        amortise(deferred, QStringLiteral("1301"), 600);
        AmortisationModel model;
        startAmortisation(model);
        setAmount(model, deferred, QStringLiteral("1301"), c.amount);
        if (c.meanwhile != 0)
            amortise(deferred, QStringLiteral("1301"), c.meanwhile);
        prompter.expectMessage(kNotice, c.message.isEmpty() ? kApproved : c.message);
        model.approve();
        EXPECT_EQ(model.isApproved(), c.message.isEmpty());
        EXPECT_EQ(source(deferred, QStringLiteral("1301")), QString::fromLatin1(c.after));
        // The other open lines listed with an empty amount were dropped from the approved document.
        if (model.isApproved()) {
            EXPECT_EQ(
                number(QStringLiteral("select count(*) from TXD_MX where ID=:id"), {{"id", model.currentNumber()}}), 1);
        }
    }
}

// Two deferred lines on fourth-level accounts under the same first three codes: the amortisation of one
// moves that line alone, and the history of each lists only its own.
TEST_P(DeferredExpenseTest, SourceLineIsFoundByItsOwnAccountCode)
{
    const auto title = [this](const char* id, const char* code, const char* name, const char* parent, int level) {
        insertRow(QStringLiteral("BM_KM"), {{"ID", QString::fromLatin1(id)},
                                            {"BM", QString::fromLatin1(code)},
                                            {"MC", QString::fromUtf8(name)},
                                            {"QC", QString::fromUtf8(name)},
                                            {"FL", QString::fromLatin1(parent)},
                                            {"CC", level},
                                            {"QY_FLAG", QStringLiteral("T")}});
    };
    title("1301,13011", "13011", "房租", "1301", 1);
    title("1301,13011,130111", "130111", "门店房租", "1301,13011", 2);
    title("1301,13011,130111,1301111", "1301111", "一号店", "1301,13011,130111", 3);
    title("1301,13011,130111,1301112", "1301112", "二号店", "1301,13011,130111", 3);
    const QString deferred = approvedDeferred({"1301111", "1301112"}, {100, 200});
    EXPECT_EQ(text(QStringLiteral("select KM3BM from FSD_MX where ID=:id and KMBM='1301112'"), {{"id", deferred}}),
              QStringLiteral("130111"));
    amortise(deferred, QStringLiteral("1301112"), 50);
    EXPECT_EQ(source(deferred, QStringLiteral("1301111")), QStringLiteral("0.00 100.00"));
    EXPECT_EQ(source(deferred, QStringLiteral("1301112")), QStringLiteral("50.00 150.00"));
    foundation::DataSet history;
    ASSERT_TRUE(settlement::LoadAmortisationHistory(db(), deferred, QStringLiteral("1301111"), history));
    EXPECT_EQ(history.rowCount(), 0);
    ASSERT_TRUE(settlement::LoadAmortisationHistory(db(), deferred, QStringLiteral("1301112"), history));
    EXPECT_EQ(history.rowCount(), 1);
}

// A source document deleted after the amortisation was started refuses its approval.
TEST_P(DeferredExpenseTest, ApprovalRefusesASourceLineThatIsGone)
{
    const QString deferred = approvedDeferred({"1301"}, {1000});
    AmortisationModel model;
    startAmortisation(model);
    setAmount(model, deferred, QStringLiteral("1301"), 100);
    db().exec(QStringLiteral("update FSD_ZB set SH='F' where ID=:id"), {{"id", deferred}});
    prompter.expectMessage(kNotice, kApprovalFailed + QStringLiteral("单据[%1]的[1301]已不存在！").arg(deferred));
    model.approve();
    db().exec(QStringLiteral("delete from FSD_MX where ID=:id"), {{"id", deferred}});
    prompter.expectMessage(kNotice, kApprovalFailed + QStringLiteral("单据[%1]的[1301]已不存在！").arg(deferred));
    model.approve();
    EXPECT_FALSE(model.isApproved());
}

// Two clerks approve amortisations of one deferred line at once, each on its own connection: the
// second waits for the first's lock on the line, then finds less open than its amount and is refused.
TEST_P(DeferredExpenseTest, TwoAmortisationsApprovedAtOnceMoveTheLineOnce)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    const QString deferred = approvedDeferred({"1301"}, {1000});
    AmortisationModel model;
    startAmortisation(model);
    setAmount(model, deferred, QStringLiteral("1301"), 500);

    auto other = testDatabase().connectAgain();
    auto probe = testDatabase().connectAgain();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(probe, nullptr);
    // The other clerk's amortisation of 600, held open until this approval waits for it.
    other->begin();
    other->execute(QStringLiteral("update FSD_MX set ETX=600,WTX=400 where ID=:id and KMBM='1301'"),
                   {{"id", deferred}});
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
    prompter.expectMessage(kNotice, kApprovalFailed + kAboveOpen);
    model.approve();
    watcher.join();

    EXPECT_TRUE(waited);
    EXPECT_FALSE(model.isApproved());
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("600.00 400.00"));
}

// The saves' checks in their order: the deferred document's settlement method, handler and lines, the
// amortisation's account and handler. An amortisation whose amounts are all empty is approved without
// lines and moves nothing.
TEST_P(DeferredExpenseTest, SaveChecksInOrderAndAnEmptyAmortisationApprovesWithoutLines)
{
    const struct
    {
        std::function<void(DeferredExpenseModel&)> spoil;
        QString message;
    } deferredCases[] = {
        {[](DeferredExpenseModel& m) { m.master().setValue(0, QStringLiteral("JSFSBM"), QString()); },
         QStringLiteral("还没有填写[结算方式]呢！")},
        {[](DeferredExpenseModel& m) { m.setMasterValue(QStringLiteral("JBRBM"), QString()); },
         QStringLiteral("还没有填写[经办人]呢！")},
        {[](DeferredExpenseModel& m) { m.setLineText(0, QStringLiteral("DTX"), QString()); },
         QStringLiteral("当前行的[待摊销金额]还没有填写呢！")},
        {[](DeferredExpenseModel& m) { m.setLineText(0, QStringLiteral("KMBM"), QString()); },
         QStringLiteral("还没有填写费用明细呢！")},
    };
    for (const auto& c : deferredCases) {
        SCOPED_TRACE(c.message.toStdString());
        DeferredExpenseModel model;
        model.FormCreate();
        model.newDocument();
        model.setLineText(0, QStringLiteral("KMBM"), QStringLiteral("1301"));
        model.setLineText(0, QStringLiteral("DTX"), QStringLiteral("10"));
        c.spoil(model);
        prompter.expectMessage(kNotice, c.message);
        model.saveDocument();
        EXPECT_EQ(number(QStringLiteral("select count(*) from FSD_ZB")), 0);
    }

    const QString deferred = approvedDeferred({"1301"}, {1000});
    AmortisationModel model;
    model.FormCreate();
    model.newDocument();
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[摊销帐户]呢！"));
    model.saveDocument();
    ASSERT_TRUE(model.setMasterText(QStringLiteral("KMBM"), QStringLiteral("5503")));
    EXPECT_FALSE(model.setMasterText(QStringLiteral("KMBM"), QStringLiteral("1001")));
    EXPECT_EQ(model.masterText(QStringLiteral("KMBM")), QStringLiteral("5503"));
    model.setMasterValue(QStringLiteral("JBRBM"), QString());
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[经办人]呢！"));
    model.saveDocument();
    model.setMasterValue(QStringLiteral("JBRBM"), QStringLiteral("0000"));
    ASSERT_EQ(model.lines().rowCount(), 1);
    prompter.expectMessage(kNotice, kApproved);
    model.approve();
    EXPECT_TRUE(model.isApproved());
    EXPECT_EQ(number(QStringLiteral("select count(*) from TXD_MX where ID=:id"), {{"id", model.currentNumber()}}), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ZJE from TXD_ZB where ID=:id"), {{"id", model.currentNumber()}}), 0);
    EXPECT_EQ(source(deferred, QStringLiteral("1301")), QStringLiteral("0.00 1000.00"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DeferredExpenseTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
