/*
 * Builds the in-place editors of a line grid and carries what is typed in them to the document
 * window. createEditor() makes either a plain text box or one with a button beside it, and
 * textOf() lets the other methods treat both shapes alike. Changed text goes to the window's
 * setCellText(), not into the model from here.
 */
#include "documents/windows/line_cell_editor.h"

#include "documents/windows/document_window.h"
#include "foundation/db/data_set.h"
#include "foundation/db/data_set_model.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace documents {
namespace {

using foundation::DataSetModel;
using foundation::FieldInfo;
using foundation::FieldKind;

/// The characters of a code the text of a cell with a button shows while it is typed.
constexpr int kCodeCharacters = 20;

/// The editor of a cell with a button: the typed text and the button that opens the cell's picker.
class ButtonCellEditor final : public QWidget
{
public:
    explicit ButtonCellEditor(QWidget* parent)
        : QWidget(parent), m_text(new QLineEdit(this)), m_button(new QToolButton(this))
    {
        m_button->setObjectName(QStringLiteral("ellipsis"));
        m_button->setText(QStringLiteral("…"));
        m_button->setFocusPolicy(Qt::NoFocus);
        m_text->setFrame(false);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_button);
        // The focus given to the whole editor lands in the text, so typing starts there at once.
        setFocusProxy(m_text);
    }

    QLineEdit* text() const { return m_text; }
    QToolButton* button() const { return m_button; }

private:
    QLineEdit* m_text;
    QToolButton* m_button;
};

QLineEdit* textOf(QWidget* editor)
{
    // ButtonCellEditor declares no Q_OBJECT, so qobject_cast cannot be used for it. Any other
    // widget, or null, gives null, which the callers check.
    if (auto* withButton = dynamic_cast<ButtonCellEditor*>(editor))
        return withButton->text();
    return qobject_cast<QLineEdit*>(editor);
}

} // namespace

LineCellEditor::LineCellEditor(DocumentWindow* window) : QStyledItemDelegate(window), m_window(window) {}

QWidget* LineCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto* fields = qobject_cast<const DataSetModel*>(index.model());
    const QString field = fields ? fields->fieldName(index.column()) : QString();
    QWidget* editor = nullptr;
    QLineEdit* text = nullptr;
    // An empty function means the cell has no button and gets the plain text box.
    if (std::function<void()> click = m_window->cellButton(field)) {
        auto* withButton = new ButtonCellEditor(parent);
        QObject::connect(withButton->button(), &QToolButton::clicked, withButton, std::move(click));
        editor = withButton;
        text = withButton->text();
    } else {
        text = new QLineEdit(parent);
        text->setFrame(false);
        editor = text;
    }
    const FieldInfo info = fields ? fields->fieldInfo(field) : FieldInfo();
    if (info.kind == FieldKind::Text && info.size > 0)
        text->setMaxLength(info.size);
    // The text box is watched, not the wrapper around it, because the keys arrive where the focus
    // is.
    m_window->watchKeys(text);
    return editor;
}

// setText() also clears the modified flag, so after loading only the user's own typing counts as a
// change in setModelData().
void LineCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (QLineEdit* text = textOf(editor))
        text->setText(index.data(Qt::DisplayRole).toString());
}

void LineCellEditor::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    auto* withButton = dynamic_cast<ButtonCellEditor*>(editor);
    if (!withButton)
        return;
    // The button takes part of the cell; the text beside it keeps room for the whole code.
    const QFontMetrics metrics = withButton->text()->fontMetrics();
    // With digits 8 wide, an average character of 6 and a button of 20, this is 160 + 12 + 20 =
    // 192: a cell 100 wide is widened to 192, one of 250 stays.
    const int wanted = metrics.horizontalAdvance(QString(kCodeCharacters, QLatin1Char('0'))) +
                       2 * metrics.averageCharWidth() + withButton->button()->sizeHint().width();
    if (editor->width() < wanted)
        editor->resize(wanted, editor->height());
}

void LineCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* fields = qobject_cast<const DataSetModel*>(model);
    QLineEdit* text = textOf(editor);
    if (!fields || !text || !text->isModified())
        return;
    // Cleared before the hand-over, so a repeated commit without further typing stops at the check
    // above.
    text->setModified(false);
    m_window->setCellText(index.row(), fields->fieldName(index.column()), text->text());
}

} // namespace documents
