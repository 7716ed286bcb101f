// The printer set-up of the main window's 打印机设置 through a scripted printer dialog: the chosen
// printer is the program's printer for the rest of the run, and output through the printer driver
// goes to it.

#include "foundation/print/receipt_printer.h"
#include "foundation/windows/desktop_actions.h"
#include "foundation/windows/report_print.h"

#include <QStringList>

#include <deque>
#include <gtest/gtest.h>
#include <optional>

using namespace foundation;

namespace {

/// A print system with two printers that keeps the jobs it was sent.
class TwoPrinters : public RawPrinterBackend
{
public:
    QStringList printers() const override { return {QStringLiteral("前台"), QStringLiteral("财务室")}; }
    QString defaultPrinter() const override { return QStringLiteral("前台"); }
    Result<void> printRaw(const QString& printer, const QString&, const QByteArray&) override
    {
        jobs << printer;
        return {};
    }
    QStringList jobs;
};

class PrinterSetupTest : public ::testing::Test
{
protected:
    PrinterSetupTest()
    {
        setCurrentReceiptPrinter(QString());
        setRawPrinterBackend(&m_printers);
        setPrinterDialog([this](const QString& current, QWidget*) {
            m_offered << current;
            EXPECT_FALSE(m_answers.empty()) << "printer dialog not expected";
            if (m_answers.empty())
                return std::optional<QString>();
            const std::optional<QString> answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        resetDesktopActions();
    }
    ~PrinterSetupTest() override
    {
        setPrinterDialog({});
        setRawPrinterBackend(nullptr);
        setCurrentReceiptPrinter(QString());
    }

    TwoPrinters m_printers;
    QStringList m_offered;
    std::deque<std::optional<QString>> m_answers;
};

TEST_F(PrinterSetupTest, TheChosenPrinterStaysTheProgramsPrinterForTheRun)
{
    // Chosen, cancelled (the choice stays), then the default chosen again.
    m_answers = {QStringLiteral("财务室"), std::nullopt, QString()};
    desktopActions().printerSetup(nullptr);
    EXPECT_EQ(currentReceiptPrinter(), QStringLiteral("财务室"));
    ASSERT_TRUE(writeRawToPrinter(currentReceiptPrinter(), QByteArrayLiteral("\x1b\x70\x07")));

    desktopActions().printerSetup(nullptr);
    EXPECT_EQ(currentReceiptPrinter(), QStringLiteral("财务室"));

    desktopActions().printerSetup(nullptr);
    EXPECT_EQ(currentReceiptPrinter(), QString());
    ASSERT_TRUE(writeRawToPrinter(currentReceiptPrinter(), QByteArrayLiteral("\x1b\x70\x07")));

    // Each time the dialog starts from the printer chosen before.
    EXPECT_EQ(m_offered, (QStringList{QString(), QStringLiteral("财务室"), QStringLiteral("财务室")}));
    EXPECT_EQ(m_printers.jobs, (QStringList{QStringLiteral("财务室"), QStringLiteral("前台")}));
    EXPECT_TRUE(m_answers.empty());
}

} // namespace
