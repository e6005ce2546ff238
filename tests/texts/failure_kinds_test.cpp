/*
 * Checks that each exception type, its `FailureKind` and its display name agree three ways: the
 * type's static `displayName()`, `failureKindName()` for the kind, and `kind()` read through a
 * caught `RuntimeException`. It also checks that a failure keeps its number and message, that
 * `what()` gives the message as UTF-8, and that a plain `RuntimeException` has no kind.
 */
#include "texts/failure_kinds.h"

#include <optional>

#include <gtest/gtest.h>

namespace {

TEST(FailureKinds, EachTypeHasItsKindAndDisplayName)
{
    struct Row {
        FailureKind kind;
        QString typeName;
        const char *displayName;
        // Captureless lambdas convert to this plain function pointer.
        void (*raise)();
    };
    const Row rows[] = {
        {FailureKind::NilObject, NilObjectException::displayName(), "Nil Object Exception",
         [] { throw NilObjectException(); }},
        {FailureKind::OutOfBounds, OutOfBoundsException::displayName(), "Out of Bounds Exception",
         [] { throw OutOfBoundsException(); }},
        {FailureKind::TypeMismatch, TypeMismatchException::displayName(), "Type Mismatch Exception",
         [] { throw TypeMismatchException(); }},
        {FailureKind::IllegalCast, IllegalCastException::displayName(), "Illegal cast Exception",
         [] { throw IllegalCastException(); }},
        {FailureKind::StackOverflow, StackOverflowException::displayName(), "Stack overflow Exception",
         [] { throw StackOverflowException(); }},
        {FailureKind::ThreadAccessingUI, ThreadAccessingUIException::displayName(),
         "Thread Accessing User Interface Exception", [] { throw ThreadAccessingUIException(); }},
        {FailureKind::ThreadAlreadyRunning, ThreadAlreadyRunningException::displayName(),
         "Thread Already Running Exception", [] { throw ThreadAlreadyRunningException(); }},
        {FailureKind::UnsupportedOperation, UnsupportedOperationException::displayName(),
         "Unsupported Operation Exception", [] { throw UnsupportedOperationException(); }},
        {FailureKind::IO, IOException::displayName(), "IO Exception", [] { throw IOException(); }},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.typeName, QString::fromLatin1(row.displayName));
        EXPECT_EQ(failureKindName(row.kind), QString::fromLatin1(row.displayName));
        // Catching by the base type also proves each type derives from `RuntimeException` and
        // reports its own kind through it.
        try {
            row.raise();
            ADD_FAILURE() << row.displayName << " was not thrown";
        } catch (const RuntimeException &e) {
            EXPECT_EQ(e.kind(), row.kind) << row.displayName;
        }
    }
}

TEST(FailureKinds, RuntimeExceptionCarriesNumberAndMessage)
{
    const IOException failure(QStringLiteral("Cannot read caf\u00E9.txt"), 13);
    EXPECT_EQ(failure.errorNumber(), 13);
    EXPECT_EQ(failure.message(), QStringLiteral("Cannot read caf\u00E9.txt"));
    // `what()` gives the message as UTF-8, so the é is the two bytes C3 A9.
    EXPECT_STREQ(failure.what(), "Cannot read caf\xC3\xA9.txt");
    // A plain `RuntimeException` belongs to no kind.
    EXPECT_EQ(RuntimeException(QStringLiteral("x")).kind(), std::nullopt);
}

} // namespace
