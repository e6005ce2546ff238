// A million entries in a document's list: how long adding, mirroring, a
// run's cell writes and sorting take, with the memory each step adds, and
// how long a real document window (offscreen) takes to show the top and the
// bottom of a million rows and to select and paint them all.
//
//   queue_million_bench
//
// The memory bounds are asserted by tests/document/million/queue_million_test; this
// benchmark only measures.

#include "bench_window.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "document/million/queue_million_support.h"
#include "support/test_env.h"
#include "program/window_hooks.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace queuemillion;

template <class F>
void measure(const char *name, F &&step)
{
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    step();
    const qint64 ms = clock.elapsed();
    std::printf("    %-46s %6lld ms  %7.1f bytes/entry\n", name, static_cast<long long>(ms),
                double(residentBytes() - before) / double(kRows));
    std::fflush(stdout);
}

void sharedTexts()
{
    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries sharing their texts:\n", static_cast<long long>(kRows));
    measure("add (one batch)", [&] { addSharedEntries(state); });
    measure("mirror rebuild", [&] { state.List_MirrorToArray(-1, -1); });
    measure("a run's cell writes (Entry_Update)", [&] { runOver(state); });
    measure("mirror rebuild after the run", [&] { state.List_MirrorToArray(-1, -1); });
}

void textsOfTheirOwn()
{
    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries with texts of their own:\n", static_cast<long long>(kRows));
    std::vector<QueueEntry> entries;
    measure("make the entries (strings included)", [&] { entries = entriesOfTheirOwn(); });
    measure("add one by one", [&] {
        for (QueueEntry &entry : entries)
            state.queueList().appendEntry(std::move(entry));
    });
    entries = {};
    measure("mirror rebuild", [&] { state.List_MirrorToArray(-1, -1); });
    measure("sort by domain", [&] { state.queueList().sortByCell(EntryCell::kDomain); });
    measure("mirror rebuild after the sort", [&] { state.List_MirrorToArray(-1, -1); });
}

void inAWindow()
{
    std::printf("  %lld entries in a document window:\n", static_cast<long long>(kRows));
    auto *window = new Dlg_Main();
    window->show();
    std::vector<QueueEntry> entries = entriesOfTheirOwn();
    measure("add, show the top and the bottom", [&] {
        window->queueList().appendEntries(std::move(entries));
        QCoreApplication::processEvents();
        window->grab();
        window->LB_Queue()->scrollToBottom();
        window->grab();
    });
    measure("select all and paint", [&] {
        window->LB_Queue()->selectAll();
        window->grab();
    });
    bench::discardWindow(window);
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
    sharedTexts();
    textsOfTheirOwn();
    inAWindow();
    return 0;
}
