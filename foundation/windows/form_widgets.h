#pragma once
// The widget side of the shared window services: the period combo and its date pickers, combo boxes
// filled from the database, keys sent to the focused control, and the user-defined grid columns.

#include "foundation/db/database.h"
#include "foundation/rules/form_routines.h"

#include <QString>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace foundation {

class DataSet;

/// A tool button showing its caption only (its mnemonic included), named for look-ups and tests.
QToolButton* textToolButton(const char* name, const QString& caption, QWidget* parent);
/// A date box with the calendar drop-down and the yyyy-MM-dd display of the report panels.
QDateEdit* dateBox(const char* name, QWidget* parent);

/// Fills a combo with the period names, "时段选择" first and selected; 20 rows drop down.
void FillPeriodCombo(QComboBox* combo);

/// Sets both pickers to the named period relative to the working date; "时段选择" or any other text
/// leaves them unchanged. Report windows call it when their period combo changes.
void ApplyPeriod(const QString& period, QDateTimeEdit* from, QDateTimeEdit* to);

/// Replaces the combo's items by the distinct non-empty values of "select distinct " + `selectText`
/// (program text; values as `params`). Throws DbError.
void FillDistinctItems(const QString& selectText, QComboBox* combo, const Params& params = {});
/// The same, with "全部" as the first item when `mode` is "ALL".
void FillDistinctItemsAll(const QString& selectText, QComboBox* combo, const QString& mode, const Params& params = {});

/// Posts to the focused control the presses of the given keys (Qt key codes, 0 = none) in order and
/// then their releases in the same order; Shift, Control, Alt and Meta act as modifiers of the keys
/// after them ("SimulateKeys(Qt::Key_Shift, Qt::Key_Tab)" moves the focus back). Nothing happens
/// without a focused control.
void SimulateKeys(int key1, int key2 = 0, int key3 = 0, int key4 = 0);

/// Adds the account set's user-defined line fields (`GG_ZD`) to a grid over `lines` (its model a
/// `DataSetModel` of that set): each field's column is captioned `SM` and hidden, numbers show `XSW`
/// decimals and typed text is limited to `KD` characters. Mode "0" leaves the columns editable (with
/// blue titles on a DataGrid), any other mode makes them read-only. The columns follow the set when
/// it is opened again. Throws DbError.
void AddCustomFields(QTableView* grid, const DataSet& lines, const QString& mode);
/// The same with the fields already read (`readCustomFields`).
void AddCustomFields(QTableView* grid, const DataSet& lines, const QList<CustomField>& fields, const QString& mode);

} // namespace foundation
