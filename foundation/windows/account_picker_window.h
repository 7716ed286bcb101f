#pragma once
// The account-title picker "<<会计科目>>选择": the titles of one account class as a tree, the
// children of the selected node in an editable grid with in-place maintenance of the titles, and
// the title chosen with OK. The rules are in account_picker.h; this window binds them.

#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/windows/picker_dialog.h"

#include <optional>

class QKeyEvent;
class QMenu;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {

class TFormChoiceKM : public PickerDialog
{
    Q_OBJECT
public:
    /// Opens on the tab of the class digit (any other text: the first tab), with the top-level title
    /// named `name` selected when there is one, else the class root. Not `opened` when the account
    /// set cannot be read.
    explicit TFormChoiceKM(const QString& classDigit, const QString& name = {}, QWidget* parent = nullptr);
    ~TFormChoiceKM() override;

    AccountPicker& picker() { return m_picker; }
    /// The title chosen with OK; nullopt before.
    const std::optional<ChosenAccount>& chosen() const { return m_chosen; }

    QTabBar* tabs() const { return m_tabs; }
    QTreeWidget* tree() const { return m_tree; }
    QMenu* treeMenu() const { return m_treeMenu; }
    QMenu* gridMenu() const { return m_gridMenu; }
    void setCurrentRow(int row);

    /// A tab was chosen: unsaved changes are settled first, then the tree is built anew.
    void TabControl1Change();
    /// "刷新(&R)": the tree of the current tab built anew.
    void RefreshClick() { TabControl1Change(); }
    /// The selected node changed: unsaved changes are settled (a failed save keeps the previous
    /// node), then the grid lists the node's children.
    void tv_kmChange(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    /// A node without child nodes gets them loaded and is expanded.
    void tv_kmClick(QTreeWidgetItem* node);
    /// Chooses the selected node's title.
    void tv_kmDblClick();
    /// Chooses the grid's current row.
    void DBGridEh1DblClick();
    /// "选中[&O]": the selected node's title while the tree has the focus, else the grid's row.
    void tbChoiceClick() override;
    /// "保存[&S]": posts the open edit and saves; a saved list reloads the node's child nodes.
    bool tbSaveClick();
    void tbExitClick() { reject(); }
    void TQ_CKClick() { extract(SubTitleSource::Warehouses); }
    void TQ_GHSClick() { extract(SubTitleSource::Suppliers); }
    void TQ_KHClick() { extract(SubTitleSource::Customers); }
    void TQ_YGClick() { extract(SubTitleSource::Employees); }
    /// "清空科目(&Q)"
    void TQ_QKClick();

    // The list's edit events.
    bool SQL_ZBBeforeInsert();
    void SQL_ZBAfterInsert(int row);
    bool SQL_ZBBeforeDelete(int row);
    /// One of the four auxiliary flags was ticked or unticked.
    void SQL_ZBFZ_DWChange(int row, const QString& field, bool on);

    /// The navigator's insert: a new title at the end of the list.
    void insertTitle();
    /// The navigator's delete of the current row, after the delete checks.
    void deleteTitle();

protected:
    DataSet* editedRows() override { return &m_picker.titles(); }
    bool saveEdits() override { return tbSaveClick(); }
    /// A refused close keeps nothing chosen.
    void closeRefused(int result) override;
    /// Only Esc: the tree and the grid keep their own keys here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void setupColumns();
    void showColumns();
    /// Builds the tree of the current tab and selects the node named `name` (else the root).
    void buildTree(const QString& name);
    /// Loads the child nodes of a node, dropping those it had; false when they could not be read.
    bool loadChildNodes(QTreeWidgetItem* node);
    /// Lists the children of a node in the grid.
    bool loadNode(QTreeWidgetItem* node);
    void choose(bool fromTree);
    void extract(SubTitleSource source);
    static int levelOf(const QTreeWidgetItem* node);

    AccountPicker m_picker;
    std::optional<ChosenAccount> m_chosen;
    QTabBar* m_tabs;
    QTreeWidget* m_tree;
    QMenu* m_treeMenu;
    QMenu* m_gridMenu;
    QToolButton* m_insert;
    QToolButton* m_delete;
    /// The node whose children the grid lists.
    QTreeWidgetItem* m_listed = nullptr;
    int m_tab = 0;
    /// Set while the tree is built: its change events are ignored.
    bool m_building = false;
};

/// `ChooseAccountByClass`: shows the picker modally on the class digit with the top-level title
/// `name` preselected; the chosen title's own code and full name come back with OK. A database
/// failure is shown and chooses nothing.
std::optional<PickedCode> showAccountByClass(const QString& classDigit, const QString& name = {},
                                             QWidget* parent = nullptr);
/// `ChooseAccount`: shows the picker modally on the class digit; the chosen title's path, full
/// name and auxiliary kind come back with OK. A database failure is shown and chooses nothing.
std::optional<ChosenAccount> showAccount(const QString& classDigit, QWidget* parent = nullptr);

} // namespace foundation
