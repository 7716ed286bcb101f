/*
 * Edits the child titles of one account node in memory and writes them to `BM_KM` as a batch. The
 * free functions hold the rules and work on a `DataSet` handed to them; `AccountPicker` adds the
 * selected node, its parent values and the list they apply to. `start` prepares the list and its
 * update table, and `selectNode` must then succeed before titles can be appended, extracted or
 * saved. New rows carry only defaults and a code; their path, full name and level are worked out
 * in `save`, after every row has passed its check. Database errors leave the free functions as
 * exceptions, and most picker methods turn them into a warning and a failed result through
 * `reportFailure`.
 */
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
// Holds the parent's `ID`, so the children of a node are found by comparing this column with the
// node's data.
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
    // Values are compared as text, so an integer level 2 equals a stored value that reads "2" and
    // causes no write. The null test is separate because a null also reads as empty text.
    if (old.isNull() != value.isNull() || old.toString() != value.toString())
        rows.setValue(row, field, value);
}

// `from` must end in a where clause, even a dummy one such as "where 1=1", because
// `appendSubTitles` attaches its " and QY_FLAG=:qy" condition directly to it.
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
    // For tab 0, "&1.资产类" loses "&1." and gives "全部(资产类)". A tab outside the list gives "全部()",
    // since `value` returns an empty string there.
    return QStringLiteral("全部(") + accountClassTabs().value(tab).mid(3) + QLatin1Char(')');
}

bool isAccountClassDigit(const QString& nodeData)
{
    // The size test comes first so that `at(0)` is not reached for empty text. A title saved under
    // a class root has its bare code as path, so this test can tell the two apart only because
    // `accountRowCheck` refuses the codes "1" to "5".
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

// `auxiliaryKindOf` pairs these fields by position with its own array of kinds, so a change of
// order or length here must be made there too.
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
    // Without this test an empty search text would match a title whose name is empty.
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
    // The loop runs on after a hit, so a row with both `FZ_DW` and `FZ_YG` set gives "YG".
    for (int i = 0; i < flags.size(); ++i)
        if (rows.value(row, flags.at(i)).toString() == kYes)
            kind = QString::fromLatin1(kinds[i]);
    return kind;
}

// Each test overwrites the message of the one before, so the order of the tests is their priority,
// lowest first.
QString accountRowCheck(const QString& code, const QString& direction, const QString& parentCode)
{
    QString message;
    if (direction.isEmpty())
        message = QStringLiteral("当前行[余额方向]还没有填呢！");
    // "23" is refused as a run of the digits, while "24" passes. An empty code counts as contained
    // too, so the empty-code test has to stay below this one to give its own message.
    if (QStringLiteral("12345").contains(code))
        message = QStringLiteral("当前行[编码]不能为[") + code + QStringLiteral("]！");
    // With an empty parent code n is 0 and any code passes. Below class root "1" the code has to
    // begin with "1".
    const qsizetype n = parentCode.size();
    if (code.left(n) != parentCode)
        message = QStringLiteral("当前行[编码]的前") + QString::number(n) + QStringLiteral("位必须是[") + parentCode +
                  QStringLiteral("]！");
    if (code.isEmpty())
        message = QStringLiteral("当前行[编码]还没有填呢！");
    return message;
}

void addMissingAccountClasses()
{
    static const char* const classes[] = {"资产类", "负债类", "权益类", "成本类", "损益类"};
    Database& db = dm().accountSet();
    for (int tab = 0; tab < 5; ++tab) {
        const QString digit = accountClassDigit(tab);
        // Each class is tested by itself, so a partly filled table is completed, existing class
        // rows keep their contents, and a second run adds nothing.
        if (!db.scalar(QStringLiteral("select 1 from BM_KM where ID=:id"), {{"id", digit}}).isNull())
            continue;
        // Assets and costs are debit classes; liabilities, equity and profit and loss credit ones.
        const QString direction = tab == 0 || tab == 3 ? balanceDirections().at(0) : balanceDirections().at(1);
        db.exec(QStringLiteral("insert into BM_KM (ID,BM,MC,FL,FX,QY_FLAG) values (:id,:bm,:mc,:fl,:fx,:qy)"),
                {{"id", digit},
                 {"bm", digit},
                 {"mc", QStringLiteral("<<") + QString::fromUtf8(classes[tab]) + QStringLiteral(">>")},
                 {"fl", QStringLiteral("*")},
                 {"fx", direction},
                 {"qy", kYes}});
    }
}

AccountParent accountParent(const QString& nodeData)
{
    // The selected columns follow the member order of `AccountParent`, which is filled by
    // position.
    QSqlQuery title =
        dm().accountSet().exec(QStringLiteral("select BM,QC,FX from BM_KM where ID=:id"), {{"id", nodeData}});
    if (!title.next())
        return {};
    return {title.value(0).toString(), title.value(1).toString(), title.value(2).toString()};
}

bool showsAccountType(int level)
{
    return level == 0;
}

bool showsAuxiliaryFlags(int level)
{
    // The lower bound hides the flags at level -1, the picker's level before a node has been
    // selected.
    return level >= 0 && level <= 1;
}

bool mayAddAccountBelow(int level)
{
    // `level` is that of the node the title would go under: 2 still allows a child, 3 does not.
    // Level -1 passes as well, which is why `appendTitle` tests `hasNode` first.
    if (level < kDeepestLevel)
        return true;
    warn(QStringLiteral("科目编码不能超过三级！"));
    return false;
}

QString nextAccountCode(const QString& basis, const QString& parentCode)
{
    // `GetNextCode` changes its first argument in place, so it works on a copy of the basis.
    QString code = basis;
    GetNextCode(code, parentCode, QStringLiteral("001"), QStringLiteral("fl"), kTable);
    return code;
}

// `ID`, `QC` and `CC` are left unset, because they depend on the code and name that may still be
// edited; `completeAccountRow` supplies them at save time.
void fillAccountDefaults(DataSet& rows, int row, const QString& nodeData, const QString& direction)
{
    rows.setValue(row, kParent, nodeData);
    rows.setValue(row, kDirection, direction);
    for (const QString& flag : auxiliaryFlagFields())
        rows.setValue(row, flag, kNo);
    rows.setValue(row, kEnabled, kYes);
}

void tickAuxiliaryFlag(DataSet& rows, int row, const QString& field, bool on)
{
    if (row < 0 || row >= rows.rowCount())
        return;
    setText(rows, row, field, on ? kYes : kNo);
    // Clearing a flag leaves the others alone, so a row may have none set.
    if (!on)
        return;
    // Letter case is ignored because `field` comes from the caller: an exact comparison would take
    // "fz_dw" for a different flag and clear the one just set.
    for (const QString& other : auxiliaryFlagFields())
        if (other.compare(field, Qt::CaseInsensitive) != 0)
            setText(rows, row, other, kNo);
}

QString accountCodeChangeRefusal(const QString& path, const QString& code)
{
    // An empty path is a title not saved yet. For the path "1001,1001001" the stored code is the
    // last element, so the code "1001001" counts as unchanged and needs no query.
    if (path.isEmpty() || path.split(QLatin1Char(',')).constLast() == code)
        return {};
    Database& db = dm().accountSet();
    if (db.scalar(QStringLiteral("select 1 from BM_KM where FL=:id") + db.dialect().limit(1), {{"id", path}}).isNull())
        return {};
    return QStringLiteral("该科目已有下级科目，不能修改编码！");
}

QString accountSaveCheck(const DataSet& rows, int row, const QString& parentCode)
{
    // This has to run before `completeAccountRow`: the code change is found by comparing the code
    // with the old `ID`, and once the row is completed the two agree. The database is asked only
    // about rows that pass the plain checks.
    const QString code = rows.value(row, kCode).toString();
    const QString message = accountRowCheck(code, rows.value(row, kDirection).toString(), parentCode);
    if (!message.isEmpty())
        return message;
    return accountCodeChangeRefusal(rows.value(row, kId).toString(), code);
}

void completeAccountRow(DataSet& rows, int row, const QString& nodeData, int level, const QString& parentFullName)
{
    const bool underTitle = !isAccountClassDigit(nodeData);
    const QString code = rows.value(row, kCode).toString();
    const QString name = rows.value(row, kName).toString();
    // Below the node "1001", the code "1001001" gives the path "1001,1001001"; below class root
    // "1", the code "1001" is the whole path. The class digit therefore never starts a path as an
    // element of its own.
    setText(rows, row, kId, underTitle ? nodeData + QLatin1Char(',') + code : code);
    setText(rows, row, kFullName, underTitle ? parentFullName + QStringLiteral(" - ") + name : name);
    // This is the level of the parent node, so titles directly below a class root store 0.
    setText(rows, row, kLevel, level);
}

QString accountDeleteRefusal(const QString& path)
{
    Database& db = dm().accountSet();
    const Params id{{"id", path}};
    const QString limit = db.dialect().limit(1);
    if (!db.scalar(QStringLiteral("select 1 from QCKMD_MX where KMID=:id") + limit, id).isNull())
        return QStringLiteral("当前科目在[期初科目余额单]中已使用，不能删除！");
    if (!db.scalar(QStringLiteral("select 1 from BM_KM where FL=:id") + limit, id).isNull())
        return QStringLiteral("请先删除当前科目所属的子科目(明细科目)！");
    return {};
}

bool confirmSubTitles(SubTitleSource source)
{
    return prompter().ask(kNotice,
                          QStringLiteral("您确信要提取") + QString::fromUtf8(subTitleQuery(source).word) +
                              QStringLiteral("吗?"),
                          Buttons::YesNo, Answer::No) == Answer::Yes;
}

void appendSubTitles(DataSet& rows, SubTitleSource source, const QString& nodeData, const AccountParent& parent)
{
    Database& db = dm().accountSet();
    QSqlQuery items = db.exec(QStringLiteral("select BM,MC from ") + QLatin1String(subTitleQuery(source).from) +
                                  QStringLiteral(" and QY_FLAG=:qy order by BM") + db.dialect().textOrder(),
                              {{"qy", kYes}});
    while (items.next()) {
        // With parent code "1122" and item code "007" the title gets "1122007", which meets the
        // prefix rule of `accountRowCheck`.
        const QString code = parent.code + items.value(0).toString();
        // The search covers rows appended earlier in this loop, so a repeated item code adds one
        // row, and a repeated extraction adds only items that are new to the list.
        if (rows.locate(kCode, code, Qt::CaseInsensitive) >= 0)
            continue;
        const int row = rows.append();
        rows.setValue(row, kCode, code);
        rows.setValue(row, kName, items.value(1).toString());
        fillAccountDefaults(rows, row, nodeData, parent.direction);
    }
}

bool clearAccountRows(DataSet& rows)
{
    if (prompter().ask(kNotice, QStringLiteral("您确信要清空科目吗?"), Buttons::YesNo, Answer::No) != Answer::Yes)
        return false;
    // All rows are tested before the first is removed, so a refusal leaves the list whole.
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QString refusal = accountDeleteRefusal(rows.value(row, kId).toString());
        if (!refusal.isEmpty()) {
            warn(refusal);
            return false;
        }
    }
    // Removal runs from the end so that the positions of the rows still to be removed do not
    // shift.
    for (int row = rows.rowCount() - 1; row >= 0; --row)
        rows.remove(row);
    return true;
}

AccountPicker::AccountPicker() = default;

bool AccountPicker::start()
{
    const auto outcome = reportFailure(kNotice, [this] {
        Database& db = dm().accountSet();
        loadCatalogue(db);
        // The condition matches no row, so the query delivers the fields alone.
        m_titles.open(db, QStringLiteral("select * from BM_KM where 1=0"));
        // `openNode` reopens the list without naming the table and key again, so this has to have
        // run before rows are saved.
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
    // The test has to come before the table is moved into the catalogue. Without column
    // descriptions the list gets no catalogue at all, not an empty one.
    if (table.columns.isEmpty()) {
        m_titles.setCatalogue(nullptr);
        return;
    }
    m_catalogue.addTable(std::move(table));
    // The list is given the address of the member, so the catalogue has to stay in place while the
    // list uses it.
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
    m_parent = accountParent(nodeData);
    m_titles.open(db, QStringLiteral("select * from BM_KM where FL=:fl order by BM") + db.dialect().textOrder(),
                  {{"fl", nodeData}});
    m_nodeData = nodeData;
    // A level of 0 or more is what makes `hasNode` true and so opens the way for appending,
    // extracting and saving.
    m_level = level;
    // The remembered row number belonged to the previous list.
    m_rowWithMessage = -1;
}

bool AccountPicker::beforeInsert()
{
    if (!mayAddAccountBelow(m_level))
        return false;
    const int rows = m_titles.rowCount();
    // The code is taken before the new row exists; afterwards the last row would be the new one,
    // still without a code. An empty list gives an empty basis.
    m_lastCode = rows > 0 ? m_titles.value(rows - 1, kCode).toString() : QString();
    return true;
}

bool AccountPicker::afterInsert(int row)
{
    const auto outcome = reportFailure(kNotice, [&] {
        // Uses the code remembered by `beforeInsert`, so that call has to come directly before the
        // insert.
        m_titles.setValue(row, kCode, nextAccountCode(m_lastCode, m_parent.code));
        fillAccountDefaults(m_titles, row, m_nodeData, m_parent.direction);
    });
    return outcome.ok();
}

int AccountPicker::appendTitle()
{
    if (!hasNode() || !beforeInsert())
        return -1;
    const int row = m_titles.append();
    // The result is not passed on: the row is already in the list and its number is returned even
    // when filling the defaults failed with a warning.
    afterInsert(row);
    return row;
}

void AccountPicker::setAuxiliaryFlag(int row, const QString& field, bool on)
{
    tickAuxiliaryFlag(m_titles, row, field, on);
}

bool AccountPicker::accountInUse(int row)
{
    const QString refusal = accountDeleteRefusal(m_titles.value(row, kId).toString());
    if (refusal.isEmpty())
        return false;
    warn(refusal);
    return true;
}

bool AccountPicker::mayDelete(int row)
{
    return reportFailure(kNotice, [&] { return !accountInUse(row); }).valueOr(false);
}

bool AccountPicker::deleteTitle(int row)
{
    // The range is tested first because `mayDelete` reads the row's path.
    if (row < 0 || row >= m_titles.rowCount() || !mayDelete(row))
        return false;
    // Only the list changes here; the stored title goes when `save` writes the batch.
    m_titles.remove(row);
    return true;
}

bool AccountPicker::extractSubTitles(SubTitleSource source)
{
    if (!hasNode() || !confirmSubTitles(source))
        return false;
    return reportFailure(kNotice, [&] { appendSubTitles(m_titles, source, m_nodeData, m_parent); }).ok();
}

bool AccountPicker::clearTitles()
{
    return reportFailure(kNotice, [this] { return clearAccountRows(m_titles); }).valueOr(false);
}

bool AccountPicker::save()
{
    m_rowWithMessage = -1;
    if (!hasNode())
        return false;
    // Checking is a pass of its own, so a refused save leaves every row as it was edited, and each
    // check still sees the `ID` from before completion.
    for (int row = 0; row < m_titles.rowCount(); ++row) {
        const Result<QString> message =
            reportFailure(kNotice, [&] { return accountSaveCheck(m_titles, row, m_parent.code); });
        // A failed result means the database could not be asked, and `reportFailure` has already
        // warned of that; only a check's own text still has to be shown.
        if (!message || !message->isEmpty()) {
            m_rowWithMessage = row;
            if (message)
                warn(*message);
            return false;
        }
    }
    for (int row = 0; row < m_titles.rowCount(); ++row)
        completeAccountRow(m_titles, row, m_nodeData, m_level, m_parent.fullName);
    // The error is caught here instead of by `reportFailure` so that the box can open with the
    // text for a failed save.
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
        // The node's own row is read afresh because `m_titles` holds its children, not the node
        // itself.
        DataSet title;
        title.open(dm().accountSet(), QStringLiteral("select * from BM_KM where ID=:id"), {{"id", m_nodeData}});
        if (title.rowCount() == 0)
            return std::nullopt;
        return ChosenAccount{title.value(0, kId).toString(), title.value(0, kFullName).toString(),
                             auxiliaryKindOf(title, 0)};
    });
    // A database failure and a missing title both end as nullopt; the failure differs only in
    // having shown a warning.
    return outcome.valueOr(std::nullopt);
}

std::optional<ChosenAccount> AccountPicker::chooseRow(int row) const
{
    if (row < 0 || row >= m_titles.rowCount())
        return std::nullopt;
    const QString path = m_titles.value(row, kId).toString();
    if (path.isEmpty())
        return std::nullopt;
    // Path and full name are taken as they stand in the row, so a name edited in `MC` reaches the
    // result only after `save` has completed the row.
    return ChosenAccount{path, m_titles.value(row, kFullName).toString(), auxiliaryKindOf(m_titles, row)};
}

} // namespace foundation
