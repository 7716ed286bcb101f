#include "inventory/loss_report.h"

#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/session/operator_context.h"

using documents::LookUpMode;
using foundation::DataSet;
using foundation::DbError;

namespace inventory {

namespace {

const QString kReason = QStringLiteral("BSYY");

} // namespace

// ------------------------------------------------------------------------------------------------
// The shared part

StockDocumentModel::StockDocumentModel(documents::DocumentKind kind, LineFlow flow, QObject* parent)
    : documents::DocumentModel(std::move(kind), parent), m_flow(flow)
{
}

double StockDocumentModel::warehouseCost(const QString& warehouse, const QString& product) const
{
    return db()
        .scalar(QStringLiteral("select CBJJ from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                {{"ck", warehouse}, {"sp", product}})
        .toDouble();
}

bool StockDocumentModel::needsWarehouse()
{
    if (!stockWarehouse().isEmpty())
        return false;
    warn(QStringLiteral("请先填写[") + stockWarehouseLabel() + QStringLiteral("]！"));
    requestFocus(stockWarehouseField());
    return true;
}

bool StockDocumentModel::FillSP(const QString& text, LookUpMode mode)
{
    if (!editable() || (m_flow == LineFlow::Out && needsWarehouse()))
        return false;
    return documents::DocumentModel::FillSP(text, mode);
}

void StockDocumentModel::ProductButtonClick()
{
    if (!editable())
        return;
    std::optional<QStringList> chosen;
    if (m_flow == LineFlow::Out) {
        if (needsWarehouse())
            return;
        foundation::StockPickerOptions options;
        options.warehouse = stockWarehouse();
        chosen = foundation::pickers().ChooseStockProducts(options);
    } else {
        chosen = foundation::pickers().ChooseProducts(foundation::ProductPickerOptions());
    }
    if (!chosen)
        return;
    for (int i = 0; i < chosen->size(); ++i) {
        if (i > 0)
            appendLine();
        FillSP(chosen->at(i), LookUpMode::ByCode);
    }
}

bool StockDocumentModel::wholeProductFilled(const QString& productRefusal, const QString& quantityRefusal)
{
    if (masterText(QStringLiteral("SPBM")).isEmpty()) {
        warn(productRefusal);
        requestFocus(QStringLiteral("SPBM"));
        return false;
    }
    if (!(masterNumber(QStringLiteral("SL")) > 0)) {
        warn(quantityRefusal);
        requestFocus(QStringLiteral("SL"));
        return false;
    }
    return true;
}

void StockDocumentModel::openProductQuery(DataSet& products, const QString& text, LookUpMode mode)
{
    if (m_flow == LineFlow::In) {
        documents::DocumentModel::openProductQuery(products, text, mode);
        return;
    }
    // Without negative stock only what the warehouse has available can leave it.
    openAvailableProductQuery(products, stockWarehouse(), text, mode);
}

void StockDocumentModel::noProductFound(const QString&, LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    if (mode == LookUpMode::Typed)
        emit backToProductCell();
}

void StockDocumentModel::fillLinePrices(int row, const DataSet& product)
{
    double cost = 0;
    if (m_flow == LineFlow::Out)
        cost = warehouseCost(stockWarehouse(), lines().value(row, QStringLiteral("SPBM")).toString());
    // No stock row, or a cost of exactly 0: the purchase price stands in.
    if (cost == 0)
        cost = product.value(0, QStringLiteral("JJ")).toDouble();
    setRecalculating(true);
    assignLine(row, QStringLiteral("DJ"), cost);
}

void StockDocumentModel::beginPosting(posting::StockDirection direction)
{
    if (direction != posting::StockDirection::Withdraw || !master().hasField(QStringLiteral("PZH")))
        return;
    // Booked since it was loaded: the voucher must be undone first.
    const QString voucher =
        db().scalar(QStringLiteral("select PZH from ") + table(QStringLiteral("_ZB")) + QStringLiteral(" where ID=:id"),
                    {{"id", currentNumber()}})
            .toString();
    if (!voucher.isEmpty())
        throw DbError(QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
}

// ------------------------------------------------------------------------------------------------
// Loss and overage reports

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

void LossReportModel::onLineAppended()
{
    if (m_report == StockReport::Loss && !m_lastReason.isEmpty())
        setLine(lines().rowCount() - 1, kReason, m_lastReason);
}

void LossReportModel::onReasonChanged(int row, int field)
{
    // `SQL_MXBSYYChange`: the reason entered last is the one the next line starts with.
    if (lines().fieldNames().value(field).compare(kReason, Qt::CaseInsensitive) == 0)
        m_lastReason = lines().value(row, field).toString();
}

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

void LossReportModel::DBGridEh1Columns11EditButtonClick()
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
