/*
 * Edits the permission groups in memory and writes all changes back together. Call open first: it
 * binds the data set to a field catalogue, reads the rows and names the table and key for the
 * later update. appendGroup, setCode and deleteGroup then touch only the data set, until save has
 * checked the codes and applies the changes.
 */
#include "administration/permission_groups.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/codes.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

namespace administration {
namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kTable = QStringLiteral("BM_QXZ");

} // namespace

PermissionGroups::PermissionGroups(foundation::Prompter& prompter) : m_prompter(prompter) {}

PermissionGroups::~PermissionGroups() = default;

bool PermissionGroups::open()
{
    return foundation::reportFailure(
               kCaption,
               [this] {
                   foundation::Database& db = foundation::dm().accountSet();
                   auto catalogue = std::make_unique<foundation::Catalogue>(
                       foundation::Catalogue::fromDatabase(db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
                   // The data set lets go of the old catalogue before the assignment below
                   // destroys it, or it would hold a dangling pointer. The new one is built in a
                   // local first, so a failed read leaves the old pair in place.
                   m_groups.setCatalogue(nullptr);
                   m_catalogue = std::move(catalogue);
                   // The catalogue's widths are checked before anything is written.
                   m_groups.setCatalogue(m_catalogue.get());
                   // The order by code matters beyond display, because appendGroup starts from the
                   // code in the last row.
                   m_groups.open(db, QStringLiteral("select * from BM_QXZ order by BM") + db.dialect().textOrder());
                   m_groups.setUpdateTable(kTable, {QStringLiteral("BM")});
               })
        .ok();
}

int PermissionGroups::appendGroup()
{
    // Read before the append, since the new row with its empty code would otherwise be the last
    // one. Rows not yet saved count too, so two appends in a row build on each other.
    QString code =
        m_groups.rowCount() > 0 ? m_groups.value(m_groups.rowCount() - 1, QStringLiteral("BM")).toString() : QString();
    const int row = m_groups.append();
    const auto next = foundation::reportFailure(kCaption, [&code] {
        foundation::GetNextCode(code, QString(), QStringLiteral("01"), QString(), kTable);
        return code;
    });
    // If no code could be worked out, the row still appears with an empty one, and save refuses it
    // until a code is typed.
    m_groups.setValue(row, QStringLiteral("BM"), next.valueOr(QString()));
    m_groups.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    return row;
}

bool PermissionGroups::setCode(int row, const QString& code)
{
    if (code.isEmpty())
        return false;
    // A failed look-up counts as "exists", so a code that could not be checked is not taken.
    const bool exists =
        foundation::reportFailure(kCaption, [&code] { return foundation::CodeExists(kTable, code); }).valueOr(true);
    if (exists)
        return false;
    m_groups.setValue(row, QStringLiteral("BM"), code);
    return true;
}

void PermissionGroups::deleteGroup(int row)
{
    // A row outside the set, such as -1, is ignored.
    if (row >= 0 && row < m_groups.rowCount())
        m_groups.remove(row);
}

bool PermissionGroups::save()
{
    // Every row is checked before the first write, and the first empty code ends the save with all
    // edits still in memory.
    for (int row = 0; row < m_groups.rowCount(); ++row) {
        if (m_groups.value(row, QStringLiteral("BM")).toString().isEmpty()) {
            m_prompter.message(kCaption, QStringLiteral("当前行[编码]还没有填呢！"), foundation::MessageIcon::Warning);
            return false;
        }
    }
    const bool saved = foundation::reportFailure(kCaption, QStringLiteral("保存失败！原因："), [this] {
                           m_groups.applyUpdates(foundation::dm().accountSet());
                       }).ok();
    if (saved)
        m_prompter.message(kCaption, QStringLiteral("保存成功！"));
    return saved;
}

} // namespace administration
