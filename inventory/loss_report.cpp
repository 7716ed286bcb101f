/*
 * Runs the loss report and the overage report through one stock document model, where
 * `StockReport` decides the document code, the caption, the direction of the lines and the stock
 * effect posted for each line. Only the loss report uses reasons: typed text is looked up in
 * `BM_BSYY`, or the picker supplies a name. Either way the cell is written through `setLine`, and
 * the line signals connected in the constructor keep the last reason for the next appended line.
 */
#include "inventory/loss_report.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"

using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kReason = QStringLiteral("BSYY");

} // namespace

LossReportModel::LossReportModel(StockReport report, QObject* parent)
    : StockDocumentModel(reportKind(report), report == StockReport::Loss ? LineFlow::Out : LineFlow::In, parent),
      m_report(report)
{
    connect(&lines(), &DataSet::appended, this, &LossReportModel::onLineAppended);
    connect(&lines(), &DataSet::valueChanged, this, &LossReportModel::onReasonChanged);
}

documents::DocumentKind LossReportModel::reportKind(StockReport report)
{
    documents::DocumentKind kind;
    kind.code = report == StockReport::Loss ? QStringLiteral("BSD") : QStringLiteral("BYD");
    kind.caption = report == StockReport::Loss ? QStringLiteral("报损单") : QStringLiteral("报溢单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.costColumns = QStringLiteral("[DJ][JE]");
    return kind;
}

// Takes the last row as the one just appended. A loss line stays without reason until one has been
// entered in this window, and an overage line is left alone.
void LossReportModel::onLineAppended()
{
    if (m_report == StockReport::Loss && !m_lastReason.isEmpty())
        setLine(lines().rowCount() - 1, kReason, m_lastReason);
}

// Clearing a reason counts as well: the remembered one becomes empty and the next line starts
// blank. The signal carries a field index, so the name is looked up before it is compared.
void LossReportModel::onReasonChanged(int row, int field)
{
    // `SQL_MXBSYYChange`: the reason entered last is the one the next line starts with.
    if (lines().fieldNames().value(field).compare(kReason, Qt::CaseInsensitive) == 0)
        m_lastReason = lines().value(row, field).toString();
}

// The number of matches decides what is stored: none keeps the typed text, one stores the table's
// name, and several open the picker on the same text. Cancelling the picker, or a failed query,
// leaves the cell as it was. The code must match in full, while name and initials may contain the
// text anywhere.
void LossReportModel::SQL_MXBSYYSetText(int row, const QString& text)
{
    if (m_report != StockReport::Loss || !editable() || row < 0 || row >= lines().rowCount())
        return;
    setCurrentLine(row);
    if (text.isEmpty()) {
        setLine(row, kReason, QString());
        return;
    }
    const foundation::Dialect& d = db().dialect();
    const QString pattern = QStringLiteral("%") + foundation::Dialect::escapeLike(text) + QStringLiteral("%");
    DataSet reasons;
    try {
        reasons.open(db(),
                     QStringLiteral("select MC from BM_BSYY where BM=:bm or ") +
                         d.like(QStringLiteral("MC"), QStringLiteral(":mc")) + QStringLiteral(" or ") +
                         d.like(QStringLiteral("JP"), QStringLiteral(":jp")),
                     {{"bm", text}, {"mc", pattern}, {"jp", pattern}});
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    if (reasons.rowCount() == 0) {
        // A reason that is not in the table is kept as typed.
        setLine(row, kReason, text);
    } else if (reasons.rowCount() == 1) {
        setLine(row, kReason, reasons.value(0, QStringLiteral("MC")));
    } else if (const std::optional<foundation::PickedCode> chosen =
                   foundation::pickers().ChooseCode(QStringLiteral("报损原因"), text, QStringLiteral("BM_BSYY"))) {
        setLine(row, kReason, chosen->name);
    }
}

// Starts the picker without a search text, and changes nothing when it is cancelled.
void LossReportModel::pickReason()
{
    if (m_report != StockReport::Loss || !editable() || lines().rowCount() == 0)
        return;
    const int row = currentLine();
    if (const std::optional<foundation::PickedCode> chosen =
            foundation::pickers().ChooseCode(QStringLiteral("报损原因"), QString(), QStringLiteral("BM_BSYY")))
        setLine(row, kReason, chosen->name);
}

void LossReportModel::postLine(int row, posting::StockDirection direction)
{
    postStock(m_report == StockReport::Loss ? posting::StockEffect::LossReport : posting::StockEffect::OverageReport,
              direction, row, false);
}

} // namespace inventory
