#pragma once

// The catch convention of the methods that log failures instead of passing
// them on. The failure kinds and their exception types are
// texts/failure_kinds.h, which every layer can throw; the catch helper needs
// corvane_app_core.

#include "texts/failure_kinds.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>

// The kinds a catching method catches: the five common ones (nil object to
// stack overflow), or those and the thread, unsupported-operation and
// input/output kinds (CommonPlus4), or those without input/output (CommonPlus3).
enum class CatchKinds {
    Common,
    CommonPlus4,
    CommonPlus3,
};

// The kinds of the set, in the order they are compared.
std::span<const FailureKind> caughtKinds(CatchKinds kinds);

// The kind of a failure: our own exception types by their kind,
// std::out_of_range as out of bounds and std::bad_cast (std::bad_any_cast
// included) as illegal cast. Any other failure has no kind.
std::optional<FailureKind> failureKindOf(std::exception_ptr failure);

// The kind of the set that the failure matches, if any.
std::optional<FailureKind> matchingKind(std::exception_ptr failure, CatchKinds kinds);

// What the error log says of any failure: the display name of its kind, or
// "Error #" + number + " - " + message for a failure of no kind.
QString failureDescription(std::exception_ptr failure);

// For use in a catch block: when the failure matches one of the kinds,
// writes it to the error log under location; otherwise rethrows it.
void logOrRethrow(std::exception_ptr failure, const QString &location, CatchKinds kinds);

// The catch convention: runs body; a failure of one of the kinds is logged
// under location and the default result returned, any other passes on. What
// the body changed before the failure stays changed.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F &>>
void catchAndLog(const QString &location, CatchKinds kinds, F &&body)
{
    try {
        std::invoke(body);
    } catch (...) {
        logOrRethrow(std::current_exception(), location, kinds);
    }
}

template <class F, class R = std::invoke_result_t<F &>>
    requires(!std::is_void_v<R>)
R catchAndLog(const QString &location, CatchKinds kinds, F &&body, std::type_identity_t<R> defaultResult = R())
{
    try {
        return std::invoke(body);
    } catch (...) {
        logOrRethrow(std::current_exception(), location, kinds);
    }
    return defaultResult;
}

// A control of a window, or another object a step needs, as a reference: a
// missing one is a nil-object failure, which the callers' handlers catch
// and log.
template <class T>
T &requireControl(T *control)
{
    if (!control)
        throw NilObjectException(QStringLiteral("The window has no such control."));
    return *control;
}
