/*
 * Turns the four stored rights texts of an employee or group into tickable pages and back into
 * text. FormCreate loads the row templates and must come before select, which reads one row from
 * the table chosen by setMode and fills the pages from it. showMenu follows to build and tick the
 * menu tree, because select empties it. save rebuilds the texts from pages and menu ticks, and
 * pushGroupToMembers copies a group's stored texts to its employees. m_lists ties these steps
 * together as the texts the pages were last filled from. refreshOperatorRights stands apart and
 * updates the signed-in operator's context.
 */
#include "administration/permissions.h"

#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/db/report_failure.h"
#include "foundation/rules/form_routines.h"
#include "foundation/rules/rights.h"
#include "foundation/session/data_module.h"
#include "foundation/session/menu_tree.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace administration {
namespace {

using foundation::DataSet;

const QString kCaption = QStringLiteral("提示");
const QString kTicked = QStringLiteral("T");
const QString kClear = QStringLiteral("F");

QString flag(bool ticked)
{
    return ticked ? kTicked : kClear;
}

bool ticked(const DataSet& page, int row, const QString& field)
{
    // Anything but exactly "T" counts as not ticked, null and empty text included.
    return page.value(row, field).toString() == kTicked;
}

QString viewField(int digit)
{
    return QStringLiteral("QX%1").arg(digit);
}

QString menuText(const QString& caption)
{
    // Cuts the accelerator mark off: "ABC(&A)" gives "ABC", and a caption without "(&" comes back
    // unchanged.
    const qsizetype accelerator = caption.indexOf(QStringLiteral("(&"));
    return accelerator < 0 ? caption : caption.left(accelerator);
}

void addMenuNodes(const QList<foundation::MenuItem>& items, const std::function<bool(const QString&)>& shown,
                  QList<MenuRightNode>& nodes)
{
    for (const foundation::MenuItem& item : items) {
        // Skipping happens before the recursion, so a refused item takes its whole submenu with
        // it, even entries that shown would accept.
        if (item.isSeparator() || !shown(item.name))
            continue;
        MenuRightNode node{item.name, menuText(item.caption), {}};
        addMenuNodes(item.items, shown, node.children);
        nodes.append(std::move(node));
    }
}

void collectKeys(const QList<MenuRightNode>& nodes, QSet<QString>& keys)
{
    for (const MenuRightNode& node : nodes) {
        keys.insert(node.key);
        collectKeys(node.children, keys);
    }
}

// One key in the stored order: ticked when it was offered, as stored when it was not.
void appendMenuKey(const QString& key, const QSet<QString>& offered, const QSet<QString>& ticks, const QString& stored,
                   QStringList& codes)
{
    if (offered.contains(key) ? ticks.contains(key) : listHolds(stored, key))
        codes.append(key);
}

// Walks the full main menu rather than the tree on the page, so that hidden items are reached as
// well. The order of the stored text therefore follows the menu and not the order of ticking.
void appendMenuItems(const QList<foundation::MenuItem>& items, const QSet<QString>& offered, const QSet<QString>& ticks,
                     const QString& stored, QStringList& codes)
{
    for (const foundation::MenuItem& item : items) {
        if (item.isSeparator())
            continue;
        appendMenuKey(item.name, offered, ticks, stored, codes);
        appendMenuItems(item.items, offered, ticks, stored, codes);
    }
}

const QString kCounterRoot = QStringLiteral("POS");

QString rowName(const QString& name)
{
    return name.trimmed();
}

} // namespace

QString joinRightsList(const QStringList& codes)
{
    // The codes 01 and 02 give '01','02'. The quotes around each code are what listHolds relies
    // on.
    QStringList quoted;
    quoted.reserve(codes.size());
    for (const QString& code : codes)
        quoted.append(u'\'' + code + u'\'');
    return quoted.join(u',');
}

bool listHolds(const QString& list, const QString& code)
{
    // Searching with the quotes matches whole codes only: 1 is not found in '01','11', because '1'
    // does not occur there.
    return list.contains(u'\'' + code + u'\'');
}

bool isListableCode(const QString& code)
{
    // Such a code could read as several others: 1','2 would be stored as '1','2', and listHolds
    // would then find both 1 and 2.
    return !code.contains(u'\'') && !code.contains(u',');
}

const QList<std::pair<QString, QString>>& counterRights()
{
    // menuRightTree and menuRightsText both walk this list, so an entry added here is shown and
    // stored without further changes.
    static const QList<std::pair<QString, QString>> items{
        {QStringLiteral("QT_XS"), QStringLiteral("前台销售")},
        {QStringLiteral("QT_TH"), QStringLiteral("前台退货")},
        {QStringLiteral("QT_JB"), QStringLiteral("前台交班")},
        {QStringLiteral("QT_XSMX"), QStringLiteral("销售明细")},
        {QStringLiteral("QT_HYGL"), QStringLiteral("会员管理")},
        {QStringLiteral("QT_XGMM"), QStringLiteral("修改密码")},
        {QStringLiteral("QT_SCXZ"), QStringLiteral("上传下载")},
        {QStringLiteral("QT_CSPZ"), QStringLiteral("参数配置")},
    };
    return items;
}

QList<MenuRightNode> menuRightTree(const std::function<bool(const QString& name)>& shown)
{
    QList<MenuRightNode> nodes;
    addMenuNodes(foundation::mainMenu(), shown, nodes);
    // shown is not asked about the counter node or its items; they are added in every case.
    MenuRightNode counter{kCounterRoot, QStringLiteral("前台"), {}};
    for (const auto& [code, caption] : counterRights())
        counter.children.append(MenuRightNode{code, caption, {}});
    nodes.append(std::move(counter));
    return nodes;
}

QString menuRightsText(const QList<MenuRightNode>& offered, const QSet<QString>& ticked, const QString& stored)
{
    // An offered key follows its tick, and a key that was not offered follows the stored text.
    // With A and B offered, A ticked, and 'B','C' stored, the result is 'A','C' when all three are
    // menu items in that order: B was unticked and C was hidden. A stored code that is neither a
    // menu item nor a counter key is dropped.
    QSet<QString> offeredKeys;
    collectKeys(offered, offeredKeys);
    QStringList codes;
    appendMenuItems(foundation::mainMenu(), offeredKeys, ticked, stored, codes);
    appendMenuKey(kCounterRoot, offeredKeys, ticked, stored, codes);
    for (const auto& counter : counterRights())
        appendMenuKey(counter.first, offeredKeys, ticked, stored, codes);
    return joinRightsList(codes);
}

const QStringList& documentRightCaptions()
{
    // The position gives the digit in the stored code and in the QX field: the first caption
    // belongs to 1 and QX1, the last to 7 and QX7.
    static const QStringList captions{
        QStringLiteral("查看权"), QStringLiteral("新增权"), QStringLiteral("删除权"), QStringLiteral("导出权"),
        QStringLiteral("打印权"), QStringLiteral("审核权"), QStringLiteral("反审权"),
    };
    return captions;
}

PermissionSettings::PermissionSettings(foundation::Prompter& prompter) : m_prompter(prompter)
{
    // Gives the page data sets their fields before anyone asks for them, even if no row is ever
    // selected.
    clearPages();
}

bool PermissionSettings::FormCreate()
{
    return foundation::reportFailure(
               kCaption,
               [this] {
                   foundation::Database& db = foundation::dm().accountSet();
                   m_otherRows.open(db, QStringLiteral("select * from GG_QX order by BM") + db.dialect().textOrder());
                   foundation::LoadWarehouseList(m_warehouseRows, QStringLiteral("QX"));
                   // Cleared so that a second call does not list the documents twice.
                   m_documentRows.clear();
                   QSqlQuery q = db.exec(QStringLiteral("select TableName,BillName from GG_TB_ZB where BillName<>'' "
                                                        "order by ID") +
                                         db.dialect().textOrder());
                   // The first three characters of the table name become the document code, so a
                   // table ABC_ZB gives ABC and its first right is stored as ABC1. The rows
                   // appended below carry their full codes.
                   while (q.next())
                       m_documentRows.append({q.value(0).toString().left(3), q.value(1).toString()});
                   m_documentRows.append({QStringLiteral("QCKCD"), QStringLiteral("期初库存单")});
                   m_documentRows.append({QStringLiteral("QCWLD"), QStringLiteral("期初往来单")});
                   m_documentRows.append({QStringLiteral("QCKMD"), QStringLiteral("期初科目单")});
                   m_documentRows.append({QStringLiteral("JZPZ"), QStringLiteral("记帐凭证(单)")});
               })
        .ok();
}

QString PermissionSettings::holderTable() const
{
    return m_mode == RightsHolder::Employee ? QStringLiteral("BM_YG") : QStringLiteral("BM_QXZ");
}

bool PermissionSettings::setMode(RightsHolder mode)
{
    // The mode is set first because holderTable depends on it. Selecting the empty code then
    // closes the open row, so a code from one table is never saved into the other.
    m_mode = mode;
    m_holders.clear();
    select(QString());
    const bool listed = foundation::reportFailure(kCaption, [this] {
                            foundation::Database& db = foundation::dm().accountSet();
                            QSqlQuery holders = db.exec(QStringLiteral("select BM,MC from ") + holderTable() +
                                                        QStringLiteral(" order by BM") + db.dialect().textOrder());
                            while (holders.next())
                                m_holders.append({holders.value(0).toString(), holders.value(1).toString()});
                        }).ok();
    // readGroupChoices stands on the left of the && so that it runs even when listing the holders
    // failed.
    return readGroupChoices() && listed;
}

bool PermissionSettings::readGroupChoices()
{
    // The "no group" entry is set before the query, so it is there even if the read fails.
    m_groupChoices = {{QString(), QStringLiteral("未分配权限组")}};
    return foundation::reportFailure(
               kCaption,
               [this] {
                   foundation::Database& db = foundation::dm().accountSet();
                   QSqlQuery groups =
                       db.exec(QStringLiteral("select BM,MC from BM_QXZ where QY_FLAG=:flag order by BM") +
                                   db.dialect().textOrder(),
                               {{"flag", kTicked}});
                   while (groups.next())
                       m_groupChoices.append({groups.value(0).toString(), groups.value(1).toString()});
               })
        .ok();
}

void PermissionSettings::clearPages()
{
    // Resets what belongs to the open row, the menu tree included, which is why showMenu has to
    // follow a select. The mode, the holder list and the row templates stay.
    m_open = false;
    m_code.clear();
    m_groupCode.clear();
    m_lists = {};
    m_menuTree.clear();
    m_menuTicks.clear();
    QStringList documentFields{QStringLiteral("DJLX"), QStringLiteral("DJMC")};
    for (int digit = 1; digit <= 7; ++digit)
        documentFields.append(viewField(digit));
    m_documents.setFields(documentFields);
    m_warehouses.setFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("XZ")});
    m_others.setFields({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("ZJF"), QStringLiteral("XZ")});
}

bool PermissionSettings::select(const QString& code)
{
    // Emptying first means that neither an empty code nor a failed read can leave the previous
    // row's rights on display.
    clearPages();
    if (code.isEmpty())
        return true;
    const foundation::Result<bool> read = foundation::reportFailure(kCaption, [this, &code] {
        foundation::Database& db = foundation::dm().accountSet();
        QSqlQuery q =
            db.exec(QStringLiteral("select * from ") + holderTable() + QStringLiteral(" where BM=:bm"), {{"bm", code}});
        // False here means the row is gone, which is kept apart from a failed read; the result
        // below carries both.
        if (!q.next())
            return false;
        const QSqlRecord r = q.record();
        m_lists.menu = r.value(QStringLiteral("QX_CD")).toString();
        m_lists.document = r.value(QStringLiteral("QX_DJ")).toString();
        m_lists.warehouse = r.value(QStringLiteral("QX_CK")).toString();
        m_lists.other = r.value(QStringLiteral("QX_QT")).toString();
        // QXZ is read only for an employee, so the group code stays empty in group mode.
        if (m_mode == RightsHolder::Employee)
            m_groupCode = r.value(QStringLiteral("QXZ")).toString();
        return true;
    });
    // A row deleted since the list was read leaves the pages empty, as no selection does.
    if (!read || !read.value()) {
        clearPages();
        // A missing row returns true and only a failed read returns false, though the pages are
        // empty either way.
        return read.ok();
    }
    // The row counts as open only once it has been read in full; save and pushGroupToMembers rely
    // on m_open for that.
    m_code = code;
    m_open = true;
    fillPages();
    return true;
}

// Rebuilds the three grids from the templates and m_lists, one page row for each template row. For
// a document ABC and the list 'ABC1','ABC3', QX1 and QX3 become "T" and the other five "F". Ticks
// not yet saved are lost.
void PermissionSettings::fillPages()
{
    m_documents.clear();
    for (const DocumentRightRow& row : m_documentRows) {
        const int r = m_documents.append();
        m_documents.setValue(r, QStringLiteral("DJLX"), row.code);
        m_documents.setValue(r, QStringLiteral("DJMC"), row.name);
        for (int digit = 1; digit <= 7; ++digit)
            m_documents.setValue(r, viewField(digit),
                                 flag(listHolds(m_lists.document, row.code + QString::number(digit))));
    }
    m_warehouses.clear();
    for (int i = 0; i < m_warehouseRows.rowCount(); ++i) {
        const QString code = m_warehouseRows.value(i, QStringLiteral("BM")).toString();
        const int r = m_warehouses.append();
        m_warehouses.setValue(r, QStringLiteral("BM"), code);
        m_warehouses.setValue(r, QStringLiteral("MC"), m_warehouseRows.value(i, QStringLiteral("MC")));
        m_warehouses.setValue(r, QStringLiteral("XZ"), flag(listHolds(m_lists.warehouse, code)));
    }
    m_others.clear();
    for (int i = 0; i < m_otherRows.rowCount(); ++i) {
        // The right is stored under ZJF, not under BM, which is only copied for display here.
        const QString key = m_otherRows.value(i, QStringLiteral("ZJF")).toString();
        const int r = m_others.append();
        m_others.setValue(r, QStringLiteral("BM"), m_otherRows.value(i, QStringLiteral("BM")));
        m_others.setValue(r, QStringLiteral("MC"), m_otherRows.value(i, QStringLiteral("MC")));
        m_others.setValue(r, QStringLiteral("ZJF"), key);
        m_others.setValue(r, QStringLiteral("XZ"), flag(listHolds(m_lists.other, key)));
    }
    // The pages are scratch rows: nothing of them is ever written back.
    for (DataSet* page : {&m_documents, &m_warehouses, &m_others})
        page->commitChanges();
    tickMenu();
}

void PermissionSettings::tickMenu()
{
    // Only keys in the tree can be ticked. A right on a hidden item does not show up here and
    // survives through the stored text that menuRightsText receives.
    m_menuTicks.clear();
    QSet<QString> keys;
    collectKeys(m_menuTree, keys);
    for (const QString& key : std::as_const(keys))
        if (listHolds(m_lists.menu, key))
            m_menuTicks.insert(key);
}

void PermissionSettings::showMenu(const std::function<bool(const QString& name)>& shown)
{
    m_menuTree.clear();
    // With no row open the tree stays empty, so there is nothing to tick.
    if (m_open)
        m_menuTree = menuRightTree(shown);
    tickMenu();
}

bool PermissionSettings::chooseGroup(const QString& code)
{
    // Outside employee mode, or with no row open, there is nothing to change, and that counts as
    // success.
    if (m_mode != RightsHolder::Employee || !m_open)
        return true;
    // Set before the read, so the employee is assigned to the group even if its lists cannot be
    // fetched. An empty code stops right after this, leaving lists and ticks as they are.
    m_groupCode = code;
    if (code.isEmpty())
        return true;
    const bool read =
        foundation::reportFailure(kCaption, [this, &code] {
            QSqlQuery q = foundation::dm().accountSet().exec(
                QStringLiteral("select QX_CD,QX_DJ,QX_CK,QX_QT from BM_QXZ where BM=:bm"), {{"bm", code}});
            // A group that no longer exists leaves m_lists untouched.
            if (!q.next())
                return;
            // Filled by position, so the columns of the select must keep the order of the
            // RightsLists members: menu, document, warehouse, other.
            m_lists = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        }).ok();
    // Runs after a failed read too, and then sets the pages back to the lists held before. The
    // existing menu tree is ticked again along with them.
    fillPages();
    return read;
}

void PermissionSettings::setViewRight(int row, bool tick)
{
    for (int digit = 1; digit <= 7; ++digit)
        m_documents.setValue(row, viewField(digit), flag(tick));
}

void PermissionSettings::tickAll(DataSet& page, bool tick)
{
    // Works on a page with an XZ field, which the document page does not have.
    for (int row = 0; row < page.rowCount(); ++row)
        page.setValue(row, QStringLiteral("XZ"), flag(tick));
}

RightsLists PermissionSettings::listsFromPages(const QSet<QString>& menuTicks) const
{
    RightsLists lists;
    // m_lists.menu decides for hidden items. After chooseGroup it holds the group's text, so
    // hidden rights then follow the group.
    lists.menu = menuRightsText(m_menuTree, menuTicks, m_lists.menu);
    QStringList documents;
    // Goes row by row and digit by digit, so ABC with QX1 and QX2 ticked gives 'ABC1','ABC2'.
    // Unlike the menu, this list and the two below come from page rows alone, and a stored code
    // without a row is not carried over.
    for (int row = 0; row < m_documents.rowCount(); ++row)
        for (int digit = 1; digit <= 7; ++digit)
            if (ticked(m_documents, row, viewField(digit)))
                documents.append(m_documents.value(row, QStringLiteral("DJLX")).toString() + QString::number(digit));
    lists.document = joinRightsList(documents);
    QStringList warehouses;
    for (int row = 0; row < m_warehouses.rowCount(); ++row)
        if (ticked(m_warehouses, row, QStringLiteral("XZ")))
            warehouses.append(m_warehouses.value(row, QStringLiteral("BM")).toString());
    lists.warehouse = joinRightsList(warehouses);
    QStringList others;
    for (int row = 0; row < m_others.rowCount(); ++row)
        if (ticked(m_others, row, QStringLiteral("XZ")))
            others.append(m_others.value(row, QStringLiteral("ZJF")).toString());
    lists.other = joinRightsList(others);
    return lists;
}

bool PermissionSettings::save(const QSet<QString>& menuTicks)
{
    if (!m_open)
        return false;
    // A quote or a comma would split the code in the stored list and grant something else.
    struct Page
    {
        // A reference to the member data set, which is enough because the array lives only during
        // this call.
        const DataSet& rows;
        const char* caption;
        const char* codeField;
        const char* nameField;
        QStringList tickFields;
    };
    QStringList documentTicks;
    for (int digit = 1; digit <= 7; ++digit)
        documentTicks.append(viewField(digit));
    const Page pages[] = {
        {m_documents, "单据", "DJLX", "DJMC", documentTicks},
        {m_warehouses, "仓库", "BM", "MC", {QStringLiteral("XZ")}},
        {m_others, "其它", "ZJF", "MC", {QStringLiteral("XZ")}},
    };
    for (const Page& page : pages) {
        for (int row = 0; row < page.rows.rowCount(); ++row) {
            const QString code = page.rows.value(row, QLatin1String(page.codeField)).toString();
            if (isListableCode(code))
                continue;
            // An unlistable code blocks the save only when it is ticked, since codes without a
            // tick are never written.
            bool anyTicked = false;
            for (const QString& field : page.tickFields)
                anyTicked = anyTicked || ticked(page.rows, row, field);
            if (!anyTicked)
                continue;
            // All three values go into one arg call, so a percent sign inside a name or code is
            // not taken for a placeholder.
            m_prompter.message(kCaption,
                               QStringLiteral("[%1]中[%2]的编码[%3]含有引号或逗号，不能保存！")
                                   .arg(QString::fromUtf8(page.caption),
                                        rowName(page.rows.value(row, QLatin1String(page.nameField)).toString()), code),
                               foundation::MessageIcon::Warning);
            return false;
        }
    }

    // Built before the write and kept apart from m_lists, which must still describe the stored row
    // if the write fails.
    const RightsLists lists = listsFromPages(menuTicks);
    const bool saved = foundation::reportFailure(kCaption, QStringLiteral("保存失败！原因："), [&] {
                           foundation::Database& db = foundation::dm().accountSet();
                           foundation::Transaction tx(db);
                           foundation::Params params{{"cd", lists.menu},
                                                     {"dj", lists.document},
                                                     {"ck", lists.warehouse},
                                                     {"qt", lists.other},
                                                     {"bm", m_code}};
                           QString sql = QStringLiteral("update ") + holderTable() +
                                         QStringLiteral(" set QX_CD=:cd,QX_DJ=:dj,QX_CK=:ck,QX_QT=:qt");
                           // Only employees have a QXZ to set, and the parameter is added together
                           // with its clause so that statement and values match.
                           if (m_mode == RightsHolder::Employee) {
                               sql += QStringLiteral(",QXZ=:qxz");
                               params.append({"qxz", m_groupCode});
                           }
                           // Any count but one means the row is no longer there. The throw skips
                           // the commit, and the text is shown behind "保存失败！原因：".
                           if (db.execute(sql + QStringLiteral(" where BM=:bm"), params) != 1)
                               throw foundation::DbError(QStringLiteral("[%1]已被删除！").arg(m_code));
                           tx.commit();
                       }).ok();
    if (!saved)
        return false;
    // The saved texts become the new base, so the next save judges hidden menu items by what is
    // now in the table.
    m_lists = lists;
    m_menuTicks = menuTicks;
    m_prompter.message(kCaption, QStringLiteral("保存成功！"));
    return true;
}

bool PermissionSettings::pushGroupToMembers()
{
    if (m_mode != RightsHolder::Group || !m_open)
        return false;
    const bool pushed =
        foundation::reportFailure(kCaption, QStringLiteral("更新失败！原因："), [this] {
            foundation::Database& db = foundation::dm().accountSet();
            foundation::Transaction tx(db);
            // The group as last saved, not as the pages show it now.
            QSqlQuery q =
                db.exec(QStringLiteral("select QX_CD,QX_DJ,QX_CK,QX_QT from BM_QXZ where BM=:bm"), {{"bm", m_code}});
            // Without this check a deleted group would have no values to hand on to its former
            // members.
            if (!q.next())
                throw foundation::DbError(QStringLiteral("[%1]已被删除！").arg(m_code));
            const foundation::Params params{
                {"cd", q.value(0)}, {"dj", q.value(1)}, {"ck", q.value(2)}, {"qt", q.value(3)}, {"qxz", m_code}};
            // The values are already copied into params, so the select can be closed before the
            // update runs on the same connection.
            q.finish();
            // The four lists of each member are replaced, not merged, so rights given to one
            // employee alone are lost. The number of rows is not checked, so a group without
            // members also succeeds.
            db.execute(QStringLiteral("update BM_YG set QX_CD=:cd,QX_DJ=:dj,QX_CK=:ck,QX_QT=:qt where QXZ=:qxz"),
                       params);
            tx.commit();
        }).ok();
    if (pushed)
        m_prompter.message(kCaption, QStringLiteral("更新成功！"));
    return pushed;
}

bool refreshOperatorRights(foundation::DataModule& module)
{
    foundation::Database* db = module.mainConnection();
    // Without a main connection nothing is read and the context stays as it is.
    if (!db)
        return false;
    foundation::OperatorContext& c = module.context();
    try {
        QSqlQuery q = db->exec(QStringLiteral("select QX_CD,QX_DJ,QX_CK,QX_QT from BM_YG where BM=:bm"),
                               {{"bm", c.operatorCode}});
        // Assignments start only after the query and this step have succeeded, so an error from
        // either leaves the old rights whole. A missing row is no error: it empties all four
        // lists.
        const bool found = q.next();
        c.menuRights = found ? q.value(0).toString() : QString();
        c.documentRights = found ? q.value(1).toString() : QString();
        c.warehouseScope = found ? q.value(2).toString() : QString();
        c.otherRights = found ? q.value(3).toString() : QString();
    } catch (const foundation::DbError& e) {
        qWarning().noquote() << "reading the operator's rights again failed:" << e.message();
        return false;
    }
    // Comes after the lists are replaced and is not reached after a failed read, so the flag
    // changes together with them.
    c.costHidden = foundation::LacksOtherRight(nullptr, QStringLiteral("SEE_CB"));
    return true;
}

} // namespace administration
