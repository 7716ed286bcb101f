// The vouchers voucher generation books for the inventory documents, on both engines: a transfer
// approved in its window against a golden file, a transfer waiting for its confirmation, every
// inventory kind's lines for a table of amounts (zero, negative, a count's two signs) against one
// golden file per kind, and the roles only a written line needs.

#include "foundation/session/operator_context.h"
#include "inventory/transfer.h"
#include "tests/bookkeeping/posting_rule_documents.h"
#include "tests/support/golden.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DbKind;
using inventory::TransferConfirmationModel;
using inventory::TransferModel;
using testing_support::DocumentFixture;
using testing_support::PostingRuleDocuments;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kWater = QStringLiteral("P01");
const QDate kDay = DocumentFixture::workingDate();

class InventoryVoucherRulesTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addWarehouse(PostingRuleDocuments::kStore, QStringLiteral("门店"));
        addProduct(kWater, QStringLiteral("矿泉水"), 4, 8);
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A transfer of 3 waters from the main warehouse to the store at the retail price, approved.
    QString approveTransfer(TransferModel& transfer)
    {
        setStock(PostingRuleDocuments::kMain, kWater, 10, 40);
        transfer.FormCreate();
        transfer.newDocument();
        transfer.setInWarehouse(PostingRuleDocuments::kStore);
        testing_support::fillLine(transfer, kWater, 3);
        transfer.setPriceBasis(QStringLiteral("零售价"));
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        transfer.approve();
        EXPECT_TRUE(transfer.isApproved());
        return transfer.currentNumber();
    }
    void removeRole(const QString& role)
    {
        db().exec(QStringLiteral("delete from GG_KM where KMMC=:mc"), {{"mc", role}});
    }

    PostingRuleDocuments docs{*this};
};

// Received at the retail value 24, sent at the cost 12: the difference of 12 is transfer revenue.
// Booked, the transfer refuses its un-approval in the window that approved it.
TEST_P(InventoryVoucherRulesTest, TransferFromItsWindowBooksBothWarehousesAndTheRevenue)
{
    TransferModel transfer;
    const QString id = approveTransfer(transfer);
    EXPECT_EQ(number(QStringLiteral("select ZCE from DBD_ZB where ID=:id"), {{"id", id}}), 12);

    EXPECT_EQ(docs.generate({QStringLiteral("DBD")}), QStringList());

    testing_support::expectGolden(docs.vouchersCsv({id}), QStringLiteral("bookkeeping/golden/transfer_vouchers.csv"));
    EXPECT_EQ(docs.booked(QStringLiteral("DBD"), id), QStringLiteral("26121700001"));

    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"));
    transfer.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from DBD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
}

// Approved but not received: no run books it, and no number is drawn for it; once confirmed the
// next run does.
TEST_P(InventoryVoucherRulesTest, UnconfirmedTransferWaitsForItsConfirmation)
{
    module().context().transfersNeedConfirmation = true;
    TransferModel transfer;
    const QString id = approveTransfer(transfer);
    docs.generate({QStringLiteral("DBD")});
    EXPECT_EQ(docs.booked(QStringLiteral("DBD"), id), QString());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB")), 0);

    TransferConfirmationModel confirmation;
    confirmation.FormCreate();
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要执行[确认调入]吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("确认调入成功！"));
    ASSERT_TRUE(confirmation.toggleConfirmation());

    docs.generate({QStringLiteral("DBD")});
    EXPECT_EQ(docs.booked(QStringLiteral("DBD"), id), QStringLiteral("26121700001"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_MX")), 3);
}

// Each kind's documents with the amounts of its edge cases, booked in one run; each kind's vouchers
// against its own golden file.
TEST_P(InventoryVoucherRulesTest, EveryInventoryKindBooksItsLines)
{
    const struct
    {
        const char* code;
        QStringList ids;
        const char* golden;
    } kinds[] = {
        // Received at cost: no revenue line; received below cost: a negative revenue credit.
        {"DBD", {"DB1", "DB2"}, "inventory_transfer.csv"},
        // A loss of 0 still gets its two lines of 0.
        {"BSD", {"BS1", "BS2"}, "inventory_loss.csv"},
        {"BYD", {"BY1"}, "inventory_overage.csv"},
        // A gain, a shortage, and no difference: the stock credited with 0.
        {"PDD", {"PD1", "PD2", "PD3"}, "inventory_count.csv"},
        // A residue of value taken off a warehouse without quantity.
        {"TZD", {"TZ1"}, "inventory_cost_adjustment.csv"},
        // The fee line bears number 2, the payable line 1.
        {"ASS", {"AS1"}, "inventory_assembly.csv"},
    };
    docs.transfer(QStringLiteral("DB1"), kDay, 30, 30, 0);
    docs.transfer(QStringLiteral("DB2"), kDay, 20, 25, -5);
    docs.stockDocument(QStringLiteral("BSD"), QStringLiteral("BS1"), kDay, 100);
    docs.stockDocument(QStringLiteral("BSD"), QStringLiteral("BS2"), kDay, 0);
    docs.stockDocument(QStringLiteral("BYD"), QStringLiteral("BY1"), kDay, 50.5);
    docs.stockDocument(QStringLiteral("PDD"), QStringLiteral("PD1"), kDay, 30);
    docs.stockDocument(QStringLiteral("PDD"), QStringLiteral("PD2"), kDay, -20.25);
    docs.stockDocument(QStringLiteral("PDD"), QStringLiteral("PD3"), kDay, 0);
    docs.stockDocument(QStringLiteral("TZD"), QStringLiteral("TZ1"), kDay, -0.02);
    docs.assembly(QStringLiteral("AS1"), kDay, 15);
    // Dated after the generation date: left for a later run.
    docs.stockDocument(QStringLiteral("BSD"), QStringLiteral("BS3"), kDay.addDays(1), 10);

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
    EXPECT_EQ(docs.booked(QStringLiteral("BSD"), QStringLiteral("BS3")), QString());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB")), 10);
}

// A role is needed only by a line that is written: the transfer without revenue and the loss are
// booked without the revenue and assembly roles; the transfer with revenue and the assembly are left
// unbooked with their log lines and draw no number.
TEST_P(InventoryVoucherRulesTest, OnlyWrittenLinesNeedTheirRoles)
{
    removeRole(QStringLiteral("商品调拨收入"));
    removeRole(QStringLiteral("组装费用"));
    docs.transfer(QStringLiteral("DB1"), kDay, 30, 30, 0);
    docs.transfer(QStringLiteral("DB2"), kDay, 36, 30, 6);
    docs.stockDocument(QStringLiteral("BSD"), QStringLiteral("BS1"), kDay, 100);
    docs.assembly(QStringLiteral("AS1"), kDay, 15);

    EXPECT_EQ(docs.generate({QStringLiteral("DBD"), QStringLiteral("BSD"), QStringLiteral("ASS")}),
              (QStringList{QStringLiteral("[DB2]：科目角色[商品调拨收入]未设置"),
                           QStringLiteral("[AS1]：科目角色[组装费用]未设置")}));
    EXPECT_EQ(docs.booked(QStringLiteral("DBD"), QStringLiteral("DB1")), QStringLiteral("26121700001"));
    EXPECT_EQ(docs.booked(QStringLiteral("DBD"), QStringLiteral("DB2")), QString());
    EXPECT_EQ(docs.booked(QStringLiteral("BSD"), QStringLiteral("BS1")), QStringLiteral("26121700002"));
    EXPECT_EQ(docs.booked(QStringLiteral("ASS"), QStringLiteral("AS1")), QString());
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_ZB")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, InventoryVoucherRulesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
