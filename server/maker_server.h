#pragma once

// The maker's web server: answers over HTTPS every request of Corvane's
// update check, download, web windows and review form:
//
//   GET  /pads/getversion.php?sku=&os=                    newest version ("3.9.0"), or "ERROR"
//   GET  /pads/download.php?sku=&lang=&os=                address of the new version's file; its
//                                                         SHA-256 in the header X-Checksum-SHA256
//   GET  /downloads/<sku>/<file>                          the file itself
//   GET  /store/getnews.php?sku=&fromversion=&toversion=&output=html   release notes page
//   GET  /site/support/us/common/license_agreement.php?sku=&output=html licence page
//   GET  /store/brevo_embedded_support_chat.php           support-chat page
//   POST /store/support_chat_message.php                  one message of the support chat
//   GET  /store/get_rating_and_review_data.php?sku=       "average;count" of the reviews
//   POST /store/add_rating_and_review.php                 a review (multipart form): "1" stored, "0" refused
//
// Content comes from the data folder (product_data.h); reviews and chat
// messages go to the SQLite database (review_store.h).

#include "file_digests.h"
#include "product_data.h"
#include "review_store.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QHash>
#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace makerserver {

struct ServerConfig {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 443;
    QString certificateFile; // PEM: the server's certificate, then any intermediate ones
    QString keyFile;         // PEM: its private key
    QString dataFolder;
    QString databaseFile;
    // The scheme, host and port clients reach this server at, used in the
    // download addresses it hands out; "https://" + address (+ ":" + port).
    QString publicUrl;
    // A connection that neither sends nor takes a byte for this long is
    // closed ("idle_timeout", seconds).
    int idleTimeoutSeconds = 60;
};

// Reads the configuration file (INI, section [server]: address, port,
// certificate, key, data, database, public_url, idle_timeout; relative paths are taken
// from the file's folder). False with the reason when a key is missing or
// wrong.
bool loadServerConfig(const QString &path, ServerConfig *config, QString *whyNot);

// Caps on what a client may send.
struct Limits {
    static constexpr qint64 kRequestBody = 64 * 1024;       // a review or a chat message
    static constexpr qint64 kConnectionBytes = 1024 * 1024; // all requests of one connection
    static constexpr qint64 kRequestHead = 32 * 1024;       // request line and headers of one request
    static constexpr qint64 kRequestLine = 8 * 1024;        // one line of them
    static constexpr int kHeaderFields = 100;
    static constexpr int kConnections = 512;                // open connections, in all
    static constexpr int kConnectionsPerAddress = 64;       // open connections of one client address
    static constexpr int kHandshakeMs = 10000;              // to finish the TLS handshake
    static constexpr int kEmail = 254;
    static constexpr int kLanguage = 8;
    static constexpr int kSource = 64;
    static constexpr int kChatMessage = 4000;
};

// The TLS listener. Accepts every TCP connection at once and runs its TLS
// handshake itself, so connections that never finish one (port scans, plain
// HTTP, silent clients) never hold up the others; while the server is busy,
// the system queues as many connects for it as it keeps connections. Chooses
// the application protocol (ALPN) itself: the first of the configuration's
// allowed protocols that the client offers, and none when the client offers
// none of them, so that the handshake goes on either way. Hands each
// connection to the HTTP server once it is encrypted.
//
// Keeps at most Limits::kConnections connections open, and
// Limits::kConnectionsPerAddress of one client address: a newcomer over a cap
// replaces the connection that has been quiet the longest of those without a
// request in progress, and is turned away when every one has one. A request is
// in progress while the HTTP server acts on it (it has read it whole and no
// answer to it has gone out yet), and while its short answer, handed over
// whole, is on its way to a client that takes it; not once its answer's head
// is out and the body goes out a piece at a time (a download), nor while its
// answer does not move.
//
// Reads each request's head ahead of the HTTP server and refuses at once,
// with an answer and a closed connection, a request whose head is too large
// or malformed, or whose announced body is over Limits::kRequestBody. Lets the
// HTTP server read a connection's requests one at a time, each once the answer
// to the one before has been handed over whole, so that answers go out in
// turn. Closes a connection once the answer to a request that asks for it
// (Connection: close, or HTTP/1.0 without keep-alive) is out, and drops,
// unread and undone, whatever the client sent after that request.
//
// Ends any connection that sends more than Limits::kConnectionBytes, that
// stays idle (no byte of a request read, none written) longer than the idle
// time-out, or that has not finished its handshake after Limits::kHandshakeMs.
// Blank lines between requests are no use of a connection.
class CappedSslServer : public QTcpServer {
    Q_OBJECT
public:
    CappedSslServer(const QSslConfiguration &tls, int idleTimeoutMs, QObject *parent = nullptr);
    ~CappedSslServer() override;

    // The body of the answer that refuses a request for the path (the
    // request target without its query); "ERROR" unless set.
    void setRefusalBody(std::function<QByteArray(const QByteArray &path)> body);

    // Connections open now, handshakes included.
    int connectionCount() const { return int(m_connections.size()); }

    // False when OpenSSL cannot let the listener see the TLS contexts its
    // sockets make, so that it cannot choose the application protocol
    // itself; it must not listen then.
    bool choosesProtocols() const { return m_choosesProtocols; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Connection;
    friend class Connection;

    bool makeRoomFor(const QHostAddress &peer);
    void evict(Connection *connection);
    void forget(Connection *connection);

    QSslConfiguration m_tls;
    QByteArray m_protocols; // the application protocols offered, in the handshake's form
    bool m_choosesProtocols = false;
    int m_idleTimeoutMs;
    std::function<QByteArray(const QByteArray &)> m_refusalBody;
    QList<Connection *> m_connections;
    QHash<QHostAddress, int> m_perAddress;
};

class MakerServer : public QObject {
    Q_OBJECT
public:
    explicit MakerServer(const ServerConfig &config, QObject *parent = nullptr);
    ~MakerServer() override;

    // Loads the certificate, opens the database and starts listening. False
    // with the reason when any step fails.
    bool start(QString *whyNot);

    // The address clients use ("https://127.0.0.5:8443").
    QString publicUrl() const { return m_config.publicUrl; }

private:
    void addRoutes();

    ServerConfig m_config;
    ProductData m_data;
    FileDigests m_digests;
    ReviewStore m_store;
    QHttpServer m_http;
    CappedSslServer *m_listener = nullptr;
};

} // namespace makerserver
