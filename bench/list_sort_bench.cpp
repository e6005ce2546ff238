// Sorting the address list of a real document window (offscreen) by each of
// its columns, as a click on a heading does: 100,000 and 1,000,000 rows with
// a mix of results, each column ascending then descending, the view repainted
// after each sort; with the longest pause of the event loop meanwhile (a long
// list sorts on a thread of its own).
//
//   list_sort_bench [--run-start] [--restart] [--stop] [--rows N]
//
// --run-start: instead, a run's start on those lists (its sort by domain).
// --restart: a run's start on those lists with their results (a run started
// again: the rows without a final result are reset, the others counted).
// Both print the start's longest step of the event loop, its wall time and
// the main thread's own processor time (the most of either in one step).
// --stop: the user's stop of a run just started on those lists (no row has
// an outcome yet: every row is marked cancelled, then counted), from the
// stop until the window is idle again, with its longest event-loop step.
// --rows N: a list of N rows only (instead of 100,000 and 1,000,000).
//
// Only measures; the order itself is checked by the document tests.

#include "bench_window.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "support/test_env.h"
#include "program/window_hooks.h"

#include <QElapsedTimer>
#include <QHeaderView>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kWords[] = {"Valid", "Bad", "Looks valid", "Unable to test", "Looks Bad", ""};
const char *const kCodes[] = {"2", "-2", "1", "3", "-1", ""};

std::vector<QueueEntry> entries(qint64 rows, bool withResults = true)
{
    std::vector<QueueEntry> made;
    made.reserve(size_t(rows));
    // Addresses in no order of their own: rows spread over 5,000 domains.
    for (qint64 row = 0; row < rows; ++row) {
        const qint64 n = (row * 7919) % rows;
        const QString address = QStringLiteral("user%1@domain%2.example.com").arg(n).arg(n % 5000);
        QueueEntry entry = QueueEntry::makeNew(QString(), address, QStringLiteral("Commercial"), address.section(u'@', 1));
        if (!withResults) {
            made.push_back(std::move(entry));
            continue;
        }
        const size_t kind = size_t(n % 6);
        entry.setCell(EntryCell::kLookupOutcome, kind == 5 ? QString() : QStringLiteral("Found"));
        entry.setCell(EntryCell::kProgress, QString::fromLatin1(kWords[kind]));
        entry.setCell(EntryCell::kResultCode, QString::fromLatin1(kCodes[kind]));
        made.push_back(std::move(entry));
    }
    return made;
}

void sortEveryColumn(qint64 rows)
{
    std::printf("  %lld rows:\n", static_cast<long long>(rows));
    auto *window = new Dlg_Main();
    window->show();
    window->queueList().appendEntries(entries(rows));
    window->List_MirrorToArray(-1, -1);
    QCoreApplication::processEvents();
    cListBox *list = window->LB_Queue();
    for (const int column : {0, 2, 3, 4, 5}) {
        for (const char *direction : {"ascending", "descending"}) {
            bench::PauseWatch pauses;
            QElapsedTimer clock;
            clock.start();
            pauses.start();
            Q_EMIT list->horizontalHeader()->sectionClicked(column);
            bench::waitForSort(*window);
            window->grab();
            const qint64 ms = clock.elapsed();
            std::printf("    column %d %-10s %6lld ms, longest pause %lld ms\n", column, direction,
                        static_cast<long long>(ms), static_cast<long long>(pauses.stop()));
            std::fflush(stdout);
        }
    }
    // Nothing to save: the closing question is not asked.
    window->Document_HasChanged(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A run's start on the same list, fresh (no results yet): its sort by domain, from Verify_File until
// the run is set up (the pacing timer started), and the longest pause
// meanwhile; once as it is made now and once with the sort made at once on
// the window's thread (as every list was sorted before).
void runStart(qint64 rows, bool atOnce, bool withResults = false)
{
    auto *window = new Dlg_Main();
    window->show();
    window->queueList().appendEntries(entries(rows, withResults));
    window->List_MirrorToArray(-1, -1);
    if (atOnce)
        window->List_SortInBackgroundFrom = rows + 1;
    QCoreApplication::processEvents();
    window->RunControl.page = 0;
    // The start is called from the event loop, so that its own first step
    // is one of the steps watched.
    bench::LoopPauseWatch pauses;
    QElapsedTimer clock;
    pauses.start();
    QTimer::singleShot(0, window, [&] {
        clock.start();
        window->Verify_File();
    });
    while (!clock.isValid() || !window->RunControl.Status_Processing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No lookup or connection is ever started: the pacing stops here.
    window->Timer1()->stop();
    const qint64 ms = clock.elapsed();
    const bench::LoopStepFigures steps = pauses.stop();
    std::printf("  %lld rows: run %s (sort by domain%s) %6lld ms, longest step %lld ms (%lld ms processor), "
                "steps over 100 ms: %lld\n",
                static_cast<long long>(rows), withResults ? "restart" : "start", atOnce ? ", at once" : "",
                static_cast<long long>(ms), static_cast<long long>(steps.longestMs),
                static_cast<long long>(steps.longestCpuMs), static_cast<long long>(steps.over100));
    std::fflush(stdout);
    window->RunControl.Status_Processing = false;
    if (withResults) {
        // The toolbar's Reset on the same list: every row back to untested,
        // in one step. (The set of counted addresses goes at a run's end.)
        window->RunControl.Address_Checked.clear();
        window->queueList().replaceEntries(entries(rows, true));
        window->List_MirrorToArray(-1, -1);
        // The million blocks of the list replaced wait in the allocator's
        // small bins; the next larger request (whatever makes it) merges
        // them all, for a second or more. Done here, so that the reset is
        // measured alone.
        malloc_trim(0);
        QElapsedTimer reset;
        reset.start();
        const qint64 cpuBefore = bench::threadCpuNs();
        window->Verify_Reset_Full();
        std::printf("  %lld rows: full reset %lld ms (%lld ms processor)\n", static_cast<long long>(rows),
                    static_cast<long long>(reset.elapsed()),
                    static_cast<long long>((bench::threadCpuNs() - cpuBefore) / 1000000));
        std::fflush(stdout);

        // A stop while the start still resets the rows: the rest of the
        // reset, the sort and the stop's marks, in the stop's one step.
        window->queueList().replaceEntries(entries(rows, true));
        window->List_MirrorToArray(-1, -1);
        malloc_trim(0);
        window->Verify_File();
        if (window->RunControl.Status_Sorting && !window->RunControl.Status_Processing) {
            QElapsedTimer stop;
            stop.start();
            const qint64 stopCpu = bench::threadCpuNs();
            window->Verify_Cancel();
            std::printf("  %lld rows: stop during the start %lld ms (%lld ms processor)\n", static_cast<long long>(rows),
                        static_cast<long long>(stop.elapsed()),
                        static_cast<long long>((bench::threadCpuNs() - stopCpu) / 1000000));
            std::fflush(stdout);
        }
    }
    window->Document_HasChanged(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The user's stop of a run over a fresh list, once the run is set up: every
// row is still open, so the stop marks every row and the end counts them.
void runStop(qint64 rows)
{
    auto *window = new Dlg_Main();
    window->show();
    window->queueList().appendEntries(entries(rows, false));
    window->List_MirrorToArray(-1, -1);
    QCoreApplication::processEvents();
    window->RunControl.page = 0;
    window->Verify_File();
    while (!window->RunControl.Status_Processing)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No lookup or connection is ever started.
    window->Timer1()->stop();
    malloc_trim(0);
    bench::LoopPauseWatch pauses;
    QElapsedTimer clock;
    pauses.start();
    QTimer::singleShot(0, window, [&] {
        clock.start();
        window->Verify_Cancel();
    });
    while (!clock.isValid() || window->Verify_Stopping() || window->Verify_CountingEnd())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = clock.elapsed();
    const bench::LoopStepFigures steps = pauses.stop();
    std::printf("  %lld rows: stop of a run %6lld ms until idle, longest step %lld ms (%lld ms processor), "
                "steps over 100 ms: %lld\n",
                static_cast<long long>(rows), static_cast<long long>(ms), static_cast<long long>(steps.longestMs),
                static_cast<long long>(steps.longestCpuMs), static_cast<long long>(steps.over100));
    std::fflush(stdout);
    window->Document_HasChanged(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testenv::isolateHome();
    Main app(argc, argv);
    // The document window's commands, as the program installs them.
    program::installWindows(app);
    app.Document_GetTLDList();
    // --rows N: that list size alone.
    std::vector<qint64> sizes = {100'000, 1'000'000};
    if (const qsizetype at = app.arguments().indexOf(QStringLiteral("--rows")); at >= 0 && at + 1 < app.arguments().size())
        sizes = {app.arguments().at(at + 1).toLongLong()};
    if (app.arguments().contains(QStringLiteral("--restart"))) {
        for (const qint64 rows : sizes)
            runStart(rows, false, true);
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--stop"))) {
        for (const qint64 rows : sizes)
            runStop(rows);
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--run-start"))) {
        for (const qint64 rows : sizes) {
            runStart(rows, true);
            runStart(rows, false);
        }
        return 0;
    }
    sortEveryColumn(100'000);
    sortEveryColumn(1'000'000);
    return 0;
}
