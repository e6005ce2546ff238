// Loading address files into the document window: starting a loader, the
// handlers of the loading bridge's events (the loading view, the progress,
// the end of a load), the admission of an address into the list, the cancel
// keys, and the status line and item count that a load keeps up to date.
//
// Loaders. Each import starts its own loader (File_StartLoader); one started
// earlier runs on to its end, so several may report at once through the one
// bridge. A loader's finish report is always its last, and a loader no
// longer running has queued it; so once as many finish reports have arrived
// as there are loaders no longer running, every one of those has delivered
// everything and is let go (Loading_ReleaseFinished). A finished loader holds
// the keys of every address of its file: keeping it would keep that memory.

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "model/list_display.h"
#include "loading/address_type.h"
#include "loading/load_file.h"
#include "loading/load_file_interface.h"
#include "platform/gui/attention.h"
#include "app/gui/required.h"
#include "run/run_support.h"
#include "texts/address_syntax.h"
#include "texts/catalogue.h"
#include "texts/gui/notifier.h"
#include "texts/internet.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>


namespace {

constexpr QRgb kStatusColor = 0x3E3E3E;
constexpr QRgb kStatusErrorColor = 0xC83400;
// The icon number of the attention request at the end of a load.
constexpr qint64 kLoadedIconID = 128;

QString eventLocation(const char *event)
{
    return QStringLiteral("[LoadFileInterface] ") + QLatin1String(event) + QStringLiteral(" (event)");
}

// The application's table of top-level domains as the loaders' type lookup.
// The table is built once at start-up and only read afterwards, so the
// loaders may read it from their threads.
TopLevelDomainLookup applicationTypeLookup()
{
    ShellServices *main = Shell();
    if (!main)
        return {};
    const TldTypeList *table = &main->TLDTypeList;
    return [table](const QString &topLevelDomain) -> std::optional<QString> {
        if (!table->contains(topLevelDomain))
            return std::nullopt;
        return table->value(topLevelDomain);
    };
}

// Sets the window's unsaved-changes flag. Qt shows it in a title holding the
// "[*]" placeholder and warns when the title holds none: then the flag is
// only kept.
void setChanged(QWidget &window, bool changed)
{
    if (window.isWindowModified() == changed)
        return;
    if (window.windowTitle().contains(QLatin1String("[*]")))
        window.setWindowModified(changed);
    else
        window.setAttribute(Qt::WA_WindowModified, changed);
}

} // namespace

// ---- Starting a load ------------------------------------------------------------------------

void Dlg_Main::File_Open()
{
    catchAndLog(QStringLiteral("[Dlg_Main] File_Open (method)"), CatchKinds::CommonPlus4, [&] {
        requireControl(LB_Queue()).setFocus(Qt::OtherFocusReason);
        Interface_CountResults();
        Interface_UpdateResults(false);
        File_StartLoader();
    });
}

void Dlg_Main::File_StartLoader()
{
    cLoadFileInterface &bridge = requireControl(LoadFileInterface());
    bridge.TypeOfTopLevelDomain = applicationTypeLookup();
    auto loader = std::make_unique<cLoadFile>();
    loader->Init(FileToProcess, &bridge, gAddressBase);
    if (m_loadingChunkRows > 0)
        loader->setChunkRows(m_loadingChunkRows);
    loader->Run();
    // Its reports come through the main thread's event loop: nothing has
    // arrived yet when it is stored.
    if (LoadFile)
        EarlierLoadFiles.push_back(std::move(LoadFile));
    LoadFile = std::move(loader);
    Loading_EnableCancelKeys();
    Interface_EnableVerifyButton();
}

// ---- Loaders at work --------------------------------------------------------------------------

bool Dlg_Main::Loading_FileLoaderRunning() const
{
    if (LoadFile && LoadFile->isRunning())
        return true;
    return std::any_of(EarlierLoadFiles.begin(), EarlierLoadFiles.end(),
                       [](const std::unique_ptr<cLoadFile> &loader) { return loader->isRunning(); });
}

bool Dlg_Main::Loading_isRunning() const
{
    return Loading_FileLoaderRunning() || VCard_isRunning();
}

TopLevelDomainLookup Dlg_Main::Entry_TypeLookup()
{
    return applicationTypeLookup();
}

void Dlg_Main::Loading_Cancel()
{
    if (LoadFile)
        LoadFile->stop();
    for (const std::unique_ptr<cLoadFile> &loader : EarlierLoadFiles)
        loader->stop();
}

// The cancel keys work while a loader runs. Escape also cancels the
// single-address page: when both are live, Qt hands the key to one of them
// at a time (an ambiguous shortcut), and this one then cancels too.
void Dlg_Main::Loading_EnableCancelKeys()
{
    const bool running = Loading_FileLoaderRunning();
    if (m_cancelLoadingKeys.isEmpty() && running) {
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Period)}) {
            auto *key = new QShortcut(keys, this);
            key->setContext(Qt::WindowShortcut);
            connect(key, &QShortcut::activated, this, &Dlg_Main::Loading_Cancel);
            connect(key, &QShortcut::activatedAmbiguously, this, &Dlg_Main::Loading_Cancel);
            m_cancelLoadingKeys.append(key);
        }
    }
    for (const QPointer<QShortcut> &key : std::as_const(m_cancelLoadingKeys)) {
        if (key)
            key->setEnabled(running);
    }
}

// Runs as each finish report arrives; the loaders are deleted later, since
// the report comes from inside one of them.
void Dlg_Main::Loading_ReleaseFinished()
{
    // A finish report that came from no loader of ours counts for nothing.
    if (!LoadFile && EarlierLoadFiles.empty()) {
        m_loadingFinishedDelivered = 0;
        return;
    }
    std::vector<cLoadFile *> finished;
    if (LoadFile && !LoadFile->isRunning())
        finished.push_back(LoadFile.get());
    for (const std::unique_ptr<cLoadFile> &loader : EarlierLoadFiles) {
        if (!loader->isRunning())
            finished.push_back(loader.get());
    }
    if (finished.empty() || qint64(finished.size()) != m_loadingFinishedDelivered)
        return;
    const auto release = [&finished](std::unique_ptr<cLoadFile> &loader) {
        if (!loader || std::find(finished.begin(), finished.end(), loader.get()) == finished.end())
            return false;
        loader.release()->deleteLater();
        return true;
    };
    release(LoadFile);
    std::erase_if(EarlierLoadFiles, release);
    m_loadingFinishedDelivered = 0;
}

// ---- The loading bridge's events --------------------------------------------------------------

void Dlg_Main::LoadFileInterface_StartLoading(const QString &fileName)
{
    catchAndLog(eventLocation("StartLoading"), CatchKinds::CommonPlus4, [&] {
        Status_LoadingDocument = true;
        Interface_ApplyCommandEnabling();
        requireControl(PagePanel_Top()).setCurrentIndex(1);
        Interface_UpdateStatus(
            catalogue::replaceFirst(GenericStatus::kStatus_LoadingCustom(), QStringLiteral("%1"), fileName), false);
        update();
    });
}

void Dlg_Main::LoadFileInterface_NewAddressFound(const QString &address, const QString &sourceLine,
                                                 const QString &type)
{
    catchAndLog(eventLocation("NewAddressFound"), CatchKinds::CommonPlus4, [&] {
        m_deferResultsRefresh = true;
        const auto undefer = qScopeGuard([this] { m_deferResultsRefresh = false; });
        // The list view hears of the tick's rows in one insertion at its end.
        queueList().holdInsertions();
        Entry_Add(address, sourceLine, type, false);
    });
}

void Dlg_Main::LoadFileInterface_NewAddressesFound(const FoundAddresses &found)
{
    catchAndLog(eventLocation("NewAddressFound"), CatchKinds::CommonPlus4, [&] {
        m_deferResultsRefresh = true;
        const auto undefer = qScopeGuard([this] { m_deferResultsRefresh = false; });
        queueList().holdInsertions();
        // The loader took each address out of its line with the same syntax
        // test and made its key: neither is done again here.
        for (const FoundAddress &address : found)
            Entry_AddKeyed(address.address, address.key, address.sourceLine, address.type, false);
    });
}

void Dlg_Main::Loading_ReportsDelivered()
{
    queueList().announceRows();
    // The mirror follows the list a tick at a time: a load's end then copies
    // no row, which for a million rows would hold the window. The rows it
    // holds are left as they are (the end of the load copies the whole list
    // as before, and finds these rows already there).
    Queue.copyNewRows(queueList().entries());
    // The toolbar follows the rows as they come (Export and Find once there
    // are rows), as the menus do whenever they are shown.
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_EnableVerifyButton (method)"), CatchKinds::Common,
                [&] { Interface_ApplyCommandEnabling(); });
    if (!m_resultsRefreshPending)
        return;
    catchAndLog(QStringLiteral("[Dlg_Main] Entry_Add (method)"), CatchKinds::CommonPlus4, [&] {
        m_resultsRefreshPending = false;
        Interface_UpdateResults(false);
    });
}

void Dlg_Main::LoadFileInterface_UpdateProgress(qint64 percent, qint64 line, qint64 lines, qint64 newCount,
                                                qint64 invalidCount, qint64 duplicateCount)
{
    catchAndLog(eventLocation("UpdateProgress"), CatchKinds::CommonPlus4, [&] {
        // Each line left may bring one more row.
        Loading_MakeRoom(lines - line);
        requireControl(ProgressBar_Verify()).setValue(int(std::clamp<qint64>(percent, 0, 100)));
        // The label follows the line index; a file of one line is done at
        // its only line.
        const qint64 shown = lines > 0 ? qint64(std::floor(double(line) / double(lines) * 100.0)) : 100;
        requireControl(Label_Progress()).setText(QString::number(shown) + u'%');
        const auto share = [line](qint64 count) { return line > 0 ? double(count) / double(line) * 100.0 : 0.0; };
        const LoadingPicture figures{percent, {share(newCount), share(invalidCount), share(duplicateCount)}};
        const qint64 sinceDrawn = m_loadingPictureDrawnAt.isValid() ? m_loadingPictureDrawnAt.elapsed() : -1;
        if (sinceDrawn < 0 || sinceDrawn >= m_loadingPictureIntervalMs) {
            Loading_DrawProgressPicture(figures);
        } else {
            // Drawn at the interval's end, with the figures newest by then.
            m_loadingPicturePending = figures;
            if (!m_loadingPictureTimer) {
                m_loadingPictureTimer = new QTimer(this);
                m_loadingPictureTimer->setSingleShot(true);
                connect(m_loadingPictureTimer, &QTimer::timeout, this, [this] {
                    catchAndLog(eventLocation("UpdateProgress"), CatchKinds::CommonPlus4,
                                [&] { Loading_DrawPendingPicture(); });
                });
            }
            if (!m_loadingPictureTimer->isActive())
                m_loadingPictureTimer->start(int(m_loadingPictureIntervalMs - sinceDrawn));
        }
        // The item count follows the rows as they come.
        Interface_UpdateListCount();
        requireControl(ST_Items()).setVisible(true);
        // Each control changed above asks for its own redraw (at the next
        // pass of the event loop); the rest of the window is left as it is
        // drawn, so a report costs the redraw of what it changed only.
    });
}

void Dlg_Main::Loading_DrawProgressPicture(const LoadingPicture &figures)
{
    m_loadingPicturePending.reset();
    if (m_loadingPictureTimer)
        m_loadingPictureTimer->stop();
    DesktopCanvas &progress = requireControl(CV_Progress());
    progress.setBackdrop(DoubleDonut_Progress(double(figures.percent), figures.shares[0], figures.shares[1],
                                              figures.shares[2], 100, progress.width(), progress.height(),
                                              QStringLiteral("###,###,###"), false));
    m_loadingPictureDrawnAt.start();
}

void Dlg_Main::Loading_DrawPendingPicture()
{
    if (m_loadingPicturePending)
        Loading_DrawProgressPicture(*m_loadingPicturePending);
}

void Dlg_Main::LoadFileInterface_LoadingFinished()
{
    // The picture shows the last figures reported, as it would had every
    // report drawn it; the next load's first report draws at once.
    catchAndLog(eventLocation("UpdateProgress"), CatchKinds::CommonPlus4, [&] { Loading_DrawPendingPicture(); });
    m_loadingPictureDrawnAt.invalidate();
    m_loadingFinishedDelivered += 1;
    Loading_ReleaseFinished();
    Loading_EnableCancelKeys();
    Loading_ReleaseTextFiles();
    catchAndLog(eventLocation("LoadingFinished"), CatchKinds::CommonPlus4, [&] {
        queueList().announceRows();
        List_MirrorToArray(-1, -1);
        if (ShellServices *main = Shell(); main && !main->Activated)
            moNotifierModule::NewNotifier(QString(), true, true, true, kLoadedIconID);
        Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
        cListBox &list = requireControl(LB_Queue());
        list.setFocus(Qt::OtherFocusReason);
        if (queueList().count() > 0) {
            requireControl(list.selectionModel())
                .setCurrentIndex(queueList().index(0, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        requireControl(PagePanel_Input()).setCurrentIndex(0);
        Interface_CountResults();
        m_resultsRefreshPending = false; // this refresh is the one they asked for
        Interface_UpdateResults(false);
        Document_HasChanged(true);
        requireControl(PagePanel_Top()).setCurrentIndex(0);
        Status_LoadingDocument = false;
        Interface_EnableVerifyButton();
    });
}

void Dlg_Main::Loading_MakeRoom(qint64 moreRows)
{
    if (moreRows <= 0)
        return;
    const qint64 rows = queueList().count() + moreRows;
    queueList().reserveRows(rows);
    Queue.reserve(rows);
}

// ---- Admission --------------------------------------------------------------------------------

bool Dlg_Main::Entry_isDuplicate(const QString &address, bool add)
{
    return add ? !gAddressBase.add(address) : gAddressBase.isDuplicate(address);
}

QString Dlg_Main::Entry_GetType(const QString &address)
{
    return addressType(address, applicationTypeLookup());
}

// The address stays in gAddressBase only once its row stands: a failure while
// the row is made takes it out again, free to come again. The counters are
// refreshed last, so a failure there leaves a whole, counted entry.
void Dlg_Main::Entry_Add(const QString &address, const QString &sourceRecord, const QString &type, bool mirror)
{
    catchAndLog(QStringLiteral("[Dlg_Main] Entry_Add (method)"), CatchKinds::CommonPlus4, [&] {
        if (!ZovaVizozirAda_v1_Lite::ValidMailAddress(address))
            return;
        Entry_AddKeyed(address, AddressBase::keyOf(address), sourceRecord, type, mirror);
    });
}

void Dlg_Main::Entry_AddKeyed(const QString &address, const QString &key, const QString &sourceRecord,
                              const QString &type, bool mirror)
{
    catchAndLog(QStringLiteral("[Dlg_Main] Entry_Add (method)"), CatchKinds::CommonPlus4, [&] {
        QueueListModel &list = queueList();
        const qint64 row = list.count();
        // The duplicate test and the registration are one lookup; a failure
        // while the row is made takes the address out again.
        if (!gAddressBase.admit(address, key, [&] { list.appendEntry(Entry_New(address, sourceRecord, type)); }))
            return;
        if (mirror)
            List_MirrorToArray(row, -1);
        setChanged(*this, true);
        Interface_UI_To_Params();
        if (row % 24 == 0) {
            if (m_deferResultsRefresh)
                m_resultsRefreshPending = true;
            else
                Interface_UpdateResults(false);
        }
    });
}

QueueEntry Dlg_Main::Entry_New(const QString &address, const QString &sourceRecord, const QString &type)
{
    return QueueEntry::makeNew(sourceRecord, address, type,
                               reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true));
}

void Dlg_Main::Document_HasChanged(bool changed)
{
    setChanged(*this, changed);
    Interface_RefreshMenusSoon();
}

// ---- Status line and item count -----------------------------------------------------------------

void Dlg_Main::Interface_UpdateStatus(const QString &text, bool isError)
{
    catchAndLog(QStringLiteral("[Dlg_Main] Interface_UpdateStatus (method)"), CatchKinds::Common, [&] {
        QLabel &status = requireControl(ST_Status());
        if (isError)
            platform::beep();
        // The colour is set where the line does not have it of its own yet (a
        // run sets the line once an address: resolving a palette again
        // costs more than the text).
        const QColor color = QColor::fromRgb(isError ? kStatusErrorColor : kStatusColor);
        if (!status.testAttribute(Qt::WA_SetPalette)
            || !status.palette().isBrushSet(QPalette::Active, QPalette::WindowText)
            || status.palette().color(QPalette::WindowText) != color) {
            QPalette palette = status.palette();
            palette.setColor(QPalette::WindowText, color);
            status.setPalette(palette);
        }
        if (text.compare(gCurrentStatusString, Qt::CaseInsensitive) != 0) {
            gCurrentStatusString = text;
            status.setText(text);
        }
    });
}

void Dlg_Main::Interface_UpdateListCount()
{
    const qint64 rows = queueList().count();
    const qint64 selected = List_SelectedRowCount();
    // In a display batch the text is made at its end, from the last figures.
    if (Display_InBatch()) {
        m_deferredListCount = DeferredListCount{true, rows, selected, requireControl(ST_Items()).text()};
        return;
    }
    requireControl(ST_Items()).setText(listdisplay::itemCountText(rows, selected));
}
