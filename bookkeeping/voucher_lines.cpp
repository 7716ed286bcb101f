/*
 * Builds a document's vouchers in memory from a few kinds of line and holds the table of posting
 * rules that drive this. A rule's routine calls the line builders, which look up account codes in
 * the resolved roles, fill a line and pass it to add(), where it gets its number and joins the
 * voucher opened last. A missing required role or unequal sides throws SkippedDocument, so the
 * caller can drop the document before anything is written. The database is only read here, for
 * settlement lines and for rows a routine asks for.
 */
#include "bookkeeping/voucher_lines.h"

#include "bookkeeping/voucher_rules.h"
#include "foundation/db/database.h"
#include "foundation/rules/form_routines.h"

#include <QSqlQuery>

#include <cmath>

namespace bookkeeping {

namespace {

/// Amounts are compared as stored; this only absorbs the noise of subtracting two of them.
constexpr double kZero = 1e-9;

// The builders ask this before they look up any role, so a zero line that would not be written
// cannot cause the document to be skipped for a missing code.
bool skipped(double amount, Written written)
{
    return written == Written::NonZero && std::abs(amount) < kZero;
}

// A field name the record lacks gives an invalid value, which counts as null, so a misspelled name
// reads as empty text instead of failing.
QString field(const QSqlRecord& row, const QString& name)
{
    const QVariant v = row.value(name);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

const QStringList& AccountRoles::names()
{
    // resolve() asks for exactly these names. A role used by a rule but absent here would have no
    // code, and required() would then skip each document that needs it.
    static const QStringList list{role::Receivable,
                                  role::Payable,
                                  role::AdvanceReceived,
                                  role::AdvancePaid,
                                  role::OtherPayables,
                                  role::AssemblyFee,
                                  role::MainRevenue,
                                  role::SalesRevenue,
                                  role::TransferRevenue,
                                  role::CostOfSales,
                                  role::Stock,
                                  role::UnsettledLosses,
                                  role::UnsettledCurrentLosses,
                                  role::TaxesPayable,
                                  role::ValueAddedTax,
                                  role::InputTax,
                                  role::OutputTax,
                                  role::FinanceCosts,
                                  role::CashDiscount};
    return list;
}

AccountRoles AccountRoles::resolve()
{
    AccountRoles roles;
    for (const QString& name : names())
        roles.setCode(name, foundation::GetAccountCodeByName(name));
    return roles;
}

// ------------------------------------------------------------------------------------------------

DocumentVouchers::DocumentVouchers(foundation::Database& db, const AccountRoles& roles, const QString& type,
                                   QSqlRecord document)
    : m_db(db), m_roles(roles), m_type(type), m_document(std::move(document))
{
    // The list is never empty from here on, so add() can use back() even when a routine does not
    // call beginVoucher().
    m_vouchers.append(GeneratedVoucher{});
}

QString DocumentVouchers::id() const
{
    return text(QStringLiteral("ID"));
}

QString DocumentVouchers::text(const QString& name) const
{
    return field(m_document, name);
}

double DocumentVouchers::amount(const QString& name) const
{
    return m_document.value(name).toDouble();
}

void DocumentVouchers::beginVoucher(const QString& suffix)
{
    // With "-1" and then "-2", the first call names the voucher opened at the start and the second
    // appends another. Without this case the unnamed empty voucher would stay in front and be
    // written too.
    if (m_vouchers.size() == 1 && m_vouchers.front().lines.isEmpty() && m_vouchers.front().suffix.isEmpty())
        m_vouchers.front().suffix = suffix;
    else
        m_vouchers.append(GeneratedVoucher{suffix, {}});
    m_nextNumber = 1;
}

// For roles a line cannot do without. An unset role and an unknown role name both come back as an
// empty code and end the same way.
QString DocumentVouchers::required(const QString& roleName) const
{
    const QString code = m_roles.code(roleName);
    if (code.isEmpty())
        throw SkippedDocument{u'[' + id() + QStringLiteral("]：科目角色[") + roleName + QStringLiteral("]未设置")};
    return code;
}

void DocumentVouchers::add(Side side, double amount, GeneratedLine line)
{
    // After setLineNumber(5) the next line gets 5 and the one after it 6.
    line.number = m_nextNumber++;
    line.side = side;
    line.amount = amount;
    m_vouchers.back().lines.append(std::move(line));
}

// With role code 1131 and partner K001 the second level becomes 1131K001, which is also the
// posting account. The partner's account is composed this way and not looked up.
void DocumentVouchers::partnerLine(Side side, const QString& roleName, double amount, Written written)
{
    if (skipped(amount, written))
        return;
    const QString code = required(roleName);
    const QString partner = text(QStringLiteral("DWBM"));
    GeneratedLine line;
    line.km1 = code;
    line.km2 = code + partner;
    line.account = line.km2;
    line.fullName = roleName + QStringLiteral(" - ") + text(QStringLiteral("DWMC")) + u'(' + partner + u')';
    line.partner = partner;
    add(side, amount, std::move(line));
}

// Composes the account as partnerLine() does, but always under the stock role and with the
// warehouse code in place of the partner's.
void DocumentVouchers::warehouseLine(Side side, const QString& warehouse, const QString& warehouseName, double amount,
                                     Written written)
{
    if (skipped(amount, written))
        return;
    const QString code = required(role::Stock);
    GeneratedLine line;
    line.km1 = code;
    line.km2 = code + warehouse;
    line.account = line.km2;
    line.fullName = role::Stock + QStringLiteral(" - ") + warehouseName + u'(' + warehouse + u')';
    line.warehouse = warehouse;
    add(side, amount, std::move(line));
}

void DocumentVouchers::warehouseLine(Side side, double amount, Written written)
{
    warehouseLine(side, text(QStringLiteral("CKBM")), text(QStringLiteral("CKMC")), amount, written);
}

// The statement filters zero amounts itself, so there is no Written choice. Its columns must
// include the five that copiedLine() reads without a prefix.
void DocumentVouchers::settlementLines(Side side)
{
    // The type code comes from the fixed list of generated types, never from the database.
    const QString sql = QStringLiteral("select JSJE,KM1BM,KM2BM,KM3BM,KMBM,KMQC from ") + m_type +
                        QStringLiteral("_JS where ID=:id and JSJE<>0 order by XH");
    for (const QSqlRecord& row : rows(sql))
        copiedLine(side, row, row.value(QStringLiteral("JSJE")).toDouble());
}

void DocumentVouchers::taxLine(Side side, Tax tax, double amount, Written written)
{
    if (skipped(amount, written))
        return;
    const QString& third = tax == Tax::Input ? role::InputTax : role::OutputTax;
    GeneratedLine line;
    line.km1 = required(role::TaxesPayable);
    line.km2 = required(role::ValueAddedTax);
    // Read without required() because this level is optional: when it has no code, the line posts
    // to the second level and the full name ends there.
    line.km3 = m_roles.code(third);
    line.account = line.km3.isEmpty() ? line.km2 : line.km3;
    line.fullName = role::TaxesPayable + QStringLiteral(" - ") + role::ValueAddedTax;
    if (!line.km3.isEmpty())
        line.fullName += QStringLiteral(" - ") + third;
    add(side, amount, std::move(line));
}

// Unlike partnerLine(), the second level is the second role's own complete code, not the parent's
// code with something appended.
void DocumentVouchers::roleLine(Side side, const QString& parentRole, const QString& roleName, const QString& fullName,
                                double amount, Written written)
{
    if (skipped(amount, written))
        return;
    GeneratedLine line;
    line.km1 = required(parentRole);
    line.km2 = required(roleName);
    line.account = line.km2;
    line.fullName = fullName;
    add(side, amount, std::move(line));
}

void DocumentVouchers::roleLine(Side side, const QString& roleName, const QString& fullName, double amount,
                                Written written)
{
    if (skipped(amount, written))
        return;
    GeneratedLine line;
    line.km1 = required(roleName);
    line.account = line.km1;
    line.fullName = fullName;
    add(side, amount, std::move(line));
}

// Takes the account path as stored, without a role lookup, so an empty field does not skip the
// document. With prefix "ZR_" the first level is read from ZR_KM1BM.
void DocumentVouchers::copiedLine(Side side, const QSqlRecord& source, double amount, const QString& prefix)
{
    GeneratedLine line;
    line.km1 = field(source, prefix + QStringLiteral("KM1BM"));
    line.km2 = field(source, prefix + QStringLiteral("KM2BM"));
    line.km3 = field(source, prefix + QStringLiteral("KM3BM"));
    line.account = field(source, prefix + QStringLiteral("KMBM"));
    line.fullName = field(source, prefix + QStringLiteral("KMQC"));
    add(side, amount, std::move(line));
}

// The statement has to contain :id. All rows are copied out first, so the caller may run further
// statements while it walks through the result.
QList<QSqlRecord> DocumentVouchers::rows(const QString& sql)
{
    QSqlQuery& q = m_db.cached(sql);
    m_db.run(q, foundation::Params{{"id", m_document.value(QStringLiteral("ID"))}});
    QList<QSqlRecord> result;
    while (q.next())
        result.append(q.record());
    // The cached statement is used again for the next document with the same text, so its result
    // set is released here.
    q.finish();
    return result;
}

void DocumentVouchers::checkBalanced() const
{
    for (const GeneratedVoucher& voucher : m_vouchers) {
        // Totals start afresh for each voucher, so a surplus in one cannot hide a shortage in
        // another. A voucher without lines compares 0 with 0 and passes.
        double debit = 0;
        double credit = 0;
        for (const GeneratedLine& line : voucher.lines)
            (line.side == Side::Debit ? debit : credit) += line.amount;
        // Sides of 100.00 and 99.99 are refused, while 100.00 and 100.004 pass. Subtracting kZero
        // keeps a true difference of 0.01 from slipping under the limit through floating-point
        // noise.
        if (std::abs(debit - credit) >= 0.01 - kZero)
            throw SkippedDocument{u'[' + id() + QStringLiteral("]：借贷不平")};
    }
}

// ------------------------------------------------------------------------------------------------

void PostingRules::add(PostingRule rule)
{
    // Copied before the move, since argument evaluation order is not fixed and the key could
    // otherwise be read from an emptied rule. Adding a code again replaces its earlier rule.
    const QString code = rule.code;
    m_rules.insert(code, std::move(rule));
}

// The pointer leads into the hash, so a later add() can invalidate it. The table from standard()
// is const once built, so its pointers stay usable.
const PostingRule* PostingRules::find(const QString& code) const
{
    const auto it = m_rules.constFind(code);
    return it == m_rules.constEnd() ? nullptr : &it.value();
}

const PostingRules& PostingRules::standard()
{
    // Built on the first call and shared by all later ones; the language guarantees a single
    // initialization even with several threads.
    static const PostingRules rules = [] {
        PostingRules all;
        addStandardRules(all);
        return all;
    }();
    return rules;
}

} // namespace bookkeeping
