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
bool isContinuationLine(const QByteArray &line)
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

// Dispatches the reply that ReadBuffer holds once it is complete: the buffer
// ends with CR LF and its last line is not a continuation line. Only the
// reply's last line is acted on; the buffer is emptied after the dispatch.
void cVerifier::ReadParse()
{
    catchAndLog(QStringLiteral("[cVerifier] ReadParse (method)"), CatchKinds::Common, [&] {
        if (!ReadBuffer.endsWith(kCrLf))
            return;
        const QByteArray body = ReadBuffer.chopped(2);
        const qsizetype start = body.lastIndexOf(kCrLf);
        const QByteArray lastLine = start < 0 ? body : body.mid(start + 2);
        if (isContinuationLine(lastLine))
            return; // the reply goes on
        const QString line = QString::fromUtf8(lastLine);
        // A complete reply is the server's sign of life; bytes that never
        // make one up leave the time-out running.
        resetTimeOut();
        dispatch(replyCode(line), line);
        ReadBuffer.clear();
    });
}

// A reply to the greeting, to HELO or to MAIL FROM that refuses: it says
// nothing about the recipient.
bool cVerifier::isSessionRejection(int code) const
{
    const int kind = code / 100;
    return (kind == 4 || kind == 5)
        && (m_lastCommand == Command::None || m_lastCommand == Command::Helo || m_lastCommand == Command::MailFrom);
}

void cVerifier::dispatch(int code, const QString &line)
{
    using namespace VerifyResultCode;
    if (code == 221) {
        // The server ends the session before the batch is through: the rows
        // left get the dropped-connection error, as if the socket had closed.
        Stage = 0;
        if (!isDone)
            reportSocketError(kConnectionDroppedError);
        return;
    }
    if (code == 553 || code == 554) {
        HandleBlacklisting(line);
        return;
    }
    if (isSessionRejection(code) || code == 530) {
        report(kUnableToTest,
               code == 421 ? kErrors_ESMTP_Short::kError_ESMTP_Short_432() : kErrors::kError_ImpossibleToVerifyAddress(),
               line);
        GoToNext();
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
    case 421:
        if (Stage == 0) {
            report(kUnableToTest, kErrors_ESMTP_Short::kError_ESMTP_Short_432(), line);
            GoToNext();
        } else {
            Stage1_Dispatch(line);
        }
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
    } else if (isSessionRejection(replyCode(line))) {
        report(VerifyResultCode::kUnableToTest, kErrors::kError_ImpossibleToVerifyAddress(), line);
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
    VerifierInterface_SendVerifyResult(CurrentIndex, text, code, response);
}

// ---- The next address -----------------------------------------------------------

void cVerifier::GoToNext()
{
    catchAndLog(QStringLiteral("[cVerifier] GoToNext (method)"), CatchKinds::Common, [&] {
        for (;;) {
            if (!takeNextRow()) {
                SendQuit();
                return;
            }
            if (isSafeCommandArgument(MailToVerify))
                break;
            report(VerifyResultCode::kBad, badAddressText(), QString());
        }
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
    if (prefs.Prefs_TryRSET == 1)
        sendCommand(Command::Rset);
    else if (VRFYSupported || prefs.Prefs_TryRCPT == 0)
        sendCommand(Command::Vrfy);
    else
        sendCommand(Command::RcptTo); // joins the mail transaction of the previous address
}

// Before a batch connects: nothing of it is ever sent that could not be sent
// safely. Rows whose address holds a control character are reported bad
// and passed over; when the HELO name or the sender cannot be sent, no row
// can be tested. False when nothing is left to test.
bool cVerifier::screenBatchStart()
{
    if (!isSafeCommandArgument(heloName()) || !isSafeCommandArgument(senderAddress())) {
        refuseBatch();
        return false;
    }
    while (!isSafeCommandArgument(MailToVerify)) {
        report(VerifyResultCode::kBad, badAddressText(), QString());
        if (!takeNextRow()) {
            Finish();
            return false;
        }
    }
    return true;
}

// The rest of the batch cannot be tested: unable to test for each row.
void cVerifier::refuseBatch()
{
    const auto refuse = [&](qint64 row) {
        VerifierInterface_SendVerifyResult(row, kErrors::kError_ImpossibleToVerifyAddress(),
                                           VerifyResultCode::kUnableToTest, QString());
    };
    if (CurrentIndex == -1)
        refuse(-1);
    else
        walkBatch(refuse);
    if (mConnected)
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

QString cVerifier::senderAddress() const
{
    return settings().Prefs_SenderEmail;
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
        text = QStringLiteral("VRFY ") + MailToVerify;
        stage = 1;
        break;
    case Command::MailFrom:
        text = QStringLiteral("MAIL FROM:<") + senderAddress() + u'>';
        stage = 2;
        break;
    case Command::RcptTo:
        text = QStringLiteral("RCPT TO:<") + MailToVerify + u'>';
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
            refuseBatch(); // a setting changed since the batch began
        }
        return false;
    }
    Stage = stage;
    if (command != Command::Quit)
        VerifierInterface_SendUpdateLog(QStringLiteral("> ") + text + u'\r', SocketID);
    m_socket->write((text + QStringLiteral("\r\n")).toUtf8());
    m_lastCommand = command;
    return true;
}
