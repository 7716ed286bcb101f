/*
 * Sends raw bytes either straight to a device file or as one raw print job, behind the same open,
 * write and close steps. The open functions choose the route: with m_file set, bytes go to the
 * device as they are written; without it they gather in m_job and leave for the printer in
 * close(). Printer work goes through the installed backend, or through CUPS when there is none.
 * The current printer and the installed backend are process-wide and have no lock.
 */
#include "foundation/print/receipt_printer.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"

#include <QCoreApplication>
#include <QFile>

#include <cups/cups.h>
#include <utility>

namespace foundation {
namespace {

const QString kDevicesSection = QStringLiteral("Devices");

// Built on first use, so no other static initialiser can reach it too early; the getter and the
// setter share the one string through the reference.
QString& currentPrinter()
{
    static QString printer;
    return printer;
}

/// The print system through libcups: its printers, its default, and raw jobs.
class CupsBackend : public RawPrinterBackend
{
public:
    QStringList printers() const override
    {
        cups_dest_t* dests = nullptr;
        // CUPS allocates the array, so it must go back through cupsFreeDests() with this same
        // count.
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        QStringList names;
        // CUPS can list one printer several times, once per saved instance, so repeated names are
        // dropped and the order is kept.
        for (int i = 0; i < count; ++i)
            if (!names.contains(QString::fromUtf8(dests[i].name)))
                names << QString::fromUtf8(dests[i].name);
        cupsFreeDests(count, dests);
        return names;
    }

    QString defaultPrinter() const override
    {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // Null for both name and instance asks for the default destination. The result points into
        // dests, so its name is copied before the array is freed.
        const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests);
        const QString name = dest ? QString::fromUtf8(dest->name) : QString();
        cupsFreeDests(count, dests);
        return name;
    }

    Result<void> printRaw(const QString& printer, const QString& title, const QByteArray& data) override
    {
        const QByteArray name = printer.toUtf8();
        const QByteArray jobTitle = title.toUtf8();
        // Job number 0 means that creation failed; there is nothing to cancel then.
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
        if (job == 0)
            return lastError();
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_RAW, 1) !=
                HTTP_STATUS_CONTINUE ||
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), static_cast<size_t>(data.size())) !=
                HTTP_STATUS_CONTINUE) {
            // The error text is taken before the cancel, which is a request of its own and can
            // replace CUPS's last error. Cancelling removes the job that was created but did not
            // get its full document.
            const Result<void> failure = lastError();
            cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
            return failure;
        }
        // IPP codes up to this one are all successes, some with remarks such as ignored
        // attributes; larger codes are errors.
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            return lastError();
        return {};
    }

private:
    static Result<void> lastError() { return Result<void>::fail(QString::fromUtf8(cupsLastErrorString())); }
};

RawPrinterBackend*& installedBackend()
{
    static RawPrinterBackend* backend = nullptr;
    return backend;
}

// Looked up again on each call, so an output opened under one backend and closed after a
// replacement sends its job through the new one.
RawPrinterBackend& backend()
{
    static CupsBackend cups;
    RawPrinterBackend* installed = installedBackend();
    return installed ? *installed : cups;
}

// Takes the open's result unchecked, so an open failure passes through with its own message. After
// a failed write close() is not called, and destroying the output releases the file.
Result<void> writeAll(Result<std::shared_ptr<RawOutput>> opened, const QByteArray& data)
{
    if (!opened)
        return opened.failure();
    RawOutput& output = *opened.value();
    if (Result<void> written = output.write(data); !written)
        return written;
    return output.close();
}

} // namespace

QString currentReceiptPrinter()
{
    return currentPrinter();
}

void setCurrentReceiptPrinter(const QString& printer)
{
    currentPrinter() = printer;
}

QString portDevicePath(const QString& port)
{
    static const QStringList ports{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3")};
    // The position serves both as the device number and as the way back to the upper-case key:
    // "lpt2" gives 1, hence key LPT2 and fallback /dev/lp1.
    const qsizetype index = ports.indexOf(port.toUpper());
    if (index < 0)
        return {};
    const QString fallback = QStringLiteral("/dev/lp%1").arg(index);
    const QString path = defaultIni().readString(kDevicesSection, ports.at(index), fallback);
    // A key that is present but blank also gets the fallback, so an empty result means an unknown
    // port and nothing else.
    return path.isEmpty() ? fallback : path;
}

void setRawPrinterBackend(RawPrinterBackend* backend)
{
    installedBackend() = backend;
}

Result<std::shared_ptr<RawOutput>> RawOutput::openPort(const QString& port)
{
    const QString path = portDevicePath(port);
    Result<std::shared_ptr<RawOutput>> opened =
        path.isEmpty() ? Result<std::shared_ptr<RawOutput>>::fail({}) : openDevice(path);
    // The system's text from openDevice() is replaced here by the port message, which also covers
    // an unknown port name.
    if (!opened)
        return Result<std::shared_ptr<RawOutput>>::fail(QStringLiteral("未能打开") + port + QStringLiteral("端口！"));
    return opened;
}

Result<std::shared_ptr<RawOutput>> RawOutput::openDevice(const QString& path)
{
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<RawOutput> output(new RawOutput);
    output->m_file = std::make_unique<QFile>(path);
    // A device file that is missing is never created: a regular file in its place would swallow the output.
    if (!output->m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered |
                              QIODevice::ExistingOnly))
        return Result<std::shared_ptr<RawOutput>>::fail(output->m_file->errorString());
    output->m_open = true;
    return output;
}

Result<std::shared_ptr<RawOutput>> RawOutput::openPrinter(const QString& printer)
{
    RawPrinterBackend& system = backend();
    QString name = printer;
    if (name.isEmpty() || !system.printers().contains(name))
        name = system.defaultPrinter();
    if (name.isEmpty())
        return Result<std::shared_ptr<RawOutput>>::fail(QStringLiteral("没有正确安装打印机驱动程序！"));
    std::shared_ptr<RawOutput> output(new RawOutput);
    output->m_printer = name;
    output->m_open = true;
    return output;
}

// Defined here because QFile is incomplete in the header and unique_ptr needs the full type to
// delete it. A printer output destroyed without close() loses its gathered bytes.
RawOutput::~RawOutput() = default;

Result<void> RawOutput::write(const QByteArray& data)
{
    Q_ASSERT(m_open);
    if (!m_file) {
        m_job += data;
        return {};
    }
    // A partial write counts as a failure, just like the -1 of an error.
    if (m_file->write(data) != data.size())
        return Result<void>::fail(m_file->errorString());
    return {};
}

Result<void> RawOutput::close()
{
    if (!m_open)
        return {};
    // Cleared before the work, so a second close() returns success and cannot send the job twice,
    // even when the first one failed.
    m_open = false;
    if (!m_file) {
        const QByteArray job = std::exchange(m_job, {});
        return backend().printRaw(m_printer, QCoreApplication::applicationName(), job);
    }
    const bool flushed = m_file->flush();
    m_file->close();
    if (!flushed)
        return Result<void>::fail(m_file->errorString());
    return {};
}

Result<void> writeToDevice(const QString& path, const QByteArray& data)
{
    return writeAll(RawOutput::openDevice(path), data);
}

Result<void> writeToPort(const QString& port, const QByteArray& data)
{
    return writeAll(RawOutput::openPort(port), data);
}

Result<void> writeRawToPrinter(const QString& printer, const QByteArray& data)
{
    return writeAll(RawOutput::openPrinter(printer), data);
}

} // namespace foundation
