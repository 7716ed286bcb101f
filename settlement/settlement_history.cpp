/*
 * Collects into one list what was settled on a document at once and what later approved documents
 * settled of it. The rows go straight into the caller's data set while a running total is kept;
 * the total row follows and a final sort puts everything in display order. The public function
 * wraps this work so that a database error becomes a message and a false result.
 */
#include "settlement/settlement_history.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"

#include <QSqlQuery>

namespace settlement {

namespace {

/// The documents that settle others, in the history's kind order.
struct Settler
{
    // Orders rows of the same date; 0 is used for the amount settled on the document itself, which
    // therefore precedes these kinds.
    int sort;
    const char* caption;
    const char* prefix;
};

constexpr Settler kSettlers[] = {
    {1, "收款单", "SKD"},
    {2, "付款单", "FKD"},
    {3, "核销单", "HXD"},
};

/// Orders and advances are settled only by later documents.
bool settledOnlyLater(const QString& typeCode)
{
    return typeCode == u"DHD" || typeCode == u"XDD" || typeCode == u"SKD" || typeCode == u"FKD";
}

// The time of day is dropped so that rows of one day compare equal by date and fall back to SORT:
// a receipt of 17:00 comes before a write-off of 09:00. A null date stays null.
void addRow(foundation::DataSet& history, int sort, const QVariant& date, const QString& kind, const QVariant& number,
            double amount, const QVariant& handler, const QVariant& remark)
{
    const int row = history.append();
    history.setValue(row, QStringLiteral("SORT"), sort);
    history.setValue(row, QStringLiteral("RQ"),
                     date.isNull() ? QVariant() : QVariant(foundation::toDateTime(date).date()));
    history.setValue(row, QStringLiteral("LX"), kind);
    history.setValue(row, QStringLiteral("ID"), number);
    history.setValue(row, QStringLiteral("JE"), amount);
    history.setValue(row, QStringLiteral("JBRMC"), handler);
    history.setValue(row, QStringLiteral("BZ"), remark);
}

} // namespace

namespace {

void readSettlementHistory(foundation::Database& db, const QString& typeCode, const foundation::DataSet& master,
                           foundation::DataSet& history)
{
    // The fields are set before the check for an empty master, so the caller gets the columns even
    // when there are no rows.
    history.setFields({QStringLiteral("SORT"), QStringLiteral("RQ"), QStringLiteral("LX"), QStringLiteral("ID"),
                       QStringLiteral("JE"), QStringLiteral("JBRMC"), QStringLiteral("BZ")});
    if (master.rowCount() == 0)
        return;
    const QString number = master.value(0, QStringLiteral("ID")).toString();
    double total = 0;
    if (!settledOnlyLater(typeCode)) {
        const double now =
            master.hasField(QStringLiteral("XJS")) ? master.value(0, QStringLiteral("XJS")).toDouble() : 0;
        addRow(history, 0, master.value(0, QStringLiteral("RQ")), QStringLiteral("现结算"), number, now, {}, {});
        total += now;
    }
    for (const Settler& settler : kSettlers) {
        const QString prefix = QString::fromLatin1(settler.prefix);
        // Table names cannot be bound as parameters, so the prefix from the constant table goes
        // into the text, while type and number are bound. The join gives one row per settling
        // line, so one receipt can appear several times.
        QSqlQuery q = db.exec(QStringLiteral("select Z.ID,Z.RQ,M.XJS,Z.JBRMC,Z.BZ from %1_ZB Z,%1_MX M where Z.ID=M.ID "
                                             "and Z.SH='T' and M.DJLX=:lx and M.DJID=:id")
                                  .arg(prefix),
                              {{"lx", typeCode}, {"id", number}});
        while (q.next()) {
            const double amount = q.value(2).toDouble();
            addRow(history, settler.sort, q.value(1), QString::fromUtf8(settler.caption), q.value(0), amount,
                   q.value(3), q.value(4));
            total += amount;
        }
    }
    // Rounding removes the binary noise of adding doubles: 0.1 and 0.2 show as 0.3.
    addRow(history, 0, {}, QStringLiteral("合  计"), {}, foundation::roundToDecimals(4, total), {}, {});
    // addRow takes a plain integer, so the null SORT is set afterwards. This must happen before
    // the sort, while the total is still the last row.
    history.setValue(history.rowCount() - 1, QStringLiteral("SORT"), QVariant());
    history.sort({{QStringLiteral("RQ"), Qt::AscendingOrder},
                  {QStringLiteral("SORT"), Qt::AscendingOrder},
                  {QStringLiteral("ID"), Qt::AscendingOrder}});
}

} // namespace

// An error midway leaves the rows added so far without a total, so the history is complete only
// when this returns true.
bool LoadSettlementHistory(foundation::Database& db, const QString& typeCode, const foundation::DataSet& master,
                           foundation::DataSet& history)
{
    return foundation::reportFailure(QStringLiteral("提示："),
                                     [&] { readSettlementHistory(db, typeCode, master, history); })
        .ok();
}

} // namespace settlement
