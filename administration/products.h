#pragma once
// The product master (`BM_SP`, "商品资料"): the products of one category a page at a time, filtered,
// edited in memory and written in one batch. The rules of a product row (new codes, barcodes,
// names, prices, look-ups, deletes, the save right) are the product picker's; this adds the whole
// record, the categories without a tree node, the disabled products and the import.

#include "foundation/exchange/excel_import.h"
#include "foundation/pickers/paging.h"
#include "foundation/pickers/product_picker.h"

#include <QList>
#include <QString>

namespace administration {

/// The tree nodes that stand for products outside the category tree: without category, and with
/// the category "%".
inline const QString kProductsWithoutCategory = QStringLiteral("??");
inline const QString kProductsInRootCategory = QStringLiteral("@@");

/// One column of the products grid: its field, caption, kind and whether it starts shown.
struct ProductColumn
{
    QString field;
    QString caption;
    enum class Kind { Text, Number, Flag } kind = Kind::Text;
    bool visible = true;
};

class Products : public foundation::ProductPicker
{
public:
    Products();

    /// The grid's columns in order, the attributes under the account set's captions.
    static QList<ProductColumn> columns();
    /// The columns as the export and the import see them.
    static QList<foundation::ExcelColumn> excelColumns();

    foundation::PageState& page() { return m_page; }
    const foundation::PageState& page() const { return m_page; }
    /// "不显示停用商品": disabled products are left out of the list.
    bool hideDisabled() const { return m_hideDisabled; }
    void setHideDisabled(bool hide) { m_hideDisabled = hide; }

    /// `ShowGoodsInfo` without the question: the current page of the selected node's products under
    /// the filter. False after a database failure's warning.
    bool loadPage(const QString& filterItem, const QString& filterText);

    /// A typed supplier code (`GHSBM`): a non-empty text is looked up among the partners by code, or
    /// by initials holding it; the first match fills `GHSBM` and `GHSMC`, none empties both after
    /// "无符合条件的供货商！". An empty text leaves the row as it was. False when nothing was filled, as
    /// after a database failure's warning.
    bool setSupplier(int row, const QString& text);
    /// The supplier picker button: the partner picker on the suppliers; a choice fills both fields.
    bool chooseSupplier(int row);

    /// The check of each imported row: no code is drawn, only the category of the selected node (not
    /// the root's) where the sheet gives none, and the enabled flag.
    foundation::ImportRowCheck importRowCheck() const;

protected:
    foundation::PageSource listSource() const override;
    /// The node's category ("??" none, "@@" the category "%", "%" all), the enabled ones when asked,
    /// and the filter.
    foundation::Condition listCondition(const QString& filterItem, const QString& filterText) const override;

private:
    foundation::PageState m_page;
    bool m_hideDisabled = true;
};

/// The page size of the products window: its `PageSize` in `FormZL_SP`, capped by `PageSize1`.
foundation::PageSizeSetting productsPageSetting();

} // namespace administration
