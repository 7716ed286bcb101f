// Korrin's composition root: the main window it makes finds every library's windows and services
// registered, so the commands of built windows are enabled and the counter split is offered.

#include "foundation/session/window_registry.h"
#include "foundation/windows/main_window.h"
#include "programs/korrin/composition_root.h"
#include "purchasing_sales/member_service.h"
#include "purchasing_sales/windows/counter_split_hook.h"
#include "tests/purchasing_sales/window_test_support.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class KorrinCompositionTest : public testing_support::WindowTest
{
protected:
    void TearDown() override
    {
        foundation::windowRegistry().clear();
        WindowTest::TearDown();
    }
};

TEST_F(KorrinCompositionTest, MainWindowComesWithEveryLibrarysWindowsAndServices)
{
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    // One command of each library's windows, and one of a window not built.
    for (const char* command : {"Help_About", "XT_ChangePass", "CG_RKD", "XS_XSD", "KC_DBD", "KC_PDD", "ZT_SPKC"}) {
        SCOPED_TRACE(command);
        const QAction* item = main->menuItem(QString::fromLatin1(command));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
    }
    EXPECT_FALSE(main->menuItem(QStringLiteral("JS_SKD"))->isEnabled());
    EXPECT_TRUE(purchasing_sales::hasCounterSplitDialog());
    // No members gateway is built: the sale's spend notice has no service and stays silent.
    EXPECT_EQ(foundation::windowRegistry().service<purchasing_sales::SpendNotifier>(), nullptr);
}

} // namespace
