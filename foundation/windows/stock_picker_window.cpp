/*
 * Shows two modal windows: one lists products by category and returns the chosen codes, the other
 * finds a product in the lines of an open document. In the picker, a category change is stored and
 * sent through the pager, whose reload signal fills the product list that the grid's model reads
 * directly. Ticks are held by the picker, so the grid is told to redraw after they change. In the
 * search, handlers hand text and quantity to the search object, then read its state back into the
 * widgets. The history opener is shared by the pickers and must be installed before one is built.
 */
#include "foundation/windows/stock_picker_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/paging_widgets.h"
#include "foundation/windows/picker_keys.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace foundation {
namespace {

const QString kGridName = QStringLiteral("FormChoiceSP_KC");
const QString kCategoryTable = QStringLiteral("BM_SPLB");

// A function-local static is built on first use, so the opener can be installed at any point of
// start-up without depending on the order in which globals are initialised.
TFormChoiceSP_KC::HistoryOpener& historyOpener()
{
    static TFormChoiceSP_KC::HistoryOpener opener;
    return opener;
}

/// How the picker shows one of its fields: caption, width in characters, kind and visibility.
struct PickerColumn
{
    const char* field;
    const char* caption; ///< empty for the attributes, which take the account set's captions
    int width;
    FieldKind kind;
    bool visible;
    bool money;
};

// setupColumns() applies one row per field. A width of 0 leaves the display width to the default
// in displayWidthOf(), and the money flag adds a format with two decimals.
constexpr PickerColumn kPickerColumns[] = {
    {"XZ", "选择", 2, FieldKind::Text, true, false},          {"BM", "商品编码", 30, FieldKind::Text, true, false},
    {"TM", "商品条码", 50, FieldKind::Text, false, false},    {"MC", "商品名称", 30, FieldKind::Text, true, false},
    {"SX01", "", 50, FieldKind::Text, true, false},           {"SX02", "", 50, FieldKind::Text, true, false},
    {"SX03", "", 50, FieldKind::Text, true, false},           {"SX04", "", 50, FieldKind::Text, false, false},
    {"JLDW", "单位", 4, FieldKind::Text, true, false},        {"SL", "数量", 0, FieldKind::Number, true, false},
    {"MJSL", "每件数量", 0, FieldKind::Number, false, false}, {"JJ", "进价", 0, FieldKind::Number, true, true},
    {"PFJ", "批发价", 0, FieldKind::Number, true, true},      {"LSJ", "零售价", 0, FieldKind::Number, true, true},
    {"HYJ", "会员价", 0, FieldKind::Number, true, true},      {"P1", "售价一", 0, FieldKind::Number, false, true},
    {"P2", "售价二", 0, FieldKind::Number, false, true},      {"P3", "售价三", 0, FieldKind::Number, false, true},
    {"P4", "售价四", 0, FieldKind::Number, false, true},      {"P5", "售价五", 0, FieldKind::Number, false, true},
    {"ZP_FLAG", "赠品", 1, FieldKind::Text, true, false},     {"DZ_FLAG", "打折", 1, FieldKind::Text, true, false},
    {"JF_FLAG", "积分", 1, FieldKind::Text, true, false},     {"HWBH", "货位编号", 10, FieldKind::Text, false, false},
    {"JP", "简拼", 20, FieldKind::Text, true, false},
};

/// Display widths in characters: wide texts are cut down so the list fits a window.
int displayWidthOf(const PickerColumn& column)
{
    // The stored width stays in the field's size and only the display is limited: 50 shows as 24,
    // 2 is raised to 4, 30 becomes 24, and 0 gives 10.
    return column.width > 0 ? std::clamp(column.width, 4, 24) : 10;
}

bool isField(const QString& field, const char* name)
{
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

/// The picker's rows as its grid shows them: the check mark follows the chosen codes, and the gift,
/// discount and points flags are check boxes.
class StockGridModel final : public DataSetModel
{
public:
    // The base class receives a pointer to the picker's own product list, not a copy, so the
    // picker must outlive this model.
    StockGridModel(StockPicker& picker, QObject* parent) : DataSetModel(&picker.products(), parent), m_picker(picker)
    {
        setReadOnly(true);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QString field = fieldName(index.column());
        const bool mark = isField(field, "XZ");
        if (mark || isField(field, "ZP_FLAG") || isField(field, "DZ_FLAG") || isField(field, "JF_FLAG")) {
            // The mark is asked of the picker by row, because the ticks are not read from the data
            // set; the other three flags come from the row's own value.
            const QString value = mark ? m_picker.SQL_BM_SPCalcFields(index.row())
                                       : dataSet()->value(index.row(), index.column()).toString();
            // Roles for which the check box helper has no answer fall through to the base class,
            // as do the columns that are not flags.
            if (const auto cell = flagCellData(value, role))
                return *cell;
        }
        return DataSetModel::data(index, role);
    }

    /// The check marks after the chosen codes changed.
    void marksChanged()
    {
        // One call can change many rows, as choosing all does, so the whole column is announced.
        // The guards keep out a missing column and an empty list, where the last row would be -1.
        const int column = dataSet()->fieldIndex(QStringLiteral("XZ"));
        if (column >= 0 && rowCount() > 0)
            emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::CheckStateRole});
    }

private:
    StockPicker& m_picker;
};

} // namespace

void TFormChoiceSP_KC::setHistoryOpener(HistoryOpener opener)
{
    // Menus read the opener once, while they are built. A picker that is already open keeps its
    // items enabled or disabled as they were, whatever is installed later.
    historyOpener() = std::move(opener);
}

TFormChoiceSP_KC::TFormChoiceSP_KC(const StockPickerOptions& options, QWidget* parent)
    : PickerDialog(parent), m_picker(options)
{
    // Created in tab order.
    m_filterItems = new QComboBox(this);
    m_filterText = new QLineEdit(this);
    m_tree = new QTreeWidget(this);
    m_chooseAll = textToolButton("spChoiceAll", QStringLiteral("全选(&C)"), this);
    m_removeAll = textToolButton("spRemoveALL", QStringLiteral("全撤(&R)"), this);
    m_grid = new DataGrid(this);
    m_pager = new PagerBar(this);
    buildLayout();
    // The model has to be in place before setupColumns(), which writes captions, widths and
    // visibility through it. The grid is its parent and so deletes it.
    m_grid->setModel(new StockGridModel(m_picker, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ticking several rows has no meaning in a single choice, so both buttons are off; the mark
    // column is hidden for the same reason.
    m_chooseAll->setEnabled(!options.singleChoice);
    m_removeAll->setEnabled(!options.singleChoice);
    setupColumns();
    connect(m_grid, &QAbstractItemView::clicked, this, &TFormChoiceSP_KC::DBGridEh1CellClick);
    // The frozen columns are a separate view with signals of its own. Without these connections,
    // clicks and double clicks there would not reach the handlers.
    connect(m_grid->frozenView(), &QAbstractItemView::clicked, this, &TFormChoiceSP_KC::DBGridEh1CellClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormChoiceSP_KC::DBGridEh1DblClick);
    connect(m_grid->frozenView(), &QAbstractItemView::doubleClicked, this, &TFormChoiceSP_KC::DBGridEh1DblClick);

    FillProductFilterItems(m_filterItems);
    wireFilter({kGridName, kProductPickerCap});
    connect(m_pager, &PagerBar::reloadRequested, this, &TFormChoiceSP_KC::ShowGoodsInfo);

    // The filter text's Enter belongs to the filter box.
    watchKeys({m_filterText, m_grid, m_tree, {m_filterText}});

    // These connections and the pager's reload above must exist before the tree is built, because
    // the root's selection travels through them to load the first page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFormChoiceSP_KC::tv_lbChange);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TFormChoiceSP_KC::tv_lbClick);
    // Selecting the root loads the first page.
    m_opened = BuildCategoryTree(m_tree, QStringLiteral("商品类别"), 2, kCategoryTable);
}

// Deleting the grid also deletes its model and takes the grid off this window's child list, so
// QWidget's own clean-up does not delete it a second time.
TFormChoiceSP_KC::~TFormChoiceSP_KC()
{
    // The grid's model reads the picker's list, which goes before the child widgets would.
    delete m_grid;
}

void TFormChoiceSP_KC::buildLayout()
{
    setWindowTitle(QStringLiteral("<<商品资料>>选择"));
    m_filterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    m_filterText->setObjectName(QStringLiteral("Edit_FilterContent"));
    m_tree->setObjectName(QStringLiteral("tv_lb"));
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));

    auto* choice = textToolButton("tbChoice", QStringLiteral("选中[&O]"), this);
    auto* columns = textToolButton("tbBL", QStringLiteral("表栏[&B]"), this);
    auto* hotKeys = textToolButton("tbHotKey", QStringLiteral("热键[&H]"), this);
    auto* exitButton = textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    connect(choice, &QToolButton::clicked, this, &TFormChoiceSP_KC::tbChoiceClick);
    connect(columns, &QToolButton::clicked, this, &TFormChoiceSP_KC::tbBLClick);
    connect(hotKeys, &QToolButton::clicked, this, &TFormChoiceSP_KC::tbHotKeyClick);
    connect(exitButton, &QToolButton::clicked, this, &TFormChoiceSP_KC::tbExitClick);
    connect(m_chooseAll, &QToolButton::clicked, this, &TFormChoiceSP_KC::spChoiceAllClick);
    connect(m_removeAll, &QToolButton::clicked, this, &TFormChoiceSP_KC::spRemoveALLClick);

    m_historyMenu = new QMenu(this);
    // Each caption is paired with its handler as a member pointer, so one loop creates and
    // connects the items, and a new history needs one more row here.
    const struct
    {
        const char* caption;
        void (TFormChoiceSP_KC::*handler)();
    } items[] = {{"采购记录(&J)", &TFormChoiceSP_KC::RKJLClick}, {"销售记录(&X)", &TFormChoiceSP_KC::XSJLClick},
                 {"借入记录(&R)", &TFormChoiceSP_KC::JRJLClick}, {"借出记录(&C)", &TFormChoiceSP_KC::JCJLClick},
                 {"报价记录(&B)", &TFormChoiceSP_KC::BJJLClick}, {"库存分布(&F)", &TFormChoiceSP_KC::KCFBClick}};
    for (const auto& item : items) {
        QAction* action = m_historyMenu->addAction(QString::fromUtf8(item.caption));
        action->setEnabled(static_cast<bool>(historyOpener()));
        connect(action, &QAction::triggered, this, item.handler);
    }
    // The custom policy turns a right click into a signal. Its position is relative to the
    // viewport of a scroll area, hence the mapping from the viewport and not from the grid's
    // frame.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_historyMenu->popup(m_grid->viewport()->mapToGlobal(at)); });

    layOutList({choice, columns, hotKeys, exitButton}, {m_chooseAll, m_removeAll}, m_tree);
    resize(900, 520);
}

void TFormChoiceSP_KC::setupColumns()
{
    DataSetModel* fields = m_grid->dataModel();
    for (const PickerColumn& column : kPickerColumns) {
        const QString field = QString::fromLatin1(column.field);
        // Starting from the field's present description keeps what the table leaves open, such as
        // the captions of SX01 to SX04, whose entries are empty.
        FieldInfo info = fields->fieldInfo(field);
        if (*column.caption)
            info.caption = QString::fromUtf8(column.caption);
        info.kind = column.kind;
        info.size = column.width;
        info.displayWidth = displayWidthOf(column);
        info.visible = column.visible;
        if (column.money) {
            info.displayFormat = QStringLiteral("0.00");
            info.decimals = 2;
        }
        fields->setFieldInfo(field, info);
    }
    const StockPickerOptions& options = m_picker.options();
    // The helper is told whether the user holds the right, hence the negation of "lacks". The
    // result is kept in a member because the column setup needs the same list later.
    m_extraCostFields = stockPickerExtraCostFields(options, !LacksOtherRight(nullptr, QStringLiteral("POS_SEE_KCSL")));
    // Order matters from here: the grid style comes first, then the price columns, then the hidden
    // mark, so that the later steps have the last word on visibility.
    ApplyGridStyle(m_grid, kGridName, m_extraCostFields);
    // Whatever the rights, the list shows the document's price column and the retail price.
    ShowPriceColumns(m_grid, stockPickerShownPrices(options));
    hideMarkInSingleChoice();
}

void TFormChoiceSP_KC::hideMarkInSingleChoice()
{
    // The lookup gives a negative number when the grid has no such column; the mark is then left
    // alone.
    const int column = m_grid->columnOfField(QStringLiteral("XZ"));
    if (m_picker.options().singleChoice && column >= 0)
        m_grid->setColumnVisible(column, false);
}

void TFormChoiceSP_KC::refreshMarks()
{
    // The cast holds because the constructor installs a StockGridModel and nothing here replaces
    // it. A grid given another model would make this call invalid.
    static_cast<StockGridModel*>(m_grid->dataModel())->marksChanged();
}

void TFormChoiceSP_KC::setCurrentRow(int row)
{
    m_grid->setCurrentRow(row, 1);
}

bool TFormChoiceSP_KC::ShowGoodsInfo()
{
    // The lambda reads page, category and filter when the load runs, so callers set those first. A
    // failed load returns before the current row is moved.
    if (!loadPage([this] { return m_picker.load(m_pager->state(), m_category, m_filter->item(), m_filter->text()); }))
        return false;
    setCurrentRow(0);
    return true;
}

void TFormChoiceSP_KC::tv_lbChange()
{
    // Qt also reports a change to no item, for instance when the tree is cleared; the last
    // category is then kept and nothing is loaded.
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // The category must be stored before the reload, since the load reads it from the member.
    // Starting at page one avoids asking a short category for a page it may not have.
    m_category = categoryCode(node);
    m_pager->reloadFromFirstPage();
}

void TFormChoiceSP_KC::tv_lbClick()
{
    // The tree reports the new current item on the press and the click on the release, so
    // m_category already belongs to the clicked node.
    ExpandCategoryNode(m_tree, m_tree, m_category, kCategoryTable, 1);
}

void TFormChoiceSP_KC::tbChoiceClick()
{
    // The window stays open when the picker takes no code. Double clicks arrive here too, so both
    // ways of choosing follow the same rule.
    if (m_picker.choose(currentRow()))
        accept();
}

void TFormChoiceSP_KC::tbBLClick()
{
    ShowColumnSetup(m_grid, kGridName, m_extraCostFields);
    // The column setup works on all the grid's columns, so the mark is hidden again afterwards in
    // case it was made visible.
    hideMarkInSingleChoice();
}

void TFormChoiceSP_KC::tbHotKeyClick()
{
    prompter().message(QStringLiteral("[热键]提示："), QStringLiteral("[F1过滤][F2明细][F3商品类别]"));
}

void TFormChoiceSP_KC::spChoiceAllClick()
{
    m_picker.chooseAll();
    refreshMarks();
}

void TFormChoiceSP_KC::spRemoveALLClick()
{
    m_picker.removeAll();
    refreshMarks();
}

void TFormChoiceSP_KC::DBGridEh1CellClick(const QModelIndex& index)
{
    // Clicks outside the mark column merely move the current row. In single choice nothing is
    // ticked by a click, and the row is taken when the choice is confirmed.
    if (!index.isValid() || m_picker.options().singleChoice || !isField(m_grid->fieldName(index.column()), "XZ"))
        return;
    m_picker.toggle(index.row());
    refreshMarks();
}

void TFormChoiceSP_KC::openHistory(History history, bool withWarehouse)
{
    const int row = currentRow();
    const QString code = m_picker.code(row);
    if (code.isEmpty() || !historyOpener())
        return;
    QStringList arguments;
    // The order of the arguments is fixed by position: the code is second after the product name,
    // but first for the stock distribution, which gets no name.
    if (history != History::StockDistribution)
        arguments << m_picker.products().value(row, QStringLiteral("MC")).toString();
    arguments << code;
    // The two warehouse values go last. Sales therefore passes four arguments, quotations two and
    // the stock distribution one.
    if (withWarehouse)
        arguments << QStringLiteral("全部") << QStringLiteral("%");
    historyOpener()(history, arguments, this);
}

void TFormChoiceSP_KC::RKJLClick()
{
    // The right is tested at the click because the menu item's enabled state depends on the opener
    // alone.
    if (!dm().context().costHidden)
        openHistory(History::Receipts, true);
}

void TFormChoiceSP_KC::XSJLClick()
{
    openHistory(History::Sales, true);
}

void TFormChoiceSP_KC::JRJLClick()
{
    openHistory(History::BorrowedIn, true);
}

void TFormChoiceSP_KC::JCJLClick()
{
    openHistory(History::LentOut, true);
}

void TFormChoiceSP_KC::BJJLClick()
{
    openHistory(History::Quotations, false);
}

void TFormChoiceSP_KC::KCFBClick()
{
    openHistory(History::StockDistribution, false);
}

// The widgets are created in the order the user should walk through them, since Qt derives the tab
// order from creation; the initialisers follow the member order in the header.
TFormSearchSP::TFormSearchSP(DocumentLines& lines, int mode, ProductSearchPickers pickers, QWidget* parent)
    : QDialog(parent), m_search(lines, mode), m_pickers(std::move(pickers)), m_product(new QLineEdit(this)),
      m_codeButton(textToolButton("btCode", QStringLiteral("..."), this)), m_name(new QLabel(this)),
      m_quantityLabel(new QLabel(QStringLiteral("实盘数量(F2)："), this)), m_quantity(new QLineEdit(this)),
      m_searchButton(new QPushButton(this)), m_exitButton(new QPushButton(QStringLiteral("退出[&E]"), this))
{
    buildLayout(mode);
    connect(m_product, &QLineEdit::textChanged, this, &TFormSearchSP::Edit_SPBMChange);
    connect(m_codeButton, &QToolButton::clicked, this, &TFormSearchSP::btCodeClick);
    connect(m_searchButton, &QPushButton::clicked, this, &TFormSearchSP::BitBtn1Click);
    connect(m_exitButton, &QPushButton::clicked, this, &TFormSearchSP::BitBtn2Click);
    connect(m_quantity, &QLineEdit::editingFinished, this, &TFormSearchSP::takeQuantity);
    // Keys and focus changes go to the child that has the focus, not to the dialog, so this window
    // listens on each focusable child. The loop runs after buildLayout() so that no widget is
    // missed.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    showSearchState();
    showQuantity();
    m_product->setFocus();
}

TFormSearchSP::~TFormSearchSP() = default;

void TFormSearchSP::buildLayout(int mode)
{
    setWindowTitle(QStringLiteral("搜索商品"));
    m_product->setObjectName(QStringLiteral("Edit_SPBM"));
    m_name->setObjectName(QStringLiteral("Label_SPMC"));
    m_quantity->setObjectName(QStringLiteral("DBEdit_SPSL"));
    m_searchButton->setObjectName(QStringLiteral("BitBtn1"));
    m_exitButton->setObjectName(QStringLiteral("BitBtn2"));
    // Push buttons in a QDialog are auto-default, which would let Enter press one of them; here
    // Enter is meant to move to the next control.
    for (QPushButton* button : {m_searchButton, m_exitButton})
        button->setAutoDefault(false);
    // The quantity widgets exist in both modes and are merely hidden outside a stock count, so the
    // other methods can use them without a null check.
    const bool countsStock = mode == ProductSearch::kStockCountMode;
    m_quantityLabel->setVisible(countsStock);
    m_quantity->setVisible(countsStock);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("商品名称(F1)："), this), 0, 0);
    fields->addWidget(m_product, 0, 1);
    fields->addWidget(m_codeButton, 0, 2);
    fields->addWidget(m_name, 0, 3);
    fields->addWidget(m_quantityLabel, 1, 0);
    fields->addWidget(m_quantity, 1, 1);
    fields->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(480, 140);
}

void TFormSearchSP::showSearchState()
{
    m_searchButton->setText(m_search.searchCaption());
    m_name->setText(m_search.productName());
}

void TFormSearchSP::showQuantity()
{
    // A null quantity shows as an empty box, which keeps it apart from a counted 0. Fifteen
    // significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    const QVariant value = m_search.countedQuantity();
    m_quantity->setReadOnly(!m_search.quantityBound());
    m_quantity->setText(value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15));
}

void TFormSearchSP::takeQuantity()
{
    if (!m_search.countsStock())
        return;
    // The value is read back after it is stored, so the box shows what the search holds and not
    // what was typed. Setting text from code does not fire editingFinished, so this does not loop.
    m_search.setCountedQuantity(m_quantity->text());
    showQuantity();
}

void TFormSearchSP::clearProductBox()
{
    // Clearing a filled box fires textChanged, which runs Edit_SPBMChange() and so resets the
    // search and the labels as well.
    m_product->clear();
    m_product->setFocus();
}

void TFormSearchSP::Edit_SPBMChange()
{
    // This runs for text set by code as well as for typing, which matters to the order of steps in
    // lookUp().
    m_search.setProductText(m_product->text());
    showSearchState();
}

void TFormSearchSP::Edit_SPBMExit()
{
    const QString text = m_product->text();
    // The product shown already stands for the text.
    if (text.isEmpty() || !m_search.productName().isEmpty())
        return;
    lookUp(text, false);
}

void TFormSearchSP::btCodeClick()
{
    // The picker callback may be unset; that counts the same as a picker closed without a choice,
    // and the box keeps its text.
    const std::optional<QString> code = m_pickers.chooseProduct ? m_pickers.chooseProduct() : std::nullopt;
    if (!code || code->isEmpty())
        return;
    m_product->setText(*code);
    lookUp(*code, true);
}

void TFormSearchSP::lookUp(const QString& text, bool codeOnly)
{
    const ProductSearch::LookUpResult result = m_search.lookUp(text, codeOnly, m_pickers);
    // Three ways out: no match empties the box for a new try, a choice goes on below, and any
    // other outcome leaves text and focus as they are.
    if (result.outcome == ProductSearch::LookUp::NoMatch) {
        clearProductBox();
        return;
    }
    if (result.outcome != ProductSearch::LookUp::Chosen)
        return;
    // The text has to be set before productChosen(): it fires Edit_SPBMChange(), which would
    // otherwise drop the product just taken.
    m_product->setText(result.product.code);
    const std::optional<ProductSearch::Search> found = m_search.productChosen(result.product);
    showSearchState();
    showQuantity();
    // An empty optional never equals NotFound, so the box keeps its code when productChosen() did
    // not report a search.
    if (found == ProductSearch::Search::NotFound)
        clearProductBox();
}

void TFormSearchSP::BitBtn1Click()
{
    const ProductSearch::Search outcome = m_search.search();
    showSearchState();
    showQuantity();
    // Without a product the text stays for correction and just the focus moves; a product that is
    // not in the lines is cleared so another can be entered.
    if (outcome == ProductSearch::Search::NoProduct)
        m_product->setFocus();
    else if (outcome == ProductSearch::Search::NotFound)
        clearProductBox();
}

bool TFormSearchSP::FormKeyDown(int key)
{
    if (key == Qt::Key_F1) {
        m_product->setFocus();
        return true;
    }
    // Outside a stock count the quantity box is hidden, so F2 is reported as unused and goes on to
    // the control.
    if (key == Qt::Key_F2 && m_search.countsStock()) {
        m_quantity->setFocus();
        return true;
    }
    return false;
}

bool TFormSearchSP::FormKeyPress(QWidget* focused, int key)
{
    // Other keys return false at once. For Enter the helper's answer decides whether the key is
    // swallowed.
    if (!isEnterKey(key))
        return false;
    int code = key;
    return EnterToNextControl(this, focused, code, 0);
}

bool TFormSearchSP::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the product box for another control of this window; a message box taking the focus
    // is no leaving.
    if (watched == m_product && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The event is not consumed here: it goes on to the base class and then to the box, which
        // needs it to finish its own focus handling.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit_SPBMExit();
    }
    // A used key returns true and so reaches neither the child nor the dialog. The widget test is
    // what makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key()) || FormKeyPress(static_cast<QWidget*>(watched), key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QStringList> showStockPicker(const StockPickerOptions& options, QWidget* parent)
{
    std::optional<QStringList> chosen;
    {
        TFormChoiceSP_KC form(options, parent);
        // A picker whose tree could not be read is not shown at all. The codes are copied out
        // because they belong to the form, which ends with this block.
        if (form.opened() && form.exec() == QDialog::Accepted && !form.picker().chosen().isEmpty())
            chosen = form.picker().chosen();
    }
    QCoreApplication::processEvents();
    return chosen;
}

void showProductSearch(DocumentLines& lines, int mode, const ProductSearchPickers& pickers, QWidget* parent)
{
    {
        // The inner block destroys the window before the pending events run, so the windows behind
        // it can repaint with the dialog gone.
        TFormSearchSP form(lines, mode, pickers, parent);
        form.exec();
    }
    QCoreApplication::processEvents();
}

} // namespace foundation
