// The purchase return on both engines: only products with available stock are found, lines must
// have a positive quantity, and approval takes the goods out of stock at their amount and makes the
// supplier owe it back.

#include "foundation/session/operator_context.h"
#include "purchasing_sales/purchase_return.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>

using documents::LookUpMode;
using foundation::DbKind;
using purchasing_sales::PurchaseReturnModel;
using testing_support::DocumentFixture;

namespace {

// Runs PurchaseReturnModel without a window against an account set, once for SQLite and once for
// PostgreSQL. SetUp stores the supplier, products and stock first and then leaves the model on a
// new return for S01 from warehouse 01, so a test starts by filling lines. Typed and computed
// values are read back through the model, posted ones through SQL on the stock and partner tables.
// An expected message is queued on the prompter before the call that raises it, and TearDown
// checks that the queued ones were used.
const QString kNotice = QStringLiteral("提示：");

class PurchaseReturnTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // On false, leaving here keeps the inserts below from running without an account set.
        // GoogleTest still calls TearDown after an early return from SetUp.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
        // The 45 must be stored before the partner step below, because the return is expected to
        // take it over as SKQX.
        db().exec(QStringLiteral("update BM_WLDW set XYTS=45 where BM='S01'"));
        addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 5, 8);
        // P02 has no purchase price and P03 gets no stock row; the first test relies on both gaps.
        addProduct(QStringLiteral("P02"), QStringLiteral("方便面"), 0, 4);
        addProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 6);
        setStock(QStringLiteral("01"), QStringLiteral("P01"), 10, 40);
        setStock(QStringLiteral("01"), QStringLiteral("P02"), 4, 6);
        m_model.FormCreate();
        m_model.newDocument();
        m_model.PartnerStep(QStringLiteral("S01"), true);
        m_model.setWarehouse(QStringLiteral("01"));
        m_model.setSettlementMethod(QStringLiteral("1"));
    }
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    double stock(const char* column, const char* product)
    {
        // A column name cannot be bound in SQL, so it is pasted into the statement and must be a
        // literal from the test; the product is bound. The warehouse is fixed to 01.
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM='01' and SPBM=:sp").arg(QLatin1String(column)),
                      {{"sp", QString::fromLatin1(product)}});
    }

    PurchaseReturnModel m_model;
};

TEST_P(PurchaseReturnTest, OnlyAvailableStockCanGoBack)
{
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("SKQX")), 45);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    EXPECT_FALSE(m_model.FillSP(QStringLiteral("P03"), LookUpMode::ByCode));
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);
    // Without purchase prices: the warehouse's moving average cost.
    m_model.appendLine();
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P02"), LookUpMode::ByCode));
    // Stock of 4 pieces worth 6 gives 1.5 each.
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("DJ")), 1.5);

    // A negative quantity gets the same message as one that was left out.
    m_model.setLineText(1, QStringLiteral("SL"), QStringLiteral("-1"));
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    EXPECT_FALSE(m_model.Save(true));
}

TEST_P(PurchaseReturnTest, ApprovalLowersStockAndRaisesTheReceivable)
{
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("YJS")), 15);
    // The line comes to 3 x 5 = 15, so 16 is one too much. The 5 typed afterwards leaves 10 for
    // the supplier to owe.
    m_model.setMasterText(QStringLiteral("XJS"), QStringLiteral("16"));
    prompter.expectMessage(kNotice, QStringLiteral("[本次现收]不能大于[应收]！"));
    EXPECT_FALSE(m_model.Save(true));
    m_model.setMasterText(QStringLiteral("XJS"), QStringLiteral("5"));
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model.approve();
    ASSERT_TRUE(m_model.isApproved());
    EXPECT_EQ(stock("KCSL", "P01"), 7);
    EXPECT_EQ(stock("KYSL", "P01"), 7);
    // Stock value falls by the return's own amount, 40 - 15 = 25. Three pieces at the average cost
    // of 4 would have left 28.
    EXPECT_EQ(stock("KCJE", "P01"), 25);
    EXPECT_EQ(number(QStringLiteral("select YINSYE from BM_WLDW where BM='S01'")), 10);
    EXPECT_EQ(number(QStringLiteral("select WLYE from BM_WLDW where BM='S01'")), 10);
    // 31 January 2027 is 45 days after 17 December 2026, which ties the date to the 45 stored for
    // S01.
    EXPECT_EQ(text(QStringLiteral("select SKQZ from THD_ZB")).left(10), QStringLiteral("2027-01-31"));

    // The approved return keeps the partner its amounts were posted for: neither the last-price box
    // nor a typed partner starts the partner step again.
    addSupplier(QStringLiteral("S02"), QStringLiteral("远航贸易"));
    m_model.setUseLastPrice(true);
    // S02 was added just before, so the partner staying S01 cannot be put down to an unknown code.
    m_model.PartnerStep(QStringLiteral("S02"), true);
    EXPECT_EQ(m_model.masterText(QStringLiteral("DWBM")), QStringLiteral("S01"));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 5);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_EQ(stock("KCSL", "P01"), 10);
    EXPECT_EQ(stock("KCJE", "P01"), 40);
    EXPECT_EQ(number(QStringLiteral("select YINSYE from BM_WLDW where BM='S01'")), 0);
}

// Typing 12 against a stock of 10 raises no message; the check comes with approval, which names
// the 10 available and leaves both the stock and the return as they were.
TEST_P(PurchaseReturnTest, MoreThanAvailableIsRefusedAtApproval)
{
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("12"));
    prompter.expectMessage(kNotice,
                           QStringLiteral("审核通过失败！原因：审核通过后，当前行商品的可用库存数量(10)将为负数！"));
    m_model.approve();
    EXPECT_FALSE(m_model.isApproved());
    EXPECT_EQ(stock("KCSL", "P01"), 10);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseReturnTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
