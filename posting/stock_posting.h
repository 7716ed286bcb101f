#pragma once
// The one rule by which approved documents move stock rows (`KC_KCDTB`): find or create the row of
// warehouse and product, add the amounts, recompute the moving average cost, refuse a negative
// quantity unless negative stock is allowed. The effects table says, per document kind, which
// columns a line moves and with which sign. Every write happens inside the caller's transaction.

#include "foundation/db/database.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace foundation {
struct OperatorContext;
}

namespace posting {

/// 1 approves, 0 withdraws the approval.
enum class StockDirection { Withdraw = 0, Approve = 1 };

/// "审核通过" or "取消审核": the word that opens the approval's messages.
QString actionWord(StockDirection direction);

/// The quantity whose fall below 0 refuses the posting.
enum class WatchedQuantity { None, Available /* KYSL */, Book /* KCSL */ };

/// What one posting adds to one stock row (already signed for the direction).
struct StockRowChange
{
    double bookQuantity = 0; ///< `KCSL`
    double available = 0;    ///< `KYSL`
    double value = 0;        ///< `KCJE`
    double reserved = 0;     ///< `YDSL`
    double lentOut = 0;      ///< `JCSL`
    double borrowedIn = 0;   ///< `JRSL`
    /// `DEF1` to `DEF5` to write onto the row; left alone when unset.
    std::optional<std::array<QVariant, 5>> userFields;
};

/// The settings of the operator context the rule reads.
struct StockPostingOptions
{
    bool allowNegativeStock = false; ///< `ALLOW_FKC`
    int priceDecimals = 0;

    static StockPostingOptions fromContext(const foundation::OperatorContext& context);
};

struct StockEffectRow;

/// How one posting treats the stock rows of one warehouse: the cost rule, the quantity watched for
/// falling below 0 and the pieces of its refusal message, with the operator's options.
struct StockPostingRequest
{
    QString warehouse;
    /// `CBJJ` := `KCJE`/`KCSL` at the price decimals while `KCSL` stays above 0.
    bool recomputeCost = false;
    WatchedQuantity watched = WatchedQuantity::None;
    QString piece;      ///< the refusal message's middle piece
    QString actionWord; ///< the refusal message's first word, see `actionWord`
    StockPostingOptions options;

    /// The request of an effects-table row posted in `direction` into `warehouse`.
    static StockPostingRequest of(const StockEffectRow& effect, StockDirection direction, const QString& warehouse,
                                  const StockPostingOptions& options);
};

/// The stock posting step for one stock row: reads (on PostgreSQL: locks) the row of the request's
/// warehouse and `product`, creating it when missing, adds the change, recomputes the cost as the
/// request says, and writes the row, all inside the caller's open transaction. Unless negative stock
/// is allowed, a watched quantity that ends below 0 throws DbError "<action word><piece><value
/// before>)将为负数！" so the caller rolls back. Database errors throw DbError too. Returns the
/// out-of-range message of a cost too long for its column (the cost is then stored as 0), for the
/// caller to show once the transaction has ended.
std::optional<QString> PostStockLine(foundation::Database& db, const StockPostingRequest& request,
                                     const QString& product, const StockRowChange& change);

/// One line of a batch posting: its product and what it adds to the product's stock row.
struct StockLinePosting
{
    QString product;
    StockRowChange change;
};

/// A stock row as a batch posting holds it just before a line is applied: as read, or as the
/// earlier lines of the batch left it; all 0 while the row does not exist.
struct StockRowLevels
{
    bool found = false;
    double bookQuantity = 0; ///< `KCSL`
    double available = 0;    ///< `KYSL`
    double value = 0;        ///< `KCJE`
    double cost = 0;         ///< `CBJJ`
};

/// A document's own check of line `line` against its stock row before the line is applied; it
/// throws DbError to refuse the posting.
using StockLineCheck = std::function<void(size_t line, const StockRowLevels& before)>;

/// `PostStockLine` for many lines of the request's warehouse, in a few statements: one locking read
/// of all their rows, the same rule applied in memory in the lines' order (a product that appears
/// again sees the earlier lines' changes), then the missing rows inserted and the others updated by
/// multi-row statements. The result, the refusal (thrown before anything is written) and the notices
/// are those of posting the lines one by one in that order; the notices come in that order too.
/// `check`, when given, runs for each line just before it is applied, as a document's own checks
/// ran just before each line's stock step.
std::vector<QString> PostStockLines(foundation::Database& db, const StockPostingRequest& request,
                                    const std::vector<StockLinePosting>& lines, const StockLineCheck& check = {});

/// The rows of the effects table: one per document kind and stock row a line touches.
enum class StockEffect {
    PurchaseReceipt,          ///< `RKD`
    PurchaseReturn,           ///< `THD`
    SalesOrder,               ///< `XDD`
    SalesDelivery,            ///< `XSD` without a source sales order
    SalesDeliveryFromOrder,   ///< `XSD` with a source sales order
    SalesReturn,              ///< `XTD`
    TransferOut,              ///< `DBD`, out warehouse `DCCKBM`
    TransferIn,               ///< `DBD`, in warehouse `DRCKBM`
    LossReport,               ///< `BSD`
    OverageReport,            ///< `BYD`
    StockCount,               ///< `PDD`
    SplitMaster,              ///< `CLD`, the master product
    SplitLine,                ///< `CLD`, a line
    AssemblyMaster,           ///< `ASS`, the assembled product
    AssemblyLine,             ///< `ASS`, a component line
    OtherReceiptBorrowing,    ///< `ORD` with master `LX` "0": borrowed in
    OtherReceiptLentReturned, ///< `ORD` otherwise: lent-out goods come back
    OtherIssueLending,        ///< `OCD` with master `LX` "0": lent out
    OtherIssueBorrowedReturn, ///< `OCD` otherwise: borrowed goods go back
    CostAdjustment,           ///< `TZD`
    OpeningStock,             ///< `QCKCD`
};

/// The values of a line (or of a split or assembly master) that the effects table combines.
struct StockLineValues
{
    double quantity = 0;                ///< `SL`, the master's `SL`, or a count's signed difference
    double amount = 0;                  ///< `JE`; the sales kinds pass `XSCB`, the transfer's out side `DBCB`
    double released = 0;                ///< r: the part of a delivery's `SL` released from its order's reservation
    double lentOut = 0;                 ///< an opening stock line's `JCSL`
    double borrowedIn = 0;              ///< an opening stock line's `JRSL`
    std::array<QVariant, 5> userFields; ///< `DEF1` to `DEF5`, for the kinds that copy them
};

/// One column's move: a signed combination of a line's values.
struct StockTerm
{
    int quantity = 0;
    int amount = 0;
    int released = 0;
    int lentOut = 0;
    int borrowedIn = 0;

    double of(const StockLineValues& line) const;
};

/// One row of the effects table, amounts as at approval.
struct StockEffectRow
{
    StockEffect effect;
    QString documentCode;
    StockTerm bookQuantity; ///< `KCSL`
    StockTerm available;    ///< `KYSL`
    StockTerm value;        ///< `KCJE`
    StockTerm reserved;     ///< `YDSL`
    StockTerm lentOut;      ///< `JCSL`
    StockTerm borrowedIn;   ///< `JRSL`
    bool copiesUserFields;  ///< `DEF1` to `DEF5` := the line's values, in both directions
    bool recomputesCost;
    WatchedQuantity watched;
    QString piece; ///< the negative message's middle piece
};

const StockEffectRow& stockEffect(StockEffect effect);

/// The change a line makes to its stock row: the row's amounts, negated when withdrawing.
StockRowChange stockChange(StockEffect effect, StockDirection direction, const StockLineValues& line);

/// `PostStockLine` with the amounts, cost rule, check and message piece of the effects table.
std::optional<QString> PostStockEffect(foundation::Database& db, StockEffect effect, StockDirection direction,
                                       const QString& warehouse, const QString& product, const StockLineValues& line,
                                       const StockPostingOptions& options);

} // namespace posting
