/*
 * Connects the widgets of the condition dialog to its model, which holds the items, the rules and
 * the defined conditions. Choosing an item on the left selects the entry page; partner and product
 * codes go through the model as soon as their field is left, while the other inputs are copied
 * into it by `commitEntry` just before a condition is added or OK is handled. The constructor
 * builds and connects the widgets without any data, and `CreateForReport` then loads the model and
 * fills them. OK keeps the model's fragment for the caller to read after the dialog closes.
 */
#include "reporting/windows/condition_dialog.h"

#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace reporting {

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a line edit would
// then click one of them. Switching it off lets Enter merely finish the field.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Adds an empty page to the stack. The caller puts the controls and a layout on it, and
// `SQL_CXXMAfterScroll` later shows it by its pointer.
QWidget* page(const char* name, QStackedWidget* pages)
{
    auto* w = new QWidget(pages);
    w->setObjectName(QLatin1String(name));
    pages->addWidget(w);
    return w;
}

} // namespace

TFormCX_TJ::TFormCX_TJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormCX_TJ"));
    setWindowTitle(QStringLiteral("设置查询.检索.汇总条件"));
    buildControls();
}

// Members are destroyed before the QDialog base deletes the child widgets. Left to the base, the
// grid would outlive `m_model` and still point at its conditions.
TFormCX_TJ::~TFormCX_TJ()
{
    // The grid shows the model's rows: it goes before them.
    delete DBGridEh2;
    DBGridEh2 = nullptr;
}

void TFormCX_TJ::buildControls()
{
    DBGridEh1 = new QListWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));

    Pc = new QStackedWidget(this);
    Pc->setObjectName(QStringLiteral("Pc"));
    lbMSG = new QLabel(this);
    lbMSG->setObjectName(QStringLiteral("lbMSG"));

    TabLookup = page("TabLookup", Pc);
    DBLookupComboBox1 = new QComboBox(TabLookup);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    (new QVBoxLayout(TabLookup))->addWidget(DBLookupComboBox1);

    TabChoice1 = page("TabChoice1", Pc);
    Edit_DWBM = new QLineEdit(TabChoice1);
    Edit_DWBM->setObjectName(QStringLiteral("Edit_DWBM"));
    Label_DWMC = new QLabel(TabChoice1);
    btTS_DW = button("btTS_DW", QStringLiteral("..."), TabChoice1);
    auto* partner = new QHBoxLayout(TabChoice1);
    partner->addWidget(Edit_DWBM);
    partner->addWidget(btTS_DW);
    partner->addWidget(Label_DWMC, 1);

    TabChoice2 = page("TabChoice2", Pc);
    Edit_SPBM = new QLineEdit(TabChoice2);
    Edit_SPBM->setObjectName(QStringLiteral("Edit_SPBM"));
    Label_SPMC = new QLabel(TabChoice2);
    btTS_SP = button("btTS_SP", QStringLiteral("..."), TabChoice2);
    auto* product = new QHBoxLayout(TabChoice2);
    product->addWidget(Edit_SPBM);
    product->addWidget(btTS_SP);
    product->addWidget(Label_SPMC, 1);

    TabNumeric = page("TabNumeric", Pc);
    rbEqual = new QRadioButton(QStringLiteral(" ="), TabNumeric);
    rbLess = new QRadioButton(QStringLiteral(" <"), TabNumeric);
    rbGreater = new QRadioButton(QStringLiteral(" >"), TabNumeric);
    // One operator is checked from the start, and radio buttons under one parent exclude each
    // other, so `commitEntry` can take "=" whenever neither of the other two is checked.
    rbEqual->setChecked(true);
    Edit_NUM = new QLineEdit(TabNumeric);
    Edit_NUM->setObjectName(QStringLiteral("Edit_NUM"));
    // Only digits and the decimal point can be typed; a malformed number is refused when added.
    Edit_NUM->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit_NUM));
    auto* numeric = new QHBoxLayout(TabNumeric);
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from radio buttons and a line edit.
    for (QWidget* w : {static_cast<QWidget*>(rbEqual), static_cast<QWidget*>(rbLess), static_cast<QWidget*>(rbGreater),
                       static_cast<QWidget*>(Edit_NUM)})
        numeric->addWidget(w);

    TabString = page("TabString", Pc);
    Edit_STR = new QLineEdit(TabString);
    Edit_STR->setObjectName(QStringLiteral("Edit_STR"));
    (new QVBoxLayout(TabString))->addWidget(Edit_STR);

    TabDate = page("TabDate", Pc);
    ComboBox1 = new QComboBox(TabDate);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Filled before `ComboBox1Change` is connected, so filling the list does not change the dates.
    foundation::FillPeriodCombo(ComboBox1);
    DateTimePicker1 = foundation::dateBox("DateTimePicker1", TabDate);
    DateTimePicker2 = foundation::dateBox("DateTimePicker2", TabDate);
    auto* dates = new QHBoxLayout(TabDate);
    dates->addWidget(ComboBox1);
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(QStringLiteral("至"), TabDate));
    dates->addWidget(DateTimePicker2);

    BitBtn4 = button("BitBtn4", QStringLiteral("添加条件 >>"), this);
    BitBtn5 = button("BitBtn5", QStringLiteral("<< 删除条件"), this);
    DBGridEh2 = new foundation::DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // The grid is for display: conditions change through the buttons, and whole rows are selected
    // because `BitBtn5Click` removes by row.
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    CheckBox1 = new QCheckBox(QStringLiteral("自动保存查询条件"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = button("BitBtn1", QStringLiteral("清除(&E)"), this);
    BitBtn2 = button("BitBtn2", QStringLiteral("取消(&C)"), this);
    BitBtn3 = button("BitBtn3", QStringLiteral("确定(&O)"), this);

    // These inner layouts start without a parent. Adding them to the outer ones, down to `layout`
    // on the dialog itself, hands over their ownership.
    auto* entry = new QVBoxLayout;
    entry->addWidget(lbMSG);
    entry->addWidget(Pc);
    entry->addWidget(BitBtn4);
    entry->addWidget(BitBtn5);
    entry->addStretch(1);
    auto* defined = new QVBoxLayout;
    defined->addWidget(new QLabel(QStringLiteral("已定义查询.检索.汇总条件"), this));
    defined->addWidget(DBGridEh2, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(DBGridEh1, 1);
    lists->addLayout(entry, 2);
    lists->addLayout(defined, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(820, 380);

    // Connected last, when every widget the handlers touch exists.
    connect(DBGridEh1, &QListWidget::currentRowChanged, this, &TFormCX_TJ::SQL_CXXMAfterScroll);
    // `textEdited` fires on typing but not on `setText`. The old name vanishes as soon as the code
    // is changed by hand, while the name filled in after a look-up stays.
    connect(Edit_DWBM, &QLineEdit::textEdited, Label_DWMC, &QLabel::clear);
    // `editingFinished` comes on Enter as well as on leaving the field, so either one starts the
    // look-up.
    connect(Edit_DWBM, &QLineEdit::editingFinished, this, &TFormCX_TJ::Edit_DWBMExit);
    connect(btTS_DW, &QPushButton::clicked, this, &TFormCX_TJ::btTS_DWClick);
    connect(Edit_SPBM, &QLineEdit::textEdited, Label_SPMC, &QLabel::clear);
    connect(Edit_SPBM, &QLineEdit::editingFinished, this, &TFormCX_TJ::Edit_SPBMExit);
    connect(btTS_SP, &QPushButton::clicked, this, &TFormCX_TJ::btTS_SPClick);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormCX_TJ::ComboBox1Change);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormCX_TJ::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormCX_TJ::BitBtn5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormCX_TJ::BitBtn1Click);
    // Cancel goes straight to `reject`: nothing is committed and `m_fragment` stays as it was.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormCX_TJ::BitBtn3Click);
}

std::unique_ptr<TFormCX_TJ> TFormCX_TJ::CreateForReport(const QString& key, const QList<QueryField>* queryFields,
                                                        QWidget* parent)
{
    // The constructor is private, so `std::make_unique` cannot call it. If loading fails below,
    // the pointer deletes the dialog again.
    std::unique_ptr<TFormCX_TJ> form(new TFormCX_TJ(parent));
    if (!form->m_model.CreateForReport(key, queryFields))
        return nullptr;
    // From here on the model's values go into the widgets; `commitEntry` later carries them the
    // other way.
    form->CheckBox1->setEnabled(form->m_model.autoSaveEnabled());
    form->CheckBox1->setChecked(form->m_model.autoSave);
    form->DateTimePicker1->setDate(form->m_model.dateFrom);
    form->DateTimePicker2->setDate(form->m_model.dateTo);
    form->setUpConditionsGrid();
    // Filling the list and setting its row would emit `currentRowChanged`. With the signal
    // blocked, the first item is opened exactly once, by the direct call below.
    const QSignalBlocker quiet(form->DBGridEh1);
    for (const ConditionItem& item : form->m_model.items())
        form->DBGridEh1->addItem(item.caption);
    if (!form->m_model.items().isEmpty()) {
        form->DBGridEh1->setCurrentRow(0);
        form->SQL_CXXMAfterScroll(0);
    } else {
        // No item means no entry page to offer; `SQL_CXXMAfterScroll` is what shows the stack
        // again.
        form->Pc->hide();
    }
    return form;
}

void TFormCX_TJ::setUpConditionsGrid()
{
    // The grid gets the address of the model's own data set and not a copy, which is why the
    // destructor has to delete the grid first.
    DBGridEh2->setDataSet(&m_model.conditions());
    foundation::DataSetModel* fields = DBGridEh2->dataModel();
    // Also serves as the list of visible columns. Fields are compared in upper case, so "xm" finds
    // "XM"; a field not listed is hidden and gets an empty caption.
    const QHash<QString, QString> captions = {{QStringLiteral("XM"), QStringLiteral("条件项目")},
                                              {QStringLiteral("FH"), QStringLiteral("符号")},
                                              {QStringLiteral("Z1"), QStringLiteral("条件值")}};
    for (const QString& field : m_model.conditions().fieldNames()) {
        foundation::FieldInfo info = fields->fieldInfo(field);
        info.visible = captions.contains(field.toUpper());
        info.caption = captions.value(field.toUpper());
        fields->setFieldInfo(field, info);
    }
    // The view hides columns by number while the settings are kept by field name, so each number
    // is translated through `fieldName`.
    for (int column = 0; column < fields->columnCount(); ++column)
        DBGridEh2->setColumnVisible(column, fields->fieldInfo(fields->fieldName(column)).visible);
}

void TFormCX_TJ::SQL_CXXMAfterScroll(int index)
{
    // When the model refuses the index, the page shown so far stays.
    if (!m_model.chooseItem(index))
        return;
    const std::optional<ConditionEntry> entry = m_model.page();
    QWidget* shown = nullptr;
    // An item without an entry kind falls back to the text page, so `shown` is set for each kind
    // listed here.
    switch (entry.value_or(ConditionEntry::Text)) {
    case ConditionEntry::Lookup:
        shown = TabLookup;
        break;
    case ConditionEntry::Partner:
        shown = TabChoice1;
        break;
    case ConditionEntry::Product:
        shown = TabChoice2;
        break;
    case ConditionEntry::Numeric:
        shown = TabNumeric;
        break;
    case ConditionEntry::Text:
        shown = TabString;
        break;
    case ConditionEntry::Date:
        shown = TabDate;
        break;
    }
    // Rebuilt on every change of item, so choices of the previous item cannot linger. The name is
    // shown and the code travels as item data.
    DBLookupComboBox1->clear();
    const foundation::DataSet& choices = m_model.choices();
    for (int row = 0; row < choices.rowCount(); ++row)
        DBLookupComboBox1->addItem(choices.value(row, QStringLiteral("MC")).toString(),
                                   choices.value(row, QStringLiteral("BM")));
    // A combo box selects its first entry when it is filled. Resetting to −1 means that nothing
    // counts as chosen until the user picks.
    DBLookupComboBox1->setCurrentIndex(-1);
    Pc->setCurrentWidget(shown);
    Pc->show();
    lbMSG->setText(m_model.entryLabel());
}

// The typed code goes into the model, which may change it or find its name; both are then read
// back, so the field and the label show what the model holds.
void TFormCX_TJ::Edit_DWBMExit()
{
    m_model.partnerCode = Edit_DWBM->text();
    m_model.partnerExit();
    Edit_DWBM->setText(m_model.partnerCode);
    Label_DWMC->setText(m_model.partnerName);
}

void TFormCX_TJ::btTS_DWClick()
{
    // The typed text is not passed on here; the field and the label are simply refilled from the
    // model after the choice.
    m_model.choosePartner();
    Edit_DWBM->setText(m_model.partnerCode);
    Label_DWMC->setText(m_model.partnerName);
}

// The product counterpart of `Edit_DWBMExit`, with the same round trip through the model.
void TFormCX_TJ::Edit_SPBMExit()
{
    m_model.productCode = Edit_SPBM->text();
    m_model.productExit();
    Edit_SPBM->setText(m_model.productCode);
    Label_SPMC->setText(m_model.productName);
}

void TFormCX_TJ::btTS_SPClick()
{
    m_model.chooseProduct();
    Edit_SPBM->setText(m_model.productCode);
    Label_SPMC->setText(m_model.productName);
}

// The period name acts through the two date boxes alone: `commitEntry` reads those and not the
// combo, so dates adjusted by hand afterwards count.
void TFormCX_TJ::ComboBox1Change()
{
    foundation::ApplyPeriod(ComboBox1->currentText(), DateTimePicker1, DateTimePicker2);
}

// Copies the inputs of several pages whichever one is showing. Partner and product codes are
// absent because their own handlers have already put them into the model.
void TFormCX_TJ::commitEntry()
{
    // Entries were added in row order, so this index is also the row in the model's choices, and
    // −1 means none was picked.
    m_model.choice = DBLookupComboBox1->currentIndex();
    m_model.numberText = Edit_NUM->text();
    m_model.numberOperator = rbLess->isChecked()      ? QStringLiteral("<")
                             : rbGreater->isChecked() ? QStringLiteral(">")
                                                      : QStringLiteral("=");
    m_model.text = Edit_STR->text();
    m_model.dateFrom = DateTimePicker1->date();
    m_model.dateTo = DateTimePicker2->date();
    m_model.autoSave = CheckBox1->isChecked();
}

void TFormCX_TJ::BitBtn4Click()
{
    // `addCondition` takes no arguments and works from the model's fields, so the widgets must be
    // copied first.
    commitEntry();
    m_model.addCondition();
}

void TFormCX_TJ::BitBtn5Click()
{
    m_model.removeCondition(DBGridEh2->currentRow());
}

// Acts on the defined conditions and leaves the entry widgets and the open dialog alone.
void TFormCX_TJ::BitBtn1Click()
{
    m_model.clearConditions();
}

void TFormCX_TJ::BitBtn3Click()
{
    // Needed here too, as the auto-save box reaches the model by no other way. This handler does
    // not call `addCondition` for an entry still being typed.
    commitEntry();
    // Stored before the dialog closes, so that `fragment()` is ready once the modal call returns.
    m_fragment = m_model.accept();
    accept();
}

} // namespace reporting
