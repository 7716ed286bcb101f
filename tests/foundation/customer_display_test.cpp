/*
 * Checks the customer display by letting it write to a pseudo terminal and reading the bytes back
 * at the other end. A test maps a port name to the terminal's path in the Devices section of the
 * settings, puts model and port into the data module's context, and then opens the display, which
 * takes both from there. The mapping and the context therefore have to be in place before OpenGX.
 * The bytes, speeds and amount texts are also checked through free functions that need no port.
 * The remaining tests cover displays that are not configured, cannot be opened, are of an unknown
 * model or have been closed.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/devices/customer_display.h"
#include "foundation/session/data_module.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using testing_support::PseudoTerminal;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// Makes its own data module the global one for the length of a test. TearDown resets the pointer
// before the member is destroyed, so no later test sees a module that is gone.
class CustomerDisplayTest : public testing::Test
{
protected:
    void SetUp() override { foundation::setDataModule(&m_module); }
    void TearDown() override { foundation::setDataModule(nullptr); }

    // Writes straight into the context, past the settings file, so it takes effect at the next
    // OpenGX without LoadSystemOptions.
    void configure(const QString& model, const QString& port)
    {
        m_module.context().displayModel = model;
        m_module.context().displayPort = port;
    }
    // The key is a port name such as COM3 and the value the device path that is opened for it.
    static void setDevice(const QString& key, const QString& value)
    {
        foundation::defaultIni().writeString(QStringLiteral("Devices"), key, value);
    }

    // Members are built in this order and destroyed in reverse: the folder exists before the
    // module and outlives it, and the prompter outlives the scope that refers to it.
    testing_support::TempProgramFolder m_folder;
    foundation::DataModule m_module;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

struct ShowCase
{
    const char* model;
    // A termios constant such as B2400, compared with what the terminal reports; displayBaudRate
    // gives the plain number instead.
    speed_t speed;
    int mode;
    double amount;
    QByteArray bytes; // hex, a blank between bytes
};

// gtest finds this function through the namespace of ShowCase and uses it to print a failing case.
// Without it the parameter would appear as a dump of raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os)
{
    *os << c.model << " mode " << c.mode << ' ' << c.amount;
}

class DisplayBytesTest : public CustomerDisplayTest, public testing::WithParamInterface<ShowCase>
{
};

TEST_P(DisplayBytesTest, SendsTheModelsBytesAtItsSpeed)
{
    const ShowCase& c = GetParam();
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(QStringLiteral("COM3"), pty.slavePath());
    configure(QString::fromLatin1(c.model), QStringLiteral("COM3"));
    foundation::CustomerDisplay display;

    ASSERT_TRUE(display.OpenGX());
    display.ShowGX(c.mode, c.amount);

    // The expected text sets how many bytes to read. fromHex skips the blanks and toHex writes
    // lower case, so the table has to be in lower case with single blanks.
    EXPECT_EQ(pty.read(QByteArray::fromHex(c.bytes).size()).toHex(' '), c.bytes);
    EXPECT_EQ(pty.outputSpeed(), c.speed);
    // The same sequence must come from the function that builds the bytes without a port.
    EXPECT_EQ(foundation::displayBytes(QString::fromLatin1(c.model), c.mode, c.amount).toHex(' '), c.bytes);
}

// ESC Q A, the amount text and CR carry the amount: "1234.50" is 31 32 33 34 2e 35 30, "86.50" 38 36 2e 35 30.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FourModels, DisplayBytesTest,
    testing::Values(
        ShowCase{"VT-LED8CV", B2400, 2, 1234.5, "1b 51 41 31 32 33 34 2e 35 30 0d 1b 73 32"},
        ShowCase{"VT-LED8CV", B2400, 3, 1234.5, "1b 51 41 31 32 33 34 2e 35 30 0d 1b 73 33"},
        ShowCase{"VT-LED8CV", B2400, 4, 1234.5, "1b 51 41 31 32 33 34 2e 35 30 0d 1b 73 34"},
        ShowCase{"VT-LED8CV", B2400, 5, 0, "0c"},
        ShowCase{"VT-LED8CV", B2400, 1, 1234.5, "1b 51 41 31 32 33 34 2e 35 30 0d"},
        ShowCase{"DIY PD-LED8", B2400, 2, 86.5, "1b 51 41 38 36 2e 35 30 0d 1b 73 32"},
        ShowCase{"DIY PD-LED8", B2400, 5, 86.5, "0c"},
        ShowCase{"DIY PD-LED8", B2400, 7, 0, "1b 51 41 30 2e 30 30 0d"},
        ShowCase{"HK-VC110", B9600, 3, 100, "1b 51 41 31 30 30 2e 30 30 0d 1b 73 33"},
        ShowCase{"HK-VC110", B9600, 4, 13.5, "1b 51 41 31 33 2e 35 30 0d 1b 73 34"},
        ShowCase{"HK-VC110", B9600, 5, 13.5, "0c"},
        ShowCase{"LANPOS IC-851", B9600, 2, 86.5, "1b 0c 1b 73 02 01 1b 0c 1b 73 05 00 1b 51 41 38 36 2e 35 30 0d"},
        ShowCase{"LANPOS IC-851", B9600, 4, 13.5, "1b 0c 1b 73 05 01 1b 0c 1b 73 02 00 1b 51 41 31 33 2e 35 30 0d"},
        ShowCase{"LANPOS IC-851", B9600, 3, 100, "1b 51 41 31 30 30 2e 30 30 0d"},
        ShowCase{"LANPOS IC-851", B9600, 5, 0, "1b 51 41 30 2e 30 30 0d"},
        // The last eight characters of "1234567.89".
        ShowCase{"LANPOS IC-851", B9600, 1, 1234567.89, "1b 51 41 33 34 35 36 37 2e 38 39 0d"}));
// clang-format on

TEST(DisplayAmountTextTest, TwoDecimalsAndTheLastEightCharacters)
{
    EXPECT_EQ(foundation::displayAmountText(86.5), QStringLiteral("86.50"));
    EXPECT_EQ(foundation::displayAmountText(0), QStringLiteral("0.00"));
    // Rounding alone would leave "-0.00"; the sign has to go.
    EXPECT_EQ(foundation::displayAmountText(-0.001), QStringLiteral("0.00"));
    // "123456.78" has nine characters, so the leading 1 is cut and the low digits stay.
    EXPECT_EQ(foundation::displayAmountText(123456.78), QStringLiteral("23456.78"));
    EXPECT_EQ(foundation::displayAmountText(1234567.89), QStringLiteral("34567.89"));
    EXPECT_EQ(foundation::displayAmountText(12345.678), QStringLiteral("12345.68"));
}

TEST(DisplayBaudRateTest, TwoSpeedsAndNoneForAnUnknownModel)
{
    EXPECT_EQ(foundation::displayBaudRate(QStringLiteral("DIY PD-LED8")), 2400);
    EXPECT_EQ(foundation::displayBaudRate(QStringLiteral("VT-LED8CV")), 2400);
    EXPECT_EQ(foundation::displayBaudRate(QStringLiteral("HK-VC110")), 9600);
    EXPECT_EQ(foundation::displayBaudRate(QStringLiteral("LANPOS IC-851")), 9600);
    // Speed 0 marks a model that is not known, and its byte sequence is empty.
    EXPECT_EQ(foundation::displayBaudRate(QStringLiteral("PD-2000")), 0);
    EXPECT_EQ(foundation::displayBaudRate(QString()), 0);
    EXPECT_TRUE(foundation::displayBytes(QStringLiteral("PD-2000"), 2, 1).isEmpty());
}

TEST_F(CustomerDisplayTest, TheNamedCallsShowTotalReceivedChangeAndClear)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(QStringLiteral("COM5"), pty.slavePath());
    configure(QStringLiteral("HK-VC110"), QStringLiteral("COM5"));
    foundation::CustomerDisplay display;
    ASSERT_TRUE(display.OpenGX());

    display.showTotal(86.5);
    // Twelve bytes: three of prefix, five for "86.50", one CR and three for the total indicator.
    // "100.00" below is one character longer and takes 13.
    EXPECT_EQ(pty.read(12).toHex(), "1b514138362e35300d1b7332");
    display.showReceived(100);
    EXPECT_EQ(pty.read(13).toHex(), "1b51413130302e30300d1b7333");
    // A due above the amount received leaves no change; the display shows 0.00, never a negative amount.
    display.showChange(-13.5);
    // The amount is raised to zero before it is formatted, so "0.00" makes 11 bytes.
    EXPECT_EQ(pty.read(11).toHex(), "1b5141302e30300d1b7334");
    display.clear();
    EXPECT_EQ(pty.read(1).toHex(), "0c");
}

TEST_F(CustomerDisplayTest, NoModelOrNoPortOpensNothingAndSendsNothing)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(QStringLiteral("COM3"), pty.slavePath());
    // "无顾显" is taken as no model when the settings are read.
    foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("GXType"), QStringLiteral("无顾显"));
    foundation::defaultIni().writeString(QStringLiteral("Public"), QStringLiteral("GXPort"), QStringLiteral("COM3"));
    m_module.LoadSystemOptions();
    EXPECT_TRUE(m_module.context().displayModel.isEmpty());

    // Each round leaves out one of the two settings; either gap is enough to keep the port closed.
    // The calls on the closed display must do nothing.
    for (const auto& [model, port] :
         {std::pair{QString(), QStringLiteral("COM3")}, std::pair{QStringLiteral("VT-LED8CV"), QString()}}) {
        configure(model, port);
        foundation::CustomerDisplay display;
        EXPECT_FALSE(display.OpenGX());
        EXPECT_FALSE(display.isOpen());
        display.showTotal(86.5);
        display.clear();
    }
    EXPECT_EQ(pty.read(0), QByteArray());
    // A shop without a display is a normal setup, so no box appears.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(CustomerDisplayTest, APortThatCannotBeOpenedIsReportedOnceAndTheDisplayStaysQuiet)
{
    setDevice(QStringLiteral("COM2"), QStringLiteral("/nonexistent/COM2"));
    configure(QStringLiteral("VT-LED8CV"), QStringLiteral("COM2"));
    // The message names the configured port, not the device path behind it.
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("打开COM2端口(顾显)失败！"));
    foundation::CustomerDisplay display;

    EXPECT_FALSE(display.OpenGX());
    // Checked before the next call, so the one message is known to come from OpenGX.
    m_prompter.verifyAllUsed();
    EXPECT_FALSE(display.isOpen());
    display.showTotal(86.5); // nothing to write to, and nothing more to say
}

// The terminal is there and could be opened, so the refusal comes from the model, which has no
// speed. The user gets the same message as for a port that fails.
TEST_F(CustomerDisplayTest, AnUnknownModelIsRefusedInsteadOfOpenedWithoutASpeed)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(QStringLiteral("COM4"), pty.slavePath());
    configure(QStringLiteral("PD-2000"), QStringLiteral("COM4"));
    m_prompter.expectMessage(QStringLiteral("提示："), QStringLiteral("打开COM4端口(顾显)失败！"));
    foundation::CustomerDisplay display;

    EXPECT_FALSE(display.OpenGX());
    display.ShowGX(2, 86.5);
    EXPECT_EQ(pty.read(0), QByteArray());
}

TEST_F(CustomerDisplayTest, OpensOnceAndIsQuietAfterClosing)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(QStringLiteral("COM3"), pty.slavePath());
    configure(QStringLiteral("VT-LED8CV"), QStringLiteral("COM3"));
    foundation::CustomerDisplay display;
    ASSERT_TRUE(display.OpenGX());
    // Opening again keeps the open port, whatever the settings say now.
    configure(QStringLiteral("HK-VC110"), QStringLiteral("COM9"));
    // COM9 has no device entry, and the clear byte still arrives at the terminal of COM3, so the
    // first port is the one in use.
    EXPECT_TRUE(display.OpenGX());
    display.clear();
    EXPECT_EQ(pty.read(1).toHex(), "0c");

    display.close();
    EXPECT_FALSE(display.isOpen());
    display.showTotal(1);
    EXPECT_EQ(pty.read(0), QByteArray());
}

} // namespace
