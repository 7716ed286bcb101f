#pragma once
// Rows and columns as short texts, so that a test compares them whole.

#include "foundation/db/database.h"

#include <QStringList>

namespace foundation {
class DataSet;
} // namespace foundation

namespace testing_support {

/// Each row the statement gives, its columns joined by "|" (a null is empty).
QStringList storedRows(foundation::Database& db, const QString& sql, const foundation::Params& params = {});

/// The values of `field` in every row of `rows`, in their order.
QStringList columnTexts(const foundation::DataSet& rows, const QString& field);

} // namespace testing_support
