#pragma once
// The drop-down of an account cell in the money documents' grids: the entries of an account list
// offered as a menu where the clerk clicks the cell's button.

namespace foundation {
class DataSet;
} // namespace foundation

class QWidget;

namespace settlement {

/// Shows the entries of an account list (`BM` and the indented `MC`) as a menu at the cursor; the
/// chosen entry's row, or -1.
int chooseFromAccountList(const foundation::DataSet& accounts, QWidget* parent);

} // namespace settlement
