// The sales delivery on both engines, through its headless model: the walk-in customer, the date
// by the server's clock, the customer step, the settlement panel with amount received and change,
// approval into stock at sales cost with the receivable, the member account and the spend notice;
// the price guards and the below-cost question; the member card check; the reservation of a source
// sales order; printing with page subtotals.

#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/report_engine.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "purchasing_sales/member_service.h"
#include "purchasing_sales/sales_delivery.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QSqlQuery>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using foundation::Answer;
using foundation::DbKind;
using purchasing_sales::DeliverySource;
using purchasing_sales::SalesDeliveryModel;
using testing_support::DocumentFixture;
using testing_support::fillLine;

namespace {

// Each test runs once per database engine against an account set that SetUp seeds with one member,
// two products and their stock. A test builds a document through the helpers start and addLine,
// types into it as a user would, and then saves, approves or withdraws it. Dialogs and pickers are
// scripted: the expected message, question, input or source document is queued before the call
// that brings it up. Results are read from the model's fields and also straight from the tables,
// so both the calculation and the posting are checked. Table-driven tests loop over cases within
// one account set and therefore reset the rows an earlier case changed.
const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01");
const QString kMember = QStringLiteral("20001");
const QString kApproved = QStringLiteral("审核通过成功！");
const QString kWithdrawn = QStringLiteral("取消审核成功！");
// Settlement method codes as they appear in `JSFSBM` and in `BM` of the settlement lines. The card
// method also carries kind 2 in `JSFSLX` and `LX`.
const QString kCash = QStringLiteral("1");
const QString kBank = QStringLiteral("2");
const QString kCard = QStringLiteral("3");

/// Records the spend notices instead of sending them.
class RecordingNotifier : public purchasing_sales::SpendNotifier
{
public:
    struct Notice
    {
        QString member;
        QString card;
        double amount;
        double points;
    };
    // Needs the partner in row 0 of the data set. The values are copied out, so they can still be
    // read when the partner data has changed or gone.
    void SendSpendSMS(const foundation::DataSet& partner, const QString& cardNumber, double amount,
                      double points) override
    {
        sent.push_back({partner.value(0, QStringLiteral("BM")).toString(), cardNumber, amount, points});
    }
    std::vector<Notice> sent;
};

// The parameter is the engine. GoogleTest builds a new object for each test, so notices and model
// never carry over from one test to the next; only the cases looped inside a single test share
// state.
class SalesDeliveryTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    // When the account set cannot be set up for this engine, nothing further is seeded, since the
    // inserts below need its database.
    void SetUp() override
    {
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // These are neutral settings that keep the expected figures simple: no tax, no store
        // discount (100 percent of the price) and one point per unit of money, so a sale of 50
        // earns 50 points. The below-cost question is off, and tests that need it switch it on
        // before they approve.
        foundation::OperatorContext& c = module().context();
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.amountPerPoint = 1;
        c.defaultSettlement = kCash;
        c.defaultCustomer.clear();
        c.confirmBelowCost = false;
        // 990 points lie just below the next member level: the sale of 50 in the approval test
        // brings them to 1040 and moves `HYJB` from 01 to 02.
        member(kMember, QStringLiteral("张小梅"), 990, 0);
        salesProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 6, 10, 0);
        salesProduct(QStringLiteral("P02"), QStringLiteral("电饭煲"), 60, 100, 0);
        // The last two arguments are quantity and stock amount, which give the average cost: 120 /
        // 20 = 6 and 300 / 5 = 60, the same as the products' own cost prices.
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
        setStock(kWarehouse, QStringLiteral("P02"), 5, 300);
        // Not owned by the registry: the fixture keeps it.
        foundation::windowRegistry().registerService(
            std::shared_ptr<purchasing_sales::SpendNotifier>(&m_notices, [](purchasing_sales::SpendNotifier*) {}));
    }
    // GoogleTest calls this even when SetUp returned early, so it must cope with a half-prepared
    // fixture. The notifier is unregistered first because the registry's pointer refers to a
    // member of this object and would otherwise outlive it.
    void TearDown() override
    {
        foundation::windowRegistry().registerService<purchasing_sales::SpendNotifier>(nullptr);
        verifyScriptsAndTearDown();
    }

    /// A member (`DWLX` 2) at the retail price without discount, with its points and card balance.
    void member(const QString& code, const QString& name, double points, double cardBalance)
    {
        // The card balance goes into `YUSYE`, `CARD_CZ` and `CARD_YE` alike, and negated into
        // `WLYE`, because money on the card is owed to the member. The points go into both `LJJF`
        // and `SYJF`, as none have been spent. The phone number is fixed, and the customer search
        // test relies on it.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                 "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,:mc,:bm,2,"
                                 "'13800000001','零售价',100,:ye,0,0,0,:wl,0,:jf,0,:jf,:ye,0,:ye,'01','T')"),
                  {{"bm", code}, {"mc", name}, {"ye", cardBalance}, {"wl", -cardBalance}, {"jf", points}});
    }
    /// A product that earns points and takes discounts, with its cost, retail and minimum price.
    void salesProduct(const QString& code, const QString& name, double cost, double retail, double minimum)
    {
        addProduct(code, name, cost, retail);
        // A minimum of 0 leaves the minimum price guard without effect, since no price used here
        // is below 0.
        db().exec(QStringLiteral("update BM_SP set ZDJ=:zdj,JF_FLAG='T',DZ_FLAG='T',ZP_FLAG='F' where BM=:bm"),
                  {{"zdj", minimum}, {"bm", code}});
    }
    // The card belongs to kMember and holds no money itself; the balance is kept in the partner
    // row. The password is stored exactly as passed, so the caller decides between a hash, plain
    // text and none.
    void card(const QString& number, const QString& state, const QDate& validUntil, const QString& password)
    {
        db().exec(QStringLiteral("insert into HY_CARD (CARD,KHBM,KHMC,STATE,YXQZ,MM) "
                                 "values (:card,:bm,'张小梅',:state,:yxqz,:mm)"),
                  {{"card", number},
                   {"bm", kMember},
                   {"state", state},
                   {"yxqz", QDateTime(validUntil, QTime(0, 0))},
                   {"mm", password}});
    }

    /// A new delivery of the customer from warehouse 01, paid in cash unless the customer step
    /// chose the member's card.
    void start(const QString& customer = kMember)
    {
        // A new model replaces the last one, so looped cases do not inherit fields or lines.
        // FormCreate has to come before newDocument, and the customer step comes last because it
        // acts on the open document. An empty customer code leaves whatever customer newDocument
        // chose.
        m_model = std::make_unique<SalesDeliveryModel>();
        m_model->FormCreate();
        m_model->newDocument();
        m_model->setWarehouse(kWarehouse);
        m_model->PartnerStep(customer, false);
    }
    /// Fills the current (or a new) line with a product and quantity.
    void addLine(const QString& product, double quantity) { fillLine(*m_model, product, quantity); }
    // The message is queued first because it is shown while the model's approve is still running.
    // Whether the document really became approved is left to the caller to check.
    void approve(const QString& message = kApproved)
    {
        prompter.expectMessage(kNotice, message);
        m_model->approve();
    }

    // Reads warehouse 01 only. A column name cannot be bound as a parameter, so it is put into the
    // SQL text; pass literals.
    double stock(const char* column, const char* product)
    {
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM='01' and SPBM=:sp").arg(QLatin1String(column)),
                      {{"sp", QString::fromLatin1(product)}});
    }
    double partnerNumber(const char* column, const QString& code = kMember)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)), {{"bm", code}});
    }
    // Looks the document up by its current number, so it gives a meaningful value only after the
    // document has been written to the database.
    QString stored(const char* column)
    {
        return text(QStringLiteral("select %1 from XSD_ZB where ID=:id").arg(QLatin1String(column)),
                    {{"id", m_model->currentNumber()}});
    }

    // Declared before the model because members are destroyed in reverse order: the notifier is
    // still there while the model is being torn down.
    RecordingNotifier m_notices;
    std::unique_ptr<SalesDeliveryModel> m_model;
};

// The test does not insert customer 30001 itself. The first newDocument has to supply it as a
// partner of kind 3, and the second has to find that row again, so the count stays at 1.
TEST_P(SalesDeliveryTest, NewDocumentsTakeTheWalkInCustomerCreatedOnce)
{
    module().context().defaultCustomer = QStringLiteral("30001");
    start(QString());
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), QStringLiteral("30001"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWMC")), QStringLiteral("零散客户"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("LX")), QStringLiteral("零售"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("DY")), QStringLiteral("F"));
    EXPECT_EQ(m_model->date(), workingDate());
    m_model->newDocument();
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), QStringLiteral("30001"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from BM_WLDW where DWLX=3")), 1);
    EXPECT_EQ(text(QStringLiteral("select JP from BM_WLDW where BM='30001'")), QStringLiteral("LSKH"));
}

TEST_P(SalesDeliveryTest, EachNewDocumentTakesTheServersDateFromTheClock)
{
    // Days apart from the fixture's working date, so that only the clock can give them.
    const QDate opened(2025, 6, 30);
    // The two clock times are five seconds apart across midnight, so a model that kept the date
    // from its opening would still show June 30 on the second document.
    const QDate later(2025, 7, 1);
    m_model = std::make_unique<SalesDeliveryModel>();
    {
        // The block ends the first clock before the second one is set up, while the model lives on
        // through both.
        testing_support::FixedClock clock(QDateTime(opened, QTime(23, 59, 58)));
        m_model->FormCreate();
        EXPECT_EQ(module().context().workingDate, opened) << "opening the window reads the server's date";
        m_model->newDocument();
        EXPECT_EQ(m_model->date(), opened);
        // `RQ` holds the day at midnight, without the 23:59:58 of the clock.
        EXPECT_EQ(foundation::toDateTime(m_model->master().value(0, QStringLiteral("RQ"))),
                  QDateTime(opened, QTime(0, 0)));
    }
    testing_support::FixedClock clock(QDateTime(later, QTime(0, 0, 3)));
    m_model->newDocument();
    EXPECT_EQ(m_model->date(), later) << "each new document reads it again";
    EXPECT_EQ(module().context().workingDate, later);
}

TEST_P(SalesDeliveryTest, CustomerStepFindsByPhoneAndPresetsTheCardForAMemberWithBalance)
{
    // The member's phone is 13800000001. The text 139 occurs nowhere in it, so the field is
    // emptied after the message, while 0000001 matches its last digits and finds the member.
    start(QString());
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的客户！"));
    m_model->setMasterText(QStringLiteral("DWBM"), QStringLiteral("139"));
    EXPECT_TRUE(m_model->masterText(QStringLiteral("DWBM")).isEmpty());

    m_model->setMasterText(QStringLiteral("DWBM"), QStringLiteral("0000001"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kMember);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kCash) << "no card balance, no preset";

    // Both balance columns are raised together to keep the row consistent. The step is then run
    // again for the same customer, and it must read the new balance and replace the cash
    // settlement line rather than add a second one.
    db().exec(QStringLiteral("update BM_WLDW set YUSYE=80,CARD_YE=80 where BM=:bm"), {{"bm", kMember}});
    m_model->PartnerStep(kMember, false);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kCard);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("JSFSLX")), 2);
    ASSERT_EQ(m_model->settlement().rowCount(), 1);
    EXPECT_EQ(m_model->settlement().value(0, QStringLiteral("BM")).toString(), kCard);
    EXPECT_EQ(m_model->settlement().value(0, QStringLiteral("LX")).toInt(), 2);
}

TEST_P(SalesDeliveryTest, AmountReceivedDecidesPaidNowChangeAndSettlementLines)
{
    struct Case
    {
        const char* name;
        QString method;
        const char* received;
        double paidNow;
        // No value means the field must be null, which is different from an amount of 0.
        std::optional<double> change;
        std::optional<double> outstanding;
        std::vector<std::pair<QString, double>> settlementLines;
    };
    // One P02 makes 100 due. With 120 in cash the change comes out of the cash line, leaving 100.
    // With 120 by bank the bank line keeps the full 120 and the change becomes a cash line of -20.
    // In each case the lines add up to the amount paid now, and receiving nothing still leaves one
    // line of 0.
    const Case cases[] = {
        {"cash, change", kCash, "120", 100, 20, std::nullopt, {{kCash, 100}}},
        {"bank, change on cash", kBank, "120", 100, 20, std::nullopt, {{kBank, 120}, {kCash, -20}}},
        {"part paid", kCash, "80", 80, std::nullopt, 20, {{kCash, 80}}},
        {"nothing received", kCash, "0", 0, std::nullopt, 100, {{kCash, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(QString());
        addLine(QStringLiteral("P02"), 1);
        m_model->setSettlementMethod(c.method);
        ASSERT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 100);
        m_model->setMasterText(QStringLiteral("SK"), QString::fromLatin1(c.received));
        EXPECT_EQ(m_model->masterNumber(QStringLiteral("XJS")), c.paidNow);
        EXPECT_EQ(m_model->masterNumber(QStringLiteral("EJS")), c.paidNow);
        const auto optional = [this](const char* field) {
            const QVariant v = m_model->master().value(0, QLatin1String(field));
            return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
        };
        EXPECT_EQ(optional("ZL"), c.change);
        EXPECT_EQ(optional("WJS"), c.outstanding);
        ASSERT_EQ(m_model->settlement().rowCount(), static_cast<int>(c.settlementLines.size()));
        for (int i = 0; i < m_model->settlement().rowCount(); ++i) {
            EXPECT_EQ(m_model->settlement().value(i, QStringLiteral("BM")).toString(), c.settlementLines[i].first);
            EXPECT_EQ(m_model->settlement().value(i, QStringLiteral("JSJE")).toDouble(), c.settlementLines[i].second);
            EXPECT_EQ(m_model->settlement().value(i, QStringLiteral("XH")).toInt(), i + 1);
        }
    }
    // The reduction lowers the amount due and the change follows.
    m_model->setMasterText(QStringLiteral("SK"), QStringLiteral("120"));
    // Continues with the document of the last case, a cash sale of 100: the amount due falls to
    // 100 - 10 = 90 and the change rises to 120 - 90 = 30.
    m_model->setMasterText(QStringLiteral("TJE"), QStringLiteral("10"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 90);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZL")), 30);
    // Text that is not a number is refused with a message, and setMasterText reports this by
    // returning false.
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[收款]的值[abc]不是合法的数字！"));
    EXPECT_FALSE(m_model->setMasterText(QStringLiteral("SK"), QStringLiteral("abc")));
}

// Guards against applying the change on top of an earlier run. Subtracting 20 again would leave 80
// on the cash line in the first case, and -40 or an extra cash line in the second. The lines
// therefore have to be worked out afresh from the amount received each time.
TEST_P(SalesDeliveryTest, ReceivedStepRunAgainWithTheSameChangeBooksTheChangeOnce)
{
    struct Case
    {
        const char* name;
        QString method;
        std::vector<std::pair<QString, double>> settlementLines;
    };
    const Case cases[] = {
        {"cash", kCash, {{kCash, 100}}},
        {"bank, change on cash", kBank, {{kBank, 120}, {kCash, -20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(QString());
        addLine(QStringLiteral("P02"), 1);
        m_model->setSettlementMethod(c.method);
        m_model->setMasterText(QStringLiteral("SK"), QStringLiteral("120"));
        ASSERT_EQ(m_model->masterNumber(QStringLiteral("ZL")), 20);
        // A 0 typed into the empty reduction, then cleared again, runs the received step twice
        // more with the change unchanged at 20.
        m_model->setMasterText(QStringLiteral("TJE"), QStringLiteral("0"));
        m_model->setMasterText(QStringLiteral("TJE"), QString());
        EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZL")), 20);
        ASSERT_EQ(m_model->settlement().rowCount(), static_cast<int>(c.settlementLines.size()));
        for (int i = 0; i < m_model->settlement().rowCount(); ++i) {
            EXPECT_EQ(m_model->settlement().value(i, QStringLiteral("BM")).toString(), c.settlementLines[i].first);
            EXPECT_EQ(m_model->settlement().value(i, QStringLiteral("JSJE")).toDouble(), c.settlementLines[i].second);
        }
    }
}

TEST_P(SalesDeliveryTest, ApprovalPostsStockReceivableAndMemberAccountAndWithdrawalRestoresThem)
{
    start();
    addLine(QStringLiteral("P01"), 5);
    // The sale comes to 5 x 10 = 50, so receiving 20 leaves 30 for the receivable checked below.
    m_model->setMasterText(QStringLiteral("SK"), QStringLiteral("20"));
    // The line takes the average stock cost, 120 / 20 = 6, and 5 x 6 = 30 as its cost of sales.
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("CBJJ")), 6);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("XSCB")), 30);
    approve();
    ASSERT_TRUE(m_model->isApproved());
    // Stock leaves at cost, not at the selling price: the amount falls from 120 to 90 while the
    // quantity falls from 20 to 15, which keeps the average at 6.
    EXPECT_EQ(stock("KCSL", "P01"), 15);
    EXPECT_EQ(stock("KYSL", "P01"), 15);
    EXPECT_EQ(stock("KCJE", "P01"), 90);
    EXPECT_EQ(stock("CBJJ", "P01"), 6);
    EXPECT_EQ(stored("ZCB").toDouble(), 30);
    // The margin is 50 - 30 = 20. The points count the whole sale of 50, not just the 20 paid.
    EXPECT_EQ(stored("ZML").toDouble(), 20);
    EXPECT_EQ(stored("BCJF").toDouble(), 50);
    EXPECT_EQ(stored("SHR"), QStringLiteral("系统管理员"));
    EXPECT_EQ(partnerNumber("YINSYE"), 30);
    EXPECT_EQ(partnerNumber("WLYE"), 30);
    // Spending and points rise by the full 50 even though 30 is still owed; only the receivable
    // depends on what was paid.
    EXPECT_EQ(partnerNumber("LJXF"), 50);
    EXPECT_EQ(partnerNumber("LJJF"), 1040);
    EXPECT_EQ(partnerNumber("SYJF"), 1040);
    EXPECT_EQ(text(QStringLiteral("select HYJB from BM_WLDW where BM=:bm"), {{"bm", kMember}}), QStringLiteral("02"));
    ASSERT_EQ(m_notices.sent.size(), 1u);
    EXPECT_EQ(m_notices.sent[0].member, kMember);
    EXPECT_TRUE(m_notices.sent[0].card.isEmpty());
    EXPECT_EQ(m_notices.sent[0].amount, 50);
    EXPECT_EQ(m_notices.sent[0].points, 50);

    prompter.expectMessage(kNotice, kWithdrawn);
    // Withdrawal has to undo each posting by the same amount, and it also puts the member level
    // back to 01 now that the points are at 990 again.
    m_model->unapprove();
    EXPECT_FALSE(m_model->isApproved());
    EXPECT_EQ(stock("KCSL", "P01"), 20);
    EXPECT_EQ(stock("KYSL", "P01"), 20);
    EXPECT_EQ(stock("KCJE", "P01"), 120);
    EXPECT_EQ(partnerNumber("YINSYE"), 0);
    EXPECT_EQ(partnerNumber("LJXF"), 0);
    EXPECT_EQ(partnerNumber("LJJF"), 990);
    EXPECT_EQ(text(QStringLiteral("select HYJB from BM_WLDW where BM=:bm"), {{"bm", kMember}}), QStringLiteral("01"));
    EXPECT_EQ(m_notices.sent.size(), 1u) << "no notice on withdrawal";

    // Opened again, the member's document keeps its points and holds no edits.
    const QString number = m_model->currentNumber();
    // Emptying the number box closes the document, which clears the footers. Typing the number and
    // leaving the box loads it from the database, so the checks below see stored values. Loading
    // must not count as an edit, even where points are worked out for a member.
    m_model->numberTextChanged(QString());
    EXPECT_TRUE(m_model->footers().isEmpty());
    m_model->numberTextChanged(number);
    m_model->leaveNumberBox();
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("BCJF")), 50);
    EXPECT_FALSE(m_model->hasUnsavedChanges());
    EXPECT_EQ(m_model->footers().value(QStringLiteral("XSCB")), QStringLiteral("30.00"));
}

TEST_P(SalesDeliveryTest, SaleTypeRepricesAnOrdinaryCustomersLines)
{
    // A partner of kind 3 with 15 in `XYTS`, which the customer step carries into `SKQX`.
    db().exec(
        QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,XYTS,QY_FLAG) values ('30002','王先生','WXS',3,15,'T')"));
    db().exec(QStringLiteral("update BM_SP set PFJ=90 where BM='P02'"));
    start(QStringLiteral("30002"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("SKQX")), 15);
    addLine(QStringLiteral("P02"), 2);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 100);
    // Changing the sale type also reprices lines already entered: the unit price moves from the
    // retail 100 to the `PFJ` of 90, and the totals follow as 2 x 90 = 180.
    m_model->setMasterValue(QStringLiteral("LX"), QStringLiteral("批发"));
    EXPECT_EQ(m_model->saleType(), QStringLiteral("批发"));
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("DJ")), 90);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 180);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 180);
}

TEST_P(SalesDeliveryTest, PriceGuardsAndTheBelowCostQuestion)
{
    const QString failed = QStringLiteral("审核通过失败！原因：");
    const QString question = QStringLiteral("当前行商品的售价低于成本均价，您确信要销售吗？");
    struct Case
    {
        const char* name;
        bool lowPriceRight;
        bool askBelowCost;
        double minimum;
        const char* price;
        bool gift;
        std::optional<Answer> answer;
        QString message;
        bool approved;
    };
    // The minimum price binds even a user with the low-price right, and a gift passes both guards
    // at 5. Both comparisons are strict, so 8 passes against a minimum and a cost of 8. Below
    // cost, a user without the right is refused without being asked; with the right, the question
    // appears only when the setting is on, and No ends the approval without a message.
    const Case cases[] = {
        {"below minimum", true, false, 9, "8.5", false, std::nullopt,
         failed + QStringLiteral("当前行商品的售价低于最低售价(9)！"), false},
        {"gift below minimum", false, true, 9, "5", true, std::nullopt, kApproved, true},
        {"at minimum and cost", false, true, 8, "8", false, std::nullopt, kApproved, true},
        {"below cost without right", false, true, 0, "7.5", false, std::nullopt,
         failed + QStringLiteral("当前行商品的售价低于成本均价！"), false},
        {"below cost, answered no", true, true, 0, "7.5", false, Answer::No, QString(), false},
        {"below cost, answered yes", true, true, 0, "7.5", false, Answer::Yes, kApproved, true},
        {"below cost, not asked", true, false, 0, "7.5", false, std::nullopt, kApproved, true},
    };
    salesProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 8, 10, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Approved cases take 2 out of stock, so the quantity is set back each time. 80 / 10 = 8
        // is the average cost that the prices are compared with.
        setStock(kWarehouse, QStringLiteral("P03"), 10, 80);
        db().exec(QStringLiteral("update BM_SP set ZDJ=:zdj where BM='P03'"), {{"zdj", c.minimum}});
        foundation::OperatorContext& context = module().context();
        // With the other rights cleared, the login name alone makes the difference: admin may sell
        // below cost, liming may not.
        context.loginName = c.lowPriceRight ? QStringLiteral("admin") : QStringLiteral("liming");
        context.documentRights = QStringLiteral("'XSD1','XSD2','XSD6','XSD7'");
        context.otherRights.clear();
        context.confirmBelowCost = c.askBelowCost;
        start();
        addLine(QStringLiteral("P03"), 2);
        m_model->setLineText(0, QStringLiteral("DJ"), QString::fromLatin1(c.price));
        if (c.gift)
            m_model->setLineValue(0, QStringLiteral("ZP"), QStringLiteral("T"));
        if (c.answer)
            prompter.expectQuestion(QStringLiteral("提示"), question, *c.answer);
        if (!c.message.isEmpty())
            prompter.expectMessage(kNotice, c.message);
        m_model->approve();
        EXPECT_EQ(m_model->isApproved(), c.approved);
        EXPECT_EQ(stock("KCSL", "P03"), c.approved ? 8 : 10);
        // Checked inside the loop so that an unused expectation fails the case it belongs to and
        // cannot answer a dialog of the next one.
        prompter.verifyAllUsed();
    }
}

TEST_P(SalesDeliveryTest, BelowCostQuestionsComeOncePerLineBeforePosting)
{
    module().context().confirmBelowCost = true;
    start();
    addLine(QStringLiteral("P01"), 1);
    addLine(QStringLiteral("P02"), 1);
    addLine(QStringLiteral("P01"), 1);
    m_model->setLineText(0, QStringLiteral("DJ"), QStringLiteral("5"));
    m_model->setLineText(2, QStringLiteral("DJ"), QStringLiteral("5.5"));
    const QString question = QStringLiteral("当前行商品的售价低于成本均价，您确信要销售吗？");
    prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    prompter.expectQuestion(QStringLiteral("提示"), question, Answer::Yes);
    approve();
    EXPECT_EQ(stock("KCSL", "P01"), 18);
    EXPECT_EQ(stock("KCSL", "P02"), 4);
}

TEST_P(SalesDeliveryTest, MemberCardChecks)
{
    const QString failed = QStringLiteral("审核通过失败！原因：");
    const QString hashed = foundation::hashPassword(QStringLiteral("1234"));
    struct Case
    {
        const char* name;
        QString state;
        int validDays; ///< the card's end date from today
        QString password;
        bool entered; ///< the card number was entered, the document paid in cash
        const char* received;
        // The outer optional says whether a password prompt is expected at all; an empty inner one
        // means that the prompt is cancelled.
        std::optional<std::optional<QString>> typed;
        QString caption;
        QString message;
        bool approved;
    };
    // The sale is always 5 x 10 = 50. The expired case leaves its message empty because the text
    // contains a date, which is put together in the loop; the cancelled password case leaves it
    // empty because no message may appear.
    const Case cases[] = {
        {"expired", QStringLiteral("在用"), -1, QString(), false, "50", std::nullopt, kNotice, QString(), false},
        {"valid through its last day", QStringLiteral("在用"), 0, QString(), false, "50", std::nullopt, kNotice,
         kApproved, true},
        {"entered card not in use", QStringLiteral("停用"), 30, QString(), true, "50", std::nullopt, kNotice,
         QStringLiteral("该会员卡号已停用！"), false},
        {"password cancelled", QStringLiteral("在用"), 30, hashed, false, "50", std::optional<QString>(), kNotice,
         QString(), false},
        {"wrong password", QStringLiteral("在用"), 30, hashed, false, "50", std::optional<QString>(QStringLiteral("9")),
         QStringLiteral("提示"), QStringLiteral("密码错!"), false},
        {"hashed password", QStringLiteral("在用"), 30, hashed, false, "50",
         std::optional<QString>(QStringLiteral("1234")), kNotice, kApproved, true},
        {"legacy plain password", QStringLiteral("在用"), 30, QStringLiteral("1234"), false, "50",
         std::optional<QString>(QStringLiteral("1234")), kNotice, kApproved, true},
        {"change on the card", QStringLiteral("在用"), 30, QString(), false, "60", std::nullopt, kNotice,
         QStringLiteral("使用[充值卡]结算方式时,[收款]金额不能大于[应收]金额！"), false},
        {"card balance too low", QStringLiteral("在用"), 30, QString(), false, "50", std::nullopt, kNotice,
         failed + QStringLiteral("张小梅(20001)的卡中没有足够的金额支付！"), false},
        {"cards, none in use", QStringLiteral("挂失"), 30, QString(), false, "50", std::nullopt, kNotice,
         QStringLiteral("该会员没有在用的会员卡！"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The balance is chosen by the case's name, so renaming that case means changing this text
        // too; otherwise it would run with 100 and be able to pay.
        const bool lowBalance = QLatin1String(c.name) == QLatin1String("card balance too low");
        db().exec(QStringLiteral("delete from HY_CARD"));
        // An approved case spends from the card, earns points and can raise the member level, so
        // the whole member row is put back, including price type and discount. Without this, later
        // cases would start with less money or another price.
        db().exec(QStringLiteral("update BM_WLDW set YUSYE=:ye,CARD_YE=:ye,CARD_XF=0,WLYE=:wl,LJXF=0,LJJF=990,"
                                 "SYJF=990,HYJB='01',SYJG='零售价',SYZK=100 where BM=:bm"),
                  {{"ye", lowBalance ? 40.0 : 100.0}, {"wl", lowBalance ? -40.0 : -100.0}, {"bm", kMember}});
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
        start();
        // The card is added after the customer step, so the preset of the card method checked
        // below comes from the balance alone.
        card(QStringLiteral("8800001"), c.state, workingDate().addDays(c.validDays), c.password);
        if (c.entered) {
            // Puts the card on the document and then switches to cash, which shows that an entered
            // card is checked even when it does not pay.
            m_model->applyMemberCard(kMember, QStringLiteral("8800001"));
            m_model->setSettlementMethod(kCash);
        }
        EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), c.entered ? kCash : kCard);
        addLine(QStringLiteral("P01"), 5);
        m_model->setMasterText(QStringLiteral("SK"), QString::fromLatin1(c.received));
        if (c.typed)
            prompter.expectInput(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), *c.typed);
        const QString message = c.validDays < 0
                                    ? QStringLiteral("该会员卡号已过期！\n\n有效期至：") +
                                          workingDate().addDays(c.validDays).toString(QStringLiteral("yyyy-MM-dd"))
                                    : c.message;
        if (!message.isEmpty())
            prompter.expectMessage(c.caption, message);
        m_model->approve();
        EXPECT_EQ(m_model->isApproved(), c.approved);
        EXPECT_EQ(stock("KCSL", "P01"), c.approved ? 15 : 20);
        // Paying 50 by card takes 100 down to 50; a refused approval must leave the balance
        // untouched.
        EXPECT_EQ(partnerNumber("CARD_YE"), c.approved ? 50 : (lowBalance ? 40 : 100));
        // This also covers the plain-text password: accepting it must not replace it with a hash.
        EXPECT_EQ(text(QStringLiteral("select MM from HY_CARD")), c.password) << "the card is never written";
        prompter.verifyAllUsed();
    }
}

TEST_P(SalesDeliveryTest, DiscountIsTypedOnlyOnDiscountableLines)
{
    start();
    addLine(QStringLiteral("P01"), 1);
    m_model->setLineText(0, QStringLiteral("ZK"), QStringLiteral("90"));
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZK")), 90);
    // The flag on the line decides, not the one on the product, which still allows discounts. The
    // refused 80 leaves the earlier 90 in place.
    m_model->setLineValue(0, QStringLiteral("DZ"), QStringLiteral("F"));
    prompter.expectMessage(kNotice, QStringLiteral("该商品不允许打折！"));
    m_model->setLineText(0, QStringLiteral("ZK"), QStringLiteral("80"));
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("ZK")), 90);
}

TEST_P(SalesDeliveryTest, CardMethodIsForMembersOnly)
{
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) values ('30002','王先生','WXS',3,'T')"));
    start(QStringLiteral("30002"));
    addLine(QStringLiteral("P01"), 1);
    // Choosing the method raises no message; the customer's kind is checked when the document is
    // saved, and Save then returns false.
    m_model->setSettlementMethod(kCard);
    prompter.expectMessage(kNotice, QStringLiteral("普通客户不能使用[充值卡]结算方式！"));
    EXPECT_FALSE(m_model->Save(true));
}

TEST_P(SalesDeliveryTest, SalesOrderReservationIsReleasedUpToWhatTheOrderStillAwaits)
{
    struct Case
    {
        const char* name;
        double delivered;
        double pending; ///< `WFSL` of the order line before
        double reserved;
        double available;
        double book;
        double pendingAfter;
    };
    // Stock starts at 20 with 10 reserved. The release is the smaller of delivered and pending:
    // delivering 12 against 10 frees 10, leaving 8 in stock, all available. With nothing pending,
    // delivering 10 frees nothing, so the 10 left stay reserved and none are available. Available
    // is always stock minus reserved, and the pending quantity may go below 0.
    const Case cases[] = {
        {"all of the order", 10, 10, 0, 10, 10, 0},
        {"more than ordered", 12, 10, 0, 8, 8, -2},
        {"order already delivered", 10, 0, 10, 0, 10, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from XDD_MX"));
        db().exec(QStringLiteral("delete from XDD_ZB"));
        db().exec(
            QStringLiteral("insert into XDD_ZB (ID,RQ,DWBM,DWMC,CKBM,SH) values ('XDD-1',:rq,:dw,'张小梅','01','T')"),
            {{"rq", QDateTime(workingDate(), QTime(0, 0))}, {"dw", kMember}});
        // Delivered and pending quantities of the order line add up to the ordered 10 in each
        // case.
        db().exec(QStringLiteral("insert into XDD_MX (ID,XH,SPBM,SPMC,SL,YJ,ZK,DJ,JE,ZP,DZ,JF,YFSL,WFSL) "
                                 "values ('XDD-1',1,'P01','矿泉水',10,10,100,10,100,'F','T','T',:yf,:wf)"),
                  {{"yf", 10 - c.pending}, {"wf", c.pending}});
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
        // setStock is given no reservation, so the 10 held for the order are entered here, with
        // the available quantity lowered to match.
        db().exec(QStringLiteral("update KC_KCDTB set YDSL=10,KYSL=10 where SPBM='P01'"));
        start();
        pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XDD_ZB"), kMember,
                                     QStringLiteral("XDD-1"));
        m_model->copyFrom(DeliverySource::SalesOrder);
        EXPECT_EQ(m_model->masterText(QStringLiteral("ID_DHD")), QStringLiteral("XDD-1"));
        ASSERT_EQ(m_model->lines().rowCount(), 1);
        // The copied line proposes what is still pending, and a fully delivered order still yields
        // its line, with quantity 0. The quantity to deliver is typed over it below.
        EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("SL")), c.pending);
        EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("CBJJ")), 6);
        m_model->setLineText(0, QStringLiteral("SL"), QString::number(c.delivered));
        EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("JE")), c.delivered * 10);
        approve();
        EXPECT_EQ(stock("YDSL", "P01"), c.reserved);
        EXPECT_EQ(stock("KYSL", "P01"), c.available);
        EXPECT_EQ(stock("KCSL", "P01"), c.book);
        EXPECT_EQ(number(QStringLiteral("select WFSL from XDD_MX")), c.pendingAfter);
        EXPECT_EQ(number(QStringLiteral("select YFSL from XDD_MX")), 10 - c.pending + c.delivered);

        prompter.expectMessage(kNotice, kWithdrawn);
        m_model->unapprove();
        // Withdrawal must reserve again just what approval released: 10 and not 12 in the second
        // case, and nothing in the third, where the reservation was never touched.
        EXPECT_EQ(stock("YDSL", "P01"), 10);
        EXPECT_EQ(stock("KYSL", "P01"), 10);
        EXPECT_EQ(stock("KCSL", "P01"), 20);
        EXPECT_EQ(number(QStringLiteral("select WFSL from XDD_MX")), c.pending);
        EXPECT_EQ(number(QStringLiteral("select YFSL from XDD_MX")), 10 - c.pending);
    }
}

TEST_P(SalesDeliveryTest, ReferencingADeliveryCopiesItsQuantitiesAndRecordsNoSource)
{
    start();
    addLine(QStringLiteral("P01"), 3);
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    // Saved but not approved, which is enough for the delivery to be offered as a source.
    ASSERT_TRUE(m_model->Save(false));
    const QString earlier = m_model->currentNumber();

    start();
    pickers.expectSourceDocument(foundation::SourcePickerMode::Full, QStringLiteral("XSD_ZB"), kMember, earlier);
    m_model->copyFrom(DeliverySource::Delivery);
    // Only a true source such as a sales order is noted here; a copied delivery serves as a
    // template and leaves the field empty.
    EXPECT_TRUE(m_model->masterText(QStringLiteral("ID_DHD")).isEmpty());
    ASSERT_EQ(m_model->lines().rowCount(), 1);
    EXPECT_EQ(m_model->lineNumber(0, QStringLiteral("SL")), 3);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 30);

    // setRemark closes the text with a full stop.
    m_model->setRemark(QStringLiteral("上门自提"));
    EXPECT_EQ(m_model->masterText(QStringLiteral("BZ")), QStringLiteral("上门自提。"));
}

TEST_P(SalesDeliveryTest, PrintShowsPageSubtotalsAndMarksTheDocumentPrinted)
{
    start();
    // Added after the customer step, so the card number on the print has to be looked up when the
    // job is prepared.
    card(QStringLiteral("8800009"), QStringLiteral("在用"), workingDate().addYears(1), QString());
    // Quantities 1 to 12 give each line a different amount, so a subtotal over the wrong rows
    // would show.
    for (int i = 1; i <= 12; ++i)
        addLine(QStringLiteral("P01"), i);
    foundation::ResolvedFormat format;
    format.allRows = 5;
    foundation::PrintJob job;
    m_model->preparePrintJob(job, format);
    EXPECT_EQ(job.copies, 1);
    EXPECT_EQ(job.rowsPerPage, 5);
    EXPECT_EQ(job.variable(QStringLiteral("AllRows")), QStringLiteral("5"));
    EXPECT_EQ(job.variable(QStringLiteral("HYKH")), QStringLiteral("8800009"));
    EXPECT_EQ(job.variable(QStringLiteral("TITLE")),
              module().context().companyShortName + QStringLiteral("销售出库单"));
    // 10 a unit: the pages hold lines 1-5, 6-10 and 11-12.
    const std::pair<int, const char*> subtotals[] = {{0, "0"},   {3, "0"},    {4, "150"}, {7, "150"},
                                                     {9, "400"}, {10, "400"}, {11, "230"}};
    // The subtotal changes on the last row of a page and keeps that value into the next page: row
    // 7 still shows 150, row 10 still 400. Row 11 closes the short last page with (11 + 12) x 10 =
    // 230. Rows are skipped on purpose of the check, so the value must come from the row index and
    // not from adding up calls.
    for (const auto& [row, expected] : subtotals) {
        job.rowChanged(QStringLiteral("SQL_MX"), row);
        EXPECT_EQ(job.variable(QStringLiteral("CurrentXJ")), QString::fromLatin1(expected)) << row;
    }
    prompter.expectMessage(kNotice, QStringLiteral("打印完成！"));
    // The test never calls Save, yet the flag is read from the database, so the document must have
    // been written by the time it is marked.
    m_model->markPrinted();
    EXPECT_EQ(stored("DY"), QStringLiteral("T"));
    EXPECT_FALSE(m_model->hasUnsavedChanges());
}

// Engines listed here run the whole suite; the name function makes the engine visible in the test
// names.
INSTANTIATE_TEST_SUITE_P(Engines, SalesDeliveryTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
