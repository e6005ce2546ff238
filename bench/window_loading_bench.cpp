// Address file loading into a real document window: generates address files
// in a temporary folder and times each load from File_Open until the window
// is idle again (the finish handled, the loader gone), with the application
// object and the window running offscreen.
//
//   window_loading_bench [lines ...]      (default: 100000 1000000)
//
// Each file has about 20 % invalid lines and 10 % duplicates (the line forms
// of loading_bench). Each size loads into a window of its own. Reported: the
// time to idle, the rows admitted, the longest pause of the event loop while
// loading (how live the window stays), the memory the rows added (resident
// memory once the loader has gone, minus before; glibc's free memory handed
// back both times) and the process's peak (VmHWM): run one
// size per process to see the peak of that size alone. HOME and the XDG
// folders point at a temporary folder while it runs.

#include "bench_support.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "loading/load_file_interface.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>

namespace {



struct Result {
    qint64 ms = 0;
    qint64 rows = 0;
    qint64 longestPauseMs = 0;
    qint64 rssBeforeKb = 0;
    qint64 rssAfterKb = 0;
};

Result loadIntoWindow(const QString &path)
{
    auto *window = new Dlg_Main();
    window->show();
    Result r;
    malloc_trim(0);
    r.rssBeforeKb = bench::statusKb("VmRSS");

    // A 5 ms timer: the longest time between two of its ticks is the
    // longest the event loop was held up.
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        r.longestPauseMs = std::max(r.longestPauseMs, sinceTick.restart());
    });

    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    window->FileToProcess = path;
    window->File_Open();
    while (window->Loading_isRunning() || window->Status_LoadingDocument || window->LoadFile)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    r.ms = clock.elapsed();
    ticker.stop();
    r.rows = window->queueList().count();
    // The finished loader is let go after its last report: the memory the
    // window keeps is measured once it has gone, and what the allocator
    // holds free is handed back first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    r.rssAfterKb = bench::statusKb("VmRSS");
    if (window->Queue.rowCount() != r.rows || window->Queue_ListCount != r.rows)
        std::printf("the mirror does not match the list\n");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application object reads and writes its settings below HOME: the
    // benchmark keeps them in a folder of its own.
    testenv::isolateHome();
    Main app(argc, argv);
    app.Document_GetTLDList();
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (int lines : sizes) {
        const QString path = bench::writeAddressFile(dir.filePath(QStringLiteral("addresses-%1.txt").arg(lines)), lines);
        if (path.isEmpty())
            return 1;
        const Result r = loadIntoWindow(path);
        const qint64 addedKb = r.rssAfterKb - r.rssBeforeKb;
        std::printf("%9d lines (%.1f MB): idle after %6lld ms  rows %lld  longest pause %lld ms  "
                    "RSS +%lld kB (%.0f bytes a row)  peak (VmHWM) %lld kB\n",
                    lines, QFileInfo(path).size() / 1e6, r.ms, r.rows, r.longestPauseMs, addedKb,
                    r.rows > 0 ? addedKb * 1024.0 / double(r.rows) : 0.0, bench::statusKb("VmHWM"));
        std::fflush(stdout);
    }
    return 0;
}
