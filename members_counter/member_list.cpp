/*
 * Builds the conditions of the member grid and applies the member rules to the rows it has loaded.
 * A refresh checks the viewing right and then loads a page, for which listSource names the table
 * and listCondition joins the fixed, birthday, filter and dialog conditions. The editing methods
 * work on the rows held in partners() and check the row index they are given; deletion first asks
 * the database whether the member can go.
 */
#include "members_counter/member_list.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/lunar_calendar.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

#include <cmath>

namespace members_counter {
namespace {

const QString kNotice = QStringLiteral("提示：");

// Ignores letter case, so a caller may pass "ljjf" as well as "LJJF".
bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A null value counts as 0, so a difference can be formed for a member that has no amounts yet.
double numberOf(const foundation::DataSet& rows, int row, const char* field)
{
    return rows.value(row, QLatin1String(field)).toDouble();
}

} // namespace

// Turns the days text into one target day and matches only the end of SR, so the year of birth
// plays no part. With a working date of 30 December and "3" the target is 2 January and the
// Gregorian pattern "%01-02". Text that is not a whole number counts as 0 days; a negative number
// looks back.
foundation::Condition birthdayCondition(const QDate& workingDate, const QString& days, const QString& alias)
{
    bool whole = false;
    const int ahead = days.trimmed().toInt(&whole);
    const QDate target = workingDate.addDays(whole ? ahead : 0);
    const QString column = alias.isEmpty() ? QStringLiteral("SR") : alias + QStringLiteral(".SR");
    foundation::Condition c;
    c.sql = column + QStringLiteral(" like :birthday_solar");
    c.params << foundation::Param("birthday_solar", QStringLiteral("%") + target.toString(QStringLiteral("MM-dd")));
    // Outside the lunar calendar's range there is no lunar day: a bare "%" would list everyone.
    const QString lunar = foundation::SolarToLunar(target);
    if (!lunar.isEmpty()) {
        // Either calendar form is enough for a match. The result holds a bare OR, so code that
        // puts it next to an AND by hand must add brackets.
        c.sql += QStringLiteral(" or ") + column + QStringLiteral(" like :birthday_lunar");
        // The last four characters are the lunar month and day without a dash, so this pattern
        // differs in form from the dashed Gregorian one.
        c.params << foundation::Param("birthday_lunar", QStringLiteral("%") + lunar.right(4));
    }
    return c;
}

MemberList::MemberList()
{
    setKind(foundation::kMemberKind);
}

// The flag marks the columns exported as numbers; the others go out as text, so a code such as
// "001" keeps its zeros. excelColumns follows this list, so a column added here appears in the
// export too.
QList<MemberColumn> MemberList::columns()
{
    return {
        {QStringLiteral("BM"), QStringLiteral("会员编码")},
        {QStringLiteral("MC"), QStringLiteral("会员名称")},
        {QStringLiteral("XB"), QStringLiteral("性别")},
        {QStringLiteral("SR"), QStringLiteral("生日")},
        {QStringLiteral("HYJB"), QStringLiteral("会员级别")},
        {QStringLiteral("SYJG"), QStringLiteral("适用价格")},
        {QStringLiteral("SYZK"), QStringLiteral("适用折扣"), true},
        {QStringLiteral("DH"), QStringLiteral("电话")},
        {QStringLiteral("SJ"), QStringLiteral("手机")},
        {QStringLiteral("CZ"), QStringLiteral("传真")},
        {QStringLiteral("DZ"), QStringLiteral("地址")},
        {QStringLiteral("SFZ"), QStringLiteral("身份证号")},
        {QStringLiteral("XQAH"), QStringLiteral("兴趣爱好")},
        {QStringLiteral("DWZY"), QStringLiteral("单位职业")},
        {QStringLiteral("LJXF"), QStringLiteral("累计消费"), true},
        {QStringLiteral("LJJF"), QStringLiteral("累计积分"), true},
        {QStringLiteral("DXJF"), QStringLiteral("兑现积分"), true},
        {QStringLiteral("SYJF"), QStringLiteral("剩余积分"), true},
        {QStringLiteral("CARD_CZ"), QStringLiteral("累计充值"), true},
        {QStringLiteral("CARD_XF"), QStringLiteral("累计卡消费"), true},
        {QStringLiteral("CARD_YE"), QStringLiteral("卡余额"), true},
        {QStringLiteral("YUSYE"), QStringLiteral("预收账款"), true},
        {QStringLiteral("YINSYE"), QStringLiteral("应收账款"), true},
        {QStringLiteral("ZJXFRQ"), QStringLiteral("最近消费日期")},
        {QStringLiteral("DJRQ"), QStringLiteral("登记日期")},
        {QStringLiteral("JP"), QStringLiteral("简拼")},
    };
}

QList<foundation::ExcelColumn> MemberList::excelColumns()
{
    QList<foundation::ExcelColumn> excel;
    for (const MemberColumn& c : columns()) {
        const auto kind = c.number ? foundation::ExcelColumnKind::Number : foundation::ExcelColumnKind::Text;
        excel << foundation::ExcelColumn{c.field, c.caption, kind, 2, true};
    }
    return excel;
}

// setAccountField looks a name up here in upper case, so the entries must be written in capitals.
const QStringList& MemberList::accountFields()
{
    static const QStringList fields{QStringLiteral("LJXF"),   QStringLiteral("LJJF"),    QStringLiteral("DXJF"),
                                    QStringLiteral("SYJF"),   QStringLiteral("CARD_CZ"), QStringLiteral("CARD_XF"),
                                    QStringLiteral("CARD_YE")};
    return fields;
}

// Not the same set as accountFields: the spend LJXF can be typed but has no sum, while YUSYE and
// YINSYE are summed but cannot be typed.
const QStringList& MemberList::totalFields()
{
    static const QStringList fields{QStringLiteral("LJJF"),    QStringLiteral("DXJF"),    QStringLiteral("SYJF"),
                                    QStringLiteral("CARD_CZ"), QStringLiteral("CARD_XF"), QStringLiteral("CARD_YE"),
                                    QStringLiteral("YUSYE"),   QStringLiteral("YINSYE")};
    return fields;
}

// setAccountField asks this again for each value, so the rule holds even when a caller leaves the
// cells open.
bool MemberList::accountEditable()
{
    return foundation::dm().context().loginName.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0;
}

// Only stores the choice; it takes effect at the next refresh, when listCondition reads it.
void MemberList::setBirthdayFilter(bool on, const QString& days)
{
    m_birthday = on;
    m_birthdayDays = days;
}

bool MemberList::refresh(foundation::PageState& state, const QString& filterItem, const QString& filterText)
{
    // The right is tested before the load, so a refused refresh runs no list query.
    if (foundation::LacksOtherRight(this, QStringLiteral("HY_SEE")))
        return false;
    return load(state, filterItem, filterText);
}

foundation::PageSource MemberList::listSource() const
{
    return {QStringLiteral("BM_WLDW ") + kMemberAlias, QStringLiteral("BM"), QStringLiteral("*")};
}

foundation::Condition MemberList::listCondition(const QString& filterItem, const QString& filterText) const
{
    // The kind 2 and the flag "T" are the values importRowCheck writes as well. Change them in
    // both places, or imported rows would not show in this list.
    foundation::Condition c{kMemberAlias + QStringLiteral(".DWLX=:dwlx and ") + kMemberAlias +
                                QStringLiteral(".QY_FLAG=:qy_flag"),
                            {{"dwlx", 2}, {"qy_flag", QStringLiteral("T")}}};
    // The days are counted from the session's working date, and the alias has to match the one in
    // listSource.
    if (m_birthday)
        c = foundation::joinConditions(
            c, birthdayCondition(foundation::dm().context().workingDateOrToday(), m_birthdayDays, kMemberAlias));
    c = foundation::joinConditions(c, foundation::PartnerFilterCondition(filterItem, filterText, kMemberAlias, 2));
    // The dialog's text names its columns by the same alias and is joined together with its own
    // parameters.
    return foundation::joinConditions(c, {m_dialogCondition.text, m_dialogCondition.params});
}

int MemberList::appendMember()
{
    foundation::DataSet& rows = partners();
    const int last = rows.rowCount() - 1;
    // The level decides the source of three values at once: a last row without a level hands on
    // neither its price set nor its discount, even if it has them. The sex is taken from the last
    // row in either case, and is null for an empty list.
    const bool fromLast = last >= 0 && !rows.value(last, QStringLiteral("HYJB")).toString().isEmpty();
    const QVariant sex = last >= 0 ? rows.value(last, QStringLiteral("XB")) : QVariant();
    const QVariant level = fromLast ? rows.value(last, QStringLiteral("HYJB")) : QVariant(memberDefaults().level);
    const QVariant priceSet =
        fromLast ? rows.value(last, QStringLiteral("SYJG")) : QVariant(memberDefaults().priceColumn);
    const QVariant discount = fromLast ? rows.value(last, QStringLiteral("SYZK")) : QVariant(memberDefaults().discount);
    const int row = appendPartner();
    // Written after the append, so that the inherited values replace whatever appendPartner has
    // put into these four columns.
    rows.setValue(row, QStringLiteral("XB"), sex);
    rows.setValue(row, QStringLiteral("HYJB"), level);
    rows.setValue(row, QStringLiteral("SYJG"), priceSet);
    rows.setValue(row, QStringLiteral("SYZK"), discount);
    return row;
}

bool MemberList::setLevel(int row, const QString& level)
{
    foundation::DataSet& rows = partners();
    if (row < 0 || row >= rows.rowCount())
        return false;
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        QSqlQuery q = foundation::dm().accountSet().exec(QStringLiteral("select JG,ZK from BM_HYJB where BM=:bm"),
                                                         {{"bm", level}});
        // Comes after the query, so a database error leaves the row as it was. A level without a
        // row in BM_HYJB is still written, and the price set and discount then keep their values.
        rows.setValue(row, QStringLiteral("HYJB"), level);
        if (q.next()) {
            rows.setValue(row, QStringLiteral("SYJG"), q.value(0));
            rows.setValue(row, QStringLiteral("SYZK"), q.value(1));
        }
    });
    return outcome.ok();
}

bool MemberList::setAccountField(int row, const QString& field, double value)
{
    foundation::DataSet& rows = partners();
    // The refusals stand before the first write, so a false result means an unchanged row.
    if (row < 0 || row >= rows.rowCount() || !accountEditable() || !accountFields().contains(field.toUpper()))
        return false;
    rows.setValue(row, field.toUpper(), value);
    // A remainder is worked out anew whenever one of its parts is typed: LJJF 500 and DXJF 120
    // give SYJF 380. A value typed into SYJF or CARD_YE itself is stored as typed and lasts until
    // one of its parts is typed again.
    if (isField(field, "LJJF") || isField(field, "DXJF"))
        rows.setValue(row, QStringLiteral("SYJF"), numberOf(rows, row, "LJJF") - numberOf(rows, row, "DXJF"));
    if (isField(field, "CARD_CZ") || isField(field, "CARD_XF"))
        rows.setValue(row, QStringLiteral("CARD_YE"), numberOf(rows, row, "CARD_CZ") - numberOf(rows, row, "CARD_XF"));
    return true;
}

bool MemberList::mayDeleteMember(int row)
{
    foundation::DataSet& rows = partners();
    if (row < 0 || row >= rows.rowCount())
        return false;
    // The checks run in order of right, balance and use, and the first refusal ends them. A
    // database error ends in valueOr(false), so a check that could not be made counts as a
    // refusal.
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        if (foundation::LacksOtherRight(this, QStringLiteral("HY_Delete")))
            return false;
        const QString code = rows.value(row, QStringLiteral("BM")).toString();
        // The balances as stored: a row not saved yet has none.
        const double balance =
            foundation::dm()
                .accountSet()
                .scalar(QStringLiteral("select coalesce(YUSYE,0)+coalesce(YUFYE,0)+coalesce(YINSYE,0)+"
                                       "coalesce(YINFYE,0) from BM_WLDW where BM=:bm"),
                        {{"bm", code}})
                .toDouble();
        // Amounts are compared with a tolerance of half a cent: a rounding remainder of 0.004
        // passes as zero, 0.01 refuses.
        if (std::abs(balance) >= 0.005) {
            foundation::prompter().message(kNotice, QStringLiteral("当前行VIP会员往来金额不为零，不能删除！"),
                                           foundation::MessageIcon::Warning);
            return false;
        }
        return !foundation::CodeInUse(QStringLiteral("DWBM"), code, QStringLiteral("VIP会员"));
    });
    return outcome.valueOr(false);
}

bool MemberList::deleteMember(int row)
{
    if (!mayDeleteMember(row))
        return false;
    partners().remove(row);
    return true;
}

foundation::ImportRowCheck MemberList::importRowCheck() const
{
    // The function captures nothing, so it may outlive the list that handed it out.
    return [](foundation::DataSet& rows, int row) -> foundation::Result<void> {
        rows.setValue(row, QStringLiteral("DWLX"), 2);
        rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        return {};
    };
}

foundation::PageSizeSetting memberListPageSetting(const QString& section)
{
    return {section, 5};
}

} // namespace members_counter
