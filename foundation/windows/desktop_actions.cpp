/*
 * Keeps one process-wide table of replaceable callbacks for desktop services, filled with Qt-based
 * defaults on first use. Callers go through the shared reference, so an entry assigned there takes
 * effect everywhere until the table is reset. The calculator lookup stands apart and only yields a
 * program to start.
 */
#include "foundation/windows/desktop_actions.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/windows/report_print.h"

#include <QDesktopServices>
#include <QNetworkInformation>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace foundation {

namespace {

DesktopActions systemActions()
{
    DesktopActions actions;
    actions.printerSetup = [](QWidget* parent) { choosePrinter(parent); };
    // The freedesktop command that every common desktop answers.
    actions.startScreenSaver = [] {
        QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")});
    };
    actions.startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    actions.open = [](const QString& target) {
        const QUrl url = target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
        return QDesktopServices::openUrl(url);
    };
    actions.online = [] {
        // The instance is null until a backend loads, so loading is tried first; with no backend
        // the answer is offline.
        if (!QNetworkInformation::instance() &&
            !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return false;
        // Local, Site and Unknown reachability also count as offline.
        return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
    };
    return actions;
}

} // namespace

DesktopActions& desktopActions()
{
    static DesktopActions actions = systemActions();
    return actions;
}

void resetDesktopActions()
{
    // Assigns into the existing object, so references obtained earlier stay valid.
    desktopActions() = systemActions();
}

QString calculatorProgram()
{
    const QString configured =
        defaultIni().readString(QStringLiteral("Public"), QStringLiteral("Calculator")).trimmed();
    // A configured value wins without a check that it exists.
    if (!configured.isEmpty())
        return configured;
    // Order is preference: the first name found on the search path is returned, otherwise an empty
    // string.
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace foundation
