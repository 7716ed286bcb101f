#pragma once
// What approvals post to a partner row (`BM_WLDW`): balance moves with the net balance kept in step,
// and a member's sale (spend, points, level, stored-value card). The routines only edit the row in
// memory; the caller writes it inside its approval transaction together with its other changes.

#include "foundation/db/data_set.h"

#include <QString>
#include <QVariant>

namespace foundation {
class Database;
} // namespace foundation

namespace posting {

/// One partner row by code, as the approval of a document changes it. `reopen` reads the row afresh
/// and, on PostgreSQL, locks it for the caller's open transaction, so two clerks approving at once
/// cannot both post from the same old balances. After `dataSet().writeChanges(db)` inside the
/// transaction and its commit, the caller calls `dataSet().commitChanges()`.
class PartnerQuery
{
public:
    explicit PartnerQuery(foundation::Database& db, QString partnerCode = {});

    /// The code `reopen` reads (`BM`).
    void setPartnerCode(const QString& code) { m_code = code; }
    const QString& partnerCode() const { return m_code; }

    /// Reads the row of the partner code again, dropping unwritten edits. Throws DbError.
    void reopen();

    bool hasRow() const { return m_set.rowCount() > 0; }
    /// A field of the row; null without a row.
    QVariant value(const QString& field) const { return m_set.value(0, field); }
    void setValue(const QString& field, const QVariant& value) { m_set.setValue(0, field, value); }

    foundation::Database& database() { return m_db; }
    foundation::DataSet& dataSet() { return m_set; }
    const foundation::DataSet& dataSet() const { return m_set; }

private:
    foundation::Database& m_db;
    QString m_code;
    foundation::DataSet m_set;
};

/// How `UpdateMemberAccount` moves a sale on the member's account.
enum class MemberPosting {
    TakeBack = 0,         ///< the sale is taken back (un-approval of a sale, approval of a return)
    Post = 1,             ///< the sale is posted; a card payment beyond the card balance is refused
    PostWithoutCheck = 2, ///< posted without the card-balance check (documents from the branch interface)
};

/// Adds `amount` to (or, with `add` false, subtracts it from) one balance field of the partner row —
/// `YINSYE`, `YUSYE`, `YINFYE` or `YUFYE` — and sets `WLYE` := `YINSYE` - `YUSYE` - `YINFYE` + `YUFYE`.
/// Unless `keepOpen` is set the row is read afresh first (see `PartnerQuery::reopen`). An amount of 0
/// or a missing row changes nothing. Nothing is rounded. Throws DbError only when re-reading fails.
void UpdatePartnerBalance(PartnerQuery& partner, const QString& field, bool add, double amount, bool keepOpen);

/// Posts the sale of a document master (its row 0: `YJS`, `BCJF`, `JSFSLX`, `XJS`) to the member's
/// account on the partner row: spend, points, remaining points, the level band of `BM_HYJB` the
/// total points fall in, and with the card method (`JSFSLX` "2") the card and `YUSYE`, `WLYE`.
/// Partners that are not members (`DWLX` 2) are left alone. With `MemberPosting::Post`, a card
/// balance that would fall below 0 throws DbError "<MC>(<BM>)的卡中没有足够的金额支付！", so the
/// caller's transaction rolls back; the partner row is then left as it was. Errors of the level
/// query throw DbError as well, also before anything is changed.
void UpdateMemberAccount(PartnerQuery& partner, const foundation::DataSet& master, MemberPosting direction);

} // namespace posting
