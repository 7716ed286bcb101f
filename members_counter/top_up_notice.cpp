/*
 * Decides who delivers the notice of an approved top-up. `registerTopUpNotices` puts a
 * gateway-backed notifier into the window registry; `topUpNotifier` looks it up again at each call
 * and falls back to one shared object that does nothing.
 */
#include "members_counter/top_up_notice.h"

#include "foundation/session/window_registry.h"
#include "members_counter/sms/sms_gateway.h"

#include <memory>

namespace members_counter {

namespace {

class SilentNotifier : public TopUpNotifier
{
public:
    void SendTopUpSMS(const foundation::DataSet&, double) override {}
};

SilentNotifier g_silent;

class GatewayTopUpNotifier : public TopUpNotifier
{
public:
    void SendTopUpSMS(const foundation::DataSet& member, double total) override
    {
        // The namespace must be spelled out: the bare name would find this method itself and
        // recurse.
        members_counter::SendTopUpSMS(member, total);
    }
};

} // namespace

TopUpNotifier& topUpNotifier()
{
    TopUpNotifier* installed = foundation::windowRegistry().service<TopUpNotifier>();
    return installed ? *installed : static_cast<TopUpNotifier&>(g_silent);
}

void registerTopUpNotices()
{
    foundation::windowRegistry().registerService<TopUpNotifier>(std::make_shared<GatewayTopUpNotifier>());
}

} // namespace members_counter
