#include "reporting/windows/report_window.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/print/print_formats.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"
#include "foundation/windows/chart_window.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/document_opener_window.h"
#include "foundation/windows/form_helpers.h"
#include "foundation/windows/form_widgets.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/main_window.h"
#include "foundation/windows/print_format_windows.h"
#include "foundation/windows/product_picture_window.h"
#include "foundation/windows/report_print.h"
#include "reporting/summary_report.h"
#include "reporting/windows/condition_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace reporting {

namespace {

void fillCodeBox(QComboBox* box, const foundation::DataSet& list)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (int row = 0; row < list.rowCount(); ++row)
        box->addItem(list.value(row, QStringLiteral("MC")).toString(), list.value(row, QStringLiteral("BM")));
    box->setCurrentIndex(box->findData(QStringLiteral("%")));
}

} // namespace

ReportWindow::ReportWindow(Report* report, QWidget* parent) : QWidget(parent), m_report(report)
{
    m_report->setParent(this);
    setObjectName(QStringLiteral("Form") + m_report->windowCode());
    setWindowTitle(m_report->caption());
    buildControls();
}

ReportWindow::~ReportWindow()
{
    // The grid shows the report's rows: it goes before them.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

SummaryReport* ReportWindow::summary() const
{
    return qobject_cast<SummaryReport*>(m_report);
}

QString ReportWindow::gridName() const
{
    return QStringLiteral("Form") + m_report->windowCode();
}

void ReportWindow::buildControls()
{
    tbHZ = foundation::textToolButton("tbHZ", QStringLiteral("汇总[&H]"), this);
    tbTJ = foundation::textToolButton("tbTJ", QStringLiteral("条件[&T]"), this);
    tbChart = foundation::textToolButton("tbChart", QStringLiteral("图表[&T]"), this);
    tbDC = foundation::textToolButton("tbDC", QStringLiteral("导出[&O]"), this);
    tbPrint = foundation::textToolButton("tbPrint", QStringLiteral("打印[&P]"), this);
    tbPrintFormat = foundation::textToolButton("tbPrintFormat", QStringLiteral("格式[&G]"), this);
    tbSZBL = foundation::textToolButton("tbSZBL", QStringLiteral("表栏[&B]"), this);
    tbExit = foundation::textToolButton("tbExit", QStringLiteral("退出[&E]"), this);
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {tbHZ, tbTJ, tbChart, tbDC, tbPrint, tbPrintFormat, tbSZBL, tbExit})
        tools->addWidget(b);
    tools->addStretch(1);

    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    foundation::FillPeriodCombo(ComboBox_sd);
    DateTimePicker1 = foundation::dateBox("DateTimePicker1", this);
    DateTimePicker2 = foundation::dateBox("DateTimePicker2", this);
    DBLookupComboBox_CK = new QComboBox(this);
    DBLookupComboBox_CK->setObjectName(QStringLiteral("DBLookupComboBox_CK"));
    DBLookupComboBox_LB = new QComboBox(this);
    DBLookupComboBox_LB->setObjectName(QStringLiteral("DBLookupComboBox_LB"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    RadioGroup1 = new QGroupBox(QStringLiteral("排行榜类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    rankButtons = new QButtonGroup(this);

    m_parameters = new QHBoxLayout;
    m_parameters->addWidget(ComboBox_sd);
    m_parameters->addWidget(new QLabel(QStringLiteral("日期："), this));
    m_parameters->addWidget(DateTimePicker1);
    m_parameters->addWidget(new QLabel(QStringLiteral("至"), this));
    m_parameters->addWidget(DateTimePicker2);
    addParameter(QStringLiteral("仓库："), DBLookupComboBox_CK);
    addParameter(QStringLiteral("商品类别："), DBLookupComboBox_LB);
    addParameter(QStringLiteral("汇总方式："), ComboBox1);
    auto* parameters = new QHBoxLayout;
    parameters->addLayout(m_parameters);
    parameters->addStretch(1);
    parameters->addWidget(RadioGroup1);

    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(parameters);
    layout->addWidget(DBGridEh1, 1);

    connect(tbHZ, &QToolButton::clicked, this, &ReportWindow::tbHZClick);
    connect(tbTJ, &QToolButton::clicked, this, &ReportWindow::tbTJClick);
    connect(tbChart, &QToolButton::clicked, this, &ReportWindow::tbChartClick);
    connect(tbDC, &QToolButton::clicked, this, &ReportWindow::tbDCClick);
    connect(tbPrint, &QToolButton::clicked, this, &ReportWindow::tbPrintClick);
    connect(tbPrintFormat, &QToolButton::clicked, this, &ReportWindow::tbPrintFormatClick);
    connect(tbSZBL, &QToolButton::clicked, this, &ReportWindow::tbSZBLClick);
    connect(tbExit, &QToolButton::clicked, this, &ReportWindow::tbExitClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &ReportWindow::ComboBox_sdChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &ReportWindow::ComboBox1Change);
    connect(rankButtons, &QButtonGroup::idClicked, this, &ReportWindow::RadioGroup1Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &ReportWindow::DBGridEh1DblClick);
    connect(DBGridEh1, &foundation::DataGrid::titleClicked, this, &ReportWindow::titleClick);
}

void ReportWindow::addParameter(const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, this);
    label->setBuddy(control);
    m_parameters->addWidget(label);
    m_parameters->addWidget(control);
}

void ReportWindow::initialise()
{
    m_opened = m_report->FormCreate();
    DBGridEh1->setModel(&m_report->result().fields());
    // Two-level titles: the grid shows both parts of "销售出库|金额", one above the other.
    foundation::DataSetModel& fields = m_report->result().fields();
    for (const ResultColumn& column : m_report->result().columns()) {
        foundation::FieldInfo info = fields.fieldInfo(column.field);
        info.caption.replace(QLatin1Char('|'), QLatin1Char('\n'));
        fields.setFieldInfo(column.field, info);
    }
    fillLists();
    showPeriod();
    const bool hasKey = !m_report->conditionKey().isEmpty();
    tbTJ->setVisible(hasKey);
    tbPrintFormat->setVisible(!m_report->reportCode().isEmpty());
    tbChart->setVisible(!m_report->chart().valueField.isEmpty());
    tbSZBL->setVisible(m_report->columnSetup());
    if (m_report->rowOpens() == RowOpens::ProductPicture)
        DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片)"));
    // A window that opened without its lists shows nothing and refuses to run.
    tbHZ->setEnabled(m_opened);
}

void ReportWindow::fillLists()
{
    const bool warehouses = m_report->hasWarehouseFilter();
    DBLookupComboBox_CK->setVisible(warehouses);
    if (QWidget* label = m_parameters->itemAt(m_parameters->indexOf(DBLookupComboBox_CK) - 1)->widget())
        label->setVisible(warehouses);
    if (warehouses)
        fillCodeBox(DBLookupComboBox_CK, m_report->warehouses());
    const bool categories = m_report->hasCategoryFilter();
    DBLookupComboBox_LB->setVisible(categories);
    if (QWidget* label = m_parameters->itemAt(m_parameters->indexOf(DBLookupComboBox_LB) - 1)->widget())
        label->setVisible(categories);
    if (categories)
        fillCodeBox(DBLookupComboBox_LB, m_report->categories());

    SummaryReport* s = summary();
    const bool grouped = s && !s->groupings().isEmpty();
    ComboBox1->setVisible(grouped);
    if (QWidget* label = m_parameters->itemAt(m_parameters->indexOf(ComboBox1) - 1)->widget())
        label->setVisible(grouped);
    if (grouped) {
        const QSignalBlocker quiet(ComboBox1);
        for (const Grouping& g : s->groupings())
            ComboBox1->addItem(g.name);
        ComboBox1->addItem(QString()); // keeps the grouping, and the query is refused
        ComboBox1->setCurrentText(s->groupingName());
    }
    const QList<RankChoice> choices = s ? s->rankChoices() : QList<RankChoice>{};
    RadioGroup1->setVisible(!choices.isEmpty());
    auto* ranks = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < choices.size(); ++i) {
        auto* choice = new QRadioButton(choices.at(i).caption, RadioGroup1);
        rankButtons->addButton(choice, i);
        ranks->addWidget(choice);
        choice->setChecked(i == s->rankChoice());
    }
}

void ReportWindow::showPeriod()
{
    const QSignalBlocker quietFrom(DateTimePicker1);
    const QSignalBlocker quietTo(DateTimePicker2);
    DateTimePicker1->setDate(m_report->dateFrom);
    DateTimePicker2->setDate(m_report->dateTo);
}

void ReportWindow::ComboBox_sdChange()
{
    foundation::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void ReportWindow::ComboBox1Change()
{
    SummaryReport* s = summary();
    if (!s)
        return;
    commitParameters();
    if (s->setGrouping(ComboBox1->currentText())) {
        // The ninth period, 上旬, is now in force.
        const QSignalBlocker quiet(ComboBox_sd);
        ComboBox_sd->setCurrentIndex(ComboBox_sd->findText(QStringLiteral("上旬")));
        showPeriod();
    }
}

void ReportWindow::commitParameters()
{
    m_report->dateFrom = DateTimePicker1->date();
    m_report->dateTo = DateTimePicker2->date();
    const QString warehouse = DBLookupComboBox_CK->currentData().toString();
    m_report->warehouse = warehouse.isEmpty() ? QStringLiteral("%") : warehouse;
    const QString category = DBLookupComboBox_LB->currentData().toString();
    m_report->category = category.isEmpty() ? QStringLiteral("%") : category;
}

bool ReportWindow::tbHZClick()
{
    if (!m_opened)
        return false;
    commitParameters();
    DBGridEh1->setUpdatesEnabled(false);
    const bool ran = m_report->run();
    afterQuery();
    DBGridEh1->setUpdatesEnabled(true);
    return ran;
}

void ReportWindow::afterQuery()
{
    const bool footer = !m_report->footerSumFields().isEmpty();
    foundation::ApplyGridStyle(DBGridEh1, m_report->columnSetup() ? gridName() : QString());
    if (footer)
        foundation::SetGridFooterTotals(DBGridEh1, m_report->footerLabelField(), m_report->footerSumFields());
    if (m_report->result().rows().rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void ReportWindow::tbTJClick()
{
    if (m_report->conditionKey().isEmpty())
        return;
    std::unique_ptr<TFormCX_TJ> dialog = TFormCX_TJ::CreateForReport(m_report->conditionKey(), nullptr, this);
    if (dialog && dialog->exec() == QDialog::Accepted)
        m_report->condition = dialog->fragment();
}

void ReportWindow::RadioGroup1Click(int index)
{
    if (SummaryReport* s = summary())
        s->setRankChoice(index);
}

bool ReportWindow::isTotalsRow(int row) const
{
    const foundation::DataSet& rows = m_report->result().rows();
    if (row < 0 || row >= rows.rowCount())
        return true;
    if (rows.hasField(kSortField))
        return rows.value(row, kSortField).toInt() == 0;
    return false;
}

void ReportWindow::tbChartClick()
{
    const ChartSpec chart = m_report->chart();
    if (chart.valueField.isEmpty() || m_report->result().rows().rowCount() == 0)
        return;
    QHash<QString, QString> names;
    for (const ResultColumn& column : m_report->result().columns())
        names.insert(column.field, column.caption);
    const bool sorted = m_report->result().rows().hasField(kSortField);
    auto dataRows = [sorted](const foundation::RowRef& r) {
        if (sorted)
            return r.value(kSortField).toInt() == 1;
        return r.value(QStringLiteral("BM")).toString() != u"合计" &&
               r.value(QStringLiteral("MC")).toString() != u"合计";
    };
    std::unique_ptr<foundation::TFormChart> window = foundation::TFormChart::CreateForDataSet(
        m_report->result().rows(), dataRows, chart.valueField, chart.labelField, chart.word, names, this);
    window->exec();
}

void ReportWindow::tbDCClick()
{
    QList<foundation::ExcelColumn> columns = m_report->exportColumns();
    for (foundation::ExcelColumn& column : columns) {
        const int shown = DBGridEh1->columnOfField(column.field);
        column.visible = column.visible && shown >= 0 && DBGridEh1->isColumnVisible(shown);
        column.caption.remove(QLatin1Char('\n'));
    }
    foundation::ExportToExcel(m_report->result().rows(), columns, m_report->title(), QStringLiteral("黑体"), 18);
}

void ReportWindow::tbPrintClick()
{
    const QString code = m_report->reportCode();
    const auto format = foundation::reportFailure(QStringLiteral("提示："), [&code] {
        return code.isEmpty() ? foundation::ResolvedFormat{} : foundation::LoadReportFormat(code);
    });
    if (!format)
        return;
    if (format->path.isEmpty()) {
        const foundation::TablePrint t = m_report->tablePrint();
        foundation::PrintDataSetTable(t.title, t.header, t.footer, t.headerAlignment, t.titleAlignment, t.landscape,
                                      t.paperCode, m_report->result().rows(), this);
        return;
    }
    foundation::PrintJob job;
    job.formatPath = format->path;
    job.sources.append(foundation::PrintSource{QStringLiteral("ClientDataSet1"), &m_report->result().rows()});
    job.variable = [this](const QString& name) { return m_report->printVariable(name); };
    if (format->preview) {
        (void)foundation::runPrintJob(job, foundation::PrintAction::Preview, QString(), this);
        return;
    }
    if (foundation::runPrintJob(job, foundation::PrintAction::Print, QString(), this))
        foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("打印完成！"));
}

void ReportWindow::tbPrintFormatClick()
{
    if (!m_report->reportCode().isEmpty())
        foundation::OpenPrintFormatSetup(foundation::FormatKind::Report, m_report->reportCode(), this);
}

void ReportWindow::tbSZBLClick()
{
    if (!m_report->columnSetup())
        return;
    foundation::ShowColumnSetup(DBGridEh1, gridName());
    foundation::ApplyGridStyle(DBGridEh1, gridName());
}

void ReportWindow::DBGridEh1DblClick()
{
    const int row = DBGridEh1->currentRow();
    if (isTotalsRow(row))
        return;
    const foundation::DataSet& rows = m_report->result().rows();
    switch (m_report->rowOpens()) {
    case RowOpens::Nothing:
        return;
    case RowOpens::ProductPicture:
        foundation::ShowProductPicture(rows.value(row, m_report->productField()).toString(), QString(), this);
        return;
    case RowOpens::Document:
        foundation::OpenDocumentForm(rows.value(row, m_report->documentKindField()).toString(),
                                     rows.value(row, m_report->documentNumberField()).toString());
        return;
    }
}

void ReportWindow::titleClick(int column)
{
    // Summary reports keep their rank order; a list shown straight from its query sorts by title.
    if (!m_report->footerSumFields().isEmpty())
        foundation::SortByColumn(DBGridEh1, column);
}

void ReportWindow::tbExitClick()
{
    // The frame and its tab go with the window.
    foundation::closeChildWindow(this);
}

void ReportWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F4:
        tbPrintClick();
        return;
    case Qt::Key_F6:
        tbDCClick();
        return;
    default:
        break;
    }
    int key = event->key();
    if (foundation::EnterToNextControl(this, focusWidget(), key, 0))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace reporting
