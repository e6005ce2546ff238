/*
 * Runs one program directly, with its standard error merged into standard output, and polls it in
 * slices of kSliceMs so that a time-out or a stop request can kill it partway. The result holds
 * everything the program printed, decoded as UTF-8. Its exit code is replaced by a fixed code when
 * the program could not start, was killed or crashed.
 */
#include "lookup/shell_command.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace {

// How often a running program is checked for the stop request.
constexpr int kSliceMs = 50;

} // namespace

ShellResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                       const std::atomic<bool> *stop)
{
    ShellResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    // std::max makes the start wait at least 1 ms, even when the time-out is 0 or below.
    if (!process.waitForStarted(std::max(timeoutMs, 1))) {
        result.exitCode = kExitCodeNotStarted;
        return result;
    }
    process.closeWriteChannel();

    QByteArray output;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    while (process.state() != QProcess::NotRunning) {
        // Each wait is the smaller of 50 ms and the time left. For example, 30 ms left gives a 30
        // ms wait, and an expired deadline gives 0.
        const int wait = int(std::min<qint64>(kSliceMs, std::max<qint64>(deadline.remainingTime(), 0)));
        if (process.waitForFinished(wait))
            break;
        output += process.readAll();
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired() || (stop && stop->load())) {
            result.killed = true;
            process.kill();
            process.waitForFinished(1000);
            break;
        }
    }
    output += process.readAll();
    result.output = QString::fromUtf8(output);
    result.exitCode = result.killed || process.exitStatus() == QProcess::CrashExit ? kExitCodeKilled : process.exitCode();
    return result;
}
