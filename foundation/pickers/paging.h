#pragma once
// The shared list unit of the code-table windows: one page at a time in key order (keyset paging),
// the pager's label and button states, the page size a window keeps in its settings section, and the
// filter items that narrow a list — as bound LIKE conditions in SQL and as client-side filters.
// Routines that read the database use the current account set of the data module.

#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/db/result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

namespace foundation {

/// A condition for a where clause: program text with its values as bound parameters. Empty for no
/// condition.
struct Condition
{
    QString sql;
    Params params;
    bool isEmpty() const { return sql.trimmed().isEmpty(); }
};

/// Both conditions joined with " and ", each in parentheses; either alone when the other is empty.
/// Their parameter names must differ.
Condition joinConditions(const Condition& a, const Condition& b);

/// What a paged list shows: `fields` of `from` (program text: a table, or tables with a join), in the
/// order of `key`, a unique code column compared and ordered as plain text.
struct PageSource
{
    QString from;
    QString key = QStringLiteral("BM");
    QString fields = QStringLiteral("*");
};

/// The paging state a paged window keeps and passes in.
struct PageState
{
    int pageSize = 0; ///< rows per page; 0 (or less) loads the whole list
    int pageNumber = 1;
    int pageCount = 0;
    int recordCount = 0;

    // What `OpenPage` last loaded, so that the next page seeks from it instead of reading every key
    // before it: the list (source, condition and page size), the page, its first and last key, and
    // the list the counts were taken of.
    QString loadedList{};
    int loadedPage = 0;
    QVariant firstKey{};
    QVariant lastKey{};
    QString countedList{};
};

/// The statement of one page: with a page size above 0 the first `pageSize` rows under the condition
/// whose key is greater than the largest key of the rows of the previous pages; with 0 (or less) every
/// row under the condition. Lines are joined with "\n"; the condition is put in parentheses.
QString pageStatement(const Dialect& dialect, const PageSource& source, const QString& condition, int pageSize,
                      int pageNumber);
/// "select count(*) from " + the source, with the condition when there is one.
QString countStatement(const PageSource& source, const QString& condition);

/// Opens one page of the source into `query`. When it brings no row, page and record count become 0;
/// otherwise, when paged, the record count is the number of rows under the condition and the page
/// count its ceiling division by the page size. Unpaged with rows, the counts stay. Throws DbError.
/// The page after, the page before, the same and the last page of the list loaded before are found
/// from the keys it showed (the key must be among the fields); the rows under the condition are
/// counted on the first page and when the list changed, not again for every page.
void OpenPage(DataSet& query, const PageSource& source, const Condition& condition, PageState& state);

/// What the pager shows for a state (`ShowPager`).
struct PagerView
{
    bool labelVisible = false;
    QString label; ///< "第" + page + "页 共" + pages + "页 记录总数：" + records
    bool first = false;
    bool prior = false;
    bool next = false;
    bool last = false;
    bool operator==(const PagerView&) const = default;
};
PagerView pagerView(const PageState& state);

/// The page the first, prior, next and last buttons go to: 1, page − 1, page + 1, the last known page
/// count; never below 1.
enum class PageMove { First, Prior, Next, Last };
int pageAfterMove(const PageState& state, PageMove move);

/// The page size typed into `Edit_PageSize`: its whole number, 0 when empty, not a number or negative.
int pageSizeFromText(const QString& text);

/// Where a paged window keeps its page size: `PageSize` in its own section of Default.ini, and which
/// of `PageSize1` to `PageSize7` of the system settings caps it when `ForcePage` is set (0: none).
struct PageSizeSetting
{
    QString section;
    int capNumber = 0;
};
inline constexpr int kProductPickerCap = 2; ///< `PageSize2`
inline constexpr int kPartnerPickerCap = 4; ///< `PageSize4`

/// The page size under `ForcePage`: 0 becomes the cap and a larger size is lowered to it. Without
/// `ForcePage` the size stays; a negative size is 0 either way.
int cappedPageSize(int pageSize, bool forcePage, int cap);
/// The page size a window starts with: its `PageSize` setting (default 0), capped as the account
/// set's `ForcePage` and the window's cap say.
int loadPageSize(const PageSizeSetting& setting);
/// Writes the page size to the window's `PageSize` setting and saves Default.ini (on close).
void savePageSize(const PageSizeSetting& setting, int pageSize);

/// The caption of the filter item that searches every column of a list.
inline const QString kFilterAll = QStringLiteral("全部");

/// The filter items of a list: the captions its combo offers, the column each item searches (the
/// first caption that matches wins), and the columns "全部" searches, in order.
struct FilterItems
{
    QStringList captions;
    QList<QPair<QString, QString>> columns;
    QStringList allColumns;
};

/// The partner items; mode 0 plain, 1 member cards (adds 卡号 and 状态), 2 members (adds 生日). The
/// single-item columns do not depend on the mode.
FilterItems partnerFilterItems(int mode);
/// The product items, with the captions of the attributes `SX01` to `SX03`; an attribute captioned
/// like a fixed item searches the fixed item's column.
FilterItems productFilterItems(const std::array<QString, 4>& attributeCaptions);

/// What a filter item and typed text ask for: any of the columns LIKE the pattern. The pattern is
/// "%" + text + "%": a typed "%" or "_" acts as a wildcard, every other character (the escape
/// character "\" included) stands for itself. Letter case is ignored.
struct FilterTerm
{
    QStringList columns;
    QString pattern;
    bool isEmpty() const { return columns.isEmpty(); }
};
/// Empty for an empty text or an item no caption matches.
FilterTerm filterTerm(const FilterItems& items, const QString& item, const QString& text);

/// The term as SQL: each column (prefixed with `alias` + "." when an alias is given) LIKE the bound
/// pattern, joined with " or "; the parameters are named `paramPrefix` + 0, 1, …
Condition likeCondition(const Dialect& dialect, const FilterTerm& term, const QString& alias = {},
                        const QString& paramPrefix = QStringLiteral("filter"));
/// True when the value matches a LIKE pattern ("%" any text, "_" one character, "\" escapes the
/// next character), letter case ignored, as the engines' LIKE does.
bool likeMatches(const QString& value, const QString& pattern);
/// The term as a client-side filter of a DataSet; no filter (every row) for an empty term.
DataSet::Filter likeFilter(const FilterTerm& term);

/// The condition of a partner filter item and text on the current account set's engine.
Condition PartnerFilterCondition(const QString& item, const QString& text, const QString& alias, int mode);
/// The condition of a product filter item and text (items with the account set's attribute captions).
Condition ProductFilterCondition(const QString& item, const QString& text, const QString& alias = {});

/// Reopens `query` with the partners of one kind `DWLX`, narrowed by the filter, ordered by code.
/// Throws DbError.
void FilterPartners(const QString& item, const QString& text, DataSet& query, int kind);
/// Narrows a product list. Mode 1 filters the rows already loaded in `query` on the client (nothing
/// when it holds no fields); any other mode reopens it with the first 50 products by code under the
/// filter. Throws DbError.
void FilterProducts(const QString& item, const QString& text, DataSet& query, int mode);

/// One node of a category tree: the code it carries and its caption.
struct CategoryNode
{
    QString code;
    QString caption;
    bool operator==(const CategoryNode&) const = default;
};
/// The top-level rows ("*" in `FL`) of the code table `table` (with `BM`, `MC`, `FL`, `QY_FLAG`),
/// enabled only when asked, in code order, captioned code + "." + name. When none is found, the row
/// "01" "第一类" is added first (a table that refuses it stays as it is) and the rows read again.
/// Throws DbError.
QList<CategoryNode> topCategories(const QString& table, bool enabledOnly);
/// The rows of `table` under `parentCode`, enabled only when asked, in code order, captioned
/// code + "." + name. Throws DbError.
QList<CategoryNode> childCategories(const QString& table, const QString& parentCode, bool enabledOnly);
/// The categories products use that `BM_SPLB` lacks, in order, captioned code + ".请归类": "??" stands
/// for none and "@@" for "%". Throws DbError.
QList<CategoryNode> unsortedCategories();

/// What a category tree shows below its root.
struct CategoryTree
{
    QList<CategoryNode> top;      ///< `topCategories`, enabled only except in mode 0
    QList<CategoryNode> unsorted; ///< in mode 1, `unsortedCategories`; else none
};
/// The nodes of a category tree over `table` as the tree is built. A database failure is warned of
/// and gives the failure.
Result<CategoryTree> readCategoryTree(const QString& table, int mode);
/// `childCategories` as a node is expanded. A database failure is warned of and gives the failure.
Result<QList<CategoryNode>> readChildCategories(const QString& table, const QString& parentCode, bool enabledOnly);

} // namespace foundation
