// The benchmark program: a Qt application object (the SQL drivers are plug-ins), Google Benchmark,
// and a closing summary that sets the measured times against their goals.

#include <QCoreApplication>

#include <benchmark/benchmark.h>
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

void printSummary(const SummaryReporter& reporter)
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
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A reporter passed in replaces the one --benchmark_format would choose; colour only on a terminal.
    SummaryReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
