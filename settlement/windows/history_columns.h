#pragma once
// The column set-up the settlement and amortisation histories share.

#include <QString>

#include <span>

namespace foundation {
class DataGrid;
class DataSet;
} // namespace foundation

namespace settlement {

struct HistoryColumn
{
    const char* field;
    const char* caption;
    int width;
};

/// Makes the grid over `list` read-only and shows only `columns`, with their captions and widths;
/// `amountField` is shown as a two-decimal number, `RQ` as a date in `dateFormat`.
void setUpHistoryColumns(foundation::DataGrid* grid, const foundation::DataSet& list,
                         std::span<const HistoryColumn> columns, const QString& amountField, const QString& dateFormat);

} // namespace settlement
