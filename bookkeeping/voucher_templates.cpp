/*
 * Edits voucher templates (`BM_PZMB`) and the lines (`JZPZ_MB`) of the one that is current. `open`
 * loads the accounts and the templates and selects the first; `setCurrentTemplate` then reads the
 * lines of another by its code. Edits stay in the data sets, and codes of deleted templates in
 * `m_deleted`, until `save` checks both levels and writes everything in one transaction. Database
 * errors are caught here and shown as warnings.
 */
#include "bookkeeping/voucher_templates.h"

#include "bookkeeping/voucher.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/numeric_input.h"
#include "foundation/session/data_module.h"

#include <algorithm>

using foundation::DbError;
using foundation::prompter;

namespace bookkeeping {

namespace {

const QString kNotice = QStringLiteral("提示：");

foundation::Database& db()
{
    return foundation::dm().accountSet();
}

void warn(const QString& text)
{
    prompter().message(kNotice, text, foundation::MessageIcon::Warning);
}

} // namespace

bool VoucherTemplates::open()
{
    try {
        // `setLineAccountCode` looks accounts up in this set, so it has to be filled before any
        // line is edited.
        foundation::LoadAccountOpeningBalances(
            m_accounts,
            QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by BM") + db().dialect().textOrder(),
            QStringLiteral("fc"), 0);
        m_templates.setUpdateTable(QStringLiteral("BM_PZMB"), {QStringLiteral("BM")});
        m_templates.open(db(), QStringLiteral("select * from BM_PZMB order by BM") + db().dialect().textOrder());
        m_deleted.clear();
        // -1 stands for no current template; `currentCode` then returns an empty string, with
        // which `openLines` still runs its query.
        m_current = m_templates.rowCount() > 0 ? 0 : -1;
        openLines();
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    return true;
}

QString VoucherTemplates::currentCode() const
{
    return m_current >= 0 && m_current < m_templates.rowCount()
               ? m_templates.value(m_current, QStringLiteral("BM")).toString()
               : QString();
}

void VoucherTemplates::openLines()
{
    m_lines.setUpdateTable(QStringLiteral("JZPZ_MB"), {QStringLiteral("BM"), QStringLiteral("XH")});
    m_lines.open(db(), QStringLiteral("select * from JZPZ_MB where BM=:bm order by XH"), {{"bm", currentCode()}});
}

// A row outside the list deselects instead of being refused. If the lines cannot be read they are
// cleared, so that the previous template's lines are not shown under the new one.
void VoucherTemplates::setCurrentTemplate(int row)
{
    m_current = row >= 0 && row < m_templates.rowCount() ? row : -1;
    try {
        openLines();
    } catch (const DbError& e) {
        m_lines.clear();
        warn(e.message());
    }
}

int VoucherTemplates::addTemplate()
{
    // The last template in the list supplies the code that `GetNextCode` starts from; in an empty
    // list it starts from an empty one.
    QString code = m_templates.rowCount() > 0
                       ? m_templates.value(m_templates.rowCount() - 1, QStringLiteral("BM")).toString()
                       : QString();
    try {
        foundation::GetNextCode(code, QStringLiteral("*"), QStringLiteral("01"), QString(), QStringLiteral("BM_PZMB"));
    } catch (const DbError& e) {
        warn(e.message());
        return -1;
    }
    // Appended only after the code was found, so a failed lookup leaves no template without a code
    // behind.
    const int row = m_templates.append();
    m_templates.setValue(row, QStringLiteral("BM"), code);
    m_templates.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    // Comes after `BM` is set, because `openLines` selects by the code of the current row.
    setCurrentTemplate(row);
    return row;
}

bool VoucherTemplates::setTemplateCode(int row, const QString& text)
{
    if (row < 0 || row >= m_templates.rowCount() || text.isEmpty())
        return false;
    // An unchanged code is accepted before the lookup, which would otherwise find the template's
    // own stored row and refuse it.
    if (text == m_templates.value(row, QStringLiteral("BM")).toString())
        return true;
    try {
        if (foundation::CodeExists(QStringLiteral("BM_PZMB"), text))
            return false;
    } catch (const DbError& e) {
        warn(e.message());
        return false;
    }
    m_templates.setValue(row, QStringLiteral("BM"), text);
    return true;
}

void VoucherTemplates::setTemplateSummary(int row, const QString& text)
{
    if (row < 0 || row >= m_templates.rowCount())
        return;
    try {
        // When `summaryForText` gives no result the old summary stays as it was.
        if (const std::optional<QString> summary = summaryForText(text))
            m_templates.setValue(row, QStringLiteral("ZY"), *summary);
    } catch (const DbError& e) {
        warn(e.message());
    }
}

void VoucherTemplates::chooseTemplateSummary(int row)
{
    if (row < 0 || row >= m_templates.rowCount())
        return;
    // The template keeps the chosen summary's name, not its code; a cancelled choice changes
    // nothing.
    if (const auto chosen =
            foundation::pickers().ChooseCode(QStringLiteral("摘要"), QString(), QStringLiteral("BM_ZY")))
        m_templates.setValue(row, QStringLiteral("ZY"), chosen->name);
}

void VoucherTemplates::setTemplateValue(int row, const QString& field, const QVariant& value)
{
    if (row >= 0 && row < m_templates.rowCount() && m_templates.hasField(field))
        m_templates.setValue(row, field, value);
}

// Needs a current template with a code. `XH` counts from 1, so the line at row 0 gets 1; gaps left
// by `deleteLine` are closed later by `CheckMX`.
int VoucherTemplates::appendLine()
{
    if (currentCode().isEmpty() || m_lines.fieldCount() == 0)
        return -1;
    const int row = m_lines.append();
    m_lines.setValue(row, QStringLiteral("BM"), currentCode());
    m_lines.setValue(row, QStringLiteral("XH"), row + 1);
    return row;
}

bool VoucherTemplates::deleteLine(int row)
{
    if (row < 0 || row >= m_lines.rowCount())
        return false;
    m_lines.remove(row);
    return true;
}

// Copies the account's code path, code and full name into the line. A code that is not among the
// loaded accounts leaves the line untouched.
void VoucherTemplates::setLineAccountCode(int row, const QString& code)
{
    if (row < 0 || row >= m_lines.rowCount())
        return;
    const int account = m_accounts.locate(QStringLiteral("BM"), code);
    if (account < 0)
        return;
    // `ID` holds the codes from the top level down, separated by commas. A path of two codes fills
    // `KM1BM` and `KM2BM` and empties `KM3BM`, so no code of a deeper account chosen earlier
    // remains.
    const QStringList path = m_accounts.value(account, QStringLiteral("ID")).toString().split(QLatin1Char(','));
    for (int level = 1; level <= 3; ++level)
        m_lines.setValue(row, QStringLiteral("KM%1BM").arg(level),
                         level <= path.size() ? path.at(level - 1) : QString());
    m_lines.setValue(row, QStringLiteral("KMBM"), code);
    m_lines.setValue(row, QStringLiteral("KMQC"), m_accounts.value(account, QStringLiteral("QC")));
}

// Fills the same fields as `setLineAccountCode`, but from the picker's result, without a lookup in
// `m_accounts`.
void VoucherTemplates::chooseLineAccount(int row)
{
    if (row < 0 || row >= m_lines.rowCount())
        return;
    const std::optional<foundation::ChosenAccount> chosen = foundation::pickers().ChooseAccount(QStringLiteral("1"));
    if (!chosen)
        return;
    const QStringList path = chosen->codes();
    for (int level = 1; level <= 3; ++level)
        m_lines.setValue(row, QStringLiteral("KM%1BM").arg(level),
                         level <= path.size() ? path.at(level - 1) : QString());
    m_lines.setValue(row, QStringLiteral("KMBM"), chosen->code());
    m_lines.setValue(row, QStringLiteral("KMQC"), chosen->fullName);
}

void VoucherTemplates::setLineAmountText(int row, const QString& field, const QString& text)
{
    if (row < 0 || row >= m_lines.rowCount())
        return;
    foundation::NumericField amount;
    // Upper case first, so that the comparison below recognises `jfje` too; any other field gets
    // the credit label.
    amount.name = field.toUpper();
    amount.decimals = 2;
    amount.label = amount.name == u"JFJE" ? QStringLiteral("借方金额") : QStringLiteral("贷方金额");
    foundation::CheckNumericText(m_lines, row, amount, text);
}

// Removes the current template after a confirmation that preselects No. Only a template that was
// already stored enters `m_deleted`, since a newly inserted one has no saved lines to delete.
bool VoucherTemplates::deleteTemplate()
{
    if (m_current < 0 || m_current >= m_templates.rowCount())
        return false;
    if (prompter().ask(kNotice, QStringLiteral("您确信要删除当前行模板吗?"), foundation::Buttons::YesNo,
                       foundation::Answer::No) != foundation::Answer::Yes)
        return false;
    // The template and its lines go together with the next save: closing without it keeps both.
    if (m_templates.rowState(m_current) != foundation::DataSet::RowState::Inserted)
        m_deleted << m_templates.value(m_current, QStringLiteral("BM")).toString();
    m_templates.remove(m_current);
    // Keeps the position, so the following template becomes current. Deleting row 2 of three gives
    // min(2, 1) = 1, the new last row; deleting the only one gives -1.
    setCurrentTemplate(std::min(m_current, m_templates.rowCount() - 1));
    return true;
}

bool VoucherTemplates::CheckZB()
{
    for (int row = 0; row < m_templates.rowCount(); ++row) {
        if (m_templates.value(row, QStringLiteral("BM")).toString().isEmpty()) {
            // The warning speaks of the current row, so the template without a code is made
            // current first.
            m_current = row;
            warn(QStringLiteral("当前行[编码]还没有填呢！"));
            return false;
        }
    }
    return true;
}

// Prepares the current template's lines for writing: those without an account are dropped, the
// rest numbered without gaps. If the second of three has no account, the third moves up and its
// `XH` changes from 3 to 2.
bool VoucherTemplates::CheckMX()
{
    if (m_lines.fieldCount() == 0)
        return false;
    const QString code = currentCode();
    int row = 0;
    while (row < m_lines.rowCount()) {
        if (m_lines.value(row, QStringLiteral("KMBM")).toString().isEmpty()) {
            m_lines.remove(row);
            // `row` is not advanced, because the next line has moved into this position.
            continue;
        }
        if (m_lines.value(row, QStringLiteral("XH")).toInt() != row + 1)
            m_lines.setValue(row, QStringLiteral("XH"), row + 1);
        // The template's code may have been changed since its lines were read; they have to follow
        // it or they would no longer be found under it.
        if (m_lines.value(row, QStringLiteral("BM")).toString() != code)
            m_lines.setValue(row, QStringLiteral("BM"), code);
        ++row;
    }
    return true;
}

bool VoucherTemplates::save()
{
    if (!CheckZB() || !CheckMX())
        return false;
    try {
        foundation::Transaction tx(db());
        // Runs before the changes are written: a new template may have taken over a deleted one's
        // code, and its fresh lines would be lost if this delete came later.
        for (const QString& code : std::as_const(m_deleted))
            db().execute(QStringLiteral("delete from JZPZ_MB where BM=:bm"), {{"bm", code}});
        m_templates.writeChanges(db());
        m_lines.writeChanges(db());
        tx.commit();
    } catch (const DbError& e) {
        warn(QStringLiteral("保存失败！原因：") + e.message());
        return false;
    }
    // The pending states and `m_deleted` are cleared only after the database has committed, so
    // after a failure everything is still there for another try.
    m_templates.commitChanges();
    m_lines.commitChanges();
    m_deleted.clear();
    prompter().message(kNotice, QStringLiteral("保存成功！"), foundation::MessageIcon::Information);
    return true;
}

bool VoucherTemplates::hasUnsavedChanges() const
{
    return m_templates.hasPendingChanges() || m_lines.hasPendingChanges() || !m_deleted.isEmpty();
}

// Asks the user only when something is unsaved; otherwise closing is allowed at once.
bool VoucherTemplates::mayClose()
{
    return !hasUnsavedChanges() || foundation::ConfirmLeaveUnsaved();
}

} // namespace bookkeeping
