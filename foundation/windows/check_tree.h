#pragma once
// The check-box tree: a box on every node, where ticking a node ticks or clears its whole subtree and
// its direct parent follows its children. Used where a user ticks items of a hierarchy (menu rights).

#include <QTreeWidget>

class QMouseEvent;

namespace foundation {

/// A tree with a two-state check box on every node (column 0). Qt's automatic tri-state is not used:
/// a left click on a node's box, after the box toggles, fires `OnCheckCilck`, then updates the
/// node's direct parent (ticked when the node is ticked; cleared when it is cleared and no child of
/// the parent is ticked) and gives every descendant the node's state. A click on the text or with the
/// right button changes nothing; Space toggles only the current node's box; neither fires the event.
class TMyTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget* parent = nullptr);

    /// True when the node is ticked; false for no node.
    bool GetChecked(const QTreeWidgetItem* node) const;
    /// Ticks or clears the node's box only: no event, parent and children unchanged. Nothing for no node.
    void SetChecked(QTreeWidgetItem* node, bool ticked);

signals:
    /// A left click on `node`'s box; `check` is its state after the click.
    void OnCheckCilck(QTreeWidgetItem* node, bool check);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void boxClicked(QTreeWidgetItem* node);
};

} // namespace foundation
