/*
 * Lists vouchers by the conditions on a panel and opens, exports or prints them from the grid.
 * tbHZClick turns the panel into a VoucherFilter, has m_query read the list and then lets
 * showColumns fit the grid to the fields that came back. The grid's model reads that list in
 * place, and the delegate adds a button to the number column that leads back into the window. The
 * row actions work on the grid's current row, so a caller must select the row first. The print
 * format is held in m_format, loaded at construction and again after the format setup.
 */
#include "bookkeeping/windows/voucher_query_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/data_set_model.h"
#include "foundation/print/print_values.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/picker_dialog.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/report_print.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace bookkeeping {
namespace {

const QString kVoucherKind = QStringLiteral("记帐凭证");
// Serves both as the key of the print format and as the document code under which the Export and
// Print rights are checked.
const QString kFormatCode = QStringLiteral("JZPZ");

/// The list as the grid shows it: the date as "YYYY/MM/DD", the approval as a check box.
class VoucherListModel final : public foundation::DataSetModel
{
public:
    using DataSetModel::DataSetModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        // flagCellData answers only for some roles; when it returns nothing, the base model's
        // value is used below.
        if (index.isValid() && fieldName(index.column()) == u"SH") {
            if (const auto cell = foundation::flagCellData(DataSetModel::data(index, Qt::EditRole).toString(), role))
                return *cell;
        }
        // Only the display text is replaced, for example 5 March 2024 by "2024/03/05"; other roles
        // still get the base model's value. An empty or unreadable date is not valid and falls
        // through to the base model.
        if (role == Qt::DisplayRole && index.isValid() && fieldName(index.column()) == u"RQ") {
            const QDateTime date = DataSetModel::data(index, Qt::EditRole).toDateTime();
            if (date.isValid())
                return date.date().toString(QStringLiteral("yyyy/MM/dd"));
        }
        return DataSetModel::data(index, role);
    }
};

/// The number column's ellipsis button, drawn at the cell's right edge; a click on it opens the
/// row's voucher.
class EllipsisColumn final : public QStyledItemDelegate
{
public:
    // The delegate is a child of the grid, and the window deletes the grid in its destructor, so
    // the plain window pointer stays valid for the delegate's whole life.
    EllipsisColumn(TFormZW_JzpzQuery* window, QObject* parent) : QStyledItemDelegate(parent), m_window(window) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isNumberColumn(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = buttonRect(option.rect);
        QStyleOptionViewItem text = option;
        // The text gets a narrower cell that ends one pixel before the button, so a long number is
        // cut short instead of running under it.
        text.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        painter->save();
        // An outline drawn by drawRect is one pixel wider and higher than its rectangle; shrinking
        // it by one keeps the frame inside the cell.
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("…"));
        painter->restore();
    }

    // The view passes mouse events to the delegate even though the grid allows no editing, which
    // is what makes the painted button work. Acting on the release, and only inside buttonRect,
    // leaves clicks on the number itself to ordinary selection.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && isNumberColumn(index) &&
            buttonRect(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            // DBGridEh1EditButtonClick takes no row and reads the current one, so the clicked row
            // has to become current first.
            m_window->setCurrentRow(index.row());
            m_window->DBGridEh1EditButtonClick();
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    static bool isNumberColumn(const QModelIndex& index)
    {
        // The column is recognised by its field, so moving columns in showColumns does not matter.
        // With a model of another class the cast gives null and the cells are painted plainly.
        const auto* fields = qobject_cast<const foundation::DataSetModel*>(index.model());
        return fields && fields->fieldName(index.column()) == u"ID";
    }
    static QRect buttonRect(const QRect& cell)
    {
        // The button is a square as high as the row. QRect::right() is the last pixel inside,
        // hence the + 1: in a cell from x = 0, 100 wide and 20 high, right() is 99, the button
        // covers 80 to 99 and the text ends at 79.
        const int side = cell.height();
        return QRect(cell.right() - side + 1, cell.top(), side, side);
    }

    TFormZW_JzpzQuery* m_window;
};

} // namespace

TFormZW_JzpzQuery::TFormZW_JzpzQuery(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormZW_JzpzQuery"));
    setWindowTitle(QStringLiteral("凭证查询"));

    tbHZ = foundation::textToolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    tbDC = foundation::textToolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbPrint = foundation::textToolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbPrintFormat = foundation::textToolButton("tbPrintFormat", QStringLiteral("格式[&G]"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbHZ, tbDC, tbPrint, tbPrintFormat, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);

    DateTimePicker1 = foundation::dateBox("DateTimePicker1", this);
    DateTimePicker2 = foundation::dateBox("DateTimePicker2", this);
    const QDate today = foundation::dm().context().workingDateOrToday();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    foundation::FillPeriodCombo(ComboBox_sd);
    ComboBox_PZZ = new QComboBox(this);
    ComboBox_PZZ->setObjectName(QStringLiteral("ComboBox_PZZ"));
    ComboBox_PZZ->setEditable(true);
    ComboBox_PZZ->setMinimumWidth(60);
    ComboBox_PZZ->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    // Adding entries to an empty combo box selects the first one, so without this reset the query
    // would start out limited to "记".
    ComboBox_PZZ->setCurrentIndex(-1);
    ComboBox_PZZ->setEditText(QString());

    RadioGroup1 = new QGroupBox(QStringLiteral("凭证状态"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Radio buttons with the same parent exclude one another, so having RadioGroup1 as parent is
    // what keeps a single state chosen.
    RadioAll = new QRadioButton(QStringLiteral("全部"), RadioGroup1);
    RadioApproved = new QRadioButton(QStringLiteral("已审核"), RadioGroup1);
    RadioUnapproved = new QRadioButton(QStringLiteral("未审核"), RadioGroup1);
    RadioAll->setChecked(true);
    auto* radios = new QHBoxLayout(RadioGroup1);
    for (QRadioButton* radio : {RadioAll, RadioApproved, RadioUnapproved})
        radios->addWidget(radio);

    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    panel->addWidget(DateTimePicker1);
    panel->addWidget(new QLabel(QStringLiteral("至"), this));
    panel->addWidget(DateTimePicker2);
    panel->addWidget(ComboBox_sd);
    panel->addWidget(new QLabel(QStringLiteral("凭证字："), this));
    panel->addWidget(ComboBox_PZZ);
    panel->addWidget(RadioGroup1);
    panel->addStretch(1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击 － 打开原始单据"));
    // The model is given the address of the list inside m_query and is a child of the grid; the
    // destructor relies on both.
    auto* model = new VoucherListModel(&m_query.vouchers(), DBGridEh1);
    DBGridEh1->setModel(model);
    // Set for the whole grid, so the delegate itself must tell the number column from the others.
    // The view does not own a delegate; the parent passed here does.
    DBGridEh1->setItemDelegate(new EllipsisColumn(this, DBGridEh1));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(panel);
    layout->addWidget(DBGridEh1, 1);

    connect(tbHZ, &QToolButton::clicked, this, [this] { tbHZClick(); });
    connect(tbDC, &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbPrintClick);
    connect(tbPrintFormat, &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbPrintFormatClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormZW_JzpzQuery::tbExitClick);
    // Connected after the combo box is filled, so that filling it cannot overwrite the dates set
    // above.
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormZW_JzpzQuery::ComboBox_sdChange);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormZW_JzpzQuery::DBGridEh1DblClick);

    loadPrintFormat();
}

// Members are destroyed before QWidget deletes the child widgets, so left to itself the grid would
// outlive m_query while its model still points into it. Deleting the grid here takes the model and
// the delegate along.
TFormZW_JzpzQuery::~TFormZW_JzpzQuery()
{
    // The grid's model reads the query's list.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

void TFormZW_JzpzQuery::loadPrintFormat()
{
    const auto format = foundation::documentFormatToPrint(kFormatCode);
    // When no format is found the former one is replaced by a default one, so a format that has
    // gone is not used again; tbPrintClick stops on an empty path.
    m_format = format ? *format : foundation::ResolvedFormat();
}

void TFormZW_JzpzQuery::ComboBox_sdChange()
{
    // Only the dates change; the list stays as it was until tbHZClick runs again.
    foundation::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

bool TFormZW_JzpzQuery::tbHZClick()
{
    VoucherFilter filter;
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    filter.word = ComboBox_PZZ->currentText().trimmed();
    // The two narrower states are tested, and anything else counts as All.
    filter.approval = RadioApproved->isChecked()     ? VoucherApproval::Approved
                      : RadioUnapproved->isChecked() ? VoucherApproval::Unapproved
                                                     : VoucherApproval::All;
    const bool listed = m_query.list(filter);
    // Done after the read, because the fields to show or hide are those of the list just read, and
    // done even when the read failed.
    showColumns();
    if (listed && m_query.vouchers().rowCount() > 0)
        setCurrentRow(0);
    return listed;
}

void TFormZW_JzpzQuery::showColumns()
{
    auto* fields = DBGridEh1->dataModel();
    for (const QString& field : m_query.vouchers().fieldNames()) {
        // A copy is changed and handed back by setFieldInfo, so settings not touched here keep
        // their values. A field starts hidden and becomes visible only if a listed column names
        // it; the comparison ignores case.
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = false;
        for (const foundation::ExcelColumn& column : VoucherQuery::columns()) {
            if (field.compare(column.field, Qt::CaseInsensitive) == 0) {
                info.caption = column.caption;
                info.visible = true;
                // The number with room for its button.
                if (field.compare(u"ID", Qt::CaseInsensitive) == 0)
                    info.displayWidth = 24;
            }
        }
        fields->setFieldInfo(field, info);
    }
    // In the order the list names them, whatever the table's own order.
    QHeaderView* header = DBGridEh1->horizontalHeader();
    int visual = 0;
    for (const foundation::ExcelColumn& column : VoucherQuery::columns()) {
        const int logical = DBGridEh1->columnOfField(column.field);
        // moveSection works on positions on screen, which shift with each move, so the position is
        // looked up anew each time. With fields A, B, C and listed columns C, A: C moves from 2 to
        // 0, giving C, A, B; A is now at 1 and stays there. A listed column the grid lacks is
        // skipped and uses up no position, as visual advances only with a move.
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), visual++);
    }
}

int TFormZW_JzpzQuery::currentRow() const
{
    return DBGridEh1->currentRow();
}

void TFormZW_JzpzQuery::setCurrentRow(int row)
{
    // A row out of range, such as -1, is ignored and the current row stays, so callers may pass a
    // row they have not checked.
    if (row >= 0 && row < m_query.vouchers().rowCount())
        DBGridEh1->setCurrentRow(row, 0);
}

void TFormZW_JzpzQuery::DBGridEh1EditButtonClick()
{
    // Without an open list or a current row there is no number to read, and nothing opens.
    const int row = currentRow();
    if (!m_query.isOpen() || row < 0)
        return;
    foundation::OpenDocumentForm(kVoucherKind, m_query.vouchers().value(row, QStringLiteral("ID")).toString());
}

void TFormZW_JzpzQuery::DBGridEh1DblClick()
{
    const int row = currentRow();
    if (!m_query.isOpen() || row < 0)
        return;
    // Unlike the ellipsis button, which passes the voucher's own ID with a fixed kind, this takes
    // both the kind and the number from the row.
    const foundation::DataSet& list = m_query.vouchers();
    // Manual, carry-forward and salary vouchers name no document kind, and open nothing.
    foundation::OpenDocumentForm(list.value(row, QStringLiteral("DJMC")).toString(),
                                 list.value(row, QStringLiteral("DJID")).toString());
}

void TFormZW_JzpzQuery::tbDCClick()
{
    if (!m_query.isOpen() || foundation::LacksDocumentRight(kFormatCode, QStringLiteral("Export")))
        return;
    // The export reads the list itself, not the grid's model, so the model's date and check box
    // display plays no part. The columns and titles come from the same VoucherQuery::columns() as
    // on screen.
    foundation::ExportToExcel(m_query.vouchers(), VoucherQuery::columns(), QStringLiteral("记帐凭证清单"),
                              QStringLiteral("黑体"), 18);
}

void TFormZW_JzpzQuery::tbPrintClick()
{
    if (m_format.path.isEmpty() || foundation::LacksDocumentRight(kFormatCode, QStringLiteral("Print")) ||
        !m_query.isOpen())
        return;
    // printFrom gets the printing of one voucher as a callback and returns a row, which then
    // becomes current; setCurrentRow ignores it if it is out of range.
    const int last =
        m_query.printFrom(currentRow(), [this](const VoucherToPrint& voucher) { return printVoucher(voucher); });
    setCurrentRow(last);
}

bool TFormZW_JzpzQuery::printVoucher(const VoucherToPrint& voucher)
{
    foundation::PrintJob job;
    job.formatPath = m_format.path;
    // The job holds the addresses of the voucher's two data sets, so the voucher must live until
    // runPrintJob returns. The format finds its data under these two source names.
    job.sources = {{QStringLiteral("SQL_ZB"), &voucher.master}, {QStringLiteral("SQL_MX"), &voucher.lines}};
    foundation::setDocumentPrintVariables(job, &voucher.master, &voucher.lines, QStringLiteral("SQL_MX"), kVoucherKind,
                                          voucher.debit);
    const auto action = m_format.preview ? foundation::PrintAction::Preview : foundation::PrintAction::Print;
    // The result goes back to printFrom, which called this for one voucher.
    return foundation::runPrintJob(job, action, {}, this).ok();
}

void TFormZW_JzpzQuery::tbPrintFormatClick()
{
    // m_format is a copy taken earlier; without loading it again, printing would go on with the
    // path and preview setting from before the setup.
    foundation::OpenPrintFormatSetup(foundation::FormatKind::Document, kFormatCode, this);
    loadPrintFormat();
}

void TFormZW_JzpzQuery::tbExitClick()
{
    // The frame and its tab go with the window.
    foundation::closeChildWindow(this);
}

void TFormZW_JzpzQuery::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange returns the old value while setting the flag: the first show gets false and goes on
    // to place the window, later ones get true and leave it where it is.
    if (std::exchange(m_placed, true))
        return;
    // The query fills the main window's client area.
    if (auto* main = qobject_cast<foundation::TFormMain*>(window()))
        main->PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));
}

void TFormZW_JzpzQuery::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // Enter moves on between the panel's controls, but with the focus in the grid the key skips
    // that step and goes to the base class.
    if (focusWidget() != DBGridEh1 && foundation::EnterToNextControl(this, focusWidget(), key, 0))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace bookkeeping
