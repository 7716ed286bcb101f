#include "administration/account_set_creation.h"

#include "administration/database_upgrade.h"
#include "administration/record_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/catalogue.h"
#include "foundation/db/data_set.h"
#include "foundation/db/db_error.h"
#include "foundation/security/md5.h"
#include "foundation/session/server_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace administration {

using foundation::Answer;
using foundation::BusyCursor;
using foundation::Buttons;
using foundation::Database;
using foundation::DbError;
using foundation::DbKind;
using foundation::Dialect;
using foundation::MessageIcon;

namespace {

const QString kCaption = QStringLiteral("提示：");
// The longest name the server keeps whole; a longer one would be cut and could meet another's.
constexpr int kMaxRoleNameBytes = 63;

QString delimited(const QString& name)
{
    return Dialect::delimited(name);
}

// Indexes every account set gets; those of tables the catalogue does not create simply fail.
const char* const kFixedIndexes[] = {
    "Create index INDEX_BM_YP_JP   on BM_YP(JP)",
    "Create index INDEX_BM_SP_JP   on BM_SP(JP)",
    "Create index INDEX_BM_SP_HH   on BM_SP(HH)",
    "Create index INDEX_BM_YP_TM   on BM_YP(TM)",
    "Create index INDEX_BM_SP_TM   on BM_SP(TM)",
    "Create index INDEX_BM_CP_TM   on BM_CP(TM)",
    "Create index INDEX_XSD_ZB_ZDR on XSD_ZB(ZDR)",
    "Create index INDEX_XTD_ZB_ZDR on XTD_ZB(ZDR)",
    "Create index INDEX_GG_QX_ZJF on GG_QX(ZJF)",
    "Create index INDEX_XSD_ZB_DWBM on XSD_ZB(DWBM)",
    // The reports read the lines of one product (the stock ledger's sources) and the masters of a
    // period.
    "Create index INDEX_QCKCD_MX_SPBM on QCKCD_MX(SPBM)",
    "Create index INDEX_RKD_MX_SPBM on RKD_MX(SPBM)",
    "Create index INDEX_THD_MX_SPBM on THD_MX(SPBM)",
    "Create index INDEX_XSD_MX_SPBM on XSD_MX(SPBM)",
    "Create index INDEX_XTD_MX_SPBM on XTD_MX(SPBM)",
    "Create index INDEX_DBD_MX_SPBM on DBD_MX(SPBM)",
    "Create index INDEX_BSD_MX_SPBM on BSD_MX(SPBM)",
    "Create index INDEX_BYD_MX_SPBM on BYD_MX(SPBM)",
    "Create index INDEX_PDD_MX_SPBM on PDD_MX(SPBM)",
    "Create index INDEX_CLD_MX_SPBM on CLD_MX(SPBM)",
    "Create index INDEX_ASS_MX_SPBM on ASS_MX(SPBM)",
    "Create index INDEX_TZD_MX_SPBM on TZD_MX(SPBM)",
    "Create index INDEX_CLD_ZB_SPBM on CLD_ZB(SPBM)",
    "Create index INDEX_ASS_ZB_SPBM on ASS_ZB(SPBM)",
    "Create index INDEX_QCKCD_ZB_RQ on QCKCD_ZB(RQ)",
    "Create index INDEX_RKD_ZB_RQ on RKD_ZB(RQ)",
    "Create index INDEX_THD_ZB_RQ on THD_ZB(RQ)",
    "Create index INDEX_XSD_ZB_RQ on XSD_ZB(RQ)",
    "Create index INDEX_XTD_ZB_RQ on XTD_ZB(RQ)",
    "Create index INDEX_DHD_ZB_RQ on DHD_ZB(RQ)",
    "Create index INDEX_XDD_ZB_RQ on XDD_ZB(RQ)",
    // The documents' look-ups by product and partner: the stock over all warehouses and the last
    // price of a supplier.
    "Create index INDEX_KC_KCDTB_SPBM on KC_KCDTB(SPBM)",
    "Create index INDEX_RKD_ZB_DWBM on RKD_ZB(DWBM)",
};

// Columns that lists page through and documents step through in code order: each gets an index in
// the order the dialect compares codes (byte order), which the key index does not give on every engine.
const char* const kCodeOrderIndexes[][2] = {
    {"BM_SP", "BM"},  {"BM_WLDW", "BM"}, {"DHD_ZB", "ID"},  {"RKD_ZB", "ID"},   {"THD_ZB", "ID"},   {"XDD_ZB", "ID"},
    {"XSD_ZB", "ID"}, {"XTD_ZB", "ID"},  {"TJD_ZB", "ID"},  {"DBD_ZB", "ID"},   {"BSD_ZB", "ID"},   {"BYD_ZB", "ID"},
    {"ORD_ZB", "ID"}, {"OCD_ZB", "ID"},  {"TZD_ZB", "ID"},  {"BJD_ZB", "ID"},   {"BHD_ZB", "ID"},   {"PDD_ZB", "ID"},
    {"CLD_ZB", "ID"}, {"ASS_ZB", "ID"},  {"JZPZ_ZB", "ID"}, {"QCKCD_ZB", "ID"}, {"QCWLD_ZB", "ID"}, {"QCKMD_ZB", "ID"},
};

const char* const kSizeColumnTables[] = {"DHD_MX", "RKD_MX", "THD_MX", "XDD_MX",   "XSD_MX",
                                         "XTD_MX", "BHD_MX", "SFD_MX", "BSD_MX",   "BYD_MX",
                                         "DBD_MX", "PDD_MX", "PDD_FB", "QCKCD_MX", "KC_KCDTB"};

QStringList usedTables(Database& listDb)
{
    QStringList tables;
    QSqlQuery q = listDb.exec(QStringLiteral("select TableName from TB_ZB where IsUse=:use order by ID"),
                              {{"use", QStringLiteral("T")}});
    while (q.next())
        tables << q.value(0).toString().trimmed();
    return tables;
}

QList<foundation::CatalogueColumn> catalogueColumns(Database& listDb, const QString& table)
{
    QList<foundation::CatalogueColumn> columns;
    QSqlQuery q = listDb.exec(QStringLiteral("select * from TB_MX where TableName=:t order by XH"), {{"t", table}});
    while (q.next())
        columns << foundation::catalogueColumnFrom(q.record());
    return columns;
}

} // namespace

AccountSetSetup::AccountSetSetup(Database& listDb, foundation::Prompter& prompter, int cmMax)
    : m_listDb(listDb), m_prompter(prompter), m_cmMax(cmMax)
{
}

QString AccountSetSetup::sampleTables()
{
    return QStringLiteral("BM_SP,BM_CP,BM_YP,BM_SCCJ,BM_WLDW,BM_GHS,BM_DWLB,BM_GHSLB,BM_SPLB,BM_CPLB,BM_YPLB");
}

QStringList AccountSetSetup::fixedIndexes()
{
    QStringList statements;
    for (const char* statement : kFixedIndexes)
        statements << QString::fromLatin1(statement);
    return statements;
}

QStringList AccountSetSetup::codeOrderIndexes(const foundation::Dialect& dialect)
{
    QStringList statements;
    // Where codes are ordered as the key index orders them already (SQLite), none is needed.
    if (dialect.textOrder().isEmpty())
        return statements;
    for (const auto& [table, column] : kCodeOrderIndexes)
        statements << QStringLiteral("Create index INDEX_%1_%2_CODE on %1(%2%3)")
                          .arg(QLatin1String(table), QLatin1String(column), dialect.textOrder());
    return statements;
}

QString AccountSetSetup::accessFilePath(const QString& typed)
{
    return foundation::ProgramFolder::resolveDataFile(typed.trimmed(), QStringLiteral(".db"));
}

QString AccountSetSetup::GetSQL(const QString& table, const Dialect& dialect)
{
    return createTableStatement(table, catalogueColumns(m_listDb, table), dialect);
}

bool AccountSetSetup::checkCatalogue()
{
    for (const QString& table : usedTables(m_listDb)) {
        if (auto checked = foundation::checkCatalogueTable(table, catalogueColumns(m_listDb, table)); !checked) {
            m_prompter.setBusy(false);
            m_prompter.message(kCaption, checked.message(), MessageIcon::Warning);
            return false;
        }
    }
    return true;
}

bool AccountSetSetup::CreateTable(Database& db)
{
    if (!checkCatalogue())
        return false;
    foundation::BusyCursor busy(m_prompter);
    for (const QString& table : usedTables(m_listDb)) {
        const QList<foundation::CatalogueColumn> columns = catalogueColumns(m_listDb, table);
        db.tryExec(foundation::dropTableStatement(table, db.dialect()));
        QString reason;
        bool created = db.tryExec(createTableStatement(table, columns, db.dialect()), {}, &reason);
        if (created)
            for (const QString& statement : foundation::identityTriggerStatements(table, columns, db.dialect()))
                created = created && db.tryExec(statement, {}, &reason);
        if (created)
            continue;
        m_prompter.setBusy(false);
        const Answer answer = m_prompter.ask(QStringLiteral("提示"),
                                             QStringLiteral("创建系统表") + table + QStringLiteral("失败！原因：") +
                                                 reason + QStringLiteral("继续吗？"),
                                             Buttons::YesNo, Answer::No);
        m_prompter.setBusy(true);
        if (answer != Answer::Yes)
            return false;
    }
    for (const QString& statement : fixedIndexes())
        db.tryExec(statement);
    for (const QString& statement : codeOrderIndexes(db.dialect()))
        db.tryExec(statement);
    if (m_cmMax > 0) {
        for (const char* t : kSizeColumnTables) {
            const QString table = QString::fromLatin1(t);
            db.tryExec(QStringLiteral("Alter Table ") + table + QStringLiteral(" add CMFB varchar(200) null"));
            for (int n = 1; n <= m_cmMax; ++n)
                db.tryExec(QStringLiteral("Alter Table %1 add C%2 integer null").arg(table).arg(n));
        }
    }
    return true;
}

bool AccountSetSetup::loadTable(Database& db, const QString& table, const QString& file)
{
    QString reason;
    auto loaded = readRecordFile(file);
    if (!loaded) {
        reason = loaded.message();
    } else {
        // File columns the table lacks are ignored; table columns the file lacks keep their defaults.
        QStringList tableColumns;
        for (const QString& c : db.columnNames(table))
            tableColumns << c.toLower();
        QList<int> used;
        QStringList columns;
        for (int i = 0; i < loaded->columns.size(); ++i) {
            if (!tableColumns.contains(loaded->columns.at(i).name.toLower()))
                continue;
            used << i;
            columns << loaded->columns.at(i).name;
        }
        if (used.isEmpty())
            return true;
        // Rows are posted one by one; one transaction per table only saves the disk syncs. When a
        // row fails, the rows before it are written again and kept, as if each had been posted alone.
        const QString sql = foundation::insertStatement(table, columns, db.dialect());
        auto insertRows = [&](qsizetype count) -> qsizetype {
            foundation::Transaction tx(db);
            QSqlQuery insert = db.prepare(sql);
            qsizetype done = 0;
            try {
                for (; done < count; ++done) {
                    QVariantList values;
                    for (int i : used)
                        values << loaded->rows.at(done).value(i);
                    db.run(insert, values);
                }
            } catch (const DbError& e) {
                reason = e.message();
                return done;
            }
            tx.commit();
            return done;
        };
        const qsizetype done = insertRows(loaded->rows.size());
        if (done == loaded->rows.size())
            return true;
        if (done > 0)
            insertRows(done);
    }
    m_prompter.setBusy(false);
    const Answer answer = m_prompter.ask(QStringLiteral("提示"),
                                         QStringLiteral("导入") + table + QStringLiteral("失败！原因：") + reason +
                                             QStringLiteral("。继续吗？"),
                                         Buttons::YesNo, Answer::No);
    m_prompter.setBusy(true);
    return answer == Answer::Yes;
}

bool AccountSetSetup::InputData(Database& db, InitialData kind)
{
    // The table name is also the file name under ShareDATA: a checked name cannot leave the folder.
    if (!checkCatalogue())
        return false;
    foundation::BusyCursor busy(m_prompter);
    const QDir shareData(foundation::ProgramFolder::filePath(QStringLiteral("ShareDATA")));
    const QDir demoData(foundation::ProgramFolder::filePath(QStringLiteral("DemoDATA")));
    for (const QString& table : usedTables(m_listDb)) {
        if (table.compare(u"GG_TB_ZB", Qt::CaseInsensitive) == 0 ||
            table.compare(u"GG_TB_MX", Qt::CaseInsensitive) == 0)
            continue;
        if (kind == InitialData::Production && sampleTables().contains(table))
            continue;
        // Demonstration rows that must never reach a production set (operators with known
        // passwords) lie in DemoDATA beside ShareDATA.
        QStringList files{shareData.filePath(table + QStringLiteral(".dat"))};
        if (kind == InitialData::Demonstration)
            files << demoData.filePath(table + QStringLiteral(".dat"));
        for (const QString& file : files)
            if (QFileInfo::exists(file) && !loadTable(db, table, file))
                return false;
    }
    // The catalogue copy is the last write: every later reader of the account set uses it.
    const struct
    {
        const char* source;
        const char* target;
        const char* order;
    } copies[] = {{"TB_ZB", "GG_TB_ZB", "ID"}, {"TB_MX", "GG_TB_MX", "TableName,XH"}};
    for (const auto& copy : copies) {
        foundation::DataSet source;
        source.open(
            m_listDb,
            QStringLiteral("select * from %1 order by %2").arg(QLatin1String(copy.source), QLatin1String(copy.order)));
        foundation::DataSet target;
        target.open(db, QStringLiteral("select * from %1").arg(QLatin1String(copy.target)));
        target.setUpdateTable(QString::fromLatin1(copy.target));
        for (int row = 0; row < source.rowCount(); ++row) {
            const int added = target.append();
            for (const QString& field : source.fieldNames()) {
                if (!target.hasField(field))
                    throw DbError(QStringLiteral("%1: column %2 not found").arg(QLatin1String(copy.target), field));
                target.setValue(added, field, source.value(row, field));
            }
        }
        target.applyUpdates(db);
    }
    return true;
}

bool AccountSetSetup::CreateAccessDB(const AccountSetRow& row)
{
    if (row.dbName1.trimmed().isEmpty()) {
        m_prompter.message(kCaption, QStringLiteral("[数据库文件]没有填写！"));
        return false;
    }
    const QString path = accessFilePath(row.dbName1);
    if (QFileInfo::exists(path)) {
        const Answer answer =
            m_prompter.ask(kCaption, QStringLiteral("数据库") + path + QStringLiteral("已存在，您确信要重新创建吗?"),
                           Buttons::YesNo, Answer::No);
        if (answer != Answer::Yes)
            return false;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    foundation::BusyCursor busy(m_prompter);
    QString reason;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        reason = QStringLiteral("无法创建文件夹") + QFileInfo(path).absolutePath();
    } else {
        auto db = Database::openSqlite(path);
        if (!db) {
            reason = db.message();
        } else {
            // An empty SQLite file exists only once something is written to it.
            try {
                db.value()->exec(QStringLiteral("pragma user_version=1"));
                return true;
            } catch (const DbError& e) {
                reason = e.message();
            }
        }
    }
    m_prompter.setBusy(false);
    m_prompter.message(kCaption, QStringLiteral("创建数据库失败！原因：") + reason, MessageIcon::Warning);
    return false;
}

std::unique_ptr<Database> AccountSetSetup::ConnectSQLServerDB(const AccountSetRow& row, int level)
{
    const std::pair<const QString*, const char*> required[] = {
        {&row.serverName, "服务器"}, {&row.userId, "用户名"}, {&row.dbName2, "数据库"}};
    for (const auto& [value, caption] : required) {
        if (value->trimmed().isEmpty()) {
            m_prompter.message(kCaption, QStringLiteral("[%1]没有填写！").arg(QString::fromUtf8(caption)));
            return nullptr;
        }
    }
    // An account of the address look-up service stands for its current address; the row keeps the
    // typed text.
    QString serverText = row.serverName;
    if (foundation::ResolveServerAddress(serverText))
        return nullptr;
    foundation::ConnectionParams params;
    params.kind = DbKind::PostgreSQL;
    const QStringList server = serverText.split(u',');
    params.host = server.value(0).trimmed();
    params.port = server.size() > 1 ? server.at(1).trimmed().toInt() : 5432;
    params.user = row.userId.trimmed();
    // A login with "MD5" in its name, in any letter case, has the digest of the password as its own.
    params.password = isDigestLogin(params.user) ? foundation::Md5Hex(row.userPass) : row.userPass;
    params.timeoutSeconds = row.timeOut < 1 ? 15 : row.timeOut;
    // The server's maintenance database stands where the other engine has `master`.
    params.database = level == 0 ? QStringLiteral("postgres") : row.dbName2.trimmed();
    auto db = [&] {
        foundation::BusyCursor busy(m_prompter);
        return Database::open(params);
    }();
    if (!db) {
        m_prompter.message(kCaption, QStringLiteral("数据库连接失败！原因：") + db.message(), MessageIcon::Warning);
        return nullptr;
    }
    if (level < 2) {
        // Creating the database and keeping the account set's logins need both rights; a standard
        // installation names its administrative login as it likes.
        QString missing;
        try {
            QSqlQuery q = db.value()->exec(
                QStringLiteral("select rolsuper or rolcreatedb, rolsuper or rolcreaterole from pg_roles where "
                               "rolname=current_user"));
            const bool mayCreateDatabases = q.next() && q.value(0).toBool();
            const bool mayCreateRoles = q.isValid() && q.value(1).toBool();
            if (!mayCreateDatabases && !mayCreateRoles)
                missing = QStringLiteral("创建数据库和角色");
            else if (!mayCreateDatabases)
                missing = QStringLiteral("创建数据库");
            else if (!mayCreateRoles)
                missing = QStringLiteral("创建角色");
        } catch (const DbError& e) {
            m_prompter.message(kCaption, QStringLiteral("数据库连接失败！原因：") + e.message(), MessageIcon::Warning);
            return nullptr;
        }
        if (!missing.isEmpty()) {
            m_prompter.message(kCaption, QStringLiteral("[用户名]%1没有%2的权限！").arg(params.user, missing),
                               MessageIcon::Warning);
            return nullptr;
        }
    }
    return std::move(db).value();
}

bool AccountSetSetup::CreateSQLServerDB(const AccountSetRow& row)
{
    std::unique_ptr<Database> server = ConnectSQLServerDB(row, 0);
    if (!server)
        return false;
    const QString name = row.dbName2.trimmed();
    auto fail = [&](const QString& reason) {
        m_prompter.setBusy(false);
        m_prompter.message(kCaption, QStringLiteral("创建数据库失败！原因：") + reason, MessageIcon::Warning);
        return false;
    };
    try {
        if (m_prompter.ask(kCaption, QStringLiteral("您确信要新建数据库吗?"), Buttons::YesNo, Answer::No) !=
            Answer::Yes)
            return false;
        if (server->scalar(QStringLiteral("select count(*) from pg_database where datname=:n"), {{"n", name}}).toInt() >
            0) {
            if (m_prompter.ask(kCaption,
                               QStringLiteral("数据库") + name + QStringLiteral("已存在，您确信要重新创建吗?"),
                               Buttons::YesNo, Answer::No) != Answer::Yes)
                return false;
            foundation::BusyCursor busy(m_prompter);
            // A plain drop first: it also stops the server's own maintenance workers on that database,
            // which the forced form may not end for a login that is no superuser. Only sessions still
            // connected to it (this program's own included) need the forced form.
            if (!server->tryExec(QStringLiteral("drop database ") + delimited(name)))
                server->exec(QStringLiteral("drop database ") + delimited(name) + QStringLiteral(" with (force)"));
        }
        foundation::BusyCursor busy(m_prompter);
        // The database belongs to a role of its own that cannot log in; the logins of the account
        // set are made members of it, so they reach every table without the administrative rights.
        const QString owner = ownerRoleOf(name);
        if (owner.toUtf8().size() > kMaxRoleNameBytes)
            return fail(QStringLiteral("数据库名称太长：最多%1个字节！").arg(kMaxRoleNameBytes - 6));
        QSqlQuery existing =
            server->exec(QStringLiteral("select rolcanlogin from pg_roles where rolname=:r"), {{"r", owner}});
        const bool ownerExisted = existing.next();
        if (ownerExisted && existing.value(0).toBool())
            return fail(QStringLiteral("角色") + owner + QStringLiteral("已存在，并且是登录用户！"));
        if (!ownerExisted)
            server->exec(QStringLiteral("create role ") + delimited(owner) + QStringLiteral(" nologin"));
        try {
            // The administrative login acts as the owner while it builds the tables.
            server->exec(QStringLiteral("grant ") + delimited(owner) + QStringLiteral(" to current_user"));
            server->exec(QStringLiteral("create database ") + delimited(name) + QStringLiteral(" owner ") +
                         delimited(owner) + QStringLiteral(" encoding 'UTF8'"));
        } catch (const DbError&) {
            if (!ownerExisted)
                server->tryExec(QStringLiteral("drop role ") + delimited(owner));
            throw;
        }
        return true;
    } catch (const DbError& e) {
        return fail(e.message());
    }
}

QString AccountSetSetup::ownerRoleOf(const QString& database)
{
    return database.trimmed() + QStringLiteral("_owner");
}

bool AccountSetSetup::isDigestLogin(const QString& login)
{
    return login.contains(QStringLiteral("MD5"), Qt::CaseInsensitive);
}

std::unique_ptr<Database> AccountSetSetup::createAccountSet(const AccountSetRow& row, InitialData kind,
                                                            const QString& caption)
{
    // The list's catalogue was written at the first start; a set is made from this build's.
    const auto build =
        foundation::Catalogue::fromTsvFolder(foundation::ProgramFolder::filePath(QStringLiteral("catalogue")));
    if (!build) {
        m_prompter.message(kCaption, build.message(), MessageIcon::Warning);
        return nullptr;
    }
    try {
        refreshCatalogue(m_listDb, build.value(), QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    } catch (const DbError& e) {
        m_prompter.message(kCaption, e.message(), MessageIcon::Warning);
        return nullptr;
    }
    // A refused catalogue name stops the command before the database is made, so nothing is left
    // half built.
    if (!checkCatalogue())
        return nullptr;
    std::unique_ptr<Database> db;
    if (row.dbType == DbKind::SQLite) {
        if (!CreateAccessDB(row))
            return nullptr;
        auto opened = Database::openSqlite(accessFilePath(row.dbName1));
        if (!opened) {
            m_prompter.message(kCaption, QStringLiteral("数据库链接失败！原因：") + opened.message(),
                               MessageIcon::Warning);
            return nullptr;
        }
        db = std::move(opened).value();
        // The file is being built from nothing: a crash midway means building it again anyway.
        db->exec(QStringLiteral("pragma synchronous=off"));
    } else {
        if (!CreateSQLServerDB(row))
            return nullptr;
        db = ConnectSQLServerDB(row, 1);
        if (!db)
            return nullptr;
    }
    try {
        // Tables and rows belong to the set's owner role, as does the database.
        if (db->kind() == DbKind::PostgreSQL)
            db->exec(QStringLiteral("set role ") + delimited(ownerRoleOf(row.dbName2)));
        if (!CreateTable(*db) || !InputData(*db, kind))
            return nullptr;
        if (db->kind() == DbKind::SQLite)
            db->exec(QStringLiteral("pragma synchronous=full"));
        else
            db->exec(QStringLiteral("reset role"));
    } catch (const DbError& e) {
        m_prompter.setBusy(false);
        m_prompter.message(kCaption, e.message(), MessageIcon::Critical);
        return nullptr;
    }
    m_prompter.message(kCaption, caption + QStringLiteral("成功！"));
    return db;
}

} // namespace administration
