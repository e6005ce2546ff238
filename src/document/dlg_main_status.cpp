// What a run shows besides the list: the counters, shares and progress of
// the results panel, the typed address's result line, the plug picture, the
// details pane and the enabling of the toolbar's commands.

#include "document/dlg_main.h"

#include "app/gui/required.h"
#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "app/gui/named_pictures.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "widgets/graffiti_html_label.h"
#include "document/toolbar_main.h"
#include "platform/gui/attention.h"
#include "smtp/worker_queue.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QClipboard>
#include <QMimeData>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>


namespace {

constexpr QRgb kSingleResultColor = 0x003DB8;
constexpr QRgb kSingleResultErrorColor = 0xC83400;

void setTextIfChanged(QLabel &label, const QString &text)
{
    if (label.text().compare(text, Qt::CaseInsensitive) != 0)
        label.setText(text);
}

void setCellIfChanged(QTableWidget &table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table.item(row, column);
    if (!item)
        throw OutOfBoundsException(QStringLiteral("The summary has no such cell."));
    if (item->text().compare(text, Qt::CaseInsensitive) != 0)
        item->setText(text);
}

void setTextColor(QWidget &widget, QRgb color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget.setPalette(palette);
}

} // namespace

listdisplay::CounterInputs Dlg_Main::counterInputs(bool finished) const
{
    listdisplay::CounterInputs in;
    // The figures are those of a page: during a run, of the run's page (the
    // list's rows or the one typed address), whichever page is shown; else
    // of the page shown, the typed address's page with the counts of its
    // own last test (never the list's).
    in.single = RunControl.Status_Processing ? RunControl.page == 1 : requireControl(PagePanel_Input()).currentIndex() == 1;
    in.finished = finished;
    in.processing = RunControl.Status_Processing;
    in.verified = RunControl.Status_Verified_Count;
    in.rows = queueList().count();
    in.currentEntry = RunControl.Status_CurrentEntry;
    in.retries = RunControl.MainRetries;
    in.good = RunControl.Good_Count;
    in.bad = RunControl.Bad_Count;
    in.unable = RunControl.Error_Count;
    if (in.single && !RunControl.Status_Processing) {
        in.verified = m_singleCounts.verified;
        in.good = m_singleCounts.good;
        in.bad = m_singleCounts.bad;
        in.unable = m_singleCounts.unable;
    }
    return in;
}

void Dlg_Main::Interface_SettleResults()
{
    const listdisplay::CounterInputs in = counterInputs(false);
    if (!in.single)
        RunControl.Status_Verified_Count = listdisplay::shownVerified(in);
}

void Dlg_Main::Interface_UpdateResults(bool finished)
{
    const listdisplay::CounterInputs in = counterInputs(finished);
    const listdisplay::CounterFigures figures = listdisplay::counterFigures(in);
    if (!in.single)
        RunControl.Status_Verified_Count = figures.verified;
    // While an address file loads, the loading view's percentage and picture
    // follow the load's own progress: the rows it adds do not set them back
    // to the share verified.
    const bool loading = Status_LoadingDocument || Loading_isRunning();

    // The texts: at once, or from these figures at the end of the batch.
    if (Display_InBatch())
        m_deferredCounters = DeferredCounters{true, in, loading, requireControl(Label_Progress()).text()};
    else
        showCounterTexts(in, loading);
    Chart_UpdateLinear();
    Chart_Update();
    Interface_UpdateListCount();
    requireControl(ST_Items()).setVisible(true);
    if (loading)
        return;
    DesktopCanvas &progress = requireControl(CV_Progress());
    PictureKey key{double(figures.percent), figures.shares[0], figures.shares[1], figures.shares[2],
                   double(progress.width()), double(progress.height()), devicePixelRatioF()};
    showPicture(progress, m_deferredRings, std::move(key), [this, figures, &progress] {
        return DoubleDonut_Progress(double(figures.percent), figures.shares[0], figures.shares[1],
                                    figures.shares[2], 100, progress.width(), progress.height(),
                                    QStringLiteral("###,###,###"), false);
    });
}

void Dlg_Main::showCounterTexts(const listdisplay::CounterInputs &in, bool loading, const QString *percentWhenAsked)
{
    const listdisplay::CounterTexts texts = listdisplay::counterTexts(in);
    setTextIfChanged(requireControl(ST_Tested()), texts.tested);
    setTextIfChanged(requireControl(ST_Current()), texts.current);
    setTextIfChanged(requireControl(ST_Retries()), texts.retries);

    QTableWidget &summary = requireControl(LB_Results());
    cColoredCountLabel *badges[] = {CV_GoodAddresses(), CV_BadAddresses(), CV_UnableToTestAddresses()};
    for (int i = 0; i < 3; ++i) {
        setCellIfChanged(summary, i, 1, texts.counts[i]);
        requireControl(badges[i]).setFormattedCount(texts.counts[i]);
    }
    for (int i = 0; i < 3; ++i)
        setCellIfChanged(summary, i, 2, texts.ratios[i]);
    QLabel &percent = requireControl(Label_Progress());
    if (!loading && (!percentWhenAsked || percent.text() == *percentWhenAsked))
        percent.setText(QString::number(texts.percent) + u'%');
}

// ---- Display batches -----------------------------------------------------------------------

void Dlg_Main::Display_BeginBatch()
{
    ++m_displayBatchDepth;
}

void Dlg_Main::Display_EndBatch() noexcept
{
    if (m_displayBatchDepth <= 0 || --m_displayBatchDepth > 0)
        return;
    try {
        catchAndLog(QStringLiteral("[Dlg_Main] Display_EndBatch (method)"), CatchKinds::Common, [&] { Display_Flush(); });
    } catch (...) {
        logUnhandledException(std::current_exception());
    }
}

void Dlg_Main::Display_BatchReplaysOf(WorkerQueue &queue)
{
    queue.setReplayScope([this] { Display_BeginBatch(); }, [this] { Display_EndBatch(); });
}

void Dlg_Main::showPicture(DesktopCanvas &canvas, DeferredPicture &deferred, PictureKey key,
                           std::function<QPixmap()> draw)
{
    if (Display_InBatch()) {
        deferred.draw = std::move(draw);
        deferred.key = std::move(key);
        deferred.shownWhenAsked = canvas.Backdrop().cacheKey();
        return;
    }
    deferred.draw = nullptr;
    installPicture(canvas, deferred, key, draw);
}

void Dlg_Main::installPicture(DesktopCanvas &canvas, DeferredPicture &deferred, const PictureKey &key,
                              const std::function<QPixmap()> &draw)
{
    if (deferred.drawn != 0 && key == deferred.drawnKey && canvas.Backdrop().cacheKey() == deferred.drawn)
        return; // the canvas shows this very picture
    canvas.setBackdrop(draw());
    deferred.drawnKey = key;
    deferred.drawn = canvas.Backdrop().cacheKey();
}

void Dlg_Main::Display_Flush()
{
    // Each piece is taken before it is done: what it does may open and
    // close a batch of its own.
    const auto install = [](DesktopCanvas *canvas, DeferredPicture &deferred) {
        std::function<QPixmap()> draw = std::move(deferred.draw);
        deferred.draw = nullptr;
        if (draw && canvas && canvas->Backdrop().cacheKey() == deferred.shownWhenAsked)
            installPicture(*canvas, deferred, deferred.key, draw);
    };
    if (m_listDrawingHeld) {
        // A run's list drawn a moment ago waits for the rest of the interval.
        if (RunControl.Status_Processing && m_listDrawnAt.isValid() && m_listDrawnAt.elapsed() < m_listDrawingIntervalMs)
            armListDrawing();
        else
            Display_ReleaseListDrawing();
    }
    Console_Flush();
    // The texts are left as they are when the controls went away meanwhile
    // (a window closing).
    if (m_deferredCounters.active) {
        const DeferredCounters counters = std::exchange(m_deferredCounters, DeferredCounters{});
        if (ST_Tested() && ST_Current() && ST_Retries() && LB_Results() && CV_GoodAddresses() && CV_BadAddresses()
            && CV_UnableToTestAddresses() && Label_Progress())
            showCounterTexts(counters.in, counters.loading, &counters.percentWhenAsked);
    }
    if (m_deferredListCount.active) {
        const DeferredListCount count = std::exchange(m_deferredListCount, DeferredListCount{});
        QLabel *items = ST_Items();
        if (items && items->text() == count.shownWhenAsked)
            items->setText(listdisplay::itemCountText(count.rows, count.selected));
    }
    install(CV_Progress(), m_deferredRings);
    install(Canvas_Chart(), m_deferredPie);
    if (std::exchange(m_deferredMenuRefresh, false)) {
        if (ShellServices *main = Shell())
            main->Interface_RefreshMenus();
    }
}

void Dlg_Main::Display_ReleaseListDrawing()
{
    if (m_listDrawingTimer)
        m_listDrawingTimer->stop();
    if (std::exchange(m_listDrawingHeld, false)) {
        if (cListBox *list = LB_Queue())
            list->setUpdatesEnabled(true); // and draws it all once
        m_listDrawnAt.start();
    }
}

void Dlg_Main::armListDrawing()
{
    if (!m_listDrawingTimer) {
        m_listDrawingTimer = new QTimer(this);
        m_listDrawingTimer->setSingleShot(true);
        connect(m_listDrawingTimer, &QTimer::timeout, this, [this] {
            // A batch under way draws the list at its own end.
            if (!Display_InBatch())
                Display_ReleaseListDrawing();
        });
    }
    const qint64 left = m_listDrawnAt.isValid() ? m_listDrawingIntervalMs - m_listDrawnAt.elapsed() : 0;
    m_listDrawingTimer->start(int(std::clamp<qint64>(left, 0, m_listDrawingIntervalMs)));
}

void Dlg_Main::Display_SetListDrawingInterval(int ms)
{
    m_listDrawingIntervalMs = std::max(0, ms);
    if (m_listDrawingTimer && m_listDrawingTimer->isActive())
        armListDrawing();
}

void Dlg_Main::Display_HoldListDrawing()
{
    if (!Display_InBatch() || m_listDrawingHeld)
        return;
    cListBox *list = LB_Queue();
    if (!list || !list->updatesEnabled())
        return;
    // The whole list: its rows, and the scroll bar and headings that follow
    // its scrolling and current row.
    list->setUpdatesEnabled(false);
    m_listDrawingHeld = true;
}

void Dlg_Main::Interface_RefreshMenusSoon()
{
    if (Display_InBatch()) {
        m_deferredMenuRefresh = true;
        return;
    }
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
}

void Dlg_Main::Interface_UpdateSingleResult(const QString &text, bool isError)
{
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_UpdateSingleResult (method)"), CatchKinds::Common, [&] {
        QLabel &label = requireControl(ST_SingleResult());
        if (isError)
            platform::beep();
        setTextColor(label, isError ? kSingleResultErrorColor : kSingleResultColor);
        const QFontMetricsF metrics(label.font());
        label.setText(reDevuvod::Graph_PrintCropText(metrics, text, label.width()));
    });
}

void Dlg_Main::Interface_UpdatePlugStatus(bool connected)
{
    requireControl(CV_ConnectionStatus()).setBackdrop(connected ? IconPlugged() : IconUnplugged());
}

CommandState Dlg_Main::Interface_CommandState(bool withClipboard) const
{
    CommandState state;
    state.running = RunControl.Status_Processing || RunControl.Status_Sorting;
    state.loading = Status_LoadingDocument || Loading_isRunning();
    state.saving = Status_Saving_Document;
    // A window whose controls are gone (while it closes) reads as an empty
    // list page.
    const QStackedWidget *input = PagePanel_Input();
    state.page = input ? input->currentIndex() : 0;
    state.rows = queueList().count();
    state.selectedRows = List_SelectedRowCount();
    const QLineEdit *field = ED_EmailAddress();
    const QString typed = field ? field->text() : QString();
    state.typedAddressEmpty = typed.isEmpty();
    state.typedAddressValid = Address_isValid(typed);
    state.findNext = FindNext;
    state.listFocused = FocusedControl && FocusedControl.data() == LB_Queue();
    // Asking the clipboard may wait for the program that owns it: only the
    // menus, which offer Paste, ask.
    if (withClipboard) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        state.clipboardHasText = data && data->hasText();
    }
    return state;
}

void Dlg_Main::Interface_ApplyCommandEnabling()
{
    const CommandEnabling enabling = commandEnabling(Interface_CommandState());
    Toolbar_Main &toolbar = requireControl(ToolbarMain());
    toolbar.RunButton->setEnabled(enabling.start);
    toolbar.StopButton->setEnabled(enabling.stop);
    toolbar.ResetButton->setEnabled(enabling.reset);
    toolbar.ImportButton->setEnabled(enabling.import);
    toolbar.ButtonExport->setEnabled(enabling.exportResults);
    toolbar.DeleteButton->setEnabled(enabling.remove);
    toolbar.FindButton->setEnabled(enabling.find);
    toolbar.HelpButton->setEnabled(enabling.help);
    toolbar.PreferencesButton->setEnabled(enabling.preferences);
    requireControl(PushButton2()).setEnabled(enabling.testButton);
    requireControl(PushButton1()).setEnabled(enabling.cancelButton);
    requireControl(GL_Instructions()).setEnabled(enabling.instructionLinks);
}

void Dlg_Main::Interface_EnableVerifyButton()
{
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_EnableVerifyButton (method)"), CatchKinds::Common, [&] {
        Interface_ApplyCommandEnabling();
        if (RunControl.Status_Processing)
            return;
        if (ShellServices *main = Shell())
            main->Interface_RefreshMenus();
    });
}

namespace {

// An empty pane shown empty again stays as it is (a run selects a row per
// result, mostly rows that hold no reply yet).
void setPaneText(QPlainTextEdit &pane, const QString &text)
{
    if (text.isEmpty() && pane.document()->isEmpty())
        return;
    pane.setPlainText(text);
}

} // namespace

void Dlg_Main::Entry_ShowResultDetails()
{
    QPlainTextEdit &pane = requireControl(ED_ServerResponse());
    const bool mail = requireControl(RB_MailServerResponse()).isChecked();
    const bool dns = requireControl(RB_DNSServerResponse()).isChecked();
    const int page = requireControl(PagePanel_Input()).currentIndex();
    if (page == 1) {
        if (mail)
            setPaneText(pane, RunControl.Status_SingleEntrySMTPResponse);
        else if (dns)
            setPaneText(pane, RunControl.Status_SingleEntryLookupResult);
        return;
    }
    if (page != 0)
        return;
    const qint64 row = List_FirstSelectedRow();
    if (row < 0) {
        setPaneText(pane, QString());
    } else if (mail) {
        setPaneText(pane, queueList().tag(row, EntryCell::kVerifierStatus));
    } else if (dns) {
        setPaneText(pane,
                    QString::fromUtf8(QByteArray::fromBase64(queueList().tag(row, EntryCell::kDetail).toLatin1())));
    }
}

// The row the run works on: selected and brought into view. In a display
// batch the list scrolls from row to row as it would one result at a time,
// but draws only once, at the end.
void Dlg_Main::selectListRow(qint64 row)
{
    if (row < 0 || row >= queueList().count())
        return;
    cListBox &list = requireControl(LB_Queue());
    Display_HoldListDrawing();
    if (QItemSelectionModel *selection = list.selectionModel()) {
        const QModelIndex index = queueList().index(int(row), 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list.scrollTo(index);
    }
}
