// The shared list unit without widgets: keyset pages and their counts, the pager's label and button
// states, page-size settings, and filter items turned into bound LIKE conditions and client-side
// filters, on both engines.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/pickers/paging.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::Condition;
using foundation::DataSet;
using foundation::DbKind;
using foundation::FilterItems;
using foundation::PagerView;
using foundation::PageSource;
using foundation::PageState;
using testing_support::columnTexts;
using testing_support::TempProgramFolder;

namespace {

// Empty parts are skipped so that an empty text gives an empty list, which equals the codes of a
// page without rows. Otherwise it would give a list of one empty string and the cases that expect
// no rows would fail.
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

// ---------------------------------------------------------------------------------------------
// Without a database

TEST(PagerView, LabelAndButtonsFollowThePage)
{
    // A state is page size, page number, page count and record count. With size 0 the view stays
    // at its defaults, although the counts say 3 and 25. With nothing found the page number 1 is
    // above the page count 0, and the forward buttons must still be off. The flags come as two for
    // going back and two for going forward.
    const struct
    {
        const char* name;
        PageState state;
        PagerView view;
    } cases[] = {
        {"unpaged", {0, 1, 3, 25}, {}},
        {"nothing found", {10, 1, 0, 0}, {true, QStringLiteral("第1页 共0页 记录总数：0"), false, false, false, false}},
        {"one page", {10, 1, 1, 7}, {true, QStringLiteral("第1页 共1页 记录总数：7"), false, false, false, false}},
        {"first of three",
         {10, 1, 3, 25},
         {true, QStringLiteral("第1页 共3页 记录总数：25"), false, false, true, true}},
        {"middle", {10, 2, 3, 25}, {true, QStringLiteral("第2页 共3页 记录总数：25"), true, true, true, true}},
        {"last", {10, 3, 3, 25}, {true, QStringLiteral("第3页 共3页 记录总数：25"), true, true, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::pagerView(c.state), c.view) << c.name;
}

TEST(PageMoves, ButtonsGoToTheirPageAndNeverBelowOne)
{
    using foundation::PageMove;
    const PageState third{10, 3, 5, 45};
    EXPECT_EQ(foundation::pageAfterMove(third, PageMove::First), 1);
    EXPECT_EQ(foundation::pageAfterMove(third, PageMove::Prior), 2);
    EXPECT_EQ(foundation::pageAfterMove(third, PageMove::Next), 4);
    EXPECT_EQ(foundation::pageAfterMove(third, PageMove::Last), 5);
    // An empty list has 0 pages but stands on page 1. Prior would give 1 - 1 = 0 and Last would
    // give the page count 0; both are raised to 1, so a page number below 1 does not reach the
    // query.
    const PageState empty{10, 1, 0, 0};
    EXPECT_EQ(foundation::pageAfterMove(empty, PageMove::Prior), 1);
    EXPECT_EQ(foundation::pageAfterMove(empty, PageMove::Last), 1);
}

TEST(PageSize, TypedTextAndCaps)
{
    // Spaces around the number are ignored, but the rest must be a number as a whole: 12x gives 0
    // and not 12. Text that is no number and negative numbers give 0 too, the size that means no
    // paging.
    const struct
    {
        const char* text;
        int size;
    } typed[] = {{"", 0}, {"abc", 0}, {"-5", 0}, {" 15 ", 15}, {"0", 0}, {"12x", 0}};
    for (const auto& t : typed)
        EXPECT_EQ(foundation::pageSizeFromText(QString::fromUtf8(t.text)), t.size) << t.text;

    // Without force the cap plays no part: 50 stays 50 above a cap of 30, and only a negative size
    // becomes 0. With force an unpaged list is not allowed, so 0 and -3 become the cap 30, 50 is
    // cut to 30 and 20 is kept.
    const struct
    {
        int size;
        bool force;
        int cap;
        int result;
    } caps[] = {{0, false, 30, 0},  {50, false, 30, 50}, {-3, false, 30, 0}, {0, true, 30, 30},
                {50, true, 30, 30}, {20, true, 30, 20},  {-3, true, 30, 30}};
    for (const auto& c : caps)
        EXPECT_EQ(foundation::cappedPageSize(c.size, c.force, c.cap), c.result)
            << c.size << " force " << c.force << " cap " << c.cap;
}

TEST(PageSize, SettingIsReadCappedAndWrittenBack)
{
    TempProgramFolder folder;
    foundation::DataModule module;
    // The global pointer refers to this local object, so it is set back to null at the end, before
    // the module goes out of scope.
    foundation::setDataModule(&module);
    module.context().forcePage = true;
    // Each picker takes its cap from one entry of this list. The 30 applies to the product picker,
    // whose saved 100 is cut to 30, and the 40 to the partner picker, whose saved 25 stays below
    // it.
    module.context().pageSizes = {10, 30, 0, 40, 0, 0, 0, 0, 0};

    foundation::defaultIni().writeInt(QStringLiteral("TFormXZ_SP"), QStringLiteral("PageSize"), 100);
    foundation::defaultIni().writeInt(QStringLiteral("TFormXZ_WLDW"), QStringLiteral("PageSize"), 25);
    const foundation::PageSizeSetting products{QStringLiteral("TFormXZ_SP"), foundation::kProductPickerCap};
    const foundation::PageSizeSetting partners{QStringLiteral("TFormXZ_WLDW"), foundation::kPartnerPickerCap};
    EXPECT_EQ(foundation::loadPageSize(products), 30);
    EXPECT_EQ(foundation::loadPageSize(partners), 25);
    // No size is saved for this window, which counts as 0. Paging is forced, so 0 becomes the
    // partner cap of 40. Once forcePage is off, a window without a setting gives 0 and the saved
    // 100 comes back uncut.
    EXPECT_EQ(foundation::loadPageSize({QStringLiteral("TFormNew"), foundation::kPartnerPickerCap}), 40);
    module.context().forcePage = false;
    EXPECT_EQ(foundation::loadPageSize(products), 100);
    EXPECT_EQ(foundation::loadPageSize({QStringLiteral("TFormNew"), 2}), 0);

    foundation::savePageSize(partners, 15);
    foundation::savePageSize(products, -4);
    // A new object reads the file from disk, so the checks see what was really written and not
    // values that defaultIni() still holds in memory. The negative size was stored as 0.
    foundation::IniFile saved;
    ASSERT_TRUE(saved.load(foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"))));
    EXPECT_EQ(saved.readString(QStringLiteral("TFormXZ_WLDW"), QStringLiteral("PageSize")), QStringLiteral("15"));
    EXPECT_EQ(saved.readString(QStringLiteral("TFormXZ_SP"), QStringLiteral("PageSize")), QStringLiteral("0"));
    foundation::setDataModule(nullptr);
}

TEST(FilterItems, PartnerItemsByModeAndColumnsWhateverTheMode)
{
    const QStringList plain = split("全部,编码,名称,地址,电话,手机,传真,简拼");
    EXPECT_EQ(foundation::partnerFilterItems(0).captions, plain);
    EXPECT_EQ(foundation::partnerFilterItems(1).captions, plain + split("卡号,状态"));
    EXPECT_EQ(foundation::partnerFilterItems(2).captions, plain + split("生日"));

    // The columns stand in the order of the captions, and each mode adds its extra ones at the
    // end. The mode decides what is listed and what 全部 covers, but not what can be looked up: 卡号
    // finds CARD in mode 0 as well. An unknown item has no columns.
    const QStringList seven = split("BM,MC,DZ,DH,SJ,CZ,JP");
    const struct
    {
        int mode;
        const char* item;
        QStringList columns;
    } cases[] = {
        {0, "全部", seven},
        {1, "全部", seven + split("CARD,STATE")},
        {2, "全部", seven + split("SR")},
        {0, "卡号", {QStringLiteral("CARD")}},
        {0, "生日", {QStringLiteral("SR")}},
        {2, "状态", {QStringLiteral("STATE")}},
        {0, "颜色", {}},
    };
    for (const auto& c : cases) {
        const auto term = foundation::filterTerm(foundation::partnerFilterItems(c.mode), QString::fromUtf8(c.item),
                                                 QStringLiteral("x"));
        EXPECT_EQ(term.columns, c.columns) << c.mode << " " << c.item;
    }
    // Even a known item gives an empty term when no text is typed, so an empty search box does not
    // restrict the list.
    EXPECT_TRUE(foundation::filterTerm(foundation::partnerFilterItems(0), QStringLiteral("编码"), {}).isEmpty());
}

TEST(FilterItems, ProductItemsCarryTheAttributeCaptions)
{
    // The first three captions become items for SX01 to SX03, and the fourth is left out. The
    // second one repeats the built-in 名称 on purpose: it is listed twice, but looking it up finds
    // the earlier item and so MC. SX02 can then be reached only through 全部, which still covers it.
    const std::array<QString, 4> captions = {QStringLiteral("颜色"), QStringLiteral("名称"), QStringLiteral("产地"),
                                             QStringLiteral("不列出")};
    const FilterItems items = foundation::productFilterItems(captions);
    EXPECT_EQ(items.captions, split("全部,编码,条码,名称,简拼,颜色,名称,产地,货位编号"));
    const struct
    {
        const char* item;
        const char* column;
    } cases[] = {{"颜色", "SX01"}, {"名称", "MC"}, {"产地", "SX03"}, {"货位编号", "HWBH"}, {"条码", "TM"}};
    for (const auto& c : cases)
        EXPECT_EQ(foundation::filterTerm(items, QString::fromUtf8(c.item), QStringLiteral("x")).columns,
                  QStringList{QString::fromUtf8(c.column)})
            << c.item;
    EXPECT_EQ(foundation::filterTerm(items, QStringLiteral("全部"), QStringLiteral("x")).columns,
              split("BM,TM,MC,JP,SX01,SX02,SX03,HWBH"));
}

TEST(LikeMatches, WildcardsEscapesAndLetterCase)
{
    // The pattern has to match the whole value, so a_c does not match abbc. A backslash makes the
    // next character plain: the pattern a\%c matches only a real percent sign, and a doubled
    // backslash matches one backslash. The percent sign also runs across a line break, and
    // characters special to regular expressions, such as the dot, brackets and plus, match only
    // themselves.
    const struct
    {
        const char* value;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"BJB", "%bjb%", true},
        {"xBjBy", "%bjb%", true},
        {"", "%", true},
        {"abc", "a_c", true},
        {"abbc", "a_c", false},
        {"a%c", "a\\%c", true},
        {"abc", "a\\%c", false},
        {"C:\\temp", "%:\\\\t%", true},
        {"C:temp", "%:\\\\t%", false},
        {"笔记本电脑", "%记本%", true},
        {"two\nlines", "two%lines", true},
        {"a.c", "abc", false},
        {"(x)+", "%(x)+%", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::likeMatches(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.matches)
            << c.value << " like " << c.pattern;
}

// ---------------------------------------------------------------------------------------------
// On the account set

/// An account set on one engine with a product table and a partner table of its own, installed as
/// the data module's current account set.
class PagingDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure raised inside a helper does not leave SetUp() by itself, so the
        // result is checked here before anything is done with the database.
        if (!setUpTables({}))
            return;
        db().exec(QStringLiteral("create table BM_SP (BM varchar(20) not null primary key, TM varchar(20), "
                                 "MC varchar(50), JP varchar(10), SX01 varchar(20), SX02 varchar(20), "
                                 "SX03 varchar(20), HWBH varchar(20), LB varchar(10))"));
        db().exec(QStringLiteral("create table BM_WLDW (BM varchar(15) not null primary key, MC varchar(50), "
                                 "DZ varchar(100), DH varchar(50), SJ varchar(50), CZ varchar(50), SR varchar(10), "
                                 "CARD varchar(20), STATE varchar(4), JP varchar(10), DWLX integer)"));
        // The position of a caption decides its column, so 颜色 searches SX01, the column that
        // addProduct() fills with the colour.
        m_module.context().attributeCaptions = {QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("产地"),
                                                QString()};
    }
    void addProduct(const QString& code, const QString& name, const QString& jp, const QString& category = {},
                    const QString& colour = {})
    {
        // TM, SX02, SX03 and HWBH are not set and stay null. A search over 全部 includes them, so
        // the conditions must still find a row when some of its columns are null.
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,JP,LB,SX01) values (:bm,:mc,:jp,:lb,:sx)"),
                  {{"bm", code}, {"mc", name}, {"jp", jp}, {"lb", category}, {"sx", colour}});
    }

    /// P01 … P25 inserted out of order; the odd ones in category A, the even ones in B.
    void addNumberedProducts()
    {
        for (int i = 0; i < 25; ++i) {
            // 7 and 25 have no common factor, so each number from 1 to 25 comes up exactly once,
            // in the order 1, 8, 15, 22, 4 and so on. A page that followed the order of insertion
            // would therefore show. There are 13 odd numbers and 12 even ones.
            const int n = (i * 7) % 25 + 1;
            addProduct(QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(n),
                       QStringLiteral("SP"), n % 2 ? QStringLiteral("A") : QStringLiteral("B"));
        }
    }
};

TEST_P(PagingDbTest, PagesFollowTheKeyAndCountTheCondition)
{
    addNumberedProducts();
    const Condition none;
    const Condition odd{QStringLiteral("LB=:lb"), {{"lb", QStringLiteral("A")}}};
    const Condition firstTwenty{QStringLiteral("BM<=:top"), {{"top", QStringLiteral("P20")}}};
    const Condition nothing{QStringLiteral("LB=:lb"), {{"lb", QStringLiteral("Z")}}};
    // The 13 odd products at 5 to a page make 3 pages, the last with 3 rows. Page 4 finds nothing
    // and reports both counts as 0, although 13 rows match. Exactly 20 rows at 10 to a page must
    // give 2 pages and not an empty third one.
    const struct
    {
        const char* name;
        const Condition& condition;
        int pageSize;
        int page;
        const char* codes;
        int pageCount;
        int recordCount;
    } cases[] = {
        {"first page", none, 10, 1, "P01,P02,P03,P04,P05,P06,P07,P08,P09,P10", 3, 25},
        {"second page without condition", none, 10, 2, "P11,P12,P13,P14,P15,P16,P17,P18,P19,P20", 3, 25},
        {"short last page", none, 10, 3, "P21,P22,P23,P24,P25", 3, 25},
        {"second page with condition", odd, 5, 2, "P11,P13,P15,P17,P19", 3, 13},
        {"last page with condition", odd, 5, 3, "P21,P23,P25", 3, 13},
        {"past the last page", odd, 5, 4, "", 0, 0},
        {"exactly two pages", firstTwenty, 10, 2, "P11,P12,P13,P14,P15,P16,P17,P18,P19,P20", 2, 20},
        {"nothing matches", nothing, 10, 1, "", 0, 0},
    };
    for (const auto& c : cases) {
        DataSet page;
        // The counts start at 99, a result that none of the cases expects, so a count that
        // OpenPage() did not write shows up.
        PageState state{c.pageSize, c.page, 99, 99};
        foundation::OpenPage(page, {QStringLiteral("BM_SP")}, c.condition, state);
        EXPECT_EQ(columnTexts(page, QStringLiteral("BM")), split(c.codes)) << c.name;
        EXPECT_EQ(state.pageCount, c.pageCount) << c.name;
        EXPECT_EQ(state.recordCount, c.recordCount) << c.name;
    }
}

TEST_P(PagingDbTest, PagesBesideTheLoadedOneSeekFromItsKeysAndTheListIsCountedOnce)
{
    addNumberedProducts();
    const Condition none;
    DataSet page;
    PageState state{10, 1, 0, 0};
    // The same data set and state go through all the moves. OpenPage() can therefore start from
    // the keys of the rows still loaded and keep the count it already has, which a fresh data set
    // for each call would hide.
    const auto go = [&](foundation::PageMove move) {
        state.pageNumber = foundation::pageAfterMove(state, move);
        foundation::OpenPage(page, {QStringLiteral("BM_SP")}, none, state);
        const QStringList codes = columnTexts(page, QStringLiteral("BM"));
        return QStringLiteral("%1:%2-%3 of %4")
            .arg(state.pageNumber)
            .arg(codes.value(0), codes.value(codes.size() - 1))
            .arg(state.recordCount);
    };
    using foundation::PageMove;
    foundation::OpenPage(page, {QStringLiteral("BM_SP")}, none, state);
    EXPECT_EQ(go(PageMove::Next), QStringLiteral("2:P11-P20 of 25"));
    EXPECT_EQ(go(PageMove::Last), QStringLiteral("3:P21-P25 of 25"));
    EXPECT_EQ(go(PageMove::Prior), QStringLiteral("2:P11-P20 of 25"));

    // Rows that go away before the loaded page do not move the page after it: it follows the last
    // key shown. The count stays that of the list until its first page is loaded again.
    db().exec(QStringLiteral("delete from BM_SP where BM in ('P03','P05')"));
    // The page holds P11 to P20, so the next one begins after P20. Skipping 20 of the 23 rows left
    // would begin at P23 and lose P21 and P22.
    EXPECT_EQ(go(PageMove::Next), QStringLiteral("3:P21-P25 of 25"));
    EXPECT_EQ(go(PageMove::Prior), QStringLiteral("2:P11-P20 of 25"));
    // Loading the first page counts again and finds 23. Without P03 and P05 its ten rows reach up
    // to P12. The last page then holds the 3 rows left over from two full pages, P23 to P25.
    EXPECT_EQ(go(PageMove::First), QStringLiteral("1:P01-P12 of 23"));
    EXPECT_EQ(state.pageCount, 3);
    EXPECT_EQ(go(PageMove::Last), QStringLiteral("3:P23-P25 of 23"));

    // Another list (a condition) is counted anew, whatever page it starts on.
    const Condition odd{QStringLiteral("LB=:lb"), {{"lb", QStringLiteral("A")}}};
    // Two of the 13 odd products are deleted, which leaves 11, so page 2 at 10 to a page holds
    // just P25. The loaded keys belong to the list without a condition and must not be used as the
    // starting point for this one.
    state.pageNumber = 2;
    foundation::OpenPage(page, {QStringLiteral("BM_SP")}, odd, state);
    EXPECT_EQ(columnTexts(page, QStringLiteral("BM")), split("P25"));
    EXPECT_EQ(state.recordCount, 11);
}

TEST_P(PagingDbTest, UnpagedAndNegativeSizesLoadTheWholeListAndKeepTheCounts)
{
    addNumberedProducts();
    for (const int size : {0, -5}) {
        DataSet list;
        // The page number 2 and the counts 7 and 61 do not fit the 25 rows on purpose. Without a
        // page size the number is ignored, the list starts at P01, and both counts must come back
        // untouched.
        PageState state{size, 2, 7, 61};
        foundation::OpenPage(list, {QStringLiteral("BM_SP")}, {}, state);
        EXPECT_EQ(list.rowCount(), 25) << size;
        EXPECT_EQ(list.value(0, QStringLiteral("BM")).toString(), QStringLiteral("P01")) << size;
        EXPECT_EQ(state.pageCount, 7) << size;
        EXPECT_EQ(state.recordCount, 61) << size;
    }
}

TEST_P(PagingDbTest, AliasedSourceWithFilterAndJoinedConditions)
{
    addNumberedProducts();
    addProduct(QStringLiteral("Q01"), QStringLiteral("其他"), QStringLiteral("QT"), QStringLiteral("A"));
    // The table with its alias, the key to page by and the columns to select. The key needs the
    // alias in front, just as the conditions do, and the two selected columns are all that the
    // page may contain.
    const PageSource source{QStringLiteral("BM_SP S"), QStringLiteral("S.BM"), QStringLiteral("S.BM,S.MC")};
    const Condition odd{QStringLiteral("S.LB=:lb"), {{"lb", QStringLiteral("A")}}};
    const Condition code =
        foundation::ProductFilterCondition(QStringLiteral("编码"), QStringLiteral("p1"), QStringLiteral("S"));
    // "全部" is an "or" over every column: joined with another condition it must stay one term.
    const Condition anyColumn =
        foundation::ProductFilterCondition(QStringLiteral("全部"), QStringLiteral("p1"), QStringLiteral("S"));
    const struct
    {
        const char* name;
        // Held by value because joinConditions() returns a temporary, which a reference stored in
        // this array would outlive.
        Condition condition;
        const char* codes;
        int pageCount;
        int recordCount;
    } cases[] = {
        {"filter", code, "P14,P15,P16,P17", 3, 10},
        {"filter and category", foundation::joinConditions(anyColumn, odd), "P19", 2, 5},
        {"category alone", foundation::joinConditions({}, odd), "P09,P11,P13,P15", 4, 14},
    };
    for (const auto& c : cases) {
        DataSet page;
        PageState state{4, 2, 0, 0};
        foundation::OpenPage(page, source, c.condition, state);
        EXPECT_EQ(page.fieldCount(), 2) << c.name;
        EXPECT_EQ(columnTexts(page, QStringLiteral("BM")), split(c.codes)) << c.name;
        EXPECT_EQ(state.pageCount, c.pageCount) << c.name;
        EXPECT_EQ(state.recordCount, c.recordCount) << c.name;
    }
}

TEST_P(PagingDbTest, ProductFilterMatchesAlikeInSqlAndOnTheClient)
{
    addProduct(QStringLiteral("001"), QStringLiteral("笔记本"), QStringLiteral("BJB"), {}, QStringLiteral("Red"));
    addProduct(QStringLiteral("002"), QStringLiteral("O'Neil 杯"), QStringLiteral("ONB"));
    addProduct(QStringLiteral("003"), QStringLiteral("100%纯棉"), QStringLiteral("CM"));
    addProduct(QStringLiteral("004"), QStringLiteral("100件装"), QStringLiteral("JZ"));
    addProduct(QStringLiteral("005"), QStringLiteral("A_B 型"), QStringLiteral("AB"));
    addProduct(QStringLiteral("006"), QStringLiteral("AXB 型"), QStringLiteral("AXB"));
    addProduct(QStringLiteral("007"), QStringLiteral("C:\\temp"), QStringLiteral("CT"));
    addProduct(QStringLiteral("008"), QStringLiteral("C:temp"), QStringLiteral("CT"));
    const struct
    {
        const char* item;
        const char* text;
        const char* codes;
    } cases[] = {
        {"简拼", "bjb", "001"},                             // lower case finds upper-case initials
        {"全部", "bjb", "001"},                             //
        {"颜色", "RED", "001"},                             // an attribute caption searches its column
        {"名称", "o'neil", "002"},                          // a quote is a value, not SQL
        {"名称", "100%", "003,004"},                        // a typed "%" is a wildcard
        {"名称", "a_b", "005,006"},                         // so is "_"
        {"名称", "C:\\t", "007"},                           // the escape character matches itself
        {"编码", "", "001,002,003,004,005,006,007,008"},    // no text, no condition
        {"未知", "bjb", "001,002,003,004,005,006,007,008"}, // an unknown item, no condition
    };
    DataSet all;
    // The last argument 0 runs a query, while 1 filters the rows that the data set already holds.
    // This list is loaded once without a filter and then serves all the client-side cases.
    foundation::FilterProducts(QStringLiteral("全部"), {}, all, 0);
    ASSERT_EQ(all.rowCount(), 8);
    for (const auto& c : cases) {
        const QString item = QString::fromUtf8(c.item);
        const QString text = QString::fromUtf8(c.text);
        DataSet queried;
        foundation::FilterProducts(item, text, queried, 0);
        EXPECT_EQ(columnTexts(queried, QStringLiteral("BM")), split(c.codes)) << "SQL " << c.item << " " << c.text;
        // Each call has to replace the filter of the case before it, not narrow the list further.
        // Otherwise the case without text would not bring back all eight rows after the one that
        // left only 007.
        foundation::FilterProducts(item, text, all, 1);
        EXPECT_EQ(columnTexts(all, QStringLiteral("BM")), split(c.codes)) << "client " << c.item << " " << c.text;
    }
}

TEST_P(PagingDbTest, ProductListWithoutFilterIsTheFirstFiftyByCode)
{
    // Inserted from 60 down to 1, so the codes S001 to S050 come out only if the query sorts by
    // code before it cuts the list at fifty.
    for (int n = 60; n >= 1; --n)
        addProduct(QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("商品"), QStringLiteral("SP"));
    DataSet list;
    foundation::FilterProducts(QStringLiteral("全部"), {}, list, 0);
    ASSERT_EQ(list.rowCount(), 50);
    EXPECT_EQ(list.value(0, QStringLiteral("BM")).toString(), QStringLiteral("S001"));
    EXPECT_EQ(list.value(49, QStringLiteral("BM")).toString(), QStringLiteral("S050"));

    // The client-side filter only narrows a list that is open.
    DataSet closed;
    foundation::FilterProducts(QStringLiteral("全部"), QStringLiteral("S"), closed, 1);
    EXPECT_EQ(closed.rowCount(), 0);
}

TEST_P(PagingDbTest, PartnersOfOneKindWithTheirFilter)
{
    const char* rows[] = {
        "G01|张三商行|ZSSH||1",
        "G02|李四贸易|LSMY|8801|1",
        "G03|张氏五金|ZSWJ||1",
        "K01|张三|ZS||2",
    };
    for (const char* row : rows) {
        // Empty parts are kept here, unlike in split() above, because a missing card number must
        // still hold its place: the kind is read from the fifth part.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,JP,CARD,DWLX) values (:bm,:mc,:jp,:card,:kind)"),
                  {{"bm", c.at(0)}, {"mc", c.at(1)}, {"jp", c.at(2)}, {"card", c.at(3)}, {"kind", c.at(4).toInt()}});
    }
    // The kind always restricts the list, so zs finds K01 only under kind 2. Searching 全部 for 88
    // finds nothing because the card number is not among its columns here, while naming 卡号 finds
    // the card 8801 of G02. The underscore needs one more character after 张.
    const struct
    {
        const char* item;
        const char* text;
        int kind;
        const char* codes;
    } cases[] = {
        {"全部", "", 1, "G01,G02,G03"}, {"全部", "zs", 1, "G01,G03"}, {"简拼", "zs", 2, "K01"},
        {"全部", "88", 1, ""},          {"卡号", "88", 1, "G02"},     {"名称", "张_", 1, "G01,G03"},
    };
    for (const auto& c : cases) {
        DataSet partners;
        foundation::FilterPartners(QString::fromUtf8(c.item), QString::fromUtf8(c.text), partners, c.kind);
        EXPECT_EQ(columnTexts(partners, QStringLiteral("BM")), split(c.codes)) << c.item << " " << c.text;
    }

    // With an alias, for lists that join the partner table.
    const Condition card =
        foundation::PartnerFilterCondition(QStringLiteral("全部"), QStringLiteral("88"), QStringLiteral("W"), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select W.BM from BM_WLDW W where ") + card.sql, card.params).toString(),
              QStringLiteral("G02"));
}

// Each test of the fixture runs once for each of the two engines, so an expected result may not
// depend on how one of them sorts, compares or limits rows.
INSTANTIATE_TEST_SUITE_P(Engines, PagingDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
