#pragma once
// What one product carries beside its own row: its sale prices and shelf numbers per warehouse
// (store), the codes individual customers know it by, and the suppliers that delivered it. The
// products window opens them for the product under its cursor.

#include "foundation/db/data_set.h"
#include "foundation/rules/code_table.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace administration {

/// The product row a window was made for: its code, name, sale prices and shelf number.
struct ProductRow
{
    QString code;
    QString name;
    QHash<QString, QVariant> prices; ///< `PFJ`, `LSJ`, `HYJ`, `P1` … `P5`
    QString shelfNumber;             ///< `HWBH`

    /// The sale-price fields of a product and of a warehouse price row.
    static const QStringList& priceFields();
    /// The product at `row` of a product query; nullopt when it has no code.
    static std::optional<ProductRow> from(const foundation::DataSet& products, int row);
};

/// The rows of one product per warehouse, limited to the operator's warehouse scope.
class ProductWarehouseRows : public foundation::CodeTable
{
public:
    ProductWarehouseRows(const QString& table, QList<foundation::CodeColumn> columns, ProductRow product);

    const ProductRow& product() const { return m_product; }
    /// The warehouses the rows may name: the enabled ones within the operator's scope.
    const foundation::DataSet& warehouses() const { return m_warehouses; }

    /// "添加全部仓库(&A)": a row for every warehouse of the list, in list order, that has none yet.
    void addAllWarehouses();
    /// "删除全部仓库(&D)": every row deleted, from the last.
    void deleteAllWarehouses();
    QString closeQuestion() const override;

protected:
    QString selectSql() const override;
    foundation::Params selectParams() const override;
    QString codeField() const override { return {}; }
    void openLookUps() override;
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;
    /// A chosen warehouse gives the row its name without the indentation.
    void fieldEdited(int row, const QString& field) override;
    /// What a new row copies from the product.
    virtual void copyFromProduct(int row) = 0;

private:
    ProductRow m_product;
    foundation::DataSet m_warehouses;
};

/// `SP_PRICE`, the product's sale prices per warehouse; a new row starts at the product's prices.
class WarehousePrices : public ProductWarehouseRows
{
public:
    explicit WarehousePrices(ProductRow product);

protected:
    void copyFromProduct(int row) override;
};

/// `SP_HWBH`, the product's shelf number per warehouse; a new row starts at the product's own.
class ShelfNumbers : public ProductWarehouseRows
{
public:
    explicit ShelfNumbers(ProductRow product);

protected:
    void copyFromProduct(int row) override;
};

/// `SP_KHSPBM`, the codes customers know the product by.
class CustomerProductCodes : public foundation::CodeTable
{
public:
    explicit CustomerProductCodes(ProductRow product);

    const ProductRow& product() const { return m_product; }
    /// A typed customer code is looked up among the partners by code, or by initials holding it; the
    /// first match fills `KHBM` and `KHMC`, none empties both after "无符合条件的客户！". An empty text
    /// leaves the row as it was.
    bool setField(int row, const QString& field, const QVariant& value) override;
    /// The ellipsis button: the partner picker on the customers; a choice fills the customer.
    bool chooseCustomer(int row);
    QString closeQuestion() const override;

protected:
    QString selectSql() const override;
    foundation::Params selectParams() const override;
    QString codeField() const override { return {}; }
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;

private:
    ProductRow m_product;
};

/// The suppliers named on purchase receipts of the product, approved or not, each once (`DWBM`,
/// `DWMC`). False after a database failure's warning.
bool openProductSuppliers(foundation::DataSet& suppliers, const QString& productCode);

} // namespace administration
