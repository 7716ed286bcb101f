/*
 * Finds the first pinyin letters of characters from their two GBK bytes. Text is converted to GBK
 * one character at a time; lead bytes B0 to D7 are answered from code ranges, D8 to F7 from a
 * table loaded once out of the application's resources, and the rest is asked of the database. The
 * built-in step answers nullopt when a character is not its business, which differs from an empty
 * initial: that one is final and ends the search. Rebuilding a data set runs each name through the
 * same conversion, then writes the results together.
 */
#include "foundation/rules/pinyin.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <iconv.h>
#include <optional>

namespace foundation {
namespace {

/// Level 1 (B0A1-D7FE) is ordered by pinyin: each letter covers the codes from its first code up to
/// the next letter's.
struct LetterStart
{
    char letter;
    quint16 code;
};

// Must stay in ascending code order, because level1Letter keeps the last start that is not above
// the code.
constexpr LetterStart kLevel1Starts[] = {{'A', 0xB0A1}, {'B', 0xB0C5}, {'C', 0xB2C1}, {'D', 0xB4EE}, {'E', 0xB6EA},
                                         {'F', 0xB7A2}, {'G', 0xB8C1}, {'H', 0xB9FE}, {'J', 0xBBF7}, {'K', 0xBFA6},
                                         {'L', 0xC0AC}, {'M', 0xC2E8}, {'N', 0xC4C3}, {'O', 0xC5B6}, {'P', 0xC5BE},
                                         {'Q', 0xC6DA}, {'R', 0xC8BB}, {'S', 0xC8F6}, {'T', 0xCBFA}, {'W', 0xCDDA},
                                         {'X', 0xCEF4}, {'Y', 0xD1B9}, {'Z', 0xD4D1}};
// The one character filed under another reading than its initial's range says.
constexpr quint16 kLevel1Exception = 0xB2CE;
constexpr char kLevel1ExceptionLetter = 'S';

constexpr unsigned char kLevel1FirstLead = 0xB0;
constexpr unsigned char kLevel1LastLead = 0xD7;
constexpr unsigned char kLevel2FirstLead = 0xD8;
constexpr unsigned char kLevel2LastLead = 0xF7;
constexpr unsigned char kFirstTrail = 0xA1;
constexpr unsigned char kLastTrail = 0xFE;
// A1 to FE inclusive gives 94 cells, which is also the exact length a row of the table file must
// have.
constexpr int kRowCells = kLastTrail - kFirstTrail + 1;
constexpr int kLevel2Rows = kLevel2LastLead - kLevel2FirstLead + 1;

const QString kLevel2Resource = QStringLiteral(":/pinyin/gbk_level2.txt");

bool inTrailRange(unsigned char trail)
{
    return trail >= kFirstTrail && trail <= kLastTrail;
}

QString letterText(char letter)
{
    return QString(QLatin1Char(letter));
}

// The last start at or below the code wins: B2C0 still falls to B, while B2C1 already gives C. A
// code below B0A1 would yield a zero character, so callers pass codes from the level 1 rows.
char level1Letter(quint16 code)
{
    char letter = 0;
    for (const LetterStart& start : kLevel1Starts)
        if (start.code <= code)
            letter = start.letter;
    return letter;
}

// True when some letter begins in this row: B0 holds the starts of A and B, whereas B1 has none
// and is B throughout.
bool level1RowHasStart(unsigned char lead)
{
    for (const LetterStart& start : kLevel1Starts)
        if (start.code >> 8 == lead)
            return true;
    return false;
}

QString level1Initial(unsigned char lead, unsigned char trail)
{
    if (!inTrailRange(trail)) {
        // A row under one letter gives it whatever the trail byte; a row where letters change cannot.
        if (level1RowHasStart(lead))
            return {};
        // The first cell can speak for the whole row here: B140 is judged as B1A1 and gives B.
        return letterText(level1Letter(static_cast<quint16>(lead << 8 | kFirstTrail)));
    }
    const auto code = static_cast<quint16>(lead << 8 | trail);
    // Has to come before the range lookup, which would file B2CE under C.
    if (code == kLevel1Exception)
        return letterText(kLevel1ExceptionLetter);
    return letterText(level1Letter(code));
}

/// Level 2 (D8A1-F7FE) is ordered by radical, so its initials come from the shipped table.
class Level2Table
{
public:
    // After a failed load a release build goes on, and level 2 lookups return empty; a debug build
    // stops at the assertion.
    Level2Table()
    {
        if (!load())
            qWarning("The pinyin table %s is missing or damaged: level-2 characters get no initial.",
                     qUtf8Printable(kLevel2Resource));
        Q_ASSERT(m_loaded);
    }

    // The lead byte must lie between D8 and F7, since it becomes the array index directly. Lead DA
    // with trail A3 reads row 2, cell 2, both counted from 0.
    QString initial(unsigned char lead, unsigned char trail) const
    {
        if (!m_loaded || !inTrailRange(trail))
            return {};
        return QString(QLatin1Char(m_rows[lead - kLevel2FirstLead].at(trail - kFirstTrail)));
    }

private:
    // Accepts the file whole or not at all: m_loaded is set last, so rows stored before a failure
    // are not used.
    bool load()
    {
        QFile file(kLevel2Resource);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        static const QRegularExpression rowPattern(QStringLiteral("^([D-F][0-9A-F]) ([A-Z ]{%1})$").arg(kRowCells));
        std::array<bool, kLevel2Rows> seen{};
        while (!file.atEnd()) {
            // Strips just the line ends. Trimming would also drop trailing spaces, which are cells
            // of the row, and the pattern would then miss its 94.
            const QString line =
                QString::fromLatin1(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QRegularExpressionMatch match = rowPattern.match(line);
            if (!match.hasMatch())
                return false;
            const int lead = match.captured(1).toInt(nullptr, 16);
            // The pattern also lets through leads such as D0 or FF, which lie outside the 32 rows
            // and must not reach the array. A row given twice counts as damage.
            if (lead < kLevel2FirstLead || lead > kLevel2LastLead || seen[lead - kLevel2FirstLead])
                return false;
            seen[lead - kLevel2FirstLead] = true;
            m_rows[lead - kLevel2FirstLead] = match.captured(2).toLatin1();
        }
        for (const bool row : seen)
            if (!row)
                return false;
        m_loaded = true;
        return true;
    }

    std::array<QByteArray, kLevel2Rows> m_rows;
    bool m_loaded = false;
};

// The table is built on the first call, so the resource is not read until a level 2 character
// turns up.
const Level2Table& level2Table()
{
    static const Level2Table table;
    return table;
}

/// The built-in initial of a double-byte character, or nullopt when its lead byte lies outside both
/// GB2312 levels and only `GG_HZ` can tell.
std::optional<QString> builtInInitial(unsigned char lead, unsigned char trail)
{
    if (lead >= kLevel1FirstLead && lead <= kLevel1LastLead)
        return level1Initial(lead, trail);
    if (lead >= kLevel2FirstLead && lead <= kLevel2LastLead)
        return level2Table().initial(lead, trail);
    return std::nullopt;
}

/// The first letter of the character's `GG_HZ` row, looked up by the character itself.
QString extraInitial(const QString& character)
{
    Database* db = dm().mainConnection();
    if (!db)
        return {};
    const QVariant szm =
        db->scalar(QStringLiteral("select SZM from GG_HZ where HZ=:hz") + db->dialect().limit(1), {{"hz", character}});
    return szm.toString().left(1);
}

/// One iconv conversion direction; a text that does not convert whole gives nullopt.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The input is a copy because iconv wants a writable pointer. The 16-byte buffer is meant for
    // a single character; output that does not fit makes iconv fail and gives nullopt.
    std::optional<QByteArray> convert(QByteArray input)
    {
        if (!valid())
            return std::nullopt;
        char out[16];
        char* in = input.data();
        char* next = out;
        size_t inLeft = static_cast<size_t>(input.size());
        size_t outLeft = sizeof out;
        const bool done = iconv(m_cd, &in, &inLeft, &next, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
        // Puts the descriptor back into its initial state, so that a failed character cannot
        // affect the next one converted with it.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (!done)
            return std::nullopt;
        return QByteArray(out, static_cast<qsizetype>(next - out));
    }

private:
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)); }

    iconv_t m_cd;
};

} // namespace

QString GetPinyinInitial(unsigned char lead, unsigned char trail)
{
    if (lead < 0x80)
        return {};
    // An empty initial returns here too: D840 has a level 2 lead but a trail below A1, so it gives
    // nothing and GG_HZ is not asked.
    if (const std::optional<QString> initial = builtInInitial(lead, trail))
        return *initial;
    const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
    // GG_HZ is searched by the character itself, so the bytes must become Unicode first; a pair
    // that does not convert gives nothing.
    const std::optional<QByteArray> utf8 = Converter("UTF-8", "GBK").convert(QByteArray(bytes, 2));
    if (!utf8)
        return {};
    return extraInitial(QString::fromUtf8(*utf8));
}

QString GetPinyin(const QString& text)
{
    QString result;
    Converter toGbk("GBK", "UTF-8");
    // UCS-4 keeps a surrogate pair together as one character.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            result += QChar(static_cast<char16_t>(c));
            continue;
        }
        // Work per character, never per byte: a character that is not a double-byte GBK character
        // gives nothing, so no stray byte can reach the stored initials.
        const QString character = QString::fromUcs4(&c, 1);
        const std::optional<QByteArray> gbk = toGbk.convert(character.toUtf8());
        if (!gbk || gbk->size() != 2)
            continue;
        const auto lead = static_cast<unsigned char>(gbk->at(0));
        const auto trail = static_cast<unsigned char>(gbk->at(1));
        const std::optional<QString> initial = builtInInitial(lead, trail);
        result += initial ? *initial : extraInitial(character);
    }
    return result;
}

bool RebuildPinyin(const QString& nameField, const QString& initialsField, DataSet& query)
{
    Q_ASSERT(query.hasField(nameField) && query.hasField(initialsField));
    Database* db = dm().mainConnection();
    Q_ASSERT(db);
    // Release builds drop the assertions, so the same conditions are tested again before the
    // operator is asked.
    if (!db || !query.hasField(nameField) || !query.hasField(initialsField))
        return false;
    if (prompter().ask(QStringLiteral("提示"), QStringLiteral("您确信要重新生成简拼吗？"), Buttons::YesNo,
                       Answer::No) != Answer::Yes)
        return false;

    const QString caption = QStringLiteral("提示：");
    // GetPinyin can throw as well as applyUpdates, when a rare character is looked up in GG_HZ, so
    // the walk belongs inside the try. Unwinding ends the busy cursor before the handler shows its
    // message.
    try {
        // The grid repaints only when the event loop runs again, so the walk itself draws nothing.
        BusyCursor busy(prompter());
        for (int row = query.rowCount() - 1; row >= 0; --row)
            query.setValue(row, initialsField, GetPinyin(query.value(row, nameField).toString()));
        query.applyUpdates(*db);
    } catch (const DbError& e) {
        prompter().message(caption, QStringLiteral("生成简拼失败！原因：") + e.message(), MessageIcon::Warning);
        return false;
    }
    prompter().message(caption, QStringLiteral("生成简拼成功！"));
    return true;
}

} // namespace foundation
