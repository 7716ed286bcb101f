/*
 * Applies a dialog's column table to a grid that is already bound to a data set. It walks the
 * fields of the set, hides those the table lacks and gives the others their caption, width and
 * format.
 */
#include "members_counter/windows/counter_dialogs/dialog_grid.h"

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"

namespace members_counter {

void showDialogColumns(foundation::DataGrid* grid, const QList<DialogColumn>& columns)
{
    foundation::DataSetModel* fields = grid->dataModel();
    const foundation::DataSet* set = grid->dataSet();
    // Without a bound set there is nothing to describe, so call this after `setDataSet`.
    if (!fields || !set)
        return;
    for (const QString& field : set->fieldNames()) {
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const DialogColumn& column : columns) {
            if (field.compare(QLatin1String(column.field), Qt::CaseInsensitive) != 0)
                continue;
            info.visible = true;
            info.caption = QString::fromUtf8(column.caption);
            info.displayWidth = column.width;
            // A date takes precedence over decimals. Decimals of 0 still make a number; only a
            // negative value, the default -1, leaves the field's kind untouched.
            if (column.date) {
                info.kind = foundation::FieldKind::Date;
                info.displayFormat = QStringLiteral("YYYY-MM-DD");
            } else if (column.decimals >= 0) {
                info.kind = foundation::FieldKind::Number;
                info.decimals = column.decimals;
                info.displayFormat = foundation::numberFormat(column.decimals);
            }
        }
        fields->setFieldInfo(field, info);
    }
}

} // namespace members_counter
