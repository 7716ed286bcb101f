#pragma once
// The widget side of the shared list unit: the pager bar of a paged list, the filter item combo and
// text box wired to it, the filter combos of product and partner lists, and category trees loaded
// one level at a time from a code table with a parent column `FL`.

#include "foundation/pickers/paging.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {

/// Hides the label and disables the four buttons when unpaged; otherwise shows the label text and
/// enables the buttons as `pagerView` says.
void ShowPager(QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next, QAbstractButton* last,
               QLabel* label, const PageState& state);

/// The pager of a paged window: "每页显示行数：" with `Edit_PageSize`, the buttons `spFirst` "首页",
/// `spPrior` "上页", `spNext` "下页", `spLast` "尾页" and the label `lbPageTotal`. It keeps the window's
/// paging state; every button and a changed page size ask the window to reload (`reloadRequested`),
/// and the window reloads with `openPage`.
class PagerBar : public QWidget
{
    Q_OBJECT
public:
    explicit PagerBar(QWidget* parent = nullptr);

    PageState& state() { return m_state; }
    const PageState& state() const { return m_state; }

    /// The window's page size at creation: its setting, capped under `ForcePage`, shown in
    /// `Edit_PageSize`. The setting is remembered for `savePageSize`.
    void loadPageSize(const PageSizeSetting& setting);
    /// Writes the page size to the setting given to `loadPageSize`; the window calls it on close.
    void savePageSize() const;
    /// Sets the page size and shows it in `Edit_PageSize`, without reloading.
    void setPageSize(int pageSize);

    /// Goes to page 1 and asks for a reload: after a category, filter or kind change.
    void reloadFromFirstPage();
    /// Opens the current page (`OpenPage`) with the hourglass cursor and shows the pager. Throws DbError.
    void openPage(DataSet& query, const PageSource& source, const Condition& condition);
    /// Shows the label and button states of the current state (`ShowPager`).
    void showPager();

    QLineEdit* pageSizeEdit() const { return m_pageSize; }
    QToolButton* firstButton() const { return m_first; }
    QToolButton* priorButton() const { return m_prior; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }
    QLabel* pageLabel() const { return m_label; }

    // Handlers of the pager's controls.
    void spFirstClick() { moveTo(PageMove::First); }
    void spPriorClick() { moveTo(PageMove::Prior); }
    void spNextClick() { moveTo(PageMove::Next); }
    void spLastClick() { moveTo(PageMove::Last); }
    /// Takes the typed page size (0 when empty, not a number or negative; not capped), goes to page 1
    /// and reloads.
    void Edit_PageSizeExit();

signals:
    void reloadRequested();

private:
    void moveTo(PageMove move);

    PageState m_state;
    PageSizeSetting m_setting;
    QLineEdit* m_pageSize = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prior = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QLabel* m_label = nullptr;
};

/// Replaces the combo's items by the partner filter items of the mode (0 plain, 1 member cards,
/// 2 members) and selects the first.
void FillPartnerFilterItems(QComboBox* combo, int mode);
/// Replaces the combo's items by the product filter items, with the account set's attribute
/// captions, and selects the first.
void FillProductFilterItems(QComboBox* combo);

/// The filter item combo and text box of a paged list. Choosing an item clears the text. A changed
/// text reloads page 1 at once while the list is unpaged; when paged, Enter in the text does. Unpaged,
/// Enter chooses the current row when the text is not empty and choosing is on, and otherwise moves to
/// the next control. Up and Down in the text move through the grid.
class FilterBox : public QObject
{
    Q_OBJECT
public:
    FilterBox(QComboBox* items, QLineEdit* text, PagerBar* pager, QAbstractItemView* grid, QObject* parent = nullptr);

    QString item() const;
    QString text() const;
    /// Pickers: Enter on a non-empty text of an unpaged list emits `chooseRequested`.
    void setChooseOnEnter(bool on) { m_chooseOnEnter = on; }
    /// Lists of many rows: an unpaged list is filtered once the typing pauses (or at Enter), not
    /// at every key typed.
    void setFilterWhenTypingPauses(bool on) { m_waitForPause = on; }

    // Handlers of the filter controls.
    void ComboBox_FilterItemsChange();
    void Edit_FilterContentChange();

signals:
    void chooseRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QComboBox> m_items;
    QPointer<QLineEdit> m_text;
    QPointer<PagerBar> m_pager;
    QPointer<QAbstractItemView> m_grid;
    bool m_chooseOnEnter = false;
    bool m_typed = false; ///< the text change under way comes from a key typed
    bool m_waitForPause = false;
    /// Started by each key typed into an unpaged list's filter; the list is filtered when it runs out.
    QTimer m_typingPause;
    static constexpr int kTypingPauseMs = 300;
};

/// The data role that holds a category node's code.
inline constexpr int kCategoryCodeRole = Qt::UserRole;
/// The code a category node carries; empty for no node.
QString categoryCode(const QTreeWidgetItem* node);

/// Clears and fills a read-only category tree from `table` (a code table with `BM`, `MC`, `FL`,
/// `QY_FLAG`): a root with `rootCaption` ("%" in modes 1 and 2, "*" in mode 0) and below it the
/// top-level rows ("*" in `FL`), enabled only except in mode 0, captioned code + "." + name. An empty
/// table first gets the row "01" "第一类" (a failed write is ignored). Mode 1 adds one node per product
/// category missing from `BM_SPLB` and the command nodes "新增类别" ("AddNewCode") and "刷新列表"
/// ("RefreshTreeView"). The tree's "tag" property is 1 while it is built; the root is expanded and
/// made current before it returns to 0. False, with the tree as it was, when the rows cannot be read
/// (`readCategoryTree` has warned of it).
bool BuildCategoryTree(QTreeWidget* tree, const QString& rootCaption, int mode, const QString& table);
/// Loads the children of the current node with `FL` = `parentCode` (enabled only when `enabledOnly`
/// is 1) and expands it. Without a sender the node's children are dropped first, so they load again;
/// a node that has children loads nothing. False when there is no node or the rows cannot be read
/// (`readChildCategories` has warned of it).
bool ExpandCategoryNode(QObject* sender, QTreeWidget* tree, const QString& parentCode, const QString& table,
                        int enabledOnly);

} // namespace foundation
