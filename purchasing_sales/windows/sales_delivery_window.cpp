#include "purchasing_sales/windows/sales_delivery_window.h"

#include "documents/windows/panel_widgets.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/prompter.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/db/db_error.h"
#include "foundation/print/print_formats.h"
#include "foundation/print/receipt_format.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/report_print.h"
#include "purchasing_sales/windows/counter_split_hook.h"
#include "purchasing_sales/windows/replenishment_request_window.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <memory>

namespace purchasing_sales {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kLinesSource = QStringLiteral("SQL_MX");
const QString kDiscount = QStringLiteral("ZK");
/// The columns an operator without the right `SJTZ` may not change on the delivery.
const QString kDeliveryLockedColumns = QStringLiteral("YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,DZ");

using documents::panel::moneyText;
using documents::panel::toolButton;

/// A box the clerk reads but never types into: Enter and Tab pass over it.
void makeReadOnly(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
}

void paintAsButtonFace(QWidget* widget)
{
    QPalette face = widget->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    widget->setPalette(face);
}

/// The layout with the locked price columns taken out of the editable ones when the operator lacks
/// the right `SJTZ`: they then keep the plain title colour, so the approved state never unlocks them.
documents::DocumentWindowLayout lockPrices(documents::DocumentWindowLayout layout, const QString& lockedColumns)
{
    if (!foundation::LacksOtherRight(nullptr, QStringLiteral("SJTZ")))
        return layout;
    QStringList editable;
    for (const QString& field : layout.editableColumns.split(u','))
        if (!foundation::listsField(lockedColumns, field))
            editable << field;
    layout.editableColumns = editable.join(u',');
    return layout;
}

documents::DocumentWindowLayout deliveryLayout()
{
    documents::DocumentWindowLayout layout;
    layout.termLabel = QStringLiteral("收款期限：");
    layout.dueBoxName = QStringLiteral("DBEdit_YS");
    layout.paidNowBoxName = QStringLiteral("DBEdit_14");
    layout.termHotKey = 182;
    // The amount received now follows from the amount received; its key focuses that box instead.
    layout.paidNowHotKey = 0;
    layout.editableColumns = QStringLiteral("SPBM,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,ZP,DZ,JF,JS,SS");
    layout.shownColumns = QStringLiteral("XH,SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,"
                                         "ZP,DZ,JF,ZKJE,CBJJ,XSCB,XSML,JS,SS,HWBH");
    layout.summedColumns = QStringLiteral("SL,JE,SE,HJ,ZKJE,XSCB,XSML,JS,SS");
    layout.columns = salesLineColumns();
    return layout;
}

/// The editor of the discount cell: the typed text and the up and down buttons beside it.
class StepCellEditor final : public QWidget
{
public:
    explicit StepCellEditor(QWidget* parent)
        : QWidget(parent), m_text(new QLineEdit(this)), m_up(new QToolButton(this)), m_down(new QToolButton(this))
    {
        m_up->setObjectName(QStringLiteral("up"));
        m_up->setArrowType(Qt::UpArrow);
        m_down->setObjectName(QStringLiteral("down"));
        m_down->setArrowType(Qt::DownArrow);
        for (QToolButton* button : {m_up, m_down}) {
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoRepeat(true);
        }
        m_text->setFrame(false);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_up);
        layout->addWidget(m_down);
        setFocusProxy(m_text);
    }

    QLineEdit* text() const { return m_text; }
    QToolButton* up() const { return m_up; }
    QToolButton* down() const { return m_down; }

private:
    QLineEdit* m_text;
    QToolButton* m_up;
    QToolButton* m_down;
};

QString fieldOf(const QModelIndex& index)
{
    const auto* fields = qobject_cast<const foundation::DataSetModel*>(index.model());
    return fields ? fields->fieldName(index.column()) : QString();
}

/// The discount column's cells: typed like any cell, or stepped by one with the buttons.
class DiscountCell final : public QStyledItemDelegate
{
public:
    explicit DiscountCell(SalesDocumentWindow* window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new StepCellEditor(parent);
        const QPersistentModelIndex cell(index);
        const auto step = [this, editor, cell](int by) {
            m_window->DBGridEh1Columns11EditButtonDown(cell.row(), by);
            editor->text()->setText(cell.data(Qt::DisplayRole).toString());
            editor->text()->setModified(false);
        };
        QObject::connect(editor->up(), &QToolButton::clicked, editor, [step] { step(1); });
        QObject::connect(editor->down(), &QToolButton::clicked, editor, [step] { step(-1); });
        m_window->watchKeys(editor->text());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* cell = dynamic_cast<StepCellEditor*>(editor))
            cell->text()->setText(index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* cell = dynamic_cast<StepCellEditor*>(editor);
        if (!cell || !cell->text()->isModified())
            return;
        cell->text()->setModified(false);
        m_window->setCellText(index.row(), fieldOf(index), cell->text()->text());
    }

private:
    SalesDocumentWindow* m_window;
};

/// The cells of the "T"/"F" flags `ZP`, `DZ` and `JF`: a check box a click or the space bar turns.
class FlagCell final : public QStyledItemDelegate
{
public:
    explicit FlagCell(SalesDocumentWindow* window) : QStyledItemDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        bool turn = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (event->type() == QEvent::MouseButtonRelease) {
            // Only a click on the box itself turns it; a click beside it just moves to the cell.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QStyleOptionViewItem box(option);
            initStyleOption(&box, index);
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            turn = mouse->button() == Qt::LeftButton &&
                   style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, option.widget)
                       .contains(mouse->position().toPoint());
        }
        if (!turn)
            return false;
        m_window->flagCellClick(index.row(), fieldOf(index));
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toString().trimmed() == u"T" ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }

private:
    SalesDocumentWindow* m_window;
};

} // namespace

QList<documents::LineColumnCaption> salesLineColumns()
{
    return {{QStringLiteral("ZP"), QStringLiteral("赠品"), 4},
            {QStringLiteral("DZ"), QStringLiteral("打折"), 4},
            {QStringLiteral("JF"), QStringLiteral("积分"), 4},
            {QStringLiteral("ZKJE"), QStringLiteral("折扣额"), 9},
            {QStringLiteral("CBJJ"), QStringLiteral("成本均价"), 9},
            {QStringLiteral("XSCB"), QStringLiteral("销售成本"), 10},
            {QStringLiteral("XSML"), QStringLiteral("销售毛利"), 10},
            {QStringLiteral("HWBH"), QStringLiteral("货位编号"), 8},
            {QStringLiteral("DJ_LSJ"), QStringLiteral("零售价"), 9},
            {QStringLiteral("DJ_ZDJ"), QStringLiteral("最低价"), 9}};
}

// ------------------------------------------------------------------------------------------------
// What the delivery and the return share

SalesDocumentWindow::SalesDocumentWindow(SalesDocumentModel* model, documents::DocumentWindowLayout layout,
                                         const QString& lockedColumns, QWidget* parent)
    : documents::DocumentWindow(model, lockPrices(std::move(layout), lockedColumns), parent), m_sales(model)
{
    DBComboBox_LX = makeLookUpBox("DBComboBox_LX", this);
    DBComboBox_LX->addItems({QStringLiteral("批发"), QStringLiteral("零售")});
    DBComboBox_LX->setCurrentIndex(-1);

    // A customer's advance payments take the place of the supplier's in the balances.
    stYUSYE = new QLabel(this);
    stYUSYE->setObjectName(QStringLiteral("stYUSYE"));
    stYUSYE->setToolTip(QStringLiteral("预收余额"));
    stYUSYE->setMinimumWidth(stYUSYE->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")));
    QWidget* balances = stYUFYE->parentWidget();
    if (auto* row = qobject_cast<QBoxLayout*>(balances->layout()))
        row->insertWidget(0, stYUSYE);
    stYUFYE->hide();

    for (documents::MasterField& field : masterFields()) {
        if (field.control == DBEdit_DW->parentWidget())
            field.caption = QStringLiteral("客  户：");
        else if (field.control == DBMemo_BZ)
            field.span = 2;
    }
    insertMasterField(balances, {QStringLiteral("销售类型："), DBComboBox_LX});

    lbSPMC = new QLabel(this);
    lbSPMC->setObjectName(QStringLiteral("lbSPMC"));
    lbSPMC->setMinimumWidth(lbSPMC->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
    CheckBox_Price = new QCheckBox(QStringLiteral("使用当前客户最近一次购买价格"), this);
    CheckBox_Price->setObjectName(QStringLiteral("CheckBox_Price"));
    addOption(lbSPMC);
    addOption(CheckBox_Price);
    tbXF = toolButton("tbXF", QStringLiteral("消费[&X]"), this);
    tbXF->setEnabled(false);
    addGridButton(tbXF);

    m_discountCell = new DiscountCell(this);
    m_flagCell = new FlagCell(this);

    connect(DBComboBox_LX, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing())
            DBComboBox_LXChange();
    });
    connect(CheckBox_Price, &QCheckBox::clicked, this, &SalesDocumentWindow::CheckBox_PriceClick);
    // The method's name and what its change did to the amounts, once the model has taken the method.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this, [this] {
        if (showing())
            return;
        DBEdit_JSFSMC->setText(m_sales->masterText(QStringLiteral("JSFSMC")));
        afterShowMaster();
    });
    connect(m_sales, &documents::DocumentModel::balancesChanged, this, &SalesDocumentWindow::showAdvanceBalance);
    connect(m_sales, &documents::DocumentModel::currentLineChanged, this, &SalesDocumentWindow::showProductName);
}

void SalesDocumentWindow::afterFormCreate()
{
    if (foundation::LacksOtherRight(nullptr, QStringLiteral("HY_SG"))) {
        // The customer is then chosen with the picker button only.
        DBEdit_DW->setReadOnly(true);
        DBEdit_DW->setFocusPolicy(Qt::NoFocus);
        paintAsButtonFace(DBEdit_DW);
    }
    {
        const QSignalBlocker quiet(DBComboBox_LX);
        DBComboBox_LX->setCurrentIndex(DBComboBox_LX->findText(m_sales->saleType()));
    }
    if (m_sales->saleTypeFixed()) {
        // Without the tag the approved state never enables the box again.
        DBComboBox_LX->setEnabled(false);
        DBComboBox_LX->setProperty("tag", 0);
    }
    CheckBox_Price->setChecked(m_sales->pricing().useLastPrice());
    CheckBox_Price->setVisible(m_sales->lastPriceBoxShown());
}

void SalesDocumentWindow::formClose()
{
    m_sales->FormClose();
}

void SalesDocumentWindow::afterShowMaster()
{
    const QString saleType = m_sales->isOpen() ? m_sales->masterText(QStringLiteral("LX")) : m_sales->saleType();
    DBComboBox_LX->setCurrentIndex(DBComboBox_LX->findText(saleType));
    CheckBox_Price->setChecked(m_sales->pricing().useLastPrice());
    showAdvanceBalance();
    showProductName();
    // The grid learns its columns with the first document it shows.
    const auto install = [this](const QString& field, QStyledItemDelegate* delegate) {
        const int column = DBGridEh1->columnOfField(field);
        if (column >= 0 && DBGridEh1->itemDelegateForColumn(column) != delegate)
            DBGridEh1->setItemDelegateForColumn(column, delegate);
    };
    install(kDiscount, m_discountCell);
    for (const QString& flag : {QStringLiteral("ZP"), QStringLiteral("DZ"), QStringLiteral("JF")})
        install(flag, m_flagCell);
}

void SalesDocumentWindow::showAdvanceBalance()
{
    foundation::DataSet& customer = m_sales->partner();
    const double advance = customer.rowCount() > 0 ? customer.value(0, QStringLiteral("YUSYE")).toDouble() : 0;
    stYUSYE->setText(advance != 0 ? QString::number(advance, 'f', 2) : QString());
}

void SalesDocumentWindow::showProductName()
{
    const int row = m_sales->currentLine();
    foundation::DataSet& lines = m_sales->lines();
    lbSPMC->setText(m_sales->isOpen() && row >= 0 && row < lines.rowCount()
                        ? lines.value(row, QStringLiteral("SPMC")).toString()
                        : QString());
}

QWidget* SalesDocumentWindow::ownControl(const QString& field) const
{
    return field.compare(u"LX", Qt::CaseInsensitive) == 0 ? DBComboBox_LX : nullptr;
}

bool SalesDocumentWindow::runOwnHotKey(int code)
{
    const bool editable = m_sales->isOpen() && !m_sales->isApproved();
    switch (code) {
    case 171:
        if (editable && DBComboBox_LX->isEnabled())
            DBComboBox_LX->setFocus();
        return true;
    case 408:
        // The member card dialog comes with the members subsystem.
        return true;
    case 409:
        // Only the price-adjusting right changes the whole-document discount; the model cannot tell.
        return foundation::LacksOtherRight(nullptr, QStringLiteral("SJTZ"));
    default:
        return false;
    }
}

void SalesDocumentWindow::DBComboBox_LXChange()
{
    const QString saleType = DBComboBox_LX->currentText();
    if (!m_sales->isOpen() || m_sales->isApproved() || saleType.isEmpty() ||
        saleType == m_sales->masterText(QStringLiteral("LX")))
        return;
    DBGridEh1->postEdit();
    m_sales->setMasterValue(QStringLiteral("LX"), saleType);
}

void SalesDocumentWindow::CheckBox_PriceClick()
{
    DBGridEh1->postEdit();
    m_sales->CheckBox_PriceClick(CheckBox_Price->isChecked());
}

void SalesDocumentWindow::DBGridEh1Columns11EditButtonDown(int row, int step)
{
    const int column = DBGridEh1->columnOfField(kDiscount);
    if (!m_sales->isOpen() || m_sales->isApproved() || column < 0 || DBGridEh1->isColumnReadOnly(column) || row < 0 ||
        row >= m_sales->lines().rowCount())
        return;
    if (!m_sales->pricing().DBGridEh1Columns11EditButtonDown(row))
        return;
    const double discount = m_sales->lineNumber(row, kDiscount) + step;
    m_sales->setLineText(row, kDiscount, QString::number(discount, 'g', 15));
}

void SalesDocumentWindow::flagCellClick(int row, const QString& field)
{
    const int column = DBGridEh1->columnOfField(field);
    if (!m_sales->isOpen() || m_sales->isApproved() || column < 0 || DBGridEh1->isColumnReadOnly(column) || row < 0 ||
        row >= m_sales->lines().rowCount())
        return;
    const bool set = m_sales->lines().value(row, field).toString().trimmed() == u"T";
    m_sales->setLineText(row, field, set ? QStringLiteral("F") : QStringLiteral("T"));
}

// --- print -----------------------------------------------------------------------------------------

void SalesDocumentWindow::tbPrintClick()
{
    DBGridEh1->postEdit();
    DBEdit_DWExit();
    DBEdit_TJExit();
    paidNowExit();
    commitOwnEdits();
    if (!m_sales->prepareOutput(QStringLiteral("Print")))
        return;
    foundation::ResolvedFormat format;
    try {
        format = foundation::LoadDocumentFormat(m_sales->kind().code);
    } catch (const foundation::DbError& e) {
        foundation::prompter().message(kNotice, e.message(), foundation::MessageIcon::Warning);
        return;
    }
    if (!format.path.isEmpty() && !printFormat(format))
        return;
    afterPrint();
}

foundation::PrintJob SalesDocumentWindow::printJob(const foundation::ResolvedFormat& format)
{
    foundation::PrintJob job;
    m_sales->preparePrintJob(job, format);
    return job;
}

bool SalesDocumentWindow::printFormat(const foundation::ResolvedFormat& format)
{
    const foundation::PrintJob job = printJob(format);
    if (format.engine() == foundation::FormatEngine::Receipt) {
        foundation::IniFile settings;
        settings.load(format.path);
        for (int copy = 0; copy < job.copies; ++copy) {
            const foundation::Result<void> printed =
                foundation::PrintReceipt(&m_sales->master(), &m_sales->lines(), settings);
            if (!printed) {
                foundation::prompter().message(QStringLiteral("提示"),
                                               QStringLiteral("打印失败！原因：") + printed.message(),
                                               foundation::MessageIcon::Warning);
                return false;
            }
        }
        return true;
    }
    const auto action = format.preview ? foundation::PrintAction::Preview : foundation::PrintAction::Print;
    return foundation::runPrintJob(job, action, {}, this).ok();
}

void SalesDocumentWindow::afterPrint()
{
    foundation::prompter().message(kNotice, QStringLiteral("打印完成！"));
}

// ------------------------------------------------------------------------------------------------
// The delivery

TFormXS_XSD::TFormXS_XSD(QWidget* parent)
    : SalesDocumentWindow(new SalesDeliveryModel, deliveryLayout(), kDeliveryLockedColumns, parent),
      m_delivery(static_cast<SalesDeliveryModel*>(&sales()))
{
    setObjectName(QStringLiteral("FormXS_XSD"));
    DBEdit_YS = dueBox();
    DBEdit_14 = paidNowBox();
    makeReadOnly(DBEdit_14);

    // The amount received and the change sit beside the amounts due and received now.
    DBEdit_SK = new QLineEdit(this);
    DBEdit_SK->setObjectName(QStringLiteral("DBEdit_SK"));
    DBEdit_SK->setProperty("tag", 9);
    DBEdit_ZL = new QLineEdit(this);
    DBEdit_ZL->setObjectName(QStringLiteral("DBEdit_ZL"));
    makeReadOnly(DBEdit_ZL);
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel_JS"), Qt::FindDirectChildrenOnly)) {
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
            const int column = grid->columnCount();
            grid->addWidget(new QLabel(QStringLiteral("收款："), panel), 0, column);
            grid->addWidget(DBEdit_SK, 0, column + 1);
            grid->addWidget(new QLabel(QStringLiteral("找零："), panel), 0, column + 2);
            grid->addWidget(DBEdit_ZL, 0, column + 3);
            grid->setColumnStretch(column + 1, 1);
            grid->setColumnStretch(column + 3, 1);
        }
    }
    for (QLineEdit* money : {DBEdit_SK, DBEdit_ZL})
        money->setAlignment(Qt::AlignRight);

    tbCL = toolButton("tbCL", QStringLiteral("拆零[&C]"), this);
    tbBH = toolButton("tbBH", QStringLiteral("补货[&H]"), this);
    // The counter split comes with the inventory windows, which hand in their dialog at start.
    tbCL->setEnabled(hasCounterSplitDialog());
    tbCK = toolButton("tbCK", QStringLiteral("参考[&K]"), this);
    PopupMenu1 = documents::panel::popupMenu(tbCK, "PopupMenu1");
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("销售订货单(&D)"));
    PopupMenu1_XSD = PopupMenu1->addAction(QStringLiteral("销售出库单(&C)"));
    for (QToolButton* button : {tbCL, tbBH, tbCK})
        addGridButton(button);

    PopupMenu2 = new QMenu(DBMemo_BZ);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    for (const QString& item : {QStringLiteral("慢件陆运"), QStringLiteral("快件陆运"), QStringLiteral("快件空运"),
                                QStringLiteral("上门自提"), QStringLiteral("送货到户")}) {
        QAction* action = PopupMenu2->addAction(item);
        connect(action, &QAction::triggered, this, [this, item] { PopupMenu21Click(item); });
    }
    DBMemo_BZ->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBMemo_BZ, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (m_delivery->isOpen())
            PopupMenu2->exec(DBMemo_BZ->mapToGlobal(at));
    });

    connect(DBEdit_SK, &QLineEdit::editingFinished, this, &TFormXS_XSD::DBEdit_SKExit);
    connect(PopupMenu1_DHD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(DeliverySource::SalesOrder); });
    connect(PopupMenu1_XSD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(DeliverySource::Delivery); });
    connect(tbCL, &QToolButton::clicked, this, [this] { runCounterSplit(*m_delivery, *this); });
    connect(tbBH, &QToolButton::clicked, this, [this] { m_delivery->tbBHClick(ShowReplenishmentRequestWindow(this)); });

    initialise();
    setTabOrder(DBEdit_TJ, DBEdit_SK);
}

void TFormXS_XSD::afterShowMaster()
{
    SalesDocumentWindow::afterShowMaster();
    const bool open = m_delivery->isOpen();
    const auto text = [&](const char* field) {
        return open ? moneyText(m_delivery->master().value(0, QLatin1String(field))) : QString();
    };
    if (DBEdit_SK->text() != text("SK"))
        DBEdit_SK->setText(text("SK"));
    DBEdit_ZL->setText(text("ZL"));
}

QWidget* TFormXS_XSD::ownControl(const QString& field) const
{
    if (field.compare(u"SK", Qt::CaseInsensitive) == 0)
        return DBEdit_SK;
    if (field.compare(u"ZL", Qt::CaseInsensitive) == 0)
        return DBEdit_ZL;
    return SalesDocumentWindow::ownControl(field);
}

bool TFormXS_XSD::runOwnHotKey(int code)
{
    switch (code) {
    case 312:
        if (m_delivery->isOpen() && !m_delivery->isApproved())
            DBEdit_SK->setFocus();
        return true;
    case 410:
    case 430:
        // The stock distribution and the manager's discount come with their own subsystems.
        return true;
    default:
        return SalesDocumentWindow::runOwnHotKey(code);
    }
}

void TFormXS_XSD::commitOwnEdits()
{
    DBEdit_SKExit();
}

void TFormXS_XSD::DBEdit_SKExit()
{
    if (m_receiving || showing() || !m_delivery->isOpen() || m_delivery->isApproved())
        return;
    if (DBEdit_SK->text() == moneyText(m_delivery->master().value(0, QStringLiteral("SK"))))
        return;
    {
        const QScopedValueRollback receiving(m_receiving, true);
        m_delivery->setMasterText(QStringLiteral("SK"), DBEdit_SK->text());
    }
    // A refused text gives way to the amount as stored.
    DBEdit_SK->setText(moneyText(m_delivery->master().value(0, QStringLiteral("SK"))));
}

void TFormXS_XSD::PopupMenu1_DHDClick(DeliverySource source)
{
    DBGridEh1->postEdit();
    m_delivery->PopupMenu1_DHDClick(source);
}

void TFormXS_XSD::PopupMenu21Click(const QString& item)
{
    m_delivery->PopupMenu21Click(item);
    const QString remark = m_delivery->masterText(QStringLiteral("BZ"));
    if (DBMemo_BZ->toPlainText() != remark)
        DBMemo_BZ->setPlainText(remark);
}

foundation::PrintJob TFormXS_XSD::printJob(const foundation::ResolvedFormat& format)
{
    foundation::PrintJob job = SalesDocumentWindow::printJob(format);
    // The engine fills a page footer with the lines back on their first row, while the subtotal
    // belongs to the last line printed on the page: a return to the first row after later ones is
    // not a line being printed.
    auto printed = std::make_shared<int>(0);
    job.rowChanged = [printed, chained = job.rowChanged](const QString& source, int row) {
        if (source.compare(kLinesSource, Qt::CaseInsensitive) == 0 && (row > 0 || *printed == 0))
            *printed = row;
        if (chained)
            chained(source, row);
    };
    job.variable = [this, printed, chained = job.variable](const QString& variable) -> std::optional<QString> {
        if (variable.compare(u"CurrentXJ", Qt::CaseInsensitive) == 0)
            return QString::number(m_delivery->pageSubtotal(*printed), 'g', 15);
        return chained ? chained(variable) : std::nullopt;
    };
    return job;
}

void TFormXS_XSD::afterPrint()
{
    m_delivery->markPrinted();
}

} // namespace purchasing_sales
