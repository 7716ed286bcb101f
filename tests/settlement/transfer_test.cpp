// Cash and bank transfers on both engines, through their headless model: numbers drawn under the key
// the assembly document shares, the account list of the cash and bank roles, the save's checks in
// their order with the field each focuses, the summary and account paths a save writes, and an
// approval that only marks the document.

#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "inventory/assembly_document.h"
#include "settlement/transfer.h"
#include "tests/settlement/settlement_fixture.h"
#include "tests/support/pdf_text.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using foundation::DbKind;
using inventory::AssemblyDocumentModel;
using settlement::TransferModel;
using testing_support::SettlementFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kSaved = QStringLiteral("保存成功！");

class TransferTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // Two bank accounts below 银行存款, one of them no longer in use.
        db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,CC,QY_FLAG) values "
                                 "('1002,100201','100201','工行','银行存款 - 工行',2,'T'),"
                                 "('1002,100202','100202','农行','银行存款 - 农行',2,'T'),"
                                 "('1002,100203','100203','旧户','银行存款 - 旧户',2,'F')"));
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    void start(TransferModel& model)
    {
        model.FormCreate();
        model.newDocument();
        ASSERT_TRUE(model.isOpen());
    }
    void save(TransferModel& model, const QString& message = kSaved)
    {
        prompter.expectMessage(kNotice, message);
        model.saveDocument();
    }
};

// Cash, then the bank with its enabled sub-accounts, each indented by its level.
TEST_P(TransferTest, AccountListHoldsCashAndBankWithTheirSubAccounts)
{
    TransferModel transfer;
    transfer.FormCreate();
    QStringList entries;
    for (const settlement::TransferAccount& account : transfer.accounts())
        entries << account.path + u'|' + account.code + u'|' + account.name + u'|' + account.fullName;
    EXPECT_EQ(entries,
              (QStringList{"1001|1001|现金|现金", "1002|1002|银行存款|银行存款",
                           "1002,100201|100201|  工行|银行存款 - 工行", "1002,100202|100202|  农行|银行存款 - 农行"}));
}

// The checks of a save in their order, each with its message and the field it focuses; a negative
// amount passes.
TEST_P(TransferTest, SaveChecksInOrder)
{
    const struct
    {
        const char* name;
        const char* paying;
        const char* receiving;
        const char* amount;
        bool handler;
        const char* message; ///< null: saved
        const char* focus;
    } cases[] = {
        {"no paying account", "", "100201", "100", true, "还没有填写[付款帐户]呢！", "ZC_KMBM"},
        {"no receiving account", "1001", "", "100", true, "还没有填写[收款帐户]呢！", "ZR_KMBM"},
        {"the same account", "100201", "100201", "100", true, "[付款帐户]与[收款款帐户]不能相同！", "ZC_KMBM"},
        {"no amount", "1001", "100201", "", true, "还没有填写[金额]呢！", "JE"},
        {"no handler", "1001", "100201", "100", false, "还没有填写[经办人]呢！", "JBRBM"},
        {"a negative amount", "100201", "1001", "-50", true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferModel transfer;
        start(transfer);
        transfer.setPayingAccount(QString::fromLatin1(c.paying));
        transfer.setReceivingAccount(QString::fromLatin1(c.receiving));
        ASSERT_TRUE(transfer.setMasterText(QStringLiteral("JE"), QString::fromLatin1(c.amount)));
        // A new transfer's handler is the operator.
        if (!c.handler)
            transfer.setMasterValue(QStringLiteral("JBRBM"), QString());
        QSignalSpy focus(&transfer, &TransferModel::focusRequested);
        save(transfer, c.message ? QString::fromUtf8(c.message) : kSaved);
        const QString id = transfer.currentNumber();
        if (c.message) {
            ASSERT_EQ(focus.count(), 1);
            EXPECT_EQ(focus.at(0).at(0).toString(), QString::fromLatin1(c.focus));
            EXPECT_EQ(number(QStringLiteral("select count(*) from ZZD_ZB where ID=:id"), {{"id", id}}), 0);
        } else {
            EXPECT_EQ(number(QStringLiteral("select JE from ZZD_ZB where ID=:id"), {{"id", id}}), -50);
        }
    }
}

// A save writes both account paths and full names and the summary, rewritten at every save; the
// approval marks the transfer and nothing else; a booked transfer refuses un-approval.
TEST_P(TransferTest, SaveWritesThePathsAndSummaryAndApprovalOnlyMarks)
{
    TransferModel transfer;
    start(transfer);
    transfer.setPayingAccount(QStringLiteral("100201"));
    transfer.setReceivingAccount(QStringLiteral("1001"));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("JE"), QStringLiteral("500")));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("ZPH"), QStringLiteral("ZP-0007")));
    save(transfer);
    const QString id = transfer.currentNumber();
    const auto stored = [&](const char* field) {
        return text(QStringLiteral("select %1 from ZZD_ZB where ID=:id").arg(QLatin1String(field)), {{"id", id}});
    };
    EXPECT_EQ(stored("ZC_KM1BM") + u'/' + stored("ZC_KM2BM") + u'/' + stored("ZC_KM3BM"),
              QStringLiteral("1002/100201/"));
    EXPECT_EQ(stored("ZC_KMQC"), QStringLiteral("银行存款 - 工行"));
    EXPECT_EQ(stored("ZR_KM1BM") + u'/' + stored("ZR_KM2BM"), QStringLiteral("1001/"));
    EXPECT_EQ(stored("ZY"), QStringLiteral("取现.存款.转帐[银行存款 - 工行=>现金]"));
    EXPECT_EQ(stored("ZPH"), QStringLiteral("ZP-0007"));

    transfer.setReceivingAccount(QStringLiteral("100202"));
    save(transfer);
    EXPECT_EQ(stored("ZY"), QStringLiteral("取现.存款.转帐[银行存款 - 工行=>银行存款 - 农行]"));
    EXPECT_EQ(stored("ZR_KM2BM"), QStringLiteral("100202"));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    transfer.approve();
    EXPECT_EQ(stored("SH"), QStringLiteral("T"));
    EXPECT_EQ(stored("SHR"), module().context().operatorName);
    EXPECT_EQ(stored("ZY"), QStringLiteral("取现.存款.转帐[银行存款 - 工行=>银行存款 - 农行]"));
    EXPECT_EQ(number(QStringLiteral("select JE from ZZD_ZB where ID=:id"), {{"id", id}}), 500);

    db().exec(QStringLiteral("update ZZD_ZB set PZH='JZ-1' where ID=:id"), {{"id", id}});
    prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：该单已记帐，取消审核前，请先反记帐(编制)！"));
    transfer.unapprove();
    EXPECT_EQ(stored("SH"), QStringLiteral("T"));
}

// An account's full name may be longer than the transfer's columns: the save cuts the copied name and
// the summary to their width instead of failing.
TEST_P(TransferTest, LongAccountNamesAreCutToTheirColumns)
{
    const QString longName = QStringLiteral("银行存款 - ") + QString(60, u'行');
    db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,QC,CC,QY_FLAG) values "
                             "('1002,100204','100204','长名',:qc,2,'T')"),
              {{"qc", longName}});
    TransferModel transfer;
    start(transfer);
    transfer.setPayingAccount(QStringLiteral("100204"));
    transfer.setReceivingAccount(QStringLiteral("1001"));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("JE"), QStringLiteral("10")));
    save(transfer);
    const QString id = transfer.currentNumber();
    EXPECT_EQ(text(QStringLiteral("select ZC_KMQC from ZZD_ZB where ID=:id"), {{"id", id}}), longName.left(50));
    EXPECT_EQ(text(QStringLiteral("select ZY from ZZD_ZB where ID=:id"), {{"id", id}}),
              (QStringLiteral("取现.存款.转帐[") + longName).left(50));
}

// The delivered format prints the master alone: both accounts, the cheque number and the amount in
// figures and in words under the title.
TEST_P(TransferTest, DeliveredFormatPrintsTheAccountsAndTheAmount)
{
    TransferModel transfer;
    start(transfer);
    transfer.setPayingAccount(QStringLiteral("100201"));
    transfer.setReceivingAccount(QStringLiteral("1001"));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("JE"), QStringLiteral("500")));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("ZPH"), QStringLiteral("ZP-0007")));
    const std::optional<foundation::ResolvedFormat> format = transfer.preparePrint();
    ASSERT_TRUE(format);
    foundation::PrintJob job;
    job.formatPath = format->path;
    job.sources = {{QStringLiteral("SQL_ZB"), &transfer.master()}};
    foundation::setDocumentPrintVariables(job, &transfer.master(), nullptr, QString(), transfer.kind().caption,
                                          transfer.masterNumber(QStringLiteral("JE")));
    const QString pdf =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("ZZD.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    for (const char* expected :
         {"取现.存款.转帐单", "付款帐户：银行存款 - 工行", "收款帐户：现金", "支票号：ZP-0007", "金额：500.00", "伍佰"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << " in " << printed.toStdString();
}

// Transfers and assemblies draw their numbers under one key: each follows the other's on the day.
TEST_P(TransferTest, NumberFollowsTheAssemblysOnTheSameDay)
{
    module().context().defaultWarehouse = QStringLiteral("01");
    addProduct(QStringLiteral("K01"), QStringLiteral("礼盒"), 0);
    addProduct(QStringLiteral("A01"), QStringLiteral("配件A"), 2.8);
    db().exec(QStringLiteral("insert into SP_ASS (SPBM,ASS_SPBM,SPMC,JLDW,ASS_NUM) "
                             "select 'K01',BM,MC,JLDW,2 from BM_SP where BM='A01'"));

    AssemblyDocumentModel assembly;
    assembly.FormCreate();
    assembly.newDocument();
    const QString first = assembly.currentNumber();
    ASSERT_TRUE(first.endsWith(QStringLiteral("0001")));
    assembly.SQL_ZBSPBMSetText(QStringLiteral("K01"));
    prompter.expectMessage(kNotice, kSaved);
    assembly.saveDocument();

    TransferModel transfer;
    start(transfer);
    EXPECT_EQ(transfer.currentNumber(), first.left(first.size() - 4) + QStringLiteral("0002"));
    transfer.setPayingAccount(QStringLiteral("1002"));
    transfer.setReceivingAccount(QStringLiteral("1001"));
    ASSERT_TRUE(transfer.setMasterText(QStringLiteral("JE"), QStringLiteral("200")));
    save(transfer);

    assembly.newDocument();
    EXPECT_EQ(assembly.currentNumber(), first.left(first.size() - 4) + QStringLiteral("0003"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TransferTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
