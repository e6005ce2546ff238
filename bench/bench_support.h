#pragma once

// What the loading benchmarks share: the address file they load and the
// process's memory figures.

#include "address_list.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <sys/resource.h>
#include <time.h>

namespace bench {

// Whether the benchmark also prints its figures as "@@ key value" lines, for
// bench/run.sh to gather (the option --machine).
inline bool &machineOutput()
{
    static bool on = false;
    return on;
}

inline void report(const QString &key, double value)
{
    if (machineOutput()) {
        std::printf("@@ %s %.3f\n", qPrintable(key), value);
        std::fflush(stdout);
    }
}

// The arguments without "--machine", which turns the machine lines on.
inline QStringList takeMachineOption(QStringList arguments)
{
    if (arguments.removeAll(QStringLiteral("--machine")) > 0)
        machineOutput() = true;
    return arguments;
}

// The processor time of the whole process so far (user and system), in
// milliseconds: on a machine busy with other work it tells what a step cost
// where its elapsed time also holds the waits for a processor.
inline double processCpuMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1.0;
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The processor time of the calling thread so far (user and system), in
// milliseconds: for the window's own (main) thread, what a step cost it.
inline double threadCpuMs()
{
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return -1.0;
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Turns a waiting profiler on and off around the step it should see:
// `perf record -D -1 --control fifo:CTL ...` with CORVANE_BENCH_PERF_CTL=CTL
// in the benchmark's environment records only what lies between
// profile(true) and profile(false).
inline void profile(bool on)
{
    static FILE *control = [] {
        const QByteArray path = qgetenv("CORVANE_BENCH_PERF_CTL");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "w");
    }();
    if (!control)
        return;
    std::fputs(on ? "enable\n" : "disable\n", control);
    std::fflush(control);
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Lines over 97 domains: about a fifth hold an invalid address, a tenth
// repeat an earlier address in other letter case (bench/address_list.h).
inline QString writeAddressFile(const QString &path, qint64 lines)
{
    ListRecipe recipe;
    recipe.lines = lines;
    return writeAddressList(path, recipe) ? path : QString();
}

} // namespace bench
