/*
 * Gives the sales documents their common window: sale type, customer's advance balance, last-price
 * option, special cells for the discount and the flags, and printing. Changes in the controls are
 * first checked here against the document's state and then handed to the SalesDocumentModel;
 * afterShowMaster runs the other way and refreshes the controls from the model. Because that
 * refresh also triggers change signals, the handlers of the combo boxes test showing() and ignore
 * it. Derived windows add their part through the virtual methods, among them ownControl,
 * runOwnHotKey, commitOwnEdits, printJob and afterPrint.
 */
#include "purchasing_sales/windows/sales_document_window.h"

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
const QString kDiscount = QStringLiteral("ZK");

using documents::panel::toolButton;

// Gives an input box the colour of a button, so that it looks unavailable for typing although it
// stays enabled.
void paintAsButtonFace(QWidget* widget)
{
    QPalette face = widget->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    widget->setPalette(face);
}

/// The layout with the locked price columns taken out of the editable ones when the operator lacks
/// the right `SJTZ`: they then keep the plain title colour, so the approved state never unlocks them.
documents::ProductWindowLayout lockPrices(documents::ProductWindowLayout layout, const QString& lockedColumns)
{
    // LacksOtherRight answers true when the right is missing, so an operator who holds it gets the
    // layout unchanged.
    if (!foundation::LacksOtherRight(nullptr, QStringLiteral("SJTZ")))
        return layout;
    QStringList editable;
    // The order of the remaining columns is kept: "SPBM,SL,ZK,ZP" with "ZK,DJ" locked becomes
    // "SPBM,SL,ZP".
    for (const QString& field : layout.editableColumns.split(u','))
        if (!foundation::listsField(lockedColumns, field))
            editable << field;
    layout.editableColumns = editable.join(u',');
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
            // The buttons take no focus, so the cursor stays in the text while the clerk steps the
            // value.
            button->setFocusPolicy(Qt::NoFocus);
            // Holding a button down repeats its click, and each repeat is a full step of one.
            button->setAutoRepeat(true);
        }
        m_text->setFrame(false);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_up);
        layout->addWidget(m_down);
        // The view gives the focus to the editor as a whole; the proxy passes it to the text, so
        // typing works at once.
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
    // An index from any other kind of model, such as a proxy, gives an empty field name.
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
        // A step changes the data while the editor is open, and a plain index may not be kept
        // across model changes; the persistent one follows its row.
        const QPersistentModelIndex cell(index);
        const auto step = [this, editor, cell](int by) {
            // The step is written to the document at once and starts from the stored discount, not
            // from the text in the editor. The cell is then read back, so a step that was refused
            // shows the old value again.
            m_window->DBGridEh1Columns11EditButtonDown(cell.row(), by);
            editor->text()->setText(cell.data(Qt::DisplayRole).toString());
            // The text now equals the stored value, so closing the editor must not write it a
            // second time.
            editor->text()->setModified(false);
        };
        // With the editor as context object, the connections end together with it.
        QObject::connect(editor->up(), &QToolButton::clicked, editor, [step] { step(1); });
        QObject::connect(editor->down(), &QToolButton::clicked, editor, [step] { step(-1); });
        // The inner text box receives the keystrokes, so it is the one to be watched and not the
        // surrounding editor.
        m_window->watchKeys(editor->text());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // StepCellEditor has no Q_OBJECT, so the cast is a dynamic_cast. Setting the text also
        // clears its modified mark, which setModelData relies on.
        if (auto* cell = dynamic_cast<StepCellEditor*>(editor))
            cell->text()->setText(index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* cell = dynamic_cast<StepCellEditor*>(editor);
        // Text the clerk has not typed in is not written, so merely passing through a cell leaves
        // the line as it is.
        if (!cell || !cell->text()->isModified())
            return;
        // Cleared before the write, so that a second commit arriving during it finds nothing left
        // to do.
        cell->text()->setModified(false);
        // The value goes through the window instead of the item model passed in, which is why that
        // parameter has no name.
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

    // No editor ever opens for a flag; editorEvent changes the value directly in the cell.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        bool turn = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (event->type() == QEvent::MouseButtonRelease) {
            // Only a click on the box itself turns it; a click beside it just moves to the cell.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The position of the box depends on the options set in initStyleOption, so the same
            // preparation is needed here as for painting; otherwise the tested area would not
            // match the visible box.
            QStyleOptionViewItem box(option);
            initStyleOption(&box, index);
            // The option may come without a widget, and the application's style then stands in.
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            turn = mouse->button() == Qt::LeftButton &&
                   style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, option.widget)
                       .contains(mouse->position().toPoint());
        }
        // Events not used here are returned to the view, which goes on with its normal handling.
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
        // Blanks around the stored letter are ignored, so "T " counts as set; "F", an empty value
        // and anything else show an unchecked box.
        option->checkState = index.data(Qt::EditRole).toString().trimmed() == u"T" ? Qt::Checked : Qt::Unchecked;
        // Without this the letter itself would be drawn beside the check box.
        option->text.clear();
    }

private:
    SalesDocumentWindow* m_window;
};

} // namespace

QList<documents::LineColumnCaption> salesLineColumns()
{
    // These are captions for columns a sales layout may use; which ones appear is up to each
    // layout. The delivery's shownColumns, for one, names neither DJ_LSJ nor DJ_ZDJ.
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

SalesDocumentWindow::SalesDocumentWindow(SalesDocumentModel* model, documents::ProductWindowLayout layout,
                                         const QString& lockedColumns, QWidget* parent)
    : documents::ProductDocumentWindow(model, lockPrices(std::move(layout), lockedColumns), parent), m_sales(model)
{
    // The base class has already received the layout with the locked columns removed, since
    // lockPrices runs in the initialiser list.
    DBComboBox_LX = makeLookUpBox("DBComboBox_LX", this);
    DBComboBox_LX->addItems({QStringLiteral("批发"), QStringLiteral("零售")});
    // Adding items to an empty box selects the first one; no type may appear chosen before the
    // model has named one.
    DBComboBox_LX->setCurrentIndex(-1);

    // A customer's advance payments take the place of the supplier's in the balances.
    stYUSYE = new QLabel(this);
    stYUSYE->setObjectName(QStringLiteral("stYUSYE"));
    stYUSYE->setToolTip(QStringLiteral("预收余额"));
    // Room for a typical balance is reserved, so the row does not shift when the amount appears or
    // disappears.
    stYUSYE->setMinimumWidth(stYUSYE->fontMetrics().horizontalAdvance(QStringLiteral("000000.00")));
    QWidget* balances = stYUFYE->parentWidget();
    if (auto* row = qobject_cast<QBoxLayout*>(balances->layout()))
        row->insertWidget(0, stYUSYE);
    // The base class's label is only hidden, not deleted, so its pointer stays valid.
    stYUFYE->hide();

    // The entries are changed in place through the reference. The customer box sits inside a
    // container, so its field is recognised by the parent widget.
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

    // The view does not take ownership of delegates; the window is their parent and deletes them.
    // One FlagCell serves all three flag columns because it finds the field from the index.
    m_discountCell = new DiscountCell(this);
    m_flagCell = new FlagCell(this);

    // This signal also comes when the index is set from code, so changes made while the window
    // shows a document are filtered out.
    connect(DBComboBox_LX, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing())
            DBComboBox_LXChange();
    });
    // Unlike toggled, clicked is sent only for the user's action, so the setChecked calls below
    // need no guard.
    connect(CheckBox_Price, &QCheckBox::clicked, this, &SalesDocumentWindow::CheckBox_PriceClick);
    // The method's name and what its change did to the amounts, once the model has taken the method.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::currentIndexChanged, this, [this] {
        if (showing())
            return;
        DBEdit_JSFSMC->setText(m_sales->masterText(QStringLiteral("JSFSMC")));
        // The call is virtual, so a derived window refreshes its own amounts as well, such as the
        // delivery's received amount and change.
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
        // Filling in the initial type would otherwise run the change handler as if the clerk had
        // chosen it.
        const QSignalBlocker quiet(DBComboBox_LX);
        // A type missing from the list gives index -1 and leaves the box empty.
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
    // An open document shows its own type; without one the box shows the type the model currently
    // works with.
    const QString saleType = m_sales->isOpen() ? m_sales->masterText(QStringLiteral("LX")) : m_sales->saleType();
    DBComboBox_LX->setCurrentIndex(DBComboBox_LX->findText(saleType));
    CheckBox_Price->setChecked(m_sales->pricing().useLastPrice());
    showAdvanceBalance();
    showProductName();
    // The grid learns its columns with the first document it shows.
    const auto install = [this](const QString& field, QStyledItemDelegate* delegate) {
        // A field the grid does not have yet gives a negative column and is skipped until a later
        // call. This runs at each refresh, so a delegate already in place is not set again.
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
    // Without a customer row the balance counts as zero, and zero is shown as an empty label; 12.5
    // appears as "12.50".
    const double advance = customer.rowCount() > 0 ? customer.value(0, QStringLiteral("YUSYE")).toDouble() : 0;
    stYUSYE->setText(advance != 0 ? QString::number(advance, 'f', 2) : QString());
}

void SalesDocumentWindow::showProductName()
{
    const int row = m_sales->currentLine();
    foundation::DataSet& lines = m_sales->lines();
    // The current line may be negative or lie beyond the rows present, so both ends are checked
    // before the name is read.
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
        // The box can be disabled on an editable document when the sale type is fixed; focus is
        // then left where it is.
        if (editable && DBComboBox_LX->isEnabled())
            DBComboBox_LX->setFocus();
        return true;
    case 408:
        if (editable)
            m_sales->inputMemberCard();
        return true;
    // Returning true ends the key here without any action, which is how it is blocked for an
    // operator lacking the right; false lets the caller handle it.
    case 409:
        // Only the price-adjusting right changes the whole-document discount; the model cannot tell.
        return foundation::LacksOtherRight(nullptr, QStringLiteral("SJTZ"));
    default:
        return false;
    }
}

void SalesDocumentWindow::DBComboBox_LXChange()
{
    // The comparison with the stored type keeps a choice of the same type from being written
    // again.
    const QString saleType = DBComboBox_LX->currentText();
    if (!m_sales->isOpen() || m_sales->isApproved() || saleType.isEmpty() ||
        saleType == m_sales->masterText(QStringLiteral("LX")))
        return;
    // The open cell is posted while the old sale type still applies, before the model is told of
    // the new one.
    DBGridEh1->postEdit();
    m_sales->setMasterValue(QStringLiteral("LX"), saleType);
}

void SalesDocumentWindow::CheckBox_PriceClick()
{
    // A value still in the cell editor reaches its line before the price option changes.
    DBGridEh1->postEdit();
    m_sales->setUseLastPrice(CheckBox_Price->isChecked());
}

void SalesDocumentWindow::DBGridEh1Columns11EditButtonDown(int row, int step)
{
    // The column is looked up by field name; its position in the grid does not matter. A read-only
    // column, as after lockPrices, refuses the step just as it refuses typing.
    const int column = DBGridEh1->columnOfField(kDiscount);
    if (!m_sales->isOpen() || m_sales->isApproved() || column < 0 || DBGridEh1->isColumnReadOnly(column) || row < 0 ||
        row >= m_sales->lines().rowCount())
        return;
    if (!m_sales->pricing().discountAllowed(row))
        return;
    // The range is not limited here: 95 with a step of -1 is handed on as 94, and the model
    // receives it as text.
    const double discount = m_sales->lineNumber(row, kDiscount) + step;
    // Fifteen digits hide the binary remainder of the sum, so 88.1 less 1 is passed as "87.1".
    m_sales->setLineText(row, kDiscount, QString::number(discount, 'g', 15));
}

void SalesDocumentWindow::flagCellClick(int row, const QString& field)
{
    const int column = DBGridEh1->columnOfField(field);
    if (!m_sales->isOpen() || m_sales->isApproved() || column < 0 || DBGridEh1->isColumnReadOnly(column) || row < 0 ||
        row >= m_sales->lines().rowCount())
        return;
    // A set flag becomes "F"; every other content, including an empty one, becomes "T".
    const bool set = m_sales->lines().value(row, field).toString().trimmed() == u"T";
    m_sales->setLineText(row, field, set ? QStringLiteral("F") : QStringLiteral("T"));
}

// --- print -----------------------------------------------------------------------------------------

void SalesDocumentWindow::tbPrintClick()
{
    // Printing can start while a cell or box is still being edited, so all pending input is passed
    // to the model first. It must happen before preparePrint, or the document would be printed
    // without it.
    DBGridEh1->postEdit();
    DBEdit_DWExit();
    DBEdit_TJExit();
    paidNowExit();
    commitOwnEdits();
    const std::optional<foundation::ResolvedFormat> format = m_sales->preparePrint();
    // No format means that nothing is printed and afterPrint is not reached, so the document is
    // not treated as printed.
    if (!format)
        return;
    // With an empty path there is nothing to print here, yet the closing step still runs; a failed
    // print skips it.
    if (!format->path.isEmpty() && !printFormat(*format))
        return;
    afterPrint();
}

foundation::PrintJob SalesDocumentWindow::printJob(const foundation::ResolvedFormat& format)
{
    foundation::PrintJob job;
    // The model fills the job; derived windows call this version first and then add their own
    // handlers.
    m_sales->preparePrintJob(job, format);
    return job;
}

bool SalesDocumentWindow::printFormat(const foundation::ResolvedFormat& format)
{
    const foundation::PrintJob job = printJob(format);
    if (format.engine() == foundation::FormatEngine::Receipt) {
        foundation::IniFile settings;
        settings.load(format.path);
        // Copies of a receipt are printed one by one. If the second of three fails, the reason is
        // shown and the third is not tried; the result is false although the first is already out.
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
    // Preview is considered only for this engine; the receipt branch above prints directly. A
    // preview that ends without error also counts as success for the caller.
    const auto action = format.preview ? foundation::PrintAction::Preview : foundation::PrintAction::Print;
    return foundation::runPrintJob(job, action, {}, this).ok();
}

void SalesDocumentWindow::afterPrint()
{
    // The default closing step is just this message; a window that has to record the print
    // overrides it.
    foundation::prompter().message(kNotice, QStringLiteral("打印完成！"));
}

} // namespace purchasing_sales
