// Finding products in an account set of 100,000: a barcode scanned into the barcode box and a code
// typed into the product cell of a purchase receipt, and the first and the thousandth page of the
// product picker (50 products a page, reached by "next" from the page before). Each is set against
// the one prepared statement that reads the same rows.

#include "bench/bench_support.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/product_picker.h"
#include "purchasing_sales/purchase_receipt.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

namespace {

using foundation::DbError;
using foundation::DbKind;

constexpr int kProducts = 100000;
constexpr int kPageSize = 50;
constexpr int kFarPage = 1000;
const QString kWarehouse = QStringLiteral("01");
const QString kSupplier = QStringLiteral("S01");

QString productCode(int i)
{
    return QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0'));
}

QString barcode(int i)
{
    return QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0'));
}

/// The product a run looks up: spread over the table, never the same twice in a row.
int probe(int64_t run)
{
    return static_cast<int>((run * 7919 + 13) % kProducts);
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A new account set with 100,000 enabled products in one category and a supplier, and the receipt
/// model, whose new document takes the scans.
class LookUpGround final : public bench::AccountSetGround
{
public:
    explicit LookUpGround(DbKind kind) : AccountSetGround(kind) {}

    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        context().defaultWarehouse.clear();
        context().defaultTaxRate = 0;
        writeData();
        model = std::make_unique<purchasing_sales::PurchaseReceiptModel>();
        model->FormCreate();
        return {};
    }

    /// A new receipt with its warehouse and supplier and one empty line.
    std::string startDocument()
    {
        model->newDocument();
        model->setWarehouse(kWarehouse);
        model->PartnerStep(kSupplier, false);
        if (!model->isOpen())
            return "the receipt did not start";
        return {};
    }

    std::unique_ptr<purchasing_sales::PurchaseReceiptModel> model;

private:
    void writeData()
    {
        // Many rows a statement: a round trip per product would make the set-up the longest part.
        constexpr int kChunk = 100;
        const QString group = QStringLiteral("(?,?,?,?,?,0,8,8,10,?,?)");
        QString sql = QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,LB,QY_FLAG) values ");
        sql += QStringList(kChunk, group).join(u',');
        foundation::Transaction tx(db());
        QSqlQuery insert = db().prepare(sql);
        for (int first = 0; first < kProducts; first += kChunk) {
            QVariantList values;
            for (int i = first; i < first + kChunk; ++i)
                values << productCode(i) << barcode(i) << QStringLiteral("商品%1").arg(i + 1)
                       << QStringLiteral("SP%1").arg(i + 1) << QStringLiteral("个") << QStringLiteral("01")
                       << QStringLiteral("T");
            db().run(insert, values);
        }
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                                    "values (:bm,:mc,:bm,1,'T',0,0,0,0,0)"),
                     {{"bm", kSupplier}, {"mc", QStringLiteral("测试供货商")}});
        tx.commit();
        // An account set of 100,000 products has its planner statistics (PostgreSQL's autovacuum
        // gathers them some time after a load like this one): gathered now, as they would be.
        db().execute(QStringLiteral("analyze"));
    }
};

std::map<std::pair<std::string, DbKind>, double>& plainSeconds()
{
    static std::map<std::pair<std::string, DbKind>, double> seconds;
    return seconds;
}

void setRatio(benchmark::State& state, const std::string& yardstick, DbKind engine, double seconds)
{
    const auto plain = plainSeconds().find({yardstick, engine});
    if (plain != plainSeconds().end() && plain->second > 0)
        state.counters["x_plain"] = seconds / plain->second;
}

/// Runs `timed` once per iteration on one ground, after `prepare` outside the clock; `timed` gives
/// an error text or nothing. The mean timed seconds, or a negative value after an error.
template <typename Prepare, typename Timed>
double runLookUps(benchmark::State& state, DbKind engine, Prepare prepare, Timed timed)
{
    LookUpGround ground(engine);
    double total = 0;
    try {
        const std::string error = ground.setUp();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return -1;
        }
        int64_t run = 0;
        for (auto _ : state) {
            std::string failure = prepare(ground, run);
            ground.prompter.messages.clear();
            const auto start = Clock::now();
            if (failure.empty())
                failure = timed(ground, run);
            const double elapsed = secondsSince(start);
            state.SetIterationTime(elapsed);
            total += elapsed;
            if (failure.empty() && !ground.prompter.messages.isEmpty())
                failure = "unexpected messages: " + ground.prompter.messages.join(u' ').toStdString();
            if (!failure.empty()) {
                state.SkipWithError(failure.c_str());
                return -1;
            }
            ++run;
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return -1;
    }
    return total / static_cast<double>(state.iterations());
}

std::string startDocument(LookUpGround& g, int64_t)
{
    return g.startDocument();
}

/// The line the scan or the typed code filled: the product looked up.
std::string filledError(LookUpGround& g, int64_t run)
{
    const int row = g.model->currentLine();
    if (g.model->lines().value(row, QStringLiteral("SPBM")).toString() != productCode(probe(run)))
        return "the line does not hold the product looked up";
    return {};
}

void BM_BarcodeScan(benchmark::State& state, DbKind engine)
{
    const double seconds = runLookUps(state, engine, startDocument, [](LookUpGround& g, int64_t run) {
        g.model->enterBarcodeText(barcode(probe(run)));
        return filledError(g, run);
    });
    setRatio(state, "barcode", engine, seconds);
}

void BM_TypedProductCode(benchmark::State& state, DbKind engine)
{
    const double seconds = runLookUps(state, engine, startDocument, [](LookUpGround& g, int64_t run) {
        g.model->setLineText(g.model->currentLine(), QStringLiteral("SPBM"), productCode(probe(run)));
        return filledError(g, run);
    });
    setRatio(state, "barcode", engine, seconds);
}

/// The yardstick of a scan: the enabled product of the barcode, every column, one prepared read.
void BM_PlainBarcodeRead(benchmark::State& state, DbKind engine)
{
    std::unique_ptr<QSqlQuery> read;
    const double seconds = runLookUps(
        state, engine,
        [&](LookUpGround& g, int64_t) {
            if (!read) {
                read = std::make_unique<QSqlQuery>(g.db().handle());
                read->setForwardOnly(true);
                read->prepare(QStringLiteral("select * from BM_SP where TM=? and QY_FLAG='T'"));
            }
            return std::string();
        },
        [&](LookUpGround&, int64_t run) {
            read->bindValue(0, barcode(probe(run)));
            if (!read->exec())
                return std::string("the read failed");
            int found = 0;
            while (read->next())
                ++found;
            read->finish();
            return found == 1 ? std::string() : std::string("the barcode was not found");
        });
    read.reset();
    if (seconds > 0)
        plainSeconds()[{"barcode", engine}] = seconds;
}

/// The picker over every category with its page state, positioned by "next" from the first page
/// to the page before `page` outside the clock.
struct PickerRun
{
    std::unique_ptr<foundation::ProductPicker> picker;
    foundation::PageState state;
};

/// A page of the product picker reached by "next": only the last step is timed.
void BM_ProductPickerPage(benchmark::State& state, DbKind engine, int page)
{
    PickerRun p;
    const double seconds = runLookUps(
        state, engine,
        [&](LookUpGround&, int64_t) {
            p.picker = std::make_unique<foundation::ProductPicker>();
            if (!p.picker->start())
                return std::string("the picker did not start");
            p.state = {};
            p.state.pageSize = kPageSize;
            p.state.pageNumber = 1;
            if (page > 1 && !p.picker->load(p.state, foundation::kFilterAll, QString()))
                return std::string("the first page did not load");
            // Far pages are reached by jumping near them first; the page before is loaded as the
            // clerk leaves it.
            if (page > 2) {
                p.state.pageNumber = page - 1;
                if (!p.picker->load(p.state, foundation::kFilterAll, QString()))
                    return std::string("the page before did not load");
            }
            return std::string();
        },
        [&](LookUpGround&, int64_t) {
            if (page > 1)
                p.state.pageNumber = foundation::pageAfterMove(p.state, foundation::PageMove::Next);
            if (!p.picker->load(p.state, foundation::kFilterAll, QString()))
                return std::string("the page did not load");
            const foundation::DataSet& rows = p.picker->products();
            if (rows.rowCount() != kPageSize || p.state.recordCount != kProducts ||
                rows.value(0, QStringLiteral("BM")).toString() != productCode((page - 1) * kPageSize))
                return std::string("the page does not hold its products");
            return std::string();
        });
    p.picker.reset();
    if (seconds > 0 && page == 1)
        plainSeconds()[{"page1", engine}] = seconds;
    setRatio(state, "page1", engine, seconds);
}

BENCHMARK_CAPTURE(BM_PlainBarcodeRead, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_BarcodeScan, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_TypedProductCode, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_ProductPickerPage, 1_SQLite, DbKind::SQLite, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ProductPickerPage, 1000_SQLite, DbKind::SQLite, kFarPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainBarcodeRead, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_BarcodeScan, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_TypedProductCode, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_ProductPickerPage, 1_PostgreSQL, DbKind::PostgreSQL, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ProductPickerPage, 1000_PostgreSQL, DbKind::PostgreSQL, kFarPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
