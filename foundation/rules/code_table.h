#pragma once
// The headless side of every base-data window: one code table edited as a batch in memory and
// written at once. Column descriptors say what the grid shows and how each column is edited; the
// model draws the code of a new row, fills its defaults, refuses a typed code that exists, checks
// every row before anything is written and writes all pending rows in one transaction. The tree
// layout (a parent code beside the list) is `CodeTree`.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/result.h"
#include "foundation/exchange/excel_export.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace foundation {

/// One column of a code-table grid.
struct CodeColumn
{
    enum class Kind {
        Text,   ///< typed text
        Number, ///< a typed number
        Flag,   ///< "T"/"F" shown as a check box
        Tick,   ///< a check box over `source`: ticked while `source` holds `tickedValue`
        Choice, ///< one of `choices`
        LookUp, ///< a code of the look-up list `lookUp`, chosen from its codes and names
        Name,   ///< read-only: the name the look-up list `lookUp` gives the code in `source`
    };

    CodeColumn(QString fieldName, QString title, Kind columnKind = Kind::Text, int characters = 0)
        : field(std::move(fieldName)), caption(std::move(title)), kind(columnKind), width(characters)
    {
    }
    /// The column starts hidden (the column setup shows it).
    CodeColumn hidden() const
    {
        return with([](CodeColumn& c) { c.visible = false; });
    }
    CodeColumn locked(bool readOnlyColumn = true) const
    {
        return with([readOnlyColumn](CodeColumn& c) { c.readOnly = readOnlyColumn; });
    }
    CodeColumn pick(QStringList items) const
    {
        return with([&items](CodeColumn& c) { c.choices = items; });
    }
    /// `LookUp` over the list `list`; `byName` shows the code's name in the cell.
    CodeColumn over(QString list, bool byName = false) const
    {
        return with([&list, byName](CodeColumn& c) {
            c.lookUp = list;
            c.showName = byName;
        });
    }
    /// `Name` of the code in `codeField` by the list `list`; `Tick` of `codeField` holding `value`.
    CodeColumn of(QString codeField, QString listOrValue) const
    {
        return with([&codeField, &listOrValue](CodeColumn& c) {
            c.source = codeField;
            (c.kind == Kind::Tick ? c.tickedValue : c.lookUp) = listOrValue;
        });
    }

    QString field;
    QString caption; ///< the grid title; "group|title" for a title under a group
    Kind kind = Kind::Text;
    int width = 0; ///< characters; 0 takes the catalogue width
    bool visible = true;
    bool readOnly = false;
    QStringList choices;   ///< `Choice`
    QString lookUp;        ///< `LookUp`, `Name`
    QString source;        ///< `Tick`, `Name`: the stored field it shows
    QString tickedValue;   ///< `Tick`
    bool showName = false; ///< `LookUp`: the cell shows the code's name rather than the code

    /// A column computed in memory: it is never written.
    bool isVirtual() const { return kind == Kind::Tick || kind == Kind::Name; }

private:
    template <typename F> CodeColumn with(F change) const
    {
        CodeColumn changed = *this;
        change(changed);
        return changed;
    }
};

/// A list a look-up column chooses from: rows with a code and a shown name.
struct CodeLookUp
{
    const DataSet* rows = nullptr;
    QString codeField = QStringLiteral("BM");
    QString nameField = QStringLiteral("MC");
};

/// The model of a code-table window (`SQL_ZB` of the base-data windows). A subclass names its
/// table, columns and query, and overrides the hooks its table needs.
class CodeTable
{
public:
    CodeTable(QString table, QList<CodeColumn> columns);
    virtual ~CodeTable();
    CodeTable(const CodeTable&) = delete;
    CodeTable& operator=(const CodeTable&) = delete;

    const QString& table() const { return m_table; }
    const QList<CodeColumn>& columns() const { return m_columns; }
    /// The column of a field (letter case ignored); null when none.
    const CodeColumn* column(const QString& field) const;
    DataSet& rows() { return m_rows; }
    const DataSet& rows() const { return m_rows; }

    /// Reads the table's catalogue columns and opens the rows (`selectSql`) with the look-up lists
    /// (`openLookUps`). False after a database failure's warning (caption "提示："), or for a table
    /// that is not a plain name or not in the catalogue (logged).
    bool open() { return openRows().valueOr(false); }
    bool isOpen() const { return m_open; }
    /// Opens the rows again, dropping pending changes. False after a failure's warning.
    bool reopen();
    /// The catalogue width `KD` of a column of the table; 0 when the catalogue gives none.
    int catalogueWidth(const QString& column) const;
    /// The look-up list of that name; null when there is none.
    const CodeLookUp* lookUp(const QString& name) const;
    /// The name the look-up list gives a code; empty when it lists none.
    QString lookUpName(const QString& name, const QVariant& code) const;

    /// Adds a row at the end (`SQL_ZBAfterInsert`): the code drawn from the last row's code
    /// (`nextCode`), then the defaults. Returns its position, or -1 before the rows are open or
    /// after a database failure's warning.
    int appendRow();
    /// A typed code (`SQL_ZBBMSetText`): a non-empty code other than the row's own that the table
    /// holds is refused (false) after "该编码已存在!"; an empty one leaves the code as it was.
    virtual bool setCode(int row, const QString& code);
    /// Sets a field as the grid does: the code through `setCode`, a tick column through its source
    /// field, any other field as given; then the names and ticks shown from it follow and
    /// `fieldEdited` runs. False when the value was refused.
    virtual bool setField(int row, const QString& field, const QVariant& value);
    /// A stored field was edited through the grid or `setField` (after its virtual columns).
    /// Warned and false when a database failure stopped what follows from it.
    bool edited(int row, const QString& field);
    /// Marks a row deleted once `beforeDelete` allows it; the next save writes it. False when
    /// refused.
    bool deleteRow(int row);

    /// "保存[&S]": checks every row from the first; the first that fails is shown with its message
    /// (caption "提示："), `failedRow` names it and nothing is written. Otherwise every pending row is
    /// written in one transaction and "保存成功！" is shown; a database failure shows "保存失败！原因："
    /// and its message, and the changes stay pending.
    bool save();
    /// The row the last save stopped on; -1 when it did not stop on a row.
    int failedRow() const { return m_failedRow; }
    bool hasPendingChanges() const { return m_rows.hasPendingChanges(); }
    /// Drops every pending change.
    void cancelChanges();

    /// The question asked before a window with pending changes closes.
    virtual QString closeQuestion() const;
    /// The visible columns as the export and the print see them.
    QList<ExcelColumn> exportColumns() const;
    /// The shown rows under the visible columns' captions, names in place of look-up codes.
    void fillPrintRows(DataSet& printed) const;

    /// "当前行[" + caption + "]还没有填呢！"
    static QString missingText(const QString& caption);

protected:
    /// `open`, telling a database failure (warned of) from a table it refuses (false, logged).
    Result<bool> openRows();
    /// The statement that reads the rows, and its values; the default: every row in code order.
    virtual QString selectSql() const;
    virtual Params selectParams() const { return {}; }
    /// Opens the look-up lists (with `addLookUp`). Throws DbError.
    virtual void openLookUps() {}
    /// Makes a look-up list known to the columns that name it.
    void addLookUp(const QString& name, const CodeLookUp& list);
    /// The field that holds the code; empty for a table drawn and checked without one.
    virtual QString codeField() const { return QStringLiteral("BM"); }
    /// The code of a new row after `basis` (the last row's code); empty when none is drawn.
    /// Throws DbError.
    virtual QString nextCode(const QString& basis);
    /// Whether a row may be added now (before its code is drawn); the refusal says why itself.
    virtual bool mayAppendRow() { return true; }
    /// The first code of an empty table for the default `nextCode`.
    virtual QString firstCode() const { return QStringLiteral("01"); }
    /// Fills a new row; the default sets `QY_FLAG` "T" where the table has it.
    virtual void fillDefaults(int row);
    /// The message of a row that fails its check; nullopt when it passes. Throws DbError.
    virtual std::optional<QString> checkRow(int row);
    /// A row that passed its check is made ready for writing.
    virtual void prepareRow(int /*row*/) {}
    /// Whether a row may be deleted; the refusal says why itself. Throws DbError.
    virtual bool beforeDelete(int /*row*/) { return true; }
    /// What follows from a stored field's new value. Throws DbError.
    virtual void fieldEdited(int /*row*/, const QString& /*field*/) {}
    /// After a successful save.
    virtual void afterSave() {}

    /// The text of a field of a row.
    QString text(int row, const QString& field) const;
    bool hasField(const QString& field) const { return m_rows.hasField(field); }

private:
    void readCatalogue();
    QVariant typedValue(const QString& field, const QVariant& value) const;
    QString virtualSelect(const QString& sql) const;
    /// Recomputes the names and ticks a row shows from `source` (all when empty).
    void refreshVirtual(int row, const QString& source = {});

    QString m_table;
    QList<CodeColumn> m_columns;
    bool m_open = false;
    Catalogue m_catalogue;
    QHash<QString, int> m_widths; // by lower-case column name
    QHash<QString, CodeLookUp> m_lookUps;
    DataSet m_rows;
    int m_failedRow = -1;
};

/// The tree layout of the code tables of warehouses and product categories: the rows of one
/// parent (`FL`) at a time, the parent's code leading every code below it.
class CodeTree : public CodeTable
{
public:
    using CodeTable::CodeTable;

    /// The current parent's code ("*" at the root) and its level (0 at the root).
    const QString& parentCode() const { return m_parent; }
    int level() const { return m_level; }
    /// Makes `code` at `level` the current parent and reads its rows. False after a failure's
    /// warning.
    bool setParent(const QString& code, int level);

protected:
    QString selectSql() const override;
    Params selectParams() const override;
    QString nextCode(const QString& basis) override;
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;
    void prepareRow(int row) override;
    bool beforeDelete(int row) override;
    /// The refusal of a row that still has rows below it.
    virtual QString childrenText() const = 0;

private:
    QString m_parent = QStringLiteral("*");
    int m_level = 0;
};

} // namespace foundation
