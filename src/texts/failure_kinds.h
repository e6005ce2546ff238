#pragma once

// The failure kinds of Corvane and their exception types.
//
// Header-only and in the lowest library, so that every layer (the texts
// and toolbox included) can throw them; catching them by kind and logging
// them is app/core/failures.h.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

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
