/*
 * Passes a DataSet's signals on as the notifications Qt's views expect, and reads cells straight
 * from the set without keeping a copy. The set signals before and after a reset, append or
 * removal, and these pairs become the begin and end calls here. An edit goes to the set through
 * setData(), which emits nothing itself; views hear of it through valueChanged.
 */
#include "foundation/data_set_model.h"

#include "foundation/data_set.h"

namespace foundation {

DataSetModel::DataSetModel(DataSet* set, QObject* parent) : QAbstractTableModel(parent), m_set(set)
{
    // Qt requires the begin call before the rows change and the end call after, so the set must
    // emit its signals in that order.
    connect(set, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(set, &DataSet::resetDone, this, [this] { endResetModel(); });
    connect(set, &DataSet::aboutToAppend, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(set, &DataSet::appended, this, [this] { endInsertRows(); });
    connect(set, &DataSet::aboutToRemove, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(set, &DataSet::removed, this, [this] { endRemoveRows(); });
    connect(set, &DataSet::valueChanged, this, [this](int row, int field) {
        const QModelIndex i = index(row, field);
        emit dataChanged(i, i);
    });
}

void DataSetModel::setCaption(const QString& field, const QString& caption)
{
    // Stored under the lower-case name even when the set has no such field yet; headerData() looks
    // it up the same way.
    m_captions.insert(field.toLower(), caption);
    if (m_set) {
        const int column = m_set->fieldIndex(field);
        if (column >= 0)
            emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children. The guarded pointer turns
    // null once the set is destroyed, leaving an empty model.
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_set ? 0 : m_set->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_set || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_set->value(index.row(), index.column());
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_set || !index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    m_set->setValue(index.row(), index.column(), value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_set)
        return {};
    // Sections count from 0, row captions from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_set->fieldCount())
        return {};
    const QString field = m_set->fieldNames().at(section);
    return m_captions.value(field.toLower(), field);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace foundation
