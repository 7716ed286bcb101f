#pragma once
// The employees (`BM_YG`, "员工资料"): personal and working data of each employee, among them the
// log-in name that makes an employee an operator. Passwords and rights lists live in the same rows
// but are written by other windows.

#include "foundation/db/data_set.h"
#include "foundation/rules/code_table.h"

namespace administration {

class Employees : public foundation::CodeTable
{
public:
    /// The cash-drawer float is read-only unless `administrator`.
    explicit Employees(bool administrator);

    /// "[登录名称]已被其它员工使用！": a log-in name is refused when it is another employee's log-in
    /// name or code, as the log-in finds an operator by either.
    static QString loginNameTakenText();

    /// The job titles (enabled `BM_ZW`) and the warehouses (all enabled, names indented) of the
    /// look-ups.
    const foundation::DataSet& jobs() const { return m_jobs; }
    const foundation::DataSet& warehouses() const { return m_warehouses; }

protected:
    QString firstCode() const override { return QStringLiteral("001"); }
    void openLookUps() override;
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;
    /// A changed name gives the log-in name its pinyin initials.
    void fieldEdited(int row, const QString& field) override;

private:
    foundation::DataSet m_jobs;
    foundation::DataSet m_warehouses;
};

} // namespace administration
