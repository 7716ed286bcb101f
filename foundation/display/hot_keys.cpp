/*
 * Turns key presses into stored action codes and back, and loads, edits and saves the rows that
 * bind them. A press goes through windowsKeyCode and hotKeyModifierValue, then FindHotKey scans a
 * data set that OpenHotKeys must have filled for the document type. The definition dialog takes
 * another path: HotKeyDefinitions::open fills the choices, key list and rows, recomputeHotKey
 * refreshes a row's derived columns after an edit, and save writes the rows back after a rights
 * check. Both key directions read the same table. Lower functions let database exceptions through;
 * the outer ones turn them into a warning or a failed Result.
 */
#include "foundation/display/hot_keys.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

#include <algorithm>
#include <initializer_list>

namespace foundation {
namespace {

// Serves as a choice's code and as a marker: openHotKeyDefinitions compares with it and leaves out
// the where clause, so it never becomes a search pattern.
const QString kAllRange = QStringLiteral("%");
const QString kNotice = QStringLiteral("提示：");

/// Where a run of the key table belongs: keys of the main block, keys of the keypad, or keys that
/// Qt reports only on the way in (Shift+Tab, the keypad's Enter, shifted symbols of the usual
/// layout) and that are never given back out.
enum class KeyOrigin { Main, Keypad, InboundOnly };

/// `count` consecutive Qt keys from `qtKey` have the consecutive numbers from `virtualKey`.
struct KeyRun
{
    int qtKey;
    int virtualKey;
    // Both numberings must rise in step over the whole run. Home and End are therefore separate
    // entries: Qt puts Home before End, Windows End before Home.
    int count;
    // A Qt key can appear under several origins, such as Key_Minus with 0xBD in the main block and
    // 0x6D on the keypad, so a lookup has to say which origin it wants.
    KeyOrigin origin;
};

constexpr KeyOrigin kMain = KeyOrigin::Main;
constexpr KeyOrigin kKeypad = KeyOrigin::Keypad;
constexpr KeyOrigin kInbound = KeyOrigin::InboundOnly;

// The one table between Qt keys and Windows virtual-key numbers.
constexpr KeyRun kKeyTable[] = {
    {Qt::Key_Backspace, 0x08, 1, kMain},
    {Qt::Key_Tab, 0x09, 1, kMain},
    {Qt::Key_Backtab, 0x09, 1, kInbound},
    {Qt::Key_Clear, 0x0C, 1, kMain},
    {Qt::Key_Return, 0x0D, 1, kMain},
    {Qt::Key_Enter, 0x0D, 1, kInbound},
    {Qt::Key_Shift, 0x10, 1, kMain},
    {Qt::Key_Control, 0x11, 1, kMain},
    {Qt::Key_Alt, 0x12, 1, kMain},
    {Qt::Key_Pause, 0x13, 1, kMain},
    {Qt::Key_CapsLock, 0x14, 1, kMain},
    {Qt::Key_Escape, 0x1B, 1, kMain},
    {Qt::Key_Space, 0x20, 1, kMain},
    {Qt::Key_PageUp, 0x21, 2, kMain}, // PageUp, PageDown
    {Qt::Key_End, 0x23, 1, kMain},
    {Qt::Key_Home, 0x24, 1, kMain},
    {Qt::Key_Left, 0x25, 4, kMain}, // Left, Up, Right, Down
    {Qt::Key_Print, 0x2C, 1, kMain},
    {Qt::Key_Insert, 0x2D, 1, kMain},
    {Qt::Key_Delete, 0x2E, 1, kMain},
    {Qt::Key_Help, 0x2F, 1, kMain},
    {Qt::Key_0, 0x30, 10, kMain},
    {Qt::Key_A, 0x41, 26, kMain},
    {Qt::Key_Menu, 0x5D, 1, kMain},
    {Qt::Key_0, 0x60, 10, kKeypad},
    {Qt::Key_Asterisk, 0x6A, 1, kKeypad},
    {Qt::Key_Plus, 0x6B, 1, kKeypad},
    {Qt::Key_Minus, 0x6D, 1, kKeypad},
    {Qt::Key_Period, 0x6E, 1, kKeypad},
    {Qt::Key_Slash, 0x6F, 1, kKeypad},
    {Qt::Key_F1, 0x70, 24, kMain},
    {Qt::Key_NumLock, 0x90, 1, kMain},
    {Qt::Key_ScrollLock, 0x91, 1, kMain},
    {Qt::Key_Semicolon, 0xBA, 1, kMain},
    {Qt::Key_Equal, 0xBB, 1, kMain},
    {Qt::Key_Comma, 0xBC, 1, kMain},
    {Qt::Key_Minus, 0xBD, 1, kMain},
    {Qt::Key_Period, 0xBE, 1, kMain},
    {Qt::Key_Slash, 0xBF, 1, kMain},
    {Qt::Key_QuoteLeft, 0xC0, 1, kMain},
    {Qt::Key_BracketLeft, 0xDB, 1, kMain},
    {Qt::Key_Backslash, 0xDC, 1, kMain},
    {Qt::Key_BracketRight, 0xDD, 1, kMain},
    {Qt::Key_Apostrophe, 0xDE, 1, kMain},
    // With Shift held Qt reports the symbol, Windows the key beneath it.
    {Qt::Key_ParenRight, 0x30, 1, kInbound},
    {Qt::Key_Exclam, 0x31, 1, kInbound},
    {Qt::Key_At, 0x32, 1, kInbound},
    {Qt::Key_NumberSign, 0x33, 1, kInbound},
    {Qt::Key_Dollar, 0x34, 1, kInbound},
    {Qt::Key_Percent, 0x35, 1, kInbound},
    {Qt::Key_AsciiCircum, 0x36, 1, kInbound},
    {Qt::Key_Ampersand, 0x37, 1, kInbound},
    {Qt::Key_Asterisk, 0x38, 1, kInbound},
    {Qt::Key_ParenLeft, 0x39, 1, kInbound},
    {Qt::Key_Colon, 0xBA, 1, kInbound},
    {Qt::Key_Plus, 0xBB, 1, kInbound},
    {Qt::Key_Less, 0xBC, 1, kInbound},
    {Qt::Key_Underscore, 0xBD, 1, kInbound},
    {Qt::Key_Greater, 0xBE, 1, kInbound},
    {Qt::Key_Question, 0xBF, 1, kInbound},
    {Qt::Key_AsciiTilde, 0xC0, 1, kInbound},
    {Qt::Key_BraceLeft, 0xDB, 1, kInbound},
    {Qt::Key_Bar, 0xDC, 1, kInbound},
    {Qt::Key_BraceRight, 0xDD, 1, kInbound},
    {Qt::Key_QuoteDbl, 0xDE, 1, kInbound},
};

// Finds the run of the given origin that holds the key and carries the offset over: Key_F5 lies 4
// past Key_F1, so it gives 0x70 + 4 = 0x74. No run contains number 0, which leaves 0 free to mean
// "not found".
int virtualKeyIn(int qtKey, KeyOrigin origin)
{
    for (const KeyRun& run : kKeyTable)
        if (run.origin == origin && qtKey >= run.qtKey && qtKey < run.qtKey + run.count)
            return run.virtualKey + (qtKey - run.qtKey);
    return 0;
}

// Only the exact text "T" counts as set; a null, empty or lower-case value reads as off.
bool isSet(const DataSet& set, int row, const QString& field)
{
    return set.value(row, field).toString() == u"T";
}

} // namespace

int hotKeyModifierValue(Qt::KeyboardModifiers modifiers)
{
    // The weights are separate bits, so every combination has its own sum: Ctrl+Shift gives 2 + 4
    // = 6, which hotKeyModifiers can take apart again.
    return (modifiers.testFlag(Qt::AltModifier) ? kHotKeyAlt : 0) +
           (modifiers.testFlag(Qt::ControlModifier) ? kHotKeyCtrl : 0) +
           (modifiers.testFlag(Qt::ShiftModifier) ? kHotKeyShift : 0);
}

Qt::KeyboardModifiers hotKeyModifiers(int modifierValue)
{
    // Tests each weight as a bit: 5 gives Alt and Shift. Bits beyond the three weights are
    // ignored.
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::AltModifier, modifierValue & kHotKeyAlt);
    modifiers.setFlag(Qt::ControlModifier, modifierValue & kHotKeyCtrl);
    modifiers.setFlag(Qt::ShiftModifier, modifierValue & kHotKeyShift);
    return modifiers;
}

int windowsKeyCode(QKeyCombination key)
{
    // With the keypad flag Key_5 gives 0x65, without it 0x35, so the keypad runs have to be tried
    // before the main block.
    const int qtKey = key.key();
    // The keypad's navigation keys (Num Lock off) share the main block's numbers.
    if (key.keyboardModifiers().testFlag(Qt::KeypadModifier))
        if (const int vk = virtualKeyIn(qtKey, KeyOrigin::Keypad))
            return vk;
    // Keypad keys without a keypad run also end up here: Key_Enter finds its inbound entry and
    // gives 0x0D, the same number as Return.
    for (const KeyOrigin origin : {KeyOrigin::Main, KeyOrigin::InboundOnly})
        if (const int vk = virtualKeyIn(qtKey, origin))
            return vk;
    return 0;
}

std::optional<QKeyCombination> qtKeyOfWindowsKey(int virtualKey)
{
    // Inbound entries are left out because they repeat numbers of the main block. This way 0x09
    // gives Key_Tab rather than Key_Backtab, and 0x31 gives Key_1 rather than Key_Exclam.
    for (const KeyOrigin origin : {KeyOrigin::Main, KeyOrigin::Keypad})
        for (const KeyRun& run : kKeyTable)
            if (run.origin == origin && virtualKey >= run.virtualKey && virtualKey < run.virtualKey + run.count) {
                const auto key = static_cast<Qt::Key>(run.qtKey + (virtualKey - run.virtualKey));
                // The flag makes the way back exact: 0x65 becomes Key_5 with the keypad flag,
                // which windowsKeyCode maps to 0x65 again. Without the flag it would come back as
                // 0x35.
                return QKeyCombination(origin == KeyOrigin::Keypad ? Qt::KeypadModifier : Qt::NoModifier, key);
            }
    return std::nullopt;
}

std::optional<QKeyCombination> hotKeyCombination(int modifierValue, int virtualKey)
{
    const std::optional<QKeyCombination> key = qtKeyOfWindowsKey(virtualKey);
    if (!key)
        return std::nullopt;
    // The key's own flag is merged with the stored modifiers; dropping it would turn Ctrl with
    // keypad 5 into Ctrl with the 5 of the main block.
    return QKeyCombination(key->keyboardModifiers() | hotKeyModifiers(modifierValue), key->key());
}

void OpenHotKeys(const QString& documentType, DataSet& query)
{
    Database& db = dm().accountSet();
    // The comma in the pattern marks the end of a code, so "CLD" does not find a row that lists
    // only "CLD_POS,"; the last code of a list needs its comma too. The code is escaped because an
    // underscore, as in "CLD_POS", is a wildcard in LIKE.
    query.open(db,
               QStringLiteral("select XH,MOD_VALUE,KEY_VALUE from GG_KEY_HOT where KEY_VALUE is not null and ") +
                   db.dialect().like(QStringLiteral("RANGE"), QStringLiteral(":range")) +
                   QStringLiteral(" order by MOD_VALUE,KEY_VALUE,XH"),
               {{"range", u'%' + Dialect::escapeLike(documentType) + QStringLiteral(",%")}});
}

int FindHotKey(int virtualKey, Qt::KeyboardModifiers shift, const DataSet& query)
{
    // 0 is what windowsKeyCode gives for an unmapped key; leaving here keeps such a press from
    // matching a row that stores 0.
    if (virtualKey == 0)
        return 0;
    const int modifierValue = hotKeyModifierValue(shift);
    // The columns are resolved once, before the loop. A set without one of them counts as having
    // no hot keys.
    const int xh = query.fieldIndex(QStringLiteral("XH"));
    const int mod = query.fieldIndex(QStringLiteral("MOD_VALUE"));
    const int key = query.fieldIndex(QStringLiteral("KEY_VALUE"));
    if (xh < 0 || mod < 0 || key < 0)
        return 0;
    for (int row = 0; row < query.rowCount(); ++row) {
        // A null MOD_VALUE converts to 0, so that row answers to the key pressed without
        // modifiers. If several rows bind the same combination, the first wins, which is the
        // lowest XH in the order OpenHotKeys asks for.
        const QVariant rowKey = query.value(row, key);
        if (!rowKey.isNull() && rowKey.toInt() == virtualKey && query.value(row, mod).toInt() == modifierValue)
            return query.value(row, xh).toInt();
    }
    return 0;
}

int FindHotKey(QKeyCombination key, const DataSet& query)
{
    // Shift+1 usually arrives as Key_Exclam with Shift, so the search is for 0x31 with modifier
    // value 4. The keypad flag has its effect in the key number and adds nothing to the modifier
    // value.
    return FindHotKey(windowsKeyCode(key), key.keyboardModifiers(), query);
}

QString hotKeyText(bool ctrl, bool alt, bool shift, const QString& keyName)
{
    // The order of the parts is fixed and is not that of the weights: Ctrl, Shift and "F5" give
    // "Ctrl+Shift+F5".
    return (ctrl ? QStringLiteral("Ctrl+") : QString()) + (alt ? QStringLiteral("Alt+") : QString()) +
           (shift ? QStringLiteral("Shift+") : QString()) + keyName;
}

QList<HotKeyRange> hotKeyRanges(const QString& documentType)
{
    QList<HotKeyRange> ranges;
    QSqlQuery q = dm().accountSet().exec(
        QStringLiteral("select ShortName,FullName,Attribute from GG_PZ where ID<80 order by ID"));
    while (q.next()) {
        // For "CLD_POS" the code is replaced, not added, so "CLD" itself is not among the choices
        // then.
        QString code = q.value(0).toString();
        // The counter sale shares the delivery's kind row but keeps hot keys of its own.
        if (documentType == u"CLD_POS" && code == u"CLD")
            code = documentType;
        ranges << HotKeyRange{code, q.value(1).toString() + q.value(2).toString()};
    }
    // These choices do not come from the kind table. HotKeyDefinitions::open looks for the
    // document type in the finished list and shows all rows if it is absent.
    ranges << HotKeyRange{kAllRange, QStringLiteral("全部")}
           << HotKeyRange{QStringLiteral("QCKCD"), QStringLiteral("期初库存单")}
           << HotKeyRange{QStringLiteral("QCWLD"), QStringLiteral("期初往来单")}
           << HotKeyRange{QStringLiteral("QCKMD"), QStringLiteral("期初科目单")};
    return ranges;
}

void openHotKeyDefinitions(DataSet& keys, const QString& range)
{
    Database& db = dm().accountSet();
    QString sql = QStringLiteral("select * from GG_KEY_HOT");
    // Stays empty for the full range, whose statement has no placeholder to bind.
    Params params;
    if (range != kAllRange) {
        sql += QStringLiteral(" where ") + db.dialect().like(QStringLiteral("RANGE"), QStringLiteral(":range"));
        // Same pattern as in OpenHotKeys, so dialog and window agree on which rows belong to a
        // kind. Rows without a key are kept here, so that one can be assigned to them.
        params << Param("range", u'%' + Dialect::escapeLike(range) + QStringLiteral(",%"));
    }
    keys.open(db, sql + QStringLiteral(" order by XH"), params);
    // Names the table and the key column for the later applyUpdates in saveHotKeyDefinitions.
    keys.setUpdateTable(QStringLiteral("GG_KEY_HOT"), {QStringLiteral("XH")});
}

void openHotKeyList(DataSet& keyList)
{
    keyList.open(dm().accountSet(), QStringLiteral("select XH,KEY_VALUE,KEY_NAME from GG_KEY_LIST order by XH"));
}

QString hotKeyName(const DataSet& keyList, const QVariant& virtualKey)
{
    if (virtualKey.isNull())
        return {};
    const int key = keyList.fieldIndex(QStringLiteral("KEY_VALUE"));
    const int name = keyList.fieldIndex(QStringLiteral("KEY_NAME"));
    if (key < 0 || name < 0)
        return {};
    for (int row = 0; row < keyList.rowCount(); ++row) {
        // Nulls are skipped on both sides because they convert to 0 and would otherwise match a
        // key number of 0.
        const QVariant listed = keyList.value(row, key);
        if (!listed.isNull() && listed.toInt() == virtualKey.toInt())
            return keyList.value(row, name).toString();
    }
    return {};
}

void recomputeHotKey(DataSet& keys, int row, const DataSet& keyList)
{
    const bool ctrl = isSet(keys, row, QStringLiteral("CTRL"));
    const bool alt = isSet(keys, row, QStringLiteral("ALT"));
    const bool shift = isSet(keys, row, QStringLiteral("SHIFT"));
    // Uses the same weights as hotKeyModifierValue, or FindHotKey would miss the row: Ctrl and Alt
    // give 2 + 1 = 3.
    keys.setValue(row, QStringLiteral("MOD_VALUE"),
                  (alt ? kHotKeyAlt : 0) + (ctrl ? kHotKeyCtrl : 0) + (shift ? kHotKeyShift : 0));
    const QVariant key = keys.value(row, QStringLiteral("KEY_VALUE"));
    // Without a key the text is empty even when modifiers are ticked, while MOD_VALUE keeps them.
    // A key missing from the list leaves just the prefix, such as "Ctrl+".
    keys.setValue(row, QStringLiteral("KEY_LIST"),
                  key.isNull() ? QStringLiteral("") : hotKeyText(ctrl, alt, shift, hotKeyName(keyList, key)));
}

Result<void> saveHotKeyDefinitions(DataSet& keys)
{
    try {
        // Only DbError becomes a failed Result; other exceptions pass through. The message is
        // returned, not shown, because save puts its own wording before it.
        keys.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        return Result<void>::fail(e.message());
    }
    return {};
}

bool ReopenHotKeys(const QString& documentType, DataSet& query)
{
    return reportFailure(kNotice, [&] { OpenHotKeys(documentType, query); }).ok();
}

bool HotKeyDefinitions::open(const QString& documentType)
{
    // One guard covers all the loads: the first failure skips the rest and gives a single warning,
    // and members already assigned keep their new values.
    const auto outcome = reportFailure(kNotice, [&] {
        m_ranges = hotKeyRanges(documentType);
        const bool own = std::any_of(m_ranges.cbegin(), m_ranges.cend(),
                                     [&](const HotKeyRange& r) { return r.code == documentType; });
        // "CLD_POS" finds itself here thanks to the replaced code in hotKeyRanges; a type without
        // a choice of its own falls back to all rows.
        m_range = own ? documentType : kAllRange;
        openHotKeyList(m_keyList);
        openHotKeyDefinitions(m_keys, m_range);
    });
    return outcome.ok();
}

bool HotKeyDefinitions::showRange(const QString& range)
{
    // Set before the query runs, so range() names the new range even when opening its rows fails.
    m_range = range;
    return reportFailure(kNotice, [&] { openHotKeyDefinitions(m_keys, range); }).ok();
}

bool HotKeyDefinitions::save()
{
    // A grant is remembered for the life of this object; a refusal is not, so the next save asks
    // again.
    if (!m_rightGranted) {
        const auto lacks =
            reportFailure(kNotice, [this] { return LacksOtherRight(this, QStringLiteral("SetupHotKey")); });
        // The check answers whether the right is lacking, hence the negation. A failed check has
        // no value and counts as lacking, so nothing is written.
        m_rightGranted = !lacks.valueOr(true);
    }
    if (!m_rightGranted)
        return false;
    const Result<void> saved = saveHotKeyDefinitions(m_keys);
    if (!saved) {
        prompter().message(kNotice, QStringLiteral("保存失败！原因：") + saved.message(), MessageIcon::Warning);
        return false;
    }
    prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

} // namespace foundation
