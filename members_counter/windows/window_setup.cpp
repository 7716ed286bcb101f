#include "members_counter/windows/window_setup.h"

#include "foundation/session/window_registry.h"
#include "members_counter/sms/sms_gateway.h"
#include "members_counter/windows/sms_options_window.h"

#include <QApplication>

#include <memory>

namespace members_counter {

void registerMembersCounterWindows()
{
    foundation::windowRegistry().registerService(std::make_shared<SmsOptionsDialog>([] {
        TFormSendSMS_Option form(QApplication::activeWindow());
        form.exec();
    }));
    registerSpendNotices();
}

} // namespace members_counter
