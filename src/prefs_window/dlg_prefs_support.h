#pragma once

// Small pieces shared by the preferences window's files.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/main_app.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace prefswindow {

// The application object; a nil-object failure without one.
inline Main &app()
{
    Main *main = App();
    if (!main)
        throw NilObjectException(QStringLiteral("no application object"));
    return *main;
}

// The control, or a nil-object failure when the window has none.
template <class T>
T &need(T *control)
{
    if (!control)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return *control;
}

// Hands a failure that nobody caught to the application's handler.
inline void reportUnhandled(std::exception_ptr failure) noexcept
{
    if (Main *main = App())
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
