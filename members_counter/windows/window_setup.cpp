#include "members_counter/windows/window_setup.h"

#include "foundation/pickers/pickers.h"
#include "foundation/session/window_registry.h"
#include "members_counter/card_readers/card_reader.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/windows/member_card_windows.h"
#include "members_counter/windows/member_window.h"
#include "members_counter/windows/sms_options_window.h"

#include <QApplication>

namespace members_counter {
namespace {

/// `InputMemberCard` of the desktop pickers: the card dialog over the active window.
class CardDialogService final : public foundation::MemberCardDialog
{
public:
    std::optional<foundation::MemberCardChoice> InputMemberCard() override
    {
        TFormInputCard form(QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.entry().result();
    }
};

} // namespace

void registerMemberWindows()
{
    foundation::WindowRegistry& registry = foundation::windowRegistry();
    registry.registerWindow(QStringLiteral("FZ_HY"), foundation::WindowKind::Mdi, [](QObject* parent) -> QObject* {
        auto* window = new TFormHY(qobject_cast<QWidget*>(parent));
        if (window->opened())
            return window;
        delete window;
        return nullptr;
    });
    registerCardIssueWindow();
    registry.registerService<foundation::MemberCardDialog>(std::make_shared<CardDialogService>());
    registerCardReader();
    registry.registerService(std::make_shared<SmsOptionsDialog>([] {
        TFormSendSMS_Option form(QApplication::activeWindow());
        form.exec();
    }));
    registerSpendNotices();
}

} // namespace members_counter
