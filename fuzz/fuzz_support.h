#pragma once

// What every fuzz target shares: a Qt application object made once (HOME and
// the XDG folders in a temporary folder of their own, Qt's messages silenced)
// and the check that stops the fuzzer, which keeps the input, when a property
// of the code under test does not hold.

#include "support/test_env.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

template <class App = QCoreApplication>
App &application()
{
    static App *app = [] {
        testenv::isolateHome();
        qInstallMessageHandler(quietMessages);
        static int argc = 1;
        static char name[] = "corvane-fuzz";
        static char *argv[] = {name, nullptr};
        return new App(argc, argv);
    }();
    return *app;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString utf8(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Takes the bytes up to the next separator byte from the front of rest.
inline QByteArray takePart(QByteArray &rest, char separator = '\0')
{
    const qsizetype at = rest.indexOf(separator);
    const QByteArray part = at < 0 ? rest : rest.left(at);
    rest = at < 0 ? QByteArray() : rest.mid(at + 1);
    return part;
}

inline bool holdsLineBreakOrTab(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(u'\t');
}

} // namespace fuzz

// Stops the fuzzer when a property does not hold.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "property does not hold: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                            \
        }                                                                                            \
    } while (0)
