#pragma once
// The operator's rights: every command asks here whether the operator may do it. The rights are the
// four lists of the operator context, each a text of single-quoted codes separated by commas; a code
// is held when it occurs quoted in its list. The administrator holds every right.

#include "foundation/db/database.h"

#include <QString>

namespace foundation {

/// A piece of SQL with the values of its placeholders, to be appended to a statement together with
/// its parameters.
struct SqlClause
{
    QString text;
    Params params;
};

/// True when the operator lacks the other right `key` (a `ZJF` of `GG_QX`). With an owner (any
/// non-null pointer: the window that asks) the refusal "对不起，您没有[caption]！" is shown first;
/// without one the check is silent. An empty other-rights list holds no key.
bool LacksOtherRight(const void* owner, const QString& key);

/// True when the operator lacks the document right for `action` ("See", "Add", "Delete", "Export",
/// "Print", "OK", "Not OK") on the document type `code` (only the part before the first "_" counts);
/// the refusal is always shown.
bool LacksDocumentRight(const QString& code, const QString& action);

/// True when the operator lacks the menu right `itemName`, read afresh from the operator's `BM_YG`
/// row; the refusal names `caption`.
bool LacksMenuRight(const QString& itemName, const QString& caption);

/// The condition that limits a query to the operator's warehouses: empty for the administrator,
/// " " + leadingWord + " 1=2 " for an empty scope, otherwise
/// " " + leadingWord + " " + field + " in (:ck_0,:ck_1,…,'%')" with one bound value per warehouse code.
/// The placeholders are named `placeholderPrefix` + "_" + position, so two clauses in one statement
/// need two prefixes.
SqlClause WarehouseScopeClause(const QString& field, const QString& leadingWord,
                               const QString& placeholderPrefix = QStringLiteral("ck"));

/// The master field that places a stored document of `type` (the kind code, e.g. "XSD") in a
/// warehouse for the warehouse scope: `CKBM`, the issuing warehouse `DCCKBM` of a transfer, empty
/// for a type outside warehouses.
QString DocumentWarehouseField(const QString& type);

/// True when the stored document `id` of `type` lies outside the operator's warehouse scope, by
/// the same condition as the document lists. With an owner (any non-null pointer) the refusal
/// "对不起，您没有该仓库单据的权限！" is shown first. A number not stored, a type outside
/// warehouses and the administrator are never outside. Throws DbError.
bool OutsideWarehouseScope(const void* owner, const QString& type, const QString& id);

} // namespace foundation
