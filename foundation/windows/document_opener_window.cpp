#include "foundation/windows/document_opener_window.h"

#include "foundation/db/report_failure.h"
#include "foundation/rules/rights.h"
#include "foundation/session/document_opener.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/main_window.h"

#include <QCoreApplication>
#include <QPointer>

namespace foundation {

void OpenDocumentForm(const QString& kindText, const QString& number)
{
    if (kindText.isEmpty() || number.isEmpty())
        return;
    const DocumentKindEntry* kind = findDocumentKind(kindText);
    if (!kind)
        return;
    const WindowRegistration* registration = windowRegistry().find(kind->window);
    if (!registration || !registration->openNumber)
        return;
    if (!kind->menuItem.isEmpty() && LacksMenuRight(kind->menuItem, kind->rightCaption))
        return;
    // The master table names the type; a document of a warehouse outside the operator's scope opens
    // no window.
    const QString type = kind->entry.section(u',', 0, 0).section(u'_', 0, 0);
    const Result<bool> outside =
        reportFailure(QStringLiteral("提示："), [&] { return OutsideWarehouseScope(registration, type, number); });
    if (!outside || outside.value())
        return;

    TFormMain* main = TFormMain::current();
    if (kind->modal) {
        registration->openNumber(main, number);
        return;
    }
    if (!main)
        return;
    const QPointer<QWidget> window = main->showMdiWindow(kind->window);
    if (!window)
        return;
    // A new window finishes its own start-up before the number arrives.
    QCoreApplication::processEvents();
    if (window)
        registration->openNumber(window, number);
}

} // namespace foundation
