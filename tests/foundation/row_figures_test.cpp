// RowFigures: which rows of a data set need their figures worked out again.

#include "foundation/db/data_set.h"
#include "foundation/db/row_figures.h"

#include <gtest/gtest.h>

using foundation::DataSet;
using foundation::RowFigures;

namespace {

// Three rows with quantities 1, 2 and 3, and one figure per row kept beside them.
class RowFiguresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        set.setFields({QStringLiteral("SPBM"), QStringLiteral("SL")});
        for (int i = 0; i < 3; ++i) {
            const int row = set.append();
            set.setValue(row, QStringLiteral("SL"), i + 1.0);
        }
    }
    // Stores each row's quantity as its figure.
    void storeAll()
    {
        // The figure equals the quantity, so a test can tell by its value which row a figure
        // belongs to.
        for (int row = 0; row < figures.rowCount(); ++row) {
            const double quantity = set.value(row, QStringLiteral("SL")).toDouble();
            // store() takes a pointer to the row's figures; a single double is enough because
            // figures is built for one per row.
            figures.store(row, &quantity);
        }
    }
    QList<bool> stale() const
    {
        QList<bool> rows;
        for (int row = 0; row < figures.rowCount(); ++row)
            rows << figures.isStale(row);
        return rows;
    }

    DataSet set;
    // Built from set, so it has to be declared after it.
    RowFigures figures{set, 1};
};

// Changing SPBM marks the row stale although the figure comes from SL: a change to any field
// counts. The old figure, 2.0, stays readable.
TEST_F(RowFiguresTest, AChangedRowAloneBecomesStale)
{
    EXPECT_EQ(stale(), (QList<bool>{true, true, true}));
    storeAll();
    EXPECT_EQ(stale(), (QList<bool>{false, false, false}));
    set.setValue(1, QStringLiteral("SPBM"), QStringLiteral("A"));
    EXPECT_EQ(stale(), (QList<bool>{false, true, false}));
    EXPECT_EQ(figures.figure(1, 0), 2.0);
}

// Removing row 0 moves quantities 2 and 3 up to rows 0 and 1 with their figures still valid; only
// the appended row 2 is stale.
TEST_F(RowFiguresTest, FiguresFollowTheirRowsThroughAppendAndRemove)
{
    storeAll();
    set.remove(0);
    const int added = set.append();
    ASSERT_EQ(figures.rowCount(), 3);
    EXPECT_EQ(stale(), (QList<bool>{false, false, true}));
    EXPECT_EQ(figures.figure(0, 0), 2.0);
    EXPECT_EQ(figures.figure(1, 0), 3.0);
    EXPECT_EQ(added, 2);
}

TEST_F(RowFiguresTest, ReloadSortAndInvalidateMakeEveryRowStale)
{
    const std::function<void()> actions[] = {
        [this] { set.sort(QStringLiteral("SL"), Qt::DescendingOrder); },
        [this] { set.cancelUpdates(); },
        [this] { figures.invalidate(); },
    };
    // Each action starts from freshly stored figures. The expected length is read after the
    // action, not fixed at three.
    for (const auto& action : actions) {
        SetUp();
        storeAll();
        action();
        EXPECT_EQ(stale(), QList<bool>(set.rowCount(), true));
    }
}

// Names are matched without regard to case: Sl at 2 and SL at 3 share one lower-case form, so all
// four spellings give 3. An unknown name gives -1.
TEST(DataSetFieldIndexTest, EverySpellingFindsTheFieldItsLowerCaseFormFinds)
{
    DataSet set;
    // A loaded query may repeat a name in another letter case; the last one wins for every spelling.
    set.setFields({QStringLiteral("ID"), QStringLiteral("spbm"), QStringLiteral("Sl"), QStringLiteral("SL")});
    EXPECT_EQ(set.fieldIndex(QStringLiteral("SPBM")), 1);
    EXPECT_EQ(set.fieldIndex(QStringLiteral("Spbm")), 1);
    for (const char* spelling : {"SL", "sl", "Sl", "sL"})
        EXPECT_EQ(set.fieldIndex(QString::fromLatin1(spelling)), 3) << spelling;
    EXPECT_EQ(set.fieldIndex(QStringLiteral("JE")), -1);
}

} // namespace
