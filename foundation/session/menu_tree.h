#pragma once
// The main menu of Korrin as data: the menus, their items in menu order, the keyboard shortcuts
// and the shortcut tool bar. The main window builds its widgets from it, and the menu rights are
// decided over it without any widget.

#include <QList>
#include <QSet>
#include <QString>

namespace foundation {

struct OperatorContext;
class WindowRegistry;

/// One menu entry. A separator has the caption "-" and no name; a sub-menu header has items.
struct MenuItem
{
    QString name;        ///< component name: the key of the menu rights and of the window registry
    QString caption;     ///< caption as shown, with its "&" accelerator
    bool guarded = true; ///< the command does nothing while its own item is disabled
    QList<MenuItem> items;

    bool isSeparator() const { return caption == u"-"; }
    bool isSubmenu() const { return !items.isEmpty(); }
};

/// The top-level menus in order, each with its items.
const QList<MenuItem>& mainMenu();
/// The entry of a name anywhere in the menu (top-level menus and sub-menu headers included), or null.
const MenuItem* findMenuItem(const QString& name);

/// A keyboard shortcut of the action list: key text in QKeySequence's portable form, and the menu
/// item whose command it runs.
struct ShortcutCommand
{
    QString keys;
    QString command;
};
const QList<ShortcutCommand>& shortcutCommands();

/// The name the exit button of the shortcut tool bar runs (`TB_ExitClick`): it is no menu item.
inline const QString kExitCommand = QStringLiteral("TB_Exit");

/// A button of the shortcut tool bar `ToolBar2`: its hint (also its text) and the menu item whose
/// command it runs, or `kExitCommand`.
struct ToolButtonCommand
{
    QString hint;
    QString command;
};
const QList<ToolButtonCommand>& toolBarCommands();

/// Whether the main window runs a command itself, without a window of the registry: printer
/// set-up, screen saver, calculator, manual and the software-update request.
bool isBuiltInCommand(const QString& name);

/// The named menu entries that the operator may use. Top-level menus are always in the set. Below
/// them, separators are skipped; an entry's right is held by the administrator ("admin" in any
/// letter case) or when its name in single quotes occurs in the menu rights (letter case counts).
/// A sub-menu header needs only its right; a command item also needs a registered window or to be
/// built in.
QSet<QString> enabledMenuItems(const QList<MenuItem>& menus, const OperatorContext& context,
                               const WindowRegistry& registry);

} // namespace foundation
