#pragma once
// The checks every window applies to numbers typed into grids and edit boxes, and the tests that tell
// apart the kinds of text typed into a document window's barcode box. Messages go through the
// program's prompter, captioned "提示".

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;

/// What the checks need to know of a numeric field that our DataSet does not keep: the column's
/// decimals (its size in the catalogue, which leaves 12 minus that many characters before the point),
/// the label that messages name, and the tag by which a field keeps a handler of its own (2 or more).
struct NumericField
{
    QString name;
    int decimals = 2;
    QString label; ///< the field's display label; the name stands in when it is empty
    int tag = 0;

    QString displayLabel() const { return label.isEmpty() ? name : label; }
};

/// The text-setting handler of decimal fields. An empty text makes the field of `row` null. A text
/// that is no plain decimal (ASCII digits, at most one ".", a leading "-"; no exponent, blank, group
/// separator or "+"; "12." and ".5" are plain), or has more than 12 - decimals characters before the first "." or more
/// than decimals after it, is refused with its message (naming `label`, else the field's display label, and the typed
/// text) and the field keeps its value. Otherwise the typed number is assigned unrounded.
void CheckNumericText(DataSet& set, int row, const NumericField& field, const QString& text,
                      const std::optional<QString>& label = std::nullopt);

/// The checks and messages of `CheckNumericText` without assigning: true when a message was shown,
/// false for an empty or valid text.
bool IsInvalidNumericText(const NumericField& field, const QString& text,
                          const std::optional<QString>& label = std::nullopt);

/// The text-setting handler of integer fields (the field's decimals are not used): an empty text makes
/// the field null; a text that is no 32-bit integer, or one longer than 10 characters, is refused with
/// its message; otherwise the integer is assigned.
void CheckIntegerText(DataSet& set, int row, const NumericField& field, const QString& text,
                      const std::optional<QString>& label = std::nullopt);

/// A window's text-setting handler for decimal fields (its `CheckNumeric`).
using NumericTextHandler = std::function<void(DataSet& set, int row, const NumericField& field, const QString& text)>;

/// The text-setting handlers attached to the fields of one DataSet. Our DataSet raises no event before
/// a value is set, so whatever takes typed text for it (a grid delegate, an edit box, the window's
/// model) hands the text to `setText` first and assigns it itself only when no handler is attached.
/// The set must outlive the object.
class NumericInputHooks
{
public:
    explicit NumericInputHooks(DataSet& set) : m_set(set) {}

    DataSet& dataSet() const { return m_set; }
    /// Attaches `handler` to a field, replacing the one it had.
    void attach(const NumericField& field, NumericTextHandler handler);
    /// Hands typed text for a field of `row` to the field's handler; false, doing nothing, when the
    /// field has none.
    bool setText(int row, const QString& fieldName, const QString& text) const;

private:
    struct Hook
    {
        NumericField field;
        NumericTextHandler handler;
    };

    DataSet& m_set;
    QHash<QString, Hook> m_hooks; // by lower-case field name, as the set finds its fields
};

/// Attaches the window's handler to every field of `decimalFields` (the set's fixed-point fields with
/// their decimals) that the hooks' set has and whose tag is below 2.
void HookNumericInput(NumericInputHooks& hooks, const QList<NumericField>& decimalFields,
                      const NumericTextHandler& handler);

/// False for an empty text; true when the text converts to a finite floating-point number.
bool IsNumber(const QString& text);

/// The text contains ".", has at most 12 characters and is a plain decimal (a unit price typed into the
/// barcode box).
bool IsDecimalText(const QString& text);

/// The text is "+" followed by a plain decimal of at most 12 characters (a quantity typed into the barcode
/// box).
bool IsPlusNumber(const QString& text);

/// For a text of at most 2 characters, the first row of `codes` whose `BM` equals it, letter case
/// ignored; nullopt when there is none or the text is longer (then nothing is searched). The row stands
/// for the position the caller moves to.
std::optional<int> LocateShortCode(const QString& text, const DataSet& codes);

/// The text's 32-bit integer value; 0 for an empty text or one that is no integer.
int StrToIntSafe(const QString& text);

/// The value in fixed notation with `decimals` decimals (printf "%width.decimalsf", leading blanks
/// removed); the empty text for 0 unless `force` is set.
QString FormatAmount(int width, int decimals, bool force, double value);

} // namespace foundation
