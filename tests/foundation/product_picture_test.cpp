// The picture row without its windows: where a stored picture name may point, both storage modes on
// both engines, photos, the stock quantity in the caption, and the window settings.

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/display/product_picture.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using foundation::DbKind;
using foundation::ProductPicture;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Builds a path below the current picture folder without creating anything. It is evaluated at
// each call, so a test's temporary program folder must already be in place.
QString pictureIn(const char* name)
{
    return QDir(foundation::pictureFolder()).filePath(QString::fromLatin1(name));
}

/// Writes a JPEG of the given size and returns its bytes.
QByteArray writeJpeg(const QString& path, QSize size)
{
    // QImage::save() does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // One flat colour is enough: the tests tell pictures apart by size, which JPEG keeps exactly,
    // unlike pixel values.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(path, "JPEG"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// ---------------------------------------------------------------------------------------------
// Where a stored name points

struct NameCase
{
    // Becomes the suffix of the test name, so it must be unique and made of characters GoogleTest
    // accepts there.
    const char* name;
    const char* product;
    const char* fileName;
    DbKind kind;
    const char* expected; ///< below the picture folder, "/…" as it is, nullptr refused
};

// Gives each case its own temporary program folder, so the picture folder that paths are resolved
// against is not a real one.
class PictureNameTest : public ::testing::TestWithParam<NameCase>
{
protected:
    TempProgramFolder m_folder;
};

TEST_P(PictureNameTest, ResolvesInsideThePictureFolderOrRefuses)
{
    const NameCase& c = GetParam();
    const std::optional<QString> path =
        foundation::pictureFilePath(QString::fromLatin1(c.product), QString::fromLatin1(c.fileName), c.kind);
    // A refused name must yield no path at all; a fallback path would fail the case too.
    if (!c.expected) {
        EXPECT_FALSE(path.has_value()) << path.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(path.has_value());
    const QString expected = QString::fromLatin1(c.expected);
    // A leading slash marks a path expected back unchanged. Everything else is expected below the
    // picture folder, so "a.jpg" is compared as that folder plus a.jpg.
    EXPECT_EQ(*path, expected.startsWith(u'/') ? expected : pictureIn(c.expected));
}

// The engine matters only for full paths: a file set takes /pics/a.jpg as stored, the server
// refuses it. Parent steps are refused on both, also inside a full path or written with a
// backslash. An empty name falls back to the product code plus .JPG, so a code such as ../P001 has
// to pass the same check.
const NameCase kNameCases[] = {
    {"EmptyNameIsTheProductCode", "P001", "", DbKind::PostgreSQL, "P001.JPG"},
    {"BareNameOnTheServer", "P001", "a.jpg", DbKind::PostgreSQL, "a.jpg"},
    {"BareNameOnAFileSet", "P001", "a.jpg", DbKind::SQLite, "a.jpg"},
    {"FullPathOnAFileSetAsStored", "P001", "/pics/a.jpg", DbKind::SQLite, "/pics/a.jpg"},
    {"FullPathOnTheServerRefused", "P001", "/pics/a.jpg", DbKind::PostgreSQL, nullptr},
    {"ParentStepRefused", "P001", "../a.jpg", DbKind::PostgreSQL, nullptr},
    {"ParentAloneRefused", "P001", "..", DbKind::SQLite, nullptr},
    {"BackslashParentRefused", "P001", "..\\a.jpg", DbKind::SQLite, nullptr},
    {"FullPathWithParentStepRefused", "P001", "/pics/../etc/a.jpg", DbKind::SQLite, nullptr},
    {"RelativeFolderRefused", "P001", "sub/a.jpg", DbKind::SQLite, nullptr},
    {"ProductCodeWithFolderRefused", "../P001", "", DbKind::SQLite, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, PictureNameTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

// Counterpart of pictureFilePath(): the server gets a bare name, which is later resolved in the
// picture folder, while a file set keeps the full path that it accepts on reading.
TEST(PictureNameToStore, BareOnTheServerFullOnAFileSet)
{
    EXPECT_EQ(foundation::pictureNameToStore(QStringLiteral("/home/pics/a.jpg"), DbKind::PostgreSQL),
              QStringLiteral("a.jpg"));
    EXPECT_EQ(foundation::pictureNameToStore(QStringLiteral("/home/pics/a.jpg"), DbKind::SQLite),
              QStringLiteral("/home/pics/a.jpg"));
}

TEST(StockQuantityText, UsesTheDecimalsAndSaysNoneForZero)
{
    EXPECT_EQ(foundation::stockQuantityText(0, 2), QStringLiteral("无"));
    // Rounding comes before the zero test: 0.004 at two decimals is 0.00 and therefore counts as
    // none. A negative stock such as -12 is still shown as a number.
    EXPECT_EQ(foundation::stockQuantityText(0.004, 2), QStringLiteral("无"));
    EXPECT_EQ(foundation::stockQuantityText(3.456, 2), QStringLiteral("3.46"));
    EXPECT_EQ(foundation::stockQuantityText(-12, 0), QStringLiteral("-12"));
}

TEST(PictureWindowSize, NeverBelowTheMinimum)
{
    foundation::IniFile ini;
    // With nothing stored, the minimum size is also the default.
    EXPECT_EQ(foundation::pictureWindowSize(ini), QSize(512, 391));
    foundation::rememberPictureWindowSize(ini, QSize(100, 900));
    // Width and height are raised separately: of 100 x 900 only the width is lifted to 512.
    EXPECT_EQ(foundation::pictureWindowSize(ini), QSize(512, 900));
    // The stored value stays 100, so the limit is applied on reading, not on saving.
    EXPECT_EQ(ini.readInt(QStringLiteral("FormShowPicture"), QStringLiteral("width")), 100);
    foundation::rememberPictureWindowSize(ini, QSize(800, 600));
    EXPECT_EQ(foundation::pictureWindowSize(ini), QSize(800, 600));
}

TEST(CaptureStretch, DefaultsToOffAndIsStored)
{
    // Keeps the setting in a temporary program folder, which also guarantees that the first read
    // finds no stored value.
    TempProgramFolder folder;
    EXPECT_FALSE(foundation::captureStretch());
    foundation::setCaptureStretch(true);
    // Reloading from the file shows that the setter wrote to disk and did not merely change a
    // value in memory.
    EXPECT_TRUE(foundation::reloadDefaultIni().readBool(QStringLiteral("Public"), QStringLiteral("Capture_Stretch")));
    EXPECT_TRUE(foundation::captureStretch());
}

// ---------------------------------------------------------------------------------------------
// The picture row on both engines

class ProductPictureTest : public testing_support::CatalogueTablesTest
{
protected:
    void SetUp() override
    {
        if (!setUpTables({"SP_PIC", "GG_QX"}))
            return;
        // Stock table for the caption test, created here because it is not among the tables
        // requested above.
        db().exec(QStringLiteral("create table KC_KCDTB (CKBM varchar(10), SPBM varchar(30), KCSL numeric(18,4), "
                                 "KYSL numeric(18,4))"));
        m_module.context().loginName = QStringLiteral("zhang");
        // The session must name the same engine as the test parameter, because it decides whether
        // a bare name or a full path is stored.
        m_module.context().databaseType = GetParam();
    }

    // 1 keeps pictures as files, 0 in the database row. It may be switched while a ProductPicture
    // exists; the photo test does so on one object.
    void setFileMode(bool files) { m_module.context().pictureStorage = files ? 1 : 0; }
    int rows(const char* product)
    {
        return db()
            .scalar(QStringLiteral("select count(*) from SP_PIC where SPBM=:sp"),
                    {{"sp", QString::fromLatin1(product)}})
            .toInt();
    }
    // Gives a null value for an empty column and for a missing row alike, so tests that must tell
    // them apart also call rows(). The column name cannot be bound and is spliced in.
    QVariant column(const char* product, const char* name)
    {
        return db().scalar(QStringLiteral("select %1 from SP_PIC where SPBM=:sp").arg(QString::fromLatin1(name)),
                           {{"sp", QString::fromLatin1(product)}});
    }

    ScriptedPrompter m_prompter;
    ScopedPrompter m_scoped{m_prompter};
};

TEST_P(ProductPictureTest, RowModeStoresTheChosenJpegAndShowsIt)
{
    setFileMode(false);
    const QString chosen = m_folder.filePath(QStringLiteral("in/a.jpg"));
    const QByteArray bytes = writeJpeg(chosen, QSize(40, 30));
    ProductPicture picture(QStringLiteral("P001"));
    picture.load();
    EXPECT_FALSE(picture.hasRow());
    EXPECT_TRUE(picture.picture().isNull());

    // A product without a row gets one.
    EXPECT_EQ(picture.storeChosenFile(chosen).size(), QSize(40, 30));
    EXPECT_EQ(rows("P001"), 1);
    // Compared byte for byte: the chosen file goes into the row as it is, without being encoded
    // again.
    EXPECT_EQ(column("P001", "PIC").toByteArray(), bytes);

    // The row is read back on a fresh object and shown; a second choice replaces the picture.
    ProductPicture again(QStringLiteral("P001"));
    again.load();
    EXPECT_EQ(again.picture().size(), QSize(40, 30));
    // Overwrites the same path with another size, so a picture kept from the first choice would be
    // noticed. The row count staying at 1 shows that the second choice updates the row.
    writeJpeg(chosen, QSize(20, 10));
    EXPECT_EQ(again.storeChosenFile(chosen).size(), QSize(20, 10));
    EXPECT_EQ(rows("P001"), 1);
    EXPECT_EQ(again.picture().size(), QSize(20, 10));
}

TEST_P(ProductPictureTest, RowModeRefusesAFileThatIsNoJpeg)
{
    setFileMode(false);
    const QString chosen = m_folder.filePath(QStringLiteral("in/a.jpg"));
    QDir().mkpath(m_folder.filePath(QStringLiteral("in")));
    // The explicit format wins over the file extension, so this is a PNG named .jpg. It must be
    // recognised by its content, and no empty row may be left behind.
    QImage(8, 8, QImage::Format_RGB32).save(chosen, "PNG");
    ProductPicture picture(QStringLiteral("P001"));
    EXPECT_TRUE(picture.storeChosenFile(chosen).isNull());
    EXPECT_EQ(rows("P001"), 0);
}

TEST_P(ProductPictureTest, FileModeStoresTheNameTheEngineWants)
{
    setFileMode(true);
    const QString chosen = m_folder.filePath(QStringLiteral("elsewhere/a.jpg"));
    writeJpeg(chosen, QSize(40, 30));
    ProductPicture picture(QStringLiteral("P001"));
    EXPECT_EQ(picture.storeChosenFile(chosen).size(), QSize(40, 30));
    // In file mode the picture itself stays out of the database; the row carries just the name.
    EXPECT_TRUE(column("P001", "PIC").isNull());

    if (GetParam() == DbKind::SQLite) {
        // A file account set stores the full path and reads it from there.
        EXPECT_EQ(picture.fileName(), chosen);
        EXPECT_EQ(picture.picture().size(), QSize(40, 30));
        return;
    }
    // The server stores the bare name, which is then looked for in the picture folder.
    EXPECT_EQ(picture.fileName(), QStringLiteral("a.jpg"));
    // Storing the name does not copy the file, which still lies in "elsewhere", so nothing is
    // found yet. Once a picture is put into the folder, the same object shows it without another
    // load().
    EXPECT_TRUE(picture.picture().isNull());
    writeJpeg(pictureIn("a.jpg"), QSize(16, 12));
    EXPECT_EQ(picture.picture().size(), QSize(16, 12));
}

TEST_P(ProductPictureTest, FileModeWithoutANameShowsTheProductsOwnFile)
{
    setFileMode(true);
    ProductPicture picture(QStringLiteral("P002"));
    picture.load();
    EXPECT_TRUE(picture.picture().isNull());
    // With no row and no stored name the file is looked for as product code plus .JPG, here
    // P002.JPG. It is written after load(), so the lookup happens when the picture is requested.
    writeJpeg(pictureIn("P002.JPG"), QSize(24, 24));
    EXPECT_EQ(picture.picture().size(), QSize(24, 24));
}

TEST_P(ProductPictureTest, AStoredNameWithAParentStepIsRefused)
{
    setFileMode(true);
    // A real picture sits right above the picture folder, where the name points.
    writeJpeg(m_folder.filePath(QStringLiteral("secret.jpg")), QSize(10, 10));
    // The first name climbs out of the folder relatively, the second through a full path. A file
    // set normally accepts full paths, so there the second is refused for its parent step alone.
    for (const QString& name :
         {QStringLiteral("../secret.jpg"), m_folder.filePath(QStringLiteral("Picture/../secret.jpg"))}) {
        // Clears the row of the previous pass, so that load() meets only the name under test.
        db().execute(QStringLiteral("delete from SP_PIC"));
        db().execute(QStringLiteral("insert into SP_PIC (SPBM,FileName) values ('P003',:name)"), {{"name", name}});
        ProductPicture picture(QStringLiteral("P003"));
        picture.load();
        EXPECT_FALSE(picture.pictureFile().has_value()) << name.toStdString();
        EXPECT_TRUE(picture.picture().isNull()) << name.toStdString();
    }
}

TEST_P(ProductPictureTest, PhotosAreStoredAsJpegInEitherMode)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ProductPicture picture(QStringLiteral("P004"));

    setFileMode(false);
    picture.storePhotoInRow(photo);
    // Naming the format makes decoding fail for other data, so a valid size proves that JPEG was
    // written.
    const QImage stored = QImage::fromData(column("P004", "PIC").toByteArray(), "JPEG");
    EXPECT_EQ(stored.size(), QSize(64, 48));

    setFileMode(true);
    const QString target = pictureIn("P004.jpg");
    // The folder must exist beforehand, as the failing case at the end of this test shows for a
    // missing one.
    QDir().mkpath(foundation::pictureFolder());
    ASSERT_TRUE(picture.storePhotoAsFile(photo, target));
    EXPECT_EQ(QImage(target).size(), QSize(64, 48));
    EXPECT_EQ(column("P004", "FileName").toString(),
              GetParam() == DbKind::SQLite ? target : QStringLiteral("P004.jpg"));
    EXPECT_EQ(picture.picture().size(), QSize(64, 48));
    // Storing the photo as a file reuses the row created in row mode instead of adding a second
    // one.
    EXPECT_EQ(rows("P004"), 1);

    // A file that cannot be written stores nothing.
    EXPECT_FALSE(picture.storePhotoAsFile(photo, m_folder.filePath(QStringLiteral("missing/x.jpg"))));
    // The failed attempt leaves the earlier name in place, so the row still points to a picture
    // that exists.
    EXPECT_EQ(column("P004", "FileName").toString(),
              GetParam() == DbKind::SQLite ? target : QStringLiteral("P004.jpg"));
}

TEST_P(ProductPictureTest, RemoveDeletesTheRowButLeavesTheFile)
{
    setFileMode(true);
    const QString file = pictureIn("P005.JPG");
    writeJpeg(file, QSize(8, 8));
    ProductPicture picture(QStringLiteral("P005"));
    ASSERT_FALSE(picture.storeChosenFile(file).isNull());
    picture.remove();
    EXPECT_EQ(rows("P005"), 0);
    EXPECT_FALSE(picture.hasRow());
    // Only the database entry goes; the file may still be wanted elsewhere and stays on disk.
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_P(ProductPictureTest, CaptionCarriesTheStockOnlyWithTheRight)
{
    // The caption adds up KCSL for one CKBM: 2.5 + 1.25 = 3.75 for P001 in 01. Summing KYSL would
    // give 3.5 and including 02 would give 10.75, so either mix-up shows.
    db().exec(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL) values ('01','P001',2.5,2.5),"
                             "('01','P001',1.25,1),('02','P001',7,7),('01','P002',0,0)"));
    m_module.context().quantityDecimals = 2;
    const QString plain = QStringLiteral("商品图片(例)");
    m_module.context().otherRights = QStringLiteral("'SPTZ'");
    EXPECT_EQ(foundation::pictureWindowCaption(QStringLiteral("01"), QStringLiteral("P001")), plain);

    m_module.context().otherRights = QStringLiteral("'SPTZ','POS_SEE_KCSL'");
    // Even with the right, an empty first argument leaves the caption plain.
    EXPECT_EQ(foundation::pictureWindowCaption(QString(), QStringLiteral("P001")), plain);
    EXPECT_EQ(foundation::pictureWindowCaption(QStringLiteral("01"), QStringLiteral("P001")),
              plain + QStringLiteral(" - 库存数量:3.75"));
    EXPECT_EQ(foundation::pictureWindowCaption(QStringLiteral("01"), QStringLiteral("P002")),
              plain + QStringLiteral(" - 库存数量:无"));
    // No stock row at all reads the same as the stored zero of P002: both say 无.
    EXPECT_EQ(foundation::pictureWindowCaption(QStringLiteral("09"), QStringLiteral("P001")),
              plain + QStringLiteral(" - 库存数量:无"));
    // The check is silent: nothing was shown.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// Runs each test of this fixture once per engine, with the engine as part of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, ProductPictureTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
