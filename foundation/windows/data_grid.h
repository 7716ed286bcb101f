#pragma once
// The grid every window shows its rows in: a table view over a DataSetModel, with frozen columns
// at the left (a second view laid over the first), an optional footer row of totals, and per
// column a title, title colour, tag and read-only state. The shared grid routines that work on it
// follow the class.

#include "foundation/display/grid_style.h"

#include <QBasicTimer>
#include <QColor>
#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>

namespace foundation {

class DataSet;
class DataSetModel;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;
    using QTableView::edit;

    /// Writes the value of a cell still being edited into the set and closes its editor, so the
    /// set holds every edit before it is checked or saved.
    void postEdit();
    /// The row of the current cell (row 0 when no cell is current), -1 for an empty grid.
    int currentRow() const;
    /// Makes a row current, keeping the current column (or taking `column` when none is current).
    void setCurrentRow(int row, int column = 0);

    /// Shows a set through a model of the grid's own.
    void setDataSet(DataSet* set);
    /// Any model; the column settings that live in the fields need a DataSetModel.
    void setModel(QAbstractItemModel* model) override;
    DataSetModel* dataModel() const;
    DataSet* dataSet() const;

    /// The field behind a column; empty without a DataSetModel.
    QString fieldName(int column) const;
    /// The column of a field (letter case ignored); -1 when none.
    int columnOfField(const QString& field) const;

    QString columnTitle(int column) const;
    void setColumnTitle(int column, const QString& title);
    /// Visibility of the column and of its field, kept alike; the field's visibility also rules
    /// the column when the set is opened again.
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    void setColumnVisible(int column, bool visible);
    /// The column's width, also while it is hidden; kept by field across openings of the set.
    int storedColumnWidth(int column) const;
    void setStoredColumnWidth(int column, int width);
    /// Tag 1: the column is not offered in the column setup.
    int columnTag(int column) const;
    void setColumnTag(const QString& field, int tag);
    /// Title colour; invalid for the normal colour. Blue titles mark the columns a document edits.
    QColor titleColor(int column) const;
    void setTitleColor(int column, const QColor& color);
    bool isColumnReadOnly(int column) const;
    void setColumnReadOnly(int column, bool readOnly);

    /// The first `count` shown columns stay in place when the grid scrolls sideways.
    int frozenColumns() const { return m_frozenCount; }
    void setFrozenColumns(int count);
    QTableView* frozenView() const { return m_frozen; }

    /// The sort marker of a column's title; nullopt when the rows are not sorted by it.
    std::optional<Qt::SortOrder> sortMarker(int column) const;
    void setSortMarker(int column, Qt::SortOrder order);

    /// One footer row: `labelText` under the column of `labelField`, and under every number column
    /// whose field `sumFields` names (comma-separated) the sum of the column, kept up to date.
    void setFooter(const QString& labelField, const QString& labelText, const QString& sumFields);
    /// Footer texts the caller computes itself (a document sums only some lines and shows nothing
    /// for 0): a field it gives a text for shows that text instead of the column's sum.
    using FooterTexts = std::function<std::optional<QString>(const QString& field)>;
    void setFooterTexts(FooterTexts texts);
    /// Redraws the footer after the caller's texts changed.
    void refreshFooter();
    void clearFooter();
    bool hasFooter() const { return m_hasFooter; }
    QString footerText(int column) const;
    QWidget* footerWidget() const { return m_footer; }

    /// The columns as the style code sees them.
    QList<GridColumnState> columnStates() const;

    /// The keys of a grid of document lines: Enter commits the cell and moves on as Tab does; Tab,
    /// Shift+Tab and Enter pass over hidden and read-only columns, from the last editable column of a
    /// line to the column of `firstField` on the next; Down on the last line asks `appendRow` for a
    /// new line, which returns its row or -1 when none may be added.
    void setEntryKeys(const QString& firstField, std::function<int()> appendRow);

signals:
    /// A click on a column title (frozen or not).
    void titleClicked(int column);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class GridFooter;
    void modelWasReset();
    void fieldInfoChanged(int column);
    void applyFieldToColumn(int column);
    void syncFrozen();
    void placeOverlays();
    int footerHeight() const;
    /// Widens the number columns whose footer text is wider, and redraws the footer.
    void updateFooter();
    bool isFrozen(int column) const;
    int frozenWidth() const;
    std::optional<double> columnSum(int column) const;
    /// The next (or previous) cell the entry keys go to; invalid past the first or last line.
    QModelIndex entryCell(bool forward) const;
    bool isEntryColumn(int column) const;

    QTableView* m_frozen;
    QWidget* m_footer;
    DataSetModel* m_ownModel = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    int m_frozenCount = 0;
    QHash<QString, int> m_widths; // by lower-case field name
    QHash<QString, int> m_tags;   // by lower-case field name
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_hasFooter = false;
    QString m_footerLabelField;
    QString m_footerLabel;
    QString m_footerSumFields;
    FooterTexts m_footerTexts;
    mutable QHash<int, std::optional<double>> m_sums;
    bool m_entryKeys = false;
    QString m_entryFirstField;
    std::function<int()> m_appendRow;
    // A click on the selected cell opens its editor once no double click can follow; a key typed
    // meanwhile opens it at once instead.
    QBasicTimer m_clickEdit;
    QPersistentModelIndex m_clickEditIndex;
    EditTrigger m_lastTrigger = NoEditTriggers;
};

/// Applies the account set's number formats and attribute captions, the operator's saved layout
/// of the grid `gridName` (none when empty) with its frozen columns, and hides the cost columns
/// (`kCostFields` and the bracketed `extraCostFields`) from an operator without the cost right.
/// Failures to read the settings are logged and the rest applies.
void ApplyGridStyle(DataGrid* grid, const QString& gridName = {}, const QString& extraCostFields = {});

/// The title-click sort of a grid's set by the clicked column: ascending, or descending when the
/// column's marker shows ascending. The fetched rows are sorted; nothing is read again.
void SortByColumn(DataGrid* grid, int column);

/// One footer row: the sums of the number columns named in `sumFields` (comma-separated), and
/// "合计(记录:" + the number of rows now + ")" under the column of `labelField`; font 宋体 9.
void SetGridFooterTotals(DataGrid* grid, const QString& labelField, const QString& sumFields);

/// Read-only state and title colour of every column named in `fields` (comma-separated).
void SetColumnsReadOnly(DataGrid* grid, const QString& fields, bool readOnly, const QColor& titleColor);
/// Read-only state of every column with a blue title.
void SetBlueColumnsReadOnly(DataGrid* grid, bool readOnly);

/// The sale-price column filter (see `priceFieldShown`) with the operator's cost right.
void ShowPriceColumns(DataGrid* grid, const QString& shownPrices);

/// Enables or disables every edit box, combo box, memo, push button and date picker of the window
/// whose "tag" property is at least `minimumTag` (the parts inside a combo box or a date picker go
/// with their control).
void EnableEditControls(QWidget* window, bool enabled, int minimumTag);

/// Cell editor of editable grids: a drop-down list for fields that have one, otherwise the usual
/// editor, with text no longer than its field.
class PickListCellEditor : public QStyledItemDelegate
{
public:
    /// The list of a field, or null for a field typed freely.
    using PickList = std::function<const QStringList*(const QString& field)>;
    PickListCellEditor(PickList pickList, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    PickList m_pickList;
};

} // namespace foundation
