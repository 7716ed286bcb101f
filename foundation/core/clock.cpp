/*
 * Keeps the program's one clock: clock() returns the installed one, or the system clock, built on
 * first use, while the pointer is null.
 */
#include "foundation/core/clock.h"

#include "foundation/db/database.h"

#include <atomic>

namespace foundation {

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }

    QDateTime serverNow(Database& db) const override
    {
        return toDateTime(db.scalar(QStringLiteral("select ") + db.dialect().now()));
    }
};

SystemClock& systemClock()
{
    static SystemClock instance;
    return instance;
}

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& clock()
{
    Clock* current = installed.load();
    return current ? *current : systemClock();
}

// Ownership is not taken: the clock must outlive its installation.
void setClock(Clock* clock)
{
    installed.store(clock);
}

} // namespace foundation
