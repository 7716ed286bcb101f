// The counter sale on SQLite: a sale of 5 scanned lines paid in cash with change, timed from "落单"
// (the save, the checks, the posting in one transaction, the next sale drawn) to its end; and 1,000
// such sales in a row on one window model, with the resident memory of the process read after the
// first 100 and after the last, which must not grow. The lines are scanned and the amount received
// typed outside the clock.

#include "bench/bench_support.h"
#include "members_counter/counter_sale.h"

#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using foundation::DbError;
using foundation::DbKind;

const QString kWarehouse = QStringLiteral("01");
const QString kWalkIn = QStringLiteral("30001");
constexpr int kProducts = 50;
constexpr int kLinesPerSale = 5;
constexpr double kStockQuantity = 1000000;

QString productCode(int i)
{
    return QStringLiteral("C%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

/// The process's resident memory in MB (VmRSS), or -1 where /proc does not tell.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A /proc file has no size: it is read whole, not up to its end.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

/// A new account set with the walk-in customer, the products in stock in the counter's warehouse and
/// the counter-sale model opened as the window opens it.
class CounterGround final : public bench::AccountSetGround
{
public:
    explicit CounterGround(DbKind kind) : AccountSetGround(kind) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        foundation::OperatorContext& c = context();
        c.defaultWarehouse = kWarehouse;
        c.defaultCustomer = kWalkIn;
        c.defaultSettlement = QStringLiteral("1");
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.confirmBelowCost = true;
        writeData();
        model = std::make_unique<members_counter::CounterSaleModel>();
        model->FormCreate();
        model->startNextSale();
        if (!model->isOpen() || model->masterText(QStringLiteral("DWBM")) != kWalkIn)
            return "the counter sale did not start for the walk-in customer";
        if (!prompter.messages.isEmpty())
            return "unexpected message while setting up: " + prompter.messages.first().toStdString();
        return {};
    }

    /// Scans the 5 products of sale `n` into the open sale and types the amount received.
    void enterSale(int n)
    {
        for (int i = 0; i < kLinesPerSale; ++i)
            model->enterBarcodeText(productCode((n * kLinesPerSale + i) % kProducts));
        const double due = model->masterNumber(QStringLiteral("YJS"));
        const QString received = QString::number(due + 10, 'f', 2);
        model->enterReceivedBox();
        model->receivedTyped(received);
        model->leaveReceivedBox(received);
        m_posting = model->currentNumber();
    }

    /// Empty when the sale just posted is approved and a new one has started.
    std::string postedError()
    {
        const QVariant flag = db().scalar(QStringLiteral("select SH from XSD_ZB where ID=:id"), {{"id", m_posting}});
        if (flag.toString() != u"T")
            return "the sale was not posted: " + prompter.messages.join(u' ').toStdString();
        if (!model->isOpen() || !model->isNew() || model->currentNumber() == m_posting)
            return "the next sale did not start";
        return {};
    }

    std::unique_ptr<members_counter::CounterSaleModel> model;
    int sales = 0;

private:
    void writeData()
    {
        foundation::Transaction tx(db());
        QSqlQuery product =
            db().prepare(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,ZDJ,LB,JF_FLAG,DZ_FLAG,"
                                        "ZP_FLAG,QY_FLAG) values (?,?,?,?,?,0,?,0,?,0,?,?,?,?,?)"));
        QSqlQuery stock =
            db().prepare(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                        "values (?,?,?,?,0,0,0,?,?)"));
        for (int i = 0; i < kProducts; ++i) {
            const QString code = productCode(i);
            db().run(product, QVariantList{code, QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0')),
                                           QStringLiteral("商品%1").arg(i + 1), code, QStringLiteral("个"), 5.0,
                                           8.0 + i % 7, QStringLiteral("01"), QStringLiteral("T"), QStringLiteral("T"),
                                           QStringLiteral("F"), QStringLiteral("T")});
            db().run(stock, QVariantList{kWarehouse, code, kStockQuantity, kStockQuantity, kStockQuantity * 5, 5.0});
        }
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG) values (:bm,:mc,:jp,3,:qy)"),
                     {{"bm", kWalkIn},
                      {"mc", QStringLiteral("零散客户")},
                      {"jp", QStringLiteral("LSKH")},
                      {"qy", QStringLiteral("T")}});
        tx.commit();
    }

    QString m_posting;
};

/// One sale per iteration, entered outside the clock; the median of the timed postings besides the
/// mean.
void BM_CounterSale(benchmark::State& state)
{
    CounterGround ground(DbKind::SQLite);
    std::vector<double> times;
    try {
        const std::string error = ground.setUp();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            ground.enterSale(ground.sales++);
            const auto start = std::chrono::steady_clock::now();
            ground.model->btLDClick();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(elapsed.count());
            times.push_back(elapsed.count());
            const std::string failure = ground.postedError();
            if (!failure.empty()) {
                state.SkipWithError(failure.c_str());
                return;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1e3;
}

/// 1,000 sales in a row, each entered and posted; the resident memory after the first 100 and after
/// the last. One iteration is the whole row.
void BM_CounterSalesInARow(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CounterGround ground(DbKind::SQLite);
    try {
        const std::string error = ground.setUp();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        double afterWarmUp = -1;
        double total = 0;
        for (auto _ : state) {
            for (int n = 0; n < count; ++n) {
                ground.enterSale(n);
                const auto start = std::chrono::steady_clock::now();
                ground.model->btLDClick();
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                total += elapsed.count();
                const std::string failure = ground.postedError();
                if (!failure.empty()) {
                    state.SkipWithError(failure.c_str());
                    return;
                }
                if (n == 99 && afterWarmUp < 0)
                    afterWarmUp = residentMegabytes();
            }
            state.SetIterationTime(total);
        }
        const double atEnd = residentMegabytes();
        state.counters["rss_after_100_MB"] = afterWarmUp;
        state.counters["rss_after_all_MB"] = atEnd;
        state.counters["growth_MB"] = atEnd - afterWarmUp;
        state.counters["ms_per_sale"] = total * 1e3 / (static_cast<double>(count) * state.iterations());
    } catch (const DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

} // namespace

BENCHMARK(BM_CounterSale)->Name("BM_CounterSale/SQLite")->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CounterSalesInARow)
    ->Name("BM_CounterSalesInARow/SQLite")
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
