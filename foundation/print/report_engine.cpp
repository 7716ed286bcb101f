/*
 * Lays out the bands of a report format on pages and paints them on a paged Qt device or into a
 * PDF. Layout first places the bands by height and row, which fixes the page total; renderReport()
 * then walks the placed bands while Filler resolves bracketed expressions for the current row and
 * page. Page footers are absent from the layout, which just reserves their height, and are painted
 * page by page. Positions stay in millimetres until painting. A plain data set takes the same path
 * through a format built in memory.
 */
#include "foundation/print/report_engine.h"

#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/display/title_levels.h"
#include "foundation/print/report_format.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <cmath>
#include <memory>
#include <zint.h>

namespace foundation {

namespace {

// There are 72 points and 25.4 mm to the inch; font sizes are in points, everything else on the
// page is in mm.
constexpr double pointsPerMm = 72.0 / 25.4;
// Used both when text is drawn and when column widths are measured, so the two stay in step.
constexpr double textPaddingMm = 0.5;

// ---- expressions -------------------------------------------------------------------------------

/// "[NAME]" or "[SOURCE."FIELD"]" inside a text.
struct Expression
{
    QString name; ///< the whole expression, trimmed
    QString source;
    QString field;
};

// SALE."NAME" gives source SALE and field NAME. Without the quotes, as in A.B, source and field
// stay empty and the whole text is later looked up as a variable. The split is at the first dot,
// so a quoted field name may contain dots itself.
Expression parseExpression(const QString& text)
{
    Expression e;
    e.name = text.trimmed();
    const qsizetype dot = e.name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString quoted = e.name.mid(dot + 1).trimmed();
        if (quoted.size() >= 2 && quoted.startsWith(QLatin1Char('"')) && quoted.endsWith(QLatin1Char('"'))) {
            e.source = e.name.left(dot).trimmed();
            e.field = quoted.mid(1, quoted.size() - 2).trimmed();
        }
    }
    return e;
}

// The text does not depend on the locale. Fifteen significant digits hide binary rounding noise:
// 0.1 + 0.2 prints as 0.3, not 0.30000000000000004.
QString variantText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

// Judges the stored type, not the content: a string of digits is not numeric here, though
// valueText() still parses it when a number format is given.
bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

/// Fills the expressions of item texts for the band being drawn.
class Filler
{
public:
    explicit Filler(const PrintJob& job) : m_job(job) {}

    // Entries without data are passed over, so a later entry of the same name can still match.
    const DataSet* source(const QString& name) const
    {
        for (const PrintSource& s : m_job.sources)
            if (s.data && s.name.compare(name, Qt::CaseInsensitive) == 0)
                return s.data;
        return nullptr;
    }

    /// The band's source is on `row`, every other source on its first row.
    void setRow(const QString& bandSource, int row)
    {
        // rowChanged is called just when a source's row differs from the one last reported, or
        // when none was reported yet. A detail on rows 0 and 1 followed by a footer on row 0
        // reports 0, 1, 0, and several bands on one row report it once.
        for (const PrintSource& s : m_job.sources) {
            const int r = s.name.compare(bandSource, Qt::CaseInsensitive) == 0 ? row : 0;
            const auto told = m_told.constFind(s.name);
            if (m_job.rowChanged && (told == m_told.cend() || *told != r))
                m_job.rowChanged(s.name, r);
            m_told.insert(s.name, r);
        }
        m_bandSource = bandSource;
        m_row = row;
    }

    void setPage(int page, int total)
    {
        m_page = page;
        m_total = total;
    }

    // Page number and page total come first, then data fields, then the job's variables. An
    // unknown source or field falls through to the variables under the whole expression; a known
    // field on a row that does not exist, as in an empty data set, gives a null value and stops
    // there.
    QVariant value(const Expression& e) const
    {
        if (e.name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
            return m_page;
        if (e.name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
            return m_total;
        if (!e.source.isEmpty()) {
            const DataSet* data = source(e.source);
            if (data && data->hasField(e.field)) {
                // Sources other than the band's own are read on their first row, matching what
                // setRow() reports.
                const int row = e.source.compare(m_bandSource, Qt::CaseInsensitive) == 0 ? m_row : 0;
                return row >= 0 && row < data->rowCount() ? data->value(row, e.field) : QVariant();
            }
        }
        if (m_job.variable)
            if (const std::optional<QString> v = m_job.variable(e.name))
                return *v;
        return {};
    }

    // Copies plain text and replaces each bracketed expression by its value. On page 2,
    // "A[[B][PAGE#]" becomes "A[B]2": the doubled bracket prints as one, the lone "]" is plain
    // text, and the last part is evaluated. An opening bracket with no closing one is printed as
    // it stands, with all that follows.
    QString fill(const QString& text, const QString& numberFormat) const
    {
        QString out;
        qsizetype pos = 0;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(QLatin1Char('['), pos);
            if (open >= 0 && text.mid(open, 2) == QLatin1String("[[")) {
                out += text.mid(pos, open - pos + 1);
                pos = open + 2;
                continue;
            }
            const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            if (close < 0) {
                out += text.mid(pos);
                break;
            }
            out += text.mid(pos, open - pos);
            out += valueText(value(parseExpression(text.mid(open + 1, close - open - 1))), numberFormat);
            pos = close + 1;
        }
        return out;
    }

    /// The group value of a row, for group footers.
    QVariant rowValue(const QString& sourceName, int row, const QString& field) const
    {
        // A row outside the data gives a null value instead of a read past the end.
        const DataSet* data = source(sourceName);
        return data && row >= 0 && row < data->rowCount() ? data->value(row, field) : QVariant();
    }

private:
    // A number format also applies to numbers held as text: "12.5" with "0.00" prints 12.50. Text
    // that does not parse, including empty text, is printed unchanged.
    static QString valueText(const QVariant& v, const QString& numberFormat)
    {
        if (!numberFormat.isEmpty()) {
            if (isNumeric(v))
                return formatNumber(v.toDouble(), numberFormat);
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (ok)
                return formatNumber(d, numberFormat);
        }
        return variantText(v);
    }

    // Held by reference, so the job must outlive the filler.
    const PrintJob& m_job;
    // The row last reported to rowChanged, by source name.
    QHash<QString, int> m_told;
    QString m_bandSource;
    int m_row = 0;
    int m_page = 1;
    int m_total = 1;
};

// ---- layout ------------------------------------------------------------------------------------

struct PlacedBand
{
    // Index into the format's band list, which must not change between layout and drawing.
    int band;
    double top; ///< mm below the top margin
    int row;    ///< row of the band's source
};

using LaidPage = QList<PlacedBand>;

// Decides which band goes on which page and at what height. It reads row values for the group
// breaks but fills no texts, so band heights are those of the format, whatever the content.
class Layout
{
public:
    Layout(const ReportFormat& format, const Filler& filler, int rowsPerPage)
        : m_format(format), m_filler(filler), m_rowsPerPage(rowsPerPage)
    {
        const ReportPage& p = format.page;
        double footer = 0;
        for (const ReportBand& band : format.bands)
            if (band.kind == BandKind::PageFooter)
                footer += band.height;
        // The lowest point for body bands, measured from the top margin like m_y. A 297 mm page
        // with margins of 10 and 10 and a footer of 8 leaves 269.
        m_bottom = format.pageHeight() - p.marginTop - p.marginBottom - footer;
    }

    // Master and detail bands follow the order of the format; summaries wait until all of them are
    // placed. A missing detail source is what makes it fail.
    Result<QList<LaidPage>> run()
    {
        // The first page exists before any band is placed, so a report without rows still yields
        // one page with its title and headers.
        startPage();
        const QList<ReportBand>& bands = m_format.bands;
        for (int i = 0; i < bands.size(); ++i) {
            if (bands[i].kind == BandKind::Master)
                place(i, 0);
            else if (bands[i].kind == BandKind::Detail)
                if (Result<void> r = details(i); !r)
                    return r.failure();
        }
        for (int i = 0; i < bands.size(); ++i)
            if (bands[i].kind == BandKind::Summary)
                place(i, 0);
        return m_pages;
    }

private:
    void startPage()
    {
        m_pages.append(LaidPage());
        m_y = 0;
        m_lines = 0;
        m_bodyOnPage = false;
        // The new page is already in the list, so a size of 1 identifies the first page. Titles go
        // there, above the page headers.
        for (int i = 0; i < m_format.bands.size(); ++i)
            if (m_format.bands[i].kind == BandKind::Title && m_pages.size() == 1)
                append(i, 0);
        for (int i = 0; i < m_format.bands.size(); ++i)
            if (m_format.bands[i].kind == BandKind::PageHeader)
                append(i, 0);
    }

    // Does not check the space left; place() does that for body bands.
    void append(int band, int row)
    {
        m_pages.last().append(PlacedBand{band, m_y, row});
        m_y += m_format.bands[band].height;
    }

    /// A body band goes on the next page when it does not fit, unless it is the first body band of
    /// its page (a band taller than the page is printed cut rather than never).
    void place(int band, int row)
    {
        // The small tolerance keeps rounding errors in the summed heights from pushing out a band
        // that fits exactly. With a limit of 269, a 6 mm band at 263 stays, and one at 264 moves
        // to the next page.
        if (m_bodyOnPage && m_y + m_format.bands[band].height > m_bottom + 1e-9)
            startPage();
        append(band, row);
        m_bodyOnPage = true;
    }

    // Places one detail band per data row, and after each row the footers of the groups that end
    // with it.
    Result<void> details(int detail)
    {
        const ReportBand& band = m_format.bands[detail];
        const DataSet* data = m_filler.source(band.source);
        if (!data)
            return Result<void>::fail(QStringLiteral("打印格式中明细带区的数据源[%1]不存在！").arg(band.source));
        QList<int> groups; // group footers of this detail, innermost first
        for (int i = 0; i < m_format.bands.size(); ++i) {
            const ReportBand& g = m_format.bands[i];
            if (g.kind == BandKind::GroupFooter && g.source.compare(band.source, Qt::CaseInsensitive) == 0)
                groups.append(i);
        }
        const int rows = data->rowCount();
        for (int row = 0; row < rows; ++row) {
            // Counts detail rows, not group footers: with a limit of 20 the 21st row opens a new
            // page. A limit of 0 leaves the breaks to the height check alone.
            if (m_rowsPerPage > 0 && m_lines >= m_rowsPerPage)
                startPage();
            place(detail, row);
            // Counted after place(), which may itself open a page and reset the count; the row
            // then belongs to the new page.
            ++m_lines;
            // An outer group closing closes every group inside it.
            QList<bool> closes(groups.size(), false);
            // Runs from the outermost group inwards, because each group needs the answer of the
            // one around it. If the outer value changes while the inner one stays the same, both
            // close.
            for (qsizetype g = groups.size() - 1; g >= 0; --g) {
                const QString& field = m_format.bands[groups[g]].groupField;
                // The last row closes all groups; otherwise a group closes when the next row has a
                // different value. Rows must therefore be sorted by the group fields, or one value
                // gets several footers.
                closes[g] =
                    row == rows - 1 || (g + 1 < groups.size() && closes[g + 1]) ||
                    m_filler.rowValue(band.source, row, field) != m_filler.rowValue(band.source, row + 1, field);
            }
            // Inner footers come first. They are placed on the row that closed the group, so their
            // expressions read its last row rather than the next group's first.
            for (qsizetype g = 0; g < groups.size(); ++g)
                if (closes[g])
                    place(groups[g], row);
        }
        return {};
    }

    const ReportFormat& m_format;
    const Filler& m_filler;
    int m_rowsPerPage;
    double m_bottom = 0;
    double m_y = 0;
    // Detail rows on the current page, over all detail bands.
    int m_lines = 0;
    // Titles and page headers do not set this, so a tall band below them is still placed rather
    // than moved on from page to page.
    bool m_bodyOnPage = false;
    QList<LaidPage> m_pages;
};

// A positive limit in the job wins over the one in the format.
int effectiveRowsPerPage(const ReportFormat& format, const PrintJob& job)
{
    return job.rowsPerPage > 0 ? job.rowsPerPage : format.page.rowsPerPage;
}

// ---- drawing -----------------------------------------------------------------------------------

QFont qtFont(const ReportFont& font, double dotsPerMm)
{
    QFont f(font.family);
    // Sized in pixels from the drawing scale, so text grows with its item on any device: 10 points
    // are 3.53 mm, or 28 pixels at 8 dots per mm. Qt does not accept a size of 0, hence the
    // minimum.
    f.setPixelSize(qMax(1, qRound(font.size / pointsPerMm * dotsPerMm)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

QPen linePen(double widthMm, double dotsPerMm)
{
    QPen pen(Qt::black);
    // At least one dot wide, so a 0.1 mm line at 8 dots per mm does not thin out to 0.8.
    pen.setWidthF(qMax(1.0, widthMm * dotsPerMm));
    // Square caps reach half a line width past the ends, which closes the corners where separately
    // drawn borders meet.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

Qt::Alignment alignment(const ReportItem& item)
{
    Qt::Alignment a = item.align == HAlign::Left     ? Qt::AlignLeft
                      : item.align == HAlign::Center ? Qt::AlignHCenter
                                                     : Qt::AlignRight;
    a |= item.valign == VAlign::Top ? Qt::AlignTop : item.valign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
    return a;
}

void paintText(QPainter& painter, const ReportItem& item, const QRectF& rect, const QString& text, double dotsPerMm)
{
    painter.setFont(qtFont(item.font, dotsPerMm));
    painter.setPen(Qt::black);
    const double pad = textPaddingMm * dotsPerMm;
    int flags = static_cast<int>(alignment(item));
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    // Text that is too long is cut at the item's edge. The clip is lifted before the borders are
    // drawn, since they lie on that edge and would lose their outer half.
    painter.save();
    painter.setClipRect(rect);
    painter.drawText(rect.adjusted(pad, 0, -pad, 0), flags, text);
    painter.restore();
    if (item.borders.any()) {
        painter.setPen(linePen(item.lineWidth, dotsPerMm));
        if (item.borders.left)
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (item.borders.top)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (item.borders.right)
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (item.borders.bottom)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}

// Zint has one code for EAN-13 and EAN-8, which is why fitsSymbology() checks the length
// beforehand.
int zintSymbology(Symbology symbology)
{
    switch (symbology) {
    case Symbology::Ean13:
    case Symbology::Ean8:
        return BARCODE_EANX;
    case Symbology::UpcA:
        return BARCODE_UPCA;
    case Symbology::UpcE:
        return BARCODE_UPCE;
    case Symbology::Code128:
        return BARCODE_CODE128;
    }
    return BARCODE_CODE128;
}

/// EAN-13 takes 12 digits (13 with the check digit), EAN-8 7 (or 8); the library tells the two
/// apart by length only, so a wrong length for the chosen kind is refused here.
bool fitsSymbology(Symbology symbology, const QString& data)
{
    if (symbology == Symbology::Ean13)
        return data.size() == 12 || data.size() == 13;
    if (symbology == Symbology::Ean8)
        return data.size() == 7 || data.size() == 8;
    // For the other symbologies just empty data is refused here; the encoder judges the rest.
    return !data.isEmpty();
}

// Lets unique_ptr release the symbol on each return path, together with the vector data that Zint
// hangs on it.
struct ZintDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

/// Draws the barcode as vectors; false when the data cannot be encoded in the item's symbology.
bool paintBarcode(QPainter& painter, const ReportItem& item, const QRectF& rect, const QString& data)
{
    if (!fitsSymbology(item.symbology, data))
        return false;
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return false;
    symbol->symbology = zintSymbology(item.symbology);
    symbol->show_hrt = item.showBarcodeText ? 1 : 0;
    // The bytes passed below are UTF-8.
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()), 0);
    const zint_vector* vector = symbol->vector;
    // Codes below ZINT_ERROR are warnings and the barcode is still drawn. The size checks also
    // keep the divisions below from dividing by zero.
    if (error >= ZINT_ERROR || !vector || vector->width <= 0 || vector->height <= 0)
        return false;
    // The two directions scale separately, so the barcode fills the item even if its proportions
    // change: a vector 200 wide in a rectangle of 400 dots gets sx = 2.
    const double sx = rect.width() / vector->width;
    const double sy = rect.height() / vector->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        if (r->colour != 8) // 8: drawn in the background colour
            painter.drawRect(QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy));
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        QFont font(item.font.family);
        // Takes the smaller scale, so the digits keep their shape and do not outgrow the tighter
        // direction.
        font.setPixelSize(qMax(1, qRound(s->fsize * qMin(sx, sy))));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // Zint gives an anchor point, not a left edge, so the width is needed to shift the text: a
        // centred string 40 wide at 100 starts at 80, a right-aligned one at 60. It is measured on
        // the target device, whose metrics may differ from the screen's.
        const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
        double x = rect.left() + s->x * sx;
        if (s->halign == 0)
            x -= width / 2;
        else if (s->halign == 2)
            x -= width;
        painter.drawText(QPointF(x, rect.top() + s->y * sy), text);
    }
    painter.restore();
    return true;
}

void paintImage(QPainter& painter, const ReportItem& item, const QRectF& rect)
{
    // Data that cannot be decoded as an image leaves the item blank.
    const QImage image = QImage::fromData(item.imageData);
    if (image.isNull())
        return;
    QSizeF size = image.size();
    // Fits the image inside the item without distortion and centres it: 200 x 100 in a square of
    // 100 becomes 100 x 50, with 25 free above and below.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.left() + (rect.width() - size.width()) / 2,
                        rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, image);
}

// Shared by counting and rendering, so both arrive at the same pages for the same job.
Result<QList<LaidPage>> layoutPages(const ReportFormat& format, const PrintJob& job, const Filler& filler)
{
    return Layout(format, filler, effectiveRowsPerPage(format, job)).run();
}

void drawBand(QPainter& painter, const ReportFormat& format, const ReportBand& band, double topMm, double dotsPerMm,
              const Filler& filler)
{
    // The left margin is added here, whereas topMm already includes the top margin.
    const double left = format.page.marginLeft;
    for (const ReportItem& item : band.items) {
        const QRectF rect((left + item.x) * dotsPerMm, (topMm + item.y) * dotsPerMm, item.width * dotsPerMm,
                          item.height * dotsPerMm);
        // Other item types have no text to evaluate and get an empty string.
        const bool hasText = item.type == ItemType::Text || item.type == ItemType::Barcode;
        paintReportItem(painter, item, rect, hasText ? filler.fill(item.text, item.numberFormat) : QString(),
                        dotsPerMm);
    }
}

} // namespace

// ---- public ------------------------------------------------------------------------------------

QString formatNumber(double value, const QString& format)
{
    // Splits the format into prefix, digit pattern and suffix: "¥#,##0.00元" turns 1234.5 into
    // ¥1,234.50元. Without a 0 or #, and for infinity or NaN, the plain number is returned.
    const qsizetype first = format.indexOf(QRegularExpression(QStringLiteral("[0#]")));
    if (first < 0 || !std::isfinite(value))
        return QString::number(value, 'g', 15);
    qsizetype last = first;
    // The pattern ends at the first other character, so a 0 or # further on belongs to the suffix
    // and is printed literally.
    for (qsizetype i = first; i < format.size(); ++i)
        if (QStringLiteral("0#,.").contains(format[i]))
            last = i;
        else
            break;
    const QString prefix = format.left(first);
    const QString pattern = format.mid(first, last - first + 1);
    const QString suffix = format.mid(last + 1);

    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? pattern : pattern.left(point);
    const QString decimalPart = point < 0 ? QString() : pattern.mid(point + 1);
    // One comma anywhere before the point turns on grouping by thousands; its position does not
    // matter.
    const bool grouping = integerPart.contains(QLatin1Char(','));
    const int minInteger = static_cast<int>(integerPart.count(QLatin1Char('0')));
    const int minDecimals = static_cast<int>(decimalPart.count(QLatin1Char('0')));
    // A 0 is a decimal that is always shown, a # one shown if needed: "0.0##" allows one to three.
    const int maxDecimals = minDecimals + static_cast<int>(decimalPart.count(QLatin1Char('#')));

    const double rounded = roundToDecimals(maxDecimals, value);
    // The absolute value keeps the sign out of the padding and grouping below.
    QString digits = QString::number(std::fabs(rounded), 'f', maxDecimals);
    QString integers = digits.section(QLatin1Char('.'), 0, 0);
    QString decimals = digits.section(QLatin1Char('.'), 1);
    // Removes the optional zeros: with "0.0##", 1.5 is first written as 1.500 and then cut to 1.5.
    while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // A pattern without an integer 0 drops the leading zero, so "#.##" prints 0.5 as .5. The zero
    // stays when no decimals are left, or a value of 0 would print nothing.
    if (integers == QLatin1String("0") && minInteger == 0 && !decimals.isEmpty())
        integers.clear();
    while (integers.size() < minInteger)
        integers.prepend(QLatin1Char('0'));
    // Works from the right, so inserted commas do not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Padding came first, so its zeros are grouped as well: 7
    // with "0,000" gives 0,007.
    if (grouping)
        for (qsizetype i = integers.size() - 3; i > 0; i -= 3)
            integers.insert(i, QLatin1Char(','));
    QString text = integers;
    if (!decimals.isEmpty())
        text += QLatin1Char('.') + decimals;
    if (text.isEmpty())
        text = QStringLiteral("0");
    // The sign is taken after rounding, so a tiny negative value that rounds to zero prints
    // without a minus. It goes before the prefix: -5 with "¥0" gives -¥5.
    const bool negative = rounded < 0;
    return (negative ? QStringLiteral("-") : QString()) + prefix + text + suffix;
}

// Expects text with its expressions already filled in and a rectangle in device dots; dotsPerMm
// scales fonts, padding and line widths.
void paintReportItem(QPainter& painter, const ReportItem& item, const QRectF& rect, const QString& text,
                     double dotsPerMm)
{
    switch (item.type) {
    case ItemType::Text:
        paintText(painter, item, rect, text, dotsPerMm);
        break;
    case ItemType::Line:
        painter.setPen(linePen(item.lineWidth, dotsPerMm));
        // Runs along the diagonal, so an item without height is a horizontal line and one without
        // width a vertical line.
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ItemType::Rectangle:
        painter.setPen(linePen(item.lineWidth, dotsPerMm));
        // Outline only, so the rectangle does not cover items painted before it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        break;
    case ItemType::Image:
        paintImage(painter, item, rect);
        break;
    case ItemType::Barcode:
        // Data that does not fit the symbology is printed as text, so a label is never silently blank.
        if (!paintBarcode(painter, item, rect, text.trimmed())) {
            // Changes a copy, because the item belongs to the format and is drawn again for other
            // rows and copies.
            ReportItem plain = item;
            plain.align = HAlign::Center;
            plain.borders = {};
            paintText(painter, plain, rect, text, dotsPerMm);
        }
        break;
    }
}

// The device gets no margins because drawing adds those of the format itself. renderReport() does
// not call this, so whoever supplies a device must set it up before rendering starts.
void applyPageLayout(const ReportFormat& format, QPagedPaintDevice& device)
{
    const ReportPage& p = format.page;
    const QPageSize size(QSizeF(p.width, p.height), QPageSize::Millimeter, p.paper, QPageSize::FuzzyMatch);
    device.setPageLayout(QPageLayout(size, p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

// Runs the layout alone: nothing is painted and rowChanged is not called.
Result<int> reportPageCount(const ReportFormat& format, const PrintJob& job)
{
    const Filler filler(job);
    Result<QList<LaidPage>> pages = layoutPages(format, job, filler);
    if (!pages)
        return pages.failure();
    return static_cast<int>(pages->size());
}

Result<void> renderReport(const ReportFormat& format, const PrintJob& job, QPagedPaintDevice& device)
{
    Filler filler(job);
    // Laid out before painting begins, so the page total is known for the first page and a missing
    // source fails before any output is started.
    Result<QList<LaidPage>> laid = layoutPages(format, job, filler);
    if (!laid)
        return laid.failure();
    const QList<LaidPage>& pages = *laid;

    QPainter painter;
    if (!painter.begin(&device))
        return Result<void>::fail(QStringLiteral("不能开始打印！"));
    painter.setRenderHint(QPainter::Antialiasing);
    // One scale, taken from the horizontal resolution, serves both directions: 203 dpi gives about
    // 8 dots per mm.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    const ReportPage& p = format.page;
    const double footerTop = format.pageHeight() - p.marginBottom;
    // The job's count applies from 2 upwards; otherwise the format decides.
    const int copies = job.copies > 1 ? job.copies : p.copies;
    const int total = static_cast<int>(pages.size());
    bool first = true;
    // Prints whole sets one after another. Page numbers start again with each set and the total
    // ignores copies: three pages in two copies number 1 to 3 twice.
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = 0; page < total; ++page) {
            // Beginning the painter already provides the first page, so a new one is requested
            // before all pages but that one.
            if (!first && !device.newPage()) {
                painter.end();
                return Result<void>::fail(QStringLiteral("不能开始新的一页！"));
            }
            first = false;
            filler.setPage(page + 1, total);
            for (const PlacedBand& placed : pages[page]) {
                const ReportBand& band = format.bands[placed.band];
                // Must come before drawBand(), whose expressions read the row set here.
                filler.setRow(band.source, placed.row);
                drawBand(painter, format, band, p.marginTop + placed.top, dotsPerMm, filler);
            }
            // Page footers sit on the bottom margin, the last one lowest.
            double top = footerTop;
            // Walks backwards and stacks upwards. With footerTop at 287 and footers of 8 and 5 mm
            // in that order, the second starts at 282 and the first at 274. The layout reserved
            // exactly this height.
            for (qsizetype i = format.bands.size() - 1; i >= 0; --i) {
                const ReportBand& band = format.bands[i];
                if (band.kind != BandKind::PageFooter)
                    continue;
                top -= band.height;
                filler.setRow(band.source, 0);
                drawBand(painter, format, band, top, dotsPerMm, filler);
            }
        }
    }
    painter.end();
    return {};
}

Result<void> writeReportPdf(const ReportFormat& format, const PrintJob& job, const QString& pdfPath)
{
    QPdfWriter writer(pdfPath);
    writer.setCreator(QStringLiteral("Korrin"));
    // The page size has to be in place before renderReport() begins painting, as the first page is
    // opened there.
    applyPageLayout(format, writer);
    Result<void> result = renderReport(format, job, writer);
    if (!result)
        return result;
    return {};
}

// Loads the format from the job's path first; if that fails, no PDF file is opened.
Result<void> writeReportPdf(const PrintJob& job, const QString& pdfPath)
{
    Result<ReportFormat> format = loadReportFormat(job.formatPath);
    if (!format)
        return format.failure();
    return writeReportPdf(*format, job, pdfPath);
}

// ---- quick table print -------------------------------------------------------------------------

namespace {

/// A caller's text in an item: "[" doubled, so it is never taken for an expression.
QString literal(QString text)
{
    // Filler::fill() turns the pair back into one bracket, so "A[1]" is stored as "A[[1]" and
    // prints as "A[1]".
    return text.replace(QLatin1Char('['), QLatin1String("[["));
}

HAlign tableAlignment(int code)
{
    return code == 0 ? HAlign::Left : code == 1 ? HAlign::Center : HAlign::Right;
}

ReportItem tableText(double x, double width, double height, const QString& text, const ReportFont& font, HAlign align)
{
    ReportItem item;
    item.type = ItemType::Text;
    item.x = x;
    item.width = width;
    item.height = height;
    item.text = text;
    item.font = font;
    item.align = align;
    return item;
}

/// A printed column: the field's place in the data set and its title.
struct PrintedColumn
{
    int field = 0;
    QString title;
};

// Without a column list all fields are printed under their own names. With one, its order is kept
// and columns whose field the data set lacks are left out.
QList<PrintedColumn> printedColumns(const TablePrint& table, const DataSet& data)
{
    QList<PrintedColumn> columns;
    if (table.columns.isEmpty()) {
        for (int f = 0; f < data.fieldCount(); ++f)
            columns.append(PrintedColumn{f, data.fieldNames().at(f)});
        return columns;
    }
    for (const TablePrintColumn& column : table.columns)
        if (const int f = data.fieldIndex(column.field); f >= 0)
            columns.append(PrintedColumn{f, column.title});
    return columns;
}

/// Column widths in mm from the widest of the lowest title level and the values, shrunk together to
/// fit the page.
QList<double> columnWidths(const DataSet& data, const QList<PrintedColumn>& columns, const ReportFont& font,
                           double available)
{
    QFont qfont(font.family);
    // A nominal scale for measuring, independent of the output device: 10 points become 35 pixels,
    // and dividing by it gives mm again.
    constexpr double measureDotsPerMm = 10;
    qfont.setPixelSize(qRound(font.size / pointsPerMm * measureDotsPerMm));
    const QFontMetricsF metrics(qfont);
    const auto widthOf = [&](const QString& text) {
        // The padding on both sides plus 2 mm of slack: text measuring 200 pixels needs 20 + 1 + 2
        // = 23 mm.
        return metrics.horizontalAdvance(text) / measureDotsPerMm + 2 * textPaddingMm + 2;
    };
    QList<double> widths;
    double total = 0;
    for (const PrintedColumn& column : columns) {
        // Upper title levels can span several columns, so they do not widen a single one.
        double w = widthOf(lowestTitleLevel(column.title));
        for (int row = 0; row < data.rowCount(); ++row)
            w = qMax(w, widthOf(variantText(data.value(row, column.field))));
        // Caps a single very long value at the page width before the total is formed.
        w = qMin(w, available);
        widths.append(w);
        total += w;
    }
    // All columns shrink by the same factor: 250 mm on a 200 mm page scales by 0.8, so a column of
    // 50 becomes 40. A narrower table is not stretched.
    if (total > available)
        for (double& w : widths)
            w *= available / total;
    return widths;
}

} // namespace

ReportFormat dataSetTableFormat(const TablePrint& table, const DataSet& data)
{
    ReportFormat format;
    format.page.paper = paperOfCode(table.paperCode);
    paperSize(format.page.paper, format.page.width, format.page.height);
    format.page.landscape = table.landscape;
    // Taken after paper, size and orientation are set, since all the items below are fitted to it.
    const double width = format.pageWidth() - format.page.marginLeft - format.page.marginRight;
    const QString source = QLatin1String(tablePrintSource);

    ReportFont titleFont{QStringLiteral("黑体"), 20 * 72.0 / 96.0, true, false, false}; // 20 pixels on the screen
    ReportFont bodyFont{QStringLiteral("宋体"), 10, false, false, false};
    constexpr double rowHeight = 6;

    if (!table.title.isEmpty()) {
        ReportBand title{BandKind::Title, 12, {}, {}, {}};
        title.items.append(
            tableText(0, width, 10, literal(table.title), titleFont, tableAlignment(table.titleAlignment)));
        format.bands.append(title);
    }

    // The header text and the column titles share this band, so both repeat on each page. Its
    // height starts at 0 and grows as the parts are added.
    ReportBand header{BandKind::PageHeader, 0, {}, {}, {}};
    if (!table.header.isEmpty()) {
        header.items.append(
            tableText(0, width, rowHeight, literal(table.header), bodyFont, tableAlignment(table.headerAlignment)));
        // The extra millimetre separates the text from the title rows.
        header.height = rowHeight + 1;
    }
    ReportBand detail{BandKind::Detail, rowHeight, source, {}, {}};
    const QList<PrintedColumn> columns = printedColumns(table, data);
    const QList<double> widths = columnWidths(data, columns, bodyFont, width);
    QList<double> lefts;
    double x = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        lefts.append(x);
        const int f = columns.at(c).field;
        // The first row decides the alignment of the whole column; an empty table is aligned left.
        const bool numeric = data.rowCount() > 0 && isNumeric(data.value(0, f));
        // The cell holds an expression, not a value: a field QTY becomes the source name with
        // ."QTY" in brackets, and Filler reads it again for each row.
        ReportItem cell =
            tableText(x, widths[c], rowHeight, QStringLiteral("[%1.\"%2\"]").arg(source, data.fieldNames().at(f)),
                      bodyFont, numeric ? HAlign::Right : HAlign::Left);
        cell.borders = {true, false, true, true};
        detail.items.append(cell);
        x += widths[c];
    }
    // A title row per level: a shared upper level framed once over its columns, a title's last level
    // reaching down to the lowest row.
    QStringList titles;
    for (const PrintedColumn& column : columns)
        titles << column.title;
    const TitleLayout layout = layoutTitles(titles);
    for (const TitleCell& cell : layout.cells) {
        // A title cell runs to the end of its last column: with lefts 0, 30, 50 and widths 30, 20,
        // 25, a cell over the last two goes from 30 to 75.
        const double right = lefts.at(cell.last) + widths.at(cell.last);
        ReportItem caption = tableText(lefts.at(cell.first), right - lefts.at(cell.first), rowHeight * cell.rowSpan,
                                       literal(cell.text), bodyFont, HAlign::Center);
        // The height here still covers just the header text, 7 mm or 0, which puts the titles
        // directly below it.
        caption.y = header.height + rowHeight * cell.row;
        caption.borders = {true, true, true, true};
        header.items.append(caption);
    }
    // Added after the loop because the captions are placed from the old height; earlier it would
    // push them down by the whole title block.
    header.height += rowHeight * layout.rows;
    format.bands.append(header);
    format.bands.append(detail);

    ReportBand footer{BandKind::PageFooter, 8, {}, {}, {}};
    // Joined to the footer text without literal(), so the page number is still evaluated while
    // brackets in the caller's text are not.
    const QString page = QStringLiteral("第[PAGE#]页");
    footer.items.append(tableText(0, width, rowHeight,
                                  table.footer.isEmpty() ? page : literal(table.footer) + QStringLiteral("    ") + page,
                                  bodyFont, HAlign::Center));
    footer.items.last().y = 2;
    format.bands.append(footer);
    return format;
}

Result<void> writeDataSetTablePdf(const TablePrint& table, const DataSet& data, const QString& pdfPath)
{
    PrintJob job;
    // The name must be the one dataSetTableFormat() writes into its cells, or they would find no
    // data. The job just points to the caller's data set, which has to live until the PDF is
    // written.
    job.sources.append(PrintSource{QLatin1String(tablePrintSource), &data});
    return writeReportPdf(dataSetTableFormat(table, data), job, pdfPath);
}

} // namespace foundation
