/*
 * Works out the price a purchase line starts from. A derived document can take the prices of the
 * supplier's newest receipt for the product, or the price kept on the product itself; either way
 * one configured column counts as the entered price. The receipt lookup writes into the line as it
 * reads, so it changes data as well as answering.
 */
#include "purchasing_sales/purchase_document.h"

#include "foundation/db/data_set.h"
#include "foundation/db/database.h"
#include "foundation/session/operator_context.h"

#include <QSqlQuery>

using foundation::DataSet;

namespace purchasing_sales {

PurchaseDocumentModel::PurchaseDocumentModel(documents::DocumentKind kind, QObject* parent)
    : ProductDocumentModel(std::move(kind), parent)
{
}

QString PurchaseDocumentModel::enteredPriceColumn() const
{
    const QString column = context().purchasePriceColumn.trimmed().toUpper();
    // The setting is used as a field name, so only these four pass: " yj_hs " gives YJ_HS, an
    // empty or unknown value gives DJ.
    static const QStringList allowed = {QStringLiteral("DJ"), QStringLiteral("YJ"), QStringLiteral("YJ_HS"),
                                        QStringLiteral("DJ_HS")};
    return allowed.contains(column) ? column : QStringLiteral("DJ");
}

double PurchaseDocumentModel::supplierLastPrice(int row)
{
    QSqlQuery q =
        db().exec(QStringLiteral("select M.YJ,M.YJ_HS,M.DJ,M.DJ_HS,M.ZK,M.RT from RKD_ZB Z,RKD_MX M "
                                 "where Z.ID=M.ID and Z.DWBM=:dw and M.SPBM=:sp order by Z.RQ desc,Z.ID desc") +
                      db().dialect().limit(1),
                  {{"dw", masterText(QStringLiteral("DWBM"))}, {"sp", lines().value(row, QStringLiteral("SPBM"))}});
    if (!q.next())
        return 0;
    const char* fields[] = {"YJ", "YJ_HS", "DJ", "DJ_HS", "ZK", "RT"};
    for (int i = 0; i < 6; ++i)
        setLine(row, QString::fromLatin1(fields[i]), q.value(i));
    return lineNumber(row, enteredPriceColumn());
}

bool PurchaseDocumentModel::applySupplierLastPrice(int row)
{
    // A last price of 0 has already been copied into the line here, so on false the caller still
    // has to set a price.
    if (supplierLastPrice(row) <= 0)
        return false;
    setRecalculating(true);
    recalcLine(row, QStringLiteral("SL"));
    Calculate();
    return true;
}

double PurchaseDocumentModel::purchasePrice(const DataSet& product)
{
    const double price = product.value(0, QStringLiteral("GZJ")).toDouble();
    return price != 0 ? price : product.value(0, QStringLiteral("JJ")).toDouble();
}

} // namespace purchasing_sales
