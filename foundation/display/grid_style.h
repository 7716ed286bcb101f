#pragma once
// The display style of grids, decided without widgets: the operator's saved column layouts
// (`GG_TB_GS`, `GG_TB_LS`), the account set's number formats (`GG_TB_XS`), the attribute captions,
// the sale-price column filter and the rule that hides cost columns from operators without the
// cost right. The grid (data_grid.h) applies what is decided here.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace foundation {

class Database;

/// The cost columns (purchase price, reference cost, average cost, stock value, cost of sales,
/// margin, margin rate) that grids hide from an operator without the cost right `SEE_CB`.
inline const QString kCostFields = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML][XSMLL]");
/// The cost columns whose "显示" the column setup keeps unticked for such an operator.
inline const QString kSetupCostFields = QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML]");

/// True when "[" + field + "]" occurs in a bracketed list such as "[YJ][DJ]" (letter case ignored).
bool listsBracketedField(const QString& bracketedList, const QString& field);
/// True when the field is one of the comma-separated names of the list (letter case and blanks
/// around the names ignored).
bool listsField(const QString& commaList, const QString& field);

/// A grid column as the style code sees it; columns are counted from 0 in the grid's order.
struct GridColumnState
{
    QString field;
    QString title;
    int width = 0; ///< pixels; a hidden column gives the width it had when shown
    bool visible = true;
    int tag = 0; ///< 1: not offered in the column setup
};

/// One saved column of an operator's grid: a `GG_TB_GS` row.
struct ColumnStyle
{
    int xh = 0; ///< the column's position in the grid, from 0
    QString defaultCaption;
    QString customCaption; ///< empty: keep the default
    int width = 0;
    bool shown = true;
};

/// The operator's saved columns of a grid in `XH` order. Throws DbError.
QList<ColumnStyle> loadColumnStyles(Database& db, const QString& operatorCode, const QString& gridName);
/// `LS` of the operator's `GG_TB_LS` row for the grid; nullopt without a row. Throws DbError.
std::optional<int> loadFrozenColumns(Database& db, const QString& operatorCode, const QString& gridName);

/// The operator's saved layout of a grid.
struct SavedGridLayout
{
    QList<ColumnStyle> columns;
    std::optional<int> frozen;
};
/// The saved layout on the current account set (`loadFrozenColumns`, `loadColumnStyles`); none
/// without an account set or a grid name, or when it cannot be read (logged): the grid then keeps
/// its own layout.
SavedGridLayout savedGridLayout(const QString& operatorCode, const QString& gridName);

/// What the grid style does to one column.
struct ColumnDecision
{
    std::optional<QString> title;
    std::optional<int> width;
    bool visible = true;
};

struct GridStyleDecision
{
    std::optional<int> frozenColumns; ///< set only when it changes the grid
    QList<ColumnDecision> columns;    ///< one per grid column
};

/// The layout of a grid: `frozen` applies when above 0 and below the number of columns; the saved
/// row whose `XH` is a column's position gives its width, visibility and (when not empty) its
/// title, other columns keep their visibility; with `costHidden`, every column named in
/// `kCostFields` followed by `extraCostFields` is hidden.
GridStyleDecision decideGridStyle(const QList<GridColumnState>& columns, const QList<ColumnStyle>& saved,
                                  std::optional<int> frozen, bool costHidden, const QString& extraCostFields);

/// The account set's decimals (`GG_TB_XS`) and the catalogue kinds of field names.
class NumberFormats
{
public:
    /// Reads `GG_TB_XS` in `XH` order and, for the given field names, their types in the account
    /// set's catalogue `GG_TB_MX` (a name typed numeric in any table counts as a number). Throws
    /// DbError.
    static NumberFormats load(Database& db, const QStringList& fields);
    /// `load` on the current account set; none without one, or when they cannot be read (logged):
    /// the defaults then apply.
    static NumberFormats loadOrNone(const QStringList& fields);

    /// A `GG_TB_XS` row: decimals and the comma-framed field list.
    void addDecimals(int decimals, const QString& fieldList);
    void setCatalogueKind(const QString& field, FieldKind kind);

    /// The decimals of the first row whose list holds "," + field + ","; nullopt when none does.
    std::optional<int> decimalsOf(const QString& field) const;
    /// "0." followed by those decimals as zeros; "0.00" for a field no row names.
    QString formatOf(const QString& field) const;
    /// The field's kind in the catalogue; Unknown when it is not there.
    FieldKind catalogueKind(const QString& field) const;

private:
    QList<std::pair<int, QString>> m_decimals;
    QHash<QString, FieldKind> m_kinds; // by lower-case name
};

/// Where the formats go: a data set's fields, or the columns of a grid (which also gives dates
/// their format and right-aligns the titles of number columns).
enum class FormatUse { Fields, Grid };

/// Gives the fields `SX01` … `SX04` the attribute captions, and every field that holds numbers with a
/// fraction (by declared kind, catalogue kind or values; also a field not yet judged) its number
/// format. A field the account set's decimals name also takes those decimals, except in a grid
/// over an in-memory table. For a grid, date fields get "YYYY-MM-DD".
void applyFieldFormats(DataSetModel& fields, const NumberFormats& formats,
                       const std::array<QString, 4>& attributeCaptions, FormatUse use);

/// The account set's decimals, display formats and attribute captions on the fields of a set.
/// Failures to read them are logged and the defaults apply.
void ApplyNumberFormats(DataSetModel& fields);

/// Declares a field of an in-memory table before rows are added. Kinds: 1 text of `size`, 3
/// integer, 8 fixed-point number of precision 16 with 4 decimals, 9 date, 11 date-time (with size
/// 10: display width 10 and the format "yyyy-mm-dd"); any other kind adds nothing and gives false.
/// The label is set when given, the display width when above 0.
bool AddClientField(DataSetModel& table, const QString& field, const QString& label, bool visible, int displayWidth,
                    int size, int kind);

/// The sale-price filter for one field: among `PFJ`, `LSJ`, `HYJ`, `P1` … `P5` and `JJ`, `JJ` is
/// hidden when `costHidden`, and any other is shown exactly when `shownPrices` names it (an empty
/// list changes nothing). nullopt: the field keeps its visibility.
std::optional<bool> priceFieldShown(const QString& field, const QString& shownPrices, bool costHidden);
/// The sale-price filter on the fields of a set, with the operator's cost right.
void ShowPriceFields(DataSetModel& fields, const QString& shownPrices);

/// The title-click sort after the column's marker: descending after ascending, else ascending.
Qt::SortOrder nextSortOrder(std::optional<Qt::SortOrder> marker);

/// The column-setup list of one operator's grid: its `GG_TB_GS` rows and its `GG_TB_LS` row, as the
/// column-setup dialog edits them. Rows stand for the grid column whose position is their `XH`.
class ColumnSetup
{
public:
    ColumnSetup(QString operatorCode, QString gridName, QString extraCostFields, bool costHidden);

    /// Opens the operator's rows of the grid. Without rows, one is added for every column whose tag
    /// is not 1: `XH` its position, its title, width and visibility. Saved rows take the current
    /// width of their column. The `GG_TB_LS` row is added with `frozenColumns` when there is none.
    /// Throws DbError.
    void open(Database& db, const QList<GridColumnState>& columns, int frozenColumns);
    /// `open` on the current account set, as the setup dialog opens. False after a database
    /// failure's warning.
    bool open(const QList<GridColumnState>& columns, int frozenColumns);

    DataSet& rows() { return m_rows; }
    const DataSet& rows() const { return m_rows; }
    int frozenColumns() const;
    void setFrozenColumns(int count);

    /// The grid column a row stands for; -1 when the grid has no column at its `XH`.
    int columnOfRow(int row) const;
    QString fieldOfRow(int row) const;
    bool isShown(int row) const;
    /// Ticks or clears "显示"; without the cost right a tick on a cost column is ignored (false).
    bool setShown(int row, bool shown);
    int shownCount() const;

    /// Deletes every row of the list; the next save writes it.
    void clear();
    /// Writes both tables in one transaction; the failure carries the database's message.
    Result<void> save(Database& db);
    /// The other right `SetupBL`, asked with its refusal shown until it is granted; a database
    /// failure is warned of and refuses.
    bool mayChange();
    /// True once `mayChange` has granted the right.
    bool rightGranted() const { return m_rightGranted; }
    /// The dialog's save: with `mayChange`, `save` on the current account set, saying how it went
    /// ("保存成功！" or "保存失败！原因：" + the database's message). True once written.
    bool save();
    /// "显示列不能少于" + (`LS` + 1) + "！" while `LS` is not below the number of shown rows and the list
    /// is not empty; nullopt when the dialog may close.
    std::optional<QString> closeRefusal() const;

private:
    QString m_operatorCode;
    QString m_gridName;
    QString m_extraCostFields;
    bool m_costHidden;
    QList<GridColumnState> m_columns;
    DataSet m_rows;
    DataSet m_frozen;
    bool m_rightGranted = false;
};

} // namespace foundation
