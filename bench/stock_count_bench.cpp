// A stock count of 5,000 products: generating its lines, from the warehouse's count preparation sheet
// (method one) and from the book stock (method two), and approving it. A whole account set is built
// once per benchmark with 5,000 products, a stock row of each in warehouse 01 and a saved sheet that
// counts every product differently from its book quantity. Before every run the stock rows are put
// back and the counts deleted, outside the clock, and a new count is started in the model; only the
// generation button, or the approval button from the click to the commit, is timed.

#include "administration/account_set_creation.h"
#include "administration/account_set_list.h"
#include "bench/bench_support.h"
#include "foundation/data_module.h"
#include "foundation/db/db_error.h"
#include "foundation/ini_file.h"
#include "foundation/program_folder.h"
#include "inventory/stock_count.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;
using foundation::Database;
using foundation::DbError;
using foundation::DbKind;

constexpr int kProducts = 5000;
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

/// Accepts every message and keeps it; a question, input box or file chooser is kept as a failure.
class AcceptingPrompter final : public foundation::Prompter
{
public:
    void message(const QString& caption, const QString& text, foundation::MessageIcon) override
    {
        messages << caption + text;
    }
    foundation::Answer ask(const QString& caption, const QString& text, foundation::Buttons buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
        messages << QStringLiteral("unexpected question ") + caption + text;
        return foundation::escapeAnswer(buttons);
    }
    std::optional<QString> input(const QString& caption, const QString& label, const QString&, bool) override
    {
        messages << QStringLiteral("unexpected input ") + caption + label;
        return std::nullopt;
    }
    std::optional<QString> openFileName(const QString& caption, const QString&, const QString&) override
    {
        messages << QStringLiteral("unexpected file chooser ") + caption;
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString& caption, const QString&, const QString&) override
    {
        messages << QStringLiteral("unexpected file chooser ") + caption;
        return std::nullopt;
    }

    QStringList messages;
};

/// The PostgreSQL server of `KORRIN_PG` ("host=… port=… user=… password=…"), as the tests read it.
std::optional<foundation::ConnectionParams> postgresServer()
{
    const QString text = qEnvironmentVariable("KORRIN_PG");
    if (text.isEmpty())
        return std::nullopt;
    foundation::ConnectionParams p;
    p.kind = DbKind::PostgreSQL;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            p.host = value;
        else if (key == u"port")
            p.port = value.toInt();
        else if (key == u"user")
            p.user = value;
        else if (key == u"password")
            p.password = value;
    }
    p.database = QStringLiteral("postgres");
    return p;
}

/// A program folder, the account-set list and a new account set on one engine with the products,
/// their stock rows and the preparation sheet; the data module, prompter and count model of the
/// run. All gone again with the object.
class CountGround
{
public:
    explicit CountGround(DbKind kind) : m_kind(kind) {}
    CountGround(const CountGround&) = delete;
    CountGround& operator=(const CountGround&) = delete;

    ~CountGround()
    {
        model.reset();
        m_module.reset();
        foundation::setDataModule(nullptr);
        foundation::setPrompter(nullptr);
        foundation::ProgramFolder::setPath(QString());
        if (!m_pgDatabase.isEmpty())
            if (auto admin = Database::open(*postgresServer()))
                admin.value()->tryExec(QStringLiteral("drop database if exists ") + m_pgDatabase +
                                       QStringLiteral(" with (force)"));
    }

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        if (!m_folder.isValid() || !bench::layDownProgramFolder(m_folder.path()))
            return "no built resources in " SUITE_PROGRAM_DIR " (build target program_resources)";
        foundation::ProgramFolder::setPath(m_folder.path());
        foundation::reloadDefaultIni();
        foundation::setPrompter(&prompter);
        m_module = std::make_unique<foundation::DataModule>();
        foundation::setDataModule(m_module.get());

        auto list = administration::openAccountSetList(prompter);
        if (!list)
            return "openAccountSetList failed: " + list.message().toStdString();
        m_module->setZtConnection(std::move(list).value());
        const std::string opened = openAccountSet();
        if (!opened.empty())
            return opened;
        administration::AccountSetSetup setup(*m_module->ztConnection(), prompter, 0);
        if (!setup.CreateTable(db()) || !setup.InputData(db(), administration::InitialData::Production))
            return "the account set could not be created";

        foundation::OperatorContext& c = m_module->context();
        c.databaseType = m_kind;
        c.loginName = QStringLiteral("admin");
        c.operatorCode = QStringLiteral("0000");
        c.operatorName = QStringLiteral("系统管理员");
        c.accountSetPart = QStringLiteral("10");
        c.workingDate = QDate(2026, 12, 17);
        m_module->LoadSystemOptions();
        c.priceDecimals = 2;
        c.quantityDecimals = 2;
        c.defaultWarehouse = kWarehouse;

        writeData();
        model = std::make_unique<inventory::StockCountModel>();
        model->FormCreate();
        return {};
    }

    Database& db() { return *m_module->mainConnection(); }

    /// No count stored, every stock row as before any approval, a new count open in the model.
    void reset()
    {
        foundation::Transaction tx(db());
        db().execute(QStringLiteral("delete from PDD_MX"));
        db().execute(QStringLiteral("delete from PDD_ZB"));
        db().execute(QStringLiteral("update KC_KCDTB set KCSL=:sl,KYSL=:sl,KCJE=:je,CBJJ=:cb where CKBM=:ck"),
                     {{"sl", kBook}, {"je", kValue}, {"cb", kValue / kBook}, {"ck", kWarehouse}});
        tx.commit();
        model->tbADDClick();
    }

    /// Empty when the model holds one line per product; otherwise what differs.
    std::string generationError()
    {
        if (model->lines().rowCount() != kProducts)
            return "the count has " + std::to_string(model->lines().rowCount()) + " lines";
        return {};
    }

    /// Empty when the count is stored with all its lines, unapproved; otherwise what differs.
    std::string savedError()
    {
        if (db().scalar(QStringLiteral("select count(*) from PDD_MX")).toInt() != kProducts)
            return "the count is not stored with all its lines";
        return {};
    }

    /// Empty when the stored data is what one approval of the whole count leaves; otherwise what differs.
    std::string approvalError()
    {
        if (db().scalar(QStringLiteral("select SH from PDD_ZB")).toString() != u"T")
            return "the count is not approved";
        if (db().scalar(QStringLiteral("select count(*) from PDD_MX")).toInt() != kProducts)
            return "the count does not hold all its lines";
        QSqlQuery stock = db().exec(QStringLiteral("select count(*),sum(KCSL),sum(KCJE) from KC_KCDTB where CKBM=:ck"),
                                    {{"ck", kWarehouse}});
        stock.next();
        if (stock.value(0).toInt() != kProducts || std::abs(stock.value(1).toDouble() - m_countedTotal) > 1e-6 ||
            std::abs(stock.value(2).toDouble() - m_countedTotal * kValue / kBook) > 1e-6)
            return "the stock rows are not as the approval of the count leaves them";
        return {};
    }

    AcceptingPrompter prompter;
    std::unique_ptr<inventory::StockCountModel> model;

private:
    std::string openAccountSet()
    {
        foundation::ConnectionParams params;
        params.kind = m_kind;
        if (m_kind == DbKind::SQLite) {
            params.database = m_folder.filePath(QStringLiteral("data/bench.db"));
        } else {
            const auto server = postgresServer();
            if (!server)
                return "KORRIN_PG is not set: no PostgreSQL server (scripts/start-postgres prints it)";
            auto admin = Database::open(*server);
            if (!admin)
                return "PostgreSQL: " + admin.message().toStdString();
            params = *server;
            m_pgDatabase = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128);
            admin.value()->exec(QStringLiteral("create database ") + m_pgDatabase);
            params.database = m_pgDatabase;
        }
        auto opened = Database::open(params);
        if (!opened)
            return "the account set could not be opened: " + opened.message().toStdString();
        m_module->setMainConnection(std::move(opened).value());
        return {};
    }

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
        for (int i = 0; i < kProducts; ++i) {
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

    DbKind m_kind;
    QTemporaryDir m_folder;
    std::unique_ptr<foundation::DataModule> m_module;
    QString m_pgDatabase;
    double m_countedTotal = 0;
};

/// Builds the ground, then per iteration: `reset` and `prepare` outside the clock, `timed` on the
/// clock, `check` and the messages shown checked after it.
void runCounts(benchmark::State& state, DbKind kind, const std::function<void(CountGround&)>& prepare,
               const std::function<void(CountGround&)>& timed, const std::function<std::string(CountGround&)>& check,
               const QStringList& expectedMessages)
{
    CountGround ground(kind);
    double total = 0;
    try {
        const std::string error = ground.setUp();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            ground.reset();
            prepare(ground);
            ground.prompter.messages.clear();
            const auto start = Clock::now();
            timed(ground);
            const std::chrono::duration<double> elapsed = Clock::now() - start;
            state.SetIterationTime(elapsed.count());
            total += elapsed.count();
            std::string failure = check(ground);
            if (failure.empty() && ground.prompter.messages != expectedMessages)
                failure = "unexpected messages: " + ground.prompter.messages.join(u' ').toStdString();
            if (!failure.empty()) {
                state.SkipWithError(failure.c_str());
                return;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    state.counters["lines/s"] = static_cast<double>(kProducts) * static_cast<double>(state.iterations()) / total;
}

void BM_StockCountFromSheet(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround&) {}, [](CountGround& g) { g.model->btGenerate1Click(); },
        [](CountGround& g) { return g.generationError(); }, {});
}

void BM_StockCountFromBook(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround&) {}, [](CountGround& g) { g.model->btGenerate2Click(); },
        [](CountGround& g) { return g.generationError(); }, {});
}

void BM_StockCountApproval(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround& g) { g.model->btGenerate1Click(); }, [](CountGround& g) { g.model->btOKClick(); },
        [](CountGround& g) { return g.approvalError(); }, {QStringLiteral("提示：审核通过成功！")});
}

// The two halves of the approval: the silent save of every line it starts with, and the posting of
// a count already saved (its save then finds nothing to write).
void BM_StockCountSave(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind, [](CountGround& g) { g.model->btGenerate1Click(); }, [](CountGround& g) { g.model->Save(true); },
        [](CountGround& g) { return g.savedError(); }, {});
}

void BM_StockCountPosting(benchmark::State& state, DbKind kind)
{
    runCounts(
        state, kind,
        [](CountGround& g) {
            g.model->btGenerate1Click();
            g.model->Save(true);
        },
        [](CountGround& g) { g.model->btOKClick(); }, [](CountGround& g) { return g.approvalError(); },
        {QStringLiteral("提示：审核通过成功！")});
}

// A fixed number of runs keeps to one account set per benchmark; the reset between runs is outside
// the clock but not free.
BENCHMARK_CAPTURE(BM_StockCountFromSheet, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountFromBook, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountSave, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountPosting, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountFromSheet, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountFromBook, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StockCountApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountSave, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_StockCountPosting, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
