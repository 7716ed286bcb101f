// The purchase receipt on both engines, through its headless model: a new receipt's number, checks
// and save; approval into stock, moving-average cost, the supplier's payable and the product's
// purchase prices; un-approval and its refusals; the rollback of a failed approval; the source
// order's arrived quantities; the price memory with its two mended cases; two clerks approving
// at once; and the row locks of an approval: taken in code order before posting, so approvals of
// shared products wait for each other, and limited by the lock time-out.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/operator_context.h"
#include "posting/row_locks.h"
#include "purchasing_sales/purchase_receipt.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using documents::LookUpMode;
using foundation::Answer;
using foundation::DbKind;
using purchasing_sales::PurchaseReceiptModel;
using purchasing_sales::ReceiptSource;
using testing_support::DocumentFixture;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01");
const QString kSupplier = QStringLiteral("S01");

class PurchaseReceiptTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addSupplierAndProducts(kSupplier);
        m_model.FormCreate();
    }
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    /// A new receipt of the supplier, warehouse 01 and cash, without lines yet.
    QString startReceipt()
    {
        m_model.newDocument();
        m_model.PartnerStep(kSupplier, true);
        m_model.setWarehouse(kWarehouse);
        m_model.setSettlementMethod(QStringLiteral("1"));
        return m_model.currentNumber();
    }

    /// Fills the current (or a new) line with a product, quantity and unit price.
    void addLine(const QString& product, double quantity, double price)
    {
        int row = m_model.currentLine();
        if (m_model.lines().rowCount() == 0 || !m_model.lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
            row = m_model.appendLine();
        m_model.setCurrentLine(row);
        ASSERT_TRUE(m_model.FillSP(product, LookUpMode::ByCode));
        m_model.setLineText(row, QStringLiteral("SL"), QString::number(quantity));
        m_model.setLineText(row, QStringLiteral("DJ"), QString::number(price));
    }

    void save()
    {
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        ASSERT_TRUE(m_model.Save(false));
    }

    void approve()
    {
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        m_model.approve();
        ASSERT_TRUE(m_model.isApproved());
    }

    double stock(const char* column, const QString& product)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM=:ck and SPBM=:sp").arg(QLatin1String(column)),
                      {{"ck", kWarehouse}, {"sp", product}});
    }
    double supplier(const char* column)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)),
                      {{"bm", kSupplier}});
    }
    QString approvedFlag(const QString& id)
    {
        return text(QStringLiteral("select SH from RKD_ZB where ID=:id"), {{"id", id}});
    }

    PurchaseReceiptModel m_model;
};

TEST_P(PurchaseReceiptTest, NewReceiptIsNumberedCheckedAndSaved)
{
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    EXPECT_EQ(id, QStringLiteral("2612170000100001"));
    ASSERT_TRUE(m_model.isNew());
    EXPECT_EQ(m_model.lines().rowCount(), 1);

    // The master's checks, in their order.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[供货商]呢！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.PartnerStep(kSupplier, true);
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWMC")), QStringLiteral("华丰食品"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("FKQX")), 30);
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[结算方式]呢！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.setSettlementMethod(QStringLiteral("1"));
    EXPECT_EQ(m_model.settlement().value(0, QStringLiteral("KMBM")).toString(), QStringLiteral("1001"));

    // A line without quantity stops the save; a line without product vanishes.
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    m_model.setLineText(0, QStringLiteral("SL"), QString());
    m_model.appendLine();
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量]还没有填写呢！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("10"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZHJ")), 50);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("YJS")), 50);

    // Paid now: one cent above the amount due is refused, the amount due itself saves.
    m_model.setMasterText(QStringLiteral("XJS"), QStringLiteral("50.01"));
    prompter.expectMessage(kNotice, QStringLiteral("[本次现付]不能大于[应付]！"));
    EXPECT_FALSE(m_model.Save(false));
    m_model.setMasterText(QStringLiteral("XJS"), QStringLiteral("50"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("WJS")), 0);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("EJS")), 50);
    save();

    EXPECT_FALSE(m_model.isNew());
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_MX where ID=:id"), {{"id", id}}), 1);
    EXPECT_EQ(text(QStringLiteral("select ZY from RKD_ZB where ID=:id"), {{"id", id}}),
              QStringLiteral("采购入库[矿泉水]"));
    EXPECT_EQ(number(QStringLiteral("select JSJE from RKD_JS where ID=:id"), {{"id", id}}), 50);
    EXPECT_EQ(number(QStringLiteral("select ZHJ from RKD_ZB where ID=:id"), {{"id", id}}), 50);
    EXPECT_EQ(approvedFlag(id), QStringLiteral("F"));
    // The serial is taken by the save: the next new receipt gets the following id.
    m_model.newDocument();
    EXPECT_EQ(m_model.currentNumber(), QStringLiteral("2612170000100002"));
}

TEST_P(PurchaseReceiptTest, TotalsFollowEveryChangedRemovedAndReloadedLine)
{
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 2, 5);
    addLine(QStringLiteral("P02"), 4, 2.5);
    addLine(QStringLiteral("P01"), 1, 4);
    const auto totals = [this] {
        return QStringList{QString::number(m_model.masterNumber(QStringLiteral("ZSL"))),
                           QString::number(m_model.masterNumber(QStringLiteral("ZJE"))),
                           QString::number(m_model.masterNumber(QStringLiteral("ZZK"))),
                           m_model.footers().value(QStringLiteral("SL")).trimmed(),
                           m_model.footers().value(QStringLiteral("ZKJE")).trimmed()};
    };
    // The third line's list price stays 5 while its price is 4: a discount of 1.
    EXPECT_EQ(totals(), (QStringList{"7", "24", "1", "7.00", "1.00"}));

    // An earlier line changed after later ones were entered, and a line removed.
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    EXPECT_EQ(totals(), (QStringList{"8", "29", "1", "8.00", "1.00"}));
    ASSERT_TRUE(m_model.deleteLine(1));
    EXPECT_EQ(totals(), (QStringList{"4", "19", "1", "4.00", "1.00"}));

    // Stored and loaded again: the totals are the lines' own.
    save();
    m_model.numberTextChanged(QString());
    m_model.numberTextChanged(id);
    m_model.leaveNumberBox();
    EXPECT_EQ(totals(), (QStringList{"4", "19", "1", "4.00", "1.00"}));
    m_model.setLineText(1, QStringLiteral("DJ"), QStringLiteral("5"));
    EXPECT_EQ(totals(), (QStringList{"4", "20", "0", "4.00", ""}));
}

TEST_P(PurchaseReceiptTest, ApprovalPostsStockCostPayableAndPurchasePrices)
{
    setStock(kWarehouse, QStringLiteral("P01"), 10, 40);
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 10, 5);
    addLine(QStringLiteral("P02"), 4, 2.5);
    m_model.setMasterText(QStringLiteral("XJS"), QStringLiteral("20"));
    approve();

    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 20);
    EXPECT_EQ(stock("KYSL", QStringLiteral("P01")), 20);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P01")), 90);
    EXPECT_EQ(stock("CBJJ", QStringLiteral("P01")), 4.5);
    EXPECT_EQ(stock("KCSL", QStringLiteral("P02")), 4);
    EXPECT_EQ(stock("CBJJ", QStringLiteral("P02")), 2.5);
    // Only what stays unpaid is owed.
    EXPECT_EQ(supplier("YINFYE"), 40);
    EXPECT_EQ(supplier("WLYE"), -40);
    EXPECT_EQ(number(QStringLiteral("select GZJ from BM_SP where BM='P01'")), 5);
    EXPECT_EQ(number(QStringLiteral("select JJ from BM_SP where BM='P02'")), 2.5);
    EXPECT_EQ(text(QStringLiteral("select GHSBM from BM_SP where BM='P02'")), kSupplier);
    EXPECT_EQ(approvedFlag(id), QStringLiteral("T"));
    EXPECT_EQ(text(QStringLiteral("select SHR from RKD_ZB where ID=:id"), {{"id", id}}), QStringLiteral("系统管理员"));
    EXPECT_EQ(m_model.GetJE().payable, QStringLiteral("40.00"));

    // An approved receipt refuses to be deleted, and line edits are ignored.
    prompter.expectMessage(kNotice, QStringLiteral("该单已审核通过，不能删除！"));
    m_model.deleteDocument();
    EXPECT_EQ(m_model.appendLine(), -1);
}

TEST_P(PurchaseReceiptTest, UnapprovalRestoresStockPayableAndTheOrderButKeepsPrices)
{
    db().exec(QStringLiteral(
        "insert into DHD_ZB (ID,RQ,DWBM,DWMC,SH) values ('D1','2026-12-01 00:00:00','S01','华丰食品','T')"));
    db().exec(QStringLiteral("insert into DHD_MX (ID,XH,SPBM,SPMC,SL,YDSL,WDSL,DJ) values "
                             "('D1',1,'P01','矿泉水',12,0,12,6)"));
    setStock(kWarehouse, QStringLiteral("P01"), 10, 40);
    const QString id = startReceipt();
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("DHD_ZB"), kSupplier,
                                 QStringLiteral("D1"));
    m_model.copyFrom(ReceiptSource::PurchaseOrder);
    EXPECT_EQ(m_model.masterText(QStringLiteral("ID_DHD")), QStringLiteral("D1"));
    ASSERT_EQ(m_model.lines().rowCount(), 1);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("SL")), 12);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 72);
    approve();
    EXPECT_EQ(number(QStringLiteral("select YDSL from DHD_MX where ID='D1'")), 12);
    EXPECT_EQ(number(QStringLiteral("select WDSL from DHD_MX where ID='D1'")), 0);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_FALSE(m_model.isApproved());
    EXPECT_EQ(approvedFlag(id), QStringLiteral("F"));
    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 10);
    EXPECT_EQ(stock("KYSL", QStringLiteral("P01")), 10);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P01")), 40);
    EXPECT_EQ(number(QStringLiteral("select YDSL from DHD_MX where ID='D1'")), 0);
    EXPECT_EQ(number(QStringLiteral("select WDSL from DHD_MX where ID='D1'")), 12);
    EXPECT_EQ(supplier("YINFYE"), 0);
    EXPECT_EQ(supplier("WLYE"), 0);
    // The price memory and the last supplier stay.
    EXPECT_EQ(number(QStringLiteral("select JJ from BM_SP where BM='P01'")), 6);
    EXPECT_EQ(text(QStringLiteral("select GHSBM from BM_SP where BM='P01'")), kSupplier);
}

TEST_P(PurchaseReceiptTest, UnapprovalRefusals)
{
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 10, 5);
    approve();

    // Goods issued since: the stock would go negative.
    db().exec(QStringLiteral("update KC_KCDTB set KCSL=3,KYSL=3,KCJE=15 where SPBM='P01'"));
    prompter.expectMessage(kNotice,
                           QStringLiteral("取消审核失败！原因：取消审核后，当前行商品的可用库存数量(3)将为负数！"));
    m_model.unapprove();
    EXPECT_TRUE(m_model.isApproved());
    EXPECT_EQ(approvedFlag(id), QStringLiteral("T"));
    EXPECT_EQ(stock("KYSL", QStringLiteral("P01")), 3);
    EXPECT_EQ(supplier("YINFYE"), 50);

    // Booked, and settled later: refused before anything is written, as loaded and as stored.
    const struct
    {
        const char* update;
        const char* message;
    } cases[] = {
        {"update RKD_ZB set PZH='记-1' where ID=:id", "该单已记帐，取消审核前，请先反记帐(编制)！"},
        {"update RKD_ZB set EJS=20,WJS=30 where ID=:id", "该单已有其它相关结算记录，不能取消审核！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        db().exec(QStringLiteral("update RKD_ZB set PZH=null,EJS=0,WJS=50 where ID=:id"), {{"id", id}});
        m_model.numberTextChanged(id);
        m_model.leaveNumberBox();
        db().exec(QString::fromUtf8(c.update), {{"id", id}});
        // Stored after the window loaded it: the guard inside the transaction refuses.
        prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + QString::fromUtf8(c.message));
        m_model.unapprove();
        // Now loaded: the button's own guard refuses.
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        m_model.unapprove();
        EXPECT_EQ(approvedFlag(id), QStringLiteral("T"));
    }
}

TEST_P(PurchaseReceiptTest, FailureOnTheLastPostedLineRollsEverythingBack)
{
    setStock(kWarehouse, QStringLiteral("P02"), 5, 10);
    const QString id = startReceipt();
    // Negative quantities pass the checks; lines are posted last to first, so the first line fails
    // after the second has been posted.
    addLine(QStringLiteral("P01"), -2, 5);
    addLine(QStringLiteral("P02"), 4, 3);
    prompter.expectMessage(kNotice,
                           QStringLiteral("审核通过失败！原因：审核通过后，当前行商品的可用库存数量(0)将为负数！"));
    m_model.approve();

    EXPECT_EQ(approvedFlag(id), QStringLiteral("F"));
    EXPECT_EQ(stock("KCSL", QStringLiteral("P02")), 5);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P02")), 10);
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB where SPBM='P01'")), 0);
    EXPECT_EQ(supplier("YINFYE"), 0);
    EXPECT_EQ(number(QStringLiteral("select GZJ from BM_SP where BM='P02'")), 0);
    // The window shows the document as stored: saved, not approved, nothing pending.
    EXPECT_FALSE(m_model.isApproved());
    EXPECT_EQ(m_model.lines().rowCount(), 2);
    EXPECT_FALSE(m_model.hasUnsavedChanges());
}

TEST_P(PurchaseReceiptTest, DeleteOfSavedAndNewReceipts)
{
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 1, 5);
    save();
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    m_model.deleteDocument();
    EXPECT_FALSE(m_model.isOpen());
    EXPECT_TRUE(m_model.numberText().isEmpty());
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_ZB where ID=:id"), {{"id", id}}), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_JS where ID=:id"), {{"id", id}}), 0);

    // A new receipt never saved is "deleted" all the same.
    m_model.newDocument();
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    m_model.deleteDocument();
    EXPECT_FALSE(m_model.isOpen());
}

TEST_P(PurchaseReceiptTest, ClosingAsksOnlyAboutUnsavedEdits)
{
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 1, 5);
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::No);
    EXPECT_FALSE(m_model.mayClose());
    save();
    m_model.numberTextChanged(id);
    m_model.leaveNumberBox();
    EXPECT_TRUE(m_model.mayClose());
    m_model.setSettlementMethod(QStringLiteral("2"));
    EXPECT_TRUE(m_model.mayClose());
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("2"));
    prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("数据还没有保存，您确信要退出吗？"), Answer::Yes);
    EXPECT_TRUE(m_model.mayClose());
}

TEST_P(PurchaseReceiptTest, DerivedSalePricesNeedAnEnteredPrice)
{
    module().context().derivePricesOnReceipt = true;
    db().exec(QStringLiteral("update BM_SP set FD_LSJ=20,FD_PFJ=0,LSJ=8,PFJ=7 where BM in ('P01','P02')"));
    startReceipt();
    addLine(QStringLiteral("P01"), 1, 10);
    addLine(QStringLiteral("P02"), 1, 0);
    approve();
    EXPECT_EQ(number(QStringLiteral("select LSJ from BM_SP where BM='P01'")), 12);
    EXPECT_EQ(number(QStringLiteral("select PFJ from BM_SP where BM='P01'")), 7);
    // A 0 price leaves the prices alone instead of setting every marked-up one to 0.
    EXPECT_EQ(number(QStringLiteral("select LSJ from BM_SP where BM='P02'")), 8);
    EXPECT_EQ(number(QStringLiteral("select GZJ from BM_SP where BM='P02'")), 0);
}

TEST_P(PurchaseReceiptTest, TypedSalePricesAreRememberedButNeverFilledOnesAreNotEmptied)
{
    startReceipt();
    addLine(QStringLiteral("P01"), 1, 5);
    addLine(QStringLiteral("P02"), 1, 2.5);
    m_model.setLineText(0, QStringLiteral("LSJ"), QStringLiteral("9.9"));
    // The second line stands for an imported one whose sale prices were never filled.
    for (const char* field : {"PFJ", "LSJ", "HYJ"})
        m_model.lines().setValue(1, QString::fromLatin1(field), QVariant());
    EXPECT_TRUE(m_model.salePriceEdited());
    approve();
    EXPECT_EQ(number(QStringLiteral("select LSJ from BM_SP where BM='P01'")), 9.9);
    EXPECT_EQ(number(QStringLiteral("select LSJ from BM_SP where BM='P02'")), 4);
}

TEST_P(PurchaseReceiptTest, PricesPerWarehouseGoToTheirOwnRows)
{
    m_model.pricesPerWarehouse = true;
    db().exec(QStringLiteral("insert into SP_PRICE (CKBM,CKMC,SPBM,PFJ,LSJ,HYJ) values ('01','总仓','P02',3,5,4.5)"));
    startReceipt();
    addLine(QStringLiteral("P01"), 1, 5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("LSJ")), 8); // no row: the product's own
    addLine(QStringLiteral("P02"), 1, 2.5);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("LSJ")), 5);
    m_model.setLineText(0, QStringLiteral("LSJ"), QStringLiteral("8.8"));
    approve();
    EXPECT_EQ(number(QStringLiteral("select LSJ from SP_PRICE where CKBM='01' and SPBM='P01'")), 8.8);
    EXPECT_EQ(number(QStringLiteral("select LSJ from BM_SP where BM='P01'")), 8);
}

TEST_P(PurchaseReceiptTest, LastPriceOfTheSupplierAndBarcodeBox)
{
    startReceipt();
    addLine(QStringLiteral("P01"), 2, 4.2);
    save();
    m_model.useLastPrice = true;
    startReceipt();
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 4.2);
    // Never bought from the supplier: the product's purchase price.
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("P02")));
    ASSERT_EQ(m_model.lines().rowCount(), 2);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ")), 2.5);
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("+3")));
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("SL")), 3);
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("2.8")));
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("JE")), 8.4);
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("2")));
    EXPECT_EQ(m_model.masterText(QStringLiteral("JSFSMC")), QStringLiteral("银行存款"));
    EXPECT_FALSE(m_model.enterBarcodeText(QString()));
    prompter.expectQuestion(kNotice, QStringLiteral("无符合条件的商品,您打算现在添加吗?"), Answer::No);
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("NOPE")));
    EXPECT_EQ(m_model.lines().rowCount(), 2);
}

// A typed number is refused whole: by its text ("1e11" is no plain decimal), by a line figure that
// does not fit, or by a document total that does not fit. The line keeps every value it had, the
// totals stay the sum of the lines, and the save stores the lines as they were before the refusal.
TEST_P(PurchaseReceiptTest, TypedNumbersThatDoNotFitAreRefusedWithTheLineKept)
{
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 1000, 5);
    addLine(QStringLiteral("P02"), 1000, 2.5);
    m_model.setLineText(1, QStringLiteral("DJ"), QStringLiteral("6000000"));
    const foundation::DataSet& lines = m_model.lines();
    const auto snapshot = [&] {
        QList<QVariantList> rows;
        for (int row = 0; row < lines.rowCount(); ++row) {
            QVariantList values;
            for (int field = 0; field < lines.fieldCount(); ++field)
                values << lines.value(row, field);
            rows << values;
        }
        return rows;
    };
    const QList<QVariantList> before = snapshot();
    const double totalBefore = m_model.masterNumber(QStringLiteral("ZHJ"));
    ASSERT_DOUBLE_EQ(totalBefore,
                     lines.value(0, QStringLiteral("HJ")).toDouble() + lines.value(1, QStringLiteral("HJ")).toDouble());

    struct Case
    {
        const char* field;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"SL", QStringLiteral("1e11"), QStringLiteral("[数量]的值[1e11]不是合法的数字！")},
        {"DJ", QStringLiteral("1e11"), QStringLiteral("[单价]的值[1e11]不是合法的数字！")},
        {"JE", QStringLiteral("1e11"), QStringLiteral("[金额]的值[1e11]不是合法的数字！")},
        {"SL", QStringLiteral("1 000"), QStringLiteral("[数量]的值[1 000]不是合法的数字！")},
        // 1000 x 99999999 is eleven digits before the point.
        {"DJ", QStringLiteral("99999999"), QStringLiteral("[金额]的值[99999999000]超出允许范围！")},
        // Each line fits, their sum does not.
        {"DJ", QStringLiteral("6000000"), QStringLiteral("[总金额]的值[12000000000]超出允许范围！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompter.expectMessage(QStringLiteral("提示"), c.message);
        m_model.setLineText(0, QString::fromLatin1(c.field), c.text);
        prompter.verifyAllUsed();
        EXPECT_EQ(snapshot(), before);
        EXPECT_DOUBLE_EQ(m_model.masterNumber(QStringLiteral("ZHJ")), totalBefore);
    }

    save();
    EXPECT_EQ(number(QStringLiteral("select sum(SL) from RKD_MX where ID=:id"), {{"id", id}}), 2000);
    EXPECT_EQ(number(QStringLiteral("select sum(HJ) from RKD_MX where ID=:id"), {{"id", id}}), totalBefore);
    EXPECT_EQ(number(QStringLiteral("select ZHJ from RKD_ZB where ID=:id"), {{"id", id}}), totalBefore);
    EXPECT_EQ(number(QStringLiteral("select max(DJ) from RKD_MX where ID=:id"), {{"id", id}}), 6000000);
}

TEST_P(PurchaseReceiptTest, TwoClerksApprovingAtOncePostOnce)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 10, 5);
    save();

    // The other clerk's approval: claims the receipt and posts its line, and commits a moment later
    // while this clerk's approval already waits for the claim.
    auto other = testDatabase().connectAgain();
    std::atomic<bool> claimed = false;
    std::thread competitor([&] {
        other->begin();
        other->execute(QStringLiteral("update RKD_ZB set SH='T' where ID=:id and SH='F'"), {{"id", id}});
        other->execute(
            QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,KCJE,CBJJ) values ('01','P01',10,10,50,5)"));
        claimed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other->commit();
    });
    while (!claimed)
        std::this_thread::yield();
    prompter.expectMessage(kNotice, QStringLiteral("审核通过失败！原因：该单已被其他操作员审核通过！"));
    m_model.approve();
    competitor.join();

    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 10);
    EXPECT_EQ(supplier("YINFYE"), 0);
    EXPECT_TRUE(m_model.isApproved()); // reloaded as stored
}

// Another clerk's approval of a receipt of the same products, on its own connection: the frame's
// steps (lock time-out, the stock rows locked in code order, the lines posted) with its lines
// walked in `products`' order and a pause between them.
void postOtherReceipt(foundation::Database& other, const QStringList& products)
{
    foundation::Transaction tx(other);
    posting::LimitLockWait(other, posting::lockTimeoutSeconds(foundation::defaultIni()));
    posting::LockStockRows(other, {{kWarehouse, QSet<QString>(products.begin(), products.end())}});
    for (const QString& product : products) {
        posting::StockLineValues line;
        line.quantity = 1;
        line.amount = 5;
        posting::PostStockEffect(other, posting::StockEffect::PurchaseReceipt, posting::StockDirection::Approve,
                                 kWarehouse, product, line, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tx.commit();
}

TEST_P(PurchaseReceiptTest, ApprovalsOfSharedProductsInOppositeOrdersAllSucceed)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    setStock(kWarehouse, QStringLiteral("P01"), 100, 500);
    setStock(kWarehouse, QStringLiteral("P02"), 100, 250);
    auto other = testDatabase().connectAgain();
    ASSERT_NE(other, nullptr);
    constexpr int kPairs = 30;
    int otherFailures = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        // This receipt's lines are walked P02 then P01, the other clerk's P01 then P02.
        startReceipt();
        addLine(QStringLiteral("P01"), 1, 5);
        addLine(QStringLiteral("P02"), 1, 2.5);
        save();
        std::atomic<bool> started = false;
        std::thread competitor([&] {
            started = true;
            // A start a little later each pair, so the two meet at different points of their walks.
            std::this_thread::sleep_for(std::chrono::microseconds(100 * pair));
            try {
                postOtherReceipt(*other, {QStringLiteral("P01"), QStringLiteral("P02")});
            } catch (const foundation::DbError& e) {
                ++otherFailures;
                ADD_FAILURE() << "the other approval failed: " << e.message().toStdString();
            }
        });
        while (!started)
            std::this_thread::yield();
        approve();
        competitor.join();
    }
    EXPECT_EQ(otherFailures, 0);
    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 100 + 2 * kPairs);
    EXPECT_EQ(stock("KCSL", QStringLiteral("P02")), 100 + 2 * kPairs);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P01")), 500 + 10 * kPairs);
    EXPECT_EQ(stock("KCJE", QStringLiteral("P02")), 250 + 5 * kPairs + 2.5 * kPairs);
}

TEST_P(PurchaseReceiptTest, ApprovalLocksItsStockRowsInCodeOrderBeforePosting)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    setStock(kWarehouse, QStringLiteral("P01"), 10, 50);
    setStock(kWarehouse, QStringLiteral("P02"), 10, 25);
    auto holder = testDatabase().connectAgain();
    auto probe = testDatabase().connectAgain();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(probe, nullptr);
    const QString lockRow = QStringLiteral("select SPBM from KC_KCDTB where CKBM=:ck and SPBM=:sp for update nowait");
    // Whichever order the lines list them in, P01 comes first: while the approval waits for P02,
    // which another connection holds, it already holds P01.
    for (const QStringList& order : {QStringList{QStringLiteral("P01"), QStringLiteral("P02")},
                                     QStringList{QStringLiteral("P02"), QStringLiteral("P01")}}) {
        SCOPED_TRACE(order.join(u',').toStdString());
        startReceipt();
        for (const QString& product : order)
            addLine(product, 1, 5);
        const double before = stock("KCSL", QStringLiteral("P01"));
        holder->begin();
        holder->exec(lockRow, {{"ck", kWarehouse}, {"sp", QStringLiteral("P02")}});
        std::atomic<bool> waited = false;
        std::atomic<bool> firstHeld = false;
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
            try {
                probe->exec(lockRow, {{"ck", kWarehouse}, {"sp", QStringLiteral("P01")}});
            } catch (const foundation::DbError&) {
                firstHeld = true;
            }
            holder->commit();
        });
        approve();
        watcher.join();
        EXPECT_TRUE(waited);
        EXPECT_TRUE(firstHeld);
        EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), before + 1);
    }
}

TEST_P(PurchaseReceiptTest, ApprovalBehindAHeldLockStopsAtTheTimeOut)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "row locks are a PostgreSQL matter; SQLite serialises writers";
    foundation::defaultIni().writeInt(QStringLiteral("Public"), QStringLiteral("LockTimeout"), 1);
    setStock(kWarehouse, QStringLiteral("P01"), 10, 50);
    const QString id = startReceipt();
    addLine(QStringLiteral("P01"), 2, 5);
    save();
    auto holder = testDatabase().connectAgain();
    ASSERT_NE(holder, nullptr);
    holder->begin();
    holder->exec(QStringLiteral("select SPBM from KC_KCDTB where CKBM='01' and SPBM='P01' for update"));

    prompter.expectMessage(kNotice, QStringLiteral("审核通过失败！原因：数据被其他操作员锁定，请稍后再试！"));
    QElapsedTimer timer;
    timer.start();
    m_model.approve();
    const qint64 waited = timer.elapsed();
    holder->rollback();

    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 3000);
    EXPECT_FALSE(m_model.isApproved());
    EXPECT_EQ(approvedFlag(id), QStringLiteral("F"));
    EXPECT_EQ(stock("KCSL", QStringLiteral("P01")), 10);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseReceiptTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
