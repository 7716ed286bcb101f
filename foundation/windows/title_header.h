#pragma once
// The column header of the grids: titles with "|" are drawn in levels, each shared upper level once
// over the adjacent shown columns that have it, and the lowest level under it (title_levels.h).

#include "foundation/display/title_levels.h"

#include <QHeaderView>

namespace foundation {

class TitleHeader : public QHeaderView
{
    Q_OBJECT
public:
    /// A horizontal header, clickable and highlighting the current column, as a table view's own.
    explicit TitleHeader(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    /// One row per level of the titles; the height grows with the rows.
    QSize sizeHint() const override;

    /// The title rows of the shown columns, their positions counted among the shown columns in
    /// display order.
    const TitleLayout& titleLayout() const;
    /// The logical column at a position of `titleLayout`; -1 outside.
    int shownColumn(int position) const;
    /// Where a cell of `titleLayout` is drawn, in the header's coordinates.
    QRect cellRect(const TitleCell& cell) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    /// Lays the titles out again; tells the view when the number of rows changed.
    void titlesChanged();
    void build() const;

    mutable bool m_built = false;
    mutable TitleLayout m_layout;
    mutable QList<int> m_shown; ///< logical columns at the layout's positions
    int m_rows = 1;
    QList<QMetaObject::Connection> m_modelConnections;
};

} // namespace foundation
