/*
 * Gives tests a disposable program folder and a disposable database. TempProgramFolder fills a
 * temporary directory from the program's resources and points ProgramFolder at it. TestDatabase
 * opens a SQLite file or creates a PostgreSQL database of its own, which its destructor drops;
 * when no connection can be had, it leaves the reason in m_skipReason instead of a database.
 */
#include "tests/support/test_folder.h"

#include "foundation/core/ini_file.h"
#include "foundation/core/program_folder.h"
#include "tests/support/postgres_server.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <QUuid>

namespace testing_support {
namespace {

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Cutting off the source prefix keeps the leading slash: from "/r/skins", the file
        // "/r/skins/a/b.png" gives "/a/b.png". The subfolder is made next, because QFile::copy
        // does not create directories.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

QString resourcesFolder()
{
    return QStringLiteral(SUITE_PROGRAM_DIR);
}

} // namespace

TempProgramFolder::TempProgramFolder()
{
    const QString resources = resourcesFolder();
    for (const char* folder : {"catalogue", "ShareDATA", "DemoDATA", "PrintFormatDJ", "Navigator", "skins"})
        copyFolder(resources + QLatin1Char('/') + QLatin1String(folder), m_dir.filePath(QLatin1String(folder)));
    QFile::copy(resources + QStringLiteral("/Default.ini"), m_dir.filePath(QStringLiteral("Default.ini")));
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    // The path must be set before the reload, so that the reload runs with the copy as program
    // folder.
    foundation::ProgramFolder::setPath(m_dir.path());
    foundation::reloadDefaultIni();
}

TempProgramFolder::~TempProgramFolder()
{
    foundation::ProgramFolder::setPath(QString());
}

// An unset variable and an empty one both count as not required.
bool postgresRequired()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

std::optional<foundation::ConnectionParams> postgresServer()
{
    return testing_support::postgresServerFromEnvironment();
}

std::string engineName(foundation::DbKind kind)
{
    return kind == foundation::DbKind::PostgreSQL ? "PostgreSQL" : "SQLite";
}

TestDatabase::TestDatabase(foundation::DbKind kind)
{
    if (kind == foundation::DbKind::SQLite) {
        m_params.kind = kind;
        m_params.database = m_dir.filePath(QStringLiteral("test.db"));
    } else {
        const auto server = postgresServer();
        if (!server) {
            m_skipReason = "KORRIN_PG is not set: no PostgreSQL server for this test";
            return;
        }
        auto admin = foundation::Database::open(*server);
        if (!admin) {
            m_skipReason = "PostgreSQL: " + admin.message();
            return;
        }
        m_params = *server;
        // Id128 gives 32 hex digits without braces or hyphens, so with the prefix the name has 34
        // characters, starts with a letter and needs no quoting in SQL.
        m_params.database = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
        admin.value()->exec(QStringLiteral("create database ") + m_params.database);
    }
    auto opened = foundation::Database::open(m_params);
    if (!opened) {
        m_skipReason = opened.message();
        return;
    }
    m_db = std::move(opened).value();
}

TestDatabase::~TestDatabase()
{
    // Our own session has to close first, since PostgreSQL refuses to drop a database that is in
    // use.
    m_db.reset();
    if (m_params.kind != foundation::DbKind::PostgreSQL || m_params.database.isEmpty())
        return;
    if (auto server = postgresServer()) {
        auto admin = foundation::Database::open(*server);
        // A plain drop first: forcing needs rights over every session, and the server's own
        // autovacuum worker may be one of them, which a non-superuser is refused.
        const QString drop = QStringLiteral("drop database if exists ") + m_params.database;
        // Each round tries the plain drop, then the forced one, and sleeps 200 ms if both fail, so
        // the sleeps add up to 600 ms at most.
        for (int attempt = 0; admin && attempt < 3; ++attempt) {
            if (admin.value()->tryExec(drop) || admin.value()->tryExec(drop + QStringLiteral(" with (force)")))
                break;
            QThread::msleep(200);
        }
    }
}

// Opens a second, independent connection to the same database; a failed open gives nullptr without
// the reason.
std::unique_ptr<foundation::Database> TestDatabase::connectAgain() const
{
    auto opened = foundation::Database::open(m_params);
    return opened ? std::move(opened).value() : nullptr;
}

} // namespace testing_support
