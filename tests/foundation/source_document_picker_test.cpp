// The source-document picker's rules without its window: the approved documents of a period, with
// and without the partner limit, the documents whose number begins with a typed prefix, the number
// box's typing and leaving, refused tables, choosing a row, and the remembered partner limit. The
// SQL runs on both engines.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::SourceDocumentPicker;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

const QString kTable = QStringLiteral("RKD_ZB");

class SourceDocumentPickerTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"GG_TB_ZB"}))
            return;

        // A document master as the callers have them: number, date, partner and approval.
        const foundation::Dialect& d = db().dialect();
        // Both tables really exist in the database, but only RKD_ZB is entered in GG_TB_ZB below.
        // That makes XSD_ZB the case of a real table the picker must still refuse. The column
        // types come from the dialect, so the same statement serves both engines.
        for (const char* table : {"RKD_ZB", "XSD_ZB"})
            db().exec(QStringLiteral("create table ") + QString::fromLatin1(table) + QStringLiteral(" (ID ") +
                      d.columnType(QStringLiteral("varchar"), 20, 0) + QStringLiteral(", RQ ") +
                      d.columnType(QStringLiteral("datetime"), 0, 0) + QStringLiteral(", DWBM ") +
                      d.columnType(QStringLiteral("varchar"), 15, 0) + QStringLiteral(", SH ") +
                      d.columnType(QStringLiteral("varchar"), 1, 0) + QLatin1Char(')'));
        db().exec(
            QStringLiteral("insert into GG_TB_ZB (ID,TableName,DisplayName) values ('02010','RKD_ZB','采购入库单')"));
        // The rows sit on the edges of the rules. 0002 is an hour earlier than 0001, so date order
        // differs from number order; 0003 is unapproved. One row falls a second before the 15th
        // and one exactly at midnight after it. The last two carry the SQL wildcards in their
        // numbers.
        for (const char* row : {"RK2403150001|2024-03-15 09:00:00|10001|T", "RK2403150002|2024-03-15 08:00:00|10002|T",
                                "RK2403150003|2024-03-15 10:00:00|10001|F", "RK2403140001|2024-03-14 23:59:59|10001|T",
                                "RK2403160001|2024-03-16 00:00:00|10002|T", "RK_01|2024-03-10 00:00:00|10001|F",
                                "RK%01|2024-03-10 00:00:00|10002|T"}) {
            const QStringList c = QString::fromUtf8(row).split(u'|');
            // The date is bound as a QDateTime rather than as text, leaving each engine's driver
            // to write it in its own form.
            db().exec(QStringLiteral("insert into RKD_ZB (ID,RQ,DWBM,SH) values (:id,:rq,:dwbm,:sh)"),
                      {{"id", c.at(0)},
                       {"rq", QDateTime::fromString(c.at(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                       {"dwbm", c.at(2)},
                       {"sh", c.at(3)}});
        }
        // The working date is the day that holds three of the rows.
        m_module.context().workingDate = QDate(2024, 3, 15);
    }

    // Joins the numbers in row order, so one string comparison checks both which rows are listed
    // and their order. No rows give an empty string.
    static QString numbers(const DataSet& rows)
    {
        QStringList list;
        for (int row = 0; row < rows.rowCount(); ++row)
            list << rows.value(row, QStringLiteral("ID")).toString();
        return list.join(u',');
    }

    ScriptedPrompter m_prompter;
    // Declared after m_prompter, which it refers to, so it is destroyed first.
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(SourceDocumentPickerTest, ListsTheApprovedDocumentsOfThePeriodInDateAndNumberOrder)
{
    // On the 15th, 0003 drops out as unapproved and 0002 at 08:00 comes before 0001 at 09:00.
    // Limiting to 10001 leaves 0001 alone, while the limit with an empty partner filters nothing.
    // The one-day cases also show that the upper edge stops short of midnight on the 16th, and the
    // three-day case that both edge rows belong to their own days.
    const struct
    {
        const char* name;
        QDate from;
        QDate to;
        const char* partner;
        bool limit;
        const char* expected;
    } cases[] = {
        {"all partners", {2024, 3, 15}, {2024, 3, 15}, "10001", false, "RK2403150002,RK2403150001"},
        {"the caller's partner", {2024, 3, 15}, {2024, 3, 15}, "10001", true, "RK2403150001"},
        {"no partner to limit to", {2024, 3, 15}, {2024, 3, 15}, "", true, "RK2403150002,RK2403150001"},
        {"whole first and last days",
         {2024, 3, 14},
         {2024, 3, 16},
         "",
         false,
         "RK2403140001,RK2403150002,RK2403150001,RK2403160001"},
        {"a period without documents", {2024, 3, 1}, {2024, 3, 9}, "10001", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet documents;
        SourceDocumentPicker picker(documents, kTable, QString::fromLatin1(c.partner));
        // A period without documents is still a successful load: the result is true and the list
        // counts as open, with no rows.
        EXPECT_TRUE(picker.loadPeriod(c.from, c.to, c.limit));
        EXPECT_TRUE(picker.isOpen());
        EXPECT_EQ(numbers(documents), QString::fromLatin1(c.expected));
        // The caller's query carries whatever columns the master table has.
        EXPECT_EQ(documents.fieldCount(), 4);
    }
}

TEST_P(SourceDocumentPickerTest, ANumberPrefixListsEveryDocumentWhateverItsDatePartnerOrApproval)
{
    // 0003 is listed here although it is unapproved, and the order is by number, so 0001 precedes
    // the earlier 0002. Read as a wildcard, "RK_" would match all seven rows and "%" would too,
    // instead of one row and none.
    const struct
    {
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"RK24031500", "RK2403150001,RK2403150002,RK2403150003"},
        {"RK_", "RK_01"}, // "_" is a character, not a wildcard
        {"RK%", "RK%01"}, // and so is "%"
        {"%", ""},
        {"RK2403140001", "RK2403140001"},
        {"XS", ""},
    };
    DataSet documents;
    // The picker is given partner 10002, yet rows of 10001 are expected, so the partner plays no
    // part in this search. The same picker serves each case, so every load must replace the rows
    // of the one before.
    SourceDocumentPicker picker(documents, kTable, QStringLiteral("10002"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_TRUE(picker.loadNumberPrefix(QString::fromUtf8(c.prefix)));
        EXPECT_EQ(numbers(documents), QString::fromLatin1(c.expected));
    }
}

TEST_P(SourceDocumentPickerTest, TypingClosesTheListAndLeavingAChangedNonEmptyBoxListsByNumber)
{
    DataSet documents;
    SourceDocumentPicker picker(documents, kTable, {});
    ASSERT_TRUE(picker.loadPeriod(QDate(2024, 3, 15), QDate(2024, 3, 15), false));

    // Typing closes the list at once, so rows that no longer fit the text in the box cannot be
    // chosen.
    picker.numberTyped();
    EXPECT_FALSE(picker.isOpen());
    EXPECT_EQ(documents.rowCount(), 0);
    // Leaving with an empty box still uses up the typed mark. The next call, with a real prefix
    // but no typing in between, therefore lists nothing either.
    EXPECT_FALSE(picker.numberLeft(QString())) << "an empty box lists nothing";
    EXPECT_FALSE(picker.isOpen());

    EXPECT_FALSE(picker.numberLeft(QStringLiteral("RK2403160"))) << "the box was not typed into since";
    // A fresh typed mark makes the same prefix work: RK2403160 finds the single document of the
    // 16th.
    picker.numberTyped();
    EXPECT_TRUE(picker.numberLeft(QStringLiteral("RK2403160")));
    EXPECT_EQ(numbers(documents), QStringLiteral("RK2403160001"));

    picker.numberTyped();
    // Dropping the typed mark makes the following leave do nothing, and the list that typing
    // closed stays closed.
    picker.forgetTypedNumber();
    EXPECT_FALSE(picker.numberLeft(QStringLiteral("RK")));
    EXPECT_FALSE(picker.isOpen());
}

TEST_P(SourceDocumentPickerTest, ChoosingNeedsAnOpenListAndARow)
{
    DataSet documents;
    SourceDocumentPicker picker(documents, kTable, {});
    // Nothing has been loaded yet, so even row 0 has no number.
    EXPECT_EQ(picker.numberAt(0), std::nullopt);
    ASSERT_TRUE(picker.loadPeriod(QDate(2024, 3, 15), QDate(2024, 3, 15), false));
    // Rows count from 0 in list order. The period holds 0002 and then 0001, so row 1 is 0001, and
    // both 2 and -1 lie outside.
    EXPECT_EQ(picker.numberAt(1), QStringLiteral("RK2403150001"));
    EXPECT_EQ(picker.numberAt(2), std::nullopt);
    EXPECT_EQ(picker.numberAt(-1), std::nullopt);
    picker.close();
    EXPECT_EQ(picker.numberAt(0), std::nullopt);
}

TEST_P(SourceDocumentPickerTest, RefusesATableTheCatalogueDoesNotList)
{
    // Three different refusals: a table that exists but is not in the catalogue, a text that
    // merely begins with a listed name, and a name unknown everywhere. The second shows that the
    // whole text must match an entry.
    for (const char* table : {"XSD_ZB", "RKD_ZB where 1=1 --", "NO_SUCH_ZB"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(foundation::isCatalogueTable(QString::fromLatin1(table)), false);
        DataSet documents;
        SourceDocumentPicker picker(documents, QString::fromLatin1(table), {});
        // Both ways of loading must refuse on their own, and neither may leave the list open or
        // put rows into the caller's data set.
        EXPECT_FALSE(picker.loadPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), false));
        EXPECT_FALSE(picker.loadNumberPrefix(QStringLiteral("RK")));
        EXPECT_FALSE(picker.isOpen());
        EXPECT_EQ(documents.rowCount(), 0);
    }
    EXPECT_TRUE(foundation::isCatalogueTable(kTable));
}

// Runs each parameterised test once per engine. The settings test below stays outside because it
// needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, SourceDocumentPickerTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

TEST(SourceDocumentPickerSetting, TheLimitIsRememberedOnlyWhenTheCallerGaveAPartner)
{
    // A fresh program folder, so no earlier setting can influence the default checked next.
    TempProgramFolder folder;
    EXPECT_FALSE(foundation::limitToPartnerSetting()) << "off by default";
    const QString ini = foundation::ProgramFolder::filePath(QStringLiteral("Default.ini"));
    // Loads the ini file anew on each call, so it sees what was written to disk and not a value
    // held in memory. A missing key gives nullopt, which keeps "never stored" apart from a stored
    // false.
    const auto stored = [&ini]() -> std::optional<bool> {
        foundation::IniFile saved;
        saved.load(ini);
        if (!saved.hasKey(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW")))
            return std::nullopt;
        return saved.readBool(QStringLiteral("Public"), QStringLiteral("LIMIT_WLDW"));
    };

    DataSet documents;
    documents.setFields({QStringLiteral("ID")});
    // The row is put in by hand, so that the row count of 0 after finish() proves that finish()
    // emptied the data set.
    documents.setValue(documents.append(), 0, QStringLiteral("RK1"));
    SourceDocumentPicker withoutPartner(documents, kTable, {});
    withoutPartner.finish(true);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(documents.rowCount(), 0) << "the caller's query is left closed";

    SourceDocumentPicker withPartner(documents, kTable, QStringLiteral("10001"));
    withPartner.finish(true);
    EXPECT_EQ(stored(), true);
    EXPECT_TRUE(foundation::limitToPartnerSetting());
    // Switching the limit off is stored as an explicit false; the key is not removed.
    withPartner.finish(false);
    EXPECT_EQ(stored(), false);
}

} // namespace
