/*
 * Applies one document line to one row of KC_KCDTB. A table gives, for each effect, the signed mix
 * of line values that goes into each stock column. stockChange turns a table row and a direction
 * into amounts, and PostStockLine reads the stock row, adds them, refuses a negative watched
 * quantity and writes the result. PostStockEffect chains these steps inside a transaction the
 * caller must already have opened. A refusal is thrown as DbError, while a returned text is only a
 * notice about the cost.
 */
#include "inventory/stock_posting.h"

#include "foundation/db/db_error.h"
#include "foundation/operator_context.h"
#include "foundation/prompter.h"
#include "foundation/rounding.h"

#include <QLocale>
#include <QSqlQuery>

#include <vector>

namespace inventory {

using foundation::Database;
using foundation::DbError;

namespace {

// Decimals of the stock row's numeric columns in the catalogue (numeric(16,4)).
constexpr int kStockDecimals = 4;

// Rounding removes binary residue before values are compared or written: 0.3 - 0.1 - 0.2 is
// slightly below 0 in doubles, and unrounded it would be refused as negative stock.
double stored(double value)
{
    return foundation::roundToDecimals(kStockDecimals, value);
}

double number(const QVariant& value)
{
    return value.toDouble(); // null reads as 0
}

// The shortest decimal text of a stored quantity, without trailing zeros.
QString quantityText(double value)
{
    // The 'f' format keeps large quantities out of exponent notation; 12.5000 becomes "12.5".
    return QString::number(stored(value), 'f', QLocale::FloatingPointShortest);
}

// Keeps the out-of-range message of the cost instead of showing it: no box may open while the
// caller's transaction holds the stock rows.
class NoticeCollector final : public foundation::Prompter
{
public:
    // A later message replaces an earlier one, so at most one notice survives.
    void message(const QString&, const QString& text, foundation::MessageIcon) override { notice = text; }
    foundation::Answer ask(const QString&, const QString&, foundation::Buttons buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
        // Nobody can be asked here, so the reply is whatever escapeAnswer gives for the offered
        // buttons.
        return foundation::escapeAnswer(buttons);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }

    // Stays empty when nothing was reported, and PostStockLine returns it as it is.
    std::optional<QString> notice;
};

// Middle part of the refusal text: PostStockLine puts the action word before it, then adds the old
// quantity and closes the bracket.
const QString kOrdinaryPiece = QStringLiteral("后，当前行商品的可用库存数量(");

// Rows must follow the order of the StockEffect enum, because stockEffect uses the effect as an
// index. Terms are written for approval and negated for un-approval. The cost flag is false
// exactly in the rows that leave KCSL alone, and only the purchase receipt copies the DEF fields.
// A stock count passes its signed difference, so a shortage of 3 enters plusSl as -3 and lowers
// KCSL and KYSL by 3.
std::vector<StockEffectRow> buildEffects()
{
    using E = StockEffect;
    using W = WatchedQuantity;
    const StockTerm none;
    const StockTerm plusSl{.quantity = 1};
    const StockTerm minusSl{.quantity = -1};
    const StockTerm plusJe{.amount = 1};
    const StockTerm minusJe{.amount = -1};
    // The order already took its quantity out of KYSL, so the released part must not be taken
    // twice. Delivering 8 with 5 released changes KCSL by -8, YDSL by -5 and KYSL by only -3.
    const StockTerm deliveryAvailable{.quantity = -1, .released = 1}; // -(SL - r)
    const StockTerm minusReleased{.released = -1};
    const StockTerm plusLineLentOut{.lentOut = 1};
    const StockTerm plusLineBorrowedIn{.borrowedIn = 1};
    // Opening lent-out goods are not on hand and borrowed-in ones are: KYSL = KCSL - JCSL + JRSL holds
    // for opening stock as for every other posting.
    const StockTerm openingAvailable{.quantity = 1, .lentOut = -1, .borrowedIn = 1};
    // Used where the row watches KCSL: when a delivery releases all its goods, KYSL does not move,
    // so testing it would say nothing about the goods on hand.
    const QString bookPiece = QStringLiteral("后，当前行商品的库存数量(");

    // clang-format off
    return {
        // effect                       code                         KCSL     KYSL               KCJE     YDSL           JCSL             JRSL                DEF    cost   check         piece
        {E::PurchaseReceipt,          QStringLiteral("RKD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               true,  true,  W::Available, kOrdinaryPiece},
        {E::PurchaseReturn,           QStringLiteral("THD"),   minusSl, minusSl,           minusJe, none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::SalesOrder,               QStringLiteral("XDD"),   none,    minusSl,           none,    plusSl,        none,            none,               false, false, W::None,      QString()},
        {E::SalesDelivery,            QStringLiteral("XSD"),   minusSl, deliveryAvailable, minusJe, minusReleased, none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::SalesDeliveryFromOrder,   QStringLiteral("XSD"),   minusSl, deliveryAvailable, minusJe, minusReleased, none,            none,               false, true,  W::Book,      bookPiece},
        {E::SalesReturn,              QStringLiteral("XTD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::TransferOut,              QStringLiteral("DBD"),   minusSl, minusSl,           minusJe, none,          none,            none,               false, true,  W::Available, QStringLiteral("后，调出仓库当前行商品的可用库存数量(")},
        {E::TransferIn,               QStringLiteral("DBD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, QStringLiteral("后，调入仓库当前行商品的可用库存数量(")},
        {E::LossReport,               QStringLiteral("BSD"),   minusSl, minusSl,           minusJe, none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::OverageReport,            QStringLiteral("BYD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::StockCount,               QStringLiteral("PDD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::SplitMaster,              QStringLiteral("CLD"),   minusSl, minusSl,           minusJe, none,          none,            none,               false, true,  W::Available, QStringLiteral("后，拆零商品的可用库存数量(")},
        {E::SplitLine,                QStringLiteral("CLD"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::AssemblyMaster,           QStringLiteral("ASS"),   plusSl,  plusSl,            plusJe,  none,          none,            none,               false, true,  W::Available, QStringLiteral("后，组装商品的可用库存数量(")},
        {E::AssemblyLine,             QStringLiteral("ASS"),   minusSl, minusSl,           minusJe, none,          none,            none,               false, true,  W::Available, kOrdinaryPiece},
        {E::OtherReceiptBorrowing,    QStringLiteral("ORD"),   none,    plusSl,            none,    none,          none,            plusSl,             false, false, W::Available, kOrdinaryPiece},
        {E::OtherReceiptLentReturned, QStringLiteral("ORD"),   none,    plusSl,            none,    none,          minusSl,         none,               false, false, W::Available, kOrdinaryPiece},
        {E::OtherIssueLending,        QStringLiteral("OCD"),   none,    minusSl,           none,    none,          plusSl,          none,               false, false, W::Available, kOrdinaryPiece},
        {E::OtherIssueBorrowedReturn, QStringLiteral("OCD"),   none,    minusSl,           none,    none,          none,            minusSl,            false, false, W::Available, kOrdinaryPiece},
        {E::CostAdjustment,           QStringLiteral("TZD"),   none,    none,              minusJe, none,          none,            none,               false, false, W::None,      QString()},
        {E::OpeningStock,             QStringLiteral("QCKCD"), plusSl,  openingAvailable,  plusJe,  none,          plusLineLentOut, plusLineBorrowedIn, false, true,  W::Available, kOrdinaryPiece},
    };
    // clang-format on
}

} // namespace

QString actionWord(StockDirection direction)
{
    return direction == StockDirection::Approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

StockPostingOptions StockPostingOptions::fromContext(const foundation::OperatorContext& context)
{
    return {context.allowNegativeStock, context.priceDecimals};
}

std::optional<QString> PostStockLine(Database& db, const QString& warehouse, const QString& product,
                                     const StockRowChange& change, bool recomputeCost, WatchedQuantity watched,
                                     const QString& piece, const QString& actionWord,
                                     const StockPostingOptions& options)
{
    // Checked only in builds with assertions. Without an open transaction the row lock would not
    // last until the write, and another posting could change the quantities in between.
    Q_ASSERT_X(db.inTransaction(), "PostStockLine", "stock rows are written inside the caller's transaction");
    // Locked on PostgreSQL until the caller's transaction ends, so concurrent approvals cannot both
    // post from the same old quantities.
    QSqlQuery& row = db.cached(QStringLiteral("select KCSL,KYSL,KCJE,YDSL,JCSL,JRSL,CBJJ from KC_KCDTB "
                                              "where CKBM=? and SPBM=?") +
                               db.dialect().forUpdate());
    db.run(row, QVariantList{warehouse, product});
    // The first posting of a warehouse and product creates its row; its columns start at 0.
    const bool found = row.next();
    double stock[7] = {};
    if (found)
        for (int i = 0; i < 7; ++i)
            stock[i] = number(row.value(i));
    // The cached query outlives this call, so its result is closed here rather than by a
    // destructor.
    row.finish();
    // All new values are worked out before the check below, so a refusal leaves the row unwritten.
    const double book = stored(stock[0] + change.bookQuantity);
    const double available = stored(stock[1] + change.available);
    const double value = stored(stock[2] + change.value);
    const double reserved = stored(stock[3] + change.reserved);
    const double lentOut = stored(stock[4] + change.lentOut);
    const double borrowedIn = stored(stock[5] + change.borrowedIn);
    double cost = stock[6];
    // With None this picks the available quantity too, but the check then ignores both values.
    const double before = watched == WatchedQuantity::Book ? stock[0] : stock[1];
    const double after = watched == WatchedQuantity::Book ? book : available;

    // Only the resulting quantity counts, not the direction of the movement: a row at -5 that
    // receives 3 ends at -2 and is refused, while exactly 0 passes.
    if (watched != WatchedQuantity::None && !options.allowNegativeStock && after < 0)
        throw DbError(actionWord + piece + quantityText(before) + QStringLiteral(")将为负数！"));

    NoticeCollector notices;
    // With no positive quantity there is no meaningful average, so the previous cost stays.
    // Otherwise 10 pieces worth 100 plus 5 worth 80 give 180 / 15 = 12, rounded to the price
    // decimals and then to the column's scale.
    if (recomputeCost && book > 0)
        cost = stored(
            foundation::RoundDecimals(options.priceDecimals, QStringLiteral("成本均价"), value / book, &notices));

    QStringList columns = {QStringLiteral("KCSL"), QStringLiteral("KYSL"), QStringLiteral("KCJE"),
                           QStringLiteral("YDSL"), QStringLiteral("JCSL"), QStringLiteral("JRSL"),
                           QStringLiteral("CBJJ")};
    // Bound by position, so this list must keep the order of the column names above.
    QVariantList values = {book, available, value, reserved, lentOut, borrowedIn, cost};
    // Without user fields the DEF columns are not named at all, and an update leaves their
    // contents untouched.
    if (change.userFields)
        for (int i = 0; i < 5; ++i) {
            columns << QStringLiteral("DEF%1").arg(i + 1);
            values << (*change.userFields)[static_cast<size_t>(i)];
        }
    // The keys go last because both statements expect them there: in the where clause of the
    // update and as the final two columns of the insert.
    values << warehouse << product;
    // The join puts "=?" between the names and the following literal supplies it for the last one.
    // For the insert, seven columns need nine placeholders because of the two keys. The text
    // varies only with found and the DEF columns, so at most four statements are cached.
    const QString sql =
        found ? QStringLiteral("update KC_KCDTB set ") + columns.join(QStringLiteral("=?,")) +
                    QStringLiteral("=? where CKBM=? and SPBM=?")
              : QStringLiteral("insert into KC_KCDTB (") + columns.join(u',') + QStringLiteral(",CKBM,SPBM) values (") +
                    QStringList(columns.size() + 2, QStringLiteral("?")).join(u',') + QStringLiteral(")");
    db.run(db.cached(sql), values);
    // A notice does not mean failure: the row has been written by now.
    return notices.notice;
}

double StockTerm::of(const StockLineValues& line) const
{
    // The coefficients act as signs that select line values: minusJe turns an amount of 80 into
    // -80, and a term with no coefficient set adds nothing.
    return quantity * line.quantity + amount * line.amount + released * line.released + lentOut * line.lentOut +
           borrowedIn * line.borrowedIn;
}

const StockEffectRow& stockEffect(StockEffect effect)
{
    // Built on first use and kept until the program ends, so the returned reference stays valid;
    // C++ makes this initialisation thread-safe.
    static const std::vector<StockEffectRow> effects = buildEffects();
    const auto index = static_cast<size_t>(effect);
    // Catches a table row that is missing or out of order, in builds with assertions.
    Q_ASSERT(index < effects.size() && effects[index].effect == effect);
    return effects[index];
}

StockRowChange stockChange(StockEffect effect, StockDirection direction, const StockLineValues& line)
{
    const StockEffectRow& row = stockEffect(effect);
    // Un-approval reverses an approval exactly only if it is given the same line values: a posted
    // -8 comes back as +8.
    const double sign = direction == StockDirection::Approve ? 1.0 : -1.0;
    StockRowChange change;
    change.bookQuantity = sign * row.bookQuantity.of(line);
    change.available = sign * row.available.of(line);
    change.value = sign * row.value.of(line);
    change.reserved = sign * row.reserved.of(line);
    change.lentOut = sign * row.lentOut.of(line);
    change.borrowedIn = sign * row.borrowedIn.of(line);
    // These are copied whatever the direction, since they have no sign to reverse; undoing a
    // receipt does not bring back the row's earlier contents.
    if (row.copiesUserFields)
        change.userFields = line.userFields;
    return change;
}

std::optional<QString> PostStockEffect(Database& db, StockEffect effect, StockDirection direction,
                                       const QString& warehouse, const QString& product, const StockLineValues& line,
                                       const StockPostingOptions& options)
{
    // Each call touches one warehouse and product, so a transfer line needs two calls, TransferOut
    // and TransferIn. Committing or rolling back stays with the caller, which lets all lines of a
    // document succeed or fail together.
    const StockEffectRow& row = stockEffect(effect);
    return PostStockLine(db, warehouse, product, stockChange(effect, direction, line), row.recomputesCost, row.watched,
                         row.piece, actionWord(direction), options);
}

} // namespace inventory
