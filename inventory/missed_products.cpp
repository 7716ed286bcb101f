/*
 * Lists the products that have a stock row in one warehouse but are absent from a count document
 * or from that warehouse's preparation sheet. `CreateForCount` must come first, since it sets the
 * number, warehouse and source that `load` puts into its query; the shelf and category filters are
 * read at the moment of loading. A successful load marks the list open, and the export depends on
 * that mark.
 */
#include "inventory/missed_products.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"
#include "foundation/session/operator_context.h"

using foundation::DbError;

namespace inventory {

MissedProductsModel::MissedProductsModel(QObject* parent) : QObject(parent) {}

// Only the category list is read here. The number matters for a count document alone; for the
// sheet the warehouse is enough to find its rows.
void MissedProductsModel::CreateForCount(const QString& number, const QString& warehouse, MissedSource source)
{
    m_number = number;
    m_warehouse = warehouse;
    m_source = source;
    foundation::IndentCodeList(m_categories, QStringLiteral("select * from BM_SPLB where QY_FLAG='T' order by BM"),
                               QStringLiteral("ALL"));
}

// Builds the query piece by piece, adding each condition together with its parameter. The stock
// quantity is not tested, so a product whose stock row stands at zero is listed too.
void MissedProductsModel::load()
{
    foundation::Database& db = foundation::dm().accountSet();
    const foundation::Dialect& d = db.dialect();
    QString sql = QStringLiteral("select S.BM,S.TM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCSL,K.CBJJ,K.KCJE,"
                                 "S.HWBH from BM_SP S,KC_KCDTB K where S.BM=K.SPBM");
    foundation::Params params;
    // The wildcard is added after escaping, so a typed "%" is searched as a character and the
    // filter matches the start only: "A1" finds "A102" but not "BA1".
    if (!shelfNumber.isEmpty()) {
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("S.HWBH"), QStringLiteral(":hw"));
        params << foundation::Param("hw", foundation::Dialect::escapeLike(shelfNumber) + QStringLiteral("%"));
    }
    // Matches by prefix as well: category "01" also brings products filed under "0102". An empty
    // category means the same as "%", no restriction.
    if (!category.isEmpty() && category != u"%") {
        sql += QStringLiteral(" and ") + d.like(QStringLiteral("S.LB"), QStringLiteral(":lb"));
        params << foundation::Param("lb", foundation::Dialect::escapeLike(category) + QStringLiteral("%"));
    }
    sql += QStringLiteral(" and K.CKBM=:ck");
    params << foundation::Param("ck", m_warehouse);
    // A line or row without product must not hide every product ("not in" a list holding null).
    if (m_source == MissedSource::Sheet) {
        sql += QStringLiteral(" and K.SPBM not in (select SPBM from PDD_FB where CKBM=:ck2 and SPBM is not null)");
        params << foundation::Param("ck2", m_warehouse);
    } else {
        sql += QStringLiteral(" and K.SPBM not in (select SPBM from PDD_MX where ID=:id and SPBM is not null)");
        params << foundation::Param("id", m_number);
    }
    sql += QStringLiteral(" order by S.LB") + d.textOrder() + QStringLiteral(",S.BM") + d.textOrder();
    try {
        m_rows.open(db, sql, params);
        m_open = true;
    } catch (const DbError& e) {
        // A failed reload also closes a list that was open before, so `exportToExcel` does nothing
        // until a load succeeds.
        m_open = false;
        foundation::prompter().message(QStringLiteral("提示："), e.message(), foundation::MessageIcon::Warning);
    }
}

// The field names must match those selected in `load`. Average cost and stock amount stay in the
// list without the cost right, but with their visible flag off.
QList<foundation::ExcelColumn> MissedProductsModel::columns() const
{
    using foundation::ExcelColumnKind;
    const foundation::OperatorContext& c = foundation::dm().context();
    QList<foundation::ExcelColumn> list = {
        {QStringLiteral("BM"), QStringLiteral("商品编码"), ExcelColumnKind::Text, 2, true},
        {QStringLiteral("TM"), QStringLiteral("商品条码"), ExcelColumnKind::Text, 2, true},
        {QStringLiteral("MC"), QStringLiteral("商品名称"), ExcelColumnKind::Text, 2, true},
    };
    // Used for an attribute that has no caption in the operator's context. Index 0 belongs to
    // field `SX01`, index 3 to `SX04`.
    const char* fallback[] = {"属性一", "属性二", "属性三", "属性四"};
    for (int i = 0; i < 4; ++i) {
        const QString caption = c.attributeCaptions[static_cast<size_t>(i)];
        list << foundation::ExcelColumn{QStringLiteral("SX0%1").arg(i + 1),
                                        caption.isEmpty() ? QString::fromUtf8(fallback[i]) : caption,
                                        ExcelColumnKind::Text, 2, true};
    }
    list << foundation::ExcelColumn{QStringLiteral("JLDW"), QStringLiteral("单位"), ExcelColumnKind::Text, 2, true}
         << foundation::ExcelColumn{QStringLiteral("KCSL"), QStringLiteral("库存数量"), ExcelColumnKind::Number,
                                    c.quantityDecimals, true}
         << foundation::ExcelColumn{QStringLiteral("CBJJ"), QStringLiteral("成本均价"), ExcelColumnKind::Number, 3,
                                    !c.costHidden}
         << foundation::ExcelColumn{QStringLiteral("KCJE"), QStringLiteral("库存金额"), ExcelColumnKind::Number, 2,
                                    !c.costHidden}
         << foundation::ExcelColumn{QStringLiteral("HWBH"), QStringLiteral("货位编号"), ExcelColumnKind::Text, 2, true};
    return list;
}

void MissedProductsModel::exportToExcel()
{
    if (!m_open)
        return;
    foundation::ExportToExcel(m_rows, columns(), caption(), QStringLiteral("黑体"), 18);
}

} // namespace inventory
