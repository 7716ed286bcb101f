/*
 * Sets up eight code-table windows on the shared `CodeTableWindow`. Each constructor hands the
 * base its own table model, an object name and a caption, then adds what that table needs: tool
 * buttons, number formats or a grid style. The typed accessors cast the base's model back to the
 * class the constructor created. Handlers that change data post the open cell edit first and then
 * leave the work to the model.
 */
#include "administration/windows/base_data_windows.h"

#include "administration/base_data_trees.h"
#include "administration/employees.h"
#include "administration/small_code_tables.h"
#include "foundation/display/grid_style.h"
#include "foundation/session/data_module.h"
#include "foundation/windows/data_grid.h"
#include "foundation/windows/grid_setup_window.h"
#include "foundation/windows/main_window.h"

#include <QToolButton>

namespace administration {
namespace {

// `%1` stands for the noun of the tree. One `arg` call replaces every `%1`, so with 仓库 the text
// begins "增加同级仓库".
const QString kTreeHelp = QStringLiteral(
    "增加同级%1：在左边选中上级节点，然后在右边表格中新增；增加下级%1：在左边选中该%1，然后在右边表格中新增。"
    "下级%1的编码必须以上级%1的编码开头。");

void applyNumberFormats(foundation::DataGrid* grid)
{
    // A grid without a data model is passed over.
    if (foundation::DataSetModel* fields = grid->dataModel())
        foundation::ApplyNumberFormats(*fields);
}

} // namespace

TFormZL_ZW::TFormZL_ZW(QWidget* parent)
    : CodeTableWindow(std::make_unique<JobTitles>(), QStringLiteral("FormZL_ZW"), QStringLiteral("职务资料"), parent)
{
}

TFormZL_HYJB::TFormZL_HYJB(QWidget* parent)
    : CodeTableWindow(std::make_unique<MemberLevels>(), QStringLiteral("FormZL_HYJB"), QStringLiteral("会员级别"),
                      parent)
{
    connect(addToolButton("tbUpdate", QStringLiteral("更新[&U]")), &QToolButton::clicked, this,
            &TFormZL_HYJB::tbUpdateClick);
}

MemberLevels& TFormZL_HYJB::levels() const
{
    // The cast holds only because the constructor passes a `MemberLevels`; a change of model there
    // must be made here too.
    return static_cast<MemberLevels&>(model());
}

void TFormZL_HYJB::tbUpdateClick()
{
    // A value still in the cell editor is not yet in the list, so without this the update would
    // work with the old one.
    postEdit();
    levels().tbUpdateClick();
}

TFormZL_CZLX::TFormZL_CZLX(QWidget* parent)
    : CodeTableWindow(std::make_unique<TopUpTypes>(), QStringLiteral("FormZL_CZLX"), QStringLiteral("充值类型"), parent)
{
    applyNumberFormats(grid());
}

TFormZL_JSFS::TFormZL_JSFS(QWidget* parent)
    : CodeTableWindow(std::make_unique<SettlementMethods>(), QStringLiteral("FormZL_JSFS"), QStringLiteral("结算方式"),
                      parent)
{
    // The grid style goes by the window's object name. `tbBLClick` passes the same name, so the
    // column setup works on the style applied here.
    foundation::ApplyGridStyle(grid(), objectName());
    connect(addToolButton("tbBL", QStringLiteral("表栏[&B]")), &QToolButton::clicked, this, &TFormZL_JSFS::tbBLClick);
    // The slot ignores the index the signal carries and takes the grid's current row.
    connect(grid(), &QAbstractItemView::doubleClicked, this, &TFormZL_JSFS::DBGridEh1DblClick);
}

SettlementMethods& TFormZL_JSFS::methods() const
{
    return static_cast<SettlementMethods&>(model());
}

void TFormZL_JSFS::DBGridEh1DblClick()
{
    postEdit();
    methods().chooseAccount(currentRow());
}

void TFormZL_JSFS::tbBLClick()
{
    foundation::ShowColumnSetup(grid(), objectName());
}

TFormZL_PY::TFormZL_PY(QWidget* parent)
    : CodeTableWindow(std::make_unique<PinyinInitials>(), QStringLiteral("FormZL_PY"), QStringLiteral("拼音首字"),
                      parent)
{
}

// The last two arguments, a tree title and its help text, are what the flat lists above leave out.
TFormZL_CK::TFormZL_CK(QWidget* parent)
    : CodeTableWindow(std::make_unique<Warehouses>(), QStringLiteral("FormZL_CK"), QStringLiteral("仓库(门店)资料"),
                      parent, QStringLiteral("仓库资料"), kTreeHelp.arg(QStringLiteral("仓库")))
{
    applyNumberFormats(grid());
}

TFormZL_SPLB::TFormZL_SPLB(QWidget* parent)
    : CodeTableWindow(std::make_unique<ProductCategories>(), QStringLiteral("FormZL_SPLB"), QStringLiteral("商品类别"),
                      parent, QStringLiteral("商品类别"), kTreeHelp.arg(QStringLiteral("类别")))
{
    applyNumberFormats(grid());
    connect(addToolButton("tbUpdate", QStringLiteral("更新[&U]")), &QToolButton::clicked, this,
            &TFormZL_SPLB::tbUpdateClick);
}

ProductCategories& TFormZL_SPLB::categories() const
{
    return static_cast<ProductCategories&>(model());
}

void TFormZL_SPLB::tbUpdateClick()
{
    postEdit();
    categories().tbUpdateClick();
}

// The administrator flag is read once, when the window is made. The empty string fills the place
// of the tree title so that the help text lands in its own parameter.
TFormZL_YG::TFormZL_YG(QWidget* parent)
    : CodeTableWindow(std::make_unique<Employees>(foundation::dm().context().isAdministrator()),
                      QStringLiteral("FormZL_YG"), QStringLiteral("员工资料"), parent, QString(),
                      QStringLiteral("登录名称：员工登录系统时使用的名称，输入名称时自动生成其简拼，可以修改。"
                                     "默认仓库(门店)：该员工新增单据时默认的仓库(门店)。"
                                     "新增的员工没有密码，也没有任何权限，请在[系统维护->权限设置]中设置。"))
{
    foundation::ApplyGridStyle(grid(), objectName());
    connect(addToolButton("tbQX", QStringLiteral("权限[&Q]")), &QToolButton::clicked, this, &TFormZL_YG::tbQXClick);
    connect(addToolButton("tbSZBL", QStringLiteral("表栏[&B]")), &QToolButton::clicked, this, &TFormZL_YG::tbSZBLClick);
}

Employees& TFormZL_YG::employees() const
{
    return static_cast<Employees&>(model());
}

void TFormZL_YG::tbQXClick()
{
    // The permission window is opened as a menu command of the main window; without a main window
    // the click does nothing.
    if (foundation::TFormMain* main = foundation::TFormMain::current())
        main->runCommand(QStringLiteral("XT_QX"));
}

void TFormZL_YG::tbSZBLClick()
{
    foundation::ShowColumnSetup(grid(), objectName());
}

} // namespace administration
