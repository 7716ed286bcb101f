#pragma once
// The business date and time come from a Clock, so that the rules that date documents read one
// seam and tests can fix "today".

#include <QDateTime>

namespace foundation {

class Database;

/// Where the business rules read the date and time.
class Clock
{
public:
    virtual ~Clock() = default;

    /// This computer's local time: the fallback when no working date is set, the printed time.
    virtual QDateTime now() const = 0;
    /// The database server's local time, for the rules that go by the server's clock (the working
    /// date at log-in and on the sales documents). Throws DbError.
    virtual QDateTime serverNow(Database& db) const = 0;
};

/// The program's clock: the system clock unless another is installed.
Clock& clock();
/// Installs `clock`; nullptr restores the system clock.
void setClock(Clock* clock);

} // namespace foundation
