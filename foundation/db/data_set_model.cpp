/*
 * Presents a data set as a Qt table model, one column per field, and passes its change signals on
 * as the matching model notifications. Captions, formats and edit rules are kept by lower-case
 * field name, so they outlast a reload. A column's kind is the declared one or else is judged from
 * its values and remembered until a reset. That kind steers alignment, display text and how
 * entered text is converted before it is handed to the data set, whose own signal then refreshes
 * the views.
 */
#include "foundation/db/data_set_model.h"

#include "foundation/core/rounding.h"
#include "foundation/db/data_set.h"

#include <QDateTime>
#include <QRegularExpression>

namespace foundation {
namespace {

// Judges one value. Nulls should be skipped by the caller, because they would be classed by their
// type.
FieldKind kindOfValue(const QVariant& value)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$"));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Number;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Integer;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    // Text is judged by its shape alone, so 2024-99-99 passes as a date; whether it is a real one
    // is settled when it is parsed.
    case QMetaType::QString: {
        const QString text = value.toString();
        if (date.match(text).hasMatch())
            return FieldKind::Date;
        if (dateTime.match(text).hasMatch())
            return FieldKind::DateTime;
        return FieldKind::Text;
    }
    default:
        return FieldKind::Text;
    }
}

// The kind two values of one column share.
FieldKind combined(FieldKind a, FieldKind b)
{
    // Unknown is neutral, which lets a scan start from it.
    if (a == FieldKind::Unknown || a == b)
        return b;
    if (b == FieldKind::Unknown)
        return a;
    const auto both = [&](FieldKind x, FieldKind y) { return (a == x && b == y) || (a == y && b == x); };
    if (both(FieldKind::Integer, FieldKind::Number))
        return FieldKind::Number;
    if (both(FieldKind::Date, FieldKind::DateTime))
        return FieldKind::DateTime;
    // Any other mix, such as a date with a number, can only be shown as text, and text absorbs
    // whatever follows.
    return FieldKind::Text;
}

bool isNumberKind(FieldKind kind)
{
    return kind == FieldKind::Integer || kind == FieldKind::Number;
}

// Gives nothing for null and for text that does not convert, so callers can tell that apart from
// zero.
std::optional<double> numberOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QDate> dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The first ten characters suffice for text with a time: 2024-03-05 10:20:30 gives 2024-03-05.
    const QDate date = QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

// Accepts only a zero with optional decimal zeros: 0.00 gives 2, 0 gives 0, and #,##0.00 gives
// nothing, which leaves the number unformatted.
std::optional<int> decimalsOfFormat(const QString& format)
{
    static const QRegularExpression number(QStringLiteral("^0(\\.(0*))?$"));
    const QRegularExpressionMatch m = number.match(format);
    if (!m.hasMatch())
        return std::nullopt;
    return static_cast<int>(m.capturedLength(2));
}

// Reverse of the function above: 2 gives 0.00, while zero and negative counts give 0.
QString numberFormat(int decimals)
{
    return decimals <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
}

bool isDateFormat(const QString& format)
{
    return format.compare(QLatin1String("YYYY-MM-DD"), Qt::CaseInsensitive) == 0;
}

DataSetModel::DataSetModel(DataSet* set, QObject* parent) : QAbstractTableModel(parent), m_set(set)
{
    // Qt requires each begin call before the data changes and its end call afterwards; the paired
    // signals of the data set provide exactly that.
    connect(set, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(set, &DataSet::resetDone, this, [this] {
        // Judged kinds are stored by column number, which may mean another field after a reset.
        // They go before the reset ends, because views ask for data again at that moment.
        forgetJudgedKinds();
        endResetModel();
    });
    connect(set, &DataSet::aboutToAppend, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(set, &DataSet::appended, this, [this] { endInsertRows(); });
    connect(set, &DataSet::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(set, &DataSet::removed, this, [this] { endRemoveRows(); });
    connect(set, &DataSet::valueChanged, this, [this](int row, int field) {
        // A judged kind only widens with a new value; judging the whole column again on every
        // edit would cost a pass over all rows.
        if (auto it = m_judged.find(field); it != m_judged.end() && m_set) {
            // An integer column that receives 1.5 becomes a number column. Clearing a value
            // changes nothing, and a kind never narrows until it is judged afresh.
            const QVariant value = m_set->value(row, field);
            if (!value.isNull())
                *it = combined(*it, kindOfValue(value));
        }
        const QModelIndex i = index(row, field);
        emit dataChanged(i, i);
    });
}

// An empty name means there is no such column, and callers test for it.
QString DataSetModel::fieldName(int column) const
{
    if (!m_set || column < 0 || column >= m_set->fieldCount())
        return {};
    return m_set->fieldNames().at(column);
}

void DataSetModel::setCaption(const QString& field, const QString& caption)
{
    // Reads the whole record first so that the other settings of the field survive.
    FieldInfo info = fieldInfo(field);
    info.caption = caption;
    setFieldInfo(field, info);
}

FieldInfo DataSetModel::fieldInfo(const QString& field) const
{
    return m_info.value(field.toLower());
}

void DataSetModel::setFieldInfo(const QString& field, const FieldInfo& info)
{
    m_info.insert(field.toLower(), info);
    // The settings are kept even when the field is not loaded yet; the final signal then carries
    // -1.
    const int column = m_set ? m_set->fieldIndex(field) : -1;
    if (column >= 0) {
        // The column is judged again on next use if the new settings declare no kind.
        m_judged.remove(column);
        emit headerDataChanged(Qt::Horizontal, column, column);
        // An empty table has no valid last row to build an index from.
        if (rowCount() > 0)
            emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }
    emit fieldInfoChanged(column);
}

FieldKind DataSetModel::fieldKind(int column) const
{
    const QString field = fieldName(column);
    if (field.isEmpty())
        return FieldKind::Unknown;
    const FieldKind declared = fieldInfo(field).kind;
    if (declared != FieldKind::Unknown)
        return declared;
    if (auto it = m_judged.constFind(column); it != m_judged.constEnd())
        return *it;
    FieldKind kind = FieldKind::Unknown;
    // Stops at the first text result, since no later value can change it.
    for (int row = 0; row < m_set->rowCount() && kind != FieldKind::Text; ++row) {
        const QVariant v = m_set->value(row, column);
        if (!v.isNull())
            kind = combined(kind, kindOfValue(v));
    }
    // A column holding only nulls is remembered as unknown; the first value set in it then decides
    // its kind.
    m_judged.insert(column, kind);
    return kind;
}

QString DataSetModel::displayText(const QVariant& value, int column) const
{
    if (value.isNull())
        return {};
    const FieldKind kind = fieldKind(column);
    const QString format = fieldInfo(fieldName(column)).displayFormat;
    if (kind == FieldKind::Number) {
        const std::optional<int> decimals = decimalsOfFormat(format);
        const std::optional<double> number = numberOf(value);
        // Rounding comes before formatting, so the text shows the result of the shared rounding
        // function. With 0.00 a whole 3 in a number column shows as 3.00. If the format or the
        // value does not fit, the general conversion below applies.
        if (decimals && number)
            return QString::number(roundToDecimals(*decimals, *number), 'f', *decimals);
    } else if ((kind == FieldKind::Date || kind == FieldKind::DateTime) && isDateFormat(format)) {
        if (const std::optional<QDate> date = dateOf(value))
            return date->toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_set || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = m_set->value(index.row(), index.column());
        const FieldInfo info = fieldInfo(fieldName(index.column()));
        // Formatted numbers are edited as the same text; a date keeps its stored value for editing.
        const bool formatted = role == Qt::DisplayRole ? !info.displayFormat.isEmpty()
                                                       : decimalsOfFormat(info.displayFormat).has_value() &&
                                                             fieldKind(index.column()) == FieldKind::Number;
        // Without formatting the value keeps its own type, so an editor receives a date or number
        // and not text. With 0.00 on a number column, 2.5 is edited as 2.50.
        if (value.isNull() || !formatted)
            return value;
        return displayText(value, index.column());
    }
    case Qt::TextAlignmentRole:
        if (isNumberKind(fieldKind(index.column())))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

// Only number columns are converted here; values for other kinds are stored as the editor delivers
// them.
bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_set || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QVariant stored = value;
    const FieldInfo info = fieldInfo(fieldName(index.column()));
    if (fieldKind(index.column()) == FieldKind::Number && !value.isNull()) {
        // Emptying a number cell means null, not zero.
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()) {
            stored = QVariant();
        } else {
            const std::optional<double> number = numberOf(value);
            // Refusing the edit keeps the old value in place.
            if (!number)
                return false;
            // Negative decimals mean the number is stored unrounded.
            stored = info.decimals >= 0 ? roundToDecimals(info.decimals, *number) : *number;
        }
    }
    // No notification is needed here: a real change makes the data set emit its signal, which the
    // constructor turns into a data change.
    m_set->setValue(index.row(), index.column(), stored);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_set)
        return {};
    // Row headers count from 1 and follow the view position, not a stored number.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    const QString field = fieldName(section);
    if (field.isEmpty())
        return {};
    if (role == Qt::DisplayRole) {
        const QString caption = fieldInfo(field).caption;
        return caption.isEmpty() ? field : caption;
    }
    // Roles never set for this field yield an invalid value, which leaves the view its default.
    return m_headerRoles.value(field.toLower()).value(role);
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    const QString field = fieldName(section);
    if (orientation != Qt::Horizontal || field.isEmpty())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // The caption is shared with the field settings, and that path also announces the header
        // change.
        setCaption(field, value.toString());
        return true;
    }
    QHash<int, QVariant>& roles = m_headerRoles[field.toLower()];
    // An invalid value removes the role, which restores the view's default.
    if (value.isValid())
        roles.insert(role, value);
    else
        roles.remove(role);
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Either the model or the field can forbid editing. Writing through the model tests the same
    // flag, so the ban also holds for calls from code.
    if (!m_readOnly && !fieldInfo(fieldName(index.column())).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace foundation
