/*
 * Builds a replenishment request, typed by hand or derived from a sales order, and keeps its
 * amounts and totals current. CreateForOrder stores the order and then loads a number. Loading
 * triggers onDocumentShown, which copies the order into a new request through Getdata. Changes to
 * quantity or price reach onLineFieldChanged, which updates the line amount, and Calculate sums
 * the lines into the master and the footers.
 */
#include "purchasing_sales/replenishment_request.h"

#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/numbering.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <cmath>
#include <utility>

using foundation::DataSet;
using foundation::DbError;

namespace purchasing_sales {

ReplenishmentRequestModel::ReplenishmentRequestModel(QObject* parent)
    : documents::ProductDocumentModel(requestKind(), parent)
{
    // Connected after the base: its recalculation of a changed line has run when these do.
    connect(&lines(), &DataSet::valueChanged, this, &ReplenishmentRequestModel::onLineFieldChanged);
    connect(this, &documents::DocumentModel::documentLoaded, this, &ReplenishmentRequestModel::onDocumentShown);
}

documents::DocumentKind ReplenishmentRequestModel::requestKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("BHD");
    kind.caption = QStringLiteral("销售补货单");
    kind.hasPartner = false;
    kind.hasSettlement = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.createsDefaultPartner = false;
    kind.startsWithDefaultPartner = false;
    return kind;
}

void ReplenishmentRequestModel::FormCreate()
{
    documents::ProductDocumentModel::FormCreate();
    // Must follow the base call, so that anything it filled in is removed.
    settlementMethods().clear();
}

// With an order, a given request number is kept and a new one is drawn only if it is empty.
// Without either, the window opens with no document.
void ReplenishmentRequestModel::CreateForOrder(const QString& request, const QString& order)
{
    // Reset before anything is loaded, so that an order left from an earlier call cannot be copied
    // into this request.
    m_sourceOrder.clear();
    m_sourceWarehouse.clear();
    QString number = request;
    FormCreate();
    if (!order.isEmpty()) {
        try {
            m_sourceWarehouse =
                db().scalar(QStringLiteral("select CKBM from XDD_ZB where ID=:id"), {{"id", order}}).toString();
            if (number.isEmpty())
                number = foundation::GetNextDocumentNo(kind().code);
        } catch (const DbError& e) {
            warn(e.message());
            // Leaves before m_sourceOrder is set, so after a failed query no number is loaded and
            // no order is pending.
            return;
        }
        // Must be set before the number is loaded below, because onDocumentShown picks it up
        // during that loading.
        m_sourceOrder = order;
    }
    if (number.isEmpty())
        return;
    numberTextChanged(number);
    leaveNumberBox();
}

void ReplenishmentRequestModel::onDocumentShown()
{
    if (!isOpen())
        m_requestFooters.clear();
    if (!isOpen() || m_sourceOrder.isEmpty())
        return;
    // The order is copied once: opening the number again never copies it a second time.
    const QString order = std::exchange(m_sourceOrder, QString());
    // Checked after the pending order was taken. An existing request keeps its own lines, and the
    // order is dropped, not held for the next number.
    if (!isNew())
        return;
    setWarehouse(m_sourceWarehouse);
    setMaster(QStringLiteral("ID_XDD"), order);
    // Off while the lines are copied, so the totals are built once at the end. Line amounts still
    // follow, because onLineFieldChanged does not depend on this switch.
    setRecalculating(false);
    try {
        Getdata(order);
    } catch (const DbError& e) {
        // After an error the lines copied so far remain, and the steps below still give them
        // correct totals.
        warn(e.message());
    }
    setCurrentLine(0);
    setRecalculating(true);
    Calculate();
}

// Adds a line for every order line, even one that stock covers. SL is written only for a shortage,
// so a covered line keeps the quantity it started with.
void ReplenishmentRequestModel::Getdata(const QString& order)
{
    DataSet source;
    source.open(db(), QStringLiteral("select * from XDD_MX where ID=:id order by XH"), {{"id", order}});
    for (int i = 0; i < source.rowCount(); ++i) {
        // A new request starts with one empty line; the first order line takes it.
        int row = currentLine();
        // Later order lines are always appended. The first one is appended too if there is no
        // valid current line or it already holds a product.
        if (i > 0 || row < 0 || row >= lines().rowCount() ||
            !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
            row = appendLine();
        const QString product = source.value(i, QStringLiteral("SPBM")).toString();
        setLine(row, QStringLiteral("SPBM"), product);
        for (const char* field : {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL"})
            setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
        setLine(row, QStringLiteral("DJ"), source.value(i, QStringLiteral("DJ_LSJ")));

        // What the warehouse had available before the order reserved its quantity covers the line.
        const double available =
            db().scalar(QStringLiteral("select sum(KYSL) from KC_KCDTB where CKBM=:ck and SPBM=:sp"),
                        {{"ck", m_sourceWarehouse}, {"sp", product}})
                .toDouble();
        const double ordered = source.value(i, QStringLiteral("SL")).toDouble();
        // The available figure already has this order's quantity taken off, so it is added back.
        // With 10 ordered, -4 available gives 6 before and a request for 4; -12 gives -2 and a
        // request for all 10; 3 gives 13 and no shortage. Rounding to 4 decimals keeps tiny binary
        // remainders from looking like a shortage.
        const double before = foundation::roundToDecimals(4, available + ordered);
        if (before <= 0)
            setLine(row, QStringLiteral("SL"), ordered);
        else if (ordered > before)
            setLine(row, QStringLiteral("SL"), foundation::roundToDecimals(4, ordered - before));
    }
}

void ReplenishmentRequestModel::noProductFound(const QString&, documents::LookUpMode mode)
{
    warn(QStringLiteral("无符合条件的商品！"));
    if (mode == documents::LookUpMode::Typed)
        emit backToProductCell();
}

// Setting DJ lets onLineFieldChanged update JE first, so that Calculate sums the new amount.
void ReplenishmentRequestModel::fillLinePrices(int row, const DataSet& product)
{
    setLine(row, QStringLiteral("DJ"), product.value(0, QStringLiteral("LSJ")));
    setRecalculating(true);
    Calculate();
}

// Keeps JE equal to DJ times SL, rounded as money: 3 at 2.5 gives 7.5. Writing JE raises the same
// signal again, but the name check ends that second call, so there is no endless loop.
void ReplenishmentRequestModel::onLineFieldChanged(int row, int field)
{
    if (!isOpen())
        return;
    const QString name = lines().fieldNames().value(field).toUpper();
    // The amount follows quantity and price always, also while lines are filled in bulk.
    if (name != u"SL" && name != u"DJ")
        return;
    const double amount = foundation::RoundMoney(QStringLiteral("金额"), lineNumber(row, QStringLiteral("DJ")) *
                                                                             lineNumber(row, QStringLiteral("SL")));
    const QVariant stored = lines().value(row, QStringLiteral("JE"));
    // Null is tested separately because it converts to 0. Otherwise a line with amount 0 would
    // keep an empty JE.
    if (stored.isNull() || std::abs(stored.toDouble() - amount) > 1e-9)
        setLine(row, QStringLiteral("JE"), amount);
}

// Sums the stored JE values and does not multiply again, so the total agrees with the amounts
// shown on the lines.
void ReplenishmentRequestModel::Calculate()
{
    if (!isOpen())
        return;
    double quantity = 0;
    double amount = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        quantity += lineNumber(row, QStringLiteral("SL"));
        amount += lineNumber(row, QStringLiteral("JE"));
    }
    const auto put = [this](const QString& field, double value) {
        const QVariant stored = master().value(0, field);
        // Writes only a real change, so that recalculating an unchanged document does not touch
        // its master. The tolerance absorbs floating-point noise.
        if (stored.isNull() || std::abs(stored.toDouble() - value) > 1e-9)
            setMaster(field, value);
    };
    put(QStringLiteral("ZSL"), foundation::RoundMoney(QStringLiteral("总数量"), quantity));
    put(QStringLiteral("ZJE"), foundation::RoundMoney(QStringLiteral("总金额"), amount));
    m_requestFooters.clear();
    m_requestFooters.insert(QStringLiteral("SL"),
                            foundation::FormatAmount(12, context().quantityDecimals, false, quantity));
    m_requestFooters.insert(QStringLiteral("JE"), foundation::FormatAmount(12, 2, false, amount));
    // Emitted last, so that listeners read the new footers and not the old ones.
    emit totalsChanged();
}

// The posting hooks of this class are empty, so they add no stock or balance changes to the
// approval.
void ReplenishmentRequestModel::approve()
{
    saveAndApprove();
}

} // namespace purchasing_sales
