/*
 * Finds the documents and opening items a partner still has outstanding and moves their settled
 * and outstanding amounts when a receipt or payment is approved or un-approved. Two rule tables,
 * one for each side, list the sources; LoadOpenItems queries them in turn and brings both storage
 * forms into one OpenItem shape. SettleOpenItem looks a line's kind up in the same table and hands
 * over to SettleItemOf, which locks the row, tests it and writes it. The settling routines open no
 * transaction, so the caller must hold one for the lock to last until its own writes are done.
 */
#include "settlement/open_items.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"

#include <QSqlQuery>

#include <cmath>

namespace settlement {

namespace {

/// What the stored amounts are compared with: a cent's fraction is no difference.
constexpr double kTolerance = 0.005;

MoneySideRules receiptRules()
{
    MoneySideRules r;
    r.side = MoneySide::Receipt;
    r.code = QStringLiteral("SKD");
    r.caption = QStringLiteral("收款单");
    r.amountLabel = QStringLiteral("实收金额");
    r.totalLabel = QStringLiteral("收款合计");
    r.lineAmountLabel = QStringLiteral("本次收款");
    r.advanceCaption = QStringLiteral("本款是预收款(&Y)");
    r.partnerPicker = QStringLiteral("KH");
    r.firstPartField = QStringLiteral("YSE");
    r.secondPartField = QStringLiteral("YFE");
    r.firstPartLabel = QStringLiteral("应收额");
    r.secondPartLabel = QStringLiteral("预付额");
    r.firstBalance = QStringLiteral("YINSYE");
    r.secondBalance = QStringLiteral("YUFYE");
    r.advanceBalance = QStringLiteral("YUSYE");
    r.advanceExtra = QStringLiteral("预收：");
    r.settleExtra = QStringLiteral("收款：");
    r.advanceSummary = QStringLiteral("预收货款");
    r.settleSummary = QStringLiteral("收货款");
    r.amountHotKey = 331;
    // The order here is the order in which items are listed. The three flags are advancesOnly,
    // dueFromTotal and secondPart: FKD with all three set takes only payments marked as advances,
    // reads their due amount from ZJE and counts them into the prepaid part, while SRD reads ZJE
    // but counts into the receivable. An entry has either a master table or an opening kind, and
    // the queries branch on which one is empty.
    r.sources = {
        {QStringLiteral("DHD"), QStringLiteral("DHD_ZB"), {}, false, false, true},
        {QStringLiteral("XSD"), QStringLiteral("XSD_ZB"), {}, false, false, false},
        {QStringLiteral("THD"), QStringLiteral("THD_ZB"), {}, false, false, false},
        {QStringLiteral("FKD"), QStringLiteral("FKD_ZB"), {}, true, true, true},
        {QStringLiteral("SRD"), QStringLiteral("SRD_ZB"), {}, false, true, false},
        {QStringLiteral("QCWLD-YS"), {}, QStringLiteral("应收账款"), false, false, false},
        {QStringLiteral("QCWLD-YF"), {}, QStringLiteral("预付账款"), false, false, true},
    };
    return r;
}

// The mirror of receiptRules: the first part is the payable and the second the advance received,
// so YFE and YSE change places, and so do the prepaid and advance-received balances.
MoneySideRules paymentRules()
{
    MoneySideRules r;
    r.side = MoneySide::Payment;
    r.code = QStringLiteral("FKD");
    r.caption = QStringLiteral("付款单");
    r.amountLabel = QStringLiteral("实付金额");
    r.totalLabel = QStringLiteral("付款合计");
    r.lineAmountLabel = QStringLiteral("本次付款");
    r.advanceCaption = QStringLiteral("本款是预付款(&Y)");
    r.partnerPicker = QStringLiteral("GHS");
    r.firstPartField = QStringLiteral("YFE");
    r.secondPartField = QStringLiteral("YSE");
    r.firstPartLabel = QStringLiteral("应付额");
    r.secondPartLabel = QStringLiteral("预收额");
    r.firstBalance = QStringLiteral("YINFYE");
    r.secondBalance = QStringLiteral("YUSYE");
    r.advanceBalance = QStringLiteral("YUFYE");
    r.advanceExtra = QStringLiteral("预付：");
    r.settleExtra = QStringLiteral("付款：");
    r.advanceSummary = QStringLiteral("预付货款");
    r.settleSummary = QStringLiteral("付货款");
    r.amountHotKey = 332;
    // The opening kinds' suffixes mean other items than on a receipt: "YF" a payable, "YS" an advance
    // received.
    r.sources = {
        {QStringLiteral("XDD"), QStringLiteral("XDD_ZB"), {}, false, false, true},
        {QStringLiteral("RKD"), QStringLiteral("RKD_ZB"), {}, false, false, false},
        {QStringLiteral("XTD"), QStringLiteral("XTD_ZB"), {}, false, false, false},
        {QStringLiteral("SKD"), QStringLiteral("SKD_ZB"), {}, true, true, true},
        {QStringLiteral("ZCD"), QStringLiteral("ZCD_ZB"), {}, false, true, false},
        {QStringLiteral("QCWLD-YF"), {}, QStringLiteral("应付账款"), false, false, false},
        {QStringLiteral("QCWLD-YS"), {}, QStringLiteral("预收账款"), false, false, true},
    };
    return r;
}

} // namespace

const MoneySideRules& MoneySideRules::of(MoneySide side)
{
    // Both tables live until the program ends, so models may keep a reference to one and source()
    // may return a pointer into its list.
    static const MoneySideRules receipt = receiptRules();
    static const MoneySideRules payment = paymentRules();
    return side == MoneySide::Receipt ? receipt : payment;
}

const OpenItemSource* MoneySideRules::source(const QString& kind) const
{
    for (const OpenItemSource& s : sources)
        if (s.kind == kind)
            return &s;
    return nullptr;
}

QString MoneySideRules::openingSummary(const OpenItemSource& source, const QString& own) const
{
    return OpeningItemSummary(source.openingKind, own);
}

QString OpeningItemSummary(const QString& openingKind, const QString& own)
{
    QString summary = QStringLiteral("期初往来余额-") + openingKind;
    if (!own.isEmpty())
        summary += QStringLiteral("-") + own;
    return summary;
}

QDate YearFloor(foundation::Database& db, const QDate& date)
{
    // The range is half open, so any time on December 31 still belongs to the year: for a date in
    // 2024 it runs from 2024-01-01 up to, but not including, 2025-01-01.
    const QDateTime from(QDate(date.year(), 1, 1), QTime(0, 0));
    const QVariant found = db.scalar(QStringLiteral("select 1 from QCWLD_ZB where RQ>=:from and RQ<:to and SH='T'") +
                                         db.dialect().limit(1),
                                     {{"from", from}, {"to", from.addYears(1)}});
    // With an approved opening document in the year, anything dated before January 1 drops out of
    // the list, opening documents of earlier years included; without one, practically no date is
    // cut off.
    return found.isNull() ? QDate(1899, 1, 1) : from.date();
}

QList<OpenItem> LoadOpenItems(foundation::Database& db, const MoneySideRules& rules, const QString& partner,
                              const QDate& floor)
{
    // Receipts and payments are offered positive items only; a caller that needs negative ones
    // uses the other overload.
    return LoadOpenItems(db, rules.sources, partner, floor, ItemSign::Positive);
}

QList<OpenItem> LoadOpenItems(foundation::Database& db, const QList<OpenItemSource>& sources, const QString& partner,
                              const QDate& floor, ItemSign sign)
{
    const QDateTime since(floor, QTime(0, 0));
    const QString order = db.dialect().textOrder();
    // The condition starts with the bare column name because the opening query below puts its
    // alias "M." directly in front of it. An item with WJS at zero meets neither condition.
    const QString open = sign == ItemSign::Positive ? QStringLiteral("WJS>0") : QStringLiteral("WJS<0");
    QList<OpenItem> items;
    for (const OpenItemSource& source : sources) {
        QSqlQuery q;
        if (source.openingKind.isEmpty()) {
            // A table name cannot be a bound parameter, so it comes from the source entry, while
            // partner and date are bound.
            q = db.exec(QStringLiteral("select * from ") + source.masterTable +
                            QStringLiteral(" where DWBM=:dw and RQ>=:rq and SH='T'") +
                            (source.advancesOnly ? QStringLiteral(" and BJ='T'") : QString()) +
                            QStringLiteral(" and ") + open + QStringLiteral(" order by RQ,ID") + order,
                        {{"dw", partner}, {"rq", since}});
        } else {
            // DJID and DJRQ are renamed to ID and RQ so that the reading loop can use one set of
            // field names. The floor is compared with the opening document's date Z.RQ, not with
            // the item's own DJRQ, so an item may show a date before the floor.
            q = db.exec(QStringLiteral("select M.DJID as ID,M.DJRQ as RQ,M.ZY,M.YJS,M.EJS,M.WJS,M.JBRMC,M.ZDR,M.SHR,"
                                       "M.BZ from QCWLD_ZB Z,QCWLD_MX M where Z.ID=M.ID and Z.RQ>=:rq and M.") +
                            open + QStringLiteral(" and M.KXLX=:kx and M.DWBM=:dw and Z.SH='T' order by Z.ID") + order +
                            QStringLiteral(",M.XH"),
                        {{"rq", since}, {"kx", source.openingKind}, {"dw", partner}});
        }
        while (q.next()) {
            const auto value = [&q](const char* field) { return q.value(QString::fromLatin1(field)); };
            OpenItem item;
            item.kind = source.kind;
            item.number = value("ID").toString();
            item.date = value("RQ");
            item.summary = value("ZY").toString();
            if (!source.openingKind.isEmpty())
                item.summary = OpeningItemSummary(source.openingKind, item.summary);
            // The opening query selects no ZJE, so an opening source has to keep dueFromTotal
            // false.
            item.due = value(source.dueFromTotal ? "ZJE" : "YJS").toDouble();
            item.settled = value("EJS").toDouble();
            item.outstanding = value("WJS").toDouble();
            item.handler = value("JBRMC").toString();
            item.maker = value("ZDR").toString();
            item.approver = value("SHR").toString();
            item.remark = value("BZ").toString();
            items << item;
        }
    }
    return items;
}

void SettleOpenItem(foundation::Database& db, const MoneySideRules& rules, const QString& partner, const QString& kind,
                    const QString& number, double amount, posting::StockDirection direction)
{
    // The kind names the table written: only the kinds of this side are known.
    const OpenItemSource* source = rules.source(kind);
    if (!source)
        throw foundation::DbError(QStringLiteral("单据类型[%1]无效！").arg(kind));
    // The tolerance lets through differences below a cent: against 100 outstanding, 100.004 passes
    // and 100.01 is refused.
    SettleItemOf(db, *source, partner, number, amount, direction, [&rules, amount](double outstanding) {
        // Another clerk's settlement may have taken what the window listed.
        if (amount > outstanding + kTolerance)
            throw foundation::DbError(QStringLiteral("当前行的[") + rules.lineAmountLabel +
                                      QStringLiteral("]大于[未结算金额]！"));
    });
}

void SettleItemOf(foundation::Database& db, const OpenItemSource& source, const QString& partner, const QString& number,
                  double amount, posting::StockDirection direction, const OutstandingCheck& approvalCheck)
{
    const bool approve = direction == posting::StockDirection::Approve;
    QSqlQuery item;
    QString update;
    foundation::Params key;
    if (source.openingKind.isEmpty()) {
        // A document is found by its number alone; the partner matters only for opening items. The
        // row is locked as it is read, so another settlement cannot change it between the check
        // and the update.
        item = db.exec(QStringLiteral("select EJS,WJS from ") + source.masterTable + QStringLiteral(" where ID=:id") +
                           db.dialect().forUpdate(),
                       {{"id", number}});
        update = QStringLiteral("update ") + source.masterTable + QStringLiteral(" set EJS=:ejs,WJS=:wjs where ID=:id");
        key = {{"id", number}};
    } else {
        // Several opening items may share number, partner and kind, so the sort picks the highest
        // document and, within it, the highest line. ID and XH are read along because the update
        // has to address exactly that row.
        item = db.exec(QStringLiteral("select EJS,WJS,ID,XH from QCWLD_MX where DJID=:dj and DWBM=:dw and KXLX=:kx "
                                      "order by ID") +
                           db.dialect().textOrder() + QStringLiteral(" desc,XH desc") + db.dialect().limit(1) +
                           db.dialect().forUpdate(),
                       {{"dj", number}, {"dw", partner}, {"kx", source.openingKind}});
        update = QStringLiteral("update QCWLD_MX set EJS=:ejs,WJS=:wjs where ID=:id and XH=:xh");
    }
    // Un-approval passes over a missing item so that a vanished source does not block it; approval
    // must not settle something that is not there.
    if (!item.next()) {
        if (!approve)
            return;
        throw foundation::DbError(QStringLiteral("单据[%1]已不存在！").arg(number));
    }
    const double settled = item.value(0).toDouble();
    const double outstanding = item.value(1).toDouble();
    // The key is taken from the row while the query is still positioned on it; after finish() its
    // values can no longer be read.
    if (!source.openingKind.isEmpty())
        key = {{"id", item.value(2)}, {"xh", item.value(3)}};
    item.finish();
    // The check may be an empty function, and it does not run on un-approval, which gives an
    // amount back and needs no room for it.
    if (approve && approvalCheck)
        approvalCheck(outstanding);
    // EJS and WJS move by the same amount in opposite directions, so their sum stays the same.
    // With EJS 20 and WJS 80, approving 30 stores 50 and 50; un-approving 30 returns to 20 and 80.
    const double signedAmount = approve ? amount : -amount;
    foundation::Params values = {{"ejs", foundation::roundToDecimals(4, settled + signedAmount)},
                                 {"wjs", foundation::roundToDecimals(4, outstanding - signedAmount)}};
    values << key;
    db.execute(update, values);
}

} // namespace settlement
