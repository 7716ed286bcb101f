#pragma once
// The read-only lists of the counter dialogs: which fields show, with which captions and widths, and how
// dates and amounts are drawn.

#include <QList>
#include <QString>

namespace foundation {
class DataGrid;
} // namespace foundation

namespace members_counter {

struct DialogColumn
{
    const char* field;
    const char* caption;
    int width;         ///< characters
    int decimals = -1; ///< numbers: shown with these decimals; -1: text
    bool date = false; ///< shown as yyyy-mm-dd
};

/// Shows the grid's set with only `columns` visible, as they say; the set's own order of fields stands.
void showDialogColumns(foundation::DataGrid* grid, const QList<DialogColumn>& columns);

} // namespace members_counter
