#include "smtp/verifier.h"

#include "smtp/engine_support.h"
#include "smtp/verifier_timeout.h"
#include "texts/catalogue.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>

using smtp_engine::domainOf;
using smtp_engine::guardEvent;
using smtp_engine::isSafeCommandArgument;
using smtp_engine::sameText;
using smtp_engine::settings;

namespace {

const QString kCr = QStringLiteral("\r");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// The longest head of a chunk of at most max bytes that does not end inside
// a UTF-8 sequence.
qsizetype utf8Head(const QByteArray &bytes, qsizetype max)
{
    qsizetype n = std::min(max, bytes.size());
    if (n == bytes.size())
        return n;
    while (n > 0 && (uchar(bytes[n]) & 0xC0) == 0x80)
        --n; // bytes[n] continues a sequence: cut before its lead byte
    return n;
}

} // namespace

// ---- Life of a slot -----------------------------------------------------------

cVerifier::cVerifier(QObject *parent)
    : QObject(parent),
      m_socket(new QTcpSocket(this)),
      m_quitTimer(new QTimer(this)),
      m_queue(QStringLiteral("[cVerifier] "), 100),
      m_logDecoder(QStringDecoder::Utf8)
{
    // Qt stops reading from the connection while this much is waiting, so a
    // reply that is not read never grows without bound.
    m_socket->setReadBufferSize(kMaxReplyBytes);
    m_queue.setDeliver([this](const WorkerRecord &record) { deliver(record); });
    connect(m_socket, &QTcpSocket::connected, this, &cVerifier::Event_Connected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &cVerifier::Event_SendComplete);
    connect(m_socket, &QTcpSocket::readyRead, this, &cVerifier::Event_DataAvailable);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &cVerifier::Event_Error);
    m_quitTimer->setSingleShot(true);
    connect(m_quitTimer, &QTimer::timeout, this, [this] { closeAfterDone(); });
}

cVerifier::~cVerifier()
{
    InterfaceHandlerTimer_Close();
    m_socket->disconnect(this);
}

// The socket errors, as the numbers of the connection error texts.
qint64 cVerifier::socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return kConnectionDroppedError; // "Connection dropped."
    case QAbstractSocket::HostNotFoundError:
        return 103; // "Address invalid."
    case QAbstractSocket::ConnectionRefusedError:
        return -3260; // "Connection refused (!!)."
    case QAbstractSocket::SocketTimeoutError:
        return -3259; // "Connection timed out (!!)."
    case QAbstractSocket::NetworkError:
        return -3250; // "Network is unreachable (!!)."
    case QAbstractSocket::SocketAccessError:
        return -3200; // "Permission denied."
    case QAbstractSocket::SocketResourceError:
        return -3254; // "No buffer space available."
    case QAbstractSocket::AddressInUseError:
        return -3247; // "Address already in use."
    case QAbstractSocket::SocketAddressNotAvailableError:
        return -3248; // "Can't assign requested address (??)."
    case QAbstractSocket::UnsupportedSocketOperationError:
        return -3244; // "Operation not supported on socket (??)."
    case QAbstractSocket::UnfinishedSocketOperationError:
    case QAbstractSocket::OperationError:
        return -3155; // "Call issued in wrong state."
    default:
        return -3157; // "A system error occured."
    }
}

void cVerifier::Init(qint64 slot, cVerifierInterface *bridge, qint64 row, const QString &address,
                     const QString &exchangers)
{
    guardEvent(QStringLiteral("[cVerifier] Init (method)"), CatchKinds::Common, [&] {
        InterfaceHandlerTimer_Create();
        isLocked = true;
        isDone = false;
        m_quitTimer->stop();
        ReadBuffer.clear();
        SocketID = slot;
        replaceTimeOut();
        MXAddresses = exchangers;
        SelectMXServerAdress();
        VerifierInterface = bridge;
        VerifierInterface_SendUpdateLog(QStringLiteral("> CONNECT TO: [") + m_host + u']' + kCr, SocketID);
        MailToVerify = address;
        CurrentIndex = row;
        Counter = 1;
        if (row != -1)
            VerifierInterface_SendEntrySetStatus(row, QStringLiteral("[Locked]"));
        Stage = 0;
        screenBatchStart();
    });
}

void cVerifier::replaceTimeOut()
{
    // The previous batch's time-out is dropped and can never fire again.
    if (TimeOut) {
        TimeOut->Stop();
        TimeOut->TargetVerifier = nullptr;
        TimeOut->deleteLater();
    }
    TimeOut = new cVerifierTimeOut(this);
    TimeOut->Init(this);
}

void cVerifier::resetTimeOut()
{
    if (!TimeOut)
        throw NilObjectException(QStringLiteral("no reply time-out"));
    TimeOut->Reset();
}

void cVerifier::Connect()
{
    if (isDone)
        return; // the batch ended before a connection was needed
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    resetConnectionState();
    m_socket->connectToHost(m_host, kSmtpPort);
}

// A new connection: nothing received yet, the greeting awaited.
void cVerifier::resetConnectionState()
{
    m_quitTimer->stop();
    ReadBuffer.clear();
    m_overflow = false;
    m_lastCommand = Command::None;
    m_awaitingReply = true;
    m_strayBytes = 0;
    m_loggedReplyBytes = 0;
    m_bytesAfterDone = 0;
    m_closing = false;
    m_answered = 0;
    m_refused = 0;
    m_logDecoder = QStringDecoder(QStringDecoder::Utf8);
}

void cVerifier::Disconnect()
{
    m_socket->disconnectFromHost();
}

bool cVerifier::IsConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void cVerifier::Finish()
{
    mConnected = false;
    isLocked = false;
    isDone = true;
    if (TimeOut)
        TimeOut->Stop();
    // Every record of the batch reaches the window right after its end.
    if (m_queue.timerMode() != WorkerQueue::TimerMode::None)
        InterfaceHandlerTimer_Flush();
}

void cVerifier::SendQuit()
{
    sendCommand(Command::Quit);
    Finish();
    // A server that never answers QUIT does not keep the connection open.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_quitTimer->setInterval(
            int(std::clamp<qint64>(settings().Prefs_VerifierTimeOut, 0, std::numeric_limits<int>::max())));
        m_quitTimer->start();
    }
}

// The batch has ended and the server has nothing more to say that matters:
// the connection is given up.
void cVerifier::closeAfterDone()
{
    m_quitTimer->stop();
    if (m_closing)
        return;
    m_closing = true;
    ReadBuffer.clear();
    m_socket->abort();
}

void cVerifier::SelectMXServerAdress()
{
    guardEvent(QStringLiteral("[cVerifier] SelectMXServerAddress (method)"), CatchKinds::Common, [&] {
        const QStringList hosts = MXAddresses.split(u',');
        ++MXAddressIndex;
        if (MXAddressIndex > hosts.size() || settings().Prefs_HighestMXOnly == 1)
            MXAddressIndex = 1;
        m_host = hosts.at(MXAddressIndex - 1);
    });
}

bool cVerifier::VerifiedYet(qint64 row) const
{
    return bridge().SendEntryIsVerified(row);
}

cVerifierInterface &cVerifier::bridge() const
{
    if (!VerifierInterface)
        throw NilObjectException(QStringLiteral("no verifier bridge"));
    return *VerifierInterface;
}

QString cVerifier::progressText(qint64 attempt)
{
    if (attempt <= 1)
        return kStatus::kStatus_ScanningShort();
    return Multilingua::kRetry() + QStringLiteral(" [") + QString::number(attempt) + u']';
}

// ---- Socket events ------------------------------------------------------------

void cVerifier::Event_Connected()
{
    guardEvent(QStringLiteral("[cVerifier] Connected (event)"), CatchKinds::Common, [&] {
        mConnected = true;
        resetTimeOut();
        if (VerifiedYet(CurrentIndex))
            return;
        if (CurrentIndex != -1)
            VerifierInterface_SendEntryUpdateProgress(CurrentIndex, progressText(Retries));
    });
}

void cVerifier::Event_SendComplete()
{
    guardEvent(QStringLiteral("[cVerifier] SendComplete (event)"), CatchKinds::Common, [&] {
        // Once the batch has ended (the QUIT just written among them) the
        // time-out stays off: CurrentIndex then names the row after the
        // batch, which another slot may be testing.
        if (!isDone && !VerifiedYet(CurrentIndex))
            resetTimeOut();
    });
}

void cVerifier::Event_DataAvailable()
{
    guardEvent(QStringLiteral("[cVerifier] DataAvailable (event)"), CatchKinds::Common, [&] {
        if (isDone) {
            takeInAfterDone(m_socket->readAll());
            return;
        }
        if (VerifiedYet(CurrentIndex))
            return; // left in the socket
        const QByteArray chunk = m_socket->readAll();
        if (m_overflow)
            return; // the rest of an oversized reply: dropped, the time-out ends it
        if (ReadBuffer.size() + chunk.size() > kMaxReplyBytes) {
            ReadBuffer.clear();
            ReadBuffer.squeeze();
            m_overflow = true;
            return;
        }
        logReceived(chunk);
        // Each reply line the server completes is a sign of life (the lines
        // of a slow multi-line reply among them); bytes that never make up a
        // line leave the time-out running.
        const bool completesALine = chunk.contains(kCrLf)
            || (chunk.startsWith('\n') && ReadBuffer.endsWith('\r'));
        ReadBuffer += chunk;
        if (completesALine)
            resetTimeOut();
        ReadParse();
    });
}

// What arrives once the batch has ended changes no row: it is logged, up to
// a limit, and the server's answer to QUIT (or too much data) closes the
// connection.
void cVerifier::takeInAfterDone(const QByteArray &chunk)
{
    if (m_closing || chunk.isEmpty())
        return;
    // What the buffer still holds of a reply cut short by the batch's end
    // counts too: the buffer never grows past one reply's limit.
    m_bytesAfterDone += chunk.size();
    if (m_bytesAfterDone > kMaxReplyBytes || ReadBuffer.size() + chunk.size() > kMaxReplyBytes) {
        VerifierInterface_SendUpdateLog(QStringLiteral("~ More data after the end of the batch: connection closed.") + kCr,
                                        SocketID);
        closeAfterDone();
        return;
    }
    logReceived(chunk);
    ReadBuffer += chunk;
    ReadParse();
}

void cVerifier::logReceived(const QByteArray &chunk)
{
    // One reply goes to the log up to a limit; the rest of it is marked cut.
    const qsizetype room = kMaxLoggedReplyBytes - m_loggedReplyBytes;
    m_loggedReplyBytes += chunk.size();
    if (room <= 0)
        return;
    const bool cut = chunk.size() > room;
    QString text = m_logDecoder.decode(cut ? chunk.left(utf8Head(chunk, room)) : chunk);
    text.replace(QStringLiteral("\r\n"), kCr);
    if (cut) {
        text += QStringLiteral(" [... cut: the rest of this reply is not logged]") + kCr;
        m_logDecoder = QStringDecoder(QStringDecoder::Utf8);
    }
    VerifierInterface_SendUpdateLog(text, SocketID);
}

void cVerifier::Event_Error(QAbstractSocket::SocketError error)
{
    guardEvent(QStringLiteral("[cVerifier] Error (event)"), CatchKinds::Common, [&] {
        if (VerifiedYet(CurrentIndex))
            return;
        const qint64 number = socketErrorNumber(error);
        if (number == kConnectionDroppedError) {
            VerifierInterface_SendUpdateLog(GenericStrings::kError() + QStringLiteral(" #102 - Connection dropped by server.")
                                                + kCr,
                                            SocketID);
        }
        // Once the batch has ended, a failing socket concerns no row of it.
        if (isDone)
            return;
        if (number == kConnectionDroppedError && serverEndsSession(false, true))
            return;
        reportSocketError(number);
    });
}

// The socket failed (or the server went away) before the batch was through:
// the row under test and the rest of the batch get the error.
void cVerifier::reportSocketError(qint64 errorNumber)
{
    if (CurrentIndex == -1) {
        ++Retries;
    } else {
        Retries = bridge().SendEntryGetRetries(CurrentIndex) + 1;
        VerifierInterface_SendEntrySetRetries(CurrentIndex, Retries);
    }
    VerifierInterface_SendVerifyError(CurrentIndex, errorNumber, Retries);
    if (CurrentIndex == -1)
        VerifierInterface_SendVerifyError(-1, errorNumber, Retries);
    else
        walkBatch([&](qint64 row) { VerifierInterface_SendVerifyError(row, errorNumber, Retries); });
    Finish();
}

// The server ends the session before the batch is through (a 421, a 221,
// the connection closed), for reasons of its own: its limits on errors,
// connections or time. That says nothing about the rows it was not asked
// about (the one under test among them). When the session answered at least
// one address, those rows go back to the queue as they were, their retries
// unspent: a new connection tests them, and every session moves the list
// on. A session that answered nothing gives them back at the cost of the
// row's attempt, for a 421 (refusal), while attempts are left. False (the
// caller reports the batch as before) otherwise. closing: the server is
// closing the connection (a goodbye, or closed already): nothing more is
// written to it.
bool cVerifier::serverEndsSession(bool refusal, bool closing)
{
    if (CurrentIndex == -1)
        return false;
    if (m_answered > 0) {
        requeueBatch(false, true, closing);
        return true;
    }
    if (refusal && Retries <= settings().Prefs_VerifierRetries) {
        requeueBatch(true, true, closing);
        return true;
    }
    return false;
}

// Sends the rows of the batch from CurrentIndex back to the queue. The row
// under test had its attempt counted when it was taken (firstTaken); the
// rows behind it were never taken.
void cVerifier::requeueBatch(bool spendRetry, bool firstTaken, bool closing)
{
    const qint64 first = CurrentIndex;
    qint64 count = 0;
    walkBatch([&](qint64 row) {
        const qint64 retries = row == first && firstTaken ? (spendRetry ? Retries : std::max<qint64>(0, Retries - 1))
                                                          : bridge().SendEntryGetRetries(row);
        VerifierInterface_SendEntryRequeue(row, retries);
        ++count;
    });
    VerifierInterface_SendUpdateLog(
        (firstTaken ? QStringLiteral("~ The server ended the session: %1 address(es) go back to the queue.").arg(count)
                    : QStringLiteral("~ %1 addresses refused in this session: %2 address(es) go back to the queue.")
                          .arg(m_refused)
                          .arg(count))
            + kCr,
        SocketID);
    if (!closing && m_socket->state() == QAbstractSocket::ConnectedState)
        SendQuit();
    else
        Finish();
}

// After kMaxRefusalsPerSession refusals the session ends before the server
// starts to slow down or close it: the rows of the batch not yet taken go
// back to the queue, their retries unspent. False (nothing done) below the
// limit or when no row of the batch is left.
bool cVerifier::endSessionAtRefusalLimit()
{
    if (CurrentIndex == -1 || m_refused < kMaxRefusalsPerSession)
        return false;
    const qint64 next = CurrentIndex + 1;
    if (next >= bridge().SendEntryGetListCount() || Counter + 1 > settings().Prefs_Group
        || !sameText(bridge().SendEntryGetDomain(next), domainOf(MailToVerify)) || VerifiedYet(next))
        return false;
    ++CurrentIndex;
    ++Counter;
    requeueBatch(false, false);
    return true;
}

// Reports each row from the one under test while it is in the list, of the
// batch's domain and within the group size; the batch ends before a later row
// that already has its result (a user rule's verdict, say), as it does when
// rows are taken one by one. Leaves CurrentIndex behind the last row looked
// at.
void cVerifier::walkBatch(const std::function<void(qint64 row)> &reportRow)
{
    const QString domain = domainOf(MailToVerify);
    const qint64 group = settings().Prefs_Group;
    bool reported = true;
    for (bool first = true; reported; first = false) {
        reported = false;
        if (CurrentIndex < bridge().SendEntryGetListCount()
            && sameText(bridge().SendEntryGetDomain(CurrentIndex), domain) && Counter <= group
            && (first || !VerifiedYet(CurrentIndex))) {
            reportRow(CurrentIndex);
            reported = true;
        }
        ++CurrentIndex;
        ++Counter;
    }
}

// ---- Reports of the time-out --------------------------------------------------

void cVerifier::SendTimeOut()
{
    guardEvent(QStringLiteral("[cVerifier] SendTimeOut (method)"), CatchKinds::Common, [&] {
        if (VerifierInterface && !VerifiedYet(CurrentIndex)) {
            const auto timeOut = [&](qint64 row) {
                VerifierInterface_SendVerifyResult(row, QString(), VerifyResultCode::kTimeOut, QString());
            };
            if (CurrentIndex == -1)
                timeOut(-1);
            else
                walkBatch(timeOut);
        }
    });
    Finish();
}

void cVerifier::SendRetryMsg(const QString &text)
{
    if (VerifierInterface && !VerifiedYet(CurrentIndex))
        VerifierInterface_SendVerifyResult(CurrentIndex, text, VerifyResultCode::kRetryNotice, QString());
}

// ---- The queue ------------------------------------------------------------------

void cVerifier::VerifierInterface_SendEntrySetStatus(qint64 row, const QString &status)
{
    m_queue.append(QStringLiteral("EntrySetStatus"), {QString::number(row), status});
}

void cVerifier::VerifierInterface_SendEntryUpdateStatus(qint64 row)
{
    m_queue.append(QStringLiteral("EntryUpdateStatus"), {QString::number(row)});
}

void cVerifier::VerifierInterface_SendUpdateLog(const QString &text, qint64 channel)
{
    m_queue.append(QStringLiteral("UpdateLog"), {text, QString::number(channel)});
}

void cVerifier::VerifierInterface_SendVerifyError(qint64 row, qint64 errorCode, qint64 retries)
{
    m_queue.append(QStringLiteral("VerifyError"),
                   {QString::number(row), QString::number(errorCode), QString::number(retries)});
}

void cVerifier::VerifierInterface_SendVerifyResult(qint64 row, const QString &text, qint64 code,
                                                   const QString &response)
{
    m_queue.append(QStringLiteral("VerifyResult"), {QString::number(row), text, QString::number(code), response});
}

void cVerifier::VerifierInterface_SendEntrySetRetries(qint64 row, qint64 retries)
{
    m_queue.append(QStringLiteral("EntrySetRetries"), {QString::number(row), QString::number(retries)});
}

void cVerifier::VerifierInterface_SendEntryUpdateProgress(qint64 row, const QString &text)
{
    m_queue.append(QStringLiteral("EntryUpdateProgress"), {QString::number(row), text});
}

void cVerifier::VerifierInterface_SendEntryRequeue(qint64 row, qint64 retries)
{
    m_queue.append(QStringLiteral("EntryRequeue"), {QString::number(row), QString::number(retries)});
}

void cVerifier::deliver(const WorkerRecord &r)
{
    cVerifierInterface &to = bridge();
    if (r.name == QLatin1String("VerifyResult"))
        to.SendVerifyResult(r.integer(0), r.text(1), r.integer(2), r.text(3));
    else if (r.name == QLatin1String("UpdateLog"))
        to.SendUpdateLog(r.text(0), r.integer(1));
    else if (r.name == QLatin1String("EntryUpdateProgress"))
        to.SendEntryUpdateProgress(r.integer(0), r.text(1));
    else if (r.name == QLatin1String("EntrySetRetries"))
        to.SendEntrySetRetries(r.integer(0), r.integer(1));
    else if (r.name == QLatin1String("EntrySetStatus"))
        to.SendEntrySetStatus(r.integer(0), r.text(1));
    else if (r.name == QLatin1String("EntryUpdateStatus"))
        to.SendEntryUpdateStatus(r.integer(0));
    else if (r.name == QLatin1String("VerifyError"))
        to.SendVerifyError(r.integer(0), r.integer(1), r.integer(2));
    else if (r.name == QLatin1String("EntryRequeue"))
        to.SendEntryRequeue(r.integer(0), r.integer(1));
}
