#pragma once
// The four small windows of one product that the products window opens for the row under its cursor:
// sale prices and shelf numbers per warehouse, the customers' own codes, and its suppliers.

#include "administration/product_settings.h"
#include "foundation/db/data_set.h"
#include "foundation/windows/code_table_window.h"

#include <QDialog>

#include <memory>

namespace foundation {
class DataGrid;
} // namespace foundation

namespace administration {

/// The prices and shelf numbers per warehouse share the buttons that add and delete every warehouse.
class ProductWarehouseWindow : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    ProductWarehouseRows& warehouseRows() const;
    /// "添加全部仓库(&A)": a row for every warehouse of the operator's scope that has none.
    void BitBtn1Click();
    /// "删除全部仓库(&D)": every row deleted.
    void BitBtn2Click();

protected:
    ProductWarehouseWindow(std::unique_ptr<ProductWarehouseRows> rows, const QString& objectName,
                           const QString& caption, QWidget* owner);
};

/// "分仓库(门店)商品售价设置", modal.
class TFormZL_InputPrice : public ProductWarehouseWindow
{
    Q_OBJECT
public:
    /// The window for the product at `row` of `products`; null when that row has no code.
    static std::unique_ptr<TFormZL_InputPrice> CreateForProduct(QWidget* owner, const foundation::DataSet& products,
                                                                int row);
    /// "表栏[&B]": the column setup of the grid.
    void tbBLClick();

private:
    TFormZL_InputPrice(QWidget* owner, ProductRow product);
};

/// "分仓库(门店)货位编号设置", modal.
class TFormZL_InputHWBH : public ProductWarehouseWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormZL_InputHWBH> CreateForProduct(QWidget* owner, const foundation::DataSet& products,
                                                               int row);

private:
    TFormZL_InputHWBH(QWidget* owner, ProductRow product);
};

/// "分客户商品编码设置", modal.
class TFormZL_InputSPBM : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    static std::unique_ptr<TFormZL_InputSPBM> CreateForProduct(QWidget* owner, const foundation::DataSet& products,
                                                               int row);
    CustomerProductCodes& codes() const;
    /// The ellipsis button of the customer cell: the partner picker for the current row.
    void chooseCustomerClick();

private:
    TFormZL_InputSPBM(QWidget* owner, ProductRow product);
};

/// "供货商": the suppliers of a product, read-only.
class TFormCX_GHS : public QDialog
{
    Q_OBJECT
public:
    /// Not `opened` when the list cannot be read.
    static std::unique_ptr<TFormCX_GHS> CreateForProduct(QWidget* owner, const QString& productName,
                                                         const QString& productCode);
    ~TFormCX_GHS() override;
    bool opened() const { return m_opened; }
    foundation::DataSet& suppliers() { return m_suppliers; }
    foundation::DataGrid* grid() const { return DBGridEh1; }

private:
    explicit TFormCX_GHS(QWidget* owner);

    foundation::DataSet m_suppliers;
    foundation::DataGrid* DBGridEh1 = nullptr;
    bool m_opened = false;
};

} // namespace administration
