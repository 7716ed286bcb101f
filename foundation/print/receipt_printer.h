#pragma once
// Raw byte output to receipt printers and cash drawers: a parallel-port device file, or a raw job to a
// named printer through the print system. The receipt print and the cash drawer share it, and with it the
// program's current receipt printer, which a receipt print selects and the drawer's printer output reuses.

#include "foundation/db/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

namespace foundation {

/// The program's current printer, which printer output uses when it is given no name: set by the printer
/// set-up to the printer chosen there and by a receipt print to the printer it selected; empty (the
/// default printer) until then.
QString currentReceiptPrinter();
void setCurrentReceiptPrinter(const QString& printer);

/// The device file of a port name: "LPT1" … "LPT3" (any letter case) map to the keys `LPT1` … `LPT3` of
/// section `Devices` of Default.ini, by default /dev/lp0 … /dev/lp2. Empty for any other name.
QString portDevicePath(const QString& port);

/// The print system as the printer output sees it. The real one talks to libcups; tests install a fake.
class RawPrinterBackend
{
public:
    virtual ~RawPrinterBackend() = default;
    /// Names of the installed printers.
    virtual QStringList printers() const = 0;
    /// The default printer; empty when there is none.
    virtual QString defaultPrinter() const = 0;
    /// Sends the bytes unchanged as one raw job; the failure carries the print system's text.
    virtual Result<void> printRaw(const QString& printer, const QString& title, const QByteArray& data) = 0;
};

/// Replaces the print system (tests); nullptr restores libcups. The object stays owned by the caller.
void setRawPrinterBackend(RawPrinterBackend* backend);

/// One open output. Opening is the step that can fail with the user's message; bytes written to a printer
/// are sent as one raw job when the output is closed.
class RawOutput
{
public:
    /// Opens the device file of a port (see portDevicePath()) for writing. Failure: "未能打开" + port + "端口！".
    static Result<std::shared_ptr<RawOutput>> openPort(const QString& port);
    /// Opens a device file given by its path; the failure carries the system's text.
    static Result<std::shared_ptr<RawOutput>> openDevice(const QString& path);
    /// Selects a printer: an empty name, or one that is not installed, selects the default printer.
    /// Failure when there is none: "没有正确安装打印机驱动程序！".
    static Result<std::shared_ptr<RawOutput>> openPrinter(const QString& printer);

    ~RawOutput();
    RawOutput(const RawOutput&) = delete;
    RawOutput& operator=(const RawOutput&) = delete;

    /// The printer selected by openPrinter(); empty for a device file.
    const QString& printerName() const { return m_printer; }
    /// The failure carries the system's text.
    Result<void> write(const QByteArray& data);
    /// Closes the device, or sends the printer job; the failure carries the system's text.
    Result<void> close();

private:
    RawOutput() = default;

    std::unique_ptr<QFile> m_file;
    QString m_printer;
    QByteArray m_job;
    bool m_open = false;
};

/// Opens, writes and closes in one step; the failures are those of openDevice(), write() and close().
Result<void> writeToDevice(const QString& path, const QByteArray& data);
/// The same for a port name; an open failure reads "未能打开" + port + "端口！".
Result<void> writeToPort(const QString& port, const QByteArray& data);
/// The same for a printer (empty or not installed: the default printer); an open failure reads
/// "没有正确安装打印机驱动程序！".
Result<void> writeRawToPrinter(const QString& printer, const QByteArray& data);

} // namespace foundation
