#include "posting/price_memory.h"

#include "foundation/core/rounding.h"
#include "posting/batch_writes.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace posting {

using foundation::Database;

namespace {

// The product columns the memory reads and may write, then the markups it reads.
const QStringList kPriceColumns = {QStringLiteral("JJ"),    QStringLiteral("GZJ"), QStringLiteral("GHSBM"),
                                   QStringLiteral("GHSMC"), QStringLiteral("PFJ"), QStringLiteral("LSJ"),
                                   QStringLiteral("HYJ"),   QStringLiteral("P1"),  QStringLiteral("P2"),
                                   QStringLiteral("P3"),    QStringLiteral("P4"),  QStringLiteral("P5")};
const QStringList kNumberColumns = {
    QStringLiteral("JJ"), QStringLiteral("GZJ"), QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
    QStringLiteral("P1"), QStringLiteral("P2"),  QStringLiteral("P3"),  QStringLiteral("P4"),  QStringLiteral("P5")};
enum Column { JJ, GZJ, GHSBM, GHSMC, PFJ, LSJ, HYJ, P1 };
// The markups in the order of the prices they derive: PFJ, LSJ, HYJ, P1 … P5.
const QStringList kMarkups = {QStringLiteral("FD_PFJ"), QStringLiteral("FD_LSJ"), QStringLiteral("FD_HYJ"),
                              QStringLiteral("FD1"),    QStringLiteral("FD2"),    QStringLiteral("FD3"),
                              QStringLiteral("FD4"),    QStringLiteral("FD5")};
const QStringList kSalePriceColumns = {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ")};

bool sameValue(const QVariant& a, const QVariant& b, bool number)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return number ? a.toDouble() == b.toDouble() : a.toString() == b.toString();
}

/// A row as read and as the lines left it.
struct MemoryRow
{
    bool found = false;
    QVariantList original;
    QVariantList values;
    std::array<double, 8> markups = {};

    /// Reads `count` values from column `first` on; up to `width` the row holds nulls, for columns
    /// the memory does not write this time.
    void read(const QSqlQuery& query, int first, int count, int width)
    {
        found = true;
        for (int i = 0; i < count; ++i)
            original << query.value(first + i);
        for (int i = count; i < width; ++i)
            original << QVariant();
        values = original;
    }
};

/// The columns of `names` whose values the lines changed, and those values.
RowWrite changes(const QVariant& key, const QStringList& names, const MemoryRow& row, bool insert)
{
    RowWrite write;
    write.key = insert ? QVariantList() : QVariantList{key};
    write.insert = insert;
    for (int i = 0; i < names.size(); ++i) {
        const bool number = kNumberColumns.contains(names.at(i));
        const bool changed =
            insert ? !row.values.at(i).isNull() : !sameValue(row.values.at(i), row.original.at(i), number);
        if (!changed)
            continue;
        write.columns << names.at(i);
        write.values << row.values.at(i);
    }
    return write;
}

} // namespace

void PostPurchasePrices(Database& db, const PurchasePriceRequest& request, const std::vector<PurchasePriceLine>& lines)
{
    Q_ASSERT_X(db.inTransaction(), "PostPurchasePrices", "prices are written inside the caller's transaction");
    QStringList products;
    QHash<QString, qsizetype> indexOf;
    for (const PurchasePriceLine& line : lines)
        if (!indexOf.contains(line.product)) {
            indexOf.insert(line.product, products.size());
            products << line.product;
        }
    if (products.isEmpty())
        return;

    const bool warehouseRows = !request.derivePrices && request.salePricesTyped && request.perWarehouse;
    // Only the columns this approval may change are read: the sale prices when it derives them (with
    // their markups) or takes the typed ones, besides the purchase prices and the supplier.
    const int width = static_cast<int>(kPriceColumns.size());
    const int readCount = request.derivePrices                        ? width
                          : request.salePricesTyped && !warehouseRows ? static_cast<int>(HYJ) + 1
                                                                      : static_cast<int>(PFJ);
    const QStringList readColumns = kPriceColumns.mid(0, readCount);
    std::vector<MemoryRow> rows(static_cast<size_t>(products.size()));
    readRowsByKey(db,
                  QStringLiteral("BM,") + readColumns.join(u',') +
                      (request.derivePrices ? u',' + kMarkups.join(u',') : QString()),
                  QStringLiteral("BM_SP"), QString(), {}, QStringLiteral("BM"), products, false,
                  [&](const QSqlQuery& query) {
                      const auto it = indexOf.constFind(query.value(0).toString());
                      if (it == indexOf.constEnd())
                          return;
                      MemoryRow& row = rows[static_cast<size_t>(*it)];
                      row.read(query, 1, readCount, width);
                      if (request.derivePrices)
                          for (int i = 0; i < kMarkups.size(); ++i)
                              row.markups[static_cast<size_t>(i)] = query.value(1 + readCount + i).toDouble();
                  });

    // The warehouse's own price rows, read only when the lines' sale prices go there.
    std::vector<MemoryRow> warehousePrices(warehouseRows ? static_cast<size_t>(products.size()) : 0);
    if (warehouseRows)
        readRowsByKey(db, QStringLiteral("SPBM,") + kSalePriceColumns.join(u','), QStringLiteral("SP_PRICE"),
                      QStringLiteral("CKBM=?"), {request.warehouse}, QStringLiteral("SPBM"), products, false,
                      [&](const QSqlQuery& query) {
                          const auto it = indexOf.constFind(query.value(0).toString());
                          if (it != indexOf.constEnd() && !warehousePrices[static_cast<size_t>(*it)].found)
                              warehousePrices[static_cast<size_t>(*it)].read(query, 1, 3, 3);
                      });

    // The lines in the order given, each on the row as the lines before it left it.
    for (const PurchasePriceLine& line : lines) {
        const size_t index = static_cast<size_t>(indexOf.value(line.product));
        MemoryRow& product = rows[index];
        if (!product.found)
            continue;
        QVariantList& values = product.values;
        if (line.enteredPrice > 0) {
            values[GZJ] = line.enteredPrice;
            values[JJ] = line.unitPrice;
        }
        values[GHSBM] = request.supplierCode;
        values[GHSMC] = request.supplierName;
        if (request.derivePrices) {
            // A line without a price derives nothing: a 0 price would otherwise zero every marked-up
            // sale price of the product.
            if (line.enteredPrice > 0)
                for (size_t i = 0; i < product.markups.size(); ++i) {
                    const double markup = product.markups[i];
                    if (markup != 0)
                        values[PFJ + static_cast<int>(i)] = foundation::RoundDecimals(
                            request.priceDecimals, std::nullopt, line.enteredPrice * (1 + markup / 100));
                }
        } else if (request.salePricesTyped) {
            MemoryRow& target = warehouseRows ? warehousePrices[index] : product;
            if (warehouseRows && !target.found && target.values.isEmpty())
                target.values = {QVariant(), QVariant(), QVariant()};
            const int first = warehouseRows ? 0 : static_cast<int>(PFJ);
            // Lines whose sale prices were never filled (imported ones) keep the stored prices.
            for (int i = 0; i < 3; ++i)
                if (!line.salePrices[static_cast<size_t>(i)].isNull())
                    target.values[first + i] = line.salePrices[static_cast<size_t>(i)];
        }
    }

    std::vector<RowWrite> writes;
    for (qsizetype i = 0; i < products.size(); ++i)
        if (rows[static_cast<size_t>(i)].found)
            writes.push_back(changes(products.at(i), kPriceColumns, rows[static_cast<size_t>(i)], false));
    writeRows(db, QStringLiteral("BM_SP"), {QStringLiteral("BM")}, kNumberColumns, writes);
    if (!warehouseRows)
        return;

    // A warehouse price row is made for a product that has none, named after the warehouse.
    std::vector<RowWrite> prices;
    for (qsizetype i = 0; i < products.size(); ++i) {
        const MemoryRow& row = warehousePrices[static_cast<size_t>(i)];
        if (!rows[static_cast<size_t>(i)].found || row.values.isEmpty())
            continue;
        RowWrite write = changes(products.at(i), kSalePriceColumns, row, !row.found);
        if (write.insert) {
            write.key = {request.warehouse, products.at(i)};
            if (!request.warehouseName.isNull()) {
                write.columns.prepend(QStringLiteral("CKMC"));
                write.values.prepend(request.warehouseName);
            }
        } else {
            write.key = {request.warehouse, products.at(i)};
        }
        prices.push_back(std::move(write));
    }
    writeRows(db, QStringLiteral("SP_PRICE"), {QStringLiteral("CKBM"), QStringLiteral("SPBM")}, kNumberColumns, prices);
}

} // namespace posting
