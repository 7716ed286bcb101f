#include "members_counter/windows/member_document_windows.h"

#include "foundation/session/window_registry.h"
#include "members_counter/windows/consumption_record_window.h"
#include "members_counter/windows/redemption_window.h"
#include "members_counter/windows/top_up_window.h"

namespace members_counter {

void registerMemberDocumentWindows()
{
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    // Both are modal and open on a number only: the member window starts new ones for its member.
    registry.registerNumberedWindow(QStringLiteral("TFormJS_CZD"), [](QObject* owner, const QString& number) {
        TFormJS_CZD::CreateForDocument(qobject_cast<QWidget*>(owner), number)->exec();
    });
    registry.registerNumberedWindow(QStringLiteral("TFormHY_DFD"), [](QObject* owner, const QString& number) {
        TFormHY_DFD::CreateForDocument(qobject_cast<QWidget*>(owner), number)->exec();
    });
    registerConsumptionRecord();
}

} // namespace members_counter
