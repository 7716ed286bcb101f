/*
 * Turns a print format into JSON text and back, and reads and writes it as a file. Enum values and
 * their file words are paired in tables that both directions share, so a word written is a word
 * that can be read. Loading checks the marker, then the version, then the page, then the bands one
 * by one, with a single error string passed down through the helpers; a filled string ends the
 * load with a message naming the file. Missing fields take the defaults of the structs. Saving
 * writes whatever it is given and does not run the checks made on loading.
 */
#include "foundation/print/report_format.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <array>
#include <utility>

namespace foundation {

namespace {

struct Paper
{
    const char* name;
    double width;
    double height;
};

// Millimetres, upright, width before height; landscape is applied later by pageWidth and
// pageHeight. The names are the words accepted in the "paper" field, besides "Custom".
constexpr std::array papers{Paper{"A4", 210, 297}, Paper{"A3", 297, 420},         Paper{"A5", 148, 210},
                            Paper{"B5", 182, 257}, Paper{"Letter", 215.9, 279.4}, Paper{"Legal", 215.9, 355.6}};

// The words stored in the files: changing one makes formats already saved with it unreadable. A
// new enum value needs a row here and a larger array size; without the row it is written as an
// empty word, which the loader then refuses.
const std::array<std::pair<BandKind, const char*>, 7> bandNames{{{BandKind::Title, "title"},
                                                                 {BandKind::PageHeader, "pageHeader"},
                                                                 {BandKind::Master, "master"},
                                                                 {BandKind::Detail, "detail"},
                                                                 {BandKind::GroupFooter, "groupFooter"},
                                                                 {BandKind::PageFooter, "pageFooter"},
                                                                 {BandKind::Summary, "summary"}}};

const std::array<std::pair<ItemType, const char*>, 5> itemNames{{{ItemType::Text, "text"},
                                                                 {ItemType::Line, "line"},
                                                                 {ItemType::Rectangle, "rect"},
                                                                 {ItemType::Image, "image"},
                                                                 {ItemType::Barcode, "barcode"}}};

const std::array<std::pair<Symbology, const char*>, 5> symbologyNames{{{Symbology::Ean13, "EAN13"},
                                                                       {Symbology::Ean8, "EAN8"},
                                                                       {Symbology::UpcA, "UPCA"},
                                                                       {Symbology::UpcE, "UPCE"},
                                                                       {Symbology::Code128, "CODE128"}}};

const std::array<std::pair<HAlign, const char*>, 3> halignNames{
    {{HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}}};
const std::array<std::pair<VAlign, const char*>, 3> valignNames{
    {{VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}}};

// Searches the table from the front; a value without a row gives an empty string, not an error.
template <typename E, std::size_t N> QString nameOf(const std::array<std::pair<E, const char*>, N>& names, E value)
{
    for (const auto& [v, name] : names)
        if (v == value)
            return QString::fromLatin1(name);
    return {};
}

// The reverse of nameOf. The comparison is exact, so "Title" does not match "title". On a miss
// `value` keeps what it held, which lets callers leave the struct's default in place while they
// report the word.
template <typename E, std::size_t N>
bool valueOf(const std::array<std::pair<E, const char*>, N>& names, const QString& name, E& value)
{
    for (const auto& [v, n] : names)
        if (name == QLatin1String(n)) {
            value = v;
            return true;
        }
    return false;
}

QJsonObject fontToJson(const ReportFont& font)
{
    return QJsonObject{{QStringLiteral("family"), font.family},
                       {QStringLiteral("size"), font.size},
                       {QStringLiteral("bold"), font.bold},
                       {QStringLiteral("italic"), font.italic},
                       {QStringLiteral("underline"), font.underline}};
}

// Position and size are written for all types, the rest by type. What a type does not write comes
// back as the struct default: a text set on a line item, for instance, is empty after saving and
// loading.
QJsonObject itemToJson(const ReportItem& item)
{
    QJsonObject o{{QStringLiteral("type"), nameOf(itemNames, item.type)},
                  {QStringLiteral("x"), item.x},
                  {QStringLiteral("y"), item.y},
                  {QStringLiteral("width"), item.width},
                  {QStringLiteral("height"), item.height}};
    switch (item.type) {
    case ItemType::Text: {
        o.insert(QStringLiteral("text"), item.text);
        o.insert(QStringLiteral("font"), fontToJson(item.font));
        o.insert(QStringLiteral("align"), nameOf(halignNames, item.align));
        o.insert(QStringLiteral("valign"), nameOf(valignNames, item.valign));
        o.insert(QStringLiteral("wordWrap"), item.wordWrap);
        // The sides that are set, as words: a frame above and below gives ["top","bottom"], no
        // frame an empty array.
        QJsonArray borders;
        if (item.borders.left)
            borders.append(QStringLiteral("left"));
        if (item.borders.top)
            borders.append(QStringLiteral("top"));
        if (item.borders.right)
            borders.append(QStringLiteral("right"));
        if (item.borders.bottom)
            borders.append(QStringLiteral("bottom"));
        o.insert(QStringLiteral("borders"), borders);
        o.insert(QStringLiteral("lineWidth"), item.lineWidth);
        o.insert(QStringLiteral("numberFormat"), item.numberFormat);
        break;
    }
    case ItemType::Line:
    case ItemType::Rectangle:
        o.insert(QStringLiteral("lineWidth"), item.lineWidth);
        break;
    case ItemType::Image:
        // JSON has no type for raw bytes, so the picture travels as base64 text and is decoded
        // again in itemFromJson.
        o.insert(QStringLiteral("data"), QString::fromLatin1(item.imageData.toBase64()));
        break;
    case ItemType::Barcode:
        o.insert(QStringLiteral("text"), item.text);
        o.insert(QStringLiteral("symbology"), nameOf(symbologyNames, item.symbology));
        o.insert(QStringLiteral("showText"), item.showBarcodeText);
        o.insert(QStringLiteral("font"), fontToJson(item.font));
        break;
    }
    return o;
}

/// Reads one JSON object field by field; the first bad value is kept as the error.
class Reader
{
public:
    explicit Reader(const QJsonObject& o) : m_o(o) {}

    // A missing key gives the fallback without an error. A null, a string or a negative number
    // also gives the fallback but sets `error`, unless an earlier message is already there. Zero
    // passes, so callers that need more than zero test for it themselves.
    double length(const char* key, double fallback, QString& error) const
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble() || v.toDouble() < 0) {
            if (error.isEmpty())
                error = QStringLiteral("[%1]的值不是有效的长度").arg(QLatin1String(key));
            return fallback;
        }
        return v.toDouble();
    }
    // Unlike length, a value of the wrong type is treated like a missing one and raises no error;
    // flag and integer do the same.
    QString text(const char* key, const QString& fallback = {}) const
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        return v.isString() ? v.toString() : fallback;
    }
    bool flag(const char* key, bool fallback) const
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        return v.isBool() ? v.toBool() : fallback;
    }
    // toInt takes the fallback for a number that is not whole or does not fit an int, so 2.5
    // copies reads as the fallback and is not rounded.
    int integer(const char* key, int fallback) const
    {
        const QJsonValue v = m_o.value(QLatin1String(key));
        return v.isDouble() ? v.toInt(fallback) : fallback;
    }
    // A missing key or another type gives an empty object, and a Reader over that answers with the
    // fallbacks. The same holds for array, where loops over the result simply do not run.
    QJsonObject object(const char* key) const { return m_o.value(QLatin1String(key)).toObject(); }
    QJsonArray array(const char* key) const { return m_o.value(QLatin1String(key)).toArray(); }

private:
    // Held by value, so a Reader can be built from a temporary such as doc.object(); Qt shares the
    // data, which keeps the copy cheap.
    QJsonObject m_o;
};

ReportFont fontFromJson(const QJsonObject& o, QString& error)
{
    ReportFont font;
    const Reader r(o);
    font.family = r.text("family", font.family);
    font.size = r.length("size", font.size, error);
    // Catches a size of exactly 0: length refuses negative sizes itself and hands back the default
    // 10, which passes here.
    if (font.size <= 0 && error.isEmpty())
        error = QStringLiteral("字号必须大于0");
    font.bold = r.flag("bold", false);
    font.italic = r.flag("italic", false);
    font.underline = r.flag("underline", false);
    return font;
}

// Reads the fields of all types whatever the item's own type is, so an unknown "align" word is
// refused on a line item too. Sizes, font and line width that are absent keep the defaults of
// ReportItem.
ReportItem itemFromJson(const QJsonObject& o, QString& error)
{
    ReportItem item;
    const Reader r(o);
    if (!valueOf(itemNames, r.text("type"), item.type))
        error = QStringLiteral("项目的种类[%1]不可识别").arg(r.text("type"));
    item.x = r.length("x", 0, error);
    item.y = r.length("y", 0, error);
    item.width = r.length("width", item.width, error);
    item.height = r.length("height", item.height, error);
    item.text = r.text("text");
    if (o.contains(QLatin1String("font")))
        item.font = fontFromJson(r.object("font"), error);
    const QString align = r.text("align", QStringLiteral("left"));
    if (!valueOf(halignNames, align, item.align) && error.isEmpty())
        error = QStringLiteral("对齐方式[%1]不可识别").arg(align);
    const QString valign = r.text("valign", QStringLiteral("center"));
    if (!valueOf(valignNames, valign, item.valign) && error.isEmpty())
        error = QStringLiteral("对齐方式[%1]不可识别").arg(valign);
    item.wordWrap = r.flag("wordWrap", false);
    // Sides may come in any order, and a repeated one changes nothing. An unknown word is an
    // error, so a misspelt side does not silently lose its line.
    for (const QJsonValue& side : r.array("borders")) {
        const QString s = side.toString();
        if (s == QLatin1String("left"))
            item.borders.left = true;
        else if (s == QLatin1String("top"))
            item.borders.top = true;
        else if (s == QLatin1String("right"))
            item.borders.right = true;
        else if (s == QLatin1String("bottom"))
            item.borders.bottom = true;
        else if (error.isEmpty())
            error = QStringLiteral("边框[%1]不可识别").arg(s);
    }
    item.lineWidth = r.length("lineWidth", item.lineWidth, error);
    item.numberFormat = r.text("numberFormat");
    // The default word must be one found in symbologyNames, since it goes through the same lookup
    // as a word from the file; the defaults for align and valign follow the same rule.
    const QString symbology = r.text("symbology", QStringLiteral("EAN13"));
    if (!valueOf(symbologyNames, symbology, item.symbology) && error.isEmpty())
        error = QStringLiteral("条码类型[%1]不可识别").arg(symbology);
    item.showBarcodeText = r.flag("showText", true);
    item.imageData = QByteArray::fromBase64(r.text("data").toLatin1());
    return item;
}

} // namespace

// The page keeps its paper upright and orientation swaps the sides here: A4 in landscape is 297
// wide and 210 high. This applies to "Custom" as well, so 100 by 50 in landscape gives a page 50
// wide.
double ReportFormat::pageWidth() const
{
    return page.landscape ? page.height : page.width;
}

double ReportFormat::pageHeight() const
{
    return page.landscape ? page.width : page.height;
}

// Ignores case, so "a4" is found. Width and height are written on a match and left untouched
// otherwise.
bool paperSize(const QString& paper, double& width, double& height)
{
    for (const Paper& p : papers)
        if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            width = p.width;
            height = p.height;
            return true;
        }
    return false;
}

// The names returned are all in `papers`, so paperSize finds each of them; keep that so when
// adding a code. Code 9 reaches A4 through the default branch.
QString paperOfCode(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Letter");
    case 5:
        return QStringLiteral("Legal");
    case 8:
        return QStringLiteral("A3");
    case 11:
        return QStringLiteral("A5");
    case 13:
        return QStringLiteral("B5");
    default:
        return QStringLiteral("A4");
    }
}

QString bandKindName(BandKind kind)
{
    return nameOf(bandNames, kind);
}

// Text for display; files store bandKindName instead, so a caption can be reworded without
// touching saved formats.
QString bandKindCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("标题");
    case BandKind::PageHeader:
        return QStringLiteral("页头");
    case BandKind::Master:
        return QStringLiteral("主项");
    case BandKind::Detail:
        return QStringLiteral("明细");
    case BandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    case BandKind::Summary:
        return QStringLiteral("汇总");
    }
    return {};
}

QString symbologyName(Symbology symbology)
{
    return nameOf(symbologyNames, symbology);
}

QByteArray reportFormatToJson(const ReportFormat& format)
{
    const ReportPage& p = format.page;
    // Margins go out as left, top, right, bottom, and the loader reads them by that position.
    // Width and height are the upright ones, and are written for a named paper too, although
    // loading takes its size from the table again.
    QJsonObject page{
        {QStringLiteral("paper"), p.paper},
        {QStringLiteral("width"), p.width},
        {QStringLiteral("height"), p.height},
        {QStringLiteral("orientation"), p.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("margins"), QJsonArray{p.marginLeft, p.marginTop, p.marginRight, p.marginBottom}},
        {QStringLiteral("rowsPerPage"), p.rowsPerPage},
        {QStringLiteral("copies"), p.copies}};
    QJsonArray bands;
    for (const ReportBand& band : format.bands) {
        QJsonObject b{{QStringLiteral("kind"), bandKindName(band.kind)}, {QStringLiteral("height"), band.height}};
        // Source and group field are left out when empty; the loader reads a missing one as empty,
        // so nothing is lost.
        if (!band.source.isEmpty())
            b.insert(QStringLiteral("source"), band.source);
        if (!band.groupField.isEmpty())
            b.insert(QStringLiteral("groupField"), band.groupField);
        QJsonArray items;
        for (const ReportItem& item : band.items)
            items.append(itemToJson(item));
        b.insert(QStringLiteral("items"), items);
        bands.append(b);
    }
    // The loader looks for the marker and version before it reads anything else. QJsonObject keeps
    // its keys sorted, so the order in the file is alphabetical, not the one given here.
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(reportFormatMarker)},
                           {QStringLiteral("version"), reportFormatVersion},
                           {QStringLiteral("page"), page},
                           {QStringLiteral("bands"), bands}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Tests upper bounds alone: 99 copies pass and 100 are refused, and zero or negative counts pass.
// The loader raises low values before calling it. When both counts are too high, the message is
// about the copies.
std::optional<QString> printCountsRefusal(int copies, int rowsPerPage)
{
    if (copies > maxPrintCopies)
        return QStringLiteral("打印份数[%1]超出允许范围（最多%2份）").arg(copies).arg(maxPrintCopies);
    if (rowsPerPage > maxRowsPerPage)
        return QStringLiteral("每页行数[%1]超出允许范围（最多%2行）").arg(rowsPerPage).arg(maxRowsPerPage);
    return std::nullopt;
}

// Returns either a complete format or a failure, never a partly filled one. A file without bands
// loads with an empty band list.
Result<ReportFormat> reportFormatFromJson(const QByteArray& json, const QString& fileName)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // Text that is not JSON, JSON that is not an object, and a missing or different marker all end
    // in the same message.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() ||
        doc.object().value(QLatin1String("format")).toString() != QLatin1String(reportFormatMarker))
        return Result<ReportFormat>::fail(QStringLiteral("打印格式文件[%1]不是本系统的格式，不能使用！").arg(fileName));
    const Reader root(doc.object());
    // A missing version reads as 0 and passes; just versions above our own are refused.
    const int version = root.integer("version", 0);
    if (version > reportFormatVersion)
        return Result<ReportFormat>::fail(QStringLiteral("打印格式文件[%1]的版本为%2，本系统只能使用%3及以前的版本！")
                                              .arg(fileName)
                                              .arg(version)
                                              .arg(reportFormatVersion));

    ReportFormat format;
    QString error;
    const Reader page(root.object("page"));
    ReportPage& p = format.page;
    p.paper = page.text("paper", p.paper);
    p.width = page.length("width", p.width, error);
    p.height = page.length("height", p.height, error);
    // paperSize is called for its effect as well as its answer: for a named paper it replaces the
    // width and height just read, so "A4" with a width of 100 becomes 210 by 297. For "Custom" the
    // call is skipped and the file's numbers stay.
    if (p.paper.compare(QLatin1String("Custom"), Qt::CaseInsensitive) != 0 && !paperSize(p.paper, p.width, p.height))
        error = QStringLiteral("纸张[%1]不可识别").arg(p.paper);
    // Needed for "Custom", because length lets 0 through.
    if ((p.width <= 0 || p.height <= 0) && error.isEmpty())
        error = QStringLiteral("纸张的宽度和高度必须大于0");
    p.landscape = page.text("orientation") == QLatin1String("landscape");
    const QJsonArray margins = page.array("margins");
    // An array of any other length leaves all four defaults; an element that is not a number
    // leaves the default of that margin.
    if (margins.size() == 4) {
        p.marginLeft = margins.at(0).toDouble(p.marginLeft);
        p.marginTop = margins.at(1).toDouble(p.marginTop);
        p.marginRight = margins.at(2).toDouble(p.marginRight);
        p.marginBottom = margins.at(3).toDouble(p.marginBottom);
    }
    // Low values are raised, not refused: -3 rows becomes 0, which means as many as fit, and 0
    // copies becomes 1. This must come before the check of the upper bounds.
    p.rowsPerPage = qMax(0, page.integer("rowsPerPage", 0));
    p.copies = qMax(1, page.integer("copies", 1));
    if (const std::optional<QString> refusal = printCountsRefusal(p.copies, p.rowsPerPage); refusal && error.isEmpty())
        error = *refusal;
    // Page errors end the load here, so `error` is empty when the bands start and a later message
    // belongs to the band whose number it carries.
    if (!error.isEmpty())
        return Result<ReportFormat>::fail(QStringLiteral("打印格式文件[%1]有误：%2").arg(fileName, error));

    // Counted from 1, for the message.
    int bandNo = 0;
    for (const QJsonValue& value : root.array("bands")) {
        ++bandNo;
        const Reader b(value.toObject());
        ReportBand band;
        // On an unknown word the band keeps the default kind, Detail. The error is set by then, so
        // the checks below do not replace it with a complaint about a missing source.
        if (!valueOf(bandNames, b.text("kind"), band.kind) && error.isEmpty())
            error = QStringLiteral("带区的种类[%1]不可识别").arg(b.text("kind"));
        band.height = b.length("height", band.height, error);
        band.source = b.text("source");
        band.groupField = b.text("groupField");
        // A detail band needs a source to take its rows from, and a group footer needs the field
        // whose change closes a group.
        if (band.kind == BandKind::Detail && band.source.isEmpty() && error.isEmpty())
            error = QStringLiteral("明细带区没有数据源");
        if (band.kind == BandKind::GroupFooter && band.groupField.isEmpty() && error.isEmpty())
            error = QStringLiteral("分组尾带区没有分组字段");
        for (const QJsonValue& item : b.array("items"))
            band.items.append(itemFromJson(item.toObject(), error));
        // Tested after the items, so a mistake in an item is reported with the number of its band.
        if (!error.isEmpty())
            return Result<ReportFormat>::fail(
                QStringLiteral("打印格式文件[%1]有误（第%2个带区）：%3").arg(fileName).arg(bandNo).arg(error));
        format.bands.append(band);
    }
    return format;
}

// A file that does not exist gets its own message, apart from one that exists but cannot be
// opened. The path also serves as the name in the loader's messages.
Result<ReportFormat> loadReportFormat(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return Result<ReportFormat>::fail(QStringLiteral("打印格式文件[%1]不存在！").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return Result<ReportFormat>::fail(QStringLiteral("打印格式文件[%1]不能打开：%2").arg(path, file.errorString()));
    return reportFormatFromJson(file.readAll(), path);
}

Result<void> saveReportFormat(const ReportFormat& format, const QString& path)
{
    // Written to a temporary file first, so a failed save never leaves half a format behind.
    QSaveFile file(path);
    // The order matters: commit, which puts the temporary file in the target's place, is reached
    // after a successful open and write. If one of those fails, the target keeps its old content
    // and QSaveFile discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(reportFormatToJson(format)) < 0 || !file.commit())
        return Result<void>::fail(QStringLiteral("打印格式文件[%1]不能保存：%2").arg(path, file.errorString()));
    return {};
}

} // namespace foundation
