/*
 * Lets the cashier pick one held bill and returns its number. The widgets hold what the user sees,
 * while `m_list` holds the dates, flags, filter and rows; handlers copy the widgets' values into
 * the list, let it act, and then move the grid back to its first row. Dates and check boxes take
 * effect when the summary button is pressed, whereas the filter acts on each change of text.
 * Button, double click and Enter in the filter box all choose through `tbChoiceClick`, and
 * `ChooseHeldBill` reads the number after the dialog has closed.
 */
#include "members_counter/windows/counter_dialogs/held_bill_window.h"

#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"
#include "members_counter/windows/counter_dialogs/dialog_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace members_counter {
namespace {

// The numbers after a caption are width, decimals and the date flag, in that order. `RQ` has to
// spell out -1 to reach the flag, while `ZJE` with 10, 2 is ten characters wide with two decimals.
const QList<DialogColumn> kColumns = {
    {"RQ", "单据日期", 10, -1, true}, {"ID", "单据编号", 16},   {"ZY", "摘要", 20},      {"DWMC", "客户", 20},
    {"ZSL", "总数量", 8, 2},          {"ZJE", "总金额", 10, 2}, {"ZSE", "总税额", 8, 2}, {"ZHJ", "总合计", 10, 2},
    {"ZZK", "总折扣", 8, 2},          {"CKMC", "门店", 12},     {"JBRMC", "经办人", 8},  {"BZ", "备注", 20},
};

/// The filter box hands its arrow keys and Enter to the window before it moves its own cursor.
class FilterKeys : public QObject
{
public:
    explicit FilterKeys(TFormXS_TD* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key the window has used is reported as handled, so the edit does not see it and Enter
        // does not travel on to the dialog's default button. Other keys, such as letters, pass
        // through to the edit. The cast relies on the event type tested first.
        if (event->type() == QEvent::KeyPress &&
            m_form->Edit_FilterContentKeyDown(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TFormXS_TD* m_form;
};

} // namespace

std::optional<QString> TFormXS_TD::ChooseHeldBill(QWidget* owner)
{
    TFormXS_TD form(owner);
    // A list that could not be opened ends here without the dialog being shown. That, a cancelled
    // dialog and an empty number all give the caller the same empty result.
    if (!form.opened() || form.exec() != QDialog::Accepted || form.chosenNumber().isEmpty())
        return std::nullopt;
    return form.chosenNumber();
}

TFormXS_TD::TFormXS_TD(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormXS_TD"));
    setWindowTitle(m_list.caption());
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    foundation::FillPeriodCombo(ComboBox_sd);
    DateTimePicker1 = foundation::dateBox("DateTimePicker1", this);
    DateTimePicker2 = foundation::dateBox("DateTimePicker2", this);
    CheckBox_CZY = new QCheckBox(QStringLiteral("仅提取当前操作员的挂单"), this);
    CheckBox_CZY->setObjectName(QStringLiteral("CheckBox_CZY"));
    CheckBox_CK = new QCheckBox(QStringLiteral("仅提取当前默认门店的挂单"), this);
    CheckBox_CK->setObjectName(QStringLiteral("CheckBox_CK"));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    // The order of these names matters: the position chosen in the combo is later cast straight to
    // `HeldBillFilter`.
    ComboBox_FilterItems->addItems(heldBillFilterNames());
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->installEventFilter(new FilterKeys(this));
    tbHZ = foundation::textToolButton("tbHZ", QStringLiteral("汇总"), this);
    tbChoice = foundation::textToolButton("tbChoice", QStringLiteral("选中"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出"), this);
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* period = new QHBoxLayout;
    period->addWidget(ComboBox_sd);
    period->addWidget(DateTimePicker1);
    period->addWidget(new QLabel(QStringLiteral("至"), this));
    period->addWidget(DateTimePicker2);
    period->addWidget(CheckBox_CZY);
    period->addWidget(CheckBox_CK);
    period->addStretch(1);
    period->addWidget(tbHZ);
    period->addWidget(tbChoice);
    period->addWidget(tbExit);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filter->addWidget(ComboBox_FilterItems);
    filter->addWidget(Edit_FilterContent, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addLayout(filter);
    layout->addWidget(DBGridEh1, 1);
    resize(900, 520);

    // FormCreate: the boxes and dates as the settings and the working date give them, then the list.
    m_opened = m_list.FormCreate();
    CheckBox_CZY->setChecked(m_list.onlyOwnBills());
    CheckBox_CK->setChecked(m_list.onlyDefaultStore());
    showDates();
    DBGridEh1->setDataSet(&m_list.bills());
    // Works on the model and set that the line above has just bound, so the two calls cannot
    // change places.
    showDialogColumns(DBGridEh1, kColumns);
    foundation::ApplyGridStyle(DBGridEh1);
    DBGridEh1->setCurrentRow(0);

    // Signals are connected only after the widgets have their starting values, so filling them
    // does not set off a handler.
    connect(tbHZ, &QToolButton::clicked, this, &TFormXS_TD::tbHZClick);
    connect(tbChoice, &QToolButton::clicked, this, &TFormXS_TD::tbChoiceClick);
    connect(tbExit, &QToolButton::clicked, this, &TFormXS_TD::tbExitClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormXS_TD::tbChoiceClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormXS_TD::ComboBox_sdChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this, &TFormXS_TD::ComboBox_FilterItemsChange);
    connect(Edit_FilterContent, &QLineEdit::textChanged, this, &TFormXS_TD::Edit_FilterContentChange);
    Edit_FilterContent->setFocus();
}

TFormXS_TD::~TFormXS_TD()
{
    // The grid's model reads the list, which goes before the child widgets would.
    delete DBGridEh1;
}

void TFormXS_TD::tbHZClick()
{
    // The list works from its own flags and dates, so all of them are handed over before its
    // `tbHZClick` runs.
    m_list.setOnlyOwnBills(CheckBox_CZY->isChecked());
    m_list.setOnlyDefaultStore(CheckBox_CK->isChecked());
    m_list.setDates(DateTimePicker1->date(), DateTimePicker2->date());
    m_list.tbHZClick();
    DBGridEh1->setCurrentRow(0);
}

void TFormXS_TD::tbChoiceClick()
{
    const QString number = m_list.numberAt(DBGridEh1->currentRow());
    // No number for the current row, as may happen with an empty list, leaves the dialog open and
    // nothing chosen.
    if (number.isEmpty())
        return;
    // Stored before `accept`, which ends the `exec` that `ChooseHeldBill` is waiting on.
    m_chosen = number;
    accept();
}

void TFormXS_TD::ComboBox_sdChange()
{
    // The list first receives the dates as they stand in the pickers, then the new period;
    // `showDates` afterwards copies back whatever range the list holds, so pickers and list agree
    // again.
    m_list.setDates(DateTimePicker1->date(), DateTimePicker2->date());
    m_list.ComboBox_sdChange(ComboBox_sd->currentText());
    showDates();
}

void TFormXS_TD::ComboBox_FilterItemsChange()
{
    // A combo without a selection reports -1, which is raised to 0 and so means the first filter
    // item.
    m_list.ComboBox_FilterItemsChange(static_cast<HeldBillFilter>(std::max(0, ComboBox_FilterItems->currentIndex())));
    // The emptied text must not filter again under the new item.
    const QSignalBlocker quiet(Edit_FilterContent);
    Edit_FilterContent->clear();
    DBGridEh1->setCurrentRow(0);
}

void TFormXS_TD::Edit_FilterContentChange()
{
    m_list.Edit_FilterContentChange(Edit_FilterContent->text());
    // The filter may have removed the row that was current, so the selection restarts at the top
    // and Enter picks from what is left.
    DBGridEh1->setCurrentRow(0);
}

// Moves the grid's selection while the focus stays in the filter box. The result tells
// `FilterKeys` whether to swallow the key: arrows and Enter count as used even at the ends of the
// list, where nothing moves.
bool TFormXS_TD::Edit_FilterContentKeyDown(int key)
{
    const int row = DBGridEh1->currentRow();
    switch (key) {
    case Qt::Key_Up:
        if (row > 0)
            DBGridEh1->setCurrentRow(row - 1);
        return true;
    case Qt::Key_Down:
        // With 5 rows the selection stops at row 4, since 4 + 1 is not below 5. In an empty list
        // row -1 gives 0, not below 0, so nothing moves either.
        if (row + 1 < m_list.bills().rowCount())
            DBGridEh1->setCurrentRow(row + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        tbChoiceClick();
        return true;
    default:
        return false;
    }
}

void TFormXS_TD::tbExitClick()
{
    reject();
}

void TFormXS_TD::done(int result)
{
    // FormClose: the boxes are remembered however the picker closes.
    m_list.setOnlyOwnBills(CheckBox_CZY->isChecked());
    m_list.setOnlyDefaultStore(CheckBox_CK->isChecked());
    // Comes after both flags are set, so the list closes with the boxes as last seen. Picker dates
    // changed since the last summary or period change are not handed over here.
    m_list.FormClose();
    QDialog::done(result);
}

void TFormXS_TD::showDates()
{
    // Copies in one direction, from list to pickers; the pickers' change signals are not connected
    // in this window, so this triggers no reload.
    DateTimePicker1->setDate(m_list.from());
    DateTimePicker2->setDate(m_list.to());
}

} // namespace members_counter
