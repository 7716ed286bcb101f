#pragma once
// The schema catalogue: which tables an account set has and how their columns are typed. It is kept
// as data (the `TB_ZB`/`TB_MX` rows of the account-set list, copied into each account set as
// `GG_TB_ZB`/`GG_TB_MX`); account-set creation builds tables from it and the data layer checks
// names and widths against it.

#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QVariant>

class QSqlRecord;

namespace foundation {

class Database;

struct CatalogueColumn
{
    QString tableName;
    int xh = 0;
    QString name;     ///< `MC`
    QString type;     ///< `LX`: varchar, numeric, datetime, int, text, image, identity
    int width = 0;    ///< `KD`
    int decimals = 0; ///< `XSW`
    bool allowNull = true;
    QString defaultText; ///< `MR`
    QString comment;     ///< `SM`

    bool isKey() const { return !allowNull; }
};

struct CatalogueTable
{
    QString id;
    QString tableName;
    QString displayName;
    QString isType;
    QString isUse = QStringLiteral("T");
    QString isExecute = QStringLiteral("F");
    QString isEnd = QStringLiteral("F");
    QString upDownFlag;
    QString billName;
    QList<CatalogueColumn> columns;

    const CatalogueColumn* column(const QString& name) const;
};

class Catalogue
{
public:
    /// Reads `tables.tsv` and `columns/<TableName>.tsv` from a folder.
    static Result<Catalogue> fromTsvFolder(const QString& folder);
    /// Reads the catalogue rows of a database (`TB_ZB`/`TB_MX` or `GG_TB_ZB`/`GG_TB_MX`).
    static Catalogue fromDatabase(Database& db, const QString& tablesTable, const QString& columnsTable);

    /// Tables in `ID` order, compared as text.
    const QList<CatalogueTable>& tables() const { return m_tables; }
    const CatalogueTable* table(const QString& name) const;
    bool hasColumn(const QString& table, const QString& column) const;

    /// Checks a value against its column's width (text) or precision (numeric, the value rounded to
    /// the column's decimals as it will be stored); the message is
    /// "[caption]的值[value]超出允许范围！" with the column's comment, or its name, as caption.
    Result<void> checkValue(const QString& table, const QString& column, const QVariant& value) const;
    static Result<void> checkColumnValue(const CatalogueColumn& column, const QVariant& value);

    void addTable(CatalogueTable table);

private:
    QList<CatalogueTable> m_tables;
};

/// A `TB_MX`/`GG_TB_MX` row read from a query.
CatalogueColumn catalogueColumnFrom(const QSqlRecord& record);

/// Columns of the catalogue tables `TB_ZB`/`GG_TB_ZB` and `TB_MX`/`GG_TB_MX`, in their physical order.
const QStringList& catalogueTableColumns();
const QStringList& catalogueColumnColumns();

} // namespace foundation
