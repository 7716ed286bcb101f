// The shared window services without widgets: report periods, condition texts, date texts, file
// helpers, and the look-ups and lists that read the account set, on both engines.

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/row_texts.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::CustomField;
using foundation::DataSet;
using foundation::DateRange;
using foundation::DbKind;
using foundation::FileTimeKind;
using foundation::MessageIcon;
using testing_support::columnTexts;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Text that is not an ISO date, the empty string included, gives an invalid QDate; the
// NoWorkingDate row uses this to pass a missing working date.
QDate day(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// ---------------------------------------------------------------------------------------------
// Periods

struct PeriodCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from row to row.
    const char* name;
    const char* period;
    const char* day;
    const char* from; // nullptr: no period, the pickers stay
    // Read only when from is set.
    const char* to;
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase>
{
};

// The reference day comes from the row, not from the clock, so the expected ranges hold whenever
// the test runs.
TEST_P(PeriodTest, GivesTheDaysOfThePeriod)
{
    const PeriodCase& c = GetParam();
    const auto range = foundation::periodRange(QString::fromUtf8(c.period), day(c.day));
    // A row without from expects an empty optional; the return keeps the code below from
    // dereferencing it.
    if (!c.from) {
        EXPECT_FALSE(range.has_value());
        return;
    }
    // Must be an ASSERT: the comparison and its failure text both dereference the range.
    ASSERT_TRUE(range.has_value());
    // Both ends count as part of the range. From 2025-03-16, 近七天 starts seven days back on 03-09
    // and so spans eight days, and 近一个月 starts thirty days back on 02-14. 本周, 本月 and 今年 end on the
    // reference day, while 下旬 runs to the end of the month even when that lies ahead. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(*range, (DateRange{day(c.from), day(c.to)}))
        << range->from.toString(Qt::ISODate).toStdString() << " .. " << range->to.toString(Qt::ISODate).toStdString();
}

// 2025-03-16 is a Sunday, 2025-03-17 a Monday.
INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodTest,
    ::testing::Values(PeriodCase{"Today", "今天", "2025-03-16", "2025-03-16", "2025-03-16"},
                      PeriodCase{"Yesterday", "昨天", "2025-03-01", "2025-02-28", "2025-02-28"},
                      PeriodCase{"DayBefore", "前天", "2025-03-16", "2025-03-14", "2025-03-14"},
                      PeriodCase{"ThisWeekOnSunday", "本周", "2025-03-16", "2025-03-10", "2025-03-16"},
                      PeriodCase{"ThisWeekOnMonday", "本周", "2025-03-17", "2025-03-17", "2025-03-17"},
                      PeriodCase{"LastWeekOnSunday", "上周", "2025-03-16", "2025-03-03", "2025-03-09"},
                      PeriodCase{"LastWeekOnMonday", "上周", "2025-03-17", "2025-03-10", "2025-03-16"},
                      PeriodCase{"ThisMonth", "本月", "2025-03-16", "2025-03-01", "2025-03-16"},
                      PeriodCase{"LastMonthOnSunday", "上月", "2025-03-16", "2025-02-01", "2025-02-28"},
                      PeriodCase{"LastMonthInJanuary", "上月", "2025-01-12", "2024-12-01", "2024-12-31"},
                      PeriodCase{"FirstTenDays", "上旬", "2025-03-16", "2025-03-01", "2025-03-10"},
                      PeriodCase{"MiddleTenDays", "中旬", "2025-03-16", "2025-03-11", "2025-03-20"},
                      PeriodCase{"LastDaysOnSunday", "下旬", "2025-03-16", "2025-03-21", "2025-03-31"},
                      PeriodCase{"LastDaysInDecember", "下旬", "2024-12-01", "2024-12-21", "2024-12-31"},
                      PeriodCase{"LastDaysOfLeapFebruary", "下旬", "2024-02-05", "2024-02-21", "2024-02-29"},
                      PeriodCase{"SevenDaysOnSunday", "近七天", "2025-03-16", "2025-03-09", "2025-03-16"},
                      PeriodCase{"OneMonthOnSunday", "近一个月", "2025-03-16", "2025-02-14", "2025-03-16"},
                      PeriodCase{"ThisYear", "今年", "2025-03-16", "2025-01-01", "2025-03-16"},
                      PeriodCase{"LastYear", "去年", "2025-03-16", "2024-01-01", "2024-12-31"},
                      PeriodCase{"NoChoice", "时段选择", "2025-03-16", nullptr, nullptr},
                      PeriodCase{"UnknownName", "上季度", "2025-03-16", nullptr, nullptr},
                      PeriodCase{"NoWorkingDate", "今天", "", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<PeriodCase>& p) { return std::string(p.param.name); });

// The entry for no choice has to stay first, since the period combo is expected to start on index
// 0 with it.
TEST(PeriodNamesTest, ListTheComboItemsInOrder)
{
    const QStringList expected = QStringLiteral("时段选择,今天,昨天,前天,本周,上周,本月,上月,上旬,中旬,下旬,近七天,"
                                                "近一个月,今年,去年")
                                     .split(u',');
    EXPECT_EQ(foundation::periodNames(), expected);
}

// ---------------------------------------------------------------------------------------------
// Texts

struct TextCase
{
    const char* input;
    // Compared character by character, so the number of blanks matters.
    const char* expected;
};

class ConditionToWhereTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ConditionToWhereTest, MakesTheClause)
{
    EXPECT_EQ(foundation::ConditionToWhere(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

// The rows pin how the clause is made: outer blanks go, one leading "and" in any case goes, and "
// where " is put in front. " AND Z.SH='T'" leaves " Z.SH='T'" after the "and", hence two blanks
// behind "where", while "And(a=1)" leaves none and gets one. A later "and" stays, and a blank
// condition gives an empty text instead of a bare "where".
INSTANTIATE_TEST_SUITE_P(Conditions, ConditionToWhereTest,
                         ::testing::Values(TextCase{"", ""}, TextCase{"   ", ""},
                                           TextCase{" AND Z.SH='T'", " where  Z.SH='T'"},
                                           TextCase{"and a=1 and b=2 ", " where  a=1 and b=2"},
                                           TextCase{"And(a=1)", " where (a=1)"}, TextCase{" a=1", " where a=1"}));

// Both prefixes go wherever they stand in the text, while the parameter names :d and :s and the
// quoted value stay as they are.
TEST(StripTableAliasesTest, RemovesBothAliases)
{
    EXPECT_EQ(foundation::StripTableAliases(QStringLiteral(" and Z.RQ>=:d and M.SPBM=:s and Z.SH='T'")),
              QStringLiteral(" and RQ>=:d and SPBM=:s and SH='T'"));
}

// Names that pass can be put into SQL text as they are, which matters because a table name cannot
// be bound as a parameter.
TEST(PlainIdentifierTest, AcceptsOnlyNamesThatNeedNoQuoting)
{
    for (const char* good : {"BM_CK", "_x", "T1"})
        EXPECT_TRUE(foundation::isPlainIdentifier(QString::fromLatin1(good))) << good;
    // Besides blanks, quotes and dots, the list holds a name with a line feed at its end, which a
    // pattern closed with "$" can let through in common regex engines.
    for (const char* bad : {"", "1T", "BM_CK where 1=1", "BM_CK;drop table X", "\"X\"", "a.b", "BM_CK\n", "../x"})
        EXPECT_FALSE(foundation::isPlainIdentifier(QString::fromLatin1(bad))) << bad;
}

// The working date is read through the globally installed data module, so the module has to be
// installed before TodayYmd is called.
TEST(DateTextTest, WorkingDateAndAnyDateAsYmd)
{
    foundation::DataModule module;
    foundation::setDataModule(&module);
    EXPECT_EQ(foundation::TodayYmd(), QString()); // before the first log-in
    // Month and day are padded to two digits: 6 March gives 0306.
    module.context().workingDate = QDate(2025, 3, 6);
    EXPECT_EQ(foundation::TodayYmd(), QStringLiteral("20250306"));
    // The module is a local variable, so the global pointer is cleared before it goes out of
    // scope. FormatDateYmd then has to work with no module installed.
    foundation::setDataModule(nullptr);
    EXPECT_EQ(foundation::FormatDateYmd(QDate(1999, 12, 31)), QStringLiteral("19991231"));
}

// ---------------------------------------------------------------------------------------------
// Files

class FileRoutinesTest : public ::testing::Test
{
protected:
    // Places the name inside the temporary folder, so files of different tests cannot meet.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A failed ASSERT leaves only this helper, not the calling test. The bytes are flushed and the
    // file closed when f goes out of scope.
    void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened reads as empty, so a missing file looks like an empty one.
    // Callers compare with non-empty content or ask QFile::exists.
    QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Removes the folder with its files when the fixture is destroyed after each test.
    QTemporaryDir m_dir;
};

TEST_F(FileRoutinesTest, CopiesOnlyWhenTheTargetIsAbsent)
{
    // The length is given because the text starts with a zero byte, at which a length taken from
    // the C string would stop. It counts five single bytes and three for the UTF-8 character. The
    // CR LF pair would show a copy made in text mode.
    const QByteArray bytes("\x00\x01\xfe\r\n中", 8);
    write(path("source.bin"), bytes);
    write(path("kept.bin"), "old");

    EXPECT_TRUE(foundation::CopyFileIfAbsent(path("source.bin"), path("copy.bin")));
    EXPECT_EQ(read(path("copy.bin")), bytes);
    // An existing target counts as a refusal: the result is false and the old content has to
    // survive.
    EXPECT_FALSE(foundation::CopyFileIfAbsent(path("source.bin"), path("kept.bin")));
    EXPECT_EQ(read(path("kept.bin")), QByteArray("old"));
    // A missing source must not leave an empty target behind, because that file would block every
    // later copy to the same name.
    EXPECT_FALSE(foundation::CopyFileIfAbsent(path("missing.bin"), path("other.bin")));
    EXPECT_FALSE(QFile::exists(path("other.bin")));
}

TEST_F(FileRoutinesTest, FileTimesInLocalTimeToTwoSeconds)
{
    write(path("dated.txt"), "x");
    QFile f(path("dated.txt"));
    // QFile can set file times only while the file is open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // An odd second with a fraction, to show the direction of the rounding: 31.5 seconds must come
    // back as 30, so the time is cut down to the even second and not rounded to the nearest.
    const QDateTime written(QDate(2024, 5, 6), QTime(10, 20, 31, 500));
    // Already an even second without a fraction, so it has to come back unchanged. Inside this
    // test the variable hides the fixture's read helper.
    const QDateTime read(QDate(2024, 5, 7), QTime(8, 0, 2));
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    ASSERT_TRUE(f.setFileTime(read, QFileDevice::FileAccessTime));
    f.close();

    EXPECT_EQ(foundation::GetFileDate(path("dated.txt"), FileTimeKind::LastWrite),
              QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30)));
    EXPECT_EQ(foundation::GetFileDate(path("dated.txt"), FileTimeKind::LastAccess), read);
    // The test sets no creation time, so it can check only that the value is valid and cut to even
    // seconds.
    const QDateTime created = foundation::GetFileDate(path("dated.txt"), FileTimeKind::Creation);
    ASSERT_TRUE(created.isValid());
    EXPECT_EQ(created.time().second() % 2, 0);
    EXPECT_EQ(created.time().msec(), 0);
    EXPECT_FALSE(foundation::GetFileDate(path("missing.txt"), FileTimeKind::LastWrite).isValid());
}

// ---------------------------------------------------------------------------------------------
// Look-ups and lists on the account set

/// An account set on one engine with the tables these routines read, made from the catalogue (the
/// chart of accounts `BM_KM` by hand), installed as the data module's current account set.
class FormRoutinesDbTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        // When the tables are not available the rest is left out, as the inserts below need them.
        if (!setUpTables({"BM_CK", "BM_YG", "GG_PZ", "GG_KM", "GG_ZD", "QCKMD_ZB", "QCKMD_MX"}))
            return;
        db().exec(QStringLiteral("create table BM_KM (ID varchar(30) not null primary key, BM varchar(20), "
                                 "MC varchar(50), CC integer, FX varchar(2), NC_JF numeric(16,4), "
                                 "NC_DF numeric(16,4), LJ_JF numeric(16,4), LJ_DF numeric(16,4), "
                                 "NC numeric(16,4), YE numeric(16,4))"));
        // Each row is code, name, level, enabled flag and address. The rows differ on purpose:
        // 0101 is one level down and gets indented, 03 is disabled and has an address of its own,
        // and 01 and 0101 share an address so that duplicates can show.
        for (const char* row :
             {"01|总仓|0|T|一号路", "0101|冷库|1|T|一号路", "02|门店|0|T|", "03|旧仓|0|F|二号路", "04|外仓|0|T|"}) {
            // The address is blank for both 02 and 04, but only 04 is bound as null. The column
            // then holds one empty text and one null, which distinctItems must both leave out.
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_CK (BM,MC,CC,QY_FLAG,DZ) values (:bm,:mc,:cc,:qy,:dz)"),
                      {{"bm", c.at(0)},
                       {"mc", c.at(1)},
                       {"cc", c.at(2).toInt()},
                       {"qy", c.at(3)},
                       {"dz", c.at(4).isEmpty() && c.at(0) == u"04" ? QVariant() : QVariant(c.at(4))}});
        }
        // An ordinary operator; the test of the employee list switches to the administrator
        // itself.
        context().loginName = QStringLiteral("zhang");
        context().operatorCode = QStringLiteral("0001");
        context().operatorName = QStringLiteral("张三");
    }

    // The routines under test read this same context through the installed module, so a test
    // changes their input by writing to it and sees their results in it.
    foundation::OperatorContext& context() { return m_module.context(); }
};

TEST_P(FormRoutinesDbTest, DistinctItemsSkipNullsAndEmptyTexts)
{
    // The argument starts at the column name, so the routine has to supply the select in front.
    // The address shared by 01 and 0101 appears once.
    EXPECT_EQ(foundation::distinctItems(QStringLiteral("DZ from BM_CK order by DZ")),
              (QStringList{QStringLiteral("一号路"), QStringLiteral("二号路")}));
    // The bound flag drops the disabled warehouse 03, and its address goes with it.
    EXPECT_EQ(foundation::distinctItems(QStringLiteral("DZ from BM_CK where QY_FLAG=:qy order by DZ"),
                                        {{"qy", QStringLiteral("T")}}),
              QStringList{QStringLiteral("一号路")});
}

TEST_P(FormRoutinesDbTest, NameByCode)
{
    // An unknown code, an empty code, a table that does not exist and a text that is no plain
    // identifier all end in an empty name, without an exception.
    const struct
    {
        QString table;
        QString code;
        QString name;
    } cases[] = {
        {QStringLiteral("BM_CK"), QStringLiteral("0101"), QStringLiteral("冷库")},
        {QStringLiteral("BM_CK"), QStringLiteral("99"), QString()},
        {QStringLiteral("BM_CK"), QString(), QString()},
        {QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("01"), QString()},
        {QStringLiteral("BM_CK where 1=1 or BM"), QStringLiteral("01"), QString()},
    };
    // QString compares null and empty as equal, so this check does not tell the two apart.
    for (const auto& c : cases)
        EXPECT_EQ(foundation::GetNameByCode(c.table, c.code), c.name) << c.table.toStdString();
}

TEST_P(FormRoutinesDbTest, AccountCodeOfTheFirstRoleEndingWithTheName)
{
    // Rows 3 and 4 both end with 税金, so one of them has to win by order; row 5 has its ending in
    // capitals.
    for (const char* row :
         {"1|现金|1001", "2|银行存款|1002", "3|应交税金|2171", "4|其它应交税金|2176", "5|Petty CASH|1009"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into GG_KM (ID,KMMC,KMBM) values (:id,:mc,:bm)"),
                  {{"id", c.at(0).toInt()}, {"mc", c.at(1)}, {"bm", c.at(2)}});
    }
    // 税金 takes the earlier of its two matches, 2171, and 存款 finds 银行存款 by its ending. "cash"
    // matches "CASH", so case is ignored. "_金" finds nothing because the underscore stands for
    // itself; as a LIKE wildcard it would match 现金.
    const struct
    {
        const char* name;
        const char* code;
    } cases[] = {
        {"现金", "1001"}, {"税金", "2171"}, {"存款", "1002"}, {"cash", "1009"}, {"_金", ""}, {"利润", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::GetAccountCodeByName(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.name;
}

TEST_P(FormRoutinesDbTest, EmployeeListAddsTheAdministrator)
{
    // Inserted out of code order and with one disabled employee, so both the sorting and the
    // filter show in the result.
    for (const char* row : {"0002|李四|T", "0001|张三|T", "0003|王五|F"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,QY_FLAG) values (:bm,:mc,:qy)"),
                  {{"bm", c.at(0)}, {"mc", c.at(1)}, {"qy", c.at(2)}});
    }
    DataSet employees;
    foundation::OpenEmployeeList(employees);
    EXPECT_EQ(columnTexts(employees, QStringLiteral("BM")),
              (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));

    // With this login the operator is added as a row of its own although BM_YG does not hold it.
    // The row comes last, even though 000 would sort before 0001.
    context().loginName = QStringLiteral("ADMIN");
    context().operatorCode = QStringLiteral("000");
    context().operatorName = QStringLiteral("系统管理员");
    // Opens the same set a second time: the new result must replace the old rows, not follow them.
    foundation::OpenEmployeeList(employees);
    EXPECT_EQ(columnTexts(employees, QStringLiteral("BM")),
              (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("000")}));
    EXPECT_EQ(employees.value(2, QStringLiteral("MC")).toString(), QStringLiteral("系统管理员"));
    // The added row exists only in the set and must not count as an edit.
    EXPECT_FALSE(employees.hasPendingChanges());
}

TEST_P(FormRoutinesDbTest, WarehouseListFollowsScopeAndMode)
{
    // The scope is a list of quoted codes. It names 0101 first, yet the list is expected in code
    // order.
    context().warehouseScope = QStringLiteral("'0101','01'");
    const struct
    {
        const char* mode;
        // An empty default is filled with 01, the first warehouse of the list; a default already
        // set, as in the ALL row, is kept.
        const char* defaultBefore;
        // The empty mode and ALL keep to the scope, while QX and DR list each enabled warehouse.
        // The disabled 03 is missing in all four.
        QStringList codes;
        // The level sets the indent: 0101 has level 1 and gets four blanks.
        QStringList names;
        const char* defaultAfter;
    } cases[] = {
        {"", "", {"01", "0101"}, {"总仓", "    冷库"}, "01"},
        {"ALL", "0101", {"%", "01", "0101"}, {"全部", "总仓", "    冷库"}, "0101"},
        {"QX", "", {"01", "0101", "02", "04"}, {"总仓", "    冷库", "门店", "外仓"}, "01"},
        {"DR", "", {"01", "0101", "02", "04"}, {"总仓", "    冷库", "门店", "外仓"}, "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The context lives through the whole loop and LoadWarehouseList writes to it, so each
        // pass sets its own starting value.
        context().defaultWarehouse = QString::fromUtf8(c.defaultBefore);
        DataSet warehouses;
        foundation::LoadWarehouseList(warehouses, QString::fromUtf8(c.mode));
        EXPECT_EQ(columnTexts(warehouses, QStringLiteral("BM")), c.codes);
        EXPECT_EQ(columnTexts(warehouses, QStringLiteral("MC")), c.names);
        EXPECT_EQ(context().defaultWarehouse, QString::fromUtf8(c.defaultAfter));
        // Looked up by code because the "%" row of mode ALL moves the other rows down by one.
        const int cold = warehouses.locate(QStringLiteral("BM"), QStringLiteral("0101"));
        ASSERT_GE(cold, 0);
        // MC carries the indent for display; MZ keeps the plain name.
        EXPECT_EQ(warehouses.value(cold, QStringLiteral("MZ")).toString(), QStringLiteral("冷库"));
        EXPECT_FALSE(warehouses.hasPendingChanges());
    }
}

TEST_P(FormRoutinesDbTest, CodeListIndentedWithTheAllRow)
{
    DataSet codes;
    // The query has to deliver the level CC along with BM and MC, since the indent follows from
    // it. The parameters are bound into the caller's query, which here leaves out 03.
    foundation::IndentCodeList(codes, QStringLiteral("select BM,MC,CC from BM_CK where QY_FLAG=:qy order by BM"),
                               QStringLiteral("ALL"), {{"qy", QStringLiteral("T")}});
    // The row for all entries has the code "%" and stands before the sorted codes.
    EXPECT_EQ(columnTexts(codes, QStringLiteral("BM")), (QStringList{"%", "01", "0101", "02", "04"}));
    EXPECT_EQ(columnTexts(codes, QStringLiteral("MC")), (QStringList{"全部", "总仓", "    冷库", "门店", "外仓"}));
    EXPECT_FALSE(codes.hasPendingChanges());
}

/// Titles 1001 (debit), 2001 (credit), 1001,100101 (debit, level 1) and 3001 (no lines), and the opening
/// documents: two approved ones of 2024, one unapproved of 2024 and an approved one of 2023.
class OpeningBalancesTest : public FormRoutinesDbTest
{
protected:
    void SetUp() override
    {
        FormRoutinesDbTest::SetUp();
        // A return or a failed ASSERT in the base SetUp ends only that function, so the outcome
        // has to be asked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fields are ID, BM, MC, CC, FX, NC_JF and NC, and the last one is stored in YE as
        // well. Blanks become null, so 2001 starts without any stored amount.
        for (const char* row : {"1001|1001|现金|0|借|5|7", "1001,100101|100101|零用金|1|借|0|3",
                                "2001|2001|短期借款|0|贷||", "3001|3001|实收资本|0|贷|1|9"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            db().exec(QStringLiteral("insert into BM_KM (ID,BM,MC,CC,FX,NC_JF,NC,YE) values (:id,:bm,:mc,:cc,:fx,:ncjf,"
                                     ":nc,:ye)"),
                      {{"id", c.at(0)},
                       {"bm", c.at(1)},
                       {"mc", c.at(2)},
                       {"cc", c.at(3).toInt()},
                       {"fx", c.at(4)},
                       {"ncjf", c.at(5).isEmpty() ? QVariant() : QVariant(c.at(5).toDouble())},
                       {"nc", c.at(6).isEmpty() ? QVariant() : QVariant(c.at(6).toDouble())},
                       {"ye", c.at(6).isEmpty() ? QVariant() : QVariant(c.at(6).toDouble())}});
        }
        // Q1 and Q2 lie on the first and the last day of 2024, so both ends of the year have to be
        // included.
        document("Q1", QDate(2024, 1, 1), "T",
                 {"1001|借|100|30|10|5|105|35", "2001|贷||50|||0|50", "1001,100101|借|10||||10|"});
        document("Q2", QDate(2024, 12, 31), "T", {"1001|借|20||||20|", "1001,100101|借||10||||10"});
        // Q3 and Q4 must be left out, one for its approval and one for its year. Their amounts are
        // far larger than the rest, so a wrong inclusion is easy to see.
        document("Q3", QDate(2024, 3, 1), "F", {"1001|借|1000||||1000|"});
        document("Q4", QDate(2023, 12, 31), "T", {"1001|借|999||||999|"});
    }

    /// Lines as "KMID|FX|NC_JF|NC_DF|LJ_JF|LJ_DF|YE_JF|YE_DF", blanks stored as null.
    void document(const QString& id, const QDate& date, const char* approved, const QList<const char*>& lines)
    {
        db().exec(QStringLiteral("insert into QCKMD_ZB (ID,RQ,SH) values (:id,:rq,:sh)"),
                  {{"id", id}, {"rq", QDateTime(date, QTime(0, 0))}, {"sh", QString::fromLatin1(approved)}});
        // In the order of the amounts in the line; the loop below pairs them by position.
        const char* amounts[] = {"ncjf", "ncdf", "ljjf", "ljdf", "yejf", "yedf"};
        for (const char* line : lines) {
            // Empty parts are kept by split, so a line needs all eight fields, with its
            // separators, for the indexes up to 7 to exist.
            const QStringList c = QString::fromUtf8(line).split(u'|');
            foundation::Params params{{"id", id}, {"kmid", c.at(0)}, {"fx", c.at(1)}};
            // The first two fields are KMID and FX, so amount i stands at i + 2.
            for (int i = 0; i < 6; ++i)
                params << foundation::Param(amounts[i],
                                            c.at(i + 2).isEmpty() ? QVariant() : QVariant(c.at(i + 2).toDouble()));
            db().exec(QStringLiteral("insert into QCKMD_MX (ID,KMID,FX,NC_JF,NC_DF,LJ_JF,LJ_DF,YE_JF,YE_DF) values "
                                     "(:id,:kmid,:fx,:ncjf,:ncdf,:ljjf,:ljdf,:yejf,:yedf)"),
                      params);
        }
    }

    static const QString& sql()
    {
        static const QString text = QStringLiteral("select * from BM_KM order by ID");
        return text;
    }

    /// One title's values as "MC|NC_JF|NC_DF|LJ_JF|LJ_DF|NC|YE", numbers without trailing zeros.
    static QString row(const DataSet& set, const char* id)
    {
        const int r = set.locate(QStringLiteral("ID"), QString::fromLatin1(id));
        // Returns a readable text instead of reading row -1, so the comparison fails with a clear
        // message.
        if (r < 0)
            return QStringLiteral("missing");
        QStringList parts{set.value(r, QStringLiteral("MC")).toString()};
        for (const char* field : {"NC_JF", "NC_DF", "LJ_JF", "LJ_DF", "NC", "YE"}) {
            const QVariant v = set.value(r, QString::fromLatin1(field));
            // Null becomes an empty part and zero becomes "0", so the tests can tell an absent
            // amount from a zero one.
            parts << (v.isNull() ? QString() : QString::number(v.toDouble()));
        }
        return parts.join(u'|');
    }
};

TEST_P(OpeningBalancesTest, YearAddsTheSummedApprovedDocuments)
{
    DataSet accounts;
    foundation::LoadAccountOpeningBalances(accounts, sql(), QStringLiteral("fc"), 2024);
    // NC_JF is the stored 5 plus 100 and 20. The documents' balances give 105 + 20 on the debit
    // side less 35 on the credit side, and this 90 replaces the stored 7 in both NC and YE.
    EXPECT_EQ(row(accounts, "1001"), QStringLiteral("现金|125|30|10|5|90|90"));
    // The two documents cancel out: the stored balances stay.
    EXPECT_EQ(row(accounts, "1001,100101"), QStringLiteral("  零用金|10|10|0|0|3|3"));
    // For a credit title the balance is credit less debit: 50 - 0. The stored nulls count as zero
    // once documents are added.
    EXPECT_EQ(row(accounts, "2001"), QStringLiteral("短期借款|0|50|0|0|50|50"));
    // Without any document line the stored amounts stay and the nulls remain null.
    EXPECT_EQ(row(accounts, "3001"), QStringLiteral("实收资本|1||||9|9"));
    EXPECT_FALSE(accounts.hasPendingChanges());
}

TEST_P(OpeningBalancesTest, WithoutYearOnlyTheStoredValues)
{
    DataSet accounts;
    // With an empty text and year 0 no documents are added, and the lower title 100101 is not
    // indented either.
    foundation::LoadAccountOpeningBalances(accounts, sql(), QString(), 0);
    EXPECT_EQ(row(accounts, "1001"), QStringLiteral("现金|5||||7|7"));
    EXPECT_EQ(row(accounts, "1001,100101"), QStringLiteral("零用金|0||||3|3"));
    EXPECT_EQ(row(accounts, "2001"), QStringLiteral("短期借款||||||"));
}

TEST_P(FormRoutinesDbTest, DefaultSummaryFromTheDocumentKind)
{
    // The summary is the full name without its closing 单, as the expected texts below show.
    db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName) values (1,'RKD','采购入库单')"));
    db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName) values (2,'XSD','销售出库单')"));
    const struct
    {
        const char* code;
        // Added in square brackets; an empty text adds no brackets.
        const char* extra;
        const char* summary;
    } cases[] = {
        {"RKD", "甲", "采购入库[甲]"},
        {"rkd", "", "采购入库"},
        {"XSD_POS", "", "原摘要"}, // no kind starts with it
        {"R_D", "", "原摘要"},     // "_" is no wildcard
    };
    // "rkd" finds RKD, so case is ignored. A code without a matching kind leaves the summary
    // already in the row untouched.
    for (const auto& c : cases) {
        DataSet master;
        master.setFields({QStringLiteral("ID"), QStringLiteral("ZY")});
        // append returns the index of the new row, which setValue then fills.
        master.setValue(master.append(), QStringLiteral("ZY"), QStringLiteral("原摘要"));
        foundation::SetDefaultSummary(QString::fromLatin1(c.code), master, QString::fromUtf8(c.extra));
        EXPECT_EQ(master.value(0, QStringLiteral("ZY")).toString(), QString::fromUtf8(c.summary)) << c.code;
    }
}

TEST_P(FormRoutinesDbTest, CodeExistsWarnsOnlyForAStoredCode)
{
    ScriptedPrompter prompts;
    // Declared after prompts and so destroyed before it, which keeps the reference valid for its
    // whole life.
    ScopedPrompter scoped(prompts);
    prompts.expectMessage(QStringLiteral("提示："), QStringLiteral("该编码已存在!"));
    EXPECT_TRUE(foundation::CodeExists(QStringLiteral("BM_CK"), QStringLiteral("0101")));
    // An ASSERT, since the next line reads the first message.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0).icon, MessageIcon::Warning);

    EXPECT_FALSE(foundation::CodeExists(QStringLiteral("BM_CK"), QStringLiteral("9")));
    // A text that is no plain identifier is answered with false and no message, whereas the plain
    // name of a missing table below throws. GetNameByCode differs here and returns an empty name
    // for both.
    EXPECT_FALSE(foundation::CodeExists(QStringLiteral("BM_CK where 1=1 or BM"), QStringLiteral("0101")));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_THROW(foundation::CodeExists(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("1")), foundation::DbError);
}

TEST_P(FormRoutinesDbTest, CustomFieldsInOrderOfTheirTwoTypes)
{
    // Stored out of order to show the sorting by XH. The date field must be left out, as only text
    // and number fields are supported.
    for (const char* row : {"2|DEF2|数值型|12|2|重量", "1|DEF1|字符型|20|0|产地", "3|DEF3|日期型|10|0|日期"}) {
        const QStringList c = QString::fromUtf8(row).split(u'|');
        db().exec(QStringLiteral("insert into GG_ZD (XH,MC,LX,KD,XSW,SM) values (:xh,:mc,:lx,:kd,:xsw,:sm)"),
                  {{"xh", c.at(0).toInt()},
                   {"mc", c.at(1)},
                   {"lx", c.at(2)},
                   {"kd", c.at(3).toInt()},
                   {"xsw", c.at(4).toInt()},
                   {"sm", c.at(5)}});
    }
    const QList<CustomField> fields = foundation::readCustomFields();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.at(0).name, QStringLiteral("DEF1"));
    EXPECT_EQ(fields.at(0).kind, CustomField::Kind::Text);
    EXPECT_EQ(fields.at(0).width, 20);
    EXPECT_EQ(fields.at(0).caption, QStringLiteral("产地"));
    EXPECT_EQ(fields.at(1).name, QStringLiteral("DEF2"));
    EXPECT_EQ(fields.at(1).kind, CustomField::Kind::Number);
    EXPECT_EQ(fields.at(1).width, 12);
    EXPECT_EQ(fields.at(1).decimals, 2);
}

TEST_P(FormRoutinesDbTest, PendingChangesOfABatchQuery)
{
    DataSet warehouses;
    warehouses.open(db(), QStringLiteral("select * from BM_CK order by BM"));
    EXPECT_FALSE(foundation::HasPendingChanges(warehouses));
    warehouses.setValue(0, QStringLiteral("MC"), QStringLiteral("新名"));
    EXPECT_TRUE(foundation::HasPendingChanges(warehouses));
    // Takes back the edit, so that the removal alone has to account for the next result.
    warehouses.cancelUpdates();
    warehouses.remove(1);
    EXPECT_TRUE(foundation::HasPendingChanges(warehouses));
}

INSTANTIATE_TEST_SUITE_P(Engines, FormRoutinesDbTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);
// A derived fixture is a suite of its own to GoogleTest and needs its own instantiation; the tests
// written for the base fixture are not run again through it.
INSTANTIATE_TEST_SUITE_P(Engines, OpeningBalancesTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
