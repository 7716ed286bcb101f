/*
 * Loads one stored sale into memory, lets its lines be repriced there and writes them back under a
 * signer's name. CreateForDocument must succeed first, because the edits need the loaded lines and
 * the write needs the master row. Typed values then go through setLineText into the line set, the
 * signer box fills the signer, and BitBtn1Click checks the signer before write() stores everything
 * in one transaction. Until that commit the database is only read.
 */
#include "members_counter/counter_dialogs/signed_discount.h"

#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/line_arithmetic.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/security/password_hash.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

namespace members_counter {
namespace {

const QString kNotice = QStringLiteral("提示：");
// Compared after toUpper(), so a new entry must be in capitals. `SL` is not listed, so a quantity
// cannot be typed here.
const QStringList kEditableFields = {QStringLiteral("YJ"), QStringLiteral("YJ_HS"), QStringLiteral("ZK"),
                                     QStringLiteral("DJ"), QStringLiteral("DJ_HS"), QStringLiteral("JE"),
                                     QStringLiteral("RT"), QStringLiteral("SE"),    QStringLiteral("HJ")};

foundation::Database& db()
{
    return foundation::dm().accountSet();
}

// Adds up what is in memory, edits included. A null cell counts as 0 and a set without rows gives
// 0.
double sum(const foundation::DataSet& set, const char* field)
{
    double total = 0;
    for (int row = 0; row < set.rowCount(); ++row)
        total += set.value(row, QString::fromLatin1(field)).toDouble();
    return total;
}

} // namespace

SignedDiscount::SignedDiscount() = default;
SignedDiscount::~SignedDiscount() = default;

bool SignedDiscount::CreateForDocument(const QString& number)
{
    m_number = number;
    return foundation::reportFailure(
               kNotice,
               [&] {
                   m_catalogue = std::make_unique<foundation::Catalogue>(foundation::Catalogue::fromDatabase(
                       db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
                   // The lines get a raw pointer. m_catalogue is declared before m_lines and so is
                   // destroyed after it; keep that order.
                   m_lines.setCatalogue(m_catalogue.get());
                   m_lines.setUpdateTable(QStringLiteral("XSD_MX"), {QStringLiteral("ID"), QStringLiteral("XH")});
                   m_master.open(db(), QStringLiteral("select * from XSD_ZB where ID=:id"), {{"id", number}});
                   // Thrown as a DbError so that a deleted sale takes the same path as a failed
                   // query: shown by reportFailure, then false.
                   if (m_master.rowCount() == 0)
                       throw foundation::DbError(QStringLiteral("该单已被删除！"));
                   m_lines.open(db(), QStringLiteral("select * from XSD_MX where ID=:id order by XH"),
                                {{"id", number}});
                   m_employees.open(db(), QStringLiteral("select BM,MC from BM_YG where QY_FLAG='T' order by BM"));
               })
        .ok();
}

bool SignedDiscount::isEditableField(const QString& field)
{
    return kEditableFields.contains(field.toUpper());
}

// Works in three steps: check the text, assign it, recompute the line. A text that fails the check
// never reaches the line; a value that fails the recomputation is taken out again from a copy.
bool SignedDiscount::setLineText(int row, const QString& field, const QString& text)
{
    if (row < 0 || row >= m_lines.rowCount() || !isEditableField(field))
        return false;
    const QString name = field.toUpper();
    foundation::NumericField check;
    check.name = name;
    // Used when the catalogue does not know the table or the column; otherwise the column's own
    // decimals replace it.
    check.decimals = 4;
    if (const foundation::CatalogueTable* table = m_catalogue ? m_catalogue->table(QStringLiteral("XSD_MX")) : nullptr)
        if (const foundation::CatalogueColumn* column = table->column(name)) {
            check.decimals = column->decimals;
            check.label = column->comment;
        }
    if (foundation::IsInvalidNumericText(check, text))
        return false;

    // A value whose line arithmetic does not fit is refused: the line goes back as it was.
    QVariantList before;
    // The whole row is copied, not just the typed column, because the recomputation may already
    // have changed other columns when it fails.
    for (int column = 0; column < m_lines.fieldCount(); ++column)
        before << m_lines.value(row, column);
    // An emptied cell is stored as null, not as 0.
    m_lines.setValue(row, name, text.isEmpty() ? QVariant() : QVariant(text.toDouble()));
    if (foundation::RecalcDetailRow(name, m_lines, row, m_recalculate, foundation::LineSide::Sales))
        return true;
    for (int column = 0; column < m_lines.fieldCount(); ++column)
        m_lines.setValue(row, column, before.at(column));
    return false;
}

SignedDiscountTotals SignedDiscount::Calculate() const
{
    // The order must follow the fields of SignedDiscountTotals: quantity, amount, tax, total. All
    // four are doubles, so a swap would still compile.
    return {sum(m_lines, "SL"), sum(m_lines, "JE"), sum(m_lines, "SE"), sum(m_lines, "HJ")};
}

void SignedDiscount::DBLookupComboboxEh_QDRKeyValueChanged(const QString& code)
{
    // A code that is not in the list clears the signer just as an empty one does. Code and name
    // therefore belong to the same row, and an empty code is enough for BitBtn1Click to see that
    // nobody signs.
    const int row = code.isEmpty() ? -1 : m_employees.locate(QStringLiteral("BM"), code);
    m_signerCode = row < 0 ? QString() : code;
    m_signerName = row < 0 ? QString() : m_employees.value(row, QStringLiteral("MC")).toString();
}

// The checks run from signer to password to right, and the first one that fails decides the
// outcome. m_result is set only after a successful write, so a refused try leaves it as it was.
SignedDiscount::Outcome SignedDiscount::BitBtn1Click(const QString& password)
{
    if (m_signerCode.isEmpty()) {
        refuse(QStringLiteral("请先填写[签单人]！"));
        return Outcome::NoSigner;
    }
    QString stored;
    QString rights;
    QString rightCaption;
    const bool read =
        foundation::reportFailure(kNotice, [&] {
            // Password and rights are read at the moment of signing, so a change made since the
            // window opened counts.
            QSqlQuery q = db().exec(QStringLiteral("select MM,QX_QT from BM_YG where BM=:bm"), {{"bm", m_signerCode}});
            if (q.next()) {
                stored = q.value(0).toString();
                rights = q.value(1).toString();
            }
            rightCaption =
                db().scalar(QStringLiteral("select MC from GG_QX where ZJF=:zjf"), {{"zjf", kPriceAdjustmentRight}})
                    .toString();
        }).ok();
    if (!read)
        return Outcome::Failed;
    // The signer proves who signs with the log-in password, compared as the log-in compares it.
    if (!foundation::checkPassword(stored, password).accepted) {
        refuse(QStringLiteral("密码错,请重新填写！"));
        return Outcome::WrongPassword;
    }
    // The key is searched with its quotes. 'SJTZ' is found in a list such as 'AB','SJTZ', while a
    // longer key such as 'SJTZ2' does not match by accident.
    if (!rights.contains(u'\'' + kPriceAdjustmentRight + u'\'')) {
        // A right without its caption row is named by its key, so that the refusal still says which one.
        if (rightCaption.isEmpty())
            rightCaption = kPriceAdjustmentRight;
        refuse(QStringLiteral("对不起，您没有[") + rightCaption + QStringLiteral("]！\n\n") +
               QStringLiteral("请在[系统维护->权限设置->其它]中设置！"));
        return Outcome::NoRight;
    }
    const bool written = foundation::reportFailure(kNotice, QStringLiteral("保存失败！原因："), [&] { write(); }).ok();
    if (!written)
        return Outcome::Failed;
    const SignedDiscountTotals totals = Calculate();
    m_result = SignedDiscountResult{m_signerCode, m_signerName, totals.amount, totals.tax, totals.total};
    return Outcome::Signed;
}

void SignedDiscount::refuse(const QString& text) const
{
    foundation::prompter().message(kNotice, text, foundation::MessageIcon::Warning);
}

// Claims the master row first and writes the lines after it, so a lost claim throws before a line
// is touched. m_master keeps the old `VER` after a success; load the sale again before signing
// once more.
void SignedDiscount::write()
{
    foundation::Transaction transaction(db());
    // The sale is claimed as it was read: still unapproved and unchanged since, so that a posted sale
    // never gets new prices and nobody's later save is overwritten.
    const bool stamped = m_master.hasField(QStringLiteral("VER"));
    // With `VER` read as 5 the statement matches only a row still at 5 and sets it to 6. A null
    // counts as 0 on both sides. Without the column, `SH='F'` is the whole condition.
    QString sql = QStringLiteral("update XSD_ZB set QDR=:qdr");
    foundation::Params params = {{"qdr", m_signerName}, {"id", m_number}};
    if (stamped)
        sql += QStringLiteral(",VER=coalesce(VER,0)+1");
    sql += QStringLiteral(" where ID=:id and SH='F'");
    if (stamped) {
        sql += QStringLiteral(" and coalesce(VER,0)=:stamp");
        params << foundation::Param("stamp", m_master.value(0, QStringLiteral("VER")).toLongLong());
    }
    // No row updated means the sale was approved, deleted or saved by someone else since it was
    // read.
    if (db().execute(sql, params) != 1)
        throw foundation::DbError(QStringLiteral("该单已被其他操作员修改，请重新打开！"));
    m_lines.writeChanges(db());
    transaction.commit();
    // Comes after the database commit, so that lines whose write failed still count as changed and
    // can be written by the next try.
    m_lines.commitChanges();
}

} // namespace members_counter
