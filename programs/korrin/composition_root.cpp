#include "programs/korrin/composition_root.h"

#include "administration/windows/administration_windows.h"
#include "bookkeeping/windows/window_setup.h"
#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"
#include "foundation/windows/window_setup.h"
#include "inventory/windows/window_setup.h"
#include "members_counter/windows/window_setup.h"
#include "purchasing_sales/windows/window_setup.h"
#include "reports/windows/window_setup.h"
#include "settlement/windows/window_setup.h"

#include <QApplication>
#include <QIcon>

namespace korrin {

void installProgramIcon()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korrin/korrin.png")));
}

void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm)
{
    foundation::setPrompter(&prompter);
    foundation::setPickers(&pickers);
    foundation::setDataModule(&dm);
    // The administration's windows are there before the log-in, whose window may open the
    // account-set window.
    administration::registerAdministrationWindows();
}

std::unique_ptr<foundation::TFormMain> makeMainWindow()
{
    // Lower libraries first: a higher one may replace what a lower one registered under a name.
    foundation::registerFoundationWindows();
    purchasing_sales::registerDocumentWindows();
    inventory::registerInventoryWindows();
    settlement::registerSettlementWindows();
    reports::registerReportWindows();
    members_counter::registerMemberWindows();
    bookkeeping::registerBookkeepingWindows();
    auto main = std::make_unique<foundation::TFormMain>();
    foundation::installNavigator(*main);
    return main;
}

} // namespace korrin
