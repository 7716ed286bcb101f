/*
 * Lets the user pick a document number from a list that is filled either by period or by the start
 * of a number. Both ways run through reload, which calls the SourceDocumentPicker and then puts
 * the grid's cursor on the first row. An event filter on the focusable controls turns leaving the
 * number box into a search and Ctrl+Enter into a choice. A choice stores the number and accepts;
 * every close ends in done, which finishes the picker once and clears the number unless the dialog
 * was accepted. The caller's data set feeds both picker and grid, so it must outlive the window.
 */
#include "foundation/windows/source_document_picker_window.h"

#include "foundation/db/data_set_model.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/picker_dialog.h"
#include "foundation/windows/picker_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace foundation {
namespace {

QDateEdit* datePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

} // namespace

std::unique_ptr<TFormCX_CKDJ> TFormCX_CKDJ::CreateForDocumentType(SourcePickerMode mode, DataSet& documents,
                                                                  const QString& typeName, const QString& table,
                                                                  const QString& partnerCode, QWidget* parent)
{
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<TFormCX_CKDJ>(new TFormCX_CKDJ(mode, documents, typeName, table, partnerCode, parent));
}

// Members are initialised in the order the header declares them. The two panels must stay declared
// before the controls that take them as parents, or those would be given uninitialised pointers.
TFormCX_CKDJ::TFormCX_CKDJ(SourcePickerMode mode, DataSet& documents, const QString& typeName, const QString& table,
                           const QString& partnerCode, QWidget* parent)
    : QDialog(parent), m_picker(documents, table, partnerCode), m_numberPanel(new QWidget(this)),
      m_datePanel(new QWidget(this)), m_number(new QLineEdit(m_numberPanel)),
      m_note(new QLabel(QStringLiteral("备注：输入单据编号后，系统仅以单据编号为查询条件"), m_numberPanel)),
      m_limit(new QCheckBox(QStringLiteral("限制往来单位"), m_numberPanel)), m_period(new QComboBox(m_datePanel)),
      m_from(datePicker("DateTimePicker1", m_datePanel)), m_to(datePicker("DateTimePicker2", m_datePanel)),
      m_grid(new DataGrid(this))
{
    setWindowTitle(QStringLiteral("参考单据") + QStringLiteral(" - ") + typeName);
    buildLayout();

    m_grid->setDataSet(&documents);
    m_grid->dataModel()->setReadOnly(true);

    // The combo is filled and both dates are set before the signal is connected. Otherwise filling
    // it could run periodChosen, and the window should open on the working date.
    FillPeriodCombo(m_period);
    const QDate workingDate = dm().context().workingDate;
    m_from->setDate(workingDate);
    m_to->setDate(workingDate);
    connect(m_period, &QComboBox::currentIndexChanged, this, &TFormCX_CKDJ::periodChosen);

    applyMode(mode);
    // Without a partner the box stays unchecked as well as hidden, so every load passes false for
    // the limit. With one, the remembered setting applies even in the mode that hides the whole
    // number panel.
    if (m_picker.hasPartner())
        m_limit->setChecked(limitToPartnerSetting());
    else
        m_limit->hide();

    // Keys are seen here before the controls get them.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);

    // Must come last, since it reads the dates and the limit set above.
    tbHZClick();
}

TFormCX_CKDJ::~TFormCX_CKDJ() = default;

void TFormCX_CKDJ::buildLayout()
{
    m_numberPanel->setObjectName(QStringLiteral("numberPanel"));
    m_datePanel->setObjectName(QStringLiteral("datePanel"));
    m_number->setObjectName(QStringLiteral("Edit_ID"));
    m_limit->setObjectName(QStringLiteral("CheckBox_WLDW"));
    m_period->setObjectName(QStringLiteral("ComboBox_SD"));
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setToolTip(QStringLiteral("Ctrl+Enter 或 双击 选中"));
    // With editing off, a double click is free to choose the row instead of opening a cell editor.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TFormCX_CKDJ::tbChoiceClick);
    // textEdited fires for the user's typing only, so the clear() in tbHZClick does not run
    // numberTyped.
    connect(m_number, &QLineEdit::textEdited, this, &TFormCX_CKDJ::numberTyped);

    auto* numberRow = new QHBoxLayout(m_numberPanel);
    numberRow->setContentsMargins(0, 0, 0, 0);
    numberRow->addWidget(new QLabel(QStringLiteral("单据编号："), m_numberPanel));
    numberRow->addWidget(m_number);
    numberRow->addWidget(m_note, 1);
    numberRow->addWidget(m_limit);

    // The three buttons belong to the date panel and disappear with it in the NumberOnly mode; a
    // double click and Ctrl+Enter still choose there.
    auto* summary = textToolButton("tbHZ", QStringLiteral("汇总[&H]"), m_datePanel);
    auto* choice = textToolButton("tbChoice", QStringLiteral("选中[&O]"), m_datePanel);
    auto* exitButton = textToolButton("tbExit", QStringLiteral("退出[&E]"), m_datePanel);
    connect(summary, &QToolButton::clicked, this, &TFormCX_CKDJ::tbHZClick);
    connect(choice, &QToolButton::clicked, this, &TFormCX_CKDJ::tbChoiceClick);
    connect(exitButton, &QToolButton::clicked, this, &TFormCX_CKDJ::tbExitClick);
    auto* dateRow = new QHBoxLayout(m_datePanel);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->addWidget(m_period);
    dateRow->addWidget(m_from);
    dateRow->addWidget(new QLabel(QStringLiteral("至"), m_datePanel));
    dateRow->addWidget(m_to);
    for (QToolButton* button : {summary, choice, exitButton})
        dateRow->addWidget(button);
    dateRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_datePanel);
    layout->addWidget(m_numberPanel);
    layout->addWidget(m_grid, 1);
    // The number box comes first when the window opens, the list after it.
    setTabOrder(m_number, m_limit);
    setTabOrder(m_limit, m_period);
    setTabOrder(m_period, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_grid);
    resize(760, 420);
}

// A mode not named here keeps both panels. Hiding the date panel does not stop the constructor's
// first load, which still uses the dates in it.
void TFormCX_CKDJ::applyMode(SourcePickerMode mode)
{
    if (mode == SourcePickerMode::WithoutNumber)
        m_numberPanel->hide();
    if (mode == SourcePickerMode::NumberOnly) {
        m_note->hide();
        m_limit->hide();
        m_datePanel->hide();
    }
}

int TFormCX_CKDJ::currentRow() const
{
    const int rows = m_picker.documents().rowCount();
    if (rows == 0)
        return -1;
    const QModelIndex current = m_grid->currentIndex();
    // Falls back to the first row when the grid has no current cell or points past the end: with 5
    // rows, a current row of 7 gives 0.
    return current.isValid() && current.row() < rows ? current.row() : 0;
}

// The row count is read after the load, as the load replaces the list. An empty list leaves the
// cursor alone, there being no row 0 to go to.
void TFormCX_CKDJ::reload(const std::function<void()>& load)
{
    load();
    if (m_picker.documents().rowCount() > 0)
        m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
}

void TFormCX_CKDJ::tbHZClick()
{
    // The box and the picker's record of what was typed are reset together, before the load, so
    // the period list does not start with an old number pending.
    m_number->clear();
    m_picker.forgetTypedNumber();
    reload([this] { m_picker.loadPeriod(m_from->date(), m_to->date(), m_limit->isChecked()); });
}

void TFormCX_CKDJ::tbChoiceClick()
{
    const std::optional<QString> number = m_picker.numberAt(currentRow());
    if (!number)
        return;
    // Set before accept(), which runs done at once and closes the window. Without a number the
    // window stays open.
    m_chosen = *number;
    accept();
}

void TFormCX_CKDJ::periodChosen()
{
    ApplyPeriod(m_period->currentText(), m_from, m_to);
}

void TFormCX_CKDJ::numberTyped()
{
    m_picker.numberTyped();
}

void TFormCX_CKDJ::numberLeft()
{
    // Closing the window can take the focus from the number box, and that must not start a new
    // search on a list that done is finishing.
    if (m_closing)
        return;
    const QString text = m_number->text();
    // Capturing the text by reference is fine because reload runs the function before it returns.
    reload([this, &text] { m_picker.numberLeft(text); });
}

bool TFormCX_CKDJ::eventFilter(QObject* watched, QEvent* event)
{
    // The event is acted on but not consumed: it falls through to the base class, so the line edit
    // still does its own focus handling.
    if (watched == m_number && event->type() == QEvent::FocusOut)
        numberLeft();
    // The widget check also protects the cast to QWidget further down.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key->key()))
        return QDialog::eventFilter(watched, event);
    if (key->modifiers() & Qt::ControlModifier) {
        tbChoiceClick();
        // Consumed even when no row could be chosen, so the key does not go on to the focused
        // control or a default button.
        return true;
    }
    int code = key->key();
    if (EnterToNextControl(this, static_cast<QWidget*>(watched), code, 0))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFormCX_CKDJ::done(int result)
{
    // A second call while closing, or after it, does nothing, so the picker is finished only once.
    // The flag is never reset, which makes each window good for a single showing.
    if (m_closing)
        return;
    // Set before finish and the base call, so that a focus change caused by either finds
    // numberLeft already blocked.
    m_closing = true;
    if (result != QDialog::Accepted)
        m_chosen.clear();
    m_picker.finish(m_limit->isChecked());
    QDialog::done(result);
}

std::optional<QString> showSourceDocumentPicker(SourcePickerMode mode, DataSet& documents, const QString& typeName,
                                                const QString& table, const QString& partnerCode, QWidget* parent)
{
    // Owned here rather than left to the parent, so the form goes when this function returns; the
    // number is copied into the result before that. An empty number counts as no choice.
    const std::unique_ptr<TFormCX_CKDJ> form =
        TFormCX_CKDJ::CreateForDocumentType(mode, documents, typeName, table, partnerCode, parent);
    form->exec();
    if (form->chosenNumber().isEmpty())
        return std::nullopt;
    return form->chosenNumber();
}

} // namespace foundation
