/*
 * Describes the employee grid to the general code table and adds the rules that belong to
 * employees. The column list names its look-ups by text, and `openLookUps` registers the data sets
 * under those same names. `fillDefaults` sets the print formats that the tick columns show,
 * `fieldEdited` derives the log-in name from the name, and `checkRow` tests the result against the
 * rows above it.
 */
#include "administration/employees.h"

#include "foundation/rules/form_routines.h"
#include "foundation/rules/pinyin.h"
#include "foundation/session/data_module.h"

namespace administration {
namespace {

using foundation::CodeColumn;
using Kind = CodeColumn::Kind;

QList<CodeColumn> employeeColumns(bool administrator)
{
    // Makes a tick column that stands for one value of a shared field. The two ticks of a pair
    // read the same field, "1" for one and "2" for the other, so one row cannot match both.
    const auto tick = [](const char* field, const QString& caption, const char* source, const char* value) {
        return CodeColumn(QString::fromLatin1(field), caption, Kind::Tick, 6)
            .of(QString::fromLatin1(source), QString::fromLatin1(value));
    };
    return {
        {QStringLiteral("BM"), QStringLiteral("编码")},
        {QStringLiteral("MC"), QStringLiteral("名称")},
        CodeColumn(QStringLiteral("XB"), QStringLiteral("性别"), Kind::Choice, 4)
            .pick({QStringLiteral("男"), QStringLiteral("女")}),
        {QStringLiteral("SR"), QStringLiteral("生日")},
        {QStringLiteral("DH"), QStringLiteral("电话"), Kind::Text, 14},
        {QStringLiteral("DZ"), QStringLiteral("地址"), Kind::Text, 24},
        CodeColumn(QStringLiteral("ZW"), QStringLiteral("职务"), Kind::LookUp, 10).over(QStringLiteral("jobs"), true),
        {QStringLiteral("DLMC"), QStringLiteral("登录名称")},
        CodeColumn(QStringLiteral("MRCK"), QStringLiteral("默认仓库(门店)|编码"), Kind::LookUp, 8)
            .over(QStringLiteral("warehouses")),
        CodeColumn(QStringLiteral("MRCKMC"), QStringLiteral("默认仓库(门店)|名称"), Kind::Name, 16)
            .of(QStringLiteral("MRCK"), QStringLiteral("warehouses")),
        CodeColumn(QStringLiteral("MRKH"), QStringLiteral("默认客户")).hidden(),
        CodeColumn(QStringLiteral("CSJE"), QStringLiteral("钱箱初始金额"), Kind::Number, 10)
            .hidden()
            .locked(!administrator),
        {QStringLiteral("TCL_LR"), QStringLiteral("提成率(额)|利润(%)"), Kind::Number, 8},
        {QStringLiteral("TCL_JE"), QStringLiteral("提成率(额)|销售额(%)"), Kind::Number, 8},
        {QStringLiteral("TCL_SL"), QStringLiteral("提成率(额)|数量"), Kind::Number, 8},
        tick("DJ_ZDY", QStringLiteral("单据格式|自定义"), "PrintFormatDJ", "1"),
        tick("DJ_QJ", QStringLiteral("单据格式|全局"), "PrintFormatDJ", "2"),
        tick("BB_ZDY", QStringLiteral("报表格式|自定义"), "PrintFormatBB", "1"),
        tick("BB_QJ", QStringLiteral("报表格式|全局"), "PrintFormatBB", "2"),
        {QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag},
    };
}

} // namespace

Employees::Employees(bool administrator) : CodeTable(QStringLiteral("BM_YG"), employeeColumns(administrator)) {}

QString Employees::loginNameTakenText()
{
    return QStringLiteral("[登录名称]已被其它员工使用！");
}

void Employees::openLookUps()
{
    foundation::Database& db = foundation::dm().accountSet();
    // Disabled job titles are left out of the choice.
    m_jobs.open(db, QStringLiteral("select * from BM_ZW where QY_FLAG=:qy order by BM") + db.dialect().textOrder(),
                {{"qy", QStringLiteral("T")}});
    // Every enabled warehouse, whatever the operator's own scope.
    foundation::LoadWarehouseList(m_warehouses, QStringLiteral("QX"));
    // These names must equal the ones given to `over` and `of` in `employeeColumns`. The data sets
    // are handed over by address, so they are members and not locals of this function.
    addLookUp(QStringLiteral("jobs"), {&m_jobs, QStringLiteral("BM"), QStringLiteral("MC")});
    addLookUp(QStringLiteral("warehouses"), {&m_warehouses, QStringLiteral("BM"), QStringLiteral("MZ")});
}

void Employees::fillDefaults(int row)
{
    // The general defaults go in first, so the print formats set below are not overwritten by
    // them. The value "2" is the one behind the "全局" ticks for both documents and reports.
    CodeTable::fillDefaults(row);
    rows().setValue(row, QStringLiteral("PrintFormatDJ"), QStringLiteral("2"));
    rows().setValue(row, QStringLiteral("PrintFormatBB"), QStringLiteral("2"));
}

std::optional<QString> Employees::checkRow(int row)
{
    if (text(row, QStringLiteral("BM")).isEmpty())
        return missingText(QStringLiteral("编码"));
    const QString loginName = text(row, QStringLiteral("DLMC"));
    if (loginName.isEmpty())
        return missingText(QStringLiteral("登录名称"));
    // The grid holds every employee (a deleted one no longer counts); of two that clash the later
    // row is the one refused, which is the new one as new rows come last.
    const QString code = text(row, QStringLiteral("BM"));
    // Example: row 0 has code "001" and log-in name "zs". A later row is refused if its log-in
    // name is "zs" or "001", or if its code is "zs". The loop stops before `row`, so an employee's
    // log-in name may equal their own code. Both texts are known to be filled here, so an empty
    // log-in name in an earlier row clashes with nothing.
    for (int other = 0; other < row; ++other) {
        const QString otherName = text(other, QStringLiteral("DLMC"));
        if (otherName == loginName || text(other, QStringLiteral("BM")) == loginName || otherName == code)
            return loginNameTakenText();
    }
    return std::nullopt;
}

void Employees::fieldEdited(int row, const QString& field)
{
    // Each edit of the name replaces the log-in name, including one typed by hand. A log-in name
    // entered after the name stays until the name is edited again.
    if (field.compare(QStringLiteral("MC"), Qt::CaseInsensitive) == 0)
        rows().setValue(row, QStringLiteral("DLMC"), foundation::GetPinyin(text(row, QStringLiteral("MC"))));
}

} // namespace administration
