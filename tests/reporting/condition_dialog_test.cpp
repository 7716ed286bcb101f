// The condition dialog's rules on both engines: which items are offered, the fragment each kind of
// entry makes with its value bound, the conditions kept per operator and key, and the refusals —
// an item whose expression or code table is not the catalogue's, a number that is not one, and a
// kept condition whose value is SQL text or does not fit its item.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "reporting/condition_dialog_model.h"
#include "tests/reporting/test_reports.h"
#include "tests/support/row_texts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using foundation::DbKind;
using reporting::ConditionDialogModel;
using reporting::ConditionEntry;
using testing_support::DocumentFixture;

namespace {

// The report key that ties together the items in GG_CXXM and the kept conditions in GG_CXTJ.
const QString kKey = QStringLiteral("TEST_01");

// Each test starts with sales data and ten items stored under one report key, seven of which the
// dialog should offer. Results are judged mostly by running the fragment in a real report, not by
// comparing SQL text, so the same expectations serve both engines.
class ConditionDialogTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override
    {
        // On false there is no account set to fill, so nothing may be inserted. TearDown still
        // runs after this early return.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        testing_support::addSalesForReports(*this);
        const struct
        {
            // Fixes the order of the items: the first test expects the offered captions in rising
            // XH.
            int xh;
            const char* caption;
            // Decides the kind of entry; choice1, for instance, leads to the partner entry.
            const char* kind;
            const char* table;
            // Code and caption pairs separated by semicolons, so the codes of 单据类型 are 0, 1 and 2.
            // A kept value of 9 therefore fits none of them.
            const char* choices;
            const char* expression;
        } items[] = {
            {1, "客户", "choice1", "", "", "Z.DWBM"},
            {2, "仓库", "Lookup4", "BM_CK", "", "Z.CKBM"},
            {3, "金额", "numeric", "", "", "M.JE"},
            {4, "客户名称", "string", "", "", "Z.DWMC"},
            {5, "单据日期", "date", "", "", "Z.RQ"},
            {6, "商品", "choice2", "", "", "M.SPBM"},
            {7, "单据类型", "Lookup1", "", "0-销售;1-退货;2-其它", "Z.LX"},
            // Not offered: a column outside the catalogue, SQL in the expression, a table outside it.
            {8, "外来列", "string", "", "", "Z.NO_SUCH_COLUMN"},
            {9, "注入", "string", "", "", "Z.DWMC) or (1=1"},
            {10, "外来表", "Lookup2", "NO_SUCH_TABLE", "", "Z.CKBM"},
        };
        for (const auto& i : items)
            insertRow(QStringLiteral("GG_CXXM"), {{"BB", kKey},
                                                  {"XH", i.xh},
                                                  {"XM", QString::fromUtf8(i.caption)},
                                                  {"LX", i.kind},
                                                  {"Z1", i.table},
                                                  {"Z2", QString::fromUtf8(i.choices)},
                                                  {"ZD", i.expression}});
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    // Gives the position among the offered items, which is not XH: 客户 has XH 1 and position 0. The
    // result is -1 for an item that was not offered.
    int itemIndex(const ConditionDialogModel& model, const char* caption)
    {
        for (int i = 0; i < model.items().size(); ++i)
            if (model.items().at(i).caption == QString::fromUtf8(caption))
                return i;
        return -1;
    }
    /// The sales summary by customer under the fragment: the customer codes of its data rows.
    QStringList customersUnder(const foundation::SqlClause& fragment)
    {
        // Running the fragment proves that its text and its bound values work together on the
        // engine under test, which a comparison of strings would not show.
        testing_support::SalesSummaryForTest report;
        EXPECT_TRUE(report.FormCreate());
        report.setGrouping(QStringLiteral("客户"));
        report.dateFrom = QDate(2026, 11, 1);
        report.dateTo = QDate(2026, 12, 17);
        report.condition = fragment;
        EXPECT_TRUE(report.run());
        QStringList codes = testing_support::columnTexts(report.result().rows(), QStringLiteral("BM"));
        // The totals row has no customer code, so dropping the empty texts leaves the customers
        // alone.
        codes.removeAll(QString());
        return codes;
    }
    // Writes a kept condition straight into the table, past the checks of the dialog, so that a
    // test can plant values the dialog would refuse. Z1 is the text shown and Z2 the value used;
    // both get the same text here because the tests look at Z2.
    void keep(int xh, const char* caption, const char* op, const QString& value)
    {
        insertRow(QStringLiteral("GG_CXTJ"), {{"CZYBM", "0000"},
                                              {"BB", kKey},
                                              {"XH", xh},
                                              {"XM", QString::fromUtf8(caption)},
                                              {"FH", QString::fromUtf8(op)},
                                              {"Z1", value},
                                              {"Z2", value}});
    }
};

TEST_P(ConditionDialogTest, OnlyItemsOverCatalogueColumnsAndTablesAreOffered)
{
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    QStringList captions;
    for (const reporting::ConditionItem& item : model.items())
        captions << item.caption;
    // Items 8 to 10 are missing and the other seven keep their order. One unusable item is left
    // out without spoiling the rest of the list.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("客户"), QStringLiteral("仓库"), QStringLiteral("金额"),
                                     QStringLiteral("客户名称"), QStringLiteral("单据日期"), QStringLiteral("商品"),
                                     QStringLiteral("单据类型")}));
    EXPECT_TRUE(model.autoSaveEnabled());
    // No item has been chosen yet, so this shows that creating the dialog selects the first item,
    // 客户, and turns to its page.
    EXPECT_EQ(model.page(), ConditionEntry::Partner);
    EXPECT_EQ(model.entryLabel(), QStringLiteral("客户："));

    // The caller's query fields are matched to the PUBLIC items by caption.
    ConditionDialogModel search;
    // Each pair is a field name and its caption. Of the four only two become items; 无此项目 shows
    // that a caption without a counterpart is skipped and is not an error.
    const QList<reporting::QueryField> fields = {{QStringLiteral("ID"), QStringLiteral("单据编号")},
                                                 {QStringLiteral("DWBM"), QStringLiteral("客户编码")},
                                                 {QStringLiteral("JLDW"), QStringLiteral("单位")},
                                                 {QStringLiteral("XX"), QStringLiteral("无此项目")}};
    // An empty report key together with a field list selects the PUBLIC items. Automatic saving is
    // not available in this mode.
    ASSERT_TRUE(search.CreateForReport(QString(), &fields));
    EXPECT_EQ(search.key(), QStringLiteral("PUBLIC"));
    EXPECT_FALSE(search.autoSaveEnabled());
    ASSERT_EQ(search.items().size(), 2);
    EXPECT_EQ(search.items().at(1).caption, QStringLiteral("客户编码"));
    // The expression is the field name given by the caller, here DWBM without a table prefix,
    // while the kind of entry comes from the matching item.
    EXPECT_EQ(search.items().at(1).expression, QStringLiteral("DWBM"));
    EXPECT_EQ(search.items().at(1).entry(), ConditionEntry::Partner);
}

// Every case goes the whole way from choosing an item to the customers the report finds, checking
// the shown condition and the binding of its values in between.
TEST_P(ConditionDialogTest, EachEntryMakesAConditionWithItsValueBound)
{
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    struct Case
    {
        const char* item;
        // Fills in the entry as the page would. It runs after chooseItem, since addCondition
        // builds the condition for the item that is current.
        std::function<void(ConditionDialogModel&)> enter;
        QStringList shown; ///< FH and Z1 of each condition added
        QStringList customers;
    };
    const Case cases[] = {
        {"客户",
         [](ConditionDialogModel& m) {
             // partnerExit looks up the code and fills in the name. That is why the condition is
             // shown as 李女士 although C02 is what the report filters by.
             m.partnerCode = QStringLiteral("C02");
             m.partnerExit();
         },
         {QStringLiteral("=|李女士")},
         {QStringLiteral("C02")}},
        {"仓库", [](ConditionDialogModel& m) { m.choice = 1; }, {QStringLiteral("属于|门店")}, {QStringLiteral("C01")}},
        {"金额",
         [](ConditionDialogModel& m) {
             // The number is entered as text and checked only when the condition is added.
             m.numberText = QStringLiteral("50");
             m.numberOperator = QStringLiteral(">");
         },
         {QStringLiteral(">|50")},
         {QStringLiteral("C01")}},
        // A quote in the text is matched literally.
        {"客户名称",
         [](ConditionDialogModel& m) { m.text = QStringLiteral("女士' or '1'='1"); },
         {QStringLiteral("包含|女士' or '1'='1")},
         {}},
        {"客户名称",
         [](ConditionDialogModel& m) { m.text = QStringLiteral("女士"); },
         {QStringLiteral("包含|女士")},
         {QStringLiteral("C02")}},
        {"单据日期",
         [](ConditionDialogModel& m) {
             // One date entry adds two conditions. The days 4 and 5 December become >= 2026-12-04
             // 00:00:00 and <= 2026-12-05 23:59:59, so the whole of the last day is included.
             m.dateFrom = QDate(2026, 12, 4);
             m.dateTo = QDate(2026, 12, 5);
         },
         {QStringLiteral(">=|2026-12-04 00:00:00"), QStringLiteral("<=|2026-12-05 23:59:59")},
         {QStringLiteral("C02")}},
        {"商品",
         [](ConditionDialogModel& m) {
             m.productCode = QStringLiteral("P02");
             m.productExit();
         },
         {QStringLiteral("=|电饭煲")},
         {QStringLiteral("C01")}},
    };
    for (const Case& c : cases) {
        // Without this the conditions of earlier cases would stay and narrow the customers found
        // by the later ones.
        model.clearConditions();
        ASSERT_TRUE(model.chooseItem(itemIndex(model, c.item))) << c.item;
        c.enter(model);
        ASSERT_TRUE(model.addCondition()) << c.item;
        QStringList shown;
        // Joins operator and shown text, so the amount case reads ">|50".
        for (int row = 0; row < model.conditions().rowCount(); ++row)
            shown << model.conditions().value(row, QStringLiteral("FH")).toString() + QLatin1Char('|') +
                         model.conditions().value(row, QStringLiteral("Z1")).toString();
        EXPECT_EQ(shown, c.shown) << c.item;
        const foundation::SqlClause fragment = model.fragment();
        // The loop below would pass without checking anything if there were no parameters, so
        // their presence is asserted first.
        EXPECT_FALSE(fragment.params.isEmpty()) << c.item;
        for (const foundation::Param& p : fragment.params)
            EXPECT_FALSE(fragment.text.contains(p.value.toString())) << c.item << ": the value stands in the SQL";
        // The text with quotes finds nobody while plain 女士 finds C02, so the quotes reached the
        // database as part of the value.
        EXPECT_EQ(customersUnder(fragment), c.customers) << c.item;
    }

    // Two conditions are joined by "and"; an empty entry adds nothing.
    model.clearConditions();
    model.chooseItem(itemIndex(model, "客户"));
    // The first case set this to C02. Clearing it makes the entry empty whatever chooseItem leaves
    // in place.
    model.partnerCode.clear();
    EXPECT_FALSE(model.addCondition());
    EXPECT_TRUE(model.fragment().text.isEmpty());
}

TEST_P(ConditionDialogTest, ANumberThatIsNoNumberIsRefused)
{
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    model.chooseItem(itemIndex(model, "金额"));
    // One text is a number followed by SQL, the other has two decimal points. Neither may be cut
    // down to its leading number and accepted.
    for (const QString& typed : {QStringLiteral("1 or 1=1"), QStringLiteral("1.2.3")}) {
        model.numberText = typed;
        // Scripted anew for each round, because the message quotes the text that was typed.
        prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("[金额]的值[%1]不是合法的数字！").arg(typed));
        EXPECT_FALSE(model.addCondition());
    }
    EXPECT_EQ(model.conditions().rowCount(), 0);
}

// Seven conditions are planted and two survive loading. The two ways of closing with OK are then
// compared: one rewrites the kept rows, the other removes them, and both return the same filter.
TEST_P(ConditionDialogTest, KeptConditionsHoldValuesAndThoseThatDoNotFitAreDropped)
{
    keep(1, "客户", "=", QStringLiteral("C02"));
    // The item is the same as in the row above but the value is no partner code, so the check must
    // look at the value and not only at the item.
    keep(2, "客户", "=", QStringLiteral("Z.DWBM = 'C01' or 1=1"));
    keep(3, "金额", ">", QStringLiteral("1 or 1=1"));
    keep(4, "仓库", "属于", QStringLiteral("0' or '1'='1"));
    // The value would do for a text item, but 外来列 is not offered, so the condition has no item to
    // belong to.
    keep(5, "外来列", "包含", QStringLiteral("x"));
    keep(6, "单据类型", "=", QStringLiteral("9"));
    // A kept date is stored as text with its time, in the form the date entry produces.
    keep(7, "单据日期", ">=", QStringLiteral("2026-12-04 00:00:00"));
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    // Only XH 1 and 7 remain; the other five are dropped without a message, as none is scripted
    // here.
    EXPECT_EQ(testing_support::columnTexts(model.conditions(), QStringLiteral("Z2")),
              (QStringList{QStringLiteral("C02"), QStringLiteral("2026-12-04 00:00:00")}));

    // OK with 自动保存 keeps them renumbered, values and not SQL; the setting follows the box.
    model.autoSave = true;
    const foundation::SqlClause fragment = model.accept();
    EXPECT_EQ(customersUnder(fragment), (QStringList{QStringLiteral("C02")}));
    // The survivors, stored as 1 and 7, are now 1 and 2, and the dropped rows are gone from the
    // table.
    EXPECT_EQ(testing_support::storedRows(db(),
                                          QStringLiteral("select XH,XM,FH,Z2 from GG_CXTJ where CZYBM='0000' "
                                                         "and BB=:bb order by XH"),
                                          {{"bb", kKey}}),
              (QStringList{QStringLiteral("1|客户|=|C02"), QStringLiteral("2|单据日期|>=|2026-12-04 00:00:00")}));
    EXPECT_TRUE(foundation::defaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave")));

    // OK without it deletes them, and still returns the fragment.
    ConditionDialogModel again;
    ASSERT_TRUE(again.CreateForReport(kKey));
    // A new dialog starts with the box ticked because it reads the setting written by the accept
    // above.
    EXPECT_TRUE(again.autoSave);
    again.autoSave = false;
    // The conditions were loaded when the dialog was created, so deleting their rows does not
    // affect the fragment.
    EXPECT_EQ(customersUnder(again.accept()), (QStringList{QStringLiteral("C02")}));
    EXPECT_EQ(number(QStringLiteral("select count(*) from GG_CXTJ")), 0);
    EXPECT_FALSE(foundation::defaultIni().readBool(QStringLiteral("CX_TJ"), QStringLiteral("AutoSave")));
}

TEST_P(ConditionDialogTest, AFailedSaveIsShownAndTheFragmentStillReturned)
{
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    // 客户 is already the current item after creation, so no chooseItem is needed before the entry
    // is filled.
    model.partnerCode = QStringLiteral("C02");
    ASSERT_TRUE(model.addCondition());
    model.autoSave = true;
    // Dropped only after the dialog has been created and the condition added, so that loading
    // works and saving is the step that fails.
    db().exec(QStringLiteral("drop table GG_CXTJ"));
    // The reason is the engine's own text and differs between the two, so the pattern only
    // requires that there is one.
    prompter.expectMessageMatching(QStringLiteral("提示"), QRegularExpression(QStringLiteral("^保存失败！原因：.+")));
    const foundation::SqlClause fragment = model.accept();
    EXPECT_EQ(customersUnder(fragment), (QStringList{QStringLiteral("C02")}));
}

TEST_P(ConditionDialogTest, TypedPartnerAndProductCodesAreLookedUp)
{
    ConditionDialogModel model;
    ASSERT_TRUE(model.CreateForReport(kKey));
    // A part of the pinyin initials finds the partner; a code that matches nothing is refused.
    model.partnerCode = QStringLiteral("LN");
    // Leaving the field replaces the typed part with the full code C02 and fills in the name.
    model.partnerExit();
    EXPECT_EQ(model.partnerCode, QStringLiteral("C02"));
    EXPECT_EQ(model.partnerName, QStringLiteral("李女士"));
    model.partnerCode = QStringLiteral("ZZZ");
    prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("无符合条件的往来单位！"));
    model.partnerExit();
    // The refused text is emptied, so a later addCondition cannot pick up a code that does not
    // exist.
    EXPECT_TRUE(model.partnerCode.isEmpty());

    model.productCode = QStringLiteral("P02");
    model.productExit();
    EXPECT_EQ(model.productName, QStringLiteral("电饭煲"));
    // Replaces the valid P02 from above, which shows that a failed lookup also clears a field that
    // was filled correctly before.
    model.productCode = QStringLiteral("ZZZ");
    prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("无符合条件的商品！"));
    model.productExit();
    EXPECT_TRUE(model.productCode.isEmpty());
}

// Runs each test once per engine, with the engine in the name of the run.
INSTANTIATE_TEST_SUITE_P(Engines, ConditionDialogTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
