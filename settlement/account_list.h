#pragma once
// The account lists of the money documents without products (income, expense, deferred expense and
// amortisation): the enabled account titles a line or the master takes its account from, gathered
// under a few root titles, and what choosing one of them writes.

#include <QString>
#include <QStringList>

namespace foundation {
class DataSet;
class Database;
} // namespace foundation

namespace settlement {

/// Fills `list` with the fields `ID` (the title's path), `BM`, `MC` (indented by two blanks per level
/// `CC`) and `QC`: for every enabled title whose type `LX` is one of `types`, in `ID` order, the enabled
/// titles whose path begins with its code, in `ID` order. A title under two roots is listed twice.
/// Throws DbError.
void LoadAccountsOfTypes(foundation::Database& db, const QStringList& types, foundation::DataSet& list);

/// The same list under the account code of each role of `roles` (the first `GG_KM` row whose name ends
/// with the role), in the roles' order; a role without a code adds nothing, unless `everyWithoutRole`
/// is set and `roles` is a single role without code: then every enabled title is listed. Throws
/// DbError.
void LoadAccountsOfRoles(foundation::Database& db, const QStringList& roles, bool everyWithoutRole,
                         foundation::DataSet& list);

/// Writes the title of `entry` of `list` into row `row` of `target`: `<prefix>KMBM` its code,
/// `<prefix>KMQC` its full name trimmed and `<prefix>KM1BM` … `<prefix>KM3BM` the first three codes of
/// its path (missing ones empty). An entry outside the list clears them.
void TakeAccount(const foundation::DataSet& list, int entry, foundation::DataSet& target, int row,
                 const QString& prefix = {});

} // namespace settlement
