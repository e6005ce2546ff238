// Find and Find Again in the document window's address list: the commands
// the program installs into the document window (DocumentCommands).

#include "find/find_command.h"

#include "find/dlg_find.h"
#include "app/gui/required.h"
#include "model/find_in_list.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "model/queue_model.h"

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "platform/gui/attention.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {

// Throws when the window has no list or the list has no selection model, so every later step may
// use both; the throw ends the command inside catchAndLog.
cListBox &listOf(Dlg_Main &window)
{
    cListBox *list = window.LB_Queue();
    if (!list || !list->selectionModel())
        throw NilObjectException(QStringLiteral("The window has no address list."));
    return *list;
}

// The list's selected row: the first selected one, -1 with none.
qint64 selectedRow(const cListBox &list)
{
    // The selected rows are not assumed to be sorted, so the smallest row number is taken: rows 7
    // and 3 selected give 3.
    const QModelIndexList rows = list.selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    int first = rows.first().row();
    for (const QModelIndex &index : rows)
        first = std::min(first, index.row());
    return first;
}

void selectRow(cListBox &list, qint64 row)
{
    // Column 0 stands for the whole row; ClearAndSelect with Rows drops any earlier selection,
    // selects the full row and makes it current.
    const QModelIndex index = list.model()->index(int(row), 0);
    list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.scrollTo(index);
    list.viewport()->update();
}

void refreshMenus()
{
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
}

// Selects the row a search found, or beeps when it found none; Find Again
// stays offered only after a find that found a row.
void showFound(bool &findNext, cListBox &list, qint64 found)
{
    // FindNext is set before the menus refresh, so the refreshed menus see whether Find Again
    // applies.
    findNext = found >= 0;
    if (found >= 0)
        selectRow(list, found);
    refreshMenus();
    if (found < 0)
        platform::beep();
}

} // namespace

namespace findlist {

void findInWindow(Dlg_Main &window)
{
    // exec returns before the search text is read, so the text is whatever the dialog left; Cancel
    // empties it, which ends in the beep.
    catchAndLog(QStringLiteral("[Dlg_Main] EditFind (menu handler)"), CatchKinds::Common, [&] {
        Dlg_Find *dialog = Dlg_Find::Dlg_Find_Instance();
        dialog->setGeometry(QRect(findlist::centredDialogPosition(window.geometry(), dialog->size()), dialog->size()));
        dialog->exec();

        const QString search = requireShell().Find_String;
        cListBox &list = listOf(window);
        const QueueListModel &entries = window.queueList();
        if (search.isEmpty() || entries.count() == 0) {
            showFound(window.FindNext, list, -1);
            return;
        }
        // The selection is cleared before scanning, so a miss leaves no row selected; the scan
        // starts at row 0, so Find always finds the first match.
        list.selectionModel()->clearSelection();
        showFound(window.FindNext, list, findlist::scan(entries, 0, search));
    });
}

void findNextInWindow(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] EditFindNext (menu handler)"), CatchKinds::Common, [&] {
        const QString search = requireShell().Find_String;
        cListBox &list = listOf(window);
        const QueueListModel &entries = window.queueList();
        const qint64 selected = selectedRow(list);
        // The scan starts one past the selected row, or at row 0 with no selection; with 5 rows
        // and row 4 selected, 5 >= 5 beeps without scanning, and a miss keeps the selection.
        if (search.isEmpty() || entries.count() == 0 || selected + 1 >= entries.count()) {
            showFound(window.FindNext, list, -1);
            return;
        }
        showFound(window.FindNext, list, findlist::scan(entries, selected + 1, search));
    });
}

} // namespace findlist
