#pragma once
// The one place where the SQL of the two engines differs. Statements are written once with these
// fragments; a Dialect is chosen once per Database.

#include <QString>
#include <QStringList>

#include <memory>

namespace foundation {

/// Engine of an account set; the numbers are the stored `DBType` values.
enum class DbKind { SQLite = 0, PostgreSQL = 1 };

enum class DatePart { Year, Month, Day, Hour };

class Dialect
{
public:
    virtual ~Dialect() = default;
    static const Dialect& forKind(DbKind kind);

    virtual DbKind kind() const = 0;
    /// Current local date and time of the server.
    virtual QString now() const = 0;
    /// Column default that fills in the current date and time.
    virtual QString nowDefault() const = 0;
    /// Row limit appended at the end of a select.
    QString limit(int rows) const { return QStringLiteral(" limit %1").arg(rows); }
    QString concat(const QStringList& parts) const { return parts.join(QStringLiteral(" || ")); }
    QString iif(const QString& condition, const QString& whenTrue, const QString& whenFalse) const;
    QString isNull(const QString& expression, const QString& fallback) const;
    /// Integer year, month, day or hour of a date-time expression.
    virtual QString datePart(DatePart part, const QString& expression) const = 0;
    /// The date of a date-time expression as "yyyy-MM-dd" text, for grouping by day.
    virtual QString dateText(const QString& expression) const = 0;
    /// The year and month of a date-time expression as "yyyy-MM" text, for grouping by month.
    virtual QString yearMonthText(const QString& expression) const = 0;
    /// Case-insensitive LIKE of an expression against a pattern (usually a bound parameter), with
    /// "\\" as the escape character that `escapeLike` uses.
    QString like(const QString& expression, const QString& pattern) const;
    virtual QString likeOperator() const = 0;
    /// Ordering of codes as plain text, appended after the ordered expression.
    virtual QString textOrder() const = 0;
    /// Row lock appended to a select whose rows the transaction is about to change.
    virtual QString forUpdate() const = 0;
    /// A table or column name as it must stand in SQL: reserved words are quoted.
    virtual QString identifier(const QString& name) const = 0;
    /// Physical column type for a catalogue type word ("varchar", "numeric", ...).
    virtual QString columnType(const QString& typeWord, int width, int decimals) const = 0;
    /// A text as a quoted literal of this engine, for the few statements that take no bound
    /// parameter (a role's password): quotes doubled, and on PostgreSQL backslashes too, inside
    /// an escape string, so that the text stands as it is whatever the server's string settings.
    virtual QString textLiteral(const QString& text) const = 0;
    /// A name as a delimited identifier: in double quotes, inner quotes doubled, letter case kept.
    static QString delimited(const QString& name);
    /// Escapes LIKE wildcards in typed text so it matches literally (escape character "\").
    static QString escapeLike(const QString& text);
    static bool isReservedWord(const QString& name);
};

} // namespace foundation
