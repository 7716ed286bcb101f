/*
 * Books the documents of the ticked types and undoes such bookings. open() has to succeed first,
 * because it fills the account roles, the date and the type list that both runs read. generate()
 * and takeBack() then follow one pattern: check the date against the period, raise the running
 * flag, handle type after type in separate transactions, and reload the last generation date.
 * generate() works on the chosen date and lets each type's posting rule build vouchers in memory
 * before they are written; takeBack() works on the reloaded last date. The serial kept in the
 * object carries voucher numbering from one type to the next.
 */
#include "bookkeeping/voucher_generation.h"

#include "bookkeeping/voucher_numbers.h"
#include "bookkeeping/voucher_rules.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace bookkeeping {

namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kDone = QStringLiteral("完成！！");
// These two constants belong together: five digits end at 99999, so changing one requires the
// matching change in the other.
constexpr int kSerialDigits = 5;
constexpr int kLastSerial = 99999;

/// The origins that are not generated from documents: manual, carry-forward and salary vouchers.
const char* const kNotGenerated = "'SG','JZ','JTGZ','ZFGZ'";

foundation::Database& db()
{
    return foundation::dm().accountSet();
}

QString shortDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Keeps references to the prompter and the rules, so both must outlive this object. Nothing is
// read from the database before open().
VoucherGeneration::VoucherGeneration(foundation::Prompter& prompter, const PostingRules& rules, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_rules(rules)
{
}

bool VoucherGeneration::open()
{
    const auto opened = foundation::reportFailure(kCaption, [&] {
        m_roles = AccountRoles::resolve();
        m_prompt.clear();
        const foundation::OperatorContext& c = foundation::dm().context();
        m_date = c.workingDateOrToday();
        if (c.accountSetEnabled) {
            const QDate first(c.accountingYear, c.currentMonth, 1);
            // Moves the date to the nearer end of the period: for 2024-02, a working date of
            // 2024-01-20 becomes 2024-02-01 and 2024-03-05 becomes 2024-02-29.
            if (m_date < first)
                m_date = first;
            else if (m_date > first.addMonths(1).addDays(-1))
                m_date = first.addMonths(1).addDays(-1);
        }
        LoadLastGenerationDate();
        // Cleared before the query so that a second open() does not list the types twice; if this
        // query fails, the list stays empty.
        m_types.clear();
        QSqlQuery q =
            db().exec(QStringLiteral("select ShortName,FullName,IsMake from GG_PZ where IsVoucher=:t order by ID"),
                      {{"t", QStringLiteral("T")}});
        while (q.next())
            m_types.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString() == u"T"});
    });
    return bool(opened);
}

void VoucherGeneration::setTicked(int row, bool ticked)
{
    // A row outside the list is ignored, for example -1 when nothing is selected.
    if (row >= 0 && row < m_types.size())
        m_types[row].ticked = ticked;
}

void VoucherGeneration::SetAllTicks(bool ticked)
{
    for (qsizetype row = m_types.size() - 1; row >= 0; --row)
        m_types[row].ticked = ticked;
}

// An empty result means the date may be used, so callers test only for emptiness. The first and
// the last day of the month both count as inside.
QString VoucherGeneration::periodRefusal(const QDate& date, const QString& dateName) const
{
    const foundation::OperatorContext& c = foundation::dm().context();
    if (!c.accountSetEnabled)
        return {};
    const QDate first(c.accountingYear, c.currentMonth, 1);
    // One month forward and one day back gives the right month length: 2024-02-01 becomes
    // 2024-03-01, then 2024-02-29.
    const QDate last = first.addMonths(1).addDays(-1);
    if (date >= first && date <= last)
        return {};
    return QStringLiteral("当前会计期间是%1年%2月。\r\r[%3]应该介于%4至%5之间。")
        .arg(c.accountingYear)
        .arg(c.currentMonth)
        .arg(dateName, shortDate(first), shortDate(last));
}

void VoucherGeneration::generate()
{
    // processEvents() in the loop can deliver another click while this run is still active; the
    // nested call must end here, before it resets the serial.
    if (m_running)
        return;
    const QString refusal = periodRefusal(m_date, QStringLiteral("编制日期"));
    if (!refusal.isEmpty()) {
        m_prompter.message(kCaption, refusal, foundation::MessageIcon::Warning);
        return;
    }
    setRunning(true);
    {
        // The enclosing block ends the busy state before the final prompt and the end of the run
        // are announced.
        foundation::BusyCursor busy(m_prompter);
        m_serial = 0;
        for (const VoucherType& type : std::as_const(m_types)) {
            if (!type.ticked)
                continue;
            // The fixed list is checked before the rule lookup because the code becomes part of
            // table names in the SQL. A ticked type that fails either test is passed over without
            // a message.
            const PostingRule* rule = generatedTypes().contains(type.code) ? m_rules.find(type.code) : nullptr;
            if (!rule)
                continue;
            setPrompt(QStringLiteral("正在编制") + type.fullName + QStringLiteral("..."));
            generateType(type, *rule);
            // Lets the window repaint between types. It runs after the type's transaction has
            // ended, so event handlers do not act inside an open one.
            QCoreApplication::processEvents();
        }
        (void)foundation::reportFailure(kCaption, [&] { LoadLastGenerationDate(); });
    }
    setPrompt(kDone);
    setRunning(false);
}

// Selects the type's unbooked documents, builds and checks each one's vouchers, and writes them
// under the next serial. A skipped document only adds a log line, while any other exception leaves
// the lambda before the commit and undoes the whole type.
void VoucherGeneration::generateType(const VoucherType& type, const PostingRule& rule)
{
    foundation::Database& d = db();
    const QString prefix = m_date.toString(QStringLiteral("yyMMdd"));
    // Declared outside the lambda so that its value survives a failure. If the drawn machine
    // number ends in 00008, serial becomes 7 and the first document gets 00008, unless an earlier
    // type of this run already went further.
    int serial = m_serial;
    QStringList skipped;
    (void)foundation::reportFailure(
        kCaption, QStringLiteral("根据[") + type.fullName + QStringLiteral("]编制记帐凭证失败！原因："), [&] {
            foundation::Transaction tx(d);
            // The numbers of the type's documents follow the greatest stored one, and never one this
            // run drew for a type that failed.
            serial = std::max(serial, NextMachineVoucherNumber(d, m_date).right(kSerialDigits).toInt() - 1);
            QString sql = QStringLiteral("select * from ") + rule.code +
                          QStringLiteral("_ZB where RQ<=:rq and PZH is null and SH=:sh");
            if (!rule.condition.isEmpty())
                sql += QStringLiteral(" and ") + rule.condition;
            sql += QStringLiteral(" order by RQ,ID");
            // With 2024-03-15 as generation date, a document stamped 10:30 that day is taken when
            // wholeDay is set; otherwise only one stamped exactly midnight or earlier is.
            const QDateTime bound(m_date, rule.wholeDay ? QTime(23, 59, 59) : QTime(0, 0));
            // The records are copied and the query is closed before the rules and the writes send
            // statements of their own over the same database.
            QList<QSqlRecord> documents;
            {
                QSqlQuery q = d.exec(sql, {{"rq", bound}, {"sh", QStringLiteral("T")}});
                while (q.next())
                    documents.append(q.record());
            }
            for (const QSqlRecord& document : std::as_const(documents)) {
                DocumentVouchers vouchers(d, m_roles, rule.code, document);
                try {
                    rule.make(vouchers);
                    vouchers.checkBalanced();
                } catch (const SkippedDocument& s) {
                    // Leaves the loop pass before a serial is drawn, so a skipped document causes
                    // no gap in the numbers.
                    skipped.append(s.logLine);
                    continue;
                }
                // Checked before the increment, so 99999 is still handed out. The document after
                // it fails the type, including the documents already written in this transaction.
                if (serial >= kLastSerial)
                    throw foundation::DbError(QStringLiteral("编制日期%1的凭证号已用完！").arg(shortDate(m_date)));
                ++serial;
                // Date prefix plus padded serial: 2024-03-15 with serial 8 gives 24031500008. The
                // fixed width is what lets the last five digits be read back as the serial.
                const QString number = prefix + QStringLiteral("%1").arg(serial, kSerialDigits, 10, QLatin1Char('0'));
                writeVouchers(vouchers, number, type);
            }
            tx.commit();
        });
    // Runs after a failure too, so numbers drawn by a rolled-back type are not given to the next
    // one. The log lines follow only now, once the transaction is over.
    m_serial = serial;
    for (const QString& line : std::as_const(skipped))
        addLog(line);
}

// Must run inside the caller's transaction: a throw here relies on the rollback to remove what was
// already written for the type.
void VoucherGeneration::writeVouchers(const DocumentVouchers& vouchers, const QString& number, const VoucherType& type)
{
    foundation::Database& d = db();
    const QString operatorName = foundation::dm().context().operatorName;
    const QDateTime date(m_date, QTime(0, 0));
    // Claims the document before any voucher is inserted. If another user has booked it since the
    // selection, PZH is no longer null, no row changes, and the type is abandoned.
    QSqlQuery& document = d.cached(QStringLiteral("update ") + type.code +
                                   QStringLiteral("_ZB set PZH=:pzh where ID=:id and PZH is null"));
    d.run(document, foundation::Params{{"pzh", number}, {"id", vouchers.id()}});
    if (document.numRowsAffected() != 1)
        throw foundation::DbError(u'[' + vouchers.id() + QStringLiteral("]已被其他用户记帐！"));
    QSqlQuery& master = d.cached(QStringLiteral("insert into JZPZ_ZB (ID,RQ,PZZ,FJS,ZDR,SHR,DJLX,DJMC,DJID,PZH,SH) "
                                                "values (:id,:rq,:pzz,1,:zdr,:shr,:djlx,:djmc,:djid,:pzh,:sh)"));
    QSqlQuery& line =
        d.cached(QStringLiteral("insert into JZPZ_MX (ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JFJE,DFJE,DWBM,CKBM) "
                                "values (:id,:xh,:zy,:km1,:km2,:km3,:kmbm,:kmqc,:jf,:df,:dwbm,:ckbm)"));
    const QVariant summary = vouchers.document().value(QStringLiteral("ZY"));
    // Not null here, because generate() found a rule under the same code before it called
    // generateType().
    const PostingRule* rule = m_rules.find(type.code);
    auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    for (const GeneratedVoucher& voucher : vouchers.vouchers()) {
        // Vouchers of one document differ only in the suffix, such as 24031500008-1 and
        // 24031500008-2, and share the PZH that is stored in the document. takeBackType() finds
        // the document through that shared number.
        const QString id = number + voucher.suffix;
        d.run(master, foundation::Params{{"id", id},
                                         {"rq", date},
                                         {"pzz", rule->voucherWord},
                                         {"zdr", operatorName},
                                         {"shr", operatorName},
                                         {"djlx", type.code},
                                         {"djmc", type.fullName},
                                         {"djid", vouchers.id()},
                                         {"pzh", number},
                                         {"sh", QStringLiteral("T")}});
        for (const GeneratedLine& l : voucher.lines) {
            // The amount goes to one of the two columns and the other stays null rather than 0.
            const bool debit = l.side == Side::Debit;
            d.run(line, foundation::Params{{"id", id},
                                           {"xh", l.number},
                                           {"zy", summary},
                                           {"km1", orNull(l.km1)},
                                           {"km2", orNull(l.km2)},
                                           {"km3", orNull(l.km3)},
                                           {"kmbm", orNull(l.account)},
                                           {"kmqc", orNull(l.fullName)},
                                           {"jf", debit ? QVariant(l.amount) : QVariant()},
                                           {"df", debit ? QVariant() : QVariant(l.amount)},
                                           {"dwbm", orNull(l.partner)},
                                           {"ckbm", orNull(l.warehouse)}});
        }
    }
}

void VoucherGeneration::takeBack()
{
    if (m_running)
        return;
    // Checks the last generation date, not the chosen one. While periods are enabled, the 1899
    // placeholder for no voucher is refused here as well.
    const QString refusal = periodRefusal(m_lastDate, QStringLiteral("上次编制日期"));
    if (!refusal.isEmpty()) {
        m_prompter.message(kCaption, refusal, foundation::MessageIcon::Warning);
        return;
    }
    setRunning(true);
    {
        foundation::BusyCursor busy(m_prompter);
        for (const VoucherType& type : std::as_const(m_types)) {
            // Only the known types' tables are ever named in a statement.
            if (!type.ticked || !generatedTypes().contains(type.code))
                continue;
            setPrompt(QStringLiteral("正在反编制") + type.fullName + QStringLiteral("..."));
            takeBackType(type);
            QCoreApplication::processEvents();
        }
        (void)foundation::reportFailure(kCaption, [&] { LoadLastGenerationDate(); });
    }
    setPrompt(kDone);
    setRunning(false);
}

// Undoes one type for the last generation date. No posting rule is needed, since the stored
// vouchers alone tell what to remove.
void VoucherGeneration::takeBackType(const VoucherType& type)
{
    (void)foundation::reportFailure(kCaption, type.fullName + QStringLiteral("反制作记帐凭证失败！原因："), [&] {
        foundation::Database& d = db();
        // The whole day, whatever time a voucher of that date carries.
        const foundation::Params vouchersOfDay{{"from", QDateTime(m_lastDate, QTime(0, 0))},
                                               {"to", QDateTime(m_lastDate.addDays(1), QTime(0, 0))},
                                               {"djlx", type.code}};
        const QString ofDay = QStringLiteral("from JZPZ_ZB where RQ>=:from and RQ<:to and DJLX=:djlx");
        foundation::Transaction tx(d);
        // The master rows must go last: this update and the line deletion both find their targets
        // by a subquery on them. Deleting the masters first would leave the documents marked as
        // booked and the lines behind.
        d.execute(QStringLiteral("update ") + type.code + QStringLiteral("_ZB set PZH=null where PZH in (select PZH ") +
                      ofDay + u')',
                  vouchersOfDay);
        d.execute(QStringLiteral("delete from JZPZ_MX where ID in (select ID ") + ofDay + u')', vouchersOfDay);
        d.execute(QStringLiteral("delete ") + ofDay, vouchersOfDay);
        tx.commit();
    });
}

// Can throw, so callers wrap it in reportFailure(). After a take-back has removed all generated
// vouchers of a date, the maximum falls to the previous one, which the next take-back then works
// on.
void VoucherGeneration::LoadLastGenerationDate()
{
    const QVariant last = db().scalar(QStringLiteral("select max(RQ) from JZPZ_ZB where DJLX not in (") +
                                      QString::fromLatin1(kNotGenerated) + u')');
    const QDate date = last.isNull() ? QDate(1899, 12, 30) : foundation::toDateTime(last).date();
    // Emits only on a real change. The member starts as an invalid date, so the first successful
    // load emits even when there is no voucher.
    if (date != m_lastDate) {
        m_lastDate = date;
        emit lastGenerationDateChanged(date);
    }
}

void VoucherGeneration::setPrompt(const QString& text)
{
    m_prompt = text;
    emit promptChanged(text);
}

void VoucherGeneration::setRunning(bool running)
{
    // Set before the signal, so a slot that calls running() already sees the new state.
    m_running = running;
    emit runningChanged(running);
}

void VoucherGeneration::addLog(const QString& line)
{
    // The log grows over all runs of this object; neither open() nor generate() empties it.
    m_log.append(line);
    emit logged(line);
}

} // namespace bookkeeping
