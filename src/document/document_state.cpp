#include "document/document_state.h"

#include "app/core/failures.h"
#include "model/vcard_import.h"
#include "document/entry_pictures.h"
#include "model/list_sorter.h"
#include "loading/load_file.h"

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
    RunControl.requestSlotsStop();
    // The destructors join the threads and drop what is still queued.
    LoadFile.reset();
    EarlierLoadFiles.clear();
    VCardImport.reset();
    VCardWaiting.clear();
    RunControl.releaseSlots();
    m_listSorter->abandon();
    m_listSorter->waitForThreads();
}
