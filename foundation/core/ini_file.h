#pragma once
// The settings files (Default.ini, PrintFormat.ini) are read and written by this small class rather than
// QSettings, which would split values at commas, escape keys and lose comments and order.

#include <QList>
#include <QString>
#include <QStringList>

namespace foundation {

/// An INI file kept as its lines, so that writing it back preserves comments, blank lines, order and the
/// spelling of everything not changed. Section and key lookup ignore letter case; a value is everything
/// after the "=" as written, leading and trailing blanks included (numbers and flags are read without
/// them). When a section or key occurs twice, the first wins.
class IniFile
{
public:
    IniFile() = default;

    /// Reads a UTF-8 file (a leading BOM is tolerated and kept). The path is remembered even when the file
    /// is missing, so that save() creates it; returns false when the file could not be read.
    bool load(const QString& path);
    /// Writes the file back to path() atomically (a temporary file renamed over it); false on failure.
    bool save() const;
    const QString& path() const { return m_path; }

    /// Replaces the contents with the parsed text (a leading BOM is tolerated); the path is left unchanged.
    void parse(const QString& text);
    /// The contents as they would be written by save() (without the BOM).
    QString toString() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    /// The value as a decimal integer; `defaultValue` when missing or not an integer.
    int readInt(const QString& section, const QString& key, int defaultValue = 0) const;
    /// Flags as the files write them: an integer (non-zero is true), "T"/"F" or "True"/"False" in any
    /// letter case; `defaultValue` for anything else.
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    /// Replaces the value of an existing key in place, or appends the key at the end of its section,
    /// creating the section at the end of the file when missing. The value is written as given; line breaks
    /// in it become blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    /// Writes "1" or "0".
    void writeBool(const QString& section, const QString& key, bool value);

    /// Section names in file order, each once, as first spelt.
    QStringList sections() const;
    /// Key names of a section in file order, each once, as first spelt.
    QStringList keys(const QString& section) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    /// Removes every line of the key in the section; false when there was none.
    bool eraseKey(const QString& section, const QString& key);
    /// Removes every section of that name with all its lines; false when there was none.
    bool eraseSection(const QString& section);

private:
    enum class LineKind { Other, Section, Entry };
    struct Line
    {
        LineKind kind = LineKind::Other;
        QString text;             ///< the line as it will be written
        QString name;             ///< section name or key
        QString value;            ///< entry value
        qsizetype valueStart = 0; ///< where the value begins in `text`, to rewrite it in place
    };

    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString& key) const;
    const QString* findValue(const QString& section, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
    QString m_lineBreak = QStringLiteral("\n");
    bool m_finalLineBreak = true;
    bool m_bom = false;
};

} // namespace foundation
