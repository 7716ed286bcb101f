/*
 * Moves goods between two warehouses and lets the receiving side be confirmed in a separate step.
 * TransferModel gathers lines by entry or in bulk through fillLines, and Calculate splits each
 * amount into cost DBCB and difference DBCE. On posting, beginPosting has to run first, because it
 * sets m_postInSide, which postLine and postDocument read to decide whether the in warehouse is
 * posted too. TransferConfirmationModel has no open document: it lists stored transfers and posts
 * or withdraws the in side of one, changing QR in the same transaction. Both models rely on QR
 * telling truthfully whether that in side is in stock.
 */
#include "inventory/transfer.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/source_document_picker.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

#include <QLocale>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <cmath>

using foundation::DataSet;
using foundation::DbError;
using foundation::Params;

namespace inventory {

namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kCostBasis = QStringLiteral("成本价");
// Checks, row locks and postings go by these two code columns; the names in DCCKMC and DRCKMC are
// stored beside them for display.
const QString kOut = QStringLiteral("DCCKBM");
const QString kIn = QStringLiteral("DRCKBM");
const QString kReceived = QStringLiteral("QR");
// Shared by the early check in unapproveGuards and the final one in beginPosting, so the clerk
// reads the same text whichever stops the withdrawal.
const QString kConfirmedRefusal = QStringLiteral("该单已[确认调入]，取消审核前，请先取消[确认调入]！");

// A null never counts as equal, so a column that was never calculated is written even when the
// result is 0. The tolerance absorbs floating point noise that would otherwise look like an edit.
bool same(const QVariant& a, double b)
{
    return !a.isNull() && std::abs(a.toDouble() - b) < 1e-9;
}

// The loaded list is tried first; a code it does not hold is looked up in BM_CK, so a stored name
// does not depend on what the list contains.
QString trimmedName(DataSet& list, const QString& code)
{
    const int row = list.locate(QStringLiteral("BM"), code);
    return row >= 0 ? list.value(row, QStringLiteral("MC")).toString().trimmed()
                    : foundation::GetNameByCode(QStringLiteral("BM_CK"), code).trimmed();
}

} // namespace

TransferModel::TransferModel(QObject* parent) : StockDocumentModel(transferKind(), LineFlow::Out, parent)
{
    // fillLines emits this signal too, so onDocumentLoaded also runs after a bulk fill and takes
    // the basis from the master again.
    connect(this, &documents::DocumentModel::documentLoaded, this, &TransferModel::onDocumentLoaded);
}

documents::DocumentKind TransferModel::transferKind()
{
    documents::DocumentKind kind;
    kind.code = QStringLiteral("DBD");
    kind.caption = QStringLiteral("调拨单");
    // The shared single warehouse is off because a transfer has two of its own;
    // stockWarehouseField names the out warehouse for stock and cost lookups.
    kind.hasPartner = false;
    kind.hasWarehouse = false;
    kind.hasSettlement = false;
    kind.quantityLabel = QStringLiteral("数量(必须大于零)");
    kind.positiveQuantityOnly = true;
    kind.costColumns = QStringLiteral("[DJ][JE][DBCB][DBCE]");
    return kind;
}

// The position in this list is the key into the column list of basisColumn, so a name added or
// moved here needs the same change there.
const QStringList& TransferModel::priceBasisNames()
{
    static const QStringList names = {kCostBasis,
                                      QStringLiteral("批发价"),
                                      QStringLiteral("零售价"),
                                      QStringLiteral("会员价"),
                                      QStringLiteral("售价一"),
                                      QStringLiteral("售价二"),
                                      QStringLiteral("售价三"),
                                      QStringLiteral("售价四"),
                                      QStringLiteral("售价五")};
    return names;
}

QString TransferModel::basisColumn(const QString& name)
{
    static const QStringList columns = {QString(),
                                        QStringLiteral("PFJ"),
                                        QStringLiteral("LSJ"),
                                        QStringLiteral("HYJ"),
                                        QStringLiteral("P1"),
                                        QStringLiteral("P2"),
                                        QStringLiteral("P3"),
                                        QStringLiteral("P4"),
                                        QStringLiteral("P5")};
    // The name's index selects the column: "零售价" is at index 2 and gives LSJ. An unknown name has
    // index -1, for which value() returns an empty string, so callers treat it as the cost basis.
    return columns.value(priceBasisNames().indexOf(name));
}

void TransferModel::FormCreate()
{
    documents::ProductDocumentModel::FormCreate();
    // The in warehouse may be any enabled one, whatever the operator's scope.
    foundation::LoadWarehouseList(m_inWarehouses, QStringLiteral("DR"));
    foundation::IndentCodeList(m_categories, QStringLiteral("select * from BM_SPLB order by BM"),
                               QStringLiteral("ALL"));
    m_basisLocked = foundation::LacksOtherRight(nullptr, QStringLiteral("YJDB"));
    const QString stored = foundation::defaultIni().readString(kind().code, QStringLiteral("SYJG"), kCostBasis);
    // The lock outranks the ini file, and a stored name that is not in the list falls back to
    // cost.
    m_basis = m_basisLocked || !priceBasisNames().contains(stored) ? kCostBasis : stored;
}

void TransferModel::FormClose()
{
    foundation::IniFile& ini = foundation::defaultIni();
    // This is the basis last in effect, which may have come from a loaded document and not from
    // the basis box.
    ini.writeString(kind().code, QStringLiteral("SYJG"), m_basis);
    ini.save();
}

QString TransferModel::receivingLabel() const
{
    if (!isOpen() || !context().transfersNeedConfirmation)
        return QString();
    // Anything but "T", a null included, reads as not yet received.
    return masterText(kReceived) == u"T" ? QStringLiteral("【已确认收货】") : QStringLiteral("【未确认收货】");
}

void TransferModel::onDocumentLoaded()
{
    // A stored transfer brings its basis into the window.
    if (!isOpen())
        return;
    // The master is the authority here: whatever m_basis held before is replaced, and an empty or
    // unknown name becomes the cost basis.
    const QString stored = masterText(QStringLiteral("SYJG"));
    m_basis = priceBasisNames().contains(stored) ? stored : kCostBasis;
}

// The in warehouse gets no default, so CheckZB refuses the transfer until one is chosen.
void TransferModel::newDocumentDefaults()
{
    const QString out = context().defaultWarehouse;
    setMaster(kOut, out);
    setMaster(QStringLiteral("DCCKMC"), out.isEmpty() ? QString() : trimmedName(warehouses(), out));
    // A loaded document can put another basis into m_basis even for a locked operator, so a locked
    // operator's new transfer is set to cost explicitly.
    setMaster(QStringLiteral("SYJG"), m_basisLocked ? kCostBasis : m_basis);
    // A first value only; postDocument writes the flag again at approval, when the setting may
    // have changed.
    setMaster(kReceived, context().transfersNeedConfirmation ? QStringLiteral("F") : QStringLiteral("T"));
}

// Code and name are written as a pair so they cannot drift apart. An empty value is ignored, which
// means that clearing a box leaves the earlier warehouse in the document.
void TransferModel::setWarehouseField(const char* code, const char* name, DataSet& list, const QString& value)
{
    if (!editable() || value.isEmpty())
        return;
    setMaster(QString::fromLatin1(code), value);
    setMaster(QString::fromLatin1(name), trimmedName(list, value));
}

void TransferModel::setOutWarehouse(const QString& code)
{
    setWarehouseField("DCCKBM", "DCCKMC", warehouses(), code);
}

void TransferModel::setInWarehouse(const QString& code)
{
    setWarehouseField("DRCKBM", "DRCKMC", m_inWarehouses, code);
}

double TransferModel::basisPrice(const QString& product, double cost) const
{
    // The cost basis has no product column and returns the cost passed in. Callers that pass 0
    // must therefore have handled the cost basis themselves, or the price would become 0.
    const QString column = basisColumn(m_basis);
    if (column.isEmpty())
        return cost;
    // The column comes from the fixed list of bases, never from typed text.
    return db()
        .scalar(QStringLiteral("select ") + column + QStringLiteral(" from BM_SP where BM=:bm"), {{"bm", product}})
        .toDouble();
}

double TransferModel::entryCost(const QString& product) const
{
    const double cost = warehouseCost(stockWarehouse(), product);
    // A zero cost means the warehouse gives no usable figure. With a warehouse cost of 0 and a JJ
    // of 12.5 the line is costed at 12.5.
    if (cost != 0)
        return cost;
    return db().scalar(QStringLiteral("select JJ from BM_SP where BM=:bm"), {{"bm", product}}).toDouble();
}

void TransferModel::setPriceBasis(const QString& name)
{
    // An approved transfer has posted its amounts, so its prices must no longer move.
    if (m_basisLocked || (isOpen() && isApproved()))
        return;
    m_basis = priceBasisNames().contains(name) ? name : kCostBasis;
    // Without an editable document the choice stays in m_basis alone and no line is repriced.
    if (!editable())
        return;
    // This has to come before fillLines, which ends by emitting documentLoaded: onDocumentLoaded
    // then reads SYJG back and would undo the choice if the master still held the old basis.
    setMaster(QStringLiteral("SYJG"), m_basis);
    fillLines([this] {
        const bool costBasis = basisColumn(m_basis).isEmpty();
        for (int row = 0; row < lines().rowCount(); ++row) {
            const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
            // A blank entry line has no product to price.
            if (product.isEmpty())
                continue;
            // Repricing keeps the line's cost at entry: only the price and the amount change.
            const double price = costBasis ? warehouseCost(stockWarehouse(), product) : basisPrice(product, 0);
            setLine(row, QStringLiteral("DJ"), price);
            // Automatic recalculation is off inside fillLines, so each repriced line is
            // recalculated explicitly; otherwise JE would still reflect the old price.
            recalcLine(row, QStringLiteral("DJ"));
        }
    });
}

void TransferModel::fillLinePrices(int row, const DataSet& product)
{
    // The line must already carry its product code, since the cost is looked up by it. With a
    // warehouse cost of 0, a JJ of 8 and an LSJ of 12 under "零售价", CBJJ becomes 8 and DJ becomes
    // 12.
    double cost = warehouseCost(stockWarehouse(), lines().value(row, QStringLiteral("SPBM")).toString());
    if (cost == 0)
        cost = product.value(0, QStringLiteral("JJ")).toDouble();
    setLine(row, QStringLiteral("CBJJ"), cost);
    const QString column = basisColumn(m_basis);
    const double price = column.isEmpty() ? cost : product.value(0, column).toDouble();
    // Recalculation has to be on before the price is assigned, so that the line's amount follows
    // from it.
    setRecalculating(true);
    assignLine(row, QStringLiteral("DJ"), price);
}

// In a fill loop the first call takes the blank current line and later calls append, because the
// line just filled now has a product. With three lines and row 1 blank and current, three source
// lines go to rows 1, 3 and 4.
int TransferModel::targetLine()
{
    int row = currentLine();
    if (lines().rowCount() == 0 || row < 0 || row >= lines().rowCount() ||
        !lines().value(row, QStringLiteral("SPBM")).toString().isEmpty())
        row = appendLine();
    // The next call judges the current line, so the selection must follow the line being filled.
    setCurrentLine(row);
    return row;
}

// The callback runs before this returns, so callers may capture locals by reference. It must price
// and recalculate its own lines, as nothing here does that per line.
void TransferModel::fillLines(const std::function<void()>& fill)
{
    setRecalculating(false);
    try {
        fill();
    } catch (const DbError& e) {
        // The error stops the fill but not the steps below, so the totals still match the lines
        // already written.
        warn(e.message());
    }
    setRecalculating(true);
    Calculate();
    // Besides refreshing the view this reruns onDocumentLoaded, so a fill must leave SYJG in the
    // master as it should stay.
    emit documentLoaded();
}

void TransferModel::priceFilledLine(int row, double price)
{
    setLine(row, QStringLiteral("DJ"), price);
    // The callers bring the total quantity SL but no box split, so it is derived here from the
    // line. copyFromReceipt takes JS and SS from the receipt and does not come this way.
    foundation::SplitBoxQuantity(QStringLiteral("SL"), lines(), row);
    recalcLine(row, QStringLiteral("DJ"));
}

void TransferModel::copyFromReceipt()
{
    if (!editable())
        return;
    DataSet documents;
    const std::optional<QString> chosen =
        foundation::pickers().ChooseSourceDocument(foundation::SourcePickerMode::Full, documents,
                                                   QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), QString());
    // A cancelled picker and an empty number both leave the document untouched.
    if (!chosen || chosen->isEmpty())
        return;
    fillLines([this, &chosen] {
        DataSet source;
        source.open(db(), QStringLiteral("select * from RKD_MX where ID=:id order by XH"), {{"id", *chosen}});
        const bool costBasis = basisColumn(m_basis).isEmpty();
        for (int i = 0; i < source.rowCount(); ++i) {
            const int row = targetLine();
            for (const char* field : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "JS", "SS", "SL"})
                setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
            // The receipt's unit price is the cost these goods came in at.
            const QVariant receiptPrice = source.value(i, QStringLiteral("DJ"));
            setLine(row, QStringLiteral("CBJJ"), receiptPrice);
            // Under the cost basis the receipt's own amount is kept instead of being multiplied
            // out again. A receipt line of 3 at 3.33 with an amount of 10.00 stays at 10.00, where
            // recalculating would give 9.99.
            if (costBasis) {
                setLine(row, QStringLiteral("DJ"), receiptPrice);
                setLine(row, QStringLiteral("JE"), source.value(i, QStringLiteral("JE")));
            } else {
                // Passing 0 as the cost is fine in this branch, because the basis is known to have
                // a product column.
                setLine(row, QStringLiteral("DJ"), basisPrice(source.value(i, QStringLiteral("SPBM")).toString(), 0));
                recalcLine(row, QStringLiteral("DJ"));
            }
        }
    });
}

void TransferModel::copyFromTransfer()
{
    if (!editable())
        return;
    DataSet documents;
    const std::optional<QString> chosen = foundation::pickers().ChooseSourceDocument(
        foundation::SourcePickerMode::Full, documents, QStringLiteral("调拨单"), QStringLiteral("DBD_ZB"), QString());
    if (!chosen || chosen->isEmpty())
        return;
    copySourceTransfer(*chosen);
}

// The basis is that of the open document, not of the source, so the copied lines can differ in
// price from the transfer they came from.
void TransferModel::copySourceTransfer(const QString& number)
{
    fillLines([this, &number] {
        DataSet source;
        source.open(db(), QStringLiteral("select * from DBD_MX where ID=:id order by XH"), {{"id", number}});
        for (int i = 0; i < source.rowCount(); ++i) {
            const int row = targetLine();
            // Price, cost and box split are left out on purpose of the steps below, which derive
            // them again for this transfer.
            for (const char* field : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL", "SL"})
                setLine(row, QString::fromLatin1(field), source.value(i, QString::fromLatin1(field)));
            // Costed afresh from the out warehouse of this transfer.
            const QString product = source.value(i, QStringLiteral("SPBM")).toString();
            const double cost = entryCost(product);
            setLine(row, QStringLiteral("CBJJ"), cost);
            // Under the cost basis basisPrice hands back the cost just found, so price and cost
            // agree.
            priceFilledLine(row, basisPrice(product, cost));
        }
    });
}

void TransferModel::transferAll(const QString& category)
{
    // Both the query and the costs depend on the out warehouse, so nothing is filled without one.
    if (!editable() || needsStockWarehouse())
        return;
    const foundation::Dialect& d = db().dialect();
    // The KC_ aliases keep the warehouse's quantity and cost apart from the product columns that
    // S.* brings along.
    QString sql = QStringLiteral("select S.*,K.KYSL as KC_KYSL,K.CBJJ as KC_CBJJ from KC_KCDTB K,BM_SP S "
                                 "where K.SPBM=S.BM and K.CKBM=:ck");
    Params params = {{"ck", stockWarehouse()}};
    if (!category.isEmpty() && category != u"%") {
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("S.LB"), QStringLiteral(":lb"));
        // The category is matched as a prefix, so "01" also takes in "0102". Escaping makes a
        // wildcard character within the code match literally; the closing "%" is the one real
        // wildcard.
        params << foundation::Param("lb", foundation::Dialect::escapeLike(category) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" and K.KYSL>0 order by K.SPBM") + d.textOrder();
    fillLines([this, &sql, &params] {
        DataSet stock;
        stock.open(db(), sql, params);
        for (int i = 0; i < stock.rowCount(); ++i) {
            const int row = targetLine();
            setLine(row, QStringLiteral("SPBM"), stock.value(i, QStringLiteral("BM")));
            setLine(row, QStringLiteral("SPMC"), stock.value(i, QStringLiteral("MC")));
            for (const char* field : {"SX01", "SX02", "SX03", "SX04", "JLDW", "MJSL"})
                setLine(row, QString::fromLatin1(field), stock.value(i, QString::fromLatin1(field)));
            setLine(row, QStringLiteral("SL"), stock.value(i, QStringLiteral("KC_KYSL")));
            double cost = stock.value(i, QStringLiteral("KC_CBJJ")).toDouble();
            // A negative warehouse cost falls back to the purchase price as well as a zero one: -2
            // with a JJ of 5 gives 5.
            if (cost <= 0)
                cost = stock.value(i, QStringLiteral("JJ")).toDouble();
            setLine(row, QStringLiteral("CBJJ"), cost);
            const QString column = basisColumn(m_basis);
            // The product's price columns are already in this row through S.*, so no query per
            // line is needed as it would be with basisPrice.
            priceFilledLine(row, column.isEmpty() ? cost : stock.value(i, column).toDouble());
        }
    });
}

bool TransferModel::CheckZB()
{
    if (!isOpen())
        return false;
    // Returns false so that each check below can warn, move the focus and refuse in one statement.
    const auto refuse = [this](const QString& text, const QString& focus) {
        warn(text);
        requestFocus(focus);
        return false;
    };
    if (masterText(kOut).isEmpty())
        return refuse(QStringLiteral("还没有填写[调出仓库]呢！"), kOut);
    if (masterText(kIn).isEmpty())
        return refuse(QStringLiteral("还没有填写[调入仓库]呢！"), kIn);
    // With one warehouse on both sides the two postings would fall on the same stock row. The
    // focus goes to the in warehouse as the field to change.
    if (masterText(kOut) == masterText(kIn))
        return refuse(QStringLiteral("[调出仓库]与[调入仓库]不能相同！"), kIn);
    // The shared checks come last, once both warehouses are known to be filled in and different.
    return documents::ProductDocumentModel::CheckZB();
}

// With amounts rounded to two decimals, a CBJJ of 3.333 and an SL of 3 give a DBCB of 10.00, and a
// JE of 12.00 then leaves a DBCE of 2.00.
void TransferModel::Calculate()
{
    if (!isOpen()) {
        documents::ProductDocumentModel::Calculate();
        return;
    }
    double costSum = 0;
    double differenceSum = 0;
    for (int row = 0; row < lines().rowCount(); ++row) {
        const double cost =
            foundation::RoundMoney(QStringLiteral("调拨成本"),
                                   lineNumber(row, QStringLiteral("CBJJ")) * lineNumber(row, QStringLiteral("SL")));
        // Taken from the rounded cost, so that DBCB and DBCE together give back JE.
        const double difference =
            foundation::RoundMoney(QStringLiteral("调拨差额"), lineNumber(row, QStringLiteral("JE")) - cost);
        // Unchanged values are not written, so that loading a document leaves nothing to save.
        if (!same(lines().value(row, QStringLiteral("DBCB")), cost))
            setLine(row, QStringLiteral("DBCB"), cost);
        if (!same(lines().value(row, QStringLiteral("DBCE")), difference))
            setLine(row, QStringLiteral("DBCE"), difference);
        // The sums add the rounded line values, so the totals agree with what the lines show.
        costSum += cost;
        differenceSum += difference;
    }
    const double totalCost = foundation::RoundMoney(QStringLiteral("总成本"), costSum);
    const double totalDifference = foundation::RoundMoney(QStringLiteral("总差额"), differenceSum);
    if (!same(master().value(0, QStringLiteral("ZCB")), totalCost))
        setMaster(QStringLiteral("ZCB"), totalCost);
    if (!same(master().value(0, QStringLiteral("ZCE")), totalDifference))
        setMaster(QStringLiteral("ZCE"), totalDifference);
    // A snapshot that footers() merges in; it changes here alone, so an edited line shows in the
    // footer after the next Calculate.
    m_costFooters = {{QStringLiteral("DBCB"), foundation::FormatAmount(12, 2, false, costSum)},
                     {QStringLiteral("DBCE"), foundation::FormatAmount(12, 2, false, differenceSum)}};
    documents::ProductDocumentModel::Calculate();
}

QHash<QString, QString> TransferModel::footers() const
{
    QHash<QString, QString> all = documents::ProductDocumentModel::footers();
    // Calculate leaves the cost footers as they were when no document is open. An empty shared
    // result therefore has to stay empty, or figures of an earlier transfer would appear.
    if (!all.isEmpty())
        all.insert(m_costFooters);
    return all;
}

std::optional<QString> TransferModel::frReport1GetValue(const QString& variable, int row)
{
    if (variable.compare(u"KCSL", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // A row outside the lines gives a null product, which matches no stock row, so the sum is null
    // and prints as 0.
    const QVariant product =
        row >= 0 && row < lines().rowCount() ? lines().value(row, QStringLiteral("SPBM")) : QVariant();
    // Read from stock when the report asks, so the figure is the out warehouse's stock at
    // printing, not at entry.
    const double quantity =
        db().scalar(QStringLiteral("select sum(KCSL) from KC_KCDTB where CKBM=:ckbm and SPBM=:spbm"),
                    {{"ckbm", masterText(kOut)}, {"spbm", product}})
            .toDouble();
    // The shortest form drops needless zeros: 3 prints as "3" and 12.5 as "12.5".
    return QString::number(quantity, 'f', QLocale::FloatingPointShortest);
}

// Judges by the values loaded in the window, which may be out of date; beginPosting asks the
// database again before anything is withdrawn.
bool TransferModel::unapproveGuards()
{
    if (context().transfersNeedConfirmation && masterText(kReceived) == u"T") {
        warn(kConfirmedRefusal);
        return false;
    }
    return true;
}

void TransferModel::beginPosting(posting::StockDirection direction)
{
    if (direction == posting::StockDirection::Approve) {
        // Read at the moment of approval: without confirmation the in side is posted at once.
        m_postInSide = !context().transfersNeedConfirmation;
        return;
    }
    // The received flag as stored now, not as loaded: a confirmation may have come in since.
    const bool received =
        db().scalar(QStringLiteral("select QR from DBD_ZB where ID=:id"), {{"id", currentNumber()}}).toString() == u"T";
    // Throwing ends the withdrawal before a line is posted. When confirmation is switched off, a
    // received transfer passes and both of its sides are withdrawn together.
    if (received && context().transfersNeedConfirmation)
        throw DbError(kConfirmedRefusal);
    StockDocumentModel::beginPosting(direction);
    // The withdrawal must mirror what was posted. A transfer still waiting for receipt never
    // reached the in warehouse, and taking its goods out there would falsify that stock.
    m_postInSide = received;
}

posting::StockRowKeys TransferModel::stockRowsToLock() const
{
    const QSet<QString> products = lineProducts();
    posting::StockRowKeys rows = {{masterText(kOut), products}};
    // The in warehouse's rows are included even when its side is not going to be posted. Uniting
    // into the entry, instead of assigning it, keeps products already listed under the same code.
    rows[masterText(kIn)].unite(products);
    return rows;
}

// Ten pieces with a DBCB of 80 and a JE of 100 leave the out warehouse at 80 and enter the in
// warehouse at 100; the 20 between them is the line's DBCE. The direction reverses both for a
// withdrawal.
void TransferModel::postLine(int row, posting::StockDirection direction)
{
    const QString product = lines().value(row, QStringLiteral("SPBM")).toString();
    posting::StockLineValues values;
    values.quantity = lineNumber(row, QStringLiteral("SL"));
    values.amount = lineNumber(row, QStringLiteral("DBCB"));
    if (std::optional<QString> notice = posting::PostStockEffect(db(), posting::StockEffect::TransferOut, direction,
                                                                 masterText(kOut), product, values, stockOptions()))
        m_postingNotices << *notice;
    // The in side is left to the receiving confirmation on approval, or was never posted when
    // withdrawing.
    if (!m_postInSide)
        return;
    // The quantity is the same on both sides; just the amount changes before the second posting.
    values.amount = lineNumber(row, QStringLiteral("JE"));
    if (std::optional<QString> notice = posting::PostStockEffect(db(), posting::StockEffect::TransferIn, direction,
                                                                 masterText(kIn), product, values, stockOptions()))
        m_postingNotices << *notice;
}

void TransferModel::postDocument(posting::StockDirection direction)
{
    // A withdrawal leaves QR as it is; the next approval sets it anew.
    if (direction != posting::StockDirection::Approve)
        return;
    // Written with the master; not an edit of the clerk's that the closing question would ask about.
    const QSignalBlocker blocker(&master());
    // The flag has to match what postLine did, since later withdrawals and confirmations decide by
    // it.
    setMaster(kReceived, m_postInSide ? QStringLiteral("T") : QStringLiteral("F"));
}

// ------------------------------------------------------------------------------------------------
// The receiving confirmation

TransferConfirmationModel::TransferConfirmationModel(QObject* parent) : QObject(parent) {}

// The first of each pair must be a column of DBD_ZB, because load() selects the rows straight from
// that table.
const QList<std::pair<QString, QString>>& TransferConfirmationModel::listColumns()
{
    static const QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("RQ"), QStringLiteral("开单日期")},     {QStringLiteral("ID"), QStringLiteral("单据编号")},
        {QStringLiteral("DCCKMC"), QStringLiteral("调出仓库")}, {QStringLiteral("DRCKMC"), QStringLiteral("调入仓库")},
        {QStringLiteral("ZSL"), QStringLiteral("总数量")},      {QStringLiteral("ZJE"), QStringLiteral("总金额")},
        {QStringLiteral("QR"), QStringLiteral("已确认")},       {QStringLiteral("QRR"), QStringLiteral("确认人")},
        {QStringLiteral("BZ"), QStringLiteral("备注")}};
    return columns;
}

void TransferConfirmationModel::FormCreate()
{
    const QDate day = foundation::dm().context().workingDateOrToday();
    // A working date of 17 March gives 1 to 17 March.
    dateFrom = QDate(day.year(), day.month(), 1);
    dateTo = day;
    try {
        foundation::LoadWarehouseList(m_warehouses, QStringLiteral("ALL"));
    } catch (const DbError& e) {
        // A failed warehouse list is reported but does not stop the opening; the transfers are
        // still loaded.
        foundation::prompter().message(kNotice, e.message(), foundation::MessageIcon::Warning);
    }
    warehouse = QStringLiteral("%");
    // Dates and warehouse must be set by now, as load() builds its query from them.
    load();
}

void TransferConfirmationModel::setPeriod(const QString& period)
{
    const foundation::OperatorContext& c = foundation::dm().context();
    // A period name without a range leaves both dates as they were.
    if (const std::optional<foundation::DateRange> range = foundation::periodRange(period, c.workingDate)) {
        dateFrom = range->from;
        dateTo = range->to;
    }
}

void TransferConfirmationModel::load()
{
    foundation::Database& db = foundation::dm().accountSet();
    const foundation::Dialect& d = db.dialect();
    QString sql = QStringLiteral("select * from DBD_ZB where SH=:sh");
    Params params = {{"sh", QStringLiteral("T")}};
    if (!warehouse.isEmpty() && warehouse != u"%") {
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("DRCKBM"), QStringLiteral(":ck"));
        // Matched as a prefix like the categories of transferAll, so a warehouse code also brings
        // in the codes that begin with it.
        params << foundation::Param("ck", foundation::Dialect::escapeLike(warehouse) + QStringLiteral("%"));
    } else {
        // All warehouses means all of the operator's.
        const foundation::SqlClause scope = foundation::WarehouseScopeClause(kIn, QStringLiteral("and"));
        sql += scope.text;
        params += scope.params;
    }
    // Rows whose QR is null match neither value, so they appear in neither the waiting nor the
    // received list.
    sql += QStringLiteral(" and QR=:qr and RQ between :rq1 and :rq2 order by RQ,ID") + d.textOrder();
    params << foundation::Param("qr", waiting ? QStringLiteral("F") : QStringLiteral("T"))
           << foundation::Param("rq1", QDateTime(dateFrom, QTime(0, 0, 0)))
           << foundation::Param("rq2", QDateTime(dateTo, QTime(23, 59, 59)));
    try {
        m_transfers.open(db, sql, params);
    } catch (const DbError& e) {
        // Clearing keeps rows of the earlier filter from standing under the new one.
        m_transfers.clear();
        foundation::prompter().message(kNotice, e.message(), foundation::MessageIcon::Warning);
    }
    emit listLoaded();
    // The rows are announced first, then the selection, so a view has its list before
    // currentChanged arrives. An empty list selects -1, which clears the lines.
    SQL_ZBAfterScroll(m_transfers.rowCount() > 0 ? 0 : -1);
}

void TransferConfirmationModel::SQL_ZBAfterScroll(int row)
{
    // From here on m_row is either a valid row or -1, and the other methods test just for the
    // sign.
    m_row = row >= 0 && row < m_transfers.rowCount() ? row : -1;
    try {
        if (m_row < 0)
            m_lines.clear();
        else
            m_lines.open(foundation::dm().accountSet(), QStringLiteral("select * from DBD_MX where ID=:id order by XH"),
                         {{"id", m_transfers.value(m_row, QStringLiteral("ID"))}});
    } catch (const DbError& e) {
        // Without this the lines of the transfer selected before could remain beside the new
        // selection.
        m_lines.clear();
        foundation::prompter().message(kNotice, e.message(), foundation::MessageIcon::Warning);
    }
    emit currentChanged();
}

QString TransferConfirmationModel::selectedFlag(const char* field) const
{
    // With no selection the flag is empty, so commandCaption falls back to the confirming caption.
    return m_row >= 0 ? m_transfers.value(m_row, QString::fromLatin1(field)).toString() : QString();
}

QString TransferConfirmationModel::commandCaption() const
{
    return selectedFlag("QR") == u"T" ? QStringLiteral("取消确认[Q]") : QStringLiteral("调入确认[Q]");
}

// Updates the flags in place instead of reloading, so a transfer just confirmed stays visible in
// the waiting list and can be withdrawn again at once.
void TransferConfirmationModel::refreshRow(int row)
{
    QSqlQuery q = foundation::dm().accountSet().exec(QStringLiteral("select SH,QR,QRR from DBD_ZB where ID=:id"),
                                                     {{"id", m_transfers.value(row, QStringLiteral("ID"))}});
    // A transfer deleted meanwhile keeps its shown values until the next load.
    if (!q.next())
        return;
    m_transfers.setValue(row, QStringLiteral("SH"), q.value(0));
    m_transfers.setValue(row, QStringLiteral("QR"), q.value(1));
    m_transfers.setValue(row, QStringLiteral("QRR"), q.value(2));
    // The values came from the database, so they are not to remain as pending edits of the list.
    m_transfers.commitChanges();
}

bool TransferConfirmationModel::toggleConfirmation()
{
    if (m_row < 0)
        return false;
    foundation::Database& db = foundation::dm().accountSet();
    foundation::Prompter& p = foundation::prompter();
    try {
        // The window's menu right is the only right the command needs; it is read afresh.
        if (foundation::LacksMenuRight(QStringLiteral("KC_DRQR"), QStringLiteral("调入确认")))
            return false;
    } catch (const DbError& e) {
        p.message(kNotice, e.message(), foundation::MessageIcon::Warning);
        return false;
    }
    const QString number = m_transfers.value(m_row, QStringLiteral("ID")).toString();
    // What the clerk saw decides which action is offered; the transaction below checks it against
    // the stored flag before acting.
    const bool received = selectedFlag("QR") == u"T";
    const QString word = received ? QStringLiteral("取消确认") : QStringLiteral("确认调入");
    if (p.ask(kNotice, QStringLiteral("您确信要执行[") + word + QStringLiteral("]吗?"), foundation::Buttons::YesNo,
              foundation::Answer::No) != foundation::Answer::Yes)
        return false;

    const posting::StockDirection direction =
        received ? posting::StockDirection::Withdraw : posting::StockDirection::Approve;
    const posting::StockPostingOptions options = posting::StockPostingOptions::fromContext(foundation::dm().context());
    const posting::StockEffectRow& effect = stockEffect(posting::StockEffect::TransferIn);
    QStringList notices;
    QString failure;
    bool committed = false;
    {
        foundation::BusyCursor busy(p);
        try {
            foundation::Transaction tx(db);
            // The transfer as stored now decides, and stays locked until the end: two clerks cannot
            // both confirm it, nor confirm one that was un-approved meanwhile.
            QSqlQuery q =
                db.exec(QStringLiteral("select SH,QR,DRCKBM from DBD_ZB where ID=:id") + db.dialect().forUpdate(),
                        {{"id", number}});
            if (!q.next())
                throw DbError(QStringLiteral("该单已被删除！"));
            if (q.value(0).toString() != u"T")
                throw DbError(QStringLiteral("该单已被其他操作员取消审核！"));
            // If the list showed the transfer as waiting but the stored flag is now "T", true
            // differs from false and the confirmation stops, so the goods are not taken in twice.
            if ((q.value(1).toString() == u"T") != received)
                throw DbError(received ? QStringLiteral("该单已被其他操作员取消确认！")
                                       : QStringLiteral("该单已被其他操作员确认调入！"));
            // The in warehouse comes from the row just locked, not from the list, which may be
            // older.
            const posting::StockPostingRequest request = {
                q.value(2).toString(), effect.recomputesCost, effect.watched, effect.piece, word, options};
            DataSet lines;
            // Read inside the transaction for the same reason; m_lines merely serves the display.
            lines.open(db, QStringLiteral("select SPBM,SL,JE from DBD_MX where ID=:id order by XH"), {{"id", number}});
            for (int row = lines.rowCount() - 1; row >= 0; --row) {
                posting::StockLineValues values;
                values.quantity = lines.value(row, QStringLiteral("SL")).toDouble();
                // JE is the amount postLine uses for an in side posted at approval, so both ways
                // value the goods alike.
                values.amount = lines.value(row, QStringLiteral("JE")).toDouble();
                if (std::optional<QString> notice =
                        posting::PostStockLine(db, request, lines.value(row, QStringLiteral("SPBM")).toString(),
                                               stockChange(posting::StockEffect::TransferIn, direction, values)))
                    notices << *notice;
            }
            // In the same transaction as the stock, so the flag and the postings stand or fall
            // together. QRR takes the current operator for a withdrawal as well as for a
            // confirmation.
            db.execute(QStringLiteral("update DBD_ZB set QR=:qr,QRR=:qrr where ID=:id"),
                       {{"qr", received ? QStringLiteral("F") : QStringLiteral("T")},
                        {"qrr", foundation::dm().context().operatorName},
                        {"id", number}});
            tx.commit();
            // Set after the commit returns, so a failing commit is reported as a failure too.
            committed = true;
        } catch (const DbError& e) {
            failure = e.message();
        }
    }
    try {
        // Done after a failure as well, because the cause is often that another clerk changed the
        // transfer, and the row should then show it.
        refreshRow(m_row);
    } catch (const DbError&) {
        // The list keeps what it showed; the next reload corrects it.
    }
    // Makes a view ask for commandCaption again, which follows the refreshed flag.
    emit currentChanged();
    if (!committed) {
        p.message(kNotice, word + QStringLiteral("失败！原因：") + failure, foundation::MessageIcon::Warning);
        return false;
    }
    // Notices wait until the commit is certain; those of a failed attempt are dropped, since they
    // would describe postings that did not take effect.
    for (const QString& notice : std::as_const(notices))
        p.message(kNotice, notice, foundation::MessageIcon::Warning);
    p.message(kNotice, word + QStringLiteral("成功！"), foundation::MessageIcon::Information);
    return true;
}

} // namespace inventory
