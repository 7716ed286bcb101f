/*
 * Checks receipt printing, from one padded field up to the exact bytes that reach a printer.
 * Template lines hold bracketed tokens, which are filled from a master row, a detail row, the
 * operator context and a fixed clock, while INI text supplies the lines and the port settings. The
 * shared fixture maps LPT1 to an empty file in a temporary folder, so a test prints and then reads
 * that file back; driver printing goes to a recording fake instead. The data module, printer
 * backend and remembered printer are set through global functions, so they have to be reset after
 * each test that sets them.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/db/data_set.h"
#include "foundation/print/receipt_format.h"
#include "foundation/print/receipt_printer.h"
#include "foundation/session/data_module.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace foundation;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;
using testing_support::TempProgramFolder;

namespace {

// Expected GBK bytes are spelled out in hex, so they do not depend on the encoder under test:
// "bfc9bfda" gives the four bytes of two Chinese characters.
QByteArray gbk(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Returns a marker text when the file cannot be opened, so a missing port file is not mistaken for
// an empty one in tests that expect nothing to have been printed.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

/// A print system with the printers a test names; it keeps the jobs it was sent.
class FakePrinters : public RawPrinterBackend
{
public:
    QStringList installed;
    QString defaultName;
    // Pairs of printer name and data in the order they were sent; the unnamed middle argument of
    // printRaw is dropped.
    QList<std::pair<QString, QByteArray>> jobs;

    QStringList printers() const override { return installed; }
    QString defaultPrinter() const override { return defaultName; }
    // Succeeds for any printer name, installed or not, so a wrong choice of printer shows up in
    // the recorded name and not as an error.
    Result<void> printRaw(const QString& printer, const QString&, const QByteArray& data) override
    {
        jobs.append({printer, data});
        return {};
    }
};

class ReceiptTest : public ::testing::Test
{
protected:
    ReceiptTest()
    {
        setDataModule(&m_dm);
        OperatorContext& c = m_dm.context();
        c.operatorCode = QStringLiteral("01");
        c.operatorName = QStringLiteral("张三");
        c.computerName = QStringLiteral("POS1");
        // These decimals shape the expected texts: a quantity of 2 prints as "2" and an amount of
        // 5 as "5.00".
        c.quantityDecimals = 0;
        c.priceDecimals = 2;

        m_master.setFields({QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("ZHJ"), QStringLiteral("YHE"),
                            QStringLiteral("ZZK"), QStringLiteral("TJE")});
        m_master.append();
        m_master.setValue(0, QStringLiteral("ID"), QStringLiteral("XS001"));
        m_master.setValue(0, QStringLiteral("RQ"), QStringLiteral("2024-05-01"));
        m_master.setValue(0, QStringLiteral("ZHJ"), 13.5);
        m_master.setValue(0, QStringLiteral("YHE"), 0.0);
        // ZZK and TJE are printed as one sum by [zk_add_tj]: 1.25 + 0.5 gives "1.75". YHE above is
        // zero on purpose, because a zero amount prints as blanks.
        m_master.setValue(0, QStringLiteral("ZZK"), 1.25);
        m_master.setValue(0, QStringLiteral("TJE"), 0.5);

        m_lines.setFields({QStringLiteral("SPBM"), QStringLiteral("SPMC"), QStringLiteral("SL"), QStringLiteral("JE"),
                           QStringLiteral("DJ")});
        addLine(QStringLiteral("P1"), QStringLiteral("可口可乐"), 2, 5);
        addLine(QStringLiteral("P2"), QStringLiteral("雪碧"), 3, 8.5);

        m_port = m_folder.filePath(QStringLiteral("lp0"));
        // The file has to exist before anything is printed, since writing to a port does not
        // create a missing device file.
        createEmptyFile(m_port);
        defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT1"), m_port);
        setCurrentReceiptPrinter(QString());
    }
    // Runs before the members are destroyed, so the global pointer to m_dm is cleared while m_dm
    // still exists. The backend is cleared as well because DriverTest registers a local object
    // that is already gone by now.
    ~ReceiptTest() override
    {
        setRawPrinterBackend(nullptr);
        setCurrentReceiptPrinter(QString());
        setDataModule(nullptr);
    }

    void addLine(const QString& code, const QString& name, double quantity, double amount)
    {
        const int row = m_lines.append();
        m_lines.setValue(row, QStringLiteral("SPBM"), code);
        m_lines.setValue(row, QStringLiteral("SPMC"), name);
        m_lines.setValue(row, QStringLiteral("SL"), quantity);
        m_lines.setValue(row, QStringLiteral("JE"), amount);
        // The unit price is derived from the amount, 5 / 2 = 2.5 for the first line; the check
        // keeps a zero quantity from dividing by zero.
        m_lines.setValue(row, QStringLiteral("DJ"), quantity == 0 ? 0.0 : amount / quantity);
    }

    static void createEmptyFile(const QString& path)
    {
        QFile file(path);
        // A fatal assertion needs a function that returns void, which a constructor is not. On
        // failure it leaves just this helper, and the fixture's constructor carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Expands one line for a detail row and marks the test failed on an error, returning an empty
    // string so that the comparison can still run. Tests that expect an error call
    // ExpandReceiptLine directly.
    QString expand(const QString& templateLine, int row = 0)
    {
        const Result<QString> line = ExpandReceiptLine(&m_master, &m_lines, row, templateLine);
        EXPECT_TRUE(line.ok()) << line.message().toStdString();
        return line.ok() ? *line : QString();
    }

    static IniFile format(const QString& text)
    {
        IniFile file;
        file.parse(text);
        return file;
    }

    testing_support::FixedClock m_clock{QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30))};
    TempProgramFolder m_folder;
    DataModule m_dm;
    DataSet m_master;
    DataSet m_lines;
    QString m_port;
};

// The width counts printed columns, where a Chinese character takes two. Mode "L" pads and cuts at
// the right end, "R" at the left end.
struct PadCase
{
    const char* text;
    int width;
    const char* mode;
    const char* expected;
};

class PadTextTest : public ::testing::TestWithParam<PadCase>
{
};

TEST_P(PadTextTest, PadsAndCutsByPrintedWidthAtCharacterBoundaries)
{
    const PadCase& c = GetParam();
    EXPECT_EQ(PadText(QString::fromUtf8(c.text), c.width, QString::fromUtf8(c.mode)), QString::fromUtf8(c.expected));
}

// Cutting 可口可乐雪碧 to 9 columns keeps four characters, 8 columns, because a fifth would end at
// column 10; one space fills the rest. With "R" the end of the text survives, so "123456.00" in 6
// columns becomes "456.00". Width 0 means no padding and no cutting.
INSTANTIATE_TEST_SUITE_P(Cases, PadTextTest,
                         ::testing::Values(PadCase{"可口可乐", 10, "L", "可口可乐  "}, PadCase{"2", 6, "R", "     2"},
                                           PadCase{"abcdef", 4, "L", "abcd"}, PadCase{"123456.00", 6, "R", "456.00"},
                                           // A Chinese character never gets split: cut before it, then pad.
                                           PadCase{"可口可乐雪碧", 9, "L", "可口可乐 "},
                                           PadCase{"可口可乐", 5, "R", " 可乐"}, PadCase{"可口", 0, "L", "可口"},
                                           PadCase{"", 3, "X", "   "}));

TEST(GbkTest, EncodesChineseInTwoBytesAndUnknownCharactersAsQuestionMark)
{
    EXPECT_EQ(toGbk(QStringLiteral("A可口可乐")), QByteArray("A") + gbk("bfc9bfdabfc9c0d6"));
    // The emoji is a surrogate pair, two QChar units in a QString, yet it has to give one question
    // mark and not two.
    EXPECT_EQ(toGbk(QString::fromUtf8("\xF0\x9F\x98\x80") + u'x'), QByteArray("?x")); // an emoji
    EXPECT_EQ(gbkWidth(QStringLiteral("可口a")), 5);
}

struct ExpandCase
{
    const char* templateLine;
    const char* expected;
};

class ExpandTest : public ReceiptTest, public ::testing::WithParamInterface<ExpandCase>
{
};

TEST_P(ExpandTest, ReplacesTokensOfTheFirstLine)
{
    EXPECT_EQ(expand(QString::fromUtf8(GetParam().templateLine)), QString::fromUtf8(GetParam().expected));
}

// In the first case the name takes 8 of its 10 columns and gets 2 spaces behind it, while the
// numbers are right-aligned in 6 and 8 columns. Spaces inside the brackets are ignored, as in "[
// id ]", and an empty token prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandTest,
    ::testing::Values(ExpandCase{"[spmc,10][sl,6][je,8]", "可口可乐       2    5.00"},
                      ExpandCase{"单号:[ id ] [czybm][czymc]@[jqh]", "单号:XS001 01张三@POS1"},
                      ExpandCase{"[rq]|[zhj]|[yhe,4]|[zk_add_tj]|[dj]", "2024-05-01|13.50|    |1.75|2.50"},
                      // Names are matched in small letters; an unknown name prints itself, without its width.
                      ExpandCase{"[DJ,10]|[abc]|[]", "DJ|abc|"},
                      // Brackets without their partner print as they are.
                      ExpandCase{"合计[je", "合计[je"}, ExpandCase{"[je][spmc", "5.00[spmc"},
                      ExpandCase{"a]b[je]", "a]b5.00"}, ExpandCase{"无字段", "无字段"},
                      // The printing time is the clock's.
                      ExpandCase{"[now]", "2024-05-01 10:15:30"}));

// The blanks still fill the requested 6 columns, so the columns that follow stay aligned.
TEST_F(ReceiptTest, AQuantityOfZeroPrintsBlanks)
{
    m_lines.setValue(0, QStringLiteral("SL"), 0.0);
    EXPECT_EQ(expand(QStringLiteral("[sl,6]")), QStringLiteral("      "));
}

// Product names are data and may contain brackets. In row 1 the name is its own token, so an
// expander that rescanned its output would keep finding it; here the 6 columns are just padded to
// 8.
TEST_F(ReceiptTest, InsertedValuesAreNeverExpandedAgain)
{
    m_lines.setValue(0, QStringLiteral("SPMC"), QStringLiteral("[je]"));
    m_lines.setValue(1, QStringLiteral("SPMC"), QStringLiteral("[spmc]"));
    EXPECT_EQ(expand(QStringLiteral("[spmc]:[je]")), QStringLiteral("[je]:5.00"));
    EXPECT_EQ(expand(QStringLiteral("[spmc,8]|"), 1), QStringLiteral("[spmc]  |"));
}

// The separators are changed after the fixture is built and apply to the next expansion. The
// square brackets then count as plain text, so [id] stays as it is.
TEST_F(ReceiptTest, ConfiguredBracketsDelimitTheTokens)
{
    m_dm.context().separatorL = QStringLiteral("{");
    m_dm.context().separatorR = QStringLiteral("}");
    EXPECT_EQ(expand(QStringLiteral("{id} {rq} [id]")), QStringLiteral("XS001 2024-05-01 [id]"));
}

// Letters, nothing after the comma and a fraction each make the whole line fail, instead of being
// taken as a width of 0.
TEST_F(ReceiptTest, AWidthThatIsNoWholeNumberFails)
{
    for (const char* templateLine : {"[spmc,abc]", "[spmc,]", "[sl,1.5]"}) {
        const Result<QString> line = ExpandReceiptLine(&m_master, &m_lines, 0, QString::fromUtf8(templateLine));
        EXPECT_FALSE(line.ok()) << templateLine;
    }
}

// KH_BT=abc is not a number and falls back to 0. Count decides the length of the list: T1 is
// missing, so the second title line is present but empty, while a missing [Data] section gives no
// lines at all.
TEST_F(ReceiptTest, ReadsDefaultsForAbsentOrUnreadableKeys)
{
    const ReceiptFormat f =
        ReceiptFormat::read(format(QStringLiteral("[Public]\nKH_BT=abc\n[Title]\nCount=2\nT0=a\n")));
    EXPECT_EQ(f.port, QStringLiteral("LPT1"));
    EXPECT_EQ(f.printer, QString());
    EXPECT_EQ(f.blankBefore, 0);
    EXPECT_EQ(f.blankAfter, 0);
    EXPECT_FALSE(f.autoCut);
    EXPECT_EQ(f.title, (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_TRUE(f.data.isEmpty());
}

TEST_F(ReceiptTest, PrintsTheReceiptByteForByteToThePortDevice)
{
    const IniFile file = format(QStringLiteral("[Public]\nXPPort=LPT1\nKH_BT=0\nKH_BW=1\nQZ_Auto=1\n"
                                               "[Title]\nCount=3\nT0=欢迎光临\nT1=单号:[id]\nT2=收银员:[czymc]\n"
                                               "[Data]\nCount=1\nD0=[spmc,10][sl,6][je,8]\n"
                                               "[Footer]\nCount=3\nF0=合计:[zhj,10]\nF1=优惠:[yhe,8]\nF2=谢谢惠顾\n"));
    ScriptedPrompter prompter;
    ScopedPrompter installed(prompter);
    ASSERT_TRUE(PrintReceipt(&m_master, &m_lines, file).ok());

    // One line break more than the configured count is sent at both ends: KH_BT 0 gives one after
    // the mode command, and KH_BW 1 gives two after the last footer line. The cut command comes
    // before the mode is switched off.
    const QByteArray expected = gbk("1c26") + "\r\n" +                                       // mode on, KH_BT 0
                                gbk("bbb6d3adb9e2c1d9") + "\r\n" +                           // 欢迎光临
                                gbk("b5a5bac5") + ":XS001\r\n" +                             // 单号
                                gbk("cad5d2f8d4b1") + ":" + gbk("d5c5c8fd") + "\r\n" +       // 收银员:张三
                                gbk("bfc9bfdabfc9c0d6") + "  " + "     2" + "    5.00\r\n" + // 可口可乐
                                gbk("d1a9b1cc") + "      " + "     3" + "    8.50\r\n" +     // 雪碧
                                gbk("bacfbcc6") + ":     13.50\r\n" +                        // 合计
                                gbk("d3c5bbdd") + ":        \r\n" +                          // 优惠, zero
                                gbk("d0bbd0bbbbddb9cb") + "\r\n" +                           // 谢谢惠顾
                                "\r\n\r\n" + gbk("1b69") + gbk("1c2e");                      // KH_BW 1, cut, off
    // Compared as spaced hex, so that a mismatch shows which byte differs instead of unreadable
    // GBK text.
    EXPECT_EQ(readFile(m_port).toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(ReceiptTest, TheDeliveredSalesReceiptCentresItsTitleAndFitsThirtyTwoColumns)
{
    IniFile file;
    ASSERT_TRUE(file.load(m_folder.filePath(QStringLiteral("PrintFormatDJ/销售出库单/XSD.qtf"))));
    const Result<QByteArray> bytes = receiptBytes(ReceiptFormat::read(file), &m_master, &m_lines);
    ASSERT_TRUE(bytes.ok()) << bytes.message().toStdString();
    const QList<QByteArray> lines = bytes->split('\n');
    QList<QByteArray> printed;
    for (QByteArray line : lines) {
        // Splitting at the line feed leaves the carriage return on each line; it would count as an
        // extra column in the width check below.
        line.chop(line.endsWith('\r') ? 1 : 0);
        // The mode and cutter commands frame the text.
        if (!line.startsWith('\x1c') && !line.startsWith('\x1b'))
            printed << line;
    }
    EXPECT_TRUE(printed.contains(QByteArray(12, ' ') + toGbk(QStringLiteral("销售小票"))));
    // The name takes 8 columns and 24 spaces fill the line up to 32. The title above has 12 spaces
    // before its 8 columns, which leaves 12 behind it.
    EXPECT_TRUE(printed.contains(toGbk(QStringLiteral("可口可乐")) + QByteArray(24, ' ')));
    // The byte count can stand for the printed width because a Chinese character takes two bytes
    // in GBK and two columns on paper.
    for (const QByteArray& line : printed)
        EXPECT_LE(line.size(), 32) << line.toStdString();
}

TEST_F(ReceiptTest, AProductNamedLikeATokenPrintsAsItIs)
{
    m_lines.setValue(0, QStringLiteral("SPMC"), QStringLiteral("[je]"));
    // With the second line gone, the data template is printed once and the expected bytes hold a
    // single row.
    m_lines.remove(1);
    const IniFile file = format(QStringLiteral("[Data]\nCount=1\nD0=[spmc,6]|[je]\n"));
    ASSERT_TRUE(PrintReceipt(&m_master, &m_lines, file).ok());
    EXPECT_EQ(readFile(m_port), QByteArray("\x1C&\r\n[je]  |5.00\r\n\r\n\x1C."));
}

TEST_F(ReceiptTest, AnUnopenablePortIsReportedAndPrintsNothing)
{
    defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT2"),
                             m_folder.filePath(QStringLiteral("missing/lp1")));
    ScriptedPrompter prompter;
    ScopedPrompter installed(prompter);
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("打印失败！原因：未能打开LPT2端口！"));
    prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("打印失败！原因：未能打开COM1端口！"));
    // The result is ok although nothing was printed: a port that cannot be opened is reported to
    // the user by message, not to the caller. LPT2 fails because its folder is missing, while COM1
    // has no device configured in this test.
    EXPECT_TRUE(PrintReceipt(&m_master, &m_lines, format(QStringLiteral("[Public]\nXPPort=LPT2\n"))).ok());
    EXPECT_TRUE(PrintReceipt(&m_master, &m_lines, format(QStringLiteral("[Public]\nXPPort=COM1\n"))).ok());
    EXPECT_FALSE(QFile::exists(m_folder.filePath(QStringLiteral("missing/lp1"))));
    prompter.verifyAllUsed();

    // The next receipt on a working port prints as usual.
    EXPECT_TRUE(PrintReceipt(&m_master, &m_lines, format(QStringLiteral("[Title]\nCount=1\nT0=[id]\n"))).ok());
    EXPECT_EQ(readFile(m_port), QByteArray("\x1C&\r\nXS001\r\n\r\n\x1C."));
}

// The first title line is valid, yet the port file stays empty, so the whole receipt has to be
// expanded before the first byte is written. Unlike a port failure, this error is returned to the
// caller.
TEST_F(ReceiptTest, AFailingExpansionReachesTheCallerAndPrintsNothing)
{
    const Result<void> printed =
        PrintReceipt(&m_master, &m_lines, format(QStringLiteral("[Title]\nCount=2\nT0=ok\nT1=[id,x]\n")));
    EXPECT_FALSE(printed.ok());
    EXPECT_EQ(readFile(m_port), QByteArray());
}

// An empty `wanted` leaves XPPrinter out of the format, and an empty `printedOn` means that no
// printer can be found and a message is expected.
struct DriverCase
{
    const char* name;
    QStringList installed;
    QString defaultName;
    QString wanted; ///< `XPPrinter`
    QString printedOn;
};

class DriverTest : public ReceiptTest, public ::testing::WithParamInterface<DriverCase>
{
};

TEST_P(DriverTest, PrintsARawJobAndKeepsThePrinterForTheDrawer)
{
    const DriverCase& c = GetParam();
    FakePrinters printers;
    printers.installed = c.installed;
    printers.defaultName = c.defaultName;
    // The backend is held by pointer to this local object; the fixture's destructor unregisters it
    // after the test body has ended.
    setRawPrinterBackend(&printers);
    ScriptedPrompter prompter;
    ScopedPrompter installed(prompter);
    // The port value 驱动 sends the receipt through the printer backend instead of a device file;
    // the job's bytes are the same as on a port.
    QString text = QStringLiteral("[Public]\nXPPort=驱动\n");
    if (!c.wanted.isEmpty())
        text += QStringLiteral("XPPrinter=") + c.wanted + u'\n';
    text += QStringLiteral("[Title]\nCount=1\nT0=[id]\n");
    if (c.printedOn.isEmpty())
        prompter.expectMessage(QStringLiteral("提示"), QStringLiteral("打印失败！原因：没有正确安装打印机驱动程序！"));

    EXPECT_TRUE(PrintReceipt(&m_master, &m_lines, format(text)).ok());

    if (c.printedOn.isEmpty()) {
        EXPECT_TRUE(printers.jobs.isEmpty());
        EXPECT_EQ(currentReceiptPrinter(), QString());
        // There is no job to look at in this case, so the checks by index below must not run.
        return;
    }
    ASSERT_EQ(printers.jobs.size(), 1);
    EXPECT_EQ(printers.jobs.at(0).first, c.printedOn);
    EXPECT_EQ(printers.jobs.at(0).second, QByteArray("\x1C&\r\nXS001\r\n\r\n\x1C."));
    EXPECT_EQ(currentReceiptPrinter(), c.printedOn);
    // The drawer's printer output goes to the same printer.
    ASSERT_TRUE(writeRawToPrinter(currentReceiptPrinter(), QByteArray("\x1B\x70\x07")).ok());
    EXPECT_EQ(printers.jobs.at(1).first, c.printedOn);
}

// An installed XPPrinter wins over the default printer, and a name that is not installed falls
// back to the default. Without a default there is nothing to fall back to, and the user gets the
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverTest,
    ::testing::Values(DriverCase{"DefaultPrinter", {"Office", "Receipt"}, "Office", {}, "Office"},
                      DriverCase{"NamedPrinter", {"Office", "Receipt"}, "Office", "Receipt", "Receipt"},
                      DriverCase{"NotInstalledGivesDefault", {"Office"}, "Office", "Gone", "Office"},
                      DriverCase{"NoPrinterAtAll", {}, {}, "Receipt", {}}),
    [](const ::testing::TestParamInfo<DriverCase>& c) { return std::string(c.param.name); });

TEST_F(ReceiptTest, PortsMapToConfigurableDeviceFiles)
{
    // Removes the fixture's LPT1 entry so that the built-in paths show. Port names match in either
    // case, the device number is one less than the port number, and LPT4 has no built-in path.
    defaultIni().eraseSection(QStringLiteral("Devices"));
    EXPECT_EQ(portDevicePath(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
    EXPECT_EQ(portDevicePath(QStringLiteral("lpt3")), QStringLiteral("/dev/lp2"));
    EXPECT_EQ(portDevicePath(QStringLiteral("LPT4")), QString());
    defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT2"), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(portDevicePath(QStringLiteral("LPT2")), QStringLiteral("/dev/usb/lp0"));

    defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT1"), m_port);
    ASSERT_TRUE(writeToPort(QStringLiteral("LPT1"), QByteArray("ab")).ok());
    ASSERT_TRUE(writeToDevice(m_port, QByteArray("c")).ok());
    // Both writes are appended, so the second one must not truncate what the first one left in the
    // file.
    EXPECT_EQ(readFile(m_port), QByteArray("abc"));
    // A device file that is not there is never created.
    const QString missing = m_folder.filePath(QStringLiteral("lp9"));
    defaultIni().writeString(QStringLiteral("Devices"), QStringLiteral("LPT1"), missing);
    const Result<void> refused = writeToPort(QStringLiteral("LPT1"), QByteArray("x"));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(refused.ok() ? QString() : refused.message(), QStringLiteral("未能打开LPT1端口！"));
}

class LookUpTest : public ::testing::TestWithParam<DbKind>
{
};

TEST_P(LookUpTest, ReadsPointsBarcodeAndBalanceOfTheDocument)
{
    testing_support::TestDatabase testDb(GetParam());
    REQUIRE_ENGINE(testDb);
    Database& db = *testDb.db();
    db.execute(QStringLiteral("create table BM_WLDW (BM varchar(20), LJJF numeric(12,2), SYJF numeric(12,2), "
                              "WLYE numeric(12,2))"));
    db.execute(QStringLiteral("insert into BM_WLDW values ('C1', 120.5, 20, 300)"));
    db.execute(QStringLiteral("create table BM_SP (BM varchar(20), TM varchar(20))"));
    db.execute(QStringLiteral("insert into BM_SP values ('P1', '6901234567892')"));

    DataModule module;
    setDataModule(&module);
    // The module takes ownership of its connection, so it gets a second one, and testDb keeps the
    // connection that created the tables.
    std::unique_ptr<Database> connection = testDb.connectAgain();
    module.setMainConnection(std::move(connection));
    DataSet master;
    master.setFields({QStringLiteral("DWBM"), QStringLiteral("WJS")});
    master.append();
    master.setValue(0, QStringLiteral("DWBM"), QStringLiteral("C1"));
    master.setValue(0, QStringLiteral("WJS"), 50.0);
    DataSet lines;
    lines.setFields({QStringLiteral("SPBM")});
    lines.setValue(lines.append(), QStringLiteral("SPBM"), QStringLiteral("P1"));

    const Result<QString> line =
        ExpandReceiptLine(&master, &lines, 0, QStringLiteral("[ljjf]|[syjf]|[txm]|[qz_all]|[qz_prior]"));
    // Cleared before the assertion, because a failing ASSERT returns at once and would leave the
    // global pointer on a local module.
    setDataModule(nullptr);
    ASSERT_TRUE(line.ok()) << line.message().toStdString();
    // [qz_prior] is the balance without this document: 300 from WLYE less the 50 in WJS gives 250.
    // Points print without padded decimals, 120.5 and not 120.50.
    EXPECT_EQ(*line, QStringLiteral("120.5|20|6901234567892|300|250"));
}

INSTANTIATE_TEST_SUITE_P(Engines, LookUpTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
