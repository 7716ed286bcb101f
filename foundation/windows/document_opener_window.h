#pragma once
// `OpenDocumentForm`: any stored document opened by its kind and number, from the reports and
// queries that list documents. The document shows exactly as if its number had been typed.

#include <QString>

namespace foundation {

/// Opens document `number` of the first kind whose entry contains `kindText` (a master table, a
/// document name or both): the menu right first, then the window of its kind (the open one or a
/// new one) loads the number through its own number box; a few kinds open modally on the number.
/// Nothing happens for an empty text or number, an unknown kind, or a kind whose window is not
/// registered.
void OpenDocumentForm(const QString& kindText, const QString& number);

} // namespace foundation
