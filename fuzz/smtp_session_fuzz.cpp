// The SMTP reply intake: whatever stream of bytes a mail server sends on a
// real loopback connection, in whatever pieces, the slot that tests a batch
// of three addresses ends its work once the server closes the connection,
// frees the slot, and leaves no row of the batch locked without a result.
//
// The server is this process, listening on 127.60.0.1 port 25 (root, as in
// CI). The input is the server's stream; every 0xFE byte ends a piece, which
// is written and read before the next.

#include "fuzz_support.h"

#include "smtp/smtp_fakes.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

template <class Pred>
bool spinUntil(Pred pred, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

const QString kHost = QStringLiteral("127.60.0.1");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    static MainSettings prefs;
    static bool ready = [] {
        smtpfake::applyTestSettings(prefs);
        prefs.Prefs_VerifierTimeOut = 60000; // the stream's end, never a timer, ends the batch
        prefs.Prefs_Group = 3;
        return true;
    }();
    (void)ready;
    static QTcpServer server;
    if (!server.isListening() && !server.listen(QHostAddress(kHost), 25)) {
        std::fprintf(stderr, "cannot listen on %s port 25: nothing to fuzz\n", qPrintable(kHost));
        std::abort();
    }

    smtpfake::FakeWindow window(1);
    for (const char *address : {"ann@fuzz.test", "bob@fuzz.test", "cy@fuzz.test"})
        window.addRow(QString::fromLatin1(address), kHost);
    window.startBatch(1, 0);
    FUZZ_CHECK(spinUntil([&] { return server.hasPendingConnections(); }, 10000));
    QTcpSocket *peer = server.nextPendingConnection();
    FUZZ_CHECK(spinUntil([&] { return window.slot(1).mConnected || window.slot(1).isDone; }, 10000));

    QByteArray rest = fuzz::bytes(data, size);
    while (!rest.isEmpty() && peer->state() == QAbstractSocket::ConnectedState) {
        const QByteArray piece = fuzz::takePart(rest, '\xFE');
        peer->write(piece);
        peer->flush();
        spinUntil([&] { return peer->bytesToWrite() == 0; }, 10000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    peer->disconnectFromHost();

    // The batch ends with the connection and every record is delivered.
    const bool settled = spinUntil(
        [&] {
            window.slot(1).queue().deliverPending();
            return window.settled(1);
        },
        10000);
    FUZZ_CHECK(settled);
    FUZZ_CHECK(!window.slot(1).isLocked);
    for (const QStringList &row : window.rows)
        FUZZ_CHECK(!(row[13] == QStringLiteral("[Locked]") && row[15].isEmpty()));
    delete peer;
    window.slot(1).Disconnect();
    return 0;
}
