#include "document/document_state.h"

#include "app/core/failures.h"
#include "docfile/vcard_import.h"
#include "document/list_sorter.h"
#include "loading/load_file.h"
#include "lookup/lookup_handler.h"
#include "lookup/lookup_slot.h"
#include "platform/process_activity.h"
#include "smtp/verifier.h"
#include "smtp/verifier_handler.h"

#include <QWidget>

DocumentState::DocumentState()
    : m_list(std::make_unique<QueueListModel>()), m_listSorter(std::make_unique<ListSorter>())
{
}

DocumentState::~DocumentState()
{
    Workers_Stop();
}

ListSorter &DocumentState::listSorter()
{
    return *m_listSorter;
}

// ---- The mirror -------------------------------------------------------------------

void DocumentState::List_MirrorToArray(qint64 row, qint64 column)
{
    catchAndLog(QStringLiteral("[Dlg_Main] List_MirrorToArray (method)"), CatchKinds::CommonPlus4, [&] {
        const QueueListModel &list = *m_list;
        if (row == -1 && column == -1) {
            // Every row is copied again (no row kept): the mirror's memory
            // is reused.
            Queue.copyAll(list.entries());
            return;
        }
        Queue.resize(list.count());
        if (column == -1) {
            Queue.copyRow(row, list.entry(row));
            return;
        }
        const QueueEntry &entry = list.entry(row);
        Queue.copyCell(row, column, entry);
    });
}

void DocumentState::Entry_Update(qint64 row, qint64 column, const QString &text)
{
    QueueListModel &list = *m_list;
    // A row whose texts Queue shares is shared again after the write, which
    // is the same as copying the one cell and keeps the texts in one block.
    // Queue lets go of the block first, so that the list writes into it in
    // place: a run writes a dozen cells a row, and copying the block for
    // each write (and freeing the old one) churned the heap.
    const bool shared = row >= 0 && row < list.count() && EntryCell::isCell(column)
        && Queue.sharesRow(row, list.entry(row));
    if (shared) {
        Queue.releaseRow(row);
        try {
            list.setCell(row, column, text);
        } catch (...) {
            Queue.copyRow(row, list.entry(row));
            throw;
        }
        Queue.resize(list.count());
        Queue.copyRow(row, list.entry(row));
        return;
    }
    list.setCell(row, column, text);
    Queue.resize(list.count());
    Queue.copyCell(row, column, list.entry(row));
}

void DocumentState::Interface_UI_To_Params()
{
    Queue_ListCount = m_list->count();
}

QString DocumentState::Queue_Get(qint64 row, qint64 column) const
{
    if (row < 0 || row >= Queue_ListCount)
        return QString();
    return Queue.cell(row, column);
}

qint64 DocumentState::Queue_GetNumber(qint64 row, qint64 column) const
{
    if (row < 0 || row >= Queue_ListCount)
        return 0;
    return Queue.number(row, column);
}

// ---- Closing ----------------------------------------------------------------------

void DocumentState::Workers_Stop()
{
    // Ask every thread to stop first, so that they wind down together.
    if (LoadFile)
        LoadFile->stop();
    for (const std::unique_ptr<cLoadFile> &loader : EarlierLoadFiles)
        loader->stop();
    if (VCardImport)
        VCardImport->stop();
    for (const std::unique_ptr<cLookUp> &slot : RunControl.Lookup) {
        if (slot)
            slot->requestStop();
    }
    // The destructors join the threads and drop what is still queued.
    LoadFile.reset();
    EarlierLoadFiles.clear();
    VCardImport.reset();
    VCardWaiting.clear();
    RunControl.Lookup.clear();
    RunControl.Lookup.resize(1);
    m_listSorter->abandon();
    m_listSorter->waitForThreads();
    // A verifier's socket is closed when the verifier goes.
    RunControl.MailVerifier.clear();
    RunControl.MailVerifier.resize(1);
    if (RunControl.LookUpHandler)
        RunControl.LookUpHandler->InterfaceHandlerTimer_Close();
    if (RunControl.VerifierHandler)
        RunControl.VerifierHandler->queue().InterfaceHandlerTimer_Close();
    RunControl.LookUpHandler.reset();
    RunControl.VerifierHandler.reset();
    RunControl.gProcess_Activity.reset();
}
