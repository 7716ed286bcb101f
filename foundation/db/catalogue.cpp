/*
 * Builds a description of tables and their columns, either from a folder of tab-separated files or
 * from two database tables, and checks values against it. Both sources hand a getter from heading
 * to text to the same two builders, so a cell is interpreted alike wherever it came from. Tables
 * end up sorted by ID through addTable(). Lookups scan the lists ignoring letter case and return
 * pointers into them, which hold only while the catalogue lives and is not changed.
 */
#include "foundation/db/catalogue.h"

#include "foundation/core/rounding.h"
#include "foundation/db/database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace foundation {
namespace {

/// Rows of a tab-separated file with a header line, as maps from header to cell.
Result<QList<QHash<QString, QString>>> readTsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result<QList<QHash<QString, QString>>>::fail(path + QStringLiteral(": ") + file.errorString());
    QList<QHash<QString, QString>> rows;
    QStringList header;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Only line ends are stripped, not tabs, so empty cells at the end of a line survive the
        // split.
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u'\t');
        // The first line that is not empty is the header, and the rows after it are keyed by its
        // cells.
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        QHash<QString, QString> row;
        // The header decides the cells of a row: a short line is filled up with empty strings, and
        // surplus cells are dropped.
        for (int i = 0; i < header.size(); ++i)
            row.insert(header.at(i), i < cells.size() ? cells.at(i) : QString());
        rows << row;
    }
    return rows;
}

// `get` returns the text under a heading. Numbers that are empty or malformed become 0, and a
// width of 0 switches off the size check in checkColumnValue(). The type is lowered because that
// check compares it with lower-case names.
CatalogueColumn columnFrom(const QString& table, const auto& get)
{
    CatalogueColumn c;
    c.tableName = table;
    c.xh = get(QStringLiteral("XH")).toInt();
    c.name = get(QStringLiteral("MC")).trimmed();
    c.type = get(QStringLiteral("LX")).trimmed().toLower();
    c.width = get(QStringLiteral("KD")).toInt();
    c.decimals = get(QStringLiteral("XSW")).toInt();
    // Only "F" forbids null; an empty or absent cell allows it.
    c.allowNull = get(QStringLiteral("AllowNull")).trimmed() != u"F";
    // Not trimmed, unlike the name and type, so blanks in a default are kept.
    c.defaultText = get(QStringLiteral("MR"));
    c.comment = get(QStringLiteral("SM"));
    return c;
}

// Leaves the column list empty; both loaders fill it before they call addTable().
CatalogueTable tableFrom(const auto& get)
{
    CatalogueTable t;
    t.id = get(QStringLiteral("ID")).trimmed();
    t.tableName = get(QStringLiteral("TableName")).trimmed();
    t.displayName = get(QStringLiteral("DisplayName"));
    t.isType = get(QStringLiteral("IsType"));
    t.isUse = get(QStringLiteral("IsUse"));
    t.isExecute = get(QStringLiteral("IsExecute"));
    t.isEnd = get(QStringLiteral("IsEnd"));
    t.upDownFlag = get(QStringLiteral("UpDownFlag"));
    t.billName = get(QStringLiteral("BillName"));
    return t;
}

} // namespace

const QStringList& catalogueTableColumns()
{
    static const QStringList columns = {
        QStringLiteral("ID"),     QStringLiteral("TableName"),  QStringLiteral("DisplayName"),
        QStringLiteral("IsType"), QStringLiteral("IsUse"),      QStringLiteral("IsExecute"),
        QStringLiteral("IsEnd"),  QStringLiteral("UpDownFlag"), QStringLiteral("BillName")};
    return columns;
}

const QStringList& catalogueColumnColumns()
{
    static const QStringList columns = {QStringLiteral("TableName"), QStringLiteral("XH"), QStringLiteral("MC"),
                                        QStringLiteral("LX"),        QStringLiteral("KD"), QStringLiteral("XSW"),
                                        QStringLiteral("AllowNull"), QStringLiteral("MR"), QStringLiteral("SM")};
    return columns;
}

CatalogueColumn catalogueColumnFrom(const QSqlRecord& r)
{
    return columnFrom(r.value(QStringLiteral("TableName")).toString().trimmed(),
                      [&r](const QString& k) { return r.value(k).toString(); });
}

const CatalogueColumn* CatalogueTable::column(const QString& name) const
{
    // The first match wins when a name occurs twice.
    for (const CatalogueColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

Result<Catalogue> Catalogue::fromTsvFolder(const QString& folder)
{
    const auto tables = readTsv(QDir(folder).filePath(QStringLiteral("tables.tsv")));
    if (!tables)
        return tables.failure();
    Catalogue catalogue;
    for (const auto& row : tables.value()) {
        CatalogueTable t = tableFrom([&](const QString& k) { return row.value(k); });
        // The file is found by the trimmed table name. One that cannot be read fails the whole
        // load, so no table is left without its columns unnoticed.
        const auto columns = readTsv(QDir(folder).filePath(QStringLiteral("columns/%1.tsv").arg(t.tableName)));
        if (!columns)
            return columns.failure();
        for (const auto& c : columns.value())
            t.columns << columnFrom(t.tableName, [&](const QString& k) { return c.value(k); });
        catalogue.addTable(std::move(t));
    }
    return catalogue;
}

Catalogue Catalogue::fromDatabase(Database& db, const QString& tablesTable, const QString& columnsTable)
{
    Catalogue catalogue;
    // Columns are gathered first, keyed by lower-case table name, so that the two database tables
    // may spell a name differently. The query's order by XH carries over into each list, since
    // rows are appended as they come.
    QHash<QString, QList<CatalogueColumn>> columns;
    // QSqlRecord finds fields whatever their case, which PostgreSQL folds to lower.
    auto reader = [](const QSqlRecord& r) { return [&r](const QString& k) { return r.value(k).toString(); }; };
    QSqlQuery c = db.exec(QStringLiteral("select * from %1 order by TableName, XH").arg(columnsTable));
    while (c.next()) {
        const QSqlRecord r = c.record();
        CatalogueColumn column = catalogueColumnFrom(r);
        columns[column.tableName.toLower()] << column;
    }
    QSqlQuery t = db.exec(QStringLiteral("select * from %1 order by ID").arg(tablesTable));
    while (t.next()) {
        // Must be a named local: the getter made by reader() holds the record by reference.
        const QSqlRecord r = t.record();
        CatalogueTable table = tableFrom(reader(r));
        // A table with no column rows gets an empty list here, not a failure.
        table.columns = columns.value(table.tableName.toLower());
        catalogue.addTable(std::move(table));
    }
    return catalogue;
}

void Catalogue::addTable(CatalogueTable table)
{
    // Sorting after each insertion keeps the list ordered at all times. As text, "10" comes before
    // "9"; tables with equal IDs stay in the order they were added.
    m_tables << std::move(table);
    // Tables are created, filled and listed in ID order compared as text.
    std::stable_sort(m_tables.begin(), m_tables.end(),
                     [](const CatalogueTable& a, const CatalogueTable& b) { return a.id < b.id; });
}

const CatalogueTable* Catalogue::table(const QString& name) const
{
    for (const CatalogueTable& t : m_tables)
        if (t.tableName.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool Catalogue::hasColumn(const QString& table, const QString& column) const
{
    const CatalogueTable* t = this->table(table);
    return t && t->column(column);
}

Result<void> Catalogue::checkValue(const QString& table, const QString& column, const QVariant& value) const
{
    const CatalogueTable* t = this->table(table);
    const CatalogueColumn* c = t ? t->column(column) : nullptr;
    // A table or column the catalogue does not know passes, because there is no limit to hold the
    // value against.
    return c ? checkColumnValue(*c, value) : Result<void>();
}

Result<void> Catalogue::checkColumnValue(const CatalogueColumn& column, const QVariant& value)
{
    // Null passes whatever allowNull says; only size is judged here.
    if (value.isNull())
        return {};
    auto tooLarge = [&](const QString& text) {
        // The message names the column by its comment when it has one, while the failure also
        // carries the plain column name.
        const QString caption = column.comment.trimmed().isEmpty() ? column.name : column.comment.trimmed();
        return Result<void>::fail(QStringLiteral("[%1]的值[%2]超出允许范围！").arg(caption, text), column.name);
    };
    if (column.type == u"varchar" && column.width > 0) {
        // The length is counted in UTF-16 units, not bytes, so a Chinese character in the basic
        // plane counts as one.
        const QString text = value.toString();
        if (text.size() > column.width)
            return tooLarge(text);
    } else if (column.type == u"numeric" && column.width > 0) {
        bool ok = false;
        // The value is stored rounded to the column's decimals, so that is the value that must fit:
        // 9999999999.996 becomes 10000000000.00, which a numeric(12,2) cannot hold.
        const double number = roundToDecimals(column.decimals, value.toDouble(&ok));
        // Width counts all digits, so width minus decimals is the number of whole digits. For
        // numeric(5,2) the limit is 10^3: 999.99 passes, while 999.996 has been rounded to 1000
        // and is refused. Text that is not a number leaves ok false and passes.
        if (ok && std::fabs(number) >= std::pow(10.0, column.width - column.decimals))
            return tooLarge(QString::number(number, 'g', 15));
    }
    return {};
}

} // namespace foundation
