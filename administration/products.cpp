/*
 * Supplies the product list with its columns, its category and filter conditions, supplier entry
 * and the defaults for imported rows. The selected category drives both listCondition, which
 * narrows the query, and importRowCheck, which fills the category of new rows. Supplier entry
 * changes only the rows in memory, either from typed text matched in the database or from the
 * picker. The enabled flag links import and list: imported rows without one get "T", the value the
 * list asks for when disabled products are hidden.
 */
#include "administration/products.h"

#include "foundation/core/prompter.h"
#include "foundation/db/dialect.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/pickers.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

namespace administration {
namespace {

using foundation::Condition;
using Kind = ProductColumn::Kind;

} // namespace

Products::Products() = default;

// Built anew on each call because the four attribute captions come from the current session
// context, which must hold at least that many. The order here is the order excelColumns passes on.
QList<ProductColumn> Products::columns()
{
    const auto& captions = foundation::dm().context().attributeCaptions;
    return {
        {QStringLiteral("BM"), QStringLiteral("商品编码")},
        {QStringLiteral("TM"), QStringLiteral("商品条码"), Kind::Text, false},
        {QStringLiteral("MC"), QStringLiteral("商品名称")},
        {QStringLiteral("SX01"), captions[0]},
        {QStringLiteral("SX02"), captions[1]},
        {QStringLiteral("SX03"), captions[2]},
        {QStringLiteral("SX04"), captions[3], Kind::Text, false},
        {QStringLiteral("JLDW"), QStringLiteral("单位")},
        {QStringLiteral("MJSL"), QStringLiteral("每件数量"), Kind::Number},
        {QStringLiteral("MIN_KC"), QStringLiteral("最低库存"), Kind::Number},
        {QStringLiteral("MAX_KC"), QStringLiteral("最高库存"), Kind::Number, false},
        {QStringLiteral("JJ"), QStringLiteral("进价"), Kind::Number},
        {QStringLiteral("PFJ"), QStringLiteral("批发价"), Kind::Number},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), Kind::Number},
        {QStringLiteral("HYJ"), QStringLiteral("会员价"), Kind::Number},
        {QStringLiteral("P1"), QStringLiteral("售价一"), Kind::Number, false},
        {QStringLiteral("P2"), QStringLiteral("售价二"), Kind::Number, false},
        {QStringLiteral("P3"), QStringLiteral("售价三"), Kind::Number, false},
        {QStringLiteral("P4"), QStringLiteral("售价四"), Kind::Number, false},
        {QStringLiteral("P5"), QStringLiteral("售价五"), Kind::Number, false},
        {QStringLiteral("ZDJ"), QStringLiteral("最低价"), Kind::Number},
        {QStringLiteral("GZJ"), QStringLiteral("跟踪价"), Kind::Number, false},
        {QStringLiteral("ZP_FLAG"), QStringLiteral("赠品"), Kind::Flag},
        {QStringLiteral("DZ_FLAG"), QStringLiteral("打折"), Kind::Flag},
        {QStringLiteral("JF_FLAG"), QStringLiteral("积分"), Kind::Flag},
        {QStringLiteral("JFGZ"), QStringLiteral("积分规则"), Kind::Text, false},
        {QStringLiteral("HWBH"), QStringLiteral("货位编号"), Kind::Text, false},
        {QStringLiteral("JP"), QStringLiteral("简拼")},
        {QStringLiteral("LB"), QStringLiteral("类别")},
        {QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag},
    };
}

QList<foundation::ExcelColumn> Products::excelColumns()
{
    QList<foundation::ExcelColumn> excel;
    for (const ProductColumn& c : columns()) {
        // Excel knows only numbers and text here, so flags travel as text: MJSL becomes Number,
        // while QY_FLAG becomes Text and can carry its "T".
        const auto kind =
            c.kind == Kind::Number ? foundation::ExcelColumnKind::Number : foundation::ExcelColumnKind::Text;
        excel << foundation::ExcelColumn{c.field, c.caption, kind, 2, c.visible};
    }
    return excel;
}

// Uses the same page state that page() exposes, so a change made through that accessor applies to
// the next load.
bool Products::loadPage(const QString& filterItem, const QString& filterText)
{
    return load(m_page, filterItem, filterText);
}

bool Products::setSupplier(int row, const QString& text)
{
    // Empty text counts as nothing to do, not as a request to clear the supplier, and is caught
    // before the query, where "%%" would match any stored initials.
    if (row < 0 || row >= products().rowCount() || text.isEmpty())
        return false;
    const auto found = foundation::reportFailure(QStringLiteral("提示："), [&] {
        foundation::Database& db = foundation::dm().accountSet();
        // The text matches a whole code or any part of the initials: "ab" gives the pattern
        // "%ab%". Escaping comes before the wildcards are added. Only the first row by code is
        // read.
        QSqlQuery match =
            db.exec(QStringLiteral("select BM,MC from BM_WLDW where BM=:bm or ") +
                        db.dialect().like(QStringLiteral("JP"), QStringLiteral(":jp")) + QStringLiteral(" order by BM"),
                    {{"bm", text}, {"jp", u'%' + foundation::Dialect::escapeLike(text) + u'%'}});
        std::optional<foundation::PickedCode> first;
        if (match.next())
            first = foundation::PickedCode{match.value(0).toString(), match.value(1).toString()};
        return first;
    });
    // A database failure leaves the supplier as it was; only a completed search without a match,
    // handled next, empties both fields.
    if (!found)
        return false;
    if (!*found) {
        foundation::prompter().message(QStringLiteral("提示："), QStringLiteral("无符合条件的供货商！"));
        products().setValue(row, QStringLiteral("GHSBM"), QVariant());
        products().setValue(row, QStringLiteral("GHSMC"), QVariant());
        return false;
    }
    products().setValue(row, QStringLiteral("GHSBM"), (*found)->code);
    products().setValue(row, QStringLiteral("GHSMC"), (*found)->name);
    return true;
}

bool Products::chooseSupplier(int row)
{
    if (row < 0 || row >= products().rowCount())
        return false;
    const std::optional<foundation::PickedCode> picked = foundation::pickers().ChoosePartner(QStringLiteral("GHS"));
    // Nothing picked means nothing written, so the old supplier stays.
    if (!picked)
        return false;
    products().setValue(row, QStringLiteral("GHSBM"), picked->code);
    products().setValue(row, QStringLiteral("GHSMC"), picked->name);
    return true;
}

foundation::ImportRowCheck Products::importRowCheck() const
{
    // The category is copied into the returned function, which therefore needs neither this object
    // nor an unchanged selection when the rows are checked later.
    const QString category = this->category().code;
    return [category](foundation::DataSet& rows, int row) -> foundation::Result<void> {
        // A value from the sheet wins. With node 0102 selected, a row without a category gets 0102
        // and a row that says 03 keeps 03. Under the root an empty category stays empty.
        if (category != foundation::kRootCategory && rows.value(row, QStringLiteral("LB")).toString().isEmpty())
            rows.setValue(row, QStringLiteral("LB"), category);
        if (rows.value(row, QStringLiteral("QY_FLAG")).toString().isEmpty())
            rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        // The check fills gaps and rejects no row.
        return {};
    };
}

foundation::PageSource Products::listSource() const
{
    return {QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*")};
}

// Builds the condition in three steps: category, enabled flag, then the user's filter. For the
// root node the category part stays empty, so products of every category pass. Each part brings
// its own named parameters along.
Condition Products::listCondition(const QString& filterItem, const QString& filterText) const
{
    const QString node = category().code;
    Condition own;
    if (node == kProductsWithoutCategory) {
        own.sql = QStringLiteral("LB is null");
    } else if (node == kProductsInRootCategory) {
        // Compared with "=", so the root category's "%" is matched as a stored character and not
        // as a wildcard.
        own = {QStringLiteral("LB=:lb"), {{"lb", foundation::kRootCategory}}};
    } else if (node != foundation::kRootCategory) {
        const foundation::Dialect& dialect = foundation::dm().accountSet().dialect();
        // A prefix match takes in the subcategories: node 01 becomes "01%" and finds 01 as well as
        // 0103. The node is escaped first, so that only the appended "%" acts as a wildcard.
        own = {dialect.like(QStringLiteral("LB"), QStringLiteral(":lb")),
               {{"lb", foundation::Dialect::escapeLike(node) + u'%'}}};
    }
    // In SQL a null flag does not equal "T", so products without a flag are hidden along with the
    // disabled ones.
    if (m_hideDisabled)
        own = foundation::joinConditions(own, {QStringLiteral("QY_FLAG=:qy_flag"), {{"qy_flag", QStringLiteral("T")}}});
    return foundation::joinConditions(own, foundation::ProductFilterCondition(filterItem, filterText));
}

foundation::PageSizeSetting productsPageSetting()
{
    return {QStringLiteral("FormZL_SP"), 1};
}

} // namespace administration
