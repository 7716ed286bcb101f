/*
 * Turns one approved or un-approved document line into changes of a warehouse's stock row and
 * writes them in the caller's transaction. A table of effects gives, per kind of posting, the
 * factors that map the line's values to the row's amounts; the direction sets the sign. Single and
 * batch posting read the row, run the same rule on it in memory and write it back, inserting it
 * when it was missing. A refused quantity throws before the write of that call, but rows written
 * by earlier calls are undone only by the caller's rollback. Cost notices are returned, to be
 * shown later.
 */
#include "posting/stock_posting.h"

#include "foundation/core/prompter.h"
#include "foundation/core/rounding.h"
#include "foundation/db/db_error.h"
#include "foundation/session/operator_context.h"
#include "posting/batch_writes.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace posting {

using foundation::Database;
using foundation::DbError;

namespace {

// Decimals of the stock row's numeric columns in the catalogue (numeric(16,4)).
constexpr int kStockDecimals = 4;

// Every sum goes through this before it is compared or written, so binary residue cannot decide a
// check. In doubles 0.3 - 0.1 - 0.2 ends slightly below 0 and would be refused as negative stock;
// rounded to 4 decimals after each step it ends at 0 and passes.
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
    return QString::number(stored(value), 'f', QLocale::FloatingPointShortest);
}

// Keeps the out-of-range message of the cost instead of showing it: no box may open while the
// caller's transaction holds the stock rows.
class NoticeCollector final : public foundation::Prompter
{
public:
    // A later message replaces an earlier one, so one collector serves one rounding call;
    // `applyChange` makes a new one each time.
    void message(const QString&, const QString& text, foundation::MessageIcon) override { notice = text; }
    // Questions are answered at once as if the clerk had pressed Escape, so nothing waits for
    // input while rows are locked.
    foundation::Answer ask(const QString&, const QString&, foundation::Buttons buttons, foundation::Answer,
                           foundation::MessageIcon) override
    {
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

    // Stays empty when the rounding had nothing to report, which is how callers tell "no notice"
    // from an empty text.
    std::optional<QString> notice;
};

// The order is a contract: `StockRow::amounts`, the indexes in `applyChange`, the `changes` array
// and `moved` in `PostStockLines` all rely on it. The cost stays last because the batch posting
// addresses it as `kAmountCount - 1`.
const QStringList kAmountColumns = {QStringLiteral("KCSL"), QStringLiteral("KYSL"), QStringLiteral("KCJE"),
                                    QStringLiteral("YDSL"), QStringLiteral("JCSL"), QStringLiteral("JRSL"),
                                    QStringLiteral("CBJJ")};
// Has to equal the length of `kAmountColumns`; `StockRow::read` takes this many consecutive result
// columns.
constexpr int kAmountCount = 7;

// A stock row as the rule sees it: the amounts in the order of kAmountColumns, and the user fields
// a posting set on it.
struct StockRow
{
    // Decides between update and insert when the row is written. It keeps its value from the read,
    // even after changes have been applied to a missing row.
    bool found = false;
    // A missing row starts from zeros, so its first posting is computed like any other: receiving
    // 5 pieces into no row gives 0 + 5.
    std::array<double, kAmountCount> amounts = {};
    // Without a value the DEF columns are left out of the statement, so fields already stored are
    // not overwritten with nulls.
    std::optional<std::array<QVariant, 5>> userFields;

    // The amounts start at column 0 in the single posting and at column 1 in the batch, where the
    // product code comes first.
    void read(const QSqlQuery& query, int firstColumn)
    {
        found = true;
        for (int i = 0; i < kAmountCount; ++i)
            amounts[static_cast<size_t>(i)] = number(query.value(firstColumn + i));
    }
};

// The rule itself, shared by the single and the batch posting: adds the change to the row, refuses a
// watched quantity below 0, recomputes the cost. Returns the cost's out-of-range notice.
std::optional<QString> applyChange(StockRow& row, const StockRowChange& change, bool recomputeCost,
                                   WatchedQuantity watched, const QString& messagePart, const QString& actionWord,
                                   const StockPostingOptions& options)
{
    // A reference, not a copy: the old amounts must all be used before `row.amounts` is assigned
    // further down, and `before` is taken while they still hold.
    const auto& old = row.amounts;
    const double book = stored(old[0] + change.bookQuantity);
    const double available = stored(old[1] + change.available);
    const double value = stored(old[2] + change.value);
    const double reserved = stored(old[3] + change.reserved);
    const double lentOut = stored(old[4] + change.lentOut);
    const double borrowedIn = stored(old[5] + change.borrowedIn);
    double cost = old[6];
    const double before = watched == WatchedQuantity::Book ? old[0] : old[1];
    const double after = watched == WatchedQuantity::Book ? book : available;

    // Exactly 0 is allowed. The text shows the quantity before the change, and its closing bracket
    // matches the one that ends `messagePart`. The throw comes before the row is touched, so a
    // refused change leaves it as it was.
    if (watched != WatchedQuantity::None && !options.allowNegativeStock && after < 0)
        throw DbError(actionWord + messagePart + quantityText(before) + QStringLiteral(")将为负数！"));

    NoticeCollector notices;
    // With a book quantity of 0 or less there is no meaningful average, and 0 would divide by
    // zero, so the old cost is kept. Example: 10 pieces worth 100 plus 5 worth 80 give 180 / 15 =
    // 12.
    if (recomputeCost && book > 0)
        cost = stored(
            foundation::RoundDecimals(options.priceDecimals, QStringLiteral("成本均价"), value / book, &notices));
    // Same order as `kAmountColumns`. In a batch the next line of the same product starts from
    // these values.
    row.amounts = {book, available, value, reserved, lentOut, borrowedIn, cost};
    if (change.userFields)
        row.userFields = change.userFields;
    // A notice does not stop the posting: the new amounts are already in the row when it is
    // returned.
    return notices.notice;
}

// Amounts first, DEF1 to DEF5 after them. `rowValues` and the batch's value loop follow this
// order, since values are bound by position.
QStringList rowColumns(bool withUserFields)
{
    QStringList columns = kAmountColumns;
    if (withUserFields)
        for (int i = 1; i <= 5; ++i)
            columns << QStringLiteral("DEF%1").arg(i);
    return columns;
}

QStringList rowColumns(const StockRow& row)
{
    return rowColumns(row.userFields.has_value());
}

// Has to yield exactly one value per name from `rowColumns(row)`; both look at `userFields` to
// decide whether the five extra ones belong.
QVariantList rowValues(const StockRow& row)
{
    QVariantList values;
    for (double amount : row.amounts)
        values << amount;
    if (row.userFields)
        for (const QVariant& field : *row.userFields)
            values << field;
    return values;
}

// Writes rows of one shape: inserts take (values…, CKBM, SPBM) per row, updates (SPBM, values…) and
// find their row by warehouse and product through a common table of the new values; `columns` name
// the values.
void writeRows(Database& db, const QString& warehouse, bool update, const QStringList& columns,
               const QVariantList& values, int count)
{
    // Values per row in the flat list `values`: an update carries the product in front, an insert
    // the warehouse and product at the end. All slicing below depends on this, so the caller has
    // to build the list in the same layout.
    const int width = static_cast<int>(columns.size()) + (update ? 1 : 2);
    // SQLite runs a kept statement row by row faster than it joins a table of new values: it has
    // no round trip to save.
    if (update && db.kind() == foundation::DbKind::SQLite) {
        // The join puts "=?," between the names and the next literal closes the last one: KCSL and
        // KYSL become "KCSL=?,KYSL=? where ...". This needs at least one column, which the caller
        // ensures.
        QSqlQuery& one = db.cached(QStringLiteral("update KC_KCDTB set ") + columns.join(QStringLiteral("=?,")) +
                                   QStringLiteral("=? where CKBM=? and SPBM=?"));
        for (int row = 0; row < count; ++row) {
            // Skips the leading product code, which the where clause needs last. With 3 columns
            // the width is 4, so row 2 starts at index 8: its values are 9 to 11 and its product
            // is at 8.
            QVariantList bound = values.mid(row * width + 1, width - 1);
            bound << warehouse << values.at(row * width);
            db.run(one, bound);
            // Anything but one row means the row read earlier is gone or the key is not unique;
            // the throw lets the caller roll back the rows already written.
            if (one.numRowsAffected() != 1)
                throw DbError(QStringLiteral("表KC_KCDTB中要更新的记录已被他人修改或删除"), one.lastQuery());
        }
        return;
    }
    // One bound value is kept back for the warehouse, which an update binds once per statement.
    // The lower limit of 1 keeps the chunking moving even for very wide rows.
    const int chunk = std::max(1, (kMaxBoundValues - 1) / width);
    QString sqlHead;
    QString group;
    QString sqlTail;
    if (update) {
        // The numbers are cast: PostgreSQL would take the untyped values of the common table for text.
        QStringList names = {QStringLiteral("spbm")};
        // The product mark stays without a cast because the code is compared as text with `SPBM`.
        // `names` and `marks` have to grow in step, one mark for each name.
        QStringList marks = {QStringLiteral("?")};
        QStringList sets;
        for (const QString& column : columns) {
            // Only the amounts are numbers here; the DEF fields are bound as they are.
            const bool amount = kAmountColumns.contains(column);
            names << column.toLower();
            marks << (amount ? QStringLiteral("cast(? as numeric)") : QStringLiteral("?"));
            sets << column + QStringLiteral("=v.") + column.toLower();
        }
        sqlHead = QStringLiteral("with v(") + names.join(u',') + QStringLiteral(") as (values ");
        group = u'(' + marks.join(u',') + u')';
        sqlTail = QStringLiteral(") update KC_KCDTB as t set ") + sets.join(u',') +
                  QStringLiteral(" from v where t.CKBM=? and t.SPBM=v.spbm");
    } else {
        sqlHead = QStringLiteral("insert into KC_KCDTB (") + columns.join(u',') + QStringLiteral(",CKBM,SPBM) values ");
        group = valueGroup(width);
    }
    // The statement text depends only on the shape and the number of rows, so chunks of equal size
    // share one text; a shorter last chunk gets its own.
    forEachChunk(
        db, count, chunk, [&](int rows) { return sqlHead + QStringList(rows, group).join(u',') + sqlTail; },
        [&](QSqlQuery& query, int first, int rows) {
            // Cuts this chunk's rows out of the flat list. With a width of 5, 3 rows from row 6 on
            // take the values 30 to 44.
            QVariantList bound = values.mid(first * width, rows * width);
            // Bound after all row groups because its placeholder stands in the statement's tail.
            // Inserts carry the warehouse in each row instead.
            if (update)
                bound << warehouse;
            db.run(query, bound);
            // The rows were read and locked just before; a miss means another writer got past the lock.
            if (update && query.numRowsAffected() != rows)
                throw DbError(QStringLiteral("表KC_KCDTB中要更新的记录已被他人修改或删除"), query.lastQuery());
        });
}

// Ends with an open bracket: `applyChange` appends the quantity and the closing bracket. Any other
// piece used with a watched quantity has to end the same way.
const QString kOrdinaryPiece = QStringLiteral("后，当前行商品的可用库存数量(");

// The rows have to stand in the order of the `StockEffect` values, because `stockEffect` uses the
// value as index. The terms describe approval; un-approval is the same row with the sign turned,
// so it needs no entry of its own.
std::vector<StockEffectRow> buildEffects()
{
    using E = StockEffect;
    using W = WatchedQuantity;
    const StockTerm none;
    const StockTerm plusSl{.quantity = 1};
    const StockTerm minusSl{.quantity = -1};
    const StockTerm plusJe{.amount = 1};
    const StockTerm minusJe{.amount = -1};
    // A delivery of 10 that releases 4 reserved pieces lowers KCSL by 10, YDSL by 4 and KYSL by
    // only 6, since the order had already taken 4 from KYSL. Taking all 10 again would count the
    // reserved pieces twice.
    const StockTerm deliveryAvailable{.quantity = -1, .released = 1}; // -(SL - r)
    const StockTerm minusReleased{.released = -1};
    const StockTerm plusLineLentOut{.lentOut = 1};
    // The opening line brings its own lent and borrowed quantities, whereas the other lending
    // effects move JCSL and JRSL by the line's main quantity.
    const StockTerm plusLineBorrowedIn{.borrowedIn = 1};
    // Opening lent-out goods are not on hand and borrowed-in ones are: KYSL = KCSL - JCSL + JRSL holds
    // for opening stock as for every other posting.
    const StockTerm openingAvailable{.quantity = 1, .lentOut = -1, .borrowedIn = 1};
    // For a delivery from an order, which watches the book quantity: when it releases all it
    // delivers, KYSL does not move, so a check on KYSL would say nothing about the goods on hand.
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

// First part of the refusal text; the effect's piece follows it directly.
QString actionWord(StockDirection direction)
{
    return direction == StockDirection::Approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
}

StockPostingOptions StockPostingOptions::fromContext(const foundation::OperatorContext& context)
{
    return {context.allowNegativeStock, context.priceDecimals};
}

// Gathers what is the same for all lines of one effect, so a batch needs only one request.
StockPostingRequest StockPostingRequest::of(const StockEffectRow& effect, StockDirection direction,
                                            const QString& warehouse, const StockPostingOptions& options)
{
    // The free function is qualified because the member `actionWord` hides it inside this struct.
    // The values are set by position, so their order has to match the fields.
    return {warehouse, effect.recomputesCost, effect.watched, effect.piece, posting::actionWord(direction), options};
}

// Posts one line with its own read and write. Unlike the batch it writes back all amounts of the
// row, moved or not.
std::optional<QString> PostStockLine(Database& db, const StockPostingRequest& request, const QString& product,
                                     const StockRowChange& change)
{
    const QString& warehouse = request.warehouse;
    Q_ASSERT_X(db.inTransaction(), "PostStockLine", "stock rows are written inside the caller's transaction");
    // Locked on PostgreSQL until the caller's transaction ends, so concurrent approvals cannot both
    // post from the same old quantities.
    QSqlQuery& query = db.cached(QStringLiteral("select ") + kAmountColumns.join(u',') +
                                 QStringLiteral(" from KC_KCDTB where CKBM=? and SPBM=?") + db.dialect().forUpdate());
    db.run(query, QVariantList{warehouse, product});
    StockRow row;
    // No result leaves `found` false with zero amounts, which leads to the insert below. A missing
    // row has nothing to lock.
    if (query.next())
        row.read(query, 0);
    // Closes the result before the same row is written; the kept statement can be run again for
    // the next line.
    query.finish();
    // May throw, in which case nothing has been written by this call.
    std::optional<QString> notice = applyChange(row, change, request.recomputeCost, request.watched, request.piece,
                                                request.actionWord, request.options);

    QStringList columns = rowColumns(row);
    QVariantList values = rowValues(row);
    // Both statements below end with the warehouse and then the product, so one list of values
    // fits either.
    values << warehouse << product;
    const QString sql = row.found ? QStringLiteral("update KC_KCDTB set ") + columns.join(QStringLiteral("=?,")) +
                                        QStringLiteral("=? where CKBM=? and SPBM=?")
                                  : QStringLiteral("insert into KC_KCDTB (") + columns.join(u',') +
                                        QStringLiteral(",CKBM,SPBM) values ") + valueGroup(columns.size() + 2);
    db.run(db.cached(sql), values);
    return notice;
}

// Gives each line the same rule as `PostStockLine`, but reads the products together and writes
// each row once with its final amounts. All lines have to belong to the one warehouse of the
// request.
std::vector<QString> PostStockLines(Database& db, const StockPostingRequest& request,
                                    const std::vector<StockLinePosting>& lines, const StockLineCheck& check)
{
    const QString& warehouse = request.warehouse;
    Q_ASSERT_X(db.inTransaction(), "PostStockLines", "stock rows are written inside the caller's transaction");
    std::vector<QString> notices;
    // The rows in the order their products first appear, so the writes follow the lines.
    QStringList products;
    // Maps a product to its place in `products` and `rows`, which run in parallel. Repeated
    // products share one row, so a row is never inserted or updated twice.
    QHash<QString, size_t> rowOf;
    for (const StockLinePosting& line : lines)
        if (!rowOf.contains(line.product)) {
            rowOf.insert(line.product, static_cast<size_t>(products.size()));
            products << line.product;
        }
    std::vector<StockRow> rows(static_cast<size_t>(products.size()));

    readRowsByKey(db, QStringLiteral("T.SPBM,") + kAmountColumns.join(u','), QStringLiteral("KC_KCDTB"),
                  QStringLiteral("T.CKBM=?"), {warehouse}, QStringLiteral("SPBM"), products, true,
                  [&](const QSqlQuery& query) {
                      // Codes are matched by exact text; a returned row whose code was not asked
                      // for in that spelling is ignored.
                      const auto it = rowOf.constFind(query.value(0).toString());
                      if (it != rowOf.constEnd())
                          rows[*it].read(query, 1);
                  });

    // Lines see the result of the lines before them. With 5 available and two lines of 3 for one
    // product, the first leaves 2 and the second is refused with 2 in its text. No row has been
    // written by then.
    for (size_t i = 0; i < lines.size(); ++i) {
        const StockLinePosting& line = lines[i];
        StockRow& row = rows[rowOf.value(line.product)];
        if (check) {
            // The caller's check sees the row before this line is applied but after earlier lines
            // of the same product. It gets the line's index, and zeros with `found` false for a
            // missing row.
            const auto& a = row.amounts;
            check(i, StockRowLevels{row.found, a[0], a[1], a[2], a[6]});
        }
        // Notices are gathered per line, so a product on several lines can appear more than once.
        if (std::optional<QString> notice = applyChange(row, line.change, request.recomputeCost, request.watched,
                                                        request.piece, request.actionWord, request.options))
            notices.push_back(*notice);
    }

    // A row that exists gets back only the amounts some line moves, and the cost where the rule
    // recomputes it: the rest stays as read, and each value left out is one less to bind and write.
    std::array<bool, kAmountCount> moved = {};
    // Collected over all lines, not per row, so all updates share one list of columns. A row whose
    // own lines leave an amount alone may still write it back, unchanged but for the rounding.
    for (const StockLinePosting& line : lines) {
        const StockRowChange& c = line.change;
        // Follows the order of `kAmountColumns` without the cost, which no line changes directly.
        const double changes[] = {c.bookQuantity, c.available, c.value, c.reserved, c.lentOut, c.borrowedIn};
        for (size_t i = 0; i < std::size(changes); ++i)
            moved[i] = moved[i] || changes[i] != 0;
    }
    // The cost is then written for each existing row, including those that kept their old cost
    // because the book quantity was not above 0.
    moved[kAmountCount - 1] = request.recomputeCost;

    // One statement shape per kind of write and whether user fields are written.
    for (const bool found : {false, true})
        for (const bool withUserFields : {false, true}) {
            // Starts with the full list, which inserts need. For updates the unmoved amounts are
            // removed from the back, so the positions still to be tested do not shift.
            QStringList columns = rowColumns(withUserFields);
            if (found)
                for (int i = kAmountCount - 1; i >= 0; --i)
                    if (!moved[static_cast<size_t>(i)])
                        columns.removeAt(i);
            // Happens for existing rows when no line moves anything, the cost is not recomputed
            // and there are no user fields: there is nothing to update.
            if (columns.isEmpty())
                continue;
            QVariantList values;
            int count = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                const StockRow& row = rows[i];
                // Each row matches exactly one of the four shapes, so it is written once.
                if (row.found != found || row.userFields.has_value() != withUserFields)
                    continue;
                // Product in front for updates, warehouse and product at the end for inserts: the
                // layout `writeRows` slices by.
                if (found)
                    values << products.at(static_cast<qsizetype>(i));
                for (size_t a = 0; a < row.amounts.size(); ++a)
                    if (!found || moved[a])
                        values << row.amounts[a];
                if (row.userFields)
                    for (const QVariant& field : *row.userFields)
                        values << field;
                if (!found)
                    values << warehouse << products.at(static_cast<qsizetype>(i));
                ++count;
            }
            if (count > 0)
                writeRows(db, warehouse, found, columns, values, count);
        }
    return notices;
}

// Each factor is 1, -1 or 0 in the effect table, so the sum picks and signs the line's values. For
// SL 10 with 3 lent out and 2 borrowed in, the opening term for KYSL gives 10 - 3 + 2 = 9.
double StockTerm::of(const StockLineValues& line) const
{
    return quantity * line.quantity + amount * line.amount + released * line.released + lentOut * line.lentOut +
           borrowedIn * line.borrowedIn;
}

const StockEffectRow& stockEffect(StockEffect effect)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<StockEffectRow> effects = buildEffects();
    const auto index = static_cast<size_t>(effect);
    // Catches a table row out of step with the enum, but only in builds with assertions enabled.
    Q_ASSERT(index < effects.size() && effects[index].effect == effect);
    return effects[index];
}

StockRowChange stockChange(StockEffect effect, StockDirection direction, const StockLineValues& line)
{
    const StockEffectRow& row = stockEffect(effect);
    // Un-approval negates every amount, so with the same line values it reverses the approval's
    // quantities and value. The cost is not reversed but recomputed from what remains, where the
    // effect asks for it.
    const double sign = direction == StockDirection::Approve ? 1.0 : -1.0;
    StockRowChange change;
    change.bookQuantity = sign * row.bookQuantity.of(line);
    change.available = sign * row.available.of(line);
    change.value = sign * row.value.of(line);
    change.reserved = sign * row.reserved.of(line);
    change.lentOut = sign * row.lentOut.of(line);
    change.borrowedIn = sign * row.borrowedIn.of(line);
    // Otherwise the change carries no user fields and the stored ones stay. In the table only the
    // purchase receipt sets this.
    if (row.copiesUserFields)
        change.userFields = line.userFields;
    return change;
}

std::optional<QString> PostStockEffect(Database& db, StockEffect effect, StockDirection direction,
                                       const QString& warehouse, const QString& product, const StockLineValues& line,
                                       const StockPostingOptions& options)
{
    const StockEffectRow& row = stockEffect(effect);
    // The effect is passed on twice: its table row supplies the check and cost rules,
    // `stockChange` the signed amounts. Both have to come from the same effect and direction.
    return PostStockLine(db, StockPostingRequest::of(row, direction, warehouse, options), product,
                         stockChange(effect, direction, line));
}

} // namespace posting
