// The commands that start and stop a run's operations and take rows away:
// the toolbar's buttons, the plug picture's first state and the removal of
// rows. The run's own work is VerificationRun's.

#include "document/dlg_main.h"

#include "app/gui/shell_services.h"
#include "app/gui/menu.h"
#include "app/gui/required.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "texts/gui/email_field.h"
#include "run/run_support.h"

#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStackedWidget>


namespace {

// After rows were removed: the known addresses forgotten with the last row,
// the document changed when rows went, the item count, the workers' row
// bound, the counters of the rows that are left, the details pane (the row
// now selected, none: not a row that went), the commands and the menus.
void showRowsRemoved(Dlg_Main &window, bool removed)
{
    if (window.queueList().count() == 0)
        window.gAddressBase.clear();
    if (removed)
        window.Document_HasChanged(true);
    window.Interface_UpdateListCount();
    requireControl(window.ST_Items()).setVisible(true);
    window.Interface_UI_To_Params();
    window.Interface_CountResults();
    window.Interface_UpdateResults(false);
    window.Entry_ShowResultDetails();
    window.Interface_EnableVerifyButton();
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
}

} // namespace

// The toolbar's items are told apart by their names only. An item whose
// work is not in the program is never enabled (the command table), and its
// name does nothing here.
void Dlg_Main::ToolbarMain_Pressed(QAction *item)
{
    // A failure of a command is logged as one nobody caught; it never
    // crosses the toolbar's event.
    runsupport::runGuarded(QStringLiteral("[Dlg_Main] ToolbarMain.Pressed (event)"), CatchKinds::Common, [&] {
        if (!item)
            return;
        const QString name = item->objectName();
        const int page = requireControl(PagePanel_Input()).currentIndex();
        if (name == QLatin1String("RunButton")) {
            Verify_Start();
        } else if (name == QLatin1String("StopButton")) {
            Verify_Cancel();
        } else if (name == QLatin1String("ResetButton")) {
            if (page == 1) {
                requireControl(ST_SingleResult()).setText(QString());
                requireControl(StatusIcon()).setBackdrop(QPixmap());
                Verify_Reset_Full();
            } else if (page == 0) {
                Verify_Reset_Full();
            }
        } else if (name == QLatin1String("ImportButton")) {
            File_Select();
        } else if (name == QLatin1String("ButtonExport")) {
            File_Save();
        } else if (name == QLatin1String("PreferencesButton")) {
            requireShell().showPreferencesWindow();
        } else if (name == QLatin1String("HelpButton")) {
            // The support chat, centred on this window unless its place is stored.
            if (ShellServices *app = Shell())
                app->Support_ShowForDocument(this);
        } else if (name == QLatin1String("DeleteButton")) {
            if (page == 1) {
                requireControl(ED_EmailAddress()).setText(QString());
            } else if (page == 0) {
                const QItemSelectionModel *selection = requireControl(LB_Queue()).selectionModel();
                if (selection && selection->hasSelection())
                    Entry_Remove(-1);
            }
        } else if (name == QLatin1String("FindButton")) {
            List_Find();
        }
    });
}

// The line under the toolbar spans the window.
void Dlg_Main::ToolbarMain_Opening()
{
    QFrame &line = requireControl(ToolbarSeparator());
    anchors()->place(&line, QRect(-1, -1, requireControl(contentArea()).width() + 1, 2));
    anchors()->setLocks(&line, AnchorEdges(AnchorEdge::Left) | AnchorEdge::Right);
    line.setVisible(true);
}

void Dlg_Main::CV_ConnectionStatus_Opening()
{
    Interface_UpdatePlugStatus(false);
}

bool Dlg_Main::VerifyVerify_Choose()
{
    QAction *item = m_menu ? m_menu->item(QStringLiteral("VerifyVerify")) : nullptr;
    if (item && item->text() == kStandardButtons::kStartBtn())
        Verify_Start();
    else
        Verify_Cancel();
    return false;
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
    // The rows that went are a change of the document.
    showRowsRemoved(*this, list.count() != rowsBefore);
}

// The rows the results export removes: each named row once, in one step
// (refused while the list must not change).
qint64 Dlg_Main::Entry_RemoveRows(const std::vector<qint64> &rows)
{
    if (List_RefusesChange(ListChange::Remove))
        return 0;
    Workers_DeliverLateReports();
    QueueListModel &list = queueList();
    std::vector<qint64> removing;
    removing.reserve(rows.size());
    QStringList addresses;
    addresses.reserve(qsizetype(rows.size()));
    for (qint64 row : rows) {
        if (row < 0 || row >= list.count())
            throw OutOfBoundsException(QStringLiteral("No row %1 in the list.").arg(row));
        removing.push_back(row);
        addresses.append(list.cell(row, EntryCell::kAddress));
    }
    std::sort(removing.begin(), removing.end());
    removing.erase(std::unique(removing.begin(), removing.end()), removing.end());
    if (removing.empty())
        return 0;
    {
        // The selection changes in bulk.
        const bool wasLocked = isControlLocked;
        isControlLocked = true;
        gAddressBase.remove(addresses);
        try {
            list.removeEntriesAt(removing);
        } catch (...) {
            isControlLocked = wasLocked;
            throw;
        }
        isControlLocked = wasLocked;
    }
    showRowsRemoved(*this, true);
    return qint64(removing.size());
}
