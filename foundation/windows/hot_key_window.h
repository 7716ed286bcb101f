#pragma once
// The hot-key definition dialog "热键(快捷键)定义": the operator chooses the modifiers and the key of
// each command for a range of document kinds. The rules are in hot_keys.h; this binds them.

#include "foundation/db/data_set.h"
#include "foundation/display/hot_keys.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QTableView;

namespace foundation {

class TFormHotKeyDef : public QDialog
{
    Q_OBJECT
public:
    /// The grid's columns: "序号", "命令", "Ctrl", "Alt", "Shift" (check boxes), "其它" (the key, chosen
    /// from the key list) and "热键".
    enum Column { XhColumn, ItemColumn, CtrlColumn, AltColumn, ShiftColumn, KeyColumn, KeyListColumn, ColumnCount };

    /// Opens on the range of the document type code (all rows when the code is not in the list).
    /// Not `opened` when the definitions cannot be read.
    explicit TFormHotKeyDef(const QString& documentType, QWidget* parent = nullptr);
    ~TFormHotKeyDef() override;

    /// False when the definitions could not be read: the failure was shown, and the window is not to
    /// be shown.
    bool opened() const { return m_opened; }

    /// Prints the quick table of the rows under a title; the report engine's preview by default.
    std::function<void(const QString& title, const DataSet& rows)> printTable;

    QComboBox* rangeBox() const { return m_range; }
    QTableView* grid() const { return m_grid; }
    DataSet& keys() { return m_definitions.keys(); }

    /// The range box changed: shows the rows of the chosen range.
    void showRange();
    /// "保存[&S]": with the right `SetupHotKey`, writes the changed rows.
    void saveKeys();
    /// "打印[&P]": the grid's rows as a quick table titled with the window caption.
    void printKeys();
    /// "导出[&O]": the rows as shown, to a workbook titled with the window's caption.
    void exportKeys();
    /// The grid's rows with its captions as field names.
    std::unique_ptr<DataSet> gridRows() const;

    /// Esc and the close box: asks first while changes are not saved.
    void reject() override;

private:
    HotKeyDefinitions m_definitions;
    bool m_opened = true;
    QComboBox* m_range;
    QTableView* m_grid;
};

/// Opens the definition dialog modally for the document type code, then opens the window's
/// hot-key query again so that changed keys apply at once (`ReopenHotKeys`). False when the
/// definitions or the query could not be read (the failure was shown).
bool ShowHotKeyDefinition(const QString& documentType, DataSet& query, QWidget* parent = nullptr);

} // namespace foundation
