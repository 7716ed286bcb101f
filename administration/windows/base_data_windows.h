#pragma once
// The base-data windows of the main menu on the code-table pattern: job titles, member levels,
// top-up types, settlement methods and pinyin initials (flat lists), warehouses and product
// categories (trees), and employees.

#include "foundation/windows/code_table_window.h"

namespace administration {

class Employees;
class MemberLevels;
class ProductCategories;
class SettlementMethods;

/// "职务资料", modal.
class TFormZL_ZW : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_ZW(QWidget* parent = nullptr);
};

/// "会员级别", modal, with 更新[&U].
class TFormZL_HYJB : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_HYJB(QWidget* parent = nullptr);
    MemberLevels& levels() const;
    /// "更新[&U]": the levels' price column and discount onto their members.
    void tbUpdateClick();
};

/// "充值类型", modal.
class TFormZL_CZLX : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_CZLX(QWidget* parent = nullptr);
};

/// "结算方式", an MDI child; a double click on the grid chooses the default account.
class TFormZL_JSFS : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_JSFS(QWidget* parent = nullptr);
    SettlementMethods& methods() const;
    /// The double click on the grid: the account picker for the current row.
    void DBGridEh1DblClick();
    /// "表栏[&B]": the column setup of the grid.
    void tbBLClick();
};

/// "拼音首字", modal.
class TFormZL_PY : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_PY(QWidget* parent = nullptr);
};

/// "仓库(门店)资料", an MDI child with the tree of warehouses.
class TFormZL_CK : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_CK(QWidget* parent = nullptr);
};

/// "商品类别", an MDI child with the tree of categories and 更新[&U].
class TFormZL_SPLB : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_SPLB(QWidget* parent = nullptr);
    ProductCategories& categories() const;
    /// "更新[&U]": the categories' markups and rates onto their products.
    void tbUpdateClick();
};

/// "员工资料", an MDI child.
class TFormZL_YG : public foundation::CodeTableWindow
{
    Q_OBJECT
public:
    explicit TFormZL_YG(QWidget* parent = nullptr);
    Employees& employees() const;
    /// "权限[&Q]": the main window's permission command.
    void tbQXClick();
    /// "表栏[&B]": the column setup of the grid.
    void tbSZBLClick();
};

} // namespace administration
