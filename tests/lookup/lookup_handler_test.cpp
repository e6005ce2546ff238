// The lookup scheduler's pass, on a scripted window that answers the bridge's
// queries from a table of rows and records what the pass asks and queues.

#include "qstring_printer.h"

#include "lookup/lookup_handler.h"
#include "lookup/lookup_interface.h"

#include "app/core/failures.h"
#include "lookup_test_support.h"
#include "texts/catalogue.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using lookuptest::LogCatcher;
using lookuptest::spinUntil;
using lookuptest::TestSettings;

// One list row as the window serves it: the address shown in the log line, the domain the pass
// groups rows by, and whether column 10 reads as done.
struct Row {
    QString address;
    QString domain;
    bool done = false;
};

// Plays the window for one cLookUpHandler. Every bridge query is answered from `rows` and the sets
// below, and every event the handler sends is appended to `events` or `inits`, so a test can
// compare one ordered list of records.
class ScriptedWindow {
public:
    // Each bridge handler is a lambda that captures `this`, so the answers always reflect the
    // fields as the test last set them, even after construction.
    explicit ScriptedWindow(QList<Row> rows) : rows(std::move(rows))
    {
        auto &h = bridge.handlers;
        h.EntryGetListCount = [this] { return qint64(this->rows.size()); };
        // A row outside the list answers an empty domain and address instead of indexing out of
        // range, so a pass that reads past the end sees blanks.
        h.EntryGetDomain = [this](qint64 row) { return inList(row) ? this->rows[row].domain : QString(); };
        h.EntryGetEmail = [this](qint64 row) { return inList(row) ? this->rows[row].address : QString(); };
        h.EntryGetCellValueStr = [this](qint64 row, qint64 column) {
            // The pass may only read column 10. Asking for any other column fails the test but
            // still returns an answer.
            EXPECT_EQ(column, 10);
            // A done row answers the catalogue's done text and any other row an empty string; this
            // is all the pass learns about a row's progress.
            return inList(row) && this->rows[row].done ? Multilingua::kDone() : QString();
        };
        // A row is decided by the rules only if its index is in `ruled`. The pass then sends
        // EntryCheckWithRulesUpdateUI, which records 'rule N'.
        h.EntryCheckWithRules = [this](qint64 row) { return inList(row) && ruled.contains(row); };
        // Slots are numbered from 1 up to slotCount, and asking about a higher slot throws. The
        // failure test uses this to make a pass break off when it tries a fourth slot.
        h.LookupisRunning = [this](qint64 slot) {
            if (slot > slotCount)
                throw OutOfBoundsException();
            return busy.contains(slot);
        };
        h.LookupIsNil = [this](qint64 slot) { return nilSlots.contains(slot); };
        // Each started lookup is recorded as 'slot row'; for example, '2 5' means slot 2 on row 5.
        h.LookupInit = [this](qint64 slot, qint64 row) { inits << QStringLiteral("%1 %2").arg(slot).arg(row); };
        h.EntryCheckWithRulesUpdateUI = [this](qint64 row) { events << QStringLiteral("rule %1").arg(row); };
        // The record keeps the channel, so the scheduler's lines read 'log 0 ...'.
        h.UpdateLog = [this](const QString &text, qint64 channel) {
            events << QStringLiteral("log %1 ").arg(channel) + text;
        };
        h.Finish = [this] { events << QStringLiteral("finish"); };
        // A pass ends with 'running 0', and pass() waits for exactly that record.
        h.LookupHandlerRunning = [this](bool running) {
            lookupRunning = running;
            events << (running ? QStringLiteral("running 1") : QStringLiteral("running 0"));
        };
    }

    // Bounds check shared by the row queries: negative rows and rows at or past the list size are
    // out.
    bool inList(qint64 row) const { return row >= 0 && row < rows.size(); }

    // One pass, and the delivery of its records; the slots it started (asked
    // at once, during the pass) are in `inits`.
    QStringList pass()
    {
        // Both lists are cleared so that each pass's result holds only its own records.
        events.clear();
        inits.clear();
        handler.Event_Run();
        // The records arrive after Event_Run returns, so the event loop is spun until the closing
        // 'running 0'. If it never comes, the test fails but the partial list is still returned.
        const bool delivered = spinUntil([this] { return events.endsWith(QStringLiteral("running 0")); });
        EXPECT_TRUE(delivered);
        return events;
    }

    QList<Row> rows;
    QSet<qint64> ruled;
    QSet<qint64> busy;
    QSet<qint64> nilSlots;
    // The number of slots the window knows; LookupisRunning throws for any slot above it.
    qint64 slotCount = 3;
    // Mirrors the last LookupHandlerRunning value, so it is false once a pass is over.
    bool lookupRunning = false;
    QStringList events;
    QStringList inits; // "slot row"
    cLookupInterface bridge;
    // Declared after `bridge`, so the bridge is constructed first and the handler receives a
    // pointer to a live object.
    cLookUpHandler handler{&bridge};
};

QList<Row> rowsOf(const QStringList &domains)
{
    QList<Row> rows;
    for (qsizetype i = 0; i < domains.size(); ++i)
        rows << Row{QStringLiteral("u%1@").arg(i) + domains[i], domains[i]};
    return rows;
}

// The frame every pass is expected to queue: 'running 1' first, then any log and rule records,
// then 'finish' and 'running 0'.
const QString kStart = QStringLiteral("running 1");
const QString kEnd = QStringLiteral("finish");
const QString kStop = QStringLiteral("running 0");

// The scheduler's line for a started lookup: on channel 0 and ending in a carriage return.
QString logLine(const QString &address)
{
    return QStringLiteral("log 0 > MX Lookup <") + address + QStringLiteral(">\r");
}

TEST(LookupHandler, AnEmptyListQueuesOnlyTheFrame)
{
    TestSettings settings(1);
    ScriptedWindow w({});
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_EQ(w.handler.Last, 0);
    EXPECT_FALSE(w.lookupRunning);
}

TEST(LookupHandler, APassFromRowZeroStartsOneLookupAndStopsAtTheNextRow)
{
    TestSettings settings(0);
    ScriptedWindow w(rowsOf({"a.test", "a.test", "a.test", "b.test"}));
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u0@a.test"), kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"1 0"});
    EXPECT_EQ(w.handler.Last, 1);
}

TEST(LookupHandler, AResultNotYetArrivedStartsASecondLookupOfTheDomain)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "a.test", "a.test", "a.test", "b.test", "b.test", "b.test", "b.test",
                             "c.test"}));
    w.handler.Last = 5; // row 4 was handed out, its result has not arrived
    w.busy = {1};
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u5@b.test"), kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"2 5"});
    EXPECT_EQ(w.handler.Last, 8);
}

// The rows passed over with a second lookup of their domain are asked the
// rules first (unless already done): a row a rule decides is queued for it.
TEST(LookupHandler, RowsPassedOverWithALookupAreAskedTheRulesFirst)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "a.test", "a.test", "a.test", "b.test", "b.test", "b.test", "b.test",
                             "b.test", "c.test"}));
    w.handler.Last = 5; // row 4 was handed out, its result has not arrived
    w.busy = {1};
    // Row 6 is ruled and not done, so it gets 'rule 6'. Row 7 is not ruled. Row 8 is ruled but
    // done, so it is not asked. Row 9 is ruled but on c.test, where the pass stops, so Last ends
    // at 9.
    w.ruled = {6, 8, 9};
    w.rows[8].done = true; // decided already
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u5@b.test"), "rule 6", kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"2 5"});
    EXPECT_EQ(w.handler.Last, 9);
}

TEST(LookupHandler, DoneRowsArePassedOverInTheSamePass)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "a.test", "a.test", "a.test", "b.test", "b.test"}));
    for (int i = 0; i < 4; ++i)
        w.rows[i].done = true;
    // One pass walks over the four done rows and starts b.test's lookup.
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u4@b.test"), kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"1 4"});
    EXPECT_EQ(w.handler.Last, 5);
    // A list done to its end: the pass reaches the end at once.
    w.rows[4].done = w.rows[5].done = true;
    // With every row done, the walk reaches the list's end and Last equals the row count, 6.
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_EQ(w.handler.Last, 6);
}

TEST(LookupHandler, AllSlotsBusyLeavesTheRow)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "b.test"}));
    w.busy = {1, 2, 3};
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_TRUE(w.inits.isEmpty());
    EXPECT_EQ(w.handler.Last, 0);
}

// A list run keeps the lookup slots it started with, whatever the setting
// says meanwhile.
TEST(LookupHandler, TheRunKeepsItsSlotsWhateverTheSettingSays)
{
    TestSettings settings(1, 1);
    ScriptedWindow w(rowsOf({"a.test", "b.test"}));
    // handler.Slots decides how many slots the pass tries, not the setting. With 3 slots and slots
    // 1 and 2 busy, slot 3 starts row 0; with 1 slot and slot 1 busy, nothing starts even though
    // the setting says 10.
    w.handler.Slots = 3;
    w.busy = {1, 2};
    w.pass();
    EXPECT_EQ(w.inits, QStringList{"3 0"});

    settings.Prefs_MaxConnections = 10;
    ScriptedWindow v(rowsOf({"a.test", "b.test"}));
    v.handler.Slots = 1;
    v.busy = {1};
    v.pass();
    EXPECT_TRUE(v.inits.isEmpty());
}

TEST(LookupHandler, RulesDecideRowsAndTheNextSlotTakesTheNextRow)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "a.test", "a.test", "a.test", "a.test", "b.test", "c.test", "d.test",
                             "e.test"}));
    w.handler.Last = 5;
    w.ruled = {5, 6};
    EXPECT_EQ(w.pass(), (QStringList{kStart, "rule 5", "rule 6", logLine("u7@d.test"), kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"3 7"});
    EXPECT_EQ(w.handler.Last, 8);
}

TEST(LookupHandler, AnotherLookupMethodValueHandsOutNothing)
{
    TestSettings settings(2);
    ScriptedWindow w(rowsOf({"a.test"}));
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_EQ(w.handler.Last, 0);
}

TEST(LookupHandler, TheLogLineStandsAlsoWhenTheSlotIsMissing)
{
    TestSettings settings(1);
    ScriptedWindow w(rowsOf({"a.test", "b.test"}));
    w.nilSlots = {1};
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u0@a.test"), kEnd, kStop}));
    EXPECT_TRUE(w.inits.isEmpty());
    EXPECT_EQ(w.handler.Last, 1);
}

TEST(LookupHandler, AFailureEndsThePassNormallyAndTheNextPassGoesOn)
{
    // The connection count was raised in the preferences during the run: the
    // window knows three slots, the pass tries four.
    TestSettings settings(1, 4);
    // Catches the handler's log so that the failure's source and kind can be checked.
    LogCatcher log;
    ScriptedWindow w(rowsOf({"a.test", "b.test"}));
    w.busy = {1, 2, 3};
    // Asking about slot 4 throws OutOfBoundsException. The pass still queues 'finish' and 'running
    // 0' and leaves lookupRunning false.
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_FALSE(w.lookupRunning);
    EXPECT_TRUE(LogCatcher::has(QStringLiteral("[cLookUpHandler] Run (event)"),
                                QStringLiteral("Out of Bounds Exception")));
    // Freeing slot 3 lets the next pass start row 0 there, since the failed pass handed nothing
    // out.
    w.busy = {1, 2};
    EXPECT_EQ(w.pass(), (QStringList{kStart, logLine("u0@a.test"), kEnd, kStop}));
    EXPECT_EQ(w.inits, QStringList{"3 0"});

    // A window handler failing with another caught kind.
    w.bridge.handlers.EntryGetEmail = [](qint64) -> QString { throw NilObjectException(); };
    // A NilObjectException from the address query also ends in the normal frame and is logged
    // under the same source.
    EXPECT_EQ(w.pass(), (QStringList{kStart, kEnd, kStop}));
    EXPECT_TRUE(LogCatcher::has(QStringLiteral("[cLookUpHandler] Run (event)"),
                                QStringLiteral("Nil Object Exception")));
}

TEST(LookupInterface, WithoutHandlersQueriesAnswerEmptyValues)
{
    cLookupInterface bridge;
    EXPECT_EQ(bridge.SendEntryGetListCount(), 0);
    EXPECT_EQ(bridge.SendEntryGetDomain(0), QString());
    EXPECT_EQ(bridge.SendEntryGetCellValueStr(0, 10), QString());
    EXPECT_EQ(bridge.SendEntryGetEmail(0), QString());
    EXPECT_EQ(bridge.SendLookupGetNextDNSAddress(), QString());
    EXPECT_FALSE(bridge.SendEntryCheckWithRules(0));
    EXPECT_FALSE(bridge.SendLookupisRunning(1));
    EXPECT_FALSE(bridge.SendLookupIsNil(1));
    bridge.SendLookupResult(0, QString(), 500, QString(), false);
    bridge.SendLookupInit(1, 0);
    bridge.SendFinish();
    EXPECT_FALSE(bridge.IsEventImplemented(QStringLiteral("Finish")));
    bridge.handlers.Finish = [] {};
    EXPECT_TRUE(bridge.IsEventImplemented(QStringLiteral("Finish")));
    EXPECT_FALSE(bridge.IsEventImplemented(QStringLiteral("NoSuchEvent")));
}

TEST(LookupInterface, AHandlersFailurePassesToTheCallerUnchanged)
{
    cLookupInterface bridge;
    bridge.handlers.LookupisRunning = [](qint64) -> bool { throw OutOfBoundsException(); };
    EXPECT_THROW(bridge.SendLookupisRunning(7), OutOfBoundsException);
}

} // namespace
