// The replenishment request on both engines, through its headless model: a request taken from a
// sales order asks for what the warehouse's stock does not cover; the order's button opens the
// request once it exists; lines take the retail price and an amount; approval only marks the
// request and saves before it asks for the right; the delivery's button remembers the request it
// showed last.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/session/operator_context.h"
#include "purchasing_sales/replenishment_request.h"
#include "purchasing_sales/sales_delivery.h"
#include "purchasing_sales/sales_order.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <gtest/gtest.h>
#include <optional>

using documents::LookUpMode;
using foundation::DbKind;
using purchasing_sales::ReplenishmentRequestModel;
using purchasing_sales::SalesDeliveryModel;
using purchasing_sales::SalesOrderModel;
using testing_support::DocumentFixture;

namespace {

// Checks the request's model directly and through the order and delivery models that open it.
// Those models get a callback in place of a window: it receives a request number and an order
// number, works on a ReplenishmentRequestModel of its own and returns the number it ended on.
// CreateForOrder decides from the two numbers whether to copy an order or open a stored request,
// and with neither it opens nothing. Orders and stock are written straight into the tables, so the
// quantities a request starts from are exact.
const QString kNotice = QStringLiteral("提示：");
// Differs from the default warehouse 01, so a request that took the default instead of its order's
// warehouse would be noticed.
const QString kOrderWarehouse = QStringLiteral("02");

class ReplenishmentRequestTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // Leave at once on false, as the inserts below need an account set.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        module().context().defaultWarehouse = QStringLiteral("01");
        addWarehouse(kOrderWarehouse, QStringLiteral("二号仓"));
        addProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 1.5, 2.5);
        addProduct(QStringLiteral("P02"), QStringLiteral("方便面"), 2, 4);
        addProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 5);
        addProduct(QStringLiteral("P04"), QStringLiteral("牛奶"), 4, 6);
    }
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    /// An approved sales order of warehouse 02, and the available quantity its reservation left.
    void orderLine(const QString& order, int xh, const QString& product, double ordered, double retail,
                   std::optional<double> availableNow)
    {
        if (xh == 1)
            db().exec(QStringLiteral("insert into XDD_ZB (ID,RQ,DWBM,CKBM,ZDR,SH) "
                                     "values (:id,'2026-12-16 00:00:00','30001',:ck,'系统管理员','T')"),
                      {{"id", order}, {"ck", kOrderWarehouse}});
        // The whole quantity is still open, with nothing delivered: YFSL is 0 and WFSL equals SL.
        db().exec(QStringLiteral("insert into XDD_MX (ID,XH,SPBM,SPMC,JLDW,SL,DJ,DJ_LSJ,JE,YFSL,WFSL) "
                                 "values (:id,:xh,:sp,'商品','个',:sl,:dj,:lsj,0,0,:sl2)"),
                  {{"id", order},
                   {"xh", xh},
                   {"sp", product},
                   {"sl", ordered},
                   {"dj", retail},
                   {"lsj", retail},
                   {"sl2", ordered}});
        // Without a value the product gets no stock row at all, which differs from a row with 0
        // available.
        if (!availableNow)
            return;
        // The stock row is created with 20 on hand and then overwritten, so KYSL is independent of
        // the quantity on hand. A request that looked at the 20 would ask for nothing.
        setStock(kOrderWarehouse, product, 20, 40);
        db().exec(QStringLiteral("update KC_KCDTB set KYSL=:ky,YDSL=:yd where CKBM=:ck and SPBM=:sp"),
                  {{"ky", *availableNow}, {"yd", ordered}, {"ck", kOrderWarehouse}, {"sp", product}});
    }

    QVariant stored(const char* column, const QString& id)
    {
        return db().scalar(QStringLiteral("select %1 from BHD_ZB where ID=:id").arg(QLatin1String(column)),
                           {{"id", id}});
    }

    ReplenishmentRequestModel m_model;
};

// The available quantity already has the order's 10 taken off, so the request adds them back
// before it compares. It asks for the ordered quantity less what was there, counting a negative
// stock as nothing: -6 + 10 = 4, hence 10 - 4 = 6.
TEST_P(ReplenishmentRequestTest, RequestFromAnOrderAsksOnlyForWhatStockDoesNotCover)
{
    const struct
    {
        const char* product;
        double availableNow; ///< after the order's reservation of 10
        std::optional<double> asked;
    } cases[] = {
        {"P01", -6, 6},           // 4 available before the order: 6 missing
        {"P02", 5, std::nullopt}, // 15 before: covered
        {"P03", -10, 10},         // nothing before
        {"P04", -14, 10},         // less than nothing before
    };
    int xh = 1;
    for (const auto& c : cases)
        orderLine(QStringLiteral("X1"), xh++, QString::fromLatin1(c.product), 10, 2.5, c.availableNow);
    // Stock of another warehouse does not count.
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 100, 150);

    m_model.CreateForOrder(QString(), QStringLiteral("X1"));
    ASSERT_TRUE(m_model.isNew());
    const QString id = m_model.currentNumber();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKBM")), kOrderWarehouse);
    EXPECT_EQ(m_model.masterText(QStringLiteral("ID_XDD")), QStringLiteral("X1"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    ASSERT_EQ(m_model.lines().rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(cases[row].product);
        EXPECT_EQ(m_model.lines().value(row, QStringLiteral("SPBM")).toString(), QLatin1String(cases[row].product));
        const QVariant quantity = m_model.lines().value(row, QStringLiteral("SL"));
        // A covered line stays in the request with an empty quantity, not a 0, so null is mapped
        // to nullopt before the comparison.
        EXPECT_EQ(quantity.isNull() ? std::nullopt : std::optional<double>(quantity.toDouble()), cases[row].asked);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("DJ")), 2.5);
        EXPECT_EQ(m_model.lineNumber(row, QStringLiteral("JE")), cases[row].asked.value_or(0) * 2.5);
    }
    EXPECT_EQ(m_model.currentLine(), 0);
    // 6 + 10 + 10; the covered line adds nothing. At 2.5 each that makes 65.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZSL")), 26);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 65);

    // A covered line must get a quantity or go before the request saves.
    prompter.expectMessage(kNotice, QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
    // The refusal comes from P02, whose quantity is empty. It is row 1, the one deleted next.
    EXPECT_FALSE(m_model.Save(false));
    ASSERT_TRUE(m_model.deleteLine(1));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));
    EXPECT_EQ(stored("ID_XDD", id).toString(), QStringLiteral("X1"));
    EXPECT_EQ(stored("CKBM", id).toString(), kOrderWarehouse);
    // Still 26, as the deleted line had not counted.
    EXPECT_EQ(stored("ZSL", id).toDouble(), 26);
    // The summary holds the name written in the order lines, not the names of the product records,
    // and lists it once although three lines share it.
    EXPECT_EQ(stored("ZY", id).toString(), QStringLiteral("销售补货[商品]"));

    // Opened again, the request is what was saved: the order is not copied a second time.
    ReplenishmentRequestModel again;
    // A separate model, so that the values come from the tables and not from what m_model still
    // holds.
    again.CreateForOrder(id, QString());
    EXPECT_FALSE(again.isNew());
    EXPECT_EQ(again.lines().rowCount(), 3);
    EXPECT_EQ(again.footers().value(QStringLiteral("SL")), QStringLiteral("26.00"));
    EXPECT_EQ(again.footers().value(QStringLiteral("JE")), QStringLiteral("65.00"));
}

// The order passes its own number only as long as no request refers to it. Afterwards it passes
// the request's number instead, which is what keeps a second click from creating a second request.
TEST_P(ReplenishmentRequestTest, OrdersButtonMakesTheRequestOnceAndThenOpensIt)
{
    orderLine(QStringLiteral("X2"), 1, QStringLiteral("P01"), 10, 2.5, -6);
    SalesOrderModel order;
    order.FormCreate();
    // Typing the number and leaving the box is what loads the order, so the order must be in the
    // table before this.
    order.numberTextChanged(QStringLiteral("X2"));
    order.leaveNumberBox();
    ASSERT_TRUE(order.isApproved());

    QStringList shown;
    // Plays the window: it notes both arguments as "request|order" and saves only a new request.
    // Its checks hold on both openings, as the stored request has the same single line of 6.
    const purchasing_sales::ShowReplenishmentRequest show = [&](const QString& request, const QString& source) {
        shown << request + QStringLiteral("|") + source;
        ReplenishmentRequestModel window;
        window.CreateForOrder(request, source);
        EXPECT_EQ(window.lines().rowCount(), 1);
        EXPECT_EQ(window.lineNumber(0, QStringLiteral("SL")), 6);
        if (window.isNew()) {
            // Queued inside the branch because only the first opening saves; queued outside, it
            // would be left over on the second.
            prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
            EXPECT_TRUE(window.Save(false));
        }
        return window.lastNumber();
    };
    order.openReplenishmentRequest(show);
    ASSERT_EQ(shown.size(), 1);
    // An empty request number with the order's number asks for a copy of the order.
    EXPECT_EQ(shown[0], QStringLiteral("|X2"));
    const QString request = db().scalar(QStringLiteral("select ID from BHD_ZB where ID_XDD='X2'")).toString();
    ASSERT_FALSE(request.isEmpty());

    order.openReplenishmentRequest(show);
    ASSERT_EQ(shown.size(), 2);
    // Now the roles are reversed: the request is known and the order number stays empty, so
    // nothing is copied.
    EXPECT_EQ(shown[1], request + QStringLiteral("|"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from BHD_ZB")), 1);

    // Only an approved order makes one.
    db().exec(QStringLiteral("update XDD_ZB set SH='F' where ID='X2'"));
    // The table was changed behind the model, so the order is loaded again to pick up the
    // withdrawn approval.
    order.numberTextChanged(QStringLiteral("X2"));
    order.leaveNumberBox();
    order.openReplenishmentRequest(show);
    // Still two entries: the callback was not called at all.
    EXPECT_EQ(shown.size(), 2);
}

// Follows one request through its ways of entry, picker, typing and barcode box, and checks line
// amount and totals after the changes.
TEST_P(ReplenishmentRequestTest, LinesTakeTheRetailPriceAndTheirAmount)
{
    m_model.CreateForOrder(QString(), QString());
    EXPECT_FALSE(m_model.isOpen()) << "no number, no document";
    m_model.newDocument();
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKBM")), QStringLiteral("01"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("ZDR")), QStringLiteral("系统管理员"));
    ASSERT_EQ(m_model.lines().rowCount(), 1);

    // The picker is answered in advance with P01, which goes into the empty first line instead of
    // a new one.
    pickers.expectProducts(foundation::ProductPickerOptions(), QStringList{QStringLiteral("P01")});
    m_model.chooseProducts();
    // A chosen product starts with quantity 1 and the retail price 2.5, not the purchase price
    // 1.5.
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("SL")), 1);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("DJ")), 2.5);
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 2.5);
    m_model.setLineText(0, QStringLiteral("SL"), QStringLiteral("3"));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 7.5);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZSL")), 3);
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 7.5);
    EXPECT_EQ(m_model.footers().value(QStringLiteral("JE")), QStringLiteral("7.50"));

    // The barcode box: a quantity, a price, a product on a new line.
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("+4")));
    EXPECT_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 10);
    // A plain decimal becomes the current line's price: 4 x 2.2 = 8.8. That has no exact binary
    // form, hence the tolerant comparison.
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("2.2")));
    EXPECT_DOUBLE_EQ(m_model.lineNumber(0, QStringLiteral("JE")), 8.8);
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("P02")));
    ASSERT_EQ(m_model.lines().rowCount(), 2);
    EXPECT_EQ(m_model.lineNumber(1, QStringLiteral("JE")), 4);
    // 8.8 for the first line and 1 x 4 for the new one.
    EXPECT_DOUBLE_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 12.8);

    // A typed amount stands; a product that is not there is only reported.
    m_model.setLineText(1, QStringLiteral("JE"), QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 12.3);
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    m_model.setLineText(1, QStringLiteral("SPBM"), QStringLiteral("没有"));
    EXPECT_EQ(m_model.lines().value(1, QStringLiteral("SPBM")).toString(), QStringLiteral("P02"));
    ASSERT_TRUE(m_model.deleteLine(0));
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZSL")), 1);
    // Only the line with the typed amount is left, and removing its neighbour has not reset the
    // 3.5 to 4.
    EXPECT_EQ(m_model.masterNumber(QStringLiteral("ZJE")), 3.5);
}

// Approves twice, first without the right and then with it, to show that the save happens in both
// cases and that stock stays untouched.
TEST_P(ReplenishmentRequestTest, ApprovalOnlyMarksTheRequestAndSavesFirst)
{
    setStock(QStringLiteral("01"), QStringLiteral("P01"), 5, 7.5);
    m_model.FormCreate();
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    ASSERT_TRUE(m_model.FillSP(QStringLiteral("P01"), LookUpMode::ByCode));

    foundation::OperatorContext& c = module().context();
    // The context is shared with the model already in use, so the change counts from the next call
    // on.
    c.loginName = QStringLiteral("liming");
    c.documentRights = QStringLiteral("'BHD1','BHD2'");
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.approve();
    // The request had not been saved before, so finding the row shows that the refused approval
    // stored it, still marked 'F'.
    EXPECT_EQ(stored("ZSL", id).toDouble(), 1);
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("F"));

    // The list of document rights is unchanged; switching the login name alone lets the approval
    // through.
    c.loginName = QStringLiteral("admin");
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model.approve();
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("T"));
    EXPECT_EQ(stored("SHR", id).toString(), QStringLiteral("系统管理员"));
    // All 5 pieces are still available and none is reserved, unlike after a sales order.
    EXPECT_EQ(number(QStringLiteral("select KYSL from KC_KCDTB where SPBM='P01'")), 5);
    EXPECT_EQ(number(QStringLiteral("select YDSL from KC_KCDTB where SPBM='P01'")), 0);

    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_EQ(stored("SH", id).toString(), QStringLiteral("F"));
}

TEST_P(ReplenishmentRequestTest, DeliveryButtonRemembersTheRequestItShowedLast)
{
    QStringList shown;
    bool wasNew = false;
    // CreateForOrder leaves the model closed when both numbers are empty, so the callback starts a
    // new document itself. It never saves, which the second opening depends on.
    const purchasing_sales::ShowReplenishmentRequest show = [&](const QString& request, const QString& order) {
        shown << request + QStringLiteral("|") + order;
        ReplenishmentRequestModel window;
        window.CreateForOrder(request, order);
        if (!window.isOpen())
            window.newDocument();
        wasNew = window.isNew();
        return window.lastNumber();
    };
    SalesDeliveryModel delivery;
    delivery.openReplenishmentRequest(show);
    ASSERT_EQ(shown.size(), 1);
    // Nothing is remembered yet, and a delivery, unlike an order, passes no order number.
    EXPECT_EQ(shown[0], QStringLiteral("|"));
    // Hides the number() query helper for the rest of this test.
    const QString number = SalesDeliveryModel::lastReplenishmentRequest();
    ASSERT_FALSE(number.isEmpty());
    // A second IniFile loaded from the same path shows that the number reached the disk and is not
    // just held in memory.
    foundation::IniFile reread;
    reread.load(foundation::defaultIni().path());
    EXPECT_EQ(reread.readString(QStringLiteral("XSD"), QStringLiteral("ID_BHD")), number);

    // Never saved: the next opening starts a new request under the same number.
    delivery.openReplenishmentRequest(show);
    ASSERT_EQ(shown.size(), 2);
    // The remembered number is handed over although no stored request has it.
    EXPECT_EQ(shown[1], number + QStringLiteral("|"));
    EXPECT_TRUE(wasNew);
    EXPECT_EQ(SalesDeliveryModel::lastReplenishmentRequest(), number);
}

// Runs the tests above once per engine, with engineParamName supplying the suffix that tells the
// two runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, ReplenishmentRequestTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
