// A TCP relay that holds back everything a server says for a fixed time:
// what a mail server far away looks like to a client on loopback.
//
//   smtp_delay_proxy --delay MS --to HOST:PORT --listen HOST:PORT [--listen HOST:PORT ...] [--trace FILE]
//
// Each connection to a listening address gets a connection of its own to
// the server; what the client sends goes on at once, what the server sends
// reaches the client MS milliseconds after it arrived, in order; a server
// that closes is closed on the client after its last delayed bytes. Prints
// "ready" once every address listens, and runs until killed. --trace writes
// the time (ms) each connection opens and closes.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>

namespace {

// --trace: one line per connection opened and closed, with the time.
FILE *traceFile = nullptr;
// Numbers the relays in the order they open, for the trace lines; every relay runs on the one
// event-loop thread.
int connectionCount = 0;

struct Endpoint {
    QHostAddress host;
    quint16 port = 0;
};

// Splits at the last colon, so "::1:2525" gives host ::1 and port 2525; an empty host or a port
// that is not a number fails, and setAddress takes only an address literal, not a host name.
bool parseEndpoint(const QString &text, Endpoint *endpoint)
{
    const int colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    bool ok = false;
    endpoint->port = quint16(text.mid(colon + 1).toUInt(&ok));
    return ok && endpoint->host.setAddress(text.left(colon));
}

class Relay : public QObject {
public:
    // The relay takes over the accepted client socket and makes its own socket to the server; both
    // are its children, so the deleteLater in finish removes all three. The clock is main's,
    // shared by every relay, so trace times line up.
    Relay(QTcpSocket *client, const Endpoint &server, int delayMs, const QElapsedTimer &clock)
        : m_client(client), m_server(new QTcpSocket(this)), m_delayMs(delayMs), m_clock(clock)
    {
        m_client->setParent(this);
        // LowDelayOption turns off Nagle's algorithm on both sockets, so short command and reply
        // lines go out at once instead of being held to be combined.
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_server->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // One single-shot timer serves the whole queue: it is set for the earliest held chunk, and
        // release sets it again for the next one.
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { release(); });
        connect(m_client, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = m_client->readAll();
            if (traceFile)
                std::fprintf(traceFile, "%lld client %d %s\n", static_cast<long long>(m_clock.elapsed()), m_id,
                             bytes.left(40).trimmed().replace('\n', ' ').replace('\r', ' ').constData());
            // Client bytes that arrive before the server connection is up are kept in m_toServer
            // and written on connected, so nothing the client says early is lost.
            if (m_server->state() == QAbstractSocket::ConnectedState)
                m_server->write(bytes);
            else
                m_toServer += bytes;
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { finish(); });
        connect(m_server, &QTcpSocket::connected, this, [this] {
            m_server->write(m_toServer);
            m_toServer.clear();
        });
        connect(m_server, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = m_server->readAll();
            if (traceFile)
                std::fprintf(traceFile, "%lld server %d %s\n", static_cast<long long>(m_clock.elapsed()), m_id,
                             bytes.left(40).trimmed().replace('\n', ' ').replace('\r', ' ').constData());
            hold(bytes);
        });
        connect(m_server, &QTcpSocket::disconnected, this, [this] {
            // The empty chunk marks the close in the queue, so the client is closed only after
            // every byte the server sent before it has been released.
            m_serverGone = true;
            hold(QByteArray());
        });
        connect(m_server, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            // An error while not connected, as on a refused or failed connect, counts as the
            // server going away, so the client is closed one delay later.
            if (m_server->state() != QAbstractSocket::ConnectedState) {
                m_serverGone = true;
                hold(QByteArray());
            }
        });
        m_id = ++connectionCount;
        if (traceFile)
            std::fprintf(traceFile, "%lld open %d\n", static_cast<long long>(m_clock.elapsed()), m_id);
        m_server->connectToHost(server.host, server.port);
    }

private:
    // Each chunk is due delayMs after it arrived. With one fixed delay the due times only grow, so
    // the queue stays in arrival order and a running timer already points at an earlier chunk.
    // With a delay of 0 the chunk goes out in this same call.
    void hold(const QByteArray &bytes)
    {
        m_held.push_back({m_clock.elapsed() + m_delayMs, bytes});
        if (!m_timer.isActive())
            release();
    }

    // Writes every chunk whose time has come, in order, skipping empty close markers. It then
    // either sets the timer for the next chunk or, when nothing is held and the server is gone,
    // closes the client.
    void release()
    {
        const qint64 now = m_clock.elapsed();
        while (!m_held.empty() && m_held.front().due <= now) {
            const QByteArray bytes = m_held.front().bytes;
            m_held.pop_front();
            if (!bytes.isEmpty())
                m_client->write(bytes);
        }
        if (!m_held.empty()) {
            // For example, a chunk due at 1250 ms checked at 1210 ms sets the timer to 40 ms.
            m_timer.start(int(m_held.front().due - now));
            return;
        }
        if (m_serverGone) {
            m_client->disconnectFromHost();
            finish();
        }
    }

    // Reached both from the client's disconnect and from release; m_done makes a second call do
    // nothing. When the client leaves first, abort drops the server connection and whatever is
    // still held.
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        if (traceFile) {
            std::fprintf(traceFile, "%lld close %d\n", static_cast<long long>(m_clock.elapsed()), m_id);
            std::fflush(traceFile);
        }
        m_server->abort();
        if (m_client->state() != QAbstractSocket::UnconnectedState)
            m_client->disconnectFromHost();
        deleteLater();
    }

    // A chunk of server bytes and the clock time in ms when it may reach the client; empty bytes
    // stand for the server's close.
    struct Held {
        qint64 due;
        QByteArray bytes;
    };
    QTcpSocket *m_client;
    QTcpSocket *m_server;
    int m_delayMs;
    const QElapsedTimer &m_clock;
    QTimer m_timer;
    std::deque<Held> m_held;
    QByteArray m_toServer;
    // Set once the server has closed or failed; release closes the client only when this is set
    // and the queue is empty.
    bool m_serverGone = false;
    int m_id = 0;
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int delayMs = 0;
    Endpoint server;
    QList<Endpoint> listens;
    const QStringList arguments = app.arguments().mid(1);
    // Options are read in pairs of name and value, and a last argument without a value is not
    // read. An unknown name or an endpoint that does not parse prints the usage and exits with 2.
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &option = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        Endpoint endpoint;
        if (option == QLatin1String("--delay")) {
            delayMs = value.toInt();
        } else if (option == QLatin1String("--trace")) {
            // If the file cannot be opened, fopen gives null and no trace is written.
            traceFile = std::fopen(value.toLocal8Bit().constData(), "w");
        } else if (option == QLatin1String("--to") && parseEndpoint(value, &endpoint)) {
            server = endpoint;
        } else if (option == QLatin1String("--listen") && parseEndpoint(value, &endpoint)) {
            listens << endpoint;
        } else {
            std::fprintf(stderr, "usage: smtp_delay_proxy --delay MS --to HOST:PORT --listen HOST:PORT ...\n");
            return 2;
        }
    }
    // --to is required (the port stays 0 without it), and so is at least one --listen; a later
    // --to replaces an earlier one.
    if (server.port == 0 || listens.isEmpty()) {
        std::fprintf(stderr, "usage: smtp_delay_proxy --delay MS --to HOST:PORT --listen HOST:PORT ...\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QTcpServer>> servers;
    for (const Endpoint &listen : listens) {
        auto listener = std::make_unique<QTcpServer>();
        // Up to 1000 accepted connections can wait here before the handler below takes them.
        listener->setMaxPendingConnections(1000);
        if (!listener->listen(listen.host, listen.port)) {
            std::fprintf(stderr, "cannot listen on %s:%u: %s\n", qPrintable(listen.host.toString()), listen.port,
                         qPrintable(listener->errorString()));
            return 1;
        }
        QTcpServer *raw = listener.get();
        // Takes every pending connection in one go. Each Relay has no parent and deletes itself in
        // finish. Capturing the clock by reference holds because main's frame lives until exec
        // returns.
        QObject::connect(raw, &QTcpServer::newConnection, raw, [raw, server, delayMs, &clock] {
            while (QTcpSocket *client = raw->nextPendingConnection())
                new Relay(client, server, delayMs, clock);
        });
        servers.push_back(std::move(listener));
    }
    // Flushed at once so that a script reading a pipe sees "ready" as soon as every address
    // listens.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
