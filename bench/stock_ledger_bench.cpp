// The stock ledger on the large account set (bench/large_account_set.h), on both engines: the
// ledger of the busiest product over a year, and the ledger window opened and preset on it as the
// stock list opens it. Goal: under 1 s each. The peak memory of the process is recorded with each.

#include "bench/bench_support.h"
#include "bench/large_account_set.h"
#include "reports/stock_ledger.h"
#include "reports/windows/stock_ledger_window.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

using foundation::DbKind;

/// The process's peak resident memory in MB (VmHWM), or -1 where /proc does not tell.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

std::unique_ptr<class LargeSetGround>& currentGround();

/// One large account set per engine, generated once and kept for the benchmarks of that engine.
class LargeSetGround final : public bench::AccountSetGround
{
public:
    explicit LargeSetGround(DbKind kind) : AccountSetGround(kind) {}

    std::string setUp()
    {
        const std::string error = openNewAccountSet();
        if (!error.empty())
            return error;
        const auto start = std::chrono::steady_clock::now();
        lines = bench::generateLargeAccountSet(db(), bench::LargeSetSize{});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("large account set on %s: %lld document lines generated in %.1f s\n",
                    kind() == DbKind::SQLite ? "SQLite" : "PostgreSQL", static_cast<long long>(lines), took.count());
        return {};
    }

    qint64 lines = 0;
};

/// The ground of `kind`, made on first use; the ground of the other engine goes first, since the data
/// module and the program folder are the process's.
std::unique_ptr<LargeSetGround>& currentGround()
{
    static std::unique_ptr<LargeSetGround> ground;
    return ground;
}

LargeSetGround* groundOf(DbKind kind, std::string& error)
{
    std::unique_ptr<LargeSetGround>& ground = currentGround();
    static std::string groundError;
    static std::optional<DbKind> made;
    if (!made)
        // The set (and its PostgreSQL database) goes while the application still exists.
        qAddPostRoutine([] { currentGround().reset(); });
    if (made != kind) {
        ground.reset();
        ground = std::make_unique<LargeSetGround>(kind);
        made = kind;
        try {
            groundError = ground->setUp();
        } catch (const foundation::DbError& e) {
            groundError = e.message().toStdString();
        }
    }
    error = groundError;
    return groundError.empty() ? ground.get() : nullptr;
}

void finishRun(benchmark::State& state, qint64 rows)
{
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_StockLedgerOfBusiestProduct(benchmark::State& state, DbKind kind)
{
    std::string error;
    LargeSetGround* ground = groundOf(kind, error);
    if (!ground) {
        state.SkipWithError(error.c_str());
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        reports::StockLedgerModel ledger;
        ledger.FormCreate();
        ledger.warehouse = QStringLiteral("%");
        ledger.dateFrom = QDate(2026, 1, 1);
        ledger.dateTo = QDate(2026, 12, 17);
        ground->prompter.messages.clear();
        const auto start = std::chrono::steady_clock::now();
        const bool built = ledger.build(bench::kBusiestProduct);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        if (!built || !ground->prompter.messages.isEmpty() || ledger.rows().rowCount() < 100) {
            state.SkipWithError(
                ("the ledger was not built: " + ground->prompter.messages.join(u' ').toStdString()).c_str());
            return;
        }
        rows = ledger.rows().rowCount();
    }
    finishRun(state, rows);
}

void BM_OpenStockLedgerWindow(benchmark::State& state, DbKind kind)
{
    std::string error;
    LargeSetGround* ground = groundOf(kind, error);
    if (!ground) {
        state.SkipWithError(error.c_str());
        return;
    }
    qint64 rows = 0;
    for (auto _ : state) {
        ground->prompter.messages.clear();
        const auto start = std::chrono::steady_clock::now();
        auto window = std::make_unique<reports::TFormCX_TZ>();
        window->preset(QStringLiteral("01"), QDate(2026, 1, 1), QDate(2026, 12, 17), bench::kBusiestProduct);
        window->show();
        QApplication::processEvents();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        rows = window->model().rows().rowCount();
        if (!window->opened() || !ground->prompter.messages.isEmpty() || rows < 10) {
            state.SkipWithError("the ledger window did not open on the product");
            return;
        }
    }
    finishRun(state, rows);
}

BENCHMARK_CAPTURE(BM_StockLedgerOfBusiestProduct, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_OpenStockLedgerWindow, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockLedgerOfBusiestProduct, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_OpenStockLedgerWindow, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
