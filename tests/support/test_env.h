#pragma once

#include <QString>

namespace testenv {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR at a
// fresh folder of their own below the system's temporary folder. Called by the
// test mains before anything else runs; the folder is removed at exit.
void isolateHome();

// The isolated home folder of this test process.
QString homeFolder();

// The sanitizer of this build: GCC tells it by a macro, clang by
// __has_feature.
#if defined(__SANITIZE_THREAD__)
#define CORVANE_TEST_THREAD_SANITIZER 1
#elif defined(__SANITIZE_ADDRESS__)
#define CORVANE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TEST_THREAD_SANITIZER 1
#elif __has_feature(address_sanitizer)
#define CORVANE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(CORVANE_TEST_THREAD_SANITIZER)
inline constexpr bool kThreadSanitizerBuild = true;
inline constexpr bool kAddressSanitizerBuild = false;
#elif defined(CORVANE_TEST_ADDRESS_SANITIZER)
inline constexpr bool kThreadSanitizerBuild = false;
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kThreadSanitizerBuild = false;
inline constexpr bool kAddressSanitizerBuild = false;
#endif

// The time limit of a wait for a condition, a limit that only ends a test
// whose condition never comes (never one that decides a result): sanitizer
// builds run several times slower, ThreadSanitizer the slowest, so their
// limits are longer.
constexpr int safetyLimitMs(int ms)
{
    return kThreadSanitizerBuild ? ms * 5 : kAddressSanitizerBuild ? ms * 3 : ms;
}

// Whether this is a ThreadSanitizer build. The sanitizer cannot follow a
// process that Qt starts on a thread (clone with CLONE_VM and CLONE_VFORK: the
// child runs on the starting thread's own sanitizer state), and from then on
// it loses that thread's hand-overs, so each later one reads as a race. The
// tests that start a process on a worker thread skip themselves in that
// build; they run in every other build.
constexpr bool kThreadSanitizer = kThreadSanitizerBuild;

// Whether a sanitizer's allocator stands in for the C library's: it keeps
// freed memory in quarantine and gives nothing back when asked, so figures of
// resident memory say nothing about the program's own use.
constexpr bool kSanitizerAllocator = kThreadSanitizerBuild || kAddressSanitizerBuild;

} // namespace testenv

// Skips the test in a ThreadSanitizer build: it starts a process on a
// worker thread (see testenv::kThreadSanitizer).
#define CORVANE_SKIP_PROCESS_ON_A_THREAD_UNDER_TSAN()                                                 \
    do {                                                                                              \
        if (testenv::kThreadSanitizer)                                                                \
            GTEST_SKIP() << "starts a process on a worker thread, which ThreadSanitizer cannot follow"; \
    } while (0)
