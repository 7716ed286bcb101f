// The settlement history of a document on both engines: what was settled on the document itself, then
// every approved receipt, payment and write-off line naming it, by date, kind and number, with the
// total first.

#include "settlement/settlement_history.h"
#include "tests/settlement/settlement_fixture.h"

#include <QDateTime>

#include <gtest/gtest.h>

using foundation::DbKind;
using testing_support::SettlementFixture;

namespace {

// Runs each test once per database engine. settler writes settling documents straight into their
// tables, and history loads the list for one source document and flattens it to strings that can
// be compared whole.
class SettlementHistoryTest : public ::testing::TestWithParam<DbKind>, protected SettlementFixture
{
protected:
    void SetUp() override
    {
        // Partners can only be written once the account set is there, so setup stops here without
        // one.
        if (!setUpAccountSetOrSkip(GetParam()))
            return;
        addPartners();
    }
    void TearDown() override { verifyScriptsAndTearDown(); }

    /// A settling document of `prefix` ("SKD", "FKD", "HXD") with one line of `amount` on the source.
    void settler(const char* prefix, const QString& id, const QDate& date, bool approved, const QString& kind,
                 const QString& source, double amount)
    {
        const QString p = QString::fromLatin1(prefix);
        // Only the settling document's own rows are written; the source's EJS and WJS stay as they
        // were, so a history total cannot be read off the source's EJS.
        db().exec(
            QStringLiteral("insert into %1_ZB (ID,RQ,DWBM,JBRMC,BZ,SH) values (:id,:rq,:dw,'李明',:bz,:sh)").arg(p),
            {{"id", id},
             {"rq", QDateTime(date, QTime(0, 0))},
             {"dw", kCustomer},
             {"bz", QStringLiteral("备注") + id},
             {"sh", approved ? QStringLiteral("T") : QStringLiteral("F")}});
        // HXD lines carry an extra POS column, set to 1 here. The column and its value are spliced
        // in together, as the other two kinds are inserted without it.
        const bool sided = p == u"HXD";
        db().exec(QStringLiteral("insert into %1_MX (ID,XH,%2DJLX,DJID,XJS) values (:id,1,%3:lx,:dj,:je)")
                      .arg(p, sided ? QStringLiteral("POS,") : QString(), sided ? QStringLiteral("1,") : QString()),
                  {{"id", id}, {"lx", kind}, {"dj", source}, {"je", amount}});
    }

    /// "kind number amount date handler" of each row.
    QStringList history(const QString& table, const QString& typeCode, const QString& id)
    {
        foundation::DataSet master;
        // The loader is handed the open master row, not a number, so the whole row is selected.
        master.open(db(), QStringLiteral("select * from %1 where ID=:id").arg(table), {{"id", id}});
        foundation::DataSet list;
        // A failed load is reported but does not stop the helper; the comparison in the caller
        // still runs.
        EXPECT_TRUE(settlement::LoadSettlementHistory(db(), typeCode, master, list));
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row) {
            const auto field = [&](const char* name) { return list.value(row, QString::fromLatin1(name)); };
            QStringList parts{field("LX").toString(), field("ID").toString(),
                              QString::number(field("JE").toDouble(), 'f', 2),
                              field("RQ").toDate().toString(QStringLiteral("MM-dd")), field("JBRMC").toString()};
            // The total row has no number, date or handler, and the row for the amount paid on the
            // document has no handler. Dropping empty parts keeps stray spaces out of the expected
            // strings.
            parts.removeAll(QString());
            rows << parts.join(u' ');
        }
        return rows;
    }
};

TEST_P(SettlementHistoryTest, ListsWhatSettledTheDocumentWithTheTotalFirst)
{
    // The 100 paid on the document itself becomes the first row after the total. The total is then
    // 100 + 20 + 50 - 5 = 165, the negative payment line reducing it.
    approvedDocument(QStringLiteral("XSD_ZB"), QStringLiteral("X1"), QDate(2026, 12, 1), kCustomer, 300, 100);
    settler("SKD", QStringLiteral("S2"), QDate(2026, 12, 9), true, QStringLiteral("XSD"), QStringLiteral("X1"), 50);
    // Stored after S2 but dated four days earlier, so the expected order can only come from
    // sorting by date, not from the order of insertion.
    settler("HXD", QStringLiteral("H1"), QDate(2026, 12, 5), true, QStringLiteral("XSD"), QStringLiteral("X1"), 20);
    // Not approved, another kind's number, another number: none of them counts.
    settler("SKD", QStringLiteral("S3"), QDate(2026, 12, 9), false, QStringLiteral("XSD"), QStringLiteral("X1"), 30);
    // Same number X1 under another kind: the line must match on DJLX and DJID together, or the
    // total would rise by 7.
    settler("SKD", QStringLiteral("S4"), QDate(2026, 12, 9), true, QStringLiteral("THD"), QStringLiteral("X1"), 7);
    settler("SKD", QStringLiteral("S5"), QDate(2026, 12, 9), true, QStringLiteral("XSD"), QStringLiteral("X9"), 8);
    // On the same day the receipt comes before the payment.
    settler("FKD", QStringLiteral("F1"), QDate(2026, 12, 9), true, QStringLiteral("XSD"), QStringLiteral("X1"), -5);
    approvedAdvance(QStringLiteral("SKD_ZB"), QStringLiteral("A1"), QDate(2026, 12, 2), kCustomer, 500);
    // The advance is settled by a payment of 200 and a write-off of -50, so its total is 150, with
    // no row for an amount paid on the document itself.
    settler("FKD", QStringLiteral("F2"), QDate(2026, 12, 3), true, QStringLiteral("SKD"), QStringLiteral("A1"), 200);
    settler("HXD", QStringLiteral("H2"), QDate(2026, 12, 4), true, QStringLiteral("SKD"), QStringLiteral("A1"), -50);
    // The 30 goes into EJS alone, yet the expected total is 0.00. The total row is listed even
    // when nothing settled the document.
    approvedDocument(QStringLiteral("DHD_ZB"), QStringLiteral("D1"), QDate(2026, 12, 1), kCustomer, 90, 30);

    const struct
    {
        const char* table;
        const char* type;
        const char* id;
        QStringList rows;
    } cases[] = {
        {"XSD_ZB",
         "XSD",
         "X1",
         {"合  计 165.00", "现结算 X1 100.00 12-01", "核销单 H1 20.00 12-05 李明", "收款单 S2 50.00 12-09 李明",
          "付款单 F1 -5.00 12-09 李明"}},
        {"SKD_ZB", "SKD", "A1", {"合  计 150.00", "付款单 F2 200.00 12-03 李明", "核销单 H2 -50.00 12-04 李明"}},
        // An order's prepayment is settled only by later documents.
        {"DHD_ZB", "DHD", "D1", {"合  计 0.00"}},
    };
    // All three documents are read from the same stored data, so a line leaking from one history
    // into another would show up as a mismatch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(history(QString::fromLatin1(c.table), QString::fromLatin1(c.type), QString::fromLatin1(c.id)),
                  c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SettlementHistoryTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
