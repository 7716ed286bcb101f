#pragma once
// A temporary program folder per test, with the built resources (catalogue, ShareDATA, Navigator) copied in,
// and connections to test databases on both engines.

#include "foundation/db/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

/// Points the program folder at a fresh temporary copy for the life of the object.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

/// The PostgreSQL server of the tests, from `KORRIN_PG` ("host=… port=… user=… password=…").
/// Unset outside CI the PostgreSQL tests are skipped; in CI they fail.
std::optional<foundation::ConnectionParams> postgresServer();
bool postgresRequired();

/// An empty database of its own on one engine, dropped again when the object goes.
class TestDatabase
{
public:
    explicit TestDatabase(foundation::DbKind kind);
    ~TestDatabase();
    /// Null when the engine is not available (see `skipReason`).
    foundation::Database* db() { return m_db.get(); }
    const QString& skipReason() const { return m_skipReason; }
    /// A further connection to the same database.
    std::unique_ptr<foundation::Database> connectAgain() const;
    const foundation::ConnectionParams& params() const { return m_params; }

private:
    QTemporaryDir m_dir;
    foundation::ConnectionParams m_params;
    std::unique_ptr<foundation::Database> m_db;
    QString m_skipReason;
};

/// Test name suffix of an engine parameter.
std::string engineName(foundation::DbKind kind);
inline std::string engineParamName(const ::testing::TestParamInfo<foundation::DbKind>& p)
{
    return engineName(p.param);
}

} // namespace testing_support

/// Skips (outside CI) or fails (in CI) a test whose engine is not available.
#define REQUIRE_ENGINE(testDb)                                                                                         \
    do {                                                                                                               \
        if (!(testDb).db()) {                                                                                          \
            if (::testing_support::postgresRequired())                                                                 \
                FAIL() << (testDb).skipReason().toStdString();                                                         \
            GTEST_SKIP() << (testDb).skipReason().toStdString();                                                       \
        }                                                                                                              \
    } while (false)
