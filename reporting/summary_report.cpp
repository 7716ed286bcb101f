/*
 * Turns query results into the finished rows of a summary report. A run appends rows or merges
 * them by key, and `finish` then works in a fixed order: net columns and rates per row, totals,
 * the totals row, the ranking. Each step reads what the one before left in the shared result
 * table. The grouping in force decides the captions and which column carries the totals label, and
 * changing it empties the table, since the rows were keyed by the old one.
 */
#include "reporting/summary_report.h"

#include "foundation/core/prompter.h"
#include "foundation/db/dialect.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

namespace reporting {

using foundation::Database;
using foundation::Params;

QList<Grouping> standardGroupings(const foundation::Dialect& dialect)
{
    // Date groupings use one expression as both code and name, so they too fill the two columns
    // that `expression()` joins.
    const QString day = dialect.dateText(QStringLiteral("Z.RQ"));
    const QString month = dialect.yearMonthText(QStringLiteral("Z.RQ"));
    return {
        {QStringLiteral("仓库"), QStringLiteral("Z.CKBM"), QStringLiteral("Z.CKMC"), {}, {}, false},
        {QStringLiteral("日期"), day, day, {}, {}, true},
        {QStringLiteral("年月"), month, month, {}, {}, true},
        {QStringLiteral("客户"), QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC"), {}, {}, false},
        {QStringLiteral("经办人"), QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"), {}, {}, false},
        {QStringLiteral("商品类别"), QStringLiteral("L.BM"), QStringLiteral("L.MC"), QStringLiteral(",BM_SPLB L"),
         QStringLiteral(" and S.LB=L.BM"), false},
    };
}

SummaryReport::SummaryReport(QObject* parent) : Report(parent) {}

// The range check also covers the initial index −1, which gives null.
const Grouping* SummaryReport::grouping() const
{
    return m_grouping >= 0 && m_grouping < m_groupings.size() ? &m_groupings.at(m_grouping) : nullptr;
}

void SummaryReport::afterFormCreate()
{
    // `makeGroupings` is virtual, so it is called here and not in the constructor, where the
    // override of a derived report would not be reached yet.
    m_groupings = makeGroupings(foundation::dm().accountSet().dialect());
    if (!m_groupings.isEmpty())
        setGrouping(m_groupings.first().name);
    const QList<RankChoice> choices = rankChoices();
    // The last choice ranks by the key, so a new window starts in key order: with three choices
    // the index is 2.
    if (!choices.isEmpty())
        m_rankChoice = static_cast<int>(choices.size()) - 1;
}

bool SummaryReport::setGrouping(const QString& name)
{
    // The name is stored even when no grouping matches. `m_grouping` then keeps its old index, the
    // two names differ below, and the captions stay as they were although the rows are gone.
    m_groupingName = name;
    for (int i = 0; i < m_groupings.size(); ++i)
        if (m_groupings.at(i).name == name)
            m_grouping = i;
    result().clearRows();
    const Grouping* g = grouping();
    if (!g || g->name != name)
        return false;
    foundation::DataSetModel& fields = result().fields();
    foundation::FieldInfo key = fields.fieldInfo(keyField());
    foundation::FieldInfo label = fields.fieldInfo(nameField());
    // 仓库 gives "仓库编码" and "仓库名称"; 日期 stands alone as the key caption, and its name column is
    // hidden.
    key.caption = g->byDate ? g->name : g->name + QStringLiteral("编码");
    label.caption = g->name + QStringLiteral("名称");
    label.visible = !g->byDate;
    fields.setFieldInfo(keyField(), key);
    fields.setFieldInfo(nameField(), label);
    if (g->name != u"年月")
        return false;
    const auto tenDays =
        foundation::periodRange(QStringLiteral("上旬"), foundation::dm().context().workingDateOrToday());
    // Without a range the period stays untouched, and false tells the caller so.
    if (!tenDays)
        return false;
    dateFrom = tenDays->from;
    dateTo = tenDays->to;
    return true;
}

void SummaryReport::setRankChoice(int index)
{
    const QList<RankChoice> choices = rankChoices();
    if (index < 0 || index >= choices.size())
        return;
    // Kept even while the table is empty, so that the next `finish` ranks by it.
    m_rankChoice = index;
    if (result().rows().rowCount() == 0)
        return;
    result().rank(choices.at(index).field, index == choices.size() - 1);
}

QString SummaryReport::title() const
{
    return m_groupings.isEmpty() ? caption() : caption() + QLatin1Char('-') + m_groupingName;
}

std::optional<QString> SummaryReport::printVariable(const QString& name) const
{
    if (name == u"名称" && !m_groupings.isEmpty())
        return m_groupingName;
    return Report::printVariable(name);
}

bool SummaryReport::mayRun()
{
    if (m_groupings.isEmpty() || (grouping() && !m_groupingName.isEmpty()))
        return true;
    foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("请选择汇总方式！"),
                                   foundation::MessageIcon::Warning);
    return false;
}

void SummaryReport::appendRows(Database& db, const QString& sql, const Params& params, const QStringList& fields)
{
    // Statement columns pair with `fields` by position. No key is looked up, so rows with equal
    // keys stay separate.
    foundation::DataSet& rows = result().rows();
    forEachRow(db, sql, params, [&](const QSqlQuery& q) {
        const int row = rows.append();
        for (int i = 0; i < fields.size(); ++i)
            rows.setValue(row, fields.at(i), q.value(i));
    });
}

void SummaryReport::mergeRows(Database& db, const QString& sql, const Params& params, const QStringList& identity,
                              const QList<std::pair<QString, int>>& values)
{
    foundation::DataSet& rows = result().rows();
    forEachRow(db, sql, params, [&](const QSqlQuery& q) {
        // An index not below the old count means the row was just appended: with 3 rows before, 3
        // is new and 2 was found. A found row keeps the identity it has.
        const int before = rows.rowCount();
        const int row = result().rowOfKey(identity.first(), q.value(0).toString());
        if (row >= before)
            for (int i = 1; i < identity.size(); ++i)
                rows.setValue(row, identity.at(i), q.value(i));
        // The values follow the identity columns: after code and name, the first value is column
        // 2. A sign of −1 turns 30 into −30, and NULL adds 0.
        const int first = static_cast<int>(identity.size());
        for (int i = 0; i < values.size(); ++i)
            result().add(row, values.at(i).first, values.at(i).second * q.value(first + i).toDouble());
    });
}

void SummaryReport::setRate(int row, double margin, double amount)
{
    if (rateField().isEmpty())
        return;
    // Margin 25 on amount 200 gives 12.5; an amount of 0 or less leaves the cell empty, which also
    // avoids the division by zero.
    result().rows().setValue(row, rateField(), amount > 0 ? QVariant(roundRate(margin / amount * 100)) : QVariant());
}

void SummaryReport::finish()
{
    ResultTable& table = result();
    foundation::DataSet& rows = table.rows();
    // Runs before the totals row exists, so that row is not put through `computeNet`, and before
    // the totals are taken, so they include the net columns.
    for (int row = 0; row < rows.rowCount(); ++row) {
        computeNet(row);
        if (!rateField().isEmpty())
            setRate(row, table.number(row, marginField()), table.number(row, netAmountField()));
    }
    const QHash<QString, double> totals = table.totalAndBlank(summedFields());
    const Grouping* g = grouping();
    const bool nameShown = g ? !g->byDate : table.fields().fieldInfo(nameField()).visible;
    const int last = table.appendTotalsRow(nameShown ? nameField() : keyField(), totalsLabel(), totals);
    // The overall rate comes from the totals and not from adding rates: margins 10 and 30 on 100
    // each give 20, not 40.
    if (!rateField().isEmpty())
        setRate(last, totals.value(marginField()), totals.value(netAmountField()));
    // Ranking comes last because it also places the totals row, by its `Sort` value.
    const QList<RankChoice> choices = rankChoices();
    if (m_rankChoice >= 0 && m_rankChoice < choices.size())
        table.rank(choices.at(m_rankChoice).field, m_rankChoice == choices.size() - 1);
}

} // namespace reporting
