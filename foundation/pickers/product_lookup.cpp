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

} // namespace

ProductLookUpStatement productLookUpStatement(const Dialect& dialect, const ProductLookUp& lookUp)
{
    ProductLookUpStatement statement;
    const bool withStock = lookUp.stock != ProductStock::None;
    statement.sql = QStringLiteral("select S.*") + (withStock ? QStringLiteral(",K.SL") : QString()) +
                    QStringLiteral(" from BM_SP S");
    if (withStock)
        statement.sql += stockJoin(lookUp, statement.params);
    if (lookUp.codeOnly) {
        statement.sql += QStringLiteral(" where S.BM=:t");
        statement.params << Param("t", lookUp.text);
    } else {
        statement.sql += QStringLiteral(" where (S.TM=:t or S.BM=:t2 or ") +
                         dialect.like(QStringLiteral("S.JP"), QStringLiteral(":p")) + u')';
        statement.params << Param("t", lookUp.text) << Param("t2", lookUp.text)
                         << Param("p", u'%' + Dialect::escapeLike(lookUp.text) + u'%');
    }
    statement.sql += QStringLiteral(" and S.QY_FLAG='T' order by S.LB") + dialect.textOrder() +
                     QStringLiteral(",S.BM") + dialect.textOrder();
    return statement;
}

void openProductLookUp(DataSet& products, Database& db, const ProductLookUp& lookUp)
{
    const ProductLookUpStatement statement = productLookUpStatement(db.dialect(), lookUp);
    products.open(db, statement.sql, statement.params);
}

} // namespace foundation
