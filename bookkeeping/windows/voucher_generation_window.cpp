/*
 * Joins a dialog to the voucher generation rules: the widgets hand the clerk's input to
 * m_generation, and its signals bring the prompt, the last date, log lines and the running state
 * back to the widgets. The type table holds its own copy of the ticks, so showTypes fills it from
 * types() and tickChanged returns the clerk's changes, both matching a type by its row number. The
 * constructor connects the signals of the rules before open() and copies the opening state into
 * the widgets after it. During a run setRunning disables the inputs and keyPressEvent holds back
 * Escape.
 */
#include "bookkeeping/windows/voucher_generation_window.h"

#include "foundation/core/prompter.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bookkeeping {

namespace {

constexpr int kNameColumn = 0;
constexpr int kTickColumn = 1;

QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TFormZW_MakeJzpz::TFormZW_MakeJzpz(QWidget* parent) : QDialog(parent), m_generation(foundation::prompter())
{
    setObjectName(QStringLiteral("TFormZW_MakeJzpz"));
    setWindowTitle(QStringLiteral("编制记帐凭证"));

    DBGridEh1 = new QTableWidget(0, 2, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("单据名称"), QStringLiteral("选择")});
    // The header item exists only once the labels are set; asked for earlier, horizontalHeaderItem
    // would return null.
    DBGridEh1->horizontalHeaderItem(kTickColumn)->setForeground(Qt::blue);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

    DateTimePicker_rq1 = foundation::dateBox("DateTimePicker_rq1", this);
    DateTimePicker_rq2 = foundation::dateBox("DateTimePicker_rq2", this);
    // Disabling stops the clerk from typing here, while setDate from code still works.
    DateTimePicker_rq2->setEnabled(false);
    lbTS = new QLabel(this);
    lbTS->setObjectName(QStringLiteral("lbTS"));
    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);

    btJG = button("btJG", QStringLiteral("编制[&B]"), this);
    btFJG = button("btFJG", QStringLiteral("反编制[&F]"), this);
    btExit = button("btExit", QStringLiteral("退出[&E]"), this);
    BitBtn1 = button("BitBtn1", QStringLiteral("全选"), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("全撤"), this);

    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("编制日期："), DateTimePicker_rq1);
    dates->addRow(QStringLiteral("上次编制日期："), DateTimePicker_rq2);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(BitBtn1);
    ticks->addWidget(BitBtn2);
    ticks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btJG);
    buttons->addWidget(btFJG);
    buttons->addWidget(btExit);
    auto* prompt = new QHBoxLayout;
    prompt->addWidget(new QLabel(QStringLiteral("提示："), this));
    prompt->addWidget(lbTS, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 2);
    layout->addLayout(ticks);
    layout->addLayout(dates);
    layout->addLayout(prompt);
    layout->addWidget(mmLog, 1);
    layout->addLayout(buttons);

    connect(btJG, &QPushButton::clicked, this, &TFormZW_MakeJzpz::btJGClick);
    connect(btFJG, &QPushButton::clicked, this, &TFormZW_MakeJzpz::btFJGClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormZW_MakeJzpz::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormZW_MakeJzpz::BitBtn2Click);
    // This also answers the setDate on this box after open(): if the opening date differs from the
    // one in the box, it goes back to the rules through here.
    connect(DateTimePicker_rq1, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { m_generation.setGenerationDate(date); });
    connect(&m_generation, &VoucherGeneration::promptChanged, lbTS, &QLabel::setText);
    connect(&m_generation, &VoucherGeneration::lastGenerationDateChanged, DateTimePicker_rq2, &QDateEdit::setDate);
    connect(&m_generation, &VoucherGeneration::logged, mmLog, &QPlainTextEdit::appendPlainText);
    connect(&m_generation, &VoucherGeneration::runningChanged, this, &TFormZW_MakeJzpz::setRunning);

    m_opened = m_generation.open();
    // A QDateEdit pulls a date outside its range to the nearest limit, so the lower limit must be
    // in place before the last generation date is copied in below.
    DateTimePicker_rq2->setMinimumDate(QDate(1899, 12, 30));
    DateTimePicker_rq1->setDate(m_generation.generationDate());
    DateTimePicker_rq2->setDate(m_generation.lastGenerationDate());
    lbTS->setText(m_generation.prompt());
    showTypes();
    connect(DBGridEh1, &QTableWidget::cellChanged, this, &TFormZW_MakeJzpz::tickChanged);
    resize(460, 520);
}

// m_generation is destroyed before the base class deletes the child widgets. The table may outlive
// it because its cells hold copies, not references into types().
TFormZW_MakeJzpz::~TFormZW_MakeJzpz() = default;

void TFormZW_MakeJzpz::showTypes()
{
    // Filling cells can raise cellChanged, which would write the ticks back through tickChanged in
    // the middle of the refill. Only the table's own signals are blocked; its model still tells
    // the view to repaint.
    const QSignalBlocker quiet(DBGridEh1);
    const QList<VoucherType>& types = m_generation.types();
    DBGridEh1->setRowCount(int(types.size()));
    for (int row = 0; row < types.size(); ++row) {
        auto* name = new QTableWidgetItem(types.at(row).fullName);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DBGridEh1->setItem(row, kNameColumn, name);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(types.at(row).ticked ? Qt::Checked : Qt::Unchecked);
        // The table takes ownership and deletes the item it replaces, so showTypes can be run
        // again on a filled table.
        DBGridEh1->setItem(row, kTickColumn, tick);
    }
}

void TFormZW_MakeJzpz::tickChanged(int row, int column)
{
    // The table row serves as the index into types(), so the rows must stay in the order showTypes
    // gave them; sorting the table would tick the wrong type.
    if (column == kTickColumn)
        m_generation.setTicked(row, DBGridEh1->item(row, column)->checkState() == Qt::Checked);
}

void TFormZW_MakeJzpz::setRunning(bool running)
{
    // DateTimePicker_rq2 is left out on purpose of this list: enabling it after a run would make
    // the last generation date editable.
    for (QWidget* w : {static_cast<QWidget*>(btJG), static_cast<QWidget*>(btFJG), static_cast<QWidget*>(btExit),
                       static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BitBtn2), static_cast<QWidget*>(DBGridEh1),
                       static_cast<QWidget*>(DateTimePicker_rq1)})
        w->setEnabled(!running);
}

void TFormZW_MakeJzpz::btJGClick()
{
    // The outcome reaches the dialog through the connected signals, so nothing has to be refreshed
    // here.
    m_generation.generate();
}

void TFormZW_MakeJzpz::btFJGClick()
{
    m_generation.takeBack();
}

void TFormZW_MakeJzpz::BitBtn1Click()
{
    // The ticks change in the rules only; without the refill the table would go on showing the old
    // ones.
    m_generation.SetAllTicks(true);
    showTypes();
}

void TFormZW_MakeJzpz::BitBtn2Click()
{
    m_generation.SetAllTicks(false);
    showTypes();
}

void TFormZW_MakeJzpz::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // Escape closes while nothing runs; a run in progress finishes first.
    if (key == Qt::Key_Escape && m_generation.running())
        return;
    // Asked before QDialog, whose own handler answers Enter by pressing the default button.
    if (foundation::EnterToNextControl(this, QApplication::focusWidget(), key, 0))
        return;
    QDialog::keyPressEvent(event);
}

} // namespace bookkeeping
