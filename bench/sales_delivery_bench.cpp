// Approving a sales delivery of 1,000 and of 10,000 lines to a member: the document model's approval against the
// same row reads and writes as bare prepared statements in one transaction. The goods go out at
// their stock cost, the member's receivable, spend and points rise and the points lift the member
// into a higher level. A whole account set is built once per benchmark and the delivery entered
// through the model as a clerk enters it; before every run the delivery is unapproved again and
// the stock rows and the member put back with bound statements, outside the clock.

#include "bench/bench_support.h"
#include "foundation/core/rounding.h"
#include "purchasing_sales/sales_delivery.h"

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

const QString kWarehouse = QStringLiteral("01");
const QString kMember = QStringLiteral("20001");
const QString kCash = QStringLiteral("1");
constexpr double kStockQuantity = 100;
constexpr double kStockValue = 800;
constexpr double kCost = 8;
constexpr double kMemberPoints = 990;
// Far enough above the lower limit of the top level (5,000) for any rounding of the points.
const QString kLevelAfter = QStringLiteral("03");

/// A line as the model stored it: what the stock step takes out.
struct Line
{
    QString product;
    double quantity;
    double cost;
};

QString productCode(int i)
{
    return QStringLiteral("D%1").arg(i + 1, 5, 10, QLatin1Char('0'));
}

/// A new account set on one engine holding the member, the products, their stock and the saved
/// delivery, with the delivery model.
class DeliveryGround final : public bench::AccountSetGround
{
public:
    DeliveryGround(DbKind kind, int lines) : AccountSetGround(kind), m_count(lines) {}

    /// Empty when the ground is ready; otherwise why not. Throws DbError.
    std::string setUp()
    {
        const std::string opened = openNewAccountSet();
        if (!opened.empty())
            return opened;
        foundation::OperatorContext& c = context();
        c.costHidden = false;
        c.defaultWarehouse.clear();
        c.salesPriceColumn = QStringLiteral("DJ");
        c.defaultTaxRate = 0;
        c.storeDiscount = 100;
        c.amountPerPoint = 1;
        c.defaultSettlement = kCash;
        c.defaultCustomer.clear();
        // The below-cost question is on; every price is above the cost, so it is never asked.
        c.confirmBelowCost = true;

        writeData();
        reset();
        const std::string entered = enterDelivery();
        if (!entered.empty())
            return entered;
        if (!prompter.messages.isEmpty())
            return "unexpected message while setting up: " + prompter.messages.first().toStdString();
        return readStoredDelivery();
    }

    const std::vector<Line>& lines() const { return m_lines; }
    QString number() const { return m_number; }
    double points() const { return m_points; }
    double sale() const { return m_sale; }
    double receivable() const { return m_receivable; }

    /// The delivery unapproved, the stock rows and the member as before any approval.
    void reset()
    {
        foundation::Transaction tx(db());
        if (!m_number.isEmpty())
            db().execute(QStringLiteral("update XSD_ZB set SH=:sh,SHR=null where ID=:id"),
                         {{"sh", QStringLiteral("F")}, {"id", m_number}});
        db().execute(QStringLiteral("delete from KC_KCDTB where CKBM=:ck"), {{"ck", kWarehouse}});
        QSqlQuery stock =
            db().prepare(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                        "values (?,?,?,?,0,0,0,?,?)"));
        for (int i = 0; i < m_count; ++i)
            db().run(stock,
                     QVariantList{kWarehouse, productCode(i), kStockQuantity, kStockQuantity, kStockValue, kCost});
        db().execute(
            QStringLiteral("update BM_WLDW set YINSYE=0,WLYE=0,LJXF=0,LJJF=:jf,SYJF=:jf,DXJF=0,ZJXFRQ=null,"
                           "HYJB=:jb,SYJG=:jg,SYZK=100 where BM=:bm"),
            {{"jf", kMemberPoints}, {"jb", QStringLiteral("01")}, {"jg", QStringLiteral("零售价")}, {"bm", kMember}});
        tx.commit();
    }

    /// The delivery loaded in the model as the number box loads it.
    void load()
    {
        model->numberTextChanged(m_number);
        model->leaveNumberBox();
    }

    /// Empty when the stored data is what one approval of the delivery leaves; otherwise what differs.
    std::string approvalError()
    {
        QSqlQuery master = db().exec(QStringLiteral("select SH,SHR from XSD_ZB where ID=:id"), {{"id", m_number}});
        if (!master.next() || master.value(0).toString() != u"T" || master.value(1).toString() != kOperator)
            return "the delivery is not approved";
        QSqlQuery stock = db().exec(QStringLiteral("select count(*),sum(KCSL),sum(KYSL),sum(KCJE) from KC_KCDTB "
                                                   "where CKBM=:ck"),
                                    {{"ck", kWarehouse}});
        stock.next();
        if (stock.value(0).toInt() != m_count || std::abs(stock.value(1).toDouble() - m_quantityAfter) > 1e-6 ||
            std::abs(stock.value(2).toDouble() - m_quantityAfter) > 1e-6 ||
            std::abs(stock.value(3).toDouble() - m_valueAfter) > 1e-6)
            return "the stock rows are not as one approval leaves them";
        QSqlQuery member = db().exec(QStringLiteral("select YINSYE,WLYE,LJXF,LJJF,SYJF,HYJB from BM_WLDW where BM=:bm"),
                                     {{"bm", kMember}});
        if (!member.next() || std::abs(member.value(0).toDouble() - m_receivable) > 1e-6 ||
            std::abs(member.value(1).toDouble() - m_receivable) > 1e-6 ||
            std::abs(member.value(2).toDouble() - m_sale) > 1e-6 ||
            std::abs(member.value(3).toDouble() - (kMemberPoints + m_points)) > 1e-6 ||
            std::abs(member.value(4).toDouble() - (kMemberPoints + m_points)) > 1e-6 ||
            member.value(5).toString() != kLevelAfter)
            return "the member's account is not as one approval leaves it";
        return {};
    }

    std::unique_ptr<purchasing_sales::SalesDeliveryModel> model;

private:
    /// The member at the lowest level and the products that earn points, priced above their cost.
    void writeData()
    {
        foundation::Transaction tx(db());
        QSqlQuery product =
            db().prepare(QStringLiteral("insert into BM_SP (BM,TM,MC,JP,JLDW,MJSL,JJ,GZJ,LSJ,ZDJ,LB,JF_FLAG,DZ_FLAG,"
                                        "ZP_FLAG,QY_FLAG) values (?,?,?,?,?,0,?,0,?,0,?,?,?,?,?)"));
        for (int i = 0; i < m_count; ++i) {
            const QString code = productCode(i);
            const double retail = foundation::roundToDecimals(2, 10 + (i % 50) * 0.1);
            db().run(product, QVariantList{code, code, QStringLiteral("商品%1").arg(i + 1), code, QStringLiteral("个"),
                                           kCost, retail, QStringLiteral("01"), QStringLiteral("T"),
                                           QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("T")});
        }
        db().execute(QStringLiteral("insert into BM_WLDW (BM,MC,JP,DWLX,SJ,SYJG,SYZK,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,"
                                    "LJXF,LJJF,DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE,HYJB,QY_FLAG) values (:bm,:mc,:bm,2,"
                                    ":sj,:jg,100,0,0,0,0,0,0,:jf,0,:jf,0,0,0,:jb,:qy)"),
                     {{"bm", kMember},
                      {"mc", QStringLiteral("张小梅")},
                      {"sj", QStringLiteral("13800000001")},
                      {"jg", QStringLiteral("零售价")},
                      {"jf", kMemberPoints},
                      {"jb", QStringLiteral("01")},
                      {"qy", QStringLiteral("T")}});
        tx.commit();
    }

    /// The delivery entered in the model line by line, as the clerk enters it, and saved.
    std::string enterDelivery()
    {
        model = std::make_unique<purchasing_sales::SalesDeliveryModel>();
        model->FormCreate();
        model->newDocument();
        model->setWarehouse(kWarehouse);
        model->PartnerStep(kMember, false);
        if (model->masterText(QStringLiteral("DWBM")) != kMember || !model->isMember())
            return "the member was not taken as the customer";
        for (int i = 0; i < m_count; ++i) {
            int row = model->currentLine();
            if (!model->lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
                row = model->appendLine();
            model->setCurrentLine(row);
            if (!model->FillSP(productCode(i), documents::LookUpMode::ByCode))
                return "product " + productCode(i).toStdString() + " was not found";
            model->setLineText(row, QStringLiteral("SL"), QString::number(1 + i % 5));
        }
        if (!model->Save(true))
            return "the delivery could not be saved: " + prompter.messages.join(u' ').toStdString();
        m_number = model->currentNumber();
        return {};
    }

    /// What the saved delivery holds, for the bare statements and the check of every approval.
    std::string readStoredDelivery()
    {
        QSqlQuery master =
            db().exec(QStringLiteral("select YJS,BCJF,WJS,JSFSLX from XSD_ZB where ID=:id"), {{"id", m_number}});
        if (!master.next())
            return "the delivery was not stored";
        m_sale = master.value(0).toDouble();
        m_points = master.value(1).toDouble();
        m_receivable = master.value(2).toDouble();
        if (master.value(3).toString().trimmed() == u"2")
            return "the delivery is paid by card; the bare statements post no card payment";
        if (kMemberPoints + m_points < 5000 * 1.1)
            return "the delivery's points do not lift the member to the top level";
        QSqlQuery lines =
            db().exec(QStringLiteral("select SPBM,SL,XSCB from XSD_MX where ID=:id order by XH"), {{"id", m_number}});
        m_lines.clear();
        m_quantityAfter = kStockQuantity * m_count;
        m_valueAfter = kStockValue * m_count;
        while (lines.next()) {
            const Line l{lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toDouble()};
            if (l.cost <= 0)
                return "a stored line has no sales cost";
            m_lines.push_back(l);
            m_quantityAfter -= l.quantity;
            m_valueAfter -= l.cost;
        }
        if (m_lines.size() != static_cast<size_t>(m_count))
            return "the delivery was stored with " + std::to_string(m_lines.size()) + " lines";
        return {};
    }

    int m_count;
    QString m_number;
    std::vector<Line> m_lines;
    double m_sale = 0;
    double m_points = 0;
    double m_receivable = 0;
    double m_quantityAfter = 0;
    double m_valueAfter = 0;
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
double runApprovals(benchmark::State& state, DbKind kind, const std::function<void(DeliveryGround&)>& prepare,
                    const std::function<void(DeliveryGround&)>& approve, const QStringList& expectedMessages)
{
    const int lines = static_cast<int>(state.range(0));
    return bench::timeRuns<DeliveryGround>(
        state, kind, lines, prepare, approve, [](DeliveryGround& g) { return g.approvalError(); }, expectedMessages,
        lines);
}

void BM_DeliveryApproval(benchmark::State& state, DbKind kind)
{
    const double seconds = runApprovals(
        state, kind, [](DeliveryGround& g) { g.load(); }, [](DeliveryGround& g) { g.model->approve(); },
        {QStringLiteral("提示：审核通过成功！")});
    const auto plain = plainSeconds().find({kind, state.range(0)});
    if (seconds > 0 && plain != plainSeconds().end())
        state.counters["x_plain"] = seconds / plain->second;
}

/// What the approval reads and writes, as prepared statements: the claim of the master, per line
/// from the last to the first the stock row read (locked on PostgreSQL) and updated, the member's
/// row read (locked) with the level its points reach and written once, then the master's approval.
/// Each read takes only the columns the step uses.
void approveWithPlainStatements(DeliveryGround& g)
{
    const foundation::Dialect& d = g.db().dialect();
    bench::PlainStatements s(g.db(), g.kind());
    QSqlQuery claim = s.prepare(QStringLiteral("update XSD_ZB set SH=? where ID=? and SH=?"));
    s.run(claim, {QStringLiteral("T"), g.number(), QStringLiteral("F")});
    if (claim.numRowsAffected() != 1)
        throw DbError(QStringLiteral("the delivery was approved already"));

    QSqlQuery readStock =
        s.prepare(QStringLiteral("select KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ from KC_KCDTB where CKBM=? and SPBM=?") +
                  d.forUpdate());
    QSqlQuery updateStock = s.prepare(
        QStringLiteral("update KC_KCDTB set KCSL=?,KYSL=?,KCJE=?,YDSL=?,JCSL=?,JRSL=?,CBJJ=? where CKBM=? and SPBM=?"));
    for (auto it = g.lines().rbegin(); it != g.lines().rend(); ++it) {
        s.run(readStock, {kWarehouse, it->product});
        if (!readStock.next())
            throw DbError(QStringLiteral("no stock row"));
        const double book = foundation::roundToDecimals(4, readStock.value(0).toDouble() - it->quantity);
        const double available = foundation::roundToDecimals(4, readStock.value(1).toDouble() - it->quantity);
        const double value = foundation::roundToDecimals(4, readStock.value(2).toDouble() - it->cost);
        if (available < 0)
            throw DbError(QStringLiteral("the stock would go negative"));
        const QVariantList unchanged = {readStock.value(3), readStock.value(4), readStock.value(5), readStock.value(6)};
        readStock.finish();
        s.run(updateStock, QVariantList{book, available, value} + unchanged + QVariantList{kWarehouse, it->product});
    }

    QSqlQuery readMember = s.prepare(QStringLiteral("select DWLX,YINSYE,YUSYE,YINFYE,YUFYE,LJXF,LJJF,DXJF from BM_WLDW "
                                                    "where BM=?") +
                                     d.forUpdate());
    s.run(readMember, {kMember});
    if (!readMember.next() || readMember.value(0).toInt() != 2)
        throw DbError(QStringLiteral("no member"));
    const double receivable = readMember.value(1).toDouble() + g.receivable();
    const double net =
        receivable - readMember.value(2).toDouble() - readMember.value(3).toDouble() + readMember.value(4).toDouble();
    const double spend = readMember.value(5).toDouble() + g.sale();
    const double points = readMember.value(6).toDouble() + g.points();
    const double remaining = points - readMember.value(7).toDouble();
    readMember.finish();
    QSqlQuery readLevel = s.prepare(QStringLiteral("select BM,JG,ZK from BM_HYJB where SX+XX>0 and SX<=? and (XX>? or "
                                                   "XX=0) order by SX desc,BM") +
                                    d.textOrder() + d.limit(1));
    s.run(readLevel, {points, points});
    if (!readLevel.next())
        throw DbError(QStringLiteral("no level"));
    const QVariantList level = {readLevel.value(0), readLevel.value(1), readLevel.value(2)};
    readLevel.finish();
    QSqlQuery writeMember = s.prepare(QStringLiteral("update BM_WLDW set YINSYE=?,WLYE=?,LJXF=?,LJJF=?,ZJXFRQ=?,SYJF=?,"
                                                     "HYJB=?,SYJG=?,SYZK=? where BM=?"));
    const QDateTime day(foundation::dm().context().workingDate, QTime(0, 0));
    s.run(writeMember, QVariantList{receivable, net, spend, points, day, remaining} + level + QVariantList{kMember});
    QSqlQuery writeMaster = s.prepare(QStringLiteral("update XSD_ZB set SH=?,SHR=? where ID=?"));
    s.run(writeMaster, {QStringLiteral("T"), kOperator, g.number()});
    s.commit();
}

void BM_PlainDeliveryStatements(benchmark::State& state, DbKind kind)
{
    const double seconds = runApprovals(state, kind, [](DeliveryGround&) {}, approveWithPlainStatements, {});
    if (seconds > 0)
        plainSeconds()[{kind, state.range(0)}] = seconds;
}

// The bare statements run first, so that the model's run can report its ratio to them (`x_plain`).
BENCHMARK_CAPTURE(BM_PlainDeliveryStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_DeliveryApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_PlainDeliveryStatements, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_DeliveryApproval, SQLite, DbKind::SQLite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_PlainDeliveryStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_DeliveryApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_PlainDeliveryStatements, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(4);
BENCHMARK_CAPTURE(BM_DeliveryApproval, PostgreSQL, DbKind::PostgreSQL)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10000)
    ->Iterations(3);

} // namespace
