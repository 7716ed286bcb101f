// Every document kind on both engines: two windows load one saved document, one saves an edit, and
// the other's save of its own edit is refused and shows the stored document. The check lives in the
// document pattern's base, so each kind only has to reach a save.

#include "foundation/session/operator_context.h"
#include "inventory/assembly_document.h"
#include "inventory/cost_adjustment.h"
#include "inventory/loss_report.h"
#include "inventory/opening_account_balances.h"
#include "inventory/opening_partner_balances.h"
#include "inventory/opening_stock.h"
#include "inventory/other_stock_document.h"
#include "inventory/price_adjustment.h"
#include "inventory/split_document.h"
#include "inventory/stock_count.h"
#include "inventory/transfer.h"
#include "purchasing_sales/peer_quotation.h"
#include "purchasing_sales/purchase_order.h"
#include "purchasing_sales/purchase_receipt.h"
#include "purchasing_sales/purchase_return.h"
#include "purchasing_sales/replenishment_request.h"
#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/sales_order.h"
#include "purchasing_sales/sales_return.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using documents::DocumentModel;
using documents::ProductDocumentModel;
using foundation::DbKind;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

// The title expected on the success message and on the refusal alike, so the text alone tells the
// two apart.
const QString kNotice = QStringLiteral("提示：");

// One data set serves all the kinds. Products, stock, a split rule and an assembly rule are
// written first, then the context gets the defaults a new document starts from. That is why a
// filler such as oneLine types no partner or warehouse: without the defaults those saves would
// lack header data.
class StaleSaveKindsTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure raised inside a helper returns from the helper alone, so SetUp
        // has to leave by itself before it writes to an account set that is not there.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addSupplier(QStringLiteral("S01"), QStringLiteral("华丰食品"));
        addSalesCustomerAndProducts(); // customer 30002; P01 and P02, 20 of P01 in warehouse 01
        addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
        addProduct(QStringLiteral("K01"), QStringLiteral("礼盒"), 0);
        setStock(QStringLiteral("01"), QStringLiteral("P02"), 0, 0.5); // a value without quantity
        // P01 splits into 2 of P02. Name and unit are copied from BM_SP so that they match the
        // product record; if P02 were missing, the select would yield no row and the insert would
        // add nothing without an error.
        db().exec(QStringLiteral("insert into SP_SPLIT (SPBM,SPLIT_SPBM,SPMC,JLDW,SPLIT_NUM,CBBL) "
                                 "select 'P01',BM,MC,JLDW,2,100 from BM_SP where BM='P02'"));
        // The counterpart for assembly: one K01 is made of 2 P01, so the assembly case needs to
        // type K01 and nothing else.
        db().exec(QStringLiteral("insert into SP_ASS (SPBM,ASS_SPBM,SPMC,JLDW,ASS_NUM) "
                                 "select 'K01',BM,MC,JLDW,2 from BM_SP where BM='P01'"));
        // Has to stay a reference, since the assignments must reach the module's own context and
        // not a copy. S01 and 30002 name the partners added above.
        foundation::OperatorContext& c = module().context();
        c.defaultWarehouse = QStringLiteral("01");
        c.defaultSettlement = QStringLiteral("1");
        c.defaultSupplier = QStringLiteral("S01");
        c.defaultCustomer = QStringLiteral("30002");
        c.defaultTaxRate = 0;
        c.confirmBelowCost = false;
    }
    // GoogleTest runs this after a skipped SetUp and after a failed ASSERT too, so it cannot count
    // on a complete run.
    void TearDown() override { verifyScriptsAndTearDown(); }
};

// Turns a model class and its constructor arguments into a factory. The arguments are captured by
// value because the factory is called twice per case, once for each window, long after maker has
// returned.
template <typename Model, typename... Args> std::function<std::unique_ptr<DocumentModel>()> maker(Args... args)
{
    return [=] { return std::make_unique<Model>(args...); };
}

/// One line of P01.
void oneLine(DocumentModel& model)
{
    // The cast is unchecked: pair this filler only with kinds derived from ProductDocumentModel.
    // With another kind it would still compile, but the behaviour would be undefined.
    fillLine(static_cast<ProductDocumentModel&>(model), QStringLiteral("P01"), 2);
}

/// The supplier and one line of P01.
void supplierAndLine(DocumentModel& model)
{
    model.PartnerStep(QStringLiteral("S01"), false);
    oneLine(model);
}

// The order of steps is the point: both windows must hold the same stored state before either
// edits it. All kinds run in one loop on one database, so a failed ASSERT ends the run for the
// kinds after it, while a failed EXPECT lets them go on.
TEST_P(StaleSaveKindsTest, EveryKindRefusesToSaveOverWhatAnotherWindowSaved)
{
    using namespace inventory;
    using namespace purchasing_sales;
    struct Case
    {
        // Also the prefix of the master table, as DHD is read back from DHD_ZB, so it must match
        // the table name exactly.
        const char* code;
        std::function<std::unique_ptr<DocumentModel>()> make;
        // Applied to the first window only. It must leave the document complete enough for a save;
        // an empty filler means the new document can be saved as it stands.
        std::function<void(DocumentModel&)> fill;
    };
    const Case cases[] = {
        {"DHD", maker<PurchaseOrderModel>(), oneLine},
        {"RKD", maker<PurchaseReceiptModel>(), oneLine},
        {"THD", maker<PurchaseReturnModel>(), oneLine},
        {"BJD", maker<PeerQuotationModel>(), oneLine},
        {"XDD", maker<SalesOrderModel>(), oneLine},
        {"XSD", maker<SalesDeliveryModel>(), oneLine},
        {"XTD", maker<SalesReturnModel>(), oneLine},
        {"BHD", maker<ReplenishmentRequestModel>(), oneLine},
        {"BSD", maker<LossReportModel>(StockReport::Loss), oneLine},
        {"BYD", maker<LossReportModel>(StockReport::Overage), oneLine},
        {"ORD", maker<OtherStockDocumentModel>(OtherStock::Receipt), supplierAndLine},
        {"OCD", maker<OtherStockDocumentModel>(OtherStock::Issue), supplierAndLine},
        {"TZD", maker<CostAdjustmentModel>(), [](DocumentModel&) {}},
        {"DBD", maker<TransferModel>(),
         [](DocumentModel& m) {
             // The context supplies just one warehouse, 01, so the receiving one has to be set
             // here.
             static_cast<TransferModel&>(m).setInWarehouse(QStringLiteral("02"));
             oneLine(m);
         }},
        {"PDD", maker<StockCountModel>(), [](DocumentModel&) {}},
        {"CLD", maker<SplitDocumentModel>(),
         [](DocumentModel& m) { static_cast<SplitDocumentModel&>(m).SQL_ZBSPBMSetText(QStringLiteral("P01")); }},
        {"ASS", maker<AssemblyDocumentModel>(),
         [](DocumentModel& m) { static_cast<AssemblyDocumentModel&>(m).SQL_ZBSPBMSetText(QStringLiteral("K01")); }},
        {"TJD", maker<PriceAdjustmentModel>(),
         [](DocumentModel& m) {
             auto& adjustment = static_cast<PriceAdjustmentModel&>(m);
             // Uses the line the new document already stands on, so nothing is appended.
             const int row = adjustment.currentLine();
             adjustment.setLineText(row, QStringLiteral("SPBM"), QStringLiteral("P01"));
             adjustment.setLineText(row, QStringLiteral("LSJ"), QStringLiteral("9"));
         }},
        {"QCKCD", maker<OpeningStockModel>(), oneLine},
        {"QCWLD", maker<OpeningPartnerBalancesModel>(),
         [](DocumentModel& m) {
             static_cast<OpeningPartnerBalancesModel&>(m).SQL_MXDWBMSetText(0, QStringLiteral("30002"));
         }},
        {"QCKMD", maker<OpeningAccountBalancesModel>(), [](DocumentModel&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<DocumentModel> first = c.make();
        first->FormCreate();
        first->newDocument();
        ASSERT_TRUE(first->isOpen());
        c.fill(*first);
        // Queued before the call, because the message is raised inside saveDocument.
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        first->saveDocument();
        ASSERT_FALSE(first->isNew());
        const QString id = first->currentNumber();

        // The second window must load before the first one edits again. Loaded later, it would
        // hold the newest state and its save would be accepted.
        std::unique_ptr<DocumentModel> second = c.make();
        second->FormCreate();
        // Opens the document the way an operator does, by typing the number and leaving the box.
        second->numberTextChanged(id);
        second->leaveNumberBox();
        ASSERT_TRUE(second->isOpen());

        // Both windows change the same field to different texts, so the stored value shows whose
        // save took effect.
        first->setMasterValue(QStringLiteral("BZ"), QStringLiteral("先保存"));
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        first->saveDocument();
        second->setMasterValue(QStringLiteral("BZ"), QStringLiteral("后保存"));
        prompter.expectMessage(kNotice, QStringLiteral("保存失败！原因：该单已被其他操作员修改，请重新打开！"));
        second->saveDocument();
        // Checked inside the loop so that a missing message is reported under the code of this
        // kind and not at teardown.
        prompter.verifyAllUsed();
        // A table name cannot be a bound parameter, so it is put into the text from the fixed
        // code, while the id is bound.
        const QString stored =
            text(QStringLiteral("select BZ from %1_ZB where ID=:id").arg(QLatin1String(c.code)), {{"id", id}});
        EXPECT_EQ(stored, QStringLiteral("先保存"));
        // The refused window has dropped its own text and shows the one the first window stored.
        EXPECT_EQ(second->masterText(QStringLiteral("BZ")), QStringLiteral("先保存"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StaleSaveKindsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
