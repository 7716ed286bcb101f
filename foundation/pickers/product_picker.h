#pragma once
// The rules of the full product picker and of the quick product list, apart from their windows:
// the caller's options, the list of one category a page at a time, the codes ticked in order, new
// products in a leaf category, typed codes, barcodes, names, prices and attribute look-ups, deletes,
// the row copy, saving, and the fields the quick list shows. Database work goes through the current
// account set of the data module.

#include "foundation/db/data_set.h"
#include "foundation/pickers/paging.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace foundation {

class DataSetModel;

/// Entry 0 of a selection list that asks for the add-a-product mode.
inline const QString kAddNewCode = QStringLiteral("@@AddNewCode@@");
/// The code and caption of the category tree's root, which lists every categorised product.
inline const QString kRootCategory = QStringLiteral("%");
inline const QString kCategoryRootCaption = QStringLiteral("商品类别");

/// What the caller asks of the full picker.
struct ProductPickerOptions
{
    QString supplier;     ///< the document's supplier; limits the list while `LIMIT_GHS` is on
    bool addMode = false; ///< an empty list in which products are added
    bool singleChoice = false;
};

/// Reads the options from the leading entries of a selection list and clears it: entry 0 is a
/// supplier code, `kAddNewCode` or empty; entry 1 "0" asks for single choice.
ProductPickerOptions takeProductPickerOptions(QStringList& selection);

/// The product fields the picker loads, in the order its grid shows them, after the check mark `XZ`.
const QStringList& productPickerFields();
/// The money fields, which take typed numbers through the numeric check.
const QStringList& productMoneyFields();

/// The enabled products of a category ("%" for all categorised ones), of one supplier when
/// `supplier` is not empty, narrowed by a product filter item and text (no alias).
Condition productListCondition(const QString& category, const QString& supplier, const QString& filterItem,
                               const QString& filterText);

/// The category node chosen in the tree: its code, caption and whether it has sub-categories.
struct ProductCategory
{
    QString code = kRootCategory;
    QString caption = kCategoryRootCaption;
    bool hasChildren = false;
};

/// The picker's list, its edits and the codes chosen. The list is edited in memory; edits reach the
/// database only through `save`, never through choosing.
class ProductPicker
{
public:
    explicit ProductPicker(ProductPickerOptions options = {});
    virtual ~ProductPicker();
    ProductPicker(const ProductPicker&) = delete;
    ProductPicker& operator=(const ProductPicker&) = delete;

    /// Opens the list empty with its fields. False, after its warning, when the account set cannot be
    /// read.
    bool start();

    const ProductPickerOptions& options() const { return m_options; }
    DataSet& products() { return m_products; }
    const DataSet& products() const { return m_products; }

    const ProductCategory& category() const { return m_category; }
    void setCategory(const ProductCategory& category) { m_category = category; }

    /// Reopens the list: in add mode empty, otherwise one page of the category's products under the
    /// supplier limit and the filter, with the hourglass while it reads. False after a database
    /// failure's warning.
    bool load(PageState& state, const QString& filterItem, const QString& filterText);

    /// The codes chosen so far, in the order they were ticked.
    const QStringList& selection() const { return m_selection; }
    void setSelection(const QStringList& codes);
    /// The check mark of a row: "T" when its code is chosen, else "F".
    QString mark(int row) const;
    /// Multiple choice: ticks the row's code, or unticks it when it is chosen. Single choice: nothing.
    void toggle(int row);
    /// "全选(&C)": adds every code of the loaded page not chosen yet, in page order.
    void selectPage();
    /// "全撤(&R)": removes every code of the loaded page.
    void clearPage();
    /// Choosing: with nothing chosen yet the row's code (when it has one) is taken. True when a code
    /// is chosen, so the picker may close with OK.
    bool choose(int row);

    /// Before an insert: refused, with its message, under the root and under a category that has
    /// sub-categories; otherwise the code and unit of the last row are remembered.
    bool beforeInsert();
    /// The row the list moved to; its unit goes to the next new product.
    void rowReached(int row);
    /// After an insert: the category's next free code, the category, the remembered unit and the
    /// flags of a new product. False outside the list, or after a database failure's warning.
    bool fillNewProduct(int row);
    /// `beforeInsert`, a new row at the end and `fillNewProduct`; -1 when the insert was refused.
    int appendProduct();

    /// A typed code: an empty text is ignored, an existing code refused with its message; true when
    /// the code was taken; false too after a database failure's warning.
    bool setCode(int row, const QString& text);
    /// A typed barcode: a non-empty one first goes through `CheckBarcode`; unless that handled it the
    /// text is stored (an empty text clears the barcode). False outside the list, or after a database
    /// failure's warning.
    bool setBarcode(int row, const QString& text);
    /// A typed name; the pinyin initials follow it. False outside the list, or after a database
    /// failure's warning (the name is kept).
    bool setName(int row, const QString& name);
    /// `CheckNumeric`: a number typed into a money field, checked and stored; a purchase price is
    /// copied into the tracking price. False when the text was refused.
    bool CheckNumeric(int row, const QString& field, const QString& text);
    /// Text typed into `SX02`, `SX03` or `JLDW`, looked up in its table; a name is stored, or the
    /// typed text where the rules say so. False when nothing was stored, as after a database failure's
    /// warning.
    bool lookUp(int row, const QString& field, const QString& text);
    /// The ellipsis button of `SX02`, `SX03` or `JLDW`: the code picker without preset; the chosen
    /// name is stored. False when cancelled.
    bool pickFor(int row, const QString& field);

    /// Whether the row may be deleted: a code that a table uses in `SPBM` is refused with the in-use
    /// message; false too after a database failure's warning.
    bool mayDelete(int row);
    /// Deletes the row from the list after `mayDelete`; true when it went.
    bool deleteProduct(int row);

    /// "整行复制(&F)": keeps every value of the row but the check mark and the code.
    void copyRow(int row);
    bool hasCopy() const { return m_copy.has_value(); }
    /// "整行粘贴(&N)": writes the kept values into the row.
    void pasteRow(int row);

    /// Writes every pending row in one transaction and reports the outcome. Refused without the
    /// other right `SPTZ`, and while a row lacks its category or code (that row is then
    /// `rowMissingValue`). A failure keeps the edits. True once written.
    bool save();
    /// The row a refused save stopped at; -1 when none.
    int rowMissingValue() const { return m_rowMissingValue; }

protected:
    /// The fields and table the list reads; the picker's own fields behind the check mark.
    virtual PageSource listSource() const;
    /// The rows of the category the list shows: the picker's enabled ones under its supplier limit.
    virtual Condition listCondition(const QString& filterItem, const QString& filterText) const;

private:
    bool validRow(int row) const { return row >= 0 && row < m_products.rowCount(); }
    QString codeOf(int row) const;
    /// The table and code-picker caption of a look-up field; nullopt for another field.
    std::optional<std::pair<QString, QString>> lookUpTable(const QString& field) const;

    ProductPickerOptions m_options;
    DataSet m_products;
    ProductCategory m_category;
    QStringList m_selection;
    QSet<QString> m_chosen; ///< the codes of `m_selection`, for the look-ups of every row

    QString m_lastCode;
    QVariant m_lastUnit;
    std::optional<QVariantList> m_copy;
    int m_rowMissingValue = -1;
};

/// The quick list's fields: code, name, the first two attributes and the unit are shown with their
/// captions and widths, every other field hidden. With price columns (comma-separated) the retail
/// price and the named ones among `PFJ`, `LSJ`, `HYJ`, `P1` … `P5` are shown too; the purchase price
/// never is without the cost right.
void setupProductListFields(DataSetModel& fields, const QString& priceColumns);

} // namespace foundation
