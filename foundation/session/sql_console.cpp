/*
 * Sorts typed text into statements, selects and expressions, runs or computes it, and lays the
 * result out as lines of plain text. run() chooses the path: statement words go to runStatement(),
 * which hands selects on to runSelect(), while other text is tried in ExpressionParser first and
 * goes to runExpression() only for the administrator. A DbError from the account set becomes one
 * fixed message, so an outcome carries a message or lines, never both. The file functions at the
 * end work without a console object.
 */
#include "foundation/session/sql_console.h"

#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlRecord>

#include <chrono>
#include <cmath>
#include <vector>

namespace foundation {
namespace {

const QString kNotAdministrator = QStringLiteral("您不是[系统管理员]，不能执行此项操作！");
const QString kWrongCommand = QStringLiteral("命令有误！");
const QString kNoRows = QStringLiteral("无符合条件的数据！");

// Takes whole code points, so the last range, beyond the basic plane, can match. Half-width forms
// such as U+FF71 fall between the two full-width ranges and count as narrow.
bool isWide(char32_t c)
{
    // East Asian wide and full-width ranges, as fixed-pitch terminals draw them.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

/// Recursive descent over expression := term {(+|-) term}; term := factor {(*|/) factor};
/// factor := - factor | number | ( expression ).
class ExpressionParser
{
public:
    // Only a reference is kept, so the text must outlive the parser. evaluateExpression() meets
    // this by building and using the parser in a single expression.
    explicit ExpressionParser(const QString& text) : m_text(text) {}

    std::optional<double> parse()
    {
        // The whole text must be used up: for "1+2)" expression() stops before the parenthesis
        // with 3, and the position test turns that into nullopt. A result that overflowed to
        // infinity is refused as well.
        const std::optional<double> value = expression();
        skipBlanks();
        if (!value || m_pos != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    /// The next character after blanks, taken when it is one of `choices`.
    std::optional<QChar> take(std::initializer_list<char16_t> choices)
    {
        // Blanks stay skipped even when no choice matches; the character after them is consumed
        // only on a match, so a caller can try other choices next.
        skipBlanks();
        if (m_pos >= m_text.size())
            return std::nullopt;
        const QChar c = m_text.at(m_pos);
        for (char16_t choice : choices) {
            if (c == QChar(choice)) {
                ++m_pos;
                return c;
            }
        }
        return std::nullopt;
    }

    // Combines from the left, so 10-4-3 is (10-4)-3 = 3. An operator without a right operand, as
    // in "1+", fails the whole expression.
    std::optional<double> expression()
    {
        std::optional<double> value = term();
        while (value) {
            const std::optional<QChar> op = take({u'+', u'-'});
            if (!op)
                break;
            const std::optional<double> right = term();
            if (!right)
                return std::nullopt;
            value = *op == u'+' ? *value + *right : *value - *right;
        }
        return value;
    }

    // Binds tighter than expression() because each operand there is a complete term: in 2+3*4 the
    // product 12 is finished before the addition gives 14.
    std::optional<double> term()
    {
        std::optional<double> value = factor();
        while (value) {
            const std::optional<QChar> op = take({u'*', u'/', u'×', u'÷'});
            if (!op)
                break;
            const std::optional<double> right = factor();
            if (!right)
                return std::nullopt;
            if (*op == u'*' || *op == u'×') {
                value = *value * *right;
            } else {
                // Stopped here because parse() sees only the final value: 1/(1/0) would pass
                // through infinity and come out as a finite 0. Negative zero compares equal to 0,
                // so 1/-0 is refused too.
                if (*right == 0)
                    return std::nullopt;
                value = *value / *right;
            }
        }
        return value;
    }

    std::optional<double> factor()
    {
        // Nesting deeper than anybody types is refused rather than run off the stack.
        if (++m_depth > kMaxDepth)
            return std::nullopt;
        // Signs and parentheses both come back to factor(), so each adds a level: "--5" takes
        // three levels and gives 5.
        std::optional<double> value;
        if (take({u'-'})) {
            value = factor();
            if (value)
                value = -*value;
        } else if (take({u'('})) {
            value = expression();
            if (value && !take({u')'}))
                value.reset();
        } else {
            value = number();
        }
        --m_depth;
        return value;
    }

    // Reads digits with at most one point and neither sign nor exponent. ".5" is a number, a lone
    // "." is not, and "1.2.3" or "1e5" stops early, leaving a rest that makes parse() fail.
    std::optional<double> number()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        bool digits = false;
        bool point = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c >= u'0' && c <= u'9') {
                digits = true;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (!digits)
            return std::nullopt;
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    static constexpr int kMaxDepth = 200;

    const QString& m_text;
    // Index of the next unread character. It only moves forward, since one character is enough to
    // decide which rule applies.
    qsizetype m_pos = 0;
    int m_depth = 0;
};

/// A result value as text: numbers as the console prints them whichever engine gave them (the
/// PostgreSQL driver hands exact numerics over as text), date-times in their stored form.
QString valueText(const QVariant& value, const QSqlField& field)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return expressionResultText(value.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        break;
    }
    // Converts only when the field itself is declared as a double, so "1.500" prints as 1.5 there
    // while a text column keeps its digits as stored. Text that is no number is shown unchanged.
    if (field.metaType().id() == QMetaType::Double) {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (ok)
            return expressionResultText(number);
    }
    return value.toString();
}

/// The lines appended to the output box: an empty line first when the box holds text.
QStringList outputLines(bool outputEmpty, QStringList lines)
{
    if (!outputEmpty)
        lines.prepend(QString());
    return lines;
}

// Measured in display columns, so two CJK characters get four dashes and the rule is as long as
// the line looks.
QString dashes(const QString& line)
{
    return QString(displayWidth(line), u'-');
}

} // namespace

bool IsStatementText(const QString& text, bool withSelect)
{
    const QString lower = text.trimmed().toLower();
    if (withSelect && lower.startsWith(u"select"))
        return true;
    for (const char* word : {"update", "delete", "insert", "alter", "drop"}) {
        if (lower.startsWith(QLatin1String(word)))
            return true;
    }
    return false;
}

int displayWidth(const QString& text)
{
    int width = 0;
    // toUcs4() joins surrogate pairs, so an ideograph beyond the basic plane is measured once.
    // "AB中" gives 1 + 1 + 2 = 4.
    for (char32_t c : text.toUcs4())
        width += isWide(c) ? 2 : 1;
    return width;
}

QString PadColumn(const QString& text, int width)
{
    const int missing = width - displayWidth(text);
    return missing > 0 ? text + QString(missing, u' ') : text;
}

std::optional<double> evaluateExpression(const QString& text)
{
    return ExpressionParser(text).parse();
}

QString expressionResultText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // no "-0"
    // Fifteen digits hide the binary rounding of a double: 0.1+0.2 prints as 0.3. Very large
    // values such as 1e20 come out in exponent form.
    return QString::number(value, 'g', 15);
}

SqlConsole::SqlConsole()
{
    // Wall-clock time could jump during a query and make the duration negative or far too long.
    clock = [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

ConsoleOutcome SqlConsole::run(const QString& text, bool outputEmpty) const
{
    if (text.trimmed().isEmpty())
        return {};
    const bool administrator = dm().context().isAdministrator();
    // Statement words are tested before any parsing, so an operator who is not the administrator
    // is refused here even for a select.
    if (IsStatementText(text, true))
        return administrator ? runStatement(text, outputEmpty) : ConsoleOutcome{kNotAdministrator, {}};
    // Plain arithmetic gives the same result for everybody: the databases divide whole numbers
    // without a remainder (10/4 would be 2).
    const std::optional<double> value = evaluateExpression(text);
    // The text is echoed as typed, so "10/4" gives the line "10/4=2.5".
    if (value)
        return {{}, outputLines(outputEmpty, {text + u'=' + expressionResultText(*value)})};
    if (administrator)
        return runExpression(text, outputEmpty);
    // Typed text of other operators never reaches the database.
    if (text.contains(u';') || text.contains(u"from", Qt::CaseInsensitive))
        return {kNotAdministrator, {}};
    // Neither refusal touches the database; the test above only chooses which message is shown.
    return {kWrongCommand, {}};
}

ConsoleOutcome SqlConsole::runStatement(const QString& text, bool outputEmpty) const
{
    // run() has already matched the text with selects included, so a no from the narrower test
    // means it is a select.
    if (!IsStatementText(text, false))
        return runSelect(text, outputEmpty);
    try {
        const qint64 start = clock();
        dm().accountSet().exec(text);
        // Whole seconds, rounded down: 1999 ms is shown as 1.
        const qint64 seconds = (clock() - start) / 1000;
        return {QStringLiteral("操作成功(耗时") + QString::number(seconds) + QStringLiteral("秒)！"), {}};
    } catch (const DbError&) {
        return {kWrongCommand, {}};
    }
}

ConsoleOutcome SqlConsole::runSelect(const QString& text, bool outputEmpty) const
{
    QSqlRecord record;
    // All rows are collected before anything is laid out, because a column's width depends on
    // every value in it.
    std::vector<QStringList> rows;
    qint64 seconds = 0;
    try {
        const qint64 start = clock();
        QSqlQuery query = dm().accountSet().exec(text);
        record = query.record();
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i)
                row << valueText(query.value(i), record.field(i));
            rows.push_back(std::move(row));
        }
        // Taken after the last fetch, so the time shown includes reading and converting the rows,
        // not just executing the select.
        seconds = (clock() - start) / 1000;
    } catch (const DbError&) {
        return {kWrongCommand, {}};
    }
    if (rows.empty())
        return {kNoRows, {}};

    // A column is as wide as its longest value or its label.
    QList<int> widths;
    for (int i = 0; i < record.count(); ++i) {
        int width = displayWidth(record.fieldName(i));
        for (const QStringList& row : rows)
            width = std::max(width, displayWidth(row.at(i)));
        widths << width;
    }
    const auto line = [&widths](const QStringList& cells) {
        QString joined;
        for (int i = 0; i < cells.size(); ++i)
            joined += PadColumn(cells.at(i), widths.at(i) + 1);
        return joined;
    };
    QStringList labels;
    for (int i = 0; i < record.count(); ++i)
        labels << record.fieldName(i);
    const QString header = line(labels);
    QStringList lines{dashes(header), header, dashes(header)};
    for (const QStringList& row : rows)
        lines << line(row);
    lines << dashes(lines.last());
    lines << QStringLiteral("本次查询耗时") + QString::number(seconds) + QStringLiteral("秒,共") +
                 QString::number(rows.size()) + QStringLiteral("条记录");
    return {{}, outputLines(outputEmpty, lines)};
}

// Has the database compute what ExpressionParser could not, by selecting it. Only the first column
// of the first row is used; without a row, nothing follows the equals sign.
ConsoleOutcome SqlConsole::runExpression(const QString& text, bool outputEmpty) const
{
    try {
        QSqlQuery query = dm().accountSet().exec(QStringLiteral("select ") + text);
        const QString value = query.next() ? valueText(query.value(0), query.record().field(0)) : QString();
        return {{}, outputLines(outputEmpty, {text + u'=' + value})};
    } catch (const DbError&) {
        return {kWrongCommand, {}};
    }
}

std::optional<QString> readConsoleFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Invalid UTF-8 does not count as a failure: such bytes become replacement characters.
    return QString::fromUtf8(file.readAll());
}

bool writeConsoleFile(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves the old file whole. commit() also reports an earlier write error, which is why
    // the result of write() is not tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace foundation
