/*
 * Defines the columns, defaults and checks of five code tables and leaves the common work to the
 * CodeTable base they share. Each constructor hands the base a table name and a column list, and
 * the overridden methods supply what differs: first code, new-row values, row check, look-ups.
 * MemberLevels can also copy the values of its grid into the member records. SettlementMethods
 * adds two look-up sets, one built in its constructor from a fixed list and one read from BM_KM,
 * and fills a row's account name and level codes through setAccountPath, whether the code was
 * typed or picked.
 */
#include "administration/small_code_tables.h"

#include "foundation/core/prompter.h"
#include "foundation/db/report_failure.h"
#include "foundation/pickers/account_picker.h"
#include "foundation/pickers/pickers.h"
#include "foundation/rules/form_routines.h"
#include "foundation/session/data_module.h"

namespace administration {
namespace {

using foundation::CodeColumn;
using Kind = CodeColumn::Kind;

const QString kTip = QStringLiteral("提示：");

// The column that ends four of the five tables; PinyinInitials has none.
CodeColumn enabledColumn()
{
    return CodeColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), Kind::Flag);
}

/// The types of settlement methods by their number `LX`.
const QList<std::pair<int, QString>>& settlementTypes()
{
    // The numbers are stored in LX and have a gap: 7 and 8 do not exist, and position 7 of the
    // list holds number 9. Search by number, as typeName does, and do not index by it.
    static const QList<std::pair<int, QString>> types{
        {0, QStringLiteral("现金")},
        {1, QStringLiteral("存款")},
        {2, QStringLiteral("储值卡")},
        {3, QStringLiteral("积分兑现金")},
        {4, QStringLiteral("应收账款")},
        {5, QStringLiteral("应付账款")},
        {6, QStringLiteral("管理费用或财务费用")},
        {9, QStringLiteral("多帐户")},
    };
    return types;
}

} // namespace

JobTitles::JobTitles()
    : CodeTable(QStringLiteral("BM_ZW"), {{QStringLiteral("BM"), QStringLiteral("编码")},
                                          {QStringLiteral("MC"), QStringLiteral("名称")},
                                          enabledColumn()})
{
}

MemberLevels::MemberLevels()
    : CodeTable(QStringLiteral("BM_HYJB"),
                {{QStringLiteral("BM"), QStringLiteral("编码")},
                 {QStringLiteral("MC"), QStringLiteral("名称")},
                 {QStringLiteral("SX"), QStringLiteral("会员标准|最低积分"), Kind::Number, 10},
                 {QStringLiteral("XX"), QStringLiteral("会员标准|最高积分"), Kind::Number, 10},
                 CodeColumn(QStringLiteral("JG"), QStringLiteral("适用价格"), Kind::Choice, 10).pick(priceColumns()),
                 {QStringLiteral("ZK"), QStringLiteral("适用折扣(%)"), Kind::Number, 10},
                 enabledColumn()})
{
}

const QStringList& MemberLevels::priceColumns()
{
    static const QStringList prices{QStringLiteral("批发价"), QStringLiteral("零售价"), QStringLiteral("会员价"),
                                    QStringLiteral("售价一"), QStringLiteral("售价二"), QStringLiteral("售价三"),
                                    QStringLiteral("售价四"), QStringLiteral("售价五")};
    return prices;
}

void MemberLevels::fillDefaults(int row)
{
    // The base runs first so that the two values below stand over whatever it sets for the new
    // row.
    CodeTable::fillDefaults(row);
    rows().setValue(row, QStringLiteral("ZK"), 100);
    rows().setValue(row, QStringLiteral("JG"), QStringLiteral("零售价"));
}

bool MemberLevels::tbUpdateClick()
{
    if (!isOpen())
        return false;
    if (foundation::prompter().ask(kTip, QStringLiteral("您确信要更新会员资料中的[适用价格]和[适用折扣]吗?"),
                                   foundation::Buttons::YesNo, foundation::Answer::No) != foundation::Answer::Yes)
        return false;
    // One statement per level, each on its own: a failure keeps what the earlier ones wrote.
    const bool updated = foundation::reportFailure(kTip, [this] {
                             foundation::Database& db = foundation::dm().accountSet();
                             // A member belongs to a level when its HYJB equals the level's BM. As
                             // the rows run upwards, a code that stands twice takes the values of
                             // the upper row: with code "1" in rows 0 and 2, row 2 is written
                             // first and row 0 replaces it.
                             for (int row = rows().rowCount() - 1; row >= 0; --row)
                                 db.exec(QStringLiteral("update BM_WLDW set SYZK=:zk,SYJG=:jg where HYJB=:bm"),
                                         {{"zk", rows().value(row, QStringLiteral("ZK"))},
                                          {"jg", text(row, QStringLiteral("JG"))},
                                          {"bm", text(row, QStringLiteral("BM"))}});
                         }).ok();
    if (updated)
        foundation::prompter().message(kTip, QStringLiteral("更新成功！"));
    return updated;
}

TopUpTypes::TopUpTypes()
    : CodeTable(QStringLiteral("BM_CZLX"), {{QStringLiteral("BM"), QStringLiteral("编码")},
                                            {QStringLiteral("MC"), QStringLiteral("名称")},
                                            {QStringLiteral("CZJE"), QStringLiteral("充值金额"), Kind::Number, 12},
                                            {QStringLiteral("ZSJE"), QStringLiteral("赠送金额"), Kind::Number, 12},
                                            enabledColumn()})
{
}

QString TopUpTypes::closeQuestion() const
{
    return QStringLiteral("数据没有保存，您确信要退出吗");
}

// KMBM and KMQC are hidden from the grid but remain fields of the row, which fieldEdited,
// chooseAccount and prepareRow fill or empty. LXMC shows the name that the "types" look-up gives
// for the number in LX.
SettlementMethods::SettlementMethods()
    : CodeTable(QStringLiteral("BM_JSFS"),
                {{QStringLiteral("BM"), QStringLiteral("编码")},
                 {QStringLiteral("MC"), QStringLiteral("名称")},
                 CodeColumn(QStringLiteral("KMBM"), QStringLiteral("默认结算帐户(会计科目)|科目编码"), Kind::LookUp, 12)
                     .over(QStringLiteral("accounts"))
                     .hidden(),
                 CodeColumn(QStringLiteral("KMQC"), QStringLiteral("默认结算帐户(会计科目)|科目全称"), Kind::Text, 30)
                     .hidden()
                     .locked(),
                 CodeColumn(QStringLiteral("LX"), QStringLiteral("结算方式类型|编码"), Kind::LookUp, 6)
                     .over(QStringLiteral("types")),
                 CodeColumn(QStringLiteral("LXMC"), QStringLiteral("结算方式类型|名称"), Kind::Name, 16)
                     .of(QStringLiteral("LX"), QStringLiteral("types")),
                 enabledColumn()})
{
    // The types come from the fixed list, so this look-up needs no query. Their numbers are kept
    // as text, 9 as "9".
    m_types.setFields({QStringLiteral("BM"), QStringLiteral("MC")});
    for (const auto& [type, name] : settlementTypes()) {
        const int row = m_types.append();
        m_types.setValue(row, QStringLiteral("BM"), QString::number(type));
        m_types.setValue(row, QStringLiteral("MC"), name);
    }
    m_types.commitChanges();
}

QString SettlementMethods::typeName(const QVariant& type)
{
    // Going through text lets a number 4 and a text "4" find the same name. Null or an empty text
    // fails the conversion and gives an empty name; 7 converts but is not in the list, and gives
    // an empty name too.
    bool number = false;
    const int value = type.toString().toInt(&number);
    if (!number)
        return {};
    for (const auto& [known, name] : settlementTypes())
        if (known == value)
            return name;
    return {};
}

void SettlementMethods::openLookUps()
{
    // Class rows have no level and are left out.
    foundation::LoadAccountOpeningBalances(m_accounts,
                                           QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where CC>=0 order by BM"),
                                           QStringLiteral("fc"), 0);
    // The two names must be the ones the constructor gives to its KMBM, LX and LXMC columns, as
    // they tie a column to its set.
    addLookUp(QStringLiteral("accounts"), {&m_accounts, QStringLiteral("BM"), QStringLiteral("MC")});
    addLookUp(QStringLiteral("types"), {&m_types, QStringLiteral("BM"), QStringLiteral("MC")});
}

void SettlementMethods::fillDefaults(int row)
{
    CodeTable::fillDefaults(row);
    rows().setValue(row, QStringLiteral("LX"), 0);
}

std::optional<QString> SettlementMethods::checkRow(int row)
{
    // Returns the text for the first missing field, so a row lacking both reports the code only.
    // No value means that the row passes; an empty name or account is accepted.
    if (text(row, QStringLiteral("BM")).isEmpty())
        return missingText(QStringLiteral("编码"));
    if (text(row, QStringLiteral("LX")).isEmpty())
        return missingText(QStringLiteral("结算方式类型"));
    return std::nullopt;
}

void SettlementMethods::prepareRow(int row)
{
    // An empty LX converts to 0, which is not the several-accounts type, so such a row keeps its
    // account.
    if (text(row, QStringLiteral("LX")).toInt() != kSeveralAccounts)
        return;
    // Only a filled field is emptied, so that a row whose account is already null is not written
    // to again.
    for (const QString& field : {QStringLiteral("KMBM"), QStringLiteral("KMQC")})
        if (!rows().value(row, field).isNull())
            rows().setValue(row, field, QVariant());
}

void SettlementMethods::setAccountPath(int row, const QString& path, const QString& fullName)
{
    // The path lists the account codes from the top level down, separated by commas. "1001,100101"
    // gives KM1BM "1001", KM2BM "100101" and a null KM3BM, which removes what a deeper earlier
    // account left there. Codes after the third are not stored.
    rows().setValue(row, QStringLiteral("KMQC"), fullName);
    const QStringList codes = path.split(QLatin1Char(','));
    const QStringList levels{QStringLiteral("KM1BM"), QStringLiteral("KM2BM"), QStringLiteral("KM3BM")};
    for (int level = 0; level < levels.size(); ++level)
        rows().setValue(row, levels.at(level), level < codes.size() ? QVariant(codes.at(level)) : QVariant());
}

void SettlementMethods::fieldEdited(int row, const QString& field)
{
    if (field.compare(QStringLiteral("KMBM"), Qt::CaseInsensitive) != 0)
        return;
    // A code that the account list does not have returns a negative row, and the name and level
    // codes then stay as they are.
    const int account = m_accounts.locate(QStringLiteral("BM"), text(row, QStringLiteral("KMBM")));
    if (account < 0)
        return;
    // ID of the account list holds the comma-separated path, not a single code.
    setAccountPath(row, m_accounts.value(account, QStringLiteral("ID")).toString(),
                   m_accounts.value(account, QStringLiteral("QC")).toString());
}

bool SettlementMethods::chooseAccount(int row)
{
    if (!isOpen() || row < 0 || row >= rows().rowCount())
        return false;
    // A cancelled picker returns no value and the row is left untouched.
    const std::optional<foundation::ChosenAccount> chosen = foundation::pickers().ChooseAccount(QStringLiteral("1"));
    if (!chosen)
        return false;
    setAccountPath(row, chosen->path, chosen->fullName);
    // The code goes in as chosen; the look-up's own filling is not run again.
    rows().setValue(row, QStringLiteral("KMBM"), chosen->code());
    return true;
}

PinyinInitials::PinyinInitials()
    : CodeTable(QStringLiteral("GG_HZ"),
                {{QStringLiteral("HZ"), QStringLiteral("汉字")}, {QStringLiteral("SZM"), QStringLiteral("首字母")}})
{
}

QString PinyinInitials::selectSql() const
{
    // With no code field to sort by, the rows come in the order of the characters.
    return QStringLiteral("select * from GG_HZ order by HZ");
}

} // namespace administration
