#pragma once

// Small pieces shared by the preferences window's files.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "app/gui/required.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace prefswindow {

// Hands a failure that nobody caught to the application's handler.
inline void reportUnhandled(std::exception_ptr failure) noexcept
{
    if (ShellServices *main = Shell())
        main->Event_UnhandledException(failure);
    else
        logUnhandledException(failure);
}

// Runs an event handler for Qt: a failure that leaves it goes to the
// application's handler of uncaught failures and never into Qt's event
// loop. A handler with a result gives the default value after a failure.
template <class F>
auto runHandler(F &&body) noexcept -> std::invoke_result_t<F>
{
    using Result = std::invoke_result_t<F>;
    try {
        return std::forward<F>(body)();
    } catch (...) {
        reportUnhandled(std::current_exception());
    }
    if constexpr (!std::is_void_v<Result>)
        return Result();
}

} // namespace prefswindow
