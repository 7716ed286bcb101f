#include "administration/account_set_list.h"

#include "administration/account_set_creation.h"
#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "foundation/core/prompter.h"
#include "foundation/db/db_error.h"
#include "foundation/security/secret_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace administration {

using foundation::CatalogueColumn;
using foundation::Database;
using foundation::DbError;
using foundation::Result;

namespace {

CatalogueColumn col(const char* name, const char* type, int width = 0, bool key = false)
{
    CatalogueColumn c;
    c.name = QString::fromLatin1(name);
    c.type = QString::fromLatin1(type);
    c.width = width;
    c.allowNull = !key;
    return c;
}

} // namespace

QString accountSetListPath()
{
    return foundation::ProgramFolder::resolveDataFile(QStringLiteral("zt"), QStringLiteral(".db"));
}

void createAccountSetListTables(Database& listDb)
{
    // `UserPass` and `MM` hold protected secrets, wider than the plain passwords they replace.
    const QList<std::pair<QString, QList<CatalogueColumn>>> tables = {
        {QStringLiteral("GG_ZT"),
         {col("XH", "int"), col("MC", "varchar", 30), col("RQ", "datetime"), col("DBType", "int"),
          col("DBName1", "varchar", 200), col("DBName2", "varchar", 200), col("ServerName", "varchar", 50),
          col("UserID", "varchar", 50), col("UserPass", "varchar", 255), col("TimeOut", "int"), col("Default", "int"),
          col("ZTType", "int"), col("Detail", "varchar", 100)}},
        {QStringLiteral("GG_DL"),
         {col("BM", "varchar", 20, true), col("MC", "varchar", 50), col("DLMC", "varchar", 50),
          col("MM", "varchar", 255), col("JZMM", "varchar", 1)}},
        {QStringLiteral("TB_ZB"),
         {col("ID", "varchar", 5, true), col("TableName", "varchar", 50), col("DisplayName", "varchar", 50),
          col("IsType", "varchar", 1), col("IsUse", "varchar", 1), col("IsExecute", "varchar", 1),
          col("IsEnd", "varchar", 1), col("UpDownFlag", "varchar", 10), col("BillName", "varchar", 50)}},
        {QStringLiteral("TB_MX"),
         {col("TableName", "varchar", 50, true), col("XH", "int", 0, true), col("MC", "varchar", 50),
          col("LX", "varchar", 10), col("KD", "int"), col("XSW", "int"), col("AllowNull", "varchar", 1),
          col("MR", "varchar", 100), col("SM", "varchar", 50)}},
    };
    for (const auto& [name, columns] : tables) {
        QString sql = createTableStatement(name, columns, listDb.dialect());
        // The list of account sets has no key: rows are kept in `XH` order and found by name.
        if (name == u"GG_ZT")
            sql.replace(QStringLiteral(",constraint GG_ZT_INDEX primary key())"), QStringLiteral(")"));
        listDb.exec(sql);
    }
}

void writeCatalogue(Database& db, const foundation::Catalogue& catalogue, const QString& tablesTable,
                    const QString& columnsTable)
{
    foundation::Transaction tx(db);
    db.exec(QStringLiteral("delete from ") + columnsTable);
    db.exec(QStringLiteral("delete from ") + tablesTable);
    QSqlQuery insertTable = db.prepare(QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?)")
                                           .arg(tablesTable, foundation::catalogueTableColumns().join(u',')));
    QSqlQuery insertColumn = db.prepare(QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?)")
                                            .arg(columnsTable, foundation::catalogueColumnColumns().join(u',')));
    for (const foundation::CatalogueTable& t : catalogue.tables()) {
        db.run(insertTable,
               {t.id, t.tableName, t.displayName, t.isType, t.isUse, t.isExecute, t.isEnd, t.upDownFlag, t.billName});
        for (const CatalogueColumn& c : t.columns)
            db.run(insertColumn, {t.tableName, c.xh, c.name, c.type, c.width, c.decimals,
                                  c.allowNull ? QStringLiteral("T") : QStringLiteral("F"), c.defaultText, c.comment});
    }
    tx.commit();
}

namespace {

std::function<void(FirstStartStep)>& firstStartProbe()
{
    static std::function<void(FirstStartStep)> probe;
    return probe;
}

void reach(FirstStartStep step)
{
    if (firstStartProbe())
        firstStartProbe()(step);
}

// Set on a list whose first start finished; an older list counts as finished when it lists a set.
constexpr int kFinishedListVersion = 1;

void removeSqliteFile(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A first start cut short (by a kill, or by an older program that wrote into the list in place)
// leaves a list without its tables or without the demonstration set; such a list holds nothing
// and is built again. A finished list is kept even after its last account set was deleted.
bool isUnfinishedList(Database& listDb)
{
    for (const char* table : {"GG_ZT", "GG_DL", "TB_ZB", "TB_MX"})
        if (!listDb.hasTable(QString::fromLatin1(table)))
            return !listDb.hasTable(QStringLiteral("GG_ZT")) ||
                   listDb.scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() == 0;
    if (listDb.scalar(QStringLiteral("pragma user_version")).toInt() >= kFinishedListVersion)
        return false;
    return listDb.scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() == 0;
}

} // namespace

void setFirstStartProbe(std::function<void(FirstStartStep)> probe)
{
    firstStartProbe() = std::move(probe);
}

Result<std::unique_ptr<Database>> openAccountSetList(foundation::Prompter& prompter)
{
    using ListResult = Result<std::unique_ptr<Database>>;
    const QString path = accountSetListPath();
    if (QFileInfo::exists(path)) {
        auto opened = Database::openSqlite(path);
        if (!opened)
            return opened;
        try {
            if (!isUnfinishedList(*opened.value()))
                return opened;
        } catch (const DbError&) {
            // Not a list this program can read: it is shown as it is, never deleted.
            return opened;
        }
        opened.value().reset();
        qWarning("account-set list %s was left unfinished by an interrupted first start; building it again",
                 qPrintable(path));
        removeSqliteFile(path);
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return ListResult::fail(QStringLiteral("无法创建文件夹") + QFileInfo(path).absolutePath());

    // Both databases are built under temporary names beside their final ones and renamed when
    // complete, the list last: a first start cut short at any point leaves no list, and the next
    // start builds it again, replacing what the interrupted one left.
    const QString partPath = path + QStringLiteral(".part");
    AccountSetRow demo;
    demo.mc = QStringLiteral("演示帐套");
    demo.dbName1 = QStringLiteral("demo.db");
    const QString demoPath = AccountSetSetup::accessFilePath(demo.dbName1);
    AccountSetRow demoPart = demo;
    demoPart.dbName1 = demo.dbName1 + QStringLiteral(".part");
    const QString demoPartPath = AccountSetSetup::accessFilePath(demoPart.dbName1);
    removeSqliteFile(partPath);
    removeSqliteFile(demoPartPath);

    std::unique_ptr<Database> listDb;
    auto failFirstStart = [&](const QString& reason) {
        listDb.reset();
        removeSqliteFile(partPath);
        removeSqliteFile(demoPartPath);
        return ListResult::fail(reason);
    };
    const auto catalogue =
        foundation::Catalogue::fromTsvFolder(foundation::ProgramFolder::filePath(QStringLiteral("catalogue")));
    if (!catalogue)
        return failFirstStart(catalogue.message());
    // The server passwords of the list are encrypted with a key of the program folder, beside the
    // list, so that every user of the programs can connect; without it they are created later.
    foundation::makeSecretKey(foundation::SecretKey::ProgramFolder);
    try {
        {
            auto opened = Database::openSqlite(partPath);
            if (!opened)
                return failFirstStart(opened.message());
            listDb = std::move(opened).value();
        }
        reach(FirstStartStep::ListTables);
        createAccountSetListTables(*listDb);
        reach(FirstStartStep::Catalogue);
        writeCatalogue(*listDb, catalogue.value());
        AccountSetSetup setup(*listDb, prompter,
                              foundation::defaultIni().readInt(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0));
        {
            reach(FirstStartStep::DemoFile);
            if (!setup.CreateAccessDB(demoPart))
                return failFirstStart(QStringLiteral("创建演示数据库失败！"));
            auto demoDb = Database::openSqlite(demoPartPath);
            if (!demoDb)
                return failFirstStart(demoDb.message());
            demoDb.value()->exec(QStringLiteral("pragma synchronous=off"));
            reach(FirstStartStep::DemoTables);
            if (!setup.CreateTable(*demoDb.value()))
                return failFirstStart(QStringLiteral("创建演示数据库失败！"));
            reach(FirstStartStep::DemoData);
            if (!setup.InputData(*demoDb.value(), InitialData::Demonstration))
                return failFirstStart(QStringLiteral("创建演示数据库失败！"));
            demoDb.value()->exec(QStringLiteral("pragma synchronous=full"));
        }
        reach(FirstStartStep::DemoRename);
        // A leftover demonstration file from an earlier installation is replaced without asking.
        removeSqliteFile(demoPath);
        if (!QFile::rename(demoPartPath, demoPath))
            return failFirstStart(QStringLiteral("创建演示数据库失败！"));
        reach(FirstStartStep::ListRow);
        listDb->exec(
            QStringLiteral("insert into GG_ZT (XH,MC,RQ,DBType,DBName1,DBName2,ServerName,UserID,UserPass,"
                           "TimeOut,%1,ZTType,Detail) values (1,:mc,:rq,0,:file,'','127.0.0.1','sa','',15,1,0,'')")
                .arg(listDb->dialect().identifier(QStringLiteral("Default"))),
            {{"mc", demo.mc}, {"rq", QDateTime::currentDateTime()}, {"file", demo.dbName1}});
        listDb->exec(QStringLiteral("pragma user_version=%1").arg(kFinishedListVersion));
    } catch (const DbError& e) {
        return failFirstStart(e.message());
    }
    listDb.reset();
    reach(FirstStartStep::ListRename);
    if (!QFile::rename(partPath, path))
        return failFirstStart(QStringLiteral("无法创建文件") + path);
    return Database::openSqlite(path);
}

} // namespace administration
