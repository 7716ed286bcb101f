// Writing a long batch of document lines: DataSet's batch update against the same rows inserted by
// one prepared statement in one transaction, the fastest the SQLite driver allows. The rows are
// built in memory before the clock starts (for DataSet: append and setValue); only the write, from
// the start of the transaction to its commit, is timed, on a new database file each time.

#include "administration/account_set_creation.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using foundation::Database;

constexpr int kRows = 100000;
constexpr int kLinesPerDocument = 50;

const QString& linesTable()
{
    static const QString name = QStringLiteral("BENCH_MX");
    return name;
}

foundation::CatalogueColumn column(int xh, const char* name, const char* type, int width, int decimals, bool key)
{
    foundation::CatalogueColumn c;
    c.tableName = linesTable();
    c.xh = xh;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    c.width = width;
    c.decimals = decimals;
    c.allowNull = !key;
    return c;
}

/// A table shaped like the lines of a purchase receipt, keyed by document number and line number.
const foundation::Catalogue& linesCatalogue()
{
    static const foundation::Catalogue catalogue = [] {
        foundation::CatalogueTable t;
        t.id = QStringLiteral("99990");
        t.tableName = linesTable();
        t.columns = {column(10, "ID", "varchar", 20, 0, true),    column(20, "XH", "int", 0, 0, true),
                     column(30, "SPBM", "varchar", 20, 0, false), column(40, "SPMC", "varchar", 100, 0, false),
                     column(50, "JLDW", "varchar", 10, 0, false), column(60, "SL", "numeric", 18, 4, false),
                     column(70, "DJ", "numeric", 18, 4, false),   column(80, "JE", "numeric", 18, 2, false),
                     column(90, "BZ", "varchar", 100, 0, false)};
        foundation::Catalogue c;
        c.addTable(t);
        return c;
    }();
    return catalogue;
}

QStringList lineFields()
{
    QStringList names;
    for (const foundation::CatalogueColumn& c : linesCatalogue().table(linesTable())->columns)
        names << c.name;
    return names;
}

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

/// The rows in field order; numbers already rounded to their column's decimals.
const std::vector<QVariantList>& lineRows()
{
    static const std::vector<QVariantList> rows = [] {
        std::vector<QVariantList> result;
        result.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const int product = (i * 7919) % 5000;
            const double quantity = rounded(1 + (i % 37) * 0.25, 4);
            const double price = rounded(3.5 + product * 0.0137, 4);
            result.push_back({QStringLiteral("RK%1").arg(i / kLinesPerDocument + 1, 8, 10, QLatin1Char('0')),
                              i % kLinesPerDocument + 1, QStringLiteral("%1").arg(product, 6, 10, QLatin1Char('0')),
                              QStringLiteral("商品%1 规格%2").arg(product).arg(product % 12), QStringLiteral("个"),
                              quantity, price, rounded(quantity * price, 2), QStringLiteral("备注%1").arg(i % 10)});
        }
        return result;
    }();
    return rows;
}

/// A new database file with the empty lines table, made as account-set creation makes tables.
std::unique_ptr<Database> freshDatabase(const QTemporaryDir& dir, int run)
{
    auto opened = Database::openSqlite(dir.filePath(QStringLiteral("lines_%1.db").arg(run)));
    if (!opened)
        throw foundation::DbError(opened.message());
    std::unique_ptr<Database> db = std::move(opened).value();
    db->exec(administration::createTableStatement(linesTable(), linesCatalogue().table(linesTable())->columns,
                                                  db->dialect()));
    return db;
}

/// Runs `write` once per iteration on a new database, times it, and checks every row arrived.
void runWrites(benchmark::State& state, const std::function<void(Database&)>& prepare,
               const std::function<void(Database&)>& write)
{
    lineRows();
    QTemporaryDir dir;
    double total = 0;
    int run = 0;
    for (auto _ : state) {
        try {
            std::unique_ptr<Database> db = freshDatabase(dir, run++);
            prepare(*db);
            const auto start = Clock::now();
            write(*db);
            const std::chrono::duration<double> elapsed = Clock::now() - start;
            state.SetIterationTime(elapsed.count());
            total += elapsed.count();
            const bool complete = db->scalar(QStringLiteral("select count(*) from ") + linesTable()).toInt() == kRows;
            db.reset();
            QFile::remove(dir.filePath(QStringLiteral("lines_%1.db").arg(run - 1)));
            if (!complete) {
                state.SkipWithError("not every row was written");
                break;
            }
        } catch (const foundation::DbError& e) {
            state.SkipWithError(e.message().toStdString().c_str());
            break;
        }
    }
    if (total > 0)
        state.counters["rows/s"] = static_cast<double>(kRows) * static_cast<double>(state.iterations()) / total;
}

void dataSetWrite(benchmark::State& state, const foundation::Catalogue* catalogue)
{
    foundation::DataSet set;
    const auto prepare = [&](Database&) {
        set.setFields(lineFields());
        set.setCatalogue(catalogue);
        set.setUpdateTable(linesTable(), {QStringLiteral("ID"), QStringLiteral("XH")});
        for (const QVariantList& values : lineRows()) {
            const int row = set.append();
            for (int f = 0; f < values.size(); ++f)
                set.setValue(row, f, values.at(f));
        }
    };
    runWrites(state, prepare, [&](Database& db) { set.applyUpdates(db); });
}

void BM_DataSetWrite(benchmark::State& state)
{
    dataSetWrite(state, nullptr);
}

/// As a document save runs it: with the catalogue's width checks and rounding.
void BM_DataSetWriteChecked(benchmark::State& state)
{
    dataSetWrite(state, &linesCatalogue());
}

void BM_PlainInsertWrite(benchmark::State& state)
{
    const auto write = [](Database& db) {
        QSqlQuery tx(db.handle());
        if (!tx.exec(QStringLiteral("begin immediate")))
            throw foundation::DbError(QStringLiteral("begin failed"));
        QSqlQuery insert(db.handle());
        if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?)")
                                .arg(linesTable(), lineFields().join(u','))))
            throw foundation::DbError(QStringLiteral("prepare failed"));
        for (const QVariantList& values : lineRows()) {
            for (int f = 0; f < values.size(); ++f)
                insert.bindValue(f, values.at(f));
            if (!insert.exec())
                throw foundation::DbError(QStringLiteral("insert failed"));
        }
        if (!tx.exec(QStringLiteral("commit")))
            throw foundation::DbError(QStringLiteral("commit failed"));
    };
    runWrites(
        state, [](Database&) {}, write);
}

// A single write varies by a third from run to run; several per benchmark make the ratio steady.
BENCHMARK(BM_PlainInsertWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DataSetWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DataSetWriteChecked)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
