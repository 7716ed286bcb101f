// The grid display style without widgets: saved layouts and the column-setup list against a small
// account set, the account set's number formats on the fields of a set, in-memory field
// declarations, and the decisions on frozen columns, cost columns and sale-price columns.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/display/grid_style.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"

#include <gtest/gtest.h>

using foundation::ColumnSetup;
using foundation::ColumnStyle;
using foundation::DataSet;
using foundation::DataSetModel;
using foundation::DbKind;
using foundation::FieldKind;
using foundation::GridColumnState;

namespace {

/// An account set with the grid-style and decimals tables, operator 0001 holding the cost right.
class GridStyleTest : public testing_support::CatalogueTablesTest
{
protected:
    // Puts the context and the decimals rows in place before each test body; the tests read their
    // operator, cost right and formats from here.
    void SetUp() override
    {
        // Without the tables the rest is skipped, because the inserts below need GG_TB_XS to
        // exist.
        if (!setUpTables({"GG_TB_GS", "GG_TB_LS", "GG_TB_XS", "GG_TB_MX"}))
            return;
        auto& c = m_module.context();
        c.loginName = QStringLiteral("zhang");
        c.operatorCode = QStringLiteral("0001");
        c.costHidden = false;
        // The position counts: the first caption is the one the field SX01 takes in the captions
        // test below. The last entry is left empty.
        c.attributeCaptions = {QStringLiteral("颜色"), QStringLiteral("尺码"), QStringLiteral("产地"), QString()};
        // SL is named by row 1 with 3 decimals and by row 2 with 4, so a lookup that let the later
        // row win would give 4 and fail the tests. JJ stands only in row 2 and BCJF only in row 3,
        // with no decimals at all.
        for (const auto& [xh, xsw, fw] :
             {std::tuple{1, 3, ",SL,ZSL,"}, std::tuple{2, 4, ",DJ,JJ,SL,"}, std::tuple{3, 0, ",BCJF,"}})
            db().exec(QStringLiteral("insert into GG_TB_XS (XH,XM,XSW,FW) values (:xh,'x',:xsw,:fw)"),
                      {{"xh", xh}, {"xsw", xsw}, {"fw", QLatin1String(fw)}});
    }

    // A table name cannot be bound as a parameter, so it is joined into the statement; callers
    // pass literals.
    int count(const QString& table) { return db().scalar(QStringLiteral("select count(*) from ") + table).toInt(); }

    /// A grid whose first column (tag 1) is left out of the setup.
    static QList<GridColumnState> gridColumns()
    {
        // Each entry gives field, title, width, visible and tag. JJ starts hidden, so three of the
        // four offered columns are shown, and the tests on shown counts and frozen columns depend
        // on that. Because ID is left out, setup row n belongs to entry n + 1.
        return {{QStringLiteral("ID"), QStringLiteral("序号"), 40, true, 1},
                {QStringLiteral("BM"), QStringLiteral("编码"), 80, true, 0},
                {QStringLiteral("MC"), QStringLiteral("名称"), 120, true, 0},
                {QStringLiteral("JJ"), QStringLiteral("进价"), 60, false, 0},
                {QStringLiteral("SL"), QStringLiteral("数量"), 60, true, 0}};
    }
};

TEST(GridStyleNames, ListsMatchWholeNamesInAnyLetterCase)
{
    // JE must not be found inside ZJE, and blanks around a name do not count. An empty field name
    // is not listed even in an empty list, where a plain split would give one empty entry that
    // equals it.
    const struct
    {
        const char* list;
        const char* field;
        bool listed;
    } commaCases[] = {
        {"SL,JE,SE", "je", true},
        {"ZSL, ZJE ,ZSE", "ZJE", true},
        {"ZSL,ZJE", "JE", false},
        {"", "", false},
    };
    for (const auto& c : commaCases)
        EXPECT_EQ(foundation::listsField(QLatin1String(c.list), QLatin1String(c.field)), c.listed) << c.list;

    // The brackets delimit the name: XSML is a part of [XSMLL] but not an entry of the list. An
    // empty field name is refused here as well.
    const struct
    {
        const char* list;
        const char* field;
        bool listed;
    } bracketCases[] = {
        {"[JJ][GZJ][CBJJ]", "cbjj", true},
        {"[XSMLL]", "XSML", false},
        {"[YJ][DJ]", "", false},
    };
    for (const auto& c : bracketCases)
        EXPECT_EQ(foundation::listsBracketedField(QLatin1String(c.list), QLatin1String(c.field)), c.listed) << c.list;
}

TEST_P(GridStyleTest, DecimalsComeFromTheFirstRowNamingTheField)
{
    // JJ has two rows of different types. The Number expected below shows that the BM_SP row with
    // the lower XH decides and the varchar row is passed over.
    db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX) values ('BM_SP',10,'JJ','numeric'),"
                             "('SP_MX',20,'JJ','varchar'),('GG_LOG',30,'LOGIN_TIME','datetime'),('GG_LOG',10,'ID',"
                             "'identity')"));
    // Names are given here in one letter case and asked for in another further down, so the lookup
    // has to ignore case. BZ has no catalogue row and keeps the kind Unknown.
    const auto formats = foundation::NumberFormats::load(
        db(), {QStringLiteral("jj"), QStringLiteral("LOGIN_TIME"), QStringLiteral("ID"), QStringLiteral("BZ")});
    // Having no decimals and having zero decimals are different results: BCJF is named with 0 and
    // formats as "0.", while LSJ is named nowhere and falls back to "0.00". L is only a part of
    // SL, so it must not take the 3 decimals of SL.
    const struct
    {
        const char* field;
        std::optional<int> decimals;
        const char* format;
    } cases[] = {
        {"SL", 3, "0.000"},          {"jj", 4, "0.0000"}, {"BCJF", 0, "0."}, {"LSJ", std::nullopt, "0.00"},
        {"L", std::nullopt, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formats.decimalsOf(QLatin1String(c.field)), c.decimals) << c.field;
        EXPECT_EQ(formats.formatOf(QLatin1String(c.field)), QLatin1String(c.format)) << c.field;
    }
    EXPECT_EQ(formats.catalogueKind(QStringLiteral("JJ")), FieldKind::Number);
    EXPECT_EQ(formats.catalogueKind(QStringLiteral("login_time")), FieldKind::DateTime);
    EXPECT_EQ(formats.catalogueKind(QStringLiteral("ID")), FieldKind::Integer);
    EXPECT_EQ(formats.catalogueKind(QStringLiteral("BZ")), FieldKind::Unknown);
}

TEST_P(GridStyleTest, ApplyNumberFormatsGivesFieldsTheAccountSetsDecimalsAndCaptions)
{
    db().exec(QStringLiteral("insert into GG_TB_MX (TableName,XH,MC,LX) values ('BM_SP',10,'JJ','numeric')"));
    db().exec(QStringLiteral("create table SP (XH integer, SX01 varchar(10), JJ numeric(12,4), SL numeric(12,4), "
                             "LSJ numeric(12,4), RQ text)"));
    // SQLite keeps a whole number of a numeric column as an integer: the catalogue says JJ is a number.
    db().exec(QStringLiteral("insert into SP values (1,'红',12,2.5,8.5,'2025-03-16 10:20:30')"));
    // The model keeps a pointer to the set, so the set is declared first and thus destroyed last.
    DataSet set;
    set.open(db(), QStringLiteral("select * from SP"));
    DataSetModel model(&set);
    // The call gets nothing but the model, so the decimals and captions it applies have to come
    // from the account set and context prepared in SetUp.
    foundation::ApplyNumberFormats(model);

    const auto shown = [&](const char* field) {
        return model.data(model.index(0, set.fieldIndex(QLatin1String(field)))).toString();
    };
    // The stored 12 has no fraction; without the catalogue row it could pass for an integer like
    // XH and be shown as 12. As a number it gets the 4 decimals of JJ.
    EXPECT_EQ(shown("JJ"), QStringLiteral("12.0000"));
    EXPECT_EQ(shown("SL"), QStringLiteral("2.500"));
    EXPECT_EQ(shown("LSJ"), QStringLiteral("8.50")); // named by no row: two decimals
    EXPECT_EQ(shown("XH"), QStringLiteral("1"));
    EXPECT_EQ(shown("RQ"), QStringLiteral("2025-03-16 10:20:30")); // dates are formatted by the grid only
    EXPECT_EQ(model.headerData(set.fieldIndex(QStringLiteral("SX01")), Qt::Horizontal).toString(),
              QStringLiteral("颜色"));
    // The field information keeps apart what the display does not: LSJ is shown with two decimals,
    // yet its decimals stay at -1 because no row names it.
    EXPECT_EQ(model.fieldInfo(QStringLiteral("SL")).decimals, 3);
    EXPECT_EQ(model.fieldInfo(QStringLiteral("LSJ")).decimals, -1);

    // Typed text is read back as a number rounded to the field's decimals; other text is refused.
    const QModelIndex sl = model.index(0, set.fieldIndex(QStringLiteral("SL")));
    // The editor starts from the formatted text, with the same 3 decimals as the display.
    EXPECT_EQ(model.data(sl, Qt::EditRole).toString(), QStringLiteral("2.500"));
    // The rounding reaches the stored value and not just the text: 1.23456 becomes 1.235 in the
    // set.
    EXPECT_TRUE(model.setData(sl, QStringLiteral("1.23456")));
    EXPECT_DOUBLE_EQ(set.value(0, QStringLiteral("SL")).toDouble(), 1.235);
    EXPECT_FALSE(model.setData(sl, QStringLiteral("abc")));
    // Blank text is accepted and clears the value to null; it is neither refused like "abc" nor
    // turned into zero.
    EXPECT_TRUE(model.setData(sl, QStringLiteral(" ")));
    EXPECT_TRUE(set.value(0, QStringLiteral("SL")).isNull());
}

TEST(ClientFields, AddClientFieldDeclaresEachKind)
{
    DataSet set;
    DataSetModel table(&set);
    // All cases add to the same table, so their order is also the field order checked at the end.
    // For kind 11 the size decides: 10 gives a date-only format and a width of 10, while 19 leaves
    // both unset. Kind 15 is not supported and must add nothing.
    const struct
    {
        const char* field;
        int kind;
        int size;
        int displayWidth;
        bool added;
        FieldKind declared;
        int decimals;
        const char* format;
        int shownWidth;
    } cases[] = {
        {"MC", 1, 20, 0, true, FieldKind::Text, -1, "", 0},
        {"CS", 3, 0, 6, true, FieldKind::Integer, -1, "", 6},
        {"JE", 8, 0, 10, true, FieldKind::Number, 4, "", 10},
        {"RQ", 9, 0, 0, true, FieldKind::Date, -1, "", 0},
        {"SJ", 11, 10, 0, true, FieldKind::DateTime, -1, "yyyy-mm-dd", 10},
        {"SJ2", 11, 19, 0, true, FieldKind::DateTime, -1, "", 0},
        {"TP", 15, 0, 0, false, FieldKind::Unknown, -1, "", 0},
    };
    for (const auto& c : cases) {
        const QString field = QLatin1String(c.field);
        EXPECT_EQ(
            foundation::AddClientField(table, field, QStringLiteral("标签"), false, c.displayWidth, c.size, c.kind),
            c.added)
            << c.field;
        EXPECT_EQ(set.hasField(field), c.added) << c.field;
        // A field that was refused gives default information: kind Unknown, no caption, visible.
        // The expectations below use that for TP.
        const foundation::FieldInfo info = table.fieldInfo(field);
        EXPECT_EQ(info.kind, c.declared) << c.field;
        EXPECT_EQ(info.decimals, c.decimals) << c.field;
        EXPECT_EQ(info.displayFormat, QLatin1String(c.format)) << c.field;
        EXPECT_EQ(info.displayWidth, c.shownWidth) << c.field;
        EXPECT_EQ(info.caption, c.added ? QStringLiteral("标签") : QString()) << c.field;
        // The fields are declared with visible set to false, so an added field is hidden, while
        // the default for an unknown one is visible.
        EXPECT_EQ(info.visible, !c.added) << c.field;
    }
    // A text field keeps the size it was given, but JE was passed 0 and gets a size of its own,
    // 16.
    EXPECT_EQ(table.fieldInfo(QStringLiteral("MC")).size, 20);
    EXPECT_EQ(table.fieldInfo(QStringLiteral("JE")).size, 16);
    EXPECT_TRUE(table.isClientTable());
    EXPECT_EQ(set.fieldNames(), QStringList({"MC", "CS", "JE", "RQ", "SJ", "SJ2"}));

    // No query was ever opened on this set; the declared fields alone are enough to append a row.
    const int row = set.append();
    // The full time is stored and only the display cuts it, through the format that size 10
    // brought.
    set.setValue(row, QStringLiteral("SJ"), QStringLiteral("2025-03-16 10:20:30"));
    EXPECT_EQ(table.data(table.index(row, set.fieldIndex(QStringLiteral("SJ")))).toString(),
              QStringLiteral("2025-03-16"));
}

TEST(GridStyleDecisions, SavedRowsApplyByPositionAndCostColumnsStayHidden)
{
    const QList<GridColumnState> columns{
        {QStringLiteral("ID"), {}, 40, true, 1},   {QStringLiteral("BM"), {}, 80, true, 0},
        {QStringLiteral("CBJJ"), {}, 60, true, 0}, {QStringLiteral("RKJE"), {}, 60, true, 0},
        {QStringLiteral("SL"), {}, 60, false, 0},
    };
    // A saved row's number is the index of its column: 1 goes to BM, 2 to CBJJ and 4 to SL. The
    // columns have no titles here, so matching by the old title could not work. Number 3 is
    // absent, so RKJE has no saved row and keeps the grid's own state.
    const QList<ColumnStyle> saved{
        {1, QStringLiteral("编码"), QStringLiteral("货号"), 90, true},
        {2, QStringLiteral("成本"), QString(), 70, true},
        {4, QStringLiteral("数量"), QString(), 50, true},
    };
    // A frozen count is applied only above zero and below the five columns, so 2 passes while 5
    // and 0 are dropped.
    const struct
    {
        bool costHidden;
        std::optional<int> frozen;
        std::optional<int> frozenApplied;
        bool costShown;
        bool extraShown;
    } cases[] = {
        {false, 2, 2, true, true},
        {true, 5, std::nullopt, false, false}, // as many frozen as columns: ignored
        {true, 0, std::nullopt, false, false},
        {false, std::nullopt, std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        // The bracketed list adds RKJE to the cost columns. CBJJ is not in it and is hidden all
        // the same, so it counts as a cost column by itself.
        const auto d = foundation::decideGridStyle(columns, saved, c.frozen, c.costHidden, QStringLiteral("[RKJE]"));
        EXPECT_EQ(d.frozenColumns, c.frozenApplied);
        // Later lines index up to column 4, so a wrong size has to end the test here.
        ASSERT_EQ(d.columns.size(), 5);
        // An unset title or width means that the grid keeps what it has.
        EXPECT_EQ(d.columns[0].title, std::nullopt);
        EXPECT_EQ(d.columns[0].width, std::nullopt);
        EXPECT_TRUE(d.columns[0].visible);
        EXPECT_EQ(d.columns[1].title, QStringLiteral("货号"));
        EXPECT_EQ(d.columns[1].width, 90);
        // The saved row of CBJJ has an empty new title, which must not blank the column's heading.
        EXPECT_EQ(d.columns[2].title, std::nullopt);
        // The saved row asks for CBJJ to be shown; the missing cost right wins over it.
        EXPECT_EQ(d.columns[2].visible, c.costShown) << c.costHidden;
        EXPECT_EQ(d.columns[3].visible, c.extraShown) << c.costHidden;
        EXPECT_TRUE(d.columns[4].visible); // the saved row shows what the grid had hidden
    }
}

TEST(GridStyleDecisions, PriceColumnFilter)
{
    // No result means that the filter leaves the column alone: for SL, which is no price field
    // even when listed, and for an empty or blank list. With a list, an unlisted price such as HYJ
    // is hidden. JJ is hidden without the cost right although it is listed, while P5 does not
    // depend on that right.
    const struct
    {
        const char* field;
        const char* shown;
        bool costHidden;
        std::optional<bool> result;
    } cases[] = {
        {"JJ", "JJ,LSJ", true, false},     {"JJ", "", false, std::nullopt},   {"pfj", "PFJ,LSJ", false, true},
        {"HYJ", "PFJ,LSJ", false, false},  {"HYJ", "", false, std::nullopt},  {"P5", "P1,P5", true, true},
        {"SL", "SL", false, std::nullopt}, {"LSJ", " ", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::priceFieldShown(QLatin1String(c.field), QLatin1String(c.shown), c.costHidden), c.result)
            << c.field << " " << c.shown;
}

TEST_P(GridStyleTest, FirstOpeningCreatesRowsOfOfferedColumnsAndLaterOnesTakeCurrentWidths)
{
    // The third argument is the extra list of cost columns, the last one says whether costs are
    // hidden.
    ColumnSetup setup(QStringLiteral("0001"), QStringLiteral("RKD"), QString(), false);
    // Nothing is saved yet, so the frozen count passed here, 1, becomes the starting value.
    setup.open(db(), gridColumns(), 1);
    ASSERT_EQ(setup.rows().rowCount(), 4);
    // A named list: a reference into the temporary `gridColumns()` would dangle.
    const QList<GridColumnState> offered = gridColumns();
    for (int row = 0; row < 4; ++row) {
        const GridColumnState& column = offered.at(row + 1);
        EXPECT_EQ(setup.rows().value(row, QStringLiteral("XH")).toInt(), row + 1);
        EXPECT_EQ(setup.rows().value(row, QStringLiteral("DisplayName_Old")).toString(), column.title);
        EXPECT_EQ(setup.rows().value(row, QStringLiteral("DisplayWidth")).toInt(), column.width);
        EXPECT_EQ(setup.isShown(row), column.visible);
        EXPECT_EQ(setup.fieldOfRow(row), column.field);
    }
    EXPECT_EQ(setup.frozenColumns(), 1);
    ASSERT_TRUE(setup.save(db()));
    EXPECT_EQ(count(QStringLiteral("GG_TB_GS")), 4);
    EXPECT_EQ(foundation::loadFrozenColumns(db(), QStringLiteral("0001"), QStringLiteral("RKD")), 1);
    // The frozen count is kept per operator: another operator on the same grid has none, which is
    // not the same as 0.
    EXPECT_EQ(foundation::loadFrozenColumns(db(), QStringLiteral("0002"), QStringLiteral("RKD")), std::nullopt);

    // Opened again over a grid whose name column is wider now: the row of that column takes it.
    QList<GridColumnState> columns = gridColumns();
    columns[2].width = 150;
    ColumnSetup again(QStringLiteral("0001"), QStringLiteral("RKD"), QString(), false);
    again.open(db(), columns, 0);
    // The saved count of 1 takes precedence over the 0 passed to open.
    EXPECT_EQ(again.frozenColumns(), 1);
    ASSERT_TRUE(again.save(db()));
    const QList<ColumnStyle> styles = foundation::loadColumnStyles(db(), QStringLiteral("0001"), QStringLiteral("RKD"));
    ASSERT_EQ(styles.size(), 4);
    // Entry 2 of the grid is the second offered column, so its new width of 150 lands in the row
    // numbered 2, at index 1.
    EXPECT_EQ(styles[1].xh, 2);
    EXPECT_EQ(styles[1].width, 150);
    EXPECT_EQ(styles[0].width, 80);
}

TEST_P(GridStyleTest, CostColumnsCannotBeTickedWithoutTheCostRight)
{
    // SL is made a cost column by the extra list, so a column that starts shown is covered as well
    // as JJ, which starts hidden.
    ColumnSetup setup(QStringLiteral("0001"), QStringLiteral("RKD"), QStringLiteral("[SL]"), true);
    setup.open(db(), gridColumns(), 0);
    const int jj = 2;
    const int sl = 3;
    ASSERT_EQ(setup.fieldOfRow(jj), QStringLiteral("JJ"));
    EXPECT_FALSE(setup.setShown(jj, true));
    EXPECT_FALSE(setup.isShown(jj));
    EXPECT_TRUE(setup.setShown(sl, false)); // clearing is always allowed, ticking again is not
    EXPECT_FALSE(setup.setShown(sl, true));
    EXPECT_TRUE(setup.setShown(0, false));
    EXPECT_TRUE(setup.setShown(0, true));
    // BM, MC and SL were shown at the start. SL was cleared for good and JJ never became shown,
    // which leaves BM and MC.
    EXPECT_EQ(setup.shownCount(), 2);
}

TEST_P(GridStyleTest, ClosingNeedsMoreShownColumnsThanFrozenOnes)
{
    ColumnSetup setup(QStringLiteral("0001"), QStringLiteral("RKD"), QString(), false);
    setup.open(db(), gridColumns(), 0); // three of the four offered columns are shown
    // The message names the smallest count allowed, one more than the frozen columns: with 3
    // frozen it asks for 4, and the 3 shown are too few. With 2 frozen they are enough. The
    // cleared case comes last because it empties the setup for whatever follows; an empty setup
    // may be closed with any count tried here.
    const struct
    {
        int frozen;
        bool cleared;
        std::optional<QString> refusal;
    } cases[] = {
        {3, false, QStringLiteral("显示列不能少于4！")},
        {4, false, QStringLiteral("显示列不能少于5！")},
        {2, false, std::nullopt},
        {3, true, std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.cleared)
            setup.clear();
        setup.setFrozenColumns(c.frozen);
        EXPECT_EQ(setup.closeRefusal(), c.refusal) << c.frozen;
    }
}

TEST_P(GridStyleTest, ClearIsWrittenBySaveAndAFailedSaveWritesNothing)
{
    ColumnSetup setup(QStringLiteral("0001"), QStringLiteral("RKD"), QString(), false);
    setup.open(db(), gridColumns(), 0);
    ASSERT_TRUE(setup.save(db()));
    setup.clear();
    // Clearing touches only the rows in memory; the table still has all four until the next save.
    EXPECT_EQ(count(QStringLiteral("GG_TB_GS")), 4);
    ASSERT_TRUE(setup.save(db()));
    EXPECT_EQ(count(QStringLiteral("GG_TB_GS")), 0);

    // A refused write of the frozen columns takes the rows written before it back.
    if (GetParam() == DbKind::SQLite) {
        db().exec(QStringLiteral("create trigger refuse_ls before update on GG_TB_LS begin select raise(abort, "
                                 "'locked by test'); end"));
    } else {
        db().exec(QStringLiteral("create function refuse_ls() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'locked by test'; end $$"));
        db().exec(QStringLiteral("create trigger refuse_ls before update on GG_TB_LS for each row execute function "
                                 "refuse_ls()"));
    }
    ColumnSetup other(QStringLiteral("0001"), QStringLiteral("RKD"), QString(), false);
    // The table is empty again, so this opening creates new rows, and the save has something to
    // write before it reaches the refused update.
    other.open(db(), gridColumns(), 0);
    other.setFrozenColumns(2);
    const foundation::Result<void> saved = other.save(db());
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.message().contains(QStringLiteral("locked by test"))) << saved.message().toStdString();
    EXPECT_EQ(count(QStringLiteral("GG_TB_GS")), 0);
    // The rows still count as unsaved after the failure, so the same setup can be saved again.
    EXPECT_TRUE(other.rows().hasPendingChanges());
}

// Each parameterised test runs once per engine; the plain ones above need no database and run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, GridStyleTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
