#pragma once
// Hot keys of the document windows: rows of `GG_KEY_HOT` bind a key with modifiers to an action code
// for a list of document kinds. Keys are stored as Windows virtual-key numbers, so stored rows keep
// their meaning; Qt keys are mapped to and from them here. The definition dialog's rules (choices,
// recomputed combination texts, saving) live here too, so the window only binds them.

#include "foundation/db/data_set.h"
#include "foundation/db/result.h"

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace foundation {

/// Modifier weights of `MOD_VALUE`.
inline constexpr int kHotKeyAlt = 1;
inline constexpr int kHotKeyCtrl = 2;
inline constexpr int kHotKeyShift = 4;

/// `MOD_VALUE` of the pressed modifiers: Alt 1 + Ctrl 2 + Shift 4; Meta and the keypad flag are
/// ignored.
int hotKeyModifierValue(Qt::KeyboardModifiers modifiers);
/// The modifiers of a `MOD_VALUE`.
Qt::KeyboardModifiers hotKeyModifiers(int modifierValue);

/// The Windows virtual-key number of a Qt key; the keypad flag picks the keypad's own numbers, and
/// the symbols that Shift produces on the usual layout ("!" for 1) give their key's number. 0 when
/// the key has no number.
int windowsKeyCode(QKeyCombination key);
/// The Qt key of a Windows virtual-key number, with the keypad flag for keypad keys; nullopt when
/// there is none.
std::optional<QKeyCombination> qtKeyOfWindowsKey(int virtualKey);
/// The whole combination of a stored row; nullopt when the key has no Qt key.
std::optional<QKeyCombination> hotKeyCombination(int modifierValue, int virtualKey);

/// Opens the hot keys of a document kind (its keyed rows whose `RANGE` holds the code followed by a
/// comma) as `XH`, `MOD_VALUE`, `KEY_VALUE`, ordered by `MOD_VALUE`, `KEY_VALUE`, `XH`, so the first
/// matching row is the same on both engines. Throws DbError.
void OpenHotKeys(const QString& documentType, DataSet& query);

/// The action code of a key press: the `XH` of the first row with the pressed modifiers' value and
/// the key's number; 0 when none.
int FindHotKey(int virtualKey, Qt::KeyboardModifiers shift, const DataSet& query);
/// The same for a Qt key press (`QKeyEvent::keyCombination()`).
int FindHotKey(QKeyCombination key, const DataSet& query);

/// `KEY_LIST` of a combination: "Ctrl+", "Alt+", "Shift+" as held, then the key's name.
QString hotKeyText(bool ctrl, bool alt, bool shift, const QString& keyName);

/// One choice of the definition dialog's range box: a document type code and its caption.
struct HotKeyRange
{
    QString code;
    QString caption;
    bool operator==(const HotKeyRange&) const = default;
};

/// The range box's choices: the document kinds of `GG_PZ` with `ID` below 80 (caption `FullName` +
/// `Attribute`, in `ID` order), then "%" "全部" and the opening documents; for the type "CLD_POS"
/// the kind "CLD" carries that code. Throws DbError.
QList<HotKeyRange> hotKeyRanges(const QString& documentType);

/// Opens the rows of `GG_KEY_HOT` for a range ("%": all rows) in `XH` order, ready to be written
/// back by `saveHotKeyDefinitions`. Throws DbError.
void openHotKeyDefinitions(DataSet& keys, const QString& range);
/// Opens the keys that can be chosen (`GG_KEY_LIST`) in `XH` order. Throws DbError.
void openHotKeyList(DataSet& keyList);
/// `KEY_NAME` of a key number in the key list; empty for a null number or one not listed.
QString hotKeyName(const DataSet& keyList, const QVariant& virtualKey);

/// After a change of `CTRL`, `ALT`, `SHIFT` or `KEY_VALUE` of a row: recomputes `MOD_VALUE` and
/// `KEY_LIST` (empty without a key).
void recomputeHotKey(DataSet& keys, int row, const DataSet& keyList);

/// Writes the changed rows in one transaction; the failure carries the database's message.
Result<void> saveHotKeyDefinitions(DataSet& keys);

/// `OpenHotKeys` as a window does after the definition dialog, so that changed keys apply at once.
/// False after a database failure's warning.
bool ReopenHotKeys(const QString& documentType, DataSet& query);

/// What the definition dialog edits: the range choices, the keys that can be chosen, and the rows
/// of the range shown.
class HotKeyDefinitions
{
public:
    /// Reads the range choices of the document type (`hotKeyRanges`), the key list and the rows of
    /// the type's own range, or of "%" when it has none. False after a database failure's warning.
    bool open(const QString& documentType);
    const QList<HotKeyRange>& ranges() const { return m_ranges; }
    /// The range whose rows are shown.
    const QString& range() const { return m_range; }
    DataSet& keys() { return m_keys; }
    const DataSet& keys() const { return m_keys; }
    const DataSet& keyList() const { return m_keyList; }

    /// Shows the rows of another range. False after a database failure's warning.
    bool showRange(const QString& range);
    /// "保存[&S]": with the other right `SetupHotKey` (asked with its refusal until it is granted; a
    /// database failure refuses after its warning) writes the changed rows and says how it went:
    /// "保存成功！" or "保存失败！原因：" + the database's message. True once written.
    bool save();

private:
    QList<HotKeyRange> m_ranges;
    QString m_range;
    DataSet m_keys;
    DataSet m_keyList;
    bool m_rightGranted = false;
};

} // namespace foundation
