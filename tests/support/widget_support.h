#pragma once
// What window tests read off widgets, and how they confirm a row of a list as the clerk does.

#include <QStringList>

class QComboBox;
class QWidget;

namespace foundation {
class DataGrid;
} // namespace foundation

namespace testing_support {

/// The titles of the grid's visible columns, left to right.
QStringList shownColumnTitles(const foundation::DataGrid& grid);

/// The texts of the box's items, in their order.
QStringList comboTexts(const QComboBox& box);

/// The ways the clerk takes the current row of a list, or leaves the list.
enum class Confirm { Enter, Plus, Button, DoubleClick, Escape };

/// Makes `row` of the list's grid current and confirms it the way given; `Button` clicks the
/// list's `btChoice`.
void confirmRow(QWidget& list, foundation::DataGrid& grid, int row, Confirm how);

} // namespace testing_support
