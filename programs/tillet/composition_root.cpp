#include "programs/tillet/composition_root.h"

#include "administration/windows/administration_windows.h"
#include "foundation/core/prompter.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/window_setup.h"
#include "inventory/windows/window_setup.h"
#include "members_counter/windows/window_setup.h"
#include "pos_program/windows/pos_main_window.h"
#include "purchasing_sales/windows/window_setup.h"
#include "reports/windows/window_setup.h"

#include <QApplication>
#include <QIcon>

namespace tillet {

void installProgramIcon()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tillet/korrin.png")));
}

void installServices(foundation::Prompter& prompter, foundation::Pickers& pickers, foundation::DataModule& dm)
{
    foundation::setPrompter(&prompter);
    foundation::setPickers(&pickers);
    foundation::setDataModule(&dm);
    // The log-in window's "帐套[&A]" opens the account-set window.
    administration::registerAdministrationWindows();
}

void registerCounterWindows()
{
    // Lower libraries first: a higher one may replace what a lower one registered under a name.
    foundation::registerFoundationWindows();
    purchasing_sales::registerDocumentWindows();
    inventory::registerInventoryWindows();
    reports::registerReportWindows();
    // The members and cards windows, and the counter windows registered with them (counter sale
    // "FZ_XS", screen lock "XT_LockScreen").
    members_counter::registerMemberWindows();
    // Counter windows registered by a function of their own are added here.
}

std::unique_ptr<pos_program::TFormPosMain> makeMainWindow()
{
    registerCounterWindows();
    return std::make_unique<pos_program::TFormPosMain>();
}

} // namespace tillet
