// The stock picker's rules without its window — the options a document passes, the columns it hides,
// the list of one warehouse's stock under each negative-stock setting, paging and ticking — and the
// product search among a document's lines. The SQL runs on both engines.

#include "foundation/db/data_set.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::DbKind;
using foundation::DocumentLines;
using foundation::PageState;
using foundation::PickedCode;
using foundation::ProductSearch;
using foundation::ProductSearchPickers;
using foundation::StockPicker;
using foundation::StockPickerOptions;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");

// Empty parts are dropped, so an empty text gives an empty list rather than a list holding one
// empty string. The result can be compared directly with what codes() returns.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

/// The codes of the loaded rows.
QStringList codes(const DataSet& rows)
{
    // The codes stay in row order, so a comparison with this list checks the sorting of a query as
    // well as its content.
    QStringList list;
    for (int row = 0; row < rows.rowCount(); ++row)
        list << rows.value(row, QStringLiteral("BM")).toString();
    return list;
}

// ---------------------------------------------------------------------------------------------
// The options of the selection list and the columns they hide

struct OptionsCase
{
    const char* name;
    QStringList list;
    const char* warehouse;
    const char* priceColumn;
    const char* kind;
    // Expected to be true just for the entry "0" in fourth place. Both "1" and a missing entry
    // leave it false.
    bool singleChoice;
};

TEST(StockPickerOptions, AreReadFromTheLeadingEntriesOfTheSelectionList)
{
    // The position of an entry decides its meaning: warehouse, price column, kind, then the choice
    // flag. A list may stop early, and what is missing stays empty. Blank entries count as empty
    // too, so {"01", " ", " ", "0"} gives warehouse 01, no price column, no kind and single
    // choice. CBJJ is the one price entry here that is replaced, by LSJ.
    const OptionsCase cases[] = {
        {"warehouse only", {"01"}, "01", "", "", false},
        {"delivery", {"01", "PFJ"}, "01", "PFJ", "", false},
        {"average cost stands for the retail price", {"01", "CBJJ", "XSD"}, "01", "LSJ", "XSD", false},
        {"sales order", {"02", "HYJ", "XDD", "1"}, "02", "HYJ", "XDD", false},
        {"split document", {"01", " ", " ", "0"}, "01", "", "", true},
        {"empty list", {}, "", "", "", false},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StockPickerOptions options = StockPickerOptions::fromList(c.list);
        EXPECT_EQ(options.warehouse, QString::fromLatin1(c.warehouse));
        EXPECT_EQ(options.priceColumn, QString::fromLatin1(c.priceColumn));
        EXPECT_EQ(options.kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(options.singleChoice, c.singleChoice);
    }
}

struct ExtraCostCase
{
    const char* name;
    const char* priceColumn;
    const char* kind;
    bool seesCounterStock;
    // One string of bracketed field names with no separator. It is compared as a whole, so the
    // order of the names matters as much as which ones are there.
    const char* extra;
    const char* shown;
};

TEST(StockPickerColumns, HideTheOtherPricesAndTheCounterQuantityAsCostColumns)
{
    // With a price column set, the other prices are listed and the column itself is left out: PFJ
    // yields the names from [LSJ] to [P5] without [PFJ]. [SL] comes first, and only for the kind
    // XSD without the stock right. With neither a price column nor that kind the string is empty.
    // The shown prices are the price column, a comma and LSJ, without tidying: no column gives
    // ",LSJ" and LSJ itself gives "LSJ,LSJ".
    const ExtraCostCase cases[] = {
        {"no price column", "", "", false, "", ",LSJ"},
        {"delivery at wholesale", "PFJ", "", false, "[LSJ][HYJ][P1][P2][P3][P4][P5]", "PFJ,LSJ"},
        {"counter sale without the stock right", "LSJ", "XSD", false, "[SL][PFJ][HYJ][P1][P2][P3][P4][P5]", "LSJ,LSJ"},
        {"counter sale with the stock right", "P2", "XSD", true, "[PFJ][LSJ][HYJ][P1][P3][P4][P5]", "P2,LSJ"},
        {"sales order keeps its quantity", "", "XDD", false, "", ",LSJ"},
    };
    for (const ExtraCostCase& c : cases) {
        SCOPED_TRACE(c.name);
        StockPickerOptions options;
        options.priceColumn = QString::fromLatin1(c.priceColumn);
        options.kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(foundation::stockPickerExtraCostFields(options, c.seesCounterStock), QString::fromLatin1(c.extra));
        EXPECT_EQ(foundation::stockPickerShownPrices(options), QString::fromLatin1(c.shown));
    }
}

// ---------------------------------------------------------------------------------------------
// Ticking and choosing (the rows of a page held in memory)

StockPicker* pickerWithRows(const StockPickerOptions& options, const QStringList& rowCodes)
{
    // The caller owns the picker returned, and the tests wrap it in a unique_ptr at once. The rows
    // go straight into the picker's data set, so neither load() nor a database is involved, and
    // append() supplies the index that setValue writes to.
    auto* picker = new StockPicker(options);
    for (const QString& code : rowCodes)
        picker->products().setValue(picker->products().append(), QStringLiteral("BM"), code);
    return picker;
}

TEST(StockPickerChoice, KeepsTheTickingOrderAcrossPages)
{
    // Row 2 is ticked before row 0, so A3 has to come before A1 in the result. Sorting by row or
    // by code would give A1 first and fail.
    std::unique_ptr<StockPicker> picker(pickerWithRows({}, {"A1", "A2", "A3"}));
    picker->toggle(2);
    picker->toggle(0);
    EXPECT_EQ(picker->SQL_BM_SPCalcFields(0), QStringLiteral("T"));
    EXPECT_EQ(picker->SQL_BM_SPCalcFields(1), QStringLiteral("F"));

    // The next page: its rows replace the list, the codes ticked before stay.
    picker->products().clear();
    // The fields are set before the new rows are appended, because each code is written into the
    // field BM of its row.
    picker->products().setFields(foundation::stockPickerFields());
    for (const char* code : {"B1", "B2"})
        picker->products().setValue(picker->products().append(), QStringLiteral("BM"), QString::fromLatin1(code));
    // chooseAll adds B1 and B2 behind the codes kept from the first page, then the toggle takes B1
    // out again. That leaves A3, A1, B2.
    picker->chooseAll();
    picker->toggle(0);
    EXPECT_EQ(picker->chosen(), (QStringList{"A3", "A1", "B2"}));
    // The current row is not added once something is ticked.
    EXPECT_TRUE(picker->choose(0));
    EXPECT_EQ(picker->chosen(), (QStringList{"A3", "A1", "B2"}));

    // Only the codes of the rows now loaded are unticked. B2 goes, while A3 and A1 belong to the
    // earlier page and stay.
    picker->removeAll();
    EXPECT_EQ(picker->chosen(), (QStringList{"A3", "A1"}));
}

TEST(StockPickerChoice, SingleChoiceTakesTheCurrentRowOnly)
{
    StockPickerOptions single;
    single.singleChoice = true;
    std::unique_ptr<StockPicker> picker(pickerWithRows(single, {"A1", "A2"}));
    // In single choice a toggle has no effect. The code is taken by choose() from the row passed
    // to it, here row 1 with A2.
    picker->toggle(0);
    EXPECT_TRUE(picker->chosen().isEmpty());
    EXPECT_TRUE(picker->choose(1));
    EXPECT_EQ(picker->chosen(), QStringList{"A2"});

    // These are the default options with several choices allowed. With nothing ticked and -1 for
    // no current row there is nothing to take, so choose() reports false and a caller can tell
    // this from a selection made.
    std::unique_ptr<StockPicker> empty(pickerWithRows({}, {}));
    EXPECT_FALSE(empty->choose(-1));
}

// ---------------------------------------------------------------------------------------------
// An account set with stock in two warehouses

class StockPickerTest : public testing_support::CatalogueTablesTest
{
protected:
    // Each row covers one case of the list. In warehouse 01, 0101 and 0201 have positive stock,
    // 0102 has zero and 0103 is negative. 0104 has stock in warehouse 02 only, and 0105 has stock
    // but is disabled. The second row of 0101, in warehouse 02, shows up a query that mixes
    // warehouses. Changing a figure here changes the expectations of several tests.
    void SetUp() override
    {
        if (!setUpTables({"BM_SP", "BM_SPLB", "KC_KCDTB"}))
            return;
        // code|name|category|enabled|barcode|pinyin
        for (const char* row : {"0101|可乐|01|T|690001|KL", "0102|雪碧|01|T|690002|XB", "0103|芬达|01|T|690003|FD",
                                "0104|橙汁|01|T|690004|CZ", "0105|旧可乐|01|F|690005|JKL", "0201|毛巾|02|T|690101|MJ"})
            addProduct(row);
        // warehouse|product|available
        for (const char* row :
             {"01|0101|5", "01|0102|0", "01|0103|-2", "02|0104|7", "01|0105|3", "01|0201|4", "02|0101|9"})
            addStock(row);
        m_module.context().loginName = QStringLiteral("zhang");
    }

    void addProduct(const char* row)
    {
        // The parts are bound by position, so a row needs its six parts in the order given in
        // SetUp. A missing one would make at() read outside the list.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(
            QStringLiteral("insert into BM_SP (BM,MC,LB,QY_FLAG,TM,JP) values (:bm,:mc,:lb,:qy,:tm,:jp)"),
            {{"bm", c.at(0)}, {"mc", c.at(1)}, {"lb", c.at(2)}, {"qy", c.at(3)}, {"tm", c.at(4)}, {"jp", c.at(5)}});
    }

    void addStock(const char* row)
    {
        // One figure is bound to both KCSL and KYSL. A test that needs the two to differ has to
        // insert its row in another way.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL) values (:ck,:sp,:sl,:sl)"),
                  {{"ck", c.at(0)}, {"sp", c.at(1)}, {"sl", c.at(2).toDouble()}});
    }

    /// The loaded rows as "code:quantity", the quantity empty when the product has no stock row.
    static QString listed(const StockPicker& picker)
    {
        // A null quantity and a zero have to look different, because the cases turn on it: "0104:"
        // is a product without a stock row, "0102:0" one whose row says zero. QString::number
        // writes whole quantities without decimals, so 5.0 becomes "5".
        QStringList rows;
        const DataSet& products = picker.products();
        for (int row = 0; row < products.rowCount(); ++row) {
            const QVariant quantity = products.value(row, QStringLiteral("SL"));
            rows << products.value(row, QStringLiteral("BM")).toString() + QLatin1Char(':') +
                        (quantity.isNull() ? QString() : QString::number(quantity.toDouble()));
        }
        return rows.join(u',');
    }

    ScriptedPrompter m_prompts;
    // Declared after m_prompts because it takes a reference to it. Members are built in order of
    // declaration and destroyed in reverse, so the prompter outlives the scope that uses it.
    ScopedPrompter m_scoped{m_prompts};
};

struct StockListCase
{
    const char* name;
    bool allowNegativeStock;
    const char* warehouse;
    const char* kind;
    const char* category;
    const char* listed;
};

TEST_P(StockPickerTest, ListsTheWarehousesAvailableStockAsTheNegativeStockOptionSays)
{
    // Without negative stock only quantities above zero are listed. The kind XDD widens that to
    // the enabled products but still joins just the positive quantities, so 0102 with zero and
    // 0103 with -2 appear with an empty one. With negative stock allowed the real figures show,
    // and only 0104, which has no row in warehouse 01, stays empty. The disabled 0105 is absent
    // throughout despite its stock of 3. The category "%" stands for no restriction.
    const StockListCase cases[] = {
        {"delivery: positive stock only", false, "01", "", "%", "0101:5,0201:4"},
        {"counter sale: positive stock only", false, "01", "XSD", "%", "0101:5,0201:4"},
        {"sales order: every enabled product", false, "01", "XDD", "%", "0101:5,0102:,0103:,0104:,0201:4"},
        {"negative stock: every enabled product", true, "01", "", "%", "0101:5,0102:0,0103:-2,0104:,0201:4"},
        {"negative stock, sales order", true, "01", "XDD", "%", "0101:5,0102:0,0103:-2,0104:,0201:4"},
        {"another warehouse", false, "02", "", "%", "0101:9,0104:7"},
        {"a warehouse without stock", false, "03", "", "%", ""},
        {"one category", true, "01", "", "02", "0201:4"},
    };
    for (const StockListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The option is read from the shared context, so it is set before the picker is built and
        // loaded. The picker and the page state are new for each case, which keeps one case from
        // affecting the next.
        m_module.context().allowNegativeStock = c.allowNegativeStock;
        StockPicker picker(StockPickerOptions::fromList({c.warehouse, "", c.kind}));
        PageState state;
        picker.load(state, QString::fromLatin1(c.category), foundation::kFilterAll, {});
        EXPECT_EQ(listed(picker), QString::fromLatin1(c.listed));
    }
}

TEST_P(StockPickerTest, NarrowsTheListByTheProductFilter)
{
    // Negative stock is allowed so that the stock figures do not narrow the list and only the
    // filter decides. The name filter would also fit 0105, which drops out as disabled. With all
    // fields searched, "69000" meets the barcodes 690001 to 690004, but not 690101 of product
    // 0201.
    m_module.context().allowNegativeStock = true;
    StockPicker picker(StockPickerOptions::fromList({"01"}));
    PageState state;
    picker.load(state, QStringLiteral("%"), QStringLiteral("名称"), QStringLiteral("可"));
    EXPECT_EQ(listed(picker), QStringLiteral("0101:5"));
    picker.load(state, QStringLiteral("%"), foundation::kFilterAll, QStringLiteral("69000"));
    EXPECT_EQ(codes(picker.products()), (QStringList{"0101", "0102", "0103", "0104"}));
}

TEST_P(StockPickerTest, LaterPagesFollowTheLargestCodeOfThePagesBeforeAndCountEveryRow)
{
    // With negative stock allowed, warehouse 01 lists five products. At two a page that makes
    // three pages, the last with a single row.
    m_module.context().allowNegativeStock = true;
    StockPicker picker(StockPickerOptions::fromList({"01"}));
    const struct
    {
        int page;
        const char* codes;
        const char* label;
    } pages[] = {
        {1, "0101,0102", "第1页 共3页 记录总数：5"},
        {2, "0103,0104", "第2页 共3页 记录总数：5"},
        {3, "0201", "第3页 共3页 记录总数：5"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        // The state is made anew for each page and carries only the size and the number, so load()
        // cannot take the place where a page starts from it. The counts the label shows are filled
        // in by load().
        PageState state;
        state.pageSize = 2;
        state.pageNumber = p.page;
        picker.load(state, QStringLiteral("%"), foundation::kFilterAll, {});
        EXPECT_EQ(codes(picker.products()), split(p.codes));
        EXPECT_EQ(foundation::pagerView(state).label, QString::fromUtf8(p.label));
    }

    // A page beyond the last finds nothing and counts nothing.
    PageState beyond;
    // Five rows at two a page end with page 3, so 4 is the first number past the end. The record
    // count becomes 0 although five rows exist, so after such a load it cannot serve as the total.
    beyond.pageSize = 2;
    beyond.pageNumber = 4;
    picker.load(beyond, QStringLiteral("%"), foundation::kFilterAll, {});
    EXPECT_EQ(picker.products().rowCount(), 0);
    EXPECT_EQ(beyond.recordCount, 0);
    EXPECT_EQ(beyond.pageCount, 0);
}

// ---------------------------------------------------------------------------------------------
// The product looked up in the search box

TEST_P(StockPickerTest, TheSearchLooksAProductUpByCodeBarcodeOrPinyin)
{
    DataSet lines;
    lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPSL")});
    DocumentLines document;
    document.lines = &lines;
    ProductSearch search(document, 0);
    QList<QStringList> offered;
    ProductSearchPickers pickers;
    // The index of the match that the scripted list returns, counted from 0, so 1 takes the second
    // one. The lambda captures it by reference, which lets the end of the test turn the same
    // picker into one that is cancelled.
    std::optional<int> answer = 1;
    pickers.chooseFromList = [&](DataSet& matches, const QString& priceColumns) {
        EXPECT_TRUE(priceColumns.isEmpty());
        offered << codes(matches);
        return answer;
    };

    // A single match is chosen without showing the list. The text "kl" meets the pinyin KL and
    // JKL, in either case of letters and also inside the word, so the list opens and index 1 takes
    // 0105. That product is disabled, and the search offers it all the same. With codeOnly set the
    // barcode 690003 no longer counts and nothing is found.
    const struct
    {
        const char* text;
        bool codeOnly;
        ProductSearch::LookUp outcome;
        const char* code;
        const char* name;
    } cases[] = {
        {"0102", false, ProductSearch::LookUp::Chosen, "0102", "雪碧"},
        {"690003", false, ProductSearch::LookUp::Chosen, "0103", "芬达"},
        {"kl", false, ProductSearch::LookUp::Chosen, "0105", "旧可乐"},
        {"690003", true, ProductSearch::LookUp::NoMatch, "", ""},
    };
    // Queued before the loop, but used only by the last case, the one that finds nothing.
    m_prompts.expectMessage(kNotice, QStringLiteral("无符合条件的商品！"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ProductSearch::LookUpResult result = search.lookUp(QString::fromUtf8(c.text), c.codeOnly, pickers);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.product, (PickedCode{QString::fromUtf8(c.code), QString::fromUtf8(c.name)}));
    }
    // Only the pinyin text matched two products; the quick list showed them in category and code order.
    EXPECT_EQ(offered, QList<QStringList>{(QStringList{"0101", "0105"})});

    // This second list adds another entry to offered, so the check above has to come first. An
    // empty answer means the list was closed without a choice, which differs from having no match.
    answer.reset();
    EXPECT_EQ(search.lookUp(QStringLiteral("KL"), false, pickers).outcome, ProductSearch::LookUp::Cancelled);
}

// Each TEST_P of the fixture runs once for either engine. Another engine is added here and needs
// no change in the tests.
INSTANTIATE_TEST_SUITE_P(Engines, StockPickerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

// ---------------------------------------------------------------------------------------------
// Walking the document's lines

class ProductSearchTest : public ::testing::Test
{
protected:
    // The lines hold A, B, A, C with quantities 10, 20, 30 and 40. A stands on rows 0 and 2, so a
    // repeated search has a second hit, and C on row 3 ends the walk on a line that does not
    // match. No tables are set up, so these tests hand over the product directly and do not look
    // it up.
    void SetUp() override
    {
        foundation::setDataModule(&m_module);
        m_lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPSL")});
        for (const char* code : {"A", "B", "A", "C"}) {
            const int row = m_lines.append();
            m_lines.setValue(row, QStringLiteral("SPBM"), QString::fromLatin1(code));
            m_lines.setValue(row, QStringLiteral("SPSL"), 10.0 * (row + 1));
        }
        m_document.lines = &m_lines;
        m_document.moved = [this](int row) { m_moves << row; };
    }
    // The global pointer is cleared while m_module still exists, because TearDown runs before the
    // members of the fixture are destroyed. Otherwise it would dangle after the test.
    void TearDown() override { foundation::setDataModule(nullptr); }

    foundation::DataModule m_module;
    ScriptedPrompter m_prompts;
    ScopedPrompter m_scoped{m_prompts};
    DataSet m_lines;
    DocumentLines m_document;
    // The rows reported through the moved callback, in order.
    QList<int> m_moves;
};

TEST_F(ProductSearchTest, FindsTheNextLineAndAsksToStartAgainAtTheEnd)
{
    ProductSearch search(m_document, 0);
    EXPECT_EQ(search.searchCaption(), QStringLiteral("从开始处搜索[&S]"));
    // With no product text the search stops at the message and does not walk the lines.
    m_prompts.expectMessage(kNotice, QStringLiteral("请先选择商品！"));
    EXPECT_EQ(search.search(), ProductSearch::Search::NoProduct);

    search.setProductText(QStringLiteral("A"));
    EXPECT_EQ(search.search(), ProductSearch::Search::Found);
    EXPECT_EQ(search.currentRow(), 0);
    EXPECT_EQ(search.searchCaption(), QStringLiteral("搜索下一处[&N]"));
    EXPECT_EQ(search.search(), ProductSearch::Search::Found);
    EXPECT_EQ(search.currentRow(), 2);

    // The search goes on behind row 2, meets only C and leaves the cursor on row 3. Because this
    // walk did not begin at the first line, it asks whether to start over, and No ends it where it
    // stands.
    const QString again = QStringLiteral("已到结尾，没有搜索到该商品。是否从开始处搜索？");
    m_prompts.expectQuestion(kNotice, again, Answer::No);
    EXPECT_EQ(search.search(), ProductSearch::Search::Stopped);
    EXPECT_EQ(search.currentRow(), 3);
    // No is the preselected answer, so confirming the question without reading it does not send
    // the cursor back to the start.
    EXPECT_EQ(m_prompts.messages().last().preselected, Answer::No);

    m_prompts.expectQuestion(kNotice, again, Answer::Yes);
    EXPECT_EQ(search.search(), ProductSearch::Search::Found);
    EXPECT_EQ(search.currentRow(), 0);
    // Found on row 0 at first is not reported, since the cursor was there already. The later moves
    // are 2 for the second A, 3 for the end and 0 after the restart.
    EXPECT_EQ(m_moves, (QList<int>{2, 3, 0}));

    // A product on no line: the walk ends on the last line.
    search.setProductText(QStringLiteral("Z"));
    // New text makes the next search start at the first line. A full walk without a hit gives this
    // message, not the question, because starting again could find nothing more.
    m_prompts.expectMessage(kNotice, QStringLiteral("没有搜索到该商品！"));
    EXPECT_EQ(search.search(), ProductSearch::Search::NotFound);
    EXPECT_EQ(search.currentRow(), 3);
    m_prompts.verifyAllUsed();
}

TEST_F(ProductSearchTest, InAStockCountTheQuantityFollowsTheLineFoundForTheChosenProduct)
{
    m_module.context().quantityDecimals = 2;
    // The search binds the quantity to the document's current line from the start: row 3 holds 10
    // * (3 + 1) = 40.
    m_document.currentRow = 3;
    ProductSearch search(m_document, ProductSearch::kStockCountMode);
    EXPECT_TRUE(search.quantityBound());
    EXPECT_DOUBLE_EQ(search.countedQuantity().toDouble(), 40.0);

    search.setProductText(QStringLiteral("B"));
    // In this mode choosing a product searches at once and binds the quantity to the line found.
    // No separate call of search() is needed.
    EXPECT_EQ(search.productChosen({QStringLiteral("B"), QStringLiteral("雪碧")}), ProductSearch::Search::Found);
    EXPECT_EQ(search.productName(), QStringLiteral("雪碧"));
    EXPECT_EQ(search.currentRow(), 1);
    EXPECT_TRUE(search.quantityBound());
    EXPECT_TRUE(search.setCountedQuantity(QStringLiteral("7.5")));
    EXPECT_DOUBLE_EQ(m_lines.value(1, QStringLiteral("SPSL")).toDouble(), 7.5);
    // 7.555 has three decimals where two are allowed. The value is refused with a message and the
    // line keeps its 7.5.
    m_prompts.expectMessage(QStringLiteral("提示"),
                            QStringLiteral("对于[实盘数量]的值[7.555],其小数部分超出允许范围！"));
    EXPECT_FALSE(search.setCountedQuantity(QStringLiteral("7.555")));
    EXPECT_DOUBLE_EQ(m_lines.value(1, QStringLiteral("SPSL")).toDouble(), 7.5);

    search.setProductText(QStringLiteral("Z"));
    m_prompts.expectMessage(kNotice, QStringLiteral("没有搜索到该商品！"));
    EXPECT_EQ(search.productChosen({QStringLiteral("Z"), QStringLiteral("毛巾")}), ProductSearch::Search::NotFound);
    // A failed search releases the quantity. The cursor rests on the last line then, and a count
    // typed in would otherwise overwrite the quantity of a different product. The refusal is
    // silent: only the message of the search is expected.
    EXPECT_FALSE(search.quantityBound());
    EXPECT_TRUE(search.countedQuantity().isNull());
    EXPECT_FALSE(search.setCountedQuantity(QStringLiteral("1")));

    ProductSearch elsewhere(m_document, 0);
    EXPECT_FALSE(elsewhere.quantityBound());
    elsewhere.setProductText(QStringLiteral("A"));
    // Outside a stock count, choosing a product starts no search, which the empty result says. The
    // user starts it with the button.
    EXPECT_EQ(elsewhere.productChosen({QStringLiteral("A"), QStringLiteral("可乐")}), std::nullopt);
    m_prompts.verifyAllUsed();
}

} // namespace
