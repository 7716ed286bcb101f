/*
 * Builds the small windows that edit or show what belongs to one product: rows per warehouse,
 * codes per customer, and suppliers. The three editing windows give their row model to
 * `CodeTableWindow` on construction and get it back through a typed accessor, so the button
 * handlers only post the current edit and call the model. Their factories first read a
 * `ProductRow` from the products list and build nothing without one. The supplier window instead
 * owns its data set, fills it once in its factory and shows it read-only.
 */
#include "administration/windows/product_settings_windows.h"

#include "foundation/db/data_set_model.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/grid_setup_window.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace administration {
namespace {

// A product named "X" under the caption "分客户商品编码设置" gives "分客户商品编码设置 - 品名:X"; with an empty name
// the title ends at the colon.
QString productCaption(const QString& caption, const ProductRow& product)
{
    return caption + QStringLiteral(" - 品名:") + product.name;
}

/// These windows edit and save; export and print are not theirs.
void keepSaveAndExit(foundation::CodeTableWindow& window)
{
    // The tools are hidden, not deleted, and a name for which the window has no button is skipped.
    for (const QString& name : {QStringLiteral("tbDC"), QStringLiteral("tbPrint")})
        if (QToolButton* tool = window.button(name))
            tool->hide();
}

} // namespace

ProductWarehouseWindow::ProductWarehouseWindow(std::unique_ptr<ProductWarehouseRows> rows, const QString& objectName,
                                               const QString& caption, QWidget* owner)
    : CodeTableWindow(std::move(rows), objectName, caption, owner)
{
    keepSaveAndExit(*this);
    connect(addBottomButton("BitBtn1", QStringLiteral("添加全部仓库(&A)")), &QToolButton::clicked, this,
            &ProductWarehouseWindow::BitBtn1Click);
    connect(addBottomButton("BitBtn2", QStringLiteral("删除全部仓库(&D)")), &QToolButton::clicked, this,
            &ProductWarehouseWindow::BitBtn2Click);
}

ProductWarehouseRows& ProductWarehouseWindow::warehouseRows() const
{
    // The cast is unchecked. It holds because the constructor accepts only `ProductWarehouseRows`,
    // so a subclass must keep handing its model in that way.
    return static_cast<ProductWarehouseRows&>(model());
}

void ProductWarehouseWindow::BitBtn1Click()
{
    // Posted first, so that a value still in the cell editor reaches its row before the row set
    // changes.
    postEdit();
    warehouseRows().addAllWarehouses();
    setCurrentRow(0);
}

void ProductWarehouseWindow::BitBtn2Click()
{
    postEdit();
    warehouseRows().deleteAllWarehouses();
}

// `product` is copied into the rows, not moved: `productCaption` reads it in the same argument
// list, and C++ leaves the order of evaluating arguments open.
TFormZL_InputPrice::TFormZL_InputPrice(QWidget* owner, ProductRow product)
    : ProductWarehouseWindow(std::make_unique<WarehousePrices>(product), QStringLiteral("FormZL_InputPrice"),
                             productCaption(QStringLiteral("分仓库(门店)商品售价设置"), product), owner)
{
    // `tbBLClick` passes the same key to the column setup; change both together.
    foundation::ApplyGridStyle(grid(), QStringLiteral("ZL_InputPrice"));
    connect(addToolButton("tbBL", QStringLiteral("表栏[&B]")), &QToolButton::clicked, this,
            &TFormZL_InputPrice::tbBLClick);
}

std::unique_ptr<TFormZL_InputPrice> TFormZL_InputPrice::CreateForProduct(QWidget* owner,
                                                                         const foundation::DataSet& products, int row)
{
    const std::optional<ProductRow> product = ProductRow::from(products, row);
    if (!product)
        return nullptr;
    // `make_unique` cannot reach the private constructor, hence the plain `new`, owned at once by
    // the returned pointer.
    return std::unique_ptr<TFormZL_InputPrice>(new TFormZL_InputPrice(owner, *product));
}

void TFormZL_InputPrice::tbBLClick()
{
    foundation::ShowColumnSetup(grid(), QStringLiteral("ZL_InputPrice"));
}

TFormZL_InputHWBH::TFormZL_InputHWBH(QWidget* owner, ProductRow product)
    : ProductWarehouseWindow(std::make_unique<ShelfNumbers>(product), QStringLiteral("FormZL_InputHWBH"),
                             productCaption(QStringLiteral("分仓库(门店)货位编号设置"), product), owner)
{
}

std::unique_ptr<TFormZL_InputHWBH> TFormZL_InputHWBH::CreateForProduct(QWidget* owner,
                                                                       const foundation::DataSet& products, int row)
{
    const std::optional<ProductRow> product = ProductRow::from(products, row);
    if (!product)
        return nullptr;
    return std::unique_ptr<TFormZL_InputHWBH>(new TFormZL_InputHWBH(owner, *product));
}

TFormZL_InputSPBM::TFormZL_InputSPBM(QWidget* owner, ProductRow product)
    : CodeTableWindow(std::make_unique<CustomerProductCodes>(product), QStringLiteral("FormZL_InputSPBM"),
                      productCaption(QStringLiteral("分客户商品编码设置"), product), owner)
{
    keepSaveAndExit(*this);
    connect(addBottomButton("btCustomer", QStringLiteral("...")), &QToolButton::clicked, this,
            &TFormZL_InputSPBM::chooseCustomerClick);
}

std::unique_ptr<TFormZL_InputSPBM> TFormZL_InputSPBM::CreateForProduct(QWidget* owner,
                                                                       const foundation::DataSet& products, int row)
{
    const std::optional<ProductRow> product = ProductRow::from(products, row);
    if (!product)
        return nullptr;
    return std::unique_ptr<TFormZL_InputSPBM>(new TFormZL_InputSPBM(owner, *product));
}

CustomerProductCodes& TFormZL_InputSPBM::codes() const
{
    // Valid because the constructor always installs a `CustomerProductCodes` as the model.
    return static_cast<CustomerProductCodes&>(model());
}

void TFormZL_InputSPBM::chooseCustomerClick()
{
    // The edit is posted before the current row is read and handed to the picker.
    postEdit();
    codes().chooseCustomer(currentRow());
}

TFormCX_GHS::TFormCX_GHS(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCX_GHS"));
    DBGridEh1 = new foundation::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    resize(420, 360);
}

// Members are destroyed before `QDialog` deletes its child widgets, so a grid left to Qt would
// outlive `m_suppliers` and hold a dangling pointer to it.
TFormCX_GHS::~TFormCX_GHS()
{
    // The grid shows the suppliers: it goes first.
    delete DBGridEh1;
    DBGridEh1 = nullptr;
}

// Never returns null, unlike the other factories: after a failed read the window still comes back,
// and the caller must check `opened()`. The window is also a Qt child of `owner`, so the returned
// pointer must let go of it before `owner` is destroyed.
std::unique_ptr<TFormCX_GHS> TFormCX_GHS::CreateForProduct(QWidget* owner, const QString& productName,
                                                           const QString& productCode)
{
    std::unique_ptr<TFormCX_GHS> form(new TFormCX_GHS(owner));
    form->setWindowTitle(QStringLiteral("供货商 - ") + productName);
    form->m_opened = openProductSuppliers(form->m_suppliers, productCode);
    // The grid keeps the address of a member, which stays put because the form lives on the heap.
    // Binding comes before the captions and the read-only flag, which are set on the grid's data
    // model.
    form->DBGridEh1->setDataSet(&form->m_suppliers);
    foundation::DataSetModel* fields = form->DBGridEh1->dataModel();
    fields->setReadOnly(true);
    fields->setCaption(QStringLiteral("DWBM"), QStringLiteral("供货商编码"));
    fields->setCaption(QStringLiteral("DWMC"), QStringLiteral("供货商名称"));
    return form;
}

} // namespace administration
