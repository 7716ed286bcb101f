/*
 * Stores the member windows and their helper services in the window registry, so that they can be
 * opened by name or fetched by service type. Windows are not built here: the registry keeps
 * factories, and a window comes into being when its factory runs. Plain window factories hand a
 * new window back to the registry, while numbered ones take a text, run the dialog modally and
 * return when it ends.
 */
#include "members_counter/windows/window_setup.h"

#include "foundation/pickers/pickers.h"
#include "foundation/session/window_registry.h"
#include "members_counter/card_readers/card_reader.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/top_up_notice.h"
#include "members_counter/windows/consumption_record_window.h"
#include "members_counter/windows/counter_dialogs/lock_screen_window.h"
#include "members_counter/windows/member_card_windows.h"
#include "members_counter/windows/member_window.h"
#include "members_counter/windows/redemption_window.h"
#include "members_counter/windows/sms_options_window.h"
#include "members_counter/windows/top_up_window.h"

#include <QApplication>

namespace members_counter {
namespace {

/// `InputMemberCard` of the desktop pickers: the card dialog over the active window.
class CardDialogService final : public foundation::MemberCardDialog
{
public:
    // The dialog lives on the stack, so its result is copied out before it is destroyed. A
    // cancelled dialog gives nullopt, which the caller must check before using a card.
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
    // Construction alone does not mean the window can be used. When opened() is false it is
    // deleted here and the registry gets null.
    registry.registerWindow(QStringLiteral("FZ_HY"), foundation::WindowKind::Mdi, [](QObject* parent) -> QObject* {
        auto* window = new TFormHY(qobject_cast<QWidget*>(parent));
        if (window->opened())
            return window;
        delete window;
        return nullptr;
    });
    registerCardIssueWindow();
    // The interface is named because the argument points to the derived class; the service is
    // registered under the type it is asked for.
    registry.registerService<foundation::MemberCardDialog>(std::make_shared<CardDialogService>());
    registerCardReader();
    registry.registerService(std::make_shared<SmsOptionsDialog>([] {
        TFormSendSMS_Option form(QApplication::activeWindow());
        form.exec();
    }));
    registerSpendNotices();
    registerTopUpNotices();

    // The member documents are modal: the document opener opens them on a number, the member window
    // starts new ones for its member.
    const auto owner = [](QObject* object) { return qobject_cast<QWidget*>(object); };
    // The temporary unique_ptr lives until the statement ends, so the window outlasts exec() and
    // is freed right after it.
    registry.registerNumberedWindow(QStringLiteral("TFormJS_CZD"), [owner](QObject* parent, const QString& number) {
        TFormJS_CZD::CreateForDocument(owner(parent), number)->exec();
    });
    registry.registerNumberedWindow(QStringLiteral("TFormHY_DFD"), [owner](QObject* parent, const QString& number) {
        TFormHY_DFD::CreateForDocument(owner(parent), number)->exec();
    });
    // Same class as the "TFormJS_CZD" entry, but here the text is a member, not a document number;
    // mixing up the two names would load the wrong thing.
    registry.registerNumberedWindow(kTopUpWindow, [owner](QObject* parent, const QString& member) {
        TFormJS_CZD::CreateForMember(owner(parent), member)->exec();
    });
    registry.registerNumberedWindow(kRedemptionWindow, [owner](QObject* parent, const QString& member) {
        TFormHY_DFD::CreateForMember(owner(parent), member)->exec();
    });
    // CreateForPartner can return null, and then no window is shown.
    registry.registerNumberedWindow(kConsumptionWindow, [owner](QObject* parent, const QString& partner) {
        if (const std::unique_ptr<TFormCX_XFJL> form = TFormCX_XFJL::CreateForPartner(owner(parent), partner))
            form->exec();
    });
    registerConsumptionRecord();
    registry.registerWindow(QStringLiteral("XT_LockScreen"), foundation::WindowKind::Modal,
                            [owner](QObject* parent) -> QObject* { return new TFormLockScreen(owner(parent)); });
}

} // namespace members_counter
