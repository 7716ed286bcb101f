// Voucher generation for 10,000 approved documents: 5,000 purchase receipts, each part paid with one
// settlement line (four voucher lines), and 5,000 sales deliveries on account with a cost (a revenue
// voucher of three lines and a cost voucher of two). A whole account set is built once per
// benchmark; before every run the vouchers are deleted and the documents unbooked, outside the clock.
// Only the run of the window's "编制[&B]" is timed, from the click to the last commit.

#include "bench/bench_support.h"
#include "bookkeeping/voucher_generation.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using foundation::DbKind;

constexpr int kDocumentsPerType = 5000;

QString documentId(const char* type, int i)
{
    return QStringLiteral("%1%2").arg(QLatin1String(type)).arg(i + 1, 6, 10, QLatin1Char('0'));
}

class GenerationGround final : public bench::AccountSetGround
{
public:
    explicit GenerationGround(DbKind kind) : AccountSetGround(kind) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        writeDocuments();
        return {};
    }

    /// No voucher, every document unbooked; a new window with the two types ticked.
    void reset()
    {
        foundation::Transaction tx(db());
        db().execute(QStringLiteral("delete from JZPZ_MX"));
        db().execute(QStringLiteral("delete from JZPZ_ZB"));
        db().execute(QStringLiteral("update RKD_ZB set PZH=null"));
        db().execute(QStringLiteral("update XSD_ZB set PZH=null"));
        tx.commit();
        generation = std::make_unique<bookkeeping::VoucherGeneration>(prompter);
        if (!generation->open())
            throw foundation::DbError(QStringLiteral("the generation window could not open"));
        for (int row = 0; row < generation->types().size(); ++row) {
            const QString& code = generation->types().at(row).code;
            generation->setTicked(row, code == u"RKD" || code == u"XSD");
        }
    }

    /// Empty when every document is booked with its vouchers; otherwise what differs.
    std::string generationError()
    {
        const auto count = [&](const QString& sql) { return db().scalar(sql).toInt(); };
        if (count(QStringLiteral("select count(*) from RKD_ZB where PZH is null")) != 0 ||
            count(QStringLiteral("select count(*) from XSD_ZB where PZH is null")) != 0)
            return "documents were left unbooked";
        if (count(QStringLiteral("select count(*) from JZPZ_ZB")) != 3 * kDocumentsPerType)
            return "the vouchers are not one per receipt and two per delivery";
        if (count(QStringLiteral("select count(*) from JZPZ_MX")) != 9 * kDocumentsPerType)
            return "the voucher lines are not four per receipt and five per delivery";
        if (!generation->log().isEmpty())
            return "documents were skipped: " + generation->log().first().toStdString();
        return {};
    }

    std::unique_ptr<bookkeeping::VoucherGeneration> generation;

private:
    void writeDocuments()
    {
        foundation::Transaction tx(db());
        const QDateTime day(context().workingDate, QTime(0, 0));
        QSqlQuery receipt =
            db().prepare(QStringLiteral("insert into RKD_ZB (ID,RQ,CKBM,CKMC,DWBM,DWMC,ZJE,ZSE,TJE,YJS,XJS,ZY,SH) "
                                        "values (?,?,'01','总仓','S01','测试供货商',?,?,0,?,?,'采购入库','T')"));
        QSqlQuery settlement = db().prepare(QStringLiteral(
            "insert into RKD_JS (ID,XH,BM,MC,KM1BM,KMBM,KMQC,JSJE) values (?,1,'1','现金','1001','1001','现金',?)"));
        QSqlQuery delivery =
            db().prepare(QStringLiteral("insert into XSD_ZB (ID,RQ,CKBM,CKMC,DWBM,DWMC,ZJE,ZSE,TJE,YJS,XJS,ZCB,ZY,SH) "
                                        "values (?,?,'01','总仓','C01','测试客户',?,?,0,?,0,?,'销售出库','T')"));
        for (int i = 0; i < kDocumentsPerType; ++i) {
            const double amount = 100 + i % 97;
            const double tax = amount * 0.17;
            db().run(receipt, QVariantList{documentId("RK", i), day, amount, tax, amount + tax, 50});
            db().run(settlement, QVariantList{documentId("RK", i), 50});
            db().run(delivery, QVariantList{documentId("XS", i), day, amount, tax, amount + tax, amount * 0.6});
        }
        tx.commit();
    }
};

void BM_VoucherGeneration(benchmark::State& state, DbKind kind)
{
    bench::timeRuns<GenerationGround>(
        state, kind, 2 * kDocumentsPerType, [](GenerationGround&) {},
        [](GenerationGround& g) { g.generation->generate(); }, [](GenerationGround& g) { return g.generationError(); },
        {});
}

// A fixed number of runs keeps to one account set per benchmark; the reset between runs is outside
// the clock but not free.
BENCHMARK_CAPTURE(BM_VoucherGeneration, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_VoucherGeneration, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
