#pragma once

// The document window: one window per open document. The application object
// creates every document window (Main::Document_Create, through the
// DocumentWindow base), numbers it, places it and registers it in
// Main::OpenedDoc under its DocumentNumber.
//
// A new window is hidden, titled "untitled" (in the interface language) and
// 620 x 700, which is also its minimum size. Its menu bar is a Menu; the
// window answers its own menu items (AddMenuHandlers) and enables them before
// its menus are used (Event_MenuBarSelected).
//
// Controls. The window builds its controls in three groups
// (_CreateControls0 to _CreateControls2) and keeps every one of them, and
// the bridges and timers it holds like controls, under its name; the
// accessor of that name (LB_Queue(), ED_Log(), VerifierInterface() ...)
// looks the object up anew at each call and returns it typed. The controls
// have fixed design positions in the content area below the toolbar, for a
// content area of 620 x 700; an AnchorLayout keeps each at its distances to
// the edges it is locked to when the window changes size.
//
// State. The per-window properties come from DocumentState, the model of
// LB_Queue among them. Closing the window stops its workers
// (Workers_Stop) before anything of the window is released.
//
// Events. The controls' events are attached to the window's handlers, named
// after the control and the event (LB_Queue_KeyDown, Timer1_Action,
// VerifierInterface_VerifyResult ...).

#include "app/gui/document_window.h"
#include "widgets/menu_handlers.h"
#include "widgets/anchor_layout.h"
#include "model/command_enabling.h"
#include "document/document_commands.h"
#include "document/document_state.h"
#include "model/list_sorter.h"
#include "model/list_display.h"
#include "model/row_order.h"
#include "loading/load_file_interface.h"
#include "platform/gui/multi_res_picture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Menu;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QMimeData;
class QPainter;
class QPixmap;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QRegion;
class QShortcut;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTemporaryFile;
class QTimer;
class cColoredCountLabel;
class cListBox;
class cLinearChart;
class cLoadFileInterface;
class cLookupInterface;
class cVerifierInterface;
class cLookUp;
class cVerifier;
class DesktopCanvas;
class EmailField;
class GraffitiHTMLLabel;
class Toolbar_Main;
class WindowSplitter;
class WorkerQueue;
namespace vcard {
class VCardData;
}
namespace charts {
struct LinearChartPictures;
}

class Dlg_Main : public DocumentWindow, public MenuHandlerOwner, public DocumentState {
    Q_OBJECT
public:
    // The design size of the content area (kDesignWidth x kDesignHeight,
    // from DocumentWindow) is the window's minimum size.

    // Builds the window: layout, controls, one pass of the resize handling,
    // the controls' opening handlers, the opening event (which counts the
    // window in Main::MainWindowCount) and the menu handlers. A failure passes
    // to the caller.
    explicit Dlg_Main(QWidget *parent = nullptr);
    // Stops the window's workers before anything of the window is released.
    ~Dlg_Main() override;

    // ---- Construction ------------------------------------------------------------
    // The window's own attributes: title, menu bar, size and size limits.
    void Layout();
    // The three creation groups, in order.
    void CreateControls();

    // ---- The named objects ---------------------------------------------------------
    // The object registered under the name, or nullptr.
    QObject *controlNamed(const QString &name) const;
    // The names of the registered objects, in the order of creation.
    QStringList controlNames() const;
    // The area the design coordinates refer to (the central widget).
    QWidget *contentArea() const { return m_content.data(); }
    // The object registered under the name as a T: nullptr when no object
    // bears the name; IllegalCastException for an object of another class.
    template <class T>
    T *control(const char *name) const
    {
        QObject *object = controlNamed(QLatin1String(name));
        if (!object)
            return nullptr;
        T *typed = dynamic_cast<T *>(object);
        if (!typed)
            throwIllegalCast(name);
        return typed;
    }
    AnchorLayout *anchors() const { return m_anchors; }

    // Created by _CreateControls0.
    cVerifierInterface *VerifierInterface() const;
    cLookupInterface *LookupInterface() const;
    QTabWidget *TabPanel1() const;
    QPlainTextEdit *ED_Log() const;
    QLabel *StaticText2() const;
    QLabel *ST_Tested() const;
    QLabel *StaticText3() const;
    QLabel *ST_Retries() const;
    QLabel *ST_Current() const;
    QLabel *StaticText5() const;
    QRadioButton *RB_MailServerResponse() const;
    QRadioButton *RB_DNSServerResponse() const;
    QPlainTextEdit *ED_ServerResponse() const;
    DesktopCanvas *Canvas4() const;
    DesktopCanvas *Canvas5() const;
    DesktopCanvas *Canvas6() const;
    QFrame *Separator9() const;
    QFrame *Separator10() const;
    QFrame *Separator11() const;
    QFrame *Separator12() const;
    QFrame *Separator13() const;
    QFrame *Separator14() const;
    QTableWidget *LB_Results() const;
    DesktopCanvas *Canvas1() const;
    DesktopCanvas *Canvas2() const;
    DesktopCanvas *Canvas3() const;
    QLabel *StaticText6() const;
    DesktopCanvas *Canvas7() const;
    QLabel *StaticText7() const;
    QLabel *StaticText8() const;
    // Created by _CreateControls1.
    QLabel *StaticText9() const;
    DesktopCanvas *Canvas_Chart() const;
    QLabel *ST_Status() const;
    DesktopCanvas *StatusIcon() const;
    cListBox *LB_Queue() const;
    QTimer *Timer1() const;
    QTimer *VerifierTimeout() const;
    DesktopCanvas *CV_ConnectionStatus() const;
    WindowSplitter *WindowSplitter1() const;
    Toolbar_Main *ToolbarMain() const;
    QFrame *ToolbarSeparator() const;
    cLoadFileInterface *LoadFileInterface() const;
    QFrame *Separator1() const;
    QStackedWidget *PagePanel_Input() const;
    GraffitiHTMLLabel *GL_Instructions() const;
    EmailField *ED_EmailAddress() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    QLabel *ST_SingleResult() const;
    QStackedWidget *PagePanel_Results() const;
    QLabel *Label_Valid2() const;
    QLabel *Label_Valid1() const;
    QLabel *Label_Valid() const;
    DesktopCanvas *CV_GoodMails_Icon() const;
    cColoredCountLabel *CV_GoodAddresses() const;
    DesktopCanvas *CV_Duplicates_Icon() const;
    cColoredCountLabel *CV_BadAddresses() const;
    DesktopCanvas *CV_BadMails_Icon() const;
    cColoredCountLabel *CV_UnableToTestAddresses() const;
    QStackedWidget *PagePanel_Top() const;
    // Created by _CreateControls2.
    DesktopCanvas *Canvas8() const;
    DesktopCanvas *CV_Progress() const;
    QLabel *Label_Progress() const;
    QLabel *ST_Items() const;
    QProgressBar *ProgressBar_Verify() const;

    // ---- Handlers of the verifier bridge's events -----------------------------------
    // They are the run's (VerificationRun); the window hands them on.
    virtual QString VerifierInterface_EntryGetCellValueStr(qint64 row, qint64 column) { return RunControl.VerifierInterface_EntryGetCellValueStr(row, column); }
    virtual void VerifierInterface_VerifierActivateTimeout(qint64 row) { RunControl.VerifierInterface_VerifierActivateTimeout(row); }
    virtual void VerifierInterface_UpdateEntryNum(qint64 row) { RunControl.VerifierInterface_UpdateEntryNum(row); }
    virtual void VerifierInterface_EntrySelect(qint64 row) { RunControl.VerifierInterface_EntrySelect(row); }
    virtual void VerifierInterface_VerifierHandlerRunning(bool running) { RunControl.VerifierInterface_VerifierHandlerRunning(running); }
    virtual void VerifierInterface_VerifyResult(qint64 row, const QString &text, qint64 code, const QString &response) { RunControl.VerifierInterface_VerifyResult(row, text, code, response); }
    virtual void VerifierInterface_VerifyError(qint64 row, qint64 errorNumber, qint64 retries) { RunControl.VerifierInterface_VerifyError(row, errorNumber, retries); }
    virtual void VerifierInterface_UpdateLog(const QString &text, qint64 channel) { RunControl.VerifierInterface_UpdateLog(text, channel); }
    virtual void VerifierInterface_EntryUpdateProgress(qint64 row, const QString &text) { RunControl.VerifierInterface_EntryUpdateProgress(row, text); }
    virtual void VerifierInterface_EntrySetStatus(qint64 row, const QString &text) { RunControl.VerifierInterface_EntrySetStatus(row, text); }
    virtual void VerifierInterface_EntrySetRetries(qint64 row, qint64 count) { RunControl.VerifierInterface_EntrySetRetries(row, count); }
    virtual bool VerifierInterface_EntryIsVerified(qint64 row) { return RunControl.VerifierInterface_EntryIsVerified(row); }
    virtual QString VerifierInterface_EntryGetStatus(qint64 row) { return RunControl.VerifierInterface_EntryGetStatus(row); }
    virtual qint64 VerifierInterface_EntryGetRetries(qint64 row) { return RunControl.VerifierInterface_EntryGetRetries(row); }
    virtual qint64 VerifierInterface_EntryGetListCount() { return RunControl.VerifierInterface_EntryGetListCount(); }
    virtual QString VerifierInterface_EntryGetEmail(qint64 row) { return RunControl.VerifierInterface_EntryGetEmail(row); }
    virtual QString VerifierInterface_EntryGetDomain(qint64 row) { return RunControl.VerifierInterface_EntryGetDomain(row); }
    virtual bool VerifierInterface_VerifierIsNil(qint64 slot) { return RunControl.VerifierInterface_VerifierIsNil(slot); }
    virtual bool VerifierInterface_VerifierIsConnected(qint64 slot) { return RunControl.VerifierInterface_VerifierIsConnected(slot); }
    virtual bool VerifierInterface_VerifierIsDone(qint64 slot) { return RunControl.VerifierInterface_VerifierIsDone(slot); }
    virtual bool VerifierInterface_VerifierIsLocked(qint64 slot) { return RunControl.VerifierInterface_VerifierIsLocked(slot); }
    virtual void VerifierInterface_VerifierInit(qint64 slot, qint64 row) { RunControl.VerifierInterface_VerifierInit(slot, row); }
    virtual void VerifierInterface_VerifierPoll(qint64 slot) { RunControl.VerifierInterface_VerifierPoll(slot); }
    virtual void VerifierInterface_VerifierLock(qint64 slot) { RunControl.VerifierInterface_VerifierLock(slot); }
    virtual void VerifierInterface_VerifierClose(qint64 slot) { RunControl.VerifierInterface_VerifierClose(slot); }
    virtual void VerifierInterface_VerifierSetRetries(qint64 slot, qint64 count) { RunControl.VerifierInterface_VerifierSetRetries(slot, count); }
    virtual void VerifierInterface_EntryUpdateStatus(qint64 row) { RunControl.VerifierInterface_EntryUpdateStatus(row); }
    virtual void VerifierInterface_EntryRequeue(qint64 row, qint64 retries) { RunControl.VerifierInterface_EntryRequeue(row, retries); }
    // Writes the connection-log lines a run has gathered to the day's file.
    void ConnectionLog_Flush() { RunControl.ConnectionLog_Flush(); }

    // ---- Handlers of the lookup bridge's events -------------------------------------
    // The run's (VerificationRun); the window hands them on.
    virtual void LookupInterface_Finish() { RunControl.LookupInterface_Finish(); }
    virtual QString LookupInterface_EntryGetEmail(qint64 row) { return RunControl.LookupInterface_EntryGetEmail(row); }
    virtual void LookupInterface_UpdateLog(const QString &text, qint64 channel) { RunControl.LookupInterface_UpdateLog(text, channel); }
    virtual bool LookupInterface_EntryCheckWithRules(qint64 row) { return RunControl.LookupInterface_EntryCheckWithRules(row); }
    virtual QString LookupInterface_EntryGetCellValueStr(qint64 row, qint64 column) { return RunControl.LookupInterface_EntryGetCellValueStr(row, column); }
    virtual QString LookupInterface_EntryGetDomain(qint64 row) { return RunControl.LookupInterface_EntryGetDomain(row); }
    virtual void LookupInterface_LookupHandlerRunning(bool running) { RunControl.LookupInterface_LookupHandlerRunning(running); }
    virtual void LookupInterface_LookupResult(qint64 row, const QString &hosts, qint64 code, const QString &raw,
                                              bool failed) { RunControl.LookupInterface_LookupResult(row, hosts, code, raw, failed); }
    virtual void LookupInterface_LookupInit(qint64 slot, qint64 row) { RunControl.LookupInterface_LookupInit(slot, row); }
    virtual bool LookupInterface_LookupisRunning(qint64 slot) { return RunControl.LookupInterface_LookupisRunning(slot); }
    virtual QString LookupInterface_LookupGetNextDNSAddress() { return RunControl.LookupInterface_LookupGetNextDNSAddress(); }
    virtual qint64 LookupInterface_EntryGetListCount() { return RunControl.LookupInterface_EntryGetListCount(); }
    virtual void LookupInterface_EntryCheckWithRulesUpdateUI(qint64 row) { RunControl.LookupInterface_EntryCheckWithRulesUpdateUI(row); }
    virtual bool LookupInterface_LookupIsNil(qint64 slot) { return RunControl.LookupInterface_LookupIsNil(slot); }

    // ---- Handlers of the controls' events -------------------------------------------
    virtual void TabPanel1_PanelChanged();
    virtual void ED_Log_Opening();
    virtual void RB_MailServerResponse_ValueChanged();
    virtual void RB_MailServerResponse_Opening();
    virtual void RB_DNSServerResponse_ValueChanged();
    virtual void RB_DNSServerResponse_Opening();
    virtual void ED_ServerResponse_Opening();
    virtual void Canvas4_Paint(QPainter &g, const QRegion &areas);
    virtual void Canvas5_Paint(QPainter &g, const QRegion &areas);
    virtual void Canvas6_Paint(QPainter &g, const QRegion &areas);
    virtual void LB_Results_Opening();
    virtual bool LB_Results_PaintCellBackground(QPainter &g, const QSize &cell, int row, int column);
    virtual void Canvas1_Paint(QPainter &g, const QRegion &areas);
    virtual void Canvas2_Paint(QPainter &g, const QRegion &areas);
    virtual void Canvas3_Paint(QPainter &g, const QRegion &areas);
    virtual void Canvas7_Paint(QPainter &g, const QRegion &areas);
    virtual bool LB_Queue_KeyDown(const QString &key);
    virtual bool LB_Queue_DragRow(QMimeData &drag, int row);
    virtual bool LB_Queue_RowComparison(int row1, int row2, int column, int &result);
    virtual void LB_Queue_DoublePressed();
    virtual void LB_Queue_Opening();
    virtual bool LB_Queue_PaintCellText(QPainter &g, const QSize &cell, int row, int column, int x, int y);
    virtual void LB_Queue_SelectionChanged();
    virtual bool LB_Queue_PaintCellBackground(QPainter &g, const QSize &cell, int row, int column);
    virtual void LB_Queue_FocusReceived();
    virtual void LB_Queue_RowExpanded(int row);
    virtual bool LB_Queue_ColumnSorted(int column);
    virtual void LB_Queue_FocusLost();
    virtual bool LB_Queue_MenuHandler_Copy();
    virtual void Timer1_Action() { RunControl.Timer1_Action(); }
    virtual void VerifierTimeout_Action() { RunControl.VerifierTimeout_Action(); }
    virtual void CV_ConnectionStatus_Opening();
    virtual void WindowSplitter1_SplitterMoved(int top, int previousTop);
    virtual void ToolbarMain_Opening();
    virtual void ToolbarMain_Pressed(QAction *item);
    virtual void LoadFileInterface_LoadingFinished();
    virtual void LoadFileInterface_NewAddressFound(const QString &address, const QString &sourceLine,
                                                   const QString &type);
    // A loader's addresses, many at a time: each is admitted as
    // LoadFileInterface_NewAddressFound admits one, in order.
    virtual void LoadFileInterface_NewAddressesFound(const FoundAddresses &found);
    virtual void LoadFileInterface_StartLoading(const QString &fileName);
    virtual void LoadFileInterface_UpdateProgress(qint64 percent, qint64 line, qint64 lines, qint64 newCount,
                                                  qint64 invalidCount, qint64 duplicateCount);
    virtual void GL_Instructions_LinkClick(const QString &url);
    virtual void GL_Instructions_Open();
    virtual void ED_EmailAddress_DropObject(const QMimeData *item, Qt::DropAction action);
    virtual void ED_EmailAddress_Opening();
    virtual void ED_EmailAddress_TextChanged();
    virtual void ED_EmailAddress_FocusLost();
    virtual void ED_EmailAddress_FocusReceived();
    virtual void PushButton1_Pressed();
    virtual void PushButton2_Pressed();
    virtual bool CV_GoodAddresses_MouseDown(int x, int y);
    virtual bool CV_BadAddresses_MouseDown(int x, int y);
    virtual bool CV_UnableToTestAddresses_MouseDown(int x, int y);
    virtual void Canvas8_Paint(QPainter &g, const QRegion &areas);
    virtual void CV_Progress_Paint(QPainter &g, const QRegion &areas);

    // ---- Window events ----------------------------------------------------------------
    virtual void Event_Resized();
    virtual void Event_Resizing();
    virtual void Event_Activated();
    virtual void Event_Deactivated();
    virtual void Event_Maximized();
    virtual void Event_Restored();
    // A drag entered the window; true refuses it. Shows the drop zone's
    // drag-over picture.
    virtual bool Event_DragEnter(const QMimeData *item, Qt::DropAction action);
    // The drag left the window (also after a drop): the drop zone's picture
    // at rest.
    virtual void Event_DragExit();
    // The program's import command (DocumentCommands::dropObject, src/docfile).
    virtual void Event_DropObject(const QMimeData *item, Qt::DropAction)
    {
        if (const auto &drop = documentCommands().dropObject)
            drop(*this, item);
    }

    // The window's menu enabling.
    void Event_MenuBarSelected() override;

    // ---- Window methods -----------------------------------------------------------------
    // Reads the document file named by VerifyDocumentFile into the window and
    // shows it; true then. A file that is missing, cannot be read or is not a
    // document of ours is reported by an alert and false returned: the
    // window stays hidden and its creator lets it go (src/docfile, the
    // program's DocumentCommands::openDocument).
    bool Document_Open() override
    {
        const auto &open = documentCommands().openDocument;
        return open && open(*this);
    }
    // Lets go of a window that never showed (a document that could not be
    // read): its workers stop and it is deleted, without the closing
    // question or the closing bookkeeping of a window the user saw.
    void Document_Discard() override;
    // Centres the drop zone, the progress picture, Separator1 and the three
    // page panels horizontally in the content area, then redraws the chart
    // and the top panel.
    void Interface_Resize();
    // The instructions' HTML for the message: its two lines (split at the
    // first bullet), the bracketed word of each made a link ("OpenDialog",
    // "ManualCheck"), set into the two-line template.
    static QString InstructionsHtml(const QString &message);

    // The window's idle starting state, set once when it opens: toolbar
    // buttons, badge colours and counts, the progress picture, crlf, the
    // flags, the two schedulers, the empty single-address result, then the
    // counters and the chart.
    virtual void Interface_Init();

    // ---- Loading address files (dlg_main_loading.cpp) ----------------------------------
    // The Import command: the open dialog; a file chosen there replaces the
    // list (File_Open). Cancelled, nothing changes.
    virtual void File_Select()
    {
        if (const auto &select = documentCommands().selectFile)
            select(*this);
    }
    // Loads FileToProcess into the list: gives the list the focus, refreshes
    // the counters and starts a loader on it (File_StartLoader). A failure is
    // logged.
    virtual void File_Open();
    // Starts a new loader on FileToProcess with the window's loading bridge
    // and its admitted addresses, and keeps it in LoadFile. A loader started
    // earlier goes on to its end. Failures pass to the caller.
    void File_StartLoader();
    // The cancel keys (Escape, Ctrl+.): asks every running loader of the
    // window to stop after its current line. The addresses admitted so far
    // stay; each loader still sends its last progress and its finish.
    void Loading_Cancel();
    // Whether a loader of the window is still reading its file, or a vCard
    // import works or waits.
    bool Loading_isRunning() const;
    // The least time between two drawings of a load's progress picture
    // (200 ms; 0 draws it at every progress report).
    static constexpr int kLoadingPictureIntervalMs = 200;
    void Loading_SetPictureInterval(int ms) { m_loadingPictureIntervalMs = ms; }
    // The most addresses a loader started from now on hands the window in
    // one report (its default when 0).
    void Loading_SetChunkRows(int rows) { m_loadingChunkRows = rows; }
    // Whether a vCard import works or waits its turn.
    bool VCard_isRunning() const;

    // Admission of an address into the list. Entry_isDuplicate: whether the
    // address (letter case ignored) is in gAddressBase; when it is not and
    // add is set, it is added. Entry_Add: admits a valid address that is not
    // yet in the list as a new row (Entry_New), also copied into Queue when
    // mirror is set; the address joins gAddressBase once its row stands, so
    // a failure while making the row leaves no trace of it (logged).
    // Entry_New: the new entry (cells 1, 2, 3 and 9, the untested picture).
    // Entry_GetType: the type of the address from its top-level domain, "--"
    // when unknown.
    virtual bool Entry_isDuplicate(const QString &address, bool add);
    virtual void Entry_Add(const QString &address, const QString &sourceRecord, const QString &type, bool mirror);
    virtual QueueEntry Entry_New(const QString &address, const QString &sourceRecord, const QString &type);
    virtual QString Entry_GetType(const QString &address);
    // Entry_Add's admission of an address already found valid, whose
    // duplicate key (AddressBase::keyOf) is known.
    void Entry_AddKeyed(const QString &address, const QString &key, const QString &sourceRecord,
                        const QString &type, bool mirror);

    // The status line: the text when it differs (letter case ignored) from
    // the one shown; isError beeps and shows it in the error colour.
    virtual void Interface_UpdateStatus(const QString &text, bool isError);
    // The item count: "n items", or "k of n selected" with rows selected.
    virtual void Interface_UpdateListCount();
    // Sets the unsaved-changes flag (isWindowModified) and refreshes the menus.
    virtual void Document_HasChanged(bool changed);

    // ---- Results export (src/export: the program's commands, DocumentCommands) ---------------
    // The export command: the options dialog, the save dialog, the file (its
    // title line and one line per exported entry), then, when asked, the
    // removal of exactly the entries written. A file that cannot be written
    // is reported in an alert and nothing is removed; removal is refused
    // (and said so) while a run, a load or a sort is going on.
    virtual void File_Save()
    {
        if (const auto &exportResults = documentCommands().exportResults)
            exportResults(*this);
    }
    // The save dialog of the export: the path chosen for the proposed name
    // ("Results.csv" or "Results.txt"), empty when cancelled.
    virtual QString File_ChooseResultFile(const QString &proposedName)
    {
        const auto &choose = documentCommands().chooseResultFile;
        return choose ? choose(*this, proposedName) : QString();
    }
    // Removes the given rows (any order, each once) in one pass, with the
    // bookkeeping of Entry_Remove; refused like it. Returns how many rows
    // were removed.
    virtual qint64 Entry_RemoveRows(const std::vector<qint64> &rows);

    // ---- Document file and import (src/docfile: the program's commands, DocumentCommands) ----
    // Writes the whole document (geometry, mode, every entry with its cells
    // and tags, the connection log) to VerifyDocumentFile, which the caller
    // sets. The file is replaced only once everything is written; the
    // previous document survives any failure, which is reported by an alert
    // and leaves the unsaved-changes flag set. A complete save clears the
    // flag, puts the file at the top of Open Recent and saves the preferences.
    virtual void Document_Save()
    {
        if (const auto &save = documentCommands().saveDocument)
            save(*this);
    }
    // The file name Save, Save As and the closing question's Save propose:
    // the title up to its first ".cvq", trimmed, with ".cvq" (untitled.cvq
    // for a blank title), never the name of one of ListFiles.
    QString Document_DefaultFileName() const
    {
        const auto &name = documentCommands().defaultFileName;
        return name ? name(*this) : QString();
    }
    // vCard import: a .vcf file (refused with an alert above the size cap),
    // or vCard text already in memory (file names its source, not read).
    virtual void File_ImportVCF(const QString &file)
    {
        if (const auto &import = documentCommands().importVCardFile)
            import(*this, file);
    }
    // The window's own loading, which those commands hand their addresses
    // to (dlg_main_imports.cpp). vCard text already read: queued as an
    // import (refused, with a beep, while the list takes no additions).
    virtual void List_ImportVCFData(const QString &text, const QString &file);
    // Loads text into the list like an address file, through a private
    // temporary file that goes once every loader has finished. False when
    // the file cannot be made.
    bool File_LoadText(const QString &text);
    // Stops and lets go every loader at once; what they have not delivered
    // is dropped (the list they were loading into is being replaced).
    void Loading_StopAll();
    // The vCard import: an import asked for waits while an earlier one
    // works; each reads its cards on a thread of its own and reports to the
    // window's handlers.
    void VCard_Queue(cImportVCF::Input input);

    // ---- What the window's state refuses (dlg_main_busy.cpp) ---------------------------------
    // The kinds of change to the list and the document that a run, a sort,
    // a load or a save can stand in the way of.
    enum class ListChange {
        Add,     // adding rows: a dropped file, dropped or pasted text, a vCard
        Replace, // replacing the list: Import... (a load in progress is stopped)
        Reorder, // sorting or moving rows
        Remove,  // removing rows
        Run,     // starting a verification run
        Save,    // writing the document file
        Print,   // printing the list: every row, so not while a load adds rows
    };
    // Whether that change must be refused now. One place for every such
    // test, so that the commands and their enabling agree.
    bool List_RefusesChange(ListChange change) const;
    // Before the rows are replaced, moved or removed once a run has ended:
    // what the run's workers still hold in their queues lands now, on the
    // rows it was meant for. (The end of a run stops its lookups, so nothing
    // new comes after.)
    void Workers_DeliverLateReports();

    // ---- The address list's commands (dlg_main_list.cpp) ----------------------------------
    // The selected rows, ascending; how many; the lowest (-1: none). The
    // count and the lowest row read the selection's ranges only, so they
    // stay quick when a million rows are selected.
    std::vector<qint64> List_SelectedRows() const;
    qint64 List_SelectedRowCount() const;
    qint64 List_FirstSelectedRow() const;
    // Sorts the rows by the column (a header click): refused while the list
    // is busy. The rows move in the list itself, with their pictures, tags
    // and selection; the document counts as changed.
    //
    // A list of List_SortInBackgroundFrom rows or more is sorted on a thread
    // of its own (listSorter()) while the window stays live; the new order
    // is then applied in one step. A later click abandons a sort still at
    // work. The sort's thread reads the rows' texts in the list itself: any
    // change of the rows stops it first (QueueListModel::setBeforeChange),
    // and the sort is made again from the rows as they are once the change
    // is through (the third time at once, so that rows that keep changing
    // still end sorted). Where a run, a load or a save began meanwhile, the
    // rows stay as they are and the heading's mark goes.
    virtual void List_Sort(int column, Qt::SortOrder order);
    qint64 &List_SortInBackgroundFrom = RunControl.List_SortInBackgroundFrom;
    // Whether a sort by the address column sorts by domain: Alt (Option) or
    // Ctrl (Command) is held down.
    virtual bool List_SortByDomainKey() const;

    // ---- Verification runs (src/run) -----------------------------------------------------
    // Starts a run on the input page shown: the list (Verify_File) or the
    // typed address (Verify_Single). Does nothing while a run or a load is
    // in progress, on an empty list, or for a typed address that fails the
    // syntax test. A failure while starting returns the window to idle.
    virtual void Verify_Start() { RunControl.Verify_Start(); }
    virtual void Verify_File() { RunControl.Verify_File(); }
    virtual void Verify_Single(qint64 row, const QString &address) { RunControl.Verify_Single(row, address); }
    // Sorts the list by domain (cell 9). A list of List_SortInBackgroundFrom
    // rows or more is sorted on the sorter's threads while the window stays
    // live (Status_Sorting, the status line saying so); the run's start then
    // goes on once the rows are in order (Verify_RunSorted), as it goes on
    // at once after a short list's sort.
    virtual void Verify_Sort() { RunControl.Verify_Sort(); }
    // A run whose start still resets or sorts its rows makes the rest of
    // the reset and takes the order now (waiting for the sort's thread) and
    // is set up, so that a stop or a close finds the run as a start made at
    // once would have left it. The caller ends the run next (its end counts
    // the results from the list): the rest of the reset counts nothing.
    void Verify_FinishStartNow() { RunControl.Verify_FinishStartNow(); }
    // Ends the run (or does the idle state's part again when none runs).
    // The figures of a list run's end are counted from the rows a share at
    // a time, within the run's delivery limits: on a long list the rest of
    // the end (the counters and charts, the toolbar, the idle status) comes
    // at a later turn of the event loop, once every row is counted
    // (Verify_CountingEnd meanwhile).
    virtual void Verify_Finish() { RunControl.Verify_Finish(); }
    // The end of the last run is still being counted.
    bool Verify_CountingEnd() const { return RunControl.endCountAtWork; }
    // The rows its shares have counted so far.
    qint64 Verify_EndRowsCounted() const { return RunControl.endCount.counted(); }
    // Counts what is left of the end's figures now and ends the run.
    void Verify_FinishCountNow() { RunControl.Verify_FinishCountNow(); }
    // The user's stop: marks the unfinished rows cancelled, finishes the
    // slots (no new connection or lookup starts afterwards), then Verify_Finish.
    virtual void Verify_Cancel() { RunControl.Verify_Cancel(); }
    // The user's stop still marks its rows (a long list's, a share at a time).
    // Meanwhile a change of the list is refused; a start or a close marks
    // the rest and ends the run at once (Verify_FinishCancelNow).
    bool Verify_Stopping() const { return RunControl.cancelAtWork; }
    // The shares the last stop's marking took.
    qint64 Verify_StopShares() const { return RunControl.cancelShares; }
    void Verify_FinishCancelNow() { RunControl.Verify_FinishCancelNow(); }
    // Every row back to untested, logs and counters cleared.
    virtual void Verify_Reset_Full() { RunControl.Verify_Reset_Full(); }
    // The rows without a final result back to untested; the kept ones counted.
    virtual void Verify_Reset_Errors() { RunControl.Verify_Reset_Errors(); }
    // Removes the selected rows (-1) or one row; refused while a run, a load
    // or a sort is in progress.
    virtual void Entry_Remove(qint64 row);
    // The rules, the run's (VerificationRun::CheckWithRules).
    bool CheckWithRules(qint64 row, const QString &address, bool apply) { return RunControl.CheckWithRules(row, address, apply); }
    static bool Address_isValid(const QString &address) { return VerificationRun::Address_isValid(address); }
    // One connection-log line: the run writes it to the day's file when that
    // setting is on, then the console shows it (Console_AddLine).
    void ShowLog(const QString &text, qint64 channel) { RunControl.ShowLog(text, channel); }
    // The menu item Verify > Verify: Start or Stop by its caption; false.
    bool VerifyVerify_Choose();
    // A new lookup slot for a run (tests give theirs another DNS kit).
    virtual std::unique_ptr<cLookUp> Verify_NewLookupSlot();
    // The most time in milliseconds (> 0) that one delivery of a run's
    // worker records takes, and the most records it delivers (0: no limit):
    // a pacing tick's deliveries of the connection slots together, one
    // delivery of a slot's or a lookup's own. What is left comes with the
    // next delivery, in order. Taken by the slots of the next run.
    void Verify_SetDeliveryLimits(int budgetMs, int records) { RunControl.setDeliveryLimits(budgetMs, records); }
    int Verify_DeliveryBudgetMs() const { return RunControl.deliveryBudgetMs(); }
    int Verify_DeliveryLimit() const { return RunControl.deliveryLimit(); }
    // The most time in milliseconds (> 0) that one share of the reset at a
    // run's start takes, and the most rows it reads (0: no limit; a row is
    // read twice, once to count the kept results, once to reset or count
    // it). Without a limit of rows, a share reads at least 4,096 rows, so
    // a short list is reset at once.
    void Verify_SetResetLimits(int budgetMs, qint64 rows) { RunControl.setResetLimits(budgetMs, rows); }
    // The shares that the last reset at a run's start took (the first,
    // made by the start itself, included).
    qint64 Verify_ResetShares() const { return RunControl.reset.shares; }

    // ---- What a run shows (dlg_main_status.cpp) ---------------------------------------------
    // Display batches. While one is open (the replay of a worker's records,
    // a pacing tick), the pictures of the results panel (progress rings and
    // pie) and the menus' refresh are only noted; when the outermost batch
    // closes, each is done once, from the last state it was asked for. So a
    // tick that brings 250 results draws the pictures and runs the menu pass
    // once, and shows what the last result left, as asked one by one would.
    // Outside a batch everything is done at once.
    // Failures of the work put off are logged, never thrown.
    void Display_BeginBatch();
    void Display_EndBatch() noexcept;
    bool Display_InBatch() const { return m_displayBatchDepth > 0; }
    // The worker queue's replays open a batch of this window.
    void Display_BatchReplaysOf(WorkerQueue &queue);
    // A batch for the scope of the object.
    class DisplayBatch {
    public:
        explicit DisplayBatch(Dlg_Main &window) : m_window(window) { m_window.Display_BeginBatch(); }
        ~DisplayBatch() { m_window.Display_EndBatch(); }
        DisplayBatch(const DisplayBatch &) = delete;
        DisplayBatch &operator=(const DisplayBatch &) = delete;

    private:
        Dlg_Main &m_window;
    };
    // The menus' refresh (the enabling pass of every window's menu bar): at
    // once, or at the end of the open batch.
    void Interface_RefreshMenusSoon();
    // In a batch: the address list's drawing (rows, scroll bars, headings)
    // waits for the batch's end (its scrolling, selection and cells change
    // as they come, and it is drawn once). Nothing outside a batch.
    void Display_HoldListDrawing();
    // During a run the list is drawn at most once an interval: a batch that
    // ends sooner after the list's last drawing leaves it held until the
    // interval is up (or the run ends). The interval (100 ms) may be set.
    static constexpr int kListDrawingIntervalMs = 100;
    void Display_SetListDrawingInterval(int ms);
    // Draws a held list now.
    void Display_ReleaseListDrawing();
    // The counters, shares, percentage and progress picture from the run's counts.
    virtual void Interface_UpdateResults(bool finished);
    // What Interface_UpdateResults(false) does to the window's counts (on
    // the list page the verified count is held to the rows), without
    // showing them: for a caller whose next step shows them anyway.
    void Interface_SettleResults();
    // The typed address's result line, cut to its width; isError beeps and
    // colours it.
    virtual void Interface_UpdateSingleResult(const QString &text, bool isError);
    // The plug picture: connected or not.
    void Interface_UpdatePlugStatus(bool connected);
    // Sets the toolbar's items, the single-address page's buttons and the
    // instructions' links by the window's state (commandEnabling), then,
    // unless a run is going, refreshes the menus.
    void Interface_EnableVerifyButton();
    // The same without the menus' refresh.
    void Interface_ApplyCommandEnabling();
    // The window's state as the command enabling reads it.
    // withClipboard: whether the clipboard holds text is asked too.
    CommandState Interface_CommandState(bool withClipboard = false) const;
    // The counters shown while no run is going: on the list page the results
    // the list holds, on the single-address page those of the last test of
    // a typed address. Nothing during a run.
    void Interface_CountResults();
    // The typed address's test keeps its counts for its page.
    void Interface_KeepSingleCounts();
    // Another input page is shown: its counters, details and commands.
    void Interface_PageChanged();
    // The details pane: the mail-server or DNS reply of the selected row or
    // of the typed address.
    virtual void Entry_ShowResultDetails();

    // ---- Charts (dlg_main_charts.cpp, drawn by src/charts) ---------------------------------------
    // The result pie chart: renders it for the current counters and the
    // current size of Canvas_Chart at scales 1 and 2, and installs the
    // bitmap that suits the window's device pixel ratio as the canvas's
    // backdrop. A failure passes to the caller, and the canvas keeps its
    // previous chart.
    virtual void Chart_Update();
    // The refresh of a segmented bar chart of the window's results, called
    // just before each redraw of the pie (set-up, results, full reset). The
    // window shows no bar chart, so there is nothing to refresh.
    void Chart_UpdateLinear();
    // The pie for the four shares (valid, bad, unable to test, pending, in
    // percent) on a canvas of width x height points: the picture holding the
    // bitmaps at scales 1 and 2 (display form), or one bitmap at the scale.
    MultiResPicture Chart_Create(double valid, double bad, double unable, double pending, int width, int height);
    QImage Chart_Create(double valid, double bad, double unable, double pending, int width, int height,
                        int scale);
    // The double-ring progress picture: outer share, the three inner shares
    // and the total (percentages), for a canvas of width x height points.
    // The display form renders it at scales 1 and 2 and returns the bitmap
    // that suits the window's device pixel ratio, drawn at width x height
    // points (the picture holding both: charts::doubleDonutPicture); the scale
    // form one bitmap, or a null image after a logged failure. The number
    // format and the flag change nothing.
    virtual QPixmap DoubleDonut_Progress(double progress, double share1, double share2, double share3,
                                         double total, int width, int height, const QString &numberFormat,
                                         bool flag);
    QImage DoubleDonut_Progress(double progress, double share1, double share2, double share3, double total,
                                int width, int height, const QString &numberFormat, bool flag, int scale);
    // The picture of a segmented bar chart canvas (no window places one
    // yet): at one scale, or at scales 1 and 2 with the picture holding both.
    // See charts/linear_chart_picture.h.
    QImage Chart_CreateLinear(cLinearChart *chart, const QColor &background, const QString &title, int scale);
    charts::LinearChartPictures Chart_CreateLinear(cLinearChart *chart, const QColor &background,
                                                   const QString &title);

    // ---- Find (src/find: the program's commands, DocumentCommands) -------------------------------
    // Find: asks for the text in the find dialog (centred over the window),
    // then selects the first row whose text holds it (letter case ignored);
    // beeps when the text is empty, the list empty or no row holds it. Find
    // Again: the next such row after the selected one, without the dialog;
    // beeps with an empty text or list, from the last row or without a
    // further match, keeping the selection. Neither wraps round. Each sets
    // FindNext to whether it selected a row and has the menus refreshed.
    // Failures of the common kinds are logged.
    virtual void List_Find()
    {
        if (const auto &find = documentCommands().findInList)
            find(*this);
    }
    virtual void List_FindNext()
    {
        if (const auto &findNext = documentCommands().findNextInList)
            findNext(*this);
    }

    // ---- Printing (src/print) --------------------------------------------------------------------
    // Prints the address list: with no stored printer set-up, the page-setup
    // dialog first (confirmed, the set-up is stored and the preferences
    // saved; cancelled, nothing happens); then the print dialog, and every
    // row of the list on the pages of the chosen range. Failures of the
    // common kinds are logged.
    // The program's print command (DocumentCommands::printList, in src/print).
    virtual void List_Print()
    {
        if (const auto &print = documentCommands().printList)
            print(*this);
    }
    // A print of the list under way. The print command marks its start,
    // with what asks the print to stop, and its end; meanwhile the window is
    // never deleted under the print: closing it calls stop, and the closed
    // window is deleted once the print has ended.
    void Print_Started(std::function<void()> stop);
    void Print_Ended();
    bool isPrinting() const override { return m_printing; }

    Menu *menuBarOfWindow() const { return m_menu; }

    // The document's title. The window's own title (QWidget::windowTitle)
    // carries Qt's unsaved-changes mark "[*]" after it, so that the title
    // bar shows "*" while the document has unsaved changes
    // (Document_HasChanged); a "[*]" within the title itself is shown as
    // it stands.
    void setWindowTitle(const QString &title);
    QString windowTitle() const;

    // The window's sizes are those of its content area, below the menu bar
    // and the toolbar: the design size 620 x 700 is the content's minimum,
    // and the remembered window size is a content size.
    int chromeHeight() const;
    QSize contentSize() const;
    void setContentSize(const QSize &size) override;
    // The document's number and file, as the shell asks for them.
    qint64 documentNumber() const override { return DocumentNumber; }
    void setDocumentNumber(qint64 number) override { DocumentNumber = number; }
    QString documentFile() const override { return VerifyDocumentFile; }
    QString documentTitle() const override { return windowTitle(); }
    void setDocumentTitle(const QString &title) override { setWindowTitle(title); }
    void setDocumentFile(const QString &file) override { VerifyDocumentFile = file; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Runs while the window is being constructed.
    virtual void Event_Opening();
    // Whether the window refuses to close now (asked before Event_Closing):
    // the program's DocumentCommands::cancelClosing.
    virtual bool Event_CancelClosing()
    {
        const auto &cancel = documentCommands().cancelClosing;
        return cancel && cancel(*this);
    }
    // Runs once when the window closes.
    virtual void Event_Closing();

    // Binds the window's menu handlers by item name.
    void AddMenuHandlers();
    // Sets the minimum size and the size for the design content size.
    void applyDesignSize();

    // The window's menu handlers; each returns whether it handled the item.
    virtual bool FileSelectFile_Action();
    virtual bool FileClose_Action();
    virtual bool FileSaveResult_Action();
    virtual bool VerifyVerify_Action();
    virtual bool EditSelectAllMenu_Action();
    virtual bool EditFind_Action()
    {
        List_Find();
        return false;
    }
    virtual bool EditFindAgain_Action()
    {
        List_FindNext();
        return false;
    }
    virtual bool FileSave_Action()
    {
        if (const auto &save = documentCommands().fileSave)
            save(*this);
        return false;
    }
    virtual bool FileSaveas_Action()
    {
        if (const auto &saveAs = documentCommands().fileSaveAs)
            saveAs(*this);
        return false;
    }
    virtual bool FilePrintMenu_Action()
    {
        List_Print();
        return false;
    }
    virtual bool EditPaste_Action()
    {
        const auto &paste = documentCommands().paste;
        return paste && paste(*this);
    }

private:
    // The counters' figures as they are now (finished: asked by a run's end).
    listdisplay::CounterInputs counterInputs(bool finished) const;

    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void createTabPanelControls();
    void createResultsPageControls();
    void createInputPanel();
    void createResultCounters();

    // Registers the object under its name (also its objectName).
    void registerObject(const QString &name, QObject *object);
    // Places a control: its design rectangle in content coordinates, its
    // locks, its anchor parent (nullptr: the content area) and its place in
    // the keyboard order of its parent (-1: none).
    void design(QWidget *control, const QRect &rect, AnchorEdges locks, QWidget *anchorParent = nullptr,
                int tabIndex = -1);
    // The Qt parent for a control on page `page` of a tab or page panel.
    static QWidget *pageOf(QWidget *panel, int page);
    void applyTabOrder();
    void openControls();
    void placeWidth(QWidget *control, int left, int width);
    [[noreturn]] static void throwIllegalCast(const char *name);

    // Sorting by a column (dlg_main_list.cpp).
    struct ListSortRequest {
        int column = 0;
        bool domainKey = false;
        bool descending = false;
        // The sort by domain at a run's start (Verify_Sort), not a column's.
        bool forRun = false;
        // The list's change count when the keys were taken.
        quint64 changeCount = 0;
        // How often the order was computed again for rows that changed.
        int attempts = 0;
    };
    void List_StartSort(ListSortRequest request);
    void List_SortComputed(ListSortRequest request, ListSorter::Sorted sorted);
    void List_RowsChanging();
    bool List_SortRefused(const ListSortRequest &request);
    void List_SortEnded();
    void List_ApplySort(ListSorter::Sorted &sorted);
    // Puts the rows (and the mirror with them) in the order; false where the
    // order does not fit the list.
    bool List_PutInOrder(ListSorter::Sorted &sorted);
    // The run's sort by domain has its order: the rows take it and the run
    // is set up (the rest of Verify_File).
    void Verify_RunSorted(ListSorter::Sorted &sorted);
    // The sort being computed on the sorter's thread.
    ListSortRequest m_sortAtWork;
    // Counts the sorts asked for: a sort to be made again gives way to a
    // newer one.
    quint64 m_sortTicket = 0;

    // Run control (src/run).
    // What the window shows of the run's life (dlg_main_run_life.cpp): the
    // running view, the sort's busy bar, the full reset's logs and figures,
    // the end's leaving the running view, the idle state, the stop's
    // toolbar; and the sort by domain its sorter makes for the run.
    void connectRunLife();
    // The sort's busy bar gives way to the item count.
    void Verify_SortShownEnded();
    void writeLookupRowsThrough(qint64 row) { RunControl.writeLookupRowsThrough(row); }
    void writeAllLookupRows() { RunControl.writeAllLookupRows(); }
    // Whether a list row holds the verdict of a user rule (the run's).
    bool holdsRuleVerdict(qint64 row) const { return RunControl.holdsRuleVerdict(row); }
    // Selects the list's row and brings it into view (the run's rowShown).
    void selectListRow(qint64 row);
    // Connects the run's signals to what the window shows (when it is made).
    void connectRun();

    // Loading (dlg_main_loading.cpp).
    void Loading_ReleaseFinished();
    // The temporary files of dropped and pasted text, removed once no loader runs.
    std::vector<std::unique_ptr<QTemporaryFile>> m_textImportFiles;
    void Loading_ReleaseTextFiles();
    // The vCard import's next turn and its reports (dlg_main_imports.cpp).
    void VCard_StartNext();
    void VCard_AddressFound(const QString &address, bool valid, const QString &sourceRecord, const QString &type,
                            qint64 card, qint64 cards);
    void VCard_Finished(bool readFailed);
    // Stops the import at work and drops the waiting ones (the list is replaced).
    void VCard_StopAll();
    // What the import at work has counted and shown.
    struct VCardFigures {
        qint64 fresh = 0;
        qint64 invalid = 0;
        qint64 duplicate = 0;
        double duplicateShare = 0;
        double invalidShare = 0;
        double newShare = 0;
        QElapsedTimer sinceDrawn;
        bool failed = false;
        bool fromFile = false;
    };
    VCardFigures m_vcard;
    // The lookup of address types as Entry_GetType makes it, for threads.
    static TopLevelDomainLookup Entry_TypeLookup();
    // Whether a loader of an address file is still reading.
    bool Loading_FileLoaderRunning() const;
    void Loading_EnableCancelKeys();
    // Finish reports delivered by the loaders still held.
    qint64 m_loadingFinishedDelivered = 0;
    // The end of a loader's delivery tick: the rows the tick admitted join
    // the mirror (so that the end of the load finds every row there), and
    // the counters' refresh that the tick's admissions asked for is done
    // once.
    void Loading_ReportsDelivered();
    // A load may yet add up to moreRows rows (its lines or cards still to
    // come): the list and the mirror make room for them now, so that they
    // never move their rows while the load fills them.
    void Loading_MakeRoom(qint64 moreRows);
    // The progress picture of a load (the double donut) is what a progress
    // report costs most: it is drawn at most once per interval while a load
    // runs. Figures that come sooner wait for the interval's end (a timer) or
    // the load's end, so the picture always ends with the last figures.
    struct LoadingPicture {
        qint64 percent = 0;
        double shares[3] = {0, 0, 0};
    };
    void Loading_DrawProgressPicture(const LoadingPicture &figures);
    void Loading_DrawPendingPicture();
    std::optional<LoadingPicture> m_loadingPicturePending;
    QElapsedTimer m_loadingPictureDrawnAt;
    QTimer *m_loadingPictureTimer = nullptr;
    int m_loadingPictureIntervalMs = kLoadingPictureIntervalMs;
    int m_loadingChunkRows = 0;
    // Set while a loader's report admits an address: Entry_Add then leaves
    // its refresh of the counters to the end of the delivery tick (nothing is
    // painted within a tick, so the window shows the same).
    bool m_deferResultsRefresh = false;
    bool m_resultsRefreshPending = false;
    QList<QPointer<QShortcut>> m_cancelLoadingKeys;

    // The counts of the last test of a typed address, shown on its page.
    listdisplay::ResultCounts m_singleCounts;

    // Display batches (dlg_main_status.cpp): the depth, and what the open
    // batch has put off. A picture put off is installed at the end only
    // while its canvas still shows what it showed when it was asked for (a
    // picture installed directly since then stands).
    int m_displayBatchDepth = 0;
    // A picture is a function of its figures, its size and the screen's
    // density: the key. One asked for with the key of the picture the canvas
    // still shows is not drawn again.
    using PictureKey = std::vector<double>;
    struct DeferredPicture {
        std::function<QPixmap()> draw; // empty: nothing put off
        PictureKey key;                // the key of the picture put off
        qint64 shownWhenAsked = 0;     // the canvas's picture (cache key) then
        PictureKey drawnKey;           // the key of the last picture drawn
        qint64 drawn = 0;              // and its cache key (0: none yet)
    };
    DeferredPicture m_deferredRings;
    DeferredPicture m_deferredPie;
    // The counters' texts and the item count, made from the figures of the
    // last refresh asked for. The percentage and the item count, which other
    // steps also set, are set only while they still show what they showed
    // when asked for (a text set directly since then stands).
    struct DeferredCounters {
        bool active = false;
        listdisplay::CounterInputs in;
        bool loading = false;
        QString percentWhenAsked;
    };
    DeferredCounters m_deferredCounters;
    struct DeferredListCount {
        bool active = false;
        qint64 rows = 0;
        qint64 selected = 0;
        QString shownWhenAsked;
    };
    DeferredListCount m_deferredListCount;
    void showCounterTexts(const listdisplay::CounterInputs &in, bool loading, const QString *percentWhenAsked = nullptr);
    bool m_deferredMenuRefresh = false;
    // The list's drawing held by this batch, or by an earlier one until the
    // interval is up (its view had been drawing).
    bool m_listDrawingHeld = false;
    int m_listDrawingIntervalMs = kListDrawingIntervalMs;
    QElapsedTimer m_listDrawnAt;           // the last release of the list's drawing
    QTimer *m_listDrawingTimer = nullptr;  // releases a list held past a batch
    void armListDrawing();
    // Connection-log lines for the console: the text to add at the end of
    // the batch, whether the console is emptied first, and how many pieces
    // at line ends it will then hold.
    struct DeferredConsole {
        bool active = false;
        bool clear = false;
        int blocks = 0;
        QString text;
    };
    DeferredConsole m_deferredConsole;
    // A connection-log line the run has written (its prefix made): to the
    // console, or at the end of the open display batch.
    void Console_AddLine(const QString &line);
    void Console_Flush();
    void showPicture(DesktopCanvas &canvas, DeferredPicture &deferred, PictureKey key, std::function<QPixmap()> draw);
    static void installPicture(DesktopCanvas &canvas, DeferredPicture &deferred, const PictureKey &key,
                               const std::function<QPixmap()> &draw);
    void Display_Flush();

    Menu *m_menu = nullptr;
    QPointer<QWidget> m_content;
    AnchorLayout *m_anchors = nullptr;
    QList<QPair<QString, QPointer<QObject>>> m_objects;
    bool m_closed = false;
    bool m_printing = false;
    std::function<void()> m_printStop;
    bool m_deleteOnCloseAfterPrint = false;
};
