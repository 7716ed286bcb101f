#pragma once
// What the windows of the inventory's stock documents share: the layout the loss and overage reports,
// the other stock documents, the transfer and the cost adjustment start from.

#include "documents/windows/product_document_window.h"

namespace inventory {

/// The layout of the inventory's stock documents: quantity, unit cost and amount typed, quantity and
/// amount summed, the amount `ZJE` printed as the document's, no user-defined line fields.
documents::ProductWindowLayout stockDocumentLayout();

} // namespace inventory
