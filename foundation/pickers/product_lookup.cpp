#include "foundation/pickers/product_lookup.h"

#include "foundation/db/data_set.h"

#include <QStringList>

namespace foundation {
namespace {

/// The stock rows joined to `BM_SP S` as `K`, with their quantity as `SL`.
QString stockJoin(const ProductLookUp& lookUp, Params& params)
{
    const QString quantity = lookUp.stock == ProductStock::OnHand ? QStringLiteral("KCSL") : QStringLiteral("KYSL");
    const bool summed = lookUp.stock == ProductStock::AvailableSummed;
    QStringList conditions;
    if (!summed) {
        conditions << QStringLiteral("CKBM=:ck");
        params << Param("ck", lookUp.warehouse);
    }
    if (lookUp.inStockOnly)
        conditions << quantity + QStringLiteral(">0");
    QString rows = QStringLiteral("select SPBM,") + (summed ? QStringLiteral("sum(") + quantity + u')' : quantity) +
                   QStringLiteral(" as SL from KC_KCDTB");
    if (!conditions.isEmpty())
        rows += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (summed)
        rows += QStringLiteral(" group by SPBM");
    return (lookUp.inStockOnly ? QStringLiteral(" inner join (") : QStringLiteral(" left join (")) + rows +
           QStringLiteral(") K on S.BM=K.SPBM");
}

// The sum over every warehouse is taken for the products found alone, through the stock rows'
// product index: summing every stock row first and joining afterwards reads the whole table.
bool sumsPerProduct(const ProductLookUp& lookUp)
{
    return lookUp.stock == ProductStock::AvailableSummed && !lookUp.inStockOnly;
}

} // namespace

ProductLookUpStatement productLookUpStatement(const Dialect& dialect, const ProductLookUp& lookUp, LookUpMatch match)
{
    ProductLookUpStatement statement;
    const bool withStock = lookUp.stock != ProductStock::None;
    statement.sql = QStringLiteral("select S.*");
    if (sumsPerProduct(lookUp))
        statement.sql += QStringLiteral(",(select sum(KYSL) from KC_KCDTB where SPBM=S.BM) as SL");
    else if (withStock)
        statement.sql += QStringLiteral(",K.SL");
    statement.sql += QStringLiteral(" from BM_SP S");
    if (withStock && !sumsPerProduct(lookUp))
        statement.sql += stockJoin(lookUp, statement.params);
    if (lookUp.codeOnly) {
        statement.sql += QStringLiteral(" where S.BM=:t");
        statement.params << Param("t", lookUp.text);
    } else if (match == LookUpMatch::Exact) {
        // Each side of the "or" is a look-up in its own index.
        statement.sql += QStringLiteral(" where (S.TM=:t or S.BM=:t2)");
        statement.params << Param("t", lookUp.text) << Param("t2", lookUp.text);
    } else {
        statement.sql += QStringLiteral(" where ") + dialect.like(QStringLiteral("S.JP"), QStringLiteral(":p"));
        statement.params << Param("p", u'%' + Dialect::escapeLike(lookUp.text) + u'%');
    }
    statement.sql += QStringLiteral(" and S.QY_FLAG='T' order by S.LB") + dialect.textOrder() +
                     QStringLiteral(",S.BM") + dialect.textOrder();
    return statement;
}

void openProductLookUp(DataSet& products, Database& db, const ProductLookUp& lookUp)
{
    const ProductLookUpStatement exact = productLookUpStatement(db.dialect(), lookUp, LookUpMatch::Exact);
    products.open(db, exact.sql, exact.params);
    if (products.rowCount() > 0 || lookUp.codeOnly)
        return;
    // Only a text that is no barcode or code is searched among the initials, which no index serves.
    const ProductLookUpStatement initials = productLookUpStatement(db.dialect(), lookUp, LookUpMatch::Initials);
    products.open(db, initials.sql, initials.params);
}

} // namespace foundation
