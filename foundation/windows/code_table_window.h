#pragma once
// The code-table window pattern: the columns of a `CodeTable` drive one grid and its cell editors,
// with the tool buttons 保存, 导出, 打印 and 退出, a navigator, and for the tree layout a tree of
// parent codes beside the grid. Every base-data window derives from `CodeTableWindow`; the code
// picker shows its list through the same grid model.

#include "foundation/db/data_set_model.h"
#include "foundation/rules/code_table.h"
#include "foundation/windows/unsaved_work_window.h"

#include <QDialog>
#include <QStyledItemDelegate>

#include <memory>

class QPlainTextEdit;
class QHBoxLayout;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {

class DataGrid;

/// The rows of a code table as a grid sees them: flags and ticks as check boxes, look-up codes shown
/// by name where the column says so, and every edit through the table's `setField`, so that a typed
/// code is checked and the fields that follow from an edit are filled.
class CodeTableGridModel : public DataSetModel
{
    Q_OBJECT
public:
    CodeTableGridModel(CodeTable& table, QObject* parent);

    CodeTable& table() const { return m_table; }
    /// The column descriptor of a grid column; null for a field the table does not describe.
    const CodeColumn* codeColumn(int column) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CodeTable& m_table;
};

/// The cell editor of code-table grids: a drop-down list of the choices or of the look-up list's
/// codes and names, the usual editor elsewhere.
class CodeTableCellEditor : public QStyledItemDelegate
{
public:
    explicit CodeTableCellEditor(QObject* parent) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

/// Shows the table's rows in `grid` under its columns: titles, widths (the catalogue's when the
/// column gives none), visibility and read-only state; fields the table does not describe are hidden.
void showCodeTable(DataGrid* grid, CodeTable& table);

/// The base of the base-data windows. Modal windows are shown with `exec`; the MDI ones live in a
/// frame of the main window, which their close and Esc close.
class CodeTableWindow : public QDialog, public UnsavedWorkWindow
{
    Q_OBJECT
public:
    ~CodeTableWindow() override;

    /// False when the rows could not be read: the failure was shown, and the window is not shown.
    bool opened() const { return m_opened; }
    CodeTable& model() const { return *m_model; }
    DataGrid* grid() const { return DBGridEh1; }
    /// The tree of parent codes; null in the flat layout.
    QTreeWidget* tree() const { return tv_lb; }
    /// A tool or navigator button by object name; null when there is none.
    QToolButton* button(const QString& name) const;

    /// The grid's current row; -1 for an empty grid.
    int currentRow() const;
    void setCurrentRow(int row);

    /// "保存[&S]": posts the open cell, checks and writes (`CodeTable::save`); a failed row becomes
    /// the current one. In the tree layout the selected node's children are read again.
    bool tbSaveClick();
    /// "导出[&O]": the rows to a workbook titled with the caption, title font 黑体 18.
    void tbDCClick();
    /// "打印[&P]": the rows as a table titled with the caption, landscape on A4.
    void tbPrintClick();
    /// "退出[&E]": closes, asking first while changes are pending.
    void tbExitClick();
    /// The navigator's add (also Insert in the grid): a new row with its code, made current.
    int appendRow();
    /// The navigator's delete (also Ctrl+Delete in the grid): marks the current row deleted.
    void deleteRow();
    /// Selecting a node of the tree: pending changes are saved (Yes) or dropped (No) after
    /// "数据没有保存，现在保存吗？"; then the node's rows fill the grid and its children are loaded.
    void tv_lbChange(QTreeWidgetItem* node);

    /// With pending changes asks the table's close question; false keeps the window open.
    bool FormCloseQuery();
    bool agreeToClose() override;
    void closeCancelled() override { m_closeAgreed = false; }
    /// Every way of closing asks first; inside the main window the frame closes with the window.
    void done(int result) override;

protected:
    /// Builds the window over `model`: caption and object name, the buttons, the grid and, with a
    /// tree root caption, the tree of `model` (a `CodeTree`), and the help text when one is given;
    /// then opens the rows.
    CodeTableWindow(std::unique_ptr<CodeTable> model, const QString& objectName, const QString& caption,
                    QWidget* parent, const QString& treeRoot = {}, const QString& helpText = {});

    /// Adds a tool button before "退出[&E]".
    QToolButton* addToolButton(const char* name, const QString& caption);
    /// Adds a button below the grid.
    QToolButton* addBottomButton(const char* name, const QString& caption);
    /// A window that could not read what it shows after the rows opened is not `opened`.
    void setNotOpened() { m_opened = false; }
    /// Puts a panel of the window's own (a tree of its kind) at the left of the rows, in a splitter.
    void placeBeside(QWidget* panel);
    /// Runs after every successful save.
    virtual void afterSaved() {}
    /// Posts the open cell editor's text into the rows.
    void postEdit();

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    DataGrid* DBGridEh1 = nullptr;
    QTreeWidget* tv_lb = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    bool insideMainWindow() const;
    bool mayClose();
    void openTree(const QString& rootCaption);
    int nodeLevel(const QTreeWidgetItem* node) const;
    /// The children of the node whose rows the grid shows, read again.
    void reloadNodeChildren();

    std::unique_ptr<CodeTable> m_model;
    QHBoxLayout* m_tools = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    QWidget* m_list = nullptr;
    QToolButton* m_exit = nullptr;
    bool m_opened = false;
    bool m_shown = false;
    bool m_closeAgreed = false;
    bool m_closing = false;
    QTreeWidgetItem* m_node = nullptr;
};

} // namespace foundation
