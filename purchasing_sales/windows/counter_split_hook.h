#pragma once
// The counter split "拆零" of the sales delivery: the split window belongs to the inventory windows,
// which sit above this library, so they register their dialog as a service of the window registry
// and the delivery window asks for it there. Without it the delivery's "拆零[&C]" button stays
// disabled.

#include <QString>

#include <functional>

class QWidget;

namespace documents {
class DocumentWindow;
} // namespace documents

namespace foundation {
class DataSet;
} // namespace foundation

namespace purchasing_sales {

class SalesDeliveryModel;

/// What an approved (or un-approved) counter split hands back; both empty when it closed otherwise.
struct CounterSplitResult
{
    QString wholeProduct;
    QString part;
};

/// Shows the counter split modally for a sale: its lines with the current one, and its master. The
/// service type under which the window registry holds the dialog.
using CounterSplitDialog = std::function<CounterSplitResult(const foundation::DataSet& saleLines, int saleLine,
                                                            const foundation::DataSet& saleMaster, QWidget* parent)>;

/// A counter split dialog is registered.
bool hasCounterSplitDialog();

/// "拆零[&C]" of a sales window: the delivery's own check, the dialog for its current line, then the
/// part on the sale's line, the grid moving to its quantity. True when a line took the part.
bool runCounterSplit(SalesDeliveryModel& delivery, documents::DocumentWindow& window);

} // namespace purchasing_sales
