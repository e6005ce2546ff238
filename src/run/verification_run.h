#pragma once

// The verification run of a document window: what a run holds between its
// start and its end, apart from the window that shows it. The window holds
// one run (DocumentState::RunControl) for its whole life; a new run starts
// over in it.
//
// The run holds the list's mirror, the connection slots (MailVerifier) and
// the lookup slots (Lookup), both schedulers, the counters and flags of the
// run, the input page and typed address it was started on, the pacing timer
// and the watchdog, and the connection log's file. It answers the workers'
// bridges, applies the user's rules, turns every outcome into the row's
// cells and the counters, and lives the run from its start to its end or
// the user's stop. What it shows, it tells its window through its signals
// (the Q_SIGNALS block below); what only the window knows, it asks through
// WindowAnswers. Main thread only: the schedulers, the slots' start and
// every query of the workers run there; the lookup slots' threads read
// nothing of the run.
//
// No widgets: the run uses QtCore and QtNetwork only.

#include "loading/address_base.h"
#include "model/entry_mirror.h"
#include "model/list_display.h"
#include "model/lookup_row_writes.h"
#include "model/queue_entry.h"
#include "run/connection_log.h"

#include <QObject>
#include <QTimer>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MainSettings;
class QueueListModel;
class TextTable;
class WorkerQueue;
class cLookUp;
class cLookUpHandler;
class cLookupInterface;
class cVerifier;
class cVerifierHandler;
class cVerifierInterface;
namespace platform {
class ProcessActivity;
class ProcessInfo;
} // namespace platform

class VerificationRun : public QObject {
    Q_OBJECT
public:
    explicit VerificationRun(QObject *parent = nullptr);
    ~VerificationRun() override;
    VerificationRun(const VerificationRun &) = delete;
    VerificationRun &operator=(const VerificationRun &) = delete;

    // --- The list and its mirror ------------------------------------------------------
    // The document's address list the run works on; the window attaches its
    // list once, before any run (DocumentState does so when it is made).
    void attachList(QueueListModel &list) { m_list = &list; }
    QueueListModel &queueList() { return *m_list; }
    const QueueListModel &queueList() const { return *m_list; }
    // The entry mirror the workers read, and its row bound: the list's row
    // count as last taken (Interface_UI_To_Params).
    //   - Handlers write cells through Entry_Update, which writes the list
    //     cell and then copies that one cell into Queue, so during a run the
    //     workers see every change as soon as it is made.
    //   - Writes made to the list alone (additions by the loader, a document
    //     being read, removals, a sort, the marks of a cancelled run) reach
    //     Queue at its next rebuild, List_MirrorToArray(-1, -1), made when a
    //     list run is set up, when it ends, when the watchdog hands rows
    //     back, after the resets and when loading ends.
    //   - The workers' queries read Queue through Queue_Get and
    //     Queue_GetNumber, under the row bound Queue_ListCount.
    EntryMirror Queue;
    qint64 Queue_ListCount = 0;
    // (-1, -1): empties Queue and copies every row of the list; (row, -1):
    // copies the 21 cells of that row; (row, column): copies that cell.
    // Queue is first sized to the list's row count by 21 cells, keeping the
    // rows it holds. Failures (a row or column Queue cannot hold) are logged
    // under "[Dlg_Main] List_MirrorToArray (method)".
    void List_MirrorToArray(qint64 row, qint64 column);
    // Sets the list's cell (row, column) to text, then copies that cell into
    // Queue. A row or cell the list does not hold throws
    // OutOfBoundsException and leaves Queue untouched.
    void Entry_Update(qint64 row, qint64 column, const QString &text);
    // Queue_ListCount := the list's row count.
    void Interface_UI_To_Params();
    // The workers' reading of the mirror: Queue's cell (row, column) for a
    // row from 0 to Queue_ListCount - 1; the empty text for any other row and
    // for a row or column that Queue does not hold.
    QString Queue_Get(qint64 row, qint64 column) const;
    // The numeric value of that cell, 0 where Queue_Get gives the empty text.
    qint64 Queue_GetNumber(qint64 row, qint64 column) const;

    // --- The slots and the schedulers ----------------------------------------------
    // The verifier slots of the current run, numbered from 1; element 0 is
    // not used. A new run holds element 0 only, with no object.
    std::vector<std::unique_ptr<cVerifier>> MailVerifier;
    // The MX lookup slots of the current run, numbered from 1 like MailVerifier.
    std::vector<std::unique_ptr<cLookUp>> Lookup;
    // The schedulers, made when the window opens (Interface_Init).
    std::unique_ptr<cVerifierHandler> VerifierHandler;
    std::unique_ptr<cLookUpHandler> LookUpHandler;
    // Makes both schedulers for the window's bridges, with no run going.
    void makeSchedulers(cVerifierInterface *verifierBridge, cLookupInterface *lookupBridge);
    // Closing, in two steps so that every thread of the window winds down
    // together: first the lookup slots are asked to stop; then every slot
    // and both schedulers go (the lookups' threads joined, the verifiers'
    // connections closed, the schedulers' deliveries ended) and the run's
    // activity ends. The slot arrays keep element 0 only, without object.
    void requestSlotsStop();
    void releaseSlots();
    // The row of Main::DNSServers the DNS-server rotation takes next.
    qint64 DNSServerIndex = 1;
    // The next DNS server of a lookup: the enabled rows of the servers'
    // table (address, "1") in turn from DNSServerIndex on, back to the first
    // row once none is left; defaultServer where the row's address is not a
    // dotted IPv4 address or no row is enabled.
    QString LookupInterface_LookupGetNextDNSAddress(const TextTable &servers, const QString &defaultServer);

    // --- The timers ------------------------------------------------------------------
    // The pacing timer of a list run (each tick starts an idle scheduler)
    // and the watchdog; off until a run gives them their periods. The
    // window registers them under these names, with its controls.
    QTimer *Timer1() const { return m_timer1; }
    QTimer *VerifierTimeout() const { return m_verifierTimeout; }
    // The work of a run spread over turns of the event loop, each share of
    // it on a timer of its own, owned by the run.
    enum class Share {
        Reset,        // the reset at a run's start
        SlotDelivery, // the slots' queued records
        EndCount,     // the count of a list run's end
        Cancel,       // the marks of the user's stop
        LookupRows,   // a lookup result's rows
    };
    // The next share at the next turn of the event loop. The share's timer
    // is made on first use, with the work it is given then.
    void startShareNextTurn(Share share, const std::function<void()> &work);
    // No more share comes (a share already under way ends).
    void stopShare(Share share);
    // Whether the share's next turn is waiting.
    bool shareWaiting(Share share) const;

    // --- The slots as the schedulers see them ---------------------------------------
    // A slot number past the array (the connection count raised during a
    // run) reads as an empty connection slot, so the scheduler hands it
    // nothing, and as a busy, empty lookup slot, so it starts nothing on it.
    cVerifier *verifierSlot(qint64 slot) const;
    bool VerifierInterface_VerifierIsNil(qint64 slot) const;
    bool VerifierInterface_VerifierIsConnected(qint64 slot) const;
    bool VerifierInterface_VerifierIsDone(qint64 slot) const;
    bool VerifierInterface_VerifierIsLocked(qint64 slot) const;
    void VerifierInterface_VerifierPoll(qint64 slot);
    void VerifierInterface_VerifierLock(qint64 slot);
    void VerifierInterface_VerifierSetRetries(qint64 slot, qint64 count);
    // Finishes the slot's connection and hands on what it has queued.
    void VerifierInterface_VerifierClose(qint64 slot);
    bool LookupInterface_LookupIsNil(qint64 slot) const;
    // A missing lookup object of a slot within the array throws
    // NilObjectException.
    bool LookupInterface_LookupisRunning(qint64 slot) const;
    // The schedulers report whether they run.
    void VerifierInterface_VerifierHandlerRunning(bool running) { VerifierRunning = running; }
    void LookupInterface_LookupHandlerRunning(bool running) { LookupRunning = running; }

    // --- The verifier side's handlers ---------------------------------------------
    // The bridges of the window the run belongs to (either may be null): a
    // connection slot reports through the verifier bridge. Handed over once,
    // when the window has made them.
    void attachBridges(cVerifierInterface *verifier, cLookupInterface *lookup);
    cVerifierInterface *verifierBridge() const { return m_verifierBridge; }
    cLookupInterface *lookupBridge() const { return m_lookupBridge; }
    // The bridge's queries, answered from the mirror Queue within its bound.
    // A row that waits for its domain's lookup result is written before it
    // is read (writeLookupRowsThrough). A cell number that is no cell
    // throws OutOfBoundsException.
    QString VerifierInterface_EntryGetCellValueStr(qint64 row, qint64 column);
    QString VerifierInterface_EntryGetStatus(qint64 row);
    QString VerifierInterface_EntryGetEmail(qint64 row);
    QString VerifierInterface_EntryGetDomain(qint64 row);
    qint64 VerifierInterface_EntryGetRetries(qint64 row);
    qint64 VerifierInterface_EntryGetListCount();
    // Row -1 (the typed address): whether it has its result.
    bool VerifierInterface_EntryIsVerified(qint64 row);
    // The setters of a list row during a run; other rows, and every row once
    // the run has ended, are left alone.
    void VerifierInterface_EntryUpdateProgress(qint64 row, const QString &text);
    void VerifierInterface_EntrySetStatus(qint64 row, const QString &text);
    void VerifierInterface_EntrySetRetries(qint64 row, qint64 count);
    // A row that the server's end of a session left unanswered waits for
    // the scheduler again, with the retry count given back.
    void VerifierInterface_EntryRequeue(qint64 row, qint64 retries);
    // The row being worked on: shown (rowShown); counted as the current
    // entry (countsChanged); named on the status line (statusText).
    void VerifierInterface_EntrySelect(qint64 row);
    void VerifierInterface_UpdateEntryNum(qint64 row);
    void VerifierInterface_EntryUpdateStatus(qint64 row);
    // A connection's log line: logged (ShowLog), and a sign of life that
    // restarts an armed watchdog.
    void VerifierInterface_UpdateLog(const QString &text, qint64 channel);
    // Starts the slot's connection on the row (none once the run has
    // ended). A slot out of the array or a row out of the mirror throws
    // OutOfBoundsException, a slot without its object NilObjectException.
    void VerifierInterface_VerifierInit(qint64 slot, qint64 row);
    // A verdict or an error of the SMTP engine: the row's cells, picture
    // and result code (or the typed address's result line and picture) and
    // the run's counters, once per address; the last row's ends the run.
    void VerifierInterface_VerifyResult(qint64 row, const QString &text, qint64 code, const QString &response);
    void VerifierInterface_VerifyError(qint64 row, qint64 errorCode, qint64 retries);
    // The watchdog: armed once the scheduler has handed out the last row
    // while results are missing; on firing it frees the slots and sends the
    // rows still in progress round again, or ends the run.
    void VerifierInterface_VerifierActivateTimeout(qint64 row);
    void VerifierTimeout_Action();

    // --- Counters and flags --------------------------------------------------------
    // List rows with their final result code in the current run.
    qint64 Status_Verified_Count = 0;
    // How often the watchdog has acted in the current run.
    qint64 MainRetries = 0;
    // The lookup side is busy (the pacing timer leaves the lookup scheduler alone).
    bool LookupRunning = false;
    // The verifier scheduler reports that it runs.
    bool VerifierRunning = false;
    // Distinct addresses counted valid or looks valid / bad or looks bad /
    // unable to test.
    qint64 Good_Count = 0;
    qint64 Bad_Count = 0;
    qint64 Error_Count = 0;
    // The lookup results counted in the current run.
    qint64 Status_Lookup_Count = 0;
    // The row being verified, as last reported by the verifier scheduler.
    qint64 Status_CurrentEntry = 0;
    // A verification run is going on.
    bool Status_Processing = false;
    // The list is being sorted by domain before a run.
    bool Status_Sorting = false;
    // The single-address test's raw DNS reply and the mail server's reply
    // (or the deciding rule's note).
    QString Status_SingleEntryLookupResult;
    QString Status_SingleEntrySMTPResponse;
    // The distinct addresses already counted in the current run
    // (Entry_Verified): their keys (AddressBase::keyOf).
    AddressKeys Address_Checked;
    // The result counters as one set of figures: those counted from the
    // rows of a list or kept for the typed address (valid, bad, unable to
    // test, and the rows with a final result), and what they show now.
    void setResultCounts(const listdisplay::ResultCounts &counts);
    listdisplay::ResultCounts resultCounts() const;
    // The list the counters were about goes: its figures, the addresses
    // counted, the lookups and the row being verified are forgotten.
    void forgetCounts();
    // False the first time an address (letter case ignored) is asked in a
    // run, which records it; true afterwards.
    bool Entry_Verified(const QString &address);

    // --- What the run was started on -----------------------------------------------
    // The input page the run was started on (0 the list, 1 the typed
    // address). The end, the cancel and the watchdog act on this page, not on
    // the page shown when they run: switching pages during a run must not
    // turn a single test into a list run.
    int page = 0;
    // The typed address and its mail exchangers, taken when the run started
    // and when its lookup answered; the address field is read-only meanwhile.
    QString singleAddress;
    QString singleExchangers;
    // The attempt number of the typed address's current connection; an error
    // reported with a higher number starts the next attempt.
    qint64 singleAttempt = 0;

    // --- The run's work spread over turns of the event loop --------------------------
    // The run's start waits for its sort by domain.
    bool sortAtWork = false;
    // The reset at a run's start (Verify_Reset_Errors) goes in shares over
    // turns of the event loop: first every row is read for the kept
    // results (room is made for their addresses), then from the last row
    // up the kept ones are counted and the others reset. The window shows
    // the start meanwhile (Status_Sorting), as it does while the rows are
    // sorted; the sort follows the last share.
    struct Reset {
        bool atWork = false;
        bool counting = true; // the first pass
        qint64 next = 0;      // counting: the next row; then: the rows below it are left
        qsizetype kept = 0;
        // Whether the kept results' addresses are counted (the set of
        // counted addresses, good, bad, verified); a stop's end counts the
        // results from the list again.
        bool counts = true;
        qint64 shares = 0;
        int budgetMs = 20;
        qint64 rowLimit = 0;
    };
    Reset reset;
    // The most time in milliseconds (at least 1) and records (0: no limit)
    // of one delivery of the workers' records, taken by the slots of the
    // next run.
    void setDeliveryLimits(int budgetMs, int records);
    int deliveryBudgetMs() const { return m_deliveryBudgetMs; }
    int deliveryLimit() const { return m_deliveryLimit; }
    // The most time in milliseconds (at least 1) and rows (0: no limit) of
    // one share of the reset at a run's start.
    void setResetLimits(int budgetMs, qint64 rows);
    // The pacing tick's deliveries start with the slot after this one.
    size_t deliveryTurn = 0;
    // The end of a list run: its figures counted a share at a time, then
    // the rest of the end, whose status line is kept after a stop.
    listdisplay::ResultCountInShares endCount;
    bool endCountAtWork = false;
    bool endKeepsStatus = false;
    // The user's stop on a long list marks its rows a share at a time
    // within the run's delivery limits (the row limit, then the budget, the
    // first share at least 4,096 rows), then ends the run.
    bool cancelAtWork = false;
    qint64 cancelNext = 0;
    qint64 cancelShares = 0;
    // The marked rows' second pass (the open ones closed, as the end does)
    // is under way; done, the end leaves them as they are.
    bool cancelClosing = false;
    bool cancelRowsClosed = false;
    // Set while the user's stop ends the run: the status line keeps the
    // cancel message.
    bool finishKeepsStatus = false;
    // A domain's lookup result reaches its rows a share at a time during a
    // run (model/lookup_row_writes.h): a share when it arrives, then one a
    // timer tick within the run's delivery limits; the verifier side's
    // queries first write the rows up to the one they read; the run's end
    // writes what is left.
    LookupRowWrites lookupRows;

    // --- The run's life: its start, its resets, its end and the user's stop -----------
    // (run_start.cpp, run_resets.cpp, run_finish.cpp.) The window hands its
    // commands of these names on to the run; what they show, the window
    // shows on the signals below.
    //
    // What the run asks its window, which answers; without an answer, the
    // default.
    struct WindowAnswers {
        // The input page shown (0 the list, 1 the typed address); 0.
        std::function<int()> shownPage;
        // The typed address; empty.
        std::function<QString()> typedAddress;
        // Whether a run is refused now (a load, a save, a sort...); false.
        std::function<bool()> refusesRun;
        // A new lookup slot for a run (tests give theirs another DNS kit); a
        // plain one.
        std::function<std::unique_ptr<cLookUp>()> newLookupSlot;
    };
    void setWindowAnswers(WindowAnswers answers) { m_answers = std::move(answers); }
    int shownPage() const { return m_answers.shownPage ? m_answers.shownPage() : 0; }
    // Starts a run on the input page shown: the list (Verify_File) or the
    // typed address (Verify_Single). Does nothing while the window refuses
    // a run, on an empty list, or for a typed address that fails the syntax
    // test. A failure while starting ends the run (Verify_Finish).
    void Verify_Start();
    void Verify_File();
    void Verify_Single(qint64 row, const QString &address);
    // Sorts the list by domain (cell 9). A list of List_SortInBackgroundFrom
    // rows or more is sorted by the window's sorter on its threads
    // (runSortAsked; sortAtWork, Status_Sorting meanwhile); the window hands
    // the order to the list and goes on with Verify_FileSorted.
    void Verify_Sort();
    qint64 List_SortInBackgroundFrom = 50'000;
    // The rest of Verify_File once the rows are in order: the mirror, the
    // pacing timer and the watchdog's period.
    void Verify_FileSorted();
    // A run whose start still resets or sorts its rows makes the rest now
    // (runSortNowAsked for the sort); the caller ends the run next.
    void Verify_FinishStartNow();
    // The pacing tick: starts an idle scheduler, hands on the slots' records.
    void Timer1_Action();
    // A new lookup slot for a run (WindowAnswers::newLookupSlot).
    std::unique_ptr<cLookUp> Verify_NewLookupSlot();
    static bool Address_isValid(const QString &address);
    // Every row back to untested (on the list's page), the mirror copied
    // again, the counters and the counted addresses cleared; a stop still
    // marking its rows ends first (fullResetDone then).
    void Verify_Reset_Full();
    // The rows without a final result back to untested; the kept ones counted.
    void Verify_Reset_Errors();
    // The reset at a run's start in shares (see Reset): the first share, one
    // share within the limits (none with budgetMs <= 0; true once the reset
    // is done and the mirror copied again), the next share at the next turn
    // of the event loop.
    void Verify_ResetErrorsBegin();
    bool Verify_ResetErrorsShare(int budgetMs, qint64 rowLimit);
    void Verify_ResetErrorsLater();
    // Ends the run (or does the idle state's part again when none runs). The
    // figures of a list run's end are counted from the rows a share at a
    // time, within the delivery limits (endCountAtWork meanwhile).
    void Verify_Finish();
    // Counts what is left of the end's figures now and ends the run.
    void Verify_FinishCountNow();
    // The user's stop: marks the unfinished rows cancelled (a long list's a
    // share at a time, cancelAtWork meanwhile), finishes the slots, then
    // Verify_Finish.
    void Verify_Cancel();
    // A stop still marking its rows marks the rest and ends the run now.
    void Verify_FinishCancelNow();
    // What the run shows during the scope of the object is drawn once, at
    // its end (displayBatchBegins, displayBatchEnds).
    class DisplayBatch {
    public:
        explicit DisplayBatch(VerificationRun &run) : m_run(run) { Q_EMIT m_run.displayBatchBegins(); }
        ~DisplayBatch() { Q_EMIT m_run.displayBatchEnds(); }
        DisplayBatch(const DisplayBatch &) = delete;
        DisplayBatch &operator=(const DisplayBatch &) = delete;

    private:
        VerificationRun &m_run;
    };

    // --- Reports made once -----------------------------------------------------------
    // Rule patterns found invalid; each is reported once per window.
    QSet<QString> invalidRulePatterns;
    // The connection-log file could not be written; reported once until a
    // line reaches it again.
    bool logFileFailing = false;
    // The connection log's file, kept open while lines come.
    std::unique_ptr<connectionlog::Writer> logWriter = std::make_unique<connectionlog::Writer>();
    // The time of the log's lines.
    connectionlog::LineClock logClock;

    // --- The lookup side (run_lookup.cpp) -------------------------------------------------
    // The lookup scheduler's queries, answered from the mirror Queue under
    // its row bound.
    qint64 LookupInterface_EntryGetListCount();
    QString LookupInterface_EntryGetDomain(qint64 row);
    // A cell that is not one throws OutOfBoundsException; a row whose
    // domain's result is on its way reads as looked up.
    QString LookupInterface_EntryGetCellValueStr(qint64 row, qint64 column);
    QString LookupInterface_EntryGetEmail(qint64 row);
    // Whether a rule decides the row's address (nothing is written).
    bool LookupInterface_EntryCheckWithRules(qint64 row);
    // The holding rules written into the row, unless it holds a rule's
    // verdict already.
    void LookupInterface_EntryCheckWithRulesUpdateUI(qint64 row);
    void LookupInterface_UpdateLog(const QString &text, qint64 channel);
    // The end of a lookup pass: once every row has its result, the run ends.
    void LookupInterface_Finish();
    // Starts the lookup of the row's domain on the slot (nothing after the
    // run's end); failures are written to the system log.
    void LookupInterface_LookupInit(qint64 slot, qint64 row);
    // The next DNS server from the settings' table and default server.
    QString LookupInterface_LookupGetNextDNSAddress();
    // A lookup's result: for the typed address (row -1) its test goes on or
    // ends; for a list row, the rows of its domain get it (during a run a
    // share at a time, see lookupRows).
    void LookupInterface_LookupResult(qint64 row, const QString &hosts, qint64 code, const QString &raw, bool failed);
    // The lookup rows still waiting up to the row, or all of them, written now.
    void writeLookupRowsThrough(qint64 row);
    void writeAllLookupRows();

    // --- The rules (run_rules.cpp) --------------------------------------------------------
    // Tries the active rules on the address; with apply, writes each holding
    // rule's decision into the row (or the typed address's result). True when
    // a rule that decides (mark "0" or "1") holds.
    bool CheckWithRules(qint64 row, const QString &address, bool apply);
    // Whether the wildcard value matches the address (mode 0 anywhere, 1 at
    // the start, 2 at the end, 3 whole); false for a value that makes no
    // valid pattern.
    static bool RegexSearch(const QString &address, const QString &value, int mode);
    // Whether a list row holds the verdict of a user rule (its server cell
    // reads "Rules" and its result is valid or bad).
    bool holdsRuleVerdict(qint64 row) const;

    // --- The connection log (connection_log.cpp) --------------------------------------------
    // One connection-log line: to the day's file when that setting is on
    // (gathered during a run, at once outside one), then to the window's
    // console (consoleLine).
    void ShowLog(const QString &text, qint64 channel);
    // A failed write of the file is reported once, until a line reaches it again.
    void noteLogFileWrite(bool written);
    // Writes the lines a run has gathered to the day's file.
    void ConnectionLog_Flush();

    // --- The system's activity -------------------------------------------------------
    // The activity that keeps the system awake during a run, and the
    // process-information object it was begun through.
    std::unique_ptr<platform::ProcessActivity> gProcess_Activity;
    platform::ProcessInfo *gProcess_Info = nullptr;

Q_SIGNALS:
    // What the run tells its window, which shows it: the run shows nothing
    // itself. The window connects these when it is made; each is delivered
    // at once (the window's slot runs before emit returns), so the run reads
    // back what the window's counting settled.
    //
    // The row the run works on now: the window selects it and brings it into
    // view.
    void rowShown(qint64 row);
    // The run's counts changed: the window shows them again (badges, summary,
    // chart, progress).
    void countsChanged();
    // A row got its first result and a refresh of the counts follows at once:
    // the window settles the verified count only.
    void countsSettled();
    // The status line's text.
    void statusText(const QString &text, bool isError);
    // The typed address's result line, and its picture (None: no picture).
    void singleResult(const QString &line, bool isError);
    void singlePicture(EntryPicture picture);
    // The run changed the document (its rows or results).
    void documentChanged();
    // The run has ended; the window shows its idle state.
    void finished();
    // A connection-log line as the console shows it (its prefix and escapes
    // made, the file already written): the run's log line.
    void consoleLine(const QString &line);
    // The progress bar's value, in percent of the list.
    void progressShown(int percent);
    // The watchdog fired: the window beeps.
    void beepAsked();
    // A batch of news begins and ends (batches nest): what the run shows
    // meanwhile is drawn once, at the outermost end.
    void displayBatchBegins();
    void displayBatchEnds();
    // A rule decided an address: the window is drawn again.
    void repaintAsked();

    // The run's life: its start, its resets, its end and the user's stop.
    // The run has started: the window shows its running view (the toolbar,
    // the progress, the typed address read-only).
    void started();
    // A list run is set up: the window shows its progress view.
    void listRunShown();
    // The run's sort by domain begins and ends (the window's busy bar).
    void sortStarting();
    void sortEnded();
    // The typed address's test begins: its result line, picture and the
    // status line are emptied.
    void singleStarting();
    // The full reset is made: the window clears its logs and shows the
    // figures (on the typed address's page it forgets that page's counts).
    void fullResetDone();
    // The run's end begins: the window leaves its running view (the
    // progress, the instructions, the typed address editable again, the list
    // drawn).
    void ending();
    // The user's stop: no second stop (a list run still marks its rows; any
    // other run's toolbar is idle again).
    void stopped();
    // The stop's rows are marked: the toolbar is idle again.
    void stopMarked();
    // The run changed what the menus offer: the window refreshes them.
    void menusChanged();
    // What the run asks of its window: the counters counted again from the
    // list (Interface_CountResults), the typed address's page keeping its
    // own counts (Interface_KeepSingleCounts); the window's sorter sorting
    // the rows by domain for the run on its threads, or taking the order of
    // the sort at work now.
    void countResultsAsked();
    void keepSingleCountsAsked();
    void runSortAsked();
    void runSortNowAsked();

private:
    // The verifier side's steps (run_results.cpp, run_verify.cpp).
    bool inListDuringRun(qint64 row) const;
    void restartWatchdog();
    bool endIfListComplete(qint64 row, bool rowBeyondEnds);
    void countNewlyFinal(qint64 row, const QString &before);
    void countLateResult(qint64 row);
    void singleVerifyResult(const QString &text, qint64 code, const QString &response, bool isError);
    void listVerifyResult(qint64 row, const QString &text, qint64 code, const QString &response,
                          EntryPicture picture);
    void singleVerifyError(qint64 errorCode, qint64 retries);
    void listVerifyError(qint64 row, qint64 errorCode, qint64 retries);
    // The lookup side and the rules (run_lookup.cpp, run_rules.cpp).
    void listLookupResult(qint64 row, const QString &hosts, qint64 code, const QString &raw);
    void writeLookupResult(qint64 row, const QString &hosts, qint64 code, const QString &rawTag);
    bool writeWaitingLookupRow(qint64 row, const LookupRowWrites::Result &result);
    void writeLookupRowsShare();
    void singleLookupResult(const QString &hosts, qint64 code, const QString &raw, bool failed);
    void applyRule(qint64 row, const QString &address, qint64 rule, bool valid);
    // The row's share of the progress bar, shown.
    void showProgress();
    cVerifierInterface *m_verifierBridge = nullptr;
    cLookupInterface *m_lookupBridge = nullptr;

    QueueListModel *m_list = nullptr;
    QTimer *m_timer1 = nullptr;
    QTimer *m_verifierTimeout = nullptr;
    std::array<QTimer *, 5> m_shareTimers{};
    WindowAnswers m_answers;
    // A run's slot queue: its replays are batches of news, its deliveries
    // within the run's limits.
    void Verify_DeliveriesOf(WorkerQueue &queue);
    // Delivers what the connection slots have queued, within one delivery's
    // limits; what is left comes with a delivery at the next turn.
    void Verify_DeliverSlotRecords();
    // The rest of Verify_File after the reset: the sort by domain.
    void Verify_FileReset();
    // Set while the user's stop ends the run (finishKeepsStatus).
    struct FinishKeepsStatus {
        explicit FinishKeepsStatus(bool &flag) : m_flag(flag) { m_flag = true; }
        ~FinishKeepsStatus() { m_flag = false; }
        FinishKeepsStatus(const FinishKeepsStatus &) = delete;
        FinishKeepsStatus &operator=(const FinishKeepsStatus &) = delete;
        bool &m_flag;
    };
    // The end of a list run: its figures counted a share at a time, then the
    // rest of the end (Verify_Ended), whose status line is kept after a stop.
    void Verify_CountEndShare();
    void Verify_Ended(bool keepStatus);
    // The workers stop: timers off, held records delivered, no lookup
    // reports any more, every connection finished and closed.
    void Verify_StopWorkers();
    // A row left open at the run's end ends unable to test.
    bool Verify_CloseOpenRow(QueueEntry &entry);
    void Verify_CancelShare();
    void Verify_CancelMarked();
    void finishVerifierSlots();

    int m_deliveryBudgetMs = 20;
    int m_deliveryLimit = 0;
};
