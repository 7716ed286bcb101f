/*
 * Drives OpenCashDrawer over the outputs a till can be set to: serial and LPT ports, the USB port
 * library, a raw printer job and an external program. Output, command and baud rate sit in the
 * DataModule context, which the fixture installs globally, so each test calls configure() before
 * opening the drawer. The "Devices" section of the ini maps a port name to a path, which lets
 * tests aim it at a pseudo terminal or at nothing. Messages must be announced to the scripted
 * prompter before the drawer is opened.
 */
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/print/receipt_printer.h"
#include "foundation/session/data_module.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/test_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using foundation::dm;
using testing_support::PseudoTerminal;
using testing_support::readBytes;
using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

const QString kCaption = QStringLiteral("提示");
// Starts the messages that carry a reason. The port library's two messages, for a failed load and
// a failed connection, are expected without it.
const QString kFailure = QStringLiteral("弹出钱箱失败！原因：");

// Keeps the last raw job instead of printing it, so a test can check target and bytes. An empty
// jobData means no bytes arrived.
class FakePrinters : public foundation::RawPrinterBackend
{
public:
    QStringList installed;
    QString defaultName;
    QString jobPrinter;
    QByteArray jobData;

    QStringList printers() const override { return installed; }
    QString defaultPrinter() const override { return defaultName; }
    foundation::Result<void> printRaw(const QString& printer, const QString&, const QByteArray& data) override
    {
        jobPrinter = printer;
        jobData = data;
        return {};
    }
};

class CashDrawerTest : public testing::Test
{
protected:
    void SetUp() override { foundation::setDataModule(&m_module); }
    // A FakePrinters is a local of its test body and is already destroyed when this runs, so the
    // global pointer to it has to be cleared before another test opens a drawer.
    void TearDown() override
    {
        foundation::setRawPrinterBackend(nullptr);
        foundation::setCurrentReceiptPrinter({});
        foundation::setDataModule(nullptr);
    }

    void configure(const QString& output, const QString& command, const QString& baudRate = QStringLiteral("9600"))
    {
        m_module.context().drawerOutput = output;
        m_module.context().drawerCommand = command;
        m_module.context().drawerBaudRate = baudRate;
    }
    static void setDevice(const QString& key, const QString& value)
    {
        foundation::defaultIni().writeString(QStringLiteral("Devices"), key, value);
    }
    /// Opens the drawer on a working serial port: what a failure before must not have disturbed.
    void expectSerialDrawerWorks()
    {
        PseudoTerminal pty;
        ASSERT_TRUE(pty.isOpen());
        setDevice(QStringLiteral("COM3"), pty.slavePath());
        configure(QStringLiteral("COM3"), QStringLiteral("01"));
        foundation::OpenCashDrawer();
        // Preset 01 is the shortest one, three bytes, so exactly three are read.
        EXPECT_EQ(pty.read(3), QByteArray::fromHex("1b7007"));
    }

    // Members are built in this order and destroyed in reverse: the folder outlives the module,
    // and the prompter outlives the scope that refers to it.
    testing_support::TempProgramFolder m_folder;
    foundation::DataModule m_module;
    ScriptedPrompter m_prompter;
    ScopedPrompter m_scope{m_prompter};
};

struct CommandCase
{
    QString command;
    QByteArray bytes; // hex
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CommandCase.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << '"' << c.command.toStdString() << '"';
}

class DrawerKickBytesTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(DrawerKickBytesTest, FirstTwoCharactersChooseThePreset)
{
    EXPECT_EQ(foundation::drawerKickBytes(GetParam().command).toHex(), GetParam().bytes);
}

// The first two characters are read as one number and the rest is ignored: "07:Chr(27)..." gives
// 7, hence 1b 70 00 64 96, which is 27, 'p', 0, 100, 150. A lone "7" works too. Whatever does not
// give 1 to 7, such as "1x", "00", "-1", "08" or an empty command, gets the bytes of preset 04.
INSTANTIATE_TEST_SUITE_P(
    Presets, DrawerKickBytesTest,
    testing::Values(CommandCase{QStringLiteral("01:chr(27)+'p'+chr(7)"), "1b7007"},
                    CommandCase{QStringLiteral("02:chr(27)+'p'+chr(0)+chr(17)+chr(8)"), "1b70001108"},
                    CommandCase{QStringLiteral("03"), "1b700005ff"}, CommandCase{QStringLiteral("04"), "1b700032c8"},
                    CommandCase{QStringLiteral("05"), "1b70003cff"}, CommandCase{QStringLiteral("06"), "1b70003cf0"},
                    CommandCase{QStringLiteral("07:Chr(27)+'p'+Chr(0)+Chr(100)+Chr(150)"), "1b70006496"},
                    CommandCase{QStringLiteral("7"), "1b70006496"}, CommandCase{QString(), "1b700032c8"},
                    CommandCase{QStringLiteral("xx"), "1b700032c8"}, CommandCase{QStringLiteral("1x"), "1b700032c8"},
                    CommandCase{QStringLiteral("00"), "1b700032c8"}, CommandCase{QStringLiteral("-1"), "1b700032c8"},
                    CommandCase{QStringLiteral("08"), "1b700032c8"}));

struct PortCase
{
    QString output;
    QString baudRate;
    speed_t speed; // 0: not a serial port
};

void PrintTo(const PortCase& c, std::ostream* os)
{
    *os << c.output.toStdString() << ' ' << c.baudRate.toStdString();
}

// Hex text of presets 1 to 7 in order, so preset n is at index n - 1.
const QByteArray kPresetBytes[] = {"1b7007",     "1b70001108", "1b700005ff", "1b700032c8",
                                   "1b70003cff", "1b70003cf0", "1b70006496"};

// Takes its parameter through WithParamInterface because CashDrawerTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class DrawerPortTest : public CashDrawerTest, public testing::WithParamInterface<std::tuple<int, PortCase>>
{
};

TEST_P(DrawerPortTest, SendsThePresetBytesToThePortDevice)
{
    const auto& [preset, port] = GetParam();
    const QString command = QStringLiteral("0%1:").arg(preset);
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    setDevice(port.output, pty.slavePath());
    configure(port.output, command, port.baudRate);

    foundation::OpenCashDrawer();

    const QByteArray expected = kPresetBytes[preset - 1];
    // Two hex characters make one byte: "1b70001108" has 10 characters, so 5 bytes are read.
    EXPECT_EQ(pty.read(expected.size() / 2).toHex(), expected);
    if (port.speed != 0) {
        EXPECT_EQ(pty.outputSpeed(), port.speed);
    }
}

// Range leaves out its upper end, so 7 presets with 3 ports give 21 tests. Neither baud rate is
// the 9600 that configure() defaults to, so a matching speed shows that the setting was used.
INSTANTIATE_TEST_SUITE_P(
    AllPresets, DrawerPortTest,
    testing::Combine(testing::Range(1, 8),
                     testing::Values(PortCase{QStringLiteral("LPT1"), QString(), 0},
                                     PortCase{QStringLiteral("COM3"), QStringLiteral("1800"), B1800},
                                     PortCase{QStringLiteral("COM3"), QStringLiteral("19200"), B19200})));

// Port n maps to ttyS(n - 1), so COM6 is /dev/ttyS5, until the ini names another device. The port
// library likewise defaults to a file in the program folder.
TEST_F(CashDrawerTest, SerialPortsDefaultToTheSystemDevices)
{
    EXPECT_EQ(foundation::serialPortDevicePath(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(foundation::serialPortDevicePath(6), QStringLiteral("/dev/ttyS5"));
    setDevice(QStringLiteral("COM6"), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(foundation::serialPortDevicePath(6), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(foundation::portApiPath(), m_folder.filePath(QStringLiteral("libPortApi.so")));
}

struct FailureCase
{
    QString output;
    QString command;
    QString baudRate;
    QString message; // empty: nothing is shown
};

// The quotes keep an empty field visible in the test name output.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << '"' << c.output.toStdString() << "\" \"" << c.command.toStdString() << "\" \"" << c.baudRate.toStdString()
        << '"';
}

class DrawerFailureTest : public CashDrawerTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(DrawerFailureTest, ReportsTheFailureAndLeavesTheDrawerWorking)
{
    const FailureCase& c = GetParam();
    // Ports that do not exist, and a library that is not there.
    for (const char* key : {"COM1", "COM2", "LPT2"})
        setDevice(QLatin1String(key), QStringLiteral("/nonexistent/") + QLatin1String(key));
    if (!c.message.isEmpty())
        m_prompter.expectMessage(kCaption, c.message);
    configure(c.output, c.command, c.baudRate);

    foundation::OpenCashDrawer();

    // Checked before the drawer is opened a second time, so the message is tied to the failing
    // call.
    m_prompter.verifyAllUsed();
    expectSerialDrawerWorks();
}

// The COM1 case also points at a path that does not exist, yet the expected reason is the baud
// rate, so that error has to win over the failed open. For "COMx" the text after COM is taken as
// the port number, which gives "[x]". USB1 fails because the ini names no library and the program
// folder holds none.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DrawerFailureTest,
    testing::Values(FailureCase{QStringLiteral("COM2"), QStringLiteral("01"), QStringLiteral("9600"),
                                kFailure + QStringLiteral("未能打开COM2端口！")},
                    FailureCase{QStringLiteral("LPT2"), QStringLiteral("01"), QString(),
                                kFailure + QStringLiteral("未能打开LPT2端口！")},
                    FailureCase{QStringLiteral("COM1"), QStringLiteral("01"), QStringLiteral("abc"),
                                kFailure + QStringLiteral("[abc]不是有效的整数")},
                    FailureCase{QStringLiteral("COMx"), QStringLiteral("01"), QStringLiteral("9600"),
                                kFailure + QStringLiteral("[x]不是有效的整数")},
                    FailureCase{QStringLiteral("USB1"), QStringLiteral("01"), QString(),
                                QStringLiteral("打开端口读写接口(PortApi.dll)失败！")},
                    // A program is started only for "指令"; a start here would have been reported as failed.
                    FailureCase{QString(), QStringLiteral("/nonexistent/drawer"), QString(), QString()},
                    FailureCase{QStringLiteral("钱箱"), QStringLiteral("/nonexistent/drawer"), QString(), QString()}));

TEST_F(CashDrawerTest, UsbOutputGoesThroughThePortLibrary)
{
    // A handle of the test's own keeps the fake and its log in memory when the drawer lets go of it.
    void* fake = dlopen(FAKE_PORTAPI_PATH, RTLD_NOW);
    ASSERT_NE(fake, nullptr) << dlerror();
    const auto reset = reinterpret_cast<void (*)(bool)>(dlsym(fake, "FakePortApiReset"));
    const auto log = reinterpret_cast<const char* (*)()>(dlsym(fake, "FakePortApiLog"));
    ASSERT_TRUE(reset && log);
    setDevice(QStringLiteral("PortApi"), QStringLiteral(FAKE_PORTAPI_PATH));
    configure(QStringLiteral("USB2"), QStringLiteral("06"));

    // The argument decides whether the fake's IsConnect succeeds. With false the log must end at
    // IsConnect: nothing is sent to a printer that did not connect.
    reset(false);
    m_prompter.expectMessage(kCaption, QStringLiteral("打印机联机失败！"));
    foundation::OpenCashDrawer();
    m_prompter.verifyAllUsed();
    EXPECT_STREQ(log(), "GetUSBPort;IsConnect(USB2);");

    // The library was let go after the failed connection and is loaded again.
    reset(true);
    foundation::OpenCashDrawer();
    // The log holds one run only, since reset started it afresh. Preset 06 reaches the library as
    // spaced upper-case hex text, not as raw bytes.
    EXPECT_STREQ(log(), "GetUSBPort;IsConnect(USB2);SendData(USB2,1B 70 00 3C F0);");
    dlclose(fake);
}

TEST_F(CashDrawerTest, AFileThatIsNotTheLibraryFailsToLoad)
{
    // The path portApiPath() gives when the ini has no PortApi entry, so no setting is needed
    // here.
    const QString path = m_folder.filePath(QStringLiteral("libPortApi.so"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    EXPECT_TRUE(foundation::LoadPortApi());
}

// The current receipt printer differs from the system default, so a job sent to the default would
// show up as "Office".
TEST_F(CashDrawerTest, DriverOutputIsARawJobOnTheCurrentReceiptPrinter)
{
    FakePrinters printers;
    printers.installed = {QStringLiteral("Office"), QStringLiteral("Counter")};
    printers.defaultName = QStringLiteral("Office");
    foundation::setRawPrinterBackend(&printers);
    foundation::setCurrentReceiptPrinter(QStringLiteral("Counter"));
    configure(QStringLiteral("驱动"), QStringLiteral("02"));

    foundation::OpenCashDrawer();

    EXPECT_EQ(printers.jobPrinter, QStringLiteral("Counter"));
    EXPECT_EQ(printers.jobData.toHex(), "1b70001108");
}

// The backend lists no printers and no receipt printer is chosen, so the job has no target.
TEST_F(CashDrawerTest, DriverOutputWithoutAPrinterReportsTheMissingDriver)
{
    FakePrinters printers;
    foundation::setRawPrinterBackend(&printers);
    configure(QStringLiteral("驱动"), QStringLiteral("02"));
    m_prompter.expectMessage(kCaption, kFailure + QStringLiteral("没有正确安装打印机驱动程序！"));

    foundation::OpenCashDrawer();

    EXPECT_TRUE(printers.jobData.isEmpty());
}

TEST_F(CashDrawerTest, CommandChoiceStartsTheProgram)
{
    // The program announces its start through a named pipe, which the test reads without sleeping.
    const QByteArray fifo = m_folder.filePath(QStringLiteral("started")).toLocal8Bit();
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // The reader opens first because the script's redirection into the pipe blocks until someone
    // reads. O_NONBLOCK keeps this open from waiting in turn for a writer.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The space in the name checks that the command is started as one path and not split into
    // program and argument.
    const QString program = m_folder.filePath(QStringLiteral("open drawer.sh"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started > '" + fifo + "'\n");
    // Linux refuses to execute a file that is still open for writing, so the script is closed
    // before the drawer starts it.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    configure(QStringLiteral("指令"), program);

    foundation::OpenCashDrawer();

    // "started" and its newline make 8 bytes.
    EXPECT_EQ(readBytes(reader, 8), "started\n");
    ::close(reader);
}

TEST_F(CashDrawerTest, CommandChoiceReportsAProgramThatCannotStart)
{
    configure(QStringLiteral("指令"), m_folder.filePath(QStringLiteral("missing")));
    // The reason is the process start's own text for a missing file.
    m_prompter.expectMessage(kCaption, kFailure + QStringLiteral("execv: ") + QString::fromLocal8Bit(strerror(ENOENT)));

    foundation::OpenCashDrawer();
}

} // namespace
