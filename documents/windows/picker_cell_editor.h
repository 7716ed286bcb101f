#pragma once
// The cell editors of a grid outside the document windows (the count sheet's, the product
// definitions'): typed text goes to the window, one look-up column gets the picker's button beside
// it. The document windows' own are LineCellEditor.

#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace documents::panel {

/// The cell editors of a window's grid: typed text goes to the window, and the cell of `pickerField`
/// has the picker's button beside its text. The window offers watchKeys() and setCellText().
template <class Window> class PickerCellEditor final : public QStyledItemDelegate
{
public:
    PickerCellEditor(Window* window, QString pickerField, void (Window::*pick)())
        : QStyledItemDelegate(window), m_window(window), m_pickerField(std::move(pickerField)), m_pick(pick)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto* fields = qobject_cast<const foundation::DataSetModel*>(index.model());
        const QString field = fields ? fields->fieldName(index.column()) : QString();
        auto* text = new QLineEdit;
        text->setFrame(false);
        const foundation::FieldInfo info = fields ? fields->fieldInfo(field) : foundation::FieldInfo();
        if (info.kind == foundation::FieldKind::Text && info.size > 0)
            text->setMaxLength(info.size);
        m_window->watchKeys(text);
        if (field.compare(m_pickerField, Qt::CaseInsensitive) != 0) {
            text->setParent(parent);
            return text;
        }
        auto* editor = new QWidget(parent);
        auto* button = new QToolButton(editor);
        button->setObjectName(QStringLiteral("ellipsis"));
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(text, 1);
        layout->addWidget(button);
        editor->setFocusProxy(text);
        QObject::connect(button, &QToolButton::clicked, m_window, m_pick);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (QLineEdit* text = textOf(editor))
            text->setText(index.data(Qt::DisplayRole).toString());
    }

    /// An untouched cell commits nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* fields = qobject_cast<const foundation::DataSetModel*>(model);
        QLineEdit* text = textOf(editor);
        if (!fields || !text || !text->isModified())
            return;
        text->setModified(false);
        m_window->setCellText(index.row(), fields->fieldName(index.column()), text->text());
    }

private:
    static QLineEdit* textOf(QWidget* editor)
    {
        if (auto* text = qobject_cast<QLineEdit*>(editor))
            return text;
        return editor ? editor->findChild<QLineEdit*>() : nullptr;
    }

    Window* m_window;
    QString m_pickerField;
    void (Window::*m_pick)();
};

} // namespace documents::panel
