// The benchmark program: a Qt application object (the SQL drivers are plug-ins; the start-up
// benchmarks show windows), Google Benchmark, and a closing summary that sets the measured times
// against their goals.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// The console output as usual, plus the mean time per iteration of each benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // With manual timing the accumulated real time is the timed part only.
            Mean& m = m_means[run.run_name.function_name];
            m.seconds += run.real_accumulated_time;
            m.iterations += static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// Seconds per iteration, or a negative value when the benchmark did not run.
    double seconds(const std::string& name) const
    {
        const auto it = m_means.find(name);
        return it == m_means.end() ? -1.0 : it->second.seconds / it->second.iterations;
    }

private:
    struct Mean
    {
        double seconds = 0;
        double iterations = 0;
    };
    std::map<std::string, Mean> m_means;
};

QtMessageHandler previousHandler = nullptr;

/// The offscreen platform warns at every window shown that it keeps no size hints, which says
/// nothing about the code measured and buries the table.
void quieterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == u"This plugin does not support propagateSizeHints()")
        return;
    previousHandler(type, context, message);
}

void printGoal(const SummaryReporter& reporter, const char* name, const char* what, double goalSeconds)
{
    const double seconds = reporter.seconds(name);
    if (seconds >= 0)
        std::printf("  %s in %.1f ms (%s; goal: under %.0f ms) %s\n", what, seconds * 1e3, name, goalSeconds * 1e3,
                    seconds < goalSeconds ? "ok" : "MISSED");
}

void printSummary(const SummaryReporter& reporter, double applicationSeconds)
{
    std::printf("\nSummary\n");
    const double creation = reporter.seconds("BM_CreateDemonstrationAccountSet");
    if (creation >= 0)
        std::printf("  demonstration account set created in %.1f ms (goal: under 1000 ms) %s\n", creation * 1e3,
                    creation < 1.0 ? "ok" : "MISSED");
    const double plain = reporter.seconds("BM_PlainInsertWrite");
    for (const char* name : {"BM_DataSetWrite", "BM_DataSetWriteChecked"}) {
        const double dataSet = reporter.seconds(name);
        if (plain > 0 && dataSet >= 0)
            std::printf("  %s / BM_PlainInsertWrite: %.2f (%.1f ms / %.1f ms; goal: at most 2) %s\n", name,
                        dataSet / plain, dataSet * 1e3, plain * 1e3, dataSet <= 2 * plain ? "ok" : "MISSED");
    }
    const bool startUp = reporter.seconds("BM_LoginWindowShown") >= 0 ||
                         reporter.seconds("BM_LogInToMainWindow") >= 0 ||
                         reporter.seconds("BM_ProcessToLoginWindow") >= 0;
    printGoal(reporter, "BM_StockLedgerOfBusiestProduct/SQLite", "stock ledger of the busiest product (SQLite)", 1.0);
    printGoal(reporter, "BM_OpenStockLedgerWindow/SQLite", "stock ledger window opened on it (SQLite)", 1.0);
    printGoal(reporter, "BM_StockLedgerOfBusiestProduct/PostgreSQL", "stock ledger of the busiest product (PostgreSQL)",
              1.0);
    printGoal(reporter, "BM_OpenStockLedgerWindow/PostgreSQL", "stock ledger window opened on it (PostgreSQL)", 1.0);
    printGoal(reporter, "BM_VoucherGeneration/SQLite", "vouchers of 10,000 approved documents generated (SQLite)", 5.0);
    if (!startUp)
        return;
    printGoal(reporter, "BM_ProcessToLoginWindow", "Korrin process start to log-in window drawn", 0.3);
    std::printf("  QApplication constructed in %.1f ms (once, in this process; part of every program start)\n",
                applicationSeconds * 1e3);
    printGoal(reporter, "BM_LoginWindowShown", "in-process start to log-in window drawn", 0.3);
    printGoal(reporter, "BM_LogInToMainWindow", "log-in button to main window drawn", 0.3);
}

} // namespace

int main(int argc, char** argv)
{
    // The start-up benchmarks show their windows on Qt's offscreen platform unless another is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    const std::chrono::duration<double> applicationTime = std::chrono::steady_clock::now() - start;
    previousHandler = qInstallMessageHandler(quieterMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A reporter passed in replaces the one --benchmark_format would choose; colour only on a terminal.
    SummaryReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, applicationTime.count());
    benchmark::Shutdown();
    return 0;
}
