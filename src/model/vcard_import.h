#pragma once

// The vCard import's reading, on a thread of its own: the cards of a vCard
// file or of vCard text, and of each card its e-mail lines, become reports
// that the document window takes on its main thread, where the addresses are
// counted and admitted. The window's event loop keeps running while a large
// file is read.
//
// The window makes one importer per import, gives it the file or the text
// and the lookup of address types (main thread), and starts it (Run). The
// importer reads and parses on its thread and reports through its worker
// queue, whose 1 ms timer replays the reports on the main thread as signals,
// in this order:
//
//   AddressFound(...)   for every e-mail line of every card, cards in order
//   ImportFinished()    always last: also after a stop or a failed read
//
// The importer never touches the window and reads nothing the window
// changes: an address's validity and type depend on the address alone, its
// source record on its card; whether it is new or a duplicate is for the
// window to decide when the report arrives.
//
// A delivery tick replays reports for at most kDeliveryBudgetMs and leaves the
// rest, in order, to the next tick; ReportsDelivered follows every tick that
// replayed any. The importer waits while more than kMostQueued reports wait
// for the window, so a huge file does not pile up in memory.
//
// stop() asks the importer to end after the card it is on (it then still
// reports ImportFinished); the destructor stops it, waits for its thread and
// drops what was not delivered. Destroy it with deleteLater() from inside one
// of its signals' handlers.

#include "loading/address_type.h"
#include "loading/loader_thread.h"

#include <QDeadlineTimer>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;
class WorkerQueue;
struct WorkerRecord;

namespace vcard {
class VCardData;
}

class cImportVCF : public QObject {
    Q_OBJECT
public:
    static constexpr int kDeliveryBudgetMs = 20;
    static constexpr int kMostQueued = 4000;

    explicit cImportVCF(QObject *parent = nullptr);
    ~cImportVCF() override;

    // What an import reads: a file, read on the thread (its bytes as they
    // are: see vcard::VCardData::fromFileBytes); bytes already in memory,
    // read as a file's (dropped contact cards); or text already in memory
    // (vcard::VCardData::fromText).
    struct Input {
        enum Kind { File, Bytes, Text };
        Kind kind = Text;
        QString path;
        QByteArray bytes;
        QString text;
    };

    // Main thread, before Run: what to read and the lookup of address types
    // (called on the thread: it must only read data nobody changes).
    void Init(Input input, TopLevelDomainLookup typeLookup);

    // Starts the thread; an importer runs once.
    void Run();
    // Asks the importer to end after the current card (any thread).
    void stop();
    // Waits until the thread has ended (true) or the deadline has passed.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // True from Run until the finish report is queued.
    bool isRunning() const { return m_thread.isRunning(); }
    // How much one delivery tick may replay: at most budgetMs (0: no limit)
    // and at most records reports (0: no limit). Main thread.
    void setDeliveryLimits(int budgetMs, int records);

Q_SIGNALS:
    // One e-mail line of card number card (from 1) of cards: the address as
    // extracted from the line, whether its syntax is valid, the source
    // record (Base64 of given name, family name, organisation and address
    // joined by Tab) and its type.
    void AddressFound(const QString &address, bool valid, const QString &sourceRecord, const QString &type,
                      qint64 card, qint64 cards);
    // The import is done: every card read, or stopped, or the file could not
    // be read (readFailed; the failure was logged).
    void ImportFinished(bool readFailed);
    // A delivery tick that replayed reports has ended.
    void ReportsDelivered();

private:
    void Event_Run();
    void readCards(const vcard::VCardData &data);
    QString typeOf(const QString &address);
    void deliver(const WorkerRecord &record);

    // Set by Init, read by the thread.
    Input m_input;
    TopLevelDomainLookup m_typeLookup;

    WorkerQueue *m_queue; // child, lives on the main thread
    LoaderThread m_thread;

    // Thread only.
    QHash<QString, QString> m_typeByDomain;
    bool m_readFailed = false;
};
