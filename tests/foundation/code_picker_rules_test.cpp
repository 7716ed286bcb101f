// The rules behind the small pickers: the filters of the code and employee lists, the code list's
// rows, new rows, typed codes and names and its save, the employee list by warehouse, and the
// auxiliary-item kinds with their look-up and pickers; the database parts on both engines.

#include "foundation/db/data_set.h"
#include "foundation/pickers/code_picker_rules.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_pickers.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <functional>
#include <gtest/gtest.h>

using foundation::CodeList;
using foundation::DataSet;
using foundation::DbKind;
using foundation::PickedCode;
using testing_support::columnTexts;
using testing_support::ScopedPickers;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPickers;
using testing_support::ScriptedPrompter;

namespace {

// Checks the picker rules without opening a window. The filter tests fill an in-memory data set
// and compare the codes left shown; the kind test scripts which picker must be asked and what it
// answers. The database tests run on SQLite and on PostgreSQL: the fixture creates the tables,
// plain SQL inserts rows, a CodeList is opened on them, edited and saved, and the stored rows are
// read back past the list. Messages go to a scripted prompter, so one has to be expected before
// the call that raises it.
const QString kTip = QStringLiteral("提示：");

QStringList split(const char* text)
{
    // Empty parts are dropped, so an empty text gives an empty list, not a list with one empty
    // entry.
    return QString::fromUtf8(text).split(u',', Qt::SkipEmptyParts);
}

/// An in-memory list with the given fields; each row text holds the values separated by "|".
void fill(DataSet& set, const QStringList& fields, std::initializer_list<const char*> rows)
{
    // The fields have to exist before rows are appended, since values are set by field position.
    // Empty parts between bars are kept here, so later values stay in their columns, and a row
    // text with too few parts leaves the remaining fields as empty strings.
    set.setFields(fields);
    for (const char* text : rows) {
        const QStringList values = QString::fromUtf8(text).split(u'|');
        const int row = set.append();
        for (int f = 0; f < fields.size(); ++f)
            set.setValue(row, f, values.value(f));
    }
}

// ---------------------------------------------------------------------------------------------
// Filters of the loaded rows

struct FilterCase
{
    const char* item;
    const char* text;
    const char* codes; // the codes left shown, comma-separated
};

TEST(CodeListFilterTest, CodesFromTheirStartNamesAndInitialsAnywhere)
{
    DataSet codes;
    // The rows are chosen so that the rules give different answers: the digit 1 stands at the
    // start of one code, inside two others and inside two names, and one code holds an underscore
    // and one name a backslash.
    fill(codes, split("BM,MC,JP"), {"01|个|G", "02|纸箱|ZX", "102|盒|H", "20|包10|B10", "3_1|袋\\1|D"});
    // Under 编码 the text 1 finds 102 but not 01 or 3_1, because codes match from their start. Under
    // 全部 it also finds 20 and 3_1 through the names 包10 and 袋\1. An underscore stands for any one
    // character, so _2 finds 02, while a backslash is taken literally: were it an escape, \1 would
    // find 包10 as well. An empty text or an unknown item such as 地址 hides nothing.
    const FilterCase cases[] = {
        {"编码", "1", "102"},
        {"编码", "0", "01,02"},
        {"名称", "10", "20"},
        {"全部", "1", "102,20,3_1"},
        {"简拼", "zx", "02"},
        {"全部", "X", "02"},
        {"编码", "_2", "02"},
        {"名称", "\\1", "3_1"},
        {"编码", "", "01,02,102,20,3_1"},
        {"地址", "1", "01,02,102,20,3_1"},
    };
    for (const FilterCase& c : cases) {
        // Setting a filter replaces the one before it, so the cases share one data set and do not
        // narrow each other.
        codes.setFilter(foundation::codeListFilter(QString::fromUtf8(c.item), QString::fromUtf8(c.text)));
        EXPECT_EQ(columnTexts(codes, QStringLiteral("BM")), split(c.codes)) << c.item << " " << c.text;
    }
    EXPECT_EQ(foundation::codeFilterItems(), split("全部,编码,名称,简拼"));
}

TEST(EmployeeListFilterTest, EveryItemMatchesAnywhere)
{
    DataSet employees;
    // The login name wang01 lets 0003 match the text 01 under 全部 although its code does not
    // contain it.
    fill(employees, split("BM,MC,DLMC"), {"0001|张三|zhang", "0102|李四|Li", "0003|王五|wang01"});
    // Unlike the code list, codes match anywhere here: 1 finds 0102 as well as 0001. Case is
    // ignored, so AN finds both zhang and wang01.
    const FilterCase cases[] = {
        {"编码", "1", "0001,0102"},       {"名称", "四", "0102"},         {"登录名称", "AN", "0001,0003"},
        {"全部", "01", "0001,0102,0003"}, {"全部", "", "0001,0102,0003"},
    };
    for (const FilterCase& c : cases) {
        employees.setFilter(foundation::employeeListFilter(QString::fromUtf8(c.item), QString::fromUtf8(c.text)));
        EXPECT_EQ(columnTexts(employees, QStringLiteral("BM")), split(c.codes)) << c.item << " " << c.text;
    }
    EXPECT_EQ(foundation::employeeFilterItems(), split("全部,编码,名称,登录名称"));
}

// ---------------------------------------------------------------------------------------------
// Auxiliary-item kinds and their pickers

TEST(AuxItemKindTest, KindsGiveNameTableAndPicker)
{
    ScriptedPickers scripted;
    // Declared after the script it installs, so that it is destroyed first and the script outlives
    // its installation.
    ScopedPickers installed(scripted);
    const PickedCode answer{QStringLiteral("07"), QStringLiteral("七号")};
    const struct
    {
        const char* kind;
        const char* itemName;
        const char* table;
        // Scripts the one picker call this kind must lead to, with the arguments it must pass. It
        // is stored as a function so that it runs just before the pick and not while the table is
        // built.
        std::function<void()> expect;
    } cases[] = {
        {"CK", "仓库", "BM_CK", [&] { scripted.expectWarehouse(answer); }},
        {"BM", "部门", "BM_BM",
         [&] { scripted.expectCode(QStringLiteral("部门"), QString(), QStringLiteral("BM_BM"), answer); }},
        {"YG", "员工", "BM_YG", [&] { scripted.expectEmployee(QStringLiteral("员工"), QString(), QString(), answer); }},
        {"DW", "往来单位", "BM_WLDW", [&] { scripted.expectPartner(QStringLiteral("GHS"), answer); }},
    };
    for (const auto& c : cases) {
        const auto kind = foundation::auxItemKind(QString::fromLatin1(c.kind));
        // Stops the test on an unknown kind, since the lines below dereference the optional.
        ASSERT_TRUE(kind.has_value()) << c.kind;
        EXPECT_EQ(kind->itemName, QString::fromUtf8(c.itemName));
        EXPECT_EQ(kind->table, QString::fromLatin1(c.table));
        c.expect();
        EXPECT_EQ(foundation::pickAuxItem(*kind), answer) << c.kind;
    }
    // Fails if a scripted picker was left unasked, which the comparison of the answers alone would
    // not show.
    scripted.verifyAllUsed();
    EXPECT_EQ(foundation::auxItemNotFoundText(*foundation::auxItemKind(QStringLiteral("DW"))),
              QStringLiteral("无符合条件的往来单位！"));
    // Kinds are matched in upper case as written: CK is known and ck is not.
    for (const char* unknown : {"", "ck", "KH"})
        EXPECT_FALSE(foundation::auxItemKind(QString::fromLatin1(unknown)).has_value()) << unknown;
}

// ---------------------------------------------------------------------------------------------
// On the account set, both engines

/// An account set on one engine with the code tables the pickers read, made from the catalogue,
/// the units table `BM_JLDW` listed in the account set's catalogue copy `GG_TB_MX`.
class CodePickerDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"BM_JLDW", "BM_YG", "BM_WLDW", "GG_TB_MX", "GG_HZ"}))
            return;
        // Lists the units table in the copy, which is what lets a CodeList open it. The macro is
        // needed because a fatal failure inside the helper ends only the helper; without it the
        // set-up would go on with a table that is not listed.
        ASSERT_NO_FATAL_FAILURE(testing_support::listInCatalogueCopy(db(), m_catalogue, QStringLiteral("BM_JLDW")));
        m_module.context().loginName = QStringLiteral("zhang");
    }

    void addUnit(const char* code, const char* name, const char* enabled)
    {
        // Inserts past the CodeList, so no initials are derived and JP stays unset, which
        // storedUnits shows as an empty part: 01|个||T.
        db().exec(
            QStringLiteral("insert into BM_JLDW (BM,MC,QY_FLAG) values (:bm,:mc,:qy)"),
            {{"bm", QString::fromUtf8(code)}, {"mc", QString::fromUtf8(name)}, {"qy", QString::fromLatin1(enabled)}});
    }

    QStringList storedUnits()
    {
        // Reads the database itself, so edits still pending in a list do not show here.
        return testing_support::storedRows(db(), QStringLiteral("select BM,MC,JP,QY_FLAG from BM_JLDW order by BM"));
    }

    ScriptedPrompter m_prompter;
    // Has to follow m_prompter: members are built in the order of declaration and this one is
    // given the prompter.
    ScopedPrompter m_installed{m_prompter};
};

TEST_P(CodePickerDbTest, CodeListHoldsEveryRowInCodeOrderWithCatalogueWidths)
{
    // Inserted out of code order, so the order seen below has to come from the list.
    addUnit("10", "件", "T");
    addUnit("02", "箱", "F");
    addUnit("01", "个", "T");
    CodeList list(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(list.open().value());
    EXPECT_EQ(columnTexts(list.rows(), QStringLiteral("BM")), split("01,02,10")); // the disabled row too
    EXPECT_EQ(list.catalogueWidth(QStringLiteral("BM")), 10);
    // The field is asked for in lower case to show that case does not matter; a field the table
    // lacks, such as DZ, gives 0 and no error.
    EXPECT_EQ(list.catalogueWidth(QStringLiteral("mc")), 4);
    EXPECT_EQ(list.catalogueWidth(QStringLiteral("QY_FLAG")), 1);
    EXPECT_EQ(list.catalogueWidth(QStringLiteral("DZ")), 0);
}

TEST_P(CodePickerDbTest, CodeListRefusesTablesOutsideTheCatalogue)
{
    // BM_YG exists as a table but is not listed in the copy, so existing is not enough. The whole
    // text has to be a listed name: a listed name followed by more SQL is refused too.
    for (const char* table : {"BM_YG", "NO_SUCH_TABLE", "BM_JLDW where 1=1", "BM_JLDW;delete from BM_YG", ""}) {
        CodeList list(QString::fromUtf8(table));
        EXPECT_FALSE(list.open().value()) << table;
        EXPECT_FALSE(list.isOpen()) << table;
        // A refused list can still be called: it has no fields, appending gives -1, and writing
        // succeeds because there is nothing to write.
        EXPECT_EQ(list.rows().fieldCount(), 0) << table;
        EXPECT_EQ(list.appendRow(), -1) << table;
        EXPECT_TRUE(list.writeRows()) << table;
    }
}

TEST_P(CodePickerDbTest, NewRowsTakeTheNextFreeCodeEnabled)
{
    // This list is not saved, so its row 01 does not reach the table and the 01 inserted below is
    // the first one stored.
    CodeList empty(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(empty.open().value());
    const int first = empty.appendRow();
    ASSERT_EQ(first, 0);
    EXPECT_EQ(empty.rows().value(first, QStringLiteral("BM")).toString(), QStringLiteral("01"));
    EXPECT_EQ(empty.rows().value(first, QStringLiteral("QY_FLAG")).toString(), QStringLiteral("T"));

    addUnit("01", "个", "T");
    addUnit("05", "箱", "F");
    CodeList list(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(list.open().value());
    list.setFilter(QStringLiteral("编码"), QStringLiteral("01")); // the last row shown is 01; 05 is stored
    // The next code follows the highest one held, not the last one shown and not the first gap:
    // with 01 and 05 stored the result is 06, although 05 is hidden and 02 to 04 are free.
    const int row = list.appendRow();
    EXPECT_EQ(list.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("06"));
    // The row appended before is still unsaved but counts already, giving 07 and not a second 06.
    const int next = list.appendRow();
    EXPECT_EQ(list.rows().value(next, QStringLiteral("BM")).toString(), QStringLiteral("07"));
}

TEST_P(CodePickerDbTest, TypedCodesAreCheckedAndNamesGiveInitials)
{
    addUnit("01", "个", "T");
    CodeList list(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(list.open().value());
    const int row = list.appendRow();
    ASSERT_EQ(list.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("02"));

    // One message is expected for the four setCode calls below: only the clash with 01 may raise
    // one, and the refused row keeps 02.
    m_prompter.expectMessage(kTip, QStringLiteral("该编码已存在!"));
    EXPECT_FALSE(list.setCode(row, QStringLiteral("01")));
    EXPECT_EQ(list.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("02"));
    EXPECT_TRUE(list.setCode(0, QStringLiteral("01"))); // a row's own code is no clash
    EXPECT_TRUE(list.setCode(row, QString()));          // an empty code is left for the save to refuse
    EXPECT_TRUE(list.setCode(row, QStringLiteral("09")));
    EXPECT_EQ(list.rows().value(row, QStringLiteral("BM")).toString(), QStringLiteral("09"));

    // Setting the name also fills JP with the initials of its pinyin, zhi xiang giving ZX.
    list.setName(row, QStringLiteral("纸箱"));
    EXPECT_EQ(list.rows().value(row, QStringLiteral("MC")).toString(), QStringLiteral("纸箱"));
    EXPECT_EQ(list.rows().value(row, QStringLiteral("JP")).toString(), QStringLiteral("ZX"));
    m_prompter.verifyAllUsed();
}

TEST_P(CodePickerDbTest, SaveStopsAtTheFirstIncompleteRow)
{
    addUnit("01", "个", "T");
    const struct
    {
        const char* code;
        const char* name;
        const char* caption;
    } cases[] = {{"", "", "编码"}, {"", "盒", "编码"}, {"03", "", "名称"}};
    for (const auto& c : cases) {
        CodeList list(QStringLiteral("BM_JLDW"));
        ASSERT_TRUE(list.open().value());
        const int row = list.appendRow();
        // Written straight into the rows, past setCode and setName, so that the save is the first
        // to check them.
        list.rows().setValue(row, QStringLiteral("BM"), QString::fromUtf8(c.code));
        list.rows().setValue(row, QStringLiteral("MC"), QString::fromUtf8(c.name));
        const auto saved = list.save();
        ASSERT_FALSE(saved) << c.caption;
        EXPECT_EQ(saved.message(),
                  QStringLiteral("当前行的[") + QString::fromUtf8(c.caption) + QStringLiteral("]还没有填呢！"));
        EXPECT_EQ(saved.failure().field, QString::fromUtf8(c.caption));
        // A refused save keeps the edits, so the user can complete the row and save again.
        EXPECT_TRUE(list.rows().hasPendingChanges());
    }
    // Each case had its own list, whose unsaved row went with it; the table still holds just the
    // row inserted at the start.
    EXPECT_EQ(storedUnits(), QStringList{QStringLiteral("01|个||T")});
}

TEST_P(CodePickerDbTest, RowsHiddenByTheFilterAreCheckedToo)
{
    addUnit("01", "个", "T");
    CodeList list(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(list.open().value());
    list.appendRow(); // 02 without a name
    list.setFilter(QStringLiteral("名称"), QStringLiteral("个"));
    // The row count covers the rows shown, so 1 proves that the filter hides the new row.
    ASSERT_EQ(list.rows().rowCount(), 1);
    // Finding an incomplete row lifts the filter, and the row number returned counts the
    // unfiltered rows. It must therefore be used before a filter is set again.
    const auto incomplete = list.firstIncompleteRow();
    ASSERT_TRUE(incomplete.has_value());
    EXPECT_EQ(incomplete->caption, QStringLiteral("名称"));
    EXPECT_FALSE(list.isFiltered()); // lifted, so that the row can be shown
    EXPECT_EQ(list.rows().value(incomplete->row, QStringLiteral("BM")).toString(), QStringLiteral("02"));

    // Complete rows keep the filter.
    list.setName(incomplete->row, QStringLiteral("盒"));
    list.setFilter(QStringLiteral("名称"), QStringLiteral("个"));
    EXPECT_FALSE(list.firstIncompleteRow().has_value());
    EXPECT_TRUE(list.isFiltered());
    EXPECT_EQ(list.rows().rowCount(), 1);
}

TEST_P(CodePickerDbTest, SaveWritesAllRowsOrKeepsTheEditsOnFailure)
{
    addUnit("01", "个", "T");
    CodeList list(QStringLiteral("BM_JLDW"));
    ASSERT_TRUE(list.open().value());
    list.setName(0, QStringLiteral("只"));
    list.rows().setValue(0, QStringLiteral("QY_FLAG"), QStringLiteral("F"));
    // A change to a stored row and a new row are saved together, so one save covers both an update
    // and an insert.
    const int row = list.appendRow();
    list.setName(row, QStringLiteral("纸箱"));
    ASSERT_TRUE(list.save());
    EXPECT_FALSE(list.rows().hasPendingChanges());
    EXPECT_EQ(storedUnits(), (QStringList{QStringLiteral("01|只|Z|F"), QStringLiteral("02|纸箱|ZX|T")}));

    // 名称 holds four characters in this table: the whole batch is refused and stays pending.
    list.setName(0, QStringLiteral("个"));
    // The rename of row 0 is valid by itself. That it stays unstored below shows that the save is
    // all or nothing.
    const int wide = list.appendRow();
    list.setName(wide, QStringLiteral("五个字的名"));
    const auto saved = list.save();
    ASSERT_FALSE(saved);
    // Only the fixed beginning is compared; the reason after it is left open.
    EXPECT_TRUE(saved.message().startsWith(QStringLiteral("保存失败！原因："))) << saved.message().toStdString();
    EXPECT_TRUE(list.rows().hasPendingChanges());
    EXPECT_EQ(storedUnits(), (QStringList{QStringLiteral("01|只|Z|F"), QStringLiteral("02|纸箱|ZX|T")}));
}

TEST_P(CodePickerDbTest, EmployeesOfAWarehouseIncludeThoseBelowItAndThoseWithout)
{
    // Warehouse 01 gives 0001, 0002 through 0101 and 0007 through 011, so "below" means that the
    // code starts with the one asked for. 0003 and 0004 have no warehouse, as empty text and as
    // NULL, and are listed for each one. 0006 is left out because it is disabled.
    const struct
    {
        const char* code;
        const char* warehouse; // nullptr: NULL
        const char* enabled;
    } staff[] = {{"0001", "01", "T"}, {"0002", "0101", "T"}, {"0003", "", "T"},   {"0004", nullptr, "T"},
                 {"0005", "02", "T"}, {"0006", "01", "F"},   {"0007", "011", "T"}};
    for (const auto& s : staff)
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,DLMC,MM,MRCK,QY_FLAG) values (:bm,:mc,:dl,'x',:ck,:qy)"),
                  {{"bm", QString::fromLatin1(s.code)},
                   {"mc", QStringLiteral("员工") + QString::fromLatin1(s.code)},
                   {"dl", QString::fromLatin1(s.code).prepend(u'u')},
                   {"ck", s.warehouse ? QVariant(QString::fromLatin1(s.warehouse)) : QVariant()},
                   {"qy", QString::fromLatin1(s.enabled)}});
    const struct
    {
        const char* warehouse;
        const char* codes;
    } cases[] = {
        {"01", "0001,0002,0003,0004,0007"},
        {"0101", "0002,0003,0004"},
        {"", "0001,0002,0003,0004,0005,0007"},
        {"0%", "0003,0004"}, // a warehouse code is taken as it stands
        {"0_", "0003,0004"},
    };
    DataSet employees;
    for (const auto& c : cases) {
        // The same data set is opened again for each case, so its rows have to be replaced and not
        // added to.
        foundation::openEmployeeChoiceList(employees, QString::fromLatin1(c.warehouse));
        EXPECT_EQ(columnTexts(employees, QStringLiteral("BM")), split(c.codes)) << c.warehouse;
    }
    EXPECT_FALSE(employees.hasField(QStringLiteral("MM"))); // the password hash is never read
    EXPECT_TRUE(employees.hasField(QStringLiteral("DLMC")));
}

TEST_P(CodePickerDbTest, AuxItemsAreFoundByTheirExactCode)
{
    db().exec(QStringLiteral("insert into BM_WLDW (BM,MC,DWLX) values ('G01','东方纸业',1)"));
    // Taken from the kind, which supplies the table to search, so the look-up itself is given just
    // the code.
    const auto partners = foundation::auxItemKind(QStringLiteral("DW"));
    ASSERT_TRUE(partners.has_value());
    const auto found = foundation::findAuxItem(*partners, QStringLiteral("G01"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->code, QStringLiteral("G01"));
    EXPECT_EQ(found->name, QStringLiteral("东方纸业"));
    for (const char* code : {"G0", "G01 ", "G%", ""})
        EXPECT_FALSE(foundation::findAuxItem(*partners, QString::fromLatin1(code)).has_value()) << code;
}

INSTANTIATE_TEST_SUITE_P(Engines, CodePickerDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
