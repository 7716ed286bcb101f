#pragma once
// The one catch of a user action. Inside the work a refusal or a database failure throws DbError and
// the transaction rolls back as it unwinds; the action (save, delete, import, load a page …) runs its
// work through `reportFailure`, which shows the error through the prompter and hands back a Result, so
// that windows never catch and no exception crosses a slot.

#include "foundation/db/db_error.h"
#include "foundation/db/result.h"

#include <QString>

#include <type_traits>
#include <utility>

namespace foundation {

/// Shows `e` as a warning captioned `caption`, its text `prefix` + the error's message, and gives
/// the failure it becomes (the error's message, no field).
Failure reportDbError(const DbError& e, const QString& caption, const QString& prefix = {});

/// Runs `action` as one user action: its value (none for a void action), or, when it throws
/// DbError, the failure after `reportDbError` has shown it. Other exceptions pass: they are bugs.
template <typename F>
auto reportFailure(const QString& caption, const QString& prefix, F&& action) -> Result<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    try {
        if constexpr (std::is_void_v<T>) {
            std::forward<F>(action)();
            return {};
        } else {
            return Result<T>(std::forward<F>(action)());
        }
    } catch (const DbError& e) {
        return reportDbError(e, caption, prefix);
    }
}

/// `reportFailure` showing the error's message alone.
template <typename F> auto reportFailure(const QString& caption, F&& action) -> Result<std::invoke_result_t<F>>
{
    return reportFailure(caption, QString(), std::forward<F>(action));
}

} // namespace foundation
