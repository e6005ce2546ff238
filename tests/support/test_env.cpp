/*
 * Gives each test process one temporary home folder and points HOME, the XDG folders, TMPDIR and
 * XDG_RUNTIME_DIR into it before anything reads them; homeFolder() reports its path, and an exit
 * hook deletes the QTemporaryDir, which removes the folder.
 */
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace testenv {
namespace {
// A plain pointer: isolateHome() may run during static initialisation, before
// a smart pointer's own destructor would be registered with atexit.
QTemporaryDir *gHome = nullptr;
}

void isolateHome()
{
    // A second call keeps the first folder and the environment already set.
    if (gHome)
        return;
    gHome = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/corvane-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(gHome->path());
    QDir(gHome->path()).mkpath(QStringLiteral(".config"));
    QDir(gHome->path()).mkpath(QStringLiteral(".local/share"));
    QDir(gHome->path()).mkpath(QStringLiteral(".cache"));
    QDir(gHome->path()).mkpath(QStringLiteral("tmp"));
    QDir(gHome->path()).mkpath(QStringLiteral("runtime"));
    // Owner-only access, as the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(gHome->path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("TMPDIR", (home + "/tmp").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").constData(), 1);
    std::atexit([] {
        delete gHome;
        gHome = nullptr;
    });
}

QString homeFolder()
{
    // Empty before isolateHome() ran and after the exit hook.
    return gHome ? gHome->path() : QString();
}

} // namespace testenv
