// A stock count of 5,000 products: generating its lines, from the warehouse's count preparation sheet
// (method one) and from the book stock (method two), and approving it; the approval also with 1,000
// and 10,000 products, against the same rows written by bare per-line statements. A whole account
// set is built once per benchmark with the products, a stock row of each in warehouse 01 and a saved sheet that
// counts every product differently from its book quantity. Before every run the stock rows are put
// back and the counts deleted, outside the clock, and a new count is started in the model; only the
// generation button, or the approval button from the click to the commit, is timed.

#include "bench/bench_support.h"
#include "inventory/stock_count.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

using foundation::DbKind;

const QString kWarehouse = QStringLiteral("01");
constexpr double kBook = 10;
constexpr double kValue = 80;

/// The counted quantity of product `i`: 1 to 3 more than booked, so every product makes a line.
double counted(int i)
{
    return kBook + 1 + i % 3;
}

QString productCode(int i)
{
    return QStringLiteral("C%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

/// A new account set on one engine with the products, their stock rows and the preparation sheet,
/// with the count model.
class CountGround final : public bench::AccountSetGround
{
public:
    CountGround(DbKind kind, int products) : AccountSetGround(kind), m_count(products) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        context().defaultWarehouse = kWarehouse;

        writeData();
        model = std::make_unique<inventory::StockCountModel>();
        model->FormCreate();
        return {};
    }

    /// No count stored, every stock row as before any approval, a new count open in the model.
    void reset()
    {
        foundation::Transaction tx(db());
        db().execute(QStringLiteral("delete from PDD_MX"));
        db().execute(QStringLiteral("delete from PDD_ZB"));
        db().execute(QStringLiteral("update KC_KCDTB set KCSL=:sl,KYSL=:sl,KCJE=:je,CBJJ=:cb where CKBM=:ck"),
                     {{"sl", kBook}, {"je", kValue}, {"cb", kValue / kBook}, {"ck", kWarehouse}});
        tx.commit();
        model->newDocument();
    }

    /// Empty when the model holds one line per product; otherwise what differs.
    std::string generationError()
    {
        if (model->lines().rowCount() != m_count)
            return "the count has " + std::to_string(model->lines().rowCount()) + " lines";
        return {};
    }

    /// Empty when the count is stored with all its lines, unapproved; otherwise what differs.
    std::string savedError()
    {
        if (db().scalar(QStringLiteral("select count(*) from PDD_MX")).toInt() != m_count)
            return "the count is not stored with all its lines";
        return {};
    }

    /// Empty when the stored data is what one approval of the whole count leaves; otherwise what differs.
    std::string approvalError()
    {
        if (db().scalar(QStringLiteral("select SH from PDD_ZB")).toString() != u"T")
            return "the count is not approved";
        if (db().scalar(QStringLiteral("select count(*) from PDD_MX")).toInt() != m_count)
            return "the count does not hold all its lines";
        QSqlQuery stock = db().exec(QStringLiteral("select count(*),sum(KCSL),sum(KCJE) from KC_KCDTB where CKBM=:ck"),
                                    {{"ck", kWarehouse}});
        stock.next();
        if (stock.value(0).toInt() != m_count || std::abs(stock.value(1).toDouble() - m_countedTotal) > 1e-6 ||
            std::abs(stock.value(2).toDouble() - m_countedTotal * kValue / kBook) > 1e-6)
            return "the stock rows are not as the approval of the count leaves them";
        return {};
    }

    int count() const { return m_count; }
    double countedTotal() const { return m_countedTotal; }

    std::unique_ptr<inventory::StockCountModel> model;

private:
    /// The products, their stock rows and the saved sheet, written directly.
    void writeData()
    {
        foundation::Transaction tx(db());
        QSqlQuery product =
            db().prepare(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,LB,QY_FLAG) "
                                        "values (?,?,?,?,?,0,?,0,?,?,?)"));
        QSqlQuery stock =
            db().prepare(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                        "values (?,?,?,?,0,0,0,?,?)"));
        QSqlQuery sheet = db().prepare(
            QStringLiteral("insert into PDD_FB (CKBM,XH,SPBM,SPMC,JLDW,SPSL,HWBH) values (?,?,?,?,?,?,?)"));
        m_countedTotal = 0;
        for (int i = 0; i < m_count; ++i) {
            const QString code = productCode(i);
            const QString name = QStringLiteral("商品%1").arg(i + 1);
            db().run(product, QVariantList{code, code, name, code, QStringLiteral("个"), 6.0, 12.0,
                                           QStringLiteral("01"), QStringLiteral("T")});
            db().run(stock, QVariantList{kWarehouse, code, kBook, kBook, kValue, kValue / kBook});
            db().run(sheet, QVariantList{kWarehouse, i + 1, code, name, QStringLiteral("个"), counted(i),
                                         QStringLiteral("A%1").arg(i % 50)});
            m_countedTotal += counted(i);
        }
        tx.commit();
    }

    int m_count;
    double m_countedTotal = 0;
};

/// The mean time of the bare statements per engine and product count.
std::map<std::pair<DbKind, int64_t>, double>& plainSeconds()
{
    static std::map<std::pair<DbKind, int64_t>, double> seconds;
    return seconds;
}

/// The runs timed on a new ground of `state.range(0)` products (`bench::timeRuns`), each checked by
/// `check`. The mean timed seconds, or a negative value after an error.
double runCounts(benchmark::State& state, DbKind kind, const std::function<void(CountGround&)>& prepare,
                 const std::function<void(CountGround&)>& timed, const std::function<std::string(CountGround&)>& check,
                 const QStringList& expectedMessages)
{
    const int products = static_cast<int>(state.range(0));
    return bench::timeRuns<CountGround>(state, kind, products, prepare, timed, check, expectedMessages, products);
}

void BM_StockCountFromSheet(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround&) {}, [](CountGround& g) { g.model->generateFromSheet(); },
        [](CountGround& g) { return g.generationError(); }, {});
}

void BM_StockCountFromBook(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround&) {}, [](CountGround& g) { g.model->generateFromStock(); },
        [](CountGround& g) { return g.generationError(); }, {});
}

void BM_StockCountApproval(benchmark::State& state, DbKind kind)
{
    const double seconds = runCounts(
        state, kind, [](CountGround& g) { g.model->generateFromSheet(); }, [](CountGround& g) { g.model->approve(); },
        [](CountGround& g) { return g.approvalError(); }, {QStringLiteral("提示：审核通过成功！")});
    const auto plain = plainSeconds().find({kind, state.range(0)});
    if (seconds > 0 && plain != plainSeconds().end())
        state.counters["x_plain"] = seconds / plain->second;
}

/// What the approval of a generated count writes, as bare prepared statements in one transaction: the
/// master and every line inserted, the claim, per line from the last to the first the stock row read
/// (locked on PostgreSQL) and updated at the counted quantity and its value, the master's approval.
void approveCountWithPlainStatements(CountGround& g)
{
    const QString number = QStringLiteral("PD261217000001");
    bench::PlainStatements s(g.db(), g.kind());
    QSqlQuery master =
        s.prepare(QStringLiteral("insert into PDD_ZB (ID,RQ,CKBM,CKMC,JBRBM,JBRMC,ZDR,SH) values (?,?,?,?,?,?,?,?)"));
    s.run(master,
          {number, QDateTime(foundation::dm().context().workingDate, QTime(0, 0)), kWarehouse, QStringLiteral("总仓"),
           QStringLiteral("0001"), QStringLiteral("张明"), bench::kOperator, QStringLiteral("F")});
    QSqlQuery line = s.prepare(QStringLiteral("insert into PDD_MX (ID,XH,SPBM,SPMC,JLDW,ZMSL,SPSL,SL,DJ,JE) values "
                                              "(?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < g.count(); ++i) {
        const double difference = counted(i) - kBook;
        s.run(line, {number, i + 1, productCode(i), QStringLiteral("商品%1").arg(i + 1), QStringLiteral("个"), kBook,
                     counted(i), difference, kValue / kBook, difference * kValue / kBook});
    }
    QSqlQuery claim = s.prepare(QStringLiteral("update PDD_ZB set SH=? where ID=? and SH=?"));
    s.run(claim, {QStringLiteral("T"), number, QStringLiteral("F")});
    if (claim.numRowsAffected() != 1)
        throw foundation::DbError(QStringLiteral("the count was approved already"));
    QSqlQuery readStock = s.prepare(QStringLiteral("select KCSL,KYSL,KCJE,CBJJ from KC_KCDTB where CKBM=? and SPBM=?") +
                                    g.db().dialect().forUpdate());
    QSqlQuery updateStock =
        s.prepare(QStringLiteral("update KC_KCDTB set KCSL=?,KYSL=?,KCJE=?,CBJJ=? where CKBM=? and SPBM=?"));
    for (int i = g.count() - 1; i >= 0; --i) {
        s.run(readStock, {kWarehouse, productCode(i)});
        if (!readStock.next())
            throw foundation::DbError(QStringLiteral("no stock row"));
        const double difference = counted(i) - kBook;
        const double book = readStock.value(0).toDouble() + difference;
        const double available = readStock.value(1).toDouble() + difference;
        const double value = readStock.value(2).toDouble() + difference * kValue / kBook;
        readStock.finish();
        s.run(updateStock, {book, available, value, value / book, kWarehouse, productCode(i)});
    }
    QSqlQuery approved = s.prepare(QStringLiteral("update PDD_ZB set SH=?,SHR=? where ID=?"));
    s.run(approved, {QStringLiteral("T"), bench::kOperator, number});
    s.commit();
}

void BM_PlainCountStatements(benchmark::State& state, DbKind kind)
{
    const double seconds = runCounts(
        state, kind, [](CountGround&) {}, approveCountWithPlainStatements,
        [](CountGround& g) { return g.approvalError(); }, {});
    if (seconds > 0)
        plainSeconds()[{kind, state.range(0)}] = seconds;
}

// The two halves of the approval: the silent save of every line it starts with, and the posting of
// a count already saved (its save then finds nothing to write).
void BM_StockCountSave(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround& g) { g.model->generateFromSheet(); }, [](CountGround& g) { g.model->Save(true); },
        [](CountGround& g) { return g.savedError(); }, {});
}

void BM_StockCountPosting(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind,
        [](CountGround& g) {
            g.model->generateFromSheet();
            g.model->Save(true);
        },
        [](CountGround& g) { g.model->approve(); }, [](CountGround& g) { return g.approvalError(); },
        {QStringLiteral("提示：审核通过成功！")});
}

// A fixed number of runs keeps to one account set per benchmark; the reset between runs is outside
// the clock but not free.
BENCHMARK_CAPTURE(BM_StockCountFromSheet, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountFromBook, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainCountStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainCountStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_PlainCountStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StockCountApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StockCountSave, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountPosting, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountFromSheet, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountFromBook, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainCountStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainCountStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_PlainCountStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StockCountApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StockCountSave, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountPosting, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Iterations(5);

} // namespace
