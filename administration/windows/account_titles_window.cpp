/*
 * Fills a grid from a tree of account nodes that is read one level at a time. Choosing a tab or a
 * node first settles the unsaved rows, then builds the tree anew or has the model select the node,
 * whose rows the grid shows. Each tree item carries its key under kNodeDataRole, and that key and
 * the item's depth are what a selection passes on. m_listed marks the node the grid belongs to,
 * and m_building mutes the tree's selection handler while code changes the tree. Saving replaces
 * the listed node's child items, so a pointer to one of them must not be used after a save.
 */
#include "administration/windows/account_titles_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/windows/data_grid.h"

#include <QAction>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace administration {
namespace {

constexpr int kNodeDataRole = Qt::UserRole;
const QString kTip = QStringLiteral("提示：");

// A null node gives an empty string, so the tree's current item can be passed unchecked.
QString nodeData(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kNodeDataRole).toString() : QString();
}

QAction* menuAction(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TFormZL_KM::TFormZL_KM(QWidget* parent)
    : CodeTableWindow(std::make_unique<AccountTitles>(), QStringLiteral("FormZL_KM"), QStringLiteral("会计科目"),
                      parent)
{
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    for (const QString& tab : foundation::accountClassTabs())
        TabControl1->addTab(tab);
    tv_km = new QTreeWidget(this);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    tv_km->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(TabControl1);
    sideLayout->addWidget(tv_km, 1);
    placeBeside(side);
    resize(1040, 600);

    m_treeMenu = new QMenu(this);
    connect(menuAction(m_treeMenu, "Refresh", QStringLiteral("刷新(&R)")), &QAction::triggered, this,
            &TFormZL_KM::RefreshClick);
    tv_km->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv_km, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_treeMenu->popup(tv_km->viewport()->mapToGlobal(at)); });
    m_gridMenu = new QMenu(this);
    connect(menuAction(m_gridMenu, "TQ_CK", QStringLiteral("提取仓库或库房(&C)")), &QAction::triggered, this,
            &TFormZL_KM::TQ_CKClick);
    connect(menuAction(m_gridMenu, "TQ_GHS", QStringLiteral("提取供货商(&G)")), &QAction::triggered, this,
            &TFormZL_KM::TQ_GHSClick);
    connect(menuAction(m_gridMenu, "TQ_KH", QStringLiteral("提取客户(&K)")), &QAction::triggered, this,
            &TFormZL_KM::TQ_KHClick);
    connect(menuAction(m_gridMenu, "TQ_YG", QStringLiteral("提取员工(&Y)")), &QAction::triggered, this,
            &TFormZL_KM::TQ_YGClick);
    m_gridMenu->addSeparator();
    connect(menuAction(m_gridMenu, "TQ_QK", QStringLiteral("清空科目(&Q)")), &QAction::triggered, this,
            &TFormZL_KM::TQ_QKClick);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(grid()->viewport()->mapToGlobal(at)); });

    // Connected only after the tabs were added: the first tab added to an empty bar becomes
    // current and emits currentChanged, which would run the handler before the tree exists.
    connect(TabControl1, &QTabBar::currentChanged, this, &TFormZL_KM::TabControl1Change);
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { tv_kmChange(current); });
    connect(tv_km, &QTreeWidget::itemClicked, this, &TFormZL_KM::tv_kmClick);

    if (!opened())
        return;
    if (!titles().addMissingClasses()) {
        setNotOpened();
        return;
    }
    buildTree();
    // buildTree returns nothing; m_listed is still null if the child nodes could not be read or
    // the model refused the root.
    if (!m_listed)
        setNotOpened();
}

AccountTitles& TFormZL_KM::titles() const
{
    return static_cast<AccountTitles&>(model());
}

// Counts the ancestors: the root gives 0, its child 1, a grandchild 2. Null gives 0 as well, so a
// caller has to tell it from the root itself.
int TFormZL_KM::levelOf(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* up = node ? node->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

void TFormZL_KM::buildTree()
{
    QTreeWidgetItem* root = nullptr;
    {
        // Clearing the tree and choosing the root both change the current item. The flag holds for
        // this block only, and the root is then loaded once by the direct call below.
        const QScopedValueRollback<bool> building(m_building, true);
        tv_km->clear();
        m_listed = nullptr;
        root = new QTreeWidgetItem(tv_km, QStringList{foundation::accountRootCaption(m_tab)});
        root->setData(0, kNodeDataRole, foundation::accountClassDigit(m_tab));
        if (!loadChildNodes(root))
            return;
        tv_km->setCurrentItem(root);
    }
    loadNode(root);
}

// Reads before it removes anything, so a failed read leaves the old child items in place. Callers
// pass a node without children or the listed node itself, so the listed node never lies deeper
// among the dropped items.
bool TFormZL_KM::loadChildNodes(QTreeWidgetItem* node)
{
    const auto nodes = foundation::reportFailure(kTip, [&] { return foundation::accountChildNodes(nodeData(node)); });
    if (!nodes)
        return false;
    const QList<QTreeWidgetItem*> dropped = node->takeChildren();
    if (std::find(dropped.begin(), dropped.end(), m_listed) != dropped.end())
        m_listed = nullptr;
    qDeleteAll(dropped);
    for (const foundation::AccountNode& child : *nodes) {
        auto* item = new QTreeWidgetItem(node, QStringList{child.caption()});
        item->setData(0, kNodeDataRole, child.path);
    }
    node->setExpanded(true);
    return true;
}

bool TFormZL_KM::loadNode(QTreeWidgetItem* node)
{
    const int level = levelOf(node);
    // A refusal by the model leaves m_listed at the former node.
    if (!node || !titles().selectNode(nodeData(node), level))
        return false;
    m_listed = node;
    const auto show = [this](const char* field, bool visible) {
        const int column = grid()->columnOfField(QString::fromLatin1(field));
        if (column >= 0)
            grid()->setColumnVisible(column, visible);
    };
    show("LX", foundation::showsAccountType(level));
    for (const char* field : {"FZ_DW", "FZ_CK", "FZ_YG"})
        show(field, foundation::showsAuxiliaryFlags(level));
    setCurrentRow(0);
    return true;
}

// Posts the edit first so that it counts as a pending change. True means the caller may move on,
// either because nothing was pending, the save succeeded or the changes were dropped.
bool TFormZL_KM::settlePendingChanges()
{
    postEdit();
    if (!titles().hasPendingChanges())
        return true;
    if (foundation::prompter().ask(QStringLiteral("提示"), QStringLiteral("数据没有保存，现在保存吗？"),
                                   foundation::Buttons::YesNo, foundation::Answer::Yes) == foundation::Answer::Yes)
        return tbSaveClick();
    titles().cancelChanges();
    return true;
}

void TFormZL_KM::TabControl1Change()
{
    if (!settlePendingChanges()) {
        // The bar has already moved when the signal arrives, while m_tab still holds the former
        // tab. Without the blocker, moving back would run this handler again and repeat the
        // question.
        const QSignalBlocker quiet(TabControl1);
        TabControl1->setCurrentIndex(m_tab);
        return;
    }
    // An empty bar reports -1, which becomes tab 0.
    m_tab = std::max(0, TabControl1->currentIndex());
    buildTree();
}

void TFormZL_KM::RefreshClick()
{
    // Takes the same path as a tab change, so unsaved rows are asked about before the tree is read
    // anew.
    TabControl1Change();
}

void TFormZL_KM::tv_kmChange(QTreeWidgetItem* current)
{
    if (m_building || !current || current == m_listed)
        return;
    // The key is copied now because the save may delete the item that current points to.
    const QString wanted = nodeData(current);
    if (!settlePendingChanges()) {
        const QSignalBlocker quiet(tv_km);
        tv_km->setCurrentItem(m_listed);
        return;
    }
    // A save reads the listed node's child nodes again, which may have held the chosen one.
    QTreeWidgetItem* node = tv_km->currentItem();
    // If the listed node's grandchild was chosen, the save has made the listed node current again.
    // The keys then differ, and the grid already shows the right rows. A direct child is found
    // again under its key and gets loaded.
    if (nodeData(node) == wanted)
        loadNode(node);
}

void TFormZL_KM::tv_kmClick(QTreeWidgetItem* node)
{
    // A node that has no children in the data either is queried again at each click.
    if (node && node->childCount() == 0)
        loadChildNodes(node);
}

void TFormZL_KM::afterSaved()
{
    if (!m_listed)
        return;
    // The current node may lie below the listed one, whose child nodes go: a child is found again
    // among the new ones, anything deeper falls back to the listed node.
    QTreeWidgetItem* current = tv_km->currentItem();
    bool below = false;
    for (const QTreeWidgetItem* up = current ? current->parent() : nullptr; up && !below; up = up->parent())
        below = up == m_listed;
    // below is true only if current has a parent, so the pointer is valid here.
    const bool child = below && current->parent() == m_listed;
    const QString currentData = nodeData(current);
    // Removing the old child items can move the current item, and that must not start another
    // selection while the save is still running.
    const QScopedValueRollback<bool> building(m_building, true);
    QTreeWidgetItem* listed = m_listed;
    if (!loadChildNodes(listed))
        return;
    m_listed = listed;
    // A current node outside the listed branch keeps its item, so the selection is left alone.
    if (below) {
        QTreeWidgetItem* again = listed;
        // For a deeper node the loop ends at once and the listed node stays the choice, as it does
        // when no new child has the old key.
        for (int i = 0; child && i < listed->childCount(); ++i)
            if (nodeData(listed->child(i)) == currentData)
                again = listed->child(i);
        tv_km->setCurrentItem(again);
    }
}

void TFormZL_KM::extract(foundation::SubTitleSource source)
{
    postEdit();
    // The grid's current row moves only if the extraction succeeded.
    if (titles().extractSubTitles(source))
        setCurrentRow(0);
}

void TFormZL_KM::TQ_QKClick()
{
    postEdit();
    titles().clearTitles();
}

} // namespace administration
