// Taking results and entries away: the full reset, the reset of the
// unfinished rows before a list run, and the removal of rows.

#include "document/dlg_main.h"

#include "app/main_app.h"
#include "document/list_box.h"
#include "run/run_support.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>

#include <algorithm>


namespace {

bool isFinalResult(const QString &code)
{
    return code == QLatin1String("2") || code == QLatin1String("1") || code == QLatin1String("-1")
        || code == QLatin1String("-2");
}

bool isGoodResult(const QString &code)
{
    return code == QLatin1String("2") || code == QLatin1String("1");
}

} // namespace

void Dlg_Main::Verify_Reset_Full()
{
    QueueListModel &list = queueList();
    if (requireControl(PagePanel_Input()).currentIndex() == 0 && list.count() > 0)
        list.resetEntries();
    List_MirrorToArray(-1, -1);
    requireControl(ED_Log()).clear();
    requireControl(ED_ServerResponse()).clear();
    Status_Verified_Count = 0;
    Status_Lookup_Count = 0;
    Status_CurrentEntry = 0;
    Good_Count = 0;
    Bad_Count = 0;
    Error_Count = 0;
    MainRetries = 0;
    Address_Checked.clear();
    // A reset on the typed address's page forgets its counts too.
    if (requireControl(PagePanel_Input()).currentIndex() == 1)
        m_singleCounts = {};
    Interface_UpdateResults(false);
    Chart_UpdateLinear();
    Chart_Update();
}

void Dlg_Main::Verify_Reset_Errors()
{
    QueueListModel &list = queueList();
    // Room for every kept result's address first: the set does not grow
    // step by step.
    qsizetype kept = 0;
    for (qint64 row = 0; row < list.count(); ++row)
        kept += isFinalResult(list.cell(row, EntryCell::kResultCode)) ? 1 : 0;
    Address_Checked.reserve(Address_Checked.size() + kept);
    for (qint64 row = list.count() - 1; row >= 0; --row) {
        const QString code = list.cell(row, EntryCell::kResultCode);
        if (!isFinalResult(code))
            continue;
        if (!Entry_Verified(list.cell(row, EntryCell::kAddress))) {
            (isGoodResult(code) ? Good_Count : Bad_Count) += 1;
            Status_Verified_Count += 1;
        }
        Status_Lookup_Count += 1;
    }
    list.resetEntries([](const QueueEntry &entry) { return !isFinalResult(entry.cell(EntryCell::kResultCode)); });
    List_MirrorToArray(-1, -1);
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
    if (list.count() == 0)
        gAddressBase.clear();
    Interface_UpdateListCount();
    requireControl(ST_Items()).setVisible(true);
    Interface_UI_To_Params();
    // The counters count the rows that are left; the details pane shows the
    // row now selected (none), not a row that went.
    Interface_CountResults();
    Interface_UpdateResults(false);
    Entry_ShowResultDetails();
    Interface_EnableVerifyButton();
    if (Main *main = App())
        main->Interface_RefreshMenus();
}
