// The levels of column titles with "|": which cells the title rows have, the columns each covers and
// the rows it reaches down.

#include "foundation/display/title_levels.h"
#include "tests/support/title_cells.h"

#include <gtest/gtest.h>

using foundation::TitleCell;
using foundation::TitleLayout;

namespace {

// Checks how a flat list of column titles, split into levels at "|", becomes the cells of a
// multi-row header. Each case pairs the titles with the expected number of title rows and the full
// list of cells, and one loop runs layoutTitles over the table. Whole lists are compared, so the
// order of the cells counts as well: upper row first, then left to right. The second test asks one
// layout for the cells above a single column.
struct LayoutCase
{
    const char* name;
    QStringList titles;
    int rows;
    // Each cell reads text, first row, rows covered, first column, last column, all counted from
    // 0. {"往来单位", 0, 1, 1, 2} sits in row 0, is one row high and spans columns 1 to 2.
    QList<TitleCell> cells;
};

TEST(TitleLevels, LayOutSharedUpperCellsAndLowestLevels)
{
    const QList<LayoutCase> cases{
        {"no levels", {"编码", "名称"}, 1, {{"编码", 0, 1, 0, 0}, {"名称", 0, 1, 1, 1}}},
        {"a shared upper level over two columns, a plain title beside it reaching down",
         {"序号", "往来单位|编码", "往来单位|名称", "备注"},
         2,
         {{"序号", 0, 2, 0, 0},
          {"往来单位", 0, 1, 1, 2},
          {"备注", 0, 2, 3, 3},
          {"编码", 1, 1, 1, 1},
          {"名称", 1, 1, 2, 2}}},
        {"equal upper levels that are not adjacent are drawn apart",
         {"本年年初|借方", "余额", "本年年初|贷方"},
         2,
         {{"本年年初", 0, 1, 0, 0},
          {"余额", 0, 2, 1, 1},
          {"本年年初", 0, 1, 2, 2},
          {"借方", 1, 1, 0, 0},
          {"贷方", 1, 1, 2, 2}}},
        {"neighbouring groups keep their own cells",
         {"本年年初|借方", "本年年初|贷方", "本年累计|借方", "本年累计|贷方"},
         2,
         {{"本年年初", 0, 1, 0, 1},
          {"本年累计", 0, 1, 2, 3},
          {"借方", 1, 1, 0, 0},
          {"贷方", 1, 1, 1, 1},
          {"借方", 1, 1, 2, 2},
          {"贷方", 1, 1, 3, 3}}},
        {"three levels: a shorter title's last level reaches the bottom",
         {"销售|数量", "销售|金额|合计", "销售|金额|折扣"},
         3,
         {{"销售", 0, 1, 0, 2},
          {"数量", 1, 2, 0, 0},
          {"金额", 1, 1, 1, 2},
          {"合计", 2, 1, 1, 1},
          {"折扣", 2, 1, 2, 2}}},
        {"a plain title equal to an upper level shares nothing with it",
         {"库存数量", "库存数量|最高"},
         2,
         {{"库存数量", 0, 2, 0, 0}, {"库存数量", 0, 1, 1, 1}, {"最高", 1, 1, 1, 1}}},
        {"nothing to lay out", {}, 1, {}},
    };
    for (const LayoutCase& c : cases) {
        // The expectations below do not stop the loop, so the trace tells which case a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        const TitleLayout layout = foundation::layoutTitles(c.titles);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.cells, c.cells);
    }
}

TEST(TitleLevels, CellsOfAColumnFromTheTop)
{
    const TitleLayout layout = foundation::layoutTitles({"序号", "往来单位|编码", "往来单位|名称"});
    // The list is in parentheses because the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(layout.cellsOf(0), (QList<TitleCell>{{"序号", 0, 2, 0, 0}}));
    EXPECT_EQ(layout.cellsOf(2), (QList<TitleCell>{{"往来单位", 0, 1, 1, 2}, {"名称", 1, 1, 2, 2}}));
    // Three titles give columns 0 to 2; one past the last yields an empty list.
    EXPECT_TRUE(layout.cellsOf(3).isEmpty());
    EXPECT_EQ(foundation::lowestTitleLevel(QStringLiteral("建议订货|数量")), QStringLiteral("数量"));
    EXPECT_EQ(foundation::lowestTitleLevel(QStringLiteral("数量")), QStringLiteral("数量"));
}

} // namespace
