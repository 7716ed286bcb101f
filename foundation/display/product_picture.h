#pragma once
// A product's one picture (`SP_PIC`), apart from its windows: where a picture file may lie, reading
// and writing the picture row in either storage mode, the stock quantity in the picture window's
// caption, and the window settings. Database work goes through the current account set.

#include "foundation/db/dialect.h"
#include "foundation/db/result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

namespace foundation {

class IniFile;

/// The picture window's settings section, named after its form.
inline const QString kPictureWindowSection = QStringLiteral("FormShowPicture");
inline constexpr int kPictureWindowMinWidth = 512;
inline constexpr int kPictureWindowMinHeight = 391;

/// The folder of pictures kept as files: `Picture` below the program folder.
QString pictureFolder();

/// True for a name that can only mean a file in one folder: not empty, no "/" or "\", not "." or "..".
bool isPlainPictureName(const QString& name);

/// The file a picture row's `FileName` stands for, on an account set of engine `kind`: an empty name
/// means the product code + ".JPG" in the picture folder, a plain name that file in the picture
/// folder. A full path is used as stored, but only on a SQLite account set, which stores full paths,
/// and only without a ".." component. Anything else is refused (nullopt), so that data cannot point
/// elsewhere.
std::optional<QString> pictureFilePath(const QString& productCode, const QString& fileName, DbKind kind);

/// The `FileName` stored for a chosen file: its bare name on a PostgreSQL account set (the file is
/// then looked for in the picture folder), its full path on a SQLite one.
QString pictureNameToStore(const QString& chosenPath, DbKind kind);

/// True when pictures are kept as files (`FS` of [Public] non-zero), false when in the row's `PIC`.
bool picturesStoredAsFiles();

/// One product's picture row.
class ProductPicture
{
public:
    explicit ProductPicture(QString productCode);

    const QString& productCode() const { return m_productCode; }

    /// (Re)reads the picture row. False after a database failure's warning.
    bool load();
    /// Opening the picture window: its caption (`pictureWindowCaption`) and the row read. A database
    /// failure is warned of and gives the failure.
    Result<QString> open(const QString& warehouseCode);
    bool hasRow() const { return m_hasRow; }
    const QByteArray& storedImage() const { return m_storedImage; }
    const QString& fileName() const { return m_fileName; }

    /// The file of the row in file mode; nullopt when refused (see `pictureFilePath`).
    std::optional<QString> pictureFile() const;
    /// The picture to show in the current storage mode: the referenced file when it exists, or the
    /// row's JPEG bytes. A null image when there is none or it cannot be read.
    QImage picture() const;

    /// "选择图片": in file mode the chosen file's name is stored, in row mode its JPEG bytes. The row
    /// is created when missing and written at once. Returns the picture to show; a file that is not
    /// a readable picture (not a JPEG in row mode) stores nothing and gives a null image, as does a
    /// database failure after its warning.
    QImage storeChosenFile(const QString& path);
    /// A photo kept in the row: encoded as JPEG, quality 75, into `PIC`. False after a database
    /// failure's warning.
    bool storePhotoInRow(const QImage& photo);
    /// A photo kept as a file: written as JPEG, quality 75, to `path`, whose name is then stored.
    /// False (nothing stored) when the file could not be written, or after a database failure's
    /// warning.
    bool storePhotoAsFile(const QImage& photo, const QString& path);
    /// Where the photo save dialog starts: the product code in the picture folder.
    QString photoFileProposal() const;

    /// Deletes the row when there is one; picture files stay where they are. False after a database
    /// failure's warning.
    bool remove();

private:
    void read();
    QImage storeFile(const QString& path);
    /// Sets one column of the row, inserting the row when the product has none, in one transaction.
    void writeColumn(const QString& column, const QVariant& value);

    QString m_productCode;
    bool m_hasRow = false;
    QByteArray m_storedImage;
    QString m_fileName;
};

/// The stock quantity as the caption shows it: with the quantity decimals, "无" for 0.
QString stockQuantityText(double quantity, int decimals);

/// The picture window's caption "商品图片(例)", followed by " - 库存数量:" and the product's stock in
/// the warehouse when a warehouse is given and the operator holds the other right `POS_SEE_KCSL`
/// (asked silently). Throws DbError.
QString pictureWindowCaption(const QString& warehouseCode, const QString& productCode);

/// The size the picture window opens with: the remembered `width` and `height`, at least 512 by 391.
QSize pictureWindowSize(const IniFile& ini);
/// Remembers the picture window's size; the caller saves the file.
void rememberPictureWindowSize(IniFile& ini, const QSize& size);

/// `Capture_Stretch` of [Public] in Default.ini: whether the captured photo is scaled to its frame.
bool captureStretch();
/// Stores `Capture_Stretch` and saves Default.ini.
void setCaptureStretch(bool stretch);

} // namespace foundation
