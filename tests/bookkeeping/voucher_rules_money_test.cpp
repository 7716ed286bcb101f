// The vouchers voucher generation books for the money documents, on both engines: a receipt against
// open items with a write-down and a member top-up with a bonus, both approved in their windows,
// against golden files; every money kind's lines for a table of cases (advances, the parts settled,
// settled at once or not, several account lines) against one golden file per kind; write-offs that
// move items within one side are never booked.

#include "members_counter/top_up.h"
#include "settlement/receipt_payment.h"
#include "tests/bookkeeping/posting_rule_documents.h"
#include "tests/members_counter/member_fixture.h"
#include "tests/settlement/settlement_fixture.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

using foundation::DbKind;
using testing_support::AccountPath;
using testing_support::DocumentFixture;
using testing_support::PostingRuleDocuments;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kApproved = QStringLiteral("审核通过成功！");
const QDate kDay = DocumentFixture::workingDate();
const QString kCustomer = PostingRuleDocuments::kCustomer;
const QString kSupplier = PostingRuleDocuments::kSupplier;

class MoneyVoucherRulesTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        settlementRows.addPartners();
        memberRows.addMemberRows();
    }
    void TearDown() override
    {
        memberRows.removeNotifier();
        verifyScriptsAndTearDown();
    }

    /// The receipt's line of the open item `source`.
    int lineOf(const settlement::ReceiptModel& receipt, const QString& source)
    {
        for (int row = 0; row < receipt.lines().rowCount(); ++row)
            if (receipt.lines().value(row, QStringLiteral("DJID")).toString() == source)
                return row;
        ADD_FAILURE() << "no line of " << source.toStdString();
        return -1;
    }

    testing_support::SettlementRows settlementRows{*this};
    testing_support::MemberRows memberRows{*this};
    PostingRuleDocuments docs{*this};
};

// The customer owes 100 on a delivery and holds 60 of ours paid in advance: 150 received in cash
// settles both with 10 written down. Booked, the receipt refuses its un-approval.
TEST_P(MoneyVoucherRulesTest, ReceiptAgainstOpenItemsBooksTheMoneyTheWriteDownAndBothParts)
{
    settlementRows.approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 100);
    settlementRows.approvedAdvance(QStringLiteral("FKD_ZB"), QStringLiteral("F1"), QDate(2026, 12, 2), kCustomer, 60);
    settlementRows.setBalances(kCustomer, 100, 0, 0, 60);

    settlement::ReceiptModel receipt;
    receipt.FormCreate();
    receipt.setAdvance(false);
    receipt.newDocument();
    receipt.PartnerStep(kCustomer, false);
    receipt.setLineText(lineOf(receipt, QStringLiteral("X1")), QStringLiteral("XJS"), QStringLiteral("100"));
    receipt.setLineText(lineOf(receipt, QStringLiteral("F1")), QStringLiteral("XJS"), QStringLiteral("60"));
    ASSERT_TRUE(receipt.setMasterText(QStringLiteral("ZJE"), QStringLiteral("150")));
    EXPECT_EQ(receipt.masterNumber(QStringLiteral("TJE")), 10);
    prompter.expectMessage(kNotice, kApproved);
    receipt.approve();
    const QString id = receipt.currentNumber();
    ASSERT_EQ(text(QStringLiteral("select SH from SKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));

    EXPECT_EQ(docs.generate({QStringLiteral("SKD")}), QStringList());

    testing_support::expectGolden(docs.vouchersCsv({id}), QStringLiteral("bookkeeping/golden/receipt_vouchers.csv"));
    EXPECT_EQ(docs.booked(QStringLiteral("SKD"), id), QStringLiteral("26121700001"));

    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"));
    receipt.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from SKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
}

// A top-up of 500 with a bonus of 50: the cash and the bonus given against the 550 credited to the
// member's card. Booked, the top-up refuses its un-approval.
TEST_P(MoneyVoucherRulesTest, TopUpWithBonusBooksTheBonusAsCashDiscount)
{
    members_counter::TopUpModel topUp;
    topUp.FormCreate();
    topUp.newDocument();
    topUp.PartnerStep(testing_support::MemberRows::kMember, false);
    EXPECT_EQ(topUp.masterNumber(QStringLiteral("ZS")), 50);
    prompter.expectMessage(kNotice, kApproved);
    topUp.approve();
    const QString id = topUp.currentNumber();

    EXPECT_EQ(docs.generate({QStringLiteral("CZD")}), QStringList());

    testing_support::expectGolden(docs.vouchersCsv({id}), QStringLiteral("bookkeeping/golden/top_up_vouchers.csv"));
    EXPECT_EQ(docs.booked(QStringLiteral("CZD"), id), QStringLiteral("26121700001"));

    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐！"));
    topUp.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from CZD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
}

// Each kind's documents with the cases of its rule, booked in one run; each kind's vouchers against
// its own golden file.
TEST_P(MoneyVoucherRulesTest, EveryMoneyKindBooksItsLines)
{
    const struct
    {
        const char* code;
        QStringList ids;
        const char* golden;
    } kinds[] = {
        // An advance credits all it received, whatever its parts say; a receipt of advances paid
        // back credits only them, and a settlement line of 0 gives no line.
        {"SKD", {"SK1", "SK2"}, "money_receipt.csv"},
        // A payment of payables and advances received with a discount; an advance paid.
        {"FKD", {"FK1", "FK2"}, "money_payment.csv"},
        // The three kinds that are booked.
        {"HXD", {"HX0", "HX1", "HX2"}, "money_write_off.csv"},
        // Without a bonus: no discount line.
        {"CZD", {"CZ1"}, "money_top_up.csv"},
        // Part settled at once, all of it at once, none of it.
        {"SRD", {"SR1", "SR2", "SR3"}, "money_income.csv"},
        // Two expense lines all left open; part paid at once.
        {"ZCD", {"ZC1", "ZC2"}, "money_expense.csv"},
        {"ZZD", {"ZZ1"}, "money_cash_transfer.csv"},
        // Two deferred items paid by the bank.
        {"FSD", {"FS1"}, "money_deferred_expense.csv"},
        // The expense as line 1, the two items' shares as lines 2 and 3.
        {"TXD", {"TX1"}, "money_amortisation.csv"},
    };

    docs.receiptOrPayment(QStringLiteral("SKD"), QStringLiteral("SK1"), kDay, kCustomer, true, 300, 120, 0);
    docs.settlementLine(QStringLiteral("SKD"), QStringLiteral("SK1"), 1, AccountPath::cash(), 300);
    docs.receiptOrPayment(QStringLiteral("SKD"), QStringLiteral("SK2"), kDay, kSupplier, false, 80, 0, 80);
    docs.settlementLine(QStringLiteral("SKD"), QStringLiteral("SK2"), 1, AccountPath::cash(), 0);
    docs.settlementLine(QStringLiteral("SKD"), QStringLiteral("SK2"), 2, AccountPath::bank(), 80);

    docs.receiptOrPayment(QStringLiteral("FKD"), QStringLiteral("FK1"), kDay, kSupplier, false, 225, 30, 200, 5);
    docs.settlementLine(QStringLiteral("FKD"), QStringLiteral("FK1"), 1, AccountPath::cash(), 225);
    docs.receiptOrPayment(QStringLiteral("FKD"), QStringLiteral("FK2"), kDay, kSupplier, true, 150, 0, 40);
    docs.settlementLine(QStringLiteral("FKD"), QStringLiteral("FK2"), 1, AccountPath::bank(), 150);

    docs.writeOff(QStringLiteral("HX0"), kDay, QStringLiteral("0"), kCustomer, 40);
    docs.writeOff(QStringLiteral("HX1"), kDay, QStringLiteral("1"), kSupplier, 50);
    docs.writeOff(QStringLiteral("HX2"), kDay, QStringLiteral("2"), kCustomer, 60);
    // Receivable against receivable, payable against payable: never booked.
    docs.writeOff(QStringLiteral("HX3"), kDay, QStringLiteral("3"), kCustomer, 70);
    docs.writeOff(QStringLiteral("HX4"), kDay, QStringLiteral("4"), kSupplier, 80);

    docs.topUp(QStringLiteral("CZ1"), kDay, 200, 0);
    docs.settlementLine(QStringLiteral("CZD"), QStringLiteral("CZ1"), 1, AccountPath::bank(), 200);

    docs.incomeOrExpense(QStringLiteral("SRD"), QStringLiteral("SR1"), kDay, kCustomer, 500, 200.5);
    docs.settlementLine(QStringLiteral("SRD"), QStringLiteral("SR1"), 1, AccountPath::cash(), 200.5);
    docs.accountLine(QStringLiteral("SRD_MX"), QStringLiteral("SR1"), 1, AccountPath::otherIncome(), "JE", 350);
    docs.accountLine(QStringLiteral("SRD_MX"), QStringLiteral("SR1"), 2, AccountPath::otherIncome(), "JE", 150);
    docs.incomeOrExpense(QStringLiteral("SRD"), QStringLiteral("SR2"), kDay, kCustomer, 100, 100);
    docs.settlementLine(QStringLiteral("SRD"), QStringLiteral("SR2"), 1, AccountPath::cash(), 100);
    docs.accountLine(QStringLiteral("SRD_MX"), QStringLiteral("SR2"), 1, AccountPath::otherIncome(), "JE", 100);
    docs.incomeOrExpense(QStringLiteral("SRD"), QStringLiteral("SR3"), kDay, kCustomer, 80, 0);
    docs.accountLine(QStringLiteral("SRD_MX"), QStringLiteral("SR3"), 1, AccountPath::otherIncome(), "JE", 80);

    docs.incomeOrExpense(QStringLiteral("ZCD"), QStringLiteral("ZC1"), kDay, kSupplier, 400, 0);
    docs.accountLine(QStringLiteral("ZCD_MX"), QStringLiteral("ZC1"), 1, AccountPath::administration(), "JE", 250);
    docs.accountLine(QStringLiteral("ZCD_MX"), QStringLiteral("ZC1"), 2, AccountPath::selling(), "JE", 150);
    docs.incomeOrExpense(QStringLiteral("ZCD"), QStringLiteral("ZC2"), kDay, kSupplier, 300, 120);
    docs.settlementLine(QStringLiteral("ZCD"), QStringLiteral("ZC2"), 1, AccountPath::cash(), 120);
    docs.accountLine(QStringLiteral("ZCD_MX"), QStringLiteral("ZC2"), 1, AccountPath::administration(), "JE", 300);

    docs.cashTransfer(QStringLiteral("ZZ1"), kDay, AccountPath::bank(), AccountPath::cash(), 1000);

    docs.deferredExpense(QStringLiteral("FS1"), kDay);
    docs.accountLine(QStringLiteral("FSD_MX"), QStringLiteral("FS1"), 1, AccountPath::prepaid(), "DTX", 1200);
    docs.accountLine(QStringLiteral("FSD_MX"), QStringLiteral("FS1"), 2, AccountPath::prepaid(), "DTX", 600);
    docs.settlementLine(QStringLiteral("FSD"), QStringLiteral("FS1"), 1, AccountPath::bank(), 1800);

    docs.amortisation(QStringLiteral("TX1"), kDay, AccountPath::administration(), 150);
    docs.accountLine(QStringLiteral("TXD_MX"), QStringLiteral("TX1"), 1, AccountPath::prepaid(), "XTX", 100);
    docs.accountLine(QStringLiteral("TXD_MX"), QStringLiteral("TX1"), 2, AccountPath::prepaid(), "XTX", 50);

    QStringList codes;
    for (const auto& kind : kinds)
        codes << QString::fromLatin1(kind.code);
    EXPECT_EQ(docs.generate(codes), QStringList());

    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.code);
        testing_support::expectGolden(docs.vouchersCsv(kind.ids),
                                      QStringLiteral("bookkeeping/golden/") + QString::fromLatin1(kind.golden));
        for (const QString& id : kind.ids)
            EXPECT_FALSE(docs.booked(QString::fromLatin1(kind.code), id).isEmpty()) << id.toStdString();
    }
    EXPECT_EQ(docs.booked(QStringLiteral("HXD"), QStringLiteral("HX3")), QString());
    EXPECT_EQ(docs.booked(QStringLiteral("HXD"), QStringLiteral("HX4")), QString());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB")), 16);
}

INSTANTIATE_TEST_SUITE_P(Engines, MoneyVoucherRulesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
