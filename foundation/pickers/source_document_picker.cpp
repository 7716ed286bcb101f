/*
 * Fills the caller's data set with source documents, found either by period or by the start of
 * their number, and reports the number of a row. Both loads run through one wrapper that empties
 * the list, shows the busy cursor and turns a database failure into a warning and a false result.
 * The table name is spliced into the SQL text, so each query first has it checked against the
 * catalogue. Typing marks the number box as changed, and leaving the box uses up that mark.
 */
#include "foundation/pickers/source_document_picker.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

#include <QLoggingCategory>
#include <QTime>

namespace foundation {
namespace {

Q_LOGGING_CATEGORY(lcSourcePicker, "korrin.sourcepicker")

const QString kSection = QStringLiteral("Public");
const QString kLimitKey = QStringLiteral("LIMIT_WLDW");

} // namespace

bool limitToPartnerSetting()
{
    return defaultIni().readBool(kSection, kLimitKey, false);
}

void saveLimitToPartnerSetting(bool limit)
{
    IniFile& ini = defaultIni();
    ini.writeBool(kSection, kLimitKey, limit);
    ini.save();
}

bool isCatalogueTable(const QString& table)
{
    // The shape is tested first, so a malformed name is refused without a database query.
    if (!isPlainIdentifier(table))
        return false;
    return !dm().accountSet()
                .scalar(QStringLiteral("select TableName from GG_TB_ZB where TableName=:t"), {{"t", table}})
                .isNull();
}

SourceDocumentPicker::SourceDocumentPicker(DataSet& documents, const QString& table, const QString& partnerCode)
    : m_documents(documents), m_table(table), m_partnerCode(partnerCode)
{
}

QString SourceDocumentPicker::checkedTable()
{
    // The answer is kept for the life of the picker, so a refusal is logged once. If the catalogue
    // query throws, nothing is kept and the next load asks again.
    if (!m_tableKnown) {
        m_tableKnown = isCatalogueTable(m_table);
        if (!*m_tableKnown)
            qCWarning(lcSourcePicker) << "source-document picker: refused table name" << m_table;
    }
    return *m_tableKnown ? dm().accountSet().dialect().identifier(m_table) : QString();
}

bool SourceDocumentPicker::load(const std::function<bool()>& open)
{
    // Old rows go before the new query runs, so a refused table leaves an empty, closed list.
    close();
    const Result<bool> loaded = reportFailure(QStringLiteral("提示："), [&] {
        BusyCursor busy(prompter());
        return open();
    });
    if (!loaded)
        close();
    return loaded.valueOr(false);
}

bool SourceDocumentPicker::loadPeriod(const QDate& from, const QDate& to, bool limitToPartner)
{
    return load([&] { return openPeriod(from, to, limitToPartner); });
}

bool SourceDocumentPicker::openPeriod(const QDate& from, const QDate& to, bool limitToPartner)
{
    const QString table = checkedTable();
    if (table.isEmpty())
        return false;
    Database& db = dm().accountSet();
    QString sql =
        QStringLiteral("select * from ") + table + QStringLiteral(" where RQ between :rq1 and :rq2 and SH=:sh");
    // Both bounds are inclusive, so the same day given twice lists that whole day.
    Params params{{"rq1", QDateTime(from, QTime(0, 0, 0))},
                  {"rq2", QDateTime(to, QTime(23, 59, 59))},
                  {"sh", QStringLiteral("T")}};
    // Clause and parameter are added together so that placeholders and values match. Without a
    // partner the limit is ignored.
    if (limitToPartner && hasPartner()) {
        sql += QStringLiteral(" and DWBM=:dwbm");
        params << Param("dwbm", m_partnerCode);
    }
    sql += QStringLiteral(" order by RQ,ID") + db.dialect().textOrder();
    m_documents.open(db, sql, params);
    m_open = true;
    return true;
}

bool SourceDocumentPicker::loadNumberPrefix(const QString& prefix)
{
    return load([&] { return openNumberPrefix(prefix); });
}

bool SourceDocumentPicker::openNumberPrefix(const QString& prefix)
{
    const QString table = checkedTable();
    if (table.isEmpty())
        return false;
    Database& db = dm().accountSet();
    // The prefix is escaped before the wildcard is added: typed "A_1" finds "A_12" but not "AB12".
    m_documents.open(db,
                     QStringLiteral("select * from ") + table + QStringLiteral(" where ") +
                         db.dialect().like(QStringLiteral("ID"), QStringLiteral(":id")) +
                         QStringLiteral(" order by ID") + db.dialect().textOrder(),
                     {{"id", Dialect::escapeLike(prefix) + QLatin1Char('%')}});
    m_open = true;
    return true;
}

void SourceDocumentPicker::close()
{
    m_documents.clear();
    m_open = false;
}

void SourceDocumentPicker::numberTyped()
{
    close();
    m_numberChanged = true;
}

bool SourceDocumentPicker::numberLeft(const QString& text)
{
    // The mark is cleared before loading, so leaving the box again without typing runs no second
    // query, even after a failed load.
    const bool changed = m_numberChanged;
    m_numberChanged = false;
    if (!changed || text.isEmpty())
        return false;
    return loadNumberPrefix(text);
}

std::optional<QString> SourceDocumentPicker::numberAt(int row) const
{
    if (!m_open || row < 0 || row >= m_documents.rowCount())
        return std::nullopt;
    const QString number = m_documents.value(row, QStringLiteral("ID")).toString();
    if (number.isEmpty())
        return std::nullopt;
    return number;
}

void SourceDocumentPicker::finish(bool limitToPartner)
{
    // Without a partner the limit had no effect, so the remembered setting stays as it was.
    if (hasPartner())
        saveLimitToPartnerSetting(limitToPartner);
    close();
}

} // namespace foundation
