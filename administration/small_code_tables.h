#pragma once
// The five small code tables of the base data: job titles, member levels, top-up types, settlement
// methods and pinyin initials, each the code-table pattern with its own columns, first code,
// defaults and row check.

#include "foundation/db/data_set.h"
#include "foundation/rules/code_table.h"

namespace administration {

/// `BM_ZW`, "职务资料": codes from "01".
class JobTitles : public foundation::CodeTable
{
public:
    JobTitles();
};

/// `BM_HYJB`, "会员级别": codes from "1", a new level at 100 percent of the retail price.
class MemberLevels : public foundation::CodeTable
{
public:
    MemberLevels();

    /// The price columns a level may apply.
    static const QStringList& priceColumns();
    /// "更新[&U]": after "您确信要更新会员资料中的[适用价格]和[适用折扣]吗?" (No preselected) gives every
    /// member of a level of the grid, from the last level to the first, the level's discount `SYZK`
    /// and price column `SYJG`, one statement at a time with the grid's values, saved or not; then
    /// "更新成功！". A failing statement stops with the database's message; those already run stay.
    bool tbUpdateClick();

protected:
    QString firstCode() const override { return QStringLiteral("1"); }
    void fillDefaults(int row) override;
};

/// `BM_CZLX`, "充值类型": codes from "01".
class TopUpTypes : public foundation::CodeTable
{
public:
    TopUpTypes();
    QString closeQuestion() const override;
};

/// `BM_JSFS`, "结算方式": codes from "1" of type 0 (现金), each with a default account.
class SettlementMethods : public foundation::CodeTable
{
public:
    SettlementMethods();

    /// The name of a settlement method type; empty for a value the types do not have.
    static QString typeName(const QVariant& type);
    /// The type of "多帐户", whose methods keep no default account.
    static constexpr int kSeveralAccounts = 9;

    /// The account list of the 科目编码 look-up: `ID`, `BM`, `MC` (indented two blanks per level),
    /// `QC`, `CC` of the titles with a level.
    const foundation::DataSet& accounts() const { return m_accounts; }
    /// A double click on the grid: the account picker on class "1"; a choice gives the row the
    /// account's full name, the codes of its path and its own code.
    bool chooseAccount(int row);

protected:
    QString firstCode() const override { return QStringLiteral("1"); }
    void openLookUps() override;
    void fillDefaults(int row) override;
    std::optional<QString> checkRow(int row) override;
    void prepareRow(int row) override;
    void fieldEdited(int row, const QString& field) override;

private:
    /// `KMQC` the full name; `KM1BM` … `KM3BM` the codes of the path, those beyond it emptied.
    void setAccountPath(int row, const QString& path, const QString& fullName);

    foundation::DataSet m_types;
    foundation::DataSet m_accounts;
};

/// `GG_HZ`, "拼音首字": characters and their initials; no code is drawn and no row is checked.
class PinyinInitials : public foundation::CodeTable
{
public:
    PinyinInitials();

protected:
    QString selectSql() const override;
    QString codeField() const override { return {}; }
};

} // namespace administration
