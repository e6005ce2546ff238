// The results export of a real document window, offscreen: a list of
// verified entries (a sixth of each result class, with server replies and
// comments) is exported with File_Save, the options dialog answered with OK
// and the save dialog with a file of a temporary folder. Timed from the OK
// of the options dialog until File_Save returns, with and without the
// removal of the exported entries.
//
//   export_bench [--removal] [--machine] [rows ...]      (default: 100000 1000000)
//
// Each size runs four exports on fresh lists: columns as CSV and source
// lines as text, each once without and once with removal. The filter takes
// half of the classes (valid, looks valid, bad), about half the rows.
// --removal runs only the two exports with removal. With a perf control FIFO
// in CORVANE_BENCH_PERF_CTL the profiler sees only the exports (see
// bench_support.h).

#include "bench_support.h"
#include "bench_window.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "export/dlg_save_results.h"
#include "program/window_hooks.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class BenchWindow : public Dlg_Main {
public:
    QString target;
    QString File_ChooseResultFile(const QString &) override { return target; }
};

const char *const kCodes[] = {"2", "1", "-2", "-1", "", "3"};

void fill(Dlg_Main &window, int rows)
{
    std::vector<QueueEntry> entries;
    entries.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const QString address = QStringLiteral("user%1@example%2.com").arg(i).arg(i % 97);
        const QByteArray line = QByteArray::number(i) + ";\"Name " + QByteArray::number(i) + "\";" + address.toUtf8();
        QueueEntry entry = QueueEntry::makeNew(QString::fromLatin1(line.toBase64()), address,
                                               QStringLiteral("Commercial"), address.section(u'@', 1));
        const char *code = kCodes[i % 6];
        entry.setCell(EntryCell::kResultCode, QString::fromLatin1(code));
        if (*code) {
            entry.setTag(EntryCell::kVerifierStatus, QStringLiteral("250 2.1.5 <%1> recipient ok").arg(address));
            entry.setCell(EntryCell::kDetail, QStringLiteral("mx%1.example.com").arg(i % 97));
        }
        entries.push_back(std::move(entry));
        window.gAddressBase.add(address);
    }
    window.queueList().appendEntries(std::move(entries));
    window.List_MirrorToArray(-1, -1);
    window.Interface_UI_To_Params();
}

struct Result {
    qint64 ms = 0;
    double cpuMs = 0;
    qint64 rowsBefore = 0;
    qint64 rowsAfter = 0;
    qint64 bytes = 0;
};

Result exportOnce(int rows, qint64 filter, const QString &delimiter, const QString &target)
{
    auto *window = new BenchWindow();
    window->show();
    fill(*window, rows);
    window->target = target;
    App()->Prefs_SaveResultFilter = filter;
    App()->Prefs_SaveResultCustom = QStringLiteral("1,1,1,1,1");
    App()->Prefs_ExportDelimiter = delimiter;

    Result r;
    r.rowsBefore = window->queueList().count();
    QElapsedTimer clock;
    double cpuAtOk = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        Dlg_SaveResults *dialog = Dlg_SaveResults::openInstance();
        if (!dialog || !dialog->isVisible())
            return;
        answer.stop();
        clock.start();
        cpuAtOk = bench::processCpuMs();
        bench::profile(true);
        dialog->PB_Ok()->click();
    });
    answer.start(1);
    window->File_Save();
    r.ms = clock.elapsed();
    r.cpuMs = bench::processCpuMs() - cpuAtOk;
    bench::profile(false);
    r.rowsAfter = window->queueList().count();
    r.bytes = QFileInfo(target).size();
    bench::discardWindow(window);
    return r;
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
    app.Prefs_CreateFolders();
    app.Prefs_Load();
    QList<int> sizes;
    bool removalOnly = false;
    for (const QString &arg : bench::takeMachineOption(app.arguments().mid(1))) {
        if (arg == QLatin1String("--removal"))
            removalOnly = true;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const qint64 classes = 1 + 2 + 4;
    const struct {
        const char *name;
        const char *key;
        qint64 filter;
        const char *delimiter;
    } runs[] = {
        {"columns, CSV            ", "export_csv_ms", classes, ","},
        {"columns, CSV, removal   ", "export_csv_removal_ms", classes + 128, ","},
        {"source lines            ", "export_source_ms", classes + 64, "\t"},
        {"source lines, removal   ", "export_source_removal_ms", classes + 64 + 128, "\t"},
    };
    for (int rows : sizes) {
        for (const auto &run : runs) {
            if (removalOnly && !(run.filter & 128))
                continue;
            const QString target = dir.filePath(QStringLiteral("Results-%1.txt").arg(rows));
            const Result r = exportOnce(rows, run.filter, QString::fromLatin1(run.delimiter), target);
            std::printf("%9d rows  %s %6lld ms (cpu %6.0f ms)  %7.1f MB written  rows left %lld\n", rows, run.name,
                        r.ms, r.cpuMs, r.bytes / 1e6, r.rowsAfter);
            bench::report(QString::fromLatin1(run.key), double(r.ms));
            bench::report(QString::fromLatin1(run.key).replace(QLatin1String("_ms"), QLatin1String("_cpu_ms")),
                          r.cpuMs);
            std::fflush(stdout);
        }
    }
    return 0;
}
