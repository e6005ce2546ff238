// A million entries in one window: the list (with a view on it), the mirror
// and a run's worth of cell writes stay within time and memory bounds. The
// figures are printed and recorded as test properties.
//
// Memory is the growth of the process's resident size (VmRSS). The first
// test gives every entry the same texts, so that what it measures is the
// entries' own cost beyond their strings; the second gives every entry
// texts of its own, as a loaded address file does.

#include "document/document_state.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdio>

#include <malloc.h>

namespace {

constexpr qint64 kRows = 1'000'000;

// The bounds hold for optimised builds; a debug or sanitizer build is many
// times slower and heavier.
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kFiguresApply = false;
#else
constexpr bool kFiguresApply = true;
#endif

// The resident size of the process in bytes, from /proc/self/status, after
// the heap has handed back what earlier steps freed.
qint64 residentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Runs step and records how long it took and how much the resident size grew.
struct Step {
    qint64 ms = 0;
    double bytesPerRow = 0;
};

template <class F>
Step measure(const char *name, F &&step)
{
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    step();
    Step result;
    result.ms = clock.elapsed();
    result.bytesPerRow = double(residentBytes() - before) / double(kRows);
    std::printf("    %-44s %6lld ms  %7.1f bytes/entry\n", name, static_cast<long long>(result.ms),
                result.bytesPerRow);
    ::testing::Test::RecordProperty(std::string(name) + " ms", int(result.ms));
    ::testing::Test::RecordProperty(std::string(name) + " bytes/entry", int(result.bytesPerRow));
    return result;
}

// A view on the list, as the window has one.
std::unique_ptr<QTableView> viewOn(QueueListModel &model)
{
    auto view = std::make_unique<QTableView>();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->setModel(&model);
    view->resize(600, 400);
    view->show();
    return view;
}

// The cells a run writes into every row, as the handlers write them.
void runOver(DocumentState &state)
{
    const QString found = QStringLiteral("Found");
    const QString done = QStringLiteral("Done");
    const QString hosts = QStringLiteral("mx1.example.com,mx2.example.com");
    const QString valid = QStringLiteral("Valid");
    const QString code = QStringLiteral("2");
    const QString dns = QStringLiteral("OyBESUcgcmVwbHkgZm9yIGV4YW1wbGUuY29t");
    const QString reply = QStringLiteral("250 2.1.5 Recipient OK");
    for (qint64 row = 0; row < kRows; ++row) {
        state.Entry_Update(row, EntryCell::kLookupOutcome, found);
        state.Entry_Update(row, EntryCell::kLookupDone, done);
        state.Entry_Update(row, EntryCell::kDetail, hosts);
        state.Entry_Update(row, EntryCell::kExchangers, hosts);
        state.queueList().setTag(row, EntryCell::kDetail, dns);
        state.Entry_Update(row, EntryCell::kVerifierStatus, QStringLiteral("[Locked]"));
        state.Entry_Update(row, EntryCell::kProgress, valid);
        state.Entry_Update(row, EntryCell::kResultCode, code);
        state.Entry_Update(row, EntryCell::kVerifierStatus, QString());
        state.queueList().setTag(row, EntryCell::kVerifierStatus, reply);
        state.queueList().setPicture(row, EntryPicture::Icon_OK_Thick);
    }
}

} // namespace

TEST(QueueMillionTest, EntriesCostLittleBeyondTheirStrings)
{
    if (!kFiguresApply)
        GTEST_SKIP() << "the figures are those of an optimised build";
    const QString source = QStringLiteral("dXNlckBleGFtcGxlLmNvbQ==");
    const QString address = QStringLiteral("user@example.com");
    const QString type = QStringLiteral("Commercial");
    const QString domain = QStringLiteral("example.com");

    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries sharing their texts:\n", static_cast<long long>(kRows));
    const Step add = measure("add (one batch)", [&] {
        std::vector<QueueEntry> entries;
        entries.reserve(size_t(kRows));
        for (qint64 row = 0; row < kRows; ++row)
            entries.push_back(QueueEntry::makeNew(source, address, type, domain));
        state.queueList().appendEntries(std::move(entries));
    });
    const Step mirror = measure("mirror rebuild", [&] { state.List_MirrorToArray(-1, -1); });
    const Step run = measure("a run's cell writes (Entry_Update)", [&] { runOver(state); });
    const Step again = measure("mirror rebuild after the run", [&] { state.List_MirrorToArray(-1, -1); });
    state.Interface_UI_To_Params();

    EXPECT_EQ(state.queueList().count(), kRows);
    EXPECT_EQ(state.Queue_Get(kRows - 1, EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(state.Queue_Get(kRows - 1, EntryCell::kAddress), address);

    // Measured on an 8-core machine (RelWithDebInfo): about 0.7 to 1.2 s and
    // 160 bytes an entry to add, 40 ms and 8 bytes an entry to mirror, 2 to
    // 4 s and 272 bytes an entry more for the run. The time bounds leave room
    // for a machine busy with other tests: they catch a quadratic step, not a
    // slow second.
    EXPECT_LT(add.ms, 9000);
    EXPECT_LT(add.bytesPerRow, 250);
    EXPECT_LT(mirror.ms, 2000);
    EXPECT_LT(mirror.bytesPerRow, 16);
    EXPECT_LT(run.ms, 30000);
    EXPECT_LT(add.bytesPerRow + run.bytesPerRow, 600);
    EXPECT_LT(again.bytesPerRow, 16);
}

TEST(QueueMillionTest, AMillionAddressesOfTheirOwnLoadOneByOne)
{
    if (!kFiguresApply)
        GTEST_SKIP() << "the figures are those of an optimised build";
    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries with texts of their own:\n", static_cast<long long>(kRows));
    const QString type = QStringLiteral("Commercial");
    std::vector<QueueEntry> entries;
    const Step make = measure("make the entries (strings included)", [&] {
        entries.reserve(size_t(kRows));
        for (qint64 row = 0; row < kRows; ++row) {
            const QString address = QStringLiteral("user%1@domain%2.example.com").arg(row).arg(row % 5000);
            entries.push_back(QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address, type,
                                                  address.section(u'@', 1)));
        }
    });
    // As the loader's reports add them: one insertion per entry.
    const Step add = measure("add one by one", [&] {
        for (QueueEntry &entry : entries)
            state.queueList().appendEntry(std::move(entry));
    });
    entries = {};
    const Step mirror = measure("mirror rebuild", [&] { state.List_MirrorToArray(-1, -1); });
    const Step sort = measure("sort by domain", [&] { state.queueList().sortByCell(EntryCell::kDomain); });
    const Step mirrorAgain = measure("mirror rebuild after the sort", [&] { state.List_MirrorToArray(-1, -1); });

    ASSERT_EQ(state.queueList().count(), kRows);
    for (qint64 row = 1; row < kRows; row += 997)
        ASSERT_LE(state.queueList().cell(row - 1, EntryCell::kDomain).compare(
                      state.queueList().cell(row, EntryCell::kDomain), Qt::CaseInsensitive),
                  0);
    EXPECT_EQ(state.Queue.cell(kRows - 1, EntryCell::kAddress),
              state.queueList().cell(kRows - 1, EntryCell::kAddress));

    // Measured: about 490 bytes an entry with its strings, 0.4 to 0.6 s to
    // add one by one, 0.8 to 1 s to sort.
    EXPECT_LT(make.bytesPerRow + add.bytesPerRow, 700);
    EXPECT_LT(add.ms, 8000);
    EXPECT_LT(mirror.ms, 2000);
    EXPECT_LT(sort.ms, 9000);
    EXPECT_LT(mirrorAgain.ms, 2000);
}
