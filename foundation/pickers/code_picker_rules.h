#pragma once
// The rules behind the small pickers: the rows of a flat code table as the code picker lists, adds
// and edits them, the list of enabled employees, the filter items the pickers offer and how they
// narrow the loaded rows, and the kinds of auxiliary-accounting items. Everything reads and writes
// the current account set of the data module.

#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/result.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/code_table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace foundation {

/// The filter items of the code picker: "全部", "编码", "名称", "简拼".
const QStringList& codeFilterItems();
/// The loaded code rows an item and a typed text keep: "编码" those whose `BM` begins with the text,
/// "名称" and "简拼" those whose `MC` or `JP` holds it anywhere, "全部" any of the three in the same
/// way. Letter case is ignored; a typed "%" or "_" acts as a wildcard. No filter (every row) for an
/// empty text or an unknown item.
DataSet::Filter codeListFilter(const QString& item, const QString& text);

/// The filter items of the employee picker: "全部", "编码", "名称", "登录名称".
const QStringList& employeeFilterItems();
/// The loaded employee rows whose `BM`, `MC` or `DLMC` (as the item says; "全部" any of them)
/// holds the text anywhere, letter case ignored. No filter for an empty text or an unknown item.
DataSet::Filter employeeListFilter(const QString& item, const QString& text);

/// Opens the enabled employees (`BM`, `MC`, `DLMC` of `BM_YG`) in code order. With a warehouse code
/// only those whose default warehouse `MRCK` is that warehouse or one below it (its code followed by
/// anything), or who have none (empty or null). False after a database failure's warning.
bool openEmployeeChoiceList(DataSet& employees, const QString& warehouse);
/// Opens the warehouse picker's list (`LoadWarehouseList` without mode). False after a database
/// failure's warning.
bool openWarehouseChoiceList(DataSet& warehouses);

/// The rows of one flat code table (`BM`, `MC`, `JP`, `QY_FLAG`) as the code picker lists, adds and
/// edits them: the code-table pattern with the picker's filter and its own check. The table must be
/// a plain name that the account set's catalogue (`GG_TB_MX`) lists; any other stays an empty list
/// without fields, and nothing is ever written to it.
class CodeList : public CodeTable
{
public:
    explicit CodeList(const QString& table);

    /// Reads the table's catalogue columns and every row, disabled ones too, in code order: true,
    /// or false (logged) for a table that is not a plain name or not in the catalogue. A database
    /// failure is warned of and gives the failure.
    Result<bool> open() { return openRows(); }

    /// Narrows the shown rows (`codeListFilter`); an empty text shows them all.
    void setFilter(const QString& item, const QString& text);
    bool isFiltered() const { return static_cast<bool>(m_filter); }

    /// Takes a typed code. A code other than the row's own that the table already holds is refused
    /// (false) after the code-exists message; an empty code is taken without a check. False too after
    /// a database failure's warning.
    bool setCode(int row, const QString& code) override;
    /// Sets `MC` and, from it, the pinyin initials `JP`. False before the list is open, or after a
    /// database failure's warning (nothing is set).
    bool setName(int row, const QString& name);
    /// The name goes through `setName`, anything else as for every code table.
    bool setField(int row, const QString& field, const QVariant& value) override;

    struct IncompleteRow
    {
        int row = -1;    ///< position among the shown rows
        QString caption; ///< "编码" or "名称"
    };
    /// The first row, in the order shown, with an empty `BM` ("编码", which wins) or `MC` ("名称").
    /// Rows the filter hides are checked too; when one of them is the first, the filter is lifted
    /// so that the row can be shown, and its position is among all rows.
    std::optional<IncompleteRow> firstIncompleteRow();
    /// "当前行的[" + caption + "]还没有填呢！"
    static QString incompleteRowText(const QString& caption);
    /// Writes all pending rows in one transaction. A database failure gives "保存失败！原因：" + its
    /// message and the edits stay pending.
    Result<void> writeRows();
    /// The save: the first incomplete row stops it with its text (the failure's field is the
    /// caption); otherwise `writeRows`.
    Result<void> save();

private:
    DataSet::Filter m_filter;
};

/// An auxiliary-accounting item kind: the item's name and its code table.
struct AuxItemKind
{
    QString kind;     ///< "CK", "BM", "YG" or "DW"
    QString itemName; ///< "仓库", "部门", "员工", "往来单位"
    QString table;    ///< `BM_CK`, `BM_BM`, `BM_YG`, `BM_WLDW`
};

/// The kind of "CK", "BM", "YG" or "DW"; nullopt for any other text.
std::optional<AuxItemKind> auxItemKind(const QString& kind);
/// The row of the kind's table whose `BM` is the code, with its `MC`; nullopt when there is none or
/// the code is empty. Throws DbError.
std::optional<PickedCode> findAuxItem(const AuxItemKind& kind, const QString& code);
/// `findAuxItem` as the auxiliary-item picker looks a code up: a database failure is warned of and
/// gives the failure.
Result<std::optional<PickedCode>> lookUpAuxItem(const AuxItemKind& kind, const QString& code);
/// "无符合条件的" + item name + "！"
QString auxItemNotFoundText(const AuxItemKind& kind);
/// Opens the picker of the kind through the picker service: the warehouse picker, the code picker
/// "部门" over `BM_BM`, the employee picker "员工" without warehouse, or the partner picker on the
/// supplier side ("GHS").
std::optional<PickedCode> pickAuxItem(const AuxItemKind& kind);

} // namespace foundation
