// Write-offs on both engines, through their headless model: an advance received against two
// receivables by the automatic assignment, with the items and both balances moved and given back;
// the approval's checks (nothing marked, the sides' balance, amounts towards zero and never past it,
// also on negative items); what the approval reads again inside its transaction.

#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "settlement/write_off.h"
#include "tests/settlement/settlement_fixture.h"
#include "tests/support/pdf_text.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <tuple>

using foundation::DbKind;
using settlement::WriteOffModel;
using testing_support::SettlementFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");
const QString kSaved = QStringLiteral("保存成功！");
const QString kCustomer = SettlementFixture::kCustomer;
const QString kAmount = QStringLiteral("XJS");

class WriteOffTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addPartners();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A new write-off of `kind` for the customer.
    void start(WriteOffModel& model, int kind)
    {
        model.FormCreate();
        model.ComboBox1Change(kind);
        model.newDocument();
        model.PartnerStep(kCustomer, false);
    }
    /// The sources listed on a side, "DJID:WJS".
    QStringList side(const WriteOffModel& model, int side)
    {
        QStringList items;
        for (int row : model.sideRows(side))
            items << model.lines().value(row, QStringLiteral("DJID")).toString() + u':' +
                         QString::number(model.lineNumber(row, QStringLiteral("WJS")), 'f', 2);
        return items;
    }
    QStringList amounts(const WriteOffModel& model, int side)
    {
        QStringList values;
        for (int row : model.sideRows(side)) {
            const QVariant value = model.lines().value(row, kAmount);
            values << (value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble(), 'f', 2));
        }
        return values;
    }
    /// Types an amount into the line of a side.
    void mark(WriteOffModel& model, int side, int index, const char* amount)
    {
        model.setLineText(model.sideRows(side).at(index), kAmount, QString::fromLatin1(amount));
    }
    void approve(WriteOffModel& model, const QString& message = kApproved)
    {
        prompter.expectMessage(kNotice, message);
        model.approve();
    }
};

// Kind 0 with an advance receipt of 300 and receivables of 200 and 150: side 1 takes 300, side 2 200
// and 100; approval lowers both balances by 300 and leaves the second receivable open with 50;
// un-approval gives it all back.
TEST_P(WriteOffTest, AdvanceReceivedAgainstReceivablesMovesBothBalancesAndTheItems)
{
    approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S1"), QDate(2026, 12, 1), kCustomer, 300);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 2), kCustomer, 200);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 3), kCustomer, 150);
    // A payable of the customer's is no part of this kind.
    approvedDocument(QStringLiteral("XTD_ZB"), QStringLiteral("R1"), QDate(2026, 12, 3), kCustomer, 80);
    setBalances(kCustomer, 350, 300, 80, 0);

    WriteOffModel writeOff;
    start(writeOff, 0);
    EXPECT_EQ(side(writeOff, 1), QStringList{QStringLiteral("S1:300.00")});
    EXPECT_EQ(side(writeOff, 2), (QStringList{"X1:200.00", "X2:150.00"}));

    writeOff.tbAuto1Click();
    EXPECT_EQ(amounts(writeOff, 1), QStringList{QStringLiteral("300.00")});
    EXPECT_EQ(amounts(writeOff, 2), (QStringList{"200.00", "100.00"}));
    EXPECT_EQ(writeOff.sideTotalText(2).trimmed(), QStringLiteral("300.00"));

    prompter.expectMessage(kNotice, kSaved);
    writeOff.saveDocument();
    const QString id = writeOff.currentNumber();
    EXPECT_EQ(text(QStringLiteral("select ZY from HXD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("核销[预收冲应收：王先生]"));
    EXPECT_EQ(text(QStringLiteral("select LX from HXD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("0"));

    approve(writeOff);
    EXPECT_TRUE(writeOff.isApproved());
    EXPECT_EQ(number(QStringLiteral("select ZJE from HXD_ZB where ID=:id"), {{"id", id}}), 300);
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), QStringLiteral("S1")), 0);
    EXPECT_EQ(settled(QStringLiteral("SKD_ZB"), QStringLiteral("S1")), 300);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 0);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 50);
    EXPECT_EQ(outstanding(QStringLiteral("XTD_ZB"), QStringLiteral("R1")), 80);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 0);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 50);
    EXPECT_EQ(balance(kCustomer, "WLYE"), 50 - 80);

    prompter.expectMessage(kNotice, kWithdrawn);
    writeOff.unapprove();
    EXPECT_FALSE(writeOff.isApproved());
    EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), QStringLiteral("S1")), 300);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 200);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 150);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 300);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 350);
    // The lines stay as they were approved.
    EXPECT_EQ(number(QStringLiteral("select count(*) from HXD_MX where ID=:id"), {{"id", id}}), 3);
}

// Changing the kind lists both sides afresh for it; typing on one side copies the amount to the
// other side's only line; a line without an amount is stored by a save and dropped by the approval.
TEST_P(WriteOffTest, KindChangeReloadsAndApprovalDropsUnmarkedLines)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 2), kCustomer, 200);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 3), kCustomer, 150);
    approvedDocument(QStringLiteral("XTD_ZB"), QStringLiteral("R1"), QDate(2026, 12, 3), kCustomer, 80);
    setBalances(kCustomer, 350, 0, 80, 0);

    WriteOffModel writeOff;
    start(writeOff, 0);
    EXPECT_TRUE(side(writeOff, 1).isEmpty());
    writeOff.ComboBox1Change(2);
    EXPECT_EQ(side(writeOff, 1), (QStringList{"X1:200.00", "X2:150.00"}));
    EXPECT_EQ(side(writeOff, 2), QStringList{QStringLiteral("R1:80.00")});
    mark(writeOff, 1, 1, "80");
    EXPECT_EQ(amounts(writeOff, 2), QStringList{QStringLiteral("80.00")});

    prompter.expectMessage(kNotice, kSaved);
    writeOff.saveDocument();
    const QString id = writeOff.currentNumber();
    EXPECT_EQ(number(QStringLiteral("select count(*) from HXD_MX where ID=:id"), {{"id", id}}), 3);

    approve(writeOff);
    EXPECT_EQ(text(QStringLiteral("select DJID from HXD_MX where ID=:id and POS=1"), {{"id", id}}),
              QStringLiteral("X2"));
    EXPECT_EQ(number(QStringLiteral("select XH from HXD_MX where ID=:id and POS=1"), {{"id", id}}), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from HXD_MX where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X2")), 70);
    EXPECT_EQ(outstanding(QStringLiteral("XTD_ZB"), QStringLiteral("R1")), 0);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 270);
    EXPECT_EQ(balance(kCustomer, "YINFYE"), 0);
}

// The approval's refusals before anything is written: nothing marked on a side, sides that do not
// balance (a difference below half a cent does), and an amount that would carry an item past zero or
// away from it, on positive and on negative items. Each leaves the items and the balances as they were.
TEST_P(WriteOffTest, ApprovalChecksTheSidesAndEveryAmount)
{
    struct Mark
    {
        int side;
        int index;
        double amount;
    };
    const struct
    {
        const char* name;
        int kind;
        std::vector<Mark> marks;
        const char* message; ///< null: approved
    } cases[] = {
        {"nothing marked", 0, {}, "还没有填写[本次核销金额]呢！"},
        {"lower side empty", 0, {{1, 0, 100}, {2, 0, 0}}, "还没有填写[本次核销金额]呢！"},
        {"equal sides differ", 0, {{1, 0, 100}, {2, 0, 60}, {2, 1, 39.99}}, "[本次核销金额]不平！"},
        {"below half a cent balances", 0, {{1, 0, 100.004}, {2, 0, 60}, {2, 1, 40}}, nullptr},
        {"past what is outstanding",
         0,
         {{1, 0, 300}, {2, 0, 260}, {2, 1, 40}},
         "当前行的[本次核销金额]大于[未结算金额]！"},
        {"negative on a positive item", 0, {{1, 0, 50}, {2, 0, 80}, {2, 1, -30}}, "当前行的[本次核销金额]不能小于零！"},
        {"sum to zero", 3, {{1, 0, 120}, {2, 0, -120}}, nullptr},
        {"not summing to zero", 3, {{1, 0, 120}, {2, 0, -100}}, "[本次核销金额]不平！"},
        {"part of a negative item", 3, {{1, 0, 50}, {2, 0, -50}}, nullptr},
        {"past zero on a negative item", 3, {{1, 0, 130}, {2, 0, -130}}, "当前行的[本次核销金额]大于[未结算金额]！"},
        {"positive on a negative item",
         3,
         {{1, 0, 90}, {2, 0, -120}, {2, 1, 30}},
         "当前行的[本次核销金额]不能大于零！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"XSD_ZB", "SKD_ZB", "HXD_ZB", "HXD_MX"})
            db().exec(QStringLiteral("delete from ") + QLatin1String(table));
        if (c.kind == 0) {
            approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S1"), QDate(2026, 12, 1), kCustomer, 200);
            approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 260);
            approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 100);
        } else {
            approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 200);
            approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("N1"), QDate(2026, 12, 2), kCustomer, -120);
            approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("N2"), QDate(2026, 12, 3), kCustomer, -30);
        }
        setBalances(kCustomer, 0, 0, 0, 0);

        WriteOffModel writeOff;
        start(writeOff, c.kind);
        for (const Mark& m : c.marks)
            writeOff.setLineValue(writeOff.sideRows(m.side).at(m.index), kAmount, m.amount);
        approve(writeOff, c.message ? QString::fromUtf8(c.message) : kApproved);
        EXPECT_EQ(writeOff.isApproved(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), c.kind == 0 ? 260 : 200);
            EXPECT_EQ(balance(kCustomer, "YINSYE"), 0);
        }
    }
}

// A negative item written off in part keeps the rest outstanding, and no balance moves for kinds 3
// and 4; the whole sum of a positive and a negative item brings both to zero. The amount typed on the
// positive side reaches the negative side's only line negated.
TEST_P(WriteOffTest, NegativeItemsAreWrittenOffTowardsZero)
{
    const struct
    {
        const char* name;
        int kind;
        const char* table;
        const char* positive;
        const char* negative;
        double left;
    } cases[] = {
        {"receivables in full", 3, "XSD_ZB", "120", "-120.00", 0},
        {"receivables in part", 3, "XSD_ZB", "50", "-50.00", -70},
        {"payables in part", 4, "RKD_ZB", "20", "-20.00", -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        db().exec(QStringLiteral("delete from ") + table);
        approvedDocument(table, QStringLiteral("P1"), QDate(2026, 12, 1), kCustomer, 120);
        approvedDocument(table, QStringLiteral("N1"), QDate(2026, 12, 2), kCustomer, -120);
        setBalances(kCustomer, 10, 0, 10, 0);

        WriteOffModel writeOff;
        start(writeOff, c.kind);
        ASSERT_EQ(side(writeOff, 1), QStringList{QStringLiteral("P1:120.00")});
        ASSERT_EQ(side(writeOff, 2), QStringList{QStringLiteral("N1:-120.00")});
        // The lower side's only line takes the typed amount negated: the sides add up to zero.
        mark(writeOff, 1, 0, c.positive);
        EXPECT_EQ(amounts(writeOff, 2), QStringList{QString::fromLatin1(c.negative)});
        approve(writeOff);
        EXPECT_EQ(outstanding(table, QStringLiteral("N1")), c.left);
        EXPECT_EQ(outstanding(table, QStringLiteral("P1")), 120 - QString::fromLatin1(c.positive).toDouble());
        EXPECT_EQ(balance(kCustomer, "YINSYE"), 10);
        EXPECT_EQ(balance(kCustomer, "YINFYE"), 10);
    }
}

// Where the sides add up to zero, the automatic assignment answers a side's total with the opposite
// sign, from either side: a negative item takes only what balances the positive one.
TEST_P(WriteOffTest, AssignmentAnswersTheOtherSideWithTheOppositeSign)
{
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("P1"), QDate(2026, 12, 1), kCustomer, 50);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("N1"), QDate(2026, 12, 2), kCustomer, -120);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("N2"), QDate(2026, 12, 3), kCustomer, -30);

    WriteOffModel writeOff;
    start(writeOff, 3);
    writeOff.tbAuto1Click();
    EXPECT_EQ(amounts(writeOff, 1), QStringList{QStringLiteral("50.00")});
    EXPECT_EQ(amounts(writeOff, 2), (QStringList{"-50.00", "-"}));

    writeOff.ComboBox1Change(3);
    writeOff.tbAuto2Click();
    EXPECT_EQ(amounts(writeOff, 2), (QStringList{"-120.00", "-30.00"}));
    EXPECT_EQ(amounts(writeOff, 1), QStringList{QStringLiteral("50.00")});

    writeOff.tbRefresh2Click();
    writeOff.AutoAsign(2, writeOff.sideTotal(1));
    approve(writeOff);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("P1")), 0);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("N1")), -70);
    EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("N2")), -30);
}

// The approval reads every item again inside its transaction: what changed since the write-off was
// filled, a line whose kind names no source of its side, refuses the whole approval, which leaves
// every item, the partner and the write-off as they were.
TEST_P(WriteOffTest, ApprovalRefusesItemsChangedSinceTheyWereListed)
{
    const struct
    {
        const char* name;
        const char* change;
        const char* message;
    } cases[] = {
        {"settled meanwhile", "update XSD_ZB set EJS=150,WJS=50 where ID='X2'",
         "审核通过失败！原因：当前行的[本次核销金额]大于[未结算金额]！"},
        {"turned negative meanwhile", "update XSD_ZB set EJS=110,WJS=-10 where ID='X2'",
         "审核通过失败！原因：当前行的[本次核销金额]大于[未结算金额]！"},
        {"deleted meanwhile", "delete from XSD_ZB where ID='X2'", "审核通过失败！原因：单据[X2]已不存在！"},
        {"unknown kind", "update HXD_MX set DJLX='GG_ZT' where DJID='X2'", "审核通过失败！原因：单据类型[GG_ZT]无效！"},
        {"kind of the other side", "update HXD_MX set DJLX='SKD' where DJID='X2'",
         "审核通过失败！原因：单据类型[SKD]无效！"},
        {"unknown write-off kind", "update HXD_ZB set LX='9'", "审核通过失败！原因：单据类型[XSD]无效！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"XSD_ZB", "SKD_ZB", "HXD_ZB", "HXD_MX"})
            db().exec(QStringLiteral("delete from ") + QLatin1String(table));
        approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S1"), QDate(2026, 12, 1), kCustomer, 200);
        approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
        approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X2"), QDate(2026, 12, 2), kCustomer, 150);
        setBalances(kCustomer, 250, 200, 0, 0);

        WriteOffModel writeOff;
        start(writeOff, 0);
        for (const auto& [side, index, amount] : {std::tuple{1, 0, 200.0}, {2, 0, 100.0}, {2, 1, 100.0}})
            writeOff.setLineValue(writeOff.sideRows(side).at(index), kAmount, amount);
        prompter.expectMessage(kNotice, kSaved);
        writeOff.saveDocument();
        db().exec(QString::fromUtf8(c.change));

        approve(writeOff, QString::fromUtf8(c.message));
        EXPECT_FALSE(writeOff.isApproved());
        EXPECT_EQ(text(QStringLiteral("select SH from HXD_ZB where ID=:id"), {{"id", writeOff.currentNumber()}}),
                  QStringLiteral("F"));
        EXPECT_EQ(outstanding(QStringLiteral("SKD_ZB"), QStringLiteral("S1")), 200);
        EXPECT_EQ(outstanding(QStringLiteral("XSD_ZB"), QStringLiteral("X1")), 100);
        EXPECT_EQ(balance(kCustomer, "YUSYE"), 200);
        EXPECT_EQ(balance(kCustomer, "YINSYE"), 250);
    }
}

// Opening items on both sides: the advance received of an opening document against its receivable,
// each settled on the item of its own kind.
TEST_P(WriteOffTest, OpeningItemsAreSettledOnTheirSidesKind)
{
    db().exec(QStringLiteral("insert into QCWLD_ZB (ID,RQ,SH) values ('QC01',:rq,'T')"),
              {{"rq", QDateTime(QDate(2026, 1, 5), QTime(0, 0))}});
    const auto item = [this](int line, const char* kind, double amount) {
        db().exec(QStringLiteral("insert into QCWLD_MX (ID,XH,DJLX,DJID,DJRQ,DWBM,DWMC,KXLX,YJS,EJS,WJS,ZY) values "
                                 "('QC01',:xh,'期初往来余额单','QC01',:rq,:dw,'王先生',:kx,:je,0,:je,'')"),
                  {{"xh", line},
                   {"rq", QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
                   {"dw", kCustomer},
                   {"kx", QString::fromUtf8(kind)},
                   {"je", amount}});
    };
    item(1, "预收账款", 90);
    item(2, "应收账款", 300);
    setBalances(kCustomer, 300, 90, 0, 0);

    WriteOffModel writeOff;
    start(writeOff, 0);
    ASSERT_EQ(side(writeOff, 1), QStringList{QStringLiteral("QC01:90.00")});
    ASSERT_EQ(side(writeOff, 2), QStringList{QStringLiteral("QC01:300.00")});
    EXPECT_EQ(writeOff.lines().value(writeOff.sideRows(2).first(), QStringLiteral("ZY")).toString(),
              QStringLiteral("期初往来余额-应收账款"));
    writeOff.tbAuto1Click();
    approve(writeOff);

    const auto opening = [this](const char* kind) {
        return number(QStringLiteral("select WJS from QCWLD_MX where ID='QC01' and KXLX=:kx"),
                      {{"kx", QString::fromUtf8(kind)}});
    };
    EXPECT_EQ(opening("预收账款"), 0);
    EXPECT_EQ(opening("应收账款"), 210);
    EXPECT_EQ(balance(kCustomer, "YUSYE"), 0);
    EXPECT_EQ(balance(kCustomer, "YINSYE"), 210);
}

// The delivered format prints the lines of both sides and the amount written off, in figures and in
// words, under the title.
TEST_P(WriteOffTest, DeliveredFormatPrintsBothSidesAndTheAmount)
{
    approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("S1"), QDate(2026, 12, 1), kCustomer, 120);
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 2), kCustomer, 200);
    WriteOffModel writeOff;
    start(writeOff, 0);
    writeOff.tbAuto1Click();
    approve(writeOff);
    const std::optional<foundation::ResolvedFormat> format = writeOff.preparePrint();
    ASSERT_TRUE(format);
    foundation::PrintJob job;
    job.formatPath = format->path;
    job.sources = {{QStringLiteral("SQL_ZB"), &writeOff.master()}, {QStringLiteral("SQL_MX"), &writeOff.lines()}};
    foundation::setDocumentPrintVariables(job, &writeOff.master(), &writeOff.lines(), QStringLiteral("SQL_MX"),
                                          writeOff.kind().caption, writeOff.masterNumber(QStringLiteral("ZJE")));
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("HXD.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    for (const char* expected : {"核销单", "本次核销金额", "S1", "X1", "王先生", "核销金额：120.00", "壹佰贰拾"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << " in " << printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteOffTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
