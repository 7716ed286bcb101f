// Hot keys: the mapping between Qt keys and the stored virtual-key numbers, the look-up of a key
// press, and the definition rules, on both engines with the shipped rows; and the default keys the
// shipped rows give the purchase receipt and return.

#include "administration/record_file.h"
#include "foundation/db/data_set.h"
#include "foundation/display/hot_keys.h"
#include "foundation/session/data_module.h"
#include "tests/support/catalogue_tables.h"
#include "tests/support/test_folder.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::DbKind;
using foundation::HotKeyRange;
using testing_support::TempProgramFolder;

namespace {

// Virtual-key numbers, the form in which KEY_VALUE holds a key. Qt has numbers of its own for the
// same keys, so a test that uses Qt::Key_F5 for the press and kF5 for the row passes through the
// mapping.
constexpr int kF2 = 0x71;
constexpr int kF5 = 0x74;

// ---------------------------------------------------------------------------------------------
// Keys

struct KeyCase
{
    // One press and the numbers it is stored as. The members pressed and stored differ where
    // several presses lead to one number: keypad Enter gives 0x0D, and 0x0D comes back as Return
    // without the keypad modifier.
    const char* name;
    QKeyCombination pressed;
    int modifierValue;
    int virtualKey;
    QKeyCombination stored; ///< the combination the stored row gives back
};

class KeyMappingTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyMappingTest, MapsBothWays)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(foundation::hotKeyModifierValue(c.pressed.keyboardModifiers()), c.modifierValue);
    // The whole combination is passed, since the keypad modifier chooses the number: Plus on the
    // main block is 0xBB, Plus on the keypad is 0x6B. That modifier adds nothing to the modifier
    // value, and neither does Meta.
    EXPECT_EQ(foundation::windowsKeyCode(c.pressed), c.virtualKey);
    const auto back = foundation::hotKeyCombination(c.modifierValue, c.virtualKey);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->toCombined(), c.stored.toCombined());
}

const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The case name becomes part of the test's name, so names must be unique and made of letters and
// digits. Modifier values are sums of Alt 1, Ctrl 2 and Shift 4: Ctrl+Shift is 6, the three
// together are 7.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMappingTest,
    ::testing::Values(KeyCase{"CtrlShiftF5", QKeyCombination(kCtrlShift, Qt::Key_F5), 6, kF5,
                              QKeyCombination(kCtrlShift, Qt::Key_F5)},
                      KeyCase{"CtrlShiftLetter", QKeyCombination(kCtrlShift, Qt::Key_K), 6, 0x4B,
                              QKeyCombination(kCtrlShift, Qt::Key_K)},
                      // Qt reports the shifted symbol; the stored key is the digit beneath it.
                      KeyCase{"CtrlShiftDigit", QKeyCombination(kCtrlShift, Qt::Key_Exclam), 6, 0x31,
                              QKeyCombination(kCtrlShift, Qt::Key_1)},
                      KeyCase{"CtrlShiftTab", QKeyCombination(kCtrlShift, Qt::Key_Backtab), 6, 0x09,
                              QKeyCombination(kCtrlShift, Qt::Key_Tab)},
                      KeyCase{"ShiftPlusOnTheMainBlock", QKeyCombination(Qt::ShiftModifier, Qt::Key_Plus), 4, 0xBB,
                              QKeyCombination(Qt::ShiftModifier, Qt::Key_Equal)},
                      KeyCase{"AllThreeModifiers", QKeyCombination(Qt::AltModifier | kCtrlShift, Qt::Key_PageDown), 7,
                              0x22, QKeyCombination(Qt::AltModifier | kCtrlShift, Qt::Key_PageDown)},
                      KeyCase{"AltDelete", QKeyCombination(Qt::AltModifier, Qt::Key_Delete), 1, 0x2E,
                              QKeyCombination(Qt::AltModifier, Qt::Key_Delete)},
                      KeyCase{"KeypadDigit", QKeyCombination(Qt::KeypadModifier, Qt::Key_5), 0, 0x65,
                              QKeyCombination(Qt::KeypadModifier, Qt::Key_5)},
                      KeyCase{"CtrlKeypadPlus", QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus),
                              2, 0x6B, QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)},
                      // Num Lock off: the keypad's Home is the Home key; its Enter is the Enter key.
                      KeyCase{"KeypadHome", QKeyCombination(Qt::KeypadModifier, Qt::Key_Home), 0, 0x24,
                              QKeyCombination(Qt::Key_Home)},
                      KeyCase{"KeypadEnter", QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), 0, 0x0D,
                              QKeyCombination(Qt::Key_Return)},
                      KeyCase{"MetaIsNoModifier", QKeyCombination(Qt::MetaModifier, Qt::Key_F12), 0, 0x7B,
                              QKeyCombination(Qt::Key_F12)}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// Runs the mapping in the other direction, from number to key and back. The numbers must be told
// apart on the Qt side for this to hold: if two numbers gave one Qt key, at least one of them
// would come back as something else.
TEST(HotKeyMapping, EveryNumberWithAQtKeyComesBackToItself)
{
    int mapped = 0;
    for (int vk = 1; vk < 256; ++vk) {
        const auto key = foundation::qtKeyOfWindowsKey(vk);
        if (!key)
            continue;
        ++mapped;
        EXPECT_EQ(foundation::windowsKeyCode(*key), vk) << "virtual key " << vk;
    }
    // Guards the loop against passing for want of work: numbers without a Qt key are skipped, so a
    // mapping that lost its entries would otherwise go unnoticed.
    EXPECT_GT(mapped, 100);
}

// Zero is the answer for a key without a number, and an empty optional the answer for a number
// without a key. Ctrl with number 0 makes no combination either, so a modifier value is not a hot
// key by itself.
TEST(HotKeyMapping, KeysWithoutANumber)
{
    EXPECT_EQ(foundation::windowsKeyCode(QKeyCombination(Qt::Key_VolumeUp)), 0);
    EXPECT_FALSE(foundation::qtKeyOfWindowsKey(0xFF).has_value());
    EXPECT_FALSE(foundation::hotKeyCombination(2, 0).has_value());
}

TEST(HotKeyMapping, ModifierValuesAndTexts)
{
    // The eight values from 0 to 7 are the sums of three bits. The round trip would also hold with
    // the bits swapped, so the three checks that follow pin which modifier has which.
    for (int value = 0; value < 8; ++value)
        EXPECT_EQ(foundation::hotKeyModifierValue(foundation::hotKeyModifiers(value)), value);
    EXPECT_EQ(foundation::hotKeyModifierValue(Qt::AltModifier), 1);
    EXPECT_EQ(foundation::hotKeyModifierValue(Qt::ControlModifier), 2);
    EXPECT_EQ(foundation::hotKeyModifierValue(Qt::ShiftModifier), 4);
    EXPECT_EQ(foundation::hotKeyText(true, true, true, QStringLiteral("F5")), QStringLiteral("Ctrl+Alt+Shift+F5"));
    EXPECT_EQ(foundation::hotKeyText(false, false, false, QStringLiteral("Del")), QStringLiteral("Del"));
}

TEST(HotKeyMapping, EveryShippedKeyHasAQtKey)
{
    TempProgramFolder folder;
    const auto list = administration::readRecordFile(folder.filePath(QStringLiteral("ShareDATA/GG_KEY_LIST.dat")));
    ASSERT_TRUE(list) << list.message().toStdString();
    ASSERT_FALSE(list->rows.isEmpty());
    QSet<int> seen;
    for (const QVariantList& row : list->rows) {
        const int vk = row.at(1).toInt();
        // A number listed twice would leave it open which name a stored key gets, since names are
        // looked up by number.
        EXPECT_FALSE(seen.contains(vk)) << "listed twice: " << vk;
        seen.insert(vk);
        const auto key = foundation::qtKeyOfWindowsKey(vk);
        ASSERT_TRUE(key.has_value()) << row.at(2).toString().toStdString();
        EXPECT_EQ(foundation::windowsKeyCode(*key), vk);
    }
}

// ---------------------------------------------------------------------------------------------
// Rows of an account set

class HotKeysTest : public testing_support::CatalogueTablesTest
{
protected:
    // The tables get the shipped rows first, and then keys and ranges are wiped unless the fixture
    // keeps them. keepShippedKeys is virtual and SetUp runs on the finished object, so an override
    // in a derived fixture counts. When setUpTables gives false, nothing is loaded.
    void SetUp() override
    {
        if (!setUpTables({"GG_KEY_HOT", "GG_KEY_LIST", "GG_PZ"}))
            return;
        for (const char* name : {"GG_KEY_HOT", "GG_KEY_LIST"})
            loadShipped(QString::fromLatin1(name));
        // The look-up and definition rules are tried on the shipped commands without their keys and
        // ranges, so that only the keys a test gives count.
        if (!keepShippedKeys())
            db().exec(QStringLiteral("update GG_KEY_HOT set CTRL='F', ALT='F', SHIFT='F', KEY_VALUE=null, "
                                     "KEY_LIST=null, MOD_VALUE=0, RANGE=null"));
    }
    virtual bool keepShippedKeys() const { return false; }

    // Builds one insert from the file's own column list, with a ? for each column, and runs it for
    // each row. Three columns, for example, give (?,?,?). The values are bound by position, so a
    // row must keep the order of file->columns.
    void loadShipped(const QString& table)
    {
        const auto file =
            administration::readRecordFile(m_folder.filePath(QStringLiteral("ShareDATA/%1.dat").arg(table)));
        ASSERT_TRUE(file) << file.message().toStdString();
        QStringList names;
        for (const auto& column : file->columns)
            names << db().dialect().identifier(column.name);
        QSqlQuery insert =
            db().prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')));
        for (const QVariantList& row : file->rows)
            db().run(insert, row);
    }

    /// Gives a command a key and a range as the definition dialog stores them.
    void bind(int xh, int modifierValue, int virtualKey, const QString& range)
    {
        // Writes just what the look-up needs. The CTRL, ALT and SHIFT letters and KEY_LIST stay as
        // SetUp left them, so a test that goes on to recompute the row has to set the letters
        // itself. The command must exist already: an update of an unknown number changes nothing.
        db().exec(QStringLiteral("update GG_KEY_HOT set MOD_VALUE=:m, KEY_VALUE=:k, RANGE=:r where XH=:xh"),
                  {{"m", modifierValue}, {"k", virtualKey}, {"r", range}, {"xh", xh}});
    }

    /// The action code a key press gives in a window of the document type.
    int actionIn(const QString& documentType, QKeyCombination key)
    {
        // Loads the keys anew for each call, so a binding written a moment ago counts. The result
        // is 0 when the type has no command on the key.
        DataSet query;
        foundation::OpenHotKeys(documentType, query);
        return foundation::FindHotKey(key, query);
    }

    static QList<int> codes(const DataSet& set)
    {
        QList<int> xh;
        for (int row = 0; row < set.rowCount(); ++row)
            xh << set.value(row, QStringLiteral("XH")).toInt();
        return xh;
    }
};

TEST_P(HotKeysTest, RangeDecidesTheWindowsAKeyWorksIn)
{
    bind(101, 2, kF2, QStringLiteral("RKD,XSD,"));
    bind(102, 2, kF5, QStringLiteral("CLD_POS,"));
    const QKeyCombination ctrlF2(Qt::ControlModifier, Qt::Key_F2);
    const QKeyCombination ctrlF5(Qt::ControlModifier, Qt::Key_F5);
    const struct
    {
        const char* type;
        QKeyCombination key;
        int action;
    } cases[] = {
        {"RKD", ctrlF2, 101},     {"XSD", ctrlF2, 101}, {"THD", ctrlF2, 0},
        {"RK", ctrlF2, 0}, // a code is matched whole, up to its comma
        {"CLD_POS", ctrlF5, 102}, {"CLD", ctrlF5, 0},   {"CLDXPOS", ctrlF5, 0}, // "_" in a code is no wildcard
    };
    // CLD is the start of CLD_POS, and CLDXPOS differs from it at the underscore alone, so these
    // two cases catch a match by prefix and one where _ stands for a single character, as it does
    // in SQL LIKE.
    for (const auto& c : cases)
        EXPECT_EQ(actionIn(QString::fromLatin1(c.type), c.key), c.action) << c.type;
}

TEST_P(HotKeysTest, PressedModifiersMustMatchExactly)
{
    // 6 is Ctrl (2) and Shift (4). A press with one modifier less or one more must give 0; the
    // keypad modifier does not count, since it has no bit of its own.
    bind(501, 6, kF5, QStringLiteral("RKD,"));
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        int key;
        int action;
    } cases[] = {
        {kCtrlShift, Qt::Key_F5, 501},
        {kCtrlShift | Qt::KeypadModifier, Qt::Key_F5, 501},
        {Qt::ControlModifier, Qt::Key_F5, 0},
        {Qt::NoModifier, Qt::Key_F5, 0},
        {kCtrlShift | Qt::AltModifier, Qt::Key_F5, 0},
        {kCtrlShift, Qt::Key_F6, 0},
    };
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("RKD"), query);
    for (const auto& c : cases)
        EXPECT_EQ(foundation::FindHotKey(QKeyCombination(c.modifiers, static_cast<Qt::Key>(c.key)), query), c.action)
            << c.modifiers.toInt() << " " << c.key;
    EXPECT_EQ(foundation::FindHotKey(kF5, kCtrlShift, query), 501);
    EXPECT_EQ(foundation::FindHotKey(0, kCtrlShift, query), 0);
}

TEST_P(HotKeysTest, FirstRowOfTheOrderWinsASharedCombination)
{
    // Stored in descending order, so the storage order differs from the look-up order.
    for (int xh : {903, 902, 901})
        db().exec(QStringLiteral("insert into GG_KEY_HOT (XH,ITEM,CTRL,MOD_VALUE,KEY_VALUE,RANGE) "
                                 "values (:xh,'命令','T',2,:k,'RKD,')"),
                  {{"xh", xh}, {"k", kF2}});
    // 401 has the smallest number but comes last, which shows that the look-up order puts the key
    // before the command number: 0x71 is below 0x74. Among the three rows on Ctrl+F2 the number
    // decides, and the first row found is the answer.
    bind(401, 2, kF5, QStringLiteral("RKD,"));
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("RKD"), query);
    EXPECT_EQ(codes(query), (QList<int>{901, 902, 903, 401}));
    EXPECT_EQ(foundation::FindHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F2), query), 901);
}

TEST_P(HotKeysTest, DefinedCombinationIsStoredAndFound)
{
    // The command gets a range and no key. That is enough for openHotKeyDefinitions, which lists
    // commands without a key too, while OpenHotKeys leaves them out.
    db().exec(QStringLiteral("update GG_KEY_HOT set RANGE=:r where XH=701"), {{"r", QStringLiteral("RKD,XSD,")}});
    DataSet keyList;
    foundation::openHotKeyList(keyList);
    DataSet keys;
    foundation::openHotKeyDefinitions(keys, QStringLiteral("RKD"));
    ASSERT_EQ(codes(keys), QList<int>{701});
    // The edit touches the letters and the key number. recomputeHotKey derives the modifier value
    // and the text from them, with the key's name taken from keyList, so it has to run after the
    // edits and before the save. Here Ctrl and Shift give 2 + 4 = 6, and 0x74 gives F5.
    keys.setValue(0, QStringLiteral("CTRL"), QStringLiteral("T"));
    keys.setValue(0, QStringLiteral("SHIFT"), QStringLiteral("T"));
    keys.setValue(0, QStringLiteral("KEY_VALUE"), kF5);
    foundation::recomputeHotKey(keys, 0, keyList);
    ASSERT_TRUE(foundation::saveHotKeyDefinitions(keys));
    EXPECT_FALSE(keys.hasPendingChanges());

    QSqlQuery q = db().exec(QStringLiteral("select MOD_VALUE,KEY_VALUE,KEY_LIST from GG_KEY_HOT where XH=701"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
    EXPECT_EQ(q.value(1).toInt(), kF5);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Ctrl+Shift+F5"));
    EXPECT_EQ(actionIn(QStringLiteral("XSD"), QKeyCombination(kCtrlShift, Qt::Key_F5)), 701);

    // Alt alone on another key.
    keys.setValue(0, QStringLiteral("CTRL"), QStringLiteral("F"));
    keys.setValue(0, QStringLiteral("SHIFT"), QStringLiteral("F"));
    keys.setValue(0, QStringLiteral("ALT"), QStringLiteral("T"));
    keys.setValue(0, QStringLiteral("KEY_VALUE"), 0x2E);
    foundation::recomputeHotKey(keys, 0, keyList);
    EXPECT_EQ(keys.value(0, QStringLiteral("MOD_VALUE")).toInt(), 1);
    EXPECT_EQ(keys.value(0, QStringLiteral("KEY_LIST")).toString(), QStringLiteral("Alt+Del"));
}

TEST_P(HotKeysTest, ClearedKeyEmptiesTheTextAndIsNoLongerLoaded)
{
    bind(801, 2, 0x2E, QStringLiteral("RKD,"));
    // bind leaves the letters and the text alone, so this fills them in to make a complete
    // Ctrl+Del row. The ASSERT after it proves that the key worked before it is cleared.
    db().exec(QStringLiteral("update GG_KEY_HOT set CTRL='T', KEY_LIST='Ctrl+Del' where XH=801"));
    ASSERT_EQ(actionIn(QStringLiteral("RKD"), QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)), 801);

    DataSet keyList;
    foundation::openHotKeyList(keyList);
    DataSet keys;
    foundation::openHotKeyDefinitions(keys, QStringLiteral("RKD"));
    ASSERT_EQ(keys.rowCount(), 1);
    keys.setValue(0, QStringLiteral("KEY_VALUE"), QVariant());
    foundation::recomputeHotKey(keys, 0, keyList);
    // Clearing the key empties the text but leaves the modifier value at 2, since Ctrl is still
    // set. The row stays in the range RKD; what keeps it out of OpenHotKeys is the missing key.
    EXPECT_EQ(keys.value(0, QStringLiteral("MOD_VALUE")).toInt(), 2);
    ASSERT_TRUE(foundation::saveHotKeyDefinitions(keys));

    EXPECT_TRUE(db().scalar(QStringLiteral("select KEY_LIST from GG_KEY_HOT where XH=801")).toString().isEmpty());
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("RKD"), query);
    EXPECT_EQ(query.rowCount(), 0);
}

TEST_P(HotKeysTest, DefinitionRowsOfARangeInNumberOrder)
{
    // 402 names RKD as its second code and has the lower key number, yet 102 comes first:
    // definitions are ordered by command number, unlike the look-up. RKD_X merely begins with RKD
    // and is left out.
    bind(402, 0, kF2, QStringLiteral("XSD,RKD,"));
    bind(102, 0, kF5, QStringLiteral("RKD,"));
    bind(101, 0, kF5, QStringLiteral("RKD_X,"));
    DataSet keys;
    foundation::openHotKeyDefinitions(keys, QStringLiteral("RKD"));
    EXPECT_EQ(codes(keys), (QList<int>{102, 402}));
    // Here % takes in the commands without a range too, which is why the count is 60 although
    // three commands were bound. The reopened data set replaces its earlier rows.
    foundation::openHotKeyDefinitions(keys, QStringLiteral("%"));
    EXPECT_EQ(keys.rowCount(), 60);
}

TEST_P(HotKeysTest, RangeChoicesListTheDocumentKindsAndTheExtras)
{
    // The kinds are entered out of order to show the sorting: RKD has ID 1 and comes before CLD
    // with ID 2. SPTM goes into the table as well, yet the expected list leaves it out.
    const struct
    {
        int id;
        const char* code;
        const char* name;
        const char* attribute;
    } kinds[] = {
        {2, "CLD", "出库单", nullptr},
        {1, "RKD", "采购入库单", "(进货)"},
        {80, "SPTM", "商品条码", nullptr},
    };
    for (const auto& k : kinds)
        db().exec(QStringLiteral("insert into GG_PZ (ID,ShortName,FullName,Attribute) values (:id,:s,:f,:a)"),
                  {{"id", k.id},
                   {"s", QString::fromUtf8(k.code)},
                   {"f", QString::fromUtf8(k.name)},
                   {"a", k.attribute ? QVariant(QString::fromUtf8(k.attribute)) : QVariant()}});
    const QList<HotKeyRange> extras{{QStringLiteral("%"), QStringLiteral("全部")},
                                    {QStringLiteral("QCKCD"), QStringLiteral("期初库存单")},
                                    {QStringLiteral("QCWLD"), QStringLiteral("期初往来单")},
                                    {QStringLiteral("QCKMD"), QStringLiteral("期初科目单")}};
    // An Attribute is joined to the name without a space, and a null one leaves the name alone.
    // The extras follow after the kinds in a fixed order.
    EXPECT_EQ(foundation::hotKeyRanges(QStringLiteral("RKD")),
              QList<HotKeyRange>({{QStringLiteral("RKD"), QStringLiteral("采购入库单(进货)")},
                                  {QStringLiteral("CLD"), QStringLiteral("出库单")}}) +
                  extras);
    // Opened from a CLD_POS window, the entry in CLD's place carries the window's code under the
    // same name, so choosing it filters by the code that window loads its keys with.
    EXPECT_EQ(foundation::hotKeyRanges(QStringLiteral("CLD_POS")).at(1),
              (HotKeyRange{QStringLiteral("CLD_POS"), QStringLiteral("出库单")}));
}

TEST_P(HotKeysTest, FailedSaveKeepsTheEditsAndGivesTheReason)
{
    DataSet keyList;
    foundation::openHotKeyList(keyList);
    DataSet keys;
    foundation::openHotKeyDefinitions(keys, QStringLiteral("%"));
    ASSERT_EQ(keys.value(0, QStringLiteral("XH")).toInt(), 101);
    keys.setValue(0, QStringLiteral("KEY_VALUE"), kF2);
    foundation::recomputeHotKey(keys, 0, keyList);
    keys.setValue(1, QStringLiteral("KEY_VALUE"), kF5);
    foundation::recomputeHotKey(keys, 1, keyList);
    // Another computer removes the second command meanwhile.
    m_test->db()->exec(QStringLiteral("delete from GG_KEY_HOT where XH=102"));

    const auto saved = foundation::saveHotKeyDefinitions(keys);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.message().contains(QStringLiteral("GG_KEY_HOT"))) << saved.message().toStdString();
    EXPECT_TRUE(keys.hasPendingChanges());
    // 101 was free to be saved, but its update is undone together with the failed one of 102. A
    // half-saved set would leave edits marked as pending that were already stored.
    EXPECT_TRUE(db().scalar(QStringLiteral("select KEY_VALUE from GG_KEY_HOT where XH=101")).isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, HotKeysTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

/// The commands as a new account set gets them.
class ShippedHotKeysTest : public HotKeysTest
{
protected:
    bool keepShippedKeys() const override { return true; }

    /// How many different key combinations the loaded commands are on.
    static int distinctCombinations(const DataSet& query)
    {
        // Two commands count as one when both numbers agree: (2, 113) on two rows gives one entry,
        // and the size falls below the row count. That comparison is how the callers find a clash.
        QSet<QPair<int, int>> combinations;
        for (int row = 0; row < query.rowCount(); ++row)
            combinations.insert({query.value(row, QStringLiteral("MOD_VALUE")).toInt(),
                                 query.value(row, QStringLiteral("KEY_VALUE")).toInt()});
        return combinations.size();
    }

    /// The kind loads exactly the `expected` commands, no two of them on one combination.
    void expectCommandsOnOwnKeys(const char* type, QList<int> expected)
    {
        SCOPED_TRACE(type);
        DataSet query;
        foundation::OpenHotKeys(QString::fromLatin1(type), query);
        // Both sides are sorted, since the query comes in look-up order and the callers join their
        // lists from parts; expected is a copy for that reason. A clash matters because FindHotKey
        // gives the first matching row, which would make the second command unreachable by its
        // key.
        std::sort(expected.begin(), expected.end());
        QList<int> loaded = codes(query);
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(distinctCombinations(query), query.rowCount());
    }
};

TEST_P(ShippedHotKeysTest, EveryCommandHasAKeyAsTheDialogWouldStoreIt)
{
    DataSet keyList;
    foundation::openHotKeyList(keyList);
    DataSet keys;
    foundation::openHotKeyDefinitions(keys, QStringLiteral("%"));
    // Sixty command numbers in ascending order. A command added to or taken from the shipped file
    // has to be entered here too.
    EXPECT_EQ(codes(keys), (QList<int>{101, 102, 103, 104, 111, 121, 131, 132, 141, 142, 143, 161, 162, 171, 172,
                                       181, 182, 184, 201, 202, 211, 212, 213, 301, 311, 312, 315, 316, 321, 322,
                                       331, 332, 333, 341, 351, 352, 361, 401, 402, 403, 404, 408, 409, 410, 411,
                                       412, 421, 430, 490, 491, 501, 502, 600, 601, 602, 603, 604, 701, 702, 801}));
    for (int row = 0; row < keys.rowCount(); ++row) {
        const auto field = [&](const char* name) { return keys.value(row, QLatin1String(name)); };
        SCOPED_TRACE(field("XH").toInt());
        EXPECT_FALSE(field("ITEM").toString().isEmpty());
        const bool ctrl = field("CTRL").toString() == u"T";
        const bool alt = field("ALT").toString() == u"T";
        const bool shift = field("SHIFT").toString() == u"T";
        // The derivation is repeated here by hand: Ctrl and Alt set give 2 + 1 = 3. The text is
        // then built from the same three letters and the key's name, so letters, value and text
        // cannot drift apart in the shipped rows.
        EXPECT_EQ(field("MOD_VALUE").toInt(), (alt ? 1 : 0) + (ctrl ? 2 : 0) + (shift ? 4 : 0));
        const QString keyName = foundation::hotKeyName(keyList, field("KEY_VALUE"));
        ASSERT_FALSE(keyName.isEmpty());
        EXPECT_EQ(field("KEY_LIST").toString(), foundation::hotKeyText(ctrl, alt, shift, keyName));
        EXPECT_TRUE(foundation::hotKeyCombination(field("MOD_VALUE").toInt(), field("KEY_VALUE").toInt()));
    }
}

TEST_P(ShippedHotKeysTest, CounterSaleHasEachCommandOnItsOwnKey)
{
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("XSD_POS"), query);
    const QList<int> loaded = codes(query);
    for (int code : {101, 301, 312, 401, 402, 408, 409, 430, 490, 491, 600, 601, 602, 603, 604, 701, 702, 801})
        EXPECT_TRUE(loaded.contains(code)) << code;
    EXPECT_EQ(distinctCombinations(query), query.rowCount());
    // The manager's discount on Ctrl+Q and the screen lock on Ctrl+Alt+L.
    EXPECT_EQ(foundation::FindHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_Q), query), 430);
    EXPECT_EQ(foundation::FindHotKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_L), query), 490);
}

TEST_P(ShippedHotKeysTest, ReceiptAndReturnHaveTheirCommandsEachOnItsOwnKey)
{
    const struct
    {
        const char* type;
        QList<int> own; ///< the commands of only this kind
    } kinds[] = {{"RKD", {181, 322}}, {"THD", {182, 321}}};
    for (const auto& k : kinds) {
        DataSet query;
        foundation::OpenHotKeys(QString::fromLatin1(k.type), query);
        const QList<int> loaded = codes(query);
        EXPECT_EQ(loaded.size(), 24) << k.type;
        for (int code : k.own)
            EXPECT_TRUE(loaded.contains(code)) << k.type << " " << code;
        EXPECT_EQ(distinctCombinations(query), query.rowCount()) << k.type;
    }
    // A type that no command names has none.
    DataSet other;
    foundation::OpenHotKeys(QStringLiteral("ZZZ"), other);
    EXPECT_EQ(other.rowCount(), 0);

    // One combination can serve two commands as long as no kind loads both: Ctrl+F8 is 181 in RKD
    // and 182 in THD. That is why clashes are counted per kind and not over the whole table.
    const struct
    {
        const char* type;
        QKeyCombination key;
        int action;
    } presses[] = {
        {"RKD", QKeyCombination(Qt::ControlModifier, Qt::Key_F8), 181},
        {"THD", QKeyCombination(Qt::ControlModifier, Qt::Key_F8), 182},
        {"RKD", QKeyCombination(Qt::NoModifier, Qt::Key_F9), 322},
        {"THD", QKeyCombination(Qt::NoModifier, Qt::Key_F9), 321},
        {"THD", QKeyCombination(Qt::AltModifier, Qt::Key_W), 401},
        {"RKD", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), 801},
    };
    for (const auto& p : presses)
        EXPECT_EQ(actionIn(QString::fromLatin1(p.type), p.key), p.action) << p.type << " " << p.action;
}

TEST_P(ShippedHotKeysTest, ReceiptAndPaymentHaveTheirCommandsEachOnItsOwnKey)
{
    // Sixteen commands are shared and one more belongs to each kind, so 17 rows are expected. F9
    // is 331 in the one and 332 in the other.
    const QList<int> common = {101, 102, 121, 161, 311, 341, 351, 352, 361, 401, 421, 501, 502, 701, 702, 801};
    expectCommandsOnOwnKeys("SKD", common + QList<int>{331});
    expectCommandsOnOwnKeys("FKD", common + QList<int>{332});
    EXPECT_EQ(actionIn(QStringLiteral("SKD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 331);
    EXPECT_EQ(actionIn(QStringLiteral("FKD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 332);
}

TEST_P(ShippedHotKeysTest, TopUpAndRedemptionHaveTheirCommandsEachOnItsOwnKey)
{
    // The member documents have no un-approve key.
    const QList<int> common = {101, 102, 121, 161, 352, 401, 421, 501, 701, 702};
    expectCommandsOnOwnKeys("CZD", common + QList<int>{172, 333, 341});
    // DFD adds nothing of its own, so it must load these ten commands exactly; one too many fails
    // as well as one too few.
    expectCommandsOnOwnKeys("DFD", common);
    EXPECT_EQ(actionIn(QStringLiteral("CZD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 333);
    EXPECT_EQ(actionIn(QStringLiteral("CZD"), QKeyCombination(Qt::ControlModifier, Qt::Key_F6)), 172);
}

TEST_P(ShippedHotKeysTest, IncomeExpenseAndDeferredExpenseDocumentsHaveTheirCommandsEachOnItsOwnKey)
{
    const QList<int> common = {101, 102, 161, 351, 352, 361, 421, 501, 502, 701, 702, 801};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"SRD", {121, 321, 341, 401}}, {"ZCD", {121, 322, 341, 401}}, {"FSD", {341}}, {"TXD", {141}}};
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);
    EXPECT_EQ(actionIn(QStringLiteral("TXD"), QKeyCombination(Qt::ControlModifier, Qt::Key_F3)), 141);
}

TEST_P(ShippedHotKeysTest, WriteOffAndTransferHaveTheirCommandsEachOnItsOwnKey)
{
    const QList<int> common = {101, 102, 161, 351, 352, 421, 501, 502, 701, 702};
    expectCommandsOnOwnKeys("HXD", common + QList<int>{121, 401});
    expectCommandsOnOwnKeys("ZZD", common + QList<int>{142, 143});
    EXPECT_EQ(actionIn(QStringLiteral("ZZD"), QKeyCombination(Qt::ControlModifier, Qt::Key_F3)), 142);
    EXPECT_EQ(actionIn(QStringLiteral("ZZD"), QKeyCombination(Qt::ControlModifier, Qt::Key_F4)), 143);
}

TEST_P(ShippedHotKeysTest, VoucherHasItsCommandsEachOnItsOwnKey)
{
    expectCommandsOnOwnKeys("JZPZ", {101, 102, 103, 104, 361, 411, 412, 421, 501, 502, 701, 702, 801});
    EXPECT_EQ(actionIn(QStringLiteral("JZPZ"), QKeyCombination(Qt::NoModifier, Qt::Key_F4)), 412);
}

TEST_P(ShippedHotKeysTest, InventoryDocumentsHaveTheirCommandsEachOnItsOwnKey)
{
    const QList<int> common = {101, 102, 161, 351, 352, 403, 404, 421, 501, 502, 701, 702};
    // A group that several kinds take whole is added with +, the left side written as QList<int>
    // because a bare braced list cannot be an operand. CLD, ASS and PDD take a part of the group
    // and so spell out their commands.
    const QList<int> lines = {301, 361, 402, 801};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"BSD", QList<int>{111} + lines},
                 {"BYD", QList<int>{111} + lines},
                 {"ORD", QList<int>{111, 121, 401} + lines},
                 {"OCD", QList<int>{111, 121, 401} + lines},
                 {"TZD", {111}},
                 {"DBD", QList<int>{131, 132} + lines},
                 {"TJD", QList<int>{111, 184} + lines},
                 {"CLD", {111, 201, 202, 402}},
                 {"ASS", {111, 211, 212, 213, 301, 361, 402}},
                 {"PDD", {111, 361, 402, 801}}};
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);

    // The transfer's two warehouse boxes take the keys of the one warehouse and of the partner; the
    // adjustment's validity the key of the payment term.
    const struct
    {
        const char* type;
        QKeyCombination key;
        int action;
    } presses[] = {
        {"BSD", QKeyCombination(Qt::ControlModifier, Qt::Key_F3), 111},
        {"DBD", QKeyCombination(Qt::ControlModifier, Qt::Key_F3), 131},
        {"ORD", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), 121},
        {"DBD", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), 132},
        {"TZD", QKeyCombination(Qt::NoModifier, Qt::Key_F2), 0},
        {"TJD", QKeyCombination(Qt::ControlModifier, Qt::Key_F8), 184},
        {"CLD", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), 201},
        {"ASS", QKeyCombination(Qt::ControlModifier, Qt::Key_F5), 211},
        {"ASS", QKeyCombination(Qt::ControlModifier, Qt::Key_F8), 213},
        {"ASS", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), 0},
        {"PDD", QKeyCombination(Qt::NoModifier, Qt::Key_F5), 404},
        {"PDD", QKeyCombination(Qt::NoModifier, Qt::Key_F4), 0},
    };
    // Presses with action 0 belong to commands the kind leaves out. ASS has no 801, so Ctrl+Delete
    // does nothing there; PDD has no 301, so F4 is free.
    for (const auto& p : presses)
        EXPECT_EQ(actionIn(QString::fromLatin1(p.type), p.key), p.action) << p.type << " " << p.action;
}

TEST_P(ShippedHotKeysTest, CounterSplitHasTheSplitsKeysWithoutItsMasterBoxes)
{
    DataSet query;
    foundation::OpenHotKeys(QStringLiteral("CLD_POS"), query);
    QList<int> loaded = codes(query);
    // Four commands of CLD are missing here: 111, 161, 351 and 352. CLD_POS is matched as a code
    // of its own, so its set does not follow from that of CLD.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded, (QList<int>{101, 102, 201, 202, 402, 403, 404, 421, 501, 502, 701, 702}));
    EXPECT_EQ(actionIn(QStringLiteral("CLD_POS"), QKeyCombination(Qt::ControlModifier, Qt::Key_F6)), 202);
    EXPECT_EQ(actionIn(QStringLiteral("CLD_POS"), QKeyCombination(Qt::ControlModifier, Qt::Key_F7)), 0);
}

TEST_P(ShippedHotKeysTest, OpeningDocumentsHaveTheirCommandsEachOnItsOwnKey)
{
    // No print command and no neighbours; the account balances have neither products nor lines to delete.
    const QList<int> common = {101, 102, 352, 361, 501, 502};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"QCKCD", {111, 301, 402, 403, 404, 801}}, {"QCWLD", {401, 801}}, {"QCKMD", {}}};
    // QCKMD has an empty own list and so loads the six common commands exactly. QCWLD has 401 and
    // 801 besides, hence Alt+W works there, while Ctrl+Delete does nothing in QCKMD.
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);
    EXPECT_EQ(actionIn(QStringLiteral("QCWLD"), QKeyCombination(Qt::AltModifier, Qt::Key_W)), 401);
    EXPECT_EQ(actionIn(QStringLiteral("QCKMD"), QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)), 0);
}

TEST_P(ShippedHotKeysTest, PurchaseOrderAndPeerQuotationHaveTheirCommandsEachOnItsOwnKey)
{
    const QList<int> common = {101, 102, 121, 161, 352, 361, 401, 402, 403, 404, 421, 501, 502, 701, 702, 801};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"DHD", {315, 341}}, {"BJD", {111, 301, 351, 409}}};
    // DHD ends at 18 commands and BJD at 20. Of the two, DHD alone has 315, so F9 does something
    // there and nothing in BJD.
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);
    // The order's prepayment takes the key of the receipt's paid-now box.
    EXPECT_EQ(actionIn(QStringLiteral("DHD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 315);
    EXPECT_EQ(actionIn(QStringLiteral("BJD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 0);
}

TEST_P(ShippedHotKeysTest, SalesDeliveryAndReturnHaveTheirCommandsEachOnItsOwnKey)
{
    // Besides 24 common commands XSD has 182, as THD does, and XTD has 181, as RKD does. Both sit
    // on Ctrl+F8, which is possible since neither of these kinds loads the two together.
    const QList<int> common = {101, 102, 111, 121, 161, 171, 301, 311, 341, 351, 352, 361,
                               401, 402, 403, 404, 408, 409, 421, 501, 502, 701, 702, 801};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"XSD", {182, 312, 410, 430}}, {"XTD", {181, 322}}};
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);
    // The delivery's F9 focuses the amount received, the return's the refund paid now.
    EXPECT_EQ(actionIn(QStringLiteral("XSD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 312);
    EXPECT_EQ(actionIn(QStringLiteral("XTD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 322);
    EXPECT_EQ(actionIn(QStringLiteral("XSD"), QKeyCombination(Qt::ShiftModifier, Qt::Key_F6)), 410);
    EXPECT_EQ(actionIn(QStringLiteral("XTD"), QKeyCombination(Qt::ShiftModifier, Qt::Key_F6)), 0);
}

TEST_P(ShippedHotKeysTest, SalesOrderAndReplenishmentRequestHaveTheirCommandsEachOnItsOwnKey)
{
    const QList<int> common = {101, 102, 111, 161, 352, 361, 402, 403, 404, 421, 501, 502, 701, 702, 801};
    const struct
    {
        const char* type;
        QList<int> own; ///< besides the common ones
    } kinds[] = {{"XDD", {121, 171, 316, 341, 401, 409}}, {"BHD", {301, 351}}};
    for (const auto& k : kinds)
        expectCommandsOnOwnKeys(k.type, common + k.own);
    // The order's F9 focuses the prepayment; the request has no settlement to focus.
    EXPECT_EQ(actionIn(QStringLiteral("XDD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 316);
    // BHD has none of the commands that sit on F9 in other kinds, such as 316, 322 or 331, so the
    // press has to give 0.
    EXPECT_EQ(actionIn(QStringLiteral("BHD"), QKeyCombination(Qt::NoModifier, Qt::Key_F9)), 0);
    EXPECT_EQ(actionIn(QStringLiteral("BHD"), QKeyCombination(Qt::NoModifier, Qt::Key_F4)), 301);
}

TEST_P(ShippedHotKeysTest, FocusCommandsNameTheirField)
{
    const struct
    {
        int xh;
        const char* item;
    } items[] = {{131, "输入焦点定位：调出仓库"}, {132, "输入焦点定位：调入仓库"}, {181, "输入焦点定位：付款期限"},
                 {182, "输入焦点定位：收款期限"}, {311, "输入焦点定位：调减"},     {321, "输入焦点定位：本次现收"},
                 {322, "输入焦点定位：本次现付"}, {341, "输入焦点定位：结算方式"}, {315, "输入焦点定位：预付"},
                 {171, "输入焦点定位：销售类型"}, {312, "输入焦点定位：收款"},     {316, "输入焦点定位：预收"},
                 {201, "输入焦点定位：拆零商品"}, {202, "输入焦点定位：拆零数量"}, {211, "输入焦点定位：组装商品"},
                 {212, "输入焦点定位：组装数量"}, {213, "输入焦点定位：组装费用"}};
    // The texts are compared whole, prefix included. They are UTF-8 literals, so fromUtf8 is
    // needed here; the fromLatin1 used for table names and type codes would turn the Chinese
    // characters into others.
    for (const auto& i : items)
        EXPECT_EQ(db().scalar(QStringLiteral("select ITEM from GG_KEY_HOT where XH=:xh"), {{"xh", i.xh}}).toString(),
                  QString::fromUtf8(i.item));
}

// The derived suite needs an instantiation of its own to run at all. It does not repeat the tests
// of HotKeysTest, since those are registered under the base suite.
INSTANTIATE_TEST_SUITE_P(Engines, ShippedHotKeysTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
