/*
 * Produces adjustment documents whose lines are computed, not typed. Setting the warehouse on an
 * editable document discards the lines and lists the stock rows that have no quantity but still
 * carry a value. The overrides for adding, deleting and looking up refuse the user's edits, and
 * m_generating opens appendLine just for the time of the generation. Posting then works from the
 * amounts stored in those lines.
 */
#include "inventory/cost_adjustment.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"

using foundation::DataSet;
using foundation::DbError;

namespace inventory {

CostAdjustmentModel::CostAdjustmentModel(QObject* parent) : StockDocumentModel(adjustmentKind(), LineFlow::Out, parent)
{
    // The warehouse box, a new document's default warehouse included, regenerates the lines.
    connect(&master(), &DataSet::valueChanged, this, &CostAdjustmentModel::onWarehouseChanged);
}

documents::DocumentKind CostAdjustmentModel::adjustmentKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("TZD");
    kind.caption = QStringLiteral("库存成本差额调整单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.costColumns = QStringLiteral("[JE]");
    return kind;
}

// Returns -1 outside the generation, so a caller has to test the result before using it as a row.
int CostAdjustmentModel::appendLine()
{
    return m_generating ? documents::ProductDocumentModel::appendLine() : -1;
}

bool CostAdjustmentModel::deleteLine(int)
{
    return false;
}

bool CostAdjustmentModel::FillSP(const QString&, documents::LookUpMode)
{
    return false;
}

// The signal reports every master field, so the name is compared first. A document that is not
// editable keeps its stored lines when its warehouse field is set.
void CostAdjustmentModel::onWarehouseChanged(int, int field)
{
    if (editable() && master().fieldNames().value(field).compare(u"CKBM", Qt::CaseInsensitive) == 0)
        generateLines();
}

void CostAdjustmentModel::generateLines()
{
    // Has to be set before the first appendLine below, which would otherwise return -1 instead of
    // a row.
    m_generating = true;
    setRecalculating(false);
    // Rows are removed directly from the data set, since deleteLine refuses in this document.
    for (int row = lines().rowCount() - 1; row >= 0; --row)
        lines().remove(row);
    try {
        // A stock row with quantity 0 and value 12.30 gives a line with amount 12.30; a row with
        // quantity 5, or with quantity 0 and value 0, gives none.
        DataSet rows;
        rows.open(db(),
                  QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCJE "
                                 "from BM_SP S,KC_KCDTB K where S.BM=K.SPBM and K.CKBM=:ck "
                                 "and K.KCSL=0 and K.KCJE<>0 order by S.LB,S.BM"),
                  {{"ck", masterText(QStringLiteral("CKBM"))}});
        for (int i = 0; i < rows.rowCount(); ++i) {
            const int row = appendLine();
            setLine(row, QStringLiteral("SPBM"), rows.value(i, QStringLiteral("BM")));
            setLine(row, QStringLiteral("SPMC"), rows.value(i, QStringLiteral("MC")));
            for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
                setLine(row, QString::fromLatin1(field), rows.value(i, QString::fromLatin1(field)));
            setLine(row, QStringLiteral("JE"), rows.value(i, QStringLiteral("KCJE")));
        }
        // The default summary is built with the first listed product's name; without rows the
        // summary is left alone.
        if (rows.rowCount() > 0)
            foundation::SetDefaultSummary(kind().code, master(), rows.value(0, QStringLiteral("MC")).toString());
    } catch (const DbError& e) {
        warn(e.message());
    }
    // Placed after the catch block so that a database error cannot leave appendLine open or
    // recalculation switched off.
    m_generating = false;
    setRecalculating(true);
    setCurrentLine(0);
    Calculate();
    emit documentLoaded();
}

// Does not call the base class's check, so the quantity rules of other stock documents are not
// applied to these lines.
bool CostAdjustmentModel::CheckMX()
{
    if (lines().rowCount() > 0)
        return true;
    warn(QStringLiteral("还没有填商品明细呢！"));
    return false;
}

void CostAdjustmentModel::postLine(int row, posting::StockDirection direction)
{
    // The value stored in the line, not the row's value now: what was listed is what is cleared.
    postStock(posting::StockEffect::CostAdjustment, direction, row, false);
}

} // namespace inventory
