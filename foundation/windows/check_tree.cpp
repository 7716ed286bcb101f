// The check-box tree: a two-state box on every node, with the subtree and parent rules applied
// after a left click on a box.

#include "foundation/windows/check_tree.h"

#include <QMouseEvent>

namespace foundation {

namespace {

/// Gives every node of the subtree a two-state box (unticked when it has none yet), so a node never
/// shows a partial state and Qt never derives a parent's state from its children.
void prepareSubtree(QTreeWidgetItem* node)
{
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~(Qt::ItemIsAutoTristate | Qt::ItemIsUserTristate));
    if (!node->data(0, Qt::CheckStateRole).isValid())
        node->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < node->childCount(); ++i)
        prepareSubtree(node->child(i));
}

bool isTicked(const QTreeWidgetItem* node)
{
    return node && node->checkState(0) == Qt::Checked;
}

void setTicked(QTreeWidgetItem* node, bool ticked)
{
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

bool anyChildTicked(const QTreeWidgetItem* node)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (isTicked(node->child(i)))
            return true;
    }
    return false;
}

/// Depth first, every descendant takes the given state.
void setDescendantsTicked(QTreeWidgetItem* node, bool ticked)
{
    for (int i = 0; i < node->childCount(); ++i) {
        setTicked(node->child(i), ticked);
        setDescendantsTicked(node->child(i), ticked);
    }
}

} // namespace

TMyTreeView::TMyTreeView(QWidget* parent) : QTreeWidget(parent) {}

bool TMyTreeView::GetChecked(const QTreeWidgetItem* node) const
{
    return isTicked(node);
}

void TMyTreeView::SetChecked(QTreeWidgetItem* node, bool ticked)
{
    if (node)
        setTicked(node, ticked);
}

void TMyTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt toggles a box on the release of a left click on it, never for a right click or a click on
    // the text; the tree's rules follow exactly that toggle.
    QTreeWidgetItem* node = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    const bool before = isTicked(node);
    QTreeWidget::mouseReleaseEvent(event);
    if (node && isTicked(node) != before)
        boxClicked(node);
}

void TMyTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeWidget::rowsInserted(parent, start, end);
    for (int row = start; row <= end; ++row) {
        if (QTreeWidgetItem* node = itemFromIndex(model()->index(row, 0, parent)))
            prepareSubtree(node);
    }
}

void TMyTreeView::boxClicked(QTreeWidgetItem* node)
{
    const bool check = isTicked(node);
    emit OnCheckCilck(node, check);

    // Only the direct parent follows; a cleared node leaves it as it is while another child is ticked.
    if (QTreeWidgetItem* parentNode = node->parent()) {
        if (check)
            setTicked(parentNode, true);
        else if (!anyChildTicked(parentNode))
            setTicked(parentNode, false);
    }
    setDescendantsTicked(node, check);
}

} // namespace foundation
