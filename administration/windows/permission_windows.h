#pragma once
// The permission window `TFormSetupQX` "操作权限设置" (an MDI child) and the group definition window
// `TFormZL_QXZ` "权限组定义" (modal, opened from its "权限组" button). The rules are in
// administration/permissions.h and permission_groups.h; these bind them.

#include "administration/permission_groups.h"
#include "administration/permissions.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {
class DataGrid;
class TMyTreeView;
} // namespace foundation

namespace administration {

class TFormSetupQX : public QWidget
{
    Q_OBJECT
public:
    /// `FormCreate`. Not `opened` when the rights pages could not be read (the failure was shown).
    explicit TFormSetupQX(QWidget* parent = nullptr);
    ~TFormSetupQX() override;

    bool opened() const { return m_opened; }
    PermissionSettings& settings() { return m_settings; }

    /// Whether a menu item is offered on the menu page; by default, whether the main window shows it.
    std::function<bool(const QString& name)> menuItemShown;

    QGroupBox* RadioGroup1 = nullptr; ///< "操作类型"
    QRadioButton* rbYG = nullptr;     ///< "设置员工权限"
    QRadioButton* rbQXZ = nullptr;    ///< "设置权限组权限"
    QTreeWidget* tv = nullptr;
    QTabWidget* PageControl1 = nullptr;
    foundation::TMyTreeView* MyTreeView1 = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr; ///< "单据"
    foundation::DataGrid* DBGridEh2 = nullptr; ///< "仓库"
    foundation::DataGrid* DBGridEh3 = nullptr; ///< "其它"
    QLabel* Label_QXZ = nullptr;
    QComboBox* DBLookupComboboxEh_QXZ = nullptr;
    QPushButton* btUpdate = nullptr;
    QCheckBox* CheckBox_ALL = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbQXZ = nullptr;
    QToolButton* tbExit = nullptr;

    /// Employee or group mode, from the radio buttons.
    void RadioGroup1Click();
    /// The list's current node changed: its row fills the pages.
    void tvChange();
    /// Fills the four pages from the model's open row.
    void ShowQX();
    void DBLookupComboboxEh_QXZKeyValueChanged();
    void QX1Change(int row, bool ticked);
    void CheckBox_ALLClick();
    void PageControl1Change();
    void tbSaveClick();
    void btUpdateClick();
    /// Shows the group definition window modally, then lists the groups again.
    void tbQXZClick();
    void tbExitClick();
    /// The ticked keys of the menu page.
    QSet<QString> menuTicks() const;
    /// The list node of a code, or null.
    QTreeWidgetItem* holderNode(const QString& code) const;
    /// The menu page's node of a key, or null.
    QTreeWidgetItem* menuNode(const QString& key) const;

protected:
    /// `FormClose`: the signed-in operator's rights are read again and the main menu follows them.
    void closeEvent(QCloseEvent* event) override;

private:
    void fillHolders();
    void fillGroupBox();

    PermissionSettings m_settings;
    bool m_opened = false;
    int m_rebuilding = 0; ///< list or box filled by the window itself: their change events are ignored
};

class TFormZL_QXZ : public QDialog
{
    Q_OBJECT
public:
    /// Not `opened` when the groups could not be read (the failure was shown).
    explicit TFormZL_QXZ(QWidget* parent = nullptr);
    ~TFormZL_QXZ() override;

    bool opened() const { return m_opened; }
    PermissionGroups& groups() { return m_groups; }

    /// Prints the quick table of the rows under a title; the report engine's preview by default.
    std::function<void(const QString& title, const foundation::DataSet& rows)> printTable;

    foundation::DataGrid* DBGridEh1 = nullptr;
    QToolButton* nbFirst = nullptr;
    QToolButton* nbPrior = nullptr;
    QToolButton* nbNext = nullptr;
    QToolButton* nbLast = nullptr;
    QToolButton* nbInsert = nullptr;
    QToolButton* nbDelete = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbExit = nullptr;

    /// A typed code: taken unless empty or already stored.
    void SQL_ZBBMSetText(int row, const QString& text);
    void tbSaveClick();
    /// "导出[&O]": the list to a workbook titled with the window caption.
    void tbDCClick();
    /// "打印[&P]": the list as a quick table titled with the window caption.
    void tbPrintClick();
    void tbExitClick();
    /// Esc and the close box: with unsaved changes, asks "数据还没有保存，您确信要退出吗？".
    void reject() override;

private:
    PermissionGroups m_groups;
    bool m_opened = false;
};

} // namespace administration
