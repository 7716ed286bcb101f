#pragma once
// The voucher query "凭证查询" without its window: the voucher masters of a date range, by voucher
// word and approval, and one voucher's master and lines as its print reads them.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace bookkeeping {

/// Which vouchers the query lists by their approval (the radio group "凭证状态").
enum class VoucherApproval { All, Approved, Unapproved };

/// What the query lists.
struct VoucherFilter
{
    QDate from;
    QDate to;
    QString word; ///< the voucher word `PZZ`; empty for any
    VoucherApproval approval = VoucherApproval::All;
};

struct VoucherToPrint;

/// The list of voucher masters (`JZPZ_ZB`).
class VoucherQuery
{
public:
    /// "汇总[&H]": the vouchers whose date lies in the range (whole days), of the word when one is
    /// given (compared whole: "记" does not list "记帐"), approved or not as asked, in date and
    /// number order. False, with the list closed, after a database failure's warning.
    bool list(const VoucherFilter& filter);
    bool isOpen() const { return m_open; }
    foundation::DataSet& vouchers() { return m_vouchers; }
    const foundation::DataSet& vouchers() const { return m_vouchers; }

    /// "打印[&P]" from the list's row `row` down to its end, one voucher after another through
    /// `print` (false stops the walk). Before the second and every later voucher
    /// "继续打印下一张凭证吗?" is asked (Yes preselected) and No stops; two or more printed to the
    /// end of the list give "打印完成！". Returns the row of the voucher printed last (-1 when none),
    /// where the list then stands. A database failure is warned of and stops the walk.
    int printFrom(int row, const std::function<bool(const VoucherToPrint&)>& print);

    /// The columns the list shows and exports, with their titles ("原始单据|类型" under a group).
    static const QList<foundation::ExcelColumn>& columns();

private:
    foundation::DataSet m_vouchers;
    bool m_open = false;
};

/// One voucher as its print reads it.
struct VoucherToPrint
{
    foundation::DataSet master; ///< row 0, the `JZPZ_ZB` row
    foundation::DataSet lines;  ///< `JZPZ_MX` in `XH` order
    double debit = 0;           ///< the sum of the lines' `JFJE`, the voucher's amount
};

/// Reads the voucher `id` into `voucher`. Throws DbError.
void loadVoucherToPrint(const QString& id, VoucherToPrint& voucher);

} // namespace bookkeeping
