/*
 * Keeps one member row and its card rows in two data sets, lets them be edited in memory and
 * writes both together in save. start has to run first: it reads the validity days and the level
 * defaults that openMember and appendCard put into new rows. setCardNumber also works on the
 * database directly, because it looks for other holders of a number and deletes a card whose
 * member is gone. The validity days go round in a circle: read from the settings, changed by
 * setValidUntil, used for the next card and written back by saveValidityDays.
 */
#include "members_counter/member_card_issue.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/print/print_values.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/pinyin.h"
#include "foundation/session/data_module.h"
#include "purchasing_sales/member_service.h"

#include <QSqlQuery>

namespace members_counter {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kMembers = QStringLiteral("BM_WLDW");
constexpr qsizetype kPinyinWidth = 10; // `JP` is varchar(10)

// The date fields of member and cards are filled with midnight of the day, so no time of day gets
// into them.
QDateTime startOfDay(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

int cardValidityDays()
{
    return foundation::defaultIni().readInt(QStringLiteral("HY"), QStringLiteral("YXQX"), 365);
}

MemberCardIssue::MemberCardIssue() = default;

bool MemberCardIssue::start(const QString& memberCode)
{
    // Read before openMember, which may append a first card and compute its last valid day from
    // this number.
    m_validityDays = cardValidityDays();
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        // These defaults are needed before openMember too, since it copies them into the row of a
        // new member.
        foundation::GetTopMemberLevel(m_defaults.level, m_defaults.priceColumn, m_defaults.discount);
        QString code = memberCode;
        // Only an empty code asks for the next free one. A given code is opened as it is, and
        // becomes a new member if it has no row.
        if (code.isEmpty())
            foundation::GetNextCode(code, foundation::kMemberKind, QStringLiteral("0001"), QStringLiteral("dwlx"),
                                    kMembers);
        openMember(code);
    });
    return outcome.ok();
}

bool MemberCardIssue::loadMember(const QString& code)
{
    if (code.isEmpty())
        return false;
    return foundation::reportFailure(kNotice, [&] { openMember(code); }).ok();
}

void MemberCardIssue::openMember(const QString& code)
{
    foundation::Database& db = foundation::dm().accountSet();
    m_member.open(db, QStringLiteral("select * from BM_WLDW where BM=:bm"), {{"bm", code}});
    // Names the table and the key column by which save later writes this row.
    m_member.setUpdateTable(kMembers, {QStringLiteral("BM")});
    // No stored row means a new member. It exists only in this data set until save writes it.
    if (m_member.rowCount() == 0) {
        const int row = m_member.append();
        m_member.setValue(row, QStringLiteral("BM"), code);
        m_member.setValue(row, QStringLiteral("DWLX"), 2);
        m_member.setValue(row, QStringLiteral("HYJB"), m_defaults.level);
        m_member.setValue(row, QStringLiteral("SYJG"), m_defaults.priceColumn);
        m_member.setValue(row, QStringLiteral("SYZK"), m_defaults.discount);
        m_member.setValue(row, QStringLiteral("DJRQ"), startOfDay(foundation::dm().context().workingDateOrToday()));
        m_member.setValue(row, QStringLiteral("XYTS"), 360);
        m_member.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    }
    m_cards.open(db, QStringLiteral("select * from HY_CARD where KHBM=:bm order by CARD") + db.dialect().textOrder(),
                 {{"bm", code}});
    m_cards.setUpdateTable(QStringLiteral("HY_CARD"), {QStringLiteral("CARD")});
    // This applies to a stored member without cards as well as to a new one: member "0012" gets a
    // first card "0012". The card's member code and name are left for save to fill in.
    if (m_cards.rowCount() == 0)
        appendCard(code);
}

QString MemberCardIssue::memberCode() const
{
    return m_member.rowCount() > 0 ? m_member.value(0, QStringLiteral("BM")).toString() : QString();
}

bool MemberCardIssue::setName(const QString& name)
{
    if (m_member.rowCount() == 0)
        return false;
    // The name is set before the lookup and stays set if that fails; false then means that `JP`
    // has not followed it.
    m_member.setValue(0, QStringLiteral("MC"), name);
    const auto initials = foundation::reportFailure(kNotice, [&] { return foundation::GetPinyin(name); });
    if (!initials)
        return false;
    // A result of 14 letters is cut to its first 10 to fit the column.
    m_member.setValue(0, QStringLiteral("JP"), initials->left(kPinyinWidth));
    return true;
}

bool MemberCardIssue::setLevel(const QString& level)
{
    if (m_member.rowCount() == 0)
        return false;
    const auto outcome = foundation::reportFailure(kNotice, [&] {
        // The query runs before any field is set, so a database error leaves level, price set and
        // discount as they were.
        QSqlQuery q = foundation::dm().accountSet().exec(QStringLiteral("select JG,ZK from BM_HYJB where BM=:bm"),
                                                         {{"bm", level}});
        m_member.setValue(0, QStringLiteral("HYJB"), level);
        // A level without a row in BM_HYJB is still entered, but the price set and discount keep
        // their earlier values.
        if (q.next()) {
            m_member.setValue(0, QStringLiteral("SYJG"), q.value(0));
            m_member.setValue(0, QStringLiteral("SYZK"), q.value(1));
        }
    });
    return outcome.ok();
}

int MemberCardIssue::appendCard(const QString& number)
{
    const QDate today = foundation::dm().context().workingDateOrToday();
    const int row = m_cards.append();
    // Without a number the field stays unset, and save removes the row if nobody fills it in.
    if (!number.isEmpty())
        m_cards.setValue(row, QStringLiteral("CARD"), number);
    m_cards.setValue(row, QStringLiteral("FKRQ"), startOfDay(today));
    // With 90 validity days the card ends 90 days after the working date used for its issue.
    m_cards.setValue(row, QStringLiteral("YXQZ"), startOfDay(today.addDays(m_validityDays)));
    m_cards.setValue(row, QStringLiteral("STATE"), purchasing_sales::kCardInUse);
    m_cards.setValue(row, QStringLiteral("CZY"), foundation::dm().context().operatorName);
    return row;
}

bool MemberCardIssue::setCardNumber(int row, const QString& number)
{
    if (row < 0 || row >= m_cards.rowCount() || number.isEmpty())
        return false;
    // An unchanged number has to be accepted before the search, because the query below would find
    // this card's own stored row and report it as taken.
    if (m_cards.value(row, QStringLiteral("CARD")).toString() == number)
        return true;
    // No value means a database failure already shown, an empty text means the number is free, and
    // any other text is the refusal to display.
    const auto refusal = foundation::reportFailure(kNotice, [&]() -> QString {
        const auto usedBy = [](const QString& code, const QString& name) {
            return QStringLiteral("该卡号已被[") + code + u'-' + name + QStringLiteral("]使用!");
        };
        // The cards in memory are searched first, since a number typed into another row may not be
        // in the database yet.
        for (int other = 0; other < m_cards.rowCount(); ++other)
            if (other != row && m_cards.value(other, QStringLiteral("CARD")).toString() == number)
                return usedBy(memberCode(), m_member.value(0, QStringLiteral("MC")).toString());
        foundation::Database& db = foundation::dm().accountSet();
        // The left join returns the card even when its member row is missing. W.BM is then null,
        // which separates a stale card from one that is held.
        QSqlQuery holder = db.exec(QStringLiteral("select C.KHBM,W.BM,W.MC from HY_CARD C left join BM_WLDW W on "
                                                  "W.BM=C.KHBM where C.CARD=:card"),
                                   {{"card", number}});
        if (!holder.next())
            return {};
        if (!holder.value(1).isNull() && !holder.value(1).toString().isEmpty())
            return usedBy(holder.value(1).toString(), holder.value(2).toString());
        // The member of the stored card is gone: its card goes with it.
        db.exec(QStringLiteral("delete from HY_CARD where CARD=:card"), {{"card", number}});
        return {};
    });
    if (!refusal)
        return false;
    if (!refusal->isEmpty()) {
        foundation::prompter().message(kNotice, *refusal, foundation::MessageIcon::Warning);
        return false;
    }
    // Reached only when the number is free, so after a refusal or a failure the row still has its
    // old number.
    m_cards.setValue(row, QStringLiteral("CARD"), number);
    return true;
}

void MemberCardIssue::setValidUntil(int row, const QDate& date)
{
    if (row < 0 || row >= m_cards.rowCount() || !date.isValid())
        return;
    m_cards.setValue(row, QStringLiteral("YXQZ"), startOfDay(date));
    const QDate issued = foundation::toDateTime(m_cards.value(row, QStringLiteral("FKRQ"))).date();
    // If the new date is 90 days after the issue date, the next card from appendCard gets 90 days
    // too. Without a valid issue date the number stays as it was.
    if (issued.isValid())
        m_validityDays = static_cast<int>(issued.daysTo(date));
}

bool MemberCardIssue::save(Report report)
{
    if (m_member.rowCount() == 0)
        return false;
    // Returns false after its message, so that a check can show the text and leave save in one
    // statement.
    const auto missing = [](const QString& caption) {
        foundation::prompter().message(kNotice,
                                       QStringLiteral("当前行的[") + caption + QStringLiteral("]还没有填写呢！"),
                                       foundation::MessageIcon::Warning);
        return false;
    };
    if (memberCode().isEmpty())
        return missing(QStringLiteral("会员编码"));
    const QString name = m_member.value(0, QStringLiteral("MC")).toString();
    if (name.isEmpty())
        return missing(QStringLiteral("会员名称"));
    // Runs from the last row to the first, because removing a row moves up the ones after it and a
    // forward loop would skip one.
    for (int row = m_cards.rowCount() - 1; row >= 0; --row) {
        if (m_cards.value(row, QStringLiteral("CARD")).toString().isEmpty()) {
            m_cards.remove(row);
            continue;
        }
        // Cards appended in this window get their member code here. Equal values are not set
        // again, so a card that already agrees is left alone.
        if (m_cards.value(row, QStringLiteral("KHBM")).toString() != memberCode())
            m_cards.setValue(row, QStringLiteral("KHBM"), memberCode());
        if (m_cards.value(row, QStringLiteral("KHMC")).toString() != name)
            m_cards.setValue(row, QStringLiteral("KHMC"), name);
    }
    const auto written = foundation::reportFailure(kNotice, QStringLiteral("保存失败！原因："), [&] {
        foundation::Database& db = foundation::dm().accountSet();
        foundation::Transaction tx(db);
        m_cards.writeChanges(db);
        m_member.writeChanges(db);
        // The commit comes after both writes; an error in either one skips it.
        tx.commit();
    });
    if (!written)
        return false;
    // The data sets drop their pending state only after the database commit, so after a failed
    // save the edits are still there to be saved again.
    m_cards.commitChanges();
    m_member.commitChanges();
    if (report == Report::Shown)
        foundation::prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

foundation::Result<foundation::ResolvedFormat> MemberCardIssue::printFormat() const
{
    return foundation::documentFormatToPrint(kCardPrintKind);
}

foundation::PrintJob MemberCardIssue::printJob()
{
    foundation::PrintJob job;
    // The job holds pointers to the two data sets, so this object must outlive it.
    job.sources = {{QStringLiteral("SQL_ZB"), &m_member}, {QStringLiteral("SQL_MX"), &m_cards}};
    foundation::setDocumentPrintVariables(job, &m_member, &m_cards, QStringLiteral("SQL_MX"), QStringLiteral("会员卡"),
                                          0);
    const QString level = m_member.rowCount() > 0 ? m_member.value(0, QStringLiteral("HYJB")).toString() : QString();
    // The handler set up so far is captured before it is replaced, and this assignment must
    // therefore follow setDocumentPrintVariables. Names other than HYJB, in upper or lower case,
    // are passed on to it. The level code is copied, so a later change of level does not affect
    // this job.
    job.variable = [level, shared = job.variable](const QString& variable) -> std::optional<QString> {
        if (variable.compare(u"HYJB", Qt::CaseInsensitive) != 0)
            return shared ? shared(variable) : std::nullopt;
        try {
            return foundation::dm()
                .accountSet()
                .scalar(QStringLiteral("select MC from BM_HYJB where BM=:bm"), {{"bm", level}})
                .toString();
        } catch (const foundation::DbError&) {
            // A print shows what it can; a level it cannot read stays empty.
            return QString();
        }
    };
    return job;
}

void MemberCardIssue::saveValidityDays() const
{
    foundation::IniFile& ini = foundation::defaultIni();
    // Stores the current number, for instance the 90 left by setValidUntil, which the next start
    // reads as its validity.
    ini.writeInt(QStringLiteral("HY"), QStringLiteral("YXQX"), m_validityDays);
    ini.save();
}

} // namespace members_counter
