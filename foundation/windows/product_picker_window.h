#pragma once
// The full product picker "<<商品资料>>选择" — products of a category, paged and filtered, ticked one
// by one or a page at a time, added and edited in place — and the quick list of the products a
// typed text matched. The rules are in product_picker.h; these windows bind them.

#include "foundation/pickers/product_picker.h"
#include "foundation/windows/picker_dialog.h"

#include <optional>

class QCheckBox;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace foundation {

class TFormChoiceSP : public PickerDialog
{
    Q_OBJECT
public:
    /// Builds the window (`FormCreate`), which selects the tree's root and loads the first list. Not
    /// `opened` when the list or the category tree cannot be read.
    explicit TFormChoiceSP(const ProductPickerOptions& options, QWidget* parent = nullptr);
    ~TFormChoiceSP() override;

    ProductPicker& picker() { return m_picker; }
    /// The codes chosen, in ticking order; meaningful once the window closed with OK.
    const QStringList& chosen() const { return m_picker.selection(); }

    PagerBar* pager() const { return m_pager; }
    QTreeWidget* categoryTree() const { return m_tree; }
    QComboBox* filterItems() const { return m_filterItems; }
    QLineEdit* filterText() const { return m_filterText; }
    QCheckBox* doubleClickChooses() const { return m_doubleClick; } ///< "双击选中"
    QToolButton* selectAllButton() const { return m_selectAll; }    ///< "全选(&C)"
    QToolButton* removeAllButton() const { return m_removeAll; }    ///< "全撤(&R)"
    QToolButton* copyButton() const { return m_copy; }              ///< "整行复制(&F)"
    QToolButton* pasteButton() const { return m_paste; }            ///< "整行粘贴(&N)"
    /// The grid's pop-up menu of product histories.
    QMenu* historyMenu() const { return m_history; }
    void setCurrentRow(int row);
    /// Makes the node of a category code current, as a click would; false when the tree has not
    /// loaded such a node.
    bool selectCategory(const QString& code);

    /// Reloads the list; unsaved changes are settled first. False when a failed save stopped it.
    bool ShowGoodsInfo();
    /// The current node changed: its category, page 1, the list reloaded.
    void tv_lbChange();
    /// A node was clicked: its sub-categories are loaded once.
    void tv_lbClick();
    /// Posts the grid's open edit and saves the list; true once written.
    bool Save();
    void tbSaveClick() { Save(); }
    /// "选中[&O]", "+", a double click while "双击选中" is ticked: with nothing ticked the current row
    /// is chosen; the window closes with OK once a code is chosen.
    void tbChoiceClick() override;
    /// "简拼[&J]": the pinyin initials of the loaded rows made anew.
    void tbJPClick();
    /// "表栏[&B]": the column setup; the check mark stays hidden in single choice.
    void tbBLClick();
    /// "热键[&H]"
    void tbHotKeyClick();
    void tbExitClick() { reject(); }
    void spChoiceAllClick();
    void spRemoveALLClick();
    void sbCopyClick();
    void sbPasteClick();
    /// A click in the check-mark column ticks or unticks the row (multiple choice).
    void DBGridEh1CellClick(int row, int column);
    void DBGridEh1DblClick();

    // The list's edit events.
    bool SQL_BM_SPBeforeInsert();
    void SQL_BM_SPAfterInsert(int row);
    bool SQL_BM_SPBeforeDelete(int row);
    void SQL_BM_SPAfterScroll(int row);
    bool SQL_BM_SPBMSetText(int row, const QString& text);
    void SQL_BM_SPTMSetText(int row, const QString& text);
    void SQL_BM_SPMCChange(int row, const QString& name);
    /// Text typed into `SX02`, `SX03` or `JLDW`.
    bool lookUpSetText(int row, const QString& field, const QString& text);
    /// `CheckNumeric` on a money field.
    bool CheckNumeric(int row, const QString& field, const QString& text);
    /// The ellipsis button of `SX02`, `SX03` or `JLDW` on a row.
    bool DBGridEh1EditButtonClick(int row, const QString& field);

    /// The navigator's insert: a new product in the selected leaf category at the end of the list.
    void insertProduct();
    /// The navigator's delete of the current row, after the delete check.
    void deleteProduct();

protected:
    DataSet* editedRows() override { return &m_picker.products(); }
    bool saveEdits() override { return Save(); }
    /// A refused OK close takes back the code that choosing added.
    void closeRefused(int result) override;

private:
    void FormCreate();
    void buildLayout();
    void setupColumns();
    void keepCheckMarkHidden();
    void refreshMarks();
    void showCategory(QTreeWidgetItem* node);

    ProductPicker m_picker;
    QStringList m_beforeChoice;
    QTreeWidget* m_tree;
    QCheckBox* m_doubleClick;
    QToolButton* m_selectAll;
    QToolButton* m_removeAll;
    QToolButton* m_copy;
    QToolButton* m_paste;
    QToolButton* m_insert;
    QToolButton* m_delete;
    QMenu* m_history;
    QTreeWidgetItem* m_shownNode = nullptr;
};

/// The quick list "<<商品资料>>选择" over the matches of a typed text, read-only: a double click,
/// Enter, "+" or "选中(&O)" confirm; Esc closes.
class TFormShowSP : public QuickListDialog
{
    Q_OBJECT
public:
    TFormShowSP(DataSet& matches, const QString& priceColumns, QWidget* parent = nullptr);
};

/// `ChooseProducts`: shows the full picker modally and returns the codes chosen with OK, in ticking
/// order (at least one); nullopt when it was not closed with OK. A database failure is shown and
/// chooses nothing.
std::optional<QStringList> showProductPicker(const ProductPickerOptions& options, QWidget* parent = nullptr);

/// `ChooseProductFromList`: with fewer than two matches nothing is shown (row 0, or nullopt for
/// none). Otherwise the quick list shows the matches with the allowed price columns (comma-separated,
/// may be empty) and returns the confirmed row; when it is not confirmed the matches are cleared and
/// nullopt comes back.
std::optional<int> showProductList(DataSet& matches, const QString& priceColumns, QWidget* parent = nullptr);

} // namespace foundation
