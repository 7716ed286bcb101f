// Approving a purchase receipt of 1,000 and of 10,000 lines: the document model's approval against the same row
// reads and writes as bare prepared statements in one transaction, the fastest the driver allows.
// A whole account set is built once per benchmark; before every run the receipt, its products, the
// stock rows and the supplier are put back as they were with bound statements, outside the clock,
// so both sides find the same data: half the products with a stock row (updated), half without one
// (inserted). Only the approval, from the click to the commit, is timed.

#include "bench/bench_support.h"
#include "foundation/core/rounding.h"
#include "purchasing_sales/purchase_receipt.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using bench::kOperator;
using foundation::DbError;
using foundation::DbKind;

const QString kReceipt = QStringLiteral("RK261217000001");
const QString kWarehouse = QStringLiteral("01");
const QString kSupplier = QStringLiteral("S01");
const QString kSupplierName = QStringLiteral("测试供货商");
constexpr double kStockQuantity = 10;
constexpr double kStockValue = 80;
constexpr double kProductPrice = 8;

struct Line
{
    QString product;
    double quantity;
    double price;
    double amount;
};

QString productCode(int i)
{
    return QStringLiteral("B%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

bool hasStockRow(int i)
{
    return i % 2 == 0;
}

std::vector<Line> receiptLines(int count)
{
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double quantity = 1 + i % 5;
        const double price = foundation::roundToDecimals(2, 10 + (i % 50) * 0.1);
        lines.push_back({productCode(i), quantity, price, foundation::roundToDecimals(2, quantity * price)});
    }
    return lines;
}

/// A new account set on one engine holding the receipt and its data, with the receipt model.
class ApprovalGround final : public bench::AccountSetGround
{
public:
    ApprovalGround(DbKind kind, int lines) : AccountSetGround(kind), m_count(lines), m_lines(receiptLines(lines)) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        context().defaultWarehouse.clear();

        writeData();
        reset();
        model = std::make_unique<purchasing_sales::PurchaseReceiptModel>();
        model->FormCreate();
        // One save by the model first, so that what it derives on loading (totals, due date,
        // summary) is stored and the save inside every approval finds nothing left to write.
        load();
        if (!model->Save(true))
            return "the receipt could not be saved: " + prompter.messages.join(u' ').toStdString();
        if (!prompter.messages.isEmpty())
            return "unexpected message while setting up: " + prompter.messages.first().toStdString();
        return {};
    }

    const std::vector<Line>& lines() const { return m_lines; }
    int count() const { return m_count; }

    /// The receipt unapproved, the products, stock rows and supplier as before any approval.
    void reset()
    {
        foundation::Transaction tx(db());
        db().execute(QStringLiteral("update RKD_ZB set SH=:sh,SHR=null where ID=:id"),
                     {{"sh", QStringLiteral("F")}, {"id", kReceipt}});
        db().execute(QStringLiteral("delete from KC_KCDTB where CKBM=:ck"), {{"ck", kWarehouse}});
        QSqlQuery stock =
            db().prepare(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                        "values (?,?,?,?,0,0,0,?,?)"));
        QSqlQuery product =
            db().prepare(QStringLiteral("update BM_SP set JJ=?,GZJ=0,GHSBM=null,GHSMC=null where BM=?"));
        for (int i = 0; i < m_count; ++i) {
            db().run(product, QVariantList{kProductPrice, productCode(i)});
            if (hasStockRow(i))
                db().run(stock, QVariantList{kWarehouse, productCode(i), kStockQuantity, kStockQuantity, kStockValue,
                                             kStockValue / kStockQuantity});
        }
        db().execute(QStringLiteral("update BM_WLDW set YINFYE=0,WLYE=0 where BM=:bm"), {{"bm", kSupplier}});
        tx.commit();
    }

    /// The receipt loaded in the model as the number box loads it.
    void load()
    {
        model->numberTextChanged(kReceipt);
        model->leaveNumberBox();
    }

    /// Empty when the stored data is what one approval of the receipt leaves; otherwise what differs.
    std::string approvalError()
    {
        if (db().scalar(QStringLiteral("select SH from RKD_ZB where ID=:id"), {{"id", kReceipt}}).toString() != u"T")
            return "the receipt is not approved";
        QSqlQuery stock = db().exec(QStringLiteral("select count(*),sum(KCSL),sum(KCJE) from KC_KCDTB where CKBM=:ck"),
                                    {{"ck", kWarehouse}});
        stock.next();
        if (stock.value(0).toInt() != m_count || std::abs(stock.value(1).toDouble() - m_expectedQuantity) > 1e-6 ||
            std::abs(stock.value(2).toDouble() - m_expectedValue) > 1e-6)
            return "the stock rows are not as one approval leaves them";
        if (db().scalar(QStringLiteral("select count(*) from BM_SP where GHSBM=:bm and GZJ>:jj"),
                        {{"bm", kSupplier}, {"jj", kProductPrice}})
                .toInt() != m_count)
            return "the products do not remember the receipt's prices";
        const double payable =
            db().scalar(QStringLiteral("select YINFYE from BM_WLDW where BM=:bm"), {{"bm", kSupplier}}).toDouble();
        if (std::abs(payable - m_total) > 1e-6)
            return "the supplier's payable is not the receipt's total";
        return {};
    }

    double total() const { return m_total; }

    std::unique_ptr<purchasing_sales::PurchaseReceiptModel> model;

private:
    /// The products, the supplier and the stored receipt, written directly.
    void writeData()
    {
        foundation::Transaction tx(db());
        QSqlQuery product =
            db().prepare(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,LB,QY_FLAG) "
                                        "values (?,?,?,?,?,0,?,0,?,?,?)"));
        QSqlQuery line =
            db().prepare(QStringLiteral("insert into RKD_MX (ID,XH,SPBM,SPMC,SL,DJ,JE,HJ) values (?,?,?,?,?,?,?,?)"));
        m_total = 0;
        m_expectedQuantity = 0;
        m_expectedValue = 0;
        for (int i = 0; i < m_count; ++i) {
            const Line& l = m_lines[static_cast<size_t>(i)];
            const QString name = QStringLiteral("商品%1").arg(i + 1);
            db().run(product, QVariantList{l.product, l.product, name, l.product, QStringLiteral("个"), kProductPrice,
                                           15.0, QStringLiteral("01"), QStringLiteral("T")});
            db().run(line, QVariantList{kReceipt, i + 1, l.product, name, l.quantity, l.price, l.amount, l.amount});
            m_total += l.amount;
            m_expectedQuantity += l.quantity + (hasStockRow(i) ? kStockQuantity : 0);
            m_expectedValue += l.amount + (hasStockRow(i) ? kStockValue : 0);
        }
        m_total = foundation::roundToDecimals(2, m_total);
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                                    "values (:bm,:mc,:jp,1,:qy,0,0,0,0,0)"),
                     {{"bm", kSupplier}, {"mc", kSupplierName}, {"jp", kSupplier}, {"qy", QStringLiteral("T")}});
        const QDateTime day(context().workingDate, QTime(0, 0));
        db().execute(QStringLiteral("insert into RKD_ZB (ID,RQ,CKBM,CKMC,DWBM,DWMC,JBRBM,JBRMC,JSFSBM,JSFSMC,ZDR,SH,"
                                    "ZDZK,FKQX,FKQZ,ZHJ,YJS,XJS,EJS,WJS) values (:id,:rq,:ck,:ckmc,:dw,:dwmc,:jbr,"
                                    ":jbrmc,:js,:jsmc,:zdr,:sh,100,0,:rq,:zhj,:zhj,0,0,:zhj)"),
                     {{"id", kReceipt},
                      {"rq", day},
                      {"ck", kWarehouse},
                      {"ckmc", QStringLiteral("总仓")},
                      {"dw", kSupplier},
                      {"dwmc", kSupplierName},
                      {"jbr", QStringLiteral("0001")},
                      {"jbrmc", QStringLiteral("张明")},
                      {"js", QStringLiteral("1")},
                      {"jsmc", QStringLiteral("现金")},
                      {"zdr", kOperator},
                      {"sh", QStringLiteral("F")},
                      {"zhj", m_total}});
        tx.commit();
    }

    int m_count;
    std::vector<Line> m_lines;
    double m_total = 0;
    double m_expectedQuantity = 0;
    double m_expectedValue = 0;
};

/// The mean time of the bare statements per engine and line count, for the model's run to set
/// itself against.
std::map<std::pair<DbKind, int64_t>, double>& plainSeconds()
{
    static std::map<std::pair<DbKind, int64_t>, double> seconds;
    return seconds;
}

/// The approvals timed on a new ground (`bench::timeRuns`), each checked against what one approval
/// leaves. The mean timed seconds, or a negative value after an error.
double runApprovals(benchmark::State& state, DbKind kind, const std::function<void(ApprovalGround&)>& prepare,
                    const std::function<void(ApprovalGround&)>& approve, const QStringList& expectedMessages)
{
    const int lines = static_cast<int>(state.range(0));
    return bench::timeRuns<ApprovalGround>(
        state, kind, lines, prepare, approve, [](ApprovalGround& g) { return g.approvalError(); }, expectedMessages,
        lines);
}

void BM_ReceiptApproval(benchmark::State& state, DbKind kind)
{
    const double seconds = runApprovals(
        state, kind, [](ApprovalGround& g) { g.load(); }, [](ApprovalGround& g) { g.model->approve(); },
        {QStringLiteral("提示：审核通过成功！")});
    const auto plain = plainSeconds().find({kind, state.range(0)});
    if (seconds > 0 && plain != plainSeconds().end())
        state.counters["x_plain"] = seconds / plain->second;
}

/// What the approval reads and writes, as prepared statements: the claim of the master, per line
/// from the last to the first the product's purchase prices and supplier read and written, the
/// stock row read (locked on PostgreSQL) and updated or inserted, then the supplier's payable and
/// the master's approval. Each read takes only the columns the step uses.
void approveWithPlainStatements(ApprovalGround& g)
{
    const QString forUpdate = g.db().dialect().forUpdate();
    bench::PlainStatements s(g.db(), g.kind());
    QSqlQuery claim = s.prepare(QStringLiteral("update RKD_ZB set SH=? where ID=? and SH=?"));
    s.run(claim, {QStringLiteral("T"), kReceipt, QStringLiteral("F")});
    if (claim.numRowsAffected() != 1)
        throw DbError(QStringLiteral("the receipt was approved already"));

    QSqlQuery readProduct = s.prepare(QStringLiteral("select GZJ,JJ,GHSBM,GHSMC from BM_SP where BM=?"));
    QSqlQuery writeProduct = s.prepare(QStringLiteral("update BM_SP set GZJ=?,JJ=?,GHSBM=?,GHSMC=? where BM=?"));
    QSqlQuery readStock = s.prepare(
        QStringLiteral("select KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ from KC_KCDTB where CKBM=? and SPBM=?") + forUpdate);
    QSqlQuery insertStock = s.prepare(QStringLiteral(
        "insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) values (?,?,?,?,0,0,0,?,?)"));
    QSqlQuery updateStock = s.prepare(QStringLiteral(
        "update KC_KCDTB set KCSL=?,KYSL=?,KCJE=?,YDSL=?,JCSL=?,JRSL=?,CBJJ=?,DEF1=?,DEF2=?,DEF3=?,DEF4=?,DEF5=? "
        "where CKBM=? and SPBM=?"));
    const QVariant none(QMetaType::fromType<QString>());
    const int decimals = foundation::dm().context().priceDecimals;
    for (auto it = g.lines().rbegin(); it != g.lines().rend(); ++it) {
        s.run(readProduct, {it->product});
        if (readProduct.next()) {
            readProduct.finish();
            s.run(writeProduct, {it->price, it->price, kSupplier, kSupplierName, it->product});
        }
        s.run(readStock, {kWarehouse, it->product});
        if (readStock.next()) {
            const double book = foundation::roundToDecimals(4, readStock.value(0).toDouble() + it->quantity);
            const double available = foundation::roundToDecimals(4, readStock.value(1).toDouble() + it->quantity);
            const double value = foundation::roundToDecimals(4, readStock.value(2).toDouble() + it->amount);
            const double cost =
                book > 0 ? foundation::roundToDecimals(decimals, value / book) : readStock.value(6).toDouble();
            const QVariantList unchanged = {readStock.value(3), readStock.value(4), readStock.value(5)};
            readStock.finish();
            s.run(updateStock, QVariantList{book, available, value} + unchanged +
                                   QVariantList{cost, none, none, none, none, none, kWarehouse, it->product});
        } else {
            readStock.finish();
            s.run(insertStock, {kWarehouse, it->product, it->quantity, it->quantity, it->amount,
                                foundation::roundToDecimals(decimals, it->amount / it->quantity)});
        }
    }

    QSqlQuery readSupplier =
        s.prepare(QStringLiteral("select YINSYE,YUSYE,YINFYE,YUFYE from BM_WLDW where BM=?") + forUpdate);
    s.run(readSupplier, {kSupplier});
    if (!readSupplier.next())
        throw DbError(QStringLiteral("no supplier"));
    const double payable = readSupplier.value(2).toDouble() + g.total();
    const double net = readSupplier.value(0).toDouble() - readSupplier.value(1).toDouble() - payable +
                       readSupplier.value(3).toDouble();
    readSupplier.finish();
    QSqlQuery writeSupplier = s.prepare(QStringLiteral("update BM_WLDW set YINFYE=?,WLYE=? where BM=?"));
    s.run(writeSupplier, {payable, net, kSupplier});
    QSqlQuery writeMaster = s.prepare(QStringLiteral("update RKD_ZB set SH=?,SHR=? where ID=?"));
    s.run(writeMaster, {QStringLiteral("T"), kOperator, kReceipt});
    s.commit();
}

void BM_PlainApprovalStatements(benchmark::State& state, DbKind kind)
{
    const double seconds = runApprovals(state, kind, [](ApprovalGround&) {}, approveWithPlainStatements, {});
    if (seconds > 0)
        plainSeconds()[{kind, state.range(0)}] = seconds;
}

// The bare statements run first, so that the model's run can report its ratio to them (`x_plain`).
// A fixed number of approvals keeps to one account set per benchmark; the reset and the loading
// between approvals are outside the clock but not free.
BENCHMARK_CAPTURE(BM_PlainApprovalStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_ReceiptApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PlainApprovalStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_ReceiptApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_PlainApprovalStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_ReceiptApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainApprovalStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_ReceiptApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);

} // namespace
