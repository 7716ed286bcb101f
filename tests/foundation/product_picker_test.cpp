// The product picker's rules without its windows: the caller's options, the list of a category
// under the supplier limit and the filter, ticking order, new products in a leaf category, typed
// values and look-ups, deletes, the row copy, saving, and the quick list's fields. The SQL runs on
// both engines.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::Answer;
using foundation::DataSet;
using foundation::DbKind;
using foundation::PickedCode;
using foundation::ProductCategory;
using foundation::ProductPicker;
using foundation::ProductPickerOptions;
using testing_support::columnTexts;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;

namespace {

// Drives the product picker as its windows would, against a small account set, and checks both the
// rows it holds and what reaches the database. A picker is started, given a category and loaded,
// which the helper open() does in that order; edits, new rows and deletes then stay in its rows
// until save() writes them. Messages and code pickers are scripted before the call that triggers
// them, and rights, captions and limits come from the context of the shared data module. The
// option parsing at the top needs no database and runs as a suite of its own.
const QString kNotice = QStringLiteral("提示：");
// The last value is false for a category without children; the tests pass true for 01, which has
// some. The two products stored here end in 0001 and 0002, so the next free code is 01010003.
const ProductCategory kBiscuits{QStringLiteral("0101"), QStringLiteral("0101.饼干"), false};

// ---------------------------------------------------------------------------------------------
// The caller's options

struct OptionsCase
{
    // Also serves as the test's name in GoogleTest, so it has to be unique and made of plain
    // letters and digits.
    const char* name;
    // The first entry is a supplier code or the add-mode marker, the second the choice flag;
    // either may be absent.
    QStringList entries;
    // The expected supplier, which is empty when the first entry was the marker.
    const char* supplier;
    bool addMode;
    bool singleChoice;
};

class PickerOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(PickerOptionsTest, ComeFromTheLeadingEntriesWhichAreCleared)
{
    const OptionsCase& c = GetParam();
    // A copy, because the call empties the list it is given and the test parameter is const.
    QStringList list = c.entries;
    const ProductPickerOptions options = foundation::takeProductPickerOptions(list);
    EXPECT_EQ(options.supplier, QString::fromLatin1(c.supplier));
    EXPECT_EQ(options.addMode, c.addMode);
    EXPECT_EQ(options.singleChoice, c.singleChoice);
    // Both entries are consumed whatever they held, including a flag that changes nothing.
    EXPECT_TRUE(list.isEmpty());
}

// Only "0" as the second entry asks for a single choice; "1" or no entry means multiple choice.
const OptionsCase kOptionsCases[] = {
    {"EmptyListIsMultipleChoice", {}, "", false, false},
    {"SupplierAlone", {"10001"}, "10001", false, false},
    {"SupplierSingleChoice", {"10001", "0"}, "10001", false, true},
    {"AnythingButZeroIsMultiple", {"", "1"}, "", false, false},
    {"AddMode", {"@@AddNewCode@@", "0"}, "", true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PickerOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         [](const ::testing::TestParamInfo<OptionsCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// An account set with categories, products and units

class ProductPickerTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // Leaves m_scopedPickers null, which TearDown tolerates.
        if (!setUpTables({"BM_SP", "BM_SPLB", "BM_JLDW", "GG_QX", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // Both attribute tables are created but only BM_SX02 gets rows; the look-up tests use
        // BM_SX03 as the empty one.
        for (const char* table : {"BM_SX02", "BM_SX03"})
            db().exec(QStringLiteral("create table %1 (BM varchar(10), MC varchar(50), JP varchar(20), "
                                     "QY_FLAG varchar(1))")
                          .arg(QLatin1String(table)));
        // Sales lines name their product in `SPBM`.
        db().exec(QStringLiteral("create table XSD_MX (ID varchar(20), SPBM varchar(30))"));
        // The refusal to delete a product in use names the table by this display name.
        db().exec(QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values ('1','XSD_MX','销售单')"));
        // Without the SPBM row here nothing would tell the picker that sales lines refer to
        // products.
        db().exec(
            QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values ('XSD_MX',10,'ID'),('XSD_MX',20,'SPBM')"));
        // Puts product 01010001 in use, so it cannot be deleted, while 01010002 stays free.
        db().exec(QStringLiteral("insert into XSD_MX (ID,SPBM) values ('XS001','01010001')"));
        // The message about the missing right shows this name for SPTZ.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('20','商品资料修改权','SPTZ')"));

        // FL holds the parent's code, or "*" at the top level: 0101 and 0102 belong to 01.
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values ('01','食品','*','T'),"
                                 "('0101','饼干','01','T'),('0102','饮料','01','T'),('02','日化','*','T')"));
        // The last two rows must never be listed: 02000002 is disabled and 99999999 has no
        // category. That leaves four products under the root.
        for (const char* row : {"01010001|苏打饼干|0101|T|10001|6901234567892|包", "01010002|夹心饼干|0101|T|10002||盒",
                                "01020001|可乐|0102|T|10001||瓶", "02000001|洗衣粉|02|T|10002||袋",
                                "02000002|旧肥皂|02|F|||块", "99999999|无类商品||T|||个"})
            addProduct(row);
        // "个" occurs in two unit names and "箱" in one, which gives the look-ups an unclear and a
        // clear case.
        db().exec(QStringLiteral("insert into BM_JLDW (BM,MC,JP,QY_FLAG) values ('01','个','G','T'),"
                                 "('02','箱','X','T'),('03','个体','GT','T')"));
        // "红" occurs in 红色 and in 深红, while the initials LS belong to 蓝色 alone.
        db().exec(QStringLiteral("insert into BM_SX02 (BM,MC,JP,QY_FLAG) values ('01','红色','HS','T'),"
                                 "('02','深红','SH','T'),('03','蓝色','LS','T')"));

        m_module.context().loginName = QStringLiteral("zhang");
        // The rights are one text of quoted codes separated by commas, and the quotes belong to
        // it.
        m_module.context().otherRights = QStringLiteral("'SPTZ','SEE_CB'");
        // Captions go by position from SX01, so the second, 颜色, names SX02 in the pickers and the
        // quick list.
        m_module.context().attributeCaptions = {QStringLiteral("规格"), QStringLiteral("颜色"), QStringLiteral("产地"),
                                                QStringLiteral("等级")};
        m_scopedPickers = std::make_unique<ScopedPickers>(m_pickers);
    }

    void TearDown() override
    {
        // The scripted pickers are withdrawn before the base class takes down what it set up.
        m_scopedPickers.reset();
        CatalogueTablesTest::TearDown();
    }

    ScriptedPrompter& prompts() { return m_prompts; }

    /// "code|name|category|enabled|supplier|barcode|unit"; empty parts are null.
    void addProduct(const char* row)
    {
        // A row needs all seven parts, empty ones included, since the parts are read by index.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        // Turns an empty part into null. Code, name and enabled flag bypass it and are stored as
        // they stand.
        auto value = [&](int i) { return c.at(i).isEmpty() ? QVariant() : QVariant(c.at(i)); };
        db().exec(QStringLiteral("insert into BM_SP (BM,MC,LB,QY_FLAG,GHSBM,TM,JLDW) "
                                 "values (:bm,:mc,:lb,:qy,:ghs,:tm,:dw)"),
                  {{"bm", c.at(0)},
                   {"mc", c.at(1)},
                   {"lb", value(2)},
                   {"qy", c.at(3)},
                   {"ghs", value(4)},
                   {"tm", value(5)},
                   {"dw", value(6)}});
    }

    /// The picker started on a category with its list loaded (unpaged).
    void open(ProductPicker& picker, const ProductCategory& category = {})
    {
        // The list is still empty after the start; the load fills it, for the category set by
        // then.
        picker.start();
        picker.setCategory(category);
        // A page state left at its defaults gives the whole list on one page.
        foundation::PageState state;
        picker.load(state, foundation::kFilterAll, {});
    }

    static QStringList codes(const DataSet& rows) { return columnTexts(rows, QStringLiteral("BM")); }

    // Reads the database and not the picker's rows, so it tells saved values from pending ones.
    // The result is null when the product does not exist, too.
    QVariant stored(const QString& code, const char* field)
    {
        return db().scalar(QStringLiteral("select %1 from BM_SP where BM=:bm").arg(QLatin1String(field)),
                           {{"bm", code}});
    }

    ScriptedPrompter m_prompts;
    // Declared after the prompter it refers to, so it is destroyed first and never outlives it.
    ScopedPrompter m_scoped{m_prompts};
    ScriptedPickers m_pickers;
    std::unique_ptr<ScopedPickers> m_scopedPickers;
};

TEST_P(ProductPickerTest, ListsTheEnabledProductsOfACategoryAPageAtATime)
{
    ProductPicker picker;
    picker.start();
    // One field more than the product fields: the tick column XZ, which comes first.
    ASSERT_EQ(picker.products().fieldNames().size(), foundation::productPickerFields().size() + 1);
    EXPECT_EQ(picker.products().fieldNames().first().toUpper(), QStringLiteral("XZ"));
    EXPECT_EQ(picker.products().rowCount(), 0);

    foundation::PageState state;
    picker.load(state, foundation::kFilterAll, {});
    EXPECT_EQ(codes(picker.products()), (QStringList{"01010001", "01010002", "01020001", "02000001"}))
        << "the root lists every enabled, categorised product";
    // Filling the list must not count as an edit, or the next save would have something to write.
    EXPECT_FALSE(picker.products().hasPendingChanges());

    // A category with children lists the products of those children: two from 0101 and one from
    // 0102.
    picker.setCategory({QStringLiteral("01"), QStringLiteral("01.食品"), true});
    picker.load(state, foundation::kFilterAll, {});
    EXPECT_EQ(codes(picker.products()), (QStringList{"01010001", "01010002", "01020001"}));
    // The filter narrows the category's list and does not replace it; 可乐 drops out.
    picker.load(state, QStringLiteral("名称"), QStringLiteral("饼干"));
    EXPECT_EQ(codes(picker.products()), (QStringList{"01010001", "01010002"}));

    // An empty category means the root again.
    picker.setCategory({});
    // Four products at three a page make two pages, and the second holds the fourth product alone.
    // The load writes both counts back into the state.
    state.pageSize = 3;
    state.pageNumber = 2;
    picker.load(state, foundation::kFilterAll, {});
    EXPECT_EQ(codes(picker.products()), QStringList{"02000001"});
    EXPECT_EQ(state.recordCount, 4);
    EXPECT_EQ(state.pageCount, 2);
}

TEST_P(ProductPickerTest, TheSupplierLimitsTheListOnlyWhileTheOptionIsOn)
{
    // The limit needs the option and a supplier together; either one alone leaves the list whole.
    // Supplier 10001 has the products 01010001 and 01020001.
    const struct
    {
        const char* name;
        bool limit;
        const char* supplier;
        const char* listed;
    } cases[] = {
        {"limit with supplier", true, "10001", "01010001,01020001"},
        {"limit without supplier", true, "", "01010001,01010002,01020001,02000001"},
        {"no limit", false, "10001", "01010001,01010002,01020001,02000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_module.context().limitToLastSupplier = c.limit;
        // The three values are supplier, add mode and single choice, in that order.
        ProductPicker picker({QString::fromLatin1(c.supplier), false, false});
        open(picker);
        EXPECT_EQ(codes(picker.products()).join(u','), QString::fromLatin1(c.listed));
    }
}

TEST_P(ProductPickerTest, TickedCodesKeepTheirOrderAcrossPages)
{
    ProductPicker picker;
    picker.start();
    foundation::PageState state;
    state.pageSize = 2;
    picker.load(state, foundation::kFilterAll, {});
    // Ticked from the bottom up, so the expected selection shows the order of ticking and not that
    // of the rows.
    picker.toggle(1);
    picker.toggle(0);
    EXPECT_EQ(picker.mark(0), QStringLiteral("T"));

    state.pageNumber = 2;
    picker.load(state, foundation::kFilterAll, {});
    ASSERT_EQ(codes(picker.products()), (QStringList{"01020001", "02000001"}));
    // Ticks go by product code and not by row: row 0 was ticked on the first page, but here it is
    // another product.
    EXPECT_EQ(picker.mark(0), QStringLiteral("F"));
    picker.toggle(1);
    EXPECT_EQ(picker.selection(), (QStringList{"01010002", "01010001", "02000001"}));
    // Ticks what is not ticked yet and appends it: 02000001 keeps its third place and 01020001
    // becomes the fourth.
    picker.selectPage();
    EXPECT_EQ(picker.selection(), (QStringList{"01010002", "01010001", "02000001", "01020001"}));
    picker.toggle(0);
    EXPECT_EQ(picker.mark(0), QStringLiteral("F"));
    picker.selectPage();
    // Takes out the codes of this page alone; the two ticked on the first page remain in their
    // order.
    picker.clearPage();
    EXPECT_EQ(picker.selection(), (QStringList{"01010002", "01010001"}));

    EXPECT_TRUE(picker.choose(1));
    EXPECT_EQ(picker.selection().size(), 2) << "the current row is taken only when nothing is ticked";
}

TEST_P(ProductPickerTest, ChoosingWithoutTicksTakesTheCurrentRowAndSingleChoiceIgnoresTicks)
{
    // With single choice a tick has no effect, neither on the selection nor on the mark.
    ProductPicker single({{}, false, true});
    open(single, kBiscuits);
    single.toggle(0);
    EXPECT_TRUE(single.selection().isEmpty());
    EXPECT_EQ(single.mark(0), QStringLiteral("F"));
    // The row passed in becomes the selection, replacing nothing, as the tick before it was
    // ignored.
    EXPECT_TRUE(single.choose(1));
    EXPECT_EQ(single.selection(), QStringList{"01010002"});

    // Add mode with single choice. The category has two products, but neither is loaded.
    ProductPicker empty({{}, true, true});
    open(empty, kBiscuits);
    EXPECT_EQ(empty.products().rowCount(), 0) << "add mode starts with an empty list";
    // -1 stands for no current row; with nothing ticked there is nothing to choose, so the call
    // fails.
    EXPECT_FALSE(empty.choose(-1));
}

TEST_P(ProductPickerTest, NewProductsAreAddedInALeafCategoryOnly)
{
    ProductPicker picker;
    open(picker);
    // The root and a category with children are refused with different messages, and both give -1.
    prompts().expectMessage(kNotice, QStringLiteral("请先在左侧窗口中选择具体的[商品类别]！"));
    EXPECT_EQ(picker.appendProduct(), -1);
    picker.setCategory({QStringLiteral("01"), QStringLiteral("01.食品"), true});
    prompts().expectMessage(kNotice, QStringLiteral("请先在左侧窗口中选择[01.食品]的最下一级类别！"));
    EXPECT_EQ(picker.appendProduct(), -1);
    // Still the four loaded rows, so a refused call leaves no half-made row behind.
    EXPECT_EQ(picker.products().rowCount(), 4);

    open(picker, kBiscuits);
    // Row 0 has the unit 包 and the last row has 盒. Visiting row 0 must not decide the unit of the
    // new product.
    picker.rowReached(0);
    const int row = picker.appendProduct();
    // The list held rows 0 and 1, so the new one is row 2; the assertion is fatal because the
    // checks below read that row.
    ASSERT_EQ(row, 2);
    const DataSet& rows = picker.products();
    // One above the highest code in the category, 01010002.
    EXPECT_EQ(rows.value(row, QStringLiteral("BM")).toString(), QStringLiteral("01010003"));
    EXPECT_EQ(rows.value(row, QStringLiteral("LB")).toString(), QStringLiteral("0101"));
    EXPECT_EQ(rows.value(row, QStringLiteral("JLDW")).toString(), QStringLiteral("盒")) << "the last row's unit";
    // Flags that a new product gets without the user setting them; the database is checked for one
    // of them after the save.
    for (const auto& [field, flag] : {std::pair{"ZP_FLAG", "F"}, {"DZ_FLAG", "T"}, {"JF_FLAG", "T"}, {"QY_FLAG", "T"}})
        EXPECT_EQ(rows.value(row, QString::fromLatin1(field)).toString(), QString::fromLatin1(flag)) << field;
    picker.setName(row, QStringLiteral("曲奇"));
    EXPECT_EQ(picker.appendProduct(), 3);
    // 01010003 is not stored yet, so the numbering has to count the unsaved rows too, or both new
    // products would get the same code.
    EXPECT_EQ(rows.value(3, QStringLiteral("BM")).toString(), QStringLiteral("01010004"));
    picker.setName(3, QStringLiteral("薄脆"));

    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    ASSERT_TRUE(picker.save());
    EXPECT_EQ(stored(QStringLiteral("01010003"), "MC").toString(), QStringLiteral("曲奇"));
    // The second row took its unit from the first, which had itself inherited it.
    EXPECT_EQ(stored(QStringLiteral("01010004"), "JLDW").toString(), QStringLiteral("盒"));
    EXPECT_EQ(stored(QStringLiteral("01010004"), "DZ_FLAG").toString(), QStringLiteral("T"));
}

TEST_P(ProductPickerTest, AddModeStartsTheCategoryAfterItsStoredCodesWithTheUnitLastReached)
{
    // The list starts empty in add mode, so neither code nor unit can come from a loaded row.
    ProductPicker picker({{}, true, true});
    open(picker, kBiscuits);
    const int first = picker.appendProduct();
    ASSERT_EQ(first, 0);
    // The stored codes are consulted although none is listed, giving 01010003 after 01010002.
    EXPECT_EQ(picker.products().value(first, QStringLiteral("BM")).toString(), QStringLiteral("01010003"));
    // There is no earlier row to take a unit from, and the units of the stored products are not
    // used.
    EXPECT_TRUE(picker.products().value(first, QStringLiteral("JLDW")).isNull());
    // Set directly on the row, without the look-up; the next new row still takes it over.
    picker.products().setValue(first, QStringLiteral("JLDW"), QStringLiteral("箱"));
    const int second = picker.appendProduct();
    EXPECT_EQ(picker.products().value(second, QStringLiteral("BM")).toString(), QStringLiteral("01010004"));
    EXPECT_EQ(picker.products().value(second, QStringLiteral("JLDW")).toString(), QStringLiteral("箱"));
}

TEST_P(ProductPickerTest, TypedCodesBarcodesNamesAndPricesFollowTheirRules)
{
    ProductPicker picker;
    open(picker, kBiscuits);
    const int row = 1;
    // An empty code is refused silently: no message is scripted for it.
    EXPECT_FALSE(picker.setCode(row, QString()));
    prompts().expectMessage(kNotice, QStringLiteral("该编码已存在!"));
    // 02000001 belongs to another category and is not in the loaded list, so the duplicate is
    // found in the product table.
    EXPECT_FALSE(picker.setCode(row, QStringLiteral("02000001")));
    EXPECT_TRUE(picker.setCode(row, QStringLiteral("01019999")));
    EXPECT_EQ(picker.products().value(row, QStringLiteral("BM")).toString(), QStringLiteral("01019999"));

    // The question names the product that has the barcode already, and the answer decides whether
    // the value is kept.
    const QString shared = QStringLiteral("该条码已被[苏打饼干(01010001)]使用，您确信输入正确吗?");
    prompts().expectQuestion(kNotice, shared, Answer::No);
    picker.setBarcode(row, QStringLiteral("6901234567892"));
    // After "No" the field is as before, which is null for this product.
    EXPECT_TRUE(picker.products().value(row, QStringLiteral("TM")).isNull());
    prompts().expectQuestion(kNotice, shared, Answer::Yes);
    picker.setBarcode(row, QStringLiteral("6901234567892"));
    EXPECT_EQ(picker.products().value(row, QStringLiteral("TM")).toString(), QStringLiteral("6901234567892"));
    // An empty barcode is stored as null and raises no question.
    picker.setBarcode(row, QString());
    EXPECT_TRUE(picker.products().value(row, QStringLiteral("TM")).isNull());

    picker.setName(row, QStringLiteral("奶油饼干"));
    // Setting the name derives the initials as well, here one pinyin letter for each of the four
    // characters.
    EXPECT_EQ(picker.products().value(row, QStringLiteral("JP")).toString(), QStringLiteral("NYBG"));

    EXPECT_TRUE(picker.CheckNumeric(row, QStringLiteral("JJ"), QStringLiteral("3.5")));
    // The value typed for JJ is copied into GZJ; the check after LSJ shows that other prices leave
    // GZJ alone.
    EXPECT_DOUBLE_EQ(picker.products().value(row, QStringLiteral("GZJ")).toDouble(), 3.5);
    EXPECT_TRUE(picker.CheckNumeric(row, QStringLiteral("LSJ"), QStringLiteral("4.8")));
    EXPECT_DOUBLE_EQ(picker.products().value(row, QStringLiteral("GZJ")).toDouble(), 3.5);
    // The title has no colon here, unlike kNotice, so that constant would not match.
    prompts().expectMessage(QStringLiteral("提示"), QStringLiteral("[进价]的值[3,6]不是合法的数字！"));
    EXPECT_FALSE(picker.CheckNumeric(row, QStringLiteral("JJ"), QStringLiteral("3,6")));
    // The rejected text does not touch the field, which keeps 3.5.
    EXPECT_DOUBLE_EQ(picker.products().value(row, QStringLiteral("JJ")).toDouble(), 3.5);
}

struct LookUpCase
{
    const char* name;
    const char* field;
    // The text typed into the field; when a picker is expected it must receive this same text.
    const char* typed;
    bool picker; ///< the code picker is expected
    const char* pickerCaption;
    const char* pickerTable;
    std::optional<const char*> picked; ///< the picker's answer (a name); nullopt: cancelled
    // The expected return value of the look-up, which is false only for a cancelled picker in
    // these cases.
    bool stores;
    // The expected field value afterwards; 旧值 means that the field was left alone.
    const char* stored;
};

// A suite of its own on the same account set; it inherits the fixture but not the engine
// parameters.
class ProductLookUpTest : public ProductPickerTest
{
};

TEST_P(ProductLookUpTest, AttributesAndUnitsAreLookedUpAndPickedWhenNotClear)
{
    // Attributes and units differ when nothing matches: an attribute keeps the typed text, a unit
    // must come from its table and opens the picker. In both, a single match by code, initials or
    // name is stored as its name, and several matches open the picker.
    const LookUpCase cases[] = {
        {"attribute without match keeps the text", "SX02", "绿色", false, "", "", std::nullopt, true, "绿色"},
        {"attribute by code", "SX02", "03", false, "", "", std::nullopt, true, "蓝色"},
        {"attribute by initials", "SX02", "ls", false, "", "", std::nullopt, true, "蓝色"},
        {"attribute with several matches", "SX02", "红", true, "颜色", "BM_SX02", "深红", true, "深红"},
        {"attribute picker cancelled", "SX02", "红", true, "颜色", "BM_SX02", std::nullopt, false, "旧值"},
        {"empty attribute table", "SX03", "江苏", false, "", "", std::nullopt, true, "江苏"},
        {"unit with one match", "JLDW", "箱", false, "", "", std::nullopt, true, "箱"},
        {"unit without match", "JLDW", "打", true, "计量单位", "BM_JLDW", "箱", true, "箱"},
        {"unit with several matches", "JLDW", "个", true, "计量单位", "BM_JLDW", "个体", true, "个体"},
        {"unit picker cancelled", "JLDW", "打", true, "计量单位", "BM_JLDW", std::nullopt, false, "旧值"},
    };
    ProductPicker picker;
    open(picker, kBiscuits);
    for (const LookUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString field = QString::fromLatin1(c.field);
        const QString typed = QString::fromUtf8(c.typed);
        // Put back before each case, so a value left by the previous case cannot pass for a
        // result, and a cancelled picker shows as 旧值.
        picker.products().setValue(0, field, QStringLiteral("旧值"));
        if (c.picker) {
            std::optional<PickedCode> answer;
            // The code 99 is in neither table. The field must receive the picked name, and the
            // code plays no part in the result.
            if (c.picked)
                answer = PickedCode{QStringLiteral("99"), QString::fromUtf8(*c.picked)};
            m_pickers.expectCode(QString::fromUtf8(c.pickerCaption), typed, QString::fromLatin1(c.pickerTable), answer);
        }
        EXPECT_EQ(picker.lookUp(0, field, typed), c.stores);
        EXPECT_EQ(picker.products().value(0, field).toString(), QString::fromUtf8(c.stored));
        // Checked within the loop so that a picker which was expected but never opened is reported
        // under its own case.
        m_pickers.verifyAllUsed();
    }

    // Opened on request and not by typing, the picker gets an empty search text.
    m_pickers.expectCode(QStringLiteral("计量单位"), QString(), QStringLiteral("BM_JLDW"),
                         PickedCode{QStringLiteral("02"), QStringLiteral("箱")});
    EXPECT_TRUE(picker.pickFor(1, QStringLiteral("JLDW")));
    EXPECT_EQ(picker.products().value(1, QStringLiteral("JLDW")).toString(), QStringLiteral("箱"));
    // A cancelled picker makes the call return false, as in the look-up.
    m_pickers.expectCode(QStringLiteral("颜色"), QString(), QStringLiteral("BM_SX02"), std::nullopt);
    EXPECT_FALSE(picker.pickFor(1, QStringLiteral("SX02")));
    EXPECT_FALSE(picker.lookUp(1, QStringLiteral("MC"), QStringLiteral("x"))) << "no look-up behind other fields";
}

TEST_P(ProductPickerTest, ProductsInUseAreNotDeleted)
{
    ProductPicker picker;
    open(picker, kBiscuits);
    // Names the table that holds the product, taken from the catalogue rows made in SetUp.
    prompts().expectMessage(kNotice, QStringLiteral("该[商品]在[销售单]中已使用，不能删除！"));
    EXPECT_FALSE(picker.deleteProduct(0));
    // No sales line names the second product, so its row leaves the list at once without a
    // question.
    EXPECT_TRUE(picker.deleteProduct(1));
    EXPECT_EQ(codes(picker.products()), QStringList{"01010001"});
    EXPECT_FALSE(stored(QStringLiteral("01010002"), "MC").isNull()) << "a delete waits for the save";
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(picker.save());
    // The save carries out the pending delete, so the product can no longer be read.
    EXPECT_TRUE(stored(QStringLiteral("01010002"), "MC").isNull());
}

TEST_P(ProductPickerTest, ACopiedRowIsPastedWithoutItsCode)
{
    ProductPicker picker;
    open(picker, kBiscuits);
    EXPECT_FALSE(picker.hasCopy());
    // Changed before the copy and not saved, so the paste shows that the copy takes the row's
    // current values and not the stored ones.
    picker.CheckNumeric(0, QStringLiteral("PFJ"), QStringLiteral("2.5"));
    picker.copyRow(0);
    EXPECT_TRUE(picker.hasCopy());
    picker.pasteRow(1);
    const DataSet& rows = picker.products();
    // The row keeps its own code; taking the copied one would make two products with the same key.
    EXPECT_EQ(rows.value(1, QStringLiteral("BM")).toString(), QStringLiteral("01010002"));
    // The barcode is copied as well, and without the question that typing a used barcode raises.
    for (const char* field : {"MC", "TM", "JLDW", "LB"})
        EXPECT_EQ(rows.value(1, QString::fromLatin1(field)), rows.value(0, QString::fromLatin1(field))) << field;
    EXPECT_DOUBLE_EQ(rows.value(1, QStringLiteral("PFJ")).toDouble(), 2.5);
    // The pasted row counts as a change to an existing product, not as a new one.
    EXPECT_EQ(rows.rowState(1), DataSet::RowState::Modified);
}

TEST_P(ProductPickerTest, SavingNeedsTheRightACategoryAndACodeAndKeepsEditsOnFailure)
{
    ProductPicker picker;
    open(picker, kBiscuits);
    // Added while the right is still there; it is withdrawn afterwards, so the refusal comes from
    // the save.
    const int row = picker.appendProduct();
    m_module.context().otherRights = QStringLiteral("'SEE_CB'");
    prompts().expectMessage(
        kNotice, QStringLiteral("对不起，您没有[商品资料修改权]！\n\n请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_FALSE(picker.save());
    // The refused save wrote nothing, and the new row stays in the picker for the cases below.
    EXPECT_TRUE(stored(QStringLiteral("01010003"), "BM").isNull());

    m_module.context().otherRights = QStringLiteral("'SPTZ'");
    // With both values missing the code is the one reported, so it comes before the category.
    const struct
    {
        const char* name;
        bool clearCategory;
        bool clearCode;
        const char* missing;
    } cases[] = {
        {"no category", true, false, "类别"},
        {"no code", false, true, "商品编码"},
        {"neither", true, true, "商品编码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set in each case, so no case depends on what the one before it left.
        picker.products().setValue(row, QStringLiteral("LB"),
                                   c.clearCategory ? QVariant() : QVariant(QStringLiteral("0101")));
        picker.products().setValue(row, QStringLiteral("BM"),
                                   c.clearCode ? QVariant() : QVariant(QStringLiteral("01010003")));
        prompts().expectMessage(kNotice, QStringLiteral("当前行的[") + QString::fromUtf8(c.missing) +
                                             QStringLiteral("]还没有填呢！"));
        EXPECT_FALSE(picker.save());
        // Gives the row to return to, here the appended one at index 2.
        EXPECT_EQ(picker.rowMissingValue(), row);
    }

    // Someone else deletes an edited product meanwhile: the batch fails whole and stays pending.
    picker.products().setValue(row, QStringLiteral("LB"), QStringLiteral("0101"));
    // With category and code back in place, the save gets past the check for missing values and
    // reaches the database.
    picker.products().setValue(row, QStringLiteral("BM"), QStringLiteral("01010003"));
    // The batch now holds an insert of 01010003 and an update of 01010002.
    picker.setName(1, QStringLiteral("巧克力夹心饼干"));
    // Removed behind the picker's back, so the update will find no row to change.
    db().exec(QStringLiteral("delete from BM_SP where BM='01010002'"));
    prompts().expectMessage(kNotice, QStringLiteral("保存失败！原因：表BM_SP中要更新的记录已被他人修改或删除"));
    EXPECT_FALSE(picker.save());
    // Back to -1: this failure is not about a missing value, and the row from the earlier refusals
    // must not linger.
    EXPECT_EQ(picker.rowMissingValue(), -1);
    EXPECT_TRUE(picker.products().hasPendingChanges());
    // The insert was valid on its own but is undone along with the failed update.
    EXPECT_TRUE(stored(QStringLiteral("01010003"), "BM").isNull());
    // The typed name survives the failure, so the user does not lose the edit.
    EXPECT_EQ(picker.products().value(1, QStringLiteral("MC")).toString(), QStringLiteral("巧克力夹心饼干"));
}

TEST_P(ProductPickerTest, TheQuickListShowsItsFiveFieldsAndTheAllowedPrices)
{
    // LSJ appears as soon as one of the other prices is allowed, though no case names it. JJ stays
    // out of this list even when it is allowed and costs are not hidden.
    const struct
    {
        const char* name;
        const char* prices;
        bool costHidden;
        const char* shown;
    } cases[] = {
        {"no prices", "", false, "BM,MC,SX01,SX02,JLDW"},
        {"wholesale", "PFJ", true, "BM,MC,SX01,SX02,JLDW,PFJ,LSJ"},
        {"member and fifth", "HYJ,P5,JJ", false, "BM,MC,SX01,SX02,JLDW,LSJ,HYJ,P5"},
    };
    // Outlives the models built in the loop, which point to it.
    DataSet matches;
    matches.open(db(), QStringLiteral("select * from BM_SP where LB='0101' order by BM"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_module.context().costHidden = c.costHidden;
        // A new model for each case, so fields shown by an earlier case do not stay visible.
        foundation::DataSetModel fields(&matches);
        foundation::setupProductListFields(fields, QString::fromLatin1(c.prices));
        QStringList shown;
        for (int column = 0; column < fields.columnCount(); ++column)
            if (fields.fieldInfo(fields.fieldName(column)).visible)
                shown << fields.fieldName(column).toUpper();
        EXPECT_EQ(shown.join(u','), QString::fromLatin1(c.shown));
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("BM")).caption, QStringLiteral("商品编码"));
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("SX02")).caption, QStringLiteral("颜色"));
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("MC")).displayWidth, 30);
        // Captions are set for hidden fields too: PFJ is visible in one of the three cases.
        EXPECT_EQ(fields.fieldInfo(QStringLiteral("PFJ")).caption, QStringLiteral("批发价"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ProductPickerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
// Needed besides the one above, which covers ProductPickerTest alone; a parameterised suite does
// not run without its own instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, ProductLookUpTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
