// A million entries in one window: the list (with a view on it), the mirror
// and a run's worth of cell writes stay within memory bounds and keep every
// row right. The figures are printed and recorded as test properties; how
// long each step takes is measured by bench/queue_million_bench.
//
// Memory is the growth of the process's resident size (VmRSS). The first
// test gives every entry the same texts, so that what it measures is the
// entries' own cost beyond their strings; the second gives every entry
// texts of its own, as a loaded address file does.

#include "queue_million_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace queuemillion;

// The bounds hold for optimised builds; a debug or sanitizer build is
// heavier.
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kFiguresApply = false;
#else
constexpr bool kFiguresApply = true;
#endif

// Runs step and returns how much the resident size grew, in bytes an entry.
template <class F>
double bytesPerRow(const char *name, F &&step)
{
    const qint64 before = residentBytes();
    step();
    const double perRow = double(residentBytes() - before) / double(kRows);
    std::printf("    %-44s %7.1f bytes/entry\n", name, perRow);
    ::testing::Test::RecordProperty(std::string(name) + " bytes/entry", int(perRow));
    return perRow;
}

} // namespace

TEST(QueueMillionTest, EntriesCostLittleBeyondTheirStrings)
{
    if (!kFiguresApply)
        GTEST_SKIP() << "the figures are those of an optimised build";
    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries sharing their texts:\n", static_cast<long long>(kRows));
    const double add = bytesPerRow("add (one batch)", [&] { addSharedEntries(state); });
    const double mirror = bytesPerRow("mirror rebuild", [&] { state.List_MirrorToArray(-1, -1); });
    const double run = bytesPerRow("a run's cell writes (Entry_Update)", [&] { runOver(state); });
    const double again = bytesPerRow("mirror rebuild after the run", [&] { state.List_MirrorToArray(-1, -1); });
    state.Interface_UI_To_Params();

    EXPECT_EQ(state.queueList().count(), kRows);
    EXPECT_EQ(state.Queue_Get(kRows - 1, EntryCell::kResultCode), QStringLiteral("2"));
    EXPECT_EQ(state.Queue_Get(kRows - 1, EntryCell::kAddress), sharedAddress());

    // Measured on an 8-core machine (RelWithDebInfo): about 160 bytes an
    // entry to add, 8 bytes an entry to mirror, 272 bytes an entry more for
    // the run.
    EXPECT_LT(add, 250);
    EXPECT_LT(mirror, 16);
    EXPECT_LT(add + run, 600);
    EXPECT_LT(again, 16);
}

TEST(QueueMillionTest, AMillionAddressesOfTheirOwnLoadOneByOne)
{
    if (!kFiguresApply)
        GTEST_SKIP() << "the figures are those of an optimised build";
    DocumentState state;
    const auto view = viewOn(state.queueList());
    std::printf("  %lld entries with texts of their own:\n", static_cast<long long>(kRows));
    std::vector<QueueEntry> entries;
    const double make = bytesPerRow("make the entries (strings included)", [&] { entries = entriesOfTheirOwn(); });
    // As the loader's reports add them: one insertion per entry.
    const double add = bytesPerRow("add one by one", [&] {
        for (QueueEntry &entry : entries)
            state.queueList().appendEntry(std::move(entry));
    });
    entries = {};
    state.List_MirrorToArray(-1, -1);
    state.queueList().sortByCell(EntryCell::kDomain);
    state.List_MirrorToArray(-1, -1);

    ASSERT_EQ(state.queueList().count(), kRows);
    for (qint64 row = 1; row < kRows; row += 997)
        ASSERT_LE(state.queueList().cell(row - 1, EntryCell::kDomain).compare(
                      state.queueList().cell(row, EntryCell::kDomain), Qt::CaseInsensitive),
                  0);
    EXPECT_EQ(state.Queue.cell(kRows - 1, EntryCell::kAddress),
              state.queueList().cell(kRows - 1, EntryCell::kAddress));

    // Measured: about 490 bytes an entry with its strings.
    EXPECT_LT(make + add, 700);

    // A run whose words, exchangers, DNS replies and server replies come as
    // strings of their own for every row: the texts that repeat are kept
    // once, and a reply keeps no second copy of the address it names.
    const double run = bytesPerRow("a run's texts of their own", [&] { runOverWithTextsOfTheirOwn(state); });
    state.List_MirrorToArray(-1, -1);
    for (qint64 row = 0; row < kRows; row += 9973) {
        const QString address = state.queueList().cell(row, EntryCell::kAddress);
        ASSERT_EQ(state.queueList().tag(row, EntryCell::kVerifierStatus),
                  QStringLiteral("550 5.1.1 <%1>: Recipient address rejected: User unknown").arg(address));
        ASSERT_EQ(state.Queue.cell(row, EntryCell::kExchangers),
                  QStringLiteral("mx1.%1,mx2.%1").arg(state.queueList().cell(row, EntryCell::kDomain)));
    }
    // Measured: about 250 bytes an entry; about 1,030 without the sharing and
    // about 450 with the address kept twice.
    EXPECT_LT(run, 350);
}
