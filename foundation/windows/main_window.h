#pragma once
// TFormMain, the MDI frame of Korrin: menu, shortcut tool bar, tab strip of the open children and
// status bar. It opens the windows of the registry by menu item name, guards every command by its
// menu item, and ends the run when it closes. Texts and decisions come from main_window_model.

#include "foundation/windows/unsaved_work_window.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QTabBar;
class QToolBar;

namespace foundation {

struct MenuItem;
struct WindowRegistration;

/// Closes a window through its MDI frame when it has one, as the frame's close button does: the
/// window's own close question runs, and when it lets the window go, the frame, its tab and the
/// window are freed. A window outside the MDI area just closes. False when the window stays open.
bool closeChildWindow(QWidget* child);

class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    /// Builds the frame (`FormCreate`): menus, tool bars, tab strip and status bar, then
    /// `RefreshSessionDisplay` and `ApplyMenuRights`. Needs the data module with an operator logged in.
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    /// Caption, status panels, session-dependent menu items and birthday notice; logs "进入系统(后台)".
    void RefreshSessionDisplay();
    /// Enables the menu items by the operator's menu rights and the registered windows.
    void ApplyMenuRights();

    /// Tab routines of the MDI children. The frame calls them for the windows it opens; a tab is
    /// tied to its window by identity, so two children with one caption keep their own tabs.
    void AddChildTab(QWidget* child);
    void RemoveChildTab(QWidget* child);
    void ActivateChildTab(QWidget* child);
    /// Places a window in the client area: mode "C", "L", "F" or "LT"; caption flag "N" removes
    /// the caption bar.
    void PlaceChildForm(QWidget* window, const QString& mode, const QString& captionFlag);

    /// Closes an open navigator page, hides every MDI child, selects the first tab and creates a
    /// new page with the navigator factory (no page while none is set).
    void ShowNavigator();
    /// The maker of the navigator page (`TFormNavigator`); the frame puts the page it returns into the MDI area.
    void setNavigatorFactory(std::function<QWidget*(TFormMain& parent)> factory);
    QWidget* navigator() const { return m_navigator; }

    /// The main window of the run (the document opener reaches the windows through it); null
    /// while none exists.
    static TFormMain* current();

    /// The `<name>Click` command of a menu item, also run by the tool bar, the shortcuts and the
    /// navigator links: nothing while a guarded item is disabled or no window is registered;
    /// otherwise the command's own routine runs or the registered window opens (an open MDI kind
    /// comes forward), and what a modal window's result asks of the main window follows.
    void runCommand(const QString& name);
    /// Whether a command does anything now: its item is enabled or unguarded, and its window is
    /// registered or the frame runs it itself. The tool bar and the navigator page offer a command
    /// by it.
    bool commandRuns(const QString& name) const;
    /// The MDI window of a registered name, brought forward or created; null when the name has no
    /// MDI window.
    QWidget* showMdiWindow(const QString& name);
    /// The open MDI children, the navigator page included.
    int openChildCount() const;
    /// The exit button: closes the main window.
    void TB_ExitClick();

    /// Tab strip events: a chosen tab brings its child forward; a left-button release while the
    /// first tab (or none) is active and no navigator exists shows the navigator.
    void PcChange(int index);
    void PcMouseUp(Qt::MouseButton button);

    /// Whether the window may close; asks the backup or exit question.
    bool FormCloseQuery();
    /// End of the run: log line, data module closed, updater started when it was requested.
    void FormClose();

    /// The action of a named menu entry (menus, sub-menu headers and items), or null.
    QAction* menuItem(const QString& name) const { return m_actions.value(name); }
    QMdiArea* mdiArea() const { return m_mdi; }
    QTabBar* tabStrip() const { return m_tabs; }
    /// Text of a status panel: 0 account set, 1 operator, 2 computer, 3 period, 4 birthday notice.
    QString statusPanelText(int panel) const;
    /// The window of a tab (the navigator for the first one); null when none.
    QWidget* tabWindow(int index) const;

signals:
    /// The menu rights were applied again: what offers the commands follows them.
    void menuRightsApplied();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct ChildTab
    {
        const QObject* key = nullptr; ///< identity of the child, valid for comparison only
        QPointer<QWidget> window;
        QString name; ///< "ts_" + the child's object name
    };

    void buildMenu();
    void addMenuItems(QMenu* menu, const QList<MenuItem>& items);
    void buildTopPanel();
    void buildStatusBar();
    bool commandEnabled(const QString& name) const;
    /// Enables the shortcut buttons of the commands that run (`commandRuns`); the exit button always.
    void enableToolButtons();
    bool runBuiltInCommand(const QString& name);
    bool refusedWhileWindowsOpen(const QString& name);
    void afterModalWindow(const QString& name, int result);
    void showOperator();
    void XT_UpdateSoftClick();
    int openWindow(const QString& name, const WindowRegistration& registration);
    QMdiSubWindow* addSubWindow(QWidget* child);
    void showChild(QWidget* child);
    void onChildDestroyed(const QObject* key);
    void removeTabOf(const QObject* key, int activeIndex);
    void selectTab(int index);
    void onSubWindowActivated(QMdiSubWindow* window);
    /// Marks the tab of the active child without showing anything.
    void markActiveChildTab();
    void onChildCloseStarting();
    void onChildCloseFinished(QWidget* child, bool closed);
    /// The MDI children but the navigator page, in the order of their tabs.
    QList<QPointer<QWidget>> childWindows() const;
    /// Whether the run may end: each child's question about unsaved work, then the frame's own
    /// question, then every child closes through its frame. Any "No" closes nothing.
    bool mayEndRun();

    QMdiArea* m_mdi = nullptr;
    QTabBar* m_tabs = nullptr;
    QToolBar* m_shortcutBar = nullptr;
    QList<QLabel*> m_panels;
    QHash<QString, QAction*> m_actions;
    QList<ChildTab> m_childTabs;                     ///< parallel to the tabs of m_tabs
    QHash<QString, QPointer<QWidget>> m_openWindows; ///< the one open instance per MDI kind
    QPointer<QWidget> m_navigator;
    std::function<QWidget*(TFormMain&)> m_navigatorFactory;
    int m_syncing = 0;           ///< tab selection changed by the frame itself
    int m_closingActiveTab = -1; ///< the active tab when a child began to close
    bool m_closed = false;
};

} // namespace foundation
