// The document window's own file: saving (Document_Save), opening
// (Document_Open), the Save and Save As commands and the question asked
// before a window with unsaved changes closes. The program installs these
// into the window (DocumentCommands); the window's members of those names
// ask them.
//
// Saving never puts the previous document at risk: the records go to a
// temporary file beside the document (QSaveFile), which replaces the
// document only once every record has been written and flushed to disk.
// A failure at any point leaves the previous document as it was, shows an
// alert and keeps the unsaved-changes flag.
//
// File tags: a save replaces the file, and with it the tags the desktop
// keeps in its extended attributes; Save and the closing question read them
// before and write them back after. Linux keeps no settable creation date
// (a file's birth time is the file system's own), so the creation date of
// a document is not kept across a save.

#include "docfile/document_file.h"

#include "document/dlg_main.h"

#include "app/core/failures.h"
#include "app/gui/documents.h"
#include "app/gui/shell_services.h"
#include "app/prefs/main_settings.h"
#include "app/gui/progress_window.h"
#include "model/document_format.h"
#include "docfile/document_open.h"
#include "docfile/file_dialogs.h"
#include "docfile/file_types.h"
#include "docfile/save_errors.h"
#include "widgets/list_box.h"
#include "model/list_display.h"
#include "platform/file_tags.h"
#include "app/gui/required.h"
#include "run/run_support.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QStackedWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Documents larger than this are not read (a list of ten million entries
// stays well below it).
constexpr qint64 kMaximumDocumentBytes = 2000LL * 1024 * 1024;
// The progress of a save is drawn at most this often (milliseconds).
constexpr qint64 kSaveRedrawInterval = 100;

const QString kDocumentExtension = QStringLiteral(".cvq");

void stopAlert(const QString &message, const QString &explanation)
{
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertStop, GenericStrings::kError(), message, explanation,
                                   kStandardButtons::kOkBtn(), QString(), QString(), false, false, nullptr, true);
}

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath()).remove(u'\\');
}

// A file the user has made read-only: no write permission for its owner.
// (The desktop has no separate "locked" flag; a read-only file is the same
// refusal, and also stops the administrator, who may write any file.)
bool isLocked(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

// Whether the document may be written: an existing file must be writable,
// a new one needs a folder that takes files.
bool isWritable(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() && info.isWritable();
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// A document the user has made read-only, or one that cannot be written,
// is not written over: the warning, and true. Save, Save As and the
// closing question's Save ask the same (the administrator may write any
// file, so the write permission itself is asked too).
bool refusesReadOnly(const QString &path)
{
    if (!isLocked(path) && isWritable(path))
        return false;
    reDevuvod::Interface_ShowAlert(reDevuvod::kAlertCaution, GenericStrings::kWarning(),
                                   GenericErrors::kError_CantSaveFile(), QString(), kStandardButtons::kOkBtn(),
                                   QString(), QString(), false, false, nullptr, true);
    return true;
}

// The part of a name before its first ".cvq" (the whole name without one).
QString beforeDocumentExtension(const QString &name)
{
    const qsizetype at = name.indexOf(kDocumentExtension, 0, Qt::CaseInsensitive);
    return at < 0 ? name : name.left(at);
}

// The explanation of a write-error alert for the file layer's error code.
QString explanationForCode(int code, const QString &path)
{
    switch (code) {
    case 100:
        return GenericErrors::kError_FileDoesNotExist();
    case 101:
        return GenericErrors::kError_FileNotFoundGeneric();
    case 102:
        return catalogue::replaceFirst(GenericErrors::kError_DirectoryHasWrongPrivileges(), QStringLiteral("%1"),
                                       folderOf(path));
    case 103:
        return GenericErrors::kError_NotEnoughMemory();
    case 104:
        return GenericErrors::kError_FileInUse();
    case 105:
        return GenericErrors::kError_FilenameInvalid();
    default:
        return GenericErrors::kError_Unexpected_Relaunch();
    }
}

// The file layer's code for a file that could not be created or replaced
// (systemError: errno right after the failed call); 0 when none of them
// tells the reason.
int writeFailureCode(const QSaveFile &file, const QString &path, int systemError)
{
    const int code = docfile::saveErrorCode(path, systemError);
    if (code != docfile::kSaveErrorUnknown)
        return code;
    if (file.error() == QFileDevice::PermissionsError)
        return docfile::kSaveErrorAccessDenied;
    if (file.error() == QFileDevice::ResourceError)
        return docfile::kSaveErrorNotEnoughMemory;
    return docfile::kSaveErrorUnknown;
}

// The alert of a failed write that the file layer could tell the reason of.
void writeFailureAlert(int code, const QString &path)
{
    stopAlert(GenericStrings::kError() + u' ' + QString::number(code) + GenericErrors::kGenericError_CreatingFileShort(),
              explanationForCode(code, path));
}

void paintNow(QWidget *widget)
{
    if (widget && widget->isVisible())
        widget->repaint();
}

// A row being tested (connecting, scanning, waiting for a retry) as the
// document holds it: as a Stop leaves it, cancelled and untested, since no
// run goes on once the document is opened again. The window's own row stays
// as the run has it.
QueueEntry asStopLeavesIt(const QueueEntry &entry)
{
    QueueEntry saved = entry;
    saved.setCell(EntryCell::kProgress, kStatus::kStatus_Cancelled());
    saved.setCell(EntryCell::kResultCode, QStringLiteral("3"));
    return saved;
}

} // namespace

namespace docfile {

// ---- Saving ---------------------------------------------------------------------------------

QString defaultFileName(const Dlg_Main &window)
{
    const QString part = beforeDocumentExtension(window.windowTitle());
    QString name = part.trimmed().isEmpty() ? GenericStrings::kUntitled() + kDocumentExtension
                                            : (part + kDocumentExtension).trimmed();
    // Never the name of an address file the list came from (a list named
    // like a document, "list.cvq"): the extension goes after that name.
    const auto isListName = [&window](const QString &candidate) {
        return std::any_of(window.ListFiles.cbegin(), window.ListFiles.cend(), [&candidate](const QString &file) {
            return QFileInfo(file).fileName().compare(candidate, Qt::CaseInsensitive) == 0;
        });
    };
    while (isListName(name))
        name += kDocumentExtension;
    return name;
}

void saveDocument(Dlg_Main &window)
{
    // One save of a window at a time.
    if (window.Status_Saving_Document)
        return;
    // A stop still marking its rows: the rows are saved as it leaves them.
    window.Verify_FinishCancelNow();
    window.Status_Saving_Document = true;
    // Nothing that changes the rows is offered while they are written.
    window.Interface_ApplyCommandEnabling();
    const auto endSteps = [&window] {
        window.Interface_UpdateStatus(GenericStatus::kStatus_Idle(), false);
        if (QProgressBar *bar = window.ProgressBar_Verify())
            bar->setVisible(false);
        if (QLabel *items = window.ST_Items())
            items->setVisible(true);
        window.Status_Saving_Document = false;
        window.Interface_EnableVerifyButton();
    };
    catchAndLog(QStringLiteral("[Dlg_Main] window.Document_Save (method)"), CatchKinds::Common, [&] {
        const QString path = window.VerifyDocumentFile;
        if (path.isEmpty()) {
            stopAlert(GenericErrors::kError_Unexpected(), GenericErrors::kGenericError_CreatingFileShort());
            return;
        }
        if (!isWritable(path)) {
            // A folder that is gone is said so; any other refusal is one of
            // privileges.
            if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
                writeFailureAlert(docfile::kSaveErrorDestinationMissing, path);
            else
                stopAlert(GenericErrors::kError_Unexpected(), explanationForCode(102, path));
            return;
        }
        const QString log = requireControl(window.ED_Log()).toPlainText();

        QSaveFile file(path);
        errno = 0;
        if (!file.open(QIODevice::WriteOnly)) {
            const int code = writeFailureCode(file, path, errno);
            if (code == 0)
                stopAlert(GenericErrors::kError_Unexpected(), GenericErrors::kGenericError_CreatingFileShort());
            else
                writeFailureAlert(code, path);
            return;
        }

        QProgressBar &bar = requireControl(window.ProgressBar_Verify());
        QLabel &items = requireControl(window.ST_Items());
        window.Interface_UpdateStatus(QStringLiteral("Saving document..."), false);
        items.setVisible(false);
        bar.setVisible(true);
        bar.setRange(0, 0);
        paintNow(&window);

        const QueueListModel &list = window.queueList();
        const qint64 rows = list.count();
        docfile::DocumentWriter writer(file);
        docfile::DocumentHeader header;
        const QSize content = window.contentSize();
        header.width = content.width();
        header.height = content.height();
        header.left = window.pos().x();
        header.top = window.pos().y();
        header.listMode = requireControl(window.PagePanel_Input()).currentIndex() == 0;
        header.entryCount = rows;
        writer.writeHeader(header);

        QElapsedTimer sinceDrawn;
        sinceDrawn.start();
        const auto showProgress = [&](double value) {
            if (sinceDrawn.elapsed() < kSaveRedrawInterval)
                return;
            bar.setValue(int(value));
            paintNow(&bar);
            sinceDrawn.restart();
        };

        window.Interface_UpdateStatus(kStatus::kStatus_SavingAddressList(), false);
        bar.setRange(0, 100);
        bar.setValue(0);
        paintNow(&window);
        const std::vector<QueueEntry> &entries = list.entries();
        const runsupport::InProgressTexts beingTested;
        for (qint64 r = 0; r < rows && !writer.failed(); ++r) {
            const QueueEntry &entry = entries[size_t(r)];
            if (beingTested.matches(entry.cellText(EntryCell::kProgress)))
                writer.writeEntry(asStopLeavesIt(entry));
            else
                writer.writeEntry(entry);
            // A list of one row is done at its only row.
            if (r % 100 == 0)
                showProgress(rows > 1 ? double(r) / double(rows - 1) * 100.0 : 100.0);
        }

        window.Interface_UpdateStatus(kStatus::kStatus_SavingConnectionLog(), false);
        bar.setValue(0);
        paintNow(&window);
        const QStringList lines = docfile::logLines(log);
        for (qsizetype i = 0; i < lines.size() && !writer.failed(); ++i) {
            writer.writeLogLine(lines.at(i));
            if ((i + 1) % 100 == 0)
                showProgress(double(i + 1) / double(lines.size()) * 100.0);
        }

        // The document is replaced only now, and only when every record
        // reached the disk (the file's own buffer flushed first: commit()
        // does not notice a failure of its last flush, such as a full disk).
        errno = 0;
        if (!writer.flush() || !file.flush() || !file.commit()) {
            // A file that cannot be replaced (busy, gone, refused) is
            // reported by its code; a write that failed (a full disk) by the
            // system's reason. A write that stopped part way (the disk
            // filled up) leaves the file no error of its own: the system's
            // error number tells.
            const int systemError = writer.failed() ? writer.systemError() : errno;
            const QString reason =
                systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : file.errorString();
            file.cancelWriting();
            const int code = writer.failed() ? int(docfile::kSaveErrorUnknown)
                                             : docfile::saveErrorCode(path, systemError);
            if (code != docfile::kSaveErrorUnknown) {
                writeFailureAlert(code, path);
                return;
            }
            stopAlert(GenericErrors::kError_Unexpected(),
                      GenericErrors::kGenericError_CreatingFileShort()
                          + (reason.isEmpty() ? QString() : u'\n' + reason));
            return;
        }

        window.Document_HasChanged(false);
        if (ShellServices *main = Shell()) {
            if (!documents::isOnRemoteVolume(path))
                main->Interface_UpdateRecentItemMenu(path);
            requireSettings().Prefs_Save();
        }
    });
    endSteps();
}

// ---- Opening ------------------------------------------------------------------------------

bool openDocument(Dlg_Main &window)
{
    bool opened = false;
    bool progressShown = false;
    // The progress window goes before the alert comes.
    const auto failed = [&progressShown](const QString &explanation) {
        if (progressShown)
            Dlg_Progress::instance()->Close();
        progressShown = false;
        stopAlert(GenericErrors::kError_Unexpected(), explanation);
    };
    const QString notFound = GenericErrors::kGenericError_FileNotFoundUndefined();
    catchAndLog(QStringLiteral("[Dlg_Main] Document_Open (method)"), CatchKinds::Common, [&] {
        const QString path = window.VerifyDocumentFile;
        if (path.isEmpty()) {
            failed(notFound);
            return;
        }
        window.Status_LoadingDocument = true;
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaximumDocumentBytes) {
            window.Status_LoadingDocument = false;
            failed(notFound);
            return;
        }

        file.close();

        Dlg_Progress *progress = Dlg_Progress::instance();
        progress->Show();
        progressShown = true;
        progress->ST_Status()->setText(QStringLiteral("Loading file \"") + QFileInfo(path).fileName()
                                       + QStringLiteral("\"..."));
        progress->ProgressBar1()->setValue(0);
        progress->ProgressBar1()->setMaximumValue(100);

        QueueListModel &list = window.queueList();
        list.clear();
        QPlainTextEdit &log = requireControl(window.ED_Log());
        log.clear();

        // The file is read on a thread of its own, a piece at a time; its
        // entries come here a batch at a time, each delivery tick within a
        // time budget, and the event loop runs between them.
        cOpenDocument reader;
        reader.Init(path);
        reader.setDeliveryLimits(cOpenDocument::kDeliveryBudgetMs, window.DocumentOpen_ReportsPerTick);
        const bool baseWasEmpty = window.gAddressBase.size() == 0;
        // Whether every row holds an address of its own (letter case
        // ignored): then the rows are counted as they come, with no second
        // set of addresses.
        bool distinctAddresses = true;
        listdisplay::ResultCounts counts;
        qint64 lookups = 0;
        bool readFailed = true;
        QEventLoop untilRead;
        std::unique_ptr<docfile::DocumentLines> lines;
        std::vector<QueueEntry> entries;
        QObject::connect(&reader, &cOpenDocument::Counted, &reader, [&](qint64 lineCount, qint64 entryLines) {
            list.reserveRows(list.count() + entryLines);
            const qint64 fileBytes = QFileInfo(path).size();
            lines = std::make_unique<docfile::DocumentLines>(
                lineCount, entryLines,
                [progress, fileBytes](qint64, qint64, qint64 bytesRead) {
                    // An empty file is read at once.
                    progress->ProgressBar1()->setValue(
                        fileBytes > 0 ? double(bytesRead) / double(fileBytes) * 100.0 : 100.0);
                    progress->ProgressBar1()->update();
                },
                [&entries](QueueEntry &&entry) { entries.push_back(std::move(entry)); });
        });
        QObject::connect(&reader, &cOpenDocument::LinesRead, &reader, [&] {
            if (!lines)
                return;
            lines->read(reader.takeLines());
            for (const QueueEntry &entry : entries) {
                // Every row with a result code counts as looked up (a
                // cancelled row too, whose picture is the untested one).
                if (!entry.cellText(EntryCell::kResultCode).isEmpty())
                    lookups += 1;
                // Later imports must find these addresses already there.
                if (!window.gAddressBase.add(entry.cellText(EntryCell::kAddress)))
                    distinctAddresses = false;
                if (distinctAddresses)
                    listdisplay::countResult(entry, counts);
            }
            list.appendEntries(std::exchange(entries, {}));
        });
        QObject::connect(&reader, &cOpenDocument::Finished, &reader, [&](bool failedRead) {
            readFailed = failedRead || !lines;
            untilRead.quit();
        });
        reader.Run();
        untilRead.exec(QEventLoop::ExcludeUserInputEvents);
        docfile::DocumentContent content = lines ? lines->takeContent() : docfile::DocumentContent();
        // A file that could not be read, or without the version record (not
        // one of our documents: an address list chosen by mistake, for
        // instance), leaves no rows behind.
        if (readFailed || !content.version) {
            list.clear();
            if (baseWasEmpty)
                window.gAddressBase.clear();
            window.Status_LoadingDocument = false;
            failed(readFailed ? notFound : GenericErrors::kError_NotADocument());
            return;
        }

        if (content.listMode)
            requireControl(window.PagePanel_Input()).setCurrentIndex(*content.listMode ? 0 : 1);
        const QSize minimum(Dlg_Main::kDesignWidth, Dlg_Main::kDesignHeight);
        QSize size0 = window.contentSize();
        if (content.width)
            size0.setWidth(int(qBound(qint64(minimum.width()), *content.width, qint64(1 << 15))));
        if (content.height)
            size0.setHeight(int(qBound(qint64(minimum.height()), *content.height, qint64(1 << 15))));
        window.setContentSize(size0);

        window.RunControl.Status_Lookup_Count += lookups;
        // The figures the window gave these rows before they were saved: a
        // row that a stopped run marked cancelled was not tested. A document
        // with an address on two rows is counted through the set.
        if (!distinctAddresses)
            counts = listdisplay::countResults(list, false);
        window.RunControl.setResultCounts(counts);
        log.setPlainText(content.log);

        // Position and size against the screens.
        const QList<reDevuvod::ScreenArea> screens = Shell() ? Shell()->placementScreens() : reDevuvod::screenAreas();
        constexpr qint64 kLimit = 1 << 24;
        int left = int(qBound(-kLimit, content.left, kLimit));
        int top = int(qBound(-kLimit, content.top, kLimit));
        if (reDevuvod::Screen_ValidCoordinates(left, top, screens)) {
            QPoint place = window.pos();
            place.setX(left);
            if (*content.version >= 2 && top >= 100)
                place.setY(top);
            window.move(place);
        }
        const int which = reDevuvod::Screen_Which(left, top, screens);
        if (which >= 0 && which < screens.size()) {
            const QRect available = screens.at(which).available;
            if (available.height() < window.height())
                window.setContentSize(QSize(window.contentSize().width(), minimum.height()));
            if (available.width() < window.width())
                window.setContentSize(QSize(minimum.width(), window.contentSize().height()));
        }

        // Entries whose address is not valid (a file edited by hand, or
        // written by an older version) are left out, and a file cut short
        // misses entries or ends in a cut record: the window is no longer
        // what the file holds, and the user is told how many went.
        const qint64 leftOut = content.refusedEntries;
        const bool cutShort = docfile::isCutShort(content);
        window.Document_HasChanged(leftOut > 0 || cutShort);
        window.Status_LoadingDocument = false;

        window.Interface_UI_To_Params();
        window.Interface_UpdateResults(false);
        window.Interface_EnableVerifyButton();
        window.show();
        progress->Close();
        progressShown = false;
        if (cListBox *queue = window.LB_Queue())
            queue->clearSelection();
        opened = true;
        const auto warn = [&window](const QString &message, const QString &explanation, qint64 entries) {
            reDevuvod::Interface_ShowAlert(reDevuvod::kAlertCaution, GenericStrings::kWarning(), message,
                                           catalogue::fill(explanation, QLocale().toString(entries)),
                                           kStandardButtons::kOkBtn(), QString(), QString(), false, false, &window,
                                           true);
        };
        if (cutShort) {
            warn(GenericErrors::kError_DocumentCutShort(), GenericErrors::kError_DocumentCutShortExplanation(),
                 docfile::missingEntries(content));
        }
        if (leftOut > 0)
            warn(GenericErrors::kError_EntriesLeftOut(), GenericErrors::kError_EntriesLeftOutExplanation(), leftOut);
    });
    if (!opened) {
        window.Status_LoadingDocument = false;
        if (progressShown)
            Dlg_Progress::instance()->Close();
    }
    return opened;
}

// ---- Save, Save As and closing -----------------------------------------------------------------

namespace {

// Writes the document to the file the caller has just made the window's,
// and gives the window the title of that file once the document is written
// whole. A write that fails leaves the window as it was: ownFile (the file
// it had before) is its file again, its title stays, and it counts as
// changed, since the file it was to go to does not hold the document (when
// that file was its own, it holds what it held, and the changed state
// stays). keepTags: the file's tags are read before and written back after.
void saveUnderName(Dlg_Main &window, const QString &ownFile, const QString &title, bool keepTags)
{
    const QString path = window.VerifyDocumentFile;
    const bool wasChanged = window.isWindowModified();
    const std::optional<QStringList> tags = keepTags ? platform::fileTags(path) : std::nullopt;
    // Only a complete write clears the flag: it tells that the file holds
    // the document.
    window.Document_HasChanged(true);
    window.Document_Save();
    if (window.isWindowModified()) {
        window.VerifyDocumentFile = ownFile;
        if (path == ownFile)
            window.Document_HasChanged(wasChanged);
        return;
    }
    window.setWindowTitle(title);
    if (ShellServices *main = Shell())
        main->Interface_RefreshMenus();
    if (tags && !tags->isEmpty() && QFileInfo::exists(path))
        platform::setFileTags(path, *tags);
}

} // namespace

void fileSave(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] FileSave (MenuHandler)"), CatchKinds::Common, [&] {
        if (window.List_RefusesChange(Dlg_Main::ListChange::Save))
            return;
        gFileTypes::_Initialize();
        const QString ownFile = window.VerifyDocumentFile;
        if (window.VerifyDocumentFile.isEmpty())
            window.VerifyDocumentFile =
                docfile::chooseSaveFile(&window, Version::kAppDocTypeDisplayName(), window.Document_DefaultFileName());
        if (window.VerifyDocumentFile.isEmpty()) {
            stopAlert(GenericErrors::kError_Unexpected(), GenericErrors::kGenericError_CreatingFileShort());
            return;
        }
        const QString path = window.VerifyDocumentFile;
        if (refusesReadOnly(path))
            return;
        saveUnderName(window, ownFile, beforeDocumentExtension(QFileInfo(path).fileName()), true);
    });
}

void fileSaveAs(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] FileSaveas (MenuHandler)"), CatchKinds::Common, [&] {
        if (window.List_RefusesChange(Dlg_Main::ListChange::Save))
            return;
        gFileTypes::_Initialize();
        const QString ownFile = window.VerifyDocumentFile;
        window.VerifyDocumentFile =
            docfile::chooseSaveFile(&window, Version::kAppDocTypeDisplayName(), window.Document_DefaultFileName());
        if (window.VerifyDocumentFile.isEmpty())
            return;
        const QString path = window.VerifyDocumentFile;
        if (refusesReadOnly(path)) {
            // Nothing written: as after a failed write.
            window.VerifyDocumentFile = ownFile;
            if (path != ownFile)
                window.Document_HasChanged(true);
            return;
        }
        saveUnderName(window, ownFile, beforeDocumentExtension(QFileInfo(path).fileName()).trimmed(), false);
    });
}

// The closing question is about this window: it comes to the front first,
// from behind other windows or minimized (quitting asks every window in
// turn, whichever is in front).
namespace {
void bringToFront(Dlg_Main &window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// The question before unsaved changes could be lost (the window closes, or
// an import replaces its rows): Save, Cancel or Don't Save.
int askToSaveChanges(Dlg_Main &window)
{
    bringToFront(window);
    return reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertQuestion, GenericStrings::kCaution(), kGenericAlerts::kAlert_SaveChangesBeforeClosing(),
        kGenericAlerts::kAlert_SaveChangesBeforeClosing_Explanation(), kStandardButtons::kSaveBtn(),
        kStandardButtons::kCancelBtn(), u'&' + kStandardButtons::kDoNotSaveBtn(), true, true, &window, false);
}

// The question's Save: the save dialog when the document has no file yet
// (proposing the name File > Save proposes), then, unless that finds no
// file or a read-only one, beforeWriting and the document written, its
// file's tags kept.
void saveAtTheQuestion(Dlg_Main &window, const std::function<void()> &beforeWriting)
{
    const QString ownFile = window.VerifyDocumentFile;
    if (window.VerifyDocumentFile.isEmpty()) {
        gFileTypes::_Initialize();
        window.VerifyDocumentFile = docfile::chooseSaveFile(&window, Version::kAppDocTypeDisplayName(),
                                                            window.Document_DefaultFileName());
    }
    if (window.VerifyDocumentFile.isEmpty())
        return;
    const QString path = window.VerifyDocumentFile;
    if (refusesReadOnly(path))
        return;
    beforeWriting();
    saveUnderName(window, ownFile, QFileInfo(path).fileName(), true);
}
} // namespace

// The question before a window with unsaved changes closes. A run goes on
// until the window really closes: Cancel, or a Save that finds no file or
// a read-only one, leaves it untouched; otherwise it is stopped before the
// document is written (quitting during a run). A window that is writing
// its document does not close. After Save the window closes only when the
// document was written: a failed save keeps the window, its name, its file
// and its changes.
bool cancelClosing(Dlg_Main &window)
{
    if (window.Status_Saving_Document)
        return true;
    const auto stopTheRun = [&window] {
        window.Verify_FinishStartNow();
        window.Verify_FinishCancelNow();
        if (window.RunControl.Status_Processing)
            window.Verify_Cancel();
    };
    if (!window.isWindowModified()) {
        stopTheRun();
        return false;
    }
    switch (askToSaveChanges(window)) {
    case reDevuvod::kAlertAction:
        saveAtTheQuestion(window, stopTheRun);
        break;
    case reDevuvod::kAlertAlternate:
        stopTheRun();
        window.Document_HasChanged(false);
        break;
    default:
        window.Document_HasChanged(true);
        break;
    }
    return window.isWindowModified();
}

bool refusesToLoseChanges(Dlg_Main &window)
{
    if (!window.isWindowModified())
        return false;
    switch (askToSaveChanges(window)) {
    case reDevuvod::kAlertAction:
        saveAtTheQuestion(window, [] {});
        return window.isWindowModified();
    case reDevuvod::kAlertAlternate:
        return false;
    default:
        return true;
    }
}

} // namespace docfile
