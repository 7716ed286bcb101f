// The partner picker's rules without its window: the kind it opens on, the list of one kind, the
// defaults of a new partner, typed codes and names, deletes, saving, choosing, and the rows the quick
// list may offer. The SQL runs on both engines.

#include "foundation/db/data_set.h"
#include "foundation/pickers/partner_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::PartnerKindRights;
using foundation::PartnerPicker;
using foundation::PickedCode;
using testing_support::columnTexts;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

const QString kNotice = QStringLiteral("提示：");
// A fixed day in the past, so a partner stamped with today's date instead of the working date
// would fail.
const QDate kWorkingDate(2024, 3, 15);

// Builds the expected refusal for a missing right. The caption must equal the MC that the fixture
// stores for that right in GG_QX.
QString rightRefusal(const char* caption)
{
    return QStringLiteral("对不起，您没有[") + QString::fromUtf8(caption) +
           QStringLiteral("]！\n\n请在[系统维护->权限设置->其它]中设置！");
}

// ---------------------------------------------------------------------------------------------
// The kind the picker opens on

struct InitialKindCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
    // to be unique.
    const char* name;
    const char* kindText;
    bool suppliers;
    bool members;
    // The kind as text; empty when the caller's text selects no kind at all.
    const char* expected;
};

class InitialKindTest : public ::testing::TestWithParam<InitialKindCase>
{
};

TEST_P(InitialKindTest, FollowsTheCallerAndTheRights)
{
    const InitialKindCase& c = GetParam();
    // The braces fill PartnerKindRights by position, suppliers first and members second. Swapping
    // the two would still compile.
    EXPECT_EQ(foundation::initialPartnerKind(QString::fromLatin1(c.kindText), {c.suppliers, c.members}),
              QString::fromLatin1(c.expected));
}

// GHS falls back from 1 to 2 to 3 as rights are missing. KH starts at 2 and falls to 3, so that
// caller is not shown suppliers even with the right to see them.
const InitialKindCase kInitialKindCases[] = {
    {"SupplierSideSeesSuppliers", "GHS", true, true, "1"},
    {"SupplierSideWithoutSuppliersGetsMembers", "GHS", false, true, "2"},
    {"SupplierSideWithNeitherGetsCustomers", "GHS", false, false, "3"},
    {"CustomerSideGetsMembers", "KH", true, true, "2"},
    {"CustomerSideWithoutMembersGetsCustomersNeverSuppliers", "KH", true, false, "3"},
    {"OtherTextGetsNone", "XS", true, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, InitialKindTest, ::testing::ValuesIn(kInitialKindCases),
                         [](const ::testing::TestParamInfo<InitialKindCase>& p) { return std::string(p.param.name); });

TEST(PartnerKindRights, ComeFromTheOtherRightsSilently)
{
    // A local module, so the global pointer has to be cleared at the end of the test, before the
    // module goes out of scope.
    foundation::DataModule module;
    foundation::setDataModule(&module);
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    module.context().loginName = QStringLiteral("zhang");
    // The quotes are part of the stored list. It holds HY_SEE but not SEE_GHS, so members may be
    // seen and suppliers may not.
    module.context().otherRights = QStringLiteral("'HY_SEE','SEE_CB'");
    PartnerKindRights rights = foundation::partnerKindRights();
    EXPECT_FALSE(rights.suppliers);
    EXPECT_TRUE(rights.members);

    // The login Admin has both rights even with an empty list.
    module.context().loginName = QStringLiteral("Admin");
    module.context().otherRights.clear();
    rights = foundation::partnerKindRights();
    EXPECT_TRUE(rights.suppliers);
    EXPECT_TRUE(rights.members);
    foundation::setDataModule(nullptr);
}

// ---------------------------------------------------------------------------------------------
// An account set with partners of every kind

class PartnerPickerTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"BM_WLDW", "BM_HYJB", "GG_QX", "GG_TB_ZB", "GG_TB_MX"}))
            return;
        // Purchase receipts name their supplier in `DWBM`.
        db().exec(QStringLiteral("create table RKD_ZB (ID varchar(20), DWBM varchar(15))"));
        // These rows describe RKD_ZB to the check made before a delete. The display name is what
        // the refusal message shows to the operator.
        db().exec(QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values ('1','RKD_ZB','采购入库单')"));
        db().exec(
            QStringLiteral("insert into GG_TB_MX (TableName,XH,MC) values ('RKD_ZB',10,'ID'),('RKD_ZB',20,'DWBM')"));
        // The one receipt names 10001, so that supplier counts as used and 10002 does not.
        db().exec(QStringLiteral("insert into RKD_ZB (ID,DWBM) values ('RK001','10001')"));
        // The captions of the two member rights, which the refusal messages quote.
        db().exec(QStringLiteral("insert into GG_QX (BM,MC,ZJF) values ('05','会员资料修改权','HY_BJ'),"
                                 "('14','会员删除权','HY_Delete')"));

        // Two enabled suppliers and a disabled one, one member and two customers. The disabled
        // 10003 is left out of lists, but its code is still taken.
        for (const char* row : {"10001|华丰食品|1|T", "10002|利民日化|1|T", "10003|旧货行|1|F", "20001|王会员|2|T",
                                "30001|张三|3|T", "30002|李四|3|T"})
            addPartner(row);

        // Any login but Admin will do here, as Admin would pass the checks whatever the list below
        // says.
        m_module.context().loginName = QStringLiteral("zhang");
        // Grants all the rights these tests use; a test that needs a refusal replaces the list
        // with a shorter one.
        m_module.context().otherRights = QStringLiteral("'SEE_GHS','HY_SEE','HY_BJ','HY_Delete'");
        m_module.context().workingDate = kWorkingDate;
    }

    ScriptedPrompter& prompts() { return m_prompts; }

    /// "code|name|kind|enabled"
    void addPartner(const char* row)
    {
        // All four parts are needed, as they are read by position. The kind is bound as a number,
        // the rest as text.
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX,QY_FLAG) values (:bm,:mc,:lx,:qy)"),
                  {{"bm", c.at(0)}, {"mc", c.at(1)}, {"lx", c.at(2).toInt()}, {"qy", c.at(3)}});
    }

    /// The picker started on a kind with its first page (unpaged) loaded.
    void open(PartnerPicker& picker, const QString& kind)
    {
        // The order matters: start() sets up an empty list with its fields, setKind() picks the
        // kind, and load() then fetches the rows of that kind.
        picker.start();
        picker.setKind(kind);
        foundation::PageState state;
        picker.load(state, foundation::kFilterAll, {});
    }

    static QStringList codes(const DataSet& rows) { return columnTexts(rows, QStringLiteral("BM")); }

    // Reads the table with a query of its own, so edits still pending in a picker do not show.
    // Disabled partners are included.
    QStringList storedCodes()
    {
        DataSet rows;
        rows.open(db(), QStringLiteral("select BM from BM_WLDW order by BM"));
        return codes(rows);
    }

    // Declared before m_scoped, which refers to it: the prompter is built first and destroyed
    // last.
    ScriptedPrompter m_prompts;
    ScopedPrompter m_scoped{m_prompts};
};

TEST_P(PartnerPickerTest, ListsTheEnabledPartnersOfTheKindUnderTheFilterAPageAtATime)
{
    PartnerPicker picker;
    picker.start();
    // After start() the list already has all its columns but no rows, so it can be shown before a
    // kind is loaded.
    EXPECT_EQ(picker.partners().fieldNames().size(), foundation::partnerPickerFields().size());
    EXPECT_EQ(picker.partners().rowCount(), 0);

    picker.setKind(foundation::kSupplierKind);
    foundation::PageState state;
    picker.load(state, foundation::kFilterAll, {});
    // 10003 is a supplier too but is disabled, so it is not offered.
    EXPECT_EQ(codes(picker.partners()), (QStringList{"10001", "10002"}));
    EXPECT_FALSE(picker.showsPersonColumns());

    picker.setKind(foundation::kCustomerKind);
    // Only 30001 has this character in its name; 30002 is of the same kind and drops out through
    // the filter.
    picker.load(state, QStringLiteral("名称"), QStringLiteral("张"));
    EXPECT_EQ(codes(picker.partners()), QStringList{"30001"});
    EXPECT_TRUE(picker.showsPersonColumns());

    // With one row a page, the second page holds the second customer. load() also writes the
    // totals back into the state: 2 records on 2 pages.
    state.pageSize = 1;
    state.pageNumber = 2;
    picker.load(state, foundation::kFilterAll, {});
    EXPECT_EQ(codes(picker.partners()), QStringList{"30002"});
    EXPECT_EQ(state.recordCount, 2);
    EXPECT_EQ(state.pageCount, 2);
}

struct NewPartnerCase
{
    const char* name;
    const char* kind;
    bool levelsDefined;
    const char* code;
    const char* level; ///< "-" for none
    const char* priceColumn;
    double discount; ///< -1 for none
};

// An empty subclass gives these tests a suite of their own, which therefore needs its own
// instantiation at the end.
class NewPartnerTest : public PartnerPickerTest
{
};

TEST_P(NewPartnerTest, TakesTheDefaultsOfItsKind)
{
    // Each new code is one above the highest stored code of its kind. For suppliers that is 10003,
    // disabled and not in the list, so the next is 10004 and not 10003 again.
    const NewPartnerCase cases[] = {
        {"supplier", "1", true, "10004", "-", "-", -1},
        {"member", "2", true, "20002", "02", "批发价", 98},
        {"member without levels", "2", false, "20002", "", "零售价", 100},
        {"customer", "3", true, "30003", "-", "零售价", 100},
    };
    for (const NewPartnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the levels of the case before are removed first.
        db().exec(QStringLiteral("delete from BM_HYJB"));
        if (c.levelsDefined)
            db().exec(QStringLiteral("insert into BM_HYJB (BM,MC,JG,ZK) values ('01','银卡','会员价',95),"
                                     "('03','金卡','批发价',98),('02','钻石卡','批发价',98)"));
        PartnerPicker picker;
        open(picker, QString::fromLatin1(c.kind));
        const int row = picker.appendPartner();
        // Setting the name also fills JP with the first letters of its pinyin, here XHB.
        picker.setName(row, QStringLiteral("新伙伴"));
        const DataSet& rows = picker.partners();
        EXPECT_EQ(rows.value(row, QStringLiteral("BM")).toString(), QString::fromLatin1(c.code));
        EXPECT_EQ(rows.value(row, QStringLiteral("DWLX")).toInt(), QString::fromLatin1(c.kind).toInt());
        EXPECT_EQ(rows.value(row, QStringLiteral("XYTS")).toInt(), 360);
        EXPECT_EQ(rows.value(row, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));
        EXPECT_EQ(rows.value(row, QStringLiteral("JP")).toString(), QStringLiteral("XHB"));
        const QVariant level = rows.value(row, QStringLiteral("HYJB"));
        const QVariant price = rows.value(row, QStringLiteral("SYJG"));
        const QVariant discount = rows.value(row, QStringLiteral("SYZK"));
        // A dash expects a null, while an empty text expects just that. A member without levels
        // has an empty level, a supplier has none.
        if (QLatin1String(c.level) == QLatin1String("-"))
            EXPECT_TRUE(level.isNull());
        else
            EXPECT_EQ(level.toString(), QString::fromUtf8(c.level));
        // A member takes the price column and discount of the level chosen, here 批发价 and 98 from
        // level 02. Without levels the defaults are 零售价 and 100, the same as for a customer.
        if (QLatin1String(c.priceColumn) == QLatin1String("-"))
            EXPECT_TRUE(price.isNull());
        else
            EXPECT_EQ(price.toString(), QString::fromUtf8(c.priceColumn));
        if (c.discount < 0)
            EXPECT_TRUE(discount.isNull());
        else
            EXPECT_DOUBLE_EQ(discount.toDouble(), c.discount);

        // The expected message has to be in place before the save that shows it.
        prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
        ASSERT_TRUE(picker.save(PartnerPicker::Report::Shown));
        // Read from the table, not from the picker, to show that the working date was stored.
        // SQLite has no date type of its own, so the value is converted before it is compared.
        const QVariant stored =
            db().scalar(QStringLiteral("select DJRQ from BM_WLDW where BM=:bm"), {{"bm", QString::fromLatin1(c.code)}});
        EXPECT_EQ(foundation::toDateTime(stored).date(), kWorkingDate);
        // Two of the cases expect the code 20002, so the saved partner must go before the next
        // case asks for a new code.
        db().exec(QStringLiteral("delete from BM_WLDW where BM=:bm"), {{"bm", QString::fromLatin1(c.code)}});
    }
}

TEST_P(PartnerPickerTest, TypedCodesSkipEmptyTextAndRefuseStoredCodes)
{
    PartnerPicker picker;
    open(picker, foundation::kCustomerKind);
    const int row = picker.appendPartner();
    ASSERT_EQ(picker.partners().value(row, QStringLiteral("BM")).toString(), QStringLiteral("30003"));

    // Empty text is refused without a message and the row keeps its code.
    EXPECT_FALSE(picker.setCode(row, QString()));
    EXPECT_EQ(picker.partners().value(row, QStringLiteral("BM")).toString(), QStringLiteral("30003"));

    prompts().expectMessage(kNotice, QStringLiteral("该编码已存在!"));
    // 10001 is a supplier and not among the customers loaded here, so the check must look at the
    // whole table and not just at this list.
    EXPECT_FALSE(picker.setCode(row, QStringLiteral("10001")));
    EXPECT_EQ(picker.partners().value(row, QStringLiteral("BM")).toString(), QStringLiteral("30003"));

    EXPECT_TRUE(picker.setCode(row, QStringLiteral("39999")));
    EXPECT_EQ(picker.partners().value(row, QStringLiteral("BM")).toString(), QStringLiteral("39999"));
    // Confirming a stored row's own code is no clash.
    EXPECT_TRUE(picker.setCode(0, QStringLiteral("30001")));
}

TEST_P(PartnerPickerTest, DeletesAreCheckedByUseForPartnersAndByRightForMembers)
{
    PartnerPicker suppliers;
    open(suppliers, foundation::kSupplierKind);
    // 10001 is named by the receipt RK001, and the message shows the display name of that table,
    // not RKD_ZB.
    prompts().expectMessage(kNotice, QStringLiteral("该[往来单位]在[采购入库单]中已使用，不能删除！"));
    EXPECT_FALSE(suppliers.deletePartner(0));
    EXPECT_TRUE(suppliers.deletePartner(1)); // 10002 is named nowhere
    EXPECT_EQ(codes(suppliers.partners()), QStringList{"10001"});
    // All six partners are still stored, 10002 included: the row left the list but the delete is
    // only pending, and this picker is never saved.
    EXPECT_EQ(storedCodes().size(), 6) << "a delete waits for the save";

    // Takes away the right to delete members but keeps HY_BJ, which the save further down needs.
    m_module.context().otherRights = QStringLiteral("'HY_SEE','HY_BJ'");
    PartnerPicker members;
    open(members, foundation::kMemberKind);
    prompts().expectMessage(kNotice, rightRefusal("会员删除权"));
    EXPECT_FALSE(members.deletePartner(0));
    // The same picker, already open, now allows the delete, so the right is looked up at each
    // attempt and not once at the start.
    m_module.context().otherRights += QStringLiteral(",'HY_Delete'");
    EXPECT_TRUE(members.deletePartner(0));
    prompts().expectMessage(kNotice, QStringLiteral("保存成功！"));
    EXPECT_TRUE(members.save(PartnerPicker::Report::Shown));
    EXPECT_FALSE(storedCodes().contains(QStringLiteral("20001")));
}

TEST_P(PartnerPickerTest, SavingStopsWithoutTheMemberRightOrACodeAndKeepsEditsOnFailure)
{
    // Members may be seen but not changed. Adding a row still works; the refusal comes at the
    // save.
    m_module.context().otherRights = QStringLiteral("'HY_SEE'");
    PartnerPicker members;
    open(members, foundation::kMemberKind);
    members.appendPartner();
    EXPECT_FALSE(members.asksBeforeReload()) << "the operator could not save them";
    prompts().expectMessage(kNotice, rightRefusal("会员资料修改权"));
    EXPECT_FALSE(members.save(PartnerPicker::Report::Shown));
    EXPECT_FALSE(storedCodes().contains(QStringLiteral("20002")));

    PartnerPicker customers;
    open(customers, foundation::kCustomerKind);
    customers.appendPartner();
    const int second = customers.appendPartner();
    EXPECT_TRUE(customers.asksBeforeReload());
    // Written straight into the rows, because setCode() refuses an empty text.
    customers.partners().setValue(second, QStringLiteral("BM"), QString());
    prompts().expectMessage(kNotice, QStringLiteral("当前行的[编码]还没有填呢！"));
    EXPECT_FALSE(customers.save(PartnerPicker::Report::Shown));
    // Gives the row that stopped the save, so that a window can take the operator to it.
    EXPECT_EQ(customers.rowWithoutCode(), second);

    // Someone else deletes an edited partner meanwhile: the batch, a delete included, fails whole
    // and stays pending.
    customers.partners().setValue(second, QStringLiteral("BM"), QStringLiteral("30009"));
    customers.setName(0, QStringLiteral("张三丰"));
    ASSERT_TRUE(customers.deletePartner(1));
    // Deletes the stored row of 张三 behind the picker's back, so the pending change of its name
    // finds nothing to update.
    db().exec(QStringLiteral("delete from BM_WLDW where BM='30001'"));
    prompts().expectMessage(kNotice, QStringLiteral("保存失败！原因：表BM_WLDW中要更新的记录已被他人修改或删除"));
    EXPECT_FALSE(customers.save(PartnerPicker::Report::Shown));
    EXPECT_TRUE(customers.partners().hasPendingChanges());
    // 30002 is still stored although its delete was in the batch, and neither new customer was
    // added: one failed row undoes all the others. 30001 is gone through the direct delete above.
    EXPECT_EQ(storedCodes(), (QStringList{"10001", "10002", "10003", "20001", "30002"}));
    // Two loaded customers and two new ones, less the one deleted, leave three rows, so the failed
    // save did not reload the list.
    EXPECT_EQ(customers.partners().rowCount(), 3);
    EXPECT_EQ(customers.partners().value(0, QStringLiteral("MC")).toString(), QStringLiteral("张三丰"));
}

TEST_P(PartnerPickerTest, ChoosingSavesAJustTypedRowSilentlyAndNeedsACode)
{
    PartnerPicker picker;
    open(picker, foundation::kCustomerKind);
    // A stored row without edits is returned as it is, with nothing to save first.
    EXPECT_EQ(picker.choose(0), (PickedCode{QStringLiteral("30001"), QStringLiteral("张三")}));

    const int row = picker.appendPartner();
    picker.setName(row, QStringLiteral("赵六"));
    // The new row has to be in the table before its code is handed out, so choose() saves it
    // first. It does so without the success message, and no message is expected here.
    const std::optional<PickedCode> picked = picker.choose(row);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->code, QStringLiteral("30003"));
    EXPECT_EQ(picked->name, QStringLiteral("赵六"));
    EXPECT_TRUE(storedCodes().contains(QStringLiteral("30003")));
    EXPECT_FALSE(picker.partners().hasPendingChanges());

    const int empty = picker.appendPartner();
    picker.partners().setValue(empty, QStringLiteral("BM"), QString());
    prompts().expectMessage(kNotice, QStringLiteral("当前行的[编码]还没有填呢！"));
    // Without a code there is nothing to hand back, so the save stops and the result is empty. The
    // caller must check for that.
    EXPECT_EQ(picker.choose(empty), std::nullopt);
    EXPECT_EQ(prompts().messages().size(), 1) << "the silent save reports nothing else";
}

struct QuickListCase
{
    const char* name;
    const char* otherRights;
    const char* offered;
};

// A suite of its own, so the tests of PartnerPickerTest are not run again for it.
class QuickListTest : public PartnerPickerTest
{
};

TEST_P(QuickListTest, OffersACopyWithoutTheKindsTheOperatorMayNotSee)
{
    // The three matches are one supplier, one member and one customer. Customers need no right, so
    // 30001 is offered in every case.
    const QuickListCase cases[] = {
        {"all rights", "'SEE_GHS','HY_SEE'", "10001,20001,30001"},
        {"no members", "'SEE_GHS'", "10001,30001"},
        {"no suppliers", "'HY_SEE'", "20001,30001"},
        {"customers only", "", "30001"},
    };
    // Opened once for all cases, so a filter that removed rows from the source would show in the
    // cases after it.
    DataSet matches;
    matches.open(db(), QStringLiteral("select * from BM_WLDW where BM in ('10001','20001','30001') order by BM"));
    // With an update table set, a row deleted from this set would become a pending delete of the
    // partner itself. That is why hidden kinds are left out of a copy.
    matches.setUpdateTable(QStringLiteral("BM_WLDW"));
    for (const QuickListCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_module.context().otherRights = QString::fromLatin1(c.otherRights);
        DataSet list;
        foundation::copyVisiblePartners(matches, list, foundation::partnerKindRights());
        EXPECT_EQ(codes(list).join(u','), QString::fromLatin1(c.offered));
        // The copy has the same fields as its source even where most of the rows are left out.
        EXPECT_EQ(list.fieldNames(), matches.fieldNames());
        EXPECT_EQ(matches.rowCount(), 3);
        EXPECT_FALSE(matches.hasPendingChanges());
    }

    // Narrows the same set to the one partner picked, with its other columns loaded again.
    foundation::reopenOnPartner(matches, QStringLiteral("20001"));
    EXPECT_EQ(codes(matches), QStringList{"20001"});
    EXPECT_EQ(matches.value(0, QStringLiteral("MC")).toString(), QStringLiteral("王会员"));
    // An empty code leaves the set open with no rows, not with all partners.
    foundation::reopenOnPartner(matches, QString());
    EXPECT_EQ(matches.rowCount(), 0);
    // Narrowing a set changes only what it holds; all six partners are still stored.
    EXPECT_EQ(storedCodes().size(), 6);
}

// Each of the three suites has to be listed by itself, since an instantiation does not carry over
// to the classes derived from it.
INSTANTIATE_TEST_SUITE_P(Engines, PartnerPickerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, NewPartnerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, QuickListTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
