#pragma once
// The mini analyser behind `TFormFxq`: the administrator runs statements on the open account set
// and sees selects as text tables; anybody evaluates arithmetic. An operator other than the
// administrator never reaches the database with typed text: his expressions are computed here.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace foundation {

/// The text, trimmed and in lower case, starts with "update", "delete", "insert", "alter" or
/// "drop", or with "select" too when `withSelect` is set.
bool IsStatementText(const QString& text, bool withSelect);

/// Columns the text takes in a fixed-pitch font: wide (CJK, full-width) characters count two.
int displayWidth(const QString& text);
/// The text followed by blanks up to `width` columns (see `displayWidth`); a longer text stays whole.
QString PadColumn(const QString& text, int width);

/// Computes an arithmetic expression: decimal numbers, + - * / (also × ÷), unary minus and
/// parentheses. Nullopt for anything else, and for a division by zero.
std::optional<double> evaluateExpression(const QString& text);
/// A computed value as the console prints it: up to 15 significant digits, no trailing zeros.
QString expressionResultText(double value);

/// What one run of the console gives: a message for the operator (caption "提示：") and the lines
/// to append to the output box, in order.
struct ConsoleOutcome
{
    QString message;
    QStringList lines;
};

class SqlConsole
{
public:
    SqlConsole();

    /// "执行[&R]": runs the statement box's text for the logged-in operator on the main connection.
    /// `outputEmpty` tells whether the output box is empty (else an empty line comes first).
    ConsoleOutcome run(const QString& text, bool outputEmpty) const;

    /// Milliseconds of a steady clock; the seconds shown are measured with it (tests set it).
    std::function<qint64()> clock;

private:
    ConsoleOutcome runStatement(const QString& text, bool outputEmpty) const;
    ConsoleOutcome runSelect(const QString& text, bool outputEmpty) const;
    ConsoleOutcome runExpression(const QString& text, bool outputEmpty) const;
};

/// The statement box's file: its text, or nullopt when it cannot be read.
std::optional<QString> readConsoleFile(const QString& path);
/// Writes the statement box's text (UTF-8); false when the file cannot be written.
bool writeConsoleFile(const QString& path, const QString& text);

} // namespace foundation
