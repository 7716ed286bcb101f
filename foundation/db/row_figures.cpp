/*
 * Keeps a stale flag and a fixed-width run of figures for each row, in step with the data set
 * through its signals. The owner stores fresh figures for stale rows and then sums. Both arrays
 * must grow and shrink together, since a figure is found by position alone.
 */
#include "foundation/db/row_figures.h"

#include "foundation/db/data_set.h"

#include <algorithm>

namespace foundation {

RowFigures::RowFigures(const DataSet& rows, int width, QObject* parent) : QObject(parent), m_rows(rows), m_width(width)
{
    connect(&rows, &DataSet::valueChanged, this, [this](int row, int) { markStale(row); });
    connect(&rows, &DataSet::appended, this, [this] {
        // The new row is taken to be the last, so both arrays grow at the end.
        m_stale.push_back(1);
        m_figures.resize(m_figures.size() + static_cast<size_t>(m_width), 0.0);
    });
    connect(&rows, &DataSet::aboutToRemove, this, [this](int row) {
        if (row < 0 || row >= rowCount())
            return;
        m_stale.erase(m_stale.begin() + row);
        const auto first = m_figures.begin() + static_cast<std::ptrdiff_t>(row) * m_width;
        // With width 3, removing row 1 erases entries 3 to 5, and the later rows move up.
        m_figures.erase(first, first + m_width);
    });
    connect(&rows, &DataSet::resetDone, this, &RowFigures::reset);
    reset();
}

void RowFigures::store(int row, const double* figures)
{
    std::copy(figures, figures + m_width, m_figures.begin() + static_cast<std::ptrdiff_t>(row) * m_width);
    m_stale[static_cast<size_t>(row)] = 0;
}

void RowFigures::invalidate()
{
    std::fill(m_stale.begin(), m_stale.end(), 1);
}

void RowFigures::markStale(int row)
{
    if (row >= 0 && row < rowCount())
        m_stale[static_cast<size_t>(row)] = 1;
}

void RowFigures::reset()
{
    const auto rows = static_cast<size_t>(m_rows.rowCount());
    m_stale.assign(rows, 1);
    m_figures.assign(rows * static_cast<size_t>(m_width), 0.0);
}

} // namespace foundation
