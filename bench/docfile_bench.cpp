// The document file and the vCard import in a real document window
// (offscreen, with the application object):
//
//   docfile_bench [--no-vcard] [--machine] [entries ...]      (default: 100000)
//
// For each size: a window holding that many verified entries (every cell a
// run writes, the DNS and mail-server replies as tags, a third of the
// replies on several lines) and a full connection log is saved
// (Document_Save), then the file is opened in a new window
// (Document_Open), each timed: elapsed, processor time of the process and of
// the window's (main) thread, and the longest pause of the event loop. Then a vCard file of that many contacts
// (name, organisation, one e-mail address each, a tenth repeated) is
// imported (File_ImportVCF) into an empty window and timed (not with
// --no-vcard). HOME and the XDG
// folders point at a temporary folder while it runs.

#include "bench_support.h"
#include "bench_window.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "support/test_env.h"
#include "program/window_hooks.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void fillVerified(Dlg_Main *window, int entries)
{
    std::vector<QueueEntry> list;
    list.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        const QString domain = QStringLiteral("domain%1.example").arg(i % 97);
        const QString address = QStringLiteral("user.%1@").arg(i) + domain;
        QueueEntry entry = QueueEntry::makeNew(QString::fromLatin1(("Name " + address).toUtf8().toBase64()),
                                               address, QStringLiteral("--"), domain);
        entry.setCell(EntryCell::kLookupOutcome, QStringLiteral("Found"));
        entry.setCell(EntryCell::kProgress, QStringLiteral("Address is Valid"));
        entry.setCell(EntryCell::kLookupDone, QStringLiteral("Done"));
        entry.setCell(EntryCell::kDetail, QStringLiteral("mx1.") + domain);
        entry.setCell(EntryCell::kExchangers, QStringLiteral("mx1.%1,mx2.%1").arg(domain));
        entry.setCell(EntryCell::kResultCode, QStringLiteral("2"));
        entry.setTag(EntryCell::kDetail, QString::fromLatin1(("; <<>> DiG <<>> MX " + domain).toUtf8().toBase64()));
        entry.setTag(EntryCell::kVerifierStatus,
                     i % 3 == 0 ? QStringLiteral("250-mx1.%1\r\n250-PIPELINING\r\n250 2.1.5 <%2> Ok").arg(domain, address)
                                : QStringLiteral("250 2.1.5 <%1> Recipient ok").arg(address));
        list.push_back(std::move(entry));
        window->gAddressBase.add(address);
    }
    window->queueList().appendEntries(std::move(list));
    QString log;
    for (int i = 0; i < 1000; ++i)
        log += QStringLiteral("[%1] 12/14 10:00:%2 250 2.1.5 Recipient ok\n").arg(i % 10).arg(i % 60);
    window->ED_Log()->setPlainText(log);
}

// Contacts with one address each, a tenth of them repeating an earlier one.
QString writeVCardFile(const QString &path, int contacts)
{
    bench::ListRecipe recipe;
    recipe.lines = contacts;
    recipe.invalidShare = 0.0;
    recipe.duplicateShare = 0.1;
    recipe.form = bench::ListForm::VCard;
    return bench::writeAddressList(path, recipe) ? path : QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::isolateHome();
    Main app(argc, argv);
    // The document window's commands, as the program installs them.
    program::installWindows(app);
    QList<int> sizes;
    bool vcard = true;
    for (const QString &arg : bench::takeMachineOption(app.arguments().mid(1))) {
        if (arg == QLatin1String("--no-vcard"))
            vcard = false;
        else
            sizes.append(arg.toInt());
    }
    if (sizes.isEmpty())
        sizes = {100000};
    QTemporaryDir folder;
    for (const int entries : sizes) {
        const QString path = folder.filePath(QStringLiteral("bench-%1.cvq").arg(entries));
        auto *saved = new Dlg_Main;
        saved->show();
        fillVerified(saved, entries);
        saved->VerifyDocumentFile = path;
        // Elapsed, process and main-thread processor time, and the longest
        // pause of the event loop (a save holds it for the whole save).
        struct Step {
            qint64 ms = 0;
            double cpuMs = 0;
            double mainCpuMs = 0;
            qint64 pauseMs = 0;
        };
        const auto timed = [](const auto &work) {
            Step step;
            bench::PauseWatch pauses;
            QElapsedTimer timer;
            const double cpu = bench::processCpuMs();
            const double mainCpu = bench::threadCpuMs();
            pauses.start();
            timer.start();
            bench::profile(true);
            work();
            bench::profile(false);
            step.ms = timer.elapsed();
            step.pauseMs = pauses.stop();
            step.cpuMs = bench::processCpuMs() - cpu;
            step.mainCpuMs = bench::threadCpuMs() - mainCpu;
            return step;
        };
        const Step save = timed([&] { saved->Document_Save(); });
        const qint64 bytes = QFile(path).size();
        delete saved;

        auto *opened = new Dlg_Main;
        opened->VerifyDocumentFile = path;
        bool ok = false;
        const Step open = timed([&] { ok = opened->Document_Open(); });
        std::printf("%d entries: save %lld ms (cpu %.0f ms, main %.0f ms, pause %lld ms, %.1f MB), "
                    "open %lld ms (cpu %.0f ms, main %.0f ms, pause %lld ms, %s, %lld rows)\n",
                    entries, static_cast<long long>(save.ms), save.cpuMs, save.mainCpuMs,
                    static_cast<long long>(save.pauseMs), double(bytes) / 1e6, static_cast<long long>(open.ms),
                    open.cpuMs, open.mainCpuMs, static_cast<long long>(open.pauseMs), ok ? "read" : "FAILED",
                    static_cast<long long>(opened->queueList().count()));
        bench::report(QStringLiteral("save_ms"), double(save.ms));
        bench::report(QStringLiteral("open_ms"), ok ? double(open.ms) : -1.0);
        bench::report(QStringLiteral("save_cpu_ms"), save.cpuMs);
        bench::report(QStringLiteral("open_cpu_ms"), ok ? open.cpuMs : -1.0);
        bench::report(QStringLiteral("save_main_cpu_ms"), save.mainCpuMs);
        bench::report(QStringLiteral("open_main_cpu_ms"), ok ? open.mainCpuMs : -1.0);
        bench::report(QStringLiteral("save_pause_ms"), double(save.pauseMs));
        bench::report(QStringLiteral("open_pause_ms"), ok ? double(open.pauseMs) : -1.0);
        bench::report(QStringLiteral("cvq_mb"), double(bytes) / 1e6);
        delete opened;
        if (!vcard)
            continue;

        const QString cards = writeVCardFile(folder.filePath(QStringLiteral("bench-%1.vcf").arg(entries)), entries);
        auto *importing = new Dlg_Main;
        importing->show();
        QElapsedTimer timer;
        timer.start();
        importing->File_ImportVCF(cards);
        const qint64 importMs = timer.elapsed();
        std::printf("%d contacts: vCard import %lld ms, %lld rows\n", entries, static_cast<long long>(importMs),
                    static_cast<long long>(importing->queueList().count()));
        bench::report(QStringLiteral("vcard_ms"), double(importMs));
        delete importing;
        std::fflush(stdout);
    }
    return 0;
}
