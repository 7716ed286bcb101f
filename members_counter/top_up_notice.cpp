#include "members_counter/top_up_notice.h"

#include "foundation/session/window_registry.h"

namespace members_counter {

namespace {

class SilentNotifier : public TopUpNotifier
{
public:
    void SendTopUpSMS(const foundation::DataSet&, double) override {}
};

SilentNotifier g_silent;

} // namespace

TopUpNotifier& topUpNotifier()
{
    TopUpNotifier* installed = foundation::windowRegistry().service<TopUpNotifier>();
    return installed ? *installed : static_cast<TopUpNotifier&>(g_silent);
}

} // namespace members_counter
