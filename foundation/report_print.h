#pragma once
// Preview, printing and the designer of our report engine (windows library).

#include "foundation/report_engine.h"

class QWidget;

namespace foundation {

/// Runs a print: preview, print, PDF to `pdfPath`, or the designer on the format.
Result<void> runPrintJob(const PrintJob& job, PrintAction action, const QString& pdfPath = {},
                         QWidget* parent = nullptr);

} // namespace foundation
