/*
 * Builds SQL text from catalogue rows and runs none of it. Names and defaults are pasted, not
 * bound, so a builder puts them through the checks here before it composes text and throws DbError
 * on a refusal. A new table takes createTableStatement and then its identity triggers; an added
 * column takes addColumnStatement and then addedColumnStatements, which need the column to be
 * there. These follow-ups are for SQLite, and for another database kind both lists come back
 * empty.
 */
#include "foundation/db/schema_statements.h"

#include "foundation/db/catalogue.h"
#include "foundation/db/db_error.h"
#include "foundation/db/dialect.h"

#include <QRegularExpression>

namespace foundation {
namespace {

// Compared exactly after trimming, so "@@DateTime" is refused, unlike the word "default", which
// may be in either case.
const QString kDateTimeDefault = QStringLiteral("@@datetime");

// Anchored at the very end: "$" would also accept a name followed by one line break.
const QRegularExpression& plainName()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    return pattern;
}

// The forms of `MR` the catalogue holds: "default 0", "default 100", "default 'F'". A number or a
// text without quote, backslash or control character cannot end the literal early, so nothing of
// it is read as a further clause or statement.
const QRegularExpression& defaultForm()
{
    // Group 1 is the literal without the word "default", and columnDefinition copies just that
    // part. So "DEFAULT -1.5" yields -1.5, while "default 1." and "default null" are refused.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
                                                "default[ ]+(-?[0-9]+(?:\\.[0-9]+)?|'[^'\\\\\\x00-\\x1f]*')")),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString plainRule()
{
    return QStringLiteral("只能由字母、数字和下划线组成，且不能以数字开头！");
}

void ensure(const Result<void>& checked, const QString& statement)
{
    // Turns a refused check into the exception the builders promise; `statement` is just the start
    // of the SQL, as the rest has not been built yet.
    if (!checked)
        throw DbError(checked.message(), statement);
}

Result<void> checkTableName(const QString& table)
{
    if (!isPlainIdentifier(table))
        return Result<void>::fail(QStringLiteral("表名[%1]不合法：").arg(table) + plainRule());
    return {};
}

} // namespace

bool isPlainIdentifier(const QString& name)
{
    return plainName().match(name).hasMatch();
}

bool isCatalogueDefault(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == kDateTimeDefault || defaultForm().match(t).hasMatch();
}

Result<void> checkCatalogueTable(const QString& table, const QList<CatalogueColumn>& columns)
{
    if (auto checked = checkTableName(table); !checked)
        return checked;
    // The first fault ends the check. A bad column puts its own name into the failure's field,
    // while a bad table name leaves the field empty.
    for (const CatalogueColumn& c : columns) {
        if (!isPlainIdentifier(c.name))
            return Result<void>::fail(QStringLiteral("表%1的字段名[%2]不合法：").arg(table, c.name) + plainRule(),
                                      c.name);
        // All three texts go in with one arg call, so a "%1" inside a refused default is shown as
        // it stands.
        if (!isCatalogueDefault(c.defaultText))
            return Result<void>::fail(
                QStringLiteral("表%1字段%2的默认值[%3]不合法：只能是空白、@@datetime、default 数值或 default '文字'！")
                    .arg(table, c.name, c.defaultText),
                c.name);
    }
    return {};
}

namespace {

// The name, type and null or default clause of a column that is not a key.
QString columnDefinition(const CatalogueColumn& c, const Dialect& dialect, bool serverTimeDefault)
{
    QString sql = dialect.identifier(c.name) + QLatin1Char(' ') + dialect.columnType(c.type, c.width, c.decimals);
    // The text must have passed the check already: an unmatched one would give an empty capture
    // and a bare "default".
    const QString mr = c.defaultText.trimmed();
    // Without a usable default the column is declared null; that includes "@@datetime" when the
    // caller rules out the server time.
    if (mr.isEmpty() || (mr == kDateTimeDefault && !serverTimeDefault))
        sql += QStringLiteral(" null");
    else if (mr == kDateTimeDefault)
        sql += QLatin1Char(' ') + dialect.nowDefault();
    else
        sql += QStringLiteral(" default ") + defaultForm().match(mr).captured(1);
    return sql;
}

QString identityTrigger(const QString& table, const QString& column, const Dialect& dialect)
{
    const QString t = dialect.identifier(table);
    const QString c = dialect.identifier(column);
    // Acts when the insert left the column null, so a value given explicitly is kept. Table T and
    // column ID give the trigger name T_ID_identity, built from the plain names, while the
    // statement's body uses the dialect's identifiers.
    return QStringLiteral("create trigger %1_%2_identity after insert on %3 for each row when new.%4 is "
                          "null begin update %3 set %4=new.rowid where rowid=new.rowid; end")
        .arg(table, column, t, c);
}

} // namespace

QString createTableStatement(const QString& table, const QList<CatalogueColumn>& columns, const Dialect& dialect)
{
    ensure(checkCatalogueTable(table, columns), QStringLiteral("create table ") + table);
    QString sql = QStringLiteral("create table ") + dialect.identifier(table) + QLatin1Char('(');
    QStringList keys;
    for (const CatalogueColumn& c : columns) {
        if (c.isKey()) {
            // A key column gets no default clause, whatever its catalogue text says.
            sql += dialect.identifier(c.name) + QLatin1Char(' ') + dialect.columnType(c.type, c.width, c.decimals) +
                   QStringLiteral(" not null,");
            keys << dialect.identifier(c.name);
            continue;
        }
        sql += columnDefinition(c, dialect, true) + QLatin1Char(',');
    }
    // Each column above ended in a comma, so the constraint can follow directly.
    return sql + QStringLiteral("constraint ") + table + QStringLiteral("_INDEX primary key(") + keys.join(u',') +
           QStringLiteral("))");
}

QString addColumnStatement(const QString& table, const CatalogueColumn& column, const Dialect& dialect)
{
    ensure(checkCatalogueTable(table, {column}), QStringLiteral("alter table ") + table);
    return QStringLiteral("alter table ") + dialect.identifier(table) + QStringLiteral(" add column ") +
           columnDefinition(column, dialect, dialect.kind() != DbKind::SQLite);
}

QStringList addedColumnStatements(const QString& table, const CatalogueColumn& column, const Dialect& dialect)
{
    if (dialect.kind() != DbKind::SQLite)
        return {};
    ensure(checkCatalogueTable(table, {column}), QStringLiteral("create trigger ") + table);
    const QString t = dialect.identifier(table);
    const QString c = dialect.identifier(column.name);
    // The trigger serves later inserts; the update fills the rows already there, and its null test
    // leaves existing values alone.
    if (column.type == u"identity")
        return {identityTrigger(table, column.name, dialect),
                QStringLiteral("update %1 set %2=rowid where %2 is null").arg(t, c)};
    // No update follows, so rows already there keep null; the time expression stands inside the
    // trigger and is evaluated for later inserts.
    if (column.defaultText.trimmed() == kDateTimeDefault)
        return {QStringLiteral("create trigger %1_%2_now after insert on %3 for each row when new.%4 is null begin "
                               "update %3 set %4=%5 where rowid=new.rowid; end")
                    .arg(table, column.name, t, c, dialect.now())};
    return {};
}

QString dropTableStatement(const QString& table, const Dialect& dialect)
{
    ensure(checkTableName(table), QStringLiteral("drop table ") + table);
    return QStringLiteral("drop table ") + dialect.identifier(table);
}

QStringList identityTriggerStatements(const QString& table, const QList<CatalogueColumn>& columns,
                                      const Dialect& dialect)
{
    // The only trigger text creation runs is this one, written here from the checked table and
    // column names; the catalogue supplies no trigger text of its own, and none is taken from it.
    // SQLite generates values only for a sole INTEGER key; other identity columns take the row id
    // through a trigger.
    if (dialect.kind() != DbKind::SQLite)
        return {};
    ensure(checkCatalogueTable(table, columns), QStringLiteral("create trigger ") + table);
    QStringList identities;
    int keys = 0;
    bool identityKey = false;
    for (const CatalogueColumn& c : columns) {
        const bool identity = c.type == u"identity";
        keys += c.isKey() ? 1 : 0;
        identityKey = identityKey || (identity && c.isKey());
        if (identity)
            identities << c.name;
    }
    QStringList statements;
    // Decided after the loop because a later key column can make the key composite. An identity
    // key alone gives keys = 1 and needs no trigger; a second key column makes keys = 2 and the
    // trigger stays.
    if (identityKey && keys == 1)
        identities.clear();
    for (const QString& column : identities)
        statements << identityTrigger(table, column, dialect);
    return statements;
}

QString insertStatement(const QString& table, const QStringList& columns, const Dialect& dialect)
{
    ensure(checkTableName(table), QStringLiteral("insert into ") + table);
    QStringList names;
    QStringList marks;
    for (const QString& c : columns) {
        if (!isPlainIdentifier(c))
            throw DbError(QStringLiteral("表%1的字段名[%2]不合法：").arg(table, c) + plainRule(),
                          QStringLiteral("insert into ") + table);
        // Names and marks grow together, so values must be bound in the order of `columns`; two
        // columns give values (?,?).
        names << dialect.identifier(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(dialect.identifier(table), names.join(u','), marks.join(u','));
}

} // namespace foundation
