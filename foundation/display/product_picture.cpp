/*
 * Loads, shows, stores and deletes a product's picture, held either as bytes in SP_PIC or as a
 * file whose name is in that row; a setting chooses between them. ProductPicture works on a cached
 * copy of the row, which load and open fill and writeColumn reads again after a write. File names
 * pass through pictureNameToStore on the way in and pictureFilePath on the way out, and these two
 * must agree on what each database kind may hold. The remaining functions build the window caption
 * with the stock quantity and keep window settings in an ini file.
 */
#include "foundation/display/product_picture.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/rounding.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kPublic = QStringLiteral("Public");
const QString kPicColumn = QStringLiteral("PIC");
const QString kFileNameColumn = QStringLiteral("FileName");
constexpr int kJpegQuality = 75;

bool hasParentStep(const QString& path)
{
    // Both separators are unified first, so "C:\a\..\b.jpg" is caught on any platform. Only a
    // whole ".." segment counts; "a..b.jpg" does not.
    QString slashes = path;
    slashes.replace(u'\\', u'/');
    return slashes.split(u'/', Qt::SkipEmptyParts).contains(QStringLiteral(".."));
}

// Gives an empty array when encoding fails, as for a null image; both photo functions test for
// that before they write.
QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", kJpegQuality))
        return {};
    return bytes;
}

QImage imageFromFile(const QString& path)
{
    // Folders and missing paths give a null image, the same answer as a file that cannot be
    // decoded.
    if (!QFileInfo(path).isFile())
        return {};
    return QImage(path);
}

} // namespace

QString pictureFolder()
{
    return ProgramFolder::filePath(QStringLiteral("Picture"));
}

bool isPlainPictureName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

std::optional<QString> pictureFilePath(const QString& productCode, const QString& fileName, DbKind kind)
{
    // Without a stored name the product code supplies one: "A100" looks for "A100.JPG" in the
    // picture folder.
    const QString name = fileName.isEmpty() ? productCode + QStringLiteral(".JPG") : fileName;
    if (isPlainPictureName(name))
        return ProgramFolder::confinedPath(pictureFolder(), name);
    // A full path is accepted only if it was stored as such, on SQLite and without a parent step.
    // The same value under PostgreSQL gives nullopt, as does a product code containing a slash
    // when no name is stored.
    if (!fileName.isEmpty() && kind == DbKind::SQLite && QDir::isAbsolutePath(fileName) && !hasParentStep(fileName))
        return fileName;
    return std::nullopt;
}

QString pictureNameToStore(const QString& chosenPath, DbKind kind)
{
    const QFileInfo file(chosenPath);
    // "D:/pics/a.jpg" is stored as "a.jpg" on PostgreSQL and in full otherwise. A bare name is
    // later looked up in the picture folder, so the file has to be there to be found again.
    return kind == DbKind::PostgreSQL ? file.fileName() : file.absoluteFilePath();
}

bool picturesStoredAsFiles()
{
    return dm().context().pictureStorage != 0;
}

ProductPicture::ProductPicture(QString productCode) : m_productCode(std::move(productCode)) {}

bool ProductPicture::load()
{
    return reportFailure(kNotice, [this] { read(); }).ok();
}

Result<QString> ProductPicture::open(const QString& warehouseCode)
{
    return reportFailure(kNotice, [&] {
        // The caption comes first: if its query fails, read is skipped and the cached row stays as
        // it was.
        const QString caption = pictureWindowCaption(warehouseCode, m_productCode);
        read();
        return caption;
    });
}

void ProductPicture::read()
{
    QSqlQuery query = dm().accountSet().exec(QStringLiteral("select PIC,FileName from SP_PIC where SPBM=:spbm"),
                                             {{"spbm", m_productCode}});
    // A product without a row is a normal case. All three members are reset then, so nothing from
    // an earlier read remains.
    m_hasRow = query.next();
    m_storedImage = m_hasRow ? query.value(0).toByteArray() : QByteArray();
    m_fileName = m_hasRow ? query.value(1).toString() : QString();
}

std::optional<QString> ProductPicture::pictureFile() const
{
    return pictureFilePath(m_productCode, m_fileName, dm().accountSet().kind());
}

QImage ProductPicture::picture() const
{
    // The setting is asked on each call, so a change takes effect without loading again. With
    // files, a missing row can still give a picture through the default name.
    if (picturesStoredAsFiles()) {
        const std::optional<QString> file = pictureFile();
        return file ? imageFromFile(*file) : QImage();
    }
    return m_storedImage.isEmpty() ? QImage() : QImage::fromData(m_storedImage, "JPEG");
}

QImage ProductPicture::storeChosenFile(const QString& path)
{
    // A null image means either an unusable file or a failed write; only the failed write brings a
    // warning from here.
    return reportFailure(kNotice, [&] { return storeFile(path); }).valueOr(QImage());
}

QImage ProductPicture::storeFile(const QString& path)
{
    if (picturesStoredAsFiles()) {
        QImage image = imageFromFile(path);
        // The image must decode before the row is touched, so an unreadable file leaves the stored
        // name alone. Only the name is written; the file is not copied.
        if (!image.isNull())
            writeColumn(kFileNameColumn, pictureNameToStore(path, dm().accountSet().kind()));
        return image;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file's own bytes go into the row, so a chosen picture is not compressed a second time as
    // a photo from jpegBytes would be.
    const QByteArray bytes = file.readAll();
    QImage image = QImage::fromData(bytes, "JPEG");
    if (!image.isNull())
        writeColumn(kPicColumn, bytes);
    return image;
}

bool ProductPicture::storePhotoInRow(const QImage& photo)
{
    const QByteArray bytes = jpegBytes(photo);
    // A photo that yields no bytes writes nothing and still returns true; false stands for a
    // database failure.
    return bytes.isEmpty() || reportFailure(kNotice, [&] { writeColumn(kPicColumn, bytes); }).ok();
}

bool ProductPicture::storePhotoAsFile(const QImage& photo, const QString& path)
{
    const QByteArray bytes = jpegBytes(photo);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // intact.
    QSaveFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // The row follows the file, so it never names a file that was not written. If this step fails,
    // the new file stays on disk.
    const auto outcome = reportFailure(
        kNotice, [&] { writeColumn(kFileNameColumn, pictureNameToStore(path, dm().accountSet().kind())); });
    return outcome.ok();
}

QString ProductPicture::photoFileProposal() const
{
    // No extension is added: "A100" is proposed as it stands, whereas pictureFilePath falls back
    // to "A100.JPG".
    return QDir(pictureFolder()).filePath(m_productCode);
}

bool ProductPicture::remove()
{
    const auto deleted = reportFailure(kNotice, [this] {
        dm().accountSet().execute(QStringLiteral("delete from SP_PIC where SPBM=:spbm"), {{"spbm", m_productCode}});
    });
    if (!deleted)
        return false;
    // The cache is cleared only after the delete succeeded, so a failure leaves the picture
    // showing. With file storage the image file itself is not deleted.
    m_hasRow = false;
    m_storedImage.clear();
    m_fileName.clear();
    return true;
}

void ProductPicture::writeColumn(const QString& column, const QVariant& value)
{
    // `column` is one of this file's constants, never data.
    Database& db = dm().accountSet();
    {
        Transaction tx(db);
        const Params params{{"spbm", m_productCode}, {"value", value}};
        // No updated row means the product has none yet, so one is inserted. Only the named column
        // is set; an existing row keeps its other one.
        if (db.execute(QStringLiteral("update SP_PIC set %1=:value where SPBM=:spbm").arg(column), params) == 0)
            db.execute(QStringLiteral("insert into SP_PIC (SPBM,%1) values (:spbm,:value)").arg(column), params);
        tx.commit();
    }
    // Runs after the transaction's scope has closed and brings the cache in line with the table;
    // an exception above skips it.
    read();
}

QString stockQuantityText(double quantity, int decimals)
{
    // Rounding comes before the test for zero: 0.004 with 2 decimals becomes 0 and shows "无"
    // instead of "0.00".
    const double rounded = roundToDecimals(decimals, quantity);
    return rounded == 0 ? QStringLiteral("无") : FormatAmount(0, decimals, true, rounded);
}

QString pictureWindowCaption(const QString& warehouseCode, const QString& productCode)
{
    QString caption = QStringLiteral("商品图片(例)");
    // An empty warehouse code is tested first, so the right is not asked for without need. Lacking
    // it shortens the caption but does not stop the window from opening.
    if (warehouseCode.isEmpty() || LacksOtherRight(nullptr, QStringLiteral("POS_SEE_KCSL")))
        return caption;
    // The sum over no rows is null, which converts to 0 and so reads "无".
    const QVariant sum =
        dm().accountSet().scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm"),
                                 {{"ckbm", warehouseCode}, {"spbm", productCode}});
    return caption + QStringLiteral(" - 库存数量:") +
           stockQuantityText(sum.toDouble(), dm().context().quantityDecimals);
}

QSize pictureWindowSize(const IniFile& ini)
{
    // A missing entry reads as 0 and is raised to the minimum, as is a stored size that is too
    // small.
    return {std::max(ini.readInt(kPictureWindowSection, QStringLiteral("width"), 0), kPictureWindowMinWidth),
            std::max(ini.readInt(kPictureWindowSection, QStringLiteral("height"), 0), kPictureWindowMinHeight)};
}

void rememberPictureWindowSize(IniFile& ini, const QSize& size)
{
    // Does not call save on the ini file, unlike setCaptureStretch; that is left to the caller.
    ini.writeInt(kPictureWindowSection, QStringLiteral("width"), size.width());
    ini.writeInt(kPictureWindowSection, QStringLiteral("height"), size.height());
}

bool captureStretch()
{
    return defaultIni().readBool(kPublic, QStringLiteral("Capture_Stretch"), false);
}

void setCaptureStretch(bool stretch)
{
    IniFile& ini = defaultIni();
    ini.writeBool(kPublic, QStringLiteral("Capture_Stretch"), stretch);
    ini.save();
}

} // namespace foundation
