/*
 * Splits column titles into levels and works out the cells of a header with several rows.
 * layoutTitles makes two passes: the first splits the titles and finds the deepest one, the second
 * goes down the rows and emits cells from left to right. The row count must be known before the
 * second pass, because a title's last level spans the rows that remain below it.
 */
#include "foundation/display/title_levels.h"

#include <algorithm>

namespace foundation {

namespace {

/// Whether two titles share their levels 0 to `row`, each with a level below that.
bool shareUpperCell(const QStringList& a, const QStringList& b, int row)
{
    // A last level gets a cell of its own, so it does not join a shared one even when the texts
    // are equal.
    if (a.size() <= row + 1 || b.size() <= row + 1)
        return false;
    for (int level = 0; level <= row; ++level)
        if (a.at(level) != b.at(level))
            return false;
    return true;
}

} // namespace

QList<TitleCell> TitleLayout::cellsOf(int column) const
{
    QList<TitleCell> found;
    for (const TitleCell& cell : cells)
        if (cell.first <= column && column <= cell.last)
            found << cell;
    return found;
}

QStringList titleLevels(const QString& title)
{
    return title.split(kTitleLevelSeparator);
}

QString lowestTitleLevel(const QString& title)
{
    return titleLevels(title).constLast();
}

TitleLayout layoutTitles(const QStringList& titles)
{
    QList<QStringList> levels;
    TitleLayout layout;
    for (const QString& title : titles) {
        levels << titleLevels(title);
        layout.rows = std::max(layout.rows, int(levels.constLast().size()));
    }
    const int columns = int(levels.size());
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < columns;) {
            const QStringList& own = levels.at(column);
            if (own.size() <= row) {
                ++column;
                continue;
            }
            if (own.size() == row + 1) {
                layout.cells << TitleCell{own.at(row), row, layout.rows - row, column, column};
                ++column;
                continue;
            }
            // With the titles A|x, A|y and B, row 0 gets A over columns 0 to 1 and B over two
            // rows; row 1 gets x and y.
            int last = column;
            while (last + 1 < columns && shareUpperCell(own, levels.at(last + 1), row))
                ++last;
            layout.cells << TitleCell{own.at(row), row, 1, column, last};
            column = last + 1;
        }
    }
    return layout;
}

} // namespace foundation
