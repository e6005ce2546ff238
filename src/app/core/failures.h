#pragma once

// The failure kinds of Corvane and the catch convention of the methods that
// log failures instead of passing them on.
//
// The exception types are header-only so that every layer (the texts and
// toolbox included) can throw them; the catch helper needs corvane_app_core.

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>

// The kinds of failure that catching methods tell apart, in the order in
// which they are compared.
enum class FailureKind {
    NilObject,
    OutOfBounds,
    TypeMismatch,
    IllegalCast,
    StackOverflow,
    ThreadAccessingUI,
    ThreadAlreadyRunning,
    UnsupportedOperation,
    IO,
};

// The display name of a kind, as written to the error log.
inline QString failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::NilObject:
        return QStringLiteral("Nil Object Exception");
    case FailureKind::OutOfBounds:
        return QStringLiteral("Out of Bounds Exception");
    case FailureKind::TypeMismatch:
        return QStringLiteral("Type Mismatch Exception");
    case FailureKind::IllegalCast:
        return QStringLiteral("Illegal cast Exception");
    case FailureKind::StackOverflow:
        return QStringLiteral("Stack overflow Exception");
    case FailureKind::ThreadAccessingUI:
        return QStringLiteral("Thread Accessing User Interface Exception");
    case FailureKind::ThreadAlreadyRunning:
        return QStringLiteral("Thread Already Running Exception");
    case FailureKind::UnsupportedOperation:
        return QStringLiteral("Unsupported Operation Exception");
    case FailureKind::IO:
        return QStringLiteral("IO Exception");
    }
    return QString();
}

// A failure of Corvane: an error number and a message. The subclasses below
// give it one of the failure kinds; a plain RuntimeException has none.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(const QString &message = QString(), qint64 errorNumber = 0)
        : RuntimeException(std::nullopt, message, errorNumber)
    {
    }

    qint64 errorNumber() const noexcept { return m_errorNumber; }
    const QString &message() const noexcept { return m_message; }
    std::optional<FailureKind> kind() const noexcept { return m_kind; }
    const char *what() const noexcept override { return m_what.constData(); }

protected:
    RuntimeException(std::optional<FailureKind> kind, const QString &message, qint64 errorNumber)
        : m_kind(kind), m_errorNumber(errorNumber), m_message(message), m_what(message.toUtf8())
    {
    }

private:
    std::optional<FailureKind> m_kind;
    qint64 m_errorNumber;
    QString m_message;
    QByteArray m_what;
};

// One exception type per failure kind.
template <FailureKind Kind>
class KindOfFailure : public RuntimeException {
public:
    static constexpr FailureKind kKind = Kind;
    explicit KindOfFailure(const QString &message = QString(), qint64 errorNumber = 0)
        : RuntimeException(Kind, message, errorNumber)
    {
    }
    static QString displayName() { return failureKindName(Kind); }
};

class NilObjectException : public KindOfFailure<FailureKind::NilObject> {
public:
    using KindOfFailure::KindOfFailure;
};
class OutOfBoundsException : public KindOfFailure<FailureKind::OutOfBounds> {
public:
    using KindOfFailure::KindOfFailure;
};
class TypeMismatchException : public KindOfFailure<FailureKind::TypeMismatch> {
public:
    using KindOfFailure::KindOfFailure;
};
class IllegalCastException : public KindOfFailure<FailureKind::IllegalCast> {
public:
    using KindOfFailure::KindOfFailure;
};
class StackOverflowException : public KindOfFailure<FailureKind::StackOverflow> {
public:
    using KindOfFailure::KindOfFailure;
};
class ThreadAccessingUIException : public KindOfFailure<FailureKind::ThreadAccessingUI> {
public:
    using KindOfFailure::KindOfFailure;
};
class ThreadAlreadyRunningException : public KindOfFailure<FailureKind::ThreadAlreadyRunning> {
public:
    using KindOfFailure::KindOfFailure;
};
class UnsupportedOperationException : public KindOfFailure<FailureKind::UnsupportedOperation> {
public:
    using KindOfFailure::KindOfFailure;
};
// An input/output failure; the error number is the system's (errno) where known.
class IOException : public KindOfFailure<FailureKind::IO> {
public:
    using KindOfFailure::KindOfFailure;
};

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
