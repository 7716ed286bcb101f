#pragma once
// Figures derived from each row of a data set, kept until the row changes: a document's totals then
// cost the lines that changed since the last sum, not a walk through every field of every line.

#include <QObject>

#include <vector>

namespace foundation {

class DataSet;

/// A fixed number of figures per row of a `DataSet`'s view, each row marked stale when any of its
/// values changes, when rows are added or removed, and all rows when the set is reloaded, filtered
/// or sorted. The owner recomputes the stale rows and stores their figures; sums over `figure` then
/// read only numbers.
class RowFigures : public QObject
{
    Q_OBJECT
public:
    RowFigures(const DataSet& rows, int width, QObject* parent = nullptr);

    int rowCount() const { return static_cast<int>(m_stale.size()); }
    /// The row changed since its figures were stored (or never had any).
    bool isStale(int row) const { return m_stale[static_cast<size_t>(row)] != 0; }
    /// Stores the row's figures and marks it current; changes the owner makes to the row before
    /// this call are taken as part of them.
    void store(int row, const double* figures);
    double figure(int row, int index) const { return m_figures[static_cast<size_t>(row * m_width + index)]; }
    /// Marks every row stale: the figures depend on something outside the rows that changed.
    void invalidate();

private:
    void markStale(int row);
    void reset();

    const DataSet& m_rows;
    int m_width;
    std::vector<char> m_stale;
    std::vector<double> m_figures;
};

} // namespace foundation
