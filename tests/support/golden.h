#pragma once
// Reports compared with golden CSV files kept beside their tests: a result table as CSV text, and
// the comparison with the reference file (a missing reference fails; with KORRIN_UPDATE_GOLDEN set
// the file is written instead, to be reviewed before it is committed).

#include <QString>
#include <QStringList>

namespace foundation {
class DataSet;
} // namespace foundation

namespace testing_support {

/// The shown rows of `rows` as CSV: a header line with `fields`, then one line per row. Numbers are
/// written with up to 4 decimals and no trailing zeros, date-times as "yyyy-MM-dd hh:mm:ss", empty
/// cells empty; a text holding a comma or a quote is quoted.
QString csvOf(const foundation::DataSet& rows, const QStringList& fields);

/// Compares `csv` with the reference `relativePath` under the source tree's tests/ folder; the
/// failure shows both texts.
void expectGolden(const QString& csv, const QString& relativePath);

} // namespace testing_support
