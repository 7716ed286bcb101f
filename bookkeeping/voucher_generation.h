#pragma once
// Voucher generation (编制记帐凭证): turns the approved, unbooked documents of the ticked types into
// approved machine vouchers dated the generation date, writes each voucher's number into its
// document's `PZH`, and takes back the vouchers of the last generation date. Each type is one
// transaction: a type that fails is rolled back and reported, and the run goes on with the next.
// `TFormZW_MakeJzpz` binds its widgets to this.

#include "bookkeeping/voucher_lines.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace foundation {
class Database;
class Prompter;
} // namespace foundation

namespace bookkeeping {

/// A row of the type list: a row of `GG_PZ` with `IsVoucher` "T".
struct VoucherType
{
    QString code;     ///< `ShortName`
    QString fullName; ///< `FullName`
    bool ticked = false;
};

class VoucherGeneration : public QObject
{
    Q_OBJECT
public:
    explicit VoucherGeneration(foundation::Prompter& prompter, const PostingRules& rules = PostingRules::standard(),
                               QObject* parent = nullptr);

    /// `FormCreate`: the roles, the generation date (the working date, kept inside the current period
    /// while periods are enabled), the last generation date and the type list with their stored ticks.
    /// False after a read failure was shown.
    bool open();

    const QList<VoucherType>& types() const { return m_types; }
    void setTicked(int row, bool ticked);
    /// `SetAllTicks`: "全选" and "全撤".
    void SetAllTicks(bool ticked);

    QDate generationDate() const { return m_date; }
    void setGenerationDate(const QDate& date) { m_date = date; }
    /// The latest date of a generated voucher; 1899-12-30 when there is none.
    QDate lastGenerationDate() const { return m_lastDate; }
    const AccountRoles& roles() const { return m_roles; }

    /// A run or take-back is going on: a second one is refused until it ends.
    bool running() const { return m_running; }
    /// The prompt line "提示：".
    const QString& prompt() const { return m_prompt; }
    /// The documents the runs of this window left unbooked, one line each.
    const QStringList& log() const { return m_log; }

    /// `btJGClick`: every ticked type with a routine, in list order.
    void generate();
    /// `btFJGClick`: the ticked types' vouchers of the last generation date.
    void takeBack();

signals:
    void promptChanged(const QString& prompt);
    void runningChanged(bool running);
    void lastGenerationDateChanged(const QDate& date);
    void logged(const QString& line);

private:
    /// The period message for the date named `dateName`, or empty while `date` lies inside the
    /// current period (or periods are not enabled).
    QString periodRefusal(const QDate& date, const QString& dateName) const;
    /// One type in its own transaction; a failure is reported and leaves nothing of the type.
    void generateType(const VoucherType& type, const PostingRule& rule);
    void writeVouchers(const DocumentVouchers& vouchers, const QString& number, const VoucherType& type);
    void takeBackType(const VoucherType& type);
    void LoadLastGenerationDate();
    void setPrompt(const QString& text);
    void setRunning(bool running);
    void addLog(const QString& line);

    foundation::Prompter& m_prompter;
    const PostingRules& m_rules;
    AccountRoles m_roles;
    QList<VoucherType> m_types;
    QDate m_date;
    QDate m_lastDate;
    bool m_running = false;
    QString m_prompt;
    QStringList m_log;
    int m_serial = 0; ///< the last serial of the run's date drawn so far
};

} // namespace bookkeeping
