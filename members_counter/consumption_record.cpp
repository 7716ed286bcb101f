/*
 * Builds one partner's consumption history out of approved top-ups, sales, returns and
 * redemptions, and the figures that summarise it. A single pass in readRecord appends a row per
 * document, sums the amount columns, adds the total row and sorts; the same sums are then joined
 * with the opening balances to give the summary texts. The product lines are fetched separately
 * for one row, whose caption in `LX` decides which detail table is read. Both public functions run
 * their queries inside reportFailure and return its outcome.
 */
#include "members_counter/consumption_record.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "settlement/open_items.h"

#include <QHash>
#include <QSqlQuery>

namespace members_counter {

namespace {

const QString kTotal = QStringLiteral("合  计");
// These two captions also act as keys: readRecord stores them in `LX` and LoadConsumptionLines
// compares that field with them to choose the detail table. Writing a different text in either
// place would make a sale open without lines.
const QString kSale = QStringLiteral("销售出库单");
const QString kReturn = QStringLiteral("销售退货单");

/// The record's amount fields, summed into the total row.
const QStringList kSummed = {QStringLiteral("YJS"),  QStringLiteral("EJS"),  QStringLiteral("WJS"),
                             QStringLiteral("BCJF"), QStringLiteral("DXJF"), QStringLiteral("CZJE"),
                             QStringLiteral("CZXF")};

// Pads to at least ten characters, so 12.5 becomes five spaces and "12.50"; a longer number widens
// the text and is not cut.
QString f(double value)
{
    return QString::asprintf("%10.2f", value);
}

/// "<caption>" total "  (上年结转" carried " + 本年发生" this year ")".
QString carriedLine(const QString& caption, double carried, double thisYear)
{
    return caption + f(carried + thisYear) + QStringLiteral("  (上年结转") + f(carried) +
           QStringLiteral(" + 本年发生") + f(thisYear) + QStringLiteral(")");
}

/// A return's amounts count against the sales; a zero stays a plain zero.
double signedAmount(double sign, double value)
{
    // Multiplying zero by -1 would give a negative zero, which can be printed with a minus sign.
    return value == 0 ? 0.0 : sign * value;
}

// The three amounts of one opening line. The zero defaults matter: a kind without an opening line
// is looked up as a default Carried and adds nothing to the texts.
struct Carried
{
    double yjs = 0;
    double ejs = 0;
    double wjs = 0;
};

void readRecord(foundation::Database& db, const QString& partner, const QDate& workingDate, foundation::DataSet& record,
                ConsumptionSummary& summary)
{
    QStringList fields = {QStringLiteral("SORT"), QStringLiteral("RQ"), QStringLiteral("LX"), QStringLiteral("ID"),
                          QStringLiteral("ZSL")};
    // Taking the amount columns from kSummed keeps the field list and the total row in step: a
    // field added there gets its column and its sum together.
    fields << kSummed << QStringLiteral("CKMC") << QStringLiteral("JBRMC") << QStringLiteral("BZ");
    record.setFields(fields);
    const QDate start = settlement::YearFloor(db, workingDate);
    const foundation::Params params = {{"dw", partner}, {"rq", QDateTime(start, QTime(0, 0))}};
    // Fills the columns that all four sources share and returns the new row, so that the caller
    // can add its own amounts. The query must already stand on a row. The time is cut from `RQ`,
    // so documents of one day are ordered by `SORT` and `ID`, not by the hour.
    const auto add = [&record](ConsumptionSource source, const QString& caption, const QSqlQuery& q) {
        const int row = record.append();
        record.setValue(row, QStringLiteral("SORT"), static_cast<int>(source));
        record.setValue(row, QStringLiteral("RQ"), foundation::toDateTime(q.value(QStringLiteral("RQ"))).date());
        record.setValue(row, QStringLiteral("LX"), caption);
        record.setValue(row, QStringLiteral("ID"), q.value(QStringLiteral("ID")));
        record.setValue(row, QStringLiteral("JBRMC"), q.value(QStringLiteral("JBRMC")));
        record.setValue(row, QStringLiteral("BZ"), q.value(QStringLiteral("BZ")));
        return row;
    };

    QSqlQuery q =
        db.exec(QStringLiteral("select ID,RQ,HJ,JBRMC,BZ from CZD_ZB where DWBM=:dw and SH='T' and RQ>=:rq"), params);
    while (q.next()) {
        const int row = add(ConsumptionSource::TopUp, QStringLiteral("会员充值单"), q);
        record.setValue(row, QStringLiteral("CZJE"), q.value(QStringLiteral("HJ")).toDouble());
    }
    // Sales and returns have the same columns and differ just in table, caption and sign. A return
    // with `YJS` 100 and `BCJF` 10 is stored as -100 and -10, so plain addition later yields net
    // figures.
    for (const ConsumptionSource source : {ConsumptionSource::Sale, ConsumptionSource::Return}) {
        const bool sale = source == ConsumptionSource::Sale;
        const double sign = sale ? 1 : -1;
        q = db.exec(QStringLiteral("select ID,RQ,ZSL,YJS,EJS,WJS,BCJF,XJS,JSFSLX,CKMC,JBRMC,BZ from ") +
                        (sale ? QStringLiteral("XSD_ZB") : QStringLiteral("XTD_ZB")) +
                        QStringLiteral(" where DWBM=:dw and SH='T' and RQ>=:rq"),
                    params);
        while (q.next()) {
            const int row = add(source, sale ? kSale : kReturn, q);
            for (const char* field : {"ZSL", "YJS", "EJS", "WJS", "BCJF"})
                record.setValue(row, QString::fromLatin1(field),
                                signedAmount(sign, q.value(QString::fromLatin1(field)).toDouble()));
            // Paid from stored value: the card method's amount paid now.
            if (q.value(QStringLiteral("JSFSLX")).toInt() == 2)
                record.setValue(row, QStringLiteral("CZXF"),
                                signedAmount(sign, q.value(QStringLiteral("XJS")).toDouble()));
            record.setValue(row, QStringLiteral("CKMC"), q.value(QStringLiteral("CKMC")));
        }
    }
    q = db.exec(QStringLiteral("select ID,RQ,DXJF,JBRMC,BZ from DFD_ZB where DWBM=:dw and SH='T' and RQ>=:rq"), params);
    while (q.next()) {
        const int row = add(ConsumptionSource::Redemption, QStringLiteral("兑现积分单"), q);
        record.setValue(row, QStringLiteral("DXJF"), q.value(QStringLiteral("DXJF")).toDouble());
    }

    // Summed before the total row exists, so the total cannot count itself. An amount a source
    // does not set reads as 0 here.
    QHash<QString, double> sums;
    for (int row = 0; row < record.rowCount(); ++row)
        for (const QString& field : kSummed)
            sums[field] += record.value(row, field).toDouble();
    const int total = record.append();
    record.setValue(total, QStringLiteral("LX"), kTotal);
    // Rounding removes the residue of binary addition: 0.1 + 0.2 is stored as 0.3. The summary
    // texts below use the unrounded sums, which are formatted to two decimals anyway.
    for (const QString& field : kSummed)
        record.setValue(total, field, foundation::roundToDecimals(4, sums.value(field)));
    // Sorting moves the rows, so the index in `total` must not be used after this.
    record.sort({{QStringLiteral("RQ"), Qt::AscendingOrder},
                 {QStringLiteral("SORT"), Qt::AscendingOrder},
                 {QStringLiteral("ID"), Qt::AscendingOrder}});

    // The first opening line of each kind carries the values of the years before.
    QHash<QString, Carried> carried;
    // The kind is not restricted in the query because one pass serves all three summary texts. The
    // order by date, number and line makes "first" well defined.
    q = db.exec(QStringLiteral("select M.KXLX,M.YJS,M.EJS,M.WJS from QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID and "
                               "Z.SH='T' and M.DWBM=:dw and Z.RQ>=:rq order by Z.RQ,Z.ID,M.XH"),
                params);
    while (q.next()) {
        const QString kind = q.value(0).toString();
        // Later lines of a kind are ignored, not added: with 100 and then 50 for the same kind,
        // 100 is carried.
        if (!carried.contains(kind))
            carried.insert(kind, Carried{q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble()});
    }
    const Carried spend = carried.value(QStringLiteral("累计消费"));
    const Carried points = carried.value(QStringLiteral("会员积分"));
    const Carried stored = carried.value(QStringLiteral("会员充值"));
    summary.spend = carriedLine(QStringLiteral("累计消费："), spend.wjs, sums.value(QStringLiteral("YJS")));
    // Each balance has its own carried value and is not worked out from the two lines above it.
    // With 100 earned, 30 redeemed and 70 left carried over, and 50 earned and 20 redeemed this
    // year, the last line shows 70 + 30 = 100.
    summary.points = carriedLine(QStringLiteral("累计积分："), points.yjs, sums.value(QStringLiteral("BCJF"))) + u'\n' +
                     carriedLine(QStringLiteral("兑现积分："), points.ejs, sums.value(QStringLiteral("DXJF"))) + u'\n' +
                     carriedLine(QStringLiteral("剩余积分："), points.wjs,
                                 sums.value(QStringLiteral("BCJF")) - sums.value(QStringLiteral("DXJF")));
    summary.storedValue =
        carriedLine(QStringLiteral("累计充值："), stored.yjs, sums.value(QStringLiteral("CZJE"))) + u'\n' +
        carriedLine(QStringLiteral("累计消费："), stored.ejs, sums.value(QStringLiteral("CZXF"))) + u'\n' +
        carriedLine(QStringLiteral("当前余额："), stored.wjs,
                    sums.value(QStringLiteral("CZJE")) - sums.value(QStringLiteral("CZXF")));
}

} // namespace

// The summary is assigned after the last query, so a failed read leaves its earlier texts, while
// `record` may already have been given new fields and rows.
bool LoadConsumptionRecord(foundation::Database& db, const QString& partner, const QDate& workingDate,
                           foundation::DataSet& record, ConsumptionSummary& summary)
{
    return foundation::reportFailure(QStringLiteral("提示："),
                                     [&] { readRecord(db, partner, workingDate, record, summary); })
        .ok();
}

bool LoadConsumptionLines(foundation::Database& db, const foundation::DataSet& record, int row,
                          foundation::DataSet& lines)
{
    // A row outside the record, such as -1 for no selection, gets an empty kind and is treated
    // like a row without product lines.
    const QString kind =
        row >= 0 && row < record.rowCount() ? record.value(row, QStringLiteral("LX")).toString() : QString();
    const QString table = kind == kSale     ? QStringLiteral("XSD_MX")
                          : kind == kReturn ? QStringLiteral("XTD_MX")
                                            : QString();
    return foundation::reportFailure(
               QStringLiteral("提示："),
               [&] {
                   // Another row opens the same columns with no line.
                   lines.open(
                       db,
                       QStringLiteral("select XH,SPBM,SPMC,SX01,SX02,JLDW,SL,YJ,ZK,DJ,"
                                      "JE,SE,HJ from ") +
                           (table.isEmpty() ? QStringLiteral("XSD_MX") : table) +
                           QStringLiteral(" where ID=:id order by XH"),
                       {{"id", table.isEmpty() ? QVariant(QString()) : record.value(row, QStringLiteral("ID"))}});
               })
        .ok();
}

} // namespace members_counter
