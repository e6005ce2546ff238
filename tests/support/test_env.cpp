#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testenv {
namespace {
std::unique_ptr<QTemporaryDir> gHome;
}

void isolateHome()
{
    if (gHome)
        return;
    gHome = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-test-XXXXXX"));
    const QByteArray home = QFile::encodeName(gHome->path());
    QDir(gHome->path()).mkpath(QStringLiteral(".config"));
    QDir(gHome->path()).mkpath(QStringLiteral(".local/share"));
    QDir(gHome->path()).mkpath(QStringLiteral(".cache"));
    QDir(gHome->path()).mkpath(QStringLiteral("tmp"));
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").constData(), 1);
    setenv("TMPDIR", (home + "/tmp").constData(), 1);
    std::atexit([] { gHome.reset(); });
}

QString homeFolder()
{
    return gHome ? gHome->path() : QString();
}

} // namespace testenv
