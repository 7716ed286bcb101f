// Tillet, the shop counter program. It takes no arguments and finds every file in its own folder.

#include "administration/account_set_list.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/session/data_module.h"
#include "foundation/session/program_instance.h"
#include "foundation/windows/desktop_pickers.h"
#include "foundation/windows/login_window.h"
#include "foundation/windows/program_look.h"
#include "foundation/windows/qt_prompter.h"
#include "pos_program/pos_main.h"
#include "pos_program/windows/pos_main_window.h"
#include "programs/tillet/composition_root.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tillet"));
    // One date form everywhere: yyyy-MM-dd and hh:mm:ss.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    foundation::installTranslations();
    tillet::installProgramIcon();
    foundation::installDialogHabits();
    foundation::QtPrompter prompter;
    foundation::DesktopPickers pickers;
    foundation::DataModule dm;
    tillet::installServices(prompter, pickers, dm);
    foundation::defaultIni();

    // The back office guards "后台": both programs run side by side on one computer.
    foundation::ProgramInstance instance;
    if (!instance.StartProgramInstance(QStringLiteral("前台"), dm.brand()))
        return 0;
    app.setStyleSheet(foundation::brandStyleSheet(dm.brand()));

    auto list = administration::openAccountSetList(prompter);
    if (list)
        dm.setZtConnection(std::move(list).value());
    else
        dm.ztError = list.message();

    {
        foundation::TFormLogin login(dm, prompter, pos_program::counterLoginCaptionSuffix());
        if (login.exec() != QDialog::Accepted)
            return 0;
    }
    // The counter's main window is the run: the program ends when it closes.
    const std::unique_ptr<pos_program::TFormPosMain> main = tillet::makeMainWindow();
    main->exec();
    return 0;
}
