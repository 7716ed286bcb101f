#pragma once
// Excel workbooks written the way a clerk's spreadsheet program writes them, for the import tests.

#include <QList>
#include <QString>
#include <QVariantList>

#include <utility>

namespace testing_support {

/// Writes an .xlsx workbook with the sheets given, each as its rows: texts as texts, dates (and
/// date-times, by their day) as numbers shown as dates, nulls as empty cells, the rest as numbers.
void writeWorkbook(const QString& path, const QList<std::pair<QString, QList<QVariantList>>>& sheets);

/// The same with one sheet, "Sheet1", the one the imports read.
void writeSheet1(const QString& path, const QList<QVariantList>& rows);

} // namespace testing_support
