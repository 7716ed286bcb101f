/*
 * Runs the stock count document, whose lines are generated from a prepared sheet or from the book
 * stock. The controls write their settings straight into public fields of the model, which the
 * generate and approve steps then work with. Handlers that touch the lines first post the open
 * cell, so the model sees what was typed. Lines are marked through a check box cell that stores
 * "T" or "F". The sheet and the missed-products dialogs open only after the model agrees.
 */
#include "inventory/windows/stock_count_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set.h"
#include "foundation/pickers/pickers.h"
#include "foundation/pickers/product_picker.h"
#include "foundation/pickers/stock_picker.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/stock_picker_window.h"
#include "inventory/windows/count_sheet_window.h"
#include "inventory/windows/missed_products_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace inventory {
namespace {

using documents::LineColumnCaption;
using documents::MasterField;

// Holds "T" for a selected line; other values, an empty one included, count as not selected.
const QString kSelected = QStringLiteral("FLAG");
const QString kCounted = QStringLiteral("SPSL");

documents::ProductWindowLayout countLayout()
{
    documents::ProductWindowLayout layout;
    layout.customFields = false;
    layout.barcodeBox = false;
    // FLAG is listed as editable although no editor opens for it; its delegate changes the value
    // by click or space.
    layout.editableColumns = QStringLiteral("SPBM,SPSL,DJ,JE,FLAG");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,JLDW,ZMSL,SPSL,SL,DJ,JE,KCJE,HWBH,FLAG");
    layout.summedColumns = QStringLiteral("SL,JE");
    layout.columns << LineColumnCaption{QStringLiteral("ZMSL"), QStringLiteral("帐面数量"), 9}
                   << LineColumnCaption{kCounted, QStringLiteral("实盘数量"), 9}
                   << LineColumnCaption{QStringLiteral("SL"), QStringLiteral("盈亏数量"), 9}
                   << LineColumnCaption{QStringLiteral("DJ"), QStringLiteral("单价"), 9}
                   << LineColumnCaption{QStringLiteral("JE"), QStringLiteral("盈亏金额"), 10}
                   << LineColumnCaption{QStringLiteral("KCJE"), QStringLiteral("库存金额"), 10}
                   << LineColumnCaption{QStringLiteral("HWBH"), QStringLiteral("货位编号"), 8}
                   << LineColumnCaption{kSelected, QStringLiteral("选择"), 4};
    layout.printAmountField = QStringLiteral("ZJE");
    return layout;
}

using documents::panel::pushButton;

/// The selection cell: a check box drawn for "T", toggled by a click or the space key, never typed.
class SelectionCell final : public QStyledItemDelegate
{
public:
    explicit SelectionCell(TFormKC_PDD* window) : QStyledItemDelegate(window), m_window(window) {}

    // The style first draws the cell's background and selection, then the check box on top, so a
    // selected row keeps its highlight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // Without this the letter T or F would be drawn behind the box.
        cell.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled |
                    (index.data(Qt::DisplayRole).toString() == u"T" ? QStyle::State_On : QStyle::State_Off);
        // Only the size of the style's indicator is used; the position comes from the cell. In a
        // cell of 100 by 20 pixels at the origin, an indicator of 16 by 16 is placed at 42, 2.
        box.rect = QRect(QPoint(), style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, view).size());
        box.rect.moveCenter(option.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, view);
    }

    // Returning no editor keeps the operator from typing arbitrary text into the flag.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    // The position is not tested, so a left click anywhere in the cell toggles it, not just one on
    // the box. It reacts to the release and not the press, so one click toggles once. Other events
    // are left to the view.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        const bool click =
            event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        m_window->toggleSelection(index.row());
        return true;
    }

private:
    TFormKC_PDD* m_window;
};

} // namespace

TFormKC_PDD::TFormKC_PDD(QWidget* parent)
    : documents::ProductDocumentWindow(new StockCountModel, countLayout(), parent),
      m_count(static_cast<StockCountModel*>(&model())), m_selectionCell(new SelectionCell(this))
{
    // The selection delegate already exists at this point, but it can be attached only once the
    // grid has columns, in afterShowMaster.
    setObjectName(QStringLiteral("FormKC_PDD"));

    GroupBox_1 = new QGroupBox(QStringLiteral("盘点方式一"), this);
    GroupBox_1->setObjectName(QStringLiteral("GroupBox_1"));
    btPdzbb = pushButton("btPdzbb", QStringLiteral("<1> 登记盘点准备表"), GroupBox_1);
    btGenerate1 = pushButton("btGenerate1", QStringLiteral("<2> 根据盘点准备表生成盘点单明细"), GroupBox_1);
    auto* first = new QVBoxLayout(GroupBox_1);
    first->addWidget(btPdzbb);
    first->addWidget(btGenerate1);

    GroupBox_2 = new QGroupBox(QStringLiteral("盘点方式二"), this);
    GroupBox_2->setObjectName(QStringLiteral("GroupBox_2"));
    DBLookupComboboxEh_LB = new QComboBox(GroupBox_2);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    Edit_HWBH = new QLineEdit(GroupBox_2);
    Edit_HWBH->setObjectName(QStringLiteral("Edit_HWBH"));
    Edit_HWBH->setMaxLength(10);
    CheckBox_FKC = new QCheckBox(QStringLiteral("含负库存商品"), GroupBox_2);
    CheckBox_FKC->setObjectName(QStringLiteral("CheckBox_FKC"));
    btGenerate2 = pushButton("btGenerate2", QStringLiteral("<2> 根据库存帐面数据生成盘点单明细"), GroupBox_2);
    auto* second = new QGridLayout(GroupBox_2);
    second->addWidget(new QLabel(QStringLiteral("<1> 商品类别："), GroupBox_2), 0, 0);
    second->addWidget(DBLookupComboboxEh_LB, 0, 1);
    second->addWidget(new QLabel(QStringLiteral("货位编号："), GroupBox_2), 0, 2);
    second->addWidget(Edit_HWBH, 0, 3);
    second->addWidget(CheckBox_FKC, 0, 4);
    second->addWidget(btGenerate2, 1, 0, 1, 5);
    second->setColumnStretch(1, 2);
    second->setColumnStretch(3, 1);

    // The two ways to generate the lines take the row under the remark.
    masterFields() << MasterField{QString(), GroupBox_1, 1} << MasterField{QString(), GroupBox_2, 2};

    sbLPSP = new QToolButton(this);
    sbLPSP->setObjectName(QStringLiteral("sbLPSP"));
    sbLPSP->setText(QStringLiteral("漏盘商品[&L]"));
    BitBtn1 = pushButton("BitBtn1", QStringLiteral("全选"), this);
    BitBtn2 = pushButton("BitBtn2", QStringLiteral("全撤"), this);
    CheckBox_Veryfy = new QCheckBox(QStringLiteral("[审核通过]时先验证[帐面数量]是否变化"), this);
    CheckBox_Veryfy->setObjectName(QStringLiteral("CheckBox_Veryfy"));
    // Checked before the toggled handler is connected, so this does not reach the model;
    // afterFormCreate copies the state over.
    CheckBox_Veryfy->setChecked(true);
    addGridButton(sbLPSP);
    addGridButton(BitBtn1);
    addGridButton(BitBtn2);
    addOption(CheckBox_Veryfy);

    connect(btPdzbb, &QPushButton::clicked, this, &TFormKC_PDD::btPdzbbClick);
    connect(btGenerate1, &QPushButton::clicked, this, &TFormKC_PDD::btGenerate1Click);
    connect(btGenerate2, &QPushButton::clicked, this, &TFormKC_PDD::btGenerate2Click);
    connect(sbLPSP, &QToolButton::clicked, this, &TFormKC_PDD::sbLPSPClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormKC_PDD::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormKC_PDD::BitBtn2Click);
    connect(CheckBox_Veryfy, &QCheckBox::toggled, this, [this](bool on) { m_count->verifyBookQuantity = on; });
    connect(CheckBox_FKC, &QCheckBox::toggled, this, [this](bool on) { m_count->includeNegativeStock = on; });
    // The shelf number follows each keystroke, so a generate started from the keyboard uses the
    // current text without the box being left.
    connect(Edit_HWBH, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_count->shelfNumber = text.trimmed(); });
    // An entry without a code, or no entry at all, gives an empty text and becomes "%", so the
    // model is not handed an empty category.
    connect(DBLookupComboboxEh_LB, &QComboBox::currentIndexChanged, this, [this] {
        const QString category = DBLookupComboboxEh_LB->currentData().toString();
        m_count->category = category.isEmpty() ? QStringLiteral("%") : category;
    });

    // Comes last because the hooks below work with the category box and the check boxes built
    // above.
    initialise();
}

// The two check boxes are matched in opposite directions: the negative stock box takes the model's
// value, while the verify box, preset to checked, gives its value to the model.
void TFormKC_PDD::afterFormCreate()
{
    fillLookUpBox(DBLookupComboboxEh_LB, m_count->categories(), false);
    selectCode(DBLookupComboboxEh_LB, QStringLiteral("%"));
    CheckBox_FKC->setChecked(m_count->includeNegativeStock);
    m_count->verifyBookQuantity = CheckBox_Veryfy->isChecked();
}

void TFormKC_PDD::formClose()
{
    m_count->FormClose();
}

// May run for every document shown, so the delegate is compared first and set only when it
// differs. A grid that has no FLAG column yet yields a negative column and is left alone.
void TFormKC_PDD::afterShowMaster()
{
    // The grid learns its columns with the first document it shows.
    const int column = DBGridEh1->columnOfField(kSelected);
    if (column >= 0 && DBGridEh1->itemDelegateForColumn(column) != m_selectionCell)
        DBGridEh1->setItemDelegateForColumn(column, m_selectionCell);
}

// Rows outside the lines are ignored. "T" becomes "F", and anything else becomes "T", so a line
// never marked before is selected by the first click. The change goes through setLineValue and not
// directly into the data set.
void TFormKC_PDD::toggleSelection(int row)
{
    if (row < 0 || row >= m_count->lines().rowCount())
        return;
    const bool selected = m_count->lines().value(row, kSelected).toString() == u"T";
    m_count->setLineValue(row, kSelected, selected ? QStringLiteral("F") : QStringLiteral("T"));
}

// Code 404 counts as used even when no document is open, in which case nothing happens.
bool TFormKC_PDD::runOwnHotKey(int code)
{
    if (code != 404)
        return false;
    if (m_count->isOpen())
        searchCountedProduct();
    return true;
}

// Lends the model's lines and hooks to the product search by pointer; nothing is copied, so both
// must outlive the call.
void TFormKC_PDD::searchCountedProduct()
{
    DBGridEh1->postEdit();
    // An unapproved count also takes the counted quantity of the line found.
    const bool counting = !m_count->isApproved();
    foundation::DocumentLines lines;
    lines.lines = &m_count->lines();
    lines.currentRow = m_count->currentLine();
    // Keeps the model's current line in step while the search moves through the rows.
    lines.moved = [this](int row) { m_count->setCurrentLine(row); };
    lines.hooks = &m_count->lineHooks();
    foundation::showProductSearch(lines, counting ? foundation::ProductSearch::kStockCountMode : 0,
                                  foundation::servicePickersForSearch(), this);
    // The row is taken over once more after the search, so the model ends on the line the search
    // left in the structure.
    m_count->setCurrentLine(lines.currentRow);
    if (counting)
        focusLineColumn(kCounted);
}

// The current line is clamped to the existing rows: with 5 lines, -1 becomes 0 and 7 becomes 4.
// The test for rows comes first because std::clamp with an upper bound of -1 below the lower bound
// 0 is undefined. An empty grid just gets the focus.
void TFormKC_PDD::focusLineColumn(const QString& field)
{
    const int column = DBGridEh1->columnOfField(field);
    const int rows = m_count->lines().rowCount();
    if (column >= 0 && rows > 0)
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(std::clamp(m_count->currentLine(), 0, rows - 1), column));
    DBGridEh1->setFocus();
}

// The model may refuse, and then no dialog is created. The factory may also return null, which is
// why the form is tested before exec.
void TFormKC_PDD::btPdzbbClick()
{
    DBGridEh1->postEdit();
    if (!m_count->mayOpenSheet())
        return;
    const std::unique_ptr<TFormKC_Pdzbb> form = TFormKC_Pdzbb::CreateForWarehouse(
        this, m_count->masterText(QStringLiteral("CKBM")), m_count->masterText(QStringLiteral("CKMC")));
    if (form)
        form->exec();
}

// The cell is posted first, so an open editor does not sit on a line that the generation may
// replace.
void TFormKC_PDD::btGenerate1Click()
{
    DBGridEh1->postEdit();
    m_count->generateFromSheet();
}

// Category, shelf number and the negative stock choice are not passed, as the handlers in the
// constructor have already stored them in the model.
void TFormKC_PDD::btGenerate2Click()
{
    DBGridEh1->postEdit();
    m_count->generateFromStock();
}

// The dialog is tied to this count by its number and warehouse, and MissedSource::Count tells it
// which kind of document is asking.
void TFormKC_PDD::sbLPSPClick()
{
    DBGridEh1->postEdit();
    if (!m_count->mayOpenMissedProducts())
        return;
    const std::unique_ptr<TFormKC_LPMX> form = TFormKC_LPMX::CreateForCount(
        this, m_count->currentNumber(), m_count->masterText(QStringLiteral("CKBM")), MissedSource::Count);
    if (form)
        form->exec();
}

// Posting first keeps a cell still being edited from being committed after the marks have changed.
void TFormKC_PDD::BitBtn1Click()
{
    DBGridEh1->postEdit();
    m_count->selectAll();
}

void TFormKC_PDD::BitBtn2Click()
{
    DBGridEh1->postEdit();
    m_count->deselectAll();
}

} // namespace inventory
