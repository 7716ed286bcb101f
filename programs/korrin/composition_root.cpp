#include "programs/korrin/composition_root.h"

#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"
#include "foundation/windows/window_setup.h"
#include "inventory/windows/window_setup.h"
#include "purchasing_sales/windows/window_setup.h"

namespace korrin {

void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm)
{
    foundation::setPrompter(&prompter);
    foundation::setPickers(&pickers);
    foundation::setDataModule(&dm);
}

std::unique_ptr<foundation::TFormMain> makeMainWindow()
{
    // Lower libraries first: a higher one may replace what a lower one registered under a name.
    foundation::registerFoundationWindows();
    purchasing_sales::registerDocumentWindows();
    inventory::registerInventoryWindows();
    auto main = std::make_unique<foundation::TFormMain>();
    foundation::installNavigator(*main);
    return main;
}

} // namespace korrin
