// Manual vouchers on both engines, through the headless model: saving with the balance check and the
// line checks, automatic balancing, approval and its cancellation with the delete refusal, machine
// vouchers, the account and auxiliary-item coding of a line, the summary phrases and templates.

#include "bookkeeping/voucher.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/pdf_text.h"

#include <QDir>

#include <gtest/gtest.h>

using bookkeeping::VoucherModel;
using foundation::Answer;
using foundation::ChosenAccount;
using foundation::DbKind;
using foundation::PickedCode;
using testing_support::DocumentFixture;

namespace {

// Takes vouchers through typing, balancing, saving, approval and printing with one VoucherModel,
// and compares what the model shows with what is stored in JZPZ_ZB, one row per voucher, and
// JZPZ_MX, its lines, joined by ID. Text typed into a line passes through the model's lookups for
// accounts and summaries, then feeds the totals that saveDocument() and approve() check. Messages,
// questions and picker answers must be scripted before the call that raises them. A test moves to
// another voucher with newDocument() or by entering a number, and the model keeps the remembered
// summary between steps.
const QString kNotice = QStringLiteral("提示：");

class VoucherTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // A skip inside the helper ends the helper alone, so its result has to stop SetUp before
        // the model touches an account set that is not there.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        model.FormCreate();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// Types a line into `row` (a new one when -1): summary, an account code of one title, amounts.
    int typeLine(int row, const QString& summary, const QString& account, const QString& debit,
                 const QString& credit = {})
    {
        // Row 0 is the empty line a new voucher starts with, so a test fills that one first and
        // passes -1 for the lines after it.
        if (row < 0)
            row = model.appendLine();
        model.setLineText(row, QStringLiteral("ZY"), summary);
        // An empty account is not typed at all, which leaves the line without one; such a line is
        // left out at the save.
        if (!account.isEmpty())
            model.setLineText(row, QStringLiteral("KMBM"), account);
        model.setLineText(row, QStringLiteral("JFJE"), debit);
        // The side without an amount is passed as empty text, which the line checks and the
        // balancing treat as not filled in.
        model.setLineText(row, QStringLiteral("DFJE"), credit);
        return row;
    }
    // Reads the line as the model holds it, before or after a save; stored values are read with
    // SQL instead.
    QString lineText(int row, const char* field) const
    {
        return model.lines().value(row, QString::fromLatin1(field)).toString();
    }
    // The message decides what is being tested: a refused save goes through here just like a
    // successful one, with the refusal as its text.
    void save(const QString& message)
    {
        prompter.expectMessage(kNotice, message);
        model.saveDocument();
    }
    // Counts by the number of the voucher now open, so it gives 0 after a refused save and cannot
    // be used once the voucher is deleted. The table name is put into the text because SQL does
    // not take it as a bound value.
    int storedCount(const char* table)
    {
        return static_cast<int>(number(QStringLiteral("select count(*) from %1 where ID=:id").arg(QLatin1String(table)),
                                       {{"id", model.currentNumber()}}));
    }
    // Writes an approved voucher past the model: 5 on the debit of 1001 against 5 on the credit of
    // 1002. `origin` goes to DJLX and may also be "SG", the origin of manual vouchers; `number`
    // goes to PZH and may be empty.
    void storeMachineVoucher(const QString& id, const QString& origin, const QString& number)
    {
        insertRow(QStringLiteral("JZPZ_ZB"), {{"ID", id},
                                              {"RQ", QDateTime(workingDate(), QTime(0, 0))},
                                              {"PZZ", QStringLiteral("记")},
                                              {"DJLX", origin},
                                              {"PZH", number},
                                              {"SH", QStringLiteral("T")},
                                              {"VER", 0}});
        insertRow(
            QStringLiteral("JZPZ_MX"),
            {{"ID", id}, {"XH", 1}, {"ZY", QStringLiteral("折旧")}, {"KMBM", QStringLiteral("1001")}, {"JFJE", 5}});
        insertRow(
            QStringLiteral("JZPZ_MX"),
            {{"ID", id}, {"XH", 2}, {"ZY", QStringLiteral("折旧")}, {"KMBM", QStringLiteral("1002")}, {"DFJE", 5}});
    }
    // Typing the number does not load the voucher; leaving the box does. The assertion ends this
    // helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void open(const QString& id)
    {
        model.numberTextChanged(id);
        model.leaveNumberBox();
        ASSERT_TRUE(model.isOpen());
    }

    // Constructed with the fixture, before SetUp has prepared the account set; FormCreate()
    // therefore waits until SetUp knows there is one.
    VoucherModel model;
};

TEST_P(VoucherTest, ANewVoucherSavesWithItsDefaultsAndNumberedLines)
{
    model.newDocument();
    ASSERT_TRUE(model.isNew());
    EXPECT_EQ(model.lines().rowCount(), 1);
    typeLine(0, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("150"));
    typeLine(-1, QStringLiteral("提现"), QStringLiteral("1002"), {}, QStringLiteral("150"));
    // A line with amounts but no account goes at the save; a class heading is no account.
    const int memo = typeLine(-1, QStringLiteral("备忘"), QString(), QStringLiteral("9"));
    // Typing the class heading 1 brings up the account picker with that text. Closing it without a
    // choice leaves the line without an account.
    pickers.expectAccount(QStringLiteral("1"), std::nullopt);
    model.setLineText(memo, QStringLiteral("KMBM"), QStringLiteral("1"));
    // Until the save the memo line still counts: 150 + 9 = 159 on the debit.
    EXPECT_EQ(model.debitTotal(), 159);
    // The footer is text with two decimals and may be padded, hence the trimming.
    EXPECT_EQ(model.footers().value(QStringLiteral("DFJE")).trimmed(), QStringLiteral("150.00"));
    // The save succeeds although the totals shown are 159 and 150, so lines without an account are
    // left out before the totals are compared.
    save(QStringLiteral("保存成功！"));

    EXPECT_FALSE(model.isNew());
    const QString id = model.currentNumber();
    // Reads one column of the stored voucher row rather than the model's copy of it.
    const auto master = [&](const char* field) {
        return text(QStringLiteral("select %1 from JZPZ_ZB where ID=:id").arg(QLatin1String(field)), {{"id", id}});
    };
    EXPECT_EQ(master("PZZ"), QStringLiteral("记帐"));
    EXPECT_EQ(master("FJS"), QStringLiteral("1"));
    EXPECT_EQ(master("DJLX"), QStringLiteral("SG"));
    EXPECT_EQ(master("SH"), QStringLiteral("F"));
    EXPECT_EQ(master("ZDR"), module().context().operatorName);
    // Saving a manual voucher gives it no number in PZH.
    EXPECT_TRUE(master("PZH").isEmpty());
    EXPECT_EQ(storedCount("JZPZ_MX"), 2);
    EXPECT_EQ(text(QStringLiteral("select KMQC from JZPZ_MX where ID=:id and XH=2"), {{"id", id}}),
              QStringLiteral("银行存款"));
    EXPECT_EQ(number(QStringLiteral("select sum(JFJE) from JZPZ_MX where ID=:id"), {{"id", id}}), 150);
    // The model's total has dropped the 9 of the memo line as well, so screen and table agree
    // after the save.
    EXPECT_EQ(model.debitTotal(), 150);
}

// The debit and credit totals are compared to the cent: a cent apart is refused, whatever the summation
// leaves below it is not.
TEST_P(VoucherTest, AVoucherWhoseTotalsDifferIsRefused)
{
    // The amounts are chosen for binary fractions. 0.03 - 0.02 comes out slightly below 0.01, so a
    // test for a difference of at least 0.01 would let it pass. 0.1 + 0.2 comes out slightly above
    // 0.3, so comparing the sums exactly would refuse a balanced voucher.
    const struct
    {
        QStringList debits;
        QStringList credits;
        bool balanced;
    } cases[] = {
        {{"100"}, {"99.99"}, false},
        {{"0.03"}, {"0.02"}, false},
        {{"0.1", "0.2"}, {"0.3"}, true},
        {{"1234.56"}, {"1000", "234.56"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debits.join(u'+').toStdString());
        // A fresh voucher per case, so lines of a refused one do not enter the next totals.
        model.newDocument();
        int row = 0;
        for (const QString& debit : c.debits) {
            typeLine(row, QStringLiteral("调整"), QStringLiteral("1001"), debit);
            // The first debit used the line the new voucher came with; further ones are appended.
            row = -1;
        }
        for (const QString& credit : c.credits)
            typeLine(-1, QStringLiteral("调整"), QStringLiteral("1002"), {}, credit);
        save(c.balanced ? QStringLiteral("保存成功！") : QStringLiteral("借方和贷方金额合计不相等！"));
        // A refusal comes before anything is written, so not even the voucher row is left behind.
        EXPECT_EQ(storedCount("JZPZ_ZB"), c.balanced ? 1 : 0);
    }
}

// When summary and amounts are both missing, one message appears and it is the one about the
// summary. All four cases are out of balance too, for example 5 against nothing in the first, so
// the line checks come ahead of the comparison of the totals.
TEST_P(VoucherTest, ALineFailingItsChecksShowsTheLaterMessage)
{
    const struct
    {
        const char* summary;
        const char* debit;
        const char* credit;
        const char* message;
    } cases[] = {
        {"收款", "", "", "当前行的借方或贷方金额还没有填写呢！"},
        {"收款", "5", "5", "当前行的借方和贷方金额同时不为零是错误的！"},
        {"", "", "", "当前行[摘要]还没有填写呢！"},
        {"", "5", "", "当前行[摘要]还没有填写呢！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        model.newDocument();
        // A correct first line, so that the save has to get past it to find the faulty second one.
        typeLine(0, QStringLiteral("收款"), QStringLiteral("1001"), QStringLiteral("5"));
        const int row = typeLine(-1, QString::fromUtf8(c.summary), QStringLiteral("1002"), QString::fromLatin1(c.debit),
                                 QString::fromLatin1(c.credit));
        // Moves away from the faulty line; otherwise the check that the save goes to it would pass
        // without the save doing anything.
        model.setCurrentLine(0);
        save(QString::fromUtf8(c.message));
        EXPECT_EQ(model.currentLine(), row);
        EXPECT_EQ(storedCount("JZPZ_ZB"), 0);
    }
    // Without a line left there is nothing to save.
    model.newDocument();
    // The empty line a new voucher starts with has no account and is left out, so no lines remain.
    save(QStringLiteral("还没有填写记帐凭证明细呢！"));
}

TEST_P(VoucherTest, AutomaticBalancingFillsTheFirstEmptyLineOrANewOne)
{
    model.newDocument();
    typeLine(0, QStringLiteral("销售"), QStringLiteral("1001"), QStringLiteral("300"));
    // 300 against 200 leaves the credit 100 short.
    typeLine(-1, QStringLiteral("销售"), QStringLiteral("5101"), {}, QStringLiteral("200"));
    // Two empty lines in a row, to show that the first of them is the one filled.
    const int empty = model.appendLine();
    model.appendLine();
    model.autoBalance();
    EXPECT_EQ(lineText(empty, "DFJE"), QStringLiteral("100"));
    EXPECT_EQ(model.creditTotal(), 300);

    // No line without amounts: a new one, with the summary typed last.
    model.setLineText(empty, QStringLiteral("DFJE"), QStringLiteral("150"));
    // Both empty lines now carry amounts. The credit is 200 + 150 = 350 and the debit 300 + 20 =
    // 320, so 30 is missing on the debit this time.
    model.setLineText(empty + 1, QStringLiteral("JFJE"), QStringLiteral("20"));
    model.autoBalance();
    // Four lines so far and the one added by the balancing.
    ASSERT_EQ(model.lines().rowCount(), 5);
    EXPECT_EQ(lineText(4, "JFJE"), QStringLiteral("30"));
    EXPECT_EQ(lineText(4, "ZY"), QStringLiteral("销售"));
    EXPECT_EQ(model.debitTotal(), model.creditTotal());
    // Balanced, nothing more happens.
    model.autoBalance();
    EXPECT_EQ(model.lines().rowCount(), 5);
}

TEST_P(VoucherTest, AnApprovedVoucherCannotBeDeletedUntilItsApprovalIsCancelled)
{
    model.newDocument();
    typeLine(0, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("80"));
    typeLine(-1, QStringLiteral("提现"), QStringLiteral("1002"), {}, QStringLiteral("80"));
    // Approval saves the voucher first.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    // One message is scripted for the whole step: the save made on the way shows none of its own.
    model.approve();
    ASSERT_TRUE(model.isApproved());
    // Kept for the queries after the deletion, when the model has no voucher open to take the
    // number from.
    const QString id = model.currentNumber();
    EXPECT_EQ(text(QStringLiteral("select SH from JZPZ_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("select SHR from JZPZ_ZB where ID=:id"), {{"id", id}}),
              module().context().operatorName);

    prompter.expectMessage(kNotice, QStringLiteral("该记帐凭证已审核通过，不能删除！"));
    // The refusal comes before the question whether to delete, which is why no answer is scripted
    // here.
    model.deleteDocument();
    EXPECT_EQ(storedCount("JZPZ_ZB"), 1);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    model.unapprove();
    EXPECT_FALSE(model.isApproved());
    // Once unapproved, the deletion asks first and reports afterwards; both are scripted in that
    // order.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该记帐凭证吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    model.deleteDocument();
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB where ID=:id"), {{"id", id}}), 0);
    // The lines are deleted along with the voucher row.
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_MX where ID=:id"), {{"id", id}}), 0);
}

TEST_P(VoucherTest, AnUnbalancedVoucherStaysUnapproved)
{
    model.newDocument();
    typeLine(0, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("80"));
    save(QStringLiteral("借方和贷方金额合计不相等！"));
    prompter.expectMessage(kNotice, QStringLiteral("借方和贷方金额合计不相等！"));
    // Approval tries to save first and meets the same refusal, so the voucher is neither approved
    // nor stored.
    model.approve();
    EXPECT_FALSE(model.isApproved());
    EXPECT_EQ(storedCount("JZPZ_ZB"), 0);
}

// Only vouchers of origin "SG" (entered here, or written by the fixed-asset windows with a number)
// return to unapproved here; machine vouchers leave through their writer's reversal.
TEST_P(VoucherTest, OnlyManualVouchersHaveTheirApprovalCancelledHere)
{
    // The third voucher has a number in PZH like the other two, yet its approval can be cancelled:
    // the origin in DJLX decides, not the presence of a number.
    const struct
    {
        const char* id;
        const char* origin;
        bool cancelled;
    } cases[] = {{"26121700001", "XSD", false}, {"26121700002", "JZ", false}, {"FA26121701", "SG", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        storeMachineVoucher(QString::fromLatin1(c.id), QString::fromLatin1(c.origin),
                            c.cancelled ? QStringLiteral("26121700003") : QString::fromLatin1(c.id));
        ASSERT_NO_FATAL_FAILURE(open(QString::fromLatin1(c.id)));
        // Shows that the stored lines were loaded: the debit line of 5 is in the total.
        EXPECT_EQ(model.debitTotal(), 5);
        prompter.expectMessage(kNotice, c.cancelled ? QStringLiteral("取消审核成功！")
                                                    : QStringLiteral("该凭证是机制凭证,不能在此取消审核！"));
        model.unapprove();
        // Read from the table, since a refused cancellation must leave the stored approval as it
        // was.
        EXPECT_EQ(text(QStringLiteral("select SH from JZPZ_ZB where ID=:id"), {{"id", QString::fromLatin1(c.id)}}),
                  c.cancelled ? QStringLiteral("F") : QStringLiteral("T"));
    }
}

// An operator holds the voucher's document rights his list grants, and no others.
TEST_P(VoucherTest, TheOperatorsDocumentRightsGuardNewVouchersApprovalAndItsCancellation)
{
    // V1 is set back to unapproved, so approval can be tried on it; V2 stays approved for the
    // cancellation. Both name the operator set below in ZDR.
    storeMachineVoucher(QStringLiteral("V1"), QStringLiteral("SG"), QString());
    db().execute(QStringLiteral("update JZPZ_ZB set SH='F', ZDR='李明' where ID='V1'"));
    storeMachineVoucher(QStringLiteral("V2"), QStringLiteral("SG"), QString());
    db().execute(QStringLiteral("update JZPZ_ZB set ZDR='李明' where ID='V2'"));
    // A reference to the module's own context, so the changes below apply to the checks the model
    // makes from here on.
    foundation::OperatorContext& c = module().context();
    c.loginName = QStringLiteral("liming");
    c.operatorName = QStringLiteral("李明");
    // The list holds quoted codes. This single entry grants none of the three rights tried below.
    c.documentRights = QStringLiteral("'JZPZ1'");
    const auto refusal = [](const char* right) {
        return QStringLiteral("对不起，您没有该单据的[") + QString::fromUtf8(right) +
               QStringLiteral("]！\n\n请在[系统维护->权限设置->单据]中设置！");
    };

    prompter.expectMessage(kNotice, refusal("新增权"));
    // V9 is not stored, so leaving the number box would start a new voucher under it. Without the
    // right to add one, no voucher is opened.
    model.numberTextChanged(QStringLiteral("V9"));
    model.leaveNumberBox();
    EXPECT_FALSE(model.isOpen());

    // Opening a stored voucher is possible with these rights; no refusal is scripted for it.
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("V1")));
    prompter.expectMessage(kNotice, refusal("审核权"));
    model.approve();
    EXPECT_EQ(text(QStringLiteral("select SH from JZPZ_ZB where ID='V1'")), QStringLiteral("F"));

    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("V2")));
    prompter.expectMessage(kNotice, refusal("反审权(取消审核权)"));
    model.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from JZPZ_ZB where ID='V2'")), QStringLiteral("T"));
}

// The account path, posting code, full name and item field of a line, as the ledgers select them.
TEST_P(VoucherTest, ALineOnATitleWithAnAuxiliaryItemIsCodedWithTheItem)
{
    // The item's code is appended to the title's last code to give KMBM: 1131 and 30002 make
    // 113130002. That code also fills the next free path column, KM2BM under a top-level title and
    // KM3BM under a second-level one. A third-level title has no column left, so KM3BM keeps
    // 11330101 while KMBM becomes 113301010001. The item's own code goes to DWBM, BMBM or YGBM
    // according to its kind.
    const struct
    {
        const char* name;
        ChosenAccount title;
        std::optional<PickedCode> item;
        QStringList expected; ///< KM1BM, KM2BM, KM3BM, KMBM, KMQC, DWBM, BMBM, YGBM
    } cases[] = {
        {"partner on a top-level title",
         {"1131", "应收账款", "DW"},
         PickedCode{"30002", "王先生"},
         {"1131", "113130002", "", "113130002", "应收账款 - 王先生(30002)", "30002", "", ""}},
        {"department on a second-level title",
         {"5502,550201", "管理费用-办公费", "BM"},
         PickedCode{"02", "财务部"},
         {"5502", "550201", "55020102", "55020102", "管理费用-办公费 - 财务部(02)", "", "02", ""}},
        {"employee on a third-level title keeps the title's path",
         {"1133,113301,11330101", "其他应收款-个人-借款", "YG"},
         PickedCode{"0001", "李明"},
         {"1133", "113301", "11330101", "113301010001", "其他应收款-个人-借款 - 李明(0001)", "", "", "0001"}},
        {"the item picker cancelled books the title itself",
         {"1131", "应收账款", "DW"},
         std::nullopt,
         {"1131", "", "", "1131", "应收账款", "", "", ""}},
        {"a title without items clears what the line had",
         {"1001", "现金", ""},
         std::nullopt,
         {"1001", "", "", "1001", "现金", "", "", ""}},
    };
    model.newDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pickers.expectAccount(QStringLiteral("1"), c.title);
        // The item picker follows the account picker when the title has an item kind; for a title
        // without one, nothing more is scripted. The empty text is the line's former item, none at
        // this point.
        if (!c.title.auxKind.isEmpty())
            pickers.expectAuxItem(c.title.auxKind, QString(), c.item);
        model.chooseLineAccount(0);
        QStringList shown;
        for (const char* field : {"KM1BM", "KM2BM", "KM3BM", "KMBM", "KMQC", "DWBM", "BMBM", "YGBM"})
            shown << lineText(0, field);
        // Compares all eight columns at once, so a code left over from the line's previous account
        // shows up too.
        EXPECT_EQ(shown, c.expected);
        // The next case starts from a line booked on a partner, as a clerk changes a line's account;
        // the item picker is offered the line's former partner.
        pickers.expectAccount(QStringLiteral("1"), ChosenAccount{"1131", "应收账款", "DW"});
        // The former partner is read before the account is chosen again: 30002 after the first
        // case, empty after the others.
        pickers.expectAuxItem(QStringLiteral("DW"), lineText(0, "DWBM"), PickedCode{"30002", "王先生"});
        model.chooseLineAccount(0);
        ASSERT_EQ(lineText(0, "DWBM"), QStringLiteral("30002"));
        // Empties the partner because the next case scripts its item picker with no former item.
        // The path, KMBM and KMQC of the partner stay, so that case still has something to replace
        // or clear.
        model.setLineValue(0, QStringLiteral("DWBM"), QString());
    }
    // Saved, the line keeps its coding.
    model.setLineValue(0, QStringLiteral("DWBM"), QStringLiteral("30002"));
    model.setLineText(0, QStringLiteral("ZY"), QStringLiteral("赊销"));
    model.setLineText(0, QStringLiteral("JFJE"), QStringLiteral("60"));
    typeLine(-1, QStringLiteral("赊销"), QStringLiteral("5101"), {}, QStringLiteral("60"));
    save(QStringLiteral("保存成功！"));
    EXPECT_EQ(text(QStringLiteral("select KMBM from JZPZ_MX where ID=:id and XH=1"), {{"id", model.currentNumber()}}),
              QStringLiteral("113130002"));
    EXPECT_EQ(text(QStringLiteral("select DWBM from JZPZ_MX where ID=:id and XH=1"), {{"id", model.currentNumber()}}),
              QStringLiteral("30002"));
}

TEST_P(VoucherTest, ASummaryIsLookedUpAmongThePhrases)
{
    // The three parts are the phrase's code, its text and its letter code in JP.
    for (const char* row : {"01|收到货款|SDHK", "02|支付货款|ZFHK", "03|提取现金|TQXJ"})
        insertRow(QStringLiteral("BM_ZY"), {{"BM", QString::fromUtf8(row).section(u'|', 0, 0)},
                                            {"MC", QString::fromUtf8(row).section(u'|', 1, 1)},
                                            {"JP", QString::fromUtf8(row).section(u'|', 2, 2)},
                                            {"QY_FLAG", QStringLiteral("T")}});
    model.newDocument();
    // A typed text is matched with the code (03) or, whatever its case, with the letters (sdhk
    // finds SDHK); without a match it stays as typed. HK is found in both SDHK and ZFHK, so the
    // picker is asked. The order counts: the last case cancels the picker and keeps the summary
    // the case before it had set.
    const struct
    {
        const char* typed;
        std::optional<PickedCode> picked; ///< when several phrases match
        const char* summary;
    } cases[] = {
        {"03", std::nullopt, "提取现金"},       {"sdhk", std::nullopt, "收到货款"},
        {"自定摘要", std::nullopt, "自定摘要"}, {"HK", PickedCode{"02", "支付货款"}, "支付货款"},
        {"HK", std::nullopt, "支付货款"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        if (typed == u"HK")
            pickers.expectCode(QStringLiteral("摘要"), typed, QStringLiteral("BM_ZY"), c.picked);
        model.setLineText(0, QStringLiteral("ZY"), typed);
        EXPECT_EQ(lineText(0, "ZY"), QString::fromUtf8(c.summary));
    }
    // The summary last set is the one a new line starts with.
    const int row = model.appendLine();
    // The cancelled lookup did not replace the remembered summary with the typed HK.
    EXPECT_EQ(lineText(row, "ZY"), QStringLiteral("支付货款"));
}

TEST_P(VoucherTest, ATemplateReplacesTheLinesOnceConfirmed)
{
    insertRow(QStringLiteral("BM_PZMB"), {{"BM", QStringLiteral("01")},
                                          {"MC", QStringLiteral("现金销售")},
                                          {"ZY", QStringLiteral("销售商品")},
                                          {"QY_FLAG", QStringLiteral("T")}});
    insertRow(QStringLiteral("BM_PZMB"), {{"BM", QStringLiteral("02")},
                                          {"MC", QStringLiteral("停用")},
                                          {"ZY", QStringLiteral("不用")},
                                          {"QY_FLAG", QStringLiteral("F")}});
    // The template lines carry no summary of their own; the voucher lines get the one in the
    // template's ZY.
    insertRow(QStringLiteral("JZPZ_MB"), {{"BM", QStringLiteral("01")},
                                          {"XH", 1},
                                          {"KM1BM", QStringLiteral("1001")},
                                          {"KMBM", QStringLiteral("1001")},
                                          {"KMQC", QStringLiteral("现金")},
                                          {"JFJE", 117},
                                          {"DFJE", 0}});
    insertRow(QStringLiteral("JZPZ_MB"), {{"BM", QStringLiteral("01")},
                                          {"XH", 2},
                                          {"KM1BM", QStringLiteral("5101")},
                                          {"KMBM", QStringLiteral("5101")},
                                          {"KMQC", QStringLiteral("主营业务收入")},
                                          {"JFJE", 0},
                                          {"DFJE", 117}});
    // The disabled template 02 is left out of the list.
    EXPECT_EQ(bookkeeping::enabledTemplates(),
              (QList<bookkeeping::TemplateNode>{{QStringLiteral("01"), QStringLiteral("现金销售")}}));

    // No voucher open: a new one is started first. Declined, the summary is remembered all the same.
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要使用[现金销售]模板吗?"), Answer::No);
    model.applyTemplate(QStringLiteral("01"), QStringLiteral("现金销售"));
    ASSERT_TRUE(model.isOpen());
    // Declining leaves the new voucher open with its single empty line.
    EXPECT_EQ(model.lines().rowCount(), 1);
    EXPECT_EQ(model.rememberedSummary(), QStringLiteral("销售商品"));

    // A line the template has to remove: were it kept, there would be three lines and the debit
    // would be 118 instead of 117.
    typeLine(0, QStringLiteral("旧行"), QStringLiteral("1002"), QStringLiteral("1"));
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("您确信要使用[现金销售]模板吗?"), Answer::Yes);
    model.applyTemplate(QStringLiteral("01"), QStringLiteral("现金销售"));
    ASSERT_EQ(model.lines().rowCount(), 2);
    EXPECT_EQ(lineText(0, "KMBM"), QStringLiteral("1001"));
    EXPECT_EQ(lineText(1, "KMQC"), QStringLiteral("主营业务收入"));
    EXPECT_EQ(lineText(1, "ZY"), QStringLiteral("销售商品"));
    EXPECT_EQ(model.debitTotal(), 117);
    EXPECT_EQ(model.creditTotal(), 117);
    save(QStringLiteral("保存成功！"));
    EXPECT_EQ(storedCount("JZPZ_MX"), 2);

    // On an approved voucher a template does nothing.
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    // No question is scripted, so on an approved voucher the call has to return before it asks for
    // confirmation.
    model.applyTemplate(QStringLiteral("01"), QStringLiteral("现金销售"));
    EXPECT_EQ(model.lines().rowCount(), 2);
}

// The delivered format prints the voucher's lines and its credit total, in figures and in words.
TEST_P(VoucherTest, TheDeliveredFormatPrintsTheLinesAndTheTotal)
{
    model.newDocument();
    typeLine(0, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("150"));
    typeLine(-1, QStringLiteral("提现"), QStringLiteral("1002"), {}, QStringLiteral("150"));
    // Gives the format to print with, or nothing when there is none to use; the path below is read
    // from it, so the test stops without one.
    const std::optional<foundation::ResolvedFormat> format = model.preparePrint();
    ASSERT_TRUE(format);
    foundation::PrintJob job;
    job.formatPath = format->path;
    // The format finds its data under these two names. The job holds pointers to the model's own
    // tables, so the model must stay alive and on this voucher until the PDF is written.
    job.sources = {{QStringLiteral("SQL_ZB"), &model.master()}, {QStringLiteral("SQL_MX"), &model.lines()}};
    // The credit total is handed over separately as the amount to print; 150 gives the words 壹佰伍拾
    // looked for below.
    foundation::setDocumentPrintVariables(job, &model.master(), &model.lines(), QStringLiteral("SQL_MX"),
                                          model.kind().caption, model.creditTotal());
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("JZPZ.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    // Stops here with the writer's message, as there would be no PDF to read the text from.
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    // Covers the different sources of the print: the document caption, the voucher's number, the
    // account names from the lines, and the amount in figures and in words.
    for (const QString& expected : {QStringLiteral("记帐凭证"), model.currentNumber(), QStringLiteral("现金"),
                                    QStringLiteral("银行存款"), QStringLiteral("150.00"), QStringLiteral("壹佰伍拾")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << " in " << printed.toStdString();
}

// Runs the tests once per engine; SetUp reads the engine from the parameter, and the name
// generator puts it into the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, VoucherTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
