#pragma once
// The rules of the stock picker and of the product search, apart from their windows: the options a
// document hands the stock picker, the columns it hides, the paged list of enabled products with the
// available quantity of one warehouse, the ticked codes, and the search for a product among the
// lines of an open document. Database work goes through the current account set of the data module.

#include "foundation/db/data_set.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/pickers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace foundation {

class NumericInputHooks;

/// The document kinds the stock picker tells apart.
inline const QString kCounterSaleKind = QStringLiteral("XSD");
inline const QString kSalesOrderKind = QStringLiteral("XDD");

/// What a document asks of the stock picker: the leading entries of its selection list.
struct StockPickerOptions
{
    QString warehouse;   ///< `CKBM` whose stock is listed
    QString priceColumn; ///< the document's price column, "CBJJ" read as `LSJ`; empty for none
    QString kind;        ///< "XSD", "XDD" or empty
    bool singleChoice = false;

    /// Entry 0 the warehouse, 1 the price column (empty or blank for none), 2 the kind, 3 "0" for
    /// single choice (anything else or missing: multiple choice).
    static StockPickerOptions fromList(const QStringList& list);
};

/// The extra cost columns of the picker's grid, bracketed: the quantity `SL` in a counter sale of an
/// operator without `POS_SEE_KCSL`, and, when the document names a price column, every other sale
/// price. Like every cost column they are hidden only from an operator without the cost right.
QString stockPickerExtraCostFields(const StockPickerOptions& options, bool seesCounterStock);
/// The sale prices shown to every operator: the document's price column and the retail price.
QString stockPickerShownPrices(const StockPickerOptions& options);

/// The fields of the list in grid order: the check mark `XZ`, the product columns and `SL`.
const QStringList& stockPickerFields();

/// The stock list: what it selects from, and its condition.
struct StockListQuery
{
    PageSource source;
    Condition condition;
};

/// `GetCmd`: the products of `BM_SP` joined with the summed available quantity `SL` of the
/// warehouse's stock rows — an inner join, which lists only products with such rows, unless negative
/// stock is allowed or the document is a sales order; rows with `KYSL` not above 0 are summed only
/// when negative stock is allowed. The condition keeps enabled products of the category (a code
/// prefix) and the filter. Paged by product code; the record count leaves the page out.
StockListQuery GetCmd(const Dialect& dialect, const StockPickerOptions& options, bool allowNegativeStock,
                      const QString& category, const Condition& filter);

/// The stock picker's list and the codes ticked in it.
class StockPicker
{
public:
    explicit StockPicker(StockPickerOptions options);
    StockPicker(const StockPicker&) = delete;
    StockPicker& operator=(const StockPicker&) = delete;

    const StockPickerOptions& options() const { return m_options; }
    DataSet& products() { return m_products; }
    const DataSet& products() const { return m_products; }

    /// `ShowGoodsInfo`: opens one page of the category's products under the product filter (alias
    /// "S"), with the account set's negative-stock option and the hourglass while it reads. False
    /// after a database failure's warning.
    bool load(PageState& state, const QString& category, const QString& filterItem, const QString& filterText);

    /// The codes chosen, in the order they were ticked.
    const QStringList& chosen() const { return m_chosen; }
    /// `BM` of a row; empty outside the list.
    QString code(int row) const;
    /// The check mark: "T" when the row's code is chosen, else "F".
    QString SQL_BM_SPCalcFields(int row) const;
    /// A click in the check-mark column (multiple choice only): ticks or unticks the row.
    void toggle(int row);
    /// "全选(&C)": every code of the loaded page not chosen yet, in page order.
    void chooseAll();
    /// "全撤(&R)": every code of the loaded page.
    void removeAll();
    /// Choosing: with nothing ticked the current row's code is taken; true when a code is chosen.
    bool choose(int currentRow);

private:
    StockPickerOptions m_options;
    DataSet m_products;
    QStringList m_chosen;
};

/// The product pickers the product search uses, handed in by its caller.
struct ProductSearchPickers
{
    /// `ChooseProductFromList` over two or more matches: the row chosen, nullopt when cancelled.
    std::function<std::optional<int>(DataSet& matches, const QString& priceColumns)> chooseFromList;
    /// `ChooseProducts` in single choice: the code chosen, nullopt when cancelled.
    std::function<std::optional<QString>()> chooseProduct;
};

/// The product search's pickers taken from the program's picker service, as every document window
/// hands them in.
ProductSearchPickers servicePickersForSearch();

/// The lines of an open document as the product search walks them.
struct DocumentLines
{
    DataSet* lines = nullptr;
    int currentRow = 0; ///< the document's current line; the search leaves it on the line it found
    /// Told every line the search moves to, so the document's grid follows; may be empty.
    std::function<void(int row)> moved;
    /// The document's checks of typed numbers; the counted quantity `SPSL` goes through them.
    const NumericInputHooks* hooks = nullptr;
};

/// The search for a product among a document's lines; in a stock count it also takes the counted
/// quantity of the line found. Messages go through the program's prompter.
class ProductSearch
{
public:
    static constexpr int kStockCountMode = 1;

    /// `lines` must outlive the search.
    ProductSearch(DocumentLines& lines, int mode);

    bool countsStock() const { return m_mode == kStockCountMode; }
    int currentRow() const { return m_lines.currentRow; }
    const QString& productText() const { return m_text; }
    const QString& productName() const { return m_name; }
    bool startsAtFirstLine() const { return m_fromFirstLine; }
    /// "从开始处搜索[&S]" or "搜索下一处[&N]".
    QString searchCaption() const;

    /// `Edit_SPBMChange`: a new text in the product box clears the name and restarts at the first line.
    void setProductText(const QString& text);

    enum class LookUp { Chosen, NoMatch, Cancelled };
    struct LookUpResult
    {
        LookUp outcome = LookUp::Cancelled;
        PickedCode product;
    };
    /// The product a text stands for: by code, barcode or pinyin initials (by code only when asked);
    /// no match warns "无符合条件的商品！"; several go to the quick list. A database failure is warned
    /// of and counts as cancelled.
    LookUpResult lookUp(const QString& text, bool codeOnly, const ProductSearchPickers& pickers);

    enum class Search { Found, NotFound, NoProduct, Stopped };
    /// A product was chosen and its code put into the box: its name is kept, and in a stock count the
    /// search runs from the first line; the counted quantity then edits the line found, or nothing.
    /// The outcome of that search; nullopt when none ran.
    std::optional<Search> productChosen(const PickedCode& product);
    /// The search button: the next line, from the first or after the current one, whose `SPBM`
    /// equals the box text. NoProduct: "请先选择商品！"; NotFound (from the first line):
    /// "没有搜索到该商品！"; at the end of a next search the question to start again (No: Stopped).
    /// A walk that finds nothing leaves the cursor on the last line.
    Search search();

    /// The quantity box edits the current line's `SPSL` (stock count only).
    bool quantityBound() const { return m_quantityBound; }
    /// `SPSL` of the current line when bound; null otherwise.
    QVariant countedQuantity() const;
    /// Typed into the quantity box: the document's checks take the text, or else it is checked as a
    /// quantity. False when unbound or refused.
    bool setCountedQuantity(const QString& text);

private:
    /// The first line from `start` whose product code is the box text; -1 when none.
    int findLine(int start) const;
    void moveTo(int row);

    DocumentLines& m_lines;
    int m_mode;
    QString m_text;
    QString m_name;
    bool m_fromFirstLine = true;
    bool m_quantityBound;
};

} // namespace foundation
