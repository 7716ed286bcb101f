// The clock on both engines: the system clock reads this computer and the server; an installed
// clock stands in for both until it is removed.

#include "foundation/core/clock.h"
#include "foundation/db/database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/test_folder.h"

#include <QDateTime>

#include <cstdlib>
#include <gtest/gtest.h>

using foundation::DbKind;
using testing_support::FixedClock;
using testing_support::TestDatabase;

namespace {

class ClockTest : public ::testing::TestWithParam<DbKind>
{
protected:
    void SetUp() override { REQUIRE_ENGINE(m_test); }

    /// Whether the program's clock reads the real time, here and on the server (local time both).
    ::testing::AssertionResult readsTheRealTime()
    {
        const QDateTime real = QDateTime::currentDateTime();
        const qint64 local = std::abs(foundation::clock().now().secsTo(real));
        const qint64 server = std::abs(foundation::clock().serverNow(*m_test.db()).secsTo(real));
        if (local <= 2 && server < 120)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "off by " << local << " s here and " << server << " s on the server";
    }

    TestDatabase m_test{GetParam()};
};

TEST_P(ClockTest, AnInstalledClockStandsInForTheSystemClockUntilRemoved)
{
    EXPECT_TRUE(readsTheRealTime());
    const QDateTime fixed(QDate(2025, 6, 30), QTime(8, 5, 9));
    {
        const FixedClock clock(fixed);
        EXPECT_EQ(foundation::clock().now(), fixed);
        EXPECT_EQ(foundation::clock().serverNow(*m_test.db()), fixed);
        {
            const FixedClock nested(fixed.addDays(1));
            EXPECT_EQ(foundation::clock().now(), fixed.addDays(1));
        }
        EXPECT_EQ(foundation::clock().now(), fixed) << "the nested clock gives the outer one back";
        foundation::setClock(nullptr);
        EXPECT_TRUE(readsTheRealTime()) << "nullptr restores the system clock";
    }
    EXPECT_TRUE(readsTheRealTime());
}

INSTANTIATE_TEST_SUITE_P(Engines, ClockTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         testing_support::engineParamName);

} // namespace
