/*
 * Reads and writes the tips and the announcement of the current account set through two DataSet
 * wrappers. Each open runs its query and then names the table and key that later updates use, so
 * it has to come before post or save. A DbError, including the one accountSet throws when no
 * account set is open, ends here as a warning and a false result.
 */
#include "foundation/session/help_texts.h"

#include "foundation/core/prompter.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/session/data_module.h"

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("提示：");
const QString kMessageField = QStringLiteral("MSG");

} // namespace

TipList::TipList() = default;
TipList::~TipList() = default;

bool TipList::open()
{
    try {
        Database& db = dm().accountSet();
        // The new catalogue is built in a local first, so a failure while reading it leaves the
        // rows and their present catalogue untouched.
        auto catalogue = std::make_unique<Catalogue>(
            Catalogue::fromDatabase(db, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX")));
        // The rows hold a plain pointer to the catalogue owned by m_catalogue. It is detached
        // before the assignment destroys the old object, then pointed at the new one.
        m_rows.setCatalogue(nullptr);
        m_catalogue = std::move(catalogue);
        m_rows.setCatalogue(m_catalogue.get());
        m_rows.open(db, QStringLiteral("select * from GG_RJYL order BY ID"));
        m_rows.setUpdateTable(QStringLiteral("GG_RJYL"), {QStringLiteral("ID")});
    } catch (const DbError& e) {
        prompter().message(kCaption, e.message(), MessageIcon::Warning);
        return false;
    }
    return true;
}

bool TipList::post()
{
    // With nothing to write the result is true even when no account set is open, since accountSet
    // is not called.
    if (!m_rows.hasPendingChanges())
        return true;
    try {
        m_rows.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        prompter().message(kCaption, e.message(), MessageIcon::Warning);
        return false;
    }
    return true;
}

bool Announcement::open()
{
    try {
        m_settings.open(dm().accountSet(), QStringLiteral("select * from GG_XTBL "));
        m_settings.setUpdateTable(QStringLiteral("GG_XTBL"), {QStringLiteral("ID")});
    } catch (const DbError& e) {
        prompter().message(kCaption, e.message(), MessageIcon::Warning);
        return false;
    }
    return true;
}

bool Announcement::editable() const
{
    // Also guards text and setText, which read row 0 and the MSG field without a test of their
    // own.
    return m_settings.rowCount() > 0 && m_settings.hasField(kMessageField);
}

QString Announcement::text() const
{
    return editable() ? m_settings.value(0, kMessageField).toString() : QString();
}

void Announcement::setText(const QString& text)
{
    // An equal text is not set again, so a window can hand back its unchanged content without
    // touching the row.
    if (editable() && text != m_settings.value(0, kMessageField).toString())
        m_settings.setValue(0, kMessageField, text);
}

// There is no test for pending changes, unlike in TipList::post, so the success message also
// appears when nothing was edited.
bool Announcement::save()
{
    try {
        m_settings.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        prompter().message(kCaption, QStringLiteral("保存失败！原因：") + e.message(), MessageIcon::Warning);
        return false;
    }
    prompter().message(kCaption, QStringLiteral("保存成功！"));
    return true;
}

} // namespace foundation
