#pragma once

// cVerifierInterface: the one channel between the SMTP engine (the scheduler
// cVerifierHandler, the connection slots cVerifier and their time-outs) and
// its document window.
//
// Notifications: each Send method emits the Qt signal of the same name
// without the prefix (SendVerifyResult emits VerifyResult). The engine calls
// them only from the replay of its worker queues, on the main thread; the
// window connects its handlers to the signals (directly, so the handler has
// run when Send returns).
//
// Queries: the window sets the std::function member of the same name (the
// engine asks SendEntryGetListCount, the window answers in EntryGetListCount).
// They are answered at once from the window's mirror of its list and its
// slot array; a query without an answerer gives 0, false or the empty text.
// A failure thrown by an answerer passes back to the engine that asked.

#include <QObject>
#include <QString>

#include <functional>

class cVerifierInterface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // --- Queries, set by the window -----------------------------------------
    std::function<QString(qint64 row)> EntryGetStatus;           // cell 13
    std::function<qint64(qint64 row)> EntryGetRetries;           // cell 8 as a number
    std::function<qint64()> EntryGetListCount;                   // rows of the mirror
    std::function<QString(qint64 row)> EntryGetDomain;           // cell 9
    std::function<QString(qint64 row)> EntryGetEmail;            // cell 2
    std::function<bool(qint64 row)> EntryIsVerified;             // cell 15 holds a result
    std::function<QString(qint64 row, qint64 column)> EntryGetCellValueStr;
    std::function<bool(qint64 slot)> VerifierIsNil;              // no slot object
    std::function<bool(qint64 slot)> VerifierIsDone;
    std::function<bool(qint64 slot)> VerifierIsConnected;        // the socket's own state
    std::function<bool(qint64 slot)> VerifierIsLocked;

    QString SendEntryGetStatus(qint64 row) const { return EntryGetStatus ? EntryGetStatus(row) : QString(); }
    qint64 SendEntryGetRetries(qint64 row) const { return EntryGetRetries ? EntryGetRetries(row) : 0; }
    qint64 SendEntryGetListCount() const { return EntryGetListCount ? EntryGetListCount() : 0; }
    QString SendEntryGetDomain(qint64 row) const { return EntryGetDomain ? EntryGetDomain(row) : QString(); }
    QString SendEntryGetEmail(qint64 row) const { return EntryGetEmail ? EntryGetEmail(row) : QString(); }
    bool SendEntryIsVerified(qint64 row) const { return EntryIsVerified && EntryIsVerified(row); }
    QString SendEntryGetCellValueStr(qint64 row, qint64 column) const
    {
        return EntryGetCellValueStr ? EntryGetCellValueStr(row, column) : QString();
    }
    bool SendVerifierIsNil(qint64 slot) const { return VerifierIsNil && VerifierIsNil(slot); }
    bool SendVerifierIsDone(qint64 slot) const { return VerifierIsDone && VerifierIsDone(slot); }
    bool SendVerifierIsConnected(qint64 slot) const { return VerifierIsConnected && VerifierIsConnected(slot); }
    bool SendVerifierIsLocked(qint64 slot) const { return VerifierIsLocked && VerifierIsLocked(slot); }

    // --- Notifications -------------------------------------------------------
    void SendVerifyResult(qint64 row, const QString &text, qint64 code, const QString &response)
    {
        Q_EMIT VerifyResult(row, text, code, response);
    }
    void SendVerifyError(qint64 row, qint64 errorCode, qint64 retries) { Q_EMIT VerifyError(row, errorCode, retries); }
    void SendEntrySetStatus(qint64 row, const QString &status) { Q_EMIT EntrySetStatus(row, status); }
    void SendUpdateLog(const QString &text, qint64 channel) { Q_EMIT UpdateLog(text, channel); }
    void SendEntryUpdateProgress(qint64 row, const QString &text) { Q_EMIT EntryUpdateProgress(row, text); }
    void SendEntrySetRetries(qint64 row, qint64 retries) { Q_EMIT EntrySetRetries(row, retries); }
    void SendVerifierHandlerRunning(bool running) { Q_EMIT VerifierHandlerRunning(running); }
    void SendEntrySelect(qint64 row) { Q_EMIT EntrySelect(row); }
    void SendUpdateEntryNum(qint64 row) { Q_EMIT UpdateEntryNum(row); }
    void SendVerifierActivateTimeout(qint64 row) { Q_EMIT VerifierActivateTimeout(row); }
    void SendVerifierInit(qint64 slot, qint64 row) { Q_EMIT VerifierInit(slot, row); }
    void SendVerifierPoll(qint64 slot) { Q_EMIT VerifierPoll(slot); }
    void SendVerifierClose(qint64 slot) { Q_EMIT VerifierClose(slot); }
    void SendVerifierLock(qint64 slot) { Q_EMIT VerifierLock(slot); }
    void SendVerifierSetRetries(qint64 slot, qint64 retries) { Q_EMIT VerifierSetRetries(slot, retries); }
    void SendEntryUpdateStatus(qint64 row) { Q_EMIT EntryUpdateStatus(row); }
    void SendEntryRequeue(qint64 row, qint64 retries) { Q_EMIT EntryRequeue(row, retries); }

Q_SIGNALS:
    // The outcome of a test: code is a VerifyResultCode (result_codes.h).
    void VerifyResult(qint64 row, const QString &text, qint64 code, const QString &response);
    // A socket error (number as in Library::OTError) for a row of a batch.
    void VerifyError(qint64 row, qint64 errorCode, qint64 retries);
    void EntrySetStatus(qint64 row, const QString &status);
    void UpdateLog(const QString &text, qint64 channel);
    void EntryUpdateProgress(qint64 row, const QString &text);
    void EntrySetRetries(qint64 row, qint64 retries);
    void VerifierHandlerRunning(bool running);
    void EntrySelect(qint64 row);
    void UpdateEntryNum(qint64 row);
    void VerifierActivateTimeout(qint64 row);
    void VerifierInit(qint64 slot, qint64 row);
    void VerifierPoll(qint64 slot);
    void VerifierClose(qint64 slot);
    void VerifierLock(qint64 slot);
    void VerifierSetRetries(qint64 slot, qint64 retries);
    void EntryUpdateStatus(qint64 row);
    // The server ended the session before the row was answered: the row goes
    // back to the queue with its retry count set to retries, to be tested
    // again on another connection.
    void EntryRequeue(qint64 row, qint64 retries);
};
