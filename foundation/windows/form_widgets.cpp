#include "foundation/windows/form_widgets.h"

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace foundation {

QToolButton* textToolButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QDateEdit* dateBox(const char* name, QWidget* parent)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}
namespace {

Q_LOGGING_CATEGORY(lcFormWidgets, "korrin.forms")

Qt::KeyboardModifiers modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

/// The text a key types: printable ASCII only, letters in lower case unless Shift is held.
QString textOf(int key, Qt::KeyboardModifiers held)
{
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde || (held & (Qt::ControlModifier | Qt::AltModifier)))
        return {};
    const QChar c(key);
    return (held & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
}

/// Shows and edits one user-defined field: its decimals, its text width, and read-only when asked.
class CustomFieldDelegate final : public QStyledItemDelegate
{
public:
    CustomFieldDelegate(CustomField field, bool readOnly, QObject* parent)
        : QStyledItemDelegate(parent), m_field(std::move(field)), m_readOnly(readOnly)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_readOnly)
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && m_field.kind == CustomField::Kind::Text && m_field.width > 0)
            line->setMaxLength(m_field.width);
        return editor;
    }

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (m_field.kind == CustomField::Kind::Number && !value.isNull() && isNumber)
            return QString::number(number, 'f', m_field.decimals);
        return QStyledItemDelegate::displayText(value, locale);
    }

    const CustomField& field() const { return m_field; }

private:
    CustomField m_field;
    bool m_readOnly;
};

/// Keeps the user-defined columns of one grid hidden and delegated while its set is reopened with
/// other fields. The view holds its column delegates weakly, so deleting this object (and its
/// delegates) together with the grid needs no clean-up.
class CustomColumns final : public QObject
{
public:
    static constexpr const char* kObjectName = "customFieldColumns";

    CustomColumns(QTableView* grid, const DataSet& lines, const QList<CustomField>& fields, bool readOnly)
        : QObject(grid), m_grid(grid), m_lines(&lines), m_readOnly(readOnly)
    {
        setObjectName(QLatin1String(kObjectName));
        for (const CustomField& f : fields)
            m_delegates << new CustomFieldDelegate(f, readOnly, this);
        connect(grid->model(), &QAbstractItemModel::modelReset, this, &CustomColumns::apply);
        connect(&lines, &QObject::destroyed, this, [this] { m_lines = nullptr; });
        apply();
    }

    void apply()
    {
        release();
        if (!m_lines)
            return;
        for (CustomFieldDelegate* d : std::as_const(m_delegates)) {
            const int column = m_lines->fieldIndex(d->field().name);
            if (column < 0)
                continue;
            m_grid->setColumnHidden(column, true);
            m_grid->setItemDelegateForColumn(column, d);
            // On our grid an editable column has a blue title, which document windows lock on approval.
            if (auto* dataGrid = qobject_cast<DataGrid*>(m_grid.data()))
                dataGrid->setTitleColor(column, m_readOnly ? QColor() : QColor(Qt::blue));
            m_columns << column;
        }
    }

    /// Shows and undelegates the columns this made hidden.
    void release()
    {
        // The header may keep hidden sections by position across a reset: show again what this hid.
        if (m_grid)
            for (int column : std::as_const(m_columns)) {
                m_grid->setItemDelegateForColumn(column, nullptr);
                m_grid->setColumnHidden(column, false);
            }
        m_columns.clear();
    }

private:
    QPointer<QTableView> m_grid;
    const DataSet* m_lines;
    QList<CustomFieldDelegate*> m_delegates;
    QList<int> m_columns;
    bool m_readOnly;
};

} // namespace

void FillPeriodCombo(QComboBox* combo)
{
    combo->clear();
    combo->addItems(periodNames());
    combo->setCurrentIndex(0);
    combo->setMaxVisibleItems(20);
}

void ApplyPeriod(const QString& period, QDateTimeEdit* from, QDateTimeEdit* to)
{
    const std::optional<DateRange> range = periodRange(period, dm().context().workingDate);
    if (!range)
        return;
    from->setDate(range->from);
    to->setDate(range->to);
}

void FillDistinctItems(const QString& selectText, QComboBox* combo, const Params& params)
{
    FillDistinctItemsAll(selectText, combo, QString(), params);
}

void FillDistinctItemsAll(const QString& selectText, QComboBox* combo, const QString& mode, const Params& params)
{
    const QStringList items = distinctItems(selectText, params);
    combo->clear();
    if (mode == u"ALL")
        combo->addItem(QStringLiteral("全部"));
    combo->addItems(items);
}

void SimulateKeys(int key1, int key2, int key3, int key4)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    const int keys[] = {key1, key2, key3, key4};
    Qt::KeyboardModifiers held;
    // Each event carries the modifiers held before it, as the window system reports them; Qt then
    // counts a modifier key's own press as held and its release as let go.
    for (int key : keys) {
        if (key == 0)
            continue;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, held, textOf(key, held)));
        held |= modifierOf(key);
    }
    for (int key : keys) {
        if (key == 0)
            continue;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, held, textOf(key, held)));
        held &= ~modifierOf(key);
    }
}

void AddCustomFields(QTableView* grid, const DataSet& lines, const QString& mode)
{
    AddCustomFields(grid, lines, readCustomFields(), mode);
}

void AddCustomFields(QTableView* grid, const DataSet& lines, const QList<CustomField>& fields, const QString& mode)
{
    if (!grid->model()) {
        qCWarning(lcFormWidgets) << "AddCustomFields: the grid has no model";
        return;
    }
    // The fields keep their caption, visibility, read-only state and format by name, so a grid that
    // follows its fields (DataGrid) keeps them hidden and locked when the set is opened again.
    if (auto* model = qobject_cast<DataSetModel*>(grid->model()))
        for (const CustomField& f : fields) {
            FieldInfo info = model->fieldInfo(f.name);
            info.caption = f.caption;
            info.visible = false;
            info.readOnly = mode != u"0";
            info.size = f.width;
            if (f.kind == CustomField::Kind::Number) {
                info.kind = FieldKind::Number;
                info.decimals = f.decimals;
                info.displayFormat = numberFormat(f.decimals);
            } else {
                info.kind = FieldKind::Text;
            }
            model->setFieldInfo(f.name, info);
        }
    // Only CustomColumns objects carry this name.
    if (auto* previous = static_cast<CustomColumns*>(
            grid->findChild<QObject*>(QLatin1String(CustomColumns::kObjectName), Qt::FindDirectChildrenOnly))) {
        previous->release();
        delete previous;
    }
    new CustomColumns(grid, lines, fields, mode != u"0");
}

} // namespace foundation
