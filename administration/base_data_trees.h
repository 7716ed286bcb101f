#pragma once
// The two code tables kept as trees of parent codes: warehouses (stores) and product categories.

#include "foundation/rules/code_table.h"

namespace administration {

/// `BM_CK`, "仓库(门店)资料".
class Warehouses : public foundation::CodeTree
{
public:
    Warehouses();

protected:
    /// Besides the tree's checks, a code holding a quote or a comma is refused: the operators'
    /// warehouse scopes are comma lists of quoted codes.
    std::optional<QString> checkRow(int row) override;
    QString childrenText() const override { return QStringLiteral("请先删除该仓库的下级仓库！"); }
};

/// `BM_SPLB`, "商品类别": with the price markups and commission rates its products take.
class ProductCategories : public foundation::CodeTree
{
public:
    ProductCategories();

    /// The fields that 更新[&U] copies onto the products.
    static const QStringList& copiedFields();
    /// "更新[&U]": after "您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?" (No preselected) gives the
    /// products of every category of the grid (those whose `LB` begins with its code), from the last
    /// category to the first, the category's markups and rates that are set; one statement at a time
    /// with the grid's values, saved or not; then "更新成功！". A failing statement stops with the
    /// database's message; those already run stay.
    bool tbUpdateClick();

protected:
    bool beforeDelete(int row) override;
    QString childrenText() const override { return QStringLiteral("请先删除该类别的下级类别！"); }
};

} // namespace administration
