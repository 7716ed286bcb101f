/*
 * Runs the application's frame: menus, tool buttons and shortcuts all end in `runCommand`, which
 * checks the command, then either performs a built-in action or opens a registered window. MDI
 * children sit in frames that report their closing, and a tab strip mirrors them. Entry i of
 * `m_childTabs` describes tab i, with index 0 kept for the navigator. `m_syncing` is a nesting
 * counter that stops tab changes and window activation from triggering each other. Closing the
 * frame asks the children, then the user, before the data module is shut down.
 */
#include "foundation/windows/main_window.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/database.h"
#include "foundation/session/data_module.h"
#include "foundation/session/main_window_model.h"
#include "foundation/session/menu_tree.h"
#include "foundation/session/window_registry.h"
#include "foundation/windows/desktop_actions.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace foundation {

namespace {

const QString kBackupCommand = QStringLiteral("XT_Backup");

// Set at the end of the constructor and cleared by the destructor only if it still names that
// instance, so destroying an older window does not lose a newer one.
TFormMain* g_current = nullptr;

// The frame of an MDI child. It tells the main window when a close starts and how it ended, so the
// tab strip follows the frame's rule rather than the MDI area's own choice of the next window.
class ChildSubWindow final : public QMdiSubWindow
{
public:
    ChildSubWindow(std::function<void()> starting, std::function<void(QWidget*, bool)> finished)
        : m_starting(std::move(starting)), m_finished(std::move(finished))
    {
        // After an accepted close Qt deletes the frame later, from the event loop, and the child
        // with it. The child's `destroyed` signal therefore normally arrives after `closeEvent`
        // has finished.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Guarded, because the base handler may run code that deletes the child; the finish
        // callback then receives null instead of a dangling pointer.
        const QPointer<QWidget> child = widget();
        // This must precede the base handler, which can make the area activate another child; the
        // active tab has to be recorded before that. The finish callback follows even when the
        // close is refused, so the two stay paired.
        m_starting();
        QMdiSubWindow::closeEvent(event);
        m_finished(child, event->isAccepted());
    }

private:
    std::function<void()> m_starting;
    std::function<void(QWidget*, bool)> m_finished;
};

QMdiSubWindow* subWindowOf(QWidget* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
}

} // namespace

// Returns true when the window agreed to close; null counts as closed. The frame is closed rather
// than the child, so that `ChildSubWindow::closeEvent` runs and the tab strip is updated.
bool closeChildWindow(QWidget* child)
{
    if (!child)
        return true;
    if (QMdiSubWindow* sub = subWindowOf(child))
        return sub->close();
    return child->close();
}

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowState(Qt::WindowMaximized);

    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(0, 128, 128));
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TFormMain::onSubWindowActivated);

    // Both builders must run before the two calls below: `RefreshSessionDisplay` indexes
    // `m_panels` directly, and `ApplyMenuRights` walks `m_actions` and the buttons of
    // `m_shortcutBar`.
    buildTopPanel();
    buildStatusBar();

    RefreshSessionDisplay();
    ApplyMenuRights();
    g_current = this;
}

TFormMain::~TFormMain()
{
    if (g_current == this)
        g_current = nullptr;
    // The children die after this body has run: their bookkeeping must not reach the frame then.
    disconnect(m_mdi, nullptr, this, nullptr);
    disconnect(m_tabs, nullptr, this, nullptr);
    // A closed frame whose deferred deletion has not run yet is out of the list but still a child.
    for (QMdiSubWindow* sub : m_mdi->findChildren<QMdiSubWindow*>()) {
        if (QWidget* child = sub->widget())
            disconnect(child, nullptr, this, nullptr);
    }
}

void TFormMain::buildTopPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelTop"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* menuBar = new QMenuBar(panel);
    menuBar->setObjectName(QStringLiteral("MainMenu"));
    for (const MenuItem& top : mainMenu()) {
        QMenu* menu = menuBar->addMenu(top.caption);
        menu->menuAction()->setObjectName(top.name);
        // Top menus, submenus and single items all share this map by name, so `ApplyMenuRights`
        // can enable or disable a whole menu like an item. Separators are not entered.
        m_actions.insert(top.name, menu->menuAction());
        addMenuItems(menu, top.items);
    }
    column->addWidget(menuBar);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_shortcutBar = new QToolBar(panel);
    m_shortcutBar->setObjectName(QStringLiteral("ToolBar2"));
    m_shortcutBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolButtonCommand& button : toolBarCommands()) {
        QAction* action = m_shortcutBar->addAction(button.hint);
        action->setToolTip(button.hint);
        const QString command = button.command;
        // The command travels with the action so that `enableToolButtons` can later find out what
        // the button would run.
        action->setData(command);
        if (command == kExitCommand) {
            action->setObjectName(kExitCommand);
            connect(action, &QAction::triggered, this, &TFormMain::TB_ExitClick);
        } else {
            connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        }
    }
    row->addWidget(m_shortcutBar, 0, Qt::AlignBottom);

    m_tabs = new QTabBar(panel);
    m_tabs->setObjectName(QStringLiteral("Pc"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    // The navigator's entry exists from the start without a window. The signal is connected after
    // the first tab is added, so `PcChange` does not see that tab becoming current.
    m_childTabs.append(ChildTab{nullptr, nullptr, QStringLiteral("ts_Navigator")});
    m_tabs->addTab(QStringLiteral("导航窗口"));
    connect(m_tabs, &QTabBar::currentChanged, this, &TFormMain::PcChange);
    // Clicking the tab that is already current emits no `currentChanged`, so the mouse release is
    // watched to let that click reopen a closed navigator.
    m_tabs->installEventFilter(this);
    row->addWidget(m_tabs, 1, Qt::AlignBottom);
    column->addLayout(row);

    // The whole panel takes the menu's place in the frame, so `menuWidget()->height()` in
    // `PlaceChildForm` covers the menu bar and the row of buttons and tabs.
    setMenuWidget(panel);

    // Shortcuts are separate from the menu actions, so a disabled action does not block its key by
    // itself; the check in `runCommand` does that.
    for (const ShortcutCommand& shortcut : shortcutCommands()) {
        auto* key = new QShortcut(QKeySequence(shortcut.keys), this);
        const QString command = shortcut.command;
        connect(key, &QShortcut::activated, this, [this, command] { runCommand(command); });
    }
}

void TFormMain::addMenuItems(QMenu* menu, const QList<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.isSubmenu()) {
            QMenu* sub = menu->addMenu(item.caption);
            sub->menuAction()->setObjectName(item.name);
            m_actions.insert(item.name, sub->menuAction());
            addMenuItems(sub, item.items);
        } else {
            QAction* action = menu->addAction(item.caption);
            action->setObjectName(item.name);
            m_actions.insert(item.name, action);
            const QString name = item.name;
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
    }
}

void TFormMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Account set, operator, computer, accounting period, birthday notice.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusBar()->addWidget(panel, i == 4 ? 1 : 0);
        m_panels.append(panel);
    }
}

// Rereads the session into the title, the panels and two menu items. Each call also writes the log
// entry at the end, so it is more than a repaint.
void TFormMain::RefreshSessionDisplay()
{
    DataModule& module = dm();
    const OperatorContext& context = module.context();
    const SessionDisplay display = sessionDisplay(context, module.applicationTitle());
    setWindowTitle(display.caption);
    m_panels[0]->setText(display.accountSetPanel);
    m_panels[1]->setText(display.operatorPanel);
    m_panels[2]->setText(display.computerPanel);
    m_panels[3]->setText(display.periodPanel);
    if (QAction* enabling = menuItem(QStringLiteral("XT_ZTQY")))
        enabling->setText(display.enablingItemCaption);
    if (QAction* confirmation = menuItem(QStringLiteral("KC_DRQR")))
        confirmation->setVisible(display.transferConfirmation);

    // The text stays empty without a connection or when the query fails, which also clears a
    // notice left from an earlier call.
    QString notice;
    if (Database* db = module.mainConnection()) {
        const Result<QString> result =
            birthdayNotice(*db, context.workingDate,
                           defaultIni().readString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"),
                                                   QStringLiteral("0")));
        if (result)
            notice = result.value();
        else
            qWarning("birthday notice: %s", qUtf8Printable(result.message()));
    }
    m_panels[4]->setText(notice);

    module.WriteLog(QStringLiteral("进入系统(后台)"));
}

// Enables exactly the actions whose names are in the computed set. The menu goes first because
// `enableToolButtons` reads the actions' new state. The first signal is emitted inside the
// constructor, before a caller can connect to the window.
void TFormMain::ApplyMenuRights()
{
    const QSet<QString> enabled = enabledMenuItems(mainMenu(), dm().context(), windowRegistry());
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(enabled.contains(it.key()));
    enableToolButtons();
    emit menuRightsApplied();
}

void TFormMain::enableToolButtons()
{
    // A button that would do nothing looks it, as its menu item does.
    for (QAction* button : m_shortcutBar->actions()) {
        const QString command = button->data().toString();
        button->setEnabled(command == kExitCommand || commandRuns(command));
    }
}

// A name without a menu action counts as disabled.
bool TFormMain::commandEnabled(const QString& name) const
{
    const QAction* action = menuItem(name);
    return action && action->isEnabled();
}

// Decides whether a command would do anything. Unknown names and submenus do not run, and a
// guarded item also needs its menu action enabled. Built-in commands then pass without a
// registration, while others need one with a factory: an enabled item that has no registered
// window still yields false.
bool TFormMain::commandRuns(const QString& name) const
{
    const MenuItem* item = findMenuItem(name);
    if (!item || item->isSubmenu())
        return false;
    if (item->guarded && !commandEnabled(name))
        return false;
    if (isBuiltInCommand(name))
        return true;
    const WindowRegistration* registration = windowRegistry().find(name);
    return registration && registration->factory;
}

TFormMain* TFormMain::current()
{
    return g_current;
}

void TFormMain::runCommand(const QString& name)
{
    if (!commandRuns(name))
        return;
    if (runBuiltInCommand(name))
        return;
    // `commandRuns` has already established that a command which is not built in has a
    // registration, so the pointer is used below without a null test.
    const WindowRegistration* registration = windowRegistry().find(name);
    if (refusedWhileWindowsOpen(name))
        return;
    const int result = openWindow(name, *registration);
    if (registration->kind == WindowKind::Modal)
        afterModalWindow(name, result);
}

// Returns true for every built-in name, even if the branch did nothing, such as when no calculator
// was found. `runCommand` then stops before the registry lookup, where a built-in name may have no
// entry.
bool TFormMain::runBuiltInCommand(const QString& name)
{
    if (!isBuiltInCommand(name))
        return false;
    DesktopActions& desktop = desktopActions();
    if (name == u"XT_PrinterSetup") {
        desktop.printerSetup(this);
    } else if (name == u"XT_Protect") {
        desktop.startScreenSaver();
    } else if (name == u"FZ_JSQ") {
        // A missing calculator is no error worth a message.
        const QString calculator = calculatorProgram();
        if (!calculator.isEmpty())
            desktop.startProgram(calculator, {});
    } else if (name == u"Help_Help") {
        const Brand& brand = dm().brand();
        desktop.open(ProgramFolder::filePath(brand.productTitle + QStringLiteral("操作手册-") + brand.editionWord +
                                             QStringLiteral(".doc")));
    } else if (name == u"XT_UpdateSoft") {
        XT_UpdateSoftClick();
    }
    return true;
}

void TFormMain::XT_UpdateSoftClick()
{
    if (prompter().ask(QStringLiteral("提示"), QStringLiteral("升级前必须选关闭软件。\n\n您确信要升级吗？"),
                       Buttons::YesNo, Answer::No) != Answer::Yes)
        return;
    // The request outlives a cancelled close: the next close starts the updater.
    dm().updateRequested = true;
    close();
}

int TFormMain::openChildCount() const
{
    return int(m_mdi->subWindowList().size());
}

bool TFormMain::refusedWhileWindowsOpen(const QString& name)
{
    QString text;
    if (name == u"XT_ChangeZT")
        text = QStringLiteral("[切换帐套]前，请先关闭所有已打开的窗口!");
    else if (name == u"XT_ReLogin")
        text = QStringLiteral("[切换用户]前，请先关闭所有已打开的窗口!");
    // The navigator page may stay open; any other window refuses, also when the page is closed.
    const int others = openChildCount() - (m_navigator ? 1 : 0);
    // With the navigator and one other window open, 2 - 1 = 1 refuses; with the navigator alone, 1
    // - 1 = 0 lets the command go on. Commands other than the two above have no text and are not
    // refused here.
    if (text.isEmpty() || others <= 0)
        return false;
    prompter().message(QStringLiteral("提示"), text, MessageIcon::Warning);
    return true;
}

void TFormMain::showOperator()
{
    m_panels[1]->setText(QStringLiteral("操作员:") + dm().context().operatorName);
}

// Brings the frame up to date after a modal command. Where several calls are made, options are
// loaded first because the display and the rights are computed from the data module's context.
void TFormMain::afterModalWindow(const QString& name, int result)
{
    DataModule& module = dm();
    if (name == u"XT_Option") {
        module.LoadSystemOptions();
        setWindowTitle(mainWindowCaption(module.applicationTitle(), module.context().companyName));
        if (QAction* confirmation = menuItem(QStringLiteral("KC_DRQR")))
            confirmation->setVisible(module.context().transfersNeedConfirmation);
    } else if (name == u"XT_ZTQY" || name == u"ZW_JZ") {
        RefreshSessionDisplay();
    } else if (name == u"XT_Restore") {
        module.LoadSystemOptions();
        RefreshSessionDisplay();
        ApplyMenuRights();
    } else if (name == u"XT_UpdateDB") {
        module.LoadSystemOptions();
    } else if (name == u"XT_JZ") {
        module.reloadEnabledFlag();
        RefreshSessionDisplay();
    } else if (name == u"XT_ChangeZT") {
        // Result 2 reloads everything for the session, 1 ends the run, and other values leave the
        // frame as it was.
        if (result == 2) {
            module.LoadSystemOptions();
            RefreshSessionDisplay();
            ApplyMenuRights();
        } else if (result == 1) {
            // The attempt dropped the previous connection: the run ends without a question.
            if (QAction* backup = menuItem(kBackupCommand))
                backup->setEnabled(false);
            // With the backup item disabled, `FormCloseQuery` settles on `CloseQuestion::None` and
            // returns true at once. Child windows can still refuse the close through `mayEndRun`.
            enableToolButtons();
            close();
        }
    } else if (name == u"XT_ReLogin" || name == u"FZ_JB") {
        if (result == QDialog::Accepted) {
            ApplyMenuRights();
            showOperator();
        }
    }
}

// Opens or brings forward an MDI window without going through `commandRuns`, so menu rights are
// not consulted here. Null means that the name is not a usable MDI registration or that its
// factory made no widget.
QWidget* TFormMain::showMdiWindow(const QString& name)
{
    const WindowRegistration* registration = windowRegistry().find(name);
    if (!registration || registration->kind != WindowKind::Mdi || !registration->factory)
        return nullptr;
    openWindow(name, *registration);
    return m_openWindows.value(name);
}

// An MDI command has at most one window: a second request shows the existing one. That path
// returns 0 in all cases, while the modal path returns the result of `exec`, or `Rejected` if the
// factory made no dialog.
int TFormMain::openWindow(const QString& name, const WindowRegistration& registration)
{
    if (registration.kind == WindowKind::Mdi) {
        if (QWidget* open = m_openWindows.value(name)) {
            showChild(open);
            return 0;
        }
        QObject* made = registration.factory(this);
        auto* child = qobject_cast<QWidget*>(made);
        if (!child) {
            qWarning("window [%s]: the factory made no widget", qUtf8Printable(name));
            delete made;
            return 0;
        }
        m_openWindows.insert(name, child);
        QMdiSubWindow* sub = addSubWindow(child);
        // The tab must exist before the window is shown and activated, because `ActivateChildTab`
        // looks the child up in `m_childTabs` and does nothing if it is not there.
        AddChildTab(child);
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        return 0;
    }

    // A dialog may delete itself while `exec` runs. The guarded pointer is then null and the
    // `delete` below has no effect, instead of freeing the object twice.
    const QPointer<QObject> made = registration.factory(this);
    auto* dialog = qobject_cast<QDialog*>(made.data());
    int result = QDialog::Rejected;
    if (!dialog)
        qWarning("window [%s]: the factory made no dialog", qUtf8Printable(name));
    else
        result = dialog->exec();
    delete made.data();
    return result;
}

QMdiSubWindow* TFormMain::addSubWindow(QWidget* child)
{
    auto* sub = new ChildSubWindow([this] { onChildCloseStarting(); },
                                   [this](QWidget* closing, bool closed) { onChildCloseFinished(closing, closed); });
    // A window that chose its own size keeps it: the sub-window would otherwise shrink it to the
    // layout's hint, which leaves wide grids cut off.
    const QSize chosen = child->testAttribute(Qt::WA_Resized) ? child->size() : QSize();
    sub->setWidget(child);
    m_mdi->addSubWindow(sub);
    if (chosen.isValid()) {
        // The difference of the two hints is the space taken by the frame. A child of 800x600 with
        // an 8x30 frame needs 808x630; in a viewport of 700x650 it is limited to 700x630. An empty
        // viewport sets no limit.
        const QSize frame = sub->sizeHint() - child->sizeHint();
        const QSize room = m_mdi->viewport()->size();
        sub->resize(room.isEmpty() ? chosen + frame : (chosen + frame).boundedTo(room));
    }
    // Covers a child deleted without a close, for which no finish callback removes the tab.
    connect(child, &QObject::destroyed, this, &TFormMain::onChildDestroyed);
    return sub;
}

void TFormMain::showChild(QWidget* child)
{
    QMdiSubWindow* sub = subWindowOf(child);
    if (!sub) {
        child->show();
        child->raise();
        return;
    }
    // `show` would leave a minimized window minimized, so that case needs `showNormal`.
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    m_mdi->setActiveSubWindow(sub);
}

void TFormMain::AddChildTab(QWidget* child)
{
    if (!child)
        return;
    for (const ChildTab& tab : std::as_const(m_childTabs)) {
        if (tab.key == child)
            return;
    }
    // `key` is only compared, never dereferenced, so it can still identify a child that is being
    // destroyed. The entry and its tab are added together to keep the indexes equal, with
    // `PcChange` silenced meanwhile.
    m_childTabs.append(ChildTab{child, child, QStringLiteral("ts_") + child->objectName()});
    ++m_syncing;
    m_tabs->addTab(child->windowTitle());
    --m_syncing;
}

void TFormMain::RemoveChildTab(QWidget* child)
{
    removeTabOf(child, m_tabs->currentIndex());
}

// `activeIndex` is the tab that was active before the removal. With tab 3 active, removing 3 or 1
// selects 2, because later tabs move down by one; with tab 1 active, removing 3 leaves 1 selected.
// A key without a tab changes nothing, so a repeated call does no harm.
void TFormMain::removeTabOf(const QObject* key, int activeIndex)
{
    // The first tab belongs to the navigator and stays.
    int found = -1;
    for (int i = m_childTabs.size() - 1; i >= 1; --i) {
        if (m_childTabs.at(i).key == key) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    // The closed child's tab hands over to the one before it; another active tab stays active.
    int next = found <= activeIndex ? activeIndex - 1 : activeIndex;
    ++m_syncing;
    m_tabs->removeTab(found);
    m_childTabs.removeAt(found);
    // Keeps the index valid after the removal. The navigator's entry is never removed, so the
    // upper bound is at least 0.
    next = qBound(0, next, int(m_childTabs.size()) - 1);
    m_tabs->setCurrentIndex(next);
    --m_syncing;
    if (next > 0) {
        if (QWidget* window = m_childTabs.at(next).window)
            showChild(window);
    }
}

// Follows an activation made by the MDI area. `showChild` activates the window again, which could
// come back here through `onSubWindowActivated`; the counter ends that loop.
void TFormMain::ActivateChildTab(QWidget* child)
{
    if (!child || m_syncing)
        return;
    for (int i = m_childTabs.size() - 1; i >= 0; --i) {
        if (m_childTabs.at(i).key == child) {
            selectTab(i);
            ++m_syncing;
            showChild(child);
            --m_syncing;
            return;
        }
    }
}

void TFormMain::selectTab(int index)
{
    ++m_syncing;
    m_tabs->setCurrentIndex(index);
    --m_syncing;
}

void TFormMain::onSubWindowActivated(QMdiSubWindow* window)
{
    // The area also emits this signal with null when no sub-window is active; the tab then stays
    // as it is.
    if (window && window->widget())
        ActivateChildTab(window->widget());
}

// Moves only the tab selection to match the active child and shows no window, so it does not
// disturb the activation it follows.
void TFormMain::markActiveChildTab()
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (m_syncing || !sub || !sub->widget())
        return;
    for (int i = m_childTabs.size() - 1; i >= 0; --i) {
        if (m_childTabs.at(i).key == sub->widget()) {
            if (m_tabs->currentIndex() != i)
                selectTab(i);
            return;
        }
    }
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Back from a modal prompt the area activates a child again by its own order; the strip follows
    // once that is done.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &TFormMain::markActiveChildTab, Qt::QueuedConnection);
}

// Keeps the tab index from before the close and blocks synchronisation until
// `onChildCloseFinished` lowers the counter again. Activations caused by the close therefore do
// not move the strip.
void TFormMain::onChildCloseStarting()
{
    m_closingActiveTab = m_tabs->currentIndex();
    ++m_syncing;
}

void TFormMain::onChildCloseFinished(QWidget* child, bool closed)
{
    // Lowered before the early return, since a refused close has raised the counter too; otherwise
    // the strip would stop following the windows.
    --m_syncing;
    if (!closed || !child)
        return;
    // The child may still exist until its deferred deletion. Dropping it now makes the next
    // command create a new window instead of showing the closed one.
    for (auto it = m_openWindows.begin(); it != m_openWindows.end();) {
        if (it.value() == child)
            it = m_openWindows.erase(it);
        else
            ++it;
    }
    removeTabOf(child, m_closingActiveTab);
}

// After a normal close the tab is already gone and `removeTabOf` finds nothing. The navigator's
// entry only loses its key, because tab 0 must remain.
void TFormMain::onChildDestroyed(const QObject* key)
{
    if (m_childTabs.first().key == key) {
        m_childTabs.first().key = nullptr;
        return;
    }
    removeTabOf(key, m_tabs->currentIndex());
}

void TFormMain::PcChange(int index)
{
    if (m_syncing || index < 0 || index >= m_childTabs.size())
        return;
    // The navigator's tab may have no window; selecting it then shows nothing here, and
    // `PcMouseUp` creates the page on the mouse release.
    if (QWidget* window = m_childTabs.at(index).window) {
        ++m_syncing;
        showChild(window);
        --m_syncing;
    }
}

void TFormMain::PcMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton && m_tabs->currentIndex() <= 0 && !m_navigator)
        ShowNavigator();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs && event->type() == QEvent::MouseButtonRelease)
        PcMouseUp(static_cast<QMouseEvent*>(event)->button());
    // The release is passed on, so the tab bar still handles the click itself.
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::setNavigatorFactory(std::function<QWidget*(TFormMain&)> factory)
{
    m_navigatorFactory = std::move(factory);
}

void TFormMain::ShowNavigator()
{
    if (QWidget* old = m_navigator) {
        // The old page is detached before it is closed, so the close and destroy callbacks no
        // longer find it as the navigator and cannot clear the entry of the new page.
        m_navigator = nullptr;
        m_childTabs.first().key = nullptr;
        m_childTabs.first().window = nullptr;
        if (QMdiSubWindow* sub = subWindowOf(old))
            sub->close();
        else
            old->close();
    }
    // The other windows are hidden, not closed: they keep their tabs, and `PcChange` shows them
    // again.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        sub->hide();
    selectTab(0);
    if (!m_navigatorFactory)
        return;
    QWidget* page = m_navigatorFactory(*this);
    if (!page)
        return;
    m_navigator = page;
    m_childTabs.first().key = page;
    m_childTabs.first().window = page;
    QMdiSubWindow* sub = addSubWindow(page);
    sub->show();
    ++m_syncing;
    m_mdi->setActiveSubWindow(sub);
    --m_syncing;
}

void TFormMain::PlaceChildForm(QWidget* window, const QString& mode, const QString& captionFlag)
{
    if (!window)
        return;
    QMdiSubWindow* sub = subWindowOf(window);
    QWidget* target = sub ? static_cast<QWidget*>(sub) : window;
    if (captionFlag == u"N") {
        // Changing the window flags hides the widget, so its visibility is read first and restored
        // afterwards.
        const bool visible = target->isVisible();
        target->setWindowFlags(target->windowFlags() | Qt::FramelessWindowHint);
        if (visible)
            target->show();
    }
    ClientGeometry client;
    client.width = width();
    client.height = height();
    client.top = menuWidget() ? menuWidget()->height() : 0;
    // A frame 768 high with a top panel of 60 and a status bar of 22 leaves 768 - 60 - 22 - 4 =
    // 682.
    client.freeHeight = client.height - client.top - statusBar()->height() - 4;
    // A window outside the MDI area is placed in screen coordinates of the client area.
    const QPoint origin = sub || !target->isWindow() ? QPoint() : m_mdi->viewport()->mapToGlobal(QPoint(0, 0));
    // The current geometry is moved into client coordinates, placed there and moved back. For a
    // framed child the origin is (0, 0), so both shifts do nothing.
    target->setGeometry(placeChildRect(client, target->geometry().translated(-origin), mode).translated(origin));
}

void TFormMain::TB_ExitClick()
{
    close();
}

// Returns whether the user lets the run end. Without an enabled backup item there is no question;
// with one but no connection, a plain confirmation is asked.
bool TFormMain::FormCloseQuery()
{
    const bool backupEnabled = commandEnabled(kBackupCommand);
    Database* db = dm().mainConnection();
    CloseQuestion question = CloseQuestion::None;
    if (backupEnabled)
        question = db ? closeQuestion(true, db->kind(), db->params().host) : CloseQuestion::Confirm;

    switch (question) {
    case CloseQuestion::None:
        return true;
    case CloseQuestion::Backup: {
        const Answer answer =
            prompter().ask(QStringLiteral("提示"), QStringLiteral("退出时备份数据吗(是-备份；否-不备份；取消-不退出)?"),
                           Buttons::YesNoCancel, Answer::No);
        if (answer == Answer::Yes)
            runCommand(kBackupCommand);
        // Both Yes and No let the close continue, Yes after `runCommand` has returned; any other
        // answer keeps the program open.
        return answer == Answer::Yes || answer == Answer::No;
    }
    case CloseQuestion::Confirm:
        return prompter().ask(QStringLiteral("提示"), QStringLiteral("您确认要退出系统吗?"), Buttons::YesNo,
                              Answer::Yes) == Answer::Yes;
    }
    return false;
}

void TFormMain::FormClose()
{
    if (m_closed)
        return;
    // Set before the work starts, so the shutdown is done once even if another close event
    // arrives. The log entry is written before the data module closes, and the updater starts
    // after it.
    m_closed = true;
    DataModule& module = dm();
    module.WriteLog(QStringLiteral("退出系统(后台)"));
    module.CloseDataModule();
    if (module.updateRequested) {
        if (module.startProgram)
            module.startProgram(QStringLiteral("Upfetch"));
        else
            qWarning("no program starter installed; the updater was not started");
    }
}

// Lists the tabbed children in tab order, then those without a tab, leaving out the navigator. The
// pointers are guarded because closing one window may destroy another in the list.
QList<QPointer<QWidget>> TFormMain::childWindows() const
{
    QList<QPointer<QWidget>> children;
    for (int i = 1; i < m_childTabs.size(); ++i)
        children.append(m_childTabs.at(i).window);
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        QWidget* child = sub->widget();
        if (child && child != m_navigator && !children.contains(child))
            children.append(child);
    }
    return children;
}

// Collects every agreement before closing anything, so a refusal at that stage leaves all windows
// open. If A and B agree and C refuses, A and B are told through `closeCancelled` and C is not.
// Children are closed only after `FormCloseQuery` has agreed.
bool TFormMain::mayEndRun()
{
    const QList<QPointer<QWidget>> children = childWindows();
    QList<QPointer<QWidget>> agreed;
    const auto cancel = [&agreed] {
        for (const QPointer<QWidget>& child : std::as_const(agreed)) {
            if (auto* work = dynamic_cast<UnsavedWorkWindow*>(child.data()))
                work->closeCancelled();
        }
        return false;
    };
    for (const QPointer<QWidget>& child : children) {
        auto* work = dynamic_cast<UnsavedWorkWindow*>(child.data());
        if (!work)
            continue;
        if (!work->agreeToClose())
            return cancel();
        agreed.append(child);
    }
    if (!FormCloseQuery())
        return cancel();
    // A child of another kind may still keep itself open with a question of its own.
    for (const QPointer<QWidget>& child : children) {
        // Null entries are windows that went away in the meantime. Windows closed before a refusal
        // here stay closed, although the run continues.
        if (child && !closeChildWindow(child))
            return cancel();
    }
    return true;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // Once the shutdown has run, a further close event is accepted without asking again, and
    // `FormClose` returns at once.
    if (!m_closed && !mayEndRun()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

QString TFormMain::statusPanelText(int panel) const
{
    // `value` yields null for an index out of range, so the caller gets an empty string.
    const QLabel* label = m_panels.value(panel);
    return label ? label->text() : QString();
}

QWidget* TFormMain::tabWindow(int index) const
{
    return index >= 0 && index < m_childTabs.size() ? m_childTabs.at(index).window.data() : nullptr;
}

} // namespace foundation
