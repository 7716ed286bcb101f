#pragma once
// Column titles of several levels: a title with "|" names its upper levels first ("往来单位|编码" is
// "往来单位" over "编码"). Adjacent columns whose titles begin alike share the upper cell, drawn once
// over them; a title's last level reaches down to the bottom row. The grid's header, the workbook
// export and the table print lay titles out through this one rule.

#include <QList>
#include <QString>
#include <QStringList>

namespace foundation {

/// The separator of the levels of a column title.
inline constexpr QChar kTitleLevelSeparator = u'|';

/// One cell of the title rows.
struct TitleCell
{
    QString text;
    int row = 0;     ///< the top row it covers, 0 the uppermost
    int rowSpan = 1; ///< rows it covers downwards
    int first = 0;   ///< the first column it covers: a position in the list of titles laid out
    int last = 0;    ///< the last column it covers

    bool operator==(const TitleCell&) const = default;
};

/// The title rows of a list of columns.
struct TitleLayout
{
    int rows = 1;           ///< 1 when no title has levels
    QList<TitleCell> cells; ///< by row, then by column

    /// The cells that cover a column, from the top.
    QList<TitleCell> cellsOf(int column) const;
};

/// The levels of one title; a title without "|" is its own only level.
QStringList titleLevels(const QString& title);
/// The lowest level of a title: what a column shows under the cells it shares.
QString lowestTitleLevel(const QString& title);

/// Lays out the titles of the columns in the order they are shown (hidden columns left out).
TitleLayout layoutTitles(const QStringList& titles);

} // namespace foundation
