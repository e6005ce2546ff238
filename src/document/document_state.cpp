#include "document/document_state.h"

#include "app/core/failures.h"
#include "model/vcard_import.h"
#include "document/entry_pictures.h"
#include "model/list_sorter.h"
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
    RunControl.attachList(*m_list);
    // The list shows each row's picture as the named picture.
    m_list->setPictureDecoration(&entryPictureDecoration);
}

DocumentState::~DocumentState()
{
    Workers_Stop();
}

ListSorter &DocumentState::listSorter()
{
    return *m_listSorter;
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
