#include "foundation/devices/cash_drawer.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/result.h"
#include "foundation/print/receipt_printer.h"
#include "foundation/session/data_module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QSerialPort>

#include <array>

namespace foundation {
namespace {

const QString kDevicesSection = QStringLiteral("Devices");
const QString kCaption = QStringLiteral("提示");

// A serial write of a few bytes is done at once; the wait only matters for a port held up by flow control.
constexpr int kSerialWriteWaitMs = 2000;

/// A device path of section `Devices`; an empty value counts as missing.
QString deviceSetting(const QString& key, const QString& defaultPath)
{
    const QString path = defaultIni().readString(kDevicesSection, key);
    return path.isEmpty() ? defaultPath : path;
}

QString cannotOpenPort(const QString& port)
{
    return QStringLiteral("未能打开") + port + QStringLiteral("端口！");
}

/// A number as the settings give it; the failure text names the value that is not one.
Result<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return Result<int>::fail(QStringLiteral("[%1]不是有效的整数").arg(text));
    return value;
}

// The USB port library stays loaded after a successful send, as the drawer may be opened again at once.
using GetUSBPortFunction = int (*)();
using IsConnectFunction = bool (*)(const char* port);
using SendDataFunction = int (*)(const char* port, const char* data, int length);

struct PortApiLibrary
{
    QLibrary library;
    QString path; ///< the setting it was loaded from
    GetUSBPortFunction getUSBPort = nullptr;
    IsConnectFunction isConnect = nullptr;
    SendDataFunction sendData = nullptr;

    void unload()
    {
        path.clear();
        getUSBPort = nullptr;
        isConnect = nullptr;
        sendData = nullptr;
        if (library.isLoaded())
            library.unload();
    }
};

PortApiLibrary& portApi()
{
    static PortApiLibrary api;
    return api;
}

template <typename Function> Function entryPoint(QLibrary& library, const char* name)
{
    return reinterpret_cast<Function>(library.resolve(name));
}

void sendToUsbPort(const QString& port, const QByteArray& bytes)
{
    if (LoadPortApi()) {
        prompter().message(kCaption, QStringLiteral("打开端口读写接口(PortApi.dll)失败！"), MessageIcon::Warning);
        return;
    }
    PortApiLibrary& api = portApi();
    const QByteArray portName = port.toLocal8Bit();
    api.getUSBPort();
    if (!api.isConnect(portName.constData())) {
        prompter().message(kCaption, QStringLiteral("打印机联机失败！"), MessageIcon::Warning);
        api.unload();
        return;
    }
    api.sendData(portName.constData(), bytes.constData(), static_cast<int>(bytes.size()));
}

// One serial port at a time, left open after a drawer opening like a serial printer line; it is opened
// again on each use so that a changed port or speed takes effect.
QSerialPort& drawerSerialPort()
{
    static QPointer<QSerialPort> port;
    if (!port)
        port = new QSerialPort(QCoreApplication::instance());
    return *port;
}

bool openSerialPort(int number, int baudRate)
{
    QSerialPort& port = drawerSerialPort();
    if (port.isOpen())
        port.close();
    port.setPortName(serialPortDevicePath(number));
    if (!port.open(QIODevice::WriteOnly))
        return false;
    if (!port.setBaudRate(baudRate)) {
        port.close();
        return false;
    }
    return true;
}

Result<void> sendToSerialPort(const QString& output, const QString& baudRateText, const QByteArray& bytes)
{
    const Result<int> number = wholeNumber(output.right(1));
    if (!number)
        return number.failure();
    const Result<int> baudRate = wholeNumber(baudRateText);
    if (!baudRate)
        return baudRate.failure();
    if (!openSerialPort(*number, *baudRate))
        return Result<void>::fail(cannotOpenPort(output));
    // What the port does with the bytes is not checked, as a drawer gives no answer.
    QSerialPort& port = drawerSerialPort();
    port.write(bytes);
    port.waitForBytesWritten(kSerialWriteWaitMs);
    return {};
}

/// The program is the whole command text, started without a shell so that nothing in it is interpreted.
Result<void> startDrawerProgram(const QString& program)
{
    QProcess process;
    process.setProgram(program);
    if (!process.startDetached())
        return Result<void>::fail(process.errorString());
    return {};
}

} // namespace

QByteArray drawerKickBytes(const QString& command)
{
    static const std::array<QByteArray, 7> presets = {
        QByteArray("\x1B\x70\x07", 3),         QByteArray("\x1B\x70\x00\x11\x08", 5),
        QByteArray("\x1B\x70\x00\x05\xFF", 5), QByteArray("\x1B\x70\x00\x32\xC8", 5),
        QByteArray("\x1B\x70\x00\x3C\xFF", 5), QByteArray("\x1B\x70\x00\x3C\xF0", 5),
        QByteArray("\x1B\x70\x00\x64\x96", 5),
    };
    bool ok = false;
    int preset = command.left(2).toInt(&ok);
    if (!ok || preset < 1 || preset > static_cast<int>(presets.size()))
        preset = 4;
    return presets[static_cast<size_t>(preset - 1)];
}

QString serialPortDevicePath(int number)
{
    return deviceSetting(QStringLiteral("COM%1").arg(number), QStringLiteral("/dev/ttyS%1").arg(number - 1));
}

QString portApiPath()
{
    return deviceSetting(QStringLiteral("PortApi"), ProgramFolder::filePath(QStringLiteral("libPortApi.so")));
}

bool LoadPortApi()
{
    PortApiLibrary& api = portApi();
    const QString path = portApiPath();
    if (api.sendData && api.path == path)
        return false;
    api.unload();
    api.library.setFileName(path);
    if (!api.library.load())
        return true;
    api.path = path;
    api.getUSBPort = entryPoint<GetUSBPortFunction>(api.library, "GetUSBPort");
    api.isConnect = entryPoint<IsConnectFunction>(api.library, "IsConnect");
    api.sendData = entryPoint<SendDataFunction>(api.library, "SendData");
    if (!api.getUSBPort || !api.isConnect || !api.sendData) {
        api.unload();
        return true;
    }
    return false;
}

void OpenCashDrawer()
{
    const OperatorContext& context = dm().context();
    const QString& output = context.drawerOutput;
    const QByteArray bytes = drawerKickBytes(context.drawerCommand);
    Result<void> done;
    if (output.contains(u"LPT")) {
        done = writeToPort(output, bytes);
    } else if (output.contains(u"USB")) {
        sendToUsbPort(output, bytes);
    } else if (output == u"驱动") {
        done = writeRawToPrinter(currentReceiptPrinter(), bytes);
    } else if (output.contains(u"COM")) {
        done = sendToSerialPort(output, context.drawerBaudRate, bytes);
    } else if (output == u"指令") {
        // Only the explicit choice starts a program: an empty or unknown output must never run the preset
        // text that the command box usually holds.
        done = startDrawerProgram(context.drawerCommand);
    }
    if (!done)
        prompter().message(kCaption, QStringLiteral("弹出钱箱失败！原因：") + done.message(), MessageIcon::Warning);
}

} // namespace foundation
