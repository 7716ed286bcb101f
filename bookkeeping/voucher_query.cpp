/*
 * Fills a list of voucher masters from a filter and then walks that list to print, reading each
 * voucher afresh from the account set by its `ID`. `list` must succeed before `printFrom` does
 * anything, since `m_open` gates it. Database failures inside both are turned into a warning by
 * `reportFailure`, so callers see only a return value.
 */
#include "bookkeeping/voucher_query.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

#include <QDateTime>

namespace bookkeeping {
namespace {

const QString kTip = QStringLiteral("提示：");

} // namespace

bool VoucherQuery::list(const VoucherFilter& filter)
{
    // Closed first, so that the list counts as open only once this query has succeeded.
    m_open = false;
    const auto listed = foundation::reportFailure(kTip, [&] {
        foundation::Database& db = foundation::dm().accountSet();
        QString sql = QStringLiteral("select * from JZPZ_ZB where RQ between :rq1 and :rq2");
        // With `from` and `to` on the same day the range runs from 00:00:00 to 23:59:59 of that
        // day. The optional conditions below add their text and their parameter together, so a
        // placeholder is never left unbound.
        foundation::Params params{{"rq1", QDateTime(filter.from, QTime(0, 0, 0))},
                                  {"rq2", QDateTime(filter.to, QTime(23, 59, 59))}};
        if (!filter.word.isEmpty()) {
            sql += QStringLiteral(" and PZZ=:pzz");
            params << foundation::Param("pzz", filter.word);
        }
        if (filter.approval != VoucherApproval::All) {
            sql += QStringLiteral(" and SH=:sh");
            params << foundation::Param("sh", filter.approval == VoucherApproval::Approved ? QStringLiteral("T")
                                                                                           : QStringLiteral("F"));
        }
        sql += QStringLiteral(" order by RQ,ID") + db.dialect().textOrder();
        m_vouchers.open(db, sql, params);
    });
    m_open = listed.ok();
    if (!m_open)
        m_vouchers.clear();
    return m_open;
}

int VoucherQuery::printFrom(int row, const std::function<bool(const VoucherToPrint&)>& print)
{
    // -1 also results when `row` lies past the last row, because the loop then never runs.
    if (!m_open || row < 0)
        return -1;
    int printed = -1;
    int count = 0;
    for (; row < m_vouchers.rowCount(); ++row) {
        if (count > 0 &&
            foundation::prompter().ask(QStringLiteral("提示"), QStringLiteral("继续打印下一张凭证吗?"),
                                       foundation::Buttons::YesNo, foundation::Answer::Yes) != foundation::Answer::Yes)
            return printed;
        VoucherToPrint voucher;
        const QString id = m_vouchers.value(row, QStringLiteral("ID")).toString();
        // A voucher counts as printed only after both the load and `print` succeed. Starting at
        // row 4, a failure on row 5 returns 4.
        if (!foundation::reportFailure(kTip, [&] { loadVoucherToPrint(id, voucher); }).ok() || !print(voucher))
            return printed;
        printed = row;
        ++count;
    }
    // Reached only when the walk ran to the end of the list; every earlier stop returns from
    // inside the loop.
    if (count >= 2)
        foundation::prompter().message(kTip, QStringLiteral("打印完成！"));
    return printed;
}

const QList<foundation::ExcelColumn>& VoucherQuery::columns()
{
    using foundation::ExcelColumn;
    using foundation::ExcelColumnKind;
    static const QList<ExcelColumn> shown{
        {QStringLiteral("ID"), QStringLiteral("凭证编号")},
        {QStringLiteral("RQ"), QStringLiteral("编制日期")},
        {QStringLiteral("PZZ"), QStringLiteral("凭证字")},
        {QStringLiteral("FJS"), QStringLiteral("附件数量"), ExcelColumnKind::Number, 0},
        {QStringLiteral("ZDR"), QStringLiteral("制单人")},
        {QStringLiteral("SHR"), QStringLiteral("审核人")},
        {QStringLiteral("DJMC"), QStringLiteral("原始单据|类型")},
        {QStringLiteral("DJID"), QStringLiteral("原始单据|编号")},
        {QStringLiteral("SH"), QStringLiteral("审核")},
    };
    return shown;
}

void loadVoucherToPrint(const QString& id, VoucherToPrint& voucher)
{
    foundation::Database& db = foundation::dm().accountSet();
    voucher.master.open(db, QStringLiteral("select * from JZPZ_ZB where ID=:id"), {{"id", id}});
    voucher.lines.open(db, QStringLiteral("select * from JZPZ_MX where ID=:id order by XH"), {{"id", id}});
    // Reset before summing, so a `voucher` that is filled a second time does not carry over its
    // former total.
    voucher.debit = 0;
    for (int row = 0; row < voucher.lines.rowCount(); ++row)
        voucher.debit += voucher.lines.value(row, QStringLiteral("JFJE")).toDouble();
}

} // namespace bookkeeping
