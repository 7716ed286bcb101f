/*
 * Returns by value the common starting layout of the inventory's stock windows, so a window can
 * adjust its own copy.
 */
#include "inventory/windows/stock_document_window.h"

namespace inventory {

documents::ProductWindowLayout stockDocumentLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.editableColumns = QStringLiteral("SPBM,SL,DJ,JE");
    layout.summedColumns = QStringLiteral("SL,JE");
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

} // namespace inventory
