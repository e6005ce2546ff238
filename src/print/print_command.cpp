// Printing the document window's address list: the File > Print command,
// which the program installs into the document window (DocumentCommands).

#include "print/print_command.h"

#include "print/list_print.h"
#include "app/prefs/main_settings.h"
#include "app/gui/required.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "model/queue_model.h"

#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "app/gui/printer_settings.h"

#include "app/gui/progress_window.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>

namespace {

// "Page 3/2,174"
QString pageProgressText(int printed, int pages)
{
    return GenericStrings::kPage() + u' ' + QueueListModel::groupedNumber(printed) + u'/'
        + QueueListModel::groupedNumber(pages);
}

} // namespace

namespace listprint {

void printList(Dlg_Main &target)
{
    // One print of a window at a time, and none of a list still loading:
    // it would print the rows loaded so far.
    if (target.isPrinting() || target.List_RefusesChange(Dlg_Main::ListChange::Print))
        return;
    // The window may be closed, or even deleted, between the pages of its
    // print: nothing here touches it once it is gone.
    const QPointer<Dlg_Main> window = &target;
    catchAndLog(QStringLiteral("[Dlg_Main] List_Print (method)"), CatchKinds::Common, [&] {
        MainSettings &main = requireSettings();
        cListBox *list = window->LB_Queue();
        if (!list)
            throw NilObjectException(QStringLiteral("The window has no address list."));

        listprint::PrintJob job;
        job.windowTitle = window->windowTitle();
        job.dateText = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);

        QPrinter printer(QPrinter::HighResolution);
        if (!main.Prefs_PrinterSettings.isEmpty()) {
            if (const auto layout = printersettings::fromText(main.Prefs_PrinterSettings))
                printer.setPageLayout(*layout);
        } else {
            if (!listprint::showPageSetupDialog(printer))
                return;
            main.Prefs_PrinterSettings = printersettings::toText(printer.pageLayout());
            main.Prefs_Save();
        }
        const listprint::PageSetup before = listprint::pageSetupOf(printer.pageLayout());
        const QList<int> columns = listprint::columnEdges(before.left, before.width);
        const int pages = window ? int(listprint::planPages(window->queueList().count(), before).size()) : 0;
        if (!listprint::showPrintDialog(printer, pages) || !window || window->isPrinting()
            || window->List_RefusesChange(Dlg_Main::ListChange::Print))
            return;

        job.headings = listprint::printedHeadings([list](int column) { return list->HeaderAt(column); });
        job.rowCount = window->queueList().count();
        job.cells = [window](qint64 row) {
            // A row that went meanwhile prints empty.
            if (!window || row >= window->queueList().count())
                return listprint::emptyRowCells();
            return listprint::rowCells(window->queueList().entry(row));
        };

        // A long list prints page by page under a progress window of the
        // print's own (a print in another window, or the shared progress
        // window's callers, never end it), whose Cancel ends the job.
        // Meanwhile the window takes no input (a run in it goes on); closing
        // it ends the job too.
        listprint::PrintResult result;
        {
            QPointer<Dlg_Progress> progress = Dlg_Progress::createOwn();
            progress->Show();
            progress->ShowCancelButton(true);
            progress->ProgressBar1()->setMaximumValue(100);
            progress->UpdateStatus(pageProgressText(0, pages), pages, 0);
            window->setEnabled(false);
            window->Print_Started();
            const auto ended = qScopeGuard([window, progress] {
                if (progress)
                    progress->Close();
                if (window) {
                    window->setEnabled(true);
                    window->Print_Ended();
                }
            });
            result = listprint::print(printer, job, columns, [&progress, window](int printed, int total) {
                if (!progress || !window)
                    return false;
                progress->UpdateStatus(pageProgressText(printed, total), total, printed);
                QApplication::processEvents();
                return progress && window && !window->Print_StopRequested() && !progress->isCancelled();
            });
        }
        if (!result.failed)
            return;
        // Nothing printed, or a file not written: said, never silent.
        const bool toFile = listprint::printsToPdfFile(printer);
        QString explanation = toFile ? QDir::toNativeSeparators(printer.outputFileName()) : printer.printerName();
        if (!result.failure.isEmpty())
            explanation += u'\n' + result.failure;
        reDevuvod::Interface_ShowAlert(
            reDevuvod::kAlertStop, GenericStrings::kError(),
            toFile ? GenericErrors::kGenericError_CreatingFileShort() : GenericErrors::kError_Unexpected(),
            explanation, kStandardButtons::kOkBtn(), QString(), QString(), false, false, window.data(), true);
    });
}

} // namespace listprint
