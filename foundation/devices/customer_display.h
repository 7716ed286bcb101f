#pragma once
// The customer display: the small numeric pole display on the counter that shows the customer the total
// due, the amount handed over and the change. The counter sale opens it when its window opens, writes it
// whenever one of those amounts changes, clears it after each posted sale and releases it on closing.
// Four models are known, on two byte protocols and two speeds; the model and the serial port are the
// operator context's `displayModel` and `displayPort` ([Public] GXType and GXPort).

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

namespace foundation {

/// What the display is asked to show: the first argument of `ShowGX`. Other values show the bare amount.
enum class DisplayMode { Total = 2, Received = 3, Change = 4, Clear = 5 };

/// The amount as the display shows it: two decimals, no leading blanks, the last eight characters.
QString displayAmountText(double amount);

/// The speed of a display model: 2400 for DIY PD-LED8 and VT-LED8CV, 9600 for HK-VC110 and LANPOS IC-851,
/// 0 for any other name.
int displayBaudRate(const QString& model);

/// The bytes `model` is sent to show `amount` in `mode`; empty for a model that is not known.
QByteArray displayBytes(const QString& model, int mode, double amount);

/// The display of one counter window: opened once, written on every change of the amounts, released when
/// the window closes (or the object goes).
class CustomerDisplay
{
public:
    CustomerDisplay();
    ~CustomerDisplay();
    CustomerDisplay(const CustomerDisplay&) = delete;
    CustomerDisplay& operator=(const CustomerDisplay&) = delete;

    /// Opens the display of the operator context unless its model or port is empty or it is open already;
    /// a port that cannot be opened (or a model that is not known) is reported with
    /// "打开" + port + "端口(顾显)失败！" and leaves it closed. True when the display is open afterwards.
    bool OpenGX();
    /// True once OpenGX opened the port, until close().
    bool isOpen() const;
    /// Sends the bytes of `mode` and `amount`; nothing while the display is closed. Write errors are not
    /// reported: the sale goes on without the display.
    void ShowGX(int mode, double amount);
    /// The total due `YJS` (mode 2).
    void showTotal(double due);
    /// The amount received `SK` while it is typed (mode 3).
    void showReceived(double received);
    /// The change `ZL` (mode 4); a negative change, received below the due amount, shows as 0.00.
    void showChange(double change);
    /// Clears the display after a posted sale (mode 5).
    void clear();
    /// Releases the port; the display is closed afterwards.
    void close();

private:
    QString m_model;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace foundation
