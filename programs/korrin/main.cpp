// Korrin, the back-office program. It finds everything in its own folder and takes no arguments.

#include "administration/account_set_list.h"
#include "foundation/database.h"
#include "foundation/ini_file.h"
#include "foundation/program_folder.h"
#include "foundation/qt_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSqlQuery>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korrin"));
    foundation::QtPrompter prompter;
    foundation::setPrompter(&prompter);

    auto list = administration::openAccountSetList(prompter);
    if (!list) {
        prompter.message(QStringLiteral("提示"), list.message(), foundation::MessageIcon::Critical);
        return 1;
    }
    QStringList names;
    QSqlQuery q = list.value()->exec(QStringLiteral("select MC from GG_ZT order by XH"));
    while (q.next())
        names << q.value(0).toString();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korrin"));
    auto* label = new QLabel(QStringLiteral("帐套：") + names.join(QStringLiteral("、")), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();
    return app.exec();
}
