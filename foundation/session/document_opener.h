#pragma once
// The kinds `OpenDocumentForm` knows: which window shows a stored document of a kind, under which
// menu right. Reports and queries name a kind by its master table, its document name or both.

#include <QList>
#include <QString>

namespace foundation {

struct DocumentKindEntry
{
    QString entry;        ///< master table + "," + document name
    QString menuItem;     ///< the menu right checked first; empty for the kinds opened without one
    QString rightCaption; ///< what the refusal names
    /// The registry name of the window: the menu item of an MDI kind, the window code of a kind
    /// opened modally on its number.
    QString window;
    bool modal = false;
};

/// The kinds in the order they are tried.
const QList<DocumentKindEntry>& documentKinds();
/// The first kind whose entry contains `kindText`; null for an empty text or when none does.
const DocumentKindEntry* findDocumentKind(const QString& kindText);

} // namespace foundation
