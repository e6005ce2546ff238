// List runs in a real document window (offscreen) against a real mail
// server: a private Postfix (its own folders, one loopback address, the
// recipients of a generated map, nothing delivered, its error limits its
// stock ones), dnsmasq for the test domains, and smtp_delay_proxy in front of
// Postfix holding back every reply for a fixed time (a server far away).
//
//   verify_bench [--addresses N] [--domains D] [--existing SHARE] [--invalid SHARE] [--duplicates SHARE]
//                [--delay MS] [--postfix "key = value"]... [--machine] [CONFIG ...]
//
// --addresses gives the list's lines; --invalid and --duplicates (both 0 by
// default) the shares of lines without a valid address and of addresses
// repeated in other letter case, which the window does not admit (the lists
// of the other window benchmarks hold 0.2 and 0.1).
//
// CONFIG is NAME or NAME:key=value,... with the keys connections, group,
// rset (0/1), bandwidth, timeout, retries, log (0/1): each runs the same list
// in a fresh window of the same process, from the program's default settings
// with those changed. The built-in configurations (no CONFIG given):
// defaults, c20 (20 connections), g20/g50/g100 with RSET on and off.
//
// --postfix adds a line to Postfix's main.cf (its stock settings otherwise,
// but for in_flow_delay = 0s: see below).
//
// For each run: the time from Start until the window is idle, the addresses
// per second, the least time that the pacing (one batch per tick of the
// bandwidth delay + 250 ms) and the round trips (one reply delay each)
// allow and the ratio of that bound to the time taken, the verdicts that
// contradict the server's recipient map ("wrong"), the rows left unable to
// test or untested, the processor time per address and the longest pause
// of the window's event loop. Needs root (ports 25 and 53).

#include "address_list.h"
#include "bench_support.h"

#include "bench_window.h"
#include "exchanger_addresses.h"
#include "pacing_bound.h"
#include "app/main_app.h"
#include "document/dlg_main.h"
#include "document/toolbar_main.h"
#include "platform/heap_release.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"
#include "support/dnsmasq_fixture.h"
#include "support/private_postfix.h"
#include "support/test_env.h"
#include "program/window_hooks.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

struct Config {
    QString name;
    qint64 connections = -1; // -1: the program's default
    qint64 group = -1;
    qint64 rset = -1;
    qint64 bandwidth = -1;
    qint64 timeout = -1;
    qint64 retries = -1;
    qint64 log = -1;
};

bool parseConfig(const QString &text, Config *config)
{
    const QString name = text.section(u':', 0, 0);
    const QString settings = text.section(u':', 1);
    static const QList<std::pair<QString, QString>> builtIn = {
        {QStringLiteral("defaults"), QString()},
        {QStringLiteral("c20"), QStringLiteral("connections=20")},
        {QStringLiteral("g20-rset"), QStringLiteral("group=20,rset=1")},
        {QStringLiteral("g20-norset"), QStringLiteral("group=20,rset=0")},
        {QStringLiteral("g50-rset"), QStringLiteral("group=50,rset=1")},
        {QStringLiteral("g50-norset"), QStringLiteral("group=50,rset=0")},
        {QStringLiteral("g100-rset"), QStringLiteral("group=100,rset=1")},
        {QStringLiteral("g100-norset"), QStringLiteral("group=100,rset=0")},
    };
    QString pairs = settings;
    if (!text.contains(u':')) {
        const auto known = std::find_if(builtIn.begin(), builtIn.end(), [&](const auto &b) { return b.first == name; });
        if (known == builtIn.end())
            return false;
        pairs = known->second;
    }
    config->name = name;
    for (const QString &pair : pairs.split(u',', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0).trimmed();
        bool ok = false;
        const qint64 value = pair.section(u'=', 1).trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        if (key == QLatin1String("connections"))
            config->connections = value;
        else if (key == QLatin1String("group"))
            config->group = value;
        else if (key == QLatin1String("rset"))
            config->rset = value;
        else if (key == QLatin1String("bandwidth"))
            config->bandwidth = value;
        else if (key == QLatin1String("timeout"))
            config->timeout = value;
        else if (key == QLatin1String("retries"))
            config->retries = value;
        else if (key == QLatin1String("log"))
            config->log = value;
        else
            return false;
    }
    return true;
}

qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The server's truth kept small: a million addresses as QStrings in a set
// would add some 150 MB to the process whose memory after a run is measured
// (the window's). A sorted array of 64-bit hashes of the case-folded
// addresses takes 8 bytes an address.
class KnownAddresses {
public:
    void add(const QString &address) { m_hashes.push_back(hashOf(address)); }
    void seal() { std::sort(m_hashes.begin(), m_hashes.end()); }
    bool contains(const QString &address) const
    {
        return std::binary_search(m_hashes.begin(), m_hashes.end(), hashOf(address));
    }
    qint64 size() const { return qint64(m_hashes.size()); }

private:
    static quint64 hashOf(const QString &address)
    {
        const QString key = address.toCaseFolded();
        return quint64(qHash(key, size_t(0x51ED270B27A9C3F1ULL))) ^ (quint64(qHash(key, 7)) << 1);
    }
    std::vector<quint64> m_hashes;
};

struct Outcome {
    double seconds = 0;
    qint64 rows = 0, right = 0, wrong = 0, unable = 0, untested = 0, cpuMs = 0, longestPauseMs = 0, rssMb = 0;
    bench::LoopPauseWatch::Figures steps;
    bool finished = false;
};

void applyDefaults(Main &app, const QString &dnsServer, const Config &config)
{
    // The program's defaults: what a first start without a preferences file
    // gives (closing a window saves the settings of the run before).
    QFile::remove(app.Prefs_FilePath());
    app.Prefs_Load();
    // The test domains are known to dnsmasq alone: the lookups go to it
    // through dig (the DNS kit asks the system's resolver).
    app.Prefs_LookupType = 0;
    app.Prefs_LookupServer = 1;
    app.DNSServers = TextTable(0, 2);
    app.DNSServers.appendRow({dnsServer, QStringLiteral("1")});
    app.Prefs_DNSServer_Default = dnsServer;
    app.CustomRules = TextTable(0, 4);
    app.Activated = true;
    if (config.connections > 0)
        app.Prefs_MaxConnections = config.connections;
    if (config.group > 0)
        app.Prefs_Group = config.group;
    if (config.rset >= 0)
        app.Prefs_TryRSET = config.rset;
    if (config.bandwidth >= 0)
        app.Prefs_Bandwidth = config.bandwidth;
    if (config.timeout > 0)
        app.Prefs_VerifierTimeOut = config.timeout;
    if (config.retries >= 0)
        app.Prefs_VerifierRetries = config.retries;
    if (config.log >= 0)
        app.Prefs_SaveConnectionLog = config.log;
}

Outcome runOnce(const QString &listPath, const KnownAddresses &existing, double boundS)
{
    Outcome o;
    auto *window = new Dlg_Main();
    window->resize(820, 760);
    window->show();
    window->FileToProcess = listPath;
    window->File_Open();
    while (window->Loading_isRunning() || window->Status_LoadingDocument || window->LoadFile)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();

    bench::LoopPauseWatch pauses;
    const qint64 cpuBefore = cpuMs();
    QElapsedTimer clock;
    clock.start();
    pauses.start();
    bench::profile(true);
    window->ToolbarMain()->RunButton->trigger();
    // Four times the bound and a minute more: a run that takes longer has
    // stalled (VERIFY_BENCH_LIMIT_S sets another limit, for a machine that
    // is known to be busy).
    const qint64 limitMs = qEnvironmentVariableIsSet("VERIFY_BENCH_LIMIT_S")
        ? qEnvironmentVariableIntValue("VERIFY_BENCH_LIMIT_S") * qint64(1000)
        : qint64(boundS * 4000) + 60000;
    // A long list is sorted by domain first, on the sorter's threads; the
    // run goes on from there, and its end's figures are counted a share at
    // a time.
    const auto running = [&] {
        return window->RunControl.Status_Processing || window->RunControl.Status_Sorting || window->Verify_CountingEnd();
    };
    while (running() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    o.finished = !running();
    o.seconds = clock.elapsed() / 1000.0;
    bench::profile(false);
    o.steps = pauses.stop();
    o.longestPauseMs = o.steps.longestMs;
    o.cpuMs = cpuMs() - cpuBefore;
    if (!o.finished)
        window->ToolbarMain()->StopButton->trigger();
    // The window's memory with the run's results in every row, once the
    // freed memory the run's end hands back (a moment later, on a thread of
    // its own) has gone.
    QCoreApplication::processEvents();
    while (platform::heapReleasePending()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    o.rssMb = bench::statusKb("VmRSS") / 1024;
    if (qEnvironmentVariableIsSet("VERIFY_BENCH_HEAP")) {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("  heap: in use %zu MB, free in the arenas %zu MB (top %zu MB), mapped blocks %zu MB, arenas %zu MB\n",
                    heap.uordblks >> 20, heap.fordblks >> 20, heap.keepcost >> 20, heap.hblkhd >> 20,
                    heap.arena >> 20);
        std::fflush(stdout);
        // Under a heap profiler: what the window holds now is what it
        // reports as not freed.
        if (qEnvironmentVariable("VERIFY_BENCH_HEAP") == QLatin1String("exit"))
            std::exit(0);
    }

    const QueueListModel &list = window->queueList();
    o.rows = list.count();
    int shown = 0;
    for (qint64 row = 0; row < o.rows; ++row) {
        const bool exists = existing.contains(list.cell(row, EntryCell::kAddress));
        const QString code = list.cell(row, EntryCell::kResultCode);
        const bool right = ((code == QLatin1String("2") || code == QLatin1String("1")) && exists)
            || ((code == QLatin1String("-2") || code == QLatin1String("-1")) && !exists);
        // The first rows that are not the server's truth, with what they hold.
        if (!right && shown < 3) {
            ++shown;
            std::printf("  %s (%s): code \"%s\", %s | %s | %s | %s\n", qPrintable(list.cell(row, EntryCell::kAddress)),
                        exists ? "exists" : "unknown", qPrintable(code), qPrintable(list.cell(row, EntryCell::kLookupOutcome)),
                        qPrintable(list.cell(row, EntryCell::kProgress)), qPrintable(list.cell(row, EntryCell::kDetail)),
                        qPrintable(list.tag(row, EntryCell::kVerifierStatus).left(200)));
        }
        if (code == QLatin1String("2") || code == QLatin1String("1"))
            ++(exists ? o.right : o.wrong);
        else if (code == QLatin1String("-2") || code == QLatin1String("-1"))
            ++(exists ? o.wrong : o.right);
        else if (code == QLatin1String("3"))
            ++o.unable;
        else
            ++o.untested;
    }
    if (qEnvironmentVariableIsSet("VERIFY_BENCH_CONSOLE"))
        std::printf("%s\n", qPrintable(window->ED_Log()->toPlainText().left(4000)));
    bench::discardWindow(window);
    return o;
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
    app.Event_Opening();
    platform::ProcessInfo::processInfo().setBackend(platform::makeNoOpActivityBackend());

    bench::ListRecipe recipe;
    recipe.lines = 1000;
    recipe.domains = 10;
    recipe.invalidShare = 0;
    recipe.duplicateShare = 0;
    recipe.existingShare = 0.5;
    recipe.domainPattern = QStringLiteral("shop%1.test");
    qint64 delayMs = 50;
    QList<Config> configs;
    // Postfix's own settings, stock but for one: a server that delivers no
    // mail gets no flow-control tokens back from its queue manager, and its
    // cleanup daemon would then wait in_flow_delay (1 s) before each message
    // transaction opened by an accepted recipient. A server in service
    // delivers mail all the time; this one imitates that.
    QStringList postfixSettings{QStringLiteral("in_flow_delay = 0s")};
    const QStringList arguments = bench::takeMachineOption(app.arguments().mid(1));
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--addresses") && hasValue)
            recipe.lines = arguments.at(++i).toLongLong();
        else if (arg == QLatin1String("--domains") && hasValue)
            recipe.domains = std::max(1, arguments.at(++i).toInt());
        else if (arg == QLatin1String("--invalid") && hasValue)
            recipe.invalidShare = std::clamp(arguments.at(++i).toDouble(), 0.0, 0.9);
        else if (arg == QLatin1String("--duplicates") && hasValue)
            recipe.duplicateShare = std::clamp(arguments.at(++i).toDouble(), 0.0, 0.9);
        else if (arg == QLatin1String("--existing") && hasValue)
            recipe.existingShare = std::clamp(arguments.at(++i).toDouble(), 0.0, 1.0);
        else if (arg == QLatin1String("--delay") && hasValue)
            delayMs = arguments.at(++i).toLongLong();
        else if (arg == QLatin1String("--postfix") && hasValue)
            postfixSettings << arguments.at(++i);
        else {
            Config config;
            if (!parseConfig(arg, &config)) {
                std::fprintf(stderr, "unknown configuration %s\n", qPrintable(arg));
                return 2;
            }
            configs << config;
        }
    }
    if (configs.isEmpty()) {
        for (const char *name :
             {"defaults", "c20", "g20-rset", "g20-norset", "g50-rset", "g50-norset", "g100-rset", "g100-norset"}) {
            Config config;
            parseConfig(QString::fromLatin1(name), &config);
            configs << config;
        }
    }

    QTemporaryDir folder;
    const QString listPath = folder.filePath(QStringLiteral("list.txt"));
    if (!bench::writeAddressList(listPath, recipe))
        return 1;
    QStringList domains;
    QStringList recipients;
    KnownAddresses existing;
    std::vector<std::vector<bool>> existsPerDomain(size_t(recipe.domains));
    bench::forEachLine(recipe, [&](qint64, int kind, qint64 number, const QByteArray &address) {
        if (kind != 0)
            return;
        existsPerDomain[size_t(number % recipe.domains)].push_back(bench::exists(recipe, number));
        if (bench::exists(recipe, number)) {
            recipients << QString::fromUtf8(address);
            existing.add(QString::fromUtf8(address));
        }
    });
    existing.seal();
    for (int d = 0; d < recipe.domains; ++d)
        domains << recipe.domainPattern.arg(d);

    // The servers: Postfix, the delay proxy in front of it (one address per
    // domain's exchanger), dnsmasq naming the exchangers.
    QString whyNot;
    testenv::PrivatePostfix postfix;
    if (!postfix.start(domains, recipients, &whyNot, QString(), postfixSettings)) {
        std::fprintf(stderr, "no private Postfix: %s\n", qPrintable(whyNot));
        return 3;
    }
    // Postfix has its map: the list goes before any window is measured.
    recipients = QStringList();
    // The exchangers' addresses: a run of loopback addresses at a random
    // place; where another benchmark holds one of them, the proxy cannot
    // listen and another place is tried.
    QRandomGenerator places(quint32(QCoreApplication::applicationPid()) ^ QRandomGenerator::system()->generate());
    QProcess proxy;
    QStringList records;
    bool proxyReady = false;
    for (int attempt = 0; attempt < 8 && !proxyReady; ++attempt) {
        QStringList proxyArguments{QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("--to"),
                                   postfix.address() + QStringLiteral(":25")};
        records.clear();
        const qint64 first = bench::pickExchangerPlaces(recipe.domains, places);
        for (int d = 0; d < recipe.domains; ++d) {
            const QString exchanger = bench::exchangerAddress(first + d);
            proxyArguments << QStringLiteral("--listen") << exchanger + QStringLiteral(":25");
            // The exchanger by its address: the program resolves exchanger
            // names through the system's resolver, which knows no test domain.
            records << QStringLiteral("--mx-host=%1,%2,10").arg(domains.at(d), exchanger);
        }
        if (qEnvironmentVariableIsSet("VERIFY_BENCH_TRACE"))
            proxyArguments << QStringLiteral("--trace") << qEnvironmentVariable("VERIFY_BENCH_TRACE");
        proxy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proxy.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        proxy.start(QCoreApplication::applicationDirPath() + QStringLiteral("/smtp_delay_proxy"), proxyArguments);
        proxyReady = proxy.waitForReadyRead(10000) && proxy.readLine().startsWith("ready");
        if (!proxyReady) {
            proxy.kill();
            proxy.waitForFinished(3000);
        }
    }
    if (!proxyReady) {
        std::fprintf(stderr, "the delay proxy did not start\n");
        return 3;
    }
    testenv::DnsmasqServer dns;
    if (!dns.start(records, &whyNot)) {
        std::fprintf(stderr, "no DNS server: %s\n", qPrintable(whyNot));
        return 3;
    }

    std::printf("%lld addresses over %d domains (%lld exist), Postfix %s behind %lld ms per reply\n",
                static_cast<long long>(recipe.lines), recipe.domains, static_cast<long long>(existing.size()),
                qPrintable(postfix.address()), static_cast<long long>(delayMs));
    std::printf("%-12s %5s %5s %4s %8s %8s %8s %6s %6s %6s %6s %9s %6s %6s\n", "config", "conn", "group", "rset",
                "time s", "bound s", "addr/s", "ratio", "wrong", "unable", "untest", "cpu ms/a", "pause", "MB");
    std::fflush(stdout);
    int failures = 0;
    for (const Config &config : configs) {
        applyDefaults(app, dns.address(), config);
        const qint64 pacingMs = app.Prefs_Bandwidth + 250;
        const double boundS = bench::pacingBoundSeconds(existsPerDomain, app.Prefs_Group, app.Prefs_TryRSET == 1,
                                                        app.Prefs_MaxConnections, pacingMs, delayMs,
                                                        cVerifier::kMaxRefusalsPerSession);
        const Outcome o = runOnce(listPath, existing, boundS);
        const double rate = o.rows / std::max(o.seconds, 0.001);
        std::printf("%-12s %5lld %5lld %4lld %8.2f %8.2f %8.1f %6.2f %6lld %6lld %6lld %9.3f %6lld %6lld%s\n",
                    qPrintable(config.name), static_cast<long long>(app.Prefs_MaxConnections),
                    static_cast<long long>(app.Prefs_Group), static_cast<long long>(app.Prefs_TryRSET), o.seconds,
                    boundS, rate, boundS / o.seconds, static_cast<long long>(o.wrong), static_cast<long long>(o.unable),
                    static_cast<long long>(o.untested), double(o.cpuMs) / double(std::max<qint64>(1, o.rows)),
                    static_cast<long long>(o.longestPauseMs), static_cast<long long>(o.rssMb),
                    o.finished ? "" : "  (did not finish)");
        const QString key = config.name + u'.';
        bench::report(key + QStringLiteral("rate"), rate);
        bench::report(key + QStringLiteral("seconds"), o.seconds);
        bench::report(key + QStringLiteral("bound_s"), boundS);
        bench::report(key + QStringLiteral("ratio"), boundS / o.seconds);
        bench::report(key + QStringLiteral("wrong"), double(o.wrong));
        bench::report(key + QStringLiteral("unable"), double(o.unable));
        bench::report(key + QStringLiteral("untested"), double(o.untested));
        bench::report(key + QStringLiteral("cpu_ms_per_address"), double(o.cpuMs) / double(std::max<qint64>(1, o.rows)));
        if (o.steps.counted) {
            std::printf("  %-10s pauses over 100 ms: %lld (over 250: %lld, over 500: %lld), longest %lld ms; steps over "
                        "50 ms of the main thread's own processor time: %lld (over 100: %lld), longest %lld ms\n",
                        qPrintable(config.name), static_cast<long long>(o.steps.over100),
                        static_cast<long long>(o.steps.over250), static_cast<long long>(o.steps.over500),
                        static_cast<long long>(o.steps.longestMs), static_cast<long long>(o.steps.cpuOver50),
                        static_cast<long long>(o.steps.cpuOver100), static_cast<long long>(o.steps.longestCpuMs));
            bench::report(key + QStringLiteral("pauses_over_100ms"), double(o.steps.over100));
            bench::report(key + QStringLiteral("step_cpu_ms"), double(o.steps.longestCpuMs));
            bench::report(key + QStringLiteral("steps_cpu_over_50ms"), double(o.steps.cpuOver50));
        }
        bench::report(key + QStringLiteral("pause_ms"), double(o.longestPauseMs));
        bench::report(key + QStringLiteral("rss_mb"), double(o.rssMb));
        std::fflush(stdout);
        failures += !o.finished || o.wrong > 0;
    }
    proxy.kill();
    proxy.waitForFinished(3000);
    return failures ? 1 : 0;
}
