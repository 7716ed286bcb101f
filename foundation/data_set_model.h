#pragma once
// A DataSet seen by Qt's views: one row per visible row, one column per field.

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace foundation {

class DataSet;

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* set, QObject* parent = nullptr);

    /// Column caption shown instead of the field name.
    void setCaption(const QString& field, const QString& caption);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QPointer<DataSet> m_set;
    QHash<QString, QString> m_captions;
    bool m_readOnly = false;
};

} // namespace foundation
