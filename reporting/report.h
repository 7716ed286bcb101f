#pragma once
// The headless report of the report window pattern: parameters in (period, warehouse, category, the
// condition dialog's fragment), result table out. A report states its columns and its queries; the
// frame builds the period bounds and the shared condition with bound values, runs the queries, and
// keeps no partial rows when a query fails. The window (reporting/windows/report_window.h) binds the
// parameter panel, grid, chart, print and export to it.

#include "foundation/db/data_set.h"
#include "foundation/exchange/excel_export.h"
#include "foundation/print/report_engine.h"
#include "foundation/rules/rights.h"
#include "reporting/result_table.h"

#include <QDate>
#include <QObject>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <optional>

namespace reporting {

/// The bounds of a report period as every query binds them (`rq1`, `rq2`) and as prints show them:
/// the from-date with " 00:00:00" and the to-date with " 23:59:59".
struct PeriodBounds
{
    QString from;
    QString to;

    static PeriodBounds of(const QDate& from, const QDate& to);
    /// `rq1` and `rq2`.
    foundation::Params params() const;
};

/// Appends a clause and its values to another.
void appendClause(foundation::SqlClause& to, const foundation::SqlClause& clause);

/// The chart of a report: the value and label fields and the caption word; no chart without a value
/// field.
struct ChartSpec
{
    QString valueField;
    QString labelField;
    QString word;
};

/// What a double click on a result row opens.
enum class RowOpens { Nothing, ProductPicture, Document };

/// The base of every report: parameters in, result table out.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    /// The window caption, the quick print's and the export's title.
    virtual QString caption() const = 0;
    /// The window code: the form is named "Form" + it, and the column setup keeps its layout by it.
    virtual QString windowCode() const = 0;
    /// The condition key of the condition dialog; empty for a report without the 条件 button.
    virtual QString conditionKey() const { return {}; }
    /// The report code of its print format (`GG_BB`); empty for a report that prints the quick table only.
    virtual QString reportCode() const { return {}; }
    /// The report has the warehouse box, and the category box.
    virtual bool hasWarehouseFilter() const { return true; }
    virtual bool hasCategoryFilter() const { return false; }
    /// The label before the two period bounds in the quick print's page header.
    virtual QString periodLabel() const { return QStringLiteral("日期范围:"); }
    virtual ChartSpec chart() const { return {}; }
    virtual RowOpens rowOpens() const { return RowOpens::Nothing; }
    /// The row's product (for its picture) or its document kind and number (for the opener).
    virtual QString productField() const { return QStringLiteral("SPBM"); }
    virtual QString documentKindField() const { return QStringLiteral("LX"); }
    virtual QString documentNumberField() const { return QStringLiteral("ID"); }
    /// A report that shows its rows without a totals row sums these fields (comma-separated) in the
    /// grid's footer, with the record count under `footerLabelField`.
    virtual QString footerSumFields() const { return {}; }
    virtual QString footerLabelField() const { return {}; }
    /// The report offers the column setup "表栏": the operator's layout of its grid is kept under the
    /// form's name and applied after every query.
    virtual bool columnSetup() const { return false; }

    /// `FormCreate`: both dates on the working date, the warehouse and category lists with their
    /// "全部" rows set to "%", the result table's columns. False after a database failure's warning.
    bool FormCreate();

    // Parameters.
    QDate dateFrom;
    QDate dateTo;
    QString warehouse = QStringLiteral("%");
    QString category = QStringLiteral("%");
    /// The condition dialog's last fragment, with its bound values; empty when none.
    foundation::SqlClause condition;

    foundation::DataSet& warehouses() { return m_warehouses; }
    foundation::DataSet& categories() { return m_categories; }
    ResultTable& result() { return m_result; }
    const ResultTable& result() const { return m_result; }
    /// The bounds of the last run (of the dates before the first).
    PeriodBounds bounds() const;

    /// `tbHZClick`: the query under the busy cursor. Every row goes first; a failed query shows
    /// "汇总失败！原因：" and the database's message and leaves no rows, so no partial total can pass
    /// for a complete one. False when refused or failed.
    bool run();

    /// The shared condition of the queries: the dialog's fragment, then the warehouse (the chosen
    /// code and the codes under it, or the operator's warehouse scope for "%") on `warehouseField`,
    /// then the category on `S.LB` where the report has the box; every value bound.
    foundation::SqlClause commonCondition(const QString& warehouseField = QStringLiteral("Z.CKBM")) const;

    /// The title of prints and exports: the caption.
    virtual QString title() const { return caption(); }
    /// The quick table print of the result.
    foundation::TablePrint tablePrint() const;
    /// A print variable: "起始日期", "截止日期", "仓库" and the report's own; nullopt for others.
    virtual std::optional<QString> printVariable(const QString& name) const;
    /// The result's columns for the export, hidden ones marked so.
    QList<foundation::ExcelColumn> exportColumns() const;
    /// The shown name of the chosen warehouse.
    QString warehouseName() const;

protected:
    /// Declares the result table's columns, once, at creation.
    virtual void declareColumns(ResultTable& table) = 0;
    /// A report's refusal before anything is read; true to go on.
    virtual bool mayRun() { return true; }
    /// The report's queries into the result table. Throws DbError.
    virtual void query(foundation::Database& db) = 0;
    /// The pass after the queries (totals, ranking). Throws DbError.
    virtual void finish() {}
    /// The report's part of `FormCreate`, after the columns. Throws DbError.
    virtual void afterFormCreate() {}

    /// Runs a statement and hands each row to `row`. Throws DbError.
    static void forEachRow(foundation::Database& db, const QString& sql, const foundation::Params& params,
                           const std::function<void(const QSqlQuery&)>& row);

private:
    foundation::DataSet m_warehouses;
    foundation::DataSet m_categories;
    ResultTable m_result;
    PeriodBounds m_bounds;
    bool m_ran = false;
};

} // namespace reporting
