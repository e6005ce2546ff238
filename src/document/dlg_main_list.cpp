// The address list's events (selection, focus, keys, drag, copy, sorting),
// Select All, the typed-address field's events, and the counters each input
// page shows.

#include "document/dlg_main.h"

#include "app/gui/required.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "model/list_display.h"
#include "model/list_sorter.h"
#include "platform/gui/attention.h"
#include "texts/address_syntax.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

void refreshMenus()
{
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
}

// The platform's end of line between copied rows.
QString platformLineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

} // namespace

// ---- The list's state ---------------------------------------------------------------------

std::vector<qint64> Dlg_Main::List_SelectedRows() const
{
    std::vector<qint64> rows;
    const cListBox *list = LB_Queue();
    const QItemSelectionModel *selection = list ? list->selectionModel() : nullptr;
    if (!selection)
        return rows;
    for (const QItemSelectionRange &range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

namespace {

// The selection's ranges as (top, bottom) row pairs, sorted.
std::vector<std::pair<int, int>> selectedRanges(const cListBox *list)
{
    std::vector<std::pair<int, int>> ranges;
    const QItemSelectionModel *selection = list ? list->selectionModel() : nullptr;
    if (!selection)
        return ranges;
    for (const QItemSelectionRange &range : selection->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

} // namespace

qint64 Dlg_Main::List_SelectedRowCount() const
{
    qint64 rows = 0;
    int end = -1; // the last row counted
    for (const auto &[top, bottom] : selectedRanges(LB_Queue())) {
        if (bottom <= end)
            continue;
        rows += bottom - std::max(top, end + 1) + 1;
        end = bottom;
    }
    return rows;
}

qint64 Dlg_Main::List_FirstSelectedRow() const
{
    const auto ranges = selectedRanges(LB_Queue());
    return ranges.empty() ? -1 : ranges.front().first;
}

// ---- Selection and focus ------------------------------------------------------------------

void Dlg_Main::LB_Queue_SelectionChanged()
{
    if (isControlLocked) {
        Interface_UpdateListCount();
        return;
    }
    if (!RunControl.Status_Processing && !RunControl.Status_Sorting)
        Interface_EnableVerifyButton();
    Entry_ShowResultDetails();
    Interface_RefreshMenusSoon();
    Interface_UpdateListCount();
}

void Dlg_Main::LB_Queue_FocusReceived()
{
    FocusedControl = LB_Queue();
    Interface_RefreshMenusSoon();
}

void Dlg_Main::LB_Queue_FocusLost()
{
    FocusedControl = nullptr;
}

void Dlg_Main::LB_Queue_DoublePressed() { }

void Dlg_Main::LB_Queue_RowExpanded(int) { }

// ---- Keys, drag and copy ------------------------------------------------------------------

bool Dlg_Main::LB_Queue_KeyDown(const QString &key)
{
    if (key == QLatin1String("\b")) {
        Entry_Remove(-1);
    } else if (key == QLatin1String("\x7f")) {
        const QItemSelectionModel *selection = requireControl(LB_Queue()).selectionModel();
        if (selection && selection->hasSelection())
            Entry_Remove(-1);
    }
    return false;
}

bool Dlg_Main::LB_Queue_DragRow(QMimeData &drag, int row)
{
    drag.setText(queueList().cell(row, EntryCell::kAddress));
    requireControl(ED_EmailAddress()).setText(QString());
    return true;
}

bool Dlg_Main::LB_Queue_MenuHandler_Copy()
{
    const QString text = listdisplay::copiedRows(queueList(), List_SelectedRows(), platformLineEnd());
    QGuiApplication::clipboard()->setText(text);
    return true;
}

// ---- Sorting ------------------------------------------------------------------------------

bool Dlg_Main::LB_Queue_RowComparison(int row1, int row2, int column, int &result)
{
    const listdisplay::SortRule rule = listdisplay::sortRuleFor(column, List_SortByDomainKey());
    if (rule == listdisplay::SortRule::Text)
        return false;
    result = listdisplay::compareEntries(queueList().entry(row1), queueList().entry(row2), column,
                                         rule == listdisplay::SortRule::Domain);
    return true;
}

bool Dlg_Main::List_SortByDomainKey() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier)
        || QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

bool Dlg_Main::LB_Queue_ColumnSorted(int)
{
    if (!List_RefusesChange(ListChange::Reorder))
        return false;
    requireControl(LB_Queue()).horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return true;
}

void Dlg_Main::List_Sort(int column, Qt::SortOrder order)
{
    if (List_RefusesChange(ListChange::Reorder))
        return;
    Workers_DeliverLateReports();
    ListSortRequest request;
    request.column = column;
    request.domainKey = List_SortByDomainKey();
    request.descending = order == Qt::DescendingOrder;
    ++m_sortTicket; // a sort to be made again for changed rows gives way
    List_StartSort(request);
}

void Dlg_Main::List_StartSort(ListSortRequest request)
{
    QueueListModel &list = queueList();
    ListSorter &sorter = listSorter();
    sorter.abandon();
    request.changeCount = list.changeCount();
    // The run sorts by the domain's cell, ascending, as a column of texts.
    const listdisplay::SortRule rule = request.forRun ? listdisplay::SortRule::Text
                                                      : roworder::ruleFor(request.column, request.domainKey);
    const int cell = request.forRun ? EntryCell::kDomain : roworder::cellFor(request.column, request.domainKey);
    if (list.count() < List_SortInBackgroundFrom || request.attempts >= 3) {
        // A short list, or rows that keep changing: here and now.
        List_SortEnded();
        ListSorter::Sorted sorted;
        sorted.order = roworder::stableOrder(roworder::keysOf(list.entries(), rule, cell), request.descending);
        List_SortComputed(request, std::move(sorted));
        return;
    }
    // A long list: the order is computed and the entries gathered in it on
    // threads of their own while the window stays live, then applied in one
    // step. The thread reads the rows in the list itself: every change of
    // them stops it first (List_RowsChanging).
    if (cListBox *view = LB_Queue())
        view->viewport()->setCursor(Qt::BusyCursor);
    m_sortAtWork = request;
    const QueueListModel *rows = &list;
    sorter.start(
        [rows, rule, cell, request](const std::atomic<bool> &cancelled) {
            ListSorter::Sorted sorted;
            sorted.order = roworder::stableOrder(roworder::keysOf(rows->entries(), rule, cell), request.descending,
                                                 &cancelled);
            if (!sorted.order.isEmpty())
                sorted.entries = rows->entriesInOrder(sorted.order.rowAt, request.changeCount, &cancelled);
            return sorted;
        },
        [this, request](ListSorter::Sorted sorted) { List_SortComputed(request, std::move(sorted)); });
}

void Dlg_Main::List_RowsChanging()
{
    ListSorter &sorter = listSorter();
    // A sort's thread reads the rows: it stops before they change, an
    // abandoned one too (it may still be at work, or not yet waited for).
    const bool working = sorter.isWorking();
    if (!working && !sorter.hasThreads())
        return;
    sorter.abandon();
    sorter.waitForThreads();
    if (!working)
        return;
    // The sort at work is made again from the rows as they are once the
    // change is through (unless another sort is asked for first).
    ListSortRequest request = m_sortAtWork;
    request.attempts += 1;
    const quint64 ticket = ++m_sortTicket;
    QTimer::singleShot(0, this, [this, request, ticket] {
        if (ticket != m_sortTicket)
            return;
        List_SortEnded();
        if (List_SortRefused(request))
            return;
        List_StartSort(request);
    });
}

bool Dlg_Main::List_SortRefused(const ListSortRequest &request)
{
    // The run's own sort is part of its start.
    if (request.forRun || !List_RefusesChange(ListChange::Reorder))
        return false;
    // A run, a load or a save began meanwhile: the rows stay as they are,
    // and the heading no longer claims an order.
    if (cListBox *view = LB_Queue(); view && view->horizontalHeader()->sortIndicatorSection() == request.column)
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    return true;
}

void Dlg_Main::List_SortComputed(ListSortRequest request, ListSorter::Sorted sorted)
{
    List_SortEnded();
    if (List_SortRefused(request))
        return;
    QueueListModel &list = queueList();
    if (list.changeCount() != request.changeCount || (sorted.order.isEmpty() && list.count() > 0)) {
        // The rows changed without a word to the sort (never applied to
        // rows it was not computed from), or its thread failed.
        const listdisplay::SortRule rule = request.forRun ? listdisplay::SortRule::Text
                                                          : roworder::ruleFor(request.column, request.domainKey);
        const int cell = request.forRun ? EntryCell::kDomain : roworder::cellFor(request.column, request.domainKey);
        sorted = ListSorter::Sorted();
        sorted.order = roworder::stableOrder(roworder::keysOf(list.entries(), rule, cell), request.descending);
    }
    if (request.forRun)
        Verify_RunSorted(sorted);
    else
        List_ApplySort(sorted);
}

void Dlg_Main::List_SortEnded()
{
    if (cListBox *view = LB_Queue())
        view->viewport()->unsetCursor();
}

void Dlg_Main::List_ApplySort(ListSorter::Sorted &sorted)
{
    if (!List_PutInOrder(sorted))
        return;
    if (cListBox *view = LB_Queue()) {
        if (const QModelIndex current = view->currentIndex(); current.isValid())
            view->scrollTo(current);
    }
    Document_HasChanged(true);
}

bool Dlg_Main::List_PutInOrder(ListSorter::Sorted &sorted)
{
    QueueListModel &list = queueList();
    const roworder::Order &order = sorted.order;
    if (order.isEmpty() || qint64(order.rowAt.size()) != list.count())
        return false;
    // A mirror that shares every row takes the same order, which is what a
    // new copy of the sorted list would give it.
    const bool mirrorInStep = Queue.sharesAllRows(list.entries());
    list.applyOrder(order.rowAt, order.placeOf, &sorted.entries);
    if (mirrorInStep)
        Queue.applyOrder(order.rowAt);
    else
        List_MirrorToArray(-1, -1);
    listSorter().releaseMemorySoon();
    return true;
}

// ---- Select All ---------------------------------------------------------------------------

bool Dlg_Main::EditSelectAllMenu_Action()
{
    const bool listRecorded = qobject_cast<QAbstractItemView *>(FocusedControl.data()) != nullptr;
    {
        // The list's selection changes in one go: its handler only counts
        // rows meanwhile; the guard goes whatever ends the select-all.
        std::optional<QScopedValueRollback<bool>> guard;
        if (listRecorded)
            guard.emplace(isControlLocked, true);
        reDevuvod::Interface_Control_SelectAll(focusWidget());
    }
    // Then once for the whole new selection: details, commands, menus.
    if (listRecorded)
        LB_Queue_SelectionChanged();
    return true;
}

// ---- The typed address ----------------------------------------------------------------------

void Dlg_Main::ED_EmailAddress_Opening()
{
    requireControl(ED_EmailAddress()).setAcceptDrops(true);
}

void Dlg_Main::ED_EmailAddress_DropObject(const QMimeData *item, Qt::DropAction)
{
    // The typed address stays as a run took it.
    if (requireControl(ED_EmailAddress()).isReadOnly())
        return;
    if (!item || !item->hasText()) {
        platform::beep();
        return;
    }
    const QString text = item->text();
    if (!ZovaVizozirAda_v1_Lite::ValidLine(text))
        return;
    const QString address = ZovaVizozirAda_v1_Lite::ExtractMailFromText(text);
    if (ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
        requireControl(ED_EmailAddress()).setText(address);
}

void Dlg_Main::ED_EmailAddress_TextChanged()
{
    EmailField &field = requireControl(ED_EmailAddress());
    const QString cut = listdisplay::cutAtLineBreak(field.text());
    if (cut != field.text()) {
        // Raises this handler again, which finds nothing more to cut.
        field.setText(cut);
        return;
    }
    requireControl(StatusIcon()).setBackdrop(QPixmap());
    requireControl(ST_SingleResult()).setText(QString());
    Interface_EnableVerifyButton();
}

void Dlg_Main::ED_EmailAddress_FocusReceived()
{
    FocusedControl = ED_EmailAddress();
    Undo_Buffer = requireControl(ED_EmailAddress()).text();
    refreshMenus();
}

void Dlg_Main::ED_EmailAddress_FocusLost()
{
    refreshMenus();
}

// ---- Counters of each input page ------------------------------------------------------------

void Dlg_Main::Interface_CountResults()
{
    if (RunControl.Status_Processing)
        return;
    const int page = requireControl(PagePanel_Input()).currentIndex();
    RunControl.setResultCounts(page == 1 ? m_singleCounts : listdisplay::countResults(queueList()));
}

void Dlg_Main::Interface_KeepSingleCounts()
{
    m_singleCounts = RunControl.resultCounts();
}

void Dlg_Main::Interface_PageChanged()
{
    catchAndLog(QStringLiteral("[Dlg_Main] PagePanel_Input.Change (event)"), CatchKinds::Common, [&] {
        if (!RunControl.Status_Processing) {
            Interface_CountResults();
            Interface_UpdateResults(false);
            Entry_ShowResultDetails();
        }
        Interface_EnableVerifyButton();
    });
}
