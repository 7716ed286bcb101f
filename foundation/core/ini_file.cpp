/*
 * Reads and edits INI text while keeping the wording of the lines it does not touch. parse() turns
 * the text into m_lines, where each line holds its raw text and, for sections and entries, a
 * parsed name and value; toString() joins the raw texts again. Lookups find the section header
 * first and then search up to the next header, ignoring case. Writes and erasures change only
 * memory until save() writes to the path that load() stored.
 */
#include "foundation/core/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace foundation {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Expects trimmed text. Only a leading mark makes a comment; a ";" further along an entry belongs
// to its value.
bool isBlankOrComment(const QString& trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

} // namespace

bool IniFile::load(const QString& path)
{
    m_path = path;
    QFile file(path);
    // The path is already stored, so after a failed open the object is empty but save() can still
    // create the file.
    if (!file.open(QIODevice::ReadOnly)) {
        parse({});
        return false;
    }
    QByteArray bytes = file.readAll();
    const bool bom = bytes.startsWith(utf8Bom);
    if (bom)
        bytes.remove(0, utf8Bom.size());
    parse(QString::fromUtf8(bytes));
    // parse() sets m_bom from text whose mark was cut off above, so the flag is put back
    // afterwards; otherwise save() would drop the mark.
    m_bom = m_bom || bom;
    return true;
}

bool IniFile::save() const
{
    if (m_path.isEmpty())
        return false;
    // QSaveFile replaces the target only on commit(), so a failed write leaves the old file as it
    // was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = m_bom ? utf8Bom : QByteArray();
    bytes += toString().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void IniFile::parse(const QString& text)
{
    m_lines.clear();
    QString body = text;
    m_bom = body.startsWith(QChar(0xFEFF));
    if (m_bom)
        body.remove(0, 1);

    // Keep the file's own line breaks when it is written back.
    const qsizetype firstBreak = body.indexOf(u'\n');
    // The first break decides for the whole file: one with mixed breaks is written back with a
    // single kind.
    m_lineBreak = (firstBreak > 0 && body.at(firstBreak - 1) == u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // Empty text counts as ending in a break, so the lines later added to a new file each get one.
    m_finalLineBreak = body.isEmpty() || body.endsWith(u'\n');
    if (body.isEmpty())
        return;

    // Splitting "a=1" plus a break gives "a=1" and an empty piece. That piece is dropped, or each
    // load and save would add a blank line.
    QStringList rawLines = body.split(u'\n');
    if (m_finalLineBreak)
        rawLines.removeLast();
    m_lines.reserve(rawLines.size());
    for (QString raw : rawLines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = LineKind::Section;
            // "[ A ]" has its bracket at 4, so mid(1, 3) is trimmed to "A". Without a closing
            // bracket the rest of the line is the name.
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!isBlankOrComment(trimmed)) {
            // Searched in the raw line because valueStart must index line.text. "Title = Hi" gives
            // the name "Title", valueStart 7 and the value " Hi". A line without "=" or without a
            // key keeps the default kind and is written back unchanged.
            const qsizetype eq = raw.indexOf(u'=');
            const QString key = eq < 0 ? QString() : raw.left(eq).trimmed();
            if (!key.isEmpty()) {
                line.kind = LineKind::Entry;
                line.name = key;
                // The value is everything after "=", blanks included: a receipt template line keeps
                // the blanks that centre it.
                line.valueStart = eq + 1;
                line.value = raw.mid(eq + 1);
            }
        }
        m_lines.append(line);
    }
}

QString IniFile::toString() const
{
    QString out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += m_lineBreak;
    }
    if (!m_finalLineBreak && !out.isEmpty())
        out.chop(m_lineBreak.size());
    return out;
}

// The first section of a name wins; lookups do not see a later one with the same name.
qsizetype IniFile::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == LineKind::Section && sameName(m_lines.at(i).name, section))
            return i;
    }
    return -1;
}

// Returns the index one past the section's last line, which is the line count for the last
// section.
qsizetype IniFile::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != LineKind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(qsizetype header, const QString& key) const
{
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines.at(i).kind == LineKind::Entry && sameName(m_lines.at(i).name, key))
            return i;
    }
    return -1;
}

// The pointer leads into m_lines and holds only until the lines change. Null means the section or
// key is absent; an empty value is still found.
const QString* IniFile::findValue(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return nullptr;
    const qsizetype at = findKey(header, key);
    return at < 0 ? nullptr : &m_lines.at(at).value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString* value = findValue(section, key);
    return value ? *value : defaultValue;
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const QString* value = findValue(section, key);
    if (!value)
        return defaultValue;
    bool ok = false;
    // "12x" or a number too large for an int gives the default.
    const int number = value->trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

// Numbers are tried first: "2" is true and "0" is false. Then come the T/True and F/False words in
// either case; other text, such as "yes", gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString* value = findValue(section, key);
    if (!value)
        return defaultValue;
    const QString flag = value->trimmed();
    bool ok = false;
    const qlonglong number = flag.toLongLong(&ok, 10);
    if (ok)
        return number != 0;
    if (sameName(flag, QStringLiteral("T")) || sameName(flag, QStringLiteral("True")))
        return true;
    if (sameName(flag, QStringLiteral("F")) || sameName(flag, QStringLiteral("False")))
        return false;
    return defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break inside a value would start a new line, possibly a new section, when the file is read again.
    QString written = value;
    written.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype header = findSection(section);
    if (header < 0) {
        // A new section goes to the end of the file, set off by a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
            m_lines.append(Line{});
        Line headerLine;
        headerLine.kind = LineKind::Section;
        headerLine.name = section;
        headerLine.text = u'[' + section + u']';
        m_lines.append(headerLine);
        header = m_lines.size() - 1;
    }

    const qsizetype at = findKey(header, key);
    if (at >= 0) {
        Line& line = m_lines[at];
        // Everything up to and including "=" stays: writing "Yo" over "Title = Hi" gives "Title
        // =Yo", as the blank was part of the old value.
        line.text = line.text.left(line.valueStart) + written;
        line.value = written;
        return;
    }

    // After the section's last entry, so that blank lines and comments leading into the next section stay there.
    qsizetype insertAt = header + 1;
    // With the header at 0, entries at 1 and 2 and a blank line at 3, the new entry goes in at 3.
    // A section without entries gets it right below the header.
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines.at(i).kind == LineKind::Entry)
            insertAt = i + 1;
    }
    Line entry;
    entry.kind = LineKind::Entry;
    entry.name = key;
    entry.text = key + u'=';
    // Has to match the text, as a later overwrite cuts there: 5 for "Port=".
    entry.valueStart = entry.text.size();
    entry.text += written;
    entry.value = written;
    m_lines.insert(insertAt, entry);
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Names come in file order, repeated ones once in their first spelling.
QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line& line : m_lines) {
        if (line.kind == LineKind::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    const qsizetype header = findSection(section);
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind == LineKind::Entry && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findValue(section, key) != nullptr;
}

bool IniFile::eraseKey(const QString& section, const QString& key)
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return false;
    bool erased = false;
    // Runs backwards so that a removal does not shift the lines still to be checked. Every
    // duplicate goes, or an older value would surface on the next read.
    for (qsizetype i = sectionEnd(header) - 1; i > header; --i) {
        if (m_lines.at(i).kind == LineKind::Entry && sameName(m_lines.at(i).name, key)) {
            m_lines.removeAt(i);
            erased = true;
        }
    }
    return erased;
}

bool IniFile::eraseSection(const QString& section)
{
    bool erased = false;
    // Searched anew after each removal, since the indexes have moved. All sections of the name go,
    // as the next one would otherwise take the first one's place.
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        m_lines.remove(header, sectionEnd(header) - header);
        erased = true;
    }
    return erased;
}

} // namespace foundation
