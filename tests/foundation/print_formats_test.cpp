// Resolution of print formats on both engines: global formats cached from the stored file and
// renewed by AddDate, per-computer formats from PrintFormat.ini with the custom and delivered
// folders, the administrator, file names that must stay in their folders, and the refusal of the
// "格式" command for an operator in global mode.

#include "foundation/core/ini_file.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_formats.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::DbKind;
using foundation::FormatEngine;
using foundation::FormatKind;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

namespace {

// Drives the print format loader with real database rows and real files under the fixture's
// program folder, then checks the path, file contents and settings it returns. The fixture seeds
// operators, two document kinds and one report; a test then picks an operator with login, arranges
// cached files or PrintFormat.ini, and calls the loader last, because the result depends on the
// module context, the rows and the files as they stand at that moment. Expected messages are
// queued on the scripted prompter before the call that shows them. The two plain tests at the end
// need no database and check file name rules and chooser texts.
const QByteArray kStored = QByteArrayLiteral("{\"bands\":\"stored\"}");
// Shared by the seeded rows and the cache-age test, which parses it back with "yyyy-MM-dd
// hh:mm:ss". Keep that layout, or the parse gives an invalid time and the ages mean nothing.
const QString kAdded = QStringLiteral("2015-03-06 10:00:00");
// The name is put together from the row: full name 销售出库单, then 打印格式, then the attribute －后台, then
// the extension of XSD.frf. It stays a plain char array so that the case table below can use it as
// an expected value.
constexpr char kCachedXsd[] = "PrintFormatDJ/全局打印格式/销售出库单打印格式－后台.frf";
const QString kCache = QString::fromUtf8(kCachedXsd);

// Operators: 01 per computer, 02 global, 03 without a mode.
enum class Who { PerComputer, Global, NoMode, Administrator };

class PrintFormatsTest : public testing_support::CatalogueTablesTest
{
protected:
    // Seeding stops early when the tables could not be set up, so the inserts don't run against
    // tables that don't exist. It ends with the global operator logged in, which is what tests
    // that never call login run as.
    void SetUp() override
    {
        if (!setUpTables({"GG_PZ", "GG_BB", "BM_YG"}))
            return;
        // The two format columns hold the mode for documents and for reports: 1 is per computer, 2
        // is global, blank is no mode. The administrator's row says 1 on purpose, so getting the
        // global format for that login shows that the login name outweighs the row.
        db().exec(QStringLiteral("insert into BM_YG (BM,MC,PrintFormatDJ,PrintFormatBB) values "
                                 "('01','甲','1','1'),('02','乙','2','2'),('03','丙','',''),('04','admin','1','1')"));
        // The fixture kind: a sales delivery with a stored global format.
        addDocument(QStringLiteral("XSD"), QStringLiteral("销售出库单"), QStringLiteral("－后台"),
                    QStringLiteral("XSD.frf"), kStored);
        // A second kind without an attribute, used as the contrast to XSD: its rows and copies do
        // not follow PrintFormat.ini.
        addDocument(QStringLiteral("ZZD"), QStringLiteral("组装单"), {}, QStringLiteral("ZZD.frf"), kStored);
        // The stored name ends in .rmf and preview is F, unlike the documents, so the report test
        // can tell a renamed cache file and a preview flag really taken from the row.
        db().exec(QStringLiteral("insert into GG_BB (ID,ShortName,FullName,FileName,FileData,Preview,AddDate) "
                                 "values (1,'CG001','采购汇总表','CG001.rmf',:data,'F',:added)"),
                  {{"data", kStored}, {"added", kAdded}});
        login(Who::Global);
    }

    // IDs come from the running counter, so tests can add further rows after SetUp without
    // clashing. Each row gets 2 copies, 10 rows and preview T; seeing these values in a result
    // means that they came from the row and not from the ini file.
    void addDocument(const QString& code, const QString& fullName, const QString& attribute, const QString& fileName,
                     const QVariant& data)
    {
        db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName,Attribute,FileName,FileData,AllCopies,"
                                 "AllRows,Preview,AddDate,IsPrint) values "
                                 "(:id,:code,:name,:attr,:file,:data,2,10,'T',:added,'T')"),
                  {{"id", ++m_rows},
                   {"code", code},
                   {"name", fullName},
                   {"attr", attribute},
                   {"file", fileName},
                   {"data", data},
                   {"added", kAdded}});
    }

    // Changes just the context, so the new operator applies from the next foundation call. It can
    // be called repeatedly within one test.
    void login(Who who)
    {
        auto& c = m_module.context();
        const char* code = who == Who::PerComputer ? "01"
                           : who == Who::Global    ? "02"
                           : who == Who::NoMode    ? "03"
                                                   : "04";
        c.operatorCode = QLatin1String(code);
        // The administrator signs in as "Admin" while the table holds "admin", so the letter case
        // differs. Other names are built from the code set just above, for example "user02", so
        // the code must be assigned first.
        c.loginName = who == Who::Administrator ? QStringLiteral("Admin") : QStringLiteral("user") + c.operatorCode;
    }

    QString programFile(const QString& relative) const { return m_folder.filePath(relative); }

    // Creates missing parent folders and replaces earlier contents. The assertion leaves only this
    // helper: a failed open is recorded, but the calling test runs on.
    void writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // A missing file reads as an empty array, just like an empty file. The comparisons here are
    // against non-empty contents, so a missing file still fails them.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Loads the file before changing one key and saving, so successive calls add up: Preview,
    // AllRows and AllCopies of one section can be set one after another. It also serves when the
    // file does not exist yet.
    void setIni(const QString& section, const QString& key, const QString& value)
    {
        foundation::IniFile ini;
        ini.load(programFile(QStringLiteral("PrintFormat.ini")));
        ini.writeString(section, key, value);
        ASSERT_TRUE(ini.save());
    }

    ScriptedPrompter m_prompter;
    // Must stay below m_prompter: members are destroyed in reverse order, so the scope ends while
    // the prompter it refers to is still alive.
    ScopedPrompter m_scope{m_prompter};
    int m_rows = 0;
};

TEST_P(PrintFormatsTest, GlobalFormatIsCachedFromTheStoredFileForOperatorsInGlobalModeAndTheAdministrator)
{
    for (Who who : {Who::Global, Who::Administrator}) {
        login(who);
        // Without this, the administrator's pass would find the copy written for the global
        // operator and prove nothing about writing the cache.
        QFile::remove(programFile(kCache));
        const auto format = foundation::LoadDocumentFormat(QStringLiteral("XSD"));
        EXPECT_EQ(format.path, programFile(kCache));
        EXPECT_EQ(contents(format.path), kStored);
        EXPECT_TRUE(format.preview);
        EXPECT_EQ(format.allRows, 10);
        EXPECT_EQ(format.allCopies, 2);
        EXPECT_EQ(format.engine(), FormatEngine::Report);
    }
}

// The row stores CG001.rmf, yet the cached copy is expected under the full name plus 打印格式 with
// .frf. The bytes are unchanged; just the name differs.
TEST_P(PrintFormatsTest, ReportCacheIsAlwaysNamedWithFrf)
{
    const auto format = foundation::LoadReportFormat(QStringLiteral("CG001"));
    EXPECT_EQ(format.path, programFile(QStringLiteral("PrintFormatBB/全局打印格式/采购汇总表打印格式.frf")));
    EXPECT_EQ(contents(format.path), kStored);
    EXPECT_FALSE(format.preview);
}

// A blank mode must give an empty path and also leave no cached file behind, so the second check
// looks at the disk.
TEST_P(PrintFormatsTest, WithoutAModeThereIsNoFormat)
{
    login(Who::NoMode);
    EXPECT_TRUE(foundation::LoadDocumentFormat(QStringLiteral("XSD")).path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programFile(kCache)));
}

// One arrangement of ini name and files on disk. The word "outside" is a placeholder because the
// temporary folder's path is known only while the test runs.
struct PerComputerCase
{
    const char* title;
    const char* iniFileName; ///< nullptr: the key is absent, the row's "XSD.frf" applies
    bool inCustom;           ///< XSD.frf exists in the custom folder
    bool inDelivered;        ///< XSD.frf exists in the delivered folder
    const char* expected;    ///< below the program folder; "outside" for the file outside it
};

// The custom folder wins when both files exist. With "other.frf" both XSD.frf files are present
// and still not used: a name that was chosen but not found leads to the global format, not to the
// row's own file name. The last name climbs three levels, exactly the depth of the custom folder,
// and so points at a file in the program folder that does exist.
const PerComputerCase kPerComputerCases[] = {
    {"bare name found in the custom folder first", "XSD.frf", true, true,
     "PrintFormatDJ/自定义打印格式/销售出库单/XSD.frf"},
    {"bare name from the delivered folder", "XSD.frf", false, true, "PrintFormatDJ/销售出库单/XSD.frf"},
    {"row's file name by default", nullptr, false, true, "PrintFormatDJ/销售出库单/XSD.frf"},
    {"absolute name used as chosen", "outside", true, true, "outside"},
    {"missing file falls back to the global format", "other.frf", true, true, kCachedXsd},
    {"name leaving the folders is not followed", "../../../outside.frf", false, false, kCachedXsd},
};

TEST_P(PrintFormatsTest, PerComputerModeFindsTheChosenFile)
{
    login(Who::PerComputer);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside.frf"));
    writeFile(outside, "outside");
    // What "../../../outside.frf" would reach from the custom folder.
    writeFile(programFile(QStringLiteral("outside.frf")), "escaped");
    for (const PerComputerCase& c : kPerComputerCases) {
        SCOPED_TRACE(c.title);
        // Each case starts without an ini file and without either XSD.frf. The case with a null
        // name relies on this, since a FileName key left by an earlier case would otherwise decide
        // the result.
        QFile::remove(programFile(QStringLiteral("PrintFormat.ini")));
        const QString custom = programFile(QStringLiteral("PrintFormatDJ/自定义打印格式/销售出库单/XSD.frf"));
        const QString delivered = programFile(QStringLiteral("PrintFormatDJ/销售出库单/XSD.frf"));
        QFile::remove(custom);
        QFile::remove(delivered);
        if (c.inCustom)
            writeFile(custom, "custom");
        if (c.inDelivered)
            writeFile(delivered, "delivered");
        if (c.iniFileName)
            setIni(QStringLiteral("XSD"), QStringLiteral("FileName"),
                   qstrcmp(c.iniFileName, "outside") == 0 ? outside : QString::fromUtf8(c.iniFileName));

        const QString expected =
            qstrcmp(c.expected, "outside") == 0 ? outside : programFile(QString::fromUtf8(c.expected));
        EXPECT_EQ(foundation::LoadDocumentFormat(QStringLiteral("XSD")).path, expected);
    }
}

// Both sections get identical settings. XSD takes preview, 30 rows and 3 copies from them; ZZD
// takes preview alone and keeps the 10 rows and 2 copies of its database row.
TEST_P(PrintFormatsTest, PerComputerSettingsGivePreviewAndForListedKindsRowsAndCopies)
{
    login(Who::PerComputer);
    for (const char* code : {"XSD", "ZZD"}) {
        const QString section = QLatin1String(code);
        setIni(section, QStringLiteral("Preview"), QStringLiteral("0"));
        setIni(section, QStringLiteral("AllRows"), QStringLiteral("30"));
        setIni(section, QStringLiteral("AllCopies"), QStringLiteral("3"));
    }
    const auto listed = foundation::LoadDocumentFormat(QStringLiteral("XSD"));
    EXPECT_FALSE(listed.preview);
    EXPECT_EQ(listed.allRows, 30);
    EXPECT_EQ(listed.allCopies, 3);
    const auto other = foundation::LoadDocumentFormat(QStringLiteral("ZZD"));
    EXPECT_FALSE(other.preview);
    EXPECT_EQ(other.allRows, 10);
    EXPECT_EQ(other.allCopies, 2);
}

// The limits are inclusive: 99 copies and 1000 rows are set together and load. Beyond them,
// documentFormatToPrint shows a message naming the document and the value, and returns a result
// that tests false.
TEST_P(PrintFormatsTest, CopiesOrRowsPastTheirBoundsAreRefusedWhenLoaded)
{
    login(Who::PerComputer);
    setIni(QStringLiteral("XSD"), QStringLiteral("AllCopies"), QStringLiteral("99"));
    setIni(QStringLiteral("XSD"), QStringLiteral("AllRows"), QStringLiteral("1000"));
    EXPECT_EQ(foundation::LoadDocumentFormat(QStringLiteral("XSD")).allCopies, 99);

    setIni(QStringLiteral("XSD"), QStringLiteral("AllCopies"), QStringLiteral("2147483647"));
    m_prompter.expectMessage(QStringLiteral("提示："),
                             QStringLiteral("单据[XSD]的打印设置有误：打印份数[2147483647]超出允许范围（最多99份）！"));
    EXPECT_FALSE(foundation::documentFormatToPrint(QStringLiteral("XSD")));

    // Copies go back to a permitted value first, so that the row count is the one setting out of
    // range and the message expected next is about rows.
    setIni(QStringLiteral("XSD"), QStringLiteral("AllCopies"), QStringLiteral("1"));
    setIni(QStringLiteral("XSD"), QStringLiteral("AllRows"), QStringLiteral("1001"));
    m_prompter.expectMessage(QStringLiteral("提示："),
                             QStringLiteral("单据[XSD]的打印设置有误：每页行数[1001]超出允许范围（最多1000行）！"));
    EXPECT_FALSE(foundation::documentFormatToPrint(QStringLiteral("XSD")));
    m_prompter.verifyAllUsed();
}

struct CacheCase
{
    const char* title;
    // Negative means older than AddDate: with 10:00:00 as AddDate, -60 dates the copy 09:00:00 and
    // 60 dates it 11:00:00.
    int minutesAfterAddDate; ///< last-write time of the cached copy
    bool stored;             ///< the row has a stored file
    bool rewritten;
};

// Age alone does not decide: an older copy is replaced by the stored bytes only if the row has
// some. In each case the returned path is the same, so the file contents are what tell renewal
// from keeping.
TEST_P(PrintFormatsTest, CachedCopyIsRenewedOnlyWhenOlderThanTheStoredFile)
{
    const CacheCase cases[] = {
        {"older copy renewed", -60, true, true},
        {"newer copy kept", 60, true, false},
        {"older copy kept when nothing is stored", -60, false, false},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The null is given the byte array type, so the parameter is bound as a missing binary
        // value rather than as an untyped one.
        db().exec(QStringLiteral("update GG_PZ set FileData=:data where ShortName='XSD'"),
                  {{"data", c.stored ? QVariant(kStored) : QVariant(QMetaType(QMetaType::QByteArray))}});
        const QString cache = programFile(kCache);
        writeFile(cache, "old copy");
        const QDateTime added = QDateTime::fromString(kAdded, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The time is set after writeFile has closed its own handle, because a later write would
        // move it to the present. The file is closed again before the loader looks at it.
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(added.addSecs(60 * c.minutesAfterAddDate), QFileDevice::FileModificationTime));
        file.close();

        EXPECT_EQ(foundation::LoadDocumentFormat(QStringLiteral("XSD")).path, cache);
        EXPECT_EQ(contents(cache), c.rewritten ? kStored : QByteArray("old copy"));
    }
}

// The full name and the attribute both become part of the cache name, and either one with a path
// in it yields an empty path. The file name adds just its extension: "x.frf/../../escape" ends in
// "escape", which has none, so that copy is called 单打印格式 with nothing after it.
TEST_P(PrintFormatsTest, CacheNamesFromTheRowStayInTheCacheFolder)
{
    addDocument(QStringLiteral("ESC1"), QStringLiteral("../../escape"), {}, QStringLiteral("x.frf"), kStored);
    addDocument(QStringLiteral("ESC2"), QStringLiteral("单"), QStringLiteral("/../escape"), QStringLiteral("x.frf"),
                kStored);
    // Only the last component's extension counts, so the row's file name cannot carry a folder in.
    addDocument(QStringLiteral("ESC3"), QStringLiteral("单"), {}, QStringLiteral("x.frf/../../escape"), kStored);
    for (const char* code : {"ESC1", "ESC2"})
        EXPECT_TRUE(foundation::LoadDocumentFormat(QLatin1String(code)).path.isEmpty()) << code;
    EXPECT_EQ(foundation::LoadDocumentFormat(QStringLiteral("ESC3")).path,
              programFile(QStringLiteral("PrintFormatDJ/全局打印格式/单打印格式")));

    // The returned paths alone would not show a stray write, so the whole program folder is
    // searched. The cache folder lies two levels down, so "../../escape" would land inside the
    // searched area. The check looks at the full path, so the program folder's own path must not
    // contain "escape".
    QStringList written;
    QDirIterator it(m_folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    for (const QString& file : written)
        EXPECT_FALSE(file.contains(QStringLiteral("escape"))) << file.toStdString();
}

// The operator is the global one from SetUp. The refusal names the setting for the kind asked
// about, hence the %1 filled with the document or the report wording.
TEST_P(PrintFormatsTest, OperatorInGlobalModeIsRefusedTheSetup)
{
    const QString refusal = QStringLiteral("您在[基础资料->员工资料->%1]中设置的是使用[全局打印格式]。\n\n"
                                           "您无权进行[打印格式设置(即自定义格式)]操作！");
    m_prompter.expectMessage(QStringLiteral("提示"), refusal.arg(QStringLiteral("单据打印格式")));
    EXPECT_FALSE(foundation::printFormatSetupAllowed(FormatKind::Document));
    m_prompter.expectMessage(QStringLiteral("提示"), refusal.arg(QStringLiteral("业务报表打印格式")));
    EXPECT_FALSE(foundation::printFormatSetupAllowed(FormatKind::Report));

    // The other three may set up formats, the administrator included. No message is queued for
    // them.
    for (Who who : {Who::PerComputer, Who::NoMode, Who::Administrator}) {
        login(who);
        EXPECT_TRUE(foundation::printFormatSetupAllowed(FormatKind::Document));
    }
    m_prompter.verifyAllUsed();
}

// With the table gone the lookup itself fails. That must surface as DbError and not look like the
// empty path of an operator without a mode.
TEST_P(PrintFormatsTest, DatabaseErrorsReachTheCaller)
{
    db().exec(QStringLiteral("drop table GG_PZ"));
    EXPECT_THROW(foundation::LoadDocumentFormat(QStringLiteral("XSD")), foundation::DbError);
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintFormatsTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

// The extension is matched without regard to case and taken from the last path component:
// "e.frf.txt" counts as txt, and "f.frf/g" has no extension at all. Whatever is not frf or rmf
// here goes to the receipt engine.
TEST(PrintFormatFiles, EngineByExtension)
{
    const std::pair<const char*, FormatEngine> cases[] = {
        {"a.frf", FormatEngine::Report},  {"/x/B.FRF", FormatEngine::Report},   {"c.Rmf", FormatEngine::Report},
        {"d.qtf", FormatEngine::Receipt}, {"e.frf.txt", FormatEngine::Receipt}, {"f.frf/g", FormatEngine::Receipt},
    };
    for (const auto& [path, engine] : cases)
        EXPECT_EQ(foundation::formatEngine(QLatin1String(path)), engine) << path;
}

// Qt file dialogs separate filters with two semicolons. Receipt formats are offered for documents
// but not for reports.
TEST(PrintFormatFiles, FileChooserTextsDescribeOurFormats)
{
    EXPECT_EQ(foundation::formatFileFilter(FormatKind::Document),
              QStringLiteral("打印格式文件 (*.frf);;打印格式文件 (*.rmf);;小票打印格式文件 (*.qtf)"));
    EXPECT_EQ(foundation::formatFileFilter(FormatKind::Report),
              QStringLiteral("打印格式文件 (*.frf);;打印格式文件 (*.rmf)"));
    EXPECT_EQ(foundation::formatFileTitle(QStringLiteral("销售出库单")),
              QStringLiteral("选择“销售出库单”打印格式文件"));
}

} // namespace
