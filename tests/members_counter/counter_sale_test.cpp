// The counter sale on both engines, through its headless model: the barcode box and line entry, the
// customer, check and save rules, the money with change booked on the cash line, posting in one
// transaction (bank card, stored value through the fake SMS gateway, a short card balance, a line
// that fails, arrears), held bills, the manager's signed discount and the overdue-documents stop.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"
#include "members_counter/counter_sale.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/sms/sms_text.h"
#include "purchasing_sales/counter_dialog_hooks.h"
#include "purchasing_sales/member_service.h"
#include "tests/members_counter/fake_gateway.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using foundation::Answer;
using foundation::DbKind;
using foundation::DisplayMode;
using members_counter::CounterSaleModel;
using testing_support::DocumentFixture;
using testing_support::FakeGateway;

// Title the model's notices carry. The scripted prompter is given the title together with the
// text, so both have to match exactly.
const QString kNotice = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("01");
// The member, inserted by SetUp with points and card money; kWalkIn below is the ordinary customer
// every new sale starts with unless a test clears the default.
const QString kMember = QStringLiteral("20001");
const QString kWalkIn = QStringLiteral("30002");
// Settlement method codes. A bare code entered in the barcode box selects the method, so these
// texts serve as scan input as well as expected values of JSFSBM.
const QString kCash = QStringLiteral("1");
const QString kBank = QStringLiteral("2");
const QString kCard = QStringLiteral("3");
// Start of the notice shown when posting is refused after the sale was saved. The tests append the
// reason, so the whole text is compared.
const QString kFailed = QStringLiteral("落单失败！原因：");

// Fixture that drives the model without a window. SetUp fixes prices, stock and balances to round
// numbers that the expected amounts are worked out from; open() builds the model and records its
// display and focus signals; scan() and receive() stand for the cashier's typing. The small
// readers at the end look at the database itself, so a test can tell what was stored from what the
// model only holds in memory. Every test runs once per engine.
class CounterSaleTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gateway.listening());
        // With no account set for this engine there is no database to fill, so the rest of the
        // set-up is left out. TearDown still runs afterwards and must cope with a model that was
        // not created.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        foundation::OperatorContext& c = module().context();
        c.companyName = QStringLiteral("惠民超市有限公司");
        c.companyShortName = QStringLiteral("惠民超市");
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        // Discounts are percentages of the price: 100 leaves it unchanged, 90 takes a tenth off.
        c.storeDiscount = 100;
        // One point for each whole unit of money, which is why a sale of 150 takes the member from
        // 990 points to 1140.
        c.amountPerPoint = 1;
        c.defaultSettlement = kCash;
        c.defaultWarehouse = kWarehouse;
        c.defaultCustomer = kWalkIn;
        // Off, because the bank card test sells P02 at 56.5 against a cost of 60, and a question
        // there would have no scripted answer.
        c.confirmBelowCost = false;
        // This makes P03, which gets no stock below, impossible to find by scanning, and makes a
        // sale of 8 P02 fail with 5 on hand.
        c.allowNegativeStock = false;
        addCustomer(kWalkIn, QStringLiteral("王先生"), QStringLiteral("WXS"));
        // The balances agree with each other and have to be changed together: 200 of card money is
        // held in YUSYE, CARD_CZ and CARD_YE, and WLYE is its negative. The member starts at level
        // 01 with 990 points, so that a sale of 150 is enough to move the level to 02.
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,XB,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                 "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,'张小梅',"
                                 "'ZXM',2,'13800000001','女','零售价',100,200,0,0,0,-200,0,990,0,990,200,0,200,'01',"
                                 "'T')"),
                  {{"bm", kMember}});
        salesProduct(QStringLiteral("P01"), QStringLiteral("矿泉水"), 6, 10, QStringLiteral("6901001"));
        salesProduct(QStringLiteral("P02"), QStringLiteral("电饭煲"), 60, 100, QStringLiteral("6901002"));
        salesProduct(QStringLiteral("P03"), QStringLiteral("饼干"), 3, 5, QStringLiteral("6901003"));
        // Quantity, then total value: 120 over 20 pieces is a cost of 6 each, and 300 over 5 is 60
        // each. The cost and margin figures in the posting tests follow from these averages.
        setStock(kWarehouse, QStringLiteral("P01"), 20, 120);
        setStock(kWarehouse, QStringLiteral("P02"), 5, 300);
        members_counter::resetSMSState();
        members_counter::registerSpendNotices();
    }
    void TearDown() override
    {
        // The registry and the SMS state outlive a single test. Services registered by a test
        // capture its locals by reference, so they are taken out here before another test can call
        // them.
        members_counter::resetSMSState();
        foundation::windowRegistry().registerService<purchasing_sales::SpendNotifier>(nullptr);
        foundation::windowRegistry().registerService<purchasing_sales::OverdueCustomerCheck>(nullptr);
        foundation::windowRegistry().registerService<purchasing_sales::SignedDiscountDialog>(nullptr);
        // The model goes before the account set it works on. Resetting here also ends its signals
        // while m_display and m_focus still exist, since both are declared after it and would be
        // destroyed first. On an empty pointer the reset does nothing.
        m_model.reset();
        verifyScriptsAndTearDown();
    }

    // Adds a product and then sets what the counter needs on it. The member price HYJ is 80% of
    // retail, so P01 has 8 and P02 has 80.
    void salesProduct(const QString& code, const QString& name, double cost, double retail, const QString& barcode)
    {
        addProduct(code, name, cost, retail, barcode);
        db().exec(QStringLiteral("update BM_SP set JF_FLAG='T',DZ_FLAG='T',ZP_FLAG='F',HYJ=:hyj where BM=:bm"),
                  {{"hyj", retail * 0.8}, {"bm", code}});
    }
    // Gives the member a card valid for a year from the working date. `password` is stored as it
    // is passed, so a test that wants one asked for must pass the hash; with the default empty
    // text no password prompt is scripted.
    void card(const QString& number, const QString& state, const QString& password = {})
    {
        db().exec(QStringLiteral("insert into HY_CARD (CARD,KHBM,KHMC,STATE,YXQZ,MM) "
                                 "values (:card,:bm,'张小梅',:state,:yxqz,:mm)"),
                  {{"card", number},
                   {"bm", kMember},
                   {"state", state},
                   {"yxqz", QDateTime(workingDate().addYears(1), QTime(0, 0))},
                   {"mm", password}});
    }
    /// The spend notice goes out by the style-A account at the fake gateway.
    void spendNotices()
    {
        members_counter::SmsSettings s;
        s.userId = QStringLiteral("10086");
        s.userName = QStringLiteral("shop");
        s.password = QStringLiteral("pw");
        s.topUpWay = 0;
        s.spendWay = 1;
        s.topUpTemplate = members_counter::defaultTopUpTemplate();
        s.spendTemplate = members_counter::defaultSpendTemplate();
        foundation::IniFile& ini = foundation::defaultIni();
        s.write(ini);
        // Written after the settings so that the fake gateway's address stands whatever they put
        // there. The SMS state is reset last, once the ini holds everything.
        ini.writeString(QStringLiteral("SMS"), QStringLiteral("AddressA"), m_gateway.endpoint());
        members_counter::resetSMSState();
    }
    // Writes a flag to the default ini and saves it. The tests call this before open(), so the
    // model is created with the flag already in place.
    void setting(const char* section, const char* key, bool value)
    {
        foundation::IniFile& ini = foundation::defaultIni();
        ini.writeBool(QString::fromLatin1(section), QString::fromLatin1(key), value);
        ini.save();
    }
    /// A cashier other than the administrator, holding the counter's document rights and `rights`.
    void cashier(const QString& rights)
    {
        // Rights are held as a list of quoted codes separated by commas, and `rights` has to be in
        // that form too. An empty text means none of the optional rights.
        foundation::OperatorContext& c = module().context();
        c.loginName = QStringLiteral("liming");
        c.documentRights = QStringLiteral("'XSD1','XSD2','XSD5','XSD6'");
        c.otherRights = rights;
    }

    /// The window's set-up: creation and the first sale.
    void open()
    {
        // May be called again within a test: the earlier model is replaced, but what was recorded
        // in m_display and m_focus stays.
        m_model = std::make_unique<CounterSaleModel>();
        // Connected before FormCreate, so that the signals of creation and of the first sale are
        // recorded as well; the opening test reads the focus straight after open().
        QObject::connect(m_model.get(), &CounterSaleModel::displayRequested,
                         [this](DisplayMode mode, double amount) { m_display.emplace_back(mode, amount); });
        QObject::connect(m_model.get(), &CounterSaleModel::focusRequested,
                         [this](const QString& field) { m_focus = field; });
        m_model->FormCreate();
        m_model->startNextSale();
    }
    void scan(const QString& text) { m_model->enterBarcodeText(text); }
    // Plays the received box in the order a cashier uses it. Entering fills an empty box with the
    // due, typing replaces that and reworks the open amount, and leaving settles the change. A
    // test that changes the due afterwards has to call this again.
    void receive(const QString& amount)
    {
        m_model->enterReceivedBox();
        m_model->receivedTyped(amount);
        m_model->leaveReceivedBox(amount);
    }

    double stock(const char* column, const char* product)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the product
        // code is bound. The warehouse is fixed to 01, the only one these tests stock.
        return number(QStringLiteral("select %1 from KC_KCDTB where CKBM='01' and SPBM=:sp").arg(QLatin1String(column)),
                      {{"sp", QString::fromLatin1(product)}});
    }
    double partnerNumber(const char* column, const QString& code = kMember)
    {
        return number(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(QLatin1String(column)), {{"bm", code}});
    }
    QString stored(const QString& sale, const char* column)
    {
        return text(QStringLiteral("select %1 from XSD_ZB where ID=:id").arg(QLatin1String(column)), {{"id", sale}});
    }
    // Reads a line from the model, not the database; the row counts from 0, whereas XH in the
    // stored lines counts from 1.
    double line(const char* column, int row = 0) { return m_model->lineNumber(row, QString::fromLatin1(column)); }

    FakeGateway m_gateway;
    std::unique_ptr<CounterSaleModel> m_model;
    // Every display request in order. Tests look at the last one, and clear the list first when
    // only the requests of the next step matter.
    std::vector<std::pair<DisplayMode, double>> m_display;
    // Only the latest focus request is kept, so a test that expects the same field twice clears it
    // in between.
    QString m_focus;
};

// ------------------------------------------------------------------------------------------------
// Opening and line entry

TEST_P(CounterSaleTest, OpeningDrawsANumberAndStartsTheSaleForTheDefaultCustomer)
{
    open();
    ASSERT_TRUE(m_model->isOpen());
    EXPECT_TRUE(m_model->isNew());
    EXPECT_EQ(m_model->currentNumber().size(), 16);
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kWalkIn);
    EXPECT_EQ(m_model->masterText(QStringLiteral("CKBM")), kWarehouse);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kCash);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JBRBM")), module().context().operatorCode);
    EXPECT_EQ(m_model->masterText(QStringLiteral("LX")), QStringLiteral("零售"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZDZK")), 100);
    EXPECT_EQ(m_model->masterText(QStringLiteral("DY")), QStringLiteral("F"));
    // A new sale already has one blank line, which the first scan fills; that is why the count is
    // still 1 after one product.
    EXPECT_EQ(m_model->lines().rowCount(), 1);
    EXPECT_EQ(m_focus, documents::kFocusBarcode);

    // Without [POS] DH the cashier types the number.
    setting("POS", "DH", false);
    // A second model on the same account set. No number is drawn for it, so no sale is open until
    // one is typed, and the focus goes to the number box instead of the barcode box.
    open();
    EXPECT_FALSE(m_model->isOpen());
    EXPECT_EQ(m_focus, documents::kFocusNumber);
}

// One box takes several kinds of text, told apart by form: a barcode or product code adds a
// product, a leading plus sets the quantity of the current line, a decimal sets its price, and a
// settlement code selects the method. The amounts follow at once: 3 at 10 is 30, then 3 at 12.5 is
// 37.5.
TEST_P(CounterSaleTest, BarcodeBoxTakesQuantityPriceMethodAndProducts)
{
    open();
    scan(QStringLiteral("6901001"));
    EXPECT_EQ(m_model->lines().value(0, QStringLiteral("SPBM")).toString(), QStringLiteral("P01"));
    EXPECT_EQ(line("DJ"), 10);
    scan(QStringLiteral("+3"));
    EXPECT_EQ(line("SL"), 3);
    EXPECT_EQ(line("JE"), 30);
    scan(QStringLiteral("12.5"));
    EXPECT_EQ(line("DJ"), 12.5);
    EXPECT_EQ(line("JE"), 37.5);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 37.5);

    // The code of a settlement method selects it, and the received box comes next.
    scan(kBank);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kBank);
    EXPECT_EQ(m_focus, members_counter::kFocusReceived);
    // Cleared so that the next check proves a fresh request: an empty box leads to the received
    // box again.
    m_focus.clear();
    m_model->enterBarcodeText(QString());
    EXPECT_EQ(m_focus, members_counter::kFocusReceived);

    // Without [POS] LJ the same product scanned again takes a line of its own.
    scan(QStringLiteral("P01"));
    EXPECT_EQ(m_model->lines().rowCount(), 2);
    EXPECT_EQ(m_model->currentLine(), 1);

    // A product out of stock is not found while negative stock is not allowed.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    // P03 exists with this barcode but has no stock. The notice comes and no blank or half-filled
    // line is left behind.
    scan(QStringLiteral("6901003"));
    EXPECT_EQ(m_model->lines().rowCount(), 2);
}

TEST_P(CounterSaleTest, ScanningAgainAddsToTheLineWithPosLjAndPricesNeedTheRight)
{
    setting("POS", "LJ", true);
    setting("POS", "BX", true);
    cashier(QString());
    open();
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("P02"));
    scan(QStringLiteral("P01"));
    ASSERT_EQ(m_model->lines().rowCount(), 2);
    EXPECT_EQ(line("SL", 0), 2);
    EXPECT_EQ(line("SL", 1), 1);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 120);

    // Without the right to change prices a decimal text is a product's code.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    scan(QStringLiteral("12.5"));
    EXPECT_EQ(line("DJ", 0), 10);
    // With [POS] BX an empty box goes to the salesperson, and a new sale has none.
    m_model->enterBarcodeText(QString());
    EXPECT_EQ(m_focus, members_counter::kFocusSalesperson);
    EXPECT_TRUE(m_model->masterText(QStringLiteral("JBRBM")).isEmpty());
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[营业员]呢！"));
    // Holding is refused before anything is saved, and the focus is put on the box that has to be
    // filled.
    EXPECT_FALSE(m_model->btGDClick());
    EXPECT_EQ(m_focus, members_counter::kFocusSalesperson);
}

// Follows one sale from the ordinary customer to the member. Changing the customer reprices the
// lines already entered, and lines scanned later take the member's terms directly.
TEST_P(CounterSaleTest, MemberPricesDiscountsAndPoints)
{
    // Prices go into the list price, so the discount gives the unit price.
    module().context().salesPriceColumn = QStringLiteral("YJ");
    // With one decimal the 7.2 points earned by P01 are kept as they are, so the total can show
    // both ways of earning points.
    module().context().pointsDecimals = 1;
    module().context().storeDiscount = 90;
    // The member's own discount of 95 is weaker than the store's 90. P01 therefore costs 8 x 0.9 =
    // 7.2, and P02 costs 80 x 0.9 = 72.
    db().exec(QStringLiteral("update BM_WLDW set SYJG='会员价',SYZK=95 where BM=:bm"), {{"bm", kMember}});
    db().exec(QStringLiteral("update BM_SP set JFGZ='2-5' where BM='P02'"));
    open();
    scan(QStringLiteral("P01"));
    // An ordinary customer: retail price, the store-wide discount, no points.
    EXPECT_EQ(line("ZK"), 90);
    EXPECT_EQ(line("DJ"), 9);
    // Null and not 0: a sale to an ordinary customer carries no points figure at all.
    EXPECT_TRUE(m_model->master().value(0, QStringLiteral("BCJF")).isNull());

    // The member's price column; the store-wide discount is below the member's and wins.
    m_model->PartnerStep(QStringLiteral("138000"), true);
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kMember);
    EXPECT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kCard) << "a member with card money pays by card";
    EXPECT_EQ(line("ZK"), 90);
    EXPECT_EQ(line("DJ"), 7.2);
    scan(QStringLiteral("P02"));
    scan(QStringLiteral("+3"));
    EXPECT_EQ(line("DJ", 1), 72);
    // 7.2 into the pool, 5 points per unit of P02.
    EXPECT_DOUBLE_EQ(m_model->masterNumber(QStringLiteral("BCJF")), 22.2);

    // A typed text that matches nobody leaves the sale without a customer.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的客户！"));
    // The earlier member is not kept when the search fails. The customer is emptied, and by the
    // rule in the next test a sale without one cannot be held.
    m_model->PartnerStep(QStringLiteral("nobody"), true);
    EXPECT_TRUE(m_model->masterText(QStringLiteral("DWBM")).isEmpty());
}

// Each refusal leaves the sale open, so the test mends one thing at a time on the same sale: first
// the customer, then the settlement method, until holding succeeds.
TEST_P(CounterSaleTest, CheckAndSaveRules)
{
    // Without this the sale would start with the walk-in customer and the first rule could not be
    // reached.
    module().context().defaultCustomer.clear();
    open();
    scan(QStringLiteral("P01"));
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写[客户]呢！"));
    EXPECT_FALSE(m_model->btGDClick());

    m_model->PartnerStep(kWalkIn, true);
    m_model->setSettlementMethod(kCard);
    prompter.expectMessage(kNotice, QStringLiteral("普通客户不能使用[储值卡]结算方式！"));
    EXPECT_FALSE(m_model->btGDClick());
    EXPECT_EQ(m_focus, QStringLiteral("JSFSBM"));

    m_model->setSettlementMethod(kCash);
    // Read before holding, since a successful btGDClick starts the next sale and currentNumber()
    // then gives the new number.
    const QString held = m_model->currentNumber();
    EXPECT_TRUE(m_model->btGDClick());
    EXPECT_NE(m_model->currentNumber(), held) << "the next sale starts";
    EXPECT_EQ(stored(held, "SH"), QStringLiteral("F"));
    // The summary is made from the product name on the sale's line.
    EXPECT_EQ(stored(held, "ZY"), QStringLiteral("前台销售[矿泉水]"));
    EXPECT_EQ(stored(held, "JQH"), module().context().computerName);
    // Dated by the server's clock to the second, due after the customer's credit days.
    EXPECT_EQ(foundation::toDateTime(db().scalar(QStringLiteral("select RQ from XSD_ZB where ID=:id"), {{"id", held}})),
              QDateTime(workingDate(), QTime(9, 30)));
}

// ------------------------------------------------------------------------------------------------
// Money and posting

TEST_P(CounterSaleTest, BankCardSaleBooksTheChangeOnTheCashLineAndPosts)
{
    open();
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+3"));
    scan(QStringLiteral("P02"));
    // The price applies to the line scanned last, P02. It lies below the cost of 60 on purpose, so
    // that the stored margin is negative.
    scan(QStringLiteral("56.5"));
    scan(kBank);
    ASSERT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 86.5);
    receive(QStringLiteral("100"));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZL")), 13.5);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("XJS")), 86.5);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("EJS")), 86.5);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("WJS")), 0);

    // Kept for the queries below, because a posted sale gives way to the next one in the model.
    const QString sale = m_model->currentNumber();
    // The display requests of scanning and receiving are dropped, so the last entry checked
    // further down can only come from posting.
    m_display.clear();
    ASSERT_TRUE(m_model->btLDClick());

    // Line 1 holds the card's amount, line 2 the change paid out in cash.
    foundation::DataSet js;
    js.open(db(), QStringLiteral("select XH,BM,LX,KMBM,JSJE from XSD_JS where ID=:id order by XH"), {{"id", sale}});
    ASSERT_EQ(js.rowCount(), 2);
    EXPECT_EQ(js.value(0, QStringLiteral("BM")).toString(), kBank);
    EXPECT_EQ(js.value(0, QStringLiteral("JSJE")).toDouble(), 100);
    EXPECT_EQ(js.value(1, QStringLiteral("XH")).toInt(), 2);
    EXPECT_EQ(js.value(1, QStringLiteral("BM")).toString(), kCash);
    EXPECT_EQ(js.value(1, QStringLiteral("KMBM")).toString(), QStringLiteral("1001"));
    // The change is a negative cash amount, so the two lines add up to what was due: 100 - 13.5 =
    // 86.5.
    EXPECT_EQ(js.value(1, QStringLiteral("JSJE")).toDouble(), -13.5);
    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("T"));
    EXPECT_EQ(stored(sale, "SHR"), module().context().operatorName);
    EXPECT_EQ(number(QStringLiteral("select ZL from XSD_ZB where ID=:id"), {{"id", sale}}), 13.5);
    // Read as text and converted, so a stored 0 and an empty text both count as nothing left to
    // pay.
    EXPECT_TRUE(text(QStringLiteral("select WJS from XSD_ZB where ID=:id"), {{"id", sale}}).toDouble() == 0);

    // Stock out at the moving average cost, the line cost and margin stored.
    EXPECT_EQ(stock("KCSL", "P01"), 17);
    // 3 pieces leave at the average cost of 6: 120 - 18 = 102. For P02 one piece leaves at 60: 300
    // - 60 = 240.
    EXPECT_EQ(stock("KCJE", "P01"), 102);
    EXPECT_EQ(stock("KCSL", "P02"), 4);
    EXPECT_EQ(stock("KCJE", "P02"), 240);
    EXPECT_EQ(number(QStringLiteral("select XSCB from XSD_MX where ID=:id and XH=2"), {{"id", sale}}), 60);
    // 56.5 - 60 = -3.5. The cost of the whole sale is 18 + 60 = 78.
    EXPECT_EQ(number(QStringLiteral("select XSML from XSD_MX where ID=:id and XH=2"), {{"id", sale}}), -3.5);
    EXPECT_EQ(number(QStringLiteral("select ZCB from XSD_ZB where ID=:id"), {{"id", sale}}), 78);
    EXPECT_EQ(partnerNumber("YINSYE", kWalkIn), 0) << "paid in full, nothing owed";

    // The previous-sale boxes, the display cleared and the next sale started.
    EXPECT_EQ(m_model->previousSale().due, 86.5);
    EXPECT_EQ(m_model->previousSale().received, 100);
    EXPECT_EQ(m_model->previousSale().change, 13.5);
    ASSERT_FALSE(m_display.empty());
    EXPECT_EQ(m_display.back().first, DisplayMode::Clear);
    EXPECT_NE(m_model->currentNumber(), sale);
    EXPECT_TRUE(m_model->isNew());
}

// The display shows the total while lines are entered, the received amount as it is typed, and the
// change once the box is left.
TEST_P(CounterSaleTest, DisplayFollowsTotalReceivedAndChange)
{
    open();
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+5"));
    EXPECT_EQ(m_display.back(), std::make_pair(DisplayMode::Total, 50.0));
    m_model->enterReceivedBox();
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("SK")), 50) << "an empty received box takes the due";
    // Each keystroke counts as an amount of its own: at 3 the open amount is 47, and at 30 it is
    // 20.
    m_model->receivedTyped(QStringLiteral("3"));
    EXPECT_EQ(m_display.back(), std::make_pair(DisplayMode::Received, 3.0));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("WJS")), 47);
    m_model->receivedTyped(QStringLiteral("30"));
    m_model->leaveReceivedBox(QStringLiteral("30"));
    // Received below the due: no change, sent as 0.
    EXPECT_EQ(m_display.back(), std::make_pair(DisplayMode::Change, 0.0));
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("WJS")), 20);
    // Either form is accepted, since both mean that no change is given.
    EXPECT_TRUE(m_model->master().value(0, QStringLiteral("ZL")).isNull() ||
                m_model->masterNumber(QStringLiteral("ZL")) == 0);
}

// A sale of 5 x 10 + 100 = 150 paid entirely from the card. Posting lowers the card balance and
// the prepaid balance from 200 to 50, raises spending to 150 and points to 1140, and regrades the
// member.
TEST_P(CounterSaleTest, StoredValueMemberSaleRegradesTheMemberAndSendsTheNotice)
{
    spendNotices();
    // The only card, in use and without a password, so neither the card dialog nor a password
    // prompt is scripted.
    card(QStringLiteral("8800001"), QStringLiteral("在用"));
    open();
    m_model->PartnerStep(kMember, false);
    ASSERT_EQ(m_model->masterText(QStringLiteral("JSFSBM")), kCard);
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+5"));
    scan(QStringLiteral("P02"));
    receive(QStringLiteral("150"));
    const QString sale = m_model->currentNumber();
    // Both the gateway's answer and the notice about it are prepared first, because sending
    // happens inside btLDClick.
    m_gateway.reply(QStringLiteral("1:成功"));
    prompter.expectMessage(kNotice, QStringLiteral("恭喜你第1次成功发送1条短信！"));
    ASSERT_TRUE(m_model->btLDClick());

    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("T"));
    EXPECT_EQ(partnerNumber("CARD_YE"), 50);
    EXPECT_EQ(partnerNumber("CARD_XF"), 150);
    EXPECT_EQ(partnerNumber("YUSYE"), 50);
    EXPECT_EQ(partnerNumber("LJXF"), 150);
    EXPECT_EQ(partnerNumber("LJJF"), 1140);
    EXPECT_EQ(text(QStringLiteral("select HYJB from BM_WLDW where BM=:bm"), {{"bm", kMember}}), QStringLiteral("02"));
    ASSERT_EQ(m_gateway.requests().size(), 1);
    EXPECT_EQ(FakeGateway::queryValue(m_gateway.requests()[0].target, "MOBILE"), QStringLiteral("13800000001"));
    EXPECT_TRUE(FakeGateway::queryValue(m_gateway.requests()[0].target, "CONTENT").contains(QStringLiteral("150.00")));
}

// 50 due against 40 on the card. The sale is saved first and then refused in posting, so a row
// with SH at F remains while stock, card and points are unchanged.
TEST_P(CounterSaleTest, ShortCardBalancePostsNothing)
{
    // The three balance columns are lowered together, so the member's figures still agree.
    db().exec(QStringLiteral("update BM_WLDW set YUSYE=40,CARD_YE=40,WLYE=-40 where BM=:bm"), {{"bm", kMember}});
    card(QStringLiteral("8800001"), QStringLiteral("在用"));
    open();
    m_model->PartnerStep(kMember, false);
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+5"));
    receive(QStringLiteral("50"));
    const QString sale = m_model->currentNumber();
    prompter.expectMessage(kNotice, kFailed + QStringLiteral("张小梅(20001)的卡中没有足够的金额支付！"));
    EXPECT_FALSE(m_model->btLDClick());
    EXPECT_EQ(m_model->currentNumber(), sale) << "the sale stays in the window";
    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("F"));
    EXPECT_EQ(stock("KCSL", "P01"), 20);
    EXPECT_EQ(partnerNumber("CARD_YE"), 40);
    EXPECT_EQ(partnerNumber("LJJF"), 990);
    EXPECT_TRUE(m_gateway.requests().isEmpty());
}

// 8 x 100 + 10 = 810 is paid in full, so only the stock can stop the sale: 8 of P02 are wanted and
// 5 are there. P01 is posted before P02 fails, which makes the rollback visible.
TEST_P(CounterSaleTest, PostingThatFailsOnTheFirstLineLeavesAHeldBill)
{
    open();
    scan(QStringLiteral("P02"));
    scan(QStringLiteral("+8"));
    scan(QStringLiteral("P01"));
    receive(QStringLiteral("810"));
    const QString sale = m_model->currentNumber();
    prompter.expectMessage(kNotice, kFailed + QStringLiteral("落单后，当前行商品的可用库存数量(5)将为负数！"));
    EXPECT_FALSE(m_model->btLDClick());
    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("F"));
    // Both lines are stored although posting failed: saving the sale is not undone along with the
    // posting.
    EXPECT_EQ(number(QStringLiteral("select count(*) from XSD_MX where ID=:id"), {{"id", sale}}), 2);
    EXPECT_EQ(stock("KCSL", "P01"), 20) << "the second line, walked first, is rolled back";
    EXPECT_EQ(stock("KCSL", "P02"), 5);
    EXPECT_EQ(partnerNumber("YINSYE", kWalkIn), 0);

    // Corrected, the same sale posts.
    m_model->setLineText(0, QStringLiteral("SL"), QStringLiteral("2"));
    // The due is now 2 x 100 + 10 = 210, so the amount received has to be entered again.
    receive(QStringLiteral("210"));
    ASSERT_TRUE(m_model->btLDClick());
    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("T"));
    EXPECT_EQ(stock("KCSL", "P02"), 3);
    EXPECT_EQ(stock("KCSL", "P01"), 19);
}

// Three runs over the same member, each with 100 due and 80 received, so 20 would stay owed.
TEST_P(CounterSaleTest, ArrearsNeedTheRightAndTheCashiersYes)
{
    struct Case
    {
        const char* name;
        QString rights;
        // Left empty where no question may come up; the case without the right is refused by a
        // message only.
        std::optional<Answer> answer;
        QString message;
        bool posted;
    };
    const Case cases[] = {
        {"without the right", QString(), std::nullopt, QStringLiteral("有欠款，不能销售！"), false},
        {"answered no", QStringLiteral("'POS_AllowArrears'"), Answer::No, QString(), false},
        {"answered yes", QStringLiteral("'POS_AllowArrears'"), Answer::Yes, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run starts from zero, or an earlier posting would add to the next result. Card
        // money is zero too: otherwise the sale would be switched to the stored value card and
        // refused for its balance, not for arrears.
        db().exec(QStringLiteral("update BM_WLDW set YINSYE=0,LJXF=0,YUSYE=0,CARD_YE=0,WLYE=0 where BM=:bm"),
                  {{"bm", kMember}});
        cashier(c.rights);
        open();
        m_model->PartnerStep(kMember, false);
        scan(QStringLiteral("P02"));
        receive(QStringLiteral("80"));
        if (c.answer)
            prompter.expectQuestion(QStringLiteral("提示"), QStringLiteral("有欠款，您确信要落单吗？"), *c.answer);
        if (!c.message.isEmpty())
            prompter.expectMessage(kNotice, c.message);
        EXPECT_EQ(m_model->btLDClick(), c.posted);
        EXPECT_EQ(partnerNumber("YINSYE"), c.posted ? 20 : 0);
        // Spending counts the whole 100, not only the 80 received.
        EXPECT_EQ(partnerNumber("LJXF"), c.posted ? 100 : 0);
        // Checked inside the loop, so that a question or message that failed to appear is reported
        // under the name of its own case.
        prompter.verifyAllUsed();
    }
}

// The checks are met one after another on a single sale: amount, card in use, choice of card,
// password. Each refusal leaves the sale in place, and the next attempt begins again from the
// first check.
TEST_P(CounterSaleTest, StoredValueChecksBeforePosting)
{
    // The card row stores the hash, while the prompts below are answered with plain text.
    const QString hashed = foundation::hashPassword(QStringLiteral("1234"));
    open();
    m_model->PartnerStep(kMember, false);
    scan(QStringLiteral("P02"));

    // More received than due on the card is refused before any card check.
    receive(QStringLiteral("120"));
    prompter.expectMessage(kNotice, QStringLiteral("使用[储值卡]结算方式时,[收款]金额不能大于[应收]金额！"));
    EXPECT_FALSE(m_model->btLDClick());

    // Cards, none in use.
    receive(QStringLiteral("100"));
    // The member has a card now, but its state is not in use, so it does not count.
    card(QStringLiteral("8800001"), QStringLiteral("挂失"));
    prompter.expectMessage(kNotice, QStringLiteral("该会员没有在用的会员卡！"));
    EXPECT_FALSE(m_model->btLDClick());

    // Two in use: the card dialog chooses, and the chosen card's password is asked.
    card(QStringLiteral("8800002"), QStringLiteral("在用"));
    card(QStringLiteral("8800003"), QStringLiteral("在用"), hashed);
    pickers.expectMemberCard(foundation::MemberCardChoice{kMember, QStringLiteral("8800003")});
    prompter.expectInput(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), QStringLiteral("9"));
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("密码错!"));
    EXPECT_FALSE(m_model->btLDClick());
    EXPECT_EQ(stock("KCSL", "P02"), 5);

    // The choice made in the refused attempt is not remembered: card and password are asked for
    // once more.
    pickers.expectMemberCard(foundation::MemberCardChoice{kMember, QStringLiteral("8800003")});
    prompter.expectInput(QStringLiteral("密码验证"), QStringLiteral("请输入会员卡密码："), QStringLiteral("1234"));
    EXPECT_TRUE(m_model->btLDClick());
    // Only the successful attempt is charged: 200 - 100 = 100.
    EXPECT_EQ(partnerNumber("CARD_YE"), 100);
}

// The printer port is replaced by an ordinary file, so the test can compare the exact bytes of the
// receipt. The second half opens the posted sale again and checks that the file is unchanged.
TEST_P(CounterSaleTest, ReceiptAfterEachSaleAndNoRepeatWithoutTheRight)
{
    const QString device =
        QDir(foundation::printFormatFolder(foundation::FormatKind::Document)).filePath(QStringLiteral("XSD_POS-port"));
    // The file is created empty beforehand, so the port's name leads to something that exists when
    // the receipt is written.
    QFile empty(device);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The format below prints to LPT1, and this entry points that name at the file.
    foundation::defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT1"), device);
    db().exec(QStringLiteral("update GG_PZ set FileName=:file,FileData=:data,AllCopies=1,AddDate=:added "
                             "where ShortName='XSD_POS'"),
              {{"file", QStringLiteral("XSD_POS.qtf")},
               {"data", QByteArray("[Public]\nXPPort=LPT1\n[Title]\nCount=1\nT0=[id]\n")},
               {"added", QDateTime::currentDateTime().addSecs(60)}});
    // Turns on the receipt after each sale, so btLDClick prints without btPrintClick being called.
    setting("POS", "DY", true);
    // The cashier prints with the account set's formats, in the counter's own store.
    insertRow(QStringLiteral("BM_YG"), {{"BM", module().context().operatorCode},
                                        {"MC", module().context().operatorName},
                                        {"PrintFormatDJ", QStringLiteral("2")},
                                        {"QY_FLAG", QStringLiteral("T")}});
    cashier(QStringLiteral("'POS_PrePrint'"));
    module().context().warehouseScope = QStringLiteral("'01'");
    open();
    scan(QStringLiteral("P01"));
    receive(QStringLiteral("10"));
    const QString sale = m_model->currentNumber();
    ASSERT_TRUE(m_model->btLDClick());
    // The sale number is the only variable part; the bytes around it come with every receipt in
    // this format.
    const QByteArray receipt = QByteArray("\x1C&\r\n") + sale.toLatin1() + QByteArray("\r\n\r\n\x1C.");
    QFile printed(device);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), receipt);
    printed.close();
    // Posting and printing leave separate marks. DY is the one that makes the later attempt a
    // repeat.
    EXPECT_EQ(stored(sale, "DY"), QStringLiteral("T"));
    EXPECT_EQ(stored(sale, "SH"), QStringLiteral("T"));

    // Printed once, the sale is not printed again by a cashier without the repeat right.
    m_model->retrieveHeldBill(sale);
    ASSERT_TRUE(m_model->isApproved());
    prompter.expectMessage(kNotice, QStringLiteral("该销售单已经打印过,您无权重复打印！"));
    m_model->btPrintClick();
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(printed.readAll(), receipt);
}

// ------------------------------------------------------------------------------------------------
// Held bills and the counter dialogs

TEST_P(CounterSaleTest, HeldBillIsTakenUpByAnotherCashier)
{
    open();
    scan(QStringLiteral("P01"));
    scan(QStringLiteral("+4"));
    const QString held = m_model->currentNumber();
    ASSERT_TRUE(m_model->btGDClick());
    ASSERT_NE(m_model->currentNumber(), held);
    // This unsaved line belongs to the next sale and gives way when the held bill is opened: the
    // count below is 1, and that line holds 4 pieces of P01.
    scan(QStringLiteral("P02"));

    module().context().operatorName = QStringLiteral("李明");
    m_model->retrieveHeldBill(held);
    ASSERT_EQ(m_model->currentNumber(), held);
    EXPECT_EQ(m_model->lines().rowCount(), 1);
    EXPECT_EQ(line("SL"), 4);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("ZHJ")), 40);
    EXPECT_EQ(m_model->masterText(QStringLiteral("ZDR")), QStringLiteral("李明"));
    receive(QStringLiteral("40"));
    ASSERT_TRUE(m_model->btLDClick());
    EXPECT_EQ(stored(held, "ZDR"), QStringLiteral("李明"));
    EXPECT_EQ(stored(held, "SH"), QStringLiteral("T"));
}

// The service stands in for the manager's dialog and changes the stored sale behind the model's
// back. The model has to read the sale again, or it would go on with the old price of 100.
TEST_P(CounterSaleTest, SignedDiscountIsReadBackWithTheSigner)
{
    open();
    scan(QStringLiteral("P02"));
    const QString sale = m_model->currentNumber();
    // The manager's dialog works on the saved sale and writes in its own transaction.
    foundation::windowRegistry().registerService(
        std::make_shared<purchasing_sales::SignedDiscountDialog>([&](const QString& id) {
            EXPECT_EQ(id, sale);
            EXPECT_EQ(stored(id, "SH"), QStringLiteral("F")) << "saved before the dialog";
            db().exec(QStringLiteral("update XSD_MX set ZK=80,DJ=80,JE=80,HJ=80 where ID=:id"), {{"id", id}});
            // VER is raised along with the signer, as a write from elsewhere. Posting succeeds
            // below, so the model must be working with the row as the dialog left it.
            db().exec(QStringLiteral("update XSD_ZB set QDR='店长',VER=coalesce(VER,0)+1 where ID=:id"), {{"id", id}});
            return true;
        }));
    EXPECT_TRUE(m_model->signDiscount());
    EXPECT_EQ(m_model->currentNumber(), sale);
    EXPECT_EQ(m_model->masterText(QStringLiteral("QDR")), QStringLiteral("店长"));
    EXPECT_EQ(line("DJ"), 80);
    EXPECT_EQ(m_model->masterNumber(QStringLiteral("YJS")), 80);
    // 80 is the signed price; receiving exactly that leaves neither change nor arrears.
    receive(QStringLiteral("80"));
    ASSERT_TRUE(m_model->btLDClick());
    EXPECT_EQ(stored(sale, "QDR"), QStringLiteral("店长"));
}

// The check answers whether to go on. A no keeps the customer the sale had, not an empty one, and
// the question is put again the next time the member is chosen.
TEST_P(CounterSaleTest, OverdueDocumentsStopAMemberUnlessTheCashierGoesOn)
{
    std::vector<QString> asked;
    bool goOn = false;
    // The callback holds references to `asked` and `goOn`, so it must not be called after this
    // test ends; TearDown removes it.
    foundation::windowRegistry().registerService(
        std::make_shared<purchasing_sales::OverdueCustomerCheck>([&](const QString& code, const QString& name) {
            asked.push_back(code + name);
            return goOn;
        }));
    open();
    EXPECT_TRUE(asked.empty()) << "ordinary customers are not examined";
    m_model->PartnerStep(kMember, false);
    EXPECT_EQ(asked, std::vector<QString>{kMember + QStringLiteral("张小梅")});
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kWalkIn);
    goOn = true;
    m_model->PartnerStep(kMember, false);
    EXPECT_EQ(m_model->masterText(QStringLiteral("DWBM")), kMember);
}

// Runs each test above on both engines and adds the engine's name to the test name, so a failure
// shows which one it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, CounterSaleTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
