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

#include <QApplication>
#include <QDate>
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

void printList(Dlg_Main &window)
{
    catchAndLog(QStringLiteral("[Dlg_Main] List_Print (method)"), CatchKinds::Common, [&] {
        MainSettings &main = requireSettings();
        cListBox *list = window.LB_Queue();
        if (!list)
            throw NilObjectException(QStringLiteral("The window has no address list."));

        listprint::PrintJob job;
        job.windowTitle = window.windowTitle();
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
        const QueueListModel &entries = window.queueList();
        const int pages = int(listprint::planPages(entries.count(), before).size());
        if (!listprint::showPrintDialog(printer, pages))
            return;

        job.headings = listprint::printedHeadings([list](int column) { return list->HeaderAt(column); });
        job.rowCount = entries.count();
        job.cells = [&entries](qint64 row) {
            // A row that went meanwhile prints empty.
            if (row >= entries.count())
                return listprint::emptyRowCells();
            return listprint::rowCells(entries.entry(row));
        };

        // A long list prints page by page under the progress window, whose
        // Cancel ends the job. Meanwhile the window takes no input (a run
        // in it goes on).
        QPointer<Dlg_Progress> progress = Dlg_Progress::instance();
        progress->Show();
        progress->ShowCancelButton(true);
        progress->ProgressBar1()->setMaximumValue(100);
        progress->UpdateStatus(pageProgressText(0, pages), pages, 0);
        window.setEnabled(false);
        const auto ended = qScopeGuard([&window, progress] {
            window.setEnabled(true);
            if (progress)
                progress->Close();
        });
        listprint::print(printer, job, columns, [&progress](int printed, int total) {
            if (!progress)
                return false;
            progress->UpdateStatus(pageProgressText(printed, total), total, printed);
            QApplication::processEvents();
            return progress && !progress->isCancelled();
        });
    });
}

} // namespace listprint
