/*
 * Builds the editable tables that belong to one product: prices and shelf numbers per warehouse,
 * product codes per customer, plus a supplier list opened into the caller's data set. Each table
 * holds its own copy of the ProductRow; the product code in it both filters the select and is
 * stamped on new rows, so what is added is found again on the next load. The two warehouse tables
 * share a base that loads the warehouse list, and differ in their columns and in what
 * copyFromProduct puts into a new row. Names are resolved from that list for warehouses, but by a
 * database query for customers.
 */
#include "administration/product_settings.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>

#include <utility>

namespace administration {
namespace {

using foundation::CodeColumn;
using Kind = CodeColumn::Kind;

const QString kTip = QStringLiteral("提示：");
const QString kWarehouse = QStringLiteral("CKBM");

// The look-up name "warehouses" has to equal the one openLookUps registers, since the name alone
// ties this column to the loaded list.
CodeColumn warehouseCode()
{
    return CodeColumn(kWarehouse, QStringLiteral("仓库|编码"), Kind::LookUp, 8).over(QStringLiteral("warehouses"));
}

// Locked because the name follows from the code: fieldEdited writes it when a warehouse is chosen.
CodeColumn warehouseName()
{
    return CodeColumn(QStringLiteral("CKMC"), QStringLiteral("仓库|名称"), Kind::Text, 20).locked();
}

QList<CodeColumn> priceColumns()
{
    QList<CodeColumn> columns{warehouseCode(), warehouseName()};
    // Captions are paired by position with ProductRow::priceFields(), so both lists need the same
    // order and length. Index 0 joins 批发价 to PFJ and index 3 joins 售价一 to P1; the first three stay
    // visible.
    const QStringList captions{QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"),
                               QStringLiteral("售价一"), QStringLiteral("售价二"), QStringLiteral("售价三"),
                               QStringLiteral("售价四"), QStringLiteral("售价五")};
    for (int i = 0; i < captions.size(); ++i) {
        const CodeColumn price(ProductRow::priceFields().at(i), captions.at(i), Kind::Number, 10);
        // The five further prices are there for the column setup to show.
        columns << (i < 3 ? price : price.hidden());
    }
    return columns;
}

QString unsavedQuestion()
{
    return QStringLiteral("数据没有保存，您确信要退出吗");
}

} // namespace

// Built on the first call and then shared by reference. The order matters to priceColumns, while
// from() and WarehousePrices::copyFromProduct use the list as keys, so a field added here also
// needs a caption there.
const QStringList& ProductRow::priceFields()
{
    static const QStringList fields{QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ"),
                                    QStringLiteral("P1"),  QStringLiteral("P2"),  QStringLiteral("P3"),
                                    QStringLiteral("P4"),  QStringLiteral("P5")};
    return fields;
}

std::optional<ProductRow> ProductRow::from(const foundation::DataSet& products, int row)
{
    // A row outside the data set, such as -1 when nothing is selected, gives nullopt just as an
    // empty code does. Callers have one case to handle.
    if (row < 0 || row >= products.rowCount())
        return std::nullopt;
    ProductRow product;
    product.code = products.value(row, QStringLiteral("BM")).toString();
    if (product.code.isEmpty())
        return std::nullopt;
    product.name = products.value(row, QStringLiteral("MC")).toString();
    // Prices stay QVariants, so an empty price can remain empty instead of turning into 0.
    for (const QString& field : priceFields())
        product.prices.insert(field, products.value(row, field));
    product.shelfNumber = products.value(row, QStringLiteral("HWBH")).toString();
    return product;
}

ProductWarehouseRows::ProductWarehouseRows(const QString& table, QList<CodeColumn> columns, ProductRow product)
    : CodeTable(table, std::move(columns)), m_product(std::move(product))
{
}

// The scope clause is built with a leading "and" because it follows the product condition.
// selectParams builds the same clause for its values; the two calls must stay identical, or
// placeholders and parameters no longer match.
QString ProductWarehouseRows::selectSql() const
{
    const foundation::SqlClause scope = foundation::WarehouseScopeClause(kWarehouse, QStringLiteral("and"));
    return QStringLiteral("select * from ") + table() + QStringLiteral(" where SPBM=:spbm") + scope.text +
           QStringLiteral(" order by CKBM") + foundation::dm().accountSet().dialect().textOrder();
}

foundation::Params ProductWarehouseRows::selectParams() const
{
    foundation::Params params{{"spbm", m_product.code}};
    params += foundation::WarehouseScopeClause(kWarehouse, QStringLiteral("and")).params;
    return params;
}

void ProductWarehouseRows::openLookUps()
{
    // Within the operator's warehouse scope.
    foundation::LoadWarehouseList(m_warehouses, QString());
    // The look-up gets a pointer to m_warehouses, not a list of its own, so fieldEdited and
    // addAllWarehouses work on the same rows the column offers.
    addLookUp(QStringLiteral("warehouses"), {&m_warehouses, QStringLiteral("BM"), QStringLiteral("MC")});
}

// The base defaults go in first. SPBM is no grid column, so it has to be set here; without it the
// row would not match the select's product condition. The derived class then adds its own values.
void ProductWarehouseRows::fillDefaults(int row)
{
    CodeTable::fillDefaults(row);
    rows().setValue(row, QStringLiteral("SPBM"), m_product.code);
    copyFromProduct(row);
}

std::optional<QString> ProductWarehouseRows::checkRow(int row)
{
    if (text(row, kWarehouse).isEmpty())
        return missingText(QStringLiteral("仓库"));
    return std::nullopt;
}

void ProductWarehouseRows::fieldEdited(int row, const QString& field)
{
    // Field names are compared without regard to case. Edits to other columns leave the warehouse
    // name alone.
    if (field.compare(kWarehouse, Qt::CaseInsensitive) != 0)
        return;
    const int warehouse = m_warehouses.locate(QStringLiteral("BM"), text(row, kWarehouse));
    if (warehouse >= 0)
        rows().setValue(row, QStringLiteral("CKMC"), m_warehouses.value(warehouse, QStringLiteral("MZ")));
}

// Can be repeated without making duplicates: with warehouses 01, 02 and 03 in the list and a row
// for 02, the first call adds 01 and 03 and a second adds nothing.
void ProductWarehouseRows::addAllWarehouses()
{
    if (!isOpen())
        return;
    for (int warehouse = 0; warehouse < m_warehouses.rowCount(); ++warehouse) {
        const QString code = m_warehouses.value(warehouse, QStringLiteral("BM")).toString();
        if (rows().locate(kWarehouse, code) >= 0)
            continue;
        const int row = appendRow();
        // A refused append ends the whole run; rows added before it stay.
        if (row < 0)
            return;
        // The code goes through setField, as a typed one would, and not straight into the data set
        // like the defaults.
        setField(row, kWarehouse, code);
    }
}

void ProductWarehouseRows::deleteAllWarehouses()
{
    // Counting down keeps the remaining indexes valid while rows go: three rows are removed as 2,
    // 1, 0.
    for (int row = rows().rowCount() - 1; row >= 0; --row)
        rows().remove(row);
}

QString ProductWarehouseRows::closeQuestion() const
{
    return unsavedQuestion();
}

WarehousePrices::WarehousePrices(ProductRow product)
    : ProductWarehouseRows(QStringLiteral("SP_PRICE"), priceColumns(), std::move(product))
{
}

// Reached from fillDefaults through the virtual call. A field missing from the hash yields an
// invalid QVariant, which leaves that price empty.
void WarehousePrices::copyFromProduct(int row)
{
    for (const QString& field : ProductRow::priceFields())
        rows().setValue(row, field, product().prices.value(field));
}

ShelfNumbers::ShelfNumbers(ProductRow product)
    : ProductWarehouseRows(QStringLiteral("SP_HWBH"),
                           {warehouseCode(), warehouseName(),
                            CodeColumn(QStringLiteral("HWBH"), QStringLiteral("货位编号"), Kind::Text, 12)},
                           std::move(product))
{
}

void ShelfNumbers::copyFromProduct(int row)
{
    rows().setValue(row, QStringLiteral("HWBH"), product().shelfNumber);
}

// The customer code is a plain text column without a look-up list; setField resolves it by query
// instead. The name is locked because it is filled along with the code.
CustomerProductCodes::CustomerProductCodes(ProductRow product)
    : CodeTable(QStringLiteral("SP_KHSPBM"),
                {{QStringLiteral("KHBM"), QStringLiteral("客户|编码"), Kind::Text, 12},
                 CodeColumn(QStringLiteral("KHMC"), QStringLiteral("客户|名称"), Kind::Text, 24).locked(),
                 {QStringLiteral("KHSPBM"), QStringLiteral("商品编码"), Kind::Text, 16}}),
      m_product(std::move(product))
{
}

QString CustomerProductCodes::selectSql() const
{
    return QStringLiteral("select * from SP_KHSPBM where SPBM=:spbm order by KHBM") +
           foundation::dm().accountSet().dialect().textOrder();
}

foundation::Params CustomerProductCodes::selectParams() const
{
    return {{"spbm", m_product.code}};
}

void CustomerProductCodes::fillDefaults(int row)
{
    CodeTable::fillDefaults(row);
    rows().setValue(row, QStringLiteral("SPBM"), m_product.code);
}

std::optional<QString> CustomerProductCodes::checkRow(int row)
{
    if (text(row, QStringLiteral("KHBM")).isEmpty())
        return missingText(QStringLiteral("客户"));
    return std::nullopt;
}

bool CustomerProductCodes::setField(int row, const QString& field, const QVariant& value)
{
    // Only the customer code needs resolving; other fields take the base class's path.
    if (field.compare(QStringLiteral("KHBM"), Qt::CaseInsensitive) != 0)
        return CodeTable::setField(row, field, value);
    if (!isOpen() || row < 0 || row >= rows().rowCount())
        return false;
    const QString typed = value.toString();
    if (typed.isEmpty())
        return true;
    // Two levels of result: the outer one fails on a database error, the inner optional is empty
    // when the query ran but matched nobody. They are tested separately below because only the
    // second empties the customer.
    const foundation::Result<std::optional<std::pair<QString, QString>>> found = foundation::reportFailure(kTip, [&] {
        foundation::Database& db = foundation::dm().accountSet();
        const foundation::Dialect& d = db.dialect();
        // Typing "ab" searches for the code "ab" or for initials matching "%ab%". The text is
        // escaped before the outer wildcards are added, so those two keep their meaning. Ordering
        // by code makes the single row returned predictable.
        QSqlQuery match = db.exec(
            QStringLiteral("select BM,MC from BM_WLDW where BM=:bm or ") +
                d.like(QStringLiteral("JP"), QStringLiteral(":jp")) + QStringLiteral(" order by BM") + d.textOrder() +
                d.limit(1),
            {{"bm", typed}, {"jp", QLatin1Char('%') + foundation::Dialect::escapeLike(typed) + QLatin1Char('%')}});
        std::optional<std::pair<QString, QString>> partner;
        if (match.next())
            partner = std::pair{match.value(0).toString(), match.value(1).toString()};
        return partner;
    });
    if (!found)
        return false;
    if (!*found) {
        foundation::prompter().message(kTip, QStringLiteral("无符合条件的客户！"), foundation::MessageIcon::Warning);
        rows().setValue(row, QStringLiteral("KHBM"), QVariant());
        rows().setValue(row, QStringLiteral("KHMC"), QVariant());
        return false;
    }
    // Written directly to the data set, since calling setField for KHBM again would repeat the
    // search.
    rows().setValue(row, QStringLiteral("KHBM"), (*found)->first);
    rows().setValue(row, QStringLiteral("KHMC"), (*found)->second);
    return true;
}

bool CustomerProductCodes::chooseCustomer(int row)
{
    if (!isOpen() || row < 0 || row >= rows().rowCount())
        return false;
    const std::optional<foundation::PickedCode> chosen = foundation::pickers().ChoosePartner(QStringLiteral("KH"));
    // No choice leaves the row's present customer untouched.
    if (!chosen)
        return false;
    rows().setValue(row, QStringLiteral("KHBM"), chosen->code);
    rows().setValue(row, QStringLiteral("KHMC"), chosen->name);
    return true;
}

QString CustomerProductCodes::closeQuestion() const
{
    return unsavedQuestion();
}

// Joins receipt heads to their lines by ID. One supplier may have many receipts for the product,
// so distinct folds equal code and name pairs into one row.
bool openProductSuppliers(foundation::DataSet& suppliers, const QString& productCode)
{
    return foundation::reportFailure(
               kTip,
               [&] {
                   suppliers.open(foundation::dm().accountSet(),
                                  QStringLiteral("select distinct DWBM,DWMC from RKD_ZB Z,RKD_MX M where Z.ID=M.ID and "
                                                 "M.SPBM=:spbm"),
                                  {{"spbm", productCode}});
               })
        .ok();
}

} // namespace administration
