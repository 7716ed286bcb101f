#include "foundation/pickers/account_picker.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/codes.h"
#include "foundation/session/data_module.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace foundation {
namespace {

const QString kNotice = QStringLiteral("提示：");
const QString kTable = QStringLiteral("BM_KM");
const QString kId = QStringLiteral("ID");
const QString kCode = QStringLiteral("BM");
const QString kName = QStringLiteral("MC");
const QString kFullName = QStringLiteral("QC");
const QString kParent = QStringLiteral("FL");
const QString kLevel = QStringLiteral("CC");
const QString kDirection = QStringLiteral("FX");
const QString kEnabled = QStringLiteral("QY_FLAG");
const QString kYes = QStringLiteral("T");
const QString kNo = QStringLiteral("F");
/// Titles go no deeper than three levels below the class root.
constexpr int kDeepestLevel = 3;

void warn(const QString& text)
{
    prompter().message(kNotice, text, MessageIcon::Warning);
}

/// Sets a field only when its text changes, so that rows whose completed values are already stored
/// stay unchanged.
void setText(DataSet& rows, int row, const QString& field, const QVariant& value)
{
    const QVariant old = rows.value(row, field);
    if (old.isNull() != value.isNull() || old.toString() != value.toString())
        rows.setValue(row, field, value);
}

struct SubTitleQuery
{
    const char* from;
    const char* word;
};

SubTitleQuery subTitleQuery(SubTitleSource source)
{
    switch (source) {
    case SubTitleSource::Warehouses:
        return {"BM_CK where 1=1", "仓库或库房"};
    case SubTitleSource::Suppliers:
        return {"BM_WLDW where DWLX=1", "供货商"};
    case SubTitleSource::Customers:
        return {"BM_WLDW where DWLX>1", "客户"};
    case SubTitleSource::Employees:
        return {"BM_YG where 1=1", "员工"};
    }
    return {"BM_CK where 1=1", "仓库或库房"};
}

} // namespace

const QStringList& accountClassTabs()
{
    static const QStringList tabs{QStringLiteral("&1.资产类"), QStringLiteral("&2.负债类"), QStringLiteral("&3.权益类"),
                                  QStringLiteral("&4.成本类"), QStringLiteral("&5.损益类")};
    return tabs;
}

int accountClassTab(const QString& classDigit)
{
    return isAccountClassDigit(classDigit) ? classDigit.toInt() - 1 : 0;
}

QString accountClassDigit(int tab)
{
    return QString::number(tab + 1);
}

QString accountRootCaption(int tab)
{
    return QStringLiteral("全部(") + accountClassTabs().value(tab).mid(3) + QLatin1Char(')');
}

bool isAccountClassDigit(const QString& nodeData)
{
    return nodeData.size() == 1 && nodeData.at(0) >= u'1' && nodeData.at(0) <= u'5';
}

const QStringList& accountTypes()
{
    static const QStringList types{
        QStringLiteral("流动资产"), QStringLiteral("长期资产"),       QStringLiteral("流动负债"),
        QStringLiteral("长期负债"), QStringLiteral("所有者权益"),     QStringLiteral("成本"),
        QStringLiteral("营业收入"), QStringLiteral("营业成本及税金"), QStringLiteral("期间费用"),
        QStringLiteral("其它收益"), QStringLiteral("其它损失"),       QStringLiteral("所得税"),
        QStringLiteral("其它类型")};
    return types;
}

const QStringList& balanceDirections()
{
    static const QStringList directions{QStringLiteral("借"), QStringLiteral("贷")};
    return directions;
}

const QStringList& auxiliaryFlagFields()
{
    static const QStringList fields{QStringLiteral("FZ_DW"), QStringLiteral("FZ_CK"), QStringLiteral("FZ_BM"),
                                    QStringLiteral("FZ_YG")};
    return fields;
}

QList<AccountNode> accountChildNodes(const QString& nodeData)
{
    Database& db = dm().accountSet();
    QSqlQuery q =
        db.exec(QStringLiteral("select BM,MC,ID from BM_KM where FL=:fl order by BM") + db.dialect().textOrder(),
                {{"fl", nodeData}});
    QList<AccountNode> nodes;
    while (q.next())
        nodes << AccountNode{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return nodes;
}

int accountNodeNamed(const QList<AccountNode>& nodes, const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes.at(i).name == name)
            return i;
    return -1;
}

QString auxiliaryKindOf(const DataSet& rows, int row)
{
    static const char* const kinds[] = {"DW", "CK", "BM", "YG"};
    QString kind;
    const QStringList& flags = auxiliaryFlagFields();
    for (int i = 0; i < flags.size(); ++i)
        if (rows.value(row, flags.at(i)).toString() == kYes)
            kind = QString::fromLatin1(kinds[i]);
    return kind;
}

QString accountRowCheck(const QString& code, const QString& direction, const QString& parentCode)
{
    QString message;
    if (direction.isEmpty())
        message = QStringLiteral("当前行[余额方向]还没有填呢！");
    if (QStringLiteral("12345").contains(code))
        message = QStringLiteral("当前行[编码]不能为[") + code + QStringLiteral("]！");
    const qsizetype n = parentCode.size();
    if (code.left(n) != parentCode)
        message = QStringLiteral("当前行[编码]的前") + QString::number(n) + QStringLiteral("位必须是[") + parentCode +
                  QStringLiteral("]！");
    if (code.isEmpty())
        message = QStringLiteral("当前行[编码]还没有填呢！");
    return message;
}

AccountPicker::AccountPicker() = default;

bool AccountPicker::start()
{
    const auto outcome = reportFailure(kNotice, [this] {
        Database& db = dm().accountSet();
        loadCatalogue(db);
        m_titles.open(db, QStringLiteral("select * from BM_KM where 1=0"));
        m_titles.setUpdateTable(kTable, {kId});
    });
    return outcome.ok();
}

void AccountPicker::loadCatalogue(Database& db)
{
    CatalogueTable table;
    table.tableName = kTable;
    QSqlQuery columns =
        db.exec(QStringLiteral("select * from GG_TB_MX where TableName=:t order by XH"), {{"t", kTable}});
    while (columns.next())
        table.columns << catalogueColumnFrom(columns.record());
    m_catalogue = Catalogue();
    if (table.columns.isEmpty()) {
        m_titles.setCatalogue(nullptr);
        return;
    }
    m_catalogue.addTable(std::move(table));
    m_titles.setCatalogue(&m_catalogue);
}

bool AccountPicker::selectNode(const QString& nodeData, int level)
{
    return reportFailure(kNotice, [&] { openNode(nodeData, level); }).ok();
}

Result<QList<AccountNode>> AccountPicker::childNodes(const QString& nodeData) const
{
    return reportFailure(kNotice, [&] { return accountChildNodes(nodeData); });
}

void AccountPicker::openNode(const QString& nodeData, int level)
{
    Database& db = dm().accountSet();
    QSqlQuery title = db.exec(QStringLiteral("select BM,QC,FX from BM_KM where ID=:id"), {{"id", nodeData}});
    if (title.next()) {
        m_parentCode = title.value(0).toString();
        m_parentFullName = title.value(1).toString();
        m_parentDirection = title.value(2).toString();
    } else {
        m_parentCode.clear();
        m_parentFullName.clear();
        m_parentDirection.clear();
    }
    m_titles.open(db, QStringLiteral("select * from BM_KM where FL=:fl order by BM") + db.dialect().textOrder(),
                  {{"fl", nodeData}});
    m_nodeData = nodeData;
    m_level = level;
    m_rowWithMessage = -1;
}

bool AccountPicker::beforeInsert()
{
    if (m_level >= kDeepestLevel) {
        warn(QStringLiteral("科目编码不能超过三级！"));
        return false;
    }
    const int rows = m_titles.rowCount();
    m_lastCode = rows > 0 ? m_titles.value(rows - 1, kCode).toString() : QString();
    return true;
}

bool AccountPicker::afterInsert(int row)
{
    const auto outcome = reportFailure(kNotice, [&] {
        QString code = m_lastCode;
        GetNextCode(code, m_parentCode, QStringLiteral("001"), QStringLiteral("fl"), kTable);
        fillDefaults(row, code, {});
    });
    return outcome.ok();
}

int AccountPicker::appendTitle()
{
    if (!hasNode() || !beforeInsert())
        return -1;
    const int row = m_titles.append();
    afterInsert(row);
    return row;
}

void AccountPicker::fillDefaults(int row, const QString& code, const QString& name)
{
    m_titles.setValue(row, kCode, code);
    if (!name.isNull())
        m_titles.setValue(row, kName, name);
    m_titles.setValue(row, kParent, m_nodeData);
    m_titles.setValue(row, kDirection, m_parentDirection);
    for (const QString& flag : auxiliaryFlagFields())
        m_titles.setValue(row, flag, kNo);
    m_titles.setValue(row, kEnabled, kYes);
}

void AccountPicker::setAuxiliaryFlag(int row, const QString& field, bool on)
{
    if (row < 0 || row >= m_titles.rowCount())
        return;
    m_titles.setValue(row, field, on ? kYes : kNo);
    if (!on)
        return;
    for (const QString& other : auxiliaryFlagFields())
        if (other.compare(field, Qt::CaseInsensitive) != 0)
            m_titles.setValue(row, other, kNo);
}

bool AccountPicker::accountInUse(int row)
{
    Database& db = dm().accountSet();
    const Params path{{"id", m_titles.value(row, kId).toString()}};
    const QString limit = db.dialect().limit(1);
    if (!db.scalar(QStringLiteral("select 1 from QCKMD_MX where KMID=:id") + limit, path).isNull()) {
        warn(QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！"));
        return true;
    }
    if (!db.scalar(QStringLiteral("select 1 from BM_KM where FL=:id") + limit, path).isNull()) {
        warn(QStringLiteral("请先删除当前科目所属的子科目(明细科目)！"));
        return true;
    }
    return false;
}

bool AccountPicker::mayDelete(int row)
{
    return reportFailure(kNotice, [&] { return !accountInUse(row); }).valueOr(false);
}

bool AccountPicker::deleteTitle(int row)
{
    if (row < 0 || row >= m_titles.rowCount() || !mayDelete(row))
        return false;
    m_titles.remove(row);
    return true;
}

bool AccountPicker::extractSubTitles(SubTitleSource source)
{
    if (!hasNode())
        return false;
    const SubTitleQuery query = subTitleQuery(source);
    if (prompter().ask(kNotice, QStringLiteral("您确信要提取") + QString::fromUtf8(query.word) + QStringLiteral("吗?"),
                       Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    const auto outcome = reportFailure(kNotice, [&] {
        Database& db = dm().accountSet();
        QSqlQuery items = db.exec(QStringLiteral("select BM,MC from ") + QLatin1String(query.from) +
                                      QStringLiteral(" and QY_FLAG=:qy order by BM") + db.dialect().textOrder(),
                                  {{"qy", kYes}});
        while (items.next()) {
            const QString code = m_parentCode + items.value(0).toString();
            if (m_titles.locate(kCode, code, Qt::CaseInsensitive) >= 0)
                continue;
            const int row = m_titles.append();
            fillDefaults(row, code, items.value(1).toString());
        }
    });
    return outcome.ok();
}

bool AccountPicker::clearTitles()
{
    if (prompter().ask(kNotice, QStringLiteral("您确信要清空科目吗?"), Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    const auto outcome = reportFailure(kNotice, [this] {
        for (int row = 0; row < m_titles.rowCount(); ++row)
            if (accountInUse(row))
                return false;
        for (int row = m_titles.rowCount() - 1; row >= 0; --row)
            m_titles.remove(row);
        return true;
    });
    return outcome.valueOr(false);
}

bool AccountPicker::save()
{
    m_rowWithMessage = -1;
    if (!hasNode())
        return false;
    for (int row = 0; row < m_titles.rowCount(); ++row) {
        const QString message = accountRowCheck(m_titles.value(row, kCode).toString(),
                                                m_titles.value(row, kDirection).toString(), m_parentCode);
        if (!message.isEmpty()) {
            m_rowWithMessage = row;
            warn(message);
            return false;
        }
    }
    const bool underTitle = !isAccountClassDigit(m_nodeData);
    for (int row = 0; row < m_titles.rowCount(); ++row) {
        const QString code = m_titles.value(row, kCode).toString();
        const QString name = m_titles.value(row, kName).toString();
        setText(m_titles, row, kId, underTitle ? m_nodeData + QLatin1Char(',') + code : code);
        setText(m_titles, row, kFullName, underTitle ? m_parentFullName + QStringLiteral(" - ") + name : name);
        setText(m_titles, row, kLevel, m_level);
    }
    try {
        m_titles.applyUpdates(dm().accountSet());
    } catch (const DbError& e) {
        ShowFailureMessage(QStringLiteral("保存失败！"), e.message(), BoxStyle{Buttons::Ok, MessageIcon::Warning, {}},
                           kNotice);
        return false;
    }
    prompter().message(kNotice, QStringLiteral("保存成功！"));
    return true;
}

std::optional<ChosenAccount> AccountPicker::chooseNode()
{
    if (!hasNode() || isAccountClassDigit(m_nodeData))
        return std::nullopt;
    const auto outcome = reportFailure(kNotice, [this]() -> std::optional<ChosenAccount> {
        DataSet title;
        title.open(dm().accountSet(), QStringLiteral("select * from BM_KM where ID=:id"), {{"id", m_nodeData}});
        if (title.rowCount() == 0)
            return std::nullopt;
        return ChosenAccount{title.value(0, kId).toString(), title.value(0, kFullName).toString(),
                             auxiliaryKindOf(title, 0)};
    });
    return outcome.valueOr(std::nullopt);
}

std::optional<ChosenAccount> AccountPicker::chooseRow(int row) const
{
    if (row < 0 || row >= m_titles.rowCount())
        return std::nullopt;
    const QString path = m_titles.value(row, kId).toString();
    if (path.isEmpty())
        return std::nullopt;
    return ChosenAccount{path, m_titles.value(row, kFullName).toString(), auxiliaryKindOf(m_titles, row)};
}

} // namespace foundation
