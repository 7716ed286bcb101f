#pragma once
// The large account set the report benchmarks read: 20,000 products, 5,000 partners, 12 warehouses and
// three years of approved documents of every kind that moves stock (about a million lines), with the
// stock rows replayed from them. Written into an account set that already has its tables, with
// multi-row inserts, so that it is made in seconds on SQLite and in a minute or two on PostgreSQL.

#include "foundation/db/database.h"

#include <QDate>
#include <QString>

#include <functional>

namespace bench {

struct LargeSetSize
{
    int products = 20000;
    int partners = 5000;
    int warehouses = 12;
    QDate first = QDate(2024, 1, 1);
    QDate last = QDate(2026, 12, 17);
    int receipts = 40000;   ///< of 8 lines
    int deliveries = 60000; ///< of 8 lines
    int returns = 3000;     ///< sales returns of 4 lines
    int purchaseReturns = 2000;
    int transfers = 3000; ///< of 10 lines
    int losses = 1000;
    int overages = 1000;
    int counts = 500; ///< of 20 lines
    int openingLinesPerWarehouse = 2000;
    /// The share of lines that take the busiest product.
    double busiestShare = 0.02;
};

/// The product most lines move: the one the ledger benchmark reads.
inline const QString kBusiestProduct = QStringLiteral("P00001");

/// Writes the set into `db` (an account set with its tables and initial data) and replays the stock
/// rows; `progress` is told what is being written. The number of document lines written. Throws
/// DbError.
qint64 generateLargeAccountSet(foundation::Database& db, const LargeSetSize& size,
                               const std::function<void(const QString&)>& progress = {});

} // namespace bench
