#pragma once
// The thin window of every report: the parameter panel (period, warehouse, category, grouping,
// ranking), the tool bar and one read-only grid over the report's result table. Every rule lives in
// the headless report (reporting/report.h); the window hands the panel's values to it, runs it, and
// shows, charts, prints and exports what it gives. A report's window is this class over its report,
// with the report's own controls added before `initialise()`.

#include "reporting/report.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QToolButton;

namespace foundation {
class DataGrid;
}

namespace reporting {

class SummaryReport;

/// The report window pattern: an MDI child over one report.
class ReportWindow : public QWidget
{
    Q_OBJECT
public:
    ~ReportWindow() override;

    Report& report() const { return *m_report; }
    /// False when the report could not read its lists; the launcher then shows nothing.
    bool opened() const { return m_opened; }

    // The controls, by the names the pattern gives them. A report without a feature has the control
    // hidden (the category box, the grouping combo, the ranking, the 条件 and 格式 buttons).
    QToolButton* tbHZ = nullptr;
    QToolButton* tbTJ = nullptr;
    QToolButton* tbChart = nullptr;
    QToolButton* tbDC = nullptr;
    QToolButton* tbPrint = nullptr;
    QToolButton* tbPrintFormat = nullptr;
    QToolButton* tbSZBL = nullptr;
    QToolButton* tbExit = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* DBLookupComboBox_CK = nullptr;
    QComboBox* DBLookupComboBox_LB = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* rankButtons = nullptr;
    foundation::DataGrid* DBGridEh1 = nullptr;

    /// `ComboBox_sdChange`: the named period sets both dates.
    void ComboBox_sdChange();
    /// `ComboBox1Change`: the grouping; 年月 also sets the period to 上旬.
    void ComboBox1Change();
    /// `tbHZClick` 汇总: the query with the panel's values. True when it ran.
    bool tbHZClick();
    /// `tbTJClick` 条件: the condition dialog of the report's key; its fragment is kept on OK.
    void tbTJClick();
    /// `RadioGroup1Click`: ranks the rows by the chosen item.
    void RadioGroup1Click(int index);
    /// `tbChartClick` 图表: the chart of the data rows, modal.
    void tbChartClick();
    /// `tbDCClick` 导出 (F6): the result to an Excel workbook.
    void tbDCClick();
    /// `tbPrintClick` 打印 (F4): the report's print format, or the quick table without one.
    void tbPrintClick();
    /// `tbPrintFormatClick` 格式: the print-format setup of the report code.
    void tbPrintFormatClick();
    /// `tbSZBLClick` 表栏: the column setup of the grid, kept under the form's name.
    void tbSZBLClick();
    /// `DBGridEh1DblClick`: the product's picture or the row's document; nothing on the totals row.
    void DBGridEh1DblClick();
    /// A click on a column title: the rows sorted by it (the reports shown straight from a query).
    void titleClick(int column);
    void tbExitClick();

    /// The grid name the operator's column layout is kept under: "Form" + the window code.
    QString gridName() const;

protected:
    /// Takes ownership of the report.
    ReportWindow(Report* report, QWidget* parent);

    /// `FormCreate`: the report's creation, the lists of the panel, the grid; run by the report's
    /// window constructor once its own controls exist.
    void initialise();
    /// Places a control of the report's own at the end of the parameter panel.
    void addParameter(const QString& caption, QWidget* control);
    /// Hands the panel's values to the report before it runs; a report's window adds its own.
    virtual void commitParameters();
    /// After a run: the grid style, the footer of a report without a totals row.
    virtual void afterQuery();

    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void fillLists();
    void showPeriod();
    bool isTotalsRow(int row) const;
    SummaryReport* summary() const;

    Report* m_report;
    QHBoxLayout* m_parameters = nullptr;
    bool m_opened = false;
};

} // namespace reporting
