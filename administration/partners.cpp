/*
 * Gives the partner page its column set, its list condition and its import defaults on top of the
 * shared partner picker. One column table feeds both the grid and the Excel columns, so a change
 * there reaches both. A page load hands m_page and the filter to the inherited load, while the
 * listSource and listCondition overrides name the table and narrow it to the current kind.
 */
#include "administration/partners.h"

#include "foundation/db/report_failure.h"
#include "foundation/session/data_module.h"

namespace administration {

Partners::Partners() = default;

const QStringList& Partners::balanceFields()
{
    static const QStringList fields{QStringLiteral("YUSYE"), QStringLiteral("YUFYE"), QStringLiteral("YINSYE"),
                                    QStringLiteral("YINFYE"), QStringLiteral("WLYE")};
    return fields;
}

QList<PartnerColumn> Partners::columns()
{
    // The values after the caption are number and visible, in that order. DWLX is the one entry
    // with visible set to false, and excelColumns passes that on.
    return {
        {QStringLiteral("BM"), QStringLiteral("编码")},
        {QStringLiteral("MC"), QStringLiteral("名称")},
        {QStringLiteral("DZ"), QStringLiteral("地址")},
        {QStringLiteral("DH"), QStringLiteral("电话")},
        {QStringLiteral("SJ"), QStringLiteral("手机")},
        {QStringLiteral("CZ"), QStringLiteral("传真")},
        {QStringLiteral("EMAIL"), QStringLiteral("邮箱")},
        {QStringLiteral("YUSYE"), QStringLiteral("往来余额|预收账款"), true},
        {QStringLiteral("YUFYE"), QStringLiteral("往来余额|预付账款"), true},
        {QStringLiteral("YINSYE"), QStringLiteral("往来余额|应收账款"), true},
        {QStringLiteral("YINFYE"), QStringLiteral("往来余额|应付账款"), true},
        {QStringLiteral("WLYE"), QStringLiteral("往来余额|合计"), true},
        {QStringLiteral("XYTS"), QStringLiteral("信用天数"), true},
        {QStringLiteral("XYJE"), QStringLiteral("信用金额"), true},
        {QStringLiteral("DJRQ"), QStringLiteral("登记日期")},
        {QStringLiteral("DWLX"), QStringLiteral("单位类型"), true, false},
        {QStringLiteral("JP"), QStringLiteral("简拼")},
        {QStringLiteral("QY_FLAG"), QStringLiteral("启用")},
    };
}

QList<foundation::ExcelColumn> Partners::excelColumns()
{
    QList<foundation::ExcelColumn> excel;
    for (const PartnerColumn& c : columns()) {
        const auto kind = c.number ? foundation::ExcelColumnKind::Number : foundation::ExcelColumnKind::Text;
        // The sheet gets the part after the last bar: "往来余额|预收账款" becomes "预收账款", and a caption
        // without a bar stays whole.
        excel << foundation::ExcelColumn{c.field, c.caption.section(u'|', -1), kind, 2, c.visible};
    }
    return excel;
}

bool Partners::balancesEditable()
{
    return foundation::dm().context().loginName.compare(QStringLiteral("admin"), Qt::CaseInsensitive) == 0;
}

bool Partners::loadPage(const QString& filterItem, const QString& filterText)
{
    return load(m_page, filterItem, filterText);
}

bool Partners::openEmployees(foundation::DataSet& employees)
{
    const auto outcome = foundation::reportFailure(QStringLiteral("提示："), [&] {
        employees.open(foundation::dm().accountSet(),
                       QStringLiteral("select BM,MC from BM_YG where QY_FLAG=:qy order by BM"),
                       {{"qy", QStringLiteral("T")}});
    });
    return outcome.ok();
}

foundation::ImportRowCheck Partners::importRowCheck() const
{
    // The kind is read once and captured by value, so the returned check does not depend on this
    // object staying alive or on its kind staying the same.
    const int kindDigit = kind().toInt();
    return [kindDigit](foundation::DataSet& rows, int row) -> foundation::Result<void> {
        // Only a null kind is filled in, so a kind the sheet gives is kept even when it differs
        // from this page's.
        if (rows.value(row, QStringLiteral("DWLX")).isNull())
            rows.setValue(row, QStringLiteral("DWLX"), kindDigit);
        // Null and empty text both become "T", while a given "F" stays. No row is refused here.
        if (rows.value(row, QStringLiteral("QY_FLAG")).toString().isEmpty())
            rows.setValue(row, QStringLiteral("QY_FLAG"), QStringLiteral("T"));
        return {};
    };
}

foundation::PageSource Partners::listSource() const
{
    return {QStringLiteral("BM_WLDW"), QStringLiteral("BM"), QStringLiteral("*")};
}

foundation::Condition Partners::listCondition(const QString& filterItem, const QString& filterText) const
{
    // This condition tests the kind alone and not QY_FLAG, so it does not shut out disabled
    // partners.
    const foundation::Condition own{QStringLiteral("DWLX=:dwlx"), {{"dwlx", kind().toInt()}}};
    return foundation::joinConditions(own, foundation::PartnerFilterCondition(filterItem, filterText, {}, 0));
}

foundation::PageSizeSetting partnersPageSetting()
{
    return {QStringLiteral("FormZL_WLDW"), 3};
}

} // namespace administration
