#pragma once
// A DataSet seen by Qt's views: one row per visible row, one column per field. Each field carries
// how it is shown (title, kind, display format, visibility, read-only); this is kept by field name,
// so it stays when the set is opened again with the same fields.

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <optional>

namespace foundation {

class DataSet;

/// What a field holds. A set opened from a query does not know its field types, so a field without
/// a declared kind is judged by its values (see `DataSetModel::fieldKind`).
enum class FieldKind { Unknown, Text, Integer, Number, Date, DateTime };

/// How one field is shown and edited.
struct FieldInfo
{
    QString caption;                     ///< column title; empty: the field name
    FieldKind kind = FieldKind::Unknown; ///< declared kind; Unknown: judged from the values
    int size = 0;                        ///< texts: the width; numbers: the precision
    int decimals = -1;                   ///< numbers typed in are rounded to these; -1: not rounded
    /// Numbers with a fraction: "0", or "0." followed by the decimals as zeros; dates: "YYYY-MM-DD"
    /// (any letter case). A format that does not fit the field's kind is not used. Empty: values as
    /// they are.
    QString displayFormat;
    int displayWidth = 0; ///< characters; 0: the grid's own width
    bool visible = true;
    bool readOnly = false;
};

/// The decimals of a number format ("0.00" → 2; "0." and "0" → 0); nullopt for anything else.
std::optional<int> decimalsOfFormat(const QString& format);
/// "0" for no decimals, else "0." followed by that many zeros.
QString numberFormat(int decimals);
/// True for the date format "YYYY-MM-DD" in any letter case.
bool isDateFormat(const QString& format);

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* set, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_set; }
    /// The field behind a column; empty outside the set.
    QString fieldName(int column) const;

    /// Column caption shown instead of the field name.
    void setCaption(const QString& field, const QString& caption);
    /// Read-only for every field, whatever each field says.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    /// The field's settings (letter case of the name ignored); defaults for a field never set.
    FieldInfo fieldInfo(const QString& field) const;
    void setFieldInfo(const QString& field, const FieldInfo& info);
    /// The declared kind, or else the kind all non-null values of the column share: numbers with a
    /// fraction part make a Number column even where some values are whole; date texts
    /// ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss") make a date column; mixed values make a Text column.
    FieldKind fieldKind(int column) const;

    /// The set is an in-memory table whose fields were declared one by one (`AddClientField`).
    void setClientTable(bool clientTable) { m_clientTable = clientTable; }
    bool isClientTable() const { return m_clientTable; }

    /// The text a value shows in a column: numbers with a fraction and dates in the field's display
    /// format, other values as they are.
    QString displayText(const QVariant& value, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Numbers typed as text are read back and rounded to the field's decimals; a text that is not a
    /// number is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Display and edit role set the caption; any other role (title colour, alignment) is kept for
    /// the field and given back by `headerData`.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// A field's settings changed (its column in the set, -1 when the set does not hold it).
    void fieldInfoChanged(int column);

private:
    void forgetJudgedKinds() { m_judged.clear(); }

    QPointer<DataSet> m_set;
    QHash<QString, FieldInfo> m_info;                   // by lower-case field name
    QHash<QString, QHash<int, QVariant>> m_headerRoles; // by lower-case field name
    mutable QHash<int, FieldKind> m_judged;             // by column, until the values change
    bool m_readOnly = false;
    bool m_clientTable = false;
};

} // namespace foundation
