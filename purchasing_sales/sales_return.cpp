/*
 * Adapts the shared sales document to goods coming back: it fixes the document kind and payment
 * terms, fills lines from the picker or from a stored delivery, and posts stock and customer
 * effects. Approval passes from the right check through the save and the card check to WriteKC.
 * For posting, postLine queues one stock movement per line, postDocument writes that queue and
 * then the customer side, and endPosting empties it. The queue is the state these three share, so
 * the lines have to be queued before postDocument runs.
 */
#include "purchasing_sales/sales_return.h"

#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/rights.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

using foundation::DataSet;
using foundation::DbError;
using posting::StockDirection;

namespace purchasing_sales {

// returnKind() is static, so it can be called here while the base class is not yet constructed.
SalesReturnModel::SalesReturnModel(QObject* parent) : SalesDocumentModel(returnKind(), SalesKind::Return, parent) {}

documents::DocumentKind SalesReturnModel::returnKind()
{
    documents::DocumentKind kind;
    // approve() passes this same code to the right check, so changing it also changes which right
    // is asked for.
    kind.code = QStringLiteral("XTD");
    kind.caption = QStringLiteral("销售退货单");
    kind.partnerLabel = QStringLiteral("客户");
    kind.partnerPicker = QStringLiteral("KH");
    kind.supplierSide = false;
    kind.dueLabel = QStringLiteral("应付");
    kind.paidNowLabel = QStringLiteral("本次现付");
    kind.createsDefaultPartner = false;
    kind.side = foundation::LineSide::Sales;
    return kind;
}

int SalesReturnModel::partnerTerm(const DataSet&, int) const
{
    // Refunds owed to a customer fall due in 30 days, whatever the customer's credit term.
    return 30;
}

QString SalesReturnModel::cardMethodRefusal() const
{
    return QStringLiteral("普通客户不能使用[储值卡]结算方式！");
}

void SalesReturnModel::chooseProducts()
{
    if (!editable())
        return;
    // Without a value from the picker the existing lines stay untouched.
    const std::optional<QStringList> chosen = foundation::pickers().ChooseProducts(foundation::ProductPickerOptions());
    if (chosen)
        fillChosenProducts(*chosen);
}

void SalesReturnModel::copyFromDelivery()
{
    if (!editable())
        return;
    const std::optional<QString> chosen = chooseSourceDocument(QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"));
    if (!chosen)
        return;
    try {
        // The columns are read by position below: 0 is DWBM, 1 is DWMC, 2 is JBRBM. Reordering the
        // select would mix up the header.
        QSqlQuery delivery =
            db().exec(QStringLiteral("select DWBM,DWMC,JBRBM from XSD_ZB where ID=:id"), {{"id", *chosen}});
        // A delivery that is not found ends the copy silently, before the header changes.
        if (!delivery.next())
            return;
        setMaster(QStringLiteral("DWBM"), delivery.value(0));
        setMaster(QStringLiteral("DWMC"), delivery.value(1));
        setHandler(delivery.value(2).toString());
        // Takes the code back from the header, so it must follow the assignment of DWBM.
        refreshPartner(masterText(QStringLiteral("DWBM")));
    } catch (const DbError& e) {
        warn(e.message());
        return;
    }
    // Emitted before the partner test, because the header already carries the new customer even
    // when the copy stops there.
    emit balancesChanged();
    if (partner().rowCount() == 0) {
        warn(QStringLiteral("参考单据中的客户不存在！"));
        return;
    }
    pricing().GetJG(partner(), masterText(QStringLiteral("LX")));
    copySourceLines(QStringLiteral("XSD_MX"), *chosen, CopyTarget::BlankCurrentLine,
                    {"SPBM",  "SPMC", "SX01", "SX02",  "SX03", "SX04", "JLDW", "MJSL", "JFGZ", "SL", "JS", "SS", "YJ",
                     "YJ_HS", "ZK",   "DJ",   "DJ_HS", "JE",   "RT",   "SE",   "HJ",   "CBJJ", "ZP", "DZ", "JF"});
}

bool SalesReturnModel::CheckMX()
{
    // A gift line may go back without a quantity.
    return checkLines(
        QStringLiteral("SPBM"), QStringLiteral("SPMC"),
        [this](int row) {
            // True marks a line that lacks its quantity. ZP "T " with SL 0 passes, since the
            // padding is trimmed; an empty ZP with SL 0 is reported.
            const bool gift = lines().value(row, QStringLiteral("ZP")).toString().trimmed() == u"T";
            return !gift && lineNumber(row, QStringLiteral("SL")) == 0;
        },
        QStringLiteral("数量"), QStringLiteral("还没有填写商品明细呢！"));
}

void SalesReturnModel::approve()
{
    if (!isOpen() || foundation::LacksDocumentRight(kind().code, QStringLiteral("OK")))
        return;
    // The order counts: the card check runs only after a successful save, and nothing is posted
    // unless both succeed.
    if (!saveForApproval() || !cardCheckPasses())
        return;
    WriteKC(StockDirection::Approve);
}

// Quantity and amount go in as they stand on the line; the effect and the direction tell which way
// they move. A gift line with SL 0 is queued too.
void SalesReturnModel::postLine(int row, StockDirection direction)
{
    posting::StockLineValues values;
    values.quantity = lineNumber(row, QStringLiteral("SL"));
    values.amount = lineNumber(row, QStringLiteral("XSCB"));
    queueStock(posting::StockEffect::SalesReturn, direction, lines().value(row, QStringLiteral("SPBM")).toString(),
               values);
}

void SalesReturnModel::postDocument(StockDirection direction)
{
    // Stock is written first, from the lines postLine has queued, then the customer's account.
    postQueuedStock();
    // A return takes the sale back from the member account; withdrawing it posts the sale again.
    postCustomer(QStringLiteral("YINFYE"), direction,
                 direction == StockDirection::Approve ? posting::MemberPosting::TakeBack
                                                      : posting::MemberPosting::Post);
}

// The outcome is ignored: after a failure as after a success the queue is emptied, so the next
// posting starts without leftover lines.
void SalesReturnModel::endPosting(bool)
{
    clearQueuedStock();
}

} // namespace purchasing_sales
