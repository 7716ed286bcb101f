// Entering the lines of a document: 1,000 products chosen at once in the product picker, and 1,000
// lines typed one by one (a product code, then a quantity), on a purchase receipt and on a sales
// delivery. The yardstick is what the data needs: one prepared read of each product with its stock
// row. A clerk who types the thousandth line must wait no longer than for the first, so the typed
// runs also time their two halves apart.

#include "bench/bench_support.h"
#include "foundation/core/rounding.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "purchasing_sales/purchase_receipt.h"
#include "purchasing_sales/sales_delivery.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>

namespace {

using foundation::DbError;
using foundation::DbKind;

// Shared by the ground data, the pickers, the typing loop, the yardstick and the checks, so that
// every ratio compares the same amount of work.
constexpr int kLines = 1000;
const QString kWarehouse = QStringLiteral("01");
const QString kSupplier = QStringLiteral("S01");
const QString kCustomer = QStringLiteral("K01");

// Turns a zero-based index into a one-based code padded to five digits: 0 gives E00001 and 999
// gives E01000. The data, the pickers, the typed entry and the checks all build their codes here,
// so they agree on which product belongs to which row.
QString productCode(int i)
{
    return QStringLiteral("E%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

// The codes come in index order, which enteredError() relies on when it compares each row with
// productCode(row).
QStringList allProducts()
{
    QStringList codes;
    for (int i = 0; i < kLines; ++i)
        codes << productCode(i);
    return codes;
}

/// A picker that chooses every product of the ground at once; nothing else is ever chosen.
class ChoosingPickers final : public foundation::Pickers
{
public:
    std::optional<foundation::PickedCode> ChoosePartner(const QString&) override { return std::nullopt; }
    std::optional<int> ChoosePartnerFromList(foundation::DataSet&) override { return std::nullopt; }
    std::optional<foundation::PickedCode> ChooseCode(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<foundation::PickedCode> ChooseEmployee(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<foundation::PickedCode> ChooseWarehouse() override { return std::nullopt; }
    std::optional<foundation::PickedCode> ChooseAuxItem(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    // Answers at once and ignores the options. ChooseStockProducts gives the same list, so the
    // outcome is the same whichever of the two a model asks.
    std::optional<QStringList> ChooseProducts(const foundation::ProductPickerOptions&) override
    {
        return allProducts();
    }
    std::optional<int> ChooseProductFromList(foundation::DataSet&, const QString&) override { return std::nullopt; }
    std::optional<QStringList> ChooseStockProducts(const foundation::StockPickerOptions&) override
    {
        return allProducts();
    }
    std::optional<QString> ChooseSourceDocument(foundation::SourcePickerMode, foundation::DataSet&, const QString&,
                                                const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<foundation::PickedCode> ChooseAccountByClass(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<foundation::ChosenAccount> ChooseAccount(const QString&) override { return std::nullopt; }
    std::optional<foundation::MemberCardChoice> InputMemberCard() override { return std::nullopt; }
};

// Selects the model class in setUp() and the partner code in startDocument().
enum class Kind { Receipt, Delivery };

/// A new account set with 1,000 products in stock, a supplier and a customer, and a new document of
/// one kind started in its model before every run.
class EntryGround final : public bench::AccountSetGround
{
public:
    explicit EntryGround(DbKind kind) : AccountSetGround(kind) {}
    // The registered pickers are a member of this object, so they are unregistered here, before
    // the members are destroyed; otherwise the global pointer would dangle.
    ~EntryGround() { foundation::setPickers(nullptr); }

    // Returns an empty string on success, or the text of what failed; a DbError from the writes
    // passes through to the caller's catch. It must succeed before startDocument(), because the
    // model is null until then.
    std::string setUp(Kind kind)
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        foundation::OperatorContext& c = context();
        // Fixes the settings for the run instead of taking them from the new account set. The
        // warehouse default is cleared because startDocument() sets the warehouse itself.
        c.defaultWarehouse.clear();
        c.costHidden = false;
        c.defaultTaxRate = 0;
        c.confirmBelowCost = false;
        foundation::setPickers(&m_pickers);
        writeData();
        m_kind = kind;
        if (kind == Kind::Receipt)
            model = std::make_unique<purchasing_sales::PurchaseReceiptModel>();
        else
            model = std::make_unique<purchasing_sales::SalesDeliveryModel>();
        // Done once per ground, while newDocument() is called again for each timed run.
        model->FormCreate();
        return {};
    }

    /// A new, empty document with its warehouse and partner.
    std::string startDocument()
    {
        // Each run needs a fresh document: enteredError() expects exactly 1,000 lines, so lines
        // left from the run before would fail it.
        model->newDocument();
        // The stock rows exist for this warehouse only.
        model->setWarehouse(kWarehouse);
        model->PartnerStep(m_kind == Kind::Receipt ? kSupplier : kCustomer, false);
        if (!model->isOpen() || model->masterText(QStringLiteral("DWBM")).isEmpty())
            return "the document did not start with its partner";
        return {};
    }

    /// Empty when the model holds the 1,000 lines entered, with their total; otherwise what differs.
    std::string enteredError() const
    {
        const foundation::DataSet& lines = model->lines();
        // The count is checked first, so that the loop below reads only rows that exist.
        if (lines.rowCount() != kLines)
            return "the document holds " + std::to_string(lines.rowCount()) + " lines";
        double quantity = 0;
        for (int row = 0; row < kLines; ++row) {
            if (lines.value(row, QStringLiteral("SPBM")).toString() != productCode(row))
                return "line " + std::to_string(row + 1) + " holds another product";
            // Summed from the lines instead of compared with a fixed number, so that one check
            // serves both picked and typed entry, whose quantities may differ.
            quantity += lines.value(row, QStringLiteral("SL")).toDouble();
        }
        // Both sides are floating-point sums, so a tiny difference is allowed.
        if (std::abs(model->masterNumber(QStringLiteral("ZSL")) - quantity) > 1e-6)
            return "the total quantity is not the sum of the lines";
        return {};
    }

    // Public because runEntries() hands it to the timed entry function.
    std::unique_ptr<documents::ProductDocumentModel> model;

private:
    void writeData()
    {
        // One transaction covers the 2,000 product and stock inserts and both partners, which
        // spares a commit per row.
        foundation::Transaction tx(db());
        // Thirteen values are bound by position, in column order with the literal columns left
        // out; a change to the column list must be matched in the run() call below.
        QSqlQuery product =
            db().prepare(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,PFJ,HYJ,ZDJ,LB,JF_FLAG,"
                                        "DZ_FLAG,ZP_FLAG,QY_FLAG) values (?,?,?,?,?,0,8,8,?,?,?,0,?,?,?,?,?)"));
        // Each product has 100 in stock at a cost of 8, hence the amount of 800. The typed
        // quantities never exceed 5, so they stay well within the stock.
        QSqlQuery stock =
            db().prepare(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                        "values (?,?,100,100,0,0,0,800,8)"));
        for (int i = 0; i < kLines; ++i) {
            const QString code = productCode(i);
            // Prices run from 10.00 to 14.90 in steps of 0.10 and start again every 50 products (i
            // = 49 gives 14.90, i = 50 gives 10.00). All lie above the cost of 8. Rounding removes
            // the binary residue of the multiplication by 0.1.
            const double retail = foundation::roundToDecimals(2, 10 + (i % 50) * 0.1);
            // The second value is 69 followed by the number in eleven digits, thirteen characters
            // in all and different for each product.
            db().run(product, QVariantList{code, QStringLiteral("69%1").arg(i + 1, 11, 10, QLatin1Char('0')),
                                           QStringLiteral("商品%1").arg(i + 1), code, QStringLiteral("个"), retail,
                                           retail, retail, QStringLiteral("01"), QStringLiteral("F"),
                                           QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("T")});
            db().run(stock, QVariantList{kWarehouse, code});
        }
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                                    "values (:bm,:mc,:bm,1,'T',0,0,0,0,0)"),
                     {{"bm", kSupplier}, {"mc", QStringLiteral("测试供货商")}});
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                                    "values (:bm,:mc,:bm,3,'T',0,0,0,0,0)"),
                     {{"bm", kCustomer}, {"mc", QStringLiteral("测试客户")}});
        tx.commit();
    }

    // Registered by address in setUp(), so it has to live as long as the registration does.
    ChoosingPickers m_pickers;
    Kind m_kind = Kind::Receipt;
};

using Clock = std::chrono::steady_clock;
// The steady clock does not jump when the system time is adjusted, so a difference is never
// negative.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Seconds of the yardstick per engine, for the model's runs to set themselves against.
std::map<DbKind, double>& plainSeconds()
{
    // Lives for the whole process, which lets one benchmark leave its result for later ones. An
    // engine has no entry until its yardstick has finished without error.
    static std::map<DbKind, double> seconds;
    return seconds;
}

/// The runs of one way of entering: `enter` timed per run, given the half-time clock to stop
/// after line 500 (the typed runs); the halves and the ratio to the yardstick as counters.
template <typename Enter> void runEntries(benchmark::State& state, DbKind engine, Kind kind, Enter enter)
{
    // The account set is built once, outside the clock, and serves all iterations of this
    // benchmark.
    EntryGround ground(engine);
    double total = 0;
    double firstHalf = 0;
    double secondHalf = 0;
    try {
        const std::string error = ground.setUp(kind);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            const std::string started = ground.startDocument();
            if (!started.empty()) {
                state.SkipWithError(started.c_str());
                return;
            }
            // Drops messages from starting the document, so that only those raised during the
            // entry count as a failure below.
            ground.prompter.messages.clear();
            const auto start = Clock::now();
            // Stays 0 when `enter` never calls the half-time function, as with picking; the half
            // counters are then left out.
            double half = 0;
            enter(*ground.model, [&] { half = secondsSince(start); });
            const double elapsed = secondsSince(start);
            // Only the entry itself is reported as time; starting the document and checking it
            // fall outside.
            state.SetIterationTime(elapsed);
            total += elapsed;
            firstHalf += half;
            secondHalf += elapsed - half;
            std::string failure = ground.enteredError();
            if (failure.empty() && !ground.prompter.messages.isEmpty())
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
    const double runs = static_cast<double>(state.iterations());
    // For example, 3 runs taking 6 seconds together give 1000 * 3 / 6 = 500 lines a second.
    state.counters["lines/s"] = kLines * runs / total;
    if (firstHalf > 0) {
        state.counters["first_half_ms"] = firstHalf / runs * 1e3;
        state.counters["second_half_ms"] = secondHalf / runs * 1e3;
        // Near 1 when late lines cost the same as early ones; halves of 2 s and 3 s give 1.5.
        state.counters["x_first_half"] = secondHalf / firstHalf;
    }
    // Looked up with find() so that a missing yardstick, for instance one filtered out on the
    // command line, just omits the ratio. A mean run of 0.2 s against a yardstick of 0.05 s gives
    // 4.
    const auto plain = plainSeconds().find(engine);
    if (plain != plainSeconds().end())
        state.counters["x_plain"] = total / runs / plain->second;
}

/// The product cell's button: the picker chooses all 1,000 products at once.
void BM_EnterLinesByPicking(benchmark::State& state, DbKind engine, Kind kind)
{
    runEntries(state, engine, kind,
               [](documents::ProductDocumentModel& model, const auto&) { model.chooseProducts(); });
}

/// A code typed into the product cell of a new line, then its quantity, 1,000 times.
void BM_EnterLinesByTyping(benchmark::State& state, DbKind engine, Kind kind)
{
    runEntries(state, engine, kind, [](documents::ProductDocumentModel& model, const auto& halfway) {
        for (int i = 0; i < kLines; ++i) {
            if (i == kLines / 2)
                halfway();
            int row = model.currentLine();
            // An empty current line is filled before another is appended; appending regardless
            // would leave a blank line and spoil the count. The row count is tested first, so no
            // cell is read from a document without lines.
            if (model.lines().rowCount() == 0 || !model.lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
                row = model.appendLine();
            model.setCurrentLine(row);
            model.setLineText(row, QStringLiteral("SPBM"), productCode(i));
            // Quantities repeat 1, 2, 3, 4, 5, which makes 3,000 over the 1,000 lines.
            model.setLineText(row, QStringLiteral("SL"), QString::number(1 + i % 5));
        }
    });
}

/// The yardstick: each product read by its code with its stock row in the warehouse, as one
/// prepared statement, 1,000 times.
void BM_PlainLineReads(benchmark::State& state, DbKind engine)
{
    // The same ground as the entry runs, so the reads meet the same data; no document is started
    // on it.
    EntryGround ground(engine);
    double total = 0;
    try {
        const std::string error = ground.setUp(Kind::Receipt);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Declared inside the try block, so the query is gone before the ground and its connection
        // are.
        QSqlQuery read(ground.db().handle());
        read.setForwardOnly(true);
        // The warehouse is tested in the join condition, not in the where clause, so a product
        // without a stock row would still be returned. It is therefore placeholder 0, and the
        // product code is placeholder 1.
        if (!read.prepare(QStringLiteral("select S.*,K.KYSL from BM_SP S left join KC_KCDTB K on K.SPBM=S.BM and "
                                         "K.CKBM=? where S.BM=? and S.QY_FLAG='T'")))
            throw DbError(QStringLiteral("prepare failed"));
        for (auto _ : state) {
            int found = 0;
            const auto start = Clock::now();
            for (int i = 0; i < kLines; ++i) {
                read.bindValue(0, kWarehouse);
                read.bindValue(1, productCode(i));
                if (!read.exec())
                    throw DbError(QStringLiteral("read failed"));
                // Fetches the rows too, so that the time covers reading and not just executing.
                while (read.next())
                    ++found;
                // Releases the result set, while keeping the statement prepared for the next
                // product.
                read.finish();
            }
            const double elapsed = secondsSince(start);
            state.SetIterationTime(elapsed);
            total += elapsed;
            // One row per product is expected, so both a missing product and a doubled stock row
            // would be caught.
            if (found != kLines) {
                state.SkipWithError("not every product was found");
                return;
            }
        }
    } catch (const DbError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    // Reached only when every iteration succeeded, so a failed yardstick never becomes a divisor.
    plainSeconds()[engine] = total / static_cast<double>(state.iterations());
}

// Registered ahead of the SQLite entry runs: benchmarks run in the order of registration, and
// those runs need this mean for their ratio.
BENCHMARK_CAPTURE(BM_PlainLineReads, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_EnterLinesByPicking, Receipt_SQLite, DbKind::SQLite, Kind::Receipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_EnterLinesByTyping, Receipt_SQLite, DbKind::SQLite, Kind::Receipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Deliveries are set against the same yardstick as receipts, since it is stored per engine and not
// per kind.
BENCHMARK_CAPTURE(BM_EnterLinesByPicking, Delivery_SQLite, DbKind::SQLite, Kind::Delivery)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_EnterLinesByTyping, Delivery_SQLite, DbKind::SQLite, Kind::Delivery)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// PostgreSQL needs its own yardstick, again registered before the runs that divide by it.
BENCHMARK_CAPTURE(BM_PlainLineReads, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_EnterLinesByPicking, Receipt_PostgreSQL, DbKind::PostgreSQL, Kind::Receipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_EnterLinesByTyping, Receipt_PostgreSQL, DbKind::PostgreSQL, Kind::Receipt)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
