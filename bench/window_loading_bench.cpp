// Address lists into a real document window: generates a list in a temporary
// folder and times its load until the window is idle again (the finish
// handled, the loader gone), with the application object and the window
// running offscreen; then, on request, writes a run's results into every row
// and sorts the list by each of its visible columns, as clicking a heading
// does.
//
//   window_loading_bench [--form text|csv|vcard] [--domains D] [--sort] [--machine] [lines ...]
//                                                           (default: 100000 1000000)
//
// The lists come from bench/address_list.h: about 20 % invalid lines and
// 10 % duplicates over D domains (97). Text and CSV lists load through the
// loader thread (File_Open); a vCard file is imported (File_ImportVCF).
// Reported: the time to idle, the rows admitted, the longest pause of the
// event loop while loading (how live the window stays), the memory the rows
// added (resident memory once the loader has gone, minus before; glibc's free
// memory handed back both times) and the process's peak (VmHWM); with --sort
// also the memory after a run's cell writes and each sort's time. Run one
// size per process to see the peak of that size alone. The processor time
// of the load is given for the window's own (main) thread, which takes every
// row into the list, and for the whole process (the loader thread too): on a
// busy machine they say more than the elapsed time. --machine adds
// "@@ key value" lines for bench/run.sh. HOME and the XDG folders point at a
// temporary folder while it runs.

#include "address_list.h"
#include "bench_support.h"
#include "bench_window.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "loading/load_file_interface.h"
#include "support/test_env.h"
#include "program/window_hooks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <malloc.h>
#include <time.h>

namespace {

using bench::report;

using bench::PauseWatch;

qint64 residentKbTrimmed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    return bench::statusKb("VmRSS");
}

// Processor time of the calling thread or of the whole process, in ms.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The cells a run writes into a row, as its handlers write them: the
// domain's lookup outcome and hosts, the result and the server's reply.
void writeRunResults(Dlg_Main &window)
{
    QueueListModel &list = window.queueList();
    window.List_MirrorToArray(-1, -1);
    const QString found = QStringLiteral("Found");
    const QString done = QStringLiteral("Done");
    const QString valid = QStringLiteral("Address is Valid");
    const QString bad = QStringLiteral("Address is bad");
    QString lastDomain, hosts, dns;
    for (qint64 row = 0; row < list.count(); ++row) {
        const QString domain = list.cell(row, EntryCell::kDomain);
        if (domain != lastDomain) {
            lastDomain = domain;
            hosts = QStringLiteral("mx1.%1,mx2.%1").arg(domain);
            dns = QString::fromLatin1(("; <<>> DiG <<>> MX " + domain).toUtf8().toBase64());
        }
        const bool isValid = row % 3 != 0;
        window.Entry_Update(row, EntryCell::kLookupOutcome, found);
        window.Entry_Update(row, EntryCell::kLookupDone, done);
        window.Entry_Update(row, EntryCell::kDetail, hosts.section(u',', 0, 0));
        window.Entry_Update(row, EntryCell::kExchangers, hosts);
        list.setTag(row, EntryCell::kDetail, dns);
        window.Entry_Update(row, EntryCell::kProgress, isValid ? valid : bad);
        window.Entry_Update(row, EntryCell::kResultCode, isValid ? QStringLiteral("2") : QStringLiteral("-2"));
        window.Entry_Update(row, EntryCell::kVerifierStatus, QString());
        const QString address = list.cell(row, EntryCell::kAddress);
        list.setTag(row, EntryCell::kVerifierStatus,
                    isValid ? QStringLiteral("250 2.1.5 <%1>: Recipient ok").arg(address)
                            : QStringLiteral("550 5.1.1 <%1>: Recipient address rejected: User unknown").arg(address));
        list.setPicture(row, isValid ? EntryPicture::Icon_OK_Thick : EntryPicture::Icon_KO_Thick);
    }
}

void sortByEachColumn(Dlg_Main &window, qint64 lines)
{
    cListBox *list = window.LB_Queue();
    QHeaderView *header = list->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || header->sectionSize(column) == 0)
            continue;
        const QString heading = list->HeaderAt(column).isEmpty() ? QStringLiteral("#") : list->HeaderAt(column);
        PauseWatch pauses;
        QElapsedTimer clock;
        clock.start();
        pauses.start();
        Q_EMIT header->sectionClicked(column);
        bench::waitForSort(window);
        settle();
        const qint64 ms = clock.elapsed();
        const qint64 longestPause = pauses.stop();
        std::printf("%9lld rows: sort by column %d (%s) %lld ms, longest pause %lld ms\n", lines, column,
                    qPrintable(heading), ms, longestPause);
        report(QStringLiteral("sort_col%1_ms").arg(column), double(ms));
        report(QStringLiteral("sort_col%1_pause_ms").arg(column), double(longestPause));
        std::fflush(stdout);
    }
}

void loadIntoWindow(const QString &path, bench::ListForm form, qint64 lines, bool sort)
{
    auto *window = new Dlg_Main();
    window->show();
    settle();
    const qint64 rssBeforeKb = residentKbTrimmed();

    PauseWatch pauses;
    QElapsedTimer clock;
    const double mainCpuBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double cpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    clock.start();
    pauses.start();
    if (form == bench::ListForm::VCard) {
        window->File_ImportVCF(path);
    } else {
        window->FileToProcess = path;
        window->File_Open();
    }
    while (window->Loading_isRunning() || window->Status_LoadingDocument || window->LoadFile)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    const qint64 ms = clock.elapsed();
    const qint64 longestPause = pauses.stop();
    const double mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpuBefore;
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    const qint64 rows = window->queueList().count();
    // The finished loader is let go after its last report: the memory the
    // window keeps is measured once it has gone, and what the allocator
    // holds free is handed back first.
    const qint64 addedKb = residentKbTrimmed() - rssBeforeKb;
    if (window->Queue.rowCount() != rows || window->Queue_ListCount != rows)
        std::printf("the mirror does not match the list\n");
    std::printf("%9lld lines (%.1f MB): idle after %6lld ms  rows %lld  longest pause %lld ms  "
                "RSS +%lld kB (%.0f bytes a row)  peak (VmHWM) %lld kB  cpu main thread %.0f ms, process %.0f ms\n",
                lines, QFileInfo(path).size() / 1e6, ms, rows, longestPause, addedKb,
                rows > 0 ? addedKb * 1024.0 / double(rows) : 0.0, bench::statusKb("VmHWM"), mainCpu, cpu);
    report(QStringLiteral("load_ms"), double(ms));
    report(QStringLiteral("load_rows"), double(rows));
    report(QStringLiteral("load_pause_ms"), double(longestPause));
    report(QStringLiteral("load_main_cpu_ms"), mainCpu);
    report(QStringLiteral("load_cpu_ms"), cpu);
    report(QStringLiteral("load_rss_mb"), (rssBeforeKb + addedKb) / 1024.0);
    report(QStringLiteral("load_peak_mb"), bench::statusKb("VmHWM") / 1024.0);
    std::fflush(stdout);

    if (sort) {
        writeRunResults(*window);
        settle();
        const qint64 afterRunKb = residentKbTrimmed();
        std::printf("%9lld rows: after a run's cell writes RSS %lld kB (%.0f bytes a row)\n", lines, afterRunKb,
                    rows > 0 ? (afterRunKb - rssBeforeKb) * 1024.0 / double(rows) : 0.0);
        report(QStringLiteral("run_rss_mb"), afterRunKb / 1024.0);
        sortByEachColumn(*window, rows);
        report(QStringLiteral("peak_mb"), bench::statusKb("VmHWM") / 1024.0);
    }
    bench::discardWindow(window);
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
    // The document window's commands, as the program installs them.
    program::installWindows(app);
    app.Document_GetTLDList();
    QList<qint64> sizes;
    bench::ListRecipe recipe;
    bool sort = false;
    const QStringList arguments = bench::takeMachineOption(app.arguments().mid(1));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--sort"))
            sort = true;
        else if (arg == QLatin1String("--domains") && i + 1 < arguments.size())
            recipe.domains = std::max(1, arguments.at(++i).toInt());
        else if (arg == QLatin1String("--form") && i + 1 < arguments.size()) {
            const QString form = arguments.at(++i);
            recipe.form = form == QLatin1String("csv")     ? bench::ListForm::Csv
                        : form == QLatin1String("vcard") ? bench::ListForm::VCard
                                                         : bench::ListForm::Text;
        } else
            sizes << arg.toLongLong();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const char *extension = recipe.form == bench::ListForm::Csv ? "csv" : recipe.form == bench::ListForm::VCard ? "vcf" : "txt";
    for (qint64 lines : sizes) {
        recipe.lines = lines;
        const QString path = dir.filePath(QStringLiteral("addresses-%1.%2").arg(lines).arg(QLatin1String(extension)));
        if (!bench::writeAddressList(path, recipe))
            return 1;
        loadIntoWindow(path, recipe.form, lines, sort);
    }
    return 0;
}
