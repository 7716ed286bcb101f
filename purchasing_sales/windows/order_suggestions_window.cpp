/*
 * Presents computed order suggestions in a dialog whose three variants differ in the computation
 * they own and the setting boxes they add. The base constructor builds the shared widgets, the
 * variant adds its boxes, and initialise() then starts the computation and fills the window from
 * it. Generating copies the boxes into the computation, runs it and shows the settings again;
 * closing copies them once more before FormClose. The grid reads the computation's own rows, so
 * the computation must outlive the grid.
 */
#include "purchasing_sales/windows/order_suggestions_window.h"

#include "documents/windows/document_window.h"
#include "documents/windows/panel_widgets.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/display/title_levels.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/form_widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace purchasing_sales {
namespace {

using documents::panel::toolButton;

QDateEdit* datePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

QLineEdit* shortBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Eight digits wide in the box's own font; this bounds the width on screen, not the length of
    // the text.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    return box;
}

} // namespace

// Leaves initialise() to the variant: called from here, showSettings() would resolve to the empty
// base version, and the variant's boxes would not exist yet.
OrderSuggestionWindow::OrderSuggestionWindow(OrderSuggestions* suggestions, const QString& caption, QWidget* parent)
    : QDialog(parent), m_suggestions(suggestions)
{
    setWindowTitle(caption);
    tbGenerate = toolButton("tbGenerate", QStringLiteral("生成[&G]"), this);
    tbOK = toolButton("tbOK", QStringLiteral("确定[&O]"), this);
    tbExit = toolButton("tbExit", QStringLiteral("退出[&E]"), this);
    DBLookupComboboxEh_LB = new QComboBox(this);
    DBLookupComboboxEh_LB->setObjectName(QStringLiteral("DBLookupComboboxEh_LB"));
    DBLookupComboboxEh_LB->setMinimumContentsLength(12);
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setDataSet(&m_suggestions->result());
    DBGridEh1->dataModel()->setReadOnly(true);

    auto* tools = new QHBoxLayout;
    for (QToolButton* button : {tbGenerate, tbOK, tbExit})
        tools->addWidget(button);
    tools->addStretch(1);
    m_settings = new QHBoxLayout;
    m_settings->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    m_settings->addWidget(DBLookupComboboxEh_LB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(m_settings);
    layout->addWidget(DBGridEh1, 1);
    resize(980, 480);

    connect(tbGenerate, &QToolButton::clicked, this, &OrderSuggestionWindow::tbGenerateClick);
    connect(tbOK, &QToolButton::clicked, this, &OrderSuggestionWindow::tbOKClick);
    connect(tbExit, &QToolButton::clicked, this, &OrderSuggestionWindow::tbExitClick);
}

// Members are destroyed before the QDialog base deletes its child widgets, so without this the
// grid would outlive m_suggestions and point at freed rows.
OrderSuggestionWindow::~OrderSuggestionWindow()
{
    // The grid shows the computation's rows: it goes first.
    delete DBGridEh1;
}

void OrderSuggestionWindow::addSetting(QWidget* control)
{
    m_settings->addWidget(control);
}

void OrderSuggestionWindow::initialise()
{
    // The stretch closes the row and keeps the controls to the left; a setting added later would
    // land behind it.
    m_settings->addStretch(1);
    // Comes first, because the category list, the selected category and the boxes below are all
    // read from the computation.
    m_suggestions->FormCreate();
    documents::DocumentWindow::fillLookUpBox(DBLookupComboboxEh_LB, m_suggestions->categories(), false);
    documents::DocumentWindow::selectCode(DBLookupComboboxEh_LB, m_suggestions->category);
    showSettings();
    setUpColumns();
}

void OrderSuggestionWindow::setUpColumns()
{
    foundation::DataSetModel* fields = DBGridEh1->dataModel();
    for (const SuggestionColumn& column : m_suggestions->columns()) {
        foundation::FieldInfo info = fields->fieldInfo(column.field);
        // The grid draws the levels of a caption with "|" one above the other.
        info.caption = column.caption;
        // Wide enough for the product's code and name, and for the longest level of the caption.
        int width = column.field == u"SPBM"          ? 13
                    : column.field == u"SPMC"        ? 18
                    : column.field.startsWith(u"SX") ? 8
                                                     : 4;
        // Each character counts as two width units. A longest level of six characters needs 12,
        // which widens a default column from 4 to 12 but leaves SPBM at 13.
        for (const QString& line : foundation::titleLevels(info.caption))
            width = std::max(width, static_cast<int>(line.size()) * 2);
        info.displayWidth = width;
        fields->setFieldInfo(column.field, info);
        // A field that has no grid column gives a negative index, and there is nothing to show or
        // hide.
        const int index = DBGridEh1->columnOfField(column.field);
        if (index >= 0)
            DBGridEh1->setColumnVisible(index, column.visible);
    }
}

void OrderSuggestionWindow::tbGenerateClick()
{
    const QString category = DBLookupComboboxEh_LB->currentData().toString();
    // An empty code, or no current entry, becomes "%", the SQL pattern that matches any text.
    m_suggestions->category = category.isEmpty() ? QStringLiteral("%") : category;
    // The boxes must reach the computation before generate(), or it would run with the previous
    // settings.
    takeSettings();
    m_suggestions->generate();
    // A days text that is no number was replaced by the computation.
    showSettings();
    // The style goes on before the columns are set up again, so captions, widths and visibility
    // from the computation have the last word.
    foundation::ApplyGridStyle(DBGridEh1);
    setUpColumns();
    if (m_suggestions->result().rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

// OK, exit and the window's close button all end here, through accept() or reject(). The flag
// makes a repeated call return at once, so FormClose runs once. It is never reset, so each window
// serves for one showing and a new one is created for the next.
void OrderSuggestionWindow::done(int result)
{
    if (m_closing)
        return;
    m_closing = true;
    // Precedes FormClose so that the computation closes with what the boxes show now, even if
    // nothing was generated.
    takeSettings();
    m_suggestions->FormClose();
    QDialog::done(result);
}

// ------------------------------------------------------------------------------------------------

std::unique_ptr<TFormCG_DHD_ReferKC> TFormCG_DHD_ReferKC::CreateForSupplier(const QString& supplier, QWidget* parent)
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<TFormCG_DHD_ReferKC>(new TFormCG_DHD_ReferKC(supplier, parent));
}

TFormCG_DHD_ReferKC::TFormCG_DHD_ReferKC(const QString& supplier, QWidget* parent)
    : OrderSuggestionWindow(new StockLimitSuggestions(supplier), QStringLiteral("根据最高与最低库存设置生成订单"),
                            parent)
{
    setObjectName(QStringLiteral("FormCG_DHD_ReferKC"));
    // This variant has no boxes of its own, so it can initialise at once with the empty base
    // versions of showSettings() and takeSettings().
    initialise();
}

// ------------------------------------------------------------------------------------------------

std::unique_ptr<TFormCG_DHD_ReferMX> TFormCG_DHD_ReferMX::CreateForSupplier(const QString& supplier, QWidget* parent)
{
    return std::unique_ptr<TFormCG_DHD_ReferMX>(new TFormCG_DHD_ReferMX(supplier, parent));
}

// The boxes are created before initialise(), which calls showSettings() and would otherwise
// dereference null pointers. That virtual call reaches this class's version because its own
// constructor is running.
TFormCG_DHD_ReferMX::TFormCG_DHD_ReferMX(const QString& supplier, QWidget* parent)
    : OrderSuggestionWindow(new SalesModelSuggestions(supplier), QStringLiteral("根据数学模型生成订单"), parent)
{
    setObjectName(QStringLiteral("FormCG_DHD_ReferMX"));
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    foundation::FillPeriodCombo(ComboBox_sd);
    DateTimePicker1 = datePicker("DateTimePicker1", this);
    DateTimePicker2 = datePicker("DateTimePicker2", this);
    Edit_XS = shortBox("Edit_XS", this);
    addSetting(ComboBox_sd);
    addSetting(DateTimePicker1);
    addSetting(new QLabel(QStringLiteral("至"), this));
    addSetting(DateTimePicker2);
    addSetting(new QLabel(QStringLiteral("系数："), this));
    addSetting(Edit_XS);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(SalesModelSuggestions::modelText(), StatusBar1));
    layout()->addWidget(StatusBar1);
    // The activated signal comes from a choice by the user, not from filling the box or selecting
    // in code, so opening the window does not replace the computation's dates.
    connect(ComboBox_sd, &QComboBox::activated, this, &TFormCG_DHD_ReferMX::ComboBox_sdChange);
    initialise();
}

void TFormCG_DHD_ReferMX::showSettings()
{
    DateTimePicker1->setDate(model().from);
    DateTimePicker2->setDate(model().to);
    Edit_XS->setText(model().coefficient);
}

// The coefficient goes over as typed; nothing is parsed or checked here.
void TFormCG_DHD_ReferMX::takeSettings()
{
    model().from = DateTimePicker1->date();
    model().to = DateTimePicker2->date();
    model().coefficient = Edit_XS->text();
}

void TFormCG_DHD_ReferMX::ComboBox_sdChange()
{
    // The boxes are saved first, so a date that setPeriod leaves alone comes back as the user set
    // it, not as the computation last held it. Only the dates are shown again, since the
    // coefficient box already matches.
    takeSettings();
    model().setPeriod(ComboBox_sd->currentText());
    DateTimePicker1->setDate(model().from);
    DateTimePicker2->setDate(model().to);
}

// ------------------------------------------------------------------------------------------------

std::unique_ptr<TFormCG_DHD_ReferXS> TFormCG_DHD_ReferXS::CreateForSupplier(const QString& supplier, QWidget* parent)
{
    return std::unique_ptr<TFormCG_DHD_ReferXS>(new TFormCG_DHD_ReferXS(supplier, parent));
}

TFormCG_DHD_ReferXS::TFormCG_DHD_ReferXS(const QString& supplier, QWidget* parent)
    : OrderSuggestionWindow(new RecentSalesSuggestions(supplier), QStringLiteral("根据期间销售数量生成订单"), parent)
{
    setObjectName(QStringLiteral("FormCG_DHD_ReferXS"));
    Edit_Days = shortBox("Edit_Days", this);
    // Settings appear in the order they are added, so the two labels enclose the box and the row
    // reads as one phrase.
    addSetting(new QLabel(QStringLiteral("近"), this));
    addSetting(Edit_Days);
    addSetting(new QLabel(QStringLiteral("天"), this));
    // Has to follow the creation of Edit_Days, which showSettings() fills during this call.
    initialise();
}

void TFormCG_DHD_ReferXS::showSettings()
{
    Edit_Days->setText(model().days);
}

// Passes the raw text on; generate() deals with text that is no number, and showSettings() then
// displays the value it settled on.
void TFormCG_DHD_ReferXS::takeSettings()
{
    model().days = Edit_Days->text();
}

} // namespace purchasing_sales
