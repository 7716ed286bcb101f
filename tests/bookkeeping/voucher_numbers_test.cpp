// The machine voucher number on both engines: the next serial of a date over every voucher that
// carries a number, fixed-asset vouchers of origin "SG" and the two vouchers of one delivery included;
// a draw outside a transaction is refused; two writers drawing at once on PostgreSQL get successive
// numbers.

#include "bookkeeping/voucher_numbers.h"
#include "foundation/db/db_error.h"
#include "tests/purchasing_sales/document_fixture.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using bookkeeping::NextMachineVoucherNumber;
using foundation::DbKind;
using testing_support::DocumentFixture;

namespace {

class VoucherNumbersTest : public ::testing::TestWithParam<DbKind>, protected DocumentFixture
{
protected:
    void SetUp() override { setUpAccountSetOrSkip(GetParam()); }
    void TearDown() override { verifyScriptsAndTearDown(); }

    void storeVoucher(foundation::Database& on, const QString& id, const QString& number, const QString& origin)
    {
        on.execute(QStringLiteral("insert into JZPZ_ZB (ID,PZH,DJLX,SH) values (:id,:pzh,:lx,'T')"),
                   {{"id", id}, {"pzh", number.isEmpty() ? QVariant() : QVariant(number)}, {"lx", origin}});
    }
    QString draw(const QDate& date)
    {
        foundation::Transaction tx(db());
        const QString number = NextMachineVoucherNumber(db(), date);
        tx.commit();
        return number;
    }
};

TEST_P(VoucherNumbersTest, TheNextSerialCountsEveryNumberedVoucherOfTheDate)
{
    const QDate day(2026, 12, 17);
    const struct
    {
        const char* id;
        const char* number;
        const char* origin;
        const char* next; ///< the draw for `day` once this voucher is stored too
    } steps[] = {
        {"", "", "", "26121700001"},
        // A manual voucher has no number and takes no serial.
        {"2612170101001", "", "SG", "26121700001"},
        // The revenue and cost vouchers of one delivery share one number.
        {"26121700001-1", "26121700001", "XSD", "26121700002"},
        {"26121700001-2", "26121700001", "XSD", "26121700002"},
        // A fixed-asset voucher is "SG" but carries a number: the next writer does not take it again.
        {"FA0001", "26121700002", "SG", "26121700003"},
        // Another date's serials run on their own.
        {"26121800009", "26121800009", "JZ", "26121700003"},
        {"26121700012", "26121700012", "JZ", "26121700013"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.id);
        if (*step.id)
            storeVoucher(db(), QString::fromLatin1(step.id), QString::fromLatin1(step.number),
                         QString::fromLatin1(step.origin));
        EXPECT_EQ(draw(day), QString::fromLatin1(step.next));
    }
    EXPECT_EQ(draw(QDate(2026, 12, 18)), QStringLiteral("26121800010"));
}

TEST_P(VoucherNumbersTest, ADrawOutsideATransactionIsRefused)
{
    EXPECT_THROW(NextMachineVoucherNumber(db(), QDate(2026, 12, 17)), foundation::DbError);
}

// Two writers draw at once, each on its own connection: the second waits until the first has stored
// its voucher and committed, then takes the next serial.
TEST_P(VoucherNumbersTest, TwoWritersDrawingAtOnceGetSuccessiveNumbers)
{
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "SQLite's write transaction already serialises the writers";
    const QDate day(2026, 12, 17);
    auto other = testDatabase().connectAgain();
    auto probe = testDatabase().connectAgain();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(probe, nullptr);
    other->begin();
    const QString first = NextMachineVoucherNumber(*other, day);
    storeVoucher(*other, first, first, QStringLiteral("JZ"));
    std::atomic<bool> waited = false;
    std::thread watcher([&] {
        QElapsedTimer timer;
        timer.start();
        while (!waited && timer.elapsed() < 5000) {
            waited = probe
                         ->scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                                 "datname=current_database() and wait_event_type='Lock'"))
                         .toInt() > 0;
            if (!waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        other->commit();
    });
    const QString second = draw(day);
    watcher.join();

    EXPECT_TRUE(waited);
    EXPECT_EQ(first, QStringLiteral("26121700001"));
    EXPECT_EQ(second, QStringLiteral("26121700002"));
}

INSTANTIATE_TEST_SUITE_P(Engines, VoucherNumbersTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
