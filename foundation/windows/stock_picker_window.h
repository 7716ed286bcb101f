#pragma once
// The stock picker "<<商品资料>>选择" — enabled products with the available quantity of one warehouse,
// by category, paged and filtered, read-only, one or several chosen — and the product search "搜索商品"
// over the lines of an open document. The rules are in stock_picker.h; these windows bind them.

#include "foundation/pickers/stock_picker.h"
#include "foundation/windows/picker_dialog.h"

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeWidget;

namespace foundation {

class TFormChoiceSP_KC : public PickerDialog
{
    Q_OBJECT
public:
    /// The product histories of the grid's pop-up menu; their windows belong to later subsystems.
    enum class History { Receipts, Sales, BorrowedIn, LentOut, Quotations, StockDistribution };
    /// Opens a history modally with its arguments: product name, product code, "全部" and "%" for the
    /// first four, name and code for the quotations, the code alone for the stock distribution.
    using HistoryOpener = std::function<void(History history, const QStringList& arguments, QWidget* parent)>;
    /// Installed by the program at start; without one the pop-up's items are disabled.
    static void setHistoryOpener(HistoryOpener opener);

    /// `FormCreate` for the document's options: builds the category tree, which loads the first page.
    /// Not `opened` when the tree cannot be read.
    explicit TFormChoiceSP_KC(const StockPickerOptions& options, QWidget* parent = nullptr);
    ~TFormChoiceSP_KC() override;

    StockPicker& picker() { return m_picker; }
    /// The extra cost columns the grid style and the column setup were given.
    const QString& extraCostFields() const { return m_extraCostFields; }

    PagerBar* pager() const { return m_pager; }
    FilterBox* filter() const { return m_filter; }
    QComboBox* filterItems() const { return m_filterItems; }
    QLineEdit* filterText() const { return m_filterText; }
    QTreeWidget* categoryTree() const { return m_tree; }
    QToolButton* chooseAllButton() const { return m_chooseAll; } ///< "全选(&C)"
    QToolButton* removeAllButton() const { return m_removeAll; } ///< "全撤(&R)"
    QMenu* historyMenu() const { return m_historyMenu; }
    /// The category whose products are listed ("%" for all).
    const QString& category() const { return m_category; }
    void setCurrentRow(int row);

    /// Reloads the current page of the category under the filter.
    bool ShowGoodsInfo();
    /// The current category node was changed: its products from page 1.
    void tv_lbChange();
    /// A category node was clicked: its children are loaded once.
    void tv_lbClick();
    /// "选中[&O]": with nothing ticked the current row is chosen; closes with OK once a code is chosen.
    void tbChoiceClick() override;
    /// "表栏[&B]": the column setup, keeping the extra cost columns and the single choice's hidden mark.
    void tbBLClick();
    /// "热键[&H]"
    void tbHotKeyClick();
    void tbExitClick() { reject(); }
    void spChoiceAllClick();
    void spRemoveALLClick();
    /// A click in the check-mark column ticks or unticks the row (multiple choice).
    void DBGridEh1CellClick(const QModelIndex& index);
    /// A double click always chooses.
    void DBGridEh1DblClick() { tbChoiceClick(); }

    // The pop-up menu of the grid; nothing happens on a row without a code.
    void RKJLClick(); ///< "采购记录(&J)", only with the cost right
    void XSJLClick(); ///< "销售记录(&X)"
    void JRJLClick(); ///< "借入记录(&R)"
    void JCJLClick(); ///< "借出记录(&C)"
    void BJJLClick(); ///< "报价记录(&B)"
    void KCFBClick(); ///< "库存分布(&F)"

private:
    void buildLayout();
    void setupColumns();
    void hideMarkInSingleChoice();
    void refreshMarks();
    void openHistory(History history, bool withWarehouse);

    StockPicker m_picker;
    QString m_extraCostFields;
    QString m_category = QStringLiteral("%");
    QTreeWidget* m_tree;
    QToolButton* m_chooseAll;
    QToolButton* m_removeAll;
    QMenu* m_historyMenu = nullptr;
};

class TFormSearchSP : public QDialog
{
    Q_OBJECT
public:
    /// Mode 1 (a stock count not yet approved) shows the counted-quantity box. `lines` must outlive
    /// the window.
    TFormSearchSP(DocumentLines& lines, int mode, ProductSearchPickers pickers, QWidget* parent = nullptr);
    ~TFormSearchSP() override;

    ProductSearch& search() { return m_search; }
    QLineEdit* productBox() const { return m_product; } ///< "商品名称(F1)："
    QLabel* productName() const { return m_name; }
    QLineEdit* quantityBox() const { return m_quantity; } ///< "实盘数量(F2)："
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* exitButton() const { return m_exitButton; }

    /// The product box was edited: the name goes and the search starts at the first line again.
    void Edit_SPBMChange();
    /// Leaving the product box with a text that is not the product shown looks the product up.
    void Edit_SPBMExit();
    /// The button beside the product box: a product from the product picker, looked up by code.
    void btCodeClick();
    /// The search button.
    void BitBtn1Click();
    void BitBtn2Click() { reject(); }
    /// F1 goes to the product box, F2 to the quantity box when shown; true when used.
    bool FormKeyDown(int key);
    /// Enter moves to the next control; true when used.
    bool FormKeyPress(QWidget* focused, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout(int mode);
    /// Looks the text up and takes the product chosen.
    void lookUp(const QString& text, bool codeOnly);
    void showSearchState();
    void showQuantity();
    void takeQuantity();
    void clearProductBox();

    ProductSearch m_search;
    ProductSearchPickers m_pickers;
    QLineEdit* m_product;
    QToolButton* m_codeButton;
    QLabel* m_name;
    QLabel* m_quantityLabel;
    QLineEdit* m_quantity;
    QPushButton* m_searchButton;
    QPushButton* m_exitButton;
};

/// `ChooseStockProducts`: shows the stock picker modally for the document's options (read from its
/// selection list with `StockPickerOptions::fromList`) and returns the chosen codes in ticking order;
/// nullopt when it closed without OK. A database failure is shown and chooses nothing.
std::optional<QStringList> showStockPicker(const StockPickerOptions& options, QWidget* parent = nullptr);

/// `SearchProduct`: shows the product search modally over the document's lines; mode 1 in a stock
/// count not yet approved, else 0. `lines.currentRow` is left on the line found.
void showProductSearch(DocumentLines& lines, int mode, const ProductSearchPickers& pickers, QWidget* parent = nullptr);

} // namespace foundation
