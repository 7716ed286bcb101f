#pragma once
// What the main window's commands ask of the desktop beyond the program's own windows: the
// printer choice with its page set-up, the screen saver, programs started without a shell, and the system's
// "open" action for files and web addresses. Tests replace the routines and record the calls.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace foundation {

struct DesktopActions
{
    std::function<void(QWidget* parent)> printerSetup;
    std::function<void()> startScreenSaver;
    /// Starts a program detached, without a shell; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    /// The system's "open" action on a local file or a web address; false when it failed.
    std::function<bool(const QString& fileOrAddress)> open;
    /// Whether the computer is connected to the internet (false when the system cannot tell).
    std::function<bool()> online;
};

/// The actions of the run, preset to the desktop's own.
DesktopActions& desktopActions();
/// Puts the desktop's own routines back (tests).
void resetDesktopActions();

/// The calculator of `FZ_JSQ`: the program named by `Calculator` of section `Public`, or else the
/// first calculator found on this system; empty when there is none.
QString calculatorProgram();

} // namespace foundation
