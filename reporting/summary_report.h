#pragma once
// The summary reports of the report window pattern: rows merged by a key (deliveries appended,
// returns found by key and subtracted), the shared pass over the rows (net columns, totals, zeros
// shown empty, margin rate), the totals row, the groupings of the grouping combo and the ranking.

#include "reporting/report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace foundation {
class Dialect;
}

namespace reporting {

/// One item of the grouping combo: the code and name expressions the queries select and group by,
/// and what grouping by it adds to the tables and the join.
struct Grouping
{
    QString name;
    QString codeExpression;
    QString nameExpression;
    QString tables;      ///< added after the report's tables, with its leading comma
    QString join;        ///< added to the join, with its leading " and "
    bool byDate = false; ///< 日期 and 年月: the code column holds the date text, the name column is hidden

    /// The code and name expressions, as they stand after "select " and " group by ".
    QString expression() const { return codeExpression + QLatin1Char(',') + nameExpression; }
};

/// The groupings the sales and purchase summaries share: 仓库, 日期, 年月, 客户, 经办人, 商品类别,
/// with the date texts of the engine.
QList<Grouping> standardGroupings(const foundation::Dialect& dialect);

/// One item of the ranking choice 排行榜类型 and the result column it ranks by.
struct RankChoice
{
    QString caption;
    QString field;
};

/// The base of the summary and detail reports that merge rows by a key.
class SummaryReport : public Report
{
    Q_OBJECT
public:
    explicit SummaryReport(QObject* parent = nullptr);

    /// The items of the grouping combo; none for a report that lists by a fixed key.
    const QList<Grouping>& groupings() const { return m_groupings; }
    /// The grouping in force; null while none is chosen.
    const Grouping* grouping() const;
    /// `ComboBox1Change`: the named grouping comes into force (an unknown or empty name keeps the one
    /// before, and the next query is refused while none was ever chosen); the key and name columns
    /// are captioned after it, the name column hidden for a date grouping, and the rows go. For 年月
    /// the period becomes 上旬 of the working date's month: true then.
    bool setGrouping(const QString& name);
    /// The combo's text: the chosen item, empty when the empty item is chosen.
    QString groupingName() const { return m_groupingName; }

    /// The items of 排行榜类型; the last one ranks by the key. None for a report that does not rank.
    virtual QList<RankChoice> rankChoices() const { return {}; }
    int rankChoice() const { return m_rankChoice; }
    /// `RadioGroup1Click`: ranks the rows by the chosen item.
    void setRankChoice(int index);

    QString title() const override;
    std::optional<QString> printVariable(const QString& name) const override;

protected:
    /// The groupings of the combo, made once the result table's columns exist.
    virtual QList<Grouping> makeGroupings(const foundation::Dialect& dialect) const
    {
        (void)dialect;
        return {};
    }
    /// The key and name columns: merge key, and where the totals row takes its label.
    virtual QString keyField() const { return QStringLiteral("BM"); }
    virtual QString nameField() const { return QStringLiteral("MC"); }
    virtual QString totalsLabel() const { return QStringLiteral("合计"); }
    /// The columns that are totalled and shown empty when 0.
    virtual QStringList summedFields() const = 0;
    /// The net columns of one row ("实际" = delivered − returned), before the totals are taken.
    virtual void computeNet(int row) { (void)row; }
    /// The margin rate `rateField` = `marginField` ÷ `netAmountField` × 100, rounded to 2 decimals, only
    /// while the net amount is above 0; no rate without a rate field.
    virtual QString rateField() const { return {}; }
    virtual QString marginField() const { return QStringLiteral("XSML"); }
    virtual QString netAmountField() const { return {}; }

    bool mayRun() override;
    /// The pass, the totals row and the ranking.
    void finish() override;
    /// The groupings, and the first one in force.
    void afterFormCreate() override;

    /// Appends one row per row of a statement, its columns into `fields` in order.
    void appendRows(foundation::Database& db, const QString& sql, const foundation::Params& params,
                    const QStringList& fields);
    /// Merges the rows of a statement that selects the `identity` columns (the key first: code, name,
    /// a product's attributes and unit) and then one value per entry of `values`: each row is found
    /// by its key, or appended with its identity, and each value is added to its field with the
    /// entry's sign (−1 subtracts a return's cost and margin).
    void mergeRows(foundation::Database& db, const QString& sql, const foundation::Params& params,
                   const QStringList& identity, const QList<std::pair<QString, int>>& values);

private:
    void setRate(int row, double margin, double amount);

    QList<Grouping> m_groupings;
    QString m_groupingName;
    int m_grouping = -1;
    int m_rankChoice = -1;
};

} // namespace reporting
