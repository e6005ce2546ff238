#pragma once

// LeakSanitizer reports nothing allocated while a LeaksIgnored lives. Only
// for a test that throws through Qt's own code on purpose: Qt does not free
// what it holds when an exception passes through it. Without
// AddressSanitizer it does nothing.

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_LSAN 1
#endif
#endif

#ifdef CORVANE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace testenv {

struct LeaksIgnored {
#ifdef CORVANE_LSAN
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
#endif
    LeaksIgnored(const LeaksIgnored &) = delete;
    LeaksIgnored &operator=(const LeaksIgnored &) = delete;
#ifndef CORVANE_LSAN
    LeaksIgnored() {} // not trivial: a scope object is no unused variable
#endif
};

} // namespace testenv
