/*
 * Exercises IniFile on in-memory text and on real files. The text tests build an object through
 * parsed(), read or change it and compare toString() with the whole expected text, so a lost
 * comment, blank line or line break fails as surely as a wrong value. Three parameterised suites
 * cover reading strings, integers and flags, with defaults that expose a failed lookup. The file
 * tests work in a temporary folder and call load(), a write and then save(), in that order because
 * load() is what gives the object its path.
 */
#include "foundation/core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace {

using foundation::IniFile;

// Holds the forms that parsing must tell apart: blanks around "=", blanks inside a value, a second
// "=" and a ";" within a value, and comments and an empty line between keys. The expected texts
// further down repeat its lines, so a change here has to be carried into them.
const QString sample = QStringLiteral("; settings of the shop\n"
                                      "[Public]\n"
                                      "ComPort = COM1\n"
                                      "Title=欢迎光临, 谢谢惠顾\n"
                                      "# the drawer\n"
                                      "Drawer=1\n"
                                      "\n"
                                      "; point of sale\n"
                                      "[POS]\n"
                                      "Width=  42  \n"
                                      "Path=C:\\Shop\\data\n"
                                      "Formula=a=b;c\n");

IniFile parsed(const QString& text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

// A file that cannot be opened gives an empty array, the same as an empty file. The callers
// compare with non-empty bytes, so a missing file still fails the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False on a failed open and also on a short write, since write() returns the number of bytes
// taken or -1. The local QFile is closed and flushed on return, so a load() that follows finds the
// bytes on disk.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct StringCase
{
    const char* section;
    const char* key;
    QString expected;
};

// googletest finds this overload by argument-dependent lookup and describes the parameter with it;
// without it the struct would be printed as raw bytes.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.section << '/' << c.key;
}

class IniReadStringTest : public testing::TestWithParam<StringCase>
{
};

TEST_P(IniReadStringTest, FindsValuesIgnoringCaseAndKeepsThemAsWritten)
{
    const StringCase& c = GetParam();
    // The byte order mark stands before the first comment; lookups must work in spite of it.
    const IniFile ini = parsed(u'\xFEFF' + sample);
    // No value in the sample equals this default, so a failed lookup cannot pass for a found
    // value.
    EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<none>")),
              c.expected);
}

// Only the key is trimmed: "ComPort = COM1" splits at its first "=" into the key "ComPort" and the
// value " COM1" with its blank. The later "=" and the ";" in "Formula=a=b;c" belong to the value,
// which gives "a=b;c".
INSTANTIATE_TEST_SUITE_P(Values, IniReadStringTest,
                         testing::Values(StringCase{"Public", "ComPort", QStringLiteral(" COM1")},
                                         StringCase{"PUBLIC", "comport", QStringLiteral(" COM1")},
                                         StringCase{"public", "Title", QStringLiteral("欢迎光临, 谢谢惠顾")},
                                         StringCase{"POS", "Width", QStringLiteral("  42  ")},
                                         StringCase{"pos", "PATH", QStringLiteral("C:\\Shop\\data")},
                                         StringCase{"POS", "Formula", QStringLiteral("a=b;c")},
                                         // Keys belong to their own section only; comments are no keys.
                                         StringCase{"POS", "ComPort", QStringLiteral("<none>")},
                                         StringCase{"Public", "# the drawer", QStringLiteral("<none>")},
                                         StringCase{"Missing", "ComPort", QStringLiteral("<none>")}));

struct IntCase
{
    QString text;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << '"' << c.text.toStdString() << '"';
}

class IniReadIntTest : public testing::TestWithParam<IntCase>
{
};

TEST_P(IniReadIntTest, ReadsDecimalIntegersElseTheDefault)
{
    const IniFile ini = parsed(QStringLiteral("[A]\nN=") + GetParam().text + u'\n');
    EXPECT_EQ(ini.readInt(QStringLiteral("a"), QStringLiteral("n"), -99), GetParam().expected);
}

// Blanks around a number are ignored, so " -7 " gives -7, but what remains must be a whole int:
// "12abc" is not cut to 12 nor "3.5" to 3, and 99999999999 is past the 32-bit range. These and the
// empty value give -99, which no valid case uses.
INSTANTIATE_TEST_SUITE_P(Values, IniReadIntTest,
                         testing::Values(IntCase{QStringLiteral("42"), 42}, IntCase{QStringLiteral(" -7 "), -7},
                                         IntCase{QStringLiteral("0"), 0}, IntCase{QStringLiteral(""), -99},
                                         IntCase{QStringLiteral("12abc"), -99}, IntCase{QStringLiteral("3.5"), -99},
                                         IntCase{QStringLiteral("99999999999"), -99}));

struct BoolCase
{
    QString text;
    // For the recognised forms this is the opposite of the expected result, so falling back to it
    // would fail the test.
    bool defaultValue;
    bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os)
{
    *os << '"' << c.text.toStdString() << "\" default " << c.defaultValue;
}

class IniReadBoolTest : public testing::TestWithParam<BoolCase>
{
};

TEST_P(IniReadBoolTest, ReadsTheFlagFormsOfTheFilesElseTheDefault)
{
    const BoolCase& c = GetParam();
    const IniFile ini = parsed(QStringLiteral("[A]\nFlag=") + c.text + u'\n');
    EXPECT_EQ(ini.readBool(QStringLiteral("A"), QStringLiteral("Flag"), c.defaultValue), c.expected);
}

// "yes" is not a recognised form; its two cases with opposite defaults show that the default comes
// through and not a fixed answer.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadBoolTest,
    testing::Values(BoolCase{QStringLiteral("1"), false, true}, BoolCase{QStringLiteral("0"), true, false},
                    BoolCase{QStringLiteral("T"), false, true}, BoolCase{QStringLiteral("f"), true, false},
                    BoolCase{QStringLiteral("True"), false, true}, BoolCase{QStringLiteral("FALSE"), true, false},
                    BoolCase{QStringLiteral("yes"), true, true}, BoolCase{QStringLiteral("yes"), false, false},
                    BoolCase{QStringLiteral(""), true, true}));

TEST(IniFileTest, WritesBackUnchangedTextExactly)
{
    // Works on a copy because replace() changes the string it is called on.
    const QString crlf = QString(sample).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(parsed(sample).toString(), sample);
    EXPECT_EQ(parsed(crlf).toString(), crlf);
    // A text that ends without a line break must not gain one.
    const QString noFinalBreak = QStringLiteral("[A]\r\nX=1");
    EXPECT_EQ(parsed(noFinalBreak).toString(), noFinalBreak);
}

TEST(IniFileTest, ReplacesInPlaceAppendsToTheSectionAndAddsSectionsAtTheEnd)
{
    IniFile ini = parsed(sample);
    // Only the text after "=" is exchanged: "ComPort = COM1" becomes "ComPort = COM3 ", which
    // keeps the file's own spelling of the key and the blank before "=".
    ini.writeString(QStringLiteral("public"), QStringLiteral("COMPORT"), QStringLiteral(" COM3 "));
    // A new key goes right after the section's last key, Drawer, and so ahead of the blank line
    // and the "; point of sale" comment that lead over to [POS].
    ini.writeInt(QStringLiteral("Public"), QStringLiteral("Copies"), 2);
    ini.writeBool(QStringLiteral("pos"), QStringLiteral("Cut"), true);
    ini.writeBool(QStringLiteral("POS"), QStringLiteral("Width"), false);
    ini.writeString(QStringLiteral("Backup"), QStringLiteral("Folder"), QStringLiteral("D:\\备份"));

    EXPECT_EQ(ini.toString(), QStringLiteral("; settings of the shop\n"
                                             "[Public]\n"
                                             "ComPort = COM3 \n"
                                             "Title=欢迎光临, 谢谢惠顾\n"
                                             "# the drawer\n"
                                             "Drawer=1\n"
                                             "Copies=2\n"
                                             "\n"
                                             "; point of sale\n"
                                             "[POS]\n"
                                             "Width=0\n"
                                             "Path=C:\\Shop\\data\n"
                                             "Formula=a=b;c\n"
                                             "Cut=1\n"
                                             "\n"
                                             "[Backup]\n"
                                             "Folder=D:\\备份\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("ComPort")), QStringLiteral(" COM3 "));
    EXPECT_EQ(ini.readInt(QStringLiteral("public"), QStringLiteral("copies")), 2);
}

TEST(IniFileTest, ValuesKeepTheirLeadingAndTrailingBlanks)
{
    // Includes a value of blanks alone and one in brackets, which must not be taken for a section
    // header when the text is read again.
    const QStringList values = {QStringLiteral("    示例商贸 销售小票"), QStringLiteral("合计：  "),
                                QStringLiteral("  [spmc,10] [je,8]  "), QStringLiteral("   ")};
    IniFile ini;
    for (int i = 0; i < values.size(); ++i)
        ini.writeString(QStringLiteral("Title"), QStringLiteral("T%1").arg(i), values.at(i));
    const IniFile reread = parsed(ini.toString());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(reread.readString(QStringLiteral("Title"), QStringLiteral("T%1").arg(i)), values.at(i));
    // Rewriting one of them leaves the others as they were written.
    IniFile edited = parsed(ini.toString());
    edited.writeString(QStringLiteral("Title"), QStringLiteral("T1"), QStringLiteral("  找零"));
    EXPECT_EQ(edited.toString(), QString(ini.toString()).replace(QStringLiteral("合计：  "), QStringLiteral("  找零")));
}

TEST(IniFileTest, ALineBreakInAValueCannotStartANewLine)
{
    IniFile ini;
    // Each break character becomes one blank, so "\n" gives one and "\r\n" gives two. Written raw,
    // this value would read back as a section B with a key Y.
    ini.writeString(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("x\n[B]\r\nY=1"));
    const IniFile reread = parsed(ini.toString());
    EXPECT_EQ(reread.sections(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(reread.readString(QStringLiteral("A"), QStringLiteral("Name")), QStringLiteral("x [B]  Y=1"));
}

TEST(IniFileTest, ListsAndErasesSectionsAndKeys)
{
    // The added section differs from the first one only in case. The two are listed once, under
    // the first spelling.
    IniFile ini = parsed(sample + QStringLiteral("[public]\nComPort=COM9\nExtra=1\n"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Public"), QStringLiteral("POS")}));
    EXPECT_EQ(ini.keys(QStringLiteral("POS")),
              (QStringList{QStringLiteral("Width"), QStringLiteral("Path"), QStringLiteral("Formula")}));
    // The first of two sections of one name wins.
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("ComPort")), QStringLiteral(" COM1"));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("pos")));
    EXPECT_TRUE(ini.hasKey(QStringLiteral("pos"), QStringLiteral("width")));
    EXPECT_FALSE(ini.hasKey(QStringLiteral("pos"), QStringLiteral("Drawer")));

    EXPECT_TRUE(ini.eraseKey(QStringLiteral("POS"), QStringLiteral("PATH")));
    EXPECT_FALSE(ini.eraseKey(QStringLiteral("POS"), QStringLiteral("Path")));
    EXPECT_FALSE(ini.eraseKey(QStringLiteral("Missing"), QStringLiteral("Path")));
    // One call removes both sections of this name, so the next call finds none. A section reaches
    // from its header to the next header: the blank line and the "; point of sale" comment above
    // [POS] go with it, while the comment before the first header stays.
    EXPECT_TRUE(ini.eraseSection(QStringLiteral("PUBLIC")));
    EXPECT_FALSE(ini.eraseSection(QStringLiteral("Public")));
    EXPECT_EQ(ini.toString(), QStringLiteral("; settings of the shop\n"
                                             "[POS]\n"
                                             "Width=  42  \n"
                                             "Formula=a=b;c\n"));
}

TEST(IniFileTest, SavesAtomicallyAndKeepsTheBom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    const QByteArray bom("\xEF\xBB\xBF");
    ASSERT_TRUE(writeAll(path, bom + sample.toUtf8()));

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.path(), path);
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("ComPort")), QStringLiteral(" COM1"));
    ini.writeString(QStringLiteral("Public"), QStringLiteral("ComPort"), QStringLiteral(" COM2"));
    ASSERT_TRUE(ini.save());

    EXPECT_EQ(readAll(path), bom + QString(sample).replace(QStringLiteral("COM1"), QStringLiteral("COM2")).toUtf8());
    // A temporary file left behind by save() would show up in this listing, even a hidden one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Default.ini")});
}

TEST(IniFileTest, AMissingFileLoadsEmptyAndIsCreatedOnSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PrintFormat.ini"));

    IniFile ini;
    EXPECT_FALSE(ini.save()); // no path yet
    // The result reports the missing file, yet the path is kept, and the save() below relies on
    // that.
    EXPECT_FALSE(ini.load(path));
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.writeString(QStringLiteral("CG_RKD"), QStringLiteral("File"), QStringLiteral("入库单.frf"));
    ASSERT_TRUE(ini.save());
    // A new file gets no byte order mark, ends its lines with "\n" and has no blank line before
    // its first section.
    EXPECT_EQ(readAll(path), QStringLiteral("[CG_RKD]\nFile=入库单.frf\n").toUtf8());
}

TEST(IniFileTest, SaveFailsWhenTheFolderIsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini;
    // This call only serves to set the path. save() does not create the folder, so it has to
    // report the failure.
    EXPECT_FALSE(ini.load(dir.filePath(QStringLiteral("missing/Default.ini"))));
    ini.writeInt(QStringLiteral("A"), QStringLiteral("B"), 1);
    EXPECT_FALSE(ini.save());
}

} // namespace
