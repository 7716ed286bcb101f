/*
 * Shows products in an editable grid beside a category tree and hands back the codes that were
 * chosen. The window holds the widgets and their wiring, while the rows, the selection and the
 * rules for values sit in m_picker, to which most handlers forward. Choosing a tree node settles
 * pending edits, sets the category and loads a page; a typed cell goes from the delegate to the
 * grid model, then to a handler of the window and on to m_picker. The list must be started before
 * the grid gets its model, and the grid must be destroyed before m_picker. The two functions at
 * the end run the dialogs modally and turn their outcome into an optional.
 */
#include "foundation/windows/product_picker_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/pinyin.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/paging_widgets.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace foundation {
namespace {

const QString kCaption = QStringLiteral("<<商品资料>>选择");
const QString kGridName = QStringLiteral("FormChoiceSP");
const QString kCategoryTable = QStringLiteral("BM_SPLB");

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// XZ is not among these: it is drawn as a check box too, but its mark comes from the picker's
// selection and not from a stored value.
bool isFlagField(const QString& field)
{
    return isField(field, "ZP_FLAG") || isField(field, "DZ_FLAG") || isField(field, "JF_FLAG") ||
           isField(field, "QY_FLAG");
}

// Typed text in these fields goes through lookUpSetText, and their editor carries an ellipsis
// button. SX01 and SX04 are edited as plain text.
bool isLookUpField(const QString& field)
{
    return isField(field, "SX02") || isField(field, "SX03") || isField(field, "JLDW");
}

// The name is put in upper case first because contains() tells upper from lower case, unlike
// isField.
bool isMoneyField(const QString& field)
{
    return productMoneyFields().contains(field.toUpper());
}

/// How the picker shows one of its fields: caption (empty: the attribute's caption), width in
/// characters, kind and visibility.
struct PickerColumn
{
    const char* field;
    const char* caption;
    // Serves twice: as the field's size, which caps typed text, and as the base of its display
    // width. 0 means no cap and a display width of 10.
    int width;
    FieldKind kind;
    bool visible;
};

// A row with an empty caption needs a field name that ends in a digit from 1 up, since
// setupColumns turns that digit into an index into the attribute captions.
constexpr PickerColumn kPickerColumns[] = {
    {"XZ", "选择", 1, FieldKind::Text, true},
    {"BM", "商品编码", 30, FieldKind::Text, true},
    {"TM", "商品条码", 50, FieldKind::Text, false},
    {"MC", "商品名称", 50, FieldKind::Text, true},
    {"SX01", "", 50, FieldKind::Text, true},
    {"SX02", "", 50, FieldKind::Text, true},
    {"SX03", "", 50, FieldKind::Text, true},
    {"SX04", "", 50, FieldKind::Text, false},
    {"JLDW", "单位", 4, FieldKind::Text, true},
    {"MJSL", "每件数量", 0, FieldKind::Number, false},
    {"MIN_KC", "最低库存", 0, FieldKind::Number, false},
    {"MAX_KC", "最高库存", 0, FieldKind::Number, false},
    {"JJ", "进价", 0, FieldKind::Number, true},
    {"PFJ", "批发价", 0, FieldKind::Number, true},
    {"LSJ", "零售价", 0, FieldKind::Number, true},
    {"HYJ", "会员价", 0, FieldKind::Number, true},
    {"P1", "售价一", 0, FieldKind::Number, false},
    {"P2", "售价二", 0, FieldKind::Number, false},
    {"P3", "售价三", 0, FieldKind::Number, false},
    {"P4", "售价四", 0, FieldKind::Number, false},
    {"P5", "售价五", 0, FieldKind::Number, false},
    {"ZDJ", "最低价", 0, FieldKind::Number, true},
    {"GZJ", "跟踪价", 0, FieldKind::Number, true},
    {"ZP_FLAG", "赠品", 1, FieldKind::Text, true},
    {"DZ_FLAG", "打折", 1, FieldKind::Text, true},
    {"JF_FLAG", "积分", 1, FieldKind::Text, true},
    {"QY_FLAG", "启用", 1, FieldKind::Text, true},
    {"HWBH", "货位编号", 10, FieldKind::Text, false},
    {"JP", "简拼", 20, FieldKind::Text, true},
    {"LB", "类别", 10, FieldKind::Text, true},
};

/// Display widths in characters: wide texts are cut down so the list fits a window.
int displayWidthOf(const PickerColumn& column)
{
    // A width of 1 becomes 4, 10 stays 10, 50 becomes 24, and 0 becomes 10.
    return column.width > 0 ? std::clamp(column.width, 4, 24) : 10;
}

/// The picker's rows as its grid shows them: the check mark comes from the codes chosen, the flags
/// are check boxes, disabled products are grey, and typed values go through the window's events.
class ProductGridModel final : public DataSetModel
{
public:
    ProductGridModel(DataSet* set, TFormChoiceSP* window, QObject* parent) : DataSetModel(set, parent), m_window(window)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const QString field = fieldName(index.column());
        const bool checkMark = isField(field, "XZ");
        if (checkMark || isFlagField(field)) {
            // The mark is asked for at painting time, so a changed selection needs no write to the
            // data set, only the signal that refreshMarks sends.
            const QString value = checkMark ? m_window->picker().mark(index.row())
                                            : dataSet()->value(index.row(), index.column()).toString();
            // For a role that the flag cell does not answer, the code goes on to the grey colour
            // and then to the base model.
            if (const auto cell = flagCellData(value, role))
                return *cell;
        }
        // The flag is read by field name and not from the cell's own column, so every column of a
        // disabled row asks the same question and text turns grey across the row.
        if (role == Qt::ForegroundRole && dataSet()->value(index.row(), QStringLiteral("QY_FLAG")).toString() == u"F")
            return QGuiApplication::palette().color(QPalette::Dark);
        return DataSetModel::data(index, role);
    }

    // Sends a new value to the handler of its field, which may refuse it or change other things in
    // the row. The result tells the view whether the value was taken.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Either flag is enough: text cells need to be editable, flag cells only tickable.
        if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const QString field = fieldName(index.column());
        const int row = index.row();
        // Flags are handled before the role test because a tick arrives with Qt::CheckStateRole,
        // which the test below would turn away.
        if (isFlagField(field))
            return setFlagCell(dataSet(), index, value, role);
        if (role != Qt::EditRole)
            return false;
        const QString text = value.toString();
        if (isField(field, "BM"))
            return m_window->SQL_BM_SPBMSetText(row, text);
        // The barcode and name handlers return nothing, so these two edits always count as taken.
        if (isField(field, "TM")) {
            m_window->SQL_BM_SPTMSetText(row, text);
            return true;
        }
        if (isField(field, "MC")) {
            m_window->SQL_BM_SPMCChange(row, text);
            return true;
        }
        if (isLookUpField(field))
            return m_window->lookUpSetText(row, field, text);
        if (isMoneyField(field))
            return m_window->CheckNumeric(row, field, text);
        return DataSetModel::setData(index, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DataSetModel::flags(index);
        const QString field = fieldName(index.column());
        // No editor opens on the mark; a click toggles it through DBGridEh1CellClick.
        if (isField(field, "XZ"))
            return f & ~Qt::ItemIsEditable;
        return isFlagField(field) ? tickableFlags(f) : f;
    }

private:
    TFormChoiceSP* m_window;
};

/// The editor of a look-up column: the text and its ellipsis button. A name the button stored is
/// not committed again; neither is an untouched text, which would only repeat the look-up.
class LookUpEditor final : public QWidget
{
public:
    explicit LookUpEditor(QWidget* parent)
        : QWidget(parent), m_text(new QLineEdit(this)), m_button(new QToolButton(this))
    {
        m_button->setObjectName(QStringLiteral("ellipsis"));
        m_button->setText(QStringLiteral("…"));
        // Without focus of its own, the button leaves the caret in the text when it is clicked.
        m_button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_button);
        // The view gives focus to the editor widget as a whole; the proxy passes it on, so typing
        // lands in the text at once.
        setFocusProxy(m_text);
        // textEdited fires for the user's typing but not for setText, so filling the editor from
        // code never marks it as typed.
        QObject::connect(m_text, &QLineEdit::textEdited, m_text, [this] { m_typed = true; });
    }

    QLineEdit* text() const { return m_text; }
    QToolButton* button() const { return m_button; }
    bool typed() const { return m_typed; }
    // Clears the typed flag as well: if the user types a few letters and then picks a name with
    // the button, the letters are gone and nothing is left to commit.
    void setPicked(const QString& name)
    {
        m_text->setText(name);
        m_typed = false;
    }

private:
    QLineEdit* m_text;
    QToolButton* m_button;
    bool m_typed = false;
};

/// Cell editors of the picker: texts no longer than their field, and the look-up columns with their
/// ellipsis buttons.
class ProductCellEditor final : public QStyledItemDelegate
{
public:
    ProductCellEditor(TFormChoiceSP* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* fields = qobject_cast<const DataSetModel*>(index.model());
        const QString field = fields ? fields->fieldName(index.column()) : QString();
        // With a model of another class the info stays at its defaults and the editor falls to the
        // standard one.
        const FieldInfo info = fields ? fields->fieldInfo(field) : FieldInfo();
        if (isLookUpField(field)) {
            auto* editor = new LookUpEditor(parent);
            // The size is the width from the column table, so JLDW takes at most 4 characters and
            // SX02 at most 50.
            if (info.size > 0)
                editor->text()->setMaxLength(info.size);
            TFormChoiceSP* window = m_window;
            // A persistent index follows its cell when rows are added or removed while the editor
            // is open, and becomes invalid when the row goes; the handler tests for that before it
            // uses the row.
            const QPersistentModelIndex cell(index);
            QObject::connect(editor->button(), &QToolButton::clicked, editor, [window, editor, cell, field] {
                // The window stores the picked name in the row itself, so the editor only reads
                // the cell again to show it.
                if (cell.isValid() && window->DBGridEh1EditButtonClick(cell.row(), field))
                    editor->setPicked(cell.data(Qt::EditRole).toString());
            });
            return editor;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && info.kind == FieldKind::Text && info.size > 0)
            line->setMaxLength(info.size);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* lookUp = dynamic_cast<LookUpEditor*>(editor)) {
            // Loading goes through setPicked so that it does not count as typing. The view also
            // calls this when the cell's data changes under an open editor, and the stored value
            // then replaces the text.
            lookUp->setPicked(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* lookUp = dynamic_cast<LookUpEditor*>(editor)) {
            if (lookUp->typed())
                model->setData(index, lookUp->text()->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TFormChoiceSP* m_window;
};

} // namespace

TFormChoiceSP::TFormChoiceSP(const ProductPickerOptions& options, QWidget* parent)
    : PickerDialog(parent), m_picker(options), m_tree(new QTreeWidget(this))
{
    // Created in tab order.
    m_filterItems = new QComboBox(this);
    m_filterText = new QLineEdit(this);
    m_doubleClick = new QCheckBox(QStringLiteral("双击选中"), this);
    m_selectAll = textToolButton("spChoiceAll", QStringLiteral("全选(&C)"), this);
    m_removeAll = textToolButton("spRemoveALL", QStringLiteral("全撤(&R)"), this);
    m_copy = textToolButton("sbCopy", QStringLiteral("整行复制(&F)"), this);
    m_paste = textToolButton("sbPaste", QStringLiteral("整行粘贴(&N)"), this);
    m_insert = textToolButton("nbInsert", QStringLiteral("新增"), this);
    m_delete = textToolButton("nbDelete", QStringLiteral("删除"), this);
    m_grid = new DataGrid(this);
    m_pager = new PagerBar(this);
    m_history = new QMenu(this);
    // Comes last because it lays out and connects the widgets created above.
    FormCreate();
}

// The model and the delegate are children of the grid and go with it. Deleting the grid also takes
// it off the dialog's list of children, so it is not destroyed a second time.
TFormChoiceSP::~TFormChoiceSP()
{
    // The grid's model reads the picker's list, which goes before the child widgets would.
    delete m_grid;
}

// Ends with m_opened false when the list cannot start or the category tree cannot be built. After
// a failed start the grid has no model and the tree no nodes, so callers must test opened() before
// they show the dialog.
void TFormChoiceSP::FormCreate()
{
    buildLayout();

    // The list exists with its fields before the grid style applies to its columns.
    m_opened = m_picker.start();
    if (!m_opened)
        return;
    m_grid->setModel(new ProductGridModel(&m_picker.products(), this, m_grid));
    m_grid->setItemDelegate(new ProductCellEditor(this, m_grid));
    // Double click is left out of the edit triggers because it confirms the choice.
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    setupColumns();
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { DBGridEh1CellClick(index.row(), index.column()); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceSP::DBGridEh1DblClick);
    // Connected after setModel, which gives the view a new selection model; a connection to the
    // earlier one would stay silent.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SQL_BM_SPAfterScroll(current.row()); });

    FillProductFilterItems(m_filterItems);
    // The filter and the pager are wired before the tree is filled, since the first load already
    // reads both.
    wireFilter({kGridName, kProductPickerCap});
    connect(m_pager, &PagerBar::reloadRequested, this, &TFormChoiceSP::ShowGoodsInfo);

    // With a single choice there is nothing to tick in bulk, and the mark column is hidden too.
    if (m_picker.options().singleChoice) {
        m_selectAll->setEnabled(false);
        m_removeAll->setEnabled(false);
    }
    m_pager->setVisible(!m_picker.options().addMode);

    // The filter text's Enter belongs to the filter box, the grid's to the grid.
    watchKeys({m_filterText, m_grid, m_tree, {m_filterText, m_grid}}, false);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFormChoiceSP::tv_lbChange);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TFormChoiceSP::tv_lbClick);
    // Selecting the root loads the first list.
    m_opened = BuildCategoryTree(m_tree, kCategoryRootCaption, 2, kCategoryTable);
}

// Runs before the list is opened, so it may not touch the products or the grid's columns.
void TFormChoiceSP::buildLayout()
{
    setWindowTitle(kCaption);
    m_tree->setObjectName(QStringLiteral("tv_lb"));
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_doubleClick->setObjectName(QStringLiteral("CheckBox_DblClick"));
    m_doubleClick->setChecked(true);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    // Stays off until sbCopyClick has a copied row.
    m_paste->setEnabled(false);

    auto* choice = textToolButton("tbChoice", QStringLiteral("选中[&O]"), this);
    auto* save = textToolButton("tbSave", QStringLiteral("保存[&S]"), this);
    auto* pinyin = textToolButton("tbJP", QStringLiteral("简拼[&J]"), this);
    auto* columns = textToolButton("tbBL", QStringLiteral("表栏[&B]"), this);
    auto* hotKeys = textToolButton("tbHotKey", QStringLiteral("热键[&H]"), this);
    auto* exitButton = textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    connect(choice, &QToolButton::clicked, this, &TFormChoiceSP::tbChoiceClick);
    connect(save, &QToolButton::clicked, this, &TFormChoiceSP::tbSaveClick);
    connect(pinyin, &QToolButton::clicked, this, &TFormChoiceSP::tbJPClick);
    connect(columns, &QToolButton::clicked, this, &TFormChoiceSP::tbBLClick);
    connect(hotKeys, &QToolButton::clicked, this, &TFormChoiceSP::tbHotKeyClick);
    connect(exitButton, &QToolButton::clicked, this, &TFormChoiceSP::tbExitClick);
    connect(m_selectAll, &QToolButton::clicked, this, &TFormChoiceSP::spChoiceAllClick);
    connect(m_removeAll, &QToolButton::clicked, this, &TFormChoiceSP::spRemoveALLClick);
    connect(m_copy, &QToolButton::clicked, this, &TFormChoiceSP::sbCopyClick);
    connect(m_paste, &QToolButton::clicked, this, &TFormChoiceSP::sbPasteClick);
    connect(m_insert, &QToolButton::clicked, this, &TFormChoiceSP::insertProduct);
    connect(m_delete, &QToolButton::clicked, this, &TFormChoiceSP::deleteProduct);

    // The product histories open windows of later subsystems that do not exist yet.
    const struct
    {
        const char* name;
        const char* caption;
    } histories[] = {{"RKJL", "采购记录(&J)"}, {"XSJL", "销售记录(&X)"}, {"JRJL", "借入记录(&R)"},
                     {"JCJL", "借出记录(&C)"}, {"BJJL", "报价记录(&B)"}, {"KCFB", "库存分布(&F)"}};
    for (const auto& h : histories) {
        QAction* action = m_history->addAction(QString::fromUtf8(h.caption));
        action->setObjectName(QLatin1String(h.name));
        action->setEnabled(false);
    }
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is the viewport
    // that maps it to the screen.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_history->popup(m_grid->viewport()->mapToGlobal(at)); });

    layOutList({choice, save, pinyin, columns, hotKeys, exitButton},
               {m_insert, m_delete, m_selectAll, m_removeAll, m_copy, m_paste, m_doubleClick}, m_tree);
    resize(900, 540);
}

// Order matters: the field infos are written first, then the grid style is applied to the columns
// they describe, and last the mark column is hidden again if need be.
void TFormChoiceSP::setupColumns()
{
    DataSetModel* fields = m_grid->dataModel();
    const auto& attributes = dm().context().attributeCaptions;
    for (const PickerColumn& column : kPickerColumns) {
        const QString field = QString::fromLatin1(column.field);
        // Starts from the existing info, so the members that are not set here keep their values.
        FieldInfo info = fields->fieldInfo(field);
        // For SX03 the last character gives 3, less 1 is 2, the third attribute caption.
        info.caption = *column.caption ? QString::fromUtf8(column.caption)
                                       : attributes[static_cast<size_t>(field.right(1).toInt() - 1)];
        info.kind = column.kind;
        info.size = column.width;
        info.displayWidth = displayWidthOf(column);
        info.visible = column.visible;
        if (isMoneyField(field)) {
            info.displayFormat = QStringLiteral("0.00");
            info.decimals = 2;
        }
        fields->setFieldInfo(field, info);
    }
    ApplyGridStyle(m_grid, kGridName);
    keepCheckMarkHidden();
}

// Has to follow each step that may make columns visible, which here are the grid style and the
// column setup window.
void TFormChoiceSP::keepCheckMarkHidden()
{
    const int column = m_grid->columnOfField(QStringLiteral("XZ"));
    if (column >= 0 && m_picker.options().singleChoice)
        m_grid->setColumnVisible(column, false);
}

// Puts the cursor in the BM column, or in column 0 when the grid has none and the look-up gives a
// negative number.
void TFormChoiceSP::setCurrentRow(int row)
{
    m_grid->setCurrentRow(row, std::max(0, m_grid->columnOfField(QStringLiteral("BM"))));
}

// Searches the nodes the tree holds at this moment; a code that is not among them gives false.
bool TFormChoiceSP::selectCategory(const QString& code)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (categoryCode(*it) == code) {
            m_tree->setCurrentItem(*it);
            // Setting the item runs tv_lbChange, which goes back to the old node when pending
            // edits cannot be settled. Only the comparison afterwards shows whether the change
            // held.
            return m_tree->currentItem() == *it;
        }
    }
    return false;
}

void TFormChoiceSP::tv_lbChange()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // Nothing to do when the tree has no current node, or when the node is the one whose list is
    // already shown.
    if (!node || node == m_shownNode)
        return;
    if (!settlePendingChanges()) {
        // The edits stay, and so does the category they belong to.
        const QSignalBlocker blocker(m_tree);
        m_tree->setCurrentItem(m_shownNode);
        return;
    }
    showCategory(node);
}

void TFormChoiceSP::showCategory(QTreeWidgetItem* node)
{
    const QString code = categoryCode(node);
    // Expanded first, because the expansion can add children and childCount() is read for the
    // category two steps further on.
    ExpandCategoryNode(m_tree, m_tree, code, kCategoryTable, 1);
    m_shownNode = node;
    m_picker.setCategory({code, node->text(0), node->childCount() > 0});
    // A page number of the old category may not exist in the new one: page 7 of a long list means
    // nothing in a list of two pages.
    m_pager->state().pageNumber = 1;
    ShowGoodsInfo();
}

// Serves a click on the node already shown, for which the tree sends no currentItemChanged. It
// expands the node and refreshes the category without loading the list again.
void TFormChoiceSP::tv_lbClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || node != m_shownNode)
        return;
    ExpandCategoryNode(m_tree, m_tree, categoryCode(node), kCategoryTable, 1);
    ProductCategory category = m_picker.category();
    // The expansion may have brought in children since the category was set, so this member is
    // brought up to date and the others are kept.
    category.hasChildren = node->childCount() > 0;
    m_picker.setCategory(category);
}

bool TFormChoiceSP::ShowGoodsInfo()
{
    // The pager's signal comes straight here, so edits are settled at this point and not only in
    // tv_lbChange; loading over unsettled edits would lose them.
    if (!settlePendingChanges())
        return false;
    // The add mode shows no pager.
    if (!loadPage([this] { return m_picker.load(m_pager->state(), m_filter->item(), m_filter->text()); },
                  m_picker.options().addMode))
        return false;
    setCurrentRow(0);
    return true;
}

// The marks live in the picker's selection, so the data set reports nothing when they change and
// the view has to be told. The whole column is announced, since one action can change many rows.
void TFormChoiceSP::refreshMarks()
{
    const int column = m_grid->columnOfField(QStringLiteral("XZ"));
    const int rows = m_picker.products().rowCount();
    // An empty list has no last row: rows - 1 would be -1 and give an invalid index.
    if (column < 0 || rows == 0)
        return;
    QAbstractItemModel* model = m_grid->model();
    emit model->dataChanged(model->index(0, column), model->index(rows - 1, column), {Qt::CheckStateRole});
}

// Writes the list after taking over the cell still being edited. If a row lacks a required value,
// the cursor goes there so that the user can fill it in; after another failure rowMissingValue()
// is negative and the cursor stays.
bool TFormChoiceSP::Save()
{
    postEdit();
    if (m_picker.save())
        return true;
    if (m_picker.rowMissingValue() >= 0) {
        setCurrentRow(m_picker.rowMissingValue());
        m_grid->setFocus();
    }
    return false;
}

void TFormChoiceSP::tbChoiceClick()
{
    postEdit();
    // choose() changes the selection, and the close that follows can still be refused. The earlier
    // selection is kept for closeRefused, and it must be stored before accept() is called.
    const QStringList before = m_picker.selection();
    if (!m_picker.choose(currentRow()))
        return;
    m_beforeChoice = before;
    accept();
}

void TFormChoiceSP::tbJPClick()
{
    // A name still in its editor has to reach the row first, or its JP would be built from the old
    // text.
    postEdit();
    // Rebuilding writes the list, so it needs the right that saving needs.
    if (LacksOtherRight(this, QStringLiteral("SPTZ")))
        return;
    RebuildPinyin(QStringLiteral("MC"), QStringLiteral("JP"), m_picker.products());
}

void TFormChoiceSP::tbBLClick()
{
    ShowColumnSetup(m_grid, kGridName);
    // The setup window can make the mark column visible again, which a single choice must not
    // show.
    keepCheckMarkHidden();
}

void TFormChoiceSP::tbHotKeyClick()
{
    prompter().message(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细][F3商品类别]"));
}

void TFormChoiceSP::spChoiceAllClick()
{
    m_picker.selectPage();
    refreshMarks();
}

void TFormChoiceSP::spRemoveALLClick()
{
    m_picker.clearPage();
    refreshMarks();
}

void TFormChoiceSP::sbCopyClick()
{
    // Posted first so that the copy includes the value still being typed.
    postEdit();
    const int row = currentRow();
    if (row < 0)
        return;
    m_picker.copyRow(row);
    m_paste->setEnabled(m_picker.hasCopy());
}

void TFormChoiceSP::sbPasteClick()
{
    // An editor left open could write its old text over the pasted value afterwards.
    postEdit();
    m_picker.pasteRow(currentRow());
}

// Only a click in the XZ column toggles a row, and only when several products may be chosen.
void TFormChoiceSP::DBGridEh1CellClick(int row, int column)
{
    if (m_picker.options().singleChoice || !isField(m_grid->fieldName(column), "XZ"))
        return;
    m_picker.toggle(row);
    refreshMarks();
}

void TFormChoiceSP::DBGridEh1DblClick()
{
    // The first click of the pair has already made the row current, so tbChoiceClick takes the
    // right one. With the box unticked, a double click does nothing here.
    if (m_doubleClick->isChecked())
        tbChoiceClick();
}

// Takes back what choose() did, so the next attempt starts from the selection the user had. Any
// other result had no choice to undo.
void TFormChoiceSP::closeRefused(int result)
{
    if (result == QDialog::Accepted)
        m_picker.setSelection(m_beforeChoice);
}

// Runs before the row is added and can veto it. Once the picker agrees, the cursor moves to the
// last row of the list.
bool TFormChoiceSP::SQL_BM_SPBeforeInsert()
{
    if (!m_picker.beforeInsert())
        return false;
    setCurrentRow(m_picker.products().rowCount() - 1);
    return true;
}

void TFormChoiceSP::SQL_BM_SPAfterInsert(int row)
{
    m_picker.fillNewProduct(row);
}

bool TFormChoiceSP::SQL_BM_SPBeforeDelete(int row)
{
    return m_picker.mayDelete(row);
}

// The row is -1 when the grid loses its current row, as when the list is emptied, and it is passed
// on as it is.
void TFormChoiceSP::SQL_BM_SPAfterScroll(int row)
{
    m_picker.rowReached(row);
}

// This and the handlers down to CheckNumeric are called from ProductGridModel::setData; where they
// return a bool, it becomes the result of setData, and false means the typed value was not taken.
bool TFormChoiceSP::SQL_BM_SPBMSetText(int row, const QString& text)
{
    return m_picker.setCode(row, text);
}

void TFormChoiceSP::SQL_BM_SPTMSetText(int row, const QString& text)
{
    m_picker.setBarcode(row, text);
}

void TFormChoiceSP::SQL_BM_SPMCChange(int row, const QString& name)
{
    m_picker.setName(row, name);
}

bool TFormChoiceSP::lookUpSetText(int row, const QString& field, const QString& text)
{
    return m_picker.lookUp(row, field, text);
}

bool TFormChoiceSP::CheckNumeric(int row, const QString& field, const QString& text)
{
    return m_picker.CheckNumeric(row, field, text);
}

// True means that a value was picked and stored in the row; the editor then reads the cell again.
bool TFormChoiceSP::DBGridEh1EditButtonClick(int row, const QString& field)
{
    return m_picker.pickFor(row, field);
}

// The first function may stop the insertion, the second fills in the new row, whose number
// insertRow supplies.
void TFormChoiceSP::insertProduct()
{
    insertRow([this] { return SQL_BM_SPBeforeInsert(); }, [this](int row) { SQL_BM_SPAfterInsert(row); });
}

void TFormChoiceSP::deleteProduct()
{
    deleteCurrentRow([this](int row) { return SQL_BM_SPBeforeDelete(row); });
}

// The fields are set up first, then the cursor starts in the BM column, or in column 0 if there is
// none.
TFormShowSP::TFormShowSP(DataSet& matches, const QString& priceColumns, QWidget* parent)
    : QuickListDialog(kCaption, matches, parent)
{
    setupProductListFields(*m_grid->dataModel(), priceColumns);
    startAtFirstRow(std::max(0, m_grid->columnOfField(QStringLiteral("BM"))));
}

// A dialog that could not open, a cancelled one and a confirmed one without codes all give
// nullopt, so a returned list is never empty.
std::optional<QStringList> showProductPicker(const ProductPickerOptions& options, QWidget* parent)
{
    TFormChoiceSP form(options, parent);
    if (form.opened() && form.exec() == QDialog::Accepted && !form.chosen().isEmpty())
        return form.chosen();
    return std::nullopt;
}

// Returns the index of the chosen row in matches, whose rows stay in place for the caller to read.
// No matches give nullopt, a single match gives row 0 without asking, and two or more bring up the
// list.
std::optional<int> showProductList(DataSet& matches, const QString& priceColumns, QWidget* parent)
{
    if (matches.rowCount() < 2)
        return matches.rowCount() == 1 ? std::optional<int>(0) : std::nullopt;
    // Placed after the early return, so it sounds only when a list is really shown.
    if (dm().context().beepBeforePickLists)
        QApplication::beep();
    int row = -1;
    bool confirmed = false;
    {
        // The form shows matches directly, so the inner block destroys it before the rows may be
        // cleared below. The row is read while the form still exists.
        TFormShowSP form(matches, priceColumns, parent);
        confirmed = form.exec() == QDialog::Accepted;
        row = form.currentRow();
    }
    if (confirmed && row >= 0)
        return row;
    // A cancelled list leaves no rows behind, so the caller cannot take one of them for the user's
    // choice.
    matches.clear();
    return std::nullopt;
}

} // namespace foundation
