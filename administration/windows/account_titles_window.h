#pragma once
// "会计科目": the chart of account titles on the code-table window pattern, with the class tabs and
// the title tree at the left and the children of the selected node in the grid.

#include "administration/account_titles.h"
#include "foundation/windows/code_table_window.h"

class QMenu;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace administration {

/// The chart window, an MDI child. It writes the missing class rows as it opens and shows the tree
/// of the first class.
class TFormZL_KM : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_KM(QWidget* parent = nullptr);

    AccountTitles& titles() const;
    QTabBar* tabs() const { return TabControl1; }
    QTreeWidget* accountTree() const { return tv_km; }
    QMenu* treeMenu() const { return m_treeMenu; }
    QMenu* gridMenu() const { return m_gridMenu; }

    /// A class tab was chosen: pending changes are settled first, then its tree is built.
    void TabControl1Change();
    /// "刷新(&R)": the tree of the current tab built anew.
    void RefreshClick();
    /// The selected node changed: pending changes are saved or dropped after
    /// "数据没有保存，现在保存吗？" (a failed save keeps the node), then the grid lists its children.
    void tv_kmChange(QTreeWidgetItem* current);
    /// A node without child nodes gets them loaded and is expanded.
    void tv_kmClick(QTreeWidgetItem* node);
    void TQ_CKClick() { extract(foundation::SubTitleSource::Warehouses); }
    void TQ_GHSClick() { extract(foundation::SubTitleSource::Suppliers); }
    void TQ_KHClick() { extract(foundation::SubTitleSource::Customers); }
    void TQ_YGClick() { extract(foundation::SubTitleSource::Employees); }
    /// "清空科目(&Q)"
    void TQ_QKClick();

protected:
    /// The listed node's child nodes are read again.
    void afterSaved() override;

private:
    /// Pending changes are saved (Yes) or dropped (No) after "数据没有保存，现在保存吗？"; false
    /// when the save failed and they stay.
    bool settlePendingChanges();
    void buildTree();
    bool loadChildNodes(QTreeWidgetItem* node);
    bool loadNode(QTreeWidgetItem* node);
    void extract(foundation::SubTitleSource source);
    static int levelOf(const QTreeWidgetItem* node);

    QTabBar* TabControl1 = nullptr;
    QTreeWidget* tv_km = nullptr;
    QMenu* m_treeMenu = nullptr;
    QMenu* m_gridMenu = nullptr;
    /// The node whose children the grid lists.
    QTreeWidgetItem* m_listed = nullptr;
    int m_tab = 0;
    /// Set while the tree is rebuilt: its change events are ignored.
    bool m_building = false;
};

} // namespace administration
