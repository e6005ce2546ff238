#pragma once

// Runs a program with an argument list (never through a shell) and waits for
// it, as the `dig` lookup needs: the whole output (standard output and error
// together, as a shell would show them) and the exit code, within a time-out.

#include <QString>
#include <QStringList>

#include <atomic>

struct ShellResult {
    QString output;
    // The program's exit code; 127 when it could not be started, 137 (a
    // shell's code for a killed process) when it ran into the time-out, was
    // stopped or crashed.
    int exitCode = 0;
    bool killed = false; // ran into the time-out or was stopped
};

inline constexpr int kExitCodeNotStarted = 127;
inline constexpr int kExitCodeKilled = 137;

// Waits until the program ends, the time-out passes or *stop turns true; in
// the last two cases the program is killed and what it printed so far is
// returned. Blocking; meant for a worker thread.
ShellResult runProgram(const QString &program, const QStringList &arguments, int timeoutMs,
                       const std::atomic<bool> *stop = nullptr);
