/*
 * Defines the warehouse and product-category trees on top of `CodeTree`, adding their columns and
 * the rules each needs beyond the shared ones. Both overrides run the base check first and add
 * their own test only if it passes. Categories are tied to products by code prefix: a product
 * belongs to a category when its `LB` begins with the category's `BM`, which decides both what
 * blocks a deletion and which products receive copied rates.
 */
#include "administration/base_data_trees.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

namespace administration {
namespace {

using foundation::CodeColumn;
using Kind = CodeColumn::Kind;

const QString kTip = QStringLiteral("提示：");

CodeColumn number(const char* field, const QString& caption)
{
    return CodeColumn(QString::fromLatin1(field), caption, Kind::Number, 8);
}

} // namespace

Warehouses::Warehouses()
    : CodeTree(QStringLiteral("BM_CK"), {{QStringLiteral("BM"), QStringLiteral("编码")},
                                         {QStringLiteral("MC"), QStringLiteral("名称")},
                                         {QStringLiteral("DZ"), QStringLiteral("地址"), Kind::Text, 30},
                                         {QStringLiteral("DH"), QStringLiteral("电话"), Kind::Text, 16},
                                         {QStringLiteral("LXR"), QStringLiteral("联系人")},
                                         {QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag}})
{
}

// A refusal text stops the row and no value accepts it. The base refusal wins if both apply;
// otherwise a code such as A,1 is refused here for its comma.
std::optional<QString> Warehouses::checkRow(int row)
{
    if (std::optional<QString> refused = CodeTree::checkRow(row))
        return refused;
    const QString code = text(row, QStringLiteral("BM"));
    if (code.contains(QLatin1Char('\'')) || code.contains(QLatin1Char(',')))
        return QStringLiteral("当前行[编码]不能含有单引号或逗号！");
    return std::nullopt;
}

// The eleven number columns are the same fields `copiedFields` lists. A rate column added here
// reaches the products only if it is added there too, and `BM_SP` must have a column of the same
// name.
ProductCategories::ProductCategories()
    : CodeTree(QStringLiteral("BM_SPLB"), {{QStringLiteral("BM"), QStringLiteral("编码")},
                                           {QStringLiteral("MC"), QStringLiteral("名称"), Kind::Text, 20},
                                           number("FD_PFJ", QStringLiteral("所属商品价格生成幅度(%)|批发价")),
                                           number("FD_LSJ", QStringLiteral("所属商品价格生成幅度(%)|零售价")),
                                           number("FD_HYJ", QStringLiteral("所属商品价格生成幅度(%)|会员价")),
                                           number("FD1", QStringLiteral("所属商品价格生成幅度(%)|售价一")),
                                           number("FD2", QStringLiteral("所属商品价格生成幅度(%)|售价二")),
                                           number("FD3", QStringLiteral("所属商品价格生成幅度(%)|售价三")),
                                           number("FD4", QStringLiteral("所属商品价格生成幅度(%)|售价四")),
                                           number("FD5", QStringLiteral("所属商品价格生成幅度(%)|售价五")),
                                           number("TCL_LR", QStringLiteral("所属商品提成率(额)|毛利(%)")),
                                           number("TCL_JE", QStringLiteral("所属商品提成率(额)|销售额(%)")),
                                           number("TCL_SL", QStringLiteral("所属商品提成率(额)|数量")),
                                           {QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag}})
{
}

const QStringList& ProductCategories::copiedFields()
{
    static const QStringList fields{QStringLiteral("FD_PFJ"), QStringLiteral("FD_LSJ"), QStringLiteral("FD_HYJ"),
                                    QStringLiteral("FD1"),    QStringLiteral("FD2"),    QStringLiteral("FD3"),
                                    QStringLiteral("FD4"),    QStringLiteral("FD5"),    QStringLiteral("TCL_LR"),
                                    QStringLiteral("TCL_JE"), QStringLiteral("TCL_SL")};
    return fields;
}

// One matching product is enough, so the query selects a constant and stops at the first row; a
// null result therefore means no product was found. Deleting category 01 is blocked by a product
// with `LB` 0102 as well as 01. Escaping keeps a % or _ inside a code from acting as a wildcard.
bool ProductCategories::beforeDelete(int row)
{
    if (!CodeTree::beforeDelete(row))
        return false;
    foundation::Database& db = foundation::dm().accountSet();
    const foundation::Dialect& d = db.dialect();
    const QVariant product = db.scalar(
        QStringLiteral("select 1 from BM_SP where ") + d.like(QStringLiteral("LB"), QStringLiteral(":lb")) + d.limit(1),
        {{"lb", foundation::Dialect::escapeLike(text(row, QStringLiteral("BM"))) + QLatin1Char('%')}});
    if (product.isNull())
        return true;
    foundation::prompter().message(kTip, QStringLiteral("请先删除该商品类别所属的商品资料！"),
                                   foundation::MessageIcon::Warning);
    return false;
}

// Takes the rates from the rows held in memory rather than from a new query of `BM_SPLB`. Any
// answer but Yes leaves the products untouched.
bool ProductCategories::tbUpdateClick()
{
    if (!isOpen())
        return false;
    if (foundation::prompter().ask(kTip, QStringLiteral("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"),
                                   foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return false;
    // One statement per category, each on its own: a failure keeps what the earlier ones wrote.
    const bool updated =
        foundation::reportFailure(kTip, [this] {
            foundation::Database& db = foundation::dm().accountSet();
            const foundation::Dialect& d = db.dialect();
            // The order matters where one listed code is a prefix of another: with 01 at row 0 and
            // 0101 at row 1, row 1 is written first and row 0 then overwrites the fields it fills
            // for products under 0101.
            for (int row = rows().rowCount() - 1; row >= 0; --row) {
                QStringList assignments;
                foundation::Params params;
                for (const QString& field : copiedFields()) {
                    const QVariant value = rows().value(row, field);
                    // An empty rate means leave the product's value alone, while 0 is a value and
                    // is copied. A row with only `FD_PFJ` 10 and `FD1` 0 yields `set
                    // FD_PFJ=:fd_pfj,FD1=:fd1`.
                    if (value.isNull() || value.toString().isEmpty())
                        continue;
                    assignments << field + QStringLiteral("=:") + field.toLower();
                    params << foundation::Param(field.toLower(), value.toDouble());
                }
                // With no rate filled in, the statement would have an empty `set` list, which is
                // not valid SQL.
                if (assignments.isEmpty())
                    continue;
                params << foundation::Param("lb", foundation::Dialect::escapeLike(text(row, QStringLiteral("BM"))) +
                                                      QLatin1Char('%'));
                db.exec(QStringLiteral("update BM_SP set ") + assignments.join(u',') + QStringLiteral(" where ") +
                            d.like(QStringLiteral("LB"), QStringLiteral(":lb")),
                        params);
            }
        }).ok();
    if (updated)
        foundation::prompter().message(kTip, QStringLiteral("更新成功！"));
    return updated;
}

} // namespace administration
