/*
 * Runs a document read on a LoaderThread and turns its reports into signals on the main thread.
 * The thread stores each batch of lines in m_batches under m_mutex and queues a LinesRead report,
 * which the WorkerQueue replays through deliver. Init must come before Run, and a LinesRead
 * handler fetches its batch with takeLines. Because batches and reports are queued in the same
 * order, each report finds its own batch; Finished is queued last, after setDone.
 */
#include "docfile/document_open.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "model/document_format.h"
#include "smtp/worker_queue.h"

#include <QFile>

#include <utility>

namespace {

const QString kCounted = QStringLiteral("Counted");
const QString kLinesRead = QStringLiteral("LinesRead");
const QString kFinished = QStringLiteral("Finished");

} // namespace

// The queue is a child of this object and is destroyed with it; its deliver callback emits the
// signals.
cOpenDocument::cOpenDocument(QObject *parent)
    : QObject(parent), m_queue(new WorkerQueue(QStringLiteral("[cOpenDocument] "), 1, this))
{
    m_queue->setDeliver([this](const WorkerRecord &record) { deliver(record); });
    m_queue->setTickBudget(kDeliveryBudgetMs);
}

cOpenDocument::~cOpenDocument()
{
    // Stopping and waiting first keep the thread from using the queue or the batches after they
    // are gone.
    stop();
    wait();
}

void cOpenDocument::Init(const QString &path)
{
    m_path = path;
}

void cOpenDocument::Run()
{
    m_thread.start([this] { Event_Run(); }, QStringLiteral("The document reader has been started"));
}

void cOpenDocument::stop()
{
    m_thread.stop();
}

bool cOpenDocument::wait(QDeadlineTimer deadline)
{
    return m_thread.wait(deadline);
}

void cOpenDocument::setDeliveryLimits(int budgetMs, int records)
{
    m_queue->setTickBudget(budgetMs);
    m_queue->setTickLimit(records);
}

QByteArray cOpenDocument::takeLines()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_batches.empty())
        return {};
    QByteArray lines = std::move(m_batches.front());
    m_batches.pop_front();
    return lines;
}

void cOpenDocument::Event_Run()
{
    m_queue->InterfaceHandlerTimer_Create();
    // failed starts out true, so an exception anywhere counts as a failed read.
    bool failed = true;
    try {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw IOException(QStringLiteral("Cannot open %1: %2").arg(m_path, file.errorString()));
        docfile::LineSinks sinks;
        sinks.counted = [this](qint64 lines, qint64 entryLines) {
            m_queue->append(kCounted, {QString::number(lines), QString::number(entryLines)});
        };
        sinks.lines = [this](QByteArray &&lines) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // The batch is stored before its report is queued, so the handler of that report
                // always finds it.
                m_batches.push_back(std::move(lines));
            }
            m_queue->append(kLinesRead);
            // Holds the reader back while too many reports wait, as kMostQueued sets, so batches
            // already read do not pile up in memory.
            m_thread.waitForWindow(*m_queue, kMostQueued);
        };
        sinks.stopRequested = [this] { return m_thread.stopRequested(); };
        failed = !docfile::readDocumentLines(file, sinks, kBatchBytes, kReadBytes);
    } catch (...) {
        // Nothing leaves the thread: the failure is logged where the
        // window's reading would have met it, and the read has failed.
        Log_Exception(QStringLiteral("[Dlg_Main] Document_Open (method)"),
                      failureDescription(std::current_exception()));
        failed = true;
    }
    // Queued before the flush, so the flush's delivery always carries it.
    m_thread.setDone();
    // Finished carries 1 when the read failed and 0 otherwise.
    m_queue->append(kFinished, {failed ? QStringLiteral("1") : QStringLiteral("0")});
    m_queue->InterfaceHandlerTimer_Flush();
}

// Reports with any other name are ignored.
void cOpenDocument::deliver(const WorkerRecord &record)
{
    if (record.name == kLinesRead)
        Q_EMIT LinesRead();
    else if (record.name == kCounted)
        Q_EMIT Counted(record.integer(0), record.integer(1));
    else if (record.name == kFinished)
        Q_EMIT Finished(record.boolean(0));
}
