// Two windows on one document, on both engines: what one of them saved, approved, withdrew or
// deleted is neither overwritten nor posted again from the other's stale copy. The refused window
// says why and shows the document as stored; in a set made before the change stamp the approval
// still posts the lines as stored.

#include "foundation/session/operator_context.h"
#include "purchasing_sales/purchase_receipt.h"
#include "purchasing_sales/sales_delivery.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using documents::ProductDocumentModel;
using foundation::Answer;
using foundation::DbKind;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kChanged = QStringLiteral("该单已被其他操作员修改，请重新打开！");
const QString kDeleted = QStringLiteral("该单已被删除！");
const QString kWarehouse = QStringLiteral("01");
const QString kProduct = QStringLiteral("P01");

/// A kind the races run on: how its model is made, whom it is made out to, and what its approval
/// moves.
struct RaceKind
{
    const char* name;
    std::function<std::unique_ptr<ProductDocumentModel>()> make;
    QString partner;
    const char* paidNowField; ///< set to 0 so that the whole amount stays with the partner
    const char* balance;      ///< the partner balance the approval raises
    double stockSign;         ///< +1 a receipt, -1 a delivery
};

class StaleDocumentTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
        addSalesCustomerAndProducts(); // P01 in warehouse 01: 20 worth 120
        foundation::OperatorContext& c = module().context();
        c.defaultTaxRate = 0;
        c.defaultSettlement = QStringLiteral("1");
        c.defaultSupplier.clear();
        c.defaultCustomer.clear();
        c.confirmBelowCost = false;
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    static const std::vector<RaceKind>& kinds()
    {
        static const std::vector<RaceKind> all = {
            {"purchase receipt", [] { return std::make_unique<purchasing_sales::PurchaseReceiptModel>(); },
             QStringLiteral("S01"), "XJS", "YINFYE", 1},
            {"sales delivery", [] { return std::make_unique<purchasing_sales::SalesDeliveryModel>(); },
             QStringLiteral("30002"), "SK", "YINSYE", -1},
        };
        return all;
    }

    /// A new document of `kind` with `quantity` of P01 at 10 each, nothing paid now, saved.
    std::unique_ptr<ProductDocumentModel> saveNew(const RaceKind& kind, double quantity)
    {
        std::unique_ptr<ProductDocumentModel> model = kind.make();
        model->FormCreate();
        model->newDocument();
        model->setWarehouse(kWarehouse);
        model->PartnerStep(kind.partner, false);
        fillLine(*model, kProduct, quantity);
        model->setLineText(0, QStringLiteral("DJ"), QStringLiteral("10"));
        model->setMasterText(QString::fromLatin1(kind.paidNowField), QStringLiteral("0"));
        save(*model);
        return model;
    }
    /// Another window of `kind` on the stored document `id`.
    std::unique_ptr<ProductDocumentModel> open(const RaceKind& kind, const QString& id)
    {
        std::unique_ptr<ProductDocumentModel> model = kind.make();
        model->FormCreate();
        model->numberTextChanged(id);
        model->leaveNumberBox();
        EXPECT_TRUE(model->isOpen());
        return model;
    }

    void save(ProductDocumentModel& model)
    {
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        EXPECT_TRUE(model.Save(false));
    }
    void approve(ProductDocumentModel& model)
    {
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        model.approve();
        EXPECT_TRUE(model.isApproved());
    }
    void unapprove(ProductDocumentModel& model)
    {
        prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
        model.unapprove();
        EXPECT_FALSE(model.isApproved());
    }

    double stock() { return number(QStringLiteral("select KCSL from KC_KCDTB where CKBM='01' and SPBM='P01'")); }
    double balance(const RaceKind& kind)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(kind.balance)),
                      {{"bm", kind.partner}});
    }
};

TEST_P(StaleDocumentTest, ApprovalOfACopySavedElsewhereIsRefusedAndTheStoredQuantityIsPosted)
{
    for (const RaceKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const double stockBefore = stock();
        const double balanceBefore = balance(kind);
        std::unique_ptr<ProductDocumentModel> editing = saveNew(kind, 10);
        std::unique_ptr<ProductDocumentModel> approving = open(kind, editing->currentNumber());

        editing->setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
        save(*editing);
        prompter.expectMessage(kNotice, QStringLiteral("审核通过失败！原因：") + kChanged);
        approving->approve();
        EXPECT_FALSE(approving->isApproved());
        EXPECT_EQ(approving->lineNumber(0, QStringLiteral("SL")), 3) << "the refused window shows what is stored";
        EXPECT_EQ(stock(), stockBefore);
        EXPECT_EQ(balance(kind), balanceBefore);

        approve(*approving);
        EXPECT_EQ(stock(), stockBefore + kind.stockSign * 3);
        EXPECT_EQ(balance(kind), balanceBefore + 30);
    }
}

TEST_P(StaleDocumentTest, WithdrawalOfACopyApprovedAgainElsewhereIsRefusedAndStockFollowsTheStoredLines)
{
    for (const RaceKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const double stockBefore = stock();
        const double balanceBefore = balance(kind);
        std::unique_ptr<ProductDocumentModel> entering = saveNew(kind, 10);
        approve(*entering);
        std::unique_ptr<ProductDocumentModel> stale = open(kind, entering->currentNumber());
        std::unique_ptr<ProductDocumentModel> other = open(kind, entering->currentNumber());

        // The other window withdraws, edits and approves again.
        unapprove(*other);
        other->setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
        save(*other);
        approve(*other);
        EXPECT_EQ(stock(), stockBefore + kind.stockSign * 3);

        prompter.expectMessage(kNotice, QStringLiteral("取消审核失败！原因：") + kChanged);
        stale->unapprove();
        EXPECT_TRUE(stale->isApproved());
        EXPECT_EQ(stale->lineNumber(0, QStringLiteral("SL")), 3);
        EXPECT_EQ(stock(), stockBefore + kind.stockSign * 3);
        EXPECT_EQ(balance(kind), balanceBefore + 30);

        // Reloaded, it withdraws what is stored.
        unapprove(*stale);
        EXPECT_EQ(stock(), stockBefore);
        EXPECT_EQ(balance(kind), balanceBefore);
    }
}

// The approval reads again only the line columns it posts and keeps the lines it holds while they
// match; lines changed in the database without the stamp are still read whole and posted as stored.
TEST_P(StaleDocumentTest, ApprovalPostsLinesChangedBehindTheStampAsStored)
{
    for (const RaceKind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const double stockBefore = stock();
        std::unique_ptr<ProductDocumentModel> model = saveNew(kind, 10);
        const QString id = model->currentNumber();
        db().exec(QStringLiteral("update %1_MX set SL=3 where ID=:id").arg(model->kind().code), {{"id", id}});

        approve(*model);
        EXPECT_EQ(stock(), stockBefore + kind.stockSign * 3);
        EXPECT_EQ(model->lineNumber(0, QStringLiteral("SL")), 3) << "the window shows the lines it posted";
    }
}

TEST_P(StaleDocumentTest, SavingACopySavedElsewhereIsRefusedAndShowsTheStoredDocument)
{
    const RaceKind& receipt = kinds().front();
    std::unique_ptr<ProductDocumentModel> first = saveNew(receipt, 10);
    const QString id = first->currentNumber();
    std::unique_ptr<ProductDocumentModel> second = open(receipt, id);

    first->setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    save(*first);
    second->setLineText(0, QStringLiteral("SL"), QStringLiteral("7"));
    prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：") + kChanged);
    EXPECT_FALSE(second->Save(false));
    EXPECT_EQ(number(QStringLiteral("select SL from RKD_MX where ID=:id"), {{"id", id}}), 3);
    EXPECT_EQ(second->lineNumber(0, QStringLiteral("SL")), 3);
    EXPECT_FALSE(second->hasUnsavedChanges());

    // Reloaded, it saves on top of what it now shows; the stamp counts every write.
    second->setLineText(0, QStringLiteral("SL"), QStringLiteral("7"));
    save(*second);
    EXPECT_EQ(number(QStringLiteral("select SL from RKD_MX where ID=:id"), {{"id", id}}), 7);
    EXPECT_EQ(number(QStringLiteral("select VER from RKD_ZB where ID=:id"), {{"id", id}}), 2);
}

TEST_P(StaleDocumentTest, ADocumentDeletedElsewhereIsReportedAsDeleted)
{
    const RaceKind& receipt = kinds().front();
    struct Case
    {
        const char* action;
        QString message;
        std::function<void(ProductDocumentModel&)> run;
    };
    const Case cases[] = {
        {"save", QStringLiteral("保存失败！原因：") + kDeleted,
         [](ProductDocumentModel& m) {
             m.setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
             m.Save(false);
         }},
        {"approve", QStringLiteral("审核通过失败！原因：") + kDeleted, [](ProductDocumentModel& m) { m.approve(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        std::unique_ptr<ProductDocumentModel> deleting = saveNew(receipt, 10);
        std::unique_ptr<ProductDocumentModel> stale = open(receipt, deleting->currentNumber());
        prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
        prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
        deleting->deleteDocument();

        prompter.expectMessage(kNotice, c.message);
        c.run(*stale);
        EXPECT_FALSE(stale->isOpen());
        EXPECT_TRUE(stale->numberText().isEmpty());
        EXPECT_EQ(number(QStringLiteral("select count(*) from RKD_MX")), 0);
        EXPECT_EQ(stock(), 20);
    }
}

// A set made before the stamp existed has no VER column until it is upgraded: the approval then
// claims by the flag alone, and still posts the lines as stored rather than the copy it holds; a
// save refuses a copy whose flag changed elsewhere.
TEST_P(StaleDocumentTest, ASetWithoutTheStampStillPostsTheStoredLines)
{
    db().exec(QStringLiteral("alter table RKD_ZB drop column VER"));
    db().exec(QStringLiteral("delete from GG_TB_MX where TableName='RKD_ZB' and MC='VER'"));
    const RaceKind& receipt = kinds().front();
    std::unique_ptr<ProductDocumentModel> editing = saveNew(receipt, 10);
    std::unique_ptr<ProductDocumentModel> approving = open(receipt, editing->currentNumber());
    ASSERT_FALSE(approving->master().hasField(QStringLiteral("VER")));

    editing->setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    save(*editing);
    approve(*approving);
    EXPECT_EQ(stock(), 23);
    EXPECT_EQ(balance(receipt), 30);
    EXPECT_EQ(approving->lineNumber(0, QStringLiteral("SL")), 3);

    // The flag still tells the other window that its copy is stale.
    editing->setLineText(0, QStringLiteral("SL"), QStringLiteral("5"));
    prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：") + kChanged);
    EXPECT_FALSE(editing->Save(false));
    EXPECT_TRUE(editing->isApproved());
    EXPECT_EQ(number(QStringLiteral("select SL from RKD_MX where ID=:id"), {{"id", editing->currentNumber()}}), 3);
    EXPECT_EQ(stock(), 23);
}

INSTANTIATE_TEST_SUITE_P(Engines, StaleDocumentTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
