#pragma once

// A lookup slot: finds the mail exchangers of one domain for one entry of a
// document window, on a thread of its own, and reports the outcome to the
// window through its record queue (one "LookUpResult" record per lookup,
// delivered on the main thread as the bridge's LookupResult).
//
// Driving a slot (main thread):
//   slot.Init(slotNumber, &bridge, row, domain);  // prepares; isRunning() turns true
//   slot.Run();                                   // starts the lookup's thread
// Everything the thread needs is handed to it at Run: the domain, the row, the
// lookup method and the DNS server (taken from the window's rotation by Init
// when the `dig` method goes to the user's servers). The thread reads nothing
// of the window. A lookup tries the domain, and once more its last two labels
// when the first outcome is an error text or blank, then reports:
//   500, host list, failed false  -- exchangers found (preferred first)
//   213, error text, failed true  -- anything else
// Closing a window stops and joins its slots: requestStop() ends a running
// `dig` at once (a resolver query is waited out; it is bounded by the kit's
// time-out), wait() joins the thread; the destructor does both. A stopped
// lookup reports nothing.

#include "platform/dns_kit.h"
#include "smtp/worker_queue.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class cLookupInterface;
class QThread;

// The codes that travel with LookupResult.
inline constexpr qint64 kLookupResultFound = 500;
inline constexpr qint64 kLookupResultFailed = 213;

class cLookUp : public QObject {
    Q_OBJECT
public:
    explicit cLookUp(QObject *parent = nullptr);
    ~cLookUp() override;

    // --- Properties (main thread) --------------------------------------
    // True from Init until the lookup has reported (also while it waits to be
    // started); stays true after a failure that stopped the lookup's thread.
    bool isRunning() const { return m_isRunning.load(); }
    qint64 ConsoleID() const { return m_consoleId; }
    qint64 CurrentIndex() const { return m_currentIndex; }
    QString TargetDomain() const { return m_targetDomain; }
    // The DNS server the `dig` commands of the prepared lookup go to; empty
    // for the system's.
    QString DNSServer() const { return m_server; }

    // --- Driving ---------------------------------------------------------
    // Prepares the slot for one lookup (runs on the caller's thread, the main
    // thread): makes the delivery timer, records slot, bridge, row and
    // domain, marks the slot running, reads the lookup settings and, for the
    // `dig` method with the user's DNS servers, takes the next server of the
    // window's rotation. Logs its failures under "[cLookup] Init (method)".
    void Init(qint64 slot, cLookupInterface *LookupInterface, qint64 row, const QString &domain);
    // Starts the prepared lookup on the slot's thread. Throws
    // ThreadAlreadyRunningException while the previous lookup still works.
    void Run();
    // Asks a running lookup to stop: a running `dig` is killed, no second try
    // is made and nothing is reported.
    void requestStop();
    // Waits until the slot's thread has ended (-1: without limit); true when
    // no thread runs any more.
    bool wait(int timeoutMs = -1);
    // Whether the slot's thread is still working on a lookup.
    bool isThreadRunning() const { return m_inBody.load(); }

    // --- The lookup's services --------------------------------------------
    // Orders exchanger lines ("preference:host", joined by CR) by the
    // numeric value of the preference, then by host (letter case ignored,
    // then exact), and returns their hosts joined by ","; empty hosts are
    // left out. The first host is the preferred exchanger.
    static QString SortExchangers(const QString &lines);
    // True when the address is a dotted IPv4 address (strict check).
    static bool DNSServer_isValid(const QString &address);
    // The next DNS server of the window's rotation (asked of the bridge at
    // once, on the calling thread).
    QString DNSServer_GetNext();

    // What one `dig` lookup runs with.
    struct DigSetup {
        QString server;               // dotted IPv4 or empty for the system's
        QString program = QStringLiteral("dig");
        int timeoutMs = 5000;         // per command; killed when exceeded
        const std::atomic<bool> *stop = nullptr;
    };
    // The MX lookup through `dig`: leaves the host list or an error text in
    // result and returns the output of the last command run. Only a strict
    // host name ever reaches the tool, as an argument, never through a shell.
    static QString Lookup_NS(QString &result, const QString &domain, const DigSetup &dig);
    // The MX lookup through the DNS kit: leaves the host list or an error
    // text in result (untouched for a status outside 1 to 9), keeps the kit's
    // reply in DNSReply_MBS_macOS and returns the empty raw reply.
    static QString Lookup_MBS_macOS(QString &result, const QString &domain, platform::DnsKit &kit,
                                    std::optional<platform::DnsReply> &DNSReply_MBS_macOS);

    // --- The slot's queue ---------------------------------------------------
    void LookupInterface_SendLookupResult(qint64 row, const QString &text, qint64 code, const QString &raw,
                                          bool failed);
    void InterfaceHandlerTimer_Create();
    void InterfaceHandlerTimer_Flush();
    void InterfaceHandlerTimer_Close();
    WorkerQueue &queue() { return *m_queue; }

    // --- Set-up of the lookup methods (before Init) ------------------------
    // The kit of the DNS-kit method; the system's resolver unless set.
    void setDnsKit(std::shared_ptr<platform::DnsKit> kit);
    // The `dig` program and its time-out per command (5000 ms unless set).
    void setDigProgram(const QString &program);
    void setShellTimeout(int timeoutMs);

private:
    // What the lookup's thread is given when it starts.
    struct Job {
        qint64 row = 0;
        QString domain;
        bool settingsFound = false;
        qint64 lookupType = 0;
        bool report = false;
        DigSetup dig;
        std::shared_ptr<platform::DnsKit> kit;
    };

    void Event_Run(const Job &job);
    QString runMethod(QString &result, const QString &domain, const Job &job, const QString &raw);
    void threadBody(const Job &job);
    void deliver(const WorkerRecord &record);
    void joinThread();

    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_inBody{false};
    std::atomic<bool> m_stop{false};
    qint64 m_consoleId = 0;
    qint64 m_currentIndex = 0;
    QString m_targetDomain;
    QString m_server;
    cLookupInterface *m_bridge = nullptr;
    bool m_settingsFound = false;
    qint64 m_lookupType = 0;

    std::shared_ptr<platform::DnsKit> m_kit;
    QString m_digProgram = QStringLiteral("dig");
    int m_shellTimeoutMs = 5000;
    // The kit's reply of the slot's last kit query (the thread's own).
    std::optional<platform::DnsReply> m_kitReply;

    WorkerQueue *m_queue;
    QThread *m_thread = nullptr;
};
