// The maker's web server under hostile clients: malformed and oversized
// requests, clients that never finish their request or never start TLS,
// reviews with SQL and HTML in their texts, and many submissions at once.
// The server answers each with a clear error or the right answer, stores
// every accepted review exactly once and as sent, and keeps serving.
#include "support/maker_server_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What came back on a connection of its own.
struct RawAnswer {
    int status = 0;      // 0: no HTTP status line
    QByteArray body;
    bool closed = false; // the server ended the connection
};

// Only a reply that starts with "HTTP/1." is parsed; anything else leaves status 0 and an empty
// body, so expectOutcome counts it as a refusal only when the server also closed the connection.
RawAnswer answerOf(const QByteArray &bytes, bool closed)
{
    RawAnswer answer;
    answer.closed = closed;
    if (bytes.startsWith("HTTP/1.")) {
        // The three characters after "HTTP/1.x " are the status: "HTTP/1.1 413 Payload..." gives
        // mid(9, 3) = "413", so 413; non-digits there make toInt give 0.
        answer.status = bytes.mid(9, 3).toInt();
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        // The body is every byte after the first blank line, taken raw with no decoding of any
        // transfer encoding; a head without a blank line yet gives an empty body.
        answer.body = end < 0 ? QByteArray() : bytes.mid(end + 4);
    }
    return answer;
}

// The server's idle time-out in these tests.
constexpr int kIdleSeconds = 3;

// A clear error, or the connection ended without an answer; where the
// request can be understood, the right answer to the version question.
enum class Outcome { ErrorOrClosed, ErrorClosedOrVersion };

// Every answer must be a refusal, or the exact version answer where that is allowed. No answer may
// carry "<script>" back, and none may be "1", the review form's answer for a stored review.
void expectOutcome(const RawAnswer &answer, Outcome allowed)
{
    // Status 0 on an open connection, which means nothing came within the wait, is not a refusal:
    // status 0 and closed passes, status 0 and open fails.
    const bool refused = answer.status >= 400 || (answer.status == 0 && answer.closed);
    // The version answer counts only when the case allows it and the body is exactly "3.9.0"; a
    // 200 with any other body fails.
    const bool answered = allowed == Outcome::ErrorClosedOrVersion && answer.status == 200 && answer.body == "3.9.0";
    EXPECT_TRUE(refused || answered) << "status " << answer.status << (answer.closed ? ", closed: " : ", open: ")
                                     << answer.body.left(60).constData();
    EXPECT_FALSE(answer.body.contains("<script>"));
    EXPECT_NE(answer.body, "1");
}

// Each test gets a freshly started server, or is skipped through the macro. m_base is read from
// the started server, so raw sockets reach the same host and port as the Qt requests.
class HostileClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the start so the server runs with it; the silent and unfinished clients of
        // SlowAndSilentClientsDoNotHoldUpOthers are only let go within their 30 s waits because
        // this is 3 s.
        m_server.setIdleTimeout(kIdleSeconds);
        START_MAKER_SERVER_OR_SKIP(m_server);
        m_server.trustInProcess();
        m_base = QUrl(m_server.baseUrl());
    }

    // Opens a TLS connection to the server (the caller owns it).
    std::unique_ptr<QSslSocket> connectEncrypted()
    {
        // Blocks up to 15 s for the handshake. On failure it adds a non-fatal failure but still
        // returns the socket, so callers cannot take encryption for granted.
        auto socket = std::make_unique<QSslSocket>();
        socket->connectToHostEncrypted(m_base.host(), quint16(m_base.port()));
        if (!socket->waitForEncrypted(15000))
            ADD_FAILURE() << "no TLS connection: " << socket->errorString().toStdString();
        return socket;
    }

    // Sends the bytes on a connection of its own and reads until a whole
    // reply has come or the server has closed the connection, at most
    // waitMs.
    RawAnswer exchange(const QByteArray &bytes, int waitMs = 20000)
    {
        // A fresh connection per call keeps one malformed request from affecting how the next is
        // read.
        std::unique_ptr<QSslSocket> socket = connectEncrypted();
        socket->write(bytes);
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        bool closed = false;
        // The state is checked before each read, so a close ends the loop at once and is reported.
        // If the time runs out while the connection is still open and no status has come, the
        // answer has status 0 and closed false.
        while (clock.elapsed() < waitMs) {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                closed = true;
                break;
            }
            socket->waitForReadyRead(50);
            received += socket->readAll();
            if (testenv::isWholeHttpAnswer(received))
                break;
        }
        // Picks up bytes that arrived together with the close or after the last pass.
        received += socket->readAll();
        return answerOf(received, closed);
    }

    // A plain request through Qt's network access, as Corvane sends it.
    QNetworkReply *send(const QString &pathAndQuery, const QByteArray &method = "GET",
                        const QByteArray &body = QByteArray(), const QByteArray &contentType = QByteArray(),
                        QNetworkAccessManager *network = nullptr)
    {
        // sendCustomRequest serves every method. A caller's own QNetworkAccessManager spreads
        // requests over separate pools of connections; otherwise m_network is used.
        QNetworkRequest request{QUrl(m_server.baseUrl() + pathAndQuery)};
        // A reply that stalls for 30 s ends with an error, so waitFor cannot block forever on a
        // silent server.
        request.setTransferTimeout(30000);
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        return (network ? network : &m_network)->sendCustomRequest(request, method, body);
    }

    // Each finished signal re-checks the whole set and quits once all are done. The check before
    // exec is needed because replies may have finished before their signals were connected; exec
    // would then never return. An empty vector returns at once.
    static void waitFor(const std::vector<QNetworkReply *> &replies)
    {
        QEventLoop loop;
        const auto allDone = [&] {
            for (QNetworkReply *reply : replies) {
                if (!reply->isFinished())
                    return false;
            }
            return true;
        };
        for (QNetworkReply *reply : replies)
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
                if (allDone())
                    loop.quit();
            });
        if (!allDone())
            loop.exec();
    }

    // Returns whatever body came, even on an error; an error without a body gives an empty array.
    QByteArray fetch(const QString &pathAndQuery)
    {
        QNetworkReply *reply = send(pathAndQuery);
        waitFor({reply});
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // The server still answers an ordinary request.
    void expectServing()
    {
        EXPECT_EQ(fetch(QStringLiteral("/pads/getversion.php?sku=7&os=linux")), "3.9.0");
    }

    // One part per field, then the closing delimiter. For example, {sku, 7} with boundary b gives
    // "--b\r\nContent-Disposition: form-data; name=\"sku\"\r\n\r\n7\r\n--b--\r\n".
    static QByteArray reviewBody(const QByteArray &boundary, const QList<QPair<QByteArray, QByteArray>> &fields)
    {
        QByteArray body;
        for (const auto &field : fields)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
                    + field.second + "\r\n";
        return body + "--" + boundary + "--\r\n";
    }

    // With a submission id, as the review form sends one with every attempt.
    QNetworkReply *postReview(const QByteArray &title, const QByteArray &text, const QByteArray &name = "Ann",
                              const QByteArray &email = "", QNetworkAccessManager *network = nullptr,
                              const QByteArray &submission = QByteArray())
    {
        const QByteArray boundary = "----FormBoundaryHostile0123456789";
        QList<QPair<QByteArray, QByteArray>> fields = {
            {"sku", "7"},         {"score", "4"},  {"title", title},     {"review", text},
            {"language", "US"},   {"name", name},  {"email", email},     {"source", "Corvane"},
            {"public", "1"}};
        // The submission id is sent only when given; ManySubmissionsAtOnceAreEachStoredOnce sends
        // the same id twice to stand for a retried form.
        if (!submission.isEmpty())
            fields.append({"submission", submission});
        return send(QStringLiteral("/store/add_rating_and_review.php"), "POST", reviewBody(boundary, fields),
                    "multipart/form-data; boundary=" + boundary, network);
    }

    // The stored reviews as title -> review text, read from the database.
    QMultiMap<QString, QStringList> storedReviews()
    {
        // Keyed by title, with review, name and email as the value. A QMultiMap keeps duplicate
        // titles, so a review stored twice shows up as a count of 2.
        QMultiMap<QString, QStringList> stored;
        const QString connection = QStringLiteral("hostile-clients-check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(m_server.databaseFile());
            // Read-only, so the check cannot change what the server stored.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open()) {
                ADD_FAILURE() << "cannot read the database";
            } else {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT title, review, name, email FROM reviews"));
                while (query.next())
                    stored.insert(query.value(0).toString(), {query.value(1).toString(), query.value(2).toString(),
                                                              query.value(3).toString()});
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return stored;
    }

    testenv::MakerWebServerFixture m_server;
    QNetworkAccessManager m_network;
    QUrl m_base;
};

} // namespace

// Each malformed request goes on its own connection, and afterwards an ordinary request must still
// be answered.
TEST_F(HostileClientsTest, MalformedRequestsGetAnErrorOrAClosedConnection)
{
    using O = Outcome;
    const QByteArray version = "GET /pads/getversion.php?sku=7&os=linux";
    // The version question may still be answered where the fault is one a lenient parser can pass
    // over (unknown version, a header without a colon). The binary case gives its length of 24
    // explicitly because the literal holds NUL bytes, which would otherwise end it early.
    const QList<std::tuple<const char *, QByteArray, Outcome>> requests = {
        {"no request line", "\r\n\r\n", O::ErrorOrClosed},
        {"garbage", "GARBAGE GARBAGE GARBAGE\r\n\r\n", O::ErrorOrClosed},
        {"binary and NUL bytes", QByteArray("\x00\x01\xff\xfe GET /\x00 HTTP/1.1\r\n\r\n", 24), O::ErrorOrClosed},
        {"unknown version", version + " HTTP/7.3\r\nHost: x\r\n\r\n", O::ErrorClosedOrVersion},
        {"unknown method", "BREW /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n\r\n", O::ErrorOrClosed},
        {"header without a colon", version + " HTTP/1.1\r\nHost x\r\n\r\n", O::ErrorClosedOrVersion},
        {"negative length",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", O::ErrorOrClosed},
        {"length that is no number",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Length: many\r\n\r\n", O::ErrorOrClosed},
        {"two lengths",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 9\r\n"
         "\r\nabc",
         O::ErrorOrClosed},
        {"chunk size that is no number",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         O::ErrorOrClosed},
        {"a body shorter than its length",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\nshort",
         O::ErrorOrClosed},
        {"path outside the downloads", "GET /downloads/7/..%2f..%2freviews.sqlite HTTP/1.1\r\nHost: x\r\n\r\n",
         O::ErrorOrClosed},
        {"SQL in a query",
         "GET /store/get_rating_and_review_data.php?sku=7'%20OR%20'1'='1 HTTP/1.1\r\nHost: x\r\n\r\n", O::ErrorOrClosed},
        {"HTML in a query",
         "GET /store/getnews.php?sku=<script>alert(1)</script>&fromversion=1 HTTP/1.1\r\nHost: x\r\n\r\n",
         O::ErrorOrClosed},
    };
    // SCOPED_TRACE labels each failure with the case's name.
    for (const auto &[name, bytes, outcome] : requests) {
        SCOPED_TRACE(name);
        expectOutcome(exchange(bytes), outcome);
    }
    expectServing();
}

TEST_F(HostileClientsTest, OversizedRequestsAreRefusedAndTheServerGoesOn)
{
    using O = Outcome;
    const QByteArray version = "GET /pads/getversion.php?sku=7&os=linux";
    // 2 MB lines, 200000 and 20000 repeated 11-byte headers (2.2 MB and 220 kB), and a 200000-byte
    // review body must be refused, while 90 headers must still be served.
    const QList<std::tuple<const char *, QByteArray, Outcome>> requests = {
        {"a 2 MB request line", version + QByteArray(2 * 1024 * 1024, '7') + " HTTP/1.1\r\n\r\n", O::ErrorOrClosed},
        {"a 2 MB header", version + " HTTP/1.1\r\nX-Big: " + QByteArray(2 * 1024 * 1024, 'b') + "\r\n\r\n",
         O::ErrorOrClosed},
        {"200000 headers", version + " HTTP/1.1\r\n" + QByteArray("X-Many: 1\r\n").repeated(200000) + "\r\n",
         O::ErrorOrClosed},
        {"20000 headers", version + " HTTP/1.1\r\n" + QByteArray("X-Many: 1\r\n").repeated(20000) + "\r\n",
         O::ErrorOrClosed},
        {"90 headers, under the cap", version + " HTTP/1.1\r\n" + QByteArray("X-Many: 1\r\n").repeated(90) + "\r\n",
         O::ErrorClosedOrVersion},
        {"a review body over the cap",
         "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
         "Content-Length: 200000\r\n\r\n"
             + QByteArray(200000, 'r'),
         O::ErrorOrClosed},
    };
    for (const auto &[name, bytes, outcome] : requests) {
        SCOPED_TRACE(name);
        expectOutcome(exchange(bytes), outcome);
    }
    expectServing();
    // "0.00;0" shows that none of the refused bodies became a stored review.
    EXPECT_EQ(fetch(QStringLiteral("/store/get_rating_and_review_data.php?sku=7")), "0.00;0");
}

TEST_F(HostileClientsTest, SlowAndSilentClientsDoNotHoldUpOthers)
{
    // Clients that never start TLS, and clients that start a request and
    // never finish it.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // Plain TCP connections that never start a TLS handshake.
    for (int i = 0; i < 30; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(m_base.host(), quint16(m_base.port()));
    }
    std::vector<std::unique_ptr<QSslSocket>> unfinished;
    for (int i = 0; i < 30; ++i) {
        unfinished.push_back(connectEncrypted());
        // Without its line end the request is never complete; flush pushes the fragment out now.
        unfinished.back()->write("GET /pads/getversion.php?sku=7&os=li");
        unfinished.back()->flush();
    }
    // Connected only after all 60 are created, so they are open together while others are served.
    for (auto &socket : silent)
        EXPECT_TRUE(socket->waitForConnected(10000));

    // Others are answered meanwhile, a client that drips its request too.
    expectServing();
    // The 61 bytes go one at a time, each waited out and followed by 10 ms, so the request takes
    // at least 0.6 s to arrive.
    std::unique_ptr<QSslSocket> drip = connectEncrypted();
    const QByteArray request = "GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n\r\n";
    for (char c : request) {
        drip->write(&c, 1);
        drip->waitForBytesWritten(1000);
        QThread::msleep(10);
    }
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Stops at a whole answer, after 20 s, or when the server closes the connection.
    while (!testenv::isWholeHttpAnswer(received) && clock.elapsed() < 20000 && drip->state() == QAbstractSocket::ConnectedState) {
        drip->waitForReadyRead(50);
        received += drip->readAll();
    }
    // Only the status and body are checked here, so the closed flag is not read from the socket.
    const RawAnswer answer = answerOf(received, false);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "3.9.0");

    // Each is let go once nothing has moved on its connection for the idle
    // time, whether it never started TLS or never finished its request.
    for (auto &socket : unfinished) {
        // Each gets up to 30 s to be let go; one already closed is not waited for.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForDisconnected(30000);
        EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
    }
    for (auto &socket : silent) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForDisconnected(30000);
        EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
    }
    expectServing();
}

TEST_F(HostileClientsTest, ReviewsWithSqlAndHtmlAreStoredAsSent)
{
    // Each row is title, review text, name and email, in the order postReview takes them.
    const QList<QList<QByteArray>> reviews = {
        {"Robert'); DROP TABLE reviews;--", "x' OR '1'='1", "O'Brien", "a@b.example' --"},
        {"<script>alert('title')</script>", "<b>bold</b> <img src=x onerror=alert(1)> &amp; &lt; \" '", "<i>Ann</i>",
         ""},
        {"Tab\tand line\nbreaks", "line one\r\nline two\n\tindented\\n not a break; -- comment", "Name; DELETE", ""},
        {"Percent %s %n %d and {{braces}}", "?, ?, :sku, $1", "%00", ""},
    };
    std::vector<QNetworkReply *> replies;
    for (const QList<QByteArray> &r : reviews)
        replies.push_back(postReview(r[0], r[1], r[2], r[3]));
    waitFor(replies);
    for (QNetworkReply *reply : replies) {
        // "1" is the review form's answer for a stored review.
        EXPECT_EQ(reply->readAll(), "1");
        reply->deleteLater();
    }

    const QMultiMap<QString, QStringList> stored = storedReviews();
    // Stops here if the count differs, since the lookups by title below would then mislead.
    ASSERT_EQ(stored.size(), reviews.size());
    for (const QList<QByteArray> &r : reviews) {
        const QString title = QString::fromUtf8(r[0]);
        ASSERT_EQ(stored.count(title), 1) << r[0].constData();
        EXPECT_EQ(stored.value(title), (QStringList{QString::fromUtf8(r[1]), QString::fromUtf8(r[2]),
                                                    QString::fromUtf8(r[3])}));
    }
    // Four reviews scored 4 give an average of "4.00" and a count of 4.
    EXPECT_EQ(fetch(QStringLiteral("/store/get_rating_and_review_data.php?sku=7")), "4.00;4");
}

TEST_F(HostileClientsTest, ManySubmissionsAtOnceAreEachStoredOnce)
{
    // Eight clients (six connections each at most), all sending at once.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    for (int i = 0; i < 8; ++i)
        clients.push_back(std::make_unique<QNetworkAccessManager>());
    std::vector<QNetworkReply *> replies;
    // Reviews 0, 5, …, 35 are each posted twice, from clients i % 8 and (i + 1) % 8 with the same
    // submission id: 48 posts for 40 reviews.
    constexpr int kReviews = 40;
    for (int i = 0; i < kReviews; ++i) {
        const QByteArray title = "Review number " + QByteArray::number(i);
        const QByteArray text = "Text " + QByteArray::number(i);
        const QByteArray id = "form-" + QByteArray::number(i);
        replies.push_back(postReview(title, text, "Ann", "", clients[size_t(i) % 8].get(), id));
        // Every fifth one sent twice at the same time by another client, as
        // a retry would (the same form: the same id).
        if (i % 5 == 0)
            replies.push_back(postReview(title, text, "Ann", "", clients[size_t(i + 1) % 8].get(), id));
    }
    waitFor(replies);
    for (QNetworkReply *reply : replies) {
        // The second post of a pair must also succeed and get "1", although only one row is kept
        // for it.
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        EXPECT_EQ(reply->readAll(), "1");
        reply->deleteLater();
    }
    const QMultiMap<QString, QStringList> stored = storedReviews();
    // 40 rows, although all 48 replies said "1".
    EXPECT_EQ(stored.size(), kReviews);
    for (int i = 0; i < kReviews; ++i) {
        const QString title = QStringLiteral("Review number %1").arg(i);
        EXPECT_EQ(stored.count(title), 1) << i;
        EXPECT_EQ(stored.value(title).value(0), QStringLiteral("Text %1").arg(i));
    }
    // Forty reviews, all scored 4: "4.00;40".
    EXPECT_EQ(fetch(QStringLiteral("/store/get_rating_and_review_data.php?sku=7")), "4.00;40");
    expectServing();
}
