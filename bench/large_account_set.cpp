/*
 * Fills an account set's database with made-up code rows, approved documents spread over a range
 * of days, and the stock rows that follow from them. Generator computes the codes, names and
 * prices of products, warehouses and partners from plain numbers, so documents can refer to the
 * code tables without reading them, and it writes through BulkInsert. The entry point runs each
 * part in its own transaction: code tables, opening stock, one part per document kind, then the
 * stock rows, which are summed from the document tables and so must come after them.
 */
#include "bench/large_account_set.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <cmath>
#include <random>

namespace bench {

using foundation::Database;

namespace {

/// Rows of one table written by multi-row inserts, inside the caller's transaction.
class BulkInsert
{
public:
    // The full-size statement is prepared here, so the table must exist before the object is made.
    // Nothing is flushed on destruction: finish() must be called before the transaction commits,
    // or the last incomplete batch is lost.
    BulkInsert(Database& db, const QString& table, const QStringList& columns) : m_db(db), m_columns(columns)
    {
        m_head = QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(',')));
        // Keeps one statement to at most 8000 placeholders: 5 columns give 1600 rows, 13 columns
        // give 615 rows (7995 placeholders).
        m_rowsPerStatement = std::max(1, 8000 / static_cast<int>(columns.size()));
        m_full = m_db.prepare(statement(m_rowsPerStatement));
    }

    void add(const QVariantList& row)
    {
        // Appends the row's values one by one, not as a nested list, because they are bound by
        // position. Each row must hold exactly one value per column, in column order; a missing
        // one would shift every value after it in the batch.
        m_pending << row;
        if (++m_rows == m_rowsPerStatement)
            flushFull();
    }
    void finish()
    {
        if (m_rows > 0) {
            // The remainder needs a statement of its own size, because m_full expects a full
            // batch. At 1600 rows per statement, 3500 rows go out as two full batches and one of
            // 300.
            QSqlQuery rest = m_db.prepare(statement(m_rows));
            m_db.run(rest, m_pending);
        }
        m_pending.clear();
        m_rows = 0;
    }

private:
    QString statement(int rows) const
    {
        // Three columns and two rows give "(?,?,?),(?,?,?)" after the head.
        const QString one = QLatin1Char('(') +
                            QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        return m_head + QStringList(rows, one).join(QLatin1Char(','));
    }
    void flushFull()
    {
        m_db.run(m_full, m_pending);
        m_pending.clear();
        m_rows = 0;
    }

    Database& m_db;
    QStringList m_columns;
    QString m_head;
    int m_rowsPerStatement = 1;
    QSqlQuery m_full;
    QVariantList m_pending;
    // Counts rows, while m_pending holds single values; the two are always reset together.
    int m_rows = 0;
};

// Pads the number with zeros to `width` digits after the prefix: code("P", 7, 5) gives P00007. A
// number with more digits is not cut, so its code comes out longer.
QString code(const char* prefix, int number, int width)
{
    return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// Rounds to two decimals. Lines are rounded before they are added up, so a master's total agrees
// with the sum of its stored lines.
double money(double value)
{
    return std::round(value * 100) / 100;
}

/// The generator's state: the random source and the choices every document makes.
class Generator
{
public:
    // The fixed seed lets one build produce the same set again for the same sizes. The size is
    // kept by reference and must outlive the generator.
    Generator(Database& db, const LargeSetSize& size) : m_db(db), m_size(size), m_random(20261217) {}

    // Document lines written so far, opening stock included; masters and code rows are not
    // counted.
    qint64 lines = 0;

    void codeTables()
    {
        BulkInsert warehouses(m_db, QStringLiteral("BM_CK"),
                              {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("FL"), QStringLiteral("CC"),
                               QStringLiteral("QY_FLAG")});
        // Starts at 2: warehouse 01 is not inserted here, although opening stock and documents use
        // it, so its row has to be in the table already.
        for (int w = 2; w <= m_size.warehouses; ++w)
            warehouses.add({warehouse(w), warehouseName(w), QStringLiteral("*"), 0, QStringLiteral("T")});
        warehouses.finish();

        BulkInsert products(m_db, QStringLiteral("BM_SP"),
                            {QStringLiteral("BM"), QStringLiteral("TM"), QStringLiteral("MC"), QStringLiteral("JP"),
                             QStringLiteral("JLDW"), QStringLiteral("MJSL"), QStringLiteral("JJ"),
                             QStringLiteral("GZJ"), QStringLiteral("LSJ"), QStringLiteral("LB"),
                             QStringLiteral("QY_FLAG")});
        // The LSJ value uses the same formula as the sale price in documents(); change both
        // together.
        for (int p = 1; p <= m_size.products; ++p)
            products.add({product(p), QStringLiteral("69%1").arg(p, 11, 10, QLatin1Char('0')), productName(p),
                          QStringLiteral("SP%1").arg(p), QStringLiteral("个"), 0, price(p), price(p),
                          money(price(p) * 1.4), QStringLiteral("01"), QStringLiteral("T")});
        products.finish();

        BulkInsert partners(m_db, QStringLiteral("BM_WLDW"),
                            {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("DWLX"),
                             QStringLiteral("YUSYE"), QStringLiteral("YUFYE"), QStringLiteral("YINSYE"),
                             QStringLiteral("YINFYE"), QStringLiteral("WLYE"), QStringLiteral("QY_FLAG")});
        // The division is a whole-number one: of 12 partners, the first 2 get type 1 and the other
        // 10 type 3. With fewer than 5 partners all get type 3.
        for (int d = 1; d <= m_size.partners; ++d)
            partners.add({partner(d), partnerName(d), QStringLiteral("DW%1").arg(d), d <= m_size.partners / 5 ? 1 : 3,
                          0, 0, 0, 0, 0, QStringLiteral("T")});
        partners.finish();
    }

    /// One kind of document: masters of `count` documents with `perDocument` lines each.
    struct Kind
    {
        // Prefix of both the table names and the document numbers: RKD gives the tables RKD_ZB and
        // RKD_MX.
        const char* code;
        int count;
        int perDocument;
        // Selects the extra columns and the values that fill them. The switches in documents()
        // must agree on their order, since values are bound by position.
        enum { Purchase, Sales, Transfer, Stock } shape;
        bool timeOfDay = false;
        bool signedQuantity = false;
    };

    void documents(const Kind& kind)
    {
        const QString table = QString::fromLatin1(kind.code);
        QStringList masterColumns{QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("SH"),
                                  QStringLiteral("ZY"), QStringLiteral("JBRMC")};
        QStringList lineColumns{QStringLiteral("ID"),   QStringLiteral("XH"),   QStringLiteral("SPBM"),
                                QStringLiteral("SPMC"), QStringLiteral("JLDW"), QStringLiteral("SL"),
                                QStringLiteral("DJ"),   QStringLiteral("JE")};
        switch (kind.shape) {
        case Kind::Purchase:
            masterColumns << QStringLiteral("CKBM") << QStringLiteral("CKMC") << QStringLiteral("DWBM")
                          << QStringLiteral("DWMC") << QStringLiteral("ZJE");
            break;
        case Kind::Sales:
            masterColumns << QStringLiteral("CKBM") << QStringLiteral("CKMC") << QStringLiteral("DWBM")
                          << QStringLiteral("DWMC") << QStringLiteral("ZJE") << QStringLiteral("ZCB")
                          << QStringLiteral("ZML");
            lineColumns << QStringLiteral("SE") << QStringLiteral("HJ") << QStringLiteral("CBJJ")
                        << QStringLiteral("XSCB") << QStringLiteral("XSML");
            break;
        case Kind::Transfer:
            masterColumns << QStringLiteral("DCCKBM") << QStringLiteral("DCCKMC") << QStringLiteral("DRCKBM")
                          << QStringLiteral("DRCKMC") << QStringLiteral("QR") << QStringLiteral("ZJE")
                          << QStringLiteral("ZCB") << QStringLiteral("ZCE");
            lineColumns << QStringLiteral("CBJJ") << QStringLiteral("DBCB") << QStringLiteral("DBCE");
            break;
        case Kind::Stock:
            masterColumns << QStringLiteral("CKBM") << QStringLiteral("CKMC") << QStringLiteral("ZJE");
            break;
        }
        // Both batches fill side by side and flush independently, so lines can reach the database
        // before their master does.
        BulkInsert masters(m_db, table + QStringLiteral("_ZB"), masterColumns);
        BulkInsert lineRows(m_db, table + QStringLiteral("_MX"), lineColumns);
        // Both ends can be drawn, so a document may fall on the last day itself. The last day must
        // not lie before the first.
        const int days = static_cast<int>(m_size.first.daysTo(m_size.last));
        for (int n = 1; n <= kind.count; ++n) {
            // The padding makes each number 16 characters long: a three-letter prefix is followed
            // by 13 digits.
            const QString id = code(kind.code, n, 16 - static_cast<int>(qstrlen(kind.code)));
            const QDate day = m_size.first.addDays(uniform(0, days));
            const QTime time = kind.timeOfDay ? QTime(uniform(8, 21), uniform(0, 59), uniform(0, 59)) : QTime(0, 0);
            const int from = uniform(1, m_size.warehouses);
            // Picks a target other than the source, each equally likely. With 3 warehouses and
            // source 2, a draw of 1 stays 1 and a draw of 2 becomes 3. It is drawn for every
            // shape, so at least 2 warehouses are needed even without transfers.
            int to = uniform(1, m_size.warehouses - 1);
            if (to >= from)
                ++to;
            double amount = 0;
            double cost = 0;
            for (int xh = 1; xh <= kind.perDocument; ++xh) {
                const int p = lineProduct();
                double quantity = uniform(1, 10);
                // Gives -3 to -1 or 1 to 3, never 0. The quantity drawn above is discarded, but
                // its draw still advances the random source.
                if (kind.signedQuantity)
                    quantity = uniform(0, 1) == 0 ? -uniform(1, 3) : uniform(1, 3);
                const double unitCost = price(p);
                QVariantList line{id, xh, product(p), productName(p), QStringLiteral("个"), quantity};
                switch (kind.shape) {
                case Kind::Sales: {
                    // Four pieces of product 1 (cost 6.25, sale price 8.75) give an amount of
                    // 35.00, tax of 4.55, a total of 39.55, a cost of 25.00 and a margin of 10.00.
                    // The master's amount is summed without tax.
                    const double salePrice = money(unitCost * 1.4);
                    const double je = money(quantity * salePrice);
                    const double xscb = money(quantity * unitCost);
                    line << salePrice << je << money(je * 0.13) << money(je * 1.13) << unitCost << xscb
                         << money(je - xscb);
                    amount += je;
                    cost += xscb;
                    break;
                }
                case Kind::Transfer: {
                    const double je = money(quantity * unitCost);
                    // Amount and cost are the same figure here, so the difference is 0 on the line
                    // and on the master.
                    line << unitCost << je << unitCost << je << 0;
                    amount += je;
                    cost += je;
                    break;
                }
                case Kind::Purchase:
                case Kind::Stock: {
                    const double je = money(quantity * unitCost);
                    line << unitCost << je;
                    amount += je;
                    break;
                }
                }
                lineRows.add(line);
                ++lines;
            }
            // Built after the lines, because the totals are known only then.
            QVariantList master{id, QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                QStringLiteral("T"), QString::fromUtf8("业务"), QString::fromUtf8("张三")};
            switch (kind.shape) {
            case Kind::Purchase:
            case Kind::Sales: {
                const int d = uniform(1, m_size.partners);
                master << warehouse(from) << warehouseName(from) << partner(d) << partnerName(d) << money(amount);
                if (kind.shape == Kind::Sales)
                    master << money(cost) << money(amount - cost);
                break;
            }
            case Kind::Transfer:
                master << warehouse(from) << warehouseName(from) << warehouse(to) << warehouseName(to)
                       << QStringLiteral("T") << money(amount) << money(cost) << 0;
                break;
            case Kind::Stock:
                master << warehouse(from) << warehouseName(from) << money(amount);
                break;
            }
            masters.add(master);
        }
        masters.finish();
        lineRows.finish();
    }

    /// The opening stock of every warehouse on the first day.
    void openingStock()
    {
        BulkInsert masters(m_db, QStringLiteral("QCKCD_ZB"),
                           {QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("SH"), QStringLiteral("CKBM"),
                            QStringLiteral("CKMC"), QStringLiteral("ZY")});
        BulkInsert lineRows(m_db, QStringLiteral("QCKCD_MX"),
                            {QStringLiteral("ID"), QStringLiteral("XH"), QStringLiteral("SPBM"), QStringLiteral("SPMC"),
                             QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("JE")});
        const QString day = QDateTime(m_size.first, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        for (int w = 1; w <= m_size.warehouses; ++w) {
            const QString id = code("QCKCD", w, 11);
            masters.add({id, day, QStringLiteral("T"), warehouse(w), warehouseName(w), QString::fromUtf8("期初")});
            for (int xh = 1; xh <= m_size.openingLinesPerWarehouse; ++xh) {
                // The busiest product first, then a run of products that differs per warehouse.
                const int p = xh == 1 ? 1 : 1 + (w * 1543 + xh) % m_size.products;
                lineRows.add({id, xh, product(p), productName(p), 100, price(p), money(100 * price(p))});
                ++lines;
            }
        }
        masters.finish();
        lineRows.finish();
    }

    /// The stock rows, replayed from the approved documents by the signs of the stock effects.
    void replayStock()
    {
        // The insert below rebuilds every row from the documents, so rows left in place would
        // stand beside the new ones.
        m_db.execute(QStringLiteral("delete from KC_KCDTB"));
        const QString flag = QStringLiteral("'T'");
        // Only the first select names Q and V, and a union takes its column names from there, so
        // it must stay first. Sales and sales returns move stock at cost (XSCB), not at sale
        // price. A transfer appears twice: out of one warehouse, and into the other only if QR is
        // set.
        const QStringList moves = {
            QStringLiteral("select Z.CKBM,M.SPBM,M.SL Q,M.JE V from QCKCD_ZB Z,QCKCD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,M.SL,M.JE from RKD_ZB Z,RKD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,-M.SL,-M.JE from THD_ZB Z,THD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,-M.SL,-M.XSCB from XSD_ZB Z,XSD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,M.SL,M.XSCB from XTD_ZB Z,XTD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.DCCKBM,M.SPBM,-M.SL,-M.DBCB from DBD_ZB Z,DBD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.DRCKBM,M.SPBM,M.SL,M.JE from DBD_ZB Z,DBD_MX M where Z.ID=M.ID and Z.SH=%1 and "
                           "Z.QR=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,-M.SL,-M.JE from BSD_ZB Z,BSD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,M.SL,M.JE from BYD_ZB Z,BYD_MX M where Z.ID=M.ID and Z.SH=%1"),
            QStringLiteral("select Z.CKBM,M.SPBM,M.SL,M.JE from PDD_ZB Z,PDD_MX M where Z.ID=M.ID and Z.SH=%1"),
        };
        QStringList parts;
        // One arg() call replaces every %1, including both in the transfer-in select.
        for (const QString& move : moves)
            parts << move.arg(flag);
        // An opening 100 worth 625 and a sale of 4 costing 25 leave 96 worth 600. Documents are
        // generated without checking stock, so a sum can be zero or negative; the case then stores
        // a unit cost of 0 and avoids dividing by zero.
        m_db.execute(QStringLiteral("insert into KC_KCDTB (CKBM,SPBM,KCSL,KYSL,YDSL,JCSL,JRSL,KCJE,CBJJ) "
                                    "select CKBM,SPBM,sum(Q),sum(Q),0,0,0,sum(V),case when sum(Q)>0 then "
                                    "round(sum(V)/sum(Q),2) else 0 end from (") +
                     parts.join(QStringLiteral(" union all ")) + QStringLiteral(") T group by CKBM,SPBM"));
    }

private:
    // Both bounds are included, and low must not exceed high. Generating documents therefore takes
    // at least 2 products, and 1 partner for purchases and sales.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    int lineProduct()
    {
        // Product 1 gets the share busiestShare of all lines on average; the rest are spread
        // evenly over the other products.
        if (std::uniform_real_distribution<double>(0, 1)(m_random) < m_size.busiestShare)
            return 1;
        return uniform(2, m_size.products);
    }
    static QString product(int p) { return code("P", p, 5); }
    static QString productName(int p) { return QString::fromUtf8("商品") + QString::number(p); }
    // Product 107 costs 5 + 7 + 2 * 0.25 = 12.50. Prices run from 5 to 105.50 in steps of 0.25, so
    // they need no rounding to cents.
    static double price(int p) { return 5 + p % 100 + (p % 7) * 0.25; }
    static QString warehouse(int w) { return QStringLiteral("%1").arg(w, 2, 10, QLatin1Char('0')); }
    static QString warehouseName(int w)
    {
        return w == 1 ? QString::fromUtf8("总仓") : QString::fromUtf8("分仓%1").arg(w);
    }
    static QString partner(int d) { return code("D", d, 5); }
    static QString partnerName(int d) { return QString::fromUtf8("往来单位") + QString::number(d); }

    Database& m_db;
    const LargeSetSize& m_size;
    // Shared by all document kinds, so adding, removing or moving a draw changes every document
    // generated after it.
    std::mt19937 m_random;
};

} // namespace

qint64 generateLargeAccountSet(Database& db, const LargeSetSize& size,
                               const std::function<void(const QString&)>& progress)
{
    auto say = [&progress](const char* what) {
        if (progress)
            progress(QString::fromUtf8(what));
    };
    Generator g(db, size);
    // One transaction per part keeps the writes of SQLite together.
    auto inTransaction = [&db](const std::function<void()>& part) {
        // If a part throws, its commit is not reached and the exception leaves the generator;
        // parts committed earlier stay in the database.
        foundation::Transaction tx(db);
        part();
        tx.commit();
    };
    say("code tables");
    inTransaction([&g] { g.codeTables(); });
    say("opening stock");
    inTransaction([&g] { g.openingStock(); });
    using Kind = Generator::Kind;
    // Filled by position: prefix, number of documents, lines per document, shape, time of day,
    // signed quantity. Reordering the entries changes the generated data, since they draw from one
    // random source.
    const Kind kinds[] = {
        {"RKD", size.receipts, 8, Kind::Purchase},   {"XSD", size.deliveries, 8, Kind::Sales, true},
        {"XTD", size.returns, 4, Kind::Sales, true}, {"THD", size.purchaseReturns, 5, Kind::Purchase},
        {"DBD", size.transfers, 10, Kind::Transfer}, {"BSD", size.losses, 5, Kind::Stock},
        {"BYD", size.overages, 5, Kind::Stock},      {"PDD", size.counts, 20, Kind::Stock, false, true},
    };
    for (const Kind& kind : kinds) {
        say(kind.code);
        inTransaction([&g, &kind] { g.documents(kind); });
    }
    say("stock rows");
    inTransaction([&g] { g.replayStock(); });
    // The planner's statistics, as a set in use has them.
    say("statistics");
    // Runs last, so that the statistics cover all the rows written above.
    db.execute(QStringLiteral("analyze"));
    return g.lines;
}

} // namespace bench
