/*
 * Holds the menu as one nested constant list and answers questions about it by walking that list
 * recursively. Shortcuts, tool-bar buttons and rights all refer to entries by name, so the name
 * ties the tables together and a renamed entry must be changed in each of them. To decide what an
 * operator may use, the walk combines the rights text of the context with the windows present in
 * the registry and a small set of built-in commands. The tables are built on first use and stay
 * unchanged afterwards, so references and pointers into them remain valid while the program runs.
 */
#include "foundation/session/menu_tree.h"

#include "foundation/session/operator_context.h"
#include "foundation/session/window_registry.h"

namespace foundation {

namespace {

// The empty child list is what makes this a command: isSubmenu is false for it, so collectEnabled
// asks for a registered window or a built-in command besides the right.
MenuItem command(const char* name, const char* caption)
{
    return MenuItem{QString::fromUtf8(name), QString::fromUtf8(caption), true, {}};
}

// Commands that run even while their item is disabled (reachable through the menu only, or external).
MenuItem unguarded(const char* name, const char* caption)
{
    // The false flag only travels with the entry. collectEnabled does not read it, so an unguarded
    // command can still be absent from the enabled set.
    return MenuItem{QString::fromUtf8(name), QString::fromUtf8(caption), false, {}};
}

MenuItem separator()
{
    // isSeparator looks at the caption alone, so a real entry must never be captioned "-"; it
    // would be skipped by both the search and the rights check.
    return MenuItem{QString(), QStringLiteral("-"), false, {}};
}

// Takes the children by value and moves them into the entry. They must not be empty, because
// isSubmenu looks only at the children and a header without any would be judged as a command that
// needs a window.
MenuItem submenu(const char* name, const char* caption, QList<MenuItem> items)
{
    return MenuItem{QString::fromUtf8(name), QString::fromUtf8(caption), true, std::move(items)};
}

// The nesting of the calls is the nesting of the menu, and the order of the entries is their order
// on screen. Names have to stay unique across the whole tree: findIn stops at the first match, and
// the enabled set holds bare names without their position, so two entries sharing a name would
// share one state.
QList<MenuItem> buildMainMenu()
{
    return {
        submenu("M_XT", "系统维护",
                {
                    command("XT_Option", "帐套选项"),
                    command("ZT_Clear", "帐套数据清理"),
                    separator(),
                    submenu("M_QC", "期初数据",
                            {
                                command("ZT_SPKC", "期初商品库存"),
                                command("ZT_WLYE", "期初往来余额"),
                                command("ZT_KMYE", "期初科目余额"),
                            }),
                    command("XT_ZTQY", "帐套启用"),
                    separator(),
                    command("XT_ChangeZT", "帐套切换"),
                    command("XT_Backup", "数据备份"),
                    command("XT_Restore", "数据恢复"),
                    command("XT_JK", "数据接口"),
                    command("XT_InOut", "导入导出"),
                    command("XT_JZ", "年终结转"),
                    separator(),
                    command("XT_ChangePass", "密码修改"),
                    command("XT_ReLogin", "用户切换"),
                    command("XT_QX", "权限设置"),
                    separator(),
                    command("XT_DJGS", "单据格式"),
                    command("XT_BBGS", "报表格式"),
                    unguarded("XT_PrinterSetup", "打印设置"),
                    separator(),
                    command("XT_UpdateSoft", "软件升级"),
                    command("XT_UpdateDB", "帐套升级"),
                    separator(),
                    command("XT_LockScreen", "屏幕锁定"),
                    unguarded("XT_Protect", "屏幕保护"),
                }),
        submenu("M_ZL", "基础资料",
                {
                    command("ZL_ZW", "职务资料"),
                    command("ZL_YG", "员工资料"),
                    command("ZL_CK", "仓库资料"),
                    separator(),
                    command("ZL_HYJB", "会员级别"),
                    command("ZL_CZLX", "充值类型"),
                    command("ZL_WLDW", "往来单位"),
                    separator(),
                    command("ZL_SPLB", "商品类别"),
                    command("ZL_SPZL", "商品资料"),
                    separator(),
                    command("ZL_KM", "会计科目"),
                    command("ZL_JSFS", "结算方式"),
                    separator(),
                    command("ZL_PY", "拼音首字"),
                }),
        submenu("M_YW", "业务管理",
                {
                    command("CG_DHD", "采购订货单"),
                    command("CG_RKD", "采购入库单(&R)"),
                    command("CG_THD", "采购退货单"),
                    command("CG_BJD", "同行报价单"),
                    separator(),
                    command("XS_DHD", "销售订货单"),
                    command("XS_XSD", "销售出库单(&C)"),
                    command("XS_THD", "销售退货单(&T)"),
                    separator(),
                    command("KC_DBD", "调拨单(&D)"),
                    command("KC_DRQR", "调入确认"),
                    command("KC_BSD", "报损单"),
                    command("KC_BYD", "报溢单"),
                    command("KC_PDD", "盘点单"),
                    command("KC_CLD", "拆零单"),
                    command("KC_ZZD", "组装单"),
                    command("KC_TJD", "调价单"),
                    command("KC_ORD", "其它入库单"),
                    command("KC_OCD", "其它出库单"),
                    command("KC_TZD", "库存差额调整单"),
                    separator(),
                    command("JS_SKD", "收款单"),
                    command("JS_FKD", "付款单"),
                    command("JS_HXD", "核销单"),
                    separator(),
                    command("JS_SRD", "收入单"),
                    command("JS_ZCD", "支出单"),
                    command("JS_ZZD", "转帐单"),
                    command("JS_FSD", "待摊费用发生单"),
                    command("JS_TXD", "待摊费用摊销单"),
                }),
        submenu("M_BB", "报表查询",
                {
                    submenu("M_BB_CG", "采购报表",
                            {
                                command("CG_DD_HZB", "采购订单汇总表"),
                                command("CG_DD_MXB", "采购订单明细表"),
                                command("CG_KD_HZB", "采购开单汇总表"),
                                command("CG_KD_MXB", "采购开单明细表"),
                                command("CG_JJFX", "商品进价分析表"),
                                command("CX_LSZ_CG", "商品采购流水帐"),
                            }),
                    submenu("M_BB_XS", "销售报表",
                            {
                                command("XS_DD_HZB", "销售订单汇总表"),
                                command("XS_DD_MXB", "销售订单明细表"),
                                command("XS_KD_HZB", "销售开单汇总表"),
                                command("XS_KD_MXB", "销售开单明细表"),
                                command("XS_KD_RBB", "销售开单日报表"),
                                command("XS_SK_MXB", "销售收款明细表"),
                                command("XS_LXB", "商品销售流向表"),
                                command("XS_ZX", "滞销商品明细表"),
                                command("XS_TC", "员工提成明细表"),
                                command("XS_GHSXSFX", "供货商销售分析"),
                                command("CX_LSZ_XS", "商品销售流水帐"),
                            }),
                    submenu("M_BB_KC", "库存报表",
                            {
                                command("KC_KCCX", "商品库存明细表"),
                                command("KC_KCFX", "商品库存分析表"),
                                command("KC_KCBJ", "商品库存报警表"),
                                command("KC_DBMXB", "调拨商品明细表"),
                                command("KC_JRMXB", "借入商品明细表"),
                                command("KC_JCMXB", "借出商品明细表"),
                                command("KC_ZJBDB", "商品增减变动表"),
                                command("KC_TZ", "商品进销存台帐"),
                            }),
                    submenu("M_BB_JS", "往来报表",
                            {
                                command("JS_SFKHZB", "收款付款情况汇总表"),
                                command("JS_SFKMXB", "收款付款情况明细表"),
                                command("JS_SFKFXB", "收款付款情况分析表"),
                                command("JS_YSYFKMXB", "应收应付账款明细表"),
                                command("JS_YSYFKFXB", "应收应付账款分析表"),
                            }),
                    separator(),
                    command("CX_FindDJ", "业务单据查找(&F)"),
                    command("CX_WJQDJQC", "未结清业务单据清册"),
                }),
        submenu("M_FA", "固定资产",
                {
                    command("FA_Add", "固定资产增加"),
                    command("FA_Cut", "固定资产减少"),
                    command("FA_Edit", "固定资产修改"),
                    separator(),
                    command("FA_InputWork", "月工作量输入"),
                    command("FA_Depreciation", "固定资产折旧"),
                    separator(),
                    command("FA_List", "固定资产清单"),
                    command("FA_Changes", "固定资产变动情况"),
                }),
        submenu("M_ZW", "财务管理",
                {
                    command("ZW_JZPZ", "登记记帐凭证(&D)"),
                    command("ZW_MakeJzpz", "编制记帐凭证(&B)"),
                    command("ZW_JZ", "月末结转损益(&J)"),
                    separator(),
                    command("ZW_PZCX", "凭证查询(&Q)"),
                    command("ZW_ZZ", "总账(&Z)"),
                    command("ZW_MXZ", "明细账"),
                    command("ZW_KMYEB", "科目余额表(&Y)"),
                    command("ZW_KMSSPHB", "科目试算平衡表(&K)"),
                    separator(),
                    command("ZW_LRB", "利润表(&L)"),
                    command("ZW_ZCFZB", "资产负债表(&F)"),
                }),
        submenu("M_FZ", "辅助功能",
                {
                    command("FZ_XS", "前台销售(&X)"),
                    command("FZ_TH", "前台退货(&T)"),
                    command("FZ_JB", "交(接)班(&B)"),
                    separator(),
                    command("FZ_HY", "会员管理(&H)"),
                    command("FZ_PriceManager", "定价管理(&P)"),
                    command("FZ_GZ", "工资管理(&G)"),
                    separator(),
                    command("FZ_PrintTM", "条码打印"),
                    command("FZ_PrintJQ", "价签打印"),
                    command("FZ_SendSMS", "短信群发(&S)"),
                    command("FZ_MSG", "公告信息(&N)"),
                    separator(),
                    unguarded("FZ_SystemLog", "系统日志(&L)"),
                    unguarded("FZ_JSQ", "袖珍计算器(&J)"),
                    command("FZ_FXQ", "迷你分析器(&F)"),
                }),
        submenu("M_Help", "帮助",
                {
                    unguarded("Help_Help", "操作手册(&H)"),
                    unguarded("Help_OperationGuide", "操作向导(&O)"),
                    unguarded("Help_Rjyl", "日积月累(&R)"),
                    separator(),
                    unguarded("Help_About", "关于软件(&A)"),
                }),
    };
}

// Searches depth first and tests an entry before its children, so "M_BB_CG" is found as the header
// itself and "CX_LSZ_CG" by descending into it. The recursion ends at entries whose child list is
// empty. The result points into the list passed in and is valid only while that list lives
// unchanged.
const MenuItem* findIn(const QList<MenuItem>& items, const QString& name)
{
    for (const MenuItem& item : items) {
        // Separators have an empty name, so without this test a search for an empty name would
        // return the first of them.
        if (!item.isSeparator() && item.name == name)
            return &item;
        if (const MenuItem* found = findIn(item.items, name))
            return found;
    }
    return nullptr;
}

// Adds to the set it is given and clears nothing, which lets enabledMenuItems gather all menus
// into one set and lets each recursion level continue the same one.
void collectEnabled(const QList<MenuItem>& items, const OperatorContext& context, const WindowRegistry& registry,
                    QSet<QString>& enabled)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator())
            continue;
        // The quotes make the match cover a whole name. KC_TZ is the beginning of KC_TZD, and a
        // plain substring test would grant the first to anyone holding the second; 'KC_TZ' does
        // not occur in 'KC_TZD'.
        const bool held =
            context.isAdministrator() || context.menuRights.contains(QLatin1Char('\'') + item.name + QLatin1Char('\''));
        // The right alone is not enough for a command, not even for the administrator: with no
        // registered window and no built-in handling it stays out of the set.
        if (held && (item.isSubmenu() || registry.isRegistered(item.name) || isBuiltInCommand(item.name)))
            enabled.insert(item.name);
        // The descent does not depend on the header's own right. Rights holding 'ZT_SPKC' but not
        // 'M_QC' enable the command, if its window is registered, while its header stays out of
        // the set.
        collectEnabled(item.items, context, registry, enabled);
    }
}

} // namespace

// The local static is built once, on the first call, and that initialisation is thread-safe in
// C++. Returning a reference to it is what keeps the pointers from findMenuItem valid.
const QList<MenuItem>& mainMenu()
{
    static const QList<MenuItem> menus = buildMainMenu();
    return menus;
}

// Gives null for an empty name, and also for kExitCommand, which has no entry in the tree; callers
// must test the result before using it.
const MenuItem* findMenuItem(const QString& name)
{
    return name.isEmpty() ? nullptr : findIn(mainMenu(), name);
}

// In the first four the letter is also the accelerator in the item's caption, such as R in
// 采购入库单(&R). Changing a caption's letter does not change the key here.
const QList<ShortcutCommand>& shortcutCommands()
{
    static const QList<ShortcutCommand> shortcuts = {
        {QStringLiteral("Ctrl+Alt+R"), QStringLiteral("CG_RKD")},
        {QStringLiteral("Ctrl+Alt+C"), QStringLiteral("XS_XSD")},
        {QStringLiteral("Ctrl+Alt+T"), QStringLiteral("XS_THD")},
        {QStringLiteral("Ctrl+Alt+D"), QStringLiteral("KC_DBD")},
        {QStringLiteral("Ctrl+Alt+L"), QStringLiteral("XT_LockScreen")},
    };
    return shortcuts;
}

// The list order is the button order. Hints are texts of their own and may be shorter than the
// menu caption: KC_KCCX is 库存明细 here and 商品库存明细表 in the menu. The last button's command is no menu
// entry, so it never appears in the enabled set built from mainMenu and its state has to be
// decided separately.
const QList<ToolButtonCommand>& toolBarCommands()
{
    static const QList<ToolButtonCommand> buttons = {
        {QStringLiteral("采购入库单"), QStringLiteral("CG_RKD")},
        {QStringLiteral("销售出库单"), QStringLiteral("XS_XSD")},
        {QStringLiteral("调拨单"), QStringLiteral("KC_DBD")},
        {QStringLiteral("库存明细"), QStringLiteral("KC_KCCX")},
        {QStringLiteral("科目余额表"), QStringLiteral("ZW_KMYEB")},
        {QStringLiteral("商品资料"), QStringLiteral("ZL_SPZL")},
        {QStringLiteral("会员管理"), QStringLiteral("FZ_HY")},
        {QStringLiteral("数据接口"), QStringLiteral("XT_JK")},
        {QStringLiteral("公告信息"), QStringLiteral("FZ_MSG")},
        {QStringLiteral("计算器"), QStringLiteral("FZ_JSQ")},
        {QStringLiteral("数据备份"), QStringLiteral("XT_Backup")},
        {QStringLiteral("打印机设置"), QStringLiteral("XT_PrinterSetup")},
        {QStringLiteral("帮助"), QStringLiteral("Help_Help")},
        {QStringLiteral("退出"), kExitCommand},
    };
    return buttons;
}

// A name listed here can be enabled by its right alone, so the main window must be able to run it.
// Being built in and being unguarded are separate matters: XT_UpdateSoft is built in yet guarded,
// while Help_About is unguarded yet needs a registered window to enter the set.
bool isBuiltInCommand(const QString& name)
{
    static const QSet<QString> builtIn = {
        QStringLiteral("XT_PrinterSetup"), QStringLiteral("XT_Protect"),    QStringLiteral("FZ_JSQ"),
        QStringLiteral("Help_Help"),       QStringLiteral("XT_UpdateSoft"),
    };
    return builtIn.contains(name);
}

// The result is a snapshot, to be computed again when the operator, the rights or the registered
// windows change.
QSet<QString> enabledMenuItems(const QList<MenuItem>& menus, const OperatorContext& context,
                               const WindowRegistry& registry)
{
    QSet<QString> enabled;
    for (const MenuItem& menu : menus) {
        // Top-level menus enter without a check of rights, so for mainMenu an operator with empty
        // rights who is not the administrator gets exactly the eight top-level names.
        enabled.insert(menu.name);
        collectEnabled(menu.items, context, registry, enabled);
    }
    return enabled;
}

} // namespace foundation
