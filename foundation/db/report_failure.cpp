/*
 * Shows a caught database error with its prefix, then returns it as a Failure without it.
 */
#include "foundation/db/report_failure.h"

#include "foundation/core/prompter.h"

namespace foundation {

Failure reportDbError(const DbError& e, const QString& caption, const QString& prefix)
{
    prompter().message(caption, prefix + e.message(), MessageIcon::Warning);
    return Failure{e.message(), {}};
}

} // namespace foundation
