/*
 * Checks catchAndLog, which runs a body and returns its result. When the body throws a failure
 * whose kind is in the chosen CatchKinds set, it instead writes one system-log record and returns
 * a default value. Every other exception passes on unchanged. throwFailure raises each FailureKind
 * as its own exception type, and the fixture's SystemLogRecorder captures the system log so each
 * test can compare records shaped as recordFor builds them. The tests cover the three kind sets
 * and their order, default results, how standard-library exceptions map to kinds, nesting, and
 * which kind wins when one exception matches two.
 */
#include "app/core/failures.h"

#include "app/core/exception_log.h"
#include "log_sink.h"

#include <any>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

namespace {

// All nine kinds in caughtKinds order: Common catches the first five, CommonPlus3 the first eight
// and CommonPlus4 all nine.
const FailureKind kAllKinds[] = {
    FailureKind::NilObject,         FailureKind::OutOfBounds,          FailureKind::TypeMismatch,
    FailureKind::IllegalCast,       FailureKind::StackOverflow,        FailureKind::ThreadAccessingUI,
    FailureKind::ThreadAlreadyRunning, FailureKind::UnsupportedOperation, FailureKind::IO,
};

// The RuntimeException after the switch is reached only for a value outside the nine enumerators,
// and it keeps the function from returning, as [[noreturn]] requires.
[[noreturn]] void throwFailure(FailureKind kind)
{
    switch (kind) {
    case FailureKind::NilObject:
        throw NilObjectException();
    case FailureKind::OutOfBounds:
        throw OutOfBoundsException();
    case FailureKind::TypeMismatch:
        throw TypeMismatchException();
    case FailureKind::IllegalCast:
        throw IllegalCastException();
    case FailureKind::StackOverflow:
        throw StackOverflowException();
    case FailureKind::ThreadAccessingUI:
        throw ThreadAccessingUIException();
    case FailureKind::ThreadAlreadyRunning:
        throw ThreadAlreadyRunningException();
    case FailureKind::UnsupportedOperation:
        throw UnsupportedOperationException();
    case FailureKind::IO:
        throw IOException();
    }
    throw RuntimeException();
}

// For example, ("[Main] X (method)", "IO Exception") gives "*** EXCEPTION - [Main] X (method) - IO
// Exception".
QString recordFor(const char *location, const char *kind)
{
    return QStringLiteral("*** EXCEPTION - ") + QString::fromLatin1(location) + QStringLiteral(" - ")
           + QString::fromLatin1(kind);
}

class FailuresTest : public ::testing::Test {
protected:
    void SetUp() override { setErrorLogFolder(QString()); }
    // Installs itself as the system log sink and clears earlier records, so each test starts with
    // none; the old sink is restored when the fixture is destroyed.
    SystemLogRecorder m_log;
};

TEST_F(FailuresTest, KindSetsInTheirOrder)
{
    // caughtKinds returns a span, and copying it into a vector lets EXPECT_EQ compare it with a
    // prefix of kAllKinds.
    const auto asVector = [](std::span<const FailureKind> kinds) { return std::vector(kinds.begin(), kinds.end()); };
    const std::vector<FailureKind> all(std::begin(kAllKinds), std::end(kAllKinds));
    EXPECT_EQ(asVector(caughtKinds(CatchKinds::Common)), std::vector(all.begin(), all.begin() + 5));
    EXPECT_EQ(asVector(caughtKinds(CatchKinds::CommonPlus3)), std::vector(all.begin(), all.begin() + 8));
    EXPECT_EQ(asVector(caughtKinds(CatchKinds::CommonPlus4)), all);
}

TEST_F(FailuresTest, EachSetCatchesItsKindsAndPassesTheOthersOn)
{
    // Pairs a kind set with how many leading entries of kAllKinds it is expected to catch.
    struct Set {
        CatchKinds kinds;
        int caughtCount; // the first so many kinds of kAllKinds
    };
    // Every set meets all nine kinds in turn; for example, with Common, NilObject at index 0 is
    // logged while IO at index 8 is passed on.
    for (const Set set : {Set{CatchKinds::Common, 5}, Set{CatchKinds::CommonPlus3, 8}, Set{CatchKinds::CommonPlus4, 9}}) {
        for (int i = 0; i < 9; ++i) {
            const FailureKind kind = kAllKinds[i];
            // Counting the records first lets each pass check only what its own call added.
            const qsizetype recordsBefore = m_log.records().size();
            bool passedOn = false;
            try {
                // The body always throws, so the lambda needs no return; when the failure is
                // caught, catchAndLog returns int's default, 0.
                const int result = catchAndLog(QStringLiteral("[cLoadFile] Run (event)"), set.kinds, [&]() -> int {
                    throwFailure(kind);
                });
                EXPECT_EQ(result, 0);
            } catch (const RuntimeException &e) {
                passedOn = true;
                EXPECT_EQ(e.kind(), kind);
            }
            const QStringList records = m_log.records();
            // A caught kind must add exactly one record naming the location and the kind; a
            // passed-on kind must add none.
            if (i < set.caughtCount) {
                EXPECT_FALSE(passedOn) << failureKindName(kind).toStdString();
                ASSERT_EQ(records.size(), recordsBefore + 1);
                EXPECT_EQ(records.last(), QStringLiteral("*** EXCEPTION - [cLoadFile] Run (event) - ") + failureKindName(kind));
            } else {
                EXPECT_TRUE(passedOn) << failureKindName(kind).toStdString();
                EXPECT_EQ(records.size(), recordsBefore);
            }
        }
    }
}

TEST_F(FailuresTest, CaughtFailureReturnsTheDefaultAndKeepsEarlierChanges)
{
    // steps counts the bodies that ran, showing that work done before each throw is kept.
    int steps = 0;
    const QString location = QStringLiteral("[Main] Prefs_Load (method)");
    // With no default given, a caught failure yields the value-initialised result of the body's
    // type: 0 here, then false, an empty QString and a null pointer.
    EXPECT_EQ(catchAndLog(location, CatchKinds::Common, [&]() -> int { ++steps; throw NilObjectException(); }), 0);
    EXPECT_FALSE(catchAndLog(location, CatchKinds::Common, [&]() -> bool { ++steps; throw NilObjectException(); }));
    EXPECT_EQ(catchAndLog(location, CatchKinds::Common, [&]() -> QString { ++steps; throw NilObjectException(); }),
              QString());
    EXPECT_EQ(catchAndLog(location, CatchKinds::Common, [&]() -> int * { ++steps; throw NilObjectException(); }),
              nullptr);
    // A default passed as the last argument, here -1, replaces the value-initialised one.
    EXPECT_EQ(catchAndLog(location, CatchKinds::Common, [&]() -> int { ++steps; throw NilObjectException(); }, -1), -1);
    // A body returning void is accepted, and its failure is logged like the others.
    catchAndLog(location, CatchKinds::Common, [&] {
        ++steps;
        throw NilObjectException();
    });
    // Six bodies ran, each threw once, and each throw left one record.
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(m_log.records().size(), 6);
}

TEST_F(FailuresTest, WithoutFailureTheBodysResultComesBack)
{
    EXPECT_EQ(catchAndLog(QStringLiteral("[Main] X (method)"), CatchKinds::Common, [] { return QStringLiteral("done"); }),
              QStringLiteral("done"));
    // With no throw the body's own result comes back and the default is ignored: 7 rather than -1.
    EXPECT_EQ(catchAndLog(QStringLiteral("[Main] X (method)"), CatchKinds::Common, [] { return 7; }, -1), 7);
    EXPECT_TRUE(m_log.records().isEmpty());
}

TEST_F(FailuresTest, StandardFailuresMapToOurKinds)
{
    const QString location = QStringLiteral("[Dlg_Main] List_MirrorToArray (method)");
    // std::vector::at on an empty vector throws std::out_of_range, expected to be logged as Out of
    // Bounds.
    catchAndLog(location, CatchKinds::Common, [] { (void)std::vector<int>().at(3); });
    // std::bad_any_cast derives from std::bad_cast, so the wrong any_cast and the failed reference
    // dynamic_cast below are both expected as Illegal cast.
    catchAndLog(location, CatchKinds::Common, [] { (void)std::any_cast<int>(std::any(QString())); });
    catchAndLog(location, CatchKinds::Common, [] {
        // runtime_error is not a logic_error, so the reference dynamic_cast throws std::bad_cast.
        const std::exception &base = std::runtime_error("x");
        (void)dynamic_cast<const std::logic_error &>(base);
    });
    EXPECT_EQ(m_log.records(), QStringList({recordFor("[Dlg_Main] List_MirrorToArray (method)", "Out of Bounds Exception"),
                                            recordFor("[Dlg_Main] List_MirrorToArray (method)", "Illegal cast Exception"),
                                            recordFor("[Dlg_Main] List_MirrorToArray (method)", "Illegal cast Exception")}));
}

TEST_F(FailuresTest, OtherFailuresPassOnUnchanged)
{
    const QString location = QStringLiteral("[Main] X (method)");
    // Even the widest set passes on, unlogged, a standard exception with no mapped kind, a thrown
    // int and std::bad_optional_access.
    EXPECT_THROW(catchAndLog(location, CatchKinds::CommonPlus4, [] { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_THROW(catchAndLog(location, CatchKinds::CommonPlus4, [] { throw 5; }), int);
    EXPECT_THROW(catchAndLog(location, CatchKinds::CommonPlus4, [] { (void)std::optional<int>().value(); }),
                 std::bad_optional_access);
    try {
        // A RuntimeException of none of the nine kinds keeps its message and error number when
        // passed on.
        catchAndLog(location, CatchKinds::CommonPlus4, [] { throw RuntimeException(QStringLiteral("plain"), 9); });
        FAIL() << "not passed on";
    } catch (const RuntimeException &e) {
        EXPECT_EQ(e.errorNumber(), 9);
        EXPECT_EQ(e.message(), QStringLiteral("plain"));
    }
    EXPECT_TRUE(m_log.records().isEmpty());
}

TEST_F(FailuresTest, FailureNotCaughtByOneMethodIsCaughtByItsCaller)
{
    // IO is not in the inner Common set, so the failure leaves the inner call and is logged once,
    // under the outer location.
    catchAndLog(QStringLiteral("[cLoadFile] Run (event)"), CatchKinds::CommonPlus4, [] {
        catchAndLog(QStringLiteral("[Main] Prefs_Save (method)"), CatchKinds::Common,
                    [] { throw IOException(QStringLiteral("disk full"), 28); });
    });
    EXPECT_EQ(m_log.records(), QStringList({recordFor("[cLoadFile] Run (event)", "IO Exception")}));
}

TEST_F(FailuresTest, KindsAreComparedInTheirOrder)
{
    // A failure that is both out of range and a bad cast is taken as the
    // earlier kind, out of bounds.
    struct Both : std::out_of_range, std::bad_cast {
        // std::bad_cast is default-constructible, so only the std::out_of_range base needs an
        // argument.
        Both() : std::out_of_range("both") {}
    };
    catchAndLog(QStringLiteral("[Main] X (method)"), CatchKinds::Common, [] { throw Both(); });
    EXPECT_EQ(m_log.records(), QStringList({recordFor("[Main] X (method)", "Out of Bounds Exception")}));
}

} // namespace
