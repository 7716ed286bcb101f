#pragma once
// The top-up notice a member gets once a top-up is approved (`SendTopUpSMS`). The top-up reaches the
// SMS gateway, which fills the notice's template and sends it, through this service of the window
// registry; without one nothing is sent and nothing is said.

namespace foundation {
class DataSet;
} // namespace foundation

namespace members_counter {

/// Sends the notice of an approved top-up; the approval is committed before it is called, and goes on
/// whatever happens to the message.
class TopUpNotifier
{
public:
    virtual ~TopUpNotifier() = default;
    /// `member` holds the member's row (row 0) as the approval left it, `total` the top-up's `HJ`
    /// (amount and bonus).
    virtual void SendTopUpSMS(const foundation::DataSet& member, double total) = 0;
};

/// The notifier registered as a service of the window registry; without one a silent one.
TopUpNotifier& topUpNotifier();

/// Installs the SMS gateway's top-up notice (`SendTopUpSMS` of sms/sms_gateway.h) as the notifier.
void registerTopUpNotices();

} // namespace members_counter
