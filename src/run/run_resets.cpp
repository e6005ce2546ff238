// Taking results and entries away: the full reset, the reset of the
// unfinished rows before a list run, and the removal of rows.

#include "document/dlg_main.h"

#include "app/gui/shell_services.h"
#include "widgets/list_box.h"
#include "run/run_support.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>

#include <algorithm>
#include <limits>


namespace {

bool isGoodResult(const QString &code)
{
    return code == QLatin1String("2") || code == QLatin1String("1");
}

} // namespace

void Dlg_Main::Verify_Reset_Full()
{
    // A stop still marking its rows marks the rest and ends the run first.
    Verify_FinishCancelNow();
    QueueListModel &list = queueList();
    if (requireControl(PagePanel_Input()).currentIndex() == 0 && list.count() > 0) {
        list.resetEntries({}, &Queue);
        // Every row lost its result: a change of the document.
        Document_HasChanged(true);
    }
    List_MirrorToArray(-1, -1);
    requireControl(ED_Log()).clear();
    requireControl(ED_ServerResponse()).clear();
    RunControl.Status_Verified_Count = 0;
    RunControl.Status_Lookup_Count = 0;
    RunControl.Status_CurrentEntry = 0;
    RunControl.Good_Count = 0;
    RunControl.Bad_Count = 0;
    RunControl.Error_Count = 0;
    RunControl.MainRetries = 0;
    RunControl.Address_Checked.clear();
    // A reset on the typed address's page forgets its counts too.
    if (requireControl(PagePanel_Input()).currentIndex() == 1)
        m_singleCounts = {};
    Interface_UpdateResults(false);
    Chart_UpdateLinear();
    Chart_Update();
}

void Dlg_Main::Verify_Reset_Errors()
{
    Verify_ResetErrorsBegin();
    while (!Verify_ResetErrorsShare(0, 0)) {
    }
}

void Dlg_Main::Verify_ResetErrorsBegin()
{
    RunControl.reset.atWork = true;
    RunControl.reset.counting = true;
    RunControl.reset.next = 0;
    RunControl.reset.kept = 0;
    RunControl.reset.counts = true;
    RunControl.reset.shares = 0;
}

bool Dlg_Main::Verify_ResetErrorsShare(int budgetMs, qint64 rowLimit)
{
    if (!RunControl.reset.atWork)
        return true;
    ++RunControl.reset.shares;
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
    if (RunControl.reset.counting && !RunControl.reset.counts) {
        RunControl.reset.counting = false;
        RunControl.reset.next = rows;
    }
    if (RunControl.reset.counting) {
        while (RunControl.reset.next < rows && left > 0) {
            const qint64 end = std::min(rows, RunControl.reset.next + std::min(kStride, left));
            for (qint64 row = RunControl.reset.next; row < end; ++row)
                RunControl.reset.kept +=
                    runsupport::isFinalResult(entries[size_t(row)].cellText(EntryCell::kResultCode)) ? 1 : 0;
            left -= end - RunControl.reset.next;
            RunControl.reset.next = end;
            if (spent())
                left = 0;
        }
        if (RunControl.reset.next < rows)
            return false;
        // Room for every kept result's address first: the set does not
        // grow step by step.
        RunControl.Address_Checked.reserve(RunControl.Address_Checked.size() + RunControl.reset.kept);
        RunControl.reset.counting = false;
        RunControl.reset.next = rows;
    }
    const auto resetsRow = [](const QueueEntry &entry) {
        return !runsupport::isFinalResult(entry.cellText(EntryCell::kResultCode));
    };
    while (RunControl.reset.next > 0 && left > 0) {
        const qint64 end = RunControl.reset.next;
        const qint64 first = std::max(qint64(0), end - std::min(kStride, left));
        // The kept results from the last row up (of two rows with one
        // address the later one is counted), then the others reset.
        for (qint64 row = end - 1; row >= first; --row) {
            const QueueEntry &entry = entries[size_t(row)];
            const QString &code = entry.cellText(EntryCell::kResultCode);
            if (!runsupport::isFinalResult(code))
                continue;
            if (RunControl.reset.counts && !Entry_Verified(entry.cellText(EntryCell::kAddress))) {
                (isGoodResult(code) ? RunControl.Good_Count : RunControl.Bad_Count) += 1;
                RunControl.Status_Verified_Count += 1;
            }
            RunControl.Status_Lookup_Count += 1;
        }
        list.resetEntriesIn(first, end, resetsRow, &Queue);
        left -= end - first;
        RunControl.reset.next = first;
        if (spent())
            left = 0;
    }
    if (RunControl.reset.next > 0)
        return false;
    RunControl.reset.atWork = false;
    List_MirrorToArray(-1, -1);
    return true;
}

void Dlg_Main::Verify_ResetErrorsLater()
{
    RunControl.startShareNextTurn(VerificationRun::Share::Reset, [this] {
        if (!RunControl.reset.atWork)
            return;
        bool done = false;
        const bool shared = runsupport::completesOrLogs(QStringLiteral("[Dlg_Main] Verify_File (method)"),
                                                        CatchKinds::Common, [&] {
            done = Verify_ResetErrorsShare(RunControl.reset.budgetMs, RunControl.reset.rowLimit);
        });
        if (!shared) {
            RunControl.reset.atWork = false;
            RunControl.Status_Sorting = false;
            Verify_Finish();
            return;
        }
        if (done)
            Verify_FileReset();
        else
            Verify_ResetErrorsLater();
    });
}

// Rows are never removed while a run, a load, the sort of a run or a save is
// under way: the workers hold row numbers, and a removal would let results
// land on other entries.
void Dlg_Main::Entry_Remove(qint64 row)
{
    if (List_RefusesChange(ListChange::Remove))
        return;
    Workers_DeliverLateReports();
    QueueListModel &list = queueList();
    const qint64 rowsBefore = list.count();
    if (row == -1) {
        const QScopedValueRollback<bool> locked(isControlLocked, true);
        std::vector<qint64> rows;
        QStringList addresses;
        if (const QItemSelectionModel *selection = requireControl(LB_Queue()).selectionModel()) {
            for (const QModelIndex &index : selection->selectedRows()) {
                rows.push_back(index.row());
                addresses.append(list.cell(index.row(), EntryCell::kAddress));
            }
        }
        gAddressBase.remove(addresses);
        list.removeEntriesAt(rows);
    } else {
        const QString address = list.cell(row, EntryCell::kAddress);
        gAddressBase.remove(address);
        list.removeEntries(row, 1);
    }
    const bool removed = list.count() != rowsBefore;
    if (list.count() == 0)
        gAddressBase.clear();
    // The rows that went are a change of the document.
    if (removed)
        Document_HasChanged(true);
    Interface_UpdateListCount();
    requireControl(ST_Items()).setVisible(true);
    Interface_UI_To_Params();
    // The counters count the rows that are left; the details pane shows the
    // row now selected (none), not a row that went.
    Interface_CountResults();
    Interface_UpdateResults(false);
    Entry_ShowResultDetails();
    Interface_EnableVerifyButton();
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
}
