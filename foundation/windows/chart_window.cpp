/*
 * Draws one numeric field of a data set against a label field as bars, pie or line, in a dialog
 * with radio buttons for the field and the kind of chart. The constructor picks the fields on
 * offer, applies the optional filter and draws once; after that each newly checked button runs
 * draw, which empties the chart and rebuilds it from the set's rows. The filter sits on the
 * caller's own data set, so both closing and destroying the dialog lead to switchFilterOff.
 */
#include "foundation/windows/chart_window.h"

#include "foundation/session/data_module.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace foundation {
namespace {

// The order must follow the ChartKind values: the position serves as button id in the constructor
// and as index for the title in draw.
const QStringList& kindNames()
{
    static const QStringList names{QStringLiteral("柱状"), QStringLiteral("饼状"), QStringLiteral("曲线")};
    return names;
}

bool isCostField(const QString& field)
{
    for (const char* name : {"XSCB", "XSML", "XSMLL"})
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Goes by the stored type, not the content: a text "12" is not a number here, and neither is a
// bool or a date.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A field whose values are all numbers, nulls aside; a field of nulls only tells nothing.
bool isNumericField(const DataSet& data, int field)
{
    bool seen = false;
    for (int row = 0; row < data.rowCount(); ++row) {
        const QVariant value = data.value(row, field);
        if (value.isNull())
            continue;
        if (!isNumber(value))
            return false;
        seen = true;
    }
    return seen;
}

// Keys are compared without regard to case, so the hash is walked instead of looked up. Only the
// first bar is removed: "A|B|C" becomes "AB|C".
QString displayName(const QHash<QString, QString>& displayNames, const QString& field)
{
    QString name = field;
    for (auto it = displayNames.cbegin(); it != displayNames.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            name = it.value();
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        name.remove(bar, 1);
    return name;
}

// A category axis drops repeated labels, so a repeated label gets an invisible mark per repetition.
QStringList uniqueLabels(const QStringList& labels)
{
    QStringList unique;
    QHash<QString, int> seen;
    for (const QString& label : labels) {
        // The count before the increment is the number of marks: A, B, A, A gives A, B, A with one
        // mark and A with two.
        const int repeats = seen[label]++;
        unique << label + QString(repeats, QChar(0x200B));
    }
    return unique;
}

QString percentText(double share)
{
    // Rounds to two decimals of a percent without trailing zeros: a third gives 3333 / 100, shown
    // as 33.33%, and a half gives 50%.
    return QString::number(std::round(share * 10000.0) / 100.0) + QLatin1Char('%');
}

} // namespace

std::unique_ptr<TFormChart> TFormChart::CreateForDataSet(DataSet& dataSet, DataSet::Filter filter,
                                                         const QString& valueField, const QString& labelField,
                                                         const QString& caption,
                                                         const QHash<QString, QString>& displayNames, QWidget* parent)
{
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<TFormChart>(
        new TFormChart(dataSet, std::move(filter), valueField, labelField, caption, displayNames, parent));
}

TFormChart::TFormChart(DataSet& dataSet, DataSet::Filter filter, const QString& valueField, const QString& labelField,
                       const QString& caption, const QHash<QString, QString>& displayNames, QWidget* parent)
    : QDialog(parent), m_data(&dataSet), m_labelField(labelField), m_caption(caption),
      m_dataTypes(new QButtonGroup(this)), m_chartKinds(new QButtonGroup(this)), m_view(new QChartView(this))
{
    setWindowTitle(caption + QStringLiteral("分析"));
    m_view->setObjectName(QStringLiteral("chartView"));

    auto* typeBox = new QGroupBox(QStringLiteral("数据类型"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    const bool costHidden = dm().context().costHidden;
    for (int field = 0; field < dataSet.fieldCount(); ++field) {
        const QString name = dataSet.fieldNames().at(field);
        // The filter is set further down, so this test sees the rows as they were before it.
        if (!isNumericField(dataSet, field) || (costHidden && isCostField(name)))
            continue;
        auto* button = new QRadioButton(displayName(displayNames, name), typeBox);
        // The size before the append below is the field's index, so a button id leads straight to
        // its entry in m_fields, even when fields were skipped.
        m_dataTypes->addButton(button, static_cast<int>(m_fields.size()));
        typeLayout->addWidget(button);
        m_fields << name;
        // If valueField is not among the offered fields, no button is checked and the chart stays
        // empty until the user picks one.
        if (name.compare(valueField, Qt::CaseInsensitive) == 0)
            button->setChecked(true);
    }
    typeLayout->addStretch(1);

    auto* kindBox = new QGroupBox(QStringLiteral("图表类型"), this);
    auto* kindLayout = new QHBoxLayout(kindBox);
    for (int kind = 0; kind < static_cast<int>(kindNames().size()); ++kind) {
        auto* button = new QRadioButton(kindNames().at(kind), kindBox);
        m_chartKinds->addButton(button, kind);
        kindLayout->addWidget(button);
    }
    // One kind has to be checked before the first draw, which uses the checked id as an index into
    // the names.
    m_chartKinds->button(static_cast<int>(ChartKind::Bars))->setChecked(true);

    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(typeBox, 1);
    side->addWidget(kindBox);
    side->addWidget(exit);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(side);
    resize(800, 500);

    if (filter && dataSet.fieldCount() > 0) {
        dataSet.setFilter(std::move(filter));
        // Remembers that the filter is this window's own; without one, closing leaves the set's
        // filter alone.
        m_filtered = true;
    }
    // Choosing another button toggles two, the old one off and the new one on; reacting only to
    // the latter draws once per choice.
    const auto redraw = [this](int, bool checked) {
        if (checked)
            draw();
    };
    // Connected after the initial checks, so these trigger no drawing and the call below makes the
    // first one.
    connect(m_dataTypes, &QButtonGroup::idToggled, this, redraw);
    connect(m_chartKinds, &QButtonGroup::idToggled, this, redraw);
    draw();
}

TFormChart::~TFormChart()
{
    // Covers a window destroyed without passing through done.
    switchFilterOff();
}

QChart* TFormChart::chart() const
{
    return m_view->chart();
}

QString TFormChart::chosenField() const
{
    const int id = m_dataTypes->checkedId();
    return id < 0 ? QString() : m_fields.at(id);
}

void TFormChart::done(int result)
{
    // accept and reject both end here, so the set is unfiltered again before the caller continues
    // after the dialog.
    switchFilterOff();
    QDialog::done(result);
}

void TFormChart::switchFilterOff()
{
    // The data set may be destroyed before the window, in which case m_data is null. Resetting the
    // flag makes a second call do nothing, so a filter set by others after closing survives the
    // destructor.
    if (m_filtered && m_data)
        m_data->clearFilter();
    m_filtered = false;
}

void TFormChart::draw()
{
    QChart* c = chart();
    c->removeAllSeries();
    // A removed axis is no longer the chart's: each drawing makes its own, so the old ones go.
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    const auto kind = static_cast<ChartKind>(m_chartKinds->checkedId());
    c->setTitle(m_caption + kindNames().at(static_cast<int>(kind)) + QStringLiteral("图"));

    const QString field = chosenField();
    // Leaves a titled but empty chart. Past this point a data type is checked, which drawBars and
    // drawLine rely on when they read the checked button's text.
    if (field.isEmpty() || !m_data)
        return;
    QStringList labels;
    QList<double> values;
    for (int row = 0; row < m_data->rowCount(); ++row) {
        labels << m_data->value(row, m_labelField).toString();
        // A null value is drawn as 0, which keeps labels and values the same length.
        values << m_data->value(row, field).toDouble();
    }
    switch (kind) {
    case ChartKind::Bars:
        drawBars(labels, values);
        break;
    case ChartKind::Pie:
        drawPie(labels, values);
        break;
    case ChartKind::Line:
        drawLine(labels, values);
        break;
    }
}

void TFormChart::drawBars(const QStringList& labels, const QList<double>& values)
{
    auto* set = new QBarSet(m_dataTypes->checkedButton()->text());
    for (const double value : values)
        *set << value;
    auto* series = new QBarSeries;
    // Ownership moves upwards: the series takes the bar set and the chart takes the series and
    // axes, so draw can discard them all next time.
    series->append(set);
    series->setLabelsVisible(true);
    chart()->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(uniqueLabels(labels));
    chart()->addAxis(categories, Qt::AlignBottom);
    // An axis can be attached only once both it and the series belong to the chart.
    series->attachAxis(categories);
    auto* axis = new QValueAxis;
    chart()->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
}

void TFormChart::drawPie(const QStringList& labels, const QList<double>& values)
{
    auto* series = new QPieSeries;
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        series->append(labels.at(i), values.at(i));
    chart()->addSeries(series);
    // Shares are known once every slice is in.
    for (QPieSlice* slice : series->slices()) {
        // percentage() is the slice's part of the sum: values 1 and 3 are labelled 25% and 75%.
        // Repeated labels need no marks here, as a pie has no category axis.
        slice->setLabel(slice->label() + QLatin1Char(' ') + percentText(slice->percentage()));
        slice->setLabelVisible(true);
    }
}

void TFormChart::drawLine(const QStringList& labels, const QList<double>& values)
{
    auto* series = new QLineSeries;
    series->setName(m_dataTypes->checkedButton()->text());
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        series->append(i, values.at(i));
    // Qt replaces @yPoint with the point's y value, so the labels show the value without the row
    // number.
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsVisible(true);
    series->setPointsVisible(true);
    chart()->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(uniqueLabels(labels));
    chart()->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* axis = new QValueAxis;
    chart()->addAxis(axis, Qt::AlignLeft);
    series->attachAxis(axis);
}

} // namespace foundation
