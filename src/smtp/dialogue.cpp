// The SMTP dialogue of a connection slot: the intake of the server's replies,
// the commands sent, the results reported and the move to the next address
// of the batch.

#include "smtp/verifier.h"

#include "smtp/engine_support.h"
#include "smtp/verifier_timeout.h"
#include "texts/catalogue.h"
#include "texts/internet.h"

#include <QTcpSocket>

#include <cctype>

using smtp_engine::domainOf;
using smtp_engine::isSafeCommandArgument;
using smtp_engine::sameText;
using smtp_engine::settings;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// A line of a multi-line reply that another line follows ("250-...").
bool isContinuationLine(QByteArrayView line)
{
    return line.size() >= 4 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
        && std::isdigit(uchar(line[2])) && line[3] == '-';
}

bool hasAnyPhrase(const QString &line, std::initializer_list<const char *> phrases)
{
    for (const char *phrase : phrases) {
        if (line.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString badAddressText()
{
    return u'[' + Multilingua::kBadAddress() + u']';
}

} // namespace

// ---- Reply intake -------------------------------------------------------------

namespace {

// The end (just behind its CR LF) of the first complete reply in the buffer
// from position from: its lines up to the first complete line that is not a
// continuation line; -1 while no reply is complete. Also the start of that
// reply's last line.
qsizetype endOfReply(const QByteArray &buffer, qsizetype from, qsizetype &lastLine)
{
    qsizetype start = from;
    for (;;) {
        const qsizetype end = buffer.indexOf(kCrLf, start);
        if (end < 0)
            return -1;
        if (!isContinuationLine(QByteArrayView(buffer).sliced(start, end - start))) {
            lastLine = start;
            return end + 2;
        }
        start = end + 2;
    }
}

} // namespace

// Takes the complete replies out of ReadBuffer, in order. The reply that
// answers the command awaited is acted on by its last line; a reply that
// answers nothing (none awaited, or it began before the awaited command was
// written) is logged as ignored. Once the batch has ended, the answer to
// QUIT closes the connection.
void cVerifier::ReadParse()
{
    catchAndLog(QStringLiteral("[cVerifier] ReadParse (method)"), CatchKinds::Common, [&] {
        int ignored = 0;
        const auto noteIgnored = [&] {
            // One note per arrival, however many replies it held; after the
            // batch nothing more is said about them.
            if (ignored == 1 && !isDone)
                VerifierInterface_SendUpdateLog(QStringLiteral("~ Reply ignored: no command was waiting for it.\r"), SocketID);
            else if (ignored > 1 && !isDone)
                VerifierInterface_SendUpdateLog(
                    QStringLiteral("~ %1 replies ignored: no command was waiting for them.\r").arg(ignored), SocketID);
            ignored = 0;
        };
        // Replies are taken from the front; the buffer is shortened once at
        // the end, so a burst of many short lines costs one pass.
        qsizetype pos = 0;
        for (;;) {
            qsizetype lastLine = 0;
            const qsizetype end = endOfReply(ReadBuffer, pos, lastLine);
            if (end < 0)
                break; // the reply goes on
            const qsizetype length = end - pos;
            const bool stray = m_strayBytes > 0 || !m_awaitingReply;
            m_strayBytes = std::max<qsizetype>(0, m_strayBytes - length);
            m_loggedReplyBytes = 0;
            const QString line = stray ? QString() : QString::fromUtf8(ReadBuffer.sliced(lastLine, end - 2 - lastLine));
            pos = end;
            if (stray) {
                ++ignored;
                continue;
            }
            noteIgnored();
            m_awaitingReply = false;
            if (isDone) {
                closeAfterDone();
                return;
            }
            dispatch(replyCode(line), line);
            // What is still in the buffer arrived before the command that the
            // dispatch may have written: it cannot answer that command.
            m_strayBytes = ReadBuffer.size() - pos;
        }
        ReadBuffer.remove(0, pos);
        noteIgnored();
    });
}

// A reply that refuses the session rather than the address: the greeting
// when it is not a 2xx SMTP reply, a 4xx or 5xx to HELO, MAIL FROM or RSET,
// a 421 (the server closes the channel) or a 530 (authentication first) at
// any point. No address of the batch can be tested on this connection: every
// row left gets the refusal's result and the slot says QUIT. A 553 or 554
// that blames the client keeps its blacklisting result.
bool cVerifier::refusesSession(int code, const QString &line)
{
    using namespace VerifyResultCode;
    const int kind = code / 100;
    bool refused = code == 421 || code == 530;
    switch (m_lastCommand) {
    case Command::None:
        refused = refused || kind != 2;
        break;
    case Command::Helo:
    case Command::MailFrom:
    case Command::Rset:
        refused = refused || kind == 4 || kind == 5;
        break;
    default:
        break;
    }
    if (!refused)
        return false;
    if (code == 421 && serverEndsSession(true))
        return true;
    if ((code == 553 || code == 554) && isBlacklistingReply(line))
        refuseBatch(kLooksValid, kErrors::kError_AddressLooksValidButBlocked(), line);
    else if (code == 421)
        refuseBatch(kUnableToTest, kErrors_ESMTP_Short::kError_ESMTP_Short_432(), line);
    else
        refuseBatch(kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress(), line);
    return true;
}

void cVerifier::dispatch(int code, const QString &line)
{
    using namespace VerifyResultCode;
    if (code == 221) {
        // The server ends the session before the batch is through: the rows
        // left get the dropped-connection error, as if the socket had closed.
        Stage = 0;
        if (!isDone && !serverEndsSession(false, true))
            reportSocketError(kConnectionDroppedError);
        return;
    }
    if (refusesSession(code, line))
        return;
    if (code == 553 || code == 554) {
        HandleBlacklisting(line);
        return;
    }
    switch (code) {
    case 220:
        Stage = 0;
        sendCommand(Command::Helo);
        return;
    case 250:
        if (Stage == 0) {
            // The reply to HELO or RSET: the test of the address begins.
            VRFYSupported = settings().Prefs_TryVRFY == 1;
            sendCommand(VRFYSupported ? Command::Vrfy : Command::MailFrom);
        } else if (Stage == 2) {
            sendCommand(Command::RcptTo);
        } else {
            report(kValid, kErrors::kError_AddressValid(), line);
            GoToNext();
        }
        return;
    case 251:
        report(kValid, kErrors::kError_AddressValid(), line);
        GoToNext();
        return;
    case 445:
    case 450:
        report(kLooksValid, kErrors::kError_AddressLooksValid(), line);
        GoToNext();
        return;
    case 550:
        if (hasAnyPhrase(line, {"Unknown command", "Syntax error", "Command unrecognized", "Unable to verify"}))
            Stage1_Dispatch(line);
        else
            classifyAndMoveOn(line);
        return;
    case 555:
        if (hasAnyPhrase(line, {"badrcptto"})) {
            report(kBad, badAddressText() + u' ' + line, line);
            GoToNext();
        } else {
            Stage1_Dispatch(line);
        }
        return;
    case 252:
    case 451:
    case 452:
    case 500:
    case 502:
    case 503:
    case 504:
    case 557:
    case 558:
        Stage1_Dispatch(line);
        return;
    default: // 501, 551, 552, 571, 0 and every code not named
        classifyAndMoveOn(line);
        return;
    }
}

void cVerifier::HandleBlacklisting(const QString &line)
{
    if (isBlacklistingReply(line)) {
        report(VerifyResultCode::kLooksValid, kErrors::kError_AddressLooksValidButBlocked(), line);
        GoToNext();
    } else {
        Stage1_Dispatch(line);
    }
}

void cVerifier::Stage1_Dispatch(const QString &line)
{
    catchAndLog(QStringLiteral("[cVerifier] Stage1_Dispatch (method)"), CatchKinds::Common, [&] {
        if (Stage == 1 && settings().Prefs_TryRCPT == 1 && VRFYSupported) {
            // VRFY said nothing useful: the same address is tested with MAIL FROM and RCPT TO.
            VRFYSupported = false;
            sendCommand(Command::MailFrom);
            return;
        }
        classifyAndMoveOn(line);
    });
}

void cVerifier::classifyAndMoveOn(const QString &line)
{
    const VerifyAnswer answer = Response_Handle(line);
    report(answer.code, answer.text, line);
    GoToNext();
}

void cVerifier::report(qint64 code, const QString &text, const QString &response)
{
    if (!response.isEmpty()) {
        ++m_answered; // the server's own answer about an address
        const int kind = replyCode(response) / 100;
        if (kind == 4 || kind == 5)
            ++m_refused;
    }
    VerifierInterface_SendVerifyResult(CurrentIndex, text, code, response);
}

// ---- The next address -----------------------------------------------------------

void cVerifier::GoToNext()
{
    catchAndLog(QStringLiteral("[cVerifier] GoToNext (method)"), CatchKinds::Common, [&] {
        if (endSessionAtRefusalLimit())
            return;
        do {
            if (!takeNextRow()) {
                SendQuit();
                return;
            }
        } while (!screenAddress());
        sendFirstCommandForAddress();
    });
}

// Moves to the next row of the batch: the next row of the list, of the same
// domain, within the group size and without a result yet. False when there is
// none (the connection's work is over).
bool cVerifier::takeNextRow()
{
    const QString domain = domainOf(MailToVerify);
    if (CurrentIndex != -1) {
        ++CurrentIndex;
        ++Counter;
    }
    if (CurrentIndex == -1 || CurrentIndex >= bridge().SendEntryGetListCount())
        return false;
    if (!sameText(bridge().SendEntryGetDomain(CurrentIndex), domain) || Counter > settings().Prefs_Group)
        return false;
    if (VerifiedYet(CurrentIndex))
        return false;
    MailToVerify = bridge().SendEntryGetEmail(CurrentIndex);
    VerifierInterface_SendEntryUpdateStatus(CurrentIndex);
    Retries = bridge().SendEntryGetRetries(CurrentIndex) + 1;
    VerifierInterface_SendEntrySetRetries(CurrentIndex, Retries);
    VerifierInterface_SendEntryUpdateProgress(CurrentIndex, progressText(Retries));
    resetTimeOut();
    return true;
}

void cVerifier::sendFirstCommandForAddress()
{
    const MainSettings &prefs = settings();
    // Without RSET the next address is tested as the session tests its
    // addresses: VRFY while VRFY is the method and still answers, otherwise
    // RCPT TO. With neither method chosen (TryVRFY and TryRCPT both 0, which
    // only a file edited by hand holds) the session began with MAIL FROM, as
    // every address does after RSET: its further addresses are tested with
    // RCPT TO too.
    if (prefs.Prefs_TryRSET == 1)
        sendCommand(Command::Rset);
    else if (VRFYSupported || (prefs.Prefs_TryRCPT == 0 && prefs.Prefs_TryVRFY == 1))
        sendCommand(Command::Vrfy);
    else
        sendCommand(Command::RcptTo); // joins the mail transaction of the previous address
}

// Whether the address under test can be sent: an address holding a control
// character is reported bad, one whose part before the "@" is not ASCII (a
// plain session cannot carry it) or whose domain has no ASCII form is
// reported unable to test. False when it was reported.
bool cVerifier::screenAddress()
{
    using smtp_engine::CommandAddress;
    if (!isSafeCommandArgument(MailToVerify)) {
        report(VerifyResultCode::kBad, badAddressText(), QString());
        return false;
    }
    QString sent;
    switch (smtp_engine::addressForCommand(MailToVerify, sent)) {
    case CommandAddress::Ok:
        return true;
    case CommandAddress::LocalPartNotAscii:
        report(VerifyResultCode::kUnableToTest, kErrors::kError_LocalPartNotAscii(), QString());
        return false;
    case CommandAddress::DomainNotAscii:
        report(VerifyResultCode::kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress(), QString());
        return false;
    }
    return false;
}

// Before a batch connects: nothing of it is ever sent that could not be sent
// safely. Rows whose address cannot be sent are reported and passed over;
// when the HELO name or the sender cannot be sent, no row can be tested.
// False when nothing is left to test.
bool cVerifier::screenBatchStart()
{
    if (!isSafeCommandArgument(heloName()) || !isSafeCommandArgument(senderAddress())) {
        refuseBatch(VerifyResultCode::kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress(), QString());
        return false;
    }
    while (!screenAddress()) {
        if (!takeNextRow()) {
            Finish();
            return false;
        }
    }
    return true;
}

// The rest of the batch cannot be tested on this connection: each row left
// gets the same result, and the slot says QUIT when it is connected.
void cVerifier::refuseBatch(qint64 code, const QString &text, const QString &response)
{
    const auto refuse = [&](qint64 row) { VerifierInterface_SendVerifyResult(row, text, code, response); };
    if (CurrentIndex == -1)
        refuse(-1);
    else
        walkBatch(refuse);
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        SendQuit();
    else
        Finish();
}

// ---- Commands ---------------------------------------------------------------------

QString cVerifier::heloName() const
{
    const MainSettings &prefs = settings();
    // A custom name is sent only when it is a host name or an address
    // literal; otherwise the greeting uses the default name.
    if (prefs.Prefs_UseCustomHelo != 0) {
        const QString custom = reDevuvod::Internet_HeloName(prefs.Prefs_CustomHeloStr);
        if (!custom.isEmpty())
            return custom;
    }
    if (!prefs.Prefs_HostName.isEmpty())
        return prefs.Prefs_HostName;
    return domainOf(prefs.Prefs_SenderEmail);
}

// The sender and the recipient go with their domains in ASCII form.
QString cVerifier::senderAddress() const
{
    QString sent;
    smtp_engine::addressForCommand(settings().Prefs_SenderEmail, sent);
    return sent;
}

QString cVerifier::recipientAddress() const
{
    QString sent;
    smtp_engine::addressForCommand(MailToVerify, sent);
    return sent;
}

// Writes one command in one write, with its connection-log line (none for
// QUIT). A command whose argument could end it early is never written.
bool cVerifier::sendCommand(Command command)
{
    QString text;
    qint64 stage = Stage;
    switch (command) {
    case Command::Helo:
        text = QStringLiteral("HELO ") + heloName();
        stage = 0;
        break;
    case Command::Vrfy:
        text = QStringLiteral("VRFY ") + recipientAddress();
        stage = 1;
        break;
    case Command::MailFrom:
        text = QStringLiteral("MAIL FROM:<") + senderAddress() + u'>';
        stage = 2;
        break;
    case Command::RcptTo:
        text = QStringLiteral("RCPT TO:<") + recipientAddress() + u'>';
        stage = 3;
        break;
    case Command::Rset:
        text = QStringLiteral("RSET");
        stage = 0;
        break;
    case Command::Quit:
        text = QStringLiteral("QUIT");
        break;
    case Command::None:
        return false;
    }
    if (!isSafeCommandArgument(text)) {
        if (command == Command::Vrfy || command == Command::RcptTo) {
            report(VerifyResultCode::kBad, badAddressText(), QString());
            GoToNext();
        } else {
            // a setting changed since the batch began
            refuseBatch(VerifyResultCode::kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress(), QString());
        }
        return false;
    }
    Stage = stage;
    if (command != Command::Quit)
        VerifierInterface_SendUpdateLog(QStringLiteral("> ") + text + u'\r', SocketID);
    m_lastCommand = command;
    m_awaitingReply = true;
    writeToServer((text + QStringLiteral("\r\n")).toUtf8());
    return true;
}

// A command written at once is reported written as the socket reports a
// buffered write.
void cVerifier::writeToServer(const QByteArray &bytes)
{
    if (smtp_engine::writeAtOnce(*m_socket, bytes))
        Event_SendComplete();
}
