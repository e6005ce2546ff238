// The maker's web server under floods of connections: hundreds that die
// before their TLS handshake, speak plain HTTP on the TLS port or stay
// silent, and hundreds that hold unfinished requests with large bodies.
// Ordinary clients are served throughout, the server refuses what is over
// its caps at once, and its memory stays small. The flooding clients come
// from loopback addresses of their own (127.0.11.x), as many machines would.
#include "support/maker_server_fixture.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <signal.h>

namespace {

// Runs the event loop until the condition holds or the time is up; whether
// it holds.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A flooding client's source address: 127.0.11.<n>.
QHostAddress source(int n)
{
    return QHostAddress(QStringLiteral("127.0.11.%1").arg(n));
}

template <typename Socket>
int countConnected(const std::vector<std::unique_ptr<Socket>> &sockets)
{
    int connected = 0;
    for (const auto &socket : sockets)
        connected += socket->state() == QAbstractSocket::ConnectedState;
    return connected;
}

// A figure of the process's memory from its status ("VmHWM": the peak of its
// resident memory, "VmRSS": its resident memory now), in kB; -1 when unknown.
qint64 memoryKb(qint64 pid, const QByteArray &figure)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(figure + ':'))
            return line.mid(figure.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

class ConnectionFloodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Long enough that no flooding connection is let go for being idle
        // while a test runs.
        m_server.setIdleTimeout(60);
        START_MAKER_SERVER_OR_SKIP(m_server);
        m_server.trustInProcess();
        m_base = QUrl(m_server.baseUrl());
    }

    std::unique_ptr<QTcpSocket> plainFrom(int n)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(source(n));
        socket->connectToHost(m_base.host(), quint16(m_base.port()));
        return socket;
    }

    std::unique_ptr<QSslSocket> encryptedFrom(int n)
    {
        auto socket = std::make_unique<QSslSocket>();
        socket->bind(source(n));
        socket->connectToHostEncrypted(m_base.host(), quint16(m_base.port()));
        return socket;
    }

    // The version question of a client of the address 127.0.11.<n>, on a
    // connection of its own; its answer ("" without one) within the time.
    QByteArray askVersionFrom(int n, int ms)
    {
        std::unique_ptr<QSslSocket> socket = encryptedFrom(n);
        QByteArray received;
        bool asked = false;
        waitUntil([&] {
            if (!asked && socket->isEncrypted()) {
                socket->write("GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
                asked = true;
            }
            received += socket->readAll();
            return testenv::isWholeHttpAnswer(received) || socket->state() == QAbstractSocket::UnconnectedState;
        }, ms);
        received += socket->readAll();
        const qsizetype head = received.indexOf("\r\n\r\n");
        return testenv::isWholeHttpAnswer(received) ? received.mid(head + 4) : QByteArray();
    }

    // The version question of an ordinary client; its answer ("" without
    // one) within the time.
    QByteArray askVersion(int ms)
    {
        QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux"))};
        request.setTransferTimeout(ms);
        QNetworkReply *reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    }

    // How many reviews of the product are stored (-1 without an answer).
    int storedReviews()
    {
        QNetworkRequest request{
            QUrl(m_server.baseUrl() + QStringLiteral("/store/get_rating_and_review_data.php?sku=7"))};
        request.setTransferTimeout(10000);
        QNetworkReply *reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QList<QByteArray> summary = reply->readAll().split(';');
        reply->deleteLater();
        bool ok = false;
        const int count = summary.value(1).toInt(&ok);
        return summary.size() == 2 && ok ? count : -1;
    }

    testenv::MakerWebServerFixture m_server;
    QNetworkAccessManager m_network;
    QUrl m_base;
};

} // namespace

TEST_F(ConnectionFloodTest, ConnectionsThatNeverFinishTheirHandshakeHoldUpNoOne)
{
    // Hundreds that connect and are gone at once, as a port scan does.
    std::vector<std::unique_ptr<QTcpSocket>> dead;
    for (int i = 0; i < 300; ++i)
        dead.push_back(plainFrom(10 + i % 6));
    ASSERT_TRUE(waitUntil([&] { return countConnected(dead) == int(dead.size()); }, 20000));
    for (auto &socket : dead)
        socket->abort();
    EXPECT_EQ(askVersion(8000), "3.9.0") << "served after the dead connections";

    // Plain HTTP on the TLS port: each is let go.
    std::vector<std::unique_ptr<QTcpSocket>> plain;
    for (int i = 0; i < 100; ++i)
        plain.push_back(plainFrom(20 + i % 2));
    ASSERT_TRUE(waitUntil([&] { return countConnected(plain) == int(plain.size()); }, 20000));
    for (auto &socket : plain)
        socket->write("GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(waitUntil([&] { return countConnected(plain) == 0; }, 20000)) << countConnected(plain) << " still open";

    // Hundreds that connect and never send a byte: the next client is served
    // while every one of them is still connected, long before the server's
    // handshake time-out.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 300; ++i)
        silent.push_back(plainFrom(30 + i % 6));
    ASSERT_TRUE(waitUntil([&] { return countConnected(silent) == int(silent.size()); }, 20000));
    EXPECT_EQ(askVersion(5000), "3.9.0") << "served beside the silent connections";
    EXPECT_EQ(countConnected(silent), int(silent.size()));
}

TEST_F(ConnectionFloodTest, ConnectionsHoldingBodiesAreCappedAndKeepTheServerSmall)
{
    const QByteArray post = "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\n"
                            "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: ";

    // A body over the cap is refused as soon as the head announces it.
    std::unique_ptr<QSslSocket> announcer = encryptedFrom(40);
    ASSERT_TRUE(announcer->waitForEncrypted(10000));
    announcer->write(post + "1000000\r\n\r\n");
    QByteArray answer;
    waitUntil([&] {
        answer += announcer->readAll();
        return answer.contains("\r\n\r\n") || announcer->state() != QAbstractSocket::ConnectedState;
    }, 10000);
    answer += announcer->readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).constData();
    EXPECT_TRUE(answer.endsWith("\r\n\r\n0")) << "the review form's refusal";
    EXPECT_TRUE(waitUntil([&] { return announcer->state() != QAbstractSocket::ConnectedState; }, 10000));

    // Hundreds that send most of a body of 1 MB, and hundreds that send most
    // of one just under the cap, and hold on.
    constexpr qint64 kBig = 1000 * 1000;
    constexpr qint64 kSmall = 60 * 1000;
    struct Holder {
        std::unique_ptr<QSslSocket> socket;
        qint64 toSend;
        bool started = false;
    };
    std::vector<Holder> holders;
    // Opened in waves, each once the one before has finished its handshakes,
    // so that the server's handshake time limit is not what ends them on a
    // slow machine.
    for (int i = 0; i < 500; ++i) {
        holders.push_back({i < 200 ? encryptedFrom(41 + i % 4) : encryptedFrom(45 + i % 6),
                           i < 200 ? kBig - 10000 : kSmall - 1000});
        if (i % 50 == 49) {
            ASSERT_TRUE(waitUntil([&] {
                return std::all_of(holders.end() - 50, holders.end(), [](const Holder &holder) {
                    return holder.socket->isEncrypted() || holder.socket->state() == QAbstractSocket::UnconnectedState;
                });
            }, 60000)) << "the handshakes of a wave";
        }
    }
    const QByteArray piece(64 * 1024, 'b');
    const auto pump = [&] {
        bool done = true;
        for (Holder &holder : holders) {
            QSslSocket *socket = holder.socket.get();
            if (socket->state() != QAbstractSocket::ConnectedState || !socket->isEncrypted()) {
                done = done && socket->state() == QAbstractSocket::UnconnectedState;
                continue;
            }
            if (!holder.started) {
                socket->write(post + QByteArray::number(holder.toSend == kBig - 10000 ? kBig : kSmall) + "\r\n\r\n");
                holder.started = true;
            }
            if (holder.toSend > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() < piece.size()) {
                const qint64 size = qMin<qint64>(piece.size(), holder.toSend);
                socket->write(piece.constData(), size);
                holder.toSend -= size;
            }
            done = done && holder.toSend == 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() == 0;
        }
        return done;
    };
    EXPECT_TRUE(waitUntil(pump, 60000)) << "every holder has sent its part or been let go";
    int bigOpen = 0;
    int smallOpen = 0;
    for (size_t i = 0; i < holders.size(); ++i)
        (i < 200 ? bigOpen : smallOpen) += holders[i].socket->state() == QAbstractSocket::ConnectedState;
    EXPECT_EQ(smallOpen, 300) << "requests under the cap are waited for";
    EXPECT_TRUE(waitUntil([&] {
        bigOpen = 0;
        for (size_t i = 0; i < 200; ++i)
            bigOpen += holders[i].socket->state() == QAbstractSocket::ConnectedState;
        return bigOpen == 0;
    }, 20000)) << bigOpen << " connections announcing 1 MB still open";

    // More connections from one address than its share: the quietest are
    // let go.
    std::vector<std::unique_ptr<QSslSocket>> crowd;
    for (int i = 0; i < 100; ++i)
        crowd.push_back(encryptedFrom(60));
    EXPECT_TRUE(waitUntil([&] {
        int settled = 0;
        for (const auto &socket : crowd)
            settled += socket->isEncrypted() || socket->state() == QAbstractSocket::UnconnectedState;
        return settled == int(crowd.size()) && countConnected(crowd) <= 64;
    }, 20000)) << countConnected(crowd) << " connections of one address open";

    // The server stayed small and still serves. (A sanitizer build's
    // allocator holds freed memory back: its figures are not the server's.)
    const qint64 pid = m_server.processId();
    const qint64 peakKb = memoryKb(pid, "VmHWM");
    ASSERT_GT(peakKb, 0);
    if (!testenv::kSanitizerAllocator)
        EXPECT_LT(peakKb, 256 * 1024) << "peak resident memory of the server";
    EXPECT_EQ(askVersion(10000), "3.9.0");

    // Once they are gone, the server gives their memory back.
    holders.clear();
    crowd.clear();
    if (testenv::kSanitizerAllocator)
        return;
    qint64 nowKb = -1;
    EXPECT_TRUE(waitUntil([&] {
        nowKb = memoryKb(pid, "VmRSS");
        return nowKb < 64 * 1024;
    }, 20000)) << "resident memory " << nowKb << " kB after a peak of " << peakKb << " kB";
}

TEST_F(ConnectionFloodTest, ReviewsSentAtOnceFromOneAddressAreStoredJustWhenTheirSendersAreToldSo)
{
    // Users behind one shared address post their reviews at the same moment,
    // each on a connection of its own: more connections than the address's
    // share, in three waves. Some may be turned away, but a review is stored
    // exactly when its sender is told so.
    constexpr int kSenders = 150;
    struct Sender {
        QByteArray received;
        bool ended = false;
        std::unique_ptr<QSslSocket> socket; // goes first, while its signals can still land
    };
    const auto request = [](int n) {
        const QByteArray boundary = "----ReviewFromOneAddress";
        const QList<QPair<QByteArray, QByteArray>> fields = {
            {"sku", "7"},        {"score", "4"},    {"title", "Review " + QByteArray::number(n)},
            {"review", "Fine."}, {"language", "US"}, {"name", ""}, {"email", ""}, {"source", "Corvane"},
            {"public", "1"}};
        QByteArray body;
        for (const auto &field : fields)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
                    + field.second + "\r\n";
        body += "--" + boundary + "--\r\n";
        return "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
               "boundary="
               + boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    int toldStored = 0;
    for (int wave = 0; wave < 3; ++wave) {
        SCOPED_TRACE(wave);
        std::vector<std::unique_ptr<Sender>> senders;
        for (int i = 0; i < kSenders; ++i) {
            auto sender = std::make_unique<Sender>();
            Sender *s = sender.get();
            s->socket = std::make_unique<QSslSocket>();
            QSslSocket *socket = s->socket.get();
            const QByteArray bytes = request(wave * kSenders + i);
            QObject::connect(socket, &QSslSocket::encrypted, socket, [socket, bytes] { socket->write(bytes); });
            QObject::connect(socket, &QIODevice::readyRead, socket, [s, socket] {
                s->received += socket->readAll();
                s->ended = s->ended || testenv::isWholeHttpAnswer(s->received);
            });
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, [s] { s->ended = true; });
            QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [s] { s->ended = true; });
            socket->bind(source(70));
            socket->connectToHostEncrypted(m_base.host(), quint16(m_base.port()));
            senders.push_back(std::move(sender));
        }
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(senders.cbegin(), senders.cend(), [](const auto &s) { return s->ended; });
        }, 60000)) << "every sender has an answer or a closed connection";
        int told = 0;
        for (const auto &s : senders)
            told += s->received.startsWith("HTTP/1.1 200") && s->received.endsWith("\r\n\r\n1");
        EXPECT_GT(told, 0) << "some senders of the wave were served";
        toldStored += told;
        EXPECT_EQ(storedReviews(), toldStored) << "reviews stored, against the senders told that theirs was";
    }
}

TEST_F(ConnectionFloodTest, ABurstOfConnectsIsQueuedForTheServerWhileItIsBusy)
{
    // While the server takes no connection (stopped here, as a busy server
    // is for a moment), the system queues the connects of a burst for it, up
    // to the listener's cap: none is left to try again a second later.
    const pid_t pid = pid_t(m_server.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    std::vector<std::unique_ptr<QTcpSocket>> burst;
    for (int i = 0; i < 200; ++i)
        burst.push_back(plainFrom(90 + i % 4));
    waitUntil([&] { return countConnected(burst) == int(burst.size()); }, 900);
    EXPECT_EQ(countConnected(burst), int(burst.size())) << "connected while the server took none";
    ::kill(pid, SIGCONT);
    EXPECT_EQ(askVersion(10000), "3.9.0");
}

TEST_F(ConnectionFloodTest, UnreadDownloadsGiveWayToNewcomersAndKeepTheServerSmall)
{
    // The server again, offering a file of 32 MiB.
    QString whyNot;
    ASSERT_TRUE(m_server.start(&whyNot, 32 * 1024 * 1024)) << whyNot.toStdString();
    m_base = QUrl(m_server.baseUrl());
    const QByteArray get = "GET /downloads/7/" + m_server.downloadFileName().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n";

    // Clients that ask for the file and read none of it (no more than their
    // own small buffer takes), and clients that read it slowly.
    std::vector<std::unique_ptr<QSslSocket>> downloads;
    std::vector<QSslSocket *> slow;
    const auto download = [&](int n, int count, bool slowly) {
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QSslSocket>();
            socket->setReadBufferSize(16 * 1024);
            QSslSocket *s = socket.get();
            QObject::connect(s, &QSslSocket::encrypted, s, [s, get] { s->write(get); });
            s->bind(source(n));
            s->connectToHostEncrypted(m_base.host(), quint16(m_base.port()));
            if (slowly)
                slow.push_back(s);
            downloads.push_back(std::move(socket));
        }
        // Under way: the head and the first bytes of every file have come.
        EXPECT_TRUE(waitUntil([&] {
            return std::all_of(downloads.end() - count, downloads.end(), [](const auto &socket) {
                return socket->bytesAvailable() > 0 || socket->state() == QAbstractSocket::UnconnectedState;
            });
        }, 60000)) << "the downloads of 127.0.11." << n << " have begun";
    };
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, &reader, [&slow] {
        for (QSslSocket *socket : slow)
            socket->read(2048);
    });
    reader.start(50);

    // An address's share of connections, each with a download it does not
    // read: a newcomer of that address is served within seconds.
    download(80, 64, false);
    EXPECT_EQ(askVersionFrom(80, 10000), "3.9.0") << "a newcomer of the address of 64 unread downloads";

    // Eight addresses' shares, the listener's cap in all (the newcomer above
    // took one of the first 64's places): newcomers of other addresses and
    // of these are served.
    download(80, 1, false);
    for (int n = 81; n <= 87; ++n)
        download(n, 64, n == 87);
    EXPECT_EQ(askVersionFrom(99, 10000), "3.9.0") << "a newcomer of another address";
    EXPECT_EQ(askVersionFrom(83, 10000), "3.9.0") << "a newcomer of an address of unread downloads";

    // The server stayed small meanwhile. (A sanitizer build's allocator
    // holds freed memory back: its figures are not the server's.)
    const qint64 peakKb = memoryKb(m_server.processId(), "VmHWM");
    ASSERT_GT(peakKb, 0);
    if (!testenv::kSanitizerAllocator) {
        EXPECT_LT(peakKb, 256 * 1024) << "peak resident memory of the server";
    }
}
