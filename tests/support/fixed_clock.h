#pragma once
// A clock that stands still: a test fixes "today" once instead of living with the real date.

#include "foundation/core/clock.h"

namespace testing_support {

/// The program's clock for the life of the object: `now` on this computer and on the server alike.
/// The clock installed before comes back when the object goes, so a test may nest one over its
/// fixture's.
class FixedClock final : public foundation::Clock
{
public:
    explicit FixedClock(const QDateTime& now);
    ~FixedClock() override;
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    QDateTime now() const override { return m_now; }
    QDateTime serverNow(foundation::Database&) const override { return m_now; }

private:
    QDateTime m_now;
    foundation::Clock* m_previous;
};

} // namespace testing_support
