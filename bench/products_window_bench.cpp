// The products window on 20,000 products with a page size of 100: opening it (the tree, the first
// page of every product and the pager) and paging from the first page to the last. A whole account
// set is built once per benchmark; before every run the window is closed and made again outside the
// clock where only the paging is timed.

#include "administration/windows/master_data_windows.h"
#include "bench/bench_support.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/windows/paging_widgets.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

using foundation::DbKind;

constexpr int kProducts = 20000;
constexpr int kPageSize = 100;

QString productCode(int i)
{
    // Ten categories of 2,000 products each, numbered as the window numbers them.
    return QStringLiteral("0%1%2").arg(i / 2000).arg(i % 2000 + 1, 4, 10, QLatin1Char('0'));
}

class ProductsGround final : public bench::AccountSetGround
{
public:
    explicit ProductsGround(DbKind kind) : AccountSetGround(kind) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        writeProducts();
        foundation::IniFile& ini = foundation::defaultIni();
        ini.writeInt(QStringLiteral("FormZL_SP"), QStringLiteral("PageSize"), kPageSize);
        ini.save();
        return {};
    }

    void reset() { window.reset(); }

    /// Empty when the window shows the first page of every product; otherwise what differs.
    std::string firstPageError() const
    {
        if (!window || !window->opened())
            return "the window did not open";
        const foundation::PageState& page = window->pager()->state();
        if (window->products().products().rowCount() != kPageSize || page.recordCount != kProducts ||
            page.pageNumber != 1)
            return "the window does not show the first page of every product";
        return {};
    }

    /// Empty when the window shows the last page; otherwise what differs.
    std::string lastPageError() const
    {
        const foundation::PageState& page = window->pager()->state();
        const foundation::DataSet& rows = window->products().products();
        if (page.pageNumber != kProducts / kPageSize || rows.rowCount() != kPageSize ||
            rows.value(kPageSize - 1, QStringLiteral("BM")).toString() != productCode(kProducts - 1))
            return "the window does not show the last page";
        return {};
    }

    std::unique_ptr<administration::TFormZL_SP> window;

private:
    void writeProducts()
    {
        bench::PlainStatements plain(db(), kind());
        QSqlQuery category =
            plain.prepare(QStringLiteral("insert into BM_SPLB (BM,MC,FL,QY_FLAG) values (?,?,'*','T')"));
        for (int c = 0; c < kProducts / 2000; ++c)
            bench::PlainStatements::run(category, {QStringLiteral("0%1").arg(c), QStringLiteral("类别%1").arg(c)});
        QSqlQuery product = plain.prepare(
            QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,JJ,LSJ,LB,QY_FLAG) values (?,?,?,?,?,?,?,?,'T')"));
        for (int i = 0; i < kProducts; ++i) {
            const QString code = productCode(i);
            bench::PlainStatements::run(product, {code, code, QStringLiteral("商品%1").arg(i + 1), code,
                                                  QStringLiteral("个"), 6.0, 12.0, code.left(2)});
        }
        plain.commit();
    }
};

void BM_ProductsWindowOpen(benchmark::State& state, DbKind kind)
{
    bench::timeRuns<ProductsGround>(
        state, kind, kPageSize, [](ProductsGround&) {},
        [](ProductsGround& g) { g.window = std::make_unique<administration::TFormZL_SP>(); },
        [](ProductsGround& g) { return g.firstPageError(); }, {});
}

void BM_ProductsWindowLastPage(benchmark::State& state, DbKind kind)
{
    bench::timeRuns<ProductsGround>(
        state, kind, kPageSize, [](ProductsGround& g) { g.window = std::make_unique<administration::TFormZL_SP>(); },
        [](ProductsGround& g) { g.window->pager()->spLastClick(); },
        [](ProductsGround& g) { return g.lastPageError(); }, {});
}

BENCHMARK_CAPTURE(BM_ProductsWindowOpen, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ProductsWindowLastPage, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ProductsWindowOpen, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ProductsWindowLastPage, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
