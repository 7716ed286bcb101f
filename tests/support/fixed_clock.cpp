/*
 * Remembers the installed clock before replacing it, so nested clocks must end in reverse order.
 */
#include "tests/support/fixed_clock.h"

namespace testing_support {

FixedClock::FixedClock(const QDateTime& now) : m_now(now), m_previous(&foundation::clock())
{
    foundation::setClock(this);
}

FixedClock::~FixedClock()
{
    foundation::setClock(m_previous);
}

} // namespace testing_support
