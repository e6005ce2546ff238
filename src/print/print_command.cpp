// Printing the document window's address list: the File > Print command,
// which the program installs into the document window (DocumentCommands).

#include "print/print_command.h"

#include "print/list_print.h"
#include "app/prefs/main_settings.h"
#include "app/gui/required.h"
#include "document/dlg_main.h"
#include "widgets/list_box.h"
#include "model/queue_model.h"
#include "platform/thread_sync.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/gui/shell_services.h"
#include "app/gui/printer_settings.h"

#include "app/gui/progress_window.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace {

const QString kLocation = QStringLiteral("[Dlg_Main] List_Print (method)");

// "Page 3/2,174"
QString pageProgressText(int printed, int pages)
{
    return GenericStrings::kPage() + u' ' + QueueListModel::groupedNumber(printed) + u'/'
        + QueueListModel::groupedNumber(pages);
}

// One print under way. Its pages are drawn on a thread of their own from
// what the print took when it started (the printer as the dialogs left it,
// the printed cells of every row, the headings, the title and the date), so
// that nothing another window does meanwhile (a print of its own, a modal
// dialog) holds it up. That thread touches no widget and never the window:
// it reads the stop flag before each page and hands the pages printed to
// this object, which lives on the main thread with the progress window and
// the window. Cancel on the progress window, closing or deleting the window
// and quitting the program set the flag.
class PrintRun : public QObject {
public:
    PrintRun(Dlg_Main &window, std::unique_ptr<QPrinter> printer, listprint::PrintJob job, QList<int> columns,
             int pages);
    // Stops the print and waits for its thread.
    ~PrintRun() override;

private:
    void stop() { m_stop = true; }
    // The print's thread, after each page.
    bool pagePrinted(int printed, int pages);
    // The main thread: the progress window shows the last page printed.
    void showProgress();
    // The main thread, once the print's thread has ended or is to end at
    // once (quitting): waits for it, gives the window back, reports a
    // failure (report) and goes.
    void end(bool report);

    QPointer<Dlg_Main> m_window;
    QPointer<Dlg_Progress> m_progress;
    std::unique_ptr<QPrinter> m_printer;
    listprint::PrintJob m_job;
    QList<int> m_columns;
    std::atomic<bool> m_stop{false};
    // The last page printed and the pages in all, and whether a call to show
    // them waits on the main thread.
    std::atomic<int> m_printed{0};
    std::atomic<int> m_pages{0};
    std::atomic<bool> m_progressPosted{false};
    threadsync::CallReceiver *m_calls = nullptr;
    std::unique_ptr<QThread> m_thread;
    bool m_ended = false;
    // Written by the print's thread, read once it has ended.
    listprint::PrintResult m_result;
    std::exception_ptr m_failure;
};

PrintRun::PrintRun(Dlg_Main &window, std::unique_ptr<QPrinter> printer, listprint::PrintJob job,
                   QList<int> columns, int pages)
    : m_window(&window), m_printer(std::move(printer)), m_job(std::move(job)), m_columns(std::move(columns)),
      m_calls(new threadsync::CallReceiver(this))
{
    // A progress window of the print's own: a print in another window, or
    // the shared progress window's callers, never end it.
    m_progress = Dlg_Progress::createOwn();
    m_progress->Show();
    m_progress->ShowCancelButton(true);
    m_progress->ProgressBar1()->setMaximumValue(100);
    m_progress->UpdateStatus(pageProgressText(0, pages), pages, 0);
    connect(m_progress->PB_Cancel(), &QPushButton::clicked, this, [this] { stop(); });
    connect(m_progress, &QObject::destroyed, this, [this] { stop(); });

    // The window takes no input meanwhile (a run in it goes on); closing or
    // deleting it stops the print.
    window.setEnabled(false);
    window.Print_Started([run = QPointer<PrintRun>(this)] {
        if (run)
            run->stop();
    });
    connect(&window, &QObject::destroyed, this, [this] { stop(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        stop();
        end(false);
    });

    m_thread.reset(QThread::create([this] {
        try {
            m_result = listprint::print(*m_printer, m_job, m_columns,
                                        [this](int printed, int total) { return pagePrinted(printed, total); });
        } catch (...) {
            m_failure = std::current_exception();
        }
        threadsync::handOver(this); // to end(), which waits for this thread
        m_calls->post([this] { end(true); });
    }));
    m_thread->setObjectName(QStringLiteral("ListPrint"));
    m_thread->start();
}

PrintRun::~PrintRun()
{
    stop();
    m_thread->wait();
    threadsync::takeOver(this);
}

bool PrintRun::pagePrinted(int printed, int pages)
{
    m_printed = printed;
    m_pages = pages;
    // One call at a time waits to show the progress: it shows the last page.
    if (!m_progressPosted.exchange(true))
        m_calls->post([this] { showProgress(); });
    return !m_stop.load();
}

void PrintRun::showProgress()
{
    m_progressPosted = false;
    const int printed = m_printed.load();
    const int pages = m_pages.load();
    if (m_progress && !m_ended)
        m_progress->UpdateStatus(pageProgressText(printed, pages), pages, printed);
}

void PrintRun::end(bool report)
{
    if (m_ended)
        return;
    m_ended = true;
    m_thread->wait();
    threadsync::takeOver(this);
    if (m_progress)
        m_progress->Close();
    if (m_window) {
        m_window->setEnabled(true);
        m_window->Print_Ended();
    }
    deleteLater();
    if (m_failure) {
        Log_Exception(matchingKind(m_failure, CatchKinds::Common) ? kLocation
                                                                   : QString::fromLatin1(kUnhandledExceptionLocation),
                      failureDescription(m_failure));
        return;
    }
    if (!m_result.failed || !report)
        return;
    // Nothing printed, or a file not written: said, never silent.
    const bool toFile = listprint::printsToPdfFile(*m_printer);
    QString explanation = toFile ? QDir::toNativeSeparators(m_printer->outputFileName()) : m_printer->printerName();
    if (!m_result.failure.isEmpty())
        explanation += u'\n' + m_result.failure;
    reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertStop, GenericStrings::kError(),
        toFile ? GenericErrors::kGenericError_CreatingFileShort() : GenericErrors::kError_Unexpected(), explanation,
        kStandardButtons::kOkBtn(), QString(), QString(), false, false, m_window.data(), true);
}

} // namespace

namespace listprint {

void printList(Dlg_Main &target)
{
    // One print of a window at a time, and none of a list still loading:
    // it would print the rows loaded so far.
    if (target.isPrinting() || target.List_RefusesChange(Dlg_Main::ListChange::Print))
        return;
    // The window may be closed, or even deleted, while the dialogs are open.
    const QPointer<Dlg_Main> window = &target;
    catchAndLog(kLocation, CatchKinds::Common, [&] {
        MainSettings &main = requireSettings();
        cListBox *list = window->LB_Queue();
        if (!list)
            throw NilObjectException(QStringLiteral("The window has no address list."));

        listprint::PrintJob job;
        job.windowTitle = window->windowTitle();
        job.dateText = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);

        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!main.Prefs_PrinterSettings.isEmpty()) {
            if (const auto layout = printersettings::fromText(main.Prefs_PrinterSettings))
                printer->setPageLayout(*layout);
        } else {
            if (!listprint::showPageSetupDialog(*printer))
                return;
            main.Prefs_PrinterSettings = printersettings::toText(printer->pageLayout());
            main.Prefs_Save();
        }
        const listprint::PageSetup before = listprint::pageSetupOf(printer->pageLayout());
        const QList<int> columns = listprint::columnEdges(before.left, before.width);
        const int pages = window ? int(listprint::planPages(window->queueList().count(), before).size()) : 0;
        if (!listprint::showPrintDialog(*printer, pages) || !window || window->isPrinting()
            || window->List_RefusesChange(Dlg_Main::ListChange::Print))
            return;

        // The rows as they are now: the print reads nothing of the window
        // once it has begun.
        job.headings = listprint::printedHeadings([list](int column) { return list->HeaderAt(column); });
        const QueueListModel &rows = window->queueList();
        auto cells = std::make_shared<QList<QStringList>>();
        cells->reserve(rows.count());
        for (const QueueEntry &entry : rows.entries())
            cells->append(listprint::rowCells(entry));
        job.rowCount = cells->size();
        job.cells = [cells = std::shared_ptr<const QList<QStringList>>(std::move(cells))](qint64 row) {
            return cells->at(row);
        };

        // The print goes on by itself and deletes itself at its end.
        new PrintRun(*window, std::move(printer), std::move(job), columns, pages);
    });
}

} // namespace listprint
