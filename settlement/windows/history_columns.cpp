/*
 * Sets up the columns of a history grid in one pass over the list's fields: each starts hidden and
 * is shown if the column table names it, then the amount and the date get their formats.
 */
#include "settlement/windows/history_columns.h"

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"

namespace settlement {

void setUpHistoryColumns(foundation::DataGrid* grid, const foundation::DataSet& list,
                         std::span<const HistoryColumn> columns, const QString& amountField, const QString& dateFormat)
{
    foundation::DataSetModel* fields = grid->dataModel();
    fields->setReadOnly(true);
    // The list's fields drive the loop, so a table entry without a field is ignored and the
    // table's order has no effect here. Table names and amountField must be in upper case: "xtx"
    // becomes "XTX" and matches, while an amountField of "xtx" would not.
    for (const QString& field : list.fieldNames()) {
        // PostgreSQL gives the names in lower case.
        const QString name = field.toUpper();
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const HistoryColumn& column : columns) {
            if (name != QLatin1String(column.field))
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
        }
        if (name == amountField) {
            info.kind = foundation::FieldKind::Number;
            info.decimals = 2;
            info.displayFormat = QStringLiteral("0.00");
        } else if (name == u"RQ") {
            info.kind = foundation::FieldKind::Date;
            info.displayFormat = dateFormat;
        }
        fields->setFieldInfo(field, info);
    }
    foundation::ApplyGridStyle(grid);
}

} // namespace settlement
