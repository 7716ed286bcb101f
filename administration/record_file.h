#pragma once
// Our persisted-recordset file (".dat"): UTF-8 JSON Lines, a header object with the table name and
// its typed columns, then one JSON array of values per row. Initial data and table export use it.

#include "foundation/db/result.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace administration {

struct RecordFileColumn
{
    QString name;
    QString type; ///< catalogue type word
};

struct RecordFile
{
    QString table;
    QList<RecordFileColumn> columns;
    QList<QVariantList> rows;
};

foundation::Result<RecordFile> readRecordFile(const QString& path);
foundation::Result<void> writeRecordFile(const QString& path, const RecordFile& file);

} // namespace administration
