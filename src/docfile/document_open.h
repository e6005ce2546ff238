#pragma once

// The reading of a document file on a thread of its own, for
// Dlg_Main::Document_Open: the thread reads the file a piece at a time,
// counts its lines and hands them on in batches; the window makes the
// entries of each batch on its main thread as the batch arrives
// (docfile::DocumentLines), so its event loop (the progress window, other
// windows) keeps running while a long list opens. The entries are made
// where the list keeps them: memory made on one thread and given back on
// another costs both threads the allocator's lock.
//
// The window makes one reader per opening, gives it the file (Init) and
// starts it (Run). The reader reports through its worker queue, whose 1 ms
// timer replays the reports on the main thread as signals, in this order:
//
//   Counted(lines, entry lines)   once the lines are counted
//   LinesRead()                   for each batch of about kBatchBytes of
//                                 lines, in file order: takeLines() gives it
//   Finished(readFailed)          always last: every line handed on, or the
//                                 read failed (or was stopped)
//
// As the file loader's and the vCard import's, a delivery tick replays
// reports for at most kDeliveryBudgetMs and leaves the rest, in order, to the
// next tick, after the event loop has run. The reader waits while more than
// kMostQueued batches wait for the window, so the file is never held whole
// in memory.
//
// stop() asks the reader to end after the piece it is reading (it still
// reports Finished, as a failed read); the destructor stops it, waits for
// its thread and drops what was not delivered.

#include "loading/loader_thread.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <deque>
#include <mutex>

class WorkerQueue;
struct WorkerRecord;

class cOpenDocument : public QObject {
    Q_OBJECT
public:
    static constexpr int kDeliveryBudgetMs = 20;
    // The bytes of lines one report hands over, about.
    static constexpr qsizetype kBatchBytes = 64 * 1024;
    static constexpr int kMostQueued = 64;
    // The file is read a piece of this size at a time.
    static constexpr qsizetype kReadBytes = 1 << 20;

    explicit cOpenDocument(QObject *parent = nullptr);
    ~cOpenDocument() override;

    // Main thread, before Run: the document file to read.
    void Init(const QString &path);
    // Starts the thread; a reader runs once.
    void Run();
    // Asks the reader to end (any thread).
    void stop();
    // Waits until the thread has ended (true) or the deadline has passed.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // How much one delivery tick may replay: at most budgetMs (0: no limit)
    // and at most records reports (0: no limit). Main thread.
    void setDeliveryLimits(int budgetMs, int records);

    // The batch of lines a LinesRead report stands for (main thread, in its
    // handler).
    QByteArray takeLines();

Q_SIGNALS:
    void Counted(qint64 lines, qint64 entryLines);
    void LinesRead();
    void Finished(bool readFailed);

private:
    void Event_Run();
    void deliver(const WorkerRecord &record);

    // Set by Init, read by the thread.
    QString m_path;

    WorkerQueue *m_queue; // child, lives on the main thread
    LoaderThread m_thread;

    // Batches read and not yet taken, in order (either thread).
    std::mutex m_mutex;
    std::deque<QByteArray> m_batches;
};
