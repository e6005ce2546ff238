#pragma once

// The per-window state of a document window: every property that the
// members of Dlg_Main share (the loader, the document file, the run), the
// address list itself (the model under LB_Queue). The run's own slots,
// schedulers, counters and flags, and the list's mirror Queue with its row
// bound Queue_ListCount, are in RunControl (run/verification_run.h); the
// state forwards their old names.
//
// Dlg_Main derives from this class; other code reads and writes the
// properties directly. Each property starts with its initial value below.
// Main thread only: the schedulers, the slots' start and every query of the
// workers run there; the lookup slots' and the loader's threads read nothing
// of the window.
//
// Closing: Workers_Stop stops and joins the lookup slots and the loaders,
// closes the verifier slots' connections and the schedulers' deliveries,
// and releases them all. The window calls it once it is sure to close; the
// destructor calls it again, so no worker ever outlives its window.

#include "model/vcard_import.h"
#include "model/entry_mirror.h"
#include "model/queue_model.h"
#include "loading/address_base.h"
#include "run/verification_run.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class QWidget;
class ListSorter;
class cLoadFile;

class DocumentState {
public:
    DocumentState();
    virtual ~DocumentState();
    DocumentState(const DocumentState &) = delete;
    DocumentState &operator=(const DocumentState &) = delete;

    // --- Properties, in their order --------------------------------------------
    // CR LF, set when the window opens (Interface_Init).
    QString crlf;
    // Whether Edit > Undo is offered while a text field of the window has the focus.
    bool Undo_Available = false;
    // The control that last took the focus (LB_Queue or ED_EmailAddress), or none.
    QPointer<QWidget> FocusedControl;
    // The address field's text when it last took the focus.
    QString Undo_Buffer;
    // The address file of the current import (path).
    QString FileToProcess;
    // The address files the list came from (Import..., which replaces the
    // list and these, and dropped files; paths): Save never proposes one of
    // them for the document.
    QStringList ListFiles;
    // The file of the last results export (path).
    QString ResultFile;
    // True while the window is the active window.
    bool Activated = false;
    // The last Find or Find Again selected a matching row.
    bool FindNext = false;
    // Every address of the list in the order of addition, for the duplicate test.
    AddressBase gAddressBase;
    // The text now shown in the status line.
    QString gCurrentStatusString;
    // The window's index in Main::OpenedDoc.
    qint64 DocumentNumber = 0;
    // The window's document file (path); empty for an untitled document.
    QString VerifyDocumentFile;
    // An address file, dropped data or the document file is being loaded.
    bool Status_LoadingDocument = false;
    // The most reports one delivery tick takes while a document file opens
    // (0: only the time budget bounds a tick).
    int DocumentOpen_ReportsPerTick = 0;
    // True while the window is maximised.
    bool Prefs_WindowMaximized = false;
    // The document file is being written.
    bool Status_Saving_Document = false;
    // The loader of the latest import; let go (none) once it has finished
    // and its last report has arrived.
    std::unique_ptr<cLoadFile> LoadFile;
    // Loaders of earlier imports that were still at work when a newer one
    // started; each runs to its end and is let go like LoadFile.
    std::vector<std::unique_ptr<cLoadFile>> EarlierLoadFiles;
    // The vCard import at work (its cards are read on a thread of its own);
    // imports asked for meanwhile wait their turn (Dlg_Main).
    std::unique_ptr<cImportVCF> VCardImport;
    std::deque<cImportVCF::Input> VCardWaiting;
    // Select All or a removal changes the list's selection in bulk.
    bool isControlLocked = false;
    // The verification run: its slots, schedulers, counters and flags, and
    // the list's mirror.
    VerificationRun RunControl;
    // The run's entry mirror the workers read, and its row bound.
    EntryMirror &Queue = RunControl.Queue;
    qint64 &Queue_ListCount = RunControl.Queue_ListCount;
    // The bookmark text of the document file, as handed to the window's creator.
    QString SandBox_BookMark;

    // --- The address list --------------------------------------------------------
    // The model of LB_Queue; it lives as long as the state.
    QueueListModel &queueList() { return *m_list; }
    const QueueListModel &queueList() const { return *m_list; }
    // Sorts of the list computed on a thread of their own (Workers_Stop
    // abandons the one at work and waits for it).
    ListSorter &listSorter();

    // --- The mirror (the run's) --------------------------------------------------
    void List_MirrorToArray(qint64 row, qint64 column) { RunControl.List_MirrorToArray(row, column); }
    void Entry_Update(qint64 row, qint64 column, const QString &text) { RunControl.Entry_Update(row, column, text); }
    // The run's Entry_Verified.
    bool Entry_Verified(const QString &address) { return RunControl.Entry_Verified(address); }
    void Interface_UI_To_Params() { RunControl.Interface_UI_To_Params(); }
    QString Queue_Get(qint64 row, qint64 column) const { return RunControl.Queue_Get(row, column); }
    qint64 Queue_GetNumber(qint64 row, qint64 column) const { return RunControl.Queue_GetNumber(row, column); }

    // --- Closing -------------------------------------------------------------------
    // Stops every worker of the window and waits for it: asks the loader and
    // the lookup slots to stop, joins their threads, drops the verifier slots
    // (which closes their connections) and the schedulers (whose deliveries
    // end), and ends the run's activity. Afterwards the slot arrays hold
    // element 0 only, without object, and no scheduler or loader exists.
    // Call it from the window's own closing, never from inside a worker's
    // event handler; calling it again does nothing more.
    void Workers_Stop();

private:
    std::unique_ptr<QueueListModel> m_list;
    std::unique_ptr<ListSorter> m_listSorter;
};
