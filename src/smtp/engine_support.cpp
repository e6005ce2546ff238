/*
 * Implements the SMTP engine helpers. Settings and domain lookups are passed through to the
 * application. addressForCommand gives a non-ASCII domain its ACE form for plain sessions.
 * writeAtOnce tries a direct non-blocking send and falls back to the socket's buffered write.
 */
#include "smtp/engine_support.h"

#include "app/core/exception_log.h"
#include "texts/internet.h"

#include <QTcpSocket>

#include <cerrno>

#include <sys/socket.h>

namespace smtp_engine {

const MainSettings &settings()
{
    return requireSettings();
}

QString domainOf(const QString &address)
{
    return reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true);
}

namespace {

bool isAscii(QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

CommandAddress addressForCommand(const QString &address, QString &out)
{
    out = address;
    const qsizetype at = address.indexOf(u'@');
    // Only the part before the first "@" is tested here, or the whole text when there is none. No
    // ASCII form is tried for it.
    if (!isAscii(at < 0 ? QStringView(address) : QStringView(address).left(at)))
        return CommandAddress::LocalPartNotAscii;
    if (at < 0)
        return CommandAddress::Ok;
    const QString domain = domainOf(address);
    if (isAscii(domain))
        return CommandAddress::Ok;
    const QString ace = reDevuvod::Internet_HostNameToAce(domain);
    if (ace.isEmpty())
        return CommandAddress::DomainNotAscii;
    // The ACE form replaces exactly domain.size() characters after the first "@". Whatever follows
    // the domain stays as it was.
    out = address.left(at + 1) + ace + address.mid(at + 1 + domain.size());
    return CommandAddress::Ok;
}

bool isSafeCommandArgument(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool writeAtOnce(QTcpSocket &socket, const QByteArray &bytes)
{
    if (socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() == 0 && !bytes.isEmpty()) {
        ssize_t sent;
        do {
            // MSG_DONTWAIT keeps the call from blocking, MSG_NOSIGNAL keeps a closed peer from
            // raising SIGPIPE, and a call cut short by a signal (EINTR) is repeated.
            sent = ::send(int(socket.socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                          MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent == bytes.size())
            return true;
        if (sent > 0) {
            // Only the unsent tail is buffered, so the bytes still reach the connection in order.
            socket.write(bytes.sliced(sent));
            return false;
        }
    }
    socket.write(bytes);
    return false;
}

} // namespace smtp_engine
