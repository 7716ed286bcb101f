#pragma once
// The print format of our report engine: page, bands and the items on them, read from and written to
// a JSON file that carries our format marker and version. Lengths are millimetres, font sizes points.

#include "foundation/db/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace foundation {

enum class BandKind { Title, PageHeader, Master, Detail, GroupFooter, PageFooter, Summary };
enum class ItemType { Text, Line, Rectangle, Image, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Symbology { Ean13, Ean8, UpcA, UpcE, Code128 };

struct ReportFont
{
    QString family = QStringLiteral("宋体");
    double size = 10; ///< points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont&) const = default;
};

/// Frame lines of a text item.
struct Borders
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const Borders&) const = default;
};

/// One item of a band. Its position is relative to the band's top-left corner.
struct ReportItem
{
    ItemType type = ItemType::Text;
    double x = 0;
    double y = 0;
    double width = 30;
    double height = 6;
    /// Text and barcode items: literal text with expressions in brackets, "[TITLE]" or
    /// "[SQL_ZB."DWMC"]" ("[[" stands for a "[" of the text). A line runs from the top-left to the
    /// bottom-right corner.
    QString text;
    ReportFont font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Center;
    bool wordWrap = false;
    Borders borders;
    double lineWidth = 0.2; ///< lines, rectangles and text borders
    /// Number format for the numeric values of the expressions: "0", "0.00", "#,##0.00".
    QString numberFormat;
    Symbology symbology = Symbology::Ean13;
    bool showBarcodeText = true;
    QByteArray imageData; ///< image items: the picture file's bytes (PNG, JPEG)

    bool operator==(const ReportItem&) const = default;
};

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    double height = 8;
    /// Master, detail and group-footer bands: the data source they are filled from.
    QString source;
    /// Group footers: the field of the source whose change closes a group.
    QString groupField;
    QList<ReportItem> items;

    bool operator==(const ReportBand&) const = default;
};

struct ReportPage
{
    /// "A4", "A3", "A5", "B5", "Letter", "Legal", or "Custom" with the width and height below.
    QString paper = QStringLiteral("A4");
    double width = 210;
    double height = 297;
    bool landscape = false;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    int rowsPerPage = 0; ///< detail lines per page; 0: as many as fit; at most maxRowsPerPage
    int copies = 1;      ///< at most maxPrintCopies

    bool operator==(const ReportPage&) const = default;
};

struct ReportFormat
{
    ReportPage page;
    QList<ReportBand> bands;

    bool operator==(const ReportFormat&) const = default;

    /// Width and height of the paper in its orientation, millimetres.
    double pageWidth() const;
    double pageHeight() const;
};

/// The most copies and detail lines per page a format may ask for: a file or setting past them is refused
/// when it is loaded, before a print loop runs through them.
inline constexpr int maxPrintCopies = 99;
inline constexpr int maxRowsPerPage = 1000;

/// The refusal of copies or lines per page past the bounds above; nullopt when both are within them.
std::optional<QString> printCountsRefusal(int copies, int rowsPerPage);

/// The marker and version our format files carry.
inline constexpr const char* reportFormatMarker = "korrin-print-format";
inline constexpr int reportFormatVersion = 1;

/// Paper sizes by name (portrait width and height in mm); false for a name we do not know.
bool paperSize(const QString& paper, double& width, double& height);
/// The paper name of a printer paper code (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, 13 B5); A4 for others.
QString paperOfCode(int code);

QString bandKindName(BandKind kind);
/// The band's caption in the designer ("标题", "页头", …).
QString bandKindCaption(BandKind kind);
QString symbologyName(Symbology symbology);

/// The format as JSON text, and back. `fileName` is only for the messages.
QByteArray reportFormatToJson(const ReportFormat& format);
Result<ReportFormat> reportFormatFromJson(const QByteArray& json, const QString& fileName);

/// Reads a format file. A file that is not our format (an old binary one, any other JSON) is refused
/// with "打印格式文件[<file>]不是本系统的格式，不能使用！".
Result<ReportFormat> loadReportFormat(const QString& path);
Result<void> saveReportFormat(const ReportFormat& format, const QString& path);

} // namespace foundation
