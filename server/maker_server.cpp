#include "maker_server.h"

#include "multipart.h"
#include "platform/heap_release.h"
#include "version_order.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/ssl.h>

#include <cctype>
#include <functional>
#include <limits>
#include <utility>

#include <unistd.h>

namespace makerserver {

namespace {

using Status = QHttpServerResponse::StatusCode;

const QByteArray kTextPlain = "text/plain; charset=utf-8";
const QByteArray kTextHtml = "text/html; charset=utf-8";

QString queryValue(const QHttpServerRequest &request, const char *key)
{
    return request.query().queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &header : request.headers()) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QHttpServerResponse textReply(const QByteArray &text, Status status = Status::Ok)
{
    QHttpServerResponse response(kTextPlain, text, status);
    response.addHeader("Cache-Control", "no-store");
    return response;
}

QHttpServerResponse errorReply(Status status = Status::NotFound)
{
    return textReply("ERROR", status);
}

QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped();
}

// A whole page around a part of an HTML body that comes from the data folder.
QHttpServerResponse htmlPage(const QString &title, const QByteArray &body)
{
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>";
    page += escapeHtml(title).toUtf8();
    page += "</title><style>"
            "body{font-family:'DejaVu Sans',Arial,Helvetica,sans-serif;font-size:14px;color:#333;margin:0;"
            "background:#fff}"
            "header{background:#2d5382;color:#fff;padding:14px 24px;font-size:18px;font-weight:bold}"
            "main{padding:8px 24px 24px 24px;line-height:1.45}"
            "h2{color:#2d5382;font-size:16px;border-bottom:1px solid #dde3ea;padding-bottom:4px;margin-top:22px}"
            "ul{padding-left:22px}li{margin:3px 0}"
            ".muted{color:#717980}"
            "</style></head><body><header>";
    page += escapeHtml(title).toUtf8();
    page += "</header><main>\n";
    page += body;
    page += "\n</main></body></html>\n";
    QHttpServerResponse response(kTextHtml, page, Status::Ok);
    response.addHeader("Cache-Control", "no-store");
    return response;
}

// The text of a UTF-8 value, or nothing when it is not valid UTF-8 or holds
// more than maxLength characters.
std::optional<QString> utf8Field(const QByteArray &bytes, int maxLength)
{
    // (Stateless: a sequence cut short at the end is an error too.)
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError() || text.size() > maxLength)
        return std::nullopt;
    return text;
}

// The value of the field of an application/x-www-form-urlencoded body, as the
// bytes it stands for (blanks come as "+", other bytes percent-encoded); of
// the first field of that name, empty without one.
QByteArray formValue(const QByteArray &body, const QByteArray &name)
{
    const auto decoded = [](QByteArray text) { return QByteArray::fromPercentEncoding(text.replace('+', ' ')); };
    for (const QByteArray &field : body.split('&')) {
        const qsizetype equals = field.indexOf('=');
        if (decoded(field.left(equals < 0 ? field.size() : equals)) == name)
            return equals < 0 ? QByteArray() : decoded(field.mid(equals + 1));
    }
    return QByteArray();
}

// Sends a file on a connection as the client takes it: only a few pieces
// wait in the connection's buffers at any time, never the whole file. Lives
// with the connection, or until the file has been sent.
class FileSender : public QObject {
public:
    FileSender(std::unique_ptr<QFile> file, QTcpSocket *socket)
        : QObject(socket), m_file(std::move(file)), m_socket(socket), m_tls(qobject_cast<QSslSocket *>(socket))
    {
        connect(socket, &QIODevice::bytesWritten, this, &FileSender::pump);
        if (m_tls)
            connect(m_tls, &QSslSocket::encryptedBytesWritten, this, &FileSender::pump);
        connect(socket, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
        pump();
    }

private:
    // A piece fills one TLS record. What waits on a connection, before and
    // after encryption, stays near two pieces: the system's own buffers keep
    // a client that reads fed, and hundreds of clients that read nothing
    // keep the server small.
    static constexpr qint64 kPiece = 16 * 1024;
    static constexpr qint64 kQueued = 32 * 1024;

    qint64 queued() const { return m_socket->bytesToWrite() + (m_tls ? m_tls->encryptedBytesToWrite() : 0); }

    void pump()
    {
        if (m_done || m_pumping)
            return;
        m_pumping = true;
        while (m_socket->state() == QAbstractSocket::ConnectedState && queued() < kQueued) {
            const QByteArray piece = m_file->read(kPiece);
            if (piece.isEmpty()) {
                // Sent; a file that cannot be read to its end ends the
                // connection, so the client sees a short transfer, not a file.
                if (!m_file->atEnd())
                    m_socket->abort();
                m_done = true;
                deleteLater();
                break;
            }
            m_socket->write(piece);
        }
        m_pumping = false;
    }

    std::unique_ptr<QFile> m_file;
    QTcpSocket *m_socket;
    QSslSocket *m_tls;
    bool m_pumping = false;
    bool m_done = false;
};

} // namespace

// ---- Configuration ---------------------------------------------------------------

bool loadServerConfig(const QString &path, ServerConfig *config, QString *whyNot)
{
    const auto fail = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return false;
    };
    if (!QFileInfo(path).isReadable())
        return fail(QStringLiteral("cannot read the configuration file %1").arg(path));
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("the configuration file %1 is not a valid INI file").arg(path));
    settings.beginGroup(QStringLiteral("server"));
    const QDir base = QFileInfo(path).absoluteDir();
    const auto pathValue = [&](const char *key) {
        const QString value = settings.value(QString::fromLatin1(key)).toString();
        return value.isEmpty() ? QString() : QDir::cleanPath(base.absoluteFilePath(value));
    };
    ServerConfig c;
    const QString address = settings.value(QStringLiteral("address"), QStringLiteral("127.0.0.1")).toString();
    if (!c.address.setAddress(address))
        return fail(QStringLiteral("address: not an IP address: %1").arg(address));
    bool portOk = false;
    const uint port = settings.value(QStringLiteral("port"), 443).toUInt(&portOk);
    if (!portOk || port == 0 || port > 65535)
        return fail(QStringLiteral("port: not a port number"));
    c.port = quint16(port);
    c.certificateFile = pathValue("certificate");
    c.keyFile = pathValue("key");
    c.dataFolder = pathValue("data");
    c.databaseFile = pathValue("database");
    if (c.certificateFile.isEmpty() || c.keyFile.isEmpty())
        return fail(QStringLiteral("certificate and key: both are needed (PEM files)"));
    if (c.dataFolder.isEmpty() || !QFileInfo(c.dataFolder).isDir())
        return fail(QStringLiteral("data: not a folder"));
    if (c.databaseFile.isEmpty())
        return fail(QStringLiteral("database: a file name is needed"));
    c.publicUrl = settings.value(QStringLiteral("public_url")).toString();
    if (c.publicUrl.isEmpty()) {
        QString host = c.address.toString();
        if (c.address.protocol() == QAbstractSocket::IPv6Protocol)
            host = u'[' + host + u']';
        c.publicUrl = QStringLiteral("https://") + host + (c.port == 443 ? QString() : u':' + QString::number(c.port));
    }
    bool idleOk = false;
    c.idleTimeoutSeconds = settings.value(QStringLiteral("idle_timeout"), 60).toInt(&idleOk);
    if (!idleOk || c.idleTimeoutSeconds < 1 || c.idleTimeoutSeconds > 3600)
        return fail(QStringLiteral("idle_timeout: seconds from 1 to 3600"));
    while (c.publicUrl.endsWith(u'/'))
        c.publicUrl.chop(1);
    if (!c.publicUrl.startsWith(QStringLiteral("https://")))
        return fail(QStringLiteral("public_url: must begin with https://"));
    *config = c;
    return true;
}

// ---- Listener ------------------------------------------------------------------------

namespace {

// Follows the requests of one connection as their bytes arrive, ahead of the
// HTTP server: where each request's head ends and how long its body is. It
// reads a head as the HTTP server does, and refuses whatever the two could
// read differently, so both always agree on where a request ends. Nothing
// after a request that asks to close the connection is read.
class RequestScanner {
public:
    enum class Verdict { Fine, BadRequest, LineTooLong, HeadTooLarge, BodyTooLarge, LengthRequired };

    // What a request that has come whole asks of its answer.
    struct Head {
        bool headOnly = false;   // HEAD: the answer is a head without a body
        bool closeAfter = false; // the connection is to end once the answer is out
        qint64 end = 0;          // where the request ends: the bytes of the connection up to its last
    };

    // Takes the next bytes of the connection. On a verdict other than Fine
    // the connection is to be refused; bodyLeft() then says how much of the
    // announced body has not come yet.
    Verdict feed(const char *data, qsizetype size)
    {
        const qint64 start = m_fed;
        m_fed += size;
        qsizetype i = 0;
        while (i < size) {
            if (m_state == State::Closed)
                return Verdict::Fine;
            if (m_state == State::Body) {
                const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, size - i));
                m_bodyLeft -= take;
                m_requestBytes += take;
                i += take;
                if (m_bodyLeft == 0)
                    whole(start + i);
                continue;
            }
            const char c = data[i++];
            if (m_state == State::Between) {
                // Blank characters between requests are skipped, as the
                // HTTP server does; they are no part of a request.
                if (c == '\v' || c == '\n' || c == '\r' || c == ' ' || c == '\t')
                    continue;
                m_state = State::RequestLine;
                m_head = Head();
                m_http10 = false;
                m_keepAlive = false;
                m_headBytes = 0;
                m_fields = 0;
                m_length = -1;
                m_transferCoded = false;
                m_path.clear();
            }
            ++m_requestBytes;
            if (++m_headBytes > Limits::kRequestHead)
                return m_state == State::RequestLine ? Verdict::LineTooLong : Verdict::HeadTooLarge;
            if (c != '\n') {
                m_line.append(c);
                if (m_line.size() > Limits::kRequestLine)
                    return m_state == State::RequestLine ? Verdict::LineTooLong : Verdict::HeadTooLarge;
                continue;
            }
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            const Verdict verdict = m_state == State::RequestLine ? requestLine() : headerLine(size - i);
            m_line.clear();
            if (verdict != Verdict::Fine)
                return verdict;
            if (m_state == State::Between)
                whole(start + i);
        }
        return Verdict::Fine;
    }

    qint64 announcedLength() const { return m_length; }
    qint64 bodyLeft() const { return m_bodyLeft; }
    // The bytes that belong to requests, heads and bodies, of all fed: not
    // the blank lines between requests, nor what follows a request that asks
    // to close.
    qint64 requestBytes() const { return m_requestBytes; }
    // Where the request that asks to close ends (see Head::end); -1 while
    // none has.
    qint64 closedAt() const { return m_state == State::Closed ? m_closedAt : -1; }
    // The requests that have come whole since the last call, in order.
    QList<Head> takeHeads() { return std::exchange(m_heads, {}); }
    // The path of the request being read (its target without the query).
    QByteArray path() const { return m_path; }

private:
    enum class State { Between, RequestLine, Headers, Body, Closed };

    // The request ends at the offset.
    void whole(qint64 end)
    {
        m_head.end = end;
        m_heads.append(m_head);
        m_state = m_head.closeAfter ? State::Closed : State::Between;
        if (m_head.closeAfter)
            m_closedAt = end;
    }

    Verdict requestLine()
    {
        const QList<QByteArray> words = m_line.simplified().split(' ');
        if (words.size() >= 2) {
            const QByteArray &target = words.at(1);
            const qsizetype query = target.indexOf('?');
            m_path = query < 0 ? target : target.left(query);
        }
        m_head.headOnly = words.value(0) == "HEAD";
        m_http10 = words.value(2) == "HTTP/1.0";
        m_state = State::Headers;
        return Verdict::Fine;
    }

    // One header line; restSize: what came after it in this piece.
    Verdict headerLine(qsizetype restSize)
    {
        if (m_line.isEmpty()) {
            // The head ends here.
            if (m_transferCoded)
                return Verdict::LengthRequired;
            m_bodyLeft = qMax<qint64>(m_length, 0);
            if (m_length > Limits::kRequestBody) {
                m_bodyLeft -= qMin<qint64>(m_bodyLeft, restSize);
                return Verdict::BodyTooLarge;
            }
            m_state = m_bodyLeft > 0 ? State::Body : State::Between;
            // An HTTP/1.0 connection ends after each answer unless the
            // client asks to keep it.
            m_head.closeAfter = m_head.closeAfter || (m_http10 && !m_keepAlive);
            return Verdict::Fine;
        }
        if (++m_fields > Limits::kHeaderFields)
            return Verdict::HeadTooLarge;
        // No folded lines, and a name of token characters right before its
        // colon.
        const qsizetype colon = m_line.indexOf(':');
        if (colon <= 0)
            return Verdict::BadRequest;
        static const QByteArray tokenMarks = "!#$%&'*+-.^_`|~";
        for (qsizetype k = 0; k < colon; ++k) {
            const char c = m_line.at(k);
            if (!std::isalnum(static_cast<unsigned char>(c)) && !tokenMarks.contains(c))
                return Verdict::BadRequest;
        }
        const QByteArray name = m_line.left(colon).toLower();
        const QByteArray value = m_line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            if (value.isEmpty())
                return Verdict::BadRequest;
            for (const char c : value) {
                if (c < '0' || c > '9')
                    return Verdict::BadRequest;
            }
            const qint64 length = value.size() > 15 ? std::numeric_limits<qint64>::max() : value.toLongLong();
            if (m_length >= 0 && m_length != length)
                return Verdict::BadRequest;
            m_length = length;
        } else if (name == "transfer-encoding") {
            m_transferCoded = true;
        } else if (name == "connection") {
            for (const QByteArray &option : value.split(',')) {
                const QByteArray word = option.trimmed().toLower();
                m_head.closeAfter = m_head.closeAfter || word == "close";
                m_keepAlive = m_keepAlive || word == "keep-alive";
            }
        }
        return Verdict::Fine;
    }

    State m_state = State::Between;
    QByteArray m_line;
    QByteArray m_path;
    qint64 m_headBytes = 0;
    int m_fields = 0;
    qint64 m_length = -1;
    qint64 m_bodyLeft = 0;
    bool m_transferCoded = false;
    qint64 m_fed = 0;
    qint64 m_requestBytes = 0;
    qint64 m_closedAt = -1;
    Head m_head;
    bool m_http10 = false;
    bool m_keepAlive = false;
    QList<Head> m_heads;
};

// Follows the answers of one connection as their bytes are handed to its
// socket: where each answer ends.
class AnswerScanner {
public:
    // Takes bytes sent, up to the end of the answer they belong to, and says
    // how many it took and whether that answer is now whole. headOnly: the
    // answer is to a HEAD request.
    qsizetype feed(const char *data, qsizetype size, bool headOnly, bool *whole)
    {
        *whole = false;
        qsizetype i = 0;
        while (i < size) {
            if (m_state == State::Unframed)
                return size;
            if (m_state == State::Body) {
                const qsizetype take = qsizetype(qMin<qint64>(m_bodyLeft, size - i));
                m_bodyLeft -= take;
                i += take;
                if (m_bodyLeft == 0) {
                    m_state = State::StatusLine;
                    *whole = true;
                    return i;
                }
                continue;
            }
            const char c = data[i++];
            if (c != '\n') {
                if (m_line.size() < kLine)
                    m_line.append(c);
                continue;
            }
            if (m_line.endsWith('\r'))
                m_line.chop(1);
            const QByteArray line = std::exchange(m_line, {});
            if (m_state == State::StatusLine) {
                // "HTTP/1.1 200 OK"
                m_status = line.mid(9, 3).toInt();
                m_length = -1;
                m_chunked = false;
                m_state = State::Headers;
            } else if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(qMax<qsizetype>(colon, 0)).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    m_length = value.toLongLong();
                else if (name == "transfer-encoding")
                    m_chunked = true;
            } else if (m_status >= 100 && m_status < 200 && m_status != 101) {
                // An interim answer; the final one follows.
                m_state = State::StatusLine;
            } else if (headOnly || m_status == 204 || m_status == 304 || (m_length == 0 && !m_chunked)) {
                m_state = State::StatusLine;
                *whole = true;
                return i;
            } else if (m_length > 0 && !m_chunked) {
                m_state = State::Body;
                m_bodyLeft = m_length;
            } else {
                // Its end is the connection's end.
                m_state = State::Unframed;
            }
        }
        return i;
    }

    // Whether the head of the answer being handed over is out and its body
    // is not whole yet (a file going out a piece at a time).
    bool headOut() const { return m_state == State::Body || m_state == State::Unframed; }

private:
    enum class State { StatusLine, Headers, Body, Unframed };
    static constexpr qsizetype kLine = 8 * 1024;

    State m_state = State::StatusLine;
    QByteArray m_line;
    int m_status = 0;
    qint64 m_length = -1;
    qint64 m_bodyLeft = 0;
    bool m_chunked = false;
};

QByteArray refusalStatus(RequestScanner::Verdict verdict)
{
    using V = RequestScanner::Verdict;
    switch (verdict) {
    case V::LineTooLong:
        return "414 URI Too Long";
    case V::HeadTooLarge:
        return "431 Request Header Fields Too Large";
    case V::BodyTooLarge:
        return "413 Payload Too Large";
    case V::LengthRequired:
        return "411 Length Required";
    case V::BadRequest:
    case V::Fine:
        break;
    }
    return "400 Bad Request";
}

// The body of a refused request that is still read (and dropped) after the
// answer, so that the client reads the answer before the connection closes.
constexpr qint64 kDrainedBody = 1024 * 1024;
// How long a refused connection stays open for that.
constexpr int kLingerMs = 2000;
// How long an answer that waits to go out keeps its connection from being
// ended to make room while none of it moves: a client that takes its answers
// has the next bytes within moments.
constexpr int kAnswerMovesMs = 5000;
// The most a connection's socket reads ahead of the server: the largest head
// and body a request may have, and a little more.
constexpr qint64 kReadBuffer = Limits::kRequestHead + Limits::kRequestBody + 16 * 1024;

// A connection's socket, which shows its connection every byte handed to it
// to send, by the HTTP server or by the listener itself.
class ServerSocket : public QSslSocket {
public:
    using QSslSocket::QSslSocket;
    std::function<void(const char *data, qint64 size)> sent;

protected:
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 written = QSslSocket::writeData(data, size);
        if (written > 0 && sent)
            sent(data, written);
        return written;
    }
};

// The application protocols (ALPN) the listener offers, in the handshake's
// form, to the TLS context that a socket is making on this thread right now.
thread_local const QByteArray *t_offeredProtocols = nullptr;

// Picks the first of ours that the client offers; none when it offers none of
// them, so that the handshake goes on without one. (Qt's own choice would name
// one of ours anyway, and a client that offered only others, "h2" say, would
// end the handshake.)
int pickProtocol(SSL *, const unsigned char **out, unsigned char *outLength, const unsigned char *offered,
                 unsigned int offeredLength, void *ours)
{
    const auto *protocols = static_cast<const QByteArray *>(ours);
    unsigned char *picked = nullptr;
    unsigned char pickedLength = 0;
    if (SSL_select_next_proto(&picked, &pickedLength, reinterpret_cast<const unsigned char *>(protocols->constData()),
                              unsigned(protocols->size()), offered, offeredLength)
        != OPENSSL_NPN_NEGOTIATED)
        return SSL_TLSEXT_ERR_NOACK;
    *out = picked;
    *outLength = pickedLength;
    return SSL_TLSEXT_ERR_OK;
}

// Called by OpenSSL for every TLS context made in the process: one that a
// listener's socket makes gets the listener's choice of protocol.
void tlsContextMade(void *context, void *, CRYPTO_EX_DATA *, int, long, void *)
{
    if (t_offeredProtocols)
        SSL_CTX_set_alpn_select_cb(static_cast<SSL_CTX *>(context), pickProtocol,
                                   const_cast<QByteArray *>(t_offeredProtocols));
}

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

// One connection of the listener, from its arrival to its end; lives as a
// child of its socket.
//
// The HTTP server reads the requests of the connection one at a time: the
// connection lets it read the next one only once the answer to the one before
// has been handed over whole, so that answers go out in turn, never one inside
// another (a file going out a piece at a time), and nothing is done for a
// request before those ahead of it are answered. Whatever follows a request
// that asks to close the connection is dropped unread.
class CappedSslServer::Connection : public QObject {
public:
    Connection(CappedSslServer *server, ServerSocket *socket, const QHostAddress &peer)
        : QObject(socket), m_server(server), m_socket(socket), m_peer(peer)
    {
        // (The connection lives as long as its socket.)
        socket->sent = [this](const char *data, qint64 size) { sent(data, size); };
        m_lastActive.start();
        m_moving.start();
        // A client that holds a connection without using it gives it up; a
        // slow download keeps it as long as its bytes go out.
        m_idle.setSingleShot(true);
        m_idle.setInterval(server->m_idleTimeoutMs);
        connect(&m_idle, &QTimer::timeout, socket, &QAbstractSocket::abort);
        m_idle.start();
        m_handshake.setSingleShot(true);
        m_handshake.setInterval(Limits::kHandshakeMs);
        connect(&m_handshake, &QTimer::timeout, socket, &QAbstractSocket::abort);
        m_handshake.start();
        connect(socket, &QSslSocket::encryptedBytesWritten, this, &Connection::moved);
        // Connected before the HTTP server reads the socket, so this runs
        // first on every arrival.
        connect(socket, &QIODevice::readyRead, this, &Connection::arrived);
        connect(socket, &QSslSocket::encrypted, this, &Connection::handOver);
        // Until the HTTP server has it, the connection is this one's to end.
        connect(socket, &QAbstractSocket::disconnected, this, &Connection::ended);
        connect(socket, &QAbstractSocket::errorOccurred, this, &Connection::ended);
    }

    ~Connection() override
    {
        if (m_server)
            m_server->forget(this);
    }

    QSslSocket *socket() const { return m_socket; }
    QHostAddress peer() const { return m_peer; }
    qint64 quietMs() const { return m_lastActive.elapsed(); }
    void detach() { m_server = nullptr; }

    // Whether a request is in progress: the HTTP server has read it whole
    // (it acts on it, a review is stored) and no answer to it has gone out
    // yet, or its short answer has been handed over whole and is still on
    // its way to a client that takes it. Such a connection is never ended to
    // make room. One whose request is still coming may be (nothing has been
    // done for it yet), and so may one whose answer's head is out and whose
    // body goes out a piece at a time (a download), or whose answer has not
    // moved for a while (a client that reads nothing).
    bool busy() const
    {
        if (m_answers.headOut())
            return false;
        if (!m_waiting.isEmpty() && m_waiting.first().end <= m_taken)
            return true;
        return m_handedOver && pending() > 0 && m_moving.elapsed() < kAnswerMovesMs;
    }

private:
    // The bytes handed to the socket that have not gone to the system yet.
    qint64 pending() const { return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite(); }

    void active()
    {
        m_lastActive.restart();
        m_idle.start();
    }

    // The system has taken bytes of the connection's answers.
    void moved()
    {
        m_moving.restart();
        active();
    }

    void ended()
    {
        if (!m_handedOver) {
            m_socket->abort();
            m_socket->deleteLater();
        }
    }

    void handOver()
    {
        m_handshake.stop();
        active();
        m_handedOver = true;
        m_server->addPendingConnection(m_socket);
        // The HTTP server reads on every arrival now; this runs after it.
        connect(m_socket, &QIODevice::readyRead, this, &Connection::afterRead);
    }

    void arrived()
    {
        endHold();
        if (m_refused) {
            active();
            drain();
            return;
        }
        const qint64 available = m_socket->bytesAvailable();
        const qint64 fresh = available - m_unreadSeen;
        m_unreadSeen = available;
        if (fresh > 0) {
            m_received += fresh;
            if (m_received > Limits::kConnectionBytes) {
                m_socket->abort();
                return;
            }
            const QByteArray unread = m_socket->peek(available);
            const qsizetype skip = unread.size() - qsizetype(fresh);
            const qint64 requestBytes = m_scanner.requestBytes();
            const RequestScanner::Verdict verdict =
                m_scanner.feed(unread.constData() + qMax<qsizetype>(skip, 0), qMin<qsizetype>(unread.size(), fresh));
            m_waiting += m_scanner.takeHeads();
            // Blank lines between requests, and what follows a request that
            // asks to close, are no use of the connection.
            if (m_scanner.requestBytes() > requestBytes)
                active();
            if (verdict != RequestScanner::Verdict::Fine) {
                refuse(verdict);
                return;
            }
        }
        gate();
    }

    // Runs right after the HTTP server has read what it was let read.
    void afterRead()
    {
        if (m_refused)
            return;
        endHold();
        m_unreadSeen = m_socket->bytesAvailable();
        m_taken = m_received - m_unreadSeen;
        gate(false);
    }

    // Drops what follows a request that asks to close once the HTTP server
    // has read that request; and right before the HTTP server reads (hold),
    // keeps from it what it has not read while it has read the oldest request
    // without an answer.
    void gate(bool hold = true)
    {
        if (m_socket->bytesAvailable() == 0)
            return;
        const qint64 closedAt = m_scanner.closedAt();
        const bool dropping = closedAt >= 0 && m_taken >= closedAt;
        if (!dropping && (!hold || m_waiting.isEmpty() || m_waiting.first().end > m_taken))
            return;
        // A transaction of the HTTP server's holds no part of a request it is
        // still reading (it reads one at a time, and has this one whole), so
        // it can end here.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        if (dropping) {
            m_socket->skip(m_socket->bytesAvailable());
            m_unreadSeen = 0;
            return;
        }
        // Read ahead within a transaction of this connection's own, which
        // afterRead() takes back: the bytes stay, the HTTP server sees none.
        m_socket->startTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        m_holding = true;
    }

    void endHold()
    {
        if (std::exchange(m_holding, false))
            m_socket->rollbackTransaction();
    }

    void sent(const char *data, qint64 size)
    {
        if (pending() == size)
            m_moving.restart(); // nothing was on its way out before
        while (size > 0) {
            bool whole = false;
            const qsizetype taken =
                m_answers.feed(data, qsizetype(size), !m_waiting.isEmpty() && m_waiting.first().headOnly, &whole);
            data += taken;
            size -= taken;
            if (whole)
                answered();
        }
    }

    // An answer has been handed to the socket whole.
    void answered()
    {
        const bool close = !m_waiting.isEmpty() && m_waiting.takeFirst().closeAfter;
        if (close && !m_closing) {
            // Once the HTTP server is done with its write; the socket sends
            // all it holds before the connection ends.
            m_closing = true;
            QMetaObject::invokeMethod(m_socket, [socket = m_socket] { socket->disconnectFromHost(); },
                                      Qt::QueuedConnection);
        } else if (!m_closing && !m_refused && m_socket->bytesAvailable() > 0) {
            // The next request waits: the HTTP server reads it now.
            QMetaObject::invokeMethod(m_socket, &QIODevice::readyRead, Qt::QueuedConnection);
        }
    }

    // Answers the request with the refusal and ends the connection: the HTTP
    // server reads nothing more of it; what the client still sends of the
    // announced body is read and dropped for a short while, so that the
    // client sees the answer rather than a reset connection.
    void refuse(RequestScanner::Verdict verdict)
    {
        m_refused = true;
        disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
        connect(m_socket, &QIODevice::readyRead, this, &Connection::arrived);
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_socket->skip(m_socket->bytesAvailable());
        m_drainLeft = verdict == RequestScanner::Verdict::BodyTooLarge ? qMin(m_scanner.bodyLeft(), kDrainedBody) : 0;
        const QByteArray body =
            m_server->m_refusalBody ? m_server->m_refusalBody(m_scanner.path()) : QByteArray("ERROR");
        m_socket->write("HTTP/1.1 " + refusalStatus(verdict) + "\r\nContent-Type: " + kTextPlain
                        + "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QTimer::singleShot(kLingerMs, m_socket, &QAbstractSocket::abort);
        if (m_drainLeft == 0)
            m_socket->disconnectFromHost();
    }

    void drain()
    {
        const qint64 available = m_socket->bytesAvailable();
        m_socket->skip(available);
        m_drainLeft -= qMin(m_drainLeft, available);
        if (m_drainLeft == 0)
            m_socket->disconnectFromHost();
    }

    CappedSslServer *m_server;
    ServerSocket *m_socket;
    QHostAddress m_peer;
    QElapsedTimer m_lastActive;
    QElapsedTimer m_moving; // since the system last took bytes of the answers, or they began to wait
    QTimer m_idle;
    QTimer m_handshake;
    RequestScanner m_scanner;
    AnswerScanner m_answers;
    QList<RequestScanner::Head> m_waiting; // requests read whole and not answered yet, in order
    bool m_closing = false;
    bool m_holding = false; // the connection's transaction keeps the unread bytes from the HTTP server
    qint64 m_unreadSeen = 0; // bytes the scanner has seen that the HTTP server has not read yet
    qint64 m_received = 0;
    qint64 m_taken = 0; // bytes the HTTP server has read
    qint64 m_drainLeft = 0;
    bool m_handedOver = false;
    bool m_refused = false;
};

CappedSslServer::CappedSslServer(const QSslConfiguration &tls, int idleTimeoutMs, QObject *parent)
    : QTcpServer(parent), m_tls(tls), m_idleTimeoutMs(idleTimeoutMs)
{
    // The application protocols are offered by the listener's own choice
    // (pickProtocol), not Qt's.
    for (const QByteArray &protocol : tls.allowedNextProtocols()) {
        if (!protocol.isEmpty() && protocol.size() <= 255)
            m_protocols += char(protocol.size()) + protocol;
    }
    m_tls.setAllowedNextProtocols({});
    static const int watchingContexts = SSL_CTX_get_ex_new_index(0, nullptr, tlsContextMade, nullptr, nullptr);
    m_choosesProtocols = watchingContexts >= 0;
    // A burst of clients waits in the system's queue while the server is
    // busy, as many as it keeps open, rather than being left to try again a
    // second later.
    setListenBacklogSize(Limits::kConnections);
    // Out of descriptors, the listener stops accepting; it tries again a
    // moment later rather than never.
    connect(this, &QTcpServer::acceptError, this, [this] {
        QTimer::singleShot(1000, this, [this] { resumeAccepting(); });
    });
}

CappedSslServer::~CappedSslServer()
{
    // The sockets go first, while their connections can still sign off.
    const QList<Connection *> open = m_connections;
    m_connections.clear();
    for (Connection *connection : open) {
        connection->detach();
        delete connection->socket();
    }
}

void CappedSslServer::setRefusalBody(std::function<QByteArray(const QByteArray &)> body)
{
    m_refusalBody = std::move(body);
}

void CappedSslServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new ServerSocket(this);
    // What a connection holds unread is bounded: a client that sends faster
    // than the server reads waits on its own side (the system's buffers), so
    // that many connections sending at once cannot fill the server's memory.
    socket->setReadBufferSize(kReadBuffer);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        delete socket;
        return;
    }
    const QHostAddress peer = plainAddress(socket->peerAddress());
    if (!makeRoomFor(peer)) {
        socket->abort();
        delete socket;
        return;
    }
    auto *connection = new Connection(this, socket, peer);
    m_connections.append(connection);
    ++m_perAddress[peer];
    socket->setSslConfiguration(m_tls);
    // The socket makes its TLS context here.
    t_offeredProtocols = m_protocols.isEmpty() ? nullptr : &m_protocols;
    socket->startServerEncryption();
    t_offeredProtocols = nullptr;
}

// Ends the connection that has been quiet the longest of the client's own
// when it has its share already, then of all when the listener is full; of
// those without a request in progress only, so that no answer is cut off (a
// review stored while its sender is told it failed). When every one has a
// request in progress, the newcomer is the one turned away.
bool CappedSslServer::makeRoomFor(const QHostAddress &peer)
{
    const auto quietest = [this](const QHostAddress *only) {
        Connection *found = nullptr;
        for (Connection *connection : std::as_const(m_connections)) {
            if ((only && connection->peer() != *only) || connection->busy())
                continue;
            if (!found || connection->quietMs() > found->quietMs())
                found = connection;
        }
        return found;
    };
    if (m_perAddress.value(peer) >= Limits::kConnectionsPerAddress) {
        Connection *victim = quietest(&peer);
        if (!victim)
            return false;
        evict(victim);
    }
    if (m_connections.size() >= Limits::kConnections) {
        Connection *victim = quietest(nullptr);
        if (!victim)
            return false;
        evict(victim);
    }
    return true;
}

void CappedSslServer::evict(Connection *connection)
{
    forget(connection);
    connection->detach();
    connection->socket()->abort();
}

void CappedSslServer::forget(Connection *connection)
{
    if (!m_connections.removeOne(connection))
        return;
    const QHostAddress peer = connection->peer();
    if (--m_perAddress[peer] <= 0)
        m_perAddress.remove(peer);
    // The buffers of ended connections are freed, but the C library keeps
    // the pages for later; a moment after connections end, they go back to
    // the system (off the serving thread), so that a burst of clients does
    // not leave the server large.
    platform::releaseFreedHeapSoon();
}

// ---- Server ------------------------------------------------------------------------------

MakerServer::MakerServer(const ServerConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_data(config.dataFolder)
{
}

MakerServer::~MakerServer() = default;

bool MakerServer::start(QString *whyNot)
{
    const auto fail = [whyNot](const QString &reason) {
        if (whyNot)
            *whyNot = reason;
        return false;
    };
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(m_config.certificateFile, QSsl::Pem);
    if (chain.isEmpty())
        return fail(QStringLiteral("no certificate in %1").arg(m_config.certificateFile));
    QFile keyFile(m_config.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the key %1").arg(m_config.keyFile));
    const QByteArray keyPem = keyFile.readAll();
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        return fail(QStringLiteral("no EC or RSA private key in %1").arg(m_config.keyFile));

    QString reason;
    if (!m_store.open(m_config.databaseFile, &reason))
        return fail(QStringLiteral("cannot open the database %1: %2").arg(m_config.databaseFile, reason));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(chain.first());
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});

    m_listener = new CappedSslServer(tls, m_config.idleTimeoutSeconds * 1000, this);
    if (!m_listener->choosesProtocols())
        return fail(QStringLiteral("cannot choose the application protocol of TLS connections: OpenSSL has no room "
                                   "for the listener's data on its contexts"));
    // A refused review is answered as the review form expects a refusal.
    m_listener->setRefusalBody([](const QByteArray &path) {
        return path == "/store/add_rating_and_review.php" ? QByteArray("0") : QByteArray("ERROR");
    });
    if (!m_listener->listen(m_config.address, m_config.port))
        return fail(QStringLiteral("cannot listen on %1 port %2: %3")
                        .arg(m_config.address.toString())
                        .arg(m_config.port)
                        .arg(m_listener->errorString()));
    addRoutes();
    m_http.bind(m_listener);
    return true;
}

void MakerServer::addRoutes()
{
    using Method = QHttpServerRequest::Method;

    m_http.route(QStringLiteral("/pads/getversion.php"), Method::Get, [this](const QHttpServerRequest &request) {
        const std::optional<QString> version = m_data.newestVersion(queryValue(request, "sku"), queryValue(request, "os"));
        return version ? textReply(version->toUtf8()) : errorReply();
    });

    // The file's digest is worked out on a worker thread the first time (a
    // large file takes seconds); the answer goes out once it is known, and
    // other clients are served meanwhile.
    m_http.route(QStringLiteral("/pads/download.php"), Method::Get,
                 [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                     const QString sku = queryValue(request, "sku");
                     const std::optional<ProductData::Download> download =
                         m_data.downloadTarget(sku, queryValue(request, "os"));
                     QPointer<QTcpSocket> socket = responder.socket();
                     if (!download || !socket) {
                         errorReply().write(std::move(responder));
                         return;
                     }
                     const QByteArray address =
                         (m_config.publicUrl + QStringLiteral("/downloads/") + sku + u'/' + download->fileName).toUtf8();
                     auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
                     m_digests.sha256(download->filePath, socket, [socket, held, address](const QString &sha256Hex) {
                         if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                             return;
                         QHttpServerResponse response = sha256Hex.isEmpty() ? errorReply() : textReply(address);
                         if (!sha256Hex.isEmpty())
                             response.addHeader("X-Checksum-SHA256", sha256Hex.toLatin1());
                         response.write(std::move(*held));
                     });
                 });

    m_http.route(QStringLiteral("/downloads/<arg>/<arg>"), Method::Get,
                 [this](const QString &sku, const QString &fileName, const QHttpServerRequest &,
                        QHttpServerResponder &&responder) {
                     const std::optional<QString> path = m_data.downloadFile(sku, fileName);
                     auto file = std::make_unique<QFile>(path.value_or(QString()));
                     QTcpSocket *socket = responder.socket();
                     if (!path || !socket || !file->open(QIODevice::ReadOnly)) {
                         responder.write(QByteArray("ERROR"), {{"Content-Type", kTextPlain}, {"Cache-Control", "no-store"}},
                                         Status::NotFound);
                         return;
                     }
                     responder.writeStatusLine(Status::Ok);
                     responder.writeHeader("Content-Type", "application/octet-stream");
                     responder.writeHeader("Content-Length", QByteArray::number(file->size()));
                     responder.writeHeader("Content-Disposition", "attachment; filename=\"" + fileName.toLatin1() + '"');
                     responder.writeBody(QByteArray());
                     new FileSender(std::move(file), socket);
                 });

    m_http.route(QStringLiteral("/store/getnews.php"), Method::Get, [this](const QHttpServerRequest &request) {
        const QString sku = queryValue(request, "sku");
        if (!m_data.hasProduct(sku))
            return errorReply();
        const QString from = queryValue(request, "fromversion").trimmed();
        const QString to = queryValue(request, "toversion").trimmed();
        const QList<ProductData::Note> notes = m_data.releaseNotes(sku, from, to);
        QByteArray body;
        if (notes.isEmpty())
            body = "<p class=\"muted\">There are no release notes for these versions.</p>";
        for (const ProductData::Note &note : notes) {
            body += "<h2>Version " + escapeHtml(note.version).toUtf8() + "</h2>\n";
            body += note.html + '\n';
        }
        return htmlPage(QStringLiteral("What's new in Corvane"), body);
    });

    m_http.route(QStringLiteral("/site/support/us/common/license_agreement.php"), Method::Get,
                 [this](const QHttpServerRequest &request) {
                     const std::optional<QByteArray> html = m_data.licenseHtml(queryValue(request, "sku"));
                     return html ? htmlPage(QStringLiteral("Corvane License Agreement"), *html) : errorReply();
                 });

    m_http.route(QStringLiteral("/store/brevo_embedded_support_chat.php"), Method::Get,
                 [this](const QHttpServerRequest &) {
                     const std::optional<QByteArray> html = m_data.supportChatHtml();
                     return html ? htmlPage(QStringLiteral("Corvane Support"), *html) : errorReply();
                 });

    m_http.route(QStringLiteral("/store/support_chat_message.php"), Method::Post,
                 [this](const QHttpServerRequest &request) {
                     if (request.body().size() > Limits::kRequestBody)
                         return errorReply(Status::PayloadTooLarge);
                     // The texts are read as the bytes sent, so that what is
                     // not UTF-8 is refused, as in a review.
                     const auto value = [&request](const char *key) { return formValue(request.body(), key); };
                     const QString conversation = QString::fromUtf8(value("conversation"));
                     const std::optional<QString> message = utf8Field(value("message"), Limits::kChatMessage);
                     const std::optional<QString> email = utf8Field(value("email"), Limits::kEmail);
                     if (!ProductData::isPlainWord(conversation) || !message || message->trimmed().isEmpty() || !email
                         || !m_store.addChatMessage(conversation, email->trimmed(), *message))
                         return errorReply(Status::BadRequest);
                     QJsonObject reply;
                     reply.insert(QStringLiteral("reply"),
                                  email->trimmed().isEmpty()
                                      ? QStringLiteral("Thank you, your message has reached the Corvane support team. "
                                                       "Leave your e-mail address with your message if you would like an answer.")
                                      : QStringLiteral("Thank you, your message has reached the Corvane support team. "
                                                       "We answer by e-mail within one working day."));
                     reply.insert(QStringLiteral("messages"), m_store.chatMessageCount(conversation));
                     QHttpServerResponse response("application/json", QJsonDocument(reply).toJson(QJsonDocument::Compact));
                     response.addHeader("Cache-Control", "no-store");
                     return response;
                 });

    m_http.route(QStringLiteral("/store/get_rating_and_review_data.php"), Method::Get,
                 [this](const QHttpServerRequest &request) {
                     const QString sku = queryValue(request, "sku");
                     if (!m_data.hasProduct(sku))
                         return errorReply();
                     const RatingSummary summary = m_store.summary(sku);
                     return textReply(QString::number(summary.average, 'f', 2).toUtf8() + ';'
                                      + QByteArray::number(summary.count));
                 });

    m_http.route(QStringLiteral("/store/add_rating_and_review.php"), Method::Post,
                 [this](const QHttpServerRequest &request) {
                     if (request.body().size() > Limits::kRequestBody)
                         return textReply("0", Status::PayloadTooLarge);
                     const std::optional<QByteArray> boundary = formDataBoundary(headerValue(request, "Content-Type"));
                     const std::optional<FormFields> form =
                         boundary ? parseFormData(request.body(), *boundary) : std::nullopt;
                     if (!form)
                         return textReply("0", Status::BadRequest);
                     const auto field = [&](const char *name, int maxLength) {
                         return utf8Field(form->values.value(name), maxLength);
                     };
                     // The texts the user writes are read whole here and held
                     // to the form's limits below, so that a refusal can name
                     // the field (the body's cap bounds them meanwhile).
                     constexpr int kWhole = int(Limits::kRequestBody);
                     const std::optional<QString> sku = field("sku", 32);
                     const std::optional<QString> score = field("score", 1);
                     const std::optional<QString> title = field("title", kWhole);
                     const std::optional<QString> text = field("review", kWhole);
                     const std::optional<QString> language = field("language", Limits::kLanguage);
                     const std::optional<QString> name = field("name", kWhole);
                     const std::optional<QString> email = field("email", kWhole);
                     const std::optional<QString> source = field("source", Limits::kSource);
                     const std::optional<QString> isPublic = field("public", 1);
                     // Sent with every attempt of one form; older clients send none.
                     const QByteArray submission = form->values.value(reviewpost::kSubmissionField);
                     if (!sku || !score || !title || !text || !language || !name || !email || !source || !isPublic
                         || !m_data.hasProduct(*sku) || !form->values.contains("score")
                         || *score < u"1" || *score > u"5" || (*isPublic != u"0" && *isPublic != u"1")
                         || (form->values.contains(reviewpost::kSubmissionField)
                             && !reviewpost::isSubmissionId(submission)))
                         return textReply("0", Status::BadRequest);
                     Review review;
                     review.sku = *sku;
                     review.score = score->toInt();
                     review.title = *title;
                     review.text = *text;
                     review.language = *language;
                     review.name = *name;
                     review.email = *email;
                     review.source = *source;
                     review.isPublic = *isPublic == u"1";
                     review.submission = QString::fromLatin1(submission);
                     if (const std::optional<reviewpost::FieldLimit> tooLong = firstTooLong(review))
                         return textReply(reviewpost::tooLongAnswer(tooLong->name, tooLong->maxLength),
                                          Status::BadRequest);
                     return m_store.addReview(review) ? textReply("1") : textReply("0", Status::InternalServerError);
                 });
}

} // namespace makerserver
