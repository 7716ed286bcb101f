#pragma once
// The analysis chart that report windows open over their result: bars, pie or line of one numeric
// field against a label field.

#include "foundation/db/data_set.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>

class QButtonGroup;
class QChart;
class QChartView;

namespace foundation {

class TFormChart : public QDialog
{
    Q_OBJECT
public:
    enum class ChartKind { Bars = 0, Pie = 1, Line = 2 };

    /// The modal chart window over `dataSet`, captioned `caption` + "分析". A `filter` narrows the set
    /// while the window is open and is switched off when it closes. The data types offered are the
    /// set's numeric fields (those whose values are all numbers) under their display names without
    /// the first "|" (`displayNames` by field name, else the field name), less `XSCB`, `XSML` and
    /// `XSMLL` for an operator without the cost right; `valueField` is preselected. Labels come
    /// from `labelField`.
    static std::unique_ptr<TFormChart> CreateForDataSet(DataSet& dataSet, DataSet::Filter filter,
                                                        const QString& valueField, const QString& labelField,
                                                        const QString& caption,
                                                        const QHash<QString, QString>& displayNames = {},
                                                        QWidget* parent = nullptr);
    ~TFormChart() override;

    /// "数据类型": one button per offered field, the id its position.
    QButtonGroup* dataTypes() const { return m_dataTypes; }
    /// "图表类型": "柱状", "饼状", "曲线", the ids those of ChartKind.
    QButtonGroup* chartKinds() const { return m_chartKinds; }
    QChart* chart() const;
    /// The field of the chosen data type; empty when none is chosen.
    QString chosenField() const;

    void done(int result) override;

private:
    TFormChart(DataSet& dataSet, DataSet::Filter filter, const QString& valueField, const QString& labelField,
               const QString& caption, const QHash<QString, QString>& displayNames, QWidget* parent);

    void draw();
    void drawBars(const QStringList& labels, const QList<double>& values);
    void drawPie(const QStringList& labels, const QList<double>& values);
    void drawLine(const QStringList& labels, const QList<double>& values);
    void switchFilterOff();

    QPointer<DataSet> m_data;
    QString m_labelField;
    QString m_caption;
    QStringList m_fields; ///< fields of the data types, by button id
    bool m_filtered = false;
    QButtonGroup* m_dataTypes;
    QButtonGroup* m_chartKinds;
    QChartView* m_view;
};

} // namespace foundation
