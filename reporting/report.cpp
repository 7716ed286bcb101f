/*
 * Turns the chosen parameters into a filled result table and into what prints and exports need
 * from it. FormCreate sets dates and columns and loads the filter lists; run then fixes the
 * period, empties the table and lets the report's own query and finish fill it. The last run's
 * period is kept, so the print header goes with that run and not with dates edited since.
 */
#include "reporting/report.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/display/grid_style.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

namespace reporting {

using foundation::Database;
using foundation::Param;
using foundation::Params;
using foundation::SqlClause;

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

foundation::ExcelColumnKind excelKind(const ResultColumn& column)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return foundation::ExcelColumnKind::Text;
    case ColumnKind::Integer:
        return foundation::ExcelColumnKind::Integer;
    case ColumnKind::Number:
        return foundation::ExcelColumnKind::Number;
    case ColumnKind::Date:
        return foundation::ExcelColumnKind::Date;
    case ColumnKind::DateTime:
        // Size 10 marks a DateTime column to be exported without its time; any other size keeps
        // it.
        return column.size == 10 ? foundation::ExcelColumnKind::Date : foundation::ExcelColumnKind::DateTime;
    }
    return foundation::ExcelColumnKind::Text;
}

} // namespace

// Whole days are covered: the single day 2024-03-05 gives "2024-03-05 00:00:00" and "2024-03-05
// 23:59:59". An invalid QDate formats to an empty string and would leave only the time part, so
// both dates must be set.
PeriodBounds PeriodBounds::of(const QDate& from, const QDate& to)
{
    return {from.toString(kDateFormat) + QStringLiteral(" 00:00:00"),
            to.toString(kDateFormat) + QStringLiteral(" 23:59:59")};
}

Params PeriodBounds::params() const
{
    return {{"rq1", from}, {"rq2", to}};
}

void appendClause(SqlClause& to, const SqlClause& clause)
{
    to.text += clause.text;
    to.params << clause.params;
}

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

bool Report::FormCreate()
{
    const QDate today = foundation::dm().context().workingDateOrToday();
    dateFrom = today;
    dateTo = today;
    declareColumns(m_result);
    // Dates and columns are set before this, so they stand even when a list fails to load;
    // afterFormCreate is then skipped.
    const auto outcome = foundation::reportFailure(QStringLiteral("提示："), [this] {
        if (hasWarehouseFilter())
            foundation::LoadWarehouseList(m_warehouses, QStringLiteral("ALL"));
        if (hasCategoryFilter())
            foundation::IndentCodeList(m_categories,
                                       QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"),
                                       QStringLiteral("ALL"));
        afterFormCreate();
    });
    return outcome.ok();
}

PeriodBounds Report::bounds() const
{
    return m_ran ? m_bounds : PeriodBounds::of(dateFrom, dateTo);
}

bool Report::run()
{
    if (!mayRun())
        return false;
    m_bounds = PeriodBounds::of(dateFrom, dateTo);
    m_ran = true;
    foundation::BusyCursor busy(foundation::prompter());
    m_result.clearRows();
    const auto outcome =
        foundation::reportFailure(QStringLiteral("提示："), QStringLiteral("汇总失败！原因："), [this] {
            Database& db = foundation::dm().accountSet();
            query(db);
            finish();
        });
    // finish() runs under the same guard, so fully read rows are dropped too when only the pass
    // after the queries fails.
    if (!outcome)
        m_result.clearRows();
    return outcome.ok();
}

// The result continues an existing WHERE condition and may be empty. With the category box, the
// query must use the alias S for the table that holds LB.
SqlClause Report::commonCondition(const QString& warehouseField) const
{
    const foundation::Dialect& d = foundation::dm().accountSet().dialect();
    SqlClause clause;
    if (!condition.text.trimmed().isEmpty()) {
        clause.text += QStringLiteral(" and ") + condition.text;
        clause.params << condition.params;
    }
    if (hasWarehouseFilter()) {
        // A chosen code matches as a prefix: "01" binds "01%" and takes in 01 and 0102. It is
        // escaped first, so only the added % acts as a wildcard. Empty or "%" does not lift the
        // filter: the operator's scope is appended instead.
        if (!warehouse.isEmpty() && warehouse != u"%") {
            clause.text += QStringLiteral(" and ") + d.like(warehouseField, QStringLiteral(":ckbm"));
            clause.params << Param("ckbm", foundation::Dialect::escapeLike(warehouse) + QLatin1Char('%'));
        } else {
            appendClause(clause, foundation::WarehouseScopeClause(warehouseField, QStringLiteral("and")));
        }
    }
    if (hasCategoryFilter() && !category.isEmpty() && category != u"%") {
        clause.text += QStringLiteral(" and ") + d.like(QStringLiteral("S.LB"), QStringLiteral(":splb"));
        clause.params << Param("splb", foundation::Dialect::escapeLike(category) + QLatin1Char('%'));
    }
    return clause;
}

foundation::TablePrint Report::tablePrint() const
{
    const PeriodBounds b = bounds();
    foundation::TablePrint print;
    print.title = title();
    print.header = periodLabel() + b.from + QStringLiteral("至") + b.to;
    print.footer = QStringLiteral("制表日期：") + foundation::dm().context().workingDateOrToday().toString(kDateFormat);
    print.headerAlignment = 0;
    print.titleAlignment = 0;
    print.landscape = false;
    print.paperCode = 9;
    return print;
}

std::optional<QString> Report::printVariable(const QString& name) const
{
    if (name == u"起始日期")
        return bounds().from;
    if (name == u"截止日期")
        return bounds().to;
    if (name == u"仓库")
        return warehouseName();
    return std::nullopt;
}

QString Report::warehouseName() const
{
    const int row = m_warehouses.locate(QStringLiteral("BM"), warehouse);
    return row < 0 ? QString() : m_warehouses.value(row, QStringLiteral("MC")).toString().trimmed();
}

// Hidden columns stay in the list with their flag off, either because the field setup hides them
// or because costs are hidden and the field is listed in kCostFields.
QList<foundation::ExcelColumn> Report::exportColumns() const
{
    const bool costHidden = foundation::dm().context().costHidden;
    QList<foundation::ExcelColumn> columns;
    for (const ResultColumn& c : m_result.columns()) {
        const foundation::FieldInfo info = m_result.fields().fieldInfo(c.field);
        const bool hidden = costHidden && foundation::listsBracketedField(foundation::kCostFields, c.field);
        const int decimals = foundation::decimalsOfFormat(info.displayFormat).value_or(2);
        columns << foundation::ExcelColumn{c.field, QString(info.caption).remove(QLatin1Char('|')), excelKind(c),
                                           decimals, info.visible && !hidden};
    }
    return columns;
}

// The same query object serves each record, so the callback must copy what it needs and not keep
// the reference.
void Report::forEachRow(Database& db, const QString& sql, const Params& params,
                        const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery q = db.exec(sql, params);
    while (q.next())
        row(q);
}

} // namespace reporting
