/*
 * Two Qt windows edit operating rights: one ticks menu, document, warehouse and other rights for
 * an employee or a right group, the other maintains the list of groups. The rights window works
 * through `m_settings`: the radio buttons set the mode, the mode fills the holder tree, and the
 * chosen holder fills the four pages. Grid ticks go straight into the data sets of `m_settings`,
 * while menu ticks stay in the tree until saving collects them. `m_rebuilding` is raised while
 * lists are refilled by code, so that the change signals of the widgets are not taken for choices
 * of the user. The group window is opened modally from the rights window, which then reloads its
 * group lists.
 */
#include "administration/windows/permission_windows.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/check_tree.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/picker_dialog.h"
#include "foundation/windows/report_print.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace administration {
namespace {

using foundation::DataGrid;
using foundation::DataSet;
using foundation::DataSetModel;

// Tree items keep the holder code or menu key under this role, apart from the visible text, so
// lookups and saving do not depend on how a node is captioned.
constexpr int kKeyRole = Qt::UserRole;

/// A page of ticks: the flag fields are check boxes, every other column is read-only, and a tick
/// goes through `ticked` so the window can apply its rules.
class TickPageModel final : public DataSetModel
{
public:
    using Ticked = std::function<void(int row, const QString& field, bool on)>;

    // `flagFields` holds field names, not column numbers, and `ticked` does the storing; the model
    // itself never writes to the set.
    TickPageModel(DataSet* set, QStringList flagFields, Ticked ticked, QObject* parent)
        : DataSetModel(set, parent), m_flagFields(std::move(flagFields)), m_ticked(std::move(ticked))
    {
    }

    // A flag cell is answered by `flagCellData` for the roles it covers. For the roles where it
    // returns nothing, and for the other columns, the base model answers.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.isValid() && isFlag(index.column()))
            if (const auto cell =
                    foundation::flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
                return *cell;
        return DataSetModel::data(index, role);
    }

    // Accepts just a check-state change on a flag column; text edits and other columns are refused
    // with false. The new state is handed to `ticked`, which decides what is stored, because one
    // tick may have to change more than its own cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || !isFlag(index.column()) || role != Qt::CheckStateRole)
            return false;
        // The value arrives as a `Qt::CheckState` number: 2 (checked) gives true, while 0
        // (unchecked) and 1 (partially checked) give false.
        m_ticked(index.row(), fieldName(index.column()), value.toInt() == Qt::Checked);
        return true;
    }

    // Editing is taken away from every column, flags included, so no text editor opens on the
    // page; flag columns get a user-checkable box instead.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = DataSetModel::flags(index) & ~Qt::ItemIsEditable;
        return isFlag(index.column()) ? f | Qt::ItemIsUserCheckable : f;
    }

private:
    // Matching by field name without regard to case keeps the check boxes right whatever the
    // column order of the data set is.
    bool isFlag(int column) const { return m_flagFields.contains(fieldName(column), Qt::CaseInsensitive); }

    QStringList m_flagFields;
    Ticked m_ticked;
};

// Builds one page of ticks over a data set that stays the caller's. The model is a child of the
// grid and is deleted with it. A field without an entry in `captions` gets no caption here, and
// the caller hides such a column where it should not be seen.
DataGrid* tickGrid(const char* name, DataSet* page, const QList<std::pair<QString, QString>>& captions,
                   const QStringList& flagFields, TickPageModel::Ticked ticked, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    auto* model = new TickPageModel(page, flagFields, std::move(ticked), grid);
    for (const auto& [field, caption] : captions)
        model->setCaption(field, caption);
    grid->setModel(model);
    return grid;
}

// Adds the nodes depth first below `parent`, which may be the invisible root; the recursion ends
// at a node without children. Each node is ticked by its own key alone, so a ticked parent does
// not tick its children here.
void addMenuNodes(QTreeWidgetItem* parent, const QList<MenuRightNode>& nodes, const QSet<QString>& ticks)
{
    for (const MenuRightNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{node.text});
        item->setData(0, kKeyRole, node.key);
        // The state is set for unticked nodes too, because Qt draws no check box for an item that
        // has no check state.
        item->setCheckState(0, ticks.contains(node.key) ? Qt::Checked : Qt::Unchecked);
        addMenuNodes(item, node.children, ticks);
    }
}

// Walks the whole tree, nested levels included, and returns the first item with the key, or null
// when there is none.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    return nullptr;
}

// The default for `menuItemShown`. An item counts as hidden only when the main window has an
// action of that name and the action is invisible; without a main window, or without such an
// action, it counts as shown.
bool shownInMainWindow(const QString& name)
{
    const foundation::TFormMain* main = foundation::TFormMain::current();
    const QAction* action = main ? main->menuItem(name) : nullptr;
    return !action || action->isVisible();
}

} // namespace

// Builds the widgets first, connects the signals next and loads the data last, so no handler runs
// on a half-built window. The grids are bound to the data sets of `m_settings` before `FormCreate`
// reads, and they keep showing those same sets afterwards.
TFormSetupQX::TFormSetupQX(QWidget* parent)
    : QWidget(parent), menuItemShown(shownInMainWindow), m_settings(foundation::prompter())
{
    setObjectName(QStringLiteral("TFormSetupQX"));
    setWindowTitle(QStringLiteral("操作权限设置"));

    auto* toolBar = new QToolBar(this);
    tbSave = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), toolBar);
    tbQXZ = foundation::textToolButton("tbQXZ", QStringLiteral("权限组"), toolBar);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), toolBar);
    for (QToolButton* button : {tbSave, tbQXZ, tbExit})
        toolBar->addWidget(button);

    RadioGroup1 = new QGroupBox(QStringLiteral("操作类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    rbYG = new QRadioButton(QStringLiteral("设置员工权限"), RadioGroup1);
    rbQXZ = new QRadioButton(QStringLiteral("设置权限组权限"), RadioGroup1);
    rbYG->setChecked(true);
    // The group gives both radio buttons one signal. `idClicked` comes from clicks and not from
    // `setChecked`, which is why the constructor has to call `RadioGroup1Click` itself at the end.
    auto* radios = new QButtonGroup(this);
    radios->addButton(rbYG, 0);
    radios->addButton(rbQXZ, 1);
    auto* radioLayout = new QVBoxLayout(RadioGroup1);
    radioLayout->addWidget(rbYG);
    radioLayout->addWidget(rbQXZ);

    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setRootIsDecorated(false);

    Label_QXZ = new QLabel(QStringLiteral("当前员工所属权限组："), this);
    DBLookupComboboxEh_QXZ = new QComboBox(this);
    DBLookupComboboxEh_QXZ->setObjectName(QStringLiteral("DBLookupComboboxEh_QXZ"));
    btUpdate = new QPushButton(QStringLiteral("更新当前权限组所属员工权限[&G]"), this);
    btUpdate->setObjectName(QStringLiteral("btUpdate"));
    CheckBox_ALL = new QCheckBox(QStringLiteral("全选"), this);
    CheckBox_ALL->setObjectName(QStringLiteral("CheckBox_ALL"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    MyTreeView1 = new foundation::TMyTreeView(PageControl1);
    MyTreeView1->setObjectName(QStringLiteral("MyTreeView1"));
    MyTreeView1->setHeaderHidden(true);

    QList<std::pair<QString, QString>> documentCaptions{{QStringLiteral("DJMC"), QStringLiteral("单据类型")}};
    QStringList viewFields;
    // The seven right fields take their captions by position: `QX1` gets caption 0 and `QX7` gets
    // caption 6, so the order of `documentRightCaptions()` must follow the digits.
    for (int digit = 1; digit <= 7; ++digit) {
        const QString field = QStringLiteral("QX%1").arg(digit);
        viewFields.append(field);
        documentCaptions.append({field, documentRightCaptions().at(digit - 1)});
    }
    // `QX1` goes through `QX1Change` so that `m_settings` can apply its rule for the view right;
    // the other six fields are stored directly as "T" or "F".
    DBGridEh1 = tickGrid(
        "DBGridEh1", &m_settings.documents(), documentCaptions, viewFields,
        [this](int row, const QString& field, bool on) {
            if (field.compare(u"QX1", Qt::CaseInsensitive) == 0)
                QX1Change(row, on);
            else
                m_settings.documents().setValue(row, field, on ? QStringLiteral("T") : QStringLiteral("F"));
        },
        PageControl1);
    DBGridEh1->setColumnVisible(DBGridEh1->columnOfField(QStringLiteral("DJLX")), false);
    // Makes the plain tick handler for a page. The reference it captures is to the data set inside
    // `m_settings`, not to a local of this constructor, so the handler stays valid after the
    // constructor returns.
    const auto tick = [](DataSet& page) {
        return [&page](int row, const QString& field, bool on) {
            page.setValue(row, field, on ? QStringLiteral("T") : QStringLiteral("F"));
        };
    };
    DBGridEh2 = tickGrid("DBGridEh2", &m_settings.warehouses(),
                         {{QStringLiteral("XZ"), QStringLiteral("选择")},
                          {QStringLiteral("BM"), QStringLiteral("编码")},
                          {QStringLiteral("MC"), QStringLiteral("仓库名称")}},
                         {QStringLiteral("XZ")}, tick(m_settings.warehouses()), PageControl1);
    DBGridEh3 = tickGrid("DBGridEh3", &m_settings.others(),
                         {{QStringLiteral("XZ"), QStringLiteral("选择")},
                          {QStringLiteral("BM"), QStringLiteral("序号")},
                          {QStringLiteral("MC"), QStringLiteral("权限名称")}},
                         {QStringLiteral("XZ")}, tick(m_settings.others()), PageControl1);
    DBGridEh3->setColumnVisible(DBGridEh3->columnOfField(QStringLiteral("ZJF")), false);
    // The order of these tabs is relied on elsewhere: `CheckBox_ALLClick` and `PageControl1Change`
    // know the warehouses as page 2 and the other rights as page 3. Inserting or moving a tab
    // means changing both.
    PageControl1->addTab(MyTreeView1, QStringLiteral("菜单"));
    PageControl1->addTab(DBGridEh1, QStringLiteral("单据"));
    PageControl1->addTab(DBGridEh2, QStringLiteral("仓库"));
    PageControl1->addTab(DBGridEh3, QStringLiteral("其它"));

    auto* left = new QVBoxLayout;
    left->addWidget(RadioGroup1);
    left->addWidget(tv, 1);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(Label_QXZ);
    groupRow->addWidget(DBLookupComboboxEh_QXZ, 1);
    groupRow->addWidget(btUpdate);
    groupRow->addStretch();
    groupRow->addWidget(CheckBox_ALL);
    auto* right = new QVBoxLayout;
    right->addLayout(groupRow);
    right->addWidget(PageControl1, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body, 1);

    connect(tbSave, &QToolButton::clicked, this, &TFormSetupQX::tbSaveClick);
    connect(tbQXZ, &QToolButton::clicked, this, &TFormSetupQX::tbQXZClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormSetupQX::tbExitClick);
    connect(radios, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { tvChange(); });
    // `currentIndexChanged` also fires when code sets the index, so each refill of this box must
    // run with `m_rebuilding` raised.
    connect(DBLookupComboboxEh_QXZ, &QComboBox::currentIndexChanged, this,
            [this] { DBLookupComboboxEh_QXZKeyValueChanged(); });
    connect(btUpdate, &QPushButton::clicked, this, &TFormSetupQX::btUpdateClick);
    connect(CheckBox_ALL, &QCheckBox::clicked, this, &TFormSetupQX::CheckBox_ALLClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormSetupQX::PageControl1Change);

    // A failed read leaves `m_opened` false and the holder tree unfilled, since `RadioGroup1Click`
    // is then skipped.
    m_opened = m_settings.FormCreate();
    PageControl1->setCurrentIndex(0);
    // Called by hand because page 0 is already current after the first `addTab`; setting index 0
    // again emits no signal, and the select-all box would stay visible.
    PageControl1Change();
    if (m_opened)
        RadioGroup1Click();
}

TFormSetupQX::~TFormSetupQX() = default;

// Rebuilds the holder tree for the current mode and leaves nobody selected. Signals are muted
// meanwhile, so the caller must run `tvChange` afterwards to bring the pages in line.
void TFormSetupQX::fillHolders()
{
    // A counter rather than a flag, so guarded sections could nest; each increment needs its
    // decrement on the way out.
    ++m_rebuilding;
    tv->clear();
    for (const auto& [code, name] : m_settings.holders()) {
        auto* node = new QTreeWidgetItem(tv, QStringList{code + u'.' + name});
        node->setData(0, kKeyRole, code);
    }
    tv->setCurrentItem(nullptr);
    --m_rebuilding;
}

// Refills the group box with names as text and codes as data. It ends with no group chosen, and
// the caller sets the right one where there is one.
void TFormSetupQX::fillGroupBox()
{
    ++m_rebuilding;
    DBLookupComboboxEh_QXZ->clear();
    for (const auto& [code, name] : m_settings.groupChoices())
        DBLookupComboboxEh_QXZ->addItem(name, code);
    // Adding the first entry to an empty combo box makes it current, so the choice has to be
    // cleared after filling.
    DBLookupComboboxEh_QXZ->setCurrentIndex(-1);
    --m_rebuilding;
}

// Switches between employees and groups. The mode is set before the lists are read, and `tvChange`
// is called explicitly at the end because the refills were muted; with no node current it selects
// the empty code and redraws the pages for no holder.
void TFormSetupQX::RadioGroup1Click()
{
    const bool employees = rbYG->isChecked();
    Label_QXZ->setVisible(employees);
    DBLookupComboboxEh_QXZ->setVisible(employees);
    btUpdate->setVisible(!employees);
    m_settings.setMode(employees ? RightsHolder::Employee : RightsHolder::Group);
    fillHolders();
    fillGroupBox();
    tvChange();
}

// Makes the current node the holder whose rights are shown. It does nothing while a list is being
// rebuilt; otherwise the tree would select passing nodes as it is cleared and filled.
void TFormSetupQX::tvChange()
{
    if (m_rebuilding)
        return;
    const QTreeWidgetItem* node = tv->currentItem();
    m_settings.select(node ? node->data(0, kKeyRole).toString() : QString());
    // Showing the employee's group must not count as choosing it: unguarded, the index change
    // would reach `chooseGroup`.
    ++m_rebuilding;
    const bool employee = m_settings.mode() == RightsHolder::Employee && !m_settings.selectedCode().isEmpty();
    DBLookupComboboxEh_QXZ->setEnabled(employee);
    // `findData` gives -1 for a group code that is not in the list, which leaves the box blank,
    // just as for a group or for no selection.
    DBLookupComboboxEh_QXZ->setCurrentIndex(employee ? DBLookupComboboxEh_QXZ->findData(m_settings.groupCode()) : -1);
    --m_rebuilding;
    ShowQX();
}

// Rebuilds the menu page from `m_settings`. `showMenu` comes first, with the test for visible menu
// items, and the tree and ticks are read after it. Ticks set by hand since the last save exist
// only in the old nodes, so this call replaces them with those held in `m_settings`.
void TFormSetupQX::ShowQX()
{
    m_settings.showMenu(menuItemShown);
    MyTreeView1->clear();
    auto* root = MyTreeView1->invisibleRootItem();
    addMenuNodes(root, m_settings.menuTree(), m_settings.menuTicks());
    MyTreeView1->expandAll();
}

// Runs on for a real choice made for a selected employee. The menu page is rebuilt here because
// its nodes, unlike the grids, are copies that do not follow `m_settings`.
void TFormSetupQX::DBLookupComboboxEh_QXZKeyValueChanged()
{
    if (m_rebuilding || m_settings.mode() != RightsHolder::Employee || m_settings.selectedCode().isEmpty())
        return;
    const QString code = DBLookupComboboxEh_QXZ->currentData().toString();
    m_settings.chooseGroup(code);
    // With nothing chosen `currentData` is invalid and the code is empty; `chooseGroup` is still
    // told, but the menu page stays as it is.
    if (!code.isEmpty())
        ShowQX();
}

void TFormSetupQX::QX1Change(int row, bool ticked)
{
    m_settings.setViewRight(row, ticked);
}

// Acts on the page in front only; on the menu and document pages, where the box is hidden, it does
// nothing.
void TFormSetupQX::CheckBox_ALLClick()
{
    const int page = PageControl1->currentIndex();
    if (page == 2)
        PermissionSettings::tickAll(m_settings.warehouses(), CheckBox_ALL->isChecked());
    else if (page == 3)
        PermissionSettings::tickAll(m_settings.others(), CheckBox_ALL->isChecked());
}

void TFormSetupQX::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    CheckBox_ALL->setVisible(page == 2 || page == 3);
}

// Collects the keys of the ticked nodes at all levels, as `TMyTreeView::GetChecked` reports them.
// This is the only way menu ticks get from the tree to `save`.
QSet<QString> TFormSetupQX::menuTicks() const
{
    QSet<QString> ticks;
    for (QTreeWidgetItemIterator it(MyTreeView1); *it; ++it)
        if (MyTreeView1->GetChecked(*it))
            ticks.insert((*it)->data(0, kKeyRole).toString());
    return ticks;
}

QTreeWidgetItem* TFormSetupQX::holderNode(const QString& code) const
{
    return findNode(tv, code);
}

QTreeWidgetItem* TFormSetupQX::menuNode(const QString& key) const
{
    return findNode(MyTreeView1, key);
}

// Without a current holder nothing is saved. The three grids post their open edits first, so that
// the data sets are up to date when `save` reads them; the menu ticks are passed along since they
// are not in a data set.
void TFormSetupQX::tbSaveClick()
{
    if (!tv->currentItem())
        return;
    DBGridEh1->postEdit();
    DBGridEh2->postEdit();
    DBGridEh3->postEdit();
    m_settings.save(menuTicks());
}

// Makes no check of the mode here: the button is visible only while groups are being set, see
// `RadioGroup1Click`.
void TFormSetupQX::btUpdateClick()
{
    m_settings.pushGroupToMembers();
}

// Edits the groups in a modal dialog, then refreshes what depends on them. The inner block
// destroys the dialog before anything is reread, and a dialog that failed to open its list is
// never shown.
void TFormSetupQX::tbQXZClick()
{
    {
        TFormZL_QXZ groups(this);
        if (groups.opened())
            groups.exec();
    }
    // In group mode the groups are the holders themselves, so the whole tree is reloaded and the
    // selection is dropped.
    if (m_settings.mode() == RightsHolder::Group) {
        RadioGroup1Click();
        return;
    }
    // In employee mode the selected employee and the pages stay; only the group box is refilled.
    const QString selected = m_settings.selectedCode();
    m_settings.readGroupChoices();
    fillGroupBox();
    ++m_rebuilding;
    // `fillGroupBox` left the box blank, so the employee's group is looked up again. If it is no
    // longer in the list, `findData` returns -1 and the box stays blank. The guard keeps this from
    // being taken as a new choice.
    if (!selected.isEmpty())
        DBLookupComboboxEh_QXZ->setCurrentIndex(DBLookupComboboxEh_QXZ->findData(m_settings.groupCode()));
    --m_rebuilding;
}

void TFormSetupQX::tbExitClick()
{
    foundation::closeChildWindow(this);
}

void TFormSetupQX::closeEvent(QCloseEvent* event)
{
    // Rights changed for the signed-in operator apply at once.
    refreshOperatorRights(foundation::dm());
    // The menus are updated after the rights were refreshed, since they are to reflect the new
    // ones; without a main window this step is skipped.
    if (foundation::TFormMain* main = foundation::TFormMain::current())
        main->ApplyMenuRights();
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------------------------------------------

namespace {

/// The group list: the code goes through the window's check, the enabled flag is a check box.
class GroupGridModel final : public DataSetModel
{
public:
    GroupGridModel(DataSet* set, TFormZL_QXZ* window, QObject* parent) : DataSetModel(set, parent), m_window(window) {}

    // The enabled flag is shown through `flagCellData`, as on the tick pages; the other columns
    // are shown by the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.isValid() && isFlag(index.column()))
            if (const auto cell =
                    foundation::flagCellData(dataSet()->value(index.row(), index.column()).toString(), role))
                return *cell;
        return DataSetModel::data(index, role);
    }

    // Routes a change by column: the flag to `setFlagCell`, the code to the window, anything else
    // to the base model. Unlike the tick pages, this list can be typed in.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid())
            return false;
        if (isFlag(index.column()))
            return foundation::setFlagCell(dataSet(), index, value, role);
        if (role == Qt::EditRole && fieldName(index.column()).compare(u"BM", Qt::CaseInsensitive) == 0) {
            // Blanks around the code are cut before the check, so " 03 " arrives as "03". True is
            // returned whatever becomes of the code, because the window's method reports no
            // result; it means handled, not accepted.
            m_window->SQL_ZBBMSetText(index.row(), value.toString().trimmed());
            return true;
        }
        return DataSetModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags f = DataSetModel::flags(index);
        return isFlag(index.column()) ? foundation::tickableFlags(f) : f;
    }

private:
    bool isFlag(int column) const { return fieldName(column).compare(u"QY_FLAG", Qt::CaseInsensitive) == 0; }

    TFormZL_QXZ* m_window;
};

} // namespace

// Reads the groups, binds the grid to them and wires the buttons. The result of `open` is only
// kept in `m_opened`; the caller has to ask `opened()` before running the dialog.
TFormZL_QXZ::TFormZL_QXZ(QWidget* parent) : QDialog(parent), m_groups(foundation::prompter())
{
    setObjectName(QStringLiteral("TFormZL_QXZ"));
    setWindowTitle(QStringLiteral("权限组定义"));
    // Printing goes through this member, so it can be replaced without touching `tbPrintClick`.
    printTable = [this](const QString& title, const DataSet& rows) {
        foundation::PrintDataSetTable(title, QString(), QString(), 0, 1, false, 9, rows, this);
    };

    auto* toolBar = new QToolBar(this);
    nbFirst = foundation::textToolButton("nbFirst", QStringLiteral("|<"), toolBar);
    nbPrior = foundation::textToolButton("nbPrior", QStringLiteral("<"), toolBar);
    nbNext = foundation::textToolButton("nbNext", QStringLiteral(">"), toolBar);
    nbLast = foundation::textToolButton("nbLast", QStringLiteral(">|"), toolBar);
    nbInsert = foundation::textToolButton("nbInsert", QStringLiteral("+"), toolBar);
    nbDelete = foundation::textToolButton("nbDelete", QStringLiteral("-"), toolBar);
    tbSave = foundation::textToolButton("tbSave", QStringLiteral("保存[&S]"), toolBar);
    tbDC = foundation::textToolButton("tbDC", QStringLiteral("导出[&O]"), toolBar);
    tbPrint = foundation::textToolButton("tbPrint", QStringLiteral("打印[&P]"), toolBar);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), toolBar);
    for (QToolButton* button : {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, tbSave, tbDC, tbPrint, tbExit})
        toolBar->addWidget(button);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(DBGridEh1, 1);

    m_opened = m_groups.open();
    auto* model = new GroupGridModel(&m_groups.groups(), this, DBGridEh1);
    model->setCaption(QStringLiteral("BM"), QStringLiteral("编码"));
    model->setCaption(QStringLiteral("MC"), QStringLiteral("名称"));
    model->setCaption(QStringLiteral("QY_FLAG"), QStringLiteral("启用"));
    DBGridEh1->setModel(model);
    // These fields of the group's row are hidden by name, since the grid would otherwise show each
    // field of the set as a column.
    for (const char* list : {"QX_CD", "QX_DJ", "QX_CK", "QX_QT"})
        DBGridEh1->setColumnVisible(DBGridEh1->columnOfField(QLatin1String(list)), false);

    // Hands the current and last row to `target` and moves to the row it returns; an empty list is
    // left alone. With five rows `last` is 4, so "next" on row 4 gives min(4, 5) = 4, and "prior"
    // on row 0 gives max(0, -1) = 0. The buttons capture `moveTo` by value because it is a local
    // of the constructor.
    const auto moveTo = [this](const std::function<int(int current, int last)>& target) {
        const int rows = m_groups.groups().rowCount();
        if (rows > 0)
            DBGridEh1->setCurrentRow(target(DBGridEh1->currentRow(), rows - 1));
    };
    connect(nbFirst, &QToolButton::clicked, this, [moveTo] { moveTo([](int, int) { return 0; }); });
    connect(nbPrior, &QToolButton::clicked, this, [moveTo] { moveTo([](int row, int) { return qMax(0, row - 1); }); });
    connect(nbNext, &QToolButton::clicked, this,
            [moveTo] { moveTo([](int row, int last) { return qMin(last, row + 1); }); });
    connect(nbLast, &QToolButton::clicked, this, [moveTo] { moveTo([](int, int last) { return last; }); });
    // The open edit is posted while its row is still current; then the row number returned by
    // `appendGroup` becomes the current row.
    connect(nbInsert, &QToolButton::clicked, this, [this] {
        DBGridEh1->postEdit();
        DBGridEh1->setCurrentRow(m_groups.appendGroup());
    });
    connect(nbDelete, &QToolButton::clicked, this, [this] {
        DBGridEh1->postEdit();
        m_groups.deleteGroup(DBGridEh1->currentRow());
    });
    connect(tbSave, &QToolButton::clicked, this, &TFormZL_QXZ::tbSaveClick);
    connect(tbDC, &QToolButton::clicked, this, &TFormZL_QXZ::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormZL_QXZ::tbPrintClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormZL_QXZ::tbExitClick);
}

TFormZL_QXZ::~TFormZL_QXZ() = default;

// Called by `GroupGridModel::setData` for a typed code; `m_groups` decides whether the row takes
// it.
void TFormZL_QXZ::SQL_ZBBMSetText(int row, const QString& text)
{
    m_groups.setCode(row, text);
}

void TFormZL_QXZ::tbSaveClick()
{
    DBGridEh1->postEdit();
    m_groups.save();
}

namespace {

/// The list as shown: the three columns under their captions.
std::unique_ptr<DataSet> shownGroups(const DataSet& groups)
{
    // Field and caption pairs in output order; a column added here appears in both the export and
    // the printout.
    const QList<std::pair<QString, QString>> columns{{QStringLiteral("BM"), QStringLiteral("编码")},
                                                     {QStringLiteral("MC"), QStringLiteral("名称")},
                                                     {QStringLiteral("QY_FLAG"), QStringLiteral("启用")}};
    auto rows = std::make_unique<DataSet>();
    QStringList captions;
    for (const auto& column : columns)
        captions.append(column.second);
    // The captions become the field names of the copy, so the export and the printout can use a
    // field name as its heading.
    rows->setFields(captions);
    for (int row = 0; row < groups.rowCount(); ++row) {
        const int out = rows->append();
        // Values are read by field name and written by position, which works because the fields
        // were set in the order of `columns`.
        for (int i = 0; i < columns.size(); ++i)
            rows->setValue(out, i, groups.value(row, columns.at(i).first));
    }
    return rows;
}

} // namespace

// Exports the rows as they stand in memory, changes not yet saved included, once the open edit is
// posted.
void TFormZL_QXZ::tbDCClick()
{
    DBGridEh1->postEdit();
    const std::unique_ptr<DataSet> rows = shownGroups(m_groups.groups());
    QList<foundation::ExcelColumn> columns;
    // Field and heading are the same string, as `shownGroups` names its fields by their captions.
    for (const QString& field : rows->fieldNames())
        columns.append(foundation::ExcelColumn{field, field, foundation::ExcelColumnKind::Text, 2, true});
    foundation::ExportToExcel(*rows, columns, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormZL_QXZ::tbPrintClick()
{
    DBGridEh1->postEdit();
    // The temporary copy lives until the end of this statement, so it is valid while `printTable`
    // runs but must not be kept by it.
    printTable(windowTitle(), *shownGroups(m_groups.groups()));
}

void TFormZL_QXZ::tbExitClick()
{
    reject();
}

// The exit button, Escape and the window's close button all end up here, since `QDialog` turns the
// latter two into `reject`. The open edit is posted first, so that a change still in the editor
// counts as pending.
void TFormZL_QXZ::reject()
{
    DBGridEh1->postEdit();
    // The question is asked only when there are pending changes; on a refusal the base `reject` is
    // not called and the dialog stays open.
    if (m_groups.hasPendingChanges() && !foundation::ConfirmLeaveUnsaved())
        return;
    QDialog::reject();
}

} // namespace administration
