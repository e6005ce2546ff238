#pragma once

// What the window benchmarks share: letting a document window go without the
// question about its unsaved changes (a benchmark's list is never kept).

#include "document/dlg_main.h"

#include <QCoreApplication>
#include <QPointer>

namespace bench {

// Closes the window (which deletes it) as if its changes had been saved.
inline void discardWindow(Dlg_Main *window)
{
    QPointer<Dlg_Main> guard(window);
    window->setWindowModified(false);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete guard.data();
}

} // namespace bench
