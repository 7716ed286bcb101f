/*
 * Turns a document and its template lines into the GBK byte stream of a receipt and sends it to a
 * port or a printer. PrintReceipt drives the flow: the format is read from the settings file, the
 * output is opened, receiptBytes builds the whole receipt in memory, and only then is anything
 * written. receiptBytes sends each template line through ExpandReceiptLine, which cuts out the
 * tokens and asks a TokenSource for their values. TokenSource answers from the two datasets, the
 * operator context, database look-ups or GetPrintValue. Padding and output share one GBK encoder
 * class, so the widths counted for columns match the bytes that are sent.
 */
#include "foundation/print/receipt_format.h"

#include "foundation/core/clock.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_values.h"
#include "foundation/print/receipt_printer.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <iconv.h>
#include <utility>
#include <vector>

namespace foundation {
namespace {

const QString kPublic = QStringLiteral("Public");
const QString kCount = QStringLiteral("Count");

// Ties a section of the file to the list it fills, so read() and write() run the same loop over
// the areas and cannot disagree about section or key names.
struct Area
{
    const char* section;
    const char* keyPrefix;
    // Pointer to member: it names which list of a ReceiptFormat is meant and is applied to a
    // concrete object with `.*` or `->*`.
    QStringList ReceiptFormat::*lines;
};

constexpr Area kAreas[] = {{"Title", "T", &ReceiptFormat::title},
                           {"Data", "D", &ReceiptFormat::data},
                           {"Footer", "F", &ReceiptFormat::footer}};

/// Converts single characters to GBK; one converter per call of the public routines.
class GbkEncoder
{
public:
    // iconv_open reports failure as (iconv_t)-1, which valid() tests. The encoder stays usable
    // then: ASCII still passes, and other characters become "?".
    GbkEncoder() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkEncoder()
    {
        if (valid())
            iconv_close(m_cd);
    }
    // Not copyable, because two objects holding the same descriptor would both close it.
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    /// The GBK bytes of one character; "?" when GBK has no such character.
    QByteArray encode(char32_t character)
    {
        // ASCII has the same single byte in GBK, so it needs no converter.
        if (character < 0x80)
            return QByteArray(1, static_cast<char>(character));
        // Converting one character at a time confines a failure to that character and gives its
        // own byte count, which pieces() uses as the printed width.
        QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
        char out[8];
        char* in = utf8.data();
        char* next = out;
        size_t inLeft = static_cast<size_t>(utf8.size());
        size_t outLeft = sizeof out;
        if (!valid() || iconv(m_cd, &in, &inLeft, &next, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
            // A failed conversion can leave state in the descriptor. The call with null buffers
            // resets it, so the next character starts clean.
            if (valid())
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
            return QByteArrayLiteral("?");
        }
        return QByteArray(out, static_cast<qsizetype>(next - out));
    }

private:
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }

    iconv_t m_cd;
};

/// A text cut into characters, each with its printed width.
struct Piece
{
    QString text;
    int width;
};

// Splits by code point, not by UTF-16 unit, so a surrogate pair stays one piece. A character that
// GBK lacks counts 1, the width of the "?" that toGbk() later puts in its place; the piece itself
// still holds the original character.
std::vector<Piece> pieces(const QString& text)
{
    GbkEncoder encoder;
    std::vector<Piece> result;
    for (const char32_t character : text.toUcs4())
        result.push_back({QString::fromUcs4(&character, 1), static_cast<int>(encoder.encode(character).size())});
    return result;
}

// Text form of a database value for text tokens and look-ups; an invalid or null value gives the
// empty text.
QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3". The
        // comparison with 0 also turns negative zero into plain zero, which would otherwise print
        // as "-0".
        return QString::number(value.toDouble() == 0 ? 0.0 : value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

/// How a token is printed: text keeps its start, numbers their end.
struct TokenValue
{
    QString text;
    bool number = false;
};

enum class Source { Master, Line };
/// Decimals of a number token; text tokens have none.
enum class Decimals { Text, Quantity, Price, Two };

// Where a token finds its value and how that value is formatted. `field` must point to text that
// outlives the table, as the string literals used below do.
struct FieldToken
{
    Source source;
    const char* field;
    Decimals decimals;
};

// Maps token names to dataset columns, built once at the first call. Token and column names may
// differ: "zke" reads ZKJE and "kdsl" reads SL1. The hash compares exactly, so "ID" in a template
// does not match "id". Adding a name twice would silently replace the earlier entry.
const QHash<QString, FieldToken>& fieldTokens()
{
    static const QHash<QString, FieldToken> tokens = [] {
        QHash<QString, FieldToken> t;
        const auto add = [&t](const char* name, Source source, const char* field, Decimals decimals) {
            t.insert(QString::fromLatin1(name), {source, field, decimals});
        };
        const std::pair<const char*, const char*> masterText[] = {
            {"id", "ID"},     {"jbrbm", "JBRBM"}, {"jbrmc", "JBRMC"}, {"dwbm", "DWBM"}, {"dwmc", "DWMC"},
            {"ckmc", "CKMC"}, {"jsfs", "JSFSMC"}, {"rq", "RQ"},       {"jbr", "JBR"},   {"gbr", "GBR"}};
        for (const auto& [name, field] : masterText)
            add(name, Source::Master, field, Decimals::Text);
        const std::pair<const char*, const char*> lineText[] = {{"spbm", "SPBM"}, {"spmc", "SPMC"}, {"jldw", "JLDW"},
                                                                {"sx01", "SX01"}, {"sx02", "SX02"}, {"jsfs_jb", "MC"}};
        for (const auto& [name, field] : lineText)
            add(name, Source::Line, field, Decimals::Text);
        add("sl", Source::Line, "SL", Decimals::Quantity);
        add("yj", Source::Line, "YJ", Decimals::Price);
        add("dj", Source::Line, "DJ", Decimals::Price);
        add("dj_lsj", Source::Line, "DJ_LSJ", Decimals::Price);
        const std::pair<const char*, const char*> lineTwo[] = {{"zk", "ZK"}, {"se", "SE"},    {"je", "JE"},
                                                               {"hj", "HJ"}, {"zke", "ZKJE"}, {"jsje_jb", "YE"}};
        for (const auto& [name, field] : lineTwo)
            add(name, Source::Line, field, Decimals::Two);
        const std::pair<const char*, const char*> masterTwo[] = {
            {"zhj", "ZHJ"},     {"tje", "TJE"},     {"yjs", "YJS"},     {"xjs", "XJS"},     {"wjs", "WJS"},
            {"zzk", "ZZK"},     {"yhe", "YHE"},     {"sk", "SK"},       {"zl", "ZL"},       {"csje", "CSJE"},
            {"bcjf", "BCJF"},   {"kdsl", "SL1"},    {"tdsl", "SL2"},    {"czsl", "SL3"},    {"bbsk", "XJ1"},
            {"bbtk", "XJ2"},    {"bbcz", "XJ3"},    {"qxje", "QXJE"},   {"yyje", "YYJE"},   {"bbye", "BBYE"},
            {"yjs_jb", "YJS1"}, {"ejs_jb", "EJS1"}, {"wjs_jb", "WJS1"}, {"tje_jb", "TJE1"}, {"zzk_jb", "ZZK1"}};
        for (const auto& [name, field] : masterTwo)
            add(name, Source::Master, field, Decimals::Two);
        return t;
    }();
    return tokens;
}

/// Tokens answered as the document print variables of the same name.
const QStringList& printVariableTokens()
{
    // Before adding a name, check that GetPrintValue knows it: its answer is printed unchanged, so
    // an unknown name would print the text of kUnknownPrintVariable.
    static const QStringList names{QStringLiteral("hwbh"),    QStringLiteral("kcsl"), QStringLiteral("dwlb"),
                                   QStringLiteral("hyjb"),    QStringLiteral("hykh"), QStringLiteral("qz_all"),
                                   QStringLiteral("qz_prior")};
    return names;
}

/// The values of one document for the tokens.
class TokenSource
{
public:
    // A dataset without a usable row is stored as null. The other methods can therefore take a
    // non-null m_master to have a row 0 and a non-null m_lines to have the row m_lineRow, without
    // checking ranges again.
    TokenSource(const DataSet* master, const DataSet* lines, int lineRow)
        : m_master(master && master->rowCount() > 0 ? master : nullptr),
          m_lines(lines && lineRow >= 0 && lineRow < lines->rowCount() ? lines : nullptr), m_lineRow(lineRow)
    {
    }

    /// nullopt for a name that is no token. Throws DbError.
    std::optional<TokenValue> value(const QString& name) const
    {
        // Names are tried in order: the column table, the session values and clock, the computed
        // sum, the look-ups, then the shared print variables. The first match wins, so a name
        // added to fieldTokens() hides a later branch of the same name.
        const OperatorContext& context = dm().context();
        if (const auto found = fieldTokens().constFind(name); found != fieldTokens().constEnd())
            return fieldValue(*found);
        if (name == u"czybm")
            return TokenValue{context.operatorCode};
        if (name == u"czymc")
            return TokenValue{context.operatorName};
        if (name == u"now")
            return TokenValue{clock().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
        if (name == u"jqh")
            return TokenValue{context.computerName};
        // Sums two master columns, a missing one counting as 0: ZZK 3.5 and TJE 1.5 pass 5 on to
        // be formatted with two decimals.
        if (name == u"zk_add_tj")
            return number(masterField("ZZK").toDouble() + masterField("TJE").toDouble(), 2);
        // A column name cannot be a bound parameter, so it is put into the SQL text. The condition
        // limits it to LJJF or SYJF, while the code from the document is bound as `bm`.
        if (name == u"ljjf" || name == u"syjf")
            return TokenValue{lookUp(QStringLiteral("select %1 from BM_WLDW where BM=:bm").arg(name.toUpper()),
                                     m_master, masterField("DWBM"))};
        if (name == u"txm")
            return TokenValue{lookUp(QStringLiteral("select TM from BM_SP where BM=:bm"), m_lines, lineField("SPBM"))};
        if (printVariableTokens().contains(name))
            return TokenValue{GetPrintValue(m_master, m_lines, m_lineRow, name.toUpper(), QString(), 0)};
        return std::nullopt;
    }

private:
    // A column that the dataset lacks gives an invalid QVariant instead of an error, so one
    // template can serve documents with different columns. It then becomes the empty text for a
    // text token and 0 for a number token.
    static QVariant field(const DataSet* set, int row, const char* name)
    {
        const QString fieldName = QLatin1String(name);
        return set && set->hasField(fieldName) ? set->value(row, fieldName) : QVariant();
    }
    QVariant masterField(const char* name) const { return field(m_master, 0, name); }
    QVariant lineField(const char* name) const { return field(m_lines, m_lineRow, name); }

    // The flag `true` marks the value as a number, which makes ExpandReceiptLine align it to the
    // right.
    static TokenValue number(double value, int decimals) { return {FormatAmount(0, decimals, false, value), true}; }

    TokenValue fieldValue(const FieldToken& token) const
    {
        const QVariant value = token.source == Source::Master ? masterField(token.field) : lineField(token.field);
        const OperatorContext& context = dm().context();
        switch (token.decimals) {
        case Decimals::Text:
            return {valueText(value)};
        case Decimals::Quantity:
            return number(value.toDouble(), context.quantityDecimals);
        case Decimals::Price:
            return number(value.toDouble(), context.priceDecimals);
        case Decimals::Two:
            break;
        }
        return number(value.toDouble(), 2);
    }

    /// One value of a row looked up by code; empty without the dataset the code comes from.
    static QString lookUp(const QString& sql, const DataSet* from, const QVariant& code)
    {
        // Without a source row there is no code to look up, so the query is skipped.
        if (!from)
            return {};
        return valueText(dm().accountSet().scalar(sql, {{"bm", code.toString()}}));
    }

    // Borrowed pointers; the datasets must outlive this object, which lives for one template line.
    const DataSet* m_master;
    const DataSet* m_lines;
    int m_lineRow;
};

// An empty bracket must not reach the scan: indexOf finds an empty text at the position where it
// starts, so with both brackets empty the loop would never advance. A bracket may be longer than
// one character, so the scan moves on by its size.
QString bracket(const QString& configured, QChar fallback)
{
    return configured.isEmpty() ? QString(fallback) : configured;
}

QByteArray receiptLine(const QString& text)
{
    return toGbk(text) + QByteArrayLiteral("\r\n");
}

} // namespace

ReceiptFormat ReceiptFormat::read(const IniFile& file)
{
    ReceiptFormat format;
    format.port = file.readString(kPublic, QStringLiteral("XPPort"), format.port);
    format.printer = file.readString(kPublic, QStringLiteral("XPPrinter"));
    format.blankBefore = file.readInt(kPublic, QStringLiteral("KH_BT"), 0);
    format.blankAfter = file.readInt(kPublic, QStringLiteral("KH_BW"), 0);
    format.autoCut = file.readBool(kPublic, QStringLiteral("QZ_Auto"), false);
    for (const Area& area : kAreas) {
        const QString section = QLatin1String(area.section);
        // The count decides how many keys are read: with Count=2 in `Title`, T0 and T1 are read
        // and a T2 is ignored. Zero or a negative count leaves the list empty.
        const int count = file.readInt(section, kCount, 0);
        for (int i = 0; i < count; ++i)
            (format.*area.lines) << file.readString(section, QLatin1String(area.keyPrefix) + QString::number(i));
    }
    return format;
}

void ReceiptFormat::write(IniFile& file) const
{
    // Erasing first also drops an `XPPrinter` from earlier contents when `printer` is now empty.
    // Any other key in this section is lost as well.
    file.eraseSection(kPublic);
    file.writeString(kPublic, QStringLiteral("XPPort"), port);
    if (!printer.isEmpty())
        file.writeString(kPublic, QStringLiteral("XPPrinter"), printer);
    file.writeInt(kPublic, QStringLiteral("KH_BT"), blankBefore);
    file.writeInt(kPublic, QStringLiteral("KH_BW"), blankAfter);
    file.writeBool(kPublic, QStringLiteral("QZ_Auto"), autoCut);
    for (const Area& area : kAreas) {
        const QString section = QLatin1String(area.section);
        const QStringList& lines = this->*area.lines;
        // Without this, shortening a list from three lines to two would leave the old third key
        // behind in the file.
        file.eraseSection(section);
        file.writeInt(section, kCount, static_cast<int>(lines.size()));
        for (qsizetype i = 0; i < lines.size(); ++i)
            file.writeString(section, QLatin1String(area.keyPrefix) + QString::number(i), lines.at(i));
    }
}

QByteArray toGbk(const QString& text)
{
    GbkEncoder encoder;
    QByteArray bytes;
    for (const char32_t character : text.toUcs4())
        bytes += encoder.encode(character);
    return bytes;
}

int gbkWidth(const QString& text)
{
    return static_cast<int>(toGbk(text).size());
}

// With width 5, "中文字" in mode "L" gives "中文" and one blank: two characters use 4 bytes and the
// third would make 6. Any other mode gives one blank and then "文字".
QString PadText(const QString& text, int width, const QString& mode)
{
    if (width <= 0)
        return text;
    const bool keepStart = mode == u"L";
    const std::vector<Piece> characters = pieces(text);
    // Whole characters are taken from the kept end while they fit; blanks fill what is left.
    QStringList kept;
    int used = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Piece& piece = characters.at(keepStart ? i : characters.size() - 1 - i);
        // Stops at the first character that does not fit instead of skipping it; otherwise a
        // narrower one further on could be pulled in and leave a hole in the text.
        if (used + piece.width > width)
            break;
        used += piece.width;
        kept << piece.text;
    }
    // Pieces were collected from the end backwards, so their order has to be restored.
    if (!keepStart)
        std::reverse(kept.begin(), kept.end());
    const QString blanks(width - used, u' ');
    return keepStart ? kept.join(QString()) + blanks : blanks + kept.join(QString());
}

// For the template "a[id,6]b" and an ID of "12", "a" is copied, the token "id,6" is split at its
// comma, "12" is padded to six bytes, and the scan resumes after the bracket, giving "a12    b".
Result<QString> ExpandReceiptLine(const DataSet* master, const DataSet* lines, int lineRow, const QString& templateLine)
{
    const OperatorContext& context = dm().context();
    const QString open = bracket(context.separatorL, u'[');
    const QString close = bracket(context.separatorR, u']');
    const TokenSource source(master, lines, lineRow);
    QString printed;
    qsizetype from = 0;
    try {
        // One pass from left to right: inserted values are never scanned again, so brackets in a product
        // name print as they are and a value can never bring back its own token.
        while (true) {
            const qsizetype start = templateLine.indexOf(open, from);
            const qsizetype end = start < 0 ? -1 : templateLine.indexOf(close, start + open.size());
            // Covers both no further opening bracket and one that is never closed; the rest of the
            // template is copied as it stands and the line is done.
            if (end < 0) {
                printed += templateLine.mid(from);
                return printed;
            }
            printed += templateLine.mid(from, start - from);
            const QString token = templateLine.mid(start + open.size(), end - start - open.size()).trimmed();
            QString name = token;
            int width = 0;
            // The first comma separates name and width. The width is checked before the name is
            // looked up, so "[id,]" fails, and so does an unknown name with a bad width. A width
            // of 0 means no padding, like no width at all.
            if (const qsizetype comma = token.indexOf(u','); comma >= 0) {
                const QString widthText = token.mid(comma + 1).trimmed();
                bool isNumber = false;
                width = widthText.toInt(&isNumber);
                if (!isNumber)
                    return Result<QString>::fail(QStringLiteral("“%1”不是有效的整数！").arg(widthText));
                name = token.left(comma);
            }
            if (const std::optional<TokenValue> value = source.value(name))
                printed += width == 0
                               ? value->text
                               : PadText(value->text, width, value->number ? QStringLiteral("R") : QStringLiteral("L"));
            else
                printed += name;
            from = end + close.size();
        }
    } catch (const DbError& e) {
        return Result<QString>::fail(e.message());
    }
}

// Builds everything before returning, so a failure in any line discards the bytes gathered so far
// and the caller has no partial receipt to send.
Result<QByteArray> receiptBytes(const ReceiptFormat& format, const DataSet* master, const DataSet* lines)
{
    QByteArray bytes = QByteArrayLiteral("\x1C\x26");
    const auto blankLines = [&bytes](int extra) {
        // The loop includes `extra` itself: a setting of 0 still gives one blank line, and 2 gives
        // three.
        for (int i = 0; i <= extra; ++i)
            bytes += QByteArrayLiteral("\r\n");
    };
    const auto area = [&](const QStringList& templates, int lineRow) -> Result<void> {
        for (const QString& templateLine : templates) {
            const Result<QString> line = ExpandReceiptLine(master, lines, lineRow, templateLine);
            if (!line)
                return line.failure();
            bytes += receiptLine(*line);
        }
        return {};
    };
    blankLines(format.blankBefore);
    // Title and footer are expanded with row 0, so line tokens in them show the first document
    // line.
    if (Result<void> done = area(format.title, 0); !done)
        return done.failure();
    // Without lines the data area is left out entirely, while title and footer still print.
    const int lineCount = lines ? lines->rowCount() : 0;
    for (int row = 0; row < lineCount; ++row)
        if (Result<void> done = area(format.data, row); !done)
            return done.failure();
    if (Result<void> done = area(format.footer, 0); !done)
        return done.failure();
    blankLines(format.blankAfter);
    if (format.autoCut)
        bytes += QByteArrayLiteral("\x1B\x69");
    bytes += QByteArrayLiteral("\x1C\x2E");
    return bytes;
}

Result<void> PrintReceipt(const DataSet* master, const DataSet* lines, const IniFile& file)
{
    const ReceiptFormat format = ReceiptFormat::read(file);
    const bool driver = format.port == kReceiptDriverPort;
    // The output is opened before the receipt is built, so an unavailable printer is reported
    // without running any look-up.
    Result<std::shared_ptr<RawOutput>> opened =
        driver ? RawOutput::openPrinter(format.printer) : RawOutput::openPort(format.port);
    if (!opened) {
        prompter().message(QStringLiteral("提示"), QStringLiteral("打印失败！原因：") + opened.message(),
                           MessageIcon::Warning);
        // Returns success because the user has already been told; a failure here would make the
        // caller report it again.
        return {};
    }
    RawOutput& output = *opened.value();
    // Takes the name from the opened output, since `format.printer` may be empty for the default
    // printer.
    if (driver)
        setCurrentReceiptPrinter(output.printerName());
    const Result<QByteArray> bytes = receiptBytes(format, master, lines);
    if (!bytes)
        return bytes.failure();
    if (Result<void> written = output.write(*bytes); !written)
        return written;
    // The result of closing is passed on too, so a failure that only shows up when the output is
    // finished still reaches the caller.
    return output.close();
}

} // namespace foundation
