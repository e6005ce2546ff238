/*
 * Maps a caught exception to a failure kind and decides, against one of three fixed kind sets,
 * whether a catching method logs it or lets it pass on. failureKindOf rethrows the stored
 * exception to learn its type, and matchingKind checks that kind against caughtKinds. logOrRethrow
 * then either writes the kind's display name to the error log or rethrows. failureDescription
 * describes a failure that has no kind by its number and message.
 */
#include "app/core/failures.h"

#include "app/core/exception_log.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace {

constexpr FailureKind kCommonKinds[] = {
    FailureKind::NilObject,   FailureKind::OutOfBounds,   FailureKind::TypeMismatch,
    FailureKind::IllegalCast, FailureKind::StackOverflow,
};
constexpr FailureKind kCommonPlus4Kinds[] = {
    FailureKind::NilObject,         FailureKind::OutOfBounds,          FailureKind::TypeMismatch,
    FailureKind::IllegalCast,       FailureKind::StackOverflow,        FailureKind::ThreadAccessingUI,
    FailureKind::ThreadAlreadyRunning, FailureKind::UnsupportedOperation, FailureKind::IO,
};
constexpr FailureKind kCommonPlus3Kinds[] = {
    FailureKind::NilObject,         FailureKind::OutOfBounds,          FailureKind::TypeMismatch,
    FailureKind::IllegalCast,       FailureKind::StackOverflow,        FailureKind::ThreadAccessingUI,
    FailureKind::ThreadAlreadyRunning, FailureKind::UnsupportedOperation,
};

} // namespace

std::span<const FailureKind> caughtKinds(CatchKinds kinds)
{
    // Common has no case of its own: it breaks out to the shared return below, which also serves
    // any value outside the three enumerators.
    switch (kinds) {
    case CatchKinds::CommonPlus4:
        return kCommonPlus4Kinds;
    case CatchKinds::CommonPlus3:
        return kCommonPlus3Kinds;
    case CatchKinds::Common:
        break;
    }
    return kCommonKinds;
}

std::optional<FailureKind> failureKindOf(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        // Rethrowing is the only way to inspect the stored exception. The handlers are tried in
        // order, so our own exceptions report their kind before any standard type is considered,
        // and anything else leaves with no kind.
        std::rethrow_exception(failure);
    } catch (const RuntimeException &e) {
        return e.kind();
    } catch (const std::out_of_range &) {
        return FailureKind::OutOfBounds;
    } catch (const std::bad_cast &) {
        return FailureKind::IllegalCast;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<FailureKind> matchingKind(std::exception_ptr failure, CatchKinds kinds)
{
    const std::optional<FailureKind> kind = failureKindOf(failure);
    const std::span<const FailureKind> caught = caughtKinds(kinds);
    if (kind && std::find(caught.begin(), caught.end(), *kind) != caught.end())
        return kind;
    return std::nullopt;
}

void logOrRethrow(std::exception_ptr failure, const QString &location, CatchKinds kinds)
{
    if (!failure)
        return;
    const std::optional<FailureKind> kind = matchingKind(failure, kinds);
    // A failure outside the set is rethrown for an outer handler, and nothing is written to the
    // log.
    if (!kind)
        std::rethrow_exception(failure);
    Log_Exception(location, failureKindName(*kind));
}

QString failureDescription(std::exception_ptr failure)
{
    // A failure with a kind is described by that kind's display name alone; only kindless failures
    // reach the rethrow below.
    if (const auto kind = failureKindOf(failure))
        return failureKindName(*kind);
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeException &e) {
        return unhandledExceptionText(e.errorNumber(), e.message());
    } catch (const std::exception &e) {
        return unhandledExceptionText(0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
    return unhandledExceptionText(0, QString());
}
