/*
 * Reads the connection settings of the shared test server from one environment variable, as
 * key=value parts separated by spaces. An empty variable counts as unset.
 */
#include "tests/support/postgres_server.h"

#include <QString>
#include <QtGlobal>

namespace testing_support {

std::optional<foundation::ConnectionParams> postgresServerFromEnvironment()
{
    const QString text = qEnvironmentVariable("KORRIN_PG");
    if (text.isEmpty())
        return std::nullopt;
    foundation::ConnectionParams p;
    p.kind = foundation::DbKind::PostgreSQL;
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        // Everything after the first equals sign is the value, so a=b=c gives b=c. A value cannot
        // contain a space, and unknown keys are ignored.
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
