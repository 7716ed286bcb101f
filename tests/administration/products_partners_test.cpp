// The products and partners lists on both engines: which rows a category node or a kind lists, the
// code and unit of a new product, the supplier code typed for a product, the deletes of partners
// that documents name, and the partner's own company data written and read back.

#include "administration/partners.h"
#include "administration/products.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"

#include <gtest/gtest.h>

using administration::Partners;
using administration::Products;
using foundation::DbKind;
using foundation::ProductCategory;
using testing_support::columnTexts;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kTip = QStringLiteral("提示：");

// Case tables keep their Chinese text as narrow literals; this decodes them as UTF-8, whatever the
// locale of the machine.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Runs on the engine given as the test parameter. SetUp fills a small catalogue that the tests
// rely on by exact code, so a row added here can change the expected lists and the next free
// codes.
class ProductsPartnersTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // Without the tables there is nothing to fill, so the setup ends here before the first
        // statement is sent.
        if (!setUpTables({"BM_SP", "BM_SPLB", "BM_WLDW", "BM_HYJB", "GG_QX", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // Sales documents name their customer in `DWBM` and their products in `SPBM`.
        db().exec(QStringLiteral("create table XSD_ZB (ID varchar(20), DWBM varchar(15))"));
        db().exec(QStringLiteral("create table XSD_MX (ID varchar(20), SPBM varchar(30))"));
        // Registers the two sales tables and their columns. The delete tests expect the refusal to
        // quote the display name given here, 销售单 for a partner and 销售单明细 for a product.
        db().exec(QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values ('1','XSD_ZB','销售单'),"
                                 "('2','XSD_MX','销售单明细')"));
        db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values ('XSD_ZB',10,'ID'),"
                                 "('XSD_ZB',20,'DWBM'),('XSD_MX',10,'ID'),('XSD_MX',20,'SPBM')"));
        // Member 20001 and supplier 10001 are now named by documents, while 20002 and 30001 are
        // not, which gives the delete test both outcomes.
        db().exec(QStringLiteral("insert into XSD_ZB (ID,DWBM) values ('XS001','20001'),('XS002','10001')"));
        // The refusal for a missing right shows the name stored here, 会员删除权, and not the code
        // HY_Delete.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('14','会员删除权','HY_Delete'),"
                                 "('05','会员资料修改权','HY_BJ')"));

        // A tree of two levels: 01 is the parent, 0101 and 0102 are its leaves. Leaf 0102 gets no
        // product, so that the first code of an empty leaf can be tested.
        db().exec(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values ('01','食品','*','T'),"
                                 "('0101','饼干','01','T'),('0102','饮料','01','T')"));
        // Code, name, category, enabled flag and unit. One row is disabled, one has no category
        // and one carries the root sign % as its category. 01010003 stands before 01010002 on
        // purpose of the lists: they are expected in code order, not in the order of insertion.
        const char* products[] = {"01010001|苏打饼干|0101|T|包", "01010003|夹心饼干|0101|T|盒",
                                  "01010002|旧饼干|0101|F|袋", "99990001|无类商品||T|个", "88880001|根类商品|%|T|瓶"};
        for (const char* row : products) {
            const QStringList c = utf8(row).split(u'|');
            // The split keeps empty parts, so 99990001 yields an empty third field. It is bound as
            // null, because the product is meant to have no category at all.
            db().exec(QStringLiteral("insert into BM_SP (BM,MC,LB,QY_FLAG,JLDW) values (:bm,:mc,:lb,:qy,:dw)"),
                      {{"bm", c.at(0)},
                       {"mc", c.at(1)},
                       {"lb", c.at(2).isEmpty() ? QVariant() : QVariant(c.at(2))},
                       {"qy", c.at(3)},
                       {"dw", c.at(4)}});
        }
        // Code, name, kind and two balances. Kind 1 is listed as supplier, 2 as member and 3 as
        // customer; 20002 is the one row with balances, 5.5 and 2.
        for (const char* row :
             {"10001|华丰食品|1|10|0", "20001|王会员|2|0|0", "20002|李会员|2|5.5|2", "30001|张三|3|0|0"}) {
            const QStringList c = utf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE) "
                                     "values (:bm,:mc,:lx,'T',:ys,:yus)"),
                      {{"bm", c.at(0)},
                       {"mc", c.at(1)},
                       {"lx", c.at(2).toInt()},
                       {"ys", c.at(3).toDouble()},
                       {"yus", c.at(4).toDouble()}});
        }
        m_module.context().loginName = QStringLiteral("zhang");
        // The rights are one string of quoted codes parted by commas. HY_Delete is left out here;
        // the partner delete test sets its own string for each case.
        m_module.context().otherRights = QStringLiteral("'SPTZ','SEE_GHS','HY_SEE','HY_BJ'");
        m_module.context().attributeCaptions = {utf8("规格"), utf8("颜色"), utf8("产地"), utf8("等级")};
    }

    // Category and filter are set between start and loadPage, so the page is loaded with both in
    // force. The helper returns void because ASSERT_TRUE does not compile in a function that
    // returns a value.
    void openProducts(Products& products, const ProductCategory& node, bool hideDisabled = true)
    {
        ASSERT_TRUE(products.start());
        products.setCategory(node);
        products.setHideDisabled(hideDisabled);
        ASSERT_TRUE(products.loadPage(foundation::kFilterAll, {}));
    }

    // The kind must be chosen before the page is loaded, since the rows a test then locates are
    // those of that kind.
    void openPartners(Partners& partners, const QString& kind)
    {
        ASSERT_TRUE(partners.start());
        partners.setKind(kind);
        ASSERT_TRUE(partners.loadPage(foundation::kFilterAll, {}));
    }

    // Declared before m_scoped, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the scripted prompter outlives the scope that uses it.
    ScriptedPrompter m_prompts;
    ScopedPrompter m_scoped{m_prompts};
};

TEST_P(ProductsPartnersTest, ANodeListsItsProductsWithTheWholeRecord)
{
    struct Case
    {
        const char* node;
        bool hideDisabled;
        QStringList codes;
    };
    const Case cases[] = {
        {"%", true, {"01010001", "01010003", "88880001", "99990001"}},
        {"0101", true, {"01010001", "01010003"}},
        {"0101", false, {"01010001", "01010002", "01010003"}},
        {"??", true, {"99990001"}},
        {"@@", true, {"88880001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + (c.hideDisabled ? " enabled only" : " all"));
        Products products;
        // The node code serves as caption too, as no message that would show the caption is
        // expected here.
        openProducts(products, {utf8(c.node), utf8(c.node), false}, c.hideDisabled);
        EXPECT_EQ(columnTexts(products.products(), QStringLiteral("BM")), c.codes);
        EXPECT_TRUE(products.products().hasField(QStringLiteral("TCL_LR"))) << "the commission rates are edited here";
    }
}

TEST_P(ProductsPartnersTest, ANewProductTakesTheNextCodeOfItsLeafAndTheLastRowsUnit)
{
    struct Case
    {
        const char* node;
        const char* caption;
        bool hasChildren;
        const char* message; ///< the refusal; empty when added
        const char* code;
        const char* unit;
    };
    // Under 0101 the visible rows are 01010001 and 01010003; the last one gives number 0003 + 1,
    // hence 01010004, and its unit 盒. Under 0102 there is no row, so numbering starts at 0001 and
    // the unit stays empty. A node with children is refused, and so is the root, although its case
    // says it has no children.
    const Case cases[] = {
        {"0101", "0101.饼干", false, "", "01010004", "盒"},
        {"0102", "0102.饮料", false, "", "01020001", ""},
        {"01", "01.食品", true, "请先在左侧窗口中选择[01.食品]的最下一级类别！", "", ""},
        {"%", "商品类别", false, "请先在左侧窗口中选择具体的[商品类别]！", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Products products;
        openProducts(products, {utf8(c.node), utf8(c.caption), c.hasChildren});
        // Counted before the append: a refusal must leave this number unchanged, and an accepted
        // product must land at exactly this index, behind the last row.
        const int before = products.products().rowCount();
        // An empty literal starts with the terminating zero, so this is true for the refused cases
        // alone. The message has to be scripted before the call that shows it.
        if (*c.message)
            m_prompts.expectMessage(kTip, utf8(c.message));
        const int row = products.appendProduct();
        if (*c.message) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(products.products().rowCount(), before);
            // A refused append returned -1, so there is no row whose values could be read.
            continue;
        }
        ASSERT_EQ(row, before);
        EXPECT_EQ(products.products().value(row, QStringLiteral("BM")).toString(), utf8(c.code));
        EXPECT_EQ(products.products().value(row, QStringLiteral("JLDW")).toString(), utf8(c.unit));
        // The new row is filed under the selected node without the caller setting it, and starts
        // enabled.
        EXPECT_EQ(products.products().value(row, QStringLiteral("LB")).toString(), utf8(c.node));
        EXPECT_EQ(products.products().value(row, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
    }
}

TEST_P(ProductsPartnersTest, AProductThatADocumentLineNamesIsNotDeleted)
{
    // Names the product that will be row 0. With disabled products hidden, the list holds 01010001
    // at row 0 and 01010003 at row 1.
    db().exec(QStringLiteral("insert into XSD_MX (ID,SPBM) values ('XS001','01010001')"));
    Products products;
    openProducts(products, {QStringLiteral("0101"), utf8("0101.饼干"), false});
    // One message is scripted for two deletes: the first is refused with it, the second must pass
    // without a prompt.
    m_prompts.expectMessage(kTip, utf8("该[商品]在[销售单明细]中已使用，不能删除！"));
    EXPECT_FALSE(products.deleteProduct(0));
    EXPECT_TRUE(products.deleteProduct(1)) << "01010003 is named nowhere";
    // The refused row is still listed and the deleted one is gone from the same list, without a
    // reload.
    EXPECT_EQ(columnTexts(products.products(), QStringLiteral("BM")), QStringList{"01010001"});
}

TEST_P(ProductsPartnersTest, ADeleteOfAPartnerThatADocumentNamesIsRefusedForEveryKind)
{
    const QString inUse = utf8("该[往来单位]在[销售单]中已使用，不能删除！");
    const QString noRight = utf8("对不起，您没有[会员删除权]！\n\n请在[系统维护->权限设置->其它]中设置！");
    struct Case
    {
        const char* name;
        QString kind;
        const char* code;
        bool deleteRight;
        QString message; ///< empty when the delete is accepted
    };
    // Member 20001 appears twice: with the right the document stops the delete, without it the
    // missing right is reported, so the right is tested before the use in documents. Suppliers and
    // customers do not need HY_Delete: the supplier gets as far as the document check without it,
    // and the customer is deleted.
    const Case cases[] = {
        {"supplier on a document", foundation::kSupplierKind, "10001", false, inUse},
        {"member on a document", foundation::kMemberKind, "20001", true, inUse},
        {"member without the right", foundation::kMemberKind, "20001", false, noRight},
        {"member on no document", foundation::kMemberKind, "20002", true, {}},
        {"customer on no document", foundation::kCustomerKind, "30001", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the Partners object is created, so each case works under its own rights. The
        // comma belongs to the added piece, which keeps the list well formed when it is left out.
        m_module.context().otherRights =
            QStringLiteral("'SEE_GHS','HY_SEE','HY_BJ'") + (c.deleteRight ? QStringLiteral(",'HY_Delete'") : QString());
        Partners partners;
        openPartners(partners, c.kind);
        const int row = partners.partners().locate(QStringLiteral("BM"), utf8(c.code));
        // A code that is not listed gives a negative row; the test stops rather than hand that to
        // the delete.
        ASSERT_GE(row, 0);
        if (!c.message.isEmpty())
            m_prompts.expectMessage(kTip, c.message);
        EXPECT_EQ(partners.deletePartner(row), c.message.isEmpty());
    }
}

TEST_P(ProductsPartnersTest, APartnersCompanyDataIsSavedAndReadBack)
{
    Partners partners;
    openPartners(partners, foundation::kSupplierKind);
    const int row = partners.appendPartner();
    // 10001 is the one supplier in the fixture, so the next code is 10002; the members and
    // customers with higher codes do not count.
    EXPECT_EQ(partners.partners().value(row, QStringLiteral("BM")).toString(), QStringLiteral("10002"));
    const std::pair<const char*, const char*> company[] = {{"MC", "江南贸易"},
                                                           {"NSBH", "91320100MA1XYZ123Q"},
                                                           {"KHYH", "工商银行南京分行"},
                                                           {"YHZH", "6222020402001234567"},
                                                           {"LXR", "赵经理"},
                                                           {"WEBSITE", "www.jn-trade.cn"},
                                                           {"ZYYW", "食品批发"},
                                                           {"BZ", "月结"}};
    for (const auto& [field, value] : company)
        partners.partners().setValue(row, utf8(field), utf8(value));
    m_prompts.expectMessage(kTip, utf8("保存成功！"));
    ASSERT_TRUE(partners.save(Partners::Report::Shown));

    // A second object loads its own rows, so the values compared below come from the database and
    // not from the edited list.
    Partners again;
    openPartners(again, foundation::kSupplierKind);
    // Located by code, so the check does not depend on where the saved row is sorted.
    const int saved = again.partners().locate(QStringLiteral("BM"), QStringLiteral("10002"));
    ASSERT_GE(saved, 0);
    for (const auto& [field, value] : company)
        EXPECT_EQ(again.partners().value(saved, utf8(field)).toString(), utf8(value)) << field;
}

TEST_P(ProductsPartnersTest, ATypedSupplierCodeIsLookedUpByCodeOrInitials)
{
    // Gives the supplier the initials that the case typed as hfs must find: a shorter text in the
    // other letter case.
    db().exec(QStringLiteral("update BM_WLDW set JP='HFSP' where BM='10001'"));
    struct Case
    {
        const char* typed;
        const char* code; ///< what `GHSBM` holds afterwards
        const char* name;
        bool message; ///< "无符合条件的供货商！"
    };
    // 30001 is a partner of the customer kind and is accepted as a supplier as well. XYZ matches
    // nothing, which brings the message and clears both fields. Empty input leaves the supplier
    // that was there, 20002, and shows nothing.
    const Case cases[] = {
        {"10001", "10001", "华丰食品", false}, {"hfs", "10001", "华丰食品", false},
        {"30001", "30001", "张三", false},     {"XYZ", "", "", true},
        {"", "20002", "李会员", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Products products;
        openProducts(products, {QStringLiteral("0101"), utf8("0101.饼干"), false});
        // Row 0 starts with a known supplier, so that a cleared field, a replaced one and an
        // untouched one can be told apart.
        products.products().setValue(0, QStringLiteral("GHSBM"), QStringLiteral("20002"));
        products.products().setValue(0, QStringLiteral("GHSMC"), utf8("李会员"));
        if (c.message)
            m_prompts.expectMessage(kTip, utf8("无符合条件的供货商！"));
        products.setSupplier(0, utf8(c.typed));
        // Checked in each round, so a message that did not come is reported under the input that
        // should have caused it.
        m_prompts.verifyAllUsed();
        EXPECT_EQ(products.products().value(0, QStringLiteral("GHSBM")).toString(), utf8(c.code));
        EXPECT_EQ(products.products().value(0, QStringLiteral("GHSMC")).toString(), utf8(c.name));
    }
}

// Runs each TEST_P above once per engine; without an instantiation the parameterised tests would
// not run at all.
INSTANTIATE_TEST_SUITE_P(Engines, ProductsPartnersTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
