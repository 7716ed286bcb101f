/*
 * Takes a points redemption from typing to posting. While it is typed, the points are held against
 * the member's row as last read, and CheckZB completes and checks the master row. At approval
 * postDocument reads the member afresh, tests the limit again and moves the points between the
 * redeemed and the remaining total. Two queries beside this fill the list of contents and the
 * member's history.
 */
#include "members_counter/redemption.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/operator_context.h"
#include "posting/partner_posting.h"

#include <QSqlQuery>

namespace members_counter {

namespace {

// The name serves two rows: in the document's master it is the points of this redemption, in the
// member's row the total redeemed so far.
const QString kPoints = QStringLiteral("DXJF");
const QString kRemaining = QStringLiteral("SYJF");
const QString kTooManyPoints = QStringLiteral("[兑现积分]不能大于[剩余积分]！");

} // namespace

// The first flag leaves out the settlement line; the second makes PartnerStep search the initials
// even for a text that was not typed.
RedemptionModel::RedemptionModel(QObject* parent)
    : MemberDocumentModel(memberDocumentKind(QStringLiteral("DFD"), QStringLiteral("兑现积分单"), kPoints,
                                             QStringLiteral("兑现积分"), false),
                          true, parent)
{
}

void RedemptionModel::newDocumentDefaults()
{
    // CheckZB refuses a document without a handler, so a new one starts with the operator.
    setHandler(context().operatorCode);
}

double RedemptionModel::remainingPoints()
{
    // Without a member the answer is 0, so positive points are refused until one is chosen.
    return partner().rowCount() > 0 ? partner().value(0, kRemaining).toDouble() : 0.0;
}

bool RedemptionModel::setMasterText(const QString& field, const QString& text)
{
    if (field.toUpper() != kPoints)
        return MemberDocumentModel::setMasterText(field, text);
    if (!editable())
        return false;
    foundation::NumericField numeric;
    numeric.name = kPoints;
    numeric.decimals = 2;
    numeric.label = QStringLiteral("兑现积分");
    if (foundation::IsInvalidNumericText(numeric, text))
        return false;
    const double points = text.toDouble();
    // The margin absorbs binary rounding, so that redeeming exactly the remaining points is not
    // refused over a last digit.
    if (points > remainingPoints() + 1e-9) {
        warn(kTooManyPoints);
        requestFocus(kPoints);
        return false;
    }
    // An emptied box is stored as null, not as 0.
    setAmount(kPoints, text.isEmpty() ? QVariant() : QVariant(points));
    return true;
}

bool RedemptionModel::CheckZB()
{
    if (!isOpen())
        return false;
    // RQ holds midnight of the chosen day: a stored value with a time of 10:30 differs and is
    // replaced, an equal one is not written again.
    const QDateTime day(date(), QTime(0, 0));
    if (foundation::toDateTime(master().value(0, QStringLiteral("RQ"))) != day)
        setMaster(QStringLiteral("RQ"), day);
    if (masterText(QStringLiteral("DWBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[会员客户]呢！"), QStringLiteral("DWBM"));
    if (masterText(QStringLiteral("JBRBM")).isEmpty())
        return refuseAt(QStringLiteral("还没有填写[经办人]呢！"), QStringLiteral("JBRBM"));
    // A document that is no longer editable keeps the approver and summary it has.
    if (editable()) {
        if (masterText(QStringLiteral("SHR")) != context().operatorName)
            setMaster(QStringLiteral("SHR"), context().operatorName);
        foundation::SetDefaultSummary(kind().code, master(), masterText(QStringLiteral("DWMC")));
    }
    return true;
}

QStringList RedemptionModel::storedContents()
{
    return foundation::reportFailure(QStringLiteral("提示："),
                                     [this] {
                                         QStringList items;
                                         // The comparison with '' drops null contents too, since
                                         // SQL does not count null as different.
                                         QSqlQuery q = db().exec(
                                             QStringLiteral("select distinct DXNR from DFD_ZB where DXNR<>''"));
                                         while (q.next())
                                             items << q.value(0).toString();
                                         items.sort();
                                         return items;
                                     })
        .valueOr(QStringList());
}

void RedemptionModel::postDocument(posting::StockDirection direction)
{
    const bool approve = direction == posting::StockDirection::Approve;
    const double points = masterNumber(kPoints);
    posting::PartnerQuery member(db(), masterText(QStringLiteral("DWBM")));
    // The limit and the new totals must rest on the stored row, not on the one read while typing.
    member.reopen();
    if (!member.hasRow())
        throw foundation::DbError(QStringLiteral("会员[") + masterText(QStringLiteral("DWBM")) +
                                  QStringLiteral("]不存在！"));
    const double remaining = member.value(kRemaining).toDouble();
    // Un-approval needs no limit, as it raises the remaining points.
    if (approve && points > remaining + 1e-9)
        throw foundation::DbError(kTooManyPoints);
    const double sign = approve ? 1 : -1;
    // With 100 redeemed, 50 remaining and a document of 20 points, approval gives 120 and 30, and
    // un-approval leads back to 100 and 50. Rounding to 4 decimals keeps repeated postings from
    // building up binary remainders.
    member.setValue(kPoints, foundation::roundToDecimals(4, member.value(kPoints).toDouble() + sign * points));
    member.setValue(kRemaining, foundation::roundToDecimals(4, remaining - sign * points));
    member.dataSet().writeChanges(db());
}

bool LoadRedemptionHistory(foundation::Database& db, const QString& member, foundation::DataSet& history)
{
    return foundation::reportFailure(QStringLiteral("提示："),
                                     [&] {
                                         // Only approved documents count, so the listed points are
                                         // those already taken from the member.
                                         history.open(db,
                                                      QStringLiteral("select RQ,ID,DXJF,DXNR,JBRMC,BZ from DFD_ZB "
                                                                     "where DWBM=:dw and SH='T' order by RQ,ID") +
                                                          db.dialect().textOrder(),
                                                      {{"dw", member}});
                                     })
        .ok();
}

} // namespace members_counter
