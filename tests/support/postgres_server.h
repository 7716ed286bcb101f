#pragma once
// The PostgreSQL server the tests and the benchmarks share, named by `KORRIN_PG`. Header-only so
// that the benchmarks take it without the test framework.

#include "foundation/db/database.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace testing_support {

/// The server of `KORRIN_PG` ("host=… port=… user=… password=…"), connected to its `postgres`
/// database; none while the variable is unset.
inline std::optional<foundation::ConnectionParams> postgresServerFromEnvironment()
{
    const QString text = qEnvironmentVariable("KORRIN_PG");
    if (text.isEmpty())
        return std::nullopt;
    foundation::ConnectionParams p;
    p.kind = foundation::DbKind::PostgreSQL;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            p.host = value;
        else if (key == u"port")
            p.port = value.toInt();
        else if (key == u"user")
            p.user = value;
        else if (key == u"password")
            p.password = value;
    }
    p.database = QStringLiteral("postgres");
    return p;
}

} // namespace testing_support
