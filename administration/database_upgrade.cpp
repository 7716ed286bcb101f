/*
 * Carries out an upgrade in one pass: `run` reads the build's catalogue, refreshes the list's copy
 * of it when there is a list, then takes the set through tables and columns, indexes, starting
 * rows, its own catalogue, the script, the number formats and the version. The order matters, as
 * later steps write to what earlier ones created. What is missing is found by comparing the
 * catalogue and the data files with what the set holds. A failure in `exec` or `run` abandons the
 * pass, while a statement given to `tryExec` may fail without ending it.
 */
#include "administration/database_upgrade.h"

#include "administration/account_set_creation.h"
#include "administration/record_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/db/schema_statements.h"
#include "foundation/session/data_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>

namespace administration {

using foundation::Catalogue;
using foundation::CatalogueColumn;
using foundation::CatalogueTable;
using foundation::Database;
using foundation::DbError;

namespace {

const QString kCaption = QStringLiteral("提示：");

QString flag(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

// The values follow the order of `catalogueColumnColumns`, which names the columns of the insert
// they are bound to, so the two must change together. `refreshCatalogue` relies on the same order
// when it takes XH from index 1 and the column name from index 2.
QVariantList columnRow(const QString& table, const CatalogueColumn& c, int xh)
{
    return {table, xh, c.name, c.type, c.width, c.decimals, flag(c.allowNull), c.defaultText, c.comment};
}

// The rows of a catalogue columns table, per table name in lower case, in XH order.
QHash<QString, QList<QVariantList>> columnRowsByTable(Database& db, const QString& columnsTable)
{
    QHash<QString, QList<QVariantList>> rows;
    QSqlQuery q = db.exec(QStringLiteral("select * from %1 order by TableName, XH").arg(columnsTable));
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantList row;
        for (const QString& column : foundation::catalogueColumnColumns())
            row << r.value(column);
        // Stored names may differ from the build's in case or outer blanks, so the key is trimmed
        // and lowered to meet the lowered names it is looked up with.
        rows[row.at(0).toString().trimmed().toLower()] << row;
    }
    return rows;
}

// Joins the values of a key into one text that a set can hold. The separator keeps ("1", "23") and
// ("12", "3") apart, which plain joining would not.
QString keyText(const QVariantList& values)
{
    QStringList parts;
    for (const QVariant& v : values)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

// The initial data tool names its output the same way, from the catalogue's table name plus
// ".dat".
QString sharedDataFile(const QString& table)
{
    return QDir(foundation::ProgramFolder::filePath(QStringLiteral("ShareDATA")))
        .filePath(table + QStringLiteral(".dat"));
}

} // namespace

void refreshCatalogue(Database& db, const Catalogue& build, const QString& tablesTable, const QString& columnsTable)
{
    // A caller's open transaction is used as it is, and its commit is left to the caller, so that
    // the refresh stands or falls with the caller's other work.
    std::optional<foundation::Transaction> own;
    if (!db.inTransaction())
        own.emplace(db);
    // Ticks and old column rows are read before the loop, because the loop deletes them table by
    // table and restores them from these copies.
    QHash<QString, QVariant> ticks;
    {
        QSqlQuery q = db.exec(QStringLiteral("select TableName, IsExecute from %1").arg(tablesTable));
        while (q.next())
            ticks.insert(q.value(0).toString().trimmed().toLower(), q.value(1));
    }
    const QHash<QString, QList<QVariantList>> oldColumns = columnRowsByTable(db, columnsTable);

    QSqlQuery insertTable = db.prepare(QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?)")
                                           .arg(tablesTable, foundation::catalogueTableColumns().join(u',')));
    QSqlQuery insertColumn = db.prepare(QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?)")
                                            .arg(columnsTable, foundation::catalogueColumnColumns().join(u',')));
    for (const CatalogueTable& t : build.tables()) {
        const QString key = t.tableName.toLower();
        const foundation::Params byName{{"t", t.tableName}};
        db.exec(QStringLiteral("delete from %1 where lower(TableName)=lower(:t)").arg(tablesTable), byName);
        // A table new to the set takes the build's tick. Asking `contains` rather than testing the
        // value keeps a stored null tick null.
        const QVariant tick = ticks.contains(key) ? ticks.value(key) : QVariant(t.isExecute);
        db.run(insertTable, QVariantList{t.id, t.tableName, t.displayName, t.isType, t.isUse, tick, t.isEnd,
                                         t.upDownFlag, t.billName});

        db.exec(QStringLiteral("delete from %1 where lower(TableName)=lower(:t)").arg(columnsTable), byName);
        QSet<int> positions;
        QSet<QString> names;
        for (const CatalogueColumn& c : t.columns) {
            db.run(insertColumn, columnRow(t.tableName, c, c.xh));
            positions.insert(c.xh);
            names.insert(c.name.toLower());
        }
        // Columns the build does not describe are the set's own (user-defined fields): they stay,
        // behind the build's columns when the build now uses their position.
        for (QVariantList row : oldColumns.value(key)) {
            if (names.contains(row.at(2).toString().trimmed().toLower()))
                continue;
            int xh = row.at(1).toInt();
            // Example: the build uses 10, 20 and 30, and the set's own columns stand at 20 and 40.
            // The first moves to (30 / 10 + 1) * 10 = 40; 40 is now taken, so the second moves to
            // 50. `positions` cannot be empty here, as it has just been found to contain `xh`.
            if (positions.contains(xh))
                xh = (*std::max_element(positions.cbegin(), positions.cend()) / 10 + 1) * 10;
            positions.insert(xh);
            row[1] = xh;
            db.run(insertColumn, row);
        }
    }
    if (own)
        own->commit();
}

DatabaseUpgrade::DatabaseUpgrade(Database& accountSet, Database* list, foundation::Prompter& prompter)
    : m_set(accountSet), m_list(list), m_prompter(prompter)
{
}

QString DatabaseUpgrade::builtInScript()
{
    // Text mode turns CRLF into LF, which `runScript` needs: a marker with a carriage return
    // behind it would not match. If the resource cannot be opened, the empty script runs no
    // statement.
    QFile file(QStringLiteral(":/administration/upgrade_script.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString DatabaseUpgrade::stampedVersion(const QVariant& recorded)
{
    if (recorded.isNull())
        return foundation::kVersionText;
    const QString text = recorded.toString();
    // A later version stays: stamping it back would let this older program work on the set.
    if (text.startsWith(QStringLiteral("Ver")) && text < foundation::kVersionText)
        return foundation::kVersionText;
    return text;
}

bool DatabaseUpgrade::run(const QString& script)
{
    const auto done = foundation::reportFailure(kCaption, [&] {
        foundation::BusyCursor busy(m_prompter);
        const auto build = Catalogue::fromTsvFolder(foundation::ProgramFolder::filePath(QStringLiteral("catalogue")));
        if (!build)
            throw DbError(build.message());
        // Declared ahead of `tx` and outside the `if`, this transaction stays open through the
        // set's work. Script lines meant for the list therefore belong to it, and a failing step
        // on the set abandons the list's changes too.
        std::optional<foundation::Transaction> listTx;
        if (m_list) {
            listTx.emplace(*m_list);
            refreshCatalogue(*m_list, build.value(), QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
        }
        foundation::Transaction tx(m_set);
        bringToCatalogue(build.value());
        runScript(script);
        completeNumberFormats();
        stampVersion();
        tx.commit();
        if (listTx)
            listTx->commit();
    });
    if (!done)
        return false;
    m_prompter.message(kCaption, QStringLiteral("帐套升级成功！"));
    return true;
}

void DatabaseUpgrade::bringToCatalogue(const Catalogue& build)
{
    // Tables and columns come first, since the indexes, the starting rows and the refresh all need
    // them in place.
    createMissingTables(build);
    // Creating an index that the set already has fails, and `tryExec` lets the upgrade go on.
    for (const QString& statement : AccountSetSetup::fixedIndexes())
        m_set.tryExec(statement);
    for (const QString& statement : AccountSetSetup::codeOrderIndexes(m_set.dialect()))
        m_set.tryExec(statement);
    addMissingRows(build);
    refreshCatalogue(m_set, build, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
}

void DatabaseUpgrade::createMissingTables(const Catalogue& build)
{
    const foundation::Dialect& dialect = m_set.dialect();
    for (const CatalogueTable& t : build.tables()) {
        // Tables not marked "T" are neither created here nor filled by `addMissingRows`, yet
        // `refreshCatalogue` still records them.
        if (t.isUse.trimmed() != u"T")
            continue;
        if (!m_set.hasTable(t.tableName)) {
            m_set.exec(foundation::createTableStatement(t.tableName, t.columns, dialect));
            for (const QString& statement : foundation::identityTriggerStatements(t.tableName, t.columns, dialect))
                m_set.exec(statement);
            continue;
        }
        // For an existing table only names are compared, ignoring case. A column that is present
        // keeps its type and width even where the catalogue says otherwise.
        QSet<QString> present;
        for (const QString& name : m_set.columnNames(t.tableName))
            present.insert(name.toLower());
        for (const CatalogueColumn& c : t.columns) {
            if (present.contains(c.name.toLower()))
                continue;
            m_set.exec(foundation::addColumnStatement(t.tableName, c, dialect));
            for (const QString& statement : foundation::addedColumnStatements(t.tableName, c, dialect))
                m_set.exec(statement);
        }
    }
}

// Rows are matched by key alone: one whose key the set already holds is left as it is, even if its
// other values differ from the file's.
void DatabaseUpgrade::addMissingRows(const Catalogue& build)
{
    // The rows every set starts with, as a production set gets them: no sample tables, and none of
    // the demonstration's own rows.
    for (const CatalogueTable& t : build.tables()) {
        // The two catalogue tables are passed over because `refreshCatalogue` fills them.
        if (t.isUse.trimmed() != u"T" || t.tableName.compare(u"GG_TB_ZB", Qt::CaseInsensitive) == 0 ||
            t.tableName.compare(u"GG_TB_MX", Qt::CaseInsensitive) == 0 ||
            AccountSetSetup::sampleTables().contains(t.tableName))
            continue;
        const QString file = sharedDataFile(t.tableName);
        if (!QFileInfo::exists(file))
            continue;
        const auto loaded = readRecordFile(file);
        if (!loaded)
            throw DbError(loaded.message());
        QStringList keys;
        for (const CatalogueColumn& c : t.columns)
            if (c.isKey())
                keys << c.name;
        QSet<QString> tableColumns;
        for (const QString& name : m_set.columnNames(t.tableName))
            tableColumns.insert(name.toLower());
        QList<int> keyPositions;
        QList<int> used;
        QStringList columns;
        // `used` and `columns` grow together, so the values picked from a row line up with the
        // insert's columns. A file column that the table lacks is left out.
        for (int i = 0; i < loaded->columns.size(); ++i) {
            const QString& name = loaded->columns.at(i).name;
            if (!tableColumns.contains(name.toLower()))
                continue;
            used << i;
            columns << name;
        }
        for (const QString& key : keys) {
            const auto at = std::find_if(loaded->columns.cbegin(), loaded->columns.cend(),
                                         [&](const auto& c) { return c.name.compare(key, Qt::CaseInsensitive) == 0; });
            if (at == loaded->columns.cend())
                break;
            keyPositions << int(at - loaded->columns.cbegin());
        }
        // Without the whole key in the file a row cannot be told apart from the set's own.
        if (keys.isEmpty() || keyPositions.size() != keys.size())
            continue;

        // The keys are selected in the order of `keys`, as `keyPositions` is, so a stored key and
        // a file key join in the same order.
        QSet<QString> present;
        {
            const QString sql = QStringLiteral("select %1 from %2").arg(keys.join(u','), t.tableName);
            QSqlQuery q = m_set.exec(sql);
            while (q.next()) {
                QVariantList values;
                for (int i = 0; i < keys.size(); ++i)
                    values << q.value(i);
                present.insert(keyText(values));
            }
        }
        QSqlQuery insert = m_set.prepare(foundation::insertStatement(t.tableName, columns, m_set.dialect()));
        for (const QVariantList& row : loaded->rows) {
            QVariantList key;
            for (int i : keyPositions)
                key << row.value(i);
            if (present.contains(keyText(key)))
                continue;
            QVariantList values;
            for (int i : used)
                values << row.value(i);
            m_set.run(insert, values);
            // Recording the new key means that a key repeated in the file is inserted once, from
            // its first row.
            present.insert(keyText(key));
        }
    }
}

void DatabaseUpgrade::runScript(const QString& script)
{
    // Lines ahead of any marker go to the set. The lines "A", "[ZT]", "B", "[DB]", "C" run A and C
    // on the set and B on the list; without a list, B is dropped.
    bool toList = false;
    for (const QString& line : script.split(u'\n')) {
        // Markers are whole lines as written: "[zt]" or " [ZT]" is a statement like any other.
        if (line == u"[ZT]") {
            toList = true;
            continue;
        }
        if (line == u"[DB]") {
            toList = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        if (!toList)
            m_set.tryExec(line);
        else if (m_list)
            m_list->tryExec(line);
    }
}

void DatabaseUpgrade::completeNumberFormats()
{
    // Every field list of the decimals table ends with ",", so that ",SL," finds SL as a whole name.
    const foundation::Dialect& d = m_set.dialect();
    // `not like` is not true for a null FW, hence the separate null test. "SL" becomes "SL,",
    // while "SL," already matches the pattern and stays, so repeating the upgrade adds no second
    // comma.
    m_set.tryExec(
        QStringLiteral("update GG_TB_XS set FW=%1 where FW is null or FW not like :ending")
            .arg(d.concat({d.isNull(QStringLiteral("FW"), QStringLiteral(":empty")), QStringLiteral(":comma")})),
        {{"empty", QString(QLatin1String(""))}, {"comma", QStringLiteral(",")}, {"ending", QStringLiteral("%,")}});
}

void DatabaseUpgrade::stampVersion()
{
    // The versions are collected first, so that the table is not updated while the query is still
    // reading it.
    QList<QVariant> recorded;
    {
        QSqlQuery q = m_set.exec(QStringLiteral("select distinct SoftVersion from GG_XTBL"));
        while (q.next())
            recorded << q.value(0);
    }
    for (const QVariant& version : recorded) {
        const QString stamped = stampedVersion(version);
        // A comparison with `=` matches no null, so rows without a version need their own
        // statement.
        if (version.isNull())
            m_set.exec(QStringLiteral("update GG_XTBL set SoftVersion=:v where SoftVersion is null"), {{"v", stamped}});
        else if (stamped != version.toString())
            m_set.exec(QStringLiteral("update GG_XTBL set SoftVersion=:v where SoftVersion=:old"),
                       {{"v", stamped}, {"old", version}});
    }
}

} // namespace administration
