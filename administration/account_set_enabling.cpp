/*
 * Switches an account set between set-up and running periods by rewriting one settings row. The
 * row must be loaded first, because its ID, flag and period decide which way the switch goes and
 * which row is updated. A switch then passes the rights check, the check of the typed period when
 * enabling, and the confirmation before anything is written. The object's own fields and the
 * shared operator context change only after the write succeeded, so a refusal or failure leaves
 * both as they were.
 */
#include "administration/account_set_enabling.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace administration {
namespace {

const QString kCaption = QStringLiteral("提示：");

// Spaces around the number are accepted, and both bounds are included: with 1 to 12, " 12 " gives
// 12, while "13", "" and "3a" give no value.
std::optional<int> numberIn(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

QString numberText(int value)
{
    // Zero becomes an empty field, which numberIn refuses, so an unset period has to be typed
    // before enabling.
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

AccountSetEnabling::AccountSetEnabling(foundation::Prompter& prompter) : m_prompter(prompter) {}

QString AccountSetEnabling::actionCaption() const
{
    // Names the action that would come next, the opposite of the state stateText reports.
    return m_enabled ? QStringLiteral("帐套取消启用") : QStringLiteral("帐套启用");
}

QString AccountSetEnabling::stateText() const
{
    return m_enabled ? QStringLiteral("帐套已启用") : QStringLiteral("帐套未启用");
}

bool AccountSetEnabling::open()
{
    return foundation::reportFailure(kCaption,
                                     [this] {
                                         QSqlQuery q = foundation::dm().accountSet().exec(
                                             QStringLiteral("select * from GG_XTBL"));
                                         // Thrown before any field is assigned, so an empty table
                                         // leaves the object unchanged and open returns false.
                                         if (!q.next())
                                             throw foundation::DbError(QStringLiteral("系统参数表[GG_XTBL]没有数据！"));
                                         const QSqlRecord r = q.record();
                                         m_id = r.value(QStringLiteral("ID")).toInt();
                                         m_enabled = foundation::storedFlag(r.value(QStringLiteral("QYBJ")));
                                         m_year = r.value(QStringLiteral("QYND")).toInt();
                                         m_month = r.value(QStringLiteral("QYYF")).toInt();
                                         m_currentMonth = r.value(QStringLiteral("DQYF")).toInt();
                                         yearText = numberText(m_year);
                                         monthText = numberText(m_month);
                                     })
        .ok();
}

bool AccountSetEnabling::toggle(const void* owner)
{
    const bool enabling = !m_enabled;
    if (foundation::LacksOtherRight(owner, enabling ? QStringLiteral("ZTQY") : QStringLiteral("ZTQXQY")))
        return false;
    // Cancelling keeps these loaded values and ignores the typed texts.
    int year = m_year;
    int month = m_month;
    if (enabling) {
        // A period must exist: the carry-overs and the voucher dates work on it.
        const std::optional<int> typedYear = numberIn(yearText, 1000, 9999);
        if (!typedYear) {
            m_prompter.message(kCaption, QStringLiteral("[启用年度]不正确！"), foundation::MessageIcon::Warning);
            return false;
        }
        const std::optional<int> typedMonth = numberIn(monthText, 1, 12);
        if (!typedMonth) {
            m_prompter.message(kCaption, QStringLiteral("[启用月份]不正确！"), foundation::MessageIcon::Warning);
            return false;
        }
        year = *typedYear;
        month = *typedMonth;
    }
    // Taken before m_enabled flips; asked for again at the success message, actionCaption would
    // name the opposite action.
    const QString caption = actionCaption();
    if (m_prompter.ask(kCaption, QStringLiteral("您确信要[") + caption + QStringLiteral("]吗?"),
                       foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return false;

    foundation::OperatorContext& context = foundation::dm().context();
    const bool written =
        foundation::reportFailure(kCaption, caption + QStringLiteral("失败！原因："), [&] {
            const foundation::BusyCursor busy(m_prompter);
            foundation::Database& db = foundation::dm().accountSet();
            foundation::Transaction tx(db);
            // The current month goes back to the enabling month in both directions: a set enabled
            // from month 3 and now in month 8 is written with DQYF 3 when cancelled.
            const int rows = db.execute(
                QStringLiteral("update GG_XTBL set QYBJ=:qybj,QYND=:qynd,QYYF=:qyyf,DQYF=:dqyf where ID=:id"),
                {{"qybj", enabling ? QStringLiteral("T") : QStringLiteral("F")},
                 {"qynd", year},
                 {"qyyf", month},
                 {"dqyf", month},
                 {"id", m_id}});
            // No row matching the loaded ID counts as a failure, and the throw skips the commit.
            if (rows != 1)
                throw foundation::DbError(QStringLiteral("系统参数表[GG_XTBL]没有数据！"));
            tx.commit();
        }).ok();
    if (!written)
        return false;
    m_enabled = enabling;
    m_year = year;
    m_month = month;
    m_currentMonth = month;
    // Rewrites the typed form to the stored one, so " 05" shows as "5".
    yearText = numberText(year);
    monthText = numberText(month);
    context.accountSetEnabled = m_enabled;
    context.accountingYear = m_year;
    context.enablingMonth = m_month;
    context.currentMonth = m_currentMonth;
    m_prompter.message(kCaption, caption + QStringLiteral("成功！"));
    return true;
}

} // namespace administration
