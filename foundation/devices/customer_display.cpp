#include "foundation/devices/customer_display.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/devices/cash_drawer.h"
#include "foundation/session/data_module.h"

#include <QSerialPort>

namespace foundation {
namespace {

// A display answers nothing; the wait only bounds a port held up by flow control, so that a stuck
// display cannot hold the counter for long.
constexpr int kWriteWaitMs = 500;

const QString kSlowModels = QStringLiteral("DIY PD-LED8,VT-LED8CV");
const QString kFastModels = QStringLiteral("LANPOS IC-851,HK-VC110");
const QString kEscQModels = QStringLiteral("DIY PD-LED8,VT-LED8CV,HK-VC110");
const QString kLanposModel = QStringLiteral("LANPOS IC-851");

/// A model is recognised by its name standing in a list text.
bool listed(const QString& list, const QString& model)
{
    return !model.isEmpty() && list.contains(model);
}

/// ESC "Q" "A", the amount text and a carriage return: the amount itself in both protocols.
QByteArray amountBytes(double amount)
{
    return QByteArray("\x1B\x51\x41", 3) + displayAmountText(amount).toLatin1() + '\r';
}

} // namespace

QString displayAmountText(double amount)
{
    const double rounded = roundToDecimals(2, amount);
    const QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
    return text.right(8);
}

int displayBaudRate(const QString& model)
{
    if (listed(kSlowModels, model))
        return 2400;
    if (listed(kFastModels, model))
        return 9600;
    return 0;
}

QByteArray displayBytes(const QString& model, int mode, double amount)
{
    if (listed(kEscQModels, model)) {
        switch (mode) {
        case static_cast<int>(DisplayMode::Total):
        case static_cast<int>(DisplayMode::Received):
        case static_cast<int>(DisplayMode::Change):
            return amountBytes(amount) + QByteArray("\x1B\x73", 2) + static_cast<char>('0' + mode);
        case static_cast<int>(DisplayMode::Clear):
            return QByteArray("\x0C", 1);
        default:
            return amountBytes(amount);
        }
    }
    if (model == kLanposModel) {
        // The zero bytes are data: the lengths are given, not left to the terminating zero.
        switch (mode) {
        case static_cast<int>(DisplayMode::Total):
            return QByteArray("\x1B\x0C\x1B\x73\x02\x01\x1B\x0C\x1B\x73\x05\x00", 12) + amountBytes(amount);
        case static_cast<int>(DisplayMode::Change):
            return QByteArray("\x1B\x0C\x1B\x73\x05\x01\x1B\x0C\x1B\x73\x02\x00", 12) + amountBytes(amount);
        default:
            return amountBytes(amount);
        }
    }
    return {};
}

CustomerDisplay::CustomerDisplay() = default;

CustomerDisplay::~CustomerDisplay()
{
    close();
}

bool CustomerDisplay::OpenGX()
{
    if (isOpen())
        return true;
    const OperatorContext& context = dm().context();
    const QString model = context.displayModel;
    const QString portName = context.displayPort;
    if (model.isEmpty() || portName.isEmpty())
        return false;
    // A model in neither list has no speed: it is refused rather than opened at a rate that cannot work.
    const int baudRate = displayBaudRate(model);
    bool numbered = false;
    const int number = portName.right(1).toInt(&numbered);
    auto port = std::make_unique<QSerialPort>();
    if (baudRate > 0 && numbered) {
        port->setPortName(serialPortDevicePath(number));
        if (port->open(QIODevice::WriteOnly) && !port->setBaudRate(baudRate))
            port->close();
    }
    if (!port->isOpen()) {
        prompter().message(QStringLiteral("提示："),
                           QStringLiteral("打开") + portName + QStringLiteral("端口(顾显)失败！"),
                           MessageIcon::Warning);
        return false;
    }
    m_model = model;
    m_port = std::move(port);
    return true;
}

bool CustomerDisplay::isOpen() const
{
    return m_port && m_port->isOpen();
}

void CustomerDisplay::ShowGX(int mode, double amount)
{
    if (!isOpen())
        return;
    const QByteArray bytes = displayBytes(m_model, mode, amount);
    if (bytes.isEmpty())
        return;
    m_port->write(bytes);
    m_port->waitForBytesWritten(kWriteWaitMs);
}

void CustomerDisplay::showTotal(double due)
{
    ShowGX(static_cast<int>(DisplayMode::Total), due);
}

void CustomerDisplay::showReceived(double received)
{
    ShowGX(static_cast<int>(DisplayMode::Received), received);
}

void CustomerDisplay::showChange(double change)
{
    ShowGX(static_cast<int>(DisplayMode::Change), change < 0 ? 0.0 : change);
}

void CustomerDisplay::clear()
{
    ShowGX(static_cast<int>(DisplayMode::Clear), 0);
}

void CustomerDisplay::close()
{
    if (m_port && m_port->isOpen())
        m_port->close();
    m_port.reset();
    m_model.clear();
}

} // namespace foundation
