// A command written to the connection at once, past the socket's own
// buffer: while nothing waits in that buffer the bytes go straight out;
// once the connection takes no more, they wait there in order behind what
// waits already, and the peer reads every byte in the order written.

#include "smtp/engine_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray chunk(int number)
{
    QByteArray bytes(16 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (number * 7 + i) % 26);
    return bytes;
}

TEST(WriteAtOnce, GoesOutAtOnceWhileNothingWaitsAndQueuesInOrderBehindWhatDoes)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QTcpSocket client;
    client.connectToHost(server.serverAddress(), server.serverPort());
    ASSERT_TRUE(client.waitForConnected(10000));
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket *peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    qint64 reported = 0;
    QObject::connect(&client, &QTcpSocket::bytesWritten, [&](qint64 bytes) { reported += bytes; });

    // Nothing waits: the command goes out at once, nothing is kept.
    QByteArray expected = QByteArrayLiteral("HELO corvane.test\r\n");
    EXPECT_TRUE(smtp_engine::writeAtOnce(client, expected));
    EXPECT_EQ(client.bytesToWrite(), 0);

    // The peer reads nothing: the connection takes chunks at once until its
    // buffers are full; the rest of that chunk waits in the socket.
    bool atOnce = true;
    int chunks = 0;
    for (; atOnce && chunks < 4000; ++chunks) {
        const QByteArray next = chunk(chunks);
        atOnce = smtp_engine::writeAtOnce(client, next);
        expected += next;
    }
    ASSERT_FALSE(atOnce) << "the connection took " << chunks << " chunks";
    EXPECT_GT(client.bytesToWrite(), 0);
    // While something waits, a short command queues behind it.
    const QByteArray quit = QByteArrayLiteral("QUIT\r\n");
    EXPECT_FALSE(smtp_engine::writeAtOnce(client, quit));
    expected += quit;

    // Every byte arrives, in the order written; the socket reports the
    // bytes that went through its buffer, not those written at once.
    QByteArray received;
    QObject::connect(peer, &QTcpSocket::readyRead, [&] { received += peer->readAll(); });
    QElapsedTimer limit;
    limit.start();
    while (received.size() < expected.size() && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    received += peer->readAll();
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_GT(reported, 0);
    EXPECT_LE(reported, expected.size() - 19 - (chunks - 1) * 16 * 1024);
    EXPECT_EQ(client.bytesToWrite(), 0);
}

} // namespace
