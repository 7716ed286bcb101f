/*
 * Sets up what is shared by all windows of the run: Qt's translated texts and the two dialog
 * habits.
 */
#include "foundation/windows/program_look.h"

#include "foundation/windows/dialog_title_fit.h"
#include "foundation/windows/focus_keeper.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace foundation {

bool installTranslations()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The static pointer stays null after a failure, so a later call tries again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // The application object owns the translator; this only marks it installed.
    installed = translator;
    return true;
}

void installDialogHabits()
{
    installDialogTitleFit();
    installFocusKeeper();
}

} // namespace foundation
