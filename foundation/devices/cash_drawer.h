#pragma once
// The cash drawer hangs on a receipt printer or on a port of its own. One routine opens it for the counter
// windows and the options' drawer test: it sends a drawer-kick byte sequence to the configured output, or
// starts the configured program, and reports its own failures.

#include <QByteArray>
#include <QString>

namespace foundation {

/// The drawer-kick bytes (ESC "p" with pin and pulse times) of the preset that a drawer command (`QXSTR`)
/// selects: the whole number formed by its first two characters, 1 … 7. Anything else (not a whole number,
/// 0, negative, above 7, an empty command) selects preset 4.
QByteArray drawerKickBytes(const QString& command);

/// The device file of the serial port "COMn": the key `COMn` of section `Devices` of Default.ini, by
/// default /dev/ttyS{n-1}.
QString serialPortDevicePath(int number);

/// The file of the USB port library: the key `PortApi` of section `Devices` of Default.ini, by default
/// libPortApi.so in the program folder.
QString portApiPath();

/// Loads the USB port library (see portApiPath()) unless it is loaded already, and looks up the entry
/// points it is called by. Returns true when it could NOT be loaded.
bool LoadPortApi();

/// Opens the cash drawer with the drawer settings of the operator context: `drawerOutput` (`QXFS`) chooses
/// the output, `drawerCommand` (`QXSTR`) the preset or, for "指令", the program to start without a shell,
/// `drawerBaudRate` (`QXBTL`) the speed of a serial port, which is left open afterwards. Every failure is
/// shown through the prompter; nothing is thrown or returned.
void OpenCashDrawer();

} // namespace foundation
