// The price adjustment document on both engines, through its headless model: a new document's
// defaults, pickers and checks; the product look-up and line fill; the fetch by category; the bulk
// fill from the last purchase price; approval that only marks the document, and what the sales price
// look-up then offers; delete; and printing with the delivered format.

#include "foundation/print/print_formats.h"
#include "foundation/print/print_values.h"
#include "foundation/print/report_engine.h"
#include "foundation/session/operator_context.h"
#include "inventory/price_adjustment.h"
#include "purchasing_sales/sales_pricing.h"
#include "tests/purchasing_sales/document_fixture.h"
#include "tests/support/pdf_text.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <gtest/gtest.h>

using documents::LookUpMode;
using foundation::Answer;
using foundation::DbKind;
using inventory::PriceAdjustmentModel;
using testing_support::DocumentFixture;

namespace {

// Most prompts carry this caption with its full-width colon. The out-of-range message of the bulk
// fill has one without it and is written out there.
const QString kNotice = QStringLiteral("提示：");
const QString kWater = QStringLiteral("P01");
const QString kNoodles = QStringLiteral("P02");
const QString kBiscuits = QStringLiteral("P03");
const QString kPowder = QStringLiteral("P04");

QDate day(int year, int month, int d)
{
    return QDate(year, month, d);
}

// DocumentFixture is a plain helper base, not a test class, so its setup and teardown have to be
// called from SetUp and TearDown here. The parameter chooses the database engine, and each test
// runs once per engine.
class PriceAdjustmentTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // When the engine is not available the helper marks the test as skipped, but that alone
        // does not leave SetUp. Returning here keeps the inserts from running without an account
        // set.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        // Together with warehouse 01 and the row for all of them, this makes the three rows the
        // list test counts. It also serves as the other warehouse in the validity test.
        addWarehouse(QStringLiteral("02"), QStringLiteral("门店"));
        // Two levels are enough to test indentation and fetching with sub-categories. Category 03
        // is disabled and must not appear in the list.
        category("01", "食品", "*", 0, true);
        category("0101", "饮料", "01", 1, true);
        category("0102", "方便食品", "01", 1, true);
        category("02", "日用品", "*", 0, true);
        category("0201", "洗护用品", "02", 1, true);
        category("03", "停用类别", "*", 0, false);
        // The prices stand in the order PFJ, LSJ, HYJ, P1 to P5, so the water has a retail price
        // of 8 and a member price of 7. Many expected values below come from this row.
        product(kWater, "矿泉水", "0101", 4, {6, 8, 7, 7.5, 7.6, 0, 0, 0});
        product(kNoodles, "方便面", "0102", 2.5, {3, 4, 3.8, 0, 0, 0, 0, 0});
        product(kBiscuits, "饼干", "01", 3, {4.5, 6, 5.5, 0, 0, 0, 0, 0});
        product(kPowder, "洗衣粉", "02", 8, {10, 12, 11, 0, 0, 0, 0, 0});
        // The last two products are the exceptions. P05 may not be discounted, so the fetch by
        // category leaves it out while the look-ups still find it; P06 is disabled and is not
        // offered by either.
        product(QStringLiteral("P05"), "香皂", "0201", 2, {2.5, 3, 2.8, 0, 0, 0, 0, 0}, false);
        product(QStringLiteral("P06"), "旧款饼干", "01", 1, {1, 2, 2, 0, 0, 0, 0, 0}, true, false);
        // Comes last, when the warehouses, categories and products the model works with are
        // stored.
        m_model.FormCreate();
    }
    // An expected prompt or picker that never came up fails the test here, which is how a missing
    // message is noticed. Tests therefore need not check each prompt after the call.
    void TearDown() override
    {
        prompter.verifyAllUsed();
        pickers.verifyAllUsed();
        tearDownAccountSet();
    }

    // A reference to the context the model works with: changing the rights or the operator's name
    // through it takes effect on the model's next call.
    foundation::OperatorContext& context() { return module().context(); }

    // A parent of * marks a top category, and level counts from 0. The level is given separately
    // from the parent, so the two must agree for the indentation to be right.
    void category(const char* code, const char* name, const char* parent, int level, bool enabled)
    {
        // Names are converted from UTF-8 because they are Chinese; fromLatin1 would break them
        // into single bytes. Codes are plain ASCII, so either conversion would do for them.
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,CC,QY_FLAG) values (:bm,:mc,:fl,:cc,:qy)"),
                  {{"bm", QString::fromLatin1(code)},
                   {"mc", QString::fromUtf8(name)},
                   {"fl", QString::fromLatin1(parent)},
                   {"cc", level},
                   {"qy", QString::fromLatin1(enabled ? "T" : "F")}});
    }

    /// A product with its last purchase price and its eight sale prices in the order of the columns.
    void product(const QString& code, const char* name, const char* category, double purchase,
                 const std::array<double, 8>& prices, bool discountable = true, bool enabled = true)
    {
        // The placeholders count the array and not the columns: :p0 goes to PFJ, :p1 to LSJ, :p2
        // to HYJ, and column P1 takes :p3. The barcode is 69 plus the code and JP is J plus the
        // code, so P01 can also be found as 69P01 or JP01.
        db().exec(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,SX01,JLDW,JJ,PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,DZ_FLAG,LB,"
                                 "QY_FLAG) values (:bm,:tm,:mc,:jp,'500g','个',:jj,:p0,:p1,:p2,:p3,:p4,:p5,:p6,:p7,"
                                 ":dz,:lb,:qy)"),
                  {{"bm", code},
                   {"tm", QStringLiteral("69") + code},
                   {"mc", QString::fromUtf8(name)},
                   {"jp", QStringLiteral("J") + code},
                   {"jj", purchase},
                   {"p0", prices[0]},
                   {"p1", prices[1]},
                   {"p2", prices[2]},
                   {"p3", prices[3]},
                   {"p4", prices[4]},
                   {"p5", prices[5]},
                   {"p6", prices[6]},
                   {"p7", prices[7]},
                   {"dz", QString::fromLatin1(discountable ? "T" : "F")},
                   {"lb", QString::fromLatin1(category)},
                   {"qy", QString::fromLatin1(enabled ? "T" : "F")}});
    }

    QString lineText(int row, const char* field)
    {
        return m_model.lines().value(row, QString::fromLatin1(field)).toString();
    }
    double line(int row, const char* field) const { return m_model.lineNumber(row, QString::fromLatin1(field)); }
    // Lines without a product are kept as empty strings, so a comparison also shows an empty line
    // that was left over.
    QStringList lineProducts()
    {
        QStringList codes;
        for (int row = 0; row < m_model.lines().rowCount(); ++row)
            codes << lineText(row, "SPBM");
        return codes;
    }

    /// Types a product code into the current line, or into a new one when it holds a product.
    int addLine(const QString& code)
    {
        // A new document starts with one empty line, which is filled first; a second call finds a
        // product there and appends. The row count is tested first because without lines there is
        // no current line to read.
        int row = m_model.currentLine();
        if (m_model.lines().rowCount() == 0 || !lineText(row, "SPBM").isEmpty())
            row = m_model.appendLine();
        m_model.setLineText(row, QStringLiteral("SPBM"), code);
        return row;
    }

    /// A new document for a warehouse, dated and valid as given, with new retail prices typed for
    /// products; saved. Its number.
    QString enter(const QString& warehouse, const QDate& date, const QDate& from, const QDate& to,
                  const QList<std::pair<QString, const char*>>& retailPrices)
    {
        // The header is set before the lines are typed. Each product is looked up first, which
        // fills all its prices, and only then is the retail price replaced, so the other columns
        // keep the product's own values.
        m_model.newDocument();
        m_model.setAdjustmentWarehouse(warehouse);
        m_model.setDate(date);
        m_model.setValidFrom(from);
        m_model.setValidTo(to);
        for (const auto& [code, price] : retailPrices)
            m_model.setLineText(addLine(code), QStringLiteral("LSJ"), QString::fromLatin1(price));
        prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns the number.
        EXPECT_TRUE(m_model.Save(false));
        return m_model.currentNumber();
    }

    // Types the number and leaves the box, the two steps by which the window loads a stored
    // document. It also serves to throw away what the model holds and read the stored state again.
    void open(const QString& id)
    {
        m_model.numberTextChanged(id);
        m_model.leaveNumberBox();
        ASSERT_TRUE(m_model.isOpen());
    }

    // Reads the table and not the model, so a check shows what was really written.
    QString stored(const char* column, const QString& id)
    {
        return text(QStringLiteral("select %1 from TJD_ZB where ID=:id").arg(QLatin1String(column)), {{"id", id}});
    }

    // Asks the look-up that sales documents use, which connects this document with its effect. 0
    // means that no adjustment applies.
    double offered(const QString& warehouse, const QString& code, const QDate& date, const char* column)
    {
        return purchasing_sales::PriceAdjustmentPrice(db(), warehouse, code, date, QString::fromLatin1(column));
    }

    // A member is constructed before SetUp runs, when no account set is open yet; that is why the
    // model is started by FormCreate there.
    PriceAdjustmentModel m_model;
};

// Checks what the model offers before any document exists: its dates, and the two lists with the
// row that stands for all.
TEST_P(PriceAdjustmentTest, ListsAndPickersAtCreation)
{
    EXPECT_EQ(m_model.date(), DocumentFixture::workingDate());
    EXPECT_EQ(m_model.validFrom(), DocumentFixture::workingDate());
    EXPECT_EQ(m_model.validTo(), DocumentFixture::workingDate().addDays(30));

    foundation::DataSet& warehouses = m_model.warehouses();
    // The row for all warehouses has the code %. It must be found before its name is read, so a
    // miss ends the test here.
    const int all = warehouses.locate(QStringLiteral("BM"), QStringLiteral("%"));
    ASSERT_GE(all, 0);
    EXPECT_EQ(warehouses.value(all, QStringLiteral("MC")).toString(), QStringLiteral("全部"));
    EXPECT_EQ(warehouses.rowCount(), 3);

    // The enabled categories only, indented by level, with the row for all of them.
    foundation::DataSet& categories = m_model.categories();
    QStringList listed;
    for (int row = 0; row < categories.rowCount(); ++row)
        listed << categories.value(row, QStringLiteral("BM")).toString() + QLatin1Char('=') +
                      categories.value(row, QStringLiteral("MC")).toString();
    // A category of level 1 is indented by four spaces and a top one not at all. 03 is missing
    // because it is disabled, and each sub-category follows its parent.
    EXPECT_EQ(listed, QStringList({QStringLiteral("%=全部"), QStringLiteral("01=食品"), QStringLiteral("0101=    饮料"),
                                   QStringLiteral("0102=    方便食品"), QStringLiteral("02=日用品"),
                                   QStringLiteral("0201=    洗护用品")}));
}

// Follows one document from its defaults through the refused saves to the stored rows, and then
// checks which values carry over to the next document.
TEST_P(PriceAdjustmentTest, NewDocumentIsCheckedAndSavedWithItsValidity)
{
    m_model.newDocument();
    const QString id = m_model.currentNumber();
    EXPECT_TRUE(m_model.isNew());
    // The defaults come from the operator: warehouse 01, the operator as handler and maker, and
    // not approved. One empty line is ready for typing.
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKBM")), QStringLiteral("01"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKMC")), QStringLiteral("总仓"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("JBRBM")), QStringLiteral("0000"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("ZDR")), QStringLiteral("系统管理员"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("SH")), QStringLiteral("F"));
    ASSERT_EQ(m_model.lines().rowCount(), 1);

    // Every warehouse: the name of the list's row, and the operator's default warehouse stays.
    m_model.setAdjustmentWarehouse(QStringLiteral("%"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKBM")), QStringLiteral("%"));
    EXPECT_EQ(m_model.masterText(QStringLiteral("CKMC")), QStringLiteral("全部"));
    EXPECT_EQ(context().defaultWarehouse, QStringLiteral("01"));

    // Only an empty line: nothing to save.
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写商品明细呢！"));
    EXPECT_FALSE(m_model.Save(false));
    // The refused save has already removed the empty line, so the next product needs a line of its
    // own; addLine appends one.
    EXPECT_EQ(m_model.lines().rowCount(), 0);

    addLine(kWater);
    // This line stays empty on purpose between two filled ones. Of the three lines the save keeps
    // two, and the noodles move up to XH 2.
    m_model.appendLine();
    const int last = m_model.appendLine();
    m_model.setLineText(last, QStringLiteral("SPBM"), kNoodles);
    // Only the new price is typed over: HYJ becomes 3.5 while HYJ_OLD keeps the 3.8 copied from
    // the product.
    m_model.setLineText(last, QStringLiteral("HYJ"), QStringLiteral("3.5"));
    ASSERT_EQ(m_model.lines().rowCount(), 3);

    // The master's checks, in their order, each with the field emptied.
    const struct
    {
        const char* field;
        const char* message;
    } checks[] = {{"CKBM", "还没有填写[仓库]呢！"}, {"JBRBM", "还没有填写[经办人]呢！"}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        // The value is put back after each refusal, so just one field is empty at a time and the
        // message can be tied to it. The field is emptied in the data set directly, past the
        // setters that would fill in a name.
        const QVariant kept = m_model.master().value(0, field);
        m_model.master().setValue(0, field, QString());
        prompter.expectMessage(kNotice, QString::fromUtf8(c.message));
        EXPECT_FALSE(m_model.Save(false));
        m_model.master().setValue(0, field, kept);
    }

    // Both dates differ from the defaults of a new document, so the stored values must come from
    // here.
    m_model.setValidFrom(day(2026, 12, 20));
    m_model.setValidTo(day(2027, 1, 10));
    prompter.expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(m_model.Save(false));
    EXPECT_FALSE(m_model.isNew());
    EXPECT_EQ(stored("CKBM", id), QStringLiteral("%"));
    EXPECT_EQ(stored("CKMC", id), QStringLiteral("全部"));
    // Named after the first product only, though the document has two.
    EXPECT_EQ(stored("ZY", id), QStringLiteral("调价(促销)[矿泉水]"));
    // Goes through toDateTime because the engines need not return a date in the same type: SQLite
    // has no date type of its own.
    EXPECT_EQ(foundation::toDateTime(db().scalar(QStringLiteral("select RQ from TJD_ZB where ID=:id"), {{"id", id}})),
              QDateTime(DocumentFixture::workingDate(), QTime(0, 0)));
    EXPECT_EQ(
        foundation::toDateTime(db().scalar(QStringLiteral("select SSSJ1 from TJD_ZB where ID=:id"), {{"id", id}})),
        QDateTime(day(2026, 12, 20), QTime(0, 0)));
    // The end is stored as midnight at the start of the last day. The look-up must still count
    // that whole day, which the validity test checks on the 20th and the 31st.
    EXPECT_EQ(
        foundation::toDateTime(db().scalar(QStringLiteral("select SSSJ2 from TJD_ZB where ID=:id"), {{"id", id}})),
        QDateTime(day(2027, 1, 10), QTime(0, 0)));
    // The empty line vanished and the rest are numbered.
    EXPECT_EQ(number(QStringLiteral("select count(*) from TJD_MX where ID=:id"), {{"id", id}}), 2);
    EXPECT_EQ(text(QStringLiteral("select SPBM from TJD_MX where ID=:id and XH=2"), {{"id", id}}), kNoodles);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select HYJ from TJD_MX where ID=:id and XH=2"), {{"id", id}}), 3.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select HYJ_OLD from TJD_MX where ID=:id and XH=2"), {{"id", id}}), 3.8);

    // The next new document keeps the validity shown; opening a stored one shows its own.
    m_model.newDocument();
    // The new document has its own number but takes over the validity on the screen, which spares
    // typing when several documents cover the same period.
    EXPECT_NE(m_model.currentNumber(), id);
    EXPECT_EQ(m_model.validFrom(), day(2026, 12, 20));
    EXPECT_EQ(m_model.validTo(), day(2027, 1, 10));
    // All three dates are changed to values the stored document does not have, so the checks after
    // opening cannot pass on what was left on the screen.
    m_model.setValidFrom(day(2026, 12, 1));
    m_model.setValidTo(day(2026, 12, 2));
    m_model.setDate(day(2026, 12, 1));
    open(id);
    EXPECT_EQ(m_model.date(), DocumentFixture::workingDate());
    EXPECT_EQ(m_model.validFrom(), day(2026, 12, 20));
    EXPECT_EQ(m_model.validTo(), day(2027, 1, 10));
}

// A line holds each price twice: the column to be changed and its _OLD twin with the price before.
// The test also goes through the ways a product can get into a line.
TEST_P(PriceAdjustmentTest, LineFillCopiesEveryPriceTwice)
{
    m_model.newDocument();
    // The text typed is the short code, and the look-up replaces it with the product's own code.
    const int row = addLine(QStringLiteral("JP01"));
    EXPECT_EQ(lineText(row, "SPBM"), kWater);
    EXPECT_EQ(lineText(row, "SPMC"), QStringLiteral("矿泉水"));
    EXPECT_EQ(lineText(row, "SX01"), QStringLiteral("500g"));
    EXPECT_EQ(lineText(row, "JLDW"), QStringLiteral("个"));
    EXPECT_EQ(line(row, "JJ"), 4);
    // The order must match priceColumns(), since both are read with the same index.
    const double prices[] = {6, 8, 7, 7.5, 7.6, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const QString column = PriceAdjustmentModel::priceColumns().at(i);
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(m_model.lineNumber(row, column), prices[i]);
        EXPECT_EQ(m_model.lineNumber(row, column + QStringLiteral("_OLD")), prices[i]);
    }

    // Typed into the product cell, a code not found leaves the line and sends the focus back.
    int backToCell = 0;
    // Counts the signal so that later steps can show that they do not send it again.
    QObject::connect(&m_model, &PriceAdjustmentModel::backToProductCell, [&backToCell] { ++backToCell; });
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    m_model.setLineText(row, QStringLiteral("SPBM"), QStringLiteral("NOPE"));
    EXPECT_EQ(backToCell, 1);
    EXPECT_EQ(lineText(row, "SPBM"), kWater);

    // The barcode box adds a line for a barcode, and a product that may not be discounted too.
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("69P05")));
    // The fill is the same as for a typed code: LSJ_OLD gets the retail price 3 of P05.
    ASSERT_EQ(m_model.lines().rowCount(), 2);
    EXPECT_EQ(lineText(1, "SPBM"), QStringLiteral("P05"));
    EXPECT_EQ(line(1, "LSJ_OLD"), 3);
    // An empty box offers every enabled product in the list; cancelling it adds nothing.
    pickers.expectProductFromList({kBiscuits, kWater, kNoodles, kPowder, QStringLiteral("P05")}, QString(),
                                  std::nullopt);
    EXPECT_TRUE(m_model.enterBarcodeText(QString()));
    // A number is a product code here: the lines have no quantity or unit price to take it.
    prompter.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    EXPECT_TRUE(m_model.enterBarcodeText(QStringLiteral("+3")));
    // Still 1: a miss in the barcode box must not move the focus to the product cell, as a miss
    // typed into the grid does.
    EXPECT_EQ(backToCell, 1);
    EXPECT_EQ(m_model.lines().rowCount(), 2);

    // The picker fills the current line, then one more line per product.
    m_model.setCurrentLine(m_model.appendLine());
    pickers.expectProducts(foundation::ProductPickerOptions(), QStringList({kNoodles, kPowder}));
    m_model.chooseProducts();
    EXPECT_EQ(lineProducts(), QStringList({kWater, QStringLiteral("P05"), kNoodles, kPowder}));
    EXPECT_EQ(line(3, "PFJ_OLD"), 10);
}

// Checks which products a category brings in, in what order, and where they go; then what happens
// on a repeated fetch, on No and without a warehouse.
TEST_P(PriceAdjustmentTest, FetchByCategoryTakesDiscountableProducts)
{
    // Products come by category and then code. 01 takes in 0101 and 0102 as well, but not P06,
    // which is disabled.
    const struct
    {
        const char* name;
        const char* category;
        QStringList products;
    } cases[] = {
        {"all categories, by category and code", "%", {kBiscuits, kWater, kNoodles, kPowder}},
        {"a category with its sub-categories", "01", {kBiscuits, kWater, kNoodles}},
        {"a sub-category", "0101", {kWater}},
        {"only products that may not be discounted", "0201", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh document, so the lines of the case before cannot count
        // towards it.
        m_model.newDocument();
        prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), Answer::Yes);
        m_model.addCategoryProducts(QString::fromLatin1(c.category));
        // The empty line of the new document takes the first product.
        EXPECT_EQ(lineProducts(), c.products.isEmpty() ? QStringList({QString()}) : c.products);
        // However many lines were added, the user is taken back to the first.
        EXPECT_EQ(m_model.currentLine(), 0);
    }

    // Fetched twice, every product twice, each line filled as by the look-up.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), Answer::Yes);
    // The document is the one from the last case, still with its empty line. The first fetch fills
    // that line with P04 and the second appends another, because products already listed are not
    // skipped.
    m_model.addCategoryProducts(QStringLiteral("02"));
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), Answer::Yes);
    m_model.addCategoryProducts(QStringLiteral("02"));
    EXPECT_EQ(lineProducts(), QStringList({kPowder, kPowder}));
    EXPECT_EQ(line(1, "JJ"), 8);
    EXPECT_EQ(line(1, "HYJ_OLD"), 11);
    EXPECT_EQ(line(1, "HYJ"), 11);

    // No: nothing fetched. Without a warehouse no question.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要提取选中类别中的全部商品吗?"), Answer::No);
    m_model.addCategoryProducts(QStringLiteral("%"));
    // The warehouse is emptied in the data set directly. The fetch then stops before its question,
    // so only the message is expected, and the focus is sent to the warehouse field.
    m_model.master().setValue(0, QStringLiteral("CKBM"), QString());
    QString focused;
    QObject::connect(&m_model, &PriceAdjustmentModel::focusRequested, [&focused](const QString& f) { focused = f; });
    prompter.expectMessage(kNotice, QStringLiteral("请先填写[仓库]！"));
    m_model.addCategoryProducts(QStringLiteral("%"));
    EXPECT_EQ(focused, QStringLiteral("CKBM"));
    EXPECT_EQ(m_model.lines().rowCount(), 2);
}

// The bulk fill writes one price column on every line, worked out from the purchase price and a
// percentage. The cases run on the same lines, so each leaves its column changed for the checks
// after them.
TEST_P(PriceAdjustmentTest, BulkFillFromTheLastPurchasePrice)
{
    // The noodles get no purchase price, to show that they end up with 0 and not with their old
    // price. The water gets 8, which gives round results.
    db().exec(QStringLiteral("update BM_SP set JJ=0 where BM=:bm"), {{"bm", kNoodles}});
    db().exec(QStringLiteral("update BM_SP set JJ=:jj where BM=:bm"), {{"jj", 8}, {"bm", kWater}});
    m_model.newDocument();
    addLine(kWater);
    addLine(kNoodles);
    const QString retail = PriceAdjustmentModel::defaultBulkFillItem();
    EXPECT_EQ(retail, QStringLiteral("零售价生成幅度"));

    // The price is the purchase price times 1 plus the percentage, to two decimals: 8 with 10
    // gives 8.8, with -25 it gives 6, and with 33.333 it gives 10.66664, so 10.67. Spaces around
    // the number are ignored. The item's label decides which column is written.
    const struct
    {
        const char* percent;
        const char* item;
        const char* column;
        double water;
    } cases[] = {
        {"10", "零售价生成幅度", "LSJ", 8.8},      {"-25", "零售价生成幅度", "LSJ", 6},
        {"0", "会员价生成幅度", "HYJ", 8},         {" 12.5 ", "批发价生成幅度", "PFJ", 9},
        {"33.333", "售价五生成幅度", "P5", 10.67},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.percent);
        m_model.bulkFill(QString::fromLatin1(c.percent), QString::fromUtf8(c.item));
        EXPECT_EQ(line(0, c.column), c.water);
        // No purchase price: 0.
        EXPECT_EQ(line(1, c.column), 0);
    }
    // The other columns keep what they had.
    EXPECT_EQ(line(0, "P1"), 7.5);
    EXPECT_EQ(line(0, "LSJ_OLD"), 8);
    EXPECT_EQ(line(1, "P1"), 0);
    EXPECT_EQ(line(1, "LSJ_OLD"), 4);

    // A percentage that is no number changes nothing.
    for (const char* typed : {"", "abc"}) {
        SCOPED_TRACE(typed);
        prompter.expectMessage(kNotice, QStringLiteral("执行失败！原因：[折扣]在转换成数值时出错。"));
        m_model.bulkFill(QString::fromLatin1(typed), retail);
        // 6 is what the -25 case left in the column. A failed conversion must not be taken as 0
        // percent, which would have made it 8.
        EXPECT_EQ(line(0, "LSJ"), 6);
    }

    // A result too long for the column becomes 0, with the column's label.
    db().exec(QStringLiteral("update BM_SP set JJ=:jj where BM=:bm"), {{"jj", 6000000000.0}, {"bm", kPowder}});
    addLine(kPowder);
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[参考售价一]的值[12000000000]超出允许范围！"));
    m_model.bulkFill(QStringLiteral("100"), QStringLiteral("售价一生成幅度"));
    EXPECT_EQ(line(2, "P1"), 0);
    // One line out of range does not stop the others: the water still gets 8 doubled, 16.
    EXPECT_EQ(line(0, "P1"), 16);
    // Nothing was saved.
    EXPECT_EQ(number(QStringLiteral("select count(*) from TJD_MX")), 0);
}

// Two overlapping documents are set up, one for warehouse 01 and one for all, and the sales
// look-up is asked on the days around their limits.
TEST_P(PriceAdjustmentTest, ApprovedAdjustmentsAreOfferedWhileValidAndTheLaterOneWins)
{
    // Entered first but dated later: the document date decides, not the order of entry.
    const QString store =
        enter(QStringLiteral("01"), day(2026, 12, 10), day(2026, 12, 5), day(2026, 12, 20), {{kWater, "6"}});
    const QString all = enter(QStringLiteral("%"), day(2026, 12, 1), day(2026, 12, 1), day(2026, 12, 31),
                              {{kWater, "6.5"}, {kNoodles, "3.5"}});
    // Saved is not approved.
    EXPECT_DOUBLE_EQ(offered(QStringLiteral("01"), kWater, day(2026, 12, 15), "LSJ"), 0);

    for (const QString& id : {store, all}) {
        // Entering the second document replaced the first in the model, so each has to be opened
        // again before it is approved.
        open(id);
        prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
        m_model.approve();
        EXPECT_TRUE(m_model.isApproved());
        EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
        EXPECT_EQ(stored("SHR", id), QStringLiteral("系统管理员"));
    }
    // Nothing moves but the flag.
    EXPECT_EQ(number(QStringLiteral("select count(*) from KC_KCDTB")), 0);
    // The product's price changed later: a column left as it was offers the price it was filled with.
    db().exec(QStringLiteral("update BM_SP set HYJ=9 where BM=:bm"), {{"bm", kWater}});

    // On the 15th both documents apply in warehouse 01, and the one dated the 10th wins over the
    // one dated the 1st, so 6. From the 21st only the document for all is left, so 6.5. The
    // noodles are not in the later document, and the look-up goes on to the earlier one, 3.5.
    // First and last days both count.
    const struct
    {
        const char* name;
        const char* warehouse;
        QString product;
        QDate date;
        const char* column;
        double price;
    } cases[] = {
        {"the day before", "01", kWater, day(2026, 11, 30), "LSJ", 0},
        {"the first day", "01", kWater, day(2026, 12, 1), "LSJ", 6.5},
        {"a column left as it was", "01", kWater, day(2026, 12, 1), "HYJ", 7},
        {"the later document for its warehouse", "01", kWater, day(2026, 12, 15), "LSJ", 6},
        {"its last day", "01", kWater, day(2026, 12, 20), "LSJ", 6},
        {"the day after it", "01", kWater, day(2026, 12, 21), "LSJ", 6.5},
        {"another warehouse", "02", kWater, day(2026, 12, 15), "LSJ", 6.5},
        {"a product only the earlier one lists", "01", kNoodles, day(2026, 12, 15), "LSJ", 3.5},
        {"dated through the 31st, on the 31st", "01", kWater, day(2026, 12, 31), "LSJ", 6.5},
        {"not on the 1st of the next month", "01", kWater, day(2027, 1, 1), "LSJ", 0},
        {"a product on neither", "01", kPowder, day(2026, 12, 15), "LSJ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(offered(QString::fromLatin1(c.warehouse), c.product, c.date, c.column), c.price);
    }

    // Un-approved, the later one offers nothing and the earlier one is taken again.
    open(store);
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    EXPECT_FALSE(m_model.isApproved());
    EXPECT_EQ(stored("SH", store), QStringLiteral("F"));
    EXPECT_DOUBLE_EQ(offered(QStringLiteral("01"), kWater, day(2026, 12, 15), "LSJ"), 6.5);
}

// Walks through the rights in steps, each time with a list that lacks the one being tested. Saving
// comes before the approval right, and the delete right before the state of the document.
TEST_P(PriceAdjustmentTest, ApprovalSavesFirstAndChecksTheRightsAfterwards)
{
    const QString id =
        enter(QStringLiteral("01"), day(2026, 12, 1), day(2026, 12, 1), day(2026, 12, 31), {{kWater, "6"}});
    // Held by reference, so each new list of rights below applies to the very next call.
    foundation::OperatorContext& c = context();
    c.loginName = QStringLiteral("liming");
    c.documentRights = QStringLiteral("'TJD1','TJD2','TJD3'");

    // Without the approval right the edit is saved all the same.
    m_model.setLineText(0, QStringLiteral("LSJ"), QStringLiteral("5.5"));
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[审核权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.approve();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select LSJ from TJD_MX where ID=:id"), {{"id", id}}), 5.5);
    EXPECT_EQ(stored("SH", id), QStringLiteral("F"));

    // A failed save stops before the right is asked.
    m_model.lines().setValue(0, QStringLiteral("SPBM"), QString());
    prompter.expectMessage(kNotice, QStringLiteral("还没有填写商品明细呢！"));
    m_model.approve();
    // The failed save changed the lines in the model but not the stored ones, so the document is
    // read again before going on.
    open(id);

    // TJD6 is the entry that lets the approval through; the list before had no such entry and was
    // refused.
    c.documentRights = QStringLiteral("'TJD1','TJD6'");
    prompter.expectMessage(kNotice, QStringLiteral("审核通过成功！"));
    m_model.approve();
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));
    // The name comes from operatorName, which is still the administrator's; the changed login name
    // is not what is written.
    EXPECT_EQ(stored("SHR", id), QStringLiteral("系统管理员"));

    // Approved: no fetch, no bulk fill, no delete; without its right no un-approval.
    m_model.addCategoryProducts(QStringLiteral("%"));
    m_model.bulkFill(QStringLiteral("50"), PriceAdjustmentModel::defaultBulkFillItem());
    EXPECT_EQ(m_model.lines().rowCount(), 1);
    EXPECT_EQ(line(0, "LSJ"), 5.5);
    // -1 tells the caller that no line was added, so the result must be checked before it is used
    // as a row.
    EXPECT_EQ(m_model.appendLine(), -1);
    // The document is approved as well, but the missing right is reported first. With TJD3 in the
    // next list, the same call gets as far as the approved state and is refused for that.
    prompter.expectMessage(
        kNotice, QStringLiteral("对不起，您没有该单据的[删除权]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.deleteDocument();
    c.documentRights = QStringLiteral("'TJD1','TJD3'");
    prompter.expectMessage(kNotice, QStringLiteral("该单已审核通过，不能删除！"));
    m_model.deleteDocument();
    prompter.expectMessage(
        kNotice,
        QStringLiteral("对不起，您没有该单据的[反审权(取消审核权)]！\n\n请在[系统维护->权限设置->单据]中设置！"));
    m_model.unapprove();
    EXPECT_EQ(stored("SH", id), QStringLiteral("T"));

    // Un-approved, it is deleted with its lines.
    c.documentRights = QStringLiteral("'TJD1','TJD3','TJD7'");
    c.operatorName = QStringLiteral("李明");
    prompter.expectMessage(kNotice, QStringLiteral("取消审核成功！"));
    m_model.unapprove();
    // Un-approving does not clear the name: SHR now holds the operator who took the approval back.
    EXPECT_EQ(stored("SHR", id), QStringLiteral("李明"));
    // The question is answered before the success message appears, and the expectations are given
    // in that order.
    prompter.expectQuestion(kNotice, QStringLiteral("您确信要删除该单吗?"), Answer::Yes);
    prompter.expectMessage(kNotice, QStringLiteral("删除成功！"));
    m_model.deleteDocument();
    EXPECT_EQ(number(QStringLiteral("select count(*) from TJD_ZB where ID=:id"), {{"id", id}}), 0);
    // The lines are checked separately, because rows left in TJD_MX would not show in a count of
    // the master table.
    EXPECT_EQ(number(QStringLiteral("select count(*) from TJD_MX where ID=:id"), {{"id", id}}), 0);
}

// Renders the delivered format to a PDF and looks for values in its text. The callbacks given to
// the print job stand between the format's variables and the model.
TEST_P(PriceAdjustmentTest, PrintsWithTheDeliveredFormat)
{
    // The title is made of this name and the document's own, so it is set before the model is
    // asked.
    context().companyShortName = QStringLiteral("示例商贸");
    const QString id = enter(QStringLiteral("%"), day(2026, 12, 1), day(2026, 12, 1), day(2026, 12, 31),
                             {{kWater, "6.5"}, {kNoodles, "3.5"}});
    EXPECT_EQ(m_model.frReport1GetValue(QStringLiteral("TITLE"), 0), QStringLiteral("示例商贸调价单"));
    // The lines carry prices but no amounts, so the total in words is that of zero.
    EXPECT_EQ(m_model.frReport1GetValue(QStringLiteral("DX"), 0), QStringLiteral("零元整"));

    const foundation::ResolvedFormat format = foundation::LoadDocumentFormat(QStringLiteral("TJD"));
    ASSERT_TRUE(QFileInfo(format.path).isFile()) << format.path.toStdString();
    foundation::PrintJob job;
    job.formatPath = format.path;
    // The job gets pointers to the model's own data sets and no copies, so the model must keep the
    // document open until the report is written.
    job.sources = {{QStringLiteral("SQL_ZB"), &m_model.master()}, {QStringLiteral("SQL_MX"), &m_model.lines()}};
    int row = 0;
    // Remembers the detail line being printed. The variable callback below reads the same row, so
    // a variable is worked out for that line; rows of the master source are ignored.
    job.rowChanged = [&row](const QString& source, int current) {
        if (source == u"SQL_MX")
            row = current;
    };
    // The model answers an unknown name with a marker value, which is turned into nullopt for the
    // engine. The return type is written out because the two returns have different types.
    job.variable = [this, &row](const QString& variable) -> std::optional<QString> {
        const QString value = m_model.frReport1GetValue(variable, row);
        if (value == foundation::kUnknownPrintVariable)
            return std::nullopt;
        return value;
    };
    // The folder and the PDF in it are deleted when this object goes out of scope, so the text is
    // read within the test.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("tjd.pdf"));
    const auto written = foundation::writeReportPdf(job, pdf);
    ASSERT_TRUE(written) << written.message().toStdString();
    const QString printed = testing_support::pdfText(pdf);
    // The values cover the header, both lines and both kinds of price: 8.00 is the water's old
    // retail price, 6.50 its new one, and 3.80 the noodles' unchanged member price. Prices are
    // expected with two decimals.
    for (const QString& expected : {QStringLiteral("示例商贸调价单"), id, QStringLiteral("全部"),
                                    QStringLiteral("2026-12-31"), QStringLiteral("矿泉水"), QStringLiteral("方便面"),
                                    QStringLiteral("8.00"), QStringLiteral("6.50"), QStringLiteral("3.80")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

// The same tests run on both engines, so SQL or date handling that suits just one of them shows up
// here.
INSTANTIATE_TEST_SUITE_P(Engines, PriceAdjustmentTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
