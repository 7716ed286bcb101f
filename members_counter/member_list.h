#pragma once
// The member list of "VIP会员管理": the enabled members (`BM_WLDW` rows of kind 2) one page at a time,
// narrowed by the filter, the birthday filter and the condition of the condition dialog (key "HYGL"),
// with the member account columns kept consistent while they are edited, the defaults of a new member
// taken from the last one shown, and the deletion refused while a member still has balances or
// documents. The partner picker's rules (codes, names, saving) apply to every row.

#include "foundation/exchange/excel_export.h"
#include "foundation/exchange/excel_import.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/partner_picker.h"
#include "foundation/rules/rights.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace members_counter {

/// The condition key of the members' condition items in `GG_CXXM`.
inline const QString kMemberConditionKey = QStringLiteral("HYGL");
/// The alias of `BM_WLDW` in the member list and the card list, which the condition items use.
inline const QString kMemberAlias = QStringLiteral("W");

/// One column of the member grid.
struct MemberColumn
{
    QString field;
    QString caption;
    bool number = false;
};

/// The birthday filter: the members whose `SR` ends with the day `days` after `workingDate` (the
/// working date itself when `days` is not a whole number), as lunar "mmdd" or as Gregorian "mm-dd".
/// A day outside the lunar calendar's range is matched in its Gregorian form only.
foundation::Condition birthdayCondition(const QDate& workingDate, const QString& days, const QString& alias);

class MemberList : public foundation::PartnerPicker
{
public:
    MemberList();

    /// The grid's columns in order.
    static QList<MemberColumn> columns();
    static QList<foundation::ExcelColumn> excelColumns();
    /// The account columns only the administrator types: spend, points and stored value.
    static const QStringList& accountFields();
    /// The columns whose sums the footer shows.
    static const QStringList& totalFields();
    /// Only the log-in name "admin" (any letter case) edits the account columns.
    static bool accountEditable();

    /// "过生日的会员(提前" … "天)": ticked, and the days box's text.
    void setBirthdayFilter(bool on, const QString& days);
    /// The condition chosen in the condition dialog; an empty one for none.
    void setDialogCondition(const foundation::SqlClause& condition) { m_dialogCondition = condition; }
    const foundation::SqlClause& dialogCondition() const { return m_dialogCondition; }

    /// The page of `state` under every condition. Refused without `HY_SEE`; false too after a
    /// database failure's warning.
    bool refresh(foundation::PageState& state, const QString& filterItem, const QString& filterText);

    /// A new member at the end: the next free code, and the sex, level, price set and discount of the
    /// last row shown (the default level's when that row has none). Its row.
    int appendMember();
    /// A level chosen for a row: its price set `JG` and discount `ZK` follow. False after a database
    /// failure's warning.
    bool setLevel(int row, const QString& level);
    /// An account column typed by the administrator: the remaining points and the card balance follow
    /// their parts. False for another column or another operator.
    bool setAccountField(int row, const QString& field, double value);

    /// Whether the row may be deleted: the other right `HY_Delete`, no balance left
    /// ("当前行VIP会员往来金额不为零，不能删除！"), and no table naming the member in `DWBM`. False
    /// too after a database failure's warning.
    bool mayDeleteMember(int row);
    /// Removes the row from the list after `mayDeleteMember`; the next save deletes it.
    bool deleteMember(int row);

    /// Rows an import appends get the member kind and the enabled flag only.
    foundation::ImportRowCheck importRowCheck() const;

protected:
    foundation::PageSource listSource() const override;
    foundation::Condition listCondition(const QString& filterItem, const QString& filterText) const override;

private:
    bool m_birthday = false;
    QString m_birthdayDays;
    foundation::SqlClause m_dialogCondition;
};

/// The page size of a member window: `PageSize` of its own section (`FormHY` in the back office,
/// `FormHY_POS` at the counter), capped by `PageSize5`.
foundation::PageSizeSetting memberListPageSetting(const QString& section = QStringLiteral("FormHY"));

} // namespace members_counter
