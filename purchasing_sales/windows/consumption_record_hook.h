#pragma once
// The customer's consumption record "客户消费记录" of the sales windows' "消费[&X]": the record belongs
// to the members windows, which sit above this library, so they register their dialog as a service of
// the window registry and the sales windows ask for it there. Without it the button stays disabled.

#include <QString>

#include <functional>

class QWidget;

namespace purchasing_sales {

/// Shows the consumption record of the partner `partnerCode` modally over `parent`. The service type
/// under which the window registry holds the dialog.
using ConsumptionRecordDialog = std::function<void(const QString& partnerCode, QWidget* parent)>;

/// A consumption record dialog is registered.
bool hasConsumptionRecordDialog();

/// Shows the registered record of `partnerCode` over `parent`; nothing without one.
void showConsumptionRecord(const QString& partnerCode, QWidget* parent);

} // namespace purchasing_sales
