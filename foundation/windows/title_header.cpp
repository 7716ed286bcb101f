#include "foundation/windows/title_header.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace foundation {

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    // Hiding or showing a column resizes its section; either may change which columns share a cell.
    connect(this, &QHeaderView::sectionResized, this, &TitleHeader::titlesChanged);
    connect(this, &QHeaderView::sectionMoved, this, &TitleHeader::titlesChanged);
    connect(this, &QHeaderView::sectionCountChanged, this, &TitleHeader::titlesChanged);
}

void TitleHeader::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QHeaderView::setModel(model);
    if (model)
        m_modelConnections << connect(model, &QAbstractItemModel::headerDataChanged, this, &TitleHeader::titlesChanged)
                           << connect(model, &QAbstractItemModel::modelReset, this, &TitleHeader::titlesChanged)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, &TitleHeader::titlesChanged);
    titlesChanged();
}

void TitleHeader::titlesChanged()
{
    m_built = false;
    const int rows = titleLayout().rows;
    if (rows != m_rows) {
        m_rows = rows;
        updateGeometry();
        // The view takes its header's height from the size hint when it lays itself out again.
        emit geometriesChanged();
    }
    viewport()->update();
}

void TitleHeader::build() const
{
    if (m_built)
        return;
    m_built = true;
    m_shown.clear();
    QStringList titles;
    const int count = model() ? model()->columnCount() : 0;
    for (int visual = 0; visual < count; ++visual) {
        const int column = logicalIndex(visual);
        // A column being hidden has no width before it counts as hidden.
        if (column < 0 || isSectionHidden(column) || sectionSize(column) == 0)
            continue;
        m_shown << column;
        titles << model()->headerData(column, Qt::Horizontal).toString();
    }
    m_layout = layoutTitles(titles);
}

const TitleLayout& TitleHeader::titleLayout() const
{
    build();
    return m_layout;
}

int TitleHeader::shownColumn(int position) const
{
    build();
    return m_shown.value(position, -1);
}

QRect TitleHeader::cellRect(const TitleCell& cell) const
{
    const TitleLayout& layout = titleLayout();
    const int first = shownColumn(cell.first);
    const int last = shownColumn(cell.last);
    if (first < 0 || last < 0)
        return {};
    const int height = viewport()->height();
    const int rowHeight = height / layout.rows;
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    const int top = cell.row * rowHeight;
    // The lowest cell takes what the division leaves over.
    const int bottom = cell.row + cell.rowSpan >= layout.rows ? height : (cell.row + cell.rowSpan) * rowHeight;
    return QRect(left, top, right - left, bottom - top);
}

QSize TitleHeader::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    hint.setHeight(hint.height() * titleLayout().rows);
    return hint;
}

QSize TitleHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // A column needs room for its lowest level; the levels above are shared.
    if (title.contains(kTitleLevelSeparator))
        size.rwidth() -=
            fontMetrics().horizontalAdvance(title) - fontMetrics().horizontalAdvance(lowestTitleLevel(title));
    return size;
}

void TitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const TitleLayout& layout = titleLayout();
    const int position = m_shown.indexOf(logicalIndex);
    if (layout.rows == 1 || position < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Every section of a shared cell draws the whole cell: a repaint of any part of it comes out alike.
    const int shift = rect.left() - sectionViewportPosition(logicalIndex);
    const int lastPosition = int(m_shown.size()) - 1;
    for (const TitleCell& cell : layout.cellsOf(position)) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = cellRect(cell).translated(shift, rect.top());
        option.text = cell.text;
        if (cell.row + cell.rowSpan < layout.rows) {
            // A shared cell belongs to no single column: no sort marker, no pressed or current look.
            option.sortIndicator = QStyleOptionHeader::None;
            option.icon = QIcon();
            option.textAlignment = Qt::AlignCenter;
            option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver);
            const bool first = cell.first == 0;
            const bool last = cell.last == lastPosition;
            option.position = first && last ? QStyleOptionHeader::OnlyOneSection
                              : first       ? QStyleOptionHeader::Beginning
                              : last        ? QStyleOptionHeader::End
                                            : QStyleOptionHeader::Middle;
        }
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }
}

} // namespace foundation
