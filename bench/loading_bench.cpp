// Address file loading benchmark: generates address files in a temporary
// folder and times their load through the loader's reports into a stand-in
// for the document window, which admits every address (syntax test, duplicate
// test) and keeps one entry per admitted address.
//
//   loading_bench [--discard] [lines ...]      (default: 100000 1000000)
//
// --discard: the stand-in drops the reports instead of admitting them, which
// shows the time and memory of the loader and the report delivery alone.
//
// Each file has about 20 % invalid lines and 10 % duplicates. Peak memory is
// the process's high-water mark (VmHWM), so run one size per process to see
// the peak of that size alone.

#include "bench_support.h"
#include "loading/address_base.h"
#include "loading/load_file.h"
#include "loading/load_file_interface.h"
#include "texts/address_syntax.h"
#include "texts/internet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// What the window keeps of an entry: source record, address, type, domain.
struct Entry {
    QString source, address, type, domain;
};



struct Result {
    qint64 ms = 0;
    qint64 rows = 0, fresh = 0, invalid = 0, duplicate = 0, progressReports = 0;
};

Result loadOnce(const QString &path, bool keep)
{
    cLoadFileInterface bridge;
    AddressBase base;
    std::vector<Entry> entries;
    Result r;
    bool finished = false;
    QObject::connect(&bridge, &cLoadFileInterface::NewAddressFound,
                     [&](const QString &address, const QString &source, const QString &type) {
                         if (!keep || !ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
                             return;
                         base.admit(address, [&] {
                             entries.push_back({source, address, type,
                                                reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true)});
                         });
                     });
    QObject::connect(&bridge, &cLoadFileInterface::UpdateProgress,
                     [&](qint64, qint64, qint64, qint64 fresh, qint64 invalid, qint64 duplicate) {
                         ++r.progressReports;
                         r.fresh = fresh;
                         r.invalid = invalid;
                         r.duplicate = duplicate;
                     });
    QObject::connect(&bridge, &cLoadFileInterface::LoadingFinished, [&] { finished = true; });
    bridge.TypeOfTopLevelDomain = [](const QString &tld) -> std::optional<QString> {
        if (tld.compare(QLatin1String("com"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Commercial");
        return std::nullopt;
    };

    QElapsedTimer clock;
    clock.start();
    cLoadFile loader;
    loader.Init(path, &bridge, base);
    loader.Run();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    loader.wait();
    r.ms = clock.elapsed();
    r.rows = qint64(entries.size());
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    bool keep = true;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--discard"))
            keep = false;
        else
            sizes << arg.toInt();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (int lines : sizes) {
        const QString path = bench::writeAddressFile(dir.filePath(QStringLiteral("addresses-%1.txt").arg(lines)), lines);
        if (path.isEmpty())
            return 1;
        const qint64 before = bench::statusKb("VmRSS");
        const Result r = loadOnce(path, keep);
        std::printf("%9d lines (%.1f MB): %6lld ms  rows %lld  new %lld  invalid %lld  duplicate %lld  "
                    "progress reports %lld  RSS before %lld kB  peak (VmHWM) %lld kB\n",
                    lines, QFileInfo(path).size() / 1e6, r.ms, r.rows, r.fresh, r.invalid, r.duplicate,
                    r.progressReports, before, bench::statusKb("VmHWM"));
        std::fflush(stdout);
    }
    return 0;
}
