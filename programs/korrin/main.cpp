// Korrin, the back-office program. It takes no arguments and finds every file in its own folder.

#include "administration/account_set_list.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/program_instance.h"
#include "foundation/windows/desktop_pickers.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/navigator_window.h"
#include "foundation/windows/program_look.h"
#include "foundation/windows/qt_prompter.h"
#include "programs/korrin/composition_root.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

// Runs the back office in a fixed order: toolkit set-up, services, instance guard, account-set
// list, log-in, then the main window and its event loop. The prompter, pickers and data module are
// locals installed by address, so they must outlive whatever looks them up. A refused instance or
// an unaccepted log-in ends the run with exit code 0 before the main window exists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korrin"));
    // One date form everywhere: yyyy-MM-dd and hh:mm:ss.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    foundation::installTranslations();
    korrin::installProgramIcon();
    foundation::installDialogHabits();
    foundation::QtPrompter prompter;
    foundation::DesktopPickers pickers;
    foundation::DataModule dm;
    korrin::installServices(prompter, pickers, dm);
    foundation::defaultIni();

    foundation::ProgramInstance instance;
    if (!instance.StartProgramInstance(QStringLiteral("后台"), dm.brand()))
        return 0;
    app.setStyleSheet(foundation::brandStyleSheet(dm.brand()));

    auto list = administration::openAccountSetList(prompter);
    // A list that fails to open does not stop the start: its message is kept in `dm` and the
    // log-in still runs.
    if (list)
        dm.setZtConnection(std::move(list).value());
    else
        dm.ztError = list.message();

    {
        foundation::TFormLogin login(dm, prompter);
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    // Declared after the services, so it is destroyed before them when `main` returns.
    const std::unique_ptr<foundation::TFormMain> main = korrin::makeMainWindow();
    main->ShowNavigator();
    QApplication::processEvents();
    // Without a window manager "maximised" means nothing; the frame takes the screen itself.
    main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main->showMaximized();
    if (!foundation::operationGuideSwitchedOff()) {
        foundation::TFormOperationGuide guide(main.get());
        // Runs its own event loop, so `app.exec()` starts only after the guide closes.
        guide.exec();
    }
    return app.exec();
}
