#pragma once

// cVerifier: one connection slot of a document window. It connects to a mail
// exchanger of a domain on TCP port 25 and tests a batch of addresses of that
// domain over that one connection: the first row it is given and the rows of
// the same domain that follow it in the list, at most Prefs_Group in all
// (HELO, then VRFY or MAIL FROM and RCPT TO, RSET between addresses, QUIT at
// the end). It classifies every reply into a VerifyResultCode and a text and
// reports to the window only through its worker queue; facts about rows it
// asks of the window's bridge at once.
//
// Main thread only: the socket's events, the reply time-out and the window's
// calls all run there.
//
// How the window drives a slot:
//   Init(slot, bridge, row, address, exchangers), then Connect();
//   the slot ends its work by itself (Finish: free and done);
//   the window closes it with Finish(), Disconnect() when IsConnected(),
//   then InterfaceHandlerTimer_Flush() (event VerifierClose).

#include "smtp/result_codes.h"
#include "smtp/verifier_interface.h"
#include "smtp/worker_queue.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringDecoder>

#include <functional>

class QTcpSocket;
class cVerifierTimeOut;

class cVerifier : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kSmtpPort = 25;
    // The most bytes one reply may take; past it the reply is dropped and the
    // reply time-out deals with the server. Also the most a slot takes in
    // after its batch has ended before it closes the connection.
    static constexpr qsizetype kMaxReplyBytes = 64 * 1024;
    // The most bytes of one reply that go to the connection log; the rest
    // of a longer reply is marked as cut.
    static constexpr qsizetype kMaxLoggedReplyBytes = 4 * 1024;
    // The most refusals (4xx or 5xx replies about addresses) a session
    // takes before it ends and sends the rest of its batch back to the
    // queue for a new connection. Servers defend themselves against address
    // harvesting by counting the refusals of a session, whatever RSET does:
    // a stock Postfix answers every command a second late
    // once ten have been refused (smtpd_soft_error_limit,
    // smtpd_error_sleep_time) and ends the session at the twentieth
    // (smtpd_hard_error_limit); others throttle alike. The tenth refusal
    // itself still comes at once, and the session's QUIT is not waited for.
    // A new connection starts the count again.
    static constexpr qint64 kMaxRefusalsPerSession = 10;
    // The error number of a connection closed by the server.
    static constexpr qint64 kConnectionDroppedError = 102;

    // Constructor: free, not done, not connected.
    explicit cVerifier(QObject *parent = nullptr);
    // Destructor: stops the delivery timer; records still waiting are dropped.
    ~cVerifier() override;

    // --- State (the window and the time-out read and set these) -------------
    qint64 Stage = 0;            // 0 greeting, HELO or RSET sent; 1 VRFY; 2 MAIL FROM; 3 RCPT TO
    QByteArray ReadBuffer;       // received bytes of the reply not yet dispatched
    bool mConnected = false;     // from the connected event until Finish
    QString MailToVerify;        // the address under test
    qint64 CurrentIndex = 0;     // its list row; -1 for the single address
    bool isLocked = false;       // reserved for a batch
    bool isDone = false;         // the batch's work has ended
    qint64 SocketID = 0;         // the slot number, also the log channel
    QPointer<cVerifierTimeOut> TimeOut; // the reply time-out of the batch
    qint64 Retries = 0;          // attempt number of the row under test
    QString MXAddresses;         // the domain's mail exchangers, joined by ","
    bool VRFYSupported = false;  // VRFY is still worth trying on this connection
    qint64 Counter = 0;          // position of the row under test in the batch, from 1
    QPointer<cVerifierInterface> VerifierInterface; // the window's bridge
    qint64 MXAddressIndex = 0;   // position (from 1) of the exchanger in use

    // --- Operations of the window ---------------------------------------------
    // Prepares the slot for a batch starting at row; does not connect. A row
    // whose address could not be sent safely is reported bad here, and a
    // batch that cannot be tested at all (unsafe HELO name or sender) is
    // reported unable to test; Connect then does nothing.
    void Init(qint64 slot, cVerifierInterface *bridge, qint64 row, const QString &address,
              const QString &exchangers);
    // Connects to the chosen exchanger on port 25, giving up any connection
    // the socket still holds. Does nothing once the batch has ended.
    void Connect();
    void Disconnect();
    bool IsConnected() const;
    QString Address() const { return m_host; } // the exchanger chosen

    // Ends the connection's work (free, done); delivers the waiting records.
    // Does not touch the socket.
    void Finish();
    // Writes QUIT and ends the connection's work. The connection is closed
    // when the server answers, or when it has not answered within the reply
    // time-out.
    void SendQuit();
    // The time-out's reports: 2036 for the rest of the batch, 1007 for the row.
    void SendTimeOut();
    void SendRetryMsg(const QString &text);
    void SelectMXServerAdress();
    bool VerifiedYet(qint64 row) const;

    // --- The dialogue -----------------------------------------------------------
    void ReadParse();
    void Stage1_Dispatch(const QString &line);
    void GoToNext();
    void HandleBlacklisting(const QString &line);

    // --- Reply classification (pure; reply_classification.cpp) -----------------
    static VerifyAnswer Response_Handle(const QString &line);
    static VerifyAnswer Response_StatusLookup(const QString &code);
    // The reply code of a line: its first three characters when they are
    // digits and the line's first blank follows them; otherwise 0.
    static int replyCode(const QString &line);
    // A 553 or 554 reply that blames the client (a blacklist, spam).
    static bool isBlacklistingReply(const QString &line);

    // The error number a socket failure is reported with (the numbers of the
    // connection error texts, Library::OTError).
    static qint64 socketErrorNumber(QAbstractSocket::SocketError error);

    // --- The worker queue ----------------------------------------------------
    void VerifierInterface_SendEntrySetStatus(qint64 row, const QString &status);
    void VerifierInterface_SendEntryUpdateStatus(qint64 row);
    void VerifierInterface_SendUpdateLog(const QString &text, qint64 channel);
    void VerifierInterface_SendVerifyError(qint64 row, qint64 errorCode, qint64 retries);
    void VerifierInterface_SendVerifyResult(qint64 row, const QString &text, qint64 code, const QString &response);
    void VerifierInterface_SendEntrySetRetries(qint64 row, qint64 retries);
    void VerifierInterface_SendEntryUpdateProgress(qint64 row, const QString &text);
    void VerifierInterface_SendEntryRequeue(qint64 row, qint64 retries);
    void InterfaceHandlerTimer_Create() { m_queue.InterfaceHandlerTimer_Create(); }
    void InterfaceHandlerTimer_Flush() { m_queue.InterfaceHandlerTimer_Flush(); }
    void InterfaceHandlerTimer_Close() { m_queue.InterfaceHandlerTimer_Close(); }
    WorkerQueue &queue() { return m_queue; }

    // The progress text of an attempt: "Scanning..." for the first, else
    // "Retry [n]".
    static QString progressText(qint64 attempt);

private:
    enum class Command { None, Helo, Vrfy, MailFrom, RcptTo, Rset, Quit };

    void Event_Connected();
    void Event_SendComplete();
    void Event_DataAvailable();
    void Event_Error(QAbstractSocket::SocketError error);

    void deliver(const WorkerRecord &record);
    cVerifierInterface &bridge() const;

    void dispatch(int code, const QString &line);
    bool refusesSession(int code, const QString &line);
    void report(qint64 code, const QString &text, const QString &response);
    void classifyAndMoveOn(const QString &line);
    bool takeNextRow();
    bool screenBatchStart();
    bool screenAddress();
    void sendFirstCommandForAddress();
    bool sendCommand(Command command);
    QString heloName() const;
    QString senderAddress() const;
    QString recipientAddress() const;
    void refuseBatch(qint64 code, const QString &text, const QString &response);
    void reportSocketError(qint64 errorNumber);
    bool serverEndsSession(bool refusal, bool closing = false);
    void requeueBatch(bool spendRetry, bool firstTaken = true, bool closing = false);
    bool endSessionAtRefusalLimit();
    void walkBatch(const std::function<void(qint64 row)> &reportRow);
    void logReceived(const QByteArray &chunk);
    void takeInAfterDone(const QByteArray &chunk);
    void closeAfterDone();
    void resetConnectionState();
    // Writes a command's bytes to the connection.
    void writeToServer(const QByteArray &bytes);
    void replaceTimeOut();
    void resetTimeOut();

    QTcpSocket *m_socket = nullptr;
    QTimer *m_quitTimer = nullptr;         // closes the connection when QUIT goes unanswered
    WorkerQueue m_queue;
    QString m_host;
    Command m_lastCommand = Command::None; // on this connection; None before the greeting
    // Replies are paired with the command that asked for them: a reply is
    // awaited from the connection (the greeting) and after each command.
    // A complete reply that arrives while none is awaited, or that began
    // arriving before the awaited command was written, answers nothing and
    // is ignored.
    bool m_awaitingReply = false;
    qsizetype m_strayBytes = 0;            // leading bytes of ReadBuffer received before the last command
    bool m_overflow = false;               // the reply exceeded kMaxReplyBytes
    qsizetype m_loggedReplyBytes = 0;      // bytes of the reply under way seen by the log
    qsizetype m_bytesAfterDone = 0;        // taken in since the batch ended
    bool m_closing = false;                // the connection is being closed after the batch
    qint64 m_answered = 0;                 // addresses the server has answered on this connection
    qint64 m_refused = 0;                  // of them, refused (a 4xx or 5xx reply)
    QStringDecoder m_logDecoder;
};
