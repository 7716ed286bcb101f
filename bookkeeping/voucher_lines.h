#pragma once
// The lines every posting rule of voucher generation is made of: a document's vouchers are built in
// memory by its type's routine from these few kinds of line, checked, and only then written. A line
// whose account role has no code, or a voucher whose sides differ, leaves the document unbooked with
// one line of the run's log instead of a wrong voucher.

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace foundation {
class Database;
}

namespace bookkeeping {

/// The account roles the posting rules name, as the role table `GG_KM` calls them.
namespace role {
inline const QString Receivable = QStringLiteral("应收账款");
inline const QString Payable = QStringLiteral("应付账款");
inline const QString AdvanceReceived = QStringLiteral("预收账款");
inline const QString AdvancePaid = QStringLiteral("预付账款");
inline const QString OtherPayables = QStringLiteral("其它应付款");
inline const QString AssemblyFee = QStringLiteral("组装费用");
inline const QString MainRevenue = QStringLiteral("主营业务收入");
inline const QString SalesRevenue = QStringLiteral("商品销售收入");
inline const QString TransferRevenue = QStringLiteral("商品调拨收入");
inline const QString CostOfSales = QStringLiteral("主营业务成本");
inline const QString Stock = QStringLiteral("库存商品");
inline const QString UnsettledLosses = QStringLiteral("待处理财产损溢");
inline const QString UnsettledCurrentLosses = QStringLiteral("待处理流动资产损溢");
inline const QString TaxesPayable = QStringLiteral("应交税金");
inline const QString ValueAddedTax = QStringLiteral("增值税");
inline const QString InputTax = QStringLiteral("进项税额");
inline const QString OutputTax = QStringLiteral("销项税额");
inline const QString FinanceCosts = QStringLiteral("财务费用");
inline const QString CashDiscount = QStringLiteral("现金折扣");
} // namespace role

/// The account code of every role, resolved once when the generation window opens.
class AccountRoles
{
public:
    /// The 19 role names in the order the options list them.
    static const QStringList& names();
    /// Each role through `GetAccountCodeByName`: empty when none is assigned. Throws DbError.
    static AccountRoles resolve();

    /// The role's code; empty when it has none.
    QString code(const QString& name) const { return m_codes.value(name); }
    void setCode(const QString& name, const QString& code) { m_codes.insert(name, code); }

private:
    QHash<QString, QString> m_codes;
};

enum class Side { Debit, Credit };
/// When a line of a rule is written: also at zero, or only when its amount is not zero.
enum class Written { Always, NonZero };
enum class Tax { Input, Output };

/// Thrown by a line builder or the balance check: the document is left unbooked and `logLine` goes
/// to the run's log; the type's other documents go on.
struct SkippedDocument
{
    QString logLine;
};

/// One line of a generated voucher (`JZPZ_MX`).
struct GeneratedLine
{
    int number = 0; ///< `XH`
    Side side = Side::Debit;
    double amount = 0;
    QString km1;
    QString km2;
    QString km3;
    QString account;   ///< `KMBM`
    QString fullName;  ///< `KMQC`
    QString partner;   ///< `DWBM`
    QString warehouse; ///< `CKBM`
};

/// One generated voucher of a document: the master's `ID` is the voucher number plus `suffix`.
struct GeneratedVoucher
{
    QString suffix;
    QList<GeneratedLine> lines;
};

/// The document a posting routine works on and the vouchers it builds for it. A routine reads the
/// document's fields, opens a voucher with `beginVoucher` (one is open from the start) and adds its
/// lines in the order its rule lists them; every line is numbered from 1 within its voucher unless
/// the routine fixes a number with `setLineNumber`. The builders throw `SkippedDocument` for a role
/// without a code; `checkBalanced` for sides that differ by 0.01 or more.
class DocumentVouchers
{
public:
    /// `type` is the document type code, whose `_JS` table holds the settlement lines.
    DocumentVouchers(foundation::Database& db, const AccountRoles& roles, const QString& type, QSqlRecord document);

    const QString& type() const { return m_type; }
    /// The document's number `ID`.
    QString id() const;
    /// A field of the document's master row as text (empty for null) or as a number (0 for null).
    QString text(const QString& field) const;
    double amount(const QString& field) const;
    const QSqlRecord& document() const { return m_document; }

    /// Starts another voucher of the document, whose `ID` is the voucher number followed by `suffix`
    /// ("-1" revenue, "-2" cost); lines are numbered from 1 again. The first call on a document
    /// replaces the voucher opened at the start, as long as it has no line.
    void beginVoucher(const QString& suffix);
    /// The number the next line bears; later lines go on from it.
    void setLineNumber(int number) { m_nextNumber = number; }

    /// Partner line of a role: the role's code, then that code followed by the document's partner
    /// `DWBM`; full name "role - partner name(code)"; `DWBM` filled.
    void partnerLine(Side side, const QString& roleName, double amount, Written written = Written::Always);
    /// Warehouse line on "库存商品": its code followed by the warehouse code; `CKBM` filled.
    void warehouseLine(Side side, const QString& warehouse, const QString& warehouseName, double amount,
                       Written written = Written::Always);
    /// The document's own warehouse (`CKBM`, `CKMC`).
    void warehouseLine(Side side, double amount, Written written = Written::Always);
    /// One line per settlement line of the document (the type's `_JS` table) whose `JSJE` is not 0,
    /// in line order, each with its own account path and amount.
    void settlementLines(Side side);
    /// Input- or output-tax line: "应交税金", "增值税" and, when that optional role has a code, the
    /// third level "进项税额" or "销项税额".
    void taxLine(Side side, Tax tax, double amount, Written written = Written::Always);
    /// Role line of two roles: the first role's code, then the second's, under the rule's fixed
    /// full name (for example "财务费用 - 现金折扣").
    void roleLine(Side side, const QString& parentRole, const QString& roleName, const QString& fullName, double amount,
                  Written written = Written::Always);
    /// Role line of one role under the rule's fixed full name ("主营业务成本").
    void roleLine(Side side, const QString& roleName, const QString& fullName, double amount,
                  Written written = Written::Always);
    /// Copied line: the account path `KM1BM`, `KM2BM`, `KM3BM`, `KMBM`, `KMQC` of `source`, each
    /// field name with `prefix` before it (the transfer's "ZR_" and "ZC_").
    void copiedLine(Side side, const QSqlRecord& source, double amount, const QString& prefix = {});

    /// Rows of a statement about this document (lines of a line table, sums per warehouse); the
    /// document's number is bound as `:id`. Throws DbError.
    QList<QSqlRecord> rows(const QString& sql);

    /// Throws `SkippedDocument` ("[number]：借贷不平") when a voucher's debits and credits differ by
    /// 0.01 or more.
    void checkBalanced() const;
    const QList<GeneratedVoucher>& vouchers() const { return m_vouchers; }

private:
    /// The role's code; throws `SkippedDocument` ("[number]：科目角色[role]未设置") when it has none.
    QString required(const QString& roleName) const;
    void add(Side side, double amount, GeneratedLine line);

    foundation::Database& m_db;
    const AccountRoles& m_roles;
    QString m_type;
    QSqlRecord m_document;
    QList<GeneratedVoucher> m_vouchers;
    int m_nextNumber = 1;
};

/// The posting rule of one document type: how its documents are chosen and what each one posts.
struct PostingRule
{
    QString code;        ///< the document type code, e.g. "RKD"
    QString voucherWord; ///< `PZZ`: "记帐", "收", "付" or "转"
    /// Extra selection condition on the master table, program text (the transfer's "QR='T'").
    QString condition;
    /// Sales kinds take documents up to the last second of the generation date, the others up to
    /// its start.
    bool wholeDay = false;
    /// `Make<code>`: adds the document's vouchers and lines.
    std::function<void(DocumentVouchers&)> make;
};

/// The posting routines by type code. A file of rules adds its routines with its own `add…Rules`
/// function (bookkeeping/voucher_rules.h), and `standard()` calls each of those once.
class PostingRules
{
public:
    void add(PostingRule rule);
    /// Null when the type has no routine.
    const PostingRule* find(const QString& code) const;

    /// Every routine of the system.
    static const PostingRules& standard();

private:
    QHash<QString, PostingRule> m_rules;
};

} // namespace bookkeeping
