/*
 * Shows accounts by class tab, tree node and editable title grid, and returns the chosen one
 * through showAccountByClass() or showAccount(). A new tab rebuilds the tree and a new node loads
 * its titles into the grid; both first settle pending edits and go back if that fails. m_picker
 * does the data work, and the window keeps the widgets in step with it. m_listed is the node last
 * loaded into the grid, which can differ from the tree's current node, and m_building silences
 * tv_kmChange() while code changes the tree.
 */
#include "foundation/windows/account_picker_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("<<会计科目>>选择");
constexpr int kNodeDataRole = Qt::UserRole;

/// The columns the grid shows: field, title and width in characters. Every other field is hidden.
struct TitleColumn
{
    const char* field;
    const char* caption;
    int width;
};

// Field names are matched without regard to letter case. FZ_BM gets its title from here, but
// setupColumns() keeps it hidden.
constexpr TitleColumn kTitleColumns[] = {
    {"BM", "编码", 20},
    {"MC", "名称", 50},
    {"FX", "余额方向", 2},
    {"LX", "科目类型", 20},
    {"FZ_DW", "辅助核算|往来单位", 1},
    {"FZ_CK", "辅助核算|仓库或库房", 1},
    {"FZ_BM", "辅助核算|部门", 1},
    {"FZ_YG", "辅助核算|员工", 1},
    {"QY_FLAG", "启用", 1},
};

bool isFlagField(const QString& field)
{
    return field.compare(QLatin1String("QY_FLAG"), Qt::CaseInsensitive) == 0 ||
           auxiliaryFlagFields().contains(field, Qt::CaseInsensitive);
}

// A null node gives an empty string, so the tree's current item can be passed without a test.
QString nodeData(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kNodeDataRole).toString() : QString();
}

void addNodes(QTreeWidgetItem* parent, const QList<AccountNode>& nodes)
{
    for (const AccountNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{node.caption()});
        // The path is what identifies a node later: it goes to the picker to read child nodes and
        // titles, and it finds a node again after a reload.
        item->setData(0, kNodeDataRole, node.path);
    }
}

/// The titles as the grid shows them: the flags are check boxes, and ticking an auxiliary flag
/// goes through the window's event.
class TitleGridModel final : public DataSetModel
{
public:
    TitleGridModel(DataSet* set, TFormChoiceKM* window, QObject* parent) : DataSetModel(set, parent), m_window(window)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.isValid() && isFlagField(fieldName(index.column()))) {
            // Without a value for this role the base model answers instead.
            if (const auto cell = flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
                return *cell;
        }
        return DataSetModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const QString field = fieldName(index.column());
        if (!isFlagField(field))
            return DataSetModel::setData(index, value, role);
        // A flag changes only through its check box; a value typed into the cell is refused.
        if (role != Qt::CheckStateRole)
            return false;
        const bool on = value.toInt() == Qt::Checked;
        // Auxiliary flags take the way through the window to the picker, which applies them to the
        // row. The other flag is stored directly as T or F.
        if (auxiliaryFlagFields().contains(field, Qt::CaseInsensitive))
            m_window->SQL_ZBFZ_DWChange(index.row(), field, on);
        else
            dataSet()->setValue(index.row(), index.column(), on ? QStringLiteral("T") : QStringLiteral("F"));
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = DataSetModel::flags(index);
        return isFlagField(fieldName(index.column())) ? tickableFlags(f) : f;
    }

private:
    // Not owned. The model belongs to the grid, which the window deletes first in its destructor,
    // so the pointer stays valid for the model's whole life.
    TFormChoiceKM* m_window;
};

/// The pick lists of the title grid: `FX` and `LX`.
const QStringList* titlePickList(const QString& field)
{
    // The address is handed to the cell editor, so the list behind the reference must outlive the
    // grid.
    if (field.compare(QLatin1String("FX"), Qt::CaseInsensitive) == 0)
        return &balanceDirections();
    if (field.compare(QLatin1String("LX"), Qt::CaseInsensitive) == 0)
        return &accountTypes();
    return nullptr;
}

QAction* menuAction(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TFormChoiceKM::TFormChoiceKM(const QString& classDigit, const QString& name, QWidget* parent)
    : PickerDialog(parent), m_tabs(new QTabBar(this)), m_tree(new QTreeWidget(this))
{
    // Created in tab order.
    m_grid = new DataGrid(this);
    m_treeMenu = new QMenu(this);
    m_gridMenu = new QMenu(this);
    m_insert = textToolButton("nbInsert", QStringLiteral("新增"), this);
    m_delete = textToolButton("nbDelete", QStringLiteral("删除"), this);
    buildLayout();

    m_opened = m_picker.start();
    // The layout is already complete here, but the grid has no model yet. The functions that show
    // the dialog ask opened() first, so it does not appear in this state.
    if (!m_opened)
        return;
    m_grid->setModel(new TitleGridModel(&m_picker.titles(), this, m_grid));
    m_grid->setItemDelegate(new PickListCellEditor(titlePickList, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    setupColumns();

    m_tab = accountClassTab(classDigit);
    {
        // Without the blocker the index change would run TabControl1Change(), which builds the
        // tree without the name; buildTree() below does it once, with the name.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_tab);
    }
    buildTree(name);
}

// A deleted child leaves its parent's list, so Qt does not delete the grid a second time.
TFormChoiceKM::~TFormChoiceKM()
{
    // The grid's model reads the picker's list, which goes before the child widgets would.
    delete m_grid;
}

void TFormChoiceKM::buildLayout()
{
    setWindowTitle(kCaption);
    m_tabs->setObjectName(QStringLiteral("TabControl1"));
    for (const QString& tab : accountClassTabs())
        m_tabs->addTab(tab);
    m_tree->setObjectName(QStringLiteral("tv_km"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));

    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuAction(m_treeMenu, "Refresh", QStringLiteral("刷新(&R)")), &QAction::triggered, this,
            &TFormChoiceKM::RefreshClick);
    // For a scroll area Qt reports the position relative to the viewport, so it is mapped from
    // there; mapping from the tree itself would shift the menu by the frame.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(at)); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(menuAction(m_gridMenu, "TQ_CK", QStringLiteral("提取仓库或库房(&C)")), &QAction::triggered, this,
            &TFormChoiceKM::TQ_CKClick);
    connect(menuAction(m_gridMenu, "TQ_GHS", QStringLiteral("提取供货商(&G)")), &QAction::triggered, this,
            &TFormChoiceKM::TQ_GHSClick);
    connect(menuAction(m_gridMenu, "TQ_KH", QStringLiteral("提取客户(&K)")), &QAction::triggered, this,
            &TFormChoiceKM::TQ_KHClick);
    connect(menuAction(m_gridMenu, "TQ_YG", QStringLiteral("提取员工(&Y)")), &QAction::triggered, this,
            &TFormChoiceKM::TQ_YGClick);
    m_gridMenu->addSeparator();
    connect(menuAction(m_gridMenu, "TQ_QK", QStringLiteral("清空科目(&Q)")), &QAction::triggered, this,
            &TFormChoiceKM::TQ_QKClick);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });

    // Connected only after the tabs are in: adding the first one changes the current index, which
    // would run TabControl1Change() before the picker has started.
    connect(m_tabs, &QTabBar::currentChanged, this, &TFormChoiceKM::TabControl1Change);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFormChoiceKM::tv_kmChange);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TFormChoiceKM::tv_kmClick);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TFormChoiceKM::tv_kmDblClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceKM::DBGridEh1DblClick);

    auto* choice = textToolButton("tbChoice", QStringLiteral("选中[&O]"), this);
    auto* save = textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    auto* exitButton = textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    connect(choice, &QToolButton::clicked, this, &TFormChoiceKM::tbChoiceClick);
    connect(save, &QToolButton::clicked, this, &TFormChoiceKM::tbSaveClick);
    connect(exitButton, &QToolButton::clicked, this, &TFormChoiceKM::tbExitClick);
    connect(m_insert, &QToolButton::clicked, this, &TFormChoiceKM::insertTitle);
    connect(m_delete, &QToolButton::clicked, this, &TFormChoiceKM::deleteTitle);

    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {choice, save, exitButton})
        tools->addWidget(button);
    tools->addStretch(1);
    tools->addWidget(m_insert);
    tools->addWidget(m_delete);

    auto* treeSide = new QWidget(this);
    auto* treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(m_tabs);
    treeLayout->addWidget(m_tree, 1);
    auto* split = new QSplitter(this);
    split->addWidget(treeSide);
    split->addWidget(m_grid);
    // The grid takes the extra width when the dialog grows.
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);
    resize(800, 500);
}

void TFormChoiceKM::setupColumns()
{
    DataSetModel* fields = m_grid->dataModel();
    for (const QString& field : m_picker.titles().fieldNames()) {
        FieldInfo info = fields->fieldInfo(field);
        // Hidden is the starting state, so a field without an entry in kTitleColumns stays in the
        // model but is not shown.
        info.visible = false;
        for (const TitleColumn& column : kTitleColumns) {
            if (field.compare(QLatin1String(column.field), Qt::CaseInsensitive) != 0)
                continue;
            info.caption = QString::fromUtf8(column.caption);
            info.kind = FieldKind::Text;
            info.size = column.width;
            // The shown width is held between 6 and 24 characters: FX goes from 2 to 6, MC from 50
            // to 24, and BM keeps its 20. The size above keeps the unclamped number.
            info.displayWidth = std::clamp(column.width, 6, 24);
            info.visible = field.compare(QLatin1String("FZ_BM"), Qt::CaseInsensitive) != 0;
        }
        fields->setFieldInfo(field, info);
    }
}

// loadNode() calls this after the picker has accepted a node, so the columns follow what the
// picker reports for that node. FZ_BM is left out and stays hidden, and a field without a grid
// column is skipped.
void TFormChoiceKM::showColumns()
{
    const auto show = [this](const char* field, bool visible) {
        const int column = m_grid->columnOfField(QString::fromLatin1(field));
        if (column >= 0)
            m_grid->setColumnVisible(column, visible);
    };
    show("LX", m_picker.showsTypeColumn());
    for (const char* field : {"FZ_DW", "FZ_CK", "FZ_YG"})
        show(field, m_picker.showsAuxiliaryColumns());
}

// Counts the parents: the root is 0, its children are 1. A null node gives 0 as well.
int TFormChoiceKM::levelOf(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* up = node ? node->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

void TFormChoiceKM::setCurrentRow(int row)
{
    m_grid->setCurrentRow(row, 0);
}

void TFormChoiceKM::buildTree(const QString& name)
{
    QTreeWidgetItem* selected = nullptr;
    {
        // Clearing the tree and setting its current item both signal a change. The guard makes
        // tv_kmChange() ignore them, so the titles are loaded once, by loadNode() at the end.
        const QScopedValueRollback<bool> building(m_building, true);
        m_tree->clear();
        // clear() has just deleted the node this pointed to.
        m_listed = nullptr;
        const QString digit = accountClassDigit(m_tab);
        auto* root = new QTreeWidgetItem(m_tree, QStringList{accountRootCaption(m_tab)});
        root->setData(0, kNodeDataRole, digit);
        const Result<QList<AccountNode>> nodes = m_picker.childNodes(digit);
        // The tree then shows a bare root, no titles are loaded and m_listed stays null.
        if (!nodes)
            return;
        addNodes(root, *nodes);
        root->setExpanded(true);
        const int named = accountNodeNamed(*nodes, name);
        // The root is the fallback when no child bears the name.
        selected = named >= 0 ? root->child(named) : root;
        m_tree->setCurrentItem(selected);
    }
    loadNode(selected);
}

bool TFormChoiceKM::loadChildNodes(QTreeWidgetItem* node)
{
    const QList<QTreeWidgetItem*> dropped = node->takeChildren();
    // Has to happen before the deletion below; if the listed node is among the dropped ones,
    // m_listed would be left pointing at freed memory.
    if (std::find(dropped.begin(), dropped.end(), m_listed) != dropped.end())
        m_listed = nullptr;
    qDeleteAll(dropped);
    const Result<QList<AccountNode>> nodes = m_picker.childNodes(nodeData(node));
    // The old children are already gone at this point, so a failed read leaves the node empty.
    if (!nodes)
        return false;
    addNodes(node, *nodes);
    node->setExpanded(true);
    return true;
}

bool TFormChoiceKM::loadNode(QTreeWidgetItem* node)
{
    if (!node)
        return false;
    if (!m_picker.selectNode(nodeData(node), levelOf(node)))
        return false;
    // Set only once the picker has accepted the node, so a refused one never becomes the node that
    // tbSaveClick() refreshes and tv_kmChange() returns to.
    m_listed = node;
    showColumns();
    setCurrentRow(0);
    return true;
}

void TFormChoiceKM::TabControl1Change()
{
    const int tab = m_tabs->currentIndex();
    if (!settlePendingChanges()) {
        // Puts the old tab back; without the blocker this would call the method again and ask
        // about the same edits twice.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_tab);
        return;
    }
    m_tab = std::max(0, tab);
    // The bar can differ from m_tab, for instance when it had no current tab and -1 was raised to
    // 0. It is then brought in line without a second rebuild.
    if (m_tabs->currentIndex() != m_tab) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_tab);
    }
    buildTree({});
}

void TFormChoiceKM::tv_kmChange(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_building || !current)
        return;
    // Kept as text because settling may save, and a save deletes and recreates the nodes below the
    // listed one. After that, the current pointer may no longer be used.
    const QString wanted = nodeData(current);
    if (!settlePendingChanges()) {
        const QSignalBlocker quiet(m_tree);
        // Goes back to the node whose titles are in the grid, or to the previous one when none is
        // listed. The blocker prevents a further round of settling.
        m_tree->setCurrentItem(m_listed ? m_listed : previous);
        return;
    }
    // A save reloads the child nodes of the listed node, which may have held the new one.
    QTreeWidgetItem* node = m_tree->currentItem();
    // A recreated node with the same path counts as the wanted one. If the save moved the
    // selection elsewhere, nothing is loaded.
    if (nodeData(node) != wanted)
        return;
    loadNode(node);
}

void TFormChoiceKM::tv_kmClick(QTreeWidgetItem* node)
{
    // Children are read when a node without any is clicked, so the tree grows only where the user
    // goes. Nodes that have children are not read again.
    if (!node || node->childCount() > 0)
        return;
    loadChildNodes(node);
}

void TFormChoiceKM::tv_kmDblClick()
{
    choose(true);
}

void TFormChoiceKM::DBGridEh1DblClick()
{
    choose(false);
}

void TFormChoiceKM::tbChoiceClick()
{
    // One button serves both sides: with the focus in the tree the node is chosen, otherwise the
    // grid's row. This needs a button that leaves the focus in place when clicked.
    choose(m_tree->hasFocus());
}

void TFormChoiceKM::choose(bool fromTree)
{
    postEdit();
    const std::optional<ChosenAccount> picked = fromTree ? m_picker.chooseNode() : m_picker.chooseRow(currentRow());
    // Without a choice the dialog stays open.
    if (!picked)
        return;
    // Must be set before accept(), because the callers read it as soon as exec() returns.
    m_chosen = picked;
    accept();
}

bool TFormChoiceKM::tbSaveClick()
{
    postEdit();
    if (!m_picker.save()) {
        // A negative row means that the failure belongs to no particular title. Otherwise that row
        // becomes current and the grid takes the focus, ready for correction.
        if (m_picker.rowWithMessage() >= 0) {
            setCurrentRow(m_picker.rowWithMessage());
            m_grid->setFocus();
        }
        return false;
    }
    // Without a listed node there are no child nodes to refresh.
    if (!m_listed)
        return true;
    // The current node may lie below the listed one, whose child nodes go: a child is found again
    // among the new ones, anything deeper falls back to the listed node.
    QTreeWidgetItem* current = m_tree->currentItem();
    bool currentBelow = false;
    // The walk starts at the parent, so the listed node itself does not count as lying below.
    for (const QTreeWidgetItem* up = current ? current->parent() : nullptr; up && !currentBelow; up = up->parent())
        currentBelow = up == m_listed;
    const bool currentIsChild = currentBelow && current->parent() == m_listed;
    // Copied now, because loadChildNodes() may delete the node it comes from.
    const QString currentData = nodeData(current);
    // Replacing the nodes moves the current item. The guard keeps tv_kmChange() from settling and
    // loading again in the middle of the save.
    const QScopedValueRollback<bool> building(m_building, true);
    // The titles are saved by now, so a failed refresh of the tree still reports success.
    if (!loadChildNodes(m_listed))
        return true;
    if (currentBelow) {
        // The listed node remains the target when the current node was deeper than a child, or
        // when no new child has its path.
        QTreeWidgetItem* again = m_listed;
        for (int i = 0; currentIsChild && i < m_listed->childCount(); ++i)
            if (nodeData(m_listed->child(i)) == currentData)
                again = m_listed->child(i);
        m_tree->setCurrentItem(again);
    }
    return true;
}

void TFormChoiceKM::extract(SubTitleSource source)
{
    postEdit();
    // The current row moves to the top only when the picker reports success.
    if (m_picker.extractSubTitles(source))
        setCurrentRow(0);
}

void TFormChoiceKM::TQ_QKClick()
{
    postEdit();
    m_picker.clearTitles();
}

void TFormChoiceKM::keyPressEvent(QKeyEvent* event)
{
    // FormKeyDown() sees the key first. Only keys it does not take reach QDialog, which closes on
    // Escape and presses the default button on Enter.
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

void TFormChoiceKM::closeRefused(int /*result*/)
{
    // choose() sets the choice before the dialog closes, so a refused close has to take it back;
    // otherwise a stale choice would remain while the user goes on working.
    m_chosen.reset();
}

bool TFormChoiceKM::SQL_ZBBeforeInsert()
{
    return m_picker.beforeInsert();
}

void TFormChoiceKM::SQL_ZBAfterInsert(int row)
{
    m_picker.afterInsert(row);
}

bool TFormChoiceKM::SQL_ZBBeforeDelete(int row)
{
    return m_picker.mayDelete(row);
}

// Reached from TitleGridModel when an auxiliary check box is ticked or cleared.
void TFormChoiceKM::SQL_ZBFZ_DWChange(int row, const QString& field, bool on)
{
    m_picker.setAuxiliaryFlag(row, field, on);
}

void TFormChoiceKM::insertTitle()
{
    // A new row needs a node selected in the picker.
    if (!m_picker.hasNode())
        return;
    // The first callback may refuse the insertion, and the second receives the index of the new
    // row.
    insertRow([this] { return SQL_ZBBeforeInsert(); }, [this](int row) { SQL_ZBAfterInsert(row); });
}

void TFormChoiceKM::deleteTitle()
{
    deleteCurrentRow([this](int row) { return SQL_ZBBeforeDelete(row); });
}

std::optional<PickedCode> showAccountByClass(const QString& classDigit, const QString& name, QWidget* parent)
{
    TFormChoiceKM form(classDigit, name, parent);
    // The order of the tests matters: a dialog that failed to open is not shown, and the choice is
    // read only once it is known to exist.
    if (form.opened() && form.exec() == QDialog::Accepted && form.chosen())
        return PickedCode{form.chosen()->code(), form.chosen()->fullName};
    return std::nullopt;
}

std::optional<ChosenAccount> showAccount(const QString& classDigit, QWidget* parent)
{
    TFormChoiceKM form(classDigit, {}, parent);
    // The choice needs no test of its own, as an empty one is returned as nullopt.
    if (form.opened() && form.exec() == QDialog::Accepted)
        return form.chosen();
    return std::nullopt;
}

} // namespace foundation
