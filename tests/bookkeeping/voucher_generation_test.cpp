// Voucher generation on both engines, through its headless model: the vouchers of a purchase receipt
// and a sales delivery against golden files, the period check of both commands, one failing type
// among others, the serial across types and runs, the take-back of the last date, documents left
// unbooked for a missing role or unbalanced amounts, and the un-approval refusal of a booked receipt.

#include "bookkeeping/voucher_generation.h"
#include "foundation/db/data_set.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/purchase_receipt.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/golden.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using bookkeeping::VoucherGeneration;
using foundation::DbKind;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QDate kDay(2026, 12, 17);

class VoucherGenerationTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override { setUpAccountSetOrSkip(GetParam()); }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// An approved purchase receipt of supplier S01 into warehouse 01, unbooked.
    void receipt(const QString& id, const QDate& date, double zje, double zse, double tje, double xjs)
    {
        insertRow(QStringLiteral("RKD_ZB"), {{"ID", id},
                                             {"RQ", QDateTime(date, QTime(0, 0))},
                                             {"CKBM", "01"},
                                             {"CKMC", "主仓库"},
                                             {"DWBM", "S01"},
                                             {"DWMC", "华丰食品"},
                                             {"ZJE", zje},
                                             {"ZSE", zse},
                                             {"TJE", tje},
                                             {"YJS", zje + zse - tje},
                                             {"XJS", xjs},
                                             {"ZY", "采购入库"},
                                             {"SH", "T"}});
    }
    /// An approved sales delivery to customer C01 from warehouse 01, unbooked, dated in the afternoon.
    void delivery(const QString& id, const QDate& date, double zje, double zse, double tje, double xjs, double zcb)
    {
        insertRow(QStringLiteral("XSD_ZB"), {{"ID", id},
                                             {"RQ", QDateTime(date, QTime(15, 20))},
                                             {"CKBM", "01"},
                                             {"CKMC", "主仓库"},
                                             {"DWBM", "C01"},
                                             {"DWMC", "王先生"},
                                             {"ZJE", zje},
                                             {"ZSE", zse},
                                             {"TJE", tje},
                                             {"YJS", zje + zse - tje},
                                             {"XJS", xjs},
                                             {"ZCB", zcb},
                                             {"ZY", "销售出库"},
                                             {"SH", "T"}});
    }
    /// A settlement line of a document: cash (1001) or the bank (1002).
    void settlement(const QString& table, const QString& id, int xh, bool cash, double amount)
    {
        insertRow(table, {{"ID", id},
                          {"XH", xh},
                          {"BM", cash ? "1" : "2"},
                          {"MC", cash ? "现金" : "银行"},
                          {"KM1BM", cash ? "1001" : "1002"},
                          {"KMBM", cash ? "1001" : "1002"},
                          {"KMQC", cash ? "现金" : "银行存款"},
                          {"JSJE", amount}});
    }

    /// Opens a generation with only `codes` ticked, dated `date` (invalid: the date it chose itself).
    std::unique_ptr<VoucherGeneration> generation(const QStringList& codes, const QDate& date = kDay)
    {
        auto g = std::make_unique<VoucherGeneration>(prompter);
        EXPECT_TRUE(g->open());
        for (int row = 0; row < g->types().size(); ++row)
            g->setTicked(row, codes.contains(g->types().at(row).code));
        if (date.isValid())
            g->setGenerationDate(date);
        return g;
    }
    void generate(const QStringList& codes, const QDate& date = kDay)
    {
        auto g = generation(codes, date);
        g->generate();
        EXPECT_EQ(g->prompt(), QStringLiteral("完成！！"));
    }

    QString booked(const QString& table, const QString& id)
    {
        return text(QStringLiteral("select PZH from ") + table + QStringLiteral(" where ID=:id"), {{"id", id}});
    }
    /// The stored vouchers of a document as the golden files hold them: masters, then lines.
    QString vouchersCsv(const QString& documentId)
    {
        foundation::DataSet masters;
        masters.open(db(),
                     QStringLiteral("select ID,RQ,PZZ,FJS,ZDR,SHR,DJLX,DJMC,DJID,PZH,SH from JZPZ_ZB where DJID=:id "
                                    "order by ID"),
                     {{"id", documentId}});
        foundation::DataSet lines;
        lines.open(db(),
                   QStringLiteral("select M.ID,M.XH,M.ZY,M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,M.KMQC,M.JFJE,M.DFJE,M.DWBM,"
                                  "M.CKBM from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID where Z.DJID=:id "
                                  "order by M.ID,M.XH"),
                   {{"id", documentId}});
        return testing_support::csvOf(masters,
                                      QStringLiteral("ID,RQ,PZZ,FJS,ZDR,SHR,DJLX,DJMC,DJID,PZH,SH").split(u',')) +
               testing_support::csvOf(
                   lines, QStringLiteral("ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE,DWBM,CKBM").split(u','));
    }
    int vouchers(const QString& condition = QStringLiteral("1=1"))
    {
        return int(number(QStringLiteral("select count(*) from JZPZ_ZB where ") + condition));
    }
};

TEST_P(VoucherGenerationTest, PurchaseReceiptWithTaxAndPartPayment)
{
    // 1000 + 170 tax, 20 reduced: 1150 due, of which 500 paid at once in cash and by the bank.
    receipt(QStringLiteral("R001"), kDay, 1000, 170, 20, 500);
    settlement(QStringLiteral("RKD_JS"), QStringLiteral("R001"), 1, true, 300);
    settlement(QStringLiteral("RKD_JS"), QStringLiteral("R001"), 2, false, 200);
    settlement(QStringLiteral("RKD_JS"), QStringLiteral("R001"), 3, true, 0);
    // Dated after the generation date: left for a later run.
    receipt(QStringLiteral("R002"), kDay.addDays(1), 10, 0, 0, 0);

    generate({QStringLiteral("RKD")});

    testing_support::expectGolden(vouchersCsv(QStringLiteral("R001")),
                                  QStringLiteral("bookkeeping/golden/purchase_receipt_vouchers.csv"));
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R001")), QStringLiteral("26121700001"));
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R002")), QString());
    EXPECT_EQ(vouchers(), 1);
}

TEST_P(VoucherGenerationTest, SalesDeliveryWithRevenueAndCostVouchers)
{
    // Due 580 on account, 5 reduced, goods that cost 300: a revenue and a cost voucher. Dated in the
    // afternoon of the generation date, which the sales kinds include whole.
    delivery(QStringLiteral("S001"), kDay, 500, 85, 5, 0, 300);
    // Paid in full at once and without a cost: the revenue voucher alone, with its settlement lines.
    delivery(QStringLiteral("S002"), kDay, 100, 17, 0, 117, 0);
    settlement(QStringLiteral("XSD_JS"), QStringLiteral("S002"), 1, true, 100);
    settlement(QStringLiteral("XSD_JS"), QStringLiteral("S002"), 2, false, 17);

    generate({QStringLiteral("XSD")});

    testing_support::expectGolden(vouchersCsv(QStringLiteral("S001")) + vouchersCsv(QStringLiteral("S002")),
                                  QStringLiteral("bookkeeping/golden/sales_delivery_vouchers.csv"));
    EXPECT_EQ(booked(QStringLiteral("XSD_ZB"), QStringLiteral("S001")), QStringLiteral("26121700001"));
    EXPECT_EQ(booked(QStringLiteral("XSD_ZB"), QStringLiteral("S002")), QStringLiteral("26121700002"));
}

TEST_P(VoucherGenerationTest, OrdersReturnsAndAKindOnlyTheCatalogueMayHold)
{
    const auto master = [&](const char* table, const char* id, const char* partner, const char* partnerName,
                            QList<std::pair<const char*, QVariant>> amounts) {
        amounts +=
            {{"ID", id}, {"RQ", QDateTime(kDay, QTime(0, 0))}, {"DWBM", partner}, {"DWMC", partnerName}, {"ZY", "摘要"},
             {"SH", "T"}};
        insertRow(QString::fromLatin1(table), amounts);
    };
    // A purchase order without an advance: one partner line of 0.
    master("DHD_ZB", "D001", "S01", "华丰食品", {{"YJS", 0}});
    master("DHD_ZB", "D002", "S01", "华丰食品", {{"YJS", 300}});
    settlement(QStringLiteral("DHD_JS"), QStringLiteral("D002"), 1, false, 300);
    master("THD_ZB", "T001", "S01", "华丰食品",
           {{"CKBM", "01"}, {"CKMC", "主仓库"}, {"ZJE", 200}, {"ZSE", 34}, {"TJE", 4}, {"YJS", 230}, {"XJS", 30}});
    settlement(QStringLiteral("THD_JS"), QStringLiteral("T001"), 1, true, 30);
    master("XDD_ZB", "O001", "C01", "王先生", {{"YJS", 500}});
    settlement(QStringLiteral("XDD_JS"), QStringLiteral("O001"), 1, true, 500);
    master("XTD_ZB", "X001", "C01", "王先生",
           {{"CKBM", "01"}, {"CKMC", "主仓库"}, {"ZJE", 100}, {"ZSE", 17}, {"YJS", 117}, {"XJS", 0}, {"ZCB", 60}});
    // A kind no window writes, in a set whose tables were added for it: one warehouse line per
    // warehouse of its lines.
    const QString amount =
        db().kind() == DbKind::PostgreSQL ? QStringLiteral("numeric(16,4)") : QStringLiteral("numeric");
    db().exec(QStringLiteral("create table GBD_ZB (ID varchar(20) primary key, RQ timestamp, DWBM varchar(15), "
                             "DWMC varchar(50), ZJE %1, XJS %1, ZY varchar(50), SH varchar(1), PZH varchar(15))")
                  .arg(amount));
    db().exec(QStringLiteral("create table GBD_MX (ID varchar(20), XH int, CKBM varchar(10), CKMC varchar(50), JE %1)")
                  .arg(amount));
    db().exec(QStringLiteral("create table GBD_JS (ID varchar(20), XH int, BM varchar(10), MC varchar(20), "
                             "KM1BM varchar(20), KM2BM varchar(20), KM3BM varchar(20), KMBM varchar(20), "
                             "KMQC varchar(100), JSJE %1)")
                  .arg(amount));
    insertRow(QStringLiteral("GG_PZ"),
              {{"ID", 70}, {"ShortName", "GBD"}, {"FullName", "批发单"}, {"IsVoucher", "T"}, {"IsMake", "T"}});
    master("GBD_ZB", "G001", "C01", "王先生", {{"ZJE", 300}, {"XJS", 100}});
    settlement(QStringLiteral("GBD_JS"), QStringLiteral("G001"), 1, true, 100);
    const struct
    {
        const char* warehouse;
        const char* name;
        double amount;
    } lines[] = {{"01", "主仓库", 120}, {"02", "门店", 80}, {"01", "主仓库", 100}};
    int xh = 0;
    for (const auto& l : lines)
        insertRow(QStringLiteral("GBD_MX"),
                  {{"ID", "G001"}, {"XH", ++xh}, {"CKBM", l.warehouse}, {"CKMC", l.name}, {"JE", l.amount}});

    generate({QStringLiteral("DHD"), QStringLiteral("THD"), QStringLiteral("XDD"), QStringLiteral("XTD"),
              QStringLiteral("GBD")});

    QString csv;
    for (const char* id : {"D001", "D002", "T001", "O001", "X001", "G001"})
        csv += vouchersCsv(QString::fromLatin1(id));
    testing_support::expectGolden(csv, QStringLiteral("bookkeeping/golden/orders_returns_wholesale_vouchers.csv"));
}

TEST_P(VoucherGenerationTest, ADateOutsideTheCurrentPeriodIsRefused)
{
    receipt(QStringLiteral("R001"), QDate(2026, 11, 20), 100, 0, 0, 0);
    foundation::OperatorContext& c = module().context();
    c.accountSetEnabled = true;
    c.accountingYear = 2026;
    c.currentMonth = 11;
    auto g = generation({QStringLiteral("RKD")}, QDate());
    // The working date lies after the period: the generation date starts on its last day.
    EXPECT_EQ(g->generationDate(), QDate(2026, 11, 30));

    g->setGenerationDate(kDay);
    prompter.expectMessage(kNotice, QStringLiteral("当前会计期间是2026年11月。\r\r[编制日期]应该介于2026-11-01至"
                                                   "2026-11-30之间。"));
    g->generate();
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(g->prompt(), QString());

    // Nothing was ever generated: the last date is the zero date, outside every period.
    EXPECT_EQ(g->lastGenerationDate(), QDate(1899, 12, 30));
    prompter.expectMessage(kNotice, QStringLiteral("当前会计期间是2026年11月。\r\r[上次编制日期]应该介于2026-11-01"
                                                   "至2026-11-30之间。"));
    g->takeBack();

    // Inside the period the run goes on.
    g->setGenerationDate(QDate(2026, 11, 30));
    g->generate();
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R001")), QStringLiteral("26113000001"));
}

TEST_P(VoucherGenerationTest, AFailingTypeDoesNotStopTheOthersAndSerialsRunOnAcrossTypes)
{
    receipt(QStringLiteral("R001"), kDay, 100, 0, 0, 0);
    insertRow(QStringLiteral("THD_ZB"), {{"ID", "T001"},
                                         {"RQ", QDateTime(kDay, QTime(0, 0))},
                                         {"CKBM", "01"},
                                         {"CKMC", "主仓库"},
                                         {"DWBM", "S01"},
                                         {"DWMC", "华丰食品"},
                                         {"ZJE", 40},
                                         {"YJS", 40},
                                         {"ZY", "采购退货"},
                                         {"SH", "T"}});
    delivery(QStringLiteral("S001"), kDay, 50, 0, 0, 0, 30);
    // A voucher that holds the identifier the return would take, without a number of its own: the
    // return's voucher clashes on the key after it drew its number.
    insertRow(QStringLiteral("JZPZ_ZB"),
              {{"ID", "26121700002"}, {"RQ", QDateTime(kDay, QTime(0, 0))}, {"DJLX", "SG"}, {"SH", "F"}});
    // A listed type whose tables this set does not have.
    insertRow(QStringLiteral("GG_PZ"),
              {{"ID", 70}, {"ShortName", "GBD"}, {"FullName", "批发单"}, {"IsVoucher", "T"}, {"IsMake", "T"}});
    db().exec(QStringLiteral("update GG_PZ set ID=80 where ShortName='XSD'"));

    prompter.expectMessageMatching(
        kNotice, QRegularExpression(QStringLiteral("^根据\\[采购退货单\\]编制记帐凭证失败！原因：.+")));
    prompter.expectMessageMatching(kNotice,
                                   QRegularExpression(QStringLiteral("^根据\\[批发单\\]编制记帐凭证失败！原因：.+")));
    generate({QStringLiteral("RKD"), QStringLiteral("THD"), QStringLiteral("GBD"), QStringLiteral("XSD")});

    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R001")), QStringLiteral("26121700001"));
    EXPECT_EQ(booked(QStringLiteral("THD_ZB"), QStringLiteral("T001")), QString());
    // The return's number is not taken again in the same run.
    EXPECT_EQ(booked(QStringLiteral("XSD_ZB"), QStringLiteral("S001")), QStringLiteral("26121700003"));
    EXPECT_EQ(vouchers(QStringLiteral("DJLX='THD'")), 0);
    EXPECT_EQ(vouchers(QStringLiteral("DJLX='XSD'")), 2);

    // A second run of the same date goes on after the first's numbers.
    db().exec(QStringLiteral("delete from JZPZ_ZB where ID='26121700002'"));
    receipt(QStringLiteral("R002"), kDay, 60, 0, 0, 0);
    generate({QStringLiteral("RKD"), QStringLiteral("THD")});
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R002")), QStringLiteral("26121700004"));
    EXPECT_EQ(booked(QStringLiteral("THD_ZB"), QStringLiteral("T001")), QStringLiteral("26121700005"));
}

TEST_P(VoucherGenerationTest, TakeBackClearsExactlyTheLastDatesVouchersAndNumbers)
{
    const QDate before = kDay.addDays(-1);
    receipt(QStringLiteral("R001"), before, 100, 0, 0, 0);
    generate({QStringLiteral("RKD")}, before);
    receipt(QStringLiteral("R002"), kDay, 200, 0, 0, 0);
    delivery(QStringLiteral("S001"), kDay, 50, 0, 0, 0, 30);
    generate({QStringLiteral("RKD"), QStringLiteral("XSD")});
    // A second run of the same date: taken back with the first.
    receipt(QStringLiteral("R003"), kDay, 300, 0, 0, 0);
    generate({QStringLiteral("RKD")});
    // A manual voucher of the day, and a carry-forward voucher of a later day, which is no
    // generation date.
    insertRow(QStringLiteral("JZPZ_ZB"),
              {{"ID", "M001"}, {"RQ", QDateTime(kDay, QTime(0, 0))}, {"DJLX", "SG"}, {"SH", "F"}});
    insertRow(QStringLiteral("JZPZ_MX"), {{"ID", "M001"}, {"XH", 1}, {"KMBM", "1001"}, {"JFJE", 5}});
    insertRow(QStringLiteral("JZPZ_ZB"), {{"ID", "26121800001"},
                                          {"RQ", QDateTime(kDay.addDays(1), QTime(0, 0))},
                                          {"DJLX", "JZ"},
                                          {"PZH", "26121800001"},
                                          {"SH", "T"}});

    auto g = generation({QStringLiteral("RKD"), QStringLiteral("XSD")});
    EXPECT_EQ(g->lastGenerationDate(), kDay);
    g->takeBack();
    EXPECT_EQ(g->prompt(), QStringLiteral("完成！！"));
    EXPECT_EQ(g->lastGenerationDate(), before);

    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R001")), QStringLiteral("26121600001"));
    for (const char* id : {"R002", "R003"})
        EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QString::fromLatin1(id)), QString()) << id;
    EXPECT_EQ(booked(QStringLiteral("XSD_ZB"), QStringLiteral("S001")), QString());
    EXPECT_EQ(vouchers(QStringLiteral("DJLX in ('RKD','XSD')")), 1);
    EXPECT_EQ(vouchers(QStringLiteral("ID in ('M001','26121800001')")), 2);
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_MX where ID like '261217%'")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from JZPZ_MX where ID in ('M001','26121600001')")), 3);

    // Booked again: the numbers start over on the day.
    generate({QStringLiteral("RKD")});
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R002")), QStringLiteral("26121700001"));
}

TEST_P(VoucherGenerationTest, ADocumentWithAMissingRoleOrUnbalancedAmountsIsSkippedAndLogged)
{
    db().exec(QStringLiteral("update GG_KM set KMBM='' where KMMC in ('应付账款','进项税额')"));
    // Left open on the supplier's account, which has no title: skipped.
    receipt(QStringLiteral("R001"), kDay, 100, 17, 0, 0);
    // Settled in full: no payable line, booked; its tax goes to the value-added tax itself.
    receipt(QStringLiteral("R002"), kDay, 100, 17, 0, 117);
    settlement(QStringLiteral("RKD_JS"), QStringLiteral("R002"), 1, true, 117);
    // Its settlement lines cover less than it says was paid.
    receipt(QStringLiteral("R003"), kDay, 50, 0, 0, 50);
    settlement(QStringLiteral("RKD_JS"), QStringLiteral("R003"), 1, true, 49.99);

    auto g = generation({QStringLiteral("RKD")});
    g->generate();

    EXPECT_EQ(g->log(),
              QStringList({QStringLiteral("[R001]：科目角色[应付账款]未设置"), QStringLiteral("[R003]：借贷不平")}));
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R001")), QString());
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R003")), QString());
    // The skipped documents drew no number.
    EXPECT_EQ(booked(QStringLiteral("RKD_ZB"), QStringLiteral("R002")), QStringLiteral("26121700001"));
    EXPECT_EQ(vouchers(), 1);
    EXPECT_EQ(
        text(QStringLiteral("select KM1BM||'/'||KM2BM||'/'||coalesce(KM3BM,'')||'/'||KMBM||'/'||KMQC from JZPZ_MX "
                            "where XH=2")),
        QStringLiteral("2171/217101//217101/应交税金 - 增值税"));
}

TEST_P(VoucherGenerationTest, UnapprovingABookedReceiptIsRefused)
{
    addSupplierAndProducts(QStringLiteral("S01"));
    purchasing_sales::PurchaseReceiptModel model;
    model.FormCreate();
    model.newDocument();
    model.PartnerStep(QStringLiteral("S01"), true);
    model.setWarehouse(QStringLiteral("01"));
    model.setSettlementMethod(QStringLiteral("1"));
    const QString id = model.currentNumber();
    const int row = model.appendLine();
    model.setCurrentLine(row);
    ASSERT_TRUE(model.FillSP(QStringLiteral("P01"), documents::LookUpMode::ByCode));
    model.setLineText(row, QStringLiteral("SL"), QStringLiteral("10"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    model.approve();
    ASSERT_TRUE(model.isApproved());

    generate({QStringLiteral("RKD")});
    ASSERT_EQ(booked(QStringLiteral("RKD_ZB"), id), QStringLiteral("26121700001"));

    model.numberTextChanged(id);
    model.leaveNumberBox();
    prompter.expectMessage(kNotice, QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    model.unapprove();
    EXPECT_EQ(text(QStringLiteral("select SH from RKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("T"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VoucherGenerationTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
