#pragma once
// The cell editors of a document window's line grid: every cell is typed as text and handed to the
// window, which passes it to its model; a cell the window gives a button (the product code, a kind's
// look-up column) gets the typed text and the button side by side.

#include <QStyledItemDelegate>

namespace documents {

class DocumentWindow;

class LineCellEditor final : public QStyledItemDelegate
{
public:
    explicit LineCellEditor(DocumentWindow* window);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    /// A cell with a button is widened until its text shows a whole code.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    /// An untouched cell commits nothing.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DocumentWindow* m_window;
};

} // namespace documents
