// Taking results away: the full reset and the reset of the unfinished rows
// before a list run.

#include "run/verification_run.h"

#include "model/queue_model.h"
#include "run/run_support.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>


namespace {

bool isGoodResult(const QString &code)
{
    return code == QLatin1String("2") || code == QLatin1String("1");
}

} // namespace

void VerificationRun::Verify_Reset_Full()
{
    // A stop still marking its rows marks the rest and ends the run first.
    Verify_FinishCancelNow();
    QueueListModel &list = queueList();
    if (shownPage() == 0 && list.count() > 0) {
        list.resetEntries({}, &Queue);
        // Every row lost its result: a change of the document.
        Q_EMIT documentChanged();
    }
    List_MirrorToArray(-1, -1);
    forgetCounts();
    MainRetries = 0;
    Q_EMIT fullResetDone();
}

void VerificationRun::Verify_Reset_Errors()
{
    Verify_ResetErrorsBegin();
    while (!Verify_ResetErrorsShare(0, 0)) {
    }
}

void VerificationRun::Verify_ResetErrorsBegin()
{
    reset.atWork = true;
    reset.counting = true;
    reset.next = 0;
    reset.kept = 0;
    reset.counts = true;
    reset.shares = 0;
}

bool VerificationRun::Verify_ResetErrorsShare(int budgetMs, qint64 rowLimit)
{
    if (!reset.atWork)
        return true;
    ++reset.shares;
    QueueListModel &list = queueList();
    const std::vector<QueueEntry> &entries = list.entries();
    // The clock is read every so many rows; without a limit of rows a share
    // reads at least that many.
    constexpr qint64 kStride = 4096;
    QElapsedTimer clock;
    clock.start();
    qint64 left = rowLimit > 0 ? rowLimit : std::numeric_limits<qint64>::max();
    const auto spent = [&] { return budgetMs > 0 && clock.elapsed() >= budgetMs; };
    const qint64 rows = qint64(entries.size());
    if (reset.counting && !reset.counts) {
        reset.counting = false;
        reset.next = rows;
    }
    if (reset.counting) {
        while (reset.next < rows && left > 0) {
            const qint64 end = std::min(rows, reset.next + std::min(kStride, left));
            for (qint64 row = reset.next; row < end; ++row)
                reset.kept +=
                    runsupport::isFinalResult(entries[size_t(row)].cellText(EntryCell::kResultCode)) ? 1 : 0;
            left -= end - reset.next;
            reset.next = end;
            if (spent())
                left = 0;
        }
        if (reset.next < rows)
            return false;
        // Room for every kept result's address first: the set does not
        // grow step by step.
        Address_Checked.reserve(Address_Checked.size() + reset.kept);
        reset.counting = false;
        reset.next = rows;
    }
    const auto resetsRow = [](const QueueEntry &entry) {
        return !runsupport::isFinalResult(entry.cellText(EntryCell::kResultCode));
    };
    while (reset.next > 0 && left > 0) {
        const qint64 end = reset.next;
        const qint64 first = std::max(qint64(0), end - std::min(kStride, left));
        // The kept results from the last row up (of two rows with one
        // address the later one is counted), then the others reset.
        for (qint64 row = end - 1; row >= first; --row) {
            const QueueEntry &entry = entries[size_t(row)];
            const QString &code = entry.cellText(EntryCell::kResultCode);
            if (!runsupport::isFinalResult(code))
                continue;
            if (reset.counts && !Entry_Verified(entry.cellText(EntryCell::kAddress))) {
                (isGoodResult(code) ? Good_Count : Bad_Count) += 1;
                Status_Verified_Count += 1;
            }
            Status_Lookup_Count += 1;
        }
        list.resetEntriesIn(first, end, resetsRow, &Queue);
        left -= end - first;
        reset.next = first;
        if (spent())
            left = 0;
    }
    if (reset.next > 0)
        return false;
    reset.atWork = false;
    List_MirrorToArray(-1, -1);
    return true;
}

void VerificationRun::Verify_ResetErrorsLater()
{
    startShareNextTurn(Share::Reset, [this] {
        if (!reset.atWork)
            return;
        bool done = false;
        const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"),
                                                        CatchKinds::Common, [&] {
            done = Verify_ResetErrorsShare(reset.budgetMs, reset.rowLimit);
        });
        if (!shared) {
            reset.atWork = false;
            Status_Sorting = false;
            Verify_Finish();
            return;
        }
        if (done)
            Verify_FileReset();
        else
            Verify_ResetErrorsLater();
    });
}

void VerificationRun::setResultCounts(const listdisplay::ResultCounts &counts)
{
    Good_Count = counts.good;
    Bad_Count = counts.bad;
    Error_Count = counts.unable;
    Status_Verified_Count = counts.verified;
}

listdisplay::ResultCounts VerificationRun::resultCounts() const
{
    return listdisplay::ResultCounts{Good_Count, Bad_Count, Error_Count, Status_Verified_Count};
}

void VerificationRun::forgetCounts()
{
    setResultCounts({});
    Status_Lookup_Count = 0;
    Status_CurrentEntry = 0;
    Address_Checked.clear();
}
