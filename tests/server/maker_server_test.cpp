// The maker's web server over HTTPS, as its clients meet it: the real
// program on a loopback address with a certificate of the test authority.
#include "support/maker_server_fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The result of one request as fetch collects it; status stays 0 whenever the reply carries no
// HTTP status attribute, as on a failed TLS handshake, and sha256Header is empty when the answer
// has no X-Checksum-SHA256 header.
struct Answer {
    int status = 0; // 0: no HTTP answer
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray sha256Header;
};

// Sends one request with any method through the given manager and blocks in a local event loop
// until the reply finishes, then copies status, body, error and checksum header into an Answer.
// While it waits, other objects' signals and timers are delivered too.
Answer fetch(QNetworkAccessManager &network, const QString &url, const QByteArray &method = "GET",
             const QByteArray &body = QByteArray(), const QByteArray &contentType = QByteArray())
{
    QNetworkRequest request{QUrl(url)};
    // If no data moves for 20 s the reply is aborted with a time-out error, so the loop below
    // returns and the test fails instead of hanging.
    request.setTransferTimeout(20000);
    // A Content-Type header is sent only when one is given, so plain GETs go out without it.
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that had already finished would never emit finished again and exec would wait
    // forever; the check skips the loop in that case.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    // The attribute is invalid when no HTTP answer came, and toInt turns that into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    answer.sha256Header = reply->rawHeader("X-Checksum-SHA256");
    // The Answer holds copies of everything it needs, so the reply is freed on a later event-loop
    // pass.
    reply->deleteLater();
    return answer;
}

// Builds a multipart/form-data body in the list's order: each field becomes a part opened by "--"
// and the boundary, a Content-Disposition line naming it, a blank line and the raw value; the
// closing delimiter adds "--" after the boundary. Boundary "b" and the single field sku=7 give
// "--b\r\nContent-Disposition: form-data; name=\"sku\"\r\n\r\n7\r\n--b--".
QByteArray reviewBody(const QByteArray &boundary, const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
                + field.second + "\r\n";
    return body + "--" + boundary + "--";
}

// The nine fields of a valid review of product 7, in the form's order: sku comes first, which
// RefusedReviewsAreNotStored uses to drop it with mid(1), and review comes before email, which the
// two-long-fields case uses. Name and email are empty and the review text holds a newline.
QList<QPair<QByteArray, QByteArray>> review(const QByteArray &score, const QByteArray &title)
{
    return {{"sku", "7"},       {"score", score},      {"title", title},    {"review", "Works well.\nThanks"},
            {"language", "US"}, {"name", ""},          {"email", ""},       {"source", "Corvane"},
            {"public", "1"}};
}

// The same with the submission id its form sends with every attempt.
QList<QPair<QByteArray, QByteArray>> review(const QByteArray &score, const QByteArray &title, const QByteArray &id)
{
    // The submission pair is appended as the tenth and last field.
    return review(score, title) << qMakePair(QByteArray("submission"), id);
}

// Takes the list by value, so the caller's copy is untouched; every field with that name gets the
// new value, and a name not in the list leaves it unchanged rather than adding a field.
QList<QPair<QByteArray, QByteArray>> withField(QList<QPair<QByteArray, QByteArray>> fields, const QByteArray &name,
                                               const QByteArray &value)
{
    for (auto &field : fields) {
        if (field.first == name)
            field.second = value;
    }
    return fields;
}

// A TLS connection of the test's own to the server, offering the
// application protocols given in the handshake (none: no offer); null, with a
// failure, when the handshake does not complete.
std::unique_ptr<QSslSocket> connectTo(const QString &baseUrl, const QList<QByteArray> &protocols = {})
{
    // Starts from the default TLS configuration and changes only the offered protocols, then waits
    // up to 10 s for the handshake.
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setAllowedNextProtocols(protocols);
    socket->setSslConfiguration(tls);
    const QUrl base(baseUrl);
    socket->connectToHostEncrypted(base.host(), quint16(base.port()));
    // ADD_FAILURE records the failure without leaving the test, so each caller decides whether to
    // stop (ASSERT_TRUE) or go on (continue).
    if (!socket->waitForEncrypted(10000)) {
        ADD_FAILURE() << "no TLS connection: " << socket->errorString().toStdString();
        return nullptr;
    }
    return socket;
}

// What came back on a connection: the bytes read until a whole answer had
// come (or, with untilEnd, until the server ended the connection), within
// the time.
struct Received {
    // Everything read from the socket: possibly a partial answer, or several answers one after
    // another.
    QByteArray bytes;
    bool ended = false; // the server ended the connection
};

// Polls the socket until ms milliseconds have passed, reading whatever arrived each round. It
// stops early when the socket leaves the connected state, marking ended, or, when untilEnd is
// false, as soon as the bytes hold a whole answer. With untilEnd the only early stop is a close,
// so ended == false after the full wait means the connection was still open.
Received receive(QSslSocket &socket, bool untilEnd, int ms)
{
    Received received;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // Bytes are read before the state is checked, so data that came just ahead of the close is
        // kept.
        received.bytes += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState) {
            received.ended = true;
            break;
        }
        if (!untilEnd && testenv::isWholeHttpAnswer(received.bytes))
            break;
        // Waiting at most 20 ms keeps the time limit checked often even when nothing arrives.
        socket.waitForReadyRead(20);
    }
    // A last read picks up bytes that arrived during the final wait.
    received.bytes += socket.readAll();
    return received;
}

// Returns everything after the first blank line, including any bytes of a later answer, which lets
// callers check that nothing followed the body; without a header end it returns an empty array.
// For "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n3.9.0" it returns "3.9.0".
QByteArray bodyOf(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

// The bodies of the whole answers at the start of the bytes, in order.
QList<QByteArray> bodiesOf(QByteArray bytes)
{
    // While the front of the bytes holds a whole answer, the Content-Length line of its header
    // block, matched without regard to case, gives the body size. That many bytes after the blank
    // line are taken, and the answer is removed. An answer without Content-Length yields an empty
    // body, and a partial answer left at the end is not returned.
    QList<QByteArray> bodies;
    while (testenv::isWholeHttpAnswer(bytes)) {
        const qsizetype end = bytes.indexOf("\r\n\r\n") + 4;
        qint64 length = 0;
        for (const QByteArray &line : bytes.left(end).split('\n')) {
            // Each line still ends in "\r" after splitting on '\n'; mid(15) skips the 15
            // characters of "content-length:" and trimmed drops the spaces and the "\r".
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        bodies.append(bytes.mid(end, length));
        bytes.remove(0, end + length);
    }
    return bodies;
}

// A review as a client sends it on a connection of its own.
QByteArray reviewRequest(const QList<QPair<QByteArray, QByteArray>> &fields)
{
    // Content-Length counts the body's bytes exactly, so the server can tell where a request
    // written right behind this one begins.
    const QByteArray boundary = "----FormBoundaryRawRawRawRawRawRawRaw";
    const QByteArray body = reviewBody(boundary, fields);
    // No Connection header is sent, so under HTTP/1.1 the connection stays open by default after
    // this request.
    return "POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary="
           + boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Each test gets a new fixture object, with its own server and network manager; the tests expect
// an empty review store at their start (rating "0.00;0").
class MakerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts the server or skips the test, then calls trustInProcess before any request is
        // made.
        START_MAKER_SERVER_OR_SKIP(m_server);
        m_server.trustInProcess();
    }

    Answer get(const QString &pathAndQuery) { return fetch(m_network, m_server.baseUrl() + pathAndQuery); }
    // The boundary goes into the Content-Type header as well as the body so the server can split
    // the parts; tests vary it between attempts that must count as the same review.
    Answer postReview(const QList<QPair<QByteArray, QByteArray>> &fields, const QByteArray &boundary)
    {
        return fetch(m_network, m_server.baseUrl() + QStringLiteral("/store/add_rating_and_review.php"), "POST",
                     reviewBody(boundary, fields), "multipart/form-data; boundary=" + boundary);
    }
    // The rating answer is "average;count" with two decimals: scores 4 and 1 give "2.50;2".
    QByteArray rating() { return get(QStringLiteral("/store/get_rating_and_review_data.php?sku=7")).body; }
    // The stored reviews' titles, in the order they were stored.
    QStringList storedTitles()
    {
        // Reads the fixture's SQLite file directly under a connection name of its own. The inner
        // block destroys the handle and the query before removeDatabase, since Qt warns when a
        // connection still in use is removed. A database that cannot be opened records a failure
        // and yields an empty list.
        QStringList titles;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("review-check"));
            db.setDatabaseName(m_server.databaseFile());
            if (!db.open()) {
                ADD_FAILURE() << "cannot read the database";
            } else {
                QSqlQuery query(QStringLiteral("SELECT title FROM reviews ORDER BY id"), db);
                while (query.next())
                    titles.append(query.value(0).toString());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("review-check"));
        return titles;
    }

    // Declared before m_network, so the manager is destroyed first, before the server it talks to.
    testenv::MakerWebServerFixture m_server;
    QNetworkAccessManager m_network;
};

} // namespace

TEST_F(MakerServerTest, VersionAndDownloadOfEachSystem)
{
    Answer version = get(QStringLiteral("/pads/getversion.php?sku=7&os=linux"));
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body, "3.9.0");
    EXPECT_EQ(get(QStringLiteral("/pads/getversion.php?sku=7&os=mac")).body, "3.8.7") << "the product's own file";
    // An unknown product gets 404 with the body "ERROR".
    const Answer unknown = get(QStringLiteral("/pads/getversion.php?sku=8&os=linux"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, "ERROR");

    // The body is the file's full address under /downloads/7/, and the checksum header must carry
    // the SHA-256 of the exact bytes the fixture wrote.
    const Answer address = get(QStringLiteral("/pads/download.php?sku=7&lang=US&os=linux"));
    ASSERT_EQ(address.status, 200);
    EXPECT_EQ(address.body, (m_server.baseUrl() + QStringLiteral("/downloads/7/") + m_server.downloadFileName()).toUtf8());
    const QByteArray bytes = m_server.downloadBytes();
    // toHex yields lowercase hex and the comparison is exact, so the header must be in lowercase.
    EXPECT_EQ(address.sha256Header, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The address is fetched as given, so it must point at this same server.
    const Answer file = fetch(m_network, QString::fromUtf8(address.body));
    EXPECT_EQ(file.status, 200);
    EXPECT_TRUE(file.body == bytes) << "the file arrives whole";
    EXPECT_EQ(get(QStringLiteral("/pads/download.php?sku=7&lang=US&os=mac")).status, 404) << "no file for that system";
    // An escaped "../" path reaching two folders up must not be served.
    EXPECT_EQ(get(QStringLiteral("/downloads/7/..%2F..%2Freviews.sqlite")).status, 404);
}

TEST_F(MakerServerTest, PagesOfTheWebWindows)
{
    // The news page lists the versions after fromversion up to toversion: 3.9.0 appears, while
    // 3.8.7, the running one, does not. An empty fromversion lets older versions such as 3.8.6
    // appear.
    const Answer news =
        get(QStringLiteral("/store/getnews.php?sku=7&fromversion=3.8.7&toversion=3.9.0&output=html"));
    EXPECT_EQ(news.status, 200);
    EXPECT_TRUE(news.body.contains("Version 3.9.0")) << news.body.constData();
    EXPECT_FALSE(news.body.contains("Version 3.8.7")) << "only the versions after the running one";
    EXPECT_TRUE(get(QStringLiteral("/store/getnews.php?sku=7&fromversion=&toversion=3.8.7&output=html"))
                    .body.contains("Version 3.8.6"));

    const Answer license = get(QStringLiteral("/site/support/us/common/license_agreement.php?sku=7&output=html"));
    EXPECT_EQ(license.status, 200);
    EXPECT_TRUE(license.body.contains("License Agreement"));
    // An empty sku finds no license page.
    EXPECT_EQ(get(QStringLiteral("/site/support/us/common/license_agreement.php?sku=&output=html")).status, 404);

    const Answer chat = get(QStringLiteral("/store/brevo_embedded_support_chat.php"));
    EXPECT_EQ(chat.status, 200);
    EXPECT_TRUE(chat.body.contains("id=\"composer\""));
    EXPECT_EQ(get(QStringLiteral("/no/such/page.php")).status, 404);
}

TEST_F(MakerServerTest, AReviewIsStoredOnceAndCountsInTheRating)
{
    // Scores are averaged over stored reviews: the retry with the same id leaves one review of 4,
    // giving "4.00;1". A second review of 1 then gives (4 + 1) / 2 = 2.50 over two.
    EXPECT_EQ(rating(), "0.00;0");
    const QByteArray id = "0f6d1c3e-8a2b-4c55-9e7d-2b1a4c6e8f00";
    const Answer first = postReview(review("4", "Nice", id), "----FormBoundaryAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(first.status, 200);
    // The retry below is still answered "1", so a client that repeats a request sees success.
    EXPECT_EQ(first.body, "1");
    // The same review sent again (a retried request, with a new boundary).
    EXPECT_EQ(postReview(review("4", "Nice", id), "----FormBoundaryBBBBBBBBBBBBBBBBBBBBBB").body, "1");
    EXPECT_EQ(rating(), "4.00;1");
    EXPECT_EQ(postReview(review("1", "Bad"), "----FormBoundaryCCCCCCCCCCCCCCCCCCCCCC").body, "1");
    EXPECT_EQ(rating(), "2.50;2");
}

TEST_F(MakerServerTest, ReviewsThatSayTheSameAreEachStoredAndARetryByItsIdOnce)
{
    const QByteArray b = "----FormBoundaryEEEEEEEEEEEEEEEEEEEEEE";
    // Two users' anonymous five stars without a word, from clients that send
    // no submission id: two reviews.
    auto silent = withField(withField(review("5", ""), "review", ""), "public", "0");
    EXPECT_EQ(postReview(silent, b).body, "1");
    EXPECT_EQ(postReview(silent, b).body, "1");
    EXPECT_EQ(rating(), "5.00;2");
    // The same from two forms (two ids): two reviews.
    EXPECT_EQ(postReview(silent << qMakePair(QByteArray("submission"), QByteArray("form-one")), b).body, "1");
    // The << above appended the submission pair to silent itself, not to a copy, so last() is that
    // pair and the next post differs only in its id.
    silent.last().second = "form-two";
    EXPECT_EQ(postReview(silent, b).body, "1");
    EXPECT_EQ(rating(), "5.00;4");
    // One form's attempts (one id): one review, as the last attempt sent it.
    EXPECT_EQ(postReview(review("2", "First try", "form-three"), b).body, "1");
    EXPECT_EQ(postReview(review("3", "Second try", "form-three"), b).body, "1");
    EXPECT_EQ(rating(), "4.60;5");
    // The four silent reviews have empty titles, and form-three's review carries the second
    // attempt's title.
    EXPECT_EQ(storedTitles(), (QStringList{QString(), QString(), QString(), QString(), QStringLiteral("Second try")}));
    // An id that is no plain word is refused.
    for (const QByteArray &id : {QByteArray(""), QByteArray("a b"), QByteArray("<id>"), QByteArray(65, 'a')})
        EXPECT_EQ(postReview(review("1", "Odd id", id), b).body, "0") << id.constData();
    // None of the odd ids added a review: an empty submission field is refused, while a form
    // without the field is accepted.
    EXPECT_EQ(rating(), "4.60;5");
}

// For each limited field, limit + 1 two-byte characters are refused with 400 and a body naming the
// field and its limit, while exactly limit characters pass. Title's 200 "é" are 400 bytes yet
// accepted, so the limits count characters, not bytes.
TEST_F(MakerServerTest, AFieldLongerThanTheFormAllowsIsNamedInTheRefusal)
{
    const QByteArray b = "----FormBoundaryFFFFFFFFFFFFFFFFFFFFFF";
    const auto fields = review("3", "T");
    // Field, its limit; "é" is one character in two bytes.
    const QList<QPair<QByteArray, int>> limits = {{"title", 200}, {"review", 10000}, {"name", 100}, {"email", 254}};
    for (const auto &[name, limit] : limits) {
        SCOPED_TRACE(name.constData());
        const Answer over = postReview(withField(fields, name, QByteArray("\xc3\xa9").repeated(limit + 1)), b);
        EXPECT_EQ(over.status, 400);
        EXPECT_EQ(over.body, "0;too-long;" + name + ';' + QByteArray::number(limit));
        EXPECT_EQ(postReview(withField(fields, name, QByteArray("\xc3\xa9").repeated(limit)), b).body, "1");
    }
    // Two fields too long: the first in the form's order is named.
    EXPECT_EQ(postReview(withField(withField(fields, "email", QByteArray(300, 'e')), "review", QByteArray(12000, 'r')), b)
                  .body,
              "0;too-long;review;10000");
    // Only the four at-limit posts were stored, each scoring 3, so "3.00;4"; in the two-field case
    // review is named because it precedes email in review()'s order.
    EXPECT_EQ(rating(), "3.00;4");
}

TEST_F(MakerServerTest, RefusedReviewsAreNotStored)
{
    const QByteArray b = "----FormBoundaryDDDDDDDDDDDDDDDDDDDDDD";
    // Shadows the namespace-level withField so each case starts from a valid five-star review and
    // changes one field; ::withField reaches the outer function.
    const auto withField = [](QByteArray name, QByteArray value) { return ::withField(review("5", "T"), name, value); };
    // (A field that is too long is refused with its name, below.)
    const QList<QList<QPair<QByteArray, QByteArray>>> refused = {
        withField("score", "6"),
        withField("score", "0"),
        withField("score", ""),
        withField("score", "4.5"),
        withField("sku", "8"),
        withField("public", "yes"),
        withField("review", "\xff\xfe not UTF-8"),
        withField("title", "Cut short \xc3"),
        review("5", "T").mid(1), // no sku at all
    };
    // Each refusal answers "0". The cases cover scores of 6 and 0, an empty score, a fractional
    // score, an unknown product, the public flag "yes", bytes that are not UTF-8, a two-byte
    // sequence cut off after its first byte, and a form with no sku.
    for (const auto &fields : refused)
        EXPECT_EQ(postReview(fields, b).body, "0");
    // A body over the cap.
    const Answer large = postReview(withField("review", QByteArray(70 * 1024, 'x')), b);
    EXPECT_EQ(large.body, "0");
    EXPECT_EQ(large.status, 413);
    // Not a form at all.
    EXPECT_EQ(fetch(m_network, m_server.baseUrl() + QStringLiteral("/store/add_rating_and_review.php"), "POST",
                    "sku=7&score=5", "application/x-www-form-urlencoded")
                  .body,
              "0");
    // No refused request, the URL-encoded one included, stored a review.
    EXPECT_EQ(rating(), "0.00;0");
}

TEST_F(MakerServerTest, SupportChatMessagesAreStored)
{
    const QString url = m_server.baseUrl() + QStringLiteral("/store/support_chat_message.php");
    // The answer counts the conversation's messages so far, here 1, and promises a reply by e-mail
    // because an address came with the message.
    const Answer sent = fetch(m_network, url, "POST", "conversation=abc123&email=me%40example.org&message=Hello%20there",
                              "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.status, 200);
    EXPECT_TRUE(sent.body.contains("\"messages\":1")) << sent.body.constData();
    EXPECT_TRUE(sent.body.contains("We answer by e-mail")) << sent.body.constData();
    const Answer again =
        fetch(m_network, url, "POST", "conversation=abc123&message=Again", "application/x-www-form-urlencoded");
    // Without an email field the same conversation reaches 2 messages, and the answer asks for an
    // address instead.
    EXPECT_TRUE(again.body.contains("\"messages\":2"));
    EXPECT_TRUE(again.body.contains("Leave your e-mail address")) << "no address, no answer promised";
    // A browser's form: blanks as "+", a "+" as "%2B"; markup is stored as text.
    EXPECT_EQ(fetch(m_network, url, "POST", "conversation=abc123&message=Does+it+run+on+%3Cb%3EDebian%3C%2Fb%3E%3F+%2B1",
                    "application/x-www-form-urlencoded")
                  .status,
              200);
    // What is not UTF-8 is refused, as the review form's fields are, and not stored.
    for (const QByteArray &body : {QByteArray("conversation=abc123&message=Caf%E9"),
                                   QByteArray("conversation=abc123&message=%FF%FE+there"),
                                   QByteArray("conversation=abc123&message=Hi&email=me%C3%40example.org"),
                                   QByteArray("conversation=abc123&message=Raw+\xff+byte")}) {
        // The bodies put invalid UTF-8 in the message, in the e-mail address, and as a raw
        // unencoded byte. Each is refused with 400 and "ERROR", whichever field holds it.
        const Answer refused = fetch(m_network, url, "POST", body, "application/x-www-form-urlencoded");
        EXPECT_EQ(refused.status, 400) << body.constData();
        EXPECT_EQ(refused.body, "ERROR") << body.constData();
    }
    {
        // The inner block frees the handle and the query before removeDatabase, as storedTitles
        // does. Exactly three messages means none of the refused bodies was stored: "+" became a
        // blank, "%2B" a plus, and the markup stayed as text.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("chat-check"));
        database.setDatabaseName(m_server.databaseFile());
        ASSERT_TRUE(database.open());
        QSqlQuery query(QStringLiteral("SELECT message FROM support_messages ORDER BY id"), database);
        QStringList messages;
        while (query.next())
            messages.append(query.value(0).toString());
        EXPECT_EQ(messages, (QStringList{QStringLiteral("Hello there"), QStringLiteral("Again"),
                                         QStringLiteral("Does it run on <b>Debian</b>? +1")}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("chat-check"));
    // A conversation id containing "/" is refused, as is a message that is only a blank.
    EXPECT_EQ(fetch(m_network, url, "POST", "conversation=a%2Fb&message=x", "application/x-www-form-urlencoded").status,
              400);
    EXPECT_EQ(fetch(m_network, url, "POST", "conversation=abc&message=%20", "application/x-www-form-urlencoded").status,
              400);
}

TEST_F(MakerServerTest, OnlyAClientThatTrustsTheAuthorityGetsAnAnswer)
{
    // This request's configuration replaces the trusted authorities with the system's own, and the
    // handshake is expected to fail with no HTTP status. fetch is not used because it takes no TLS
    // configuration.
    QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux"))};
    QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    system.setCaCertificates(QSslConfiguration::systemCaCertificates());
    request.setSslConfiguration(system);
    QNetworkReply *reply = m_network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
    EXPECT_FALSE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    reply->deleteLater();
}

TEST(MakerServerIdle, AConnectionLeftIdleIsClosedWhileAServedOneStays)
{
    testenv::MakerWebServerFixture server;
    // Set before start so the started server uses this idle time-out; the checks below allow
    // between one and twenty seconds for the close.
    server.setIdleTimeout(2);
    START_MAKER_SERVER_OR_SKIP(server);
    server.trustInProcess();
    const QUrl base(server.baseUrl());
    // Takes the socket by reference because the sockets here live on the stack; each uses the
    // default TLS configuration and offers no protocols.
    const auto connectTo = [&base](QSslSocket &socket) {
        socket.connectToHostEncrypted(base.host(), quint16(base.port()));
        return socket.waitForEncrypted(10000);
    };
    // One says nothing, one sends half a request and stops.
    QSslSocket silent, halfway;
    ASSERT_TRUE(connectTo(silent)) << silent.errorString().toStdString();
    ASSERT_TRUE(connectTo(halfway)) << halfway.errorString().toStdString();
    // Headers without the closing blank line: a request that never completes.
    halfway.write("GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n");
    ASSERT_TRUE(halfway.waitForBytesWritten(5000));
    QElapsedTimer clock;
    clock.start();
    // The state is checked first because waitForDisconnected on a socket that is already
    // unconnected does not report the close as success.
    EXPECT_TRUE(silent.state() == QAbstractSocket::UnconnectedState || silent.waitForDisconnected(20000));
    EXPECT_TRUE(halfway.state() == QAbstractSocket::UnconnectedState || halfway.waitForDisconnected(20000));
    // The clock started only after both connections were made and written, so at least a second
    // shows the close waited for the idle time.
    EXPECT_GE(clock.elapsed(), 1000) << "closed for being idle, not at once";
    // Blank lines between requests are no use of the connection either.
    QSslSocket blanks;
    ASSERT_TRUE(connectTo(blanks)) << blanks.errorString().toStdString();
    clock.restart();
    // A blank line goes out about every 200 ms; if each one reset the idle time, the connection
    // would stay open to the 20 s limit and the check below would fail.
    while (blanks.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
        blanks.write("\r\n");
        blanks.waitForDisconnected(200);
    }
    EXPECT_NE(blanks.state(), QAbstractSocket::ConnectedState) << "still open after sending blank lines for 20 s";
    // A client that goes on using its connection is served all along.
    QNetworkAccessManager network;
    // Three requests back to back through one manager, each answered normally.
    for (int i = 0; i < 3; ++i) {
        const Answer answer = fetch(network, server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux"));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "3.9.0");
    }
}

// Resident memory of a process, in bytes (0 when unknown).
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

TEST(MakerServerDownloads, FilesGoOutAPieceAtATimeNotWholeInMemoryAndALeavingClientHarmsNoOne)
{
    constexpr qint64 kSize = 24 * 1024 * 1024;
    testenv::MakerWebServerFixture server;
    QString whyNot;
    // The download file is made kSize bytes, as the Content-Length check below expects; a failed
    // start skips the test with the reason given.
    if (!server.start(&whyNot, kSize))
        GTEST_SKIP() << "no maker's web server: " << whyNot.toStdString();
    server.trustInProcess();
    QNetworkAccessManager network;
    const QString address = server.baseUrl() + QStringLiteral("/downloads/7/") + server.downloadFileName();
    // The baseline is taken after one request has been served, so it already includes what serving
    // a first answer costs.
    ASSERT_EQ(fetch(network, server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux")).status, 200);
    const qint64 before = residentBytes(server.processId());
    ASSERT_GT(before, 0);
    // Three clients that take their first bytes, then take nothing more for now.
    QList<QNetworkReply *> replies;
    for (int i = 0; i < 3; ++i) {
        QNetworkRequest request{QUrl(address)};
        request.setTransferTimeout(60000);
        QNetworkReply *reply = network.get(request);
        // With its read buffer capped at 64 KiB, each reply stops taking data from its connection
        // once full, so every download stalls with most of the file not yet sent.
        reply->setReadBufferSize(64 * 1024);
        replies.append(reply);
    }
    QEventLoop loop;
    QTimer poll;
    // Every 20 ms checks whether all three have bytes waiting; otherwise a 60 s single shot ends
    // the wait and the assertions below fail.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->bytesAvailable() > 0; }))
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    poll.stop();
    for (QNetworkReply *reply : replies) {
        ASSERT_GT(reply->bytesAvailable(), 0) << "every download has begun";
        EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), kSize);
    }
    // Measured while all three downloads are stalled; growth must stay below one file's size for
    // the three together.
    const qint64 during = residentBytes(server.processId());
#ifndef __SANITIZE_ADDRESS__
    // (Under AddressSanitizer the server's shadow memory and its quarantine of
    // freed blocks make this figure say nothing.)
    EXPECT_LT(during - before, kSize) << "the server holds " << (during - before) / 1024 << " KiB more";
#else
    (void)during;
#endif
    // One client leaves in the middle; the others take the whole file, byte for byte.
    QNetworkReply *leaving = replies.takeFirst();
    leaving->abort();
    leaving->deleteLater();
    // Running digest and byte count for one reply; each sits behind a unique_ptr, so the pointer
    // its lambda captures stays valid when the vector grows.
    struct Taken {
        QCryptographicHash hash{QCryptographicHash::Sha256};
        qint64 total = 0;
    };
    std::vector<std::unique_ptr<Taken>> taken;
    for (QNetworkReply *reply : replies) {
        taken.push_back(std::make_unique<Taken>());
        Taken *into = taken.back().get();
        const auto take = [reply, into] {
            const QByteArray data = reply->readAll();
            into->hash.addData(data);
            into->total += data.size();
        };
        // The reply's buffer is already full, so no new data and no readyRead would come until it
        // is read once here. finished also drains, so the last bytes are counted, and using the
        // reply as context drops both connections when the reply is deleted.
        take();
        QObject::connect(reply, &QIODevice::readyRead, reply, take);
        QObject::connect(reply, &QNetworkReply::finished, reply, take);
    }
    QEventLoop done;
    QTimer check;
    // Checks every 20 ms whether both remaining replies have finished, with a 120 s limit.
    QObject::connect(&check, &QTimer::timeout, &done, [&] {
        if (std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); }))
            done.quit();
    });
    check.start(20);
    QTimer::singleShot(120000, &done, &QEventLoop::quit);
    done.exec();
    check.stop();
    const QByteArray expected = QCryptographicHash::hash(server.downloadBytes(), QCryptographicHash::Sha256);
    // i indexes replies and taken alike, because taken was filled in the order of replies.
    for (int i = 0; i < replies.size(); ++i) {
        EXPECT_TRUE(replies[i]->isFinished());
        EXPECT_EQ(replies[i]->error(), QNetworkReply::NoError);
        EXPECT_EQ(taken[i]->total, kSize);
        EXPECT_EQ(taken[i]->hash.result(), expected);
        replies[i]->deleteLater();
    }
    // The server still answers after a client left in the middle of a download.
    EXPECT_EQ(fetch(network, server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux")).body, "3.9.0");
}

TEST_F(MakerServerTest, AConnectionThatSendsTooMuchIsClosed)
{
    QSslSocket socket;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    socket.setSslConfiguration(configuration);
    const QUrl base(m_server.baseUrl());
    socket.connectToHostEncrypted(base.host(), quint16(base.port()));
    ASSERT_TRUE(socket.waitForEncrypted(10000)) << socket.errorString().toStdString();
    // The header announces 64000000 bytes, and the loop below writes 64 KiB at a time until the
    // server closes, the announced amount is written, or 20 s pass.
    socket.write("POST /store/add_rating_and_review.php HTTP/1.1\r\nHost: x\r\nContent-Length: 64000000\r\n"
                 "Content-Type: multipart/form-data; boundary=x\r\n\r\n");
    // Far more than loopback's socket buffers hold, so the client cannot
    // have handed over the whole body by the time the server ends the
    // connection after its first mebibyte.
    constexpr qint64 kAnnounced = 64000000;
    const QByteArray chunk(64 * 1024, 'x');
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (socket.state() == QAbstractSocket::ConnectedState && sent < kAnnounced && clock.elapsed() < 20000) {
        // sent counts bytes handed to the socket, not bytes the server has read.
        sent += socket.write(chunk);
        socket.waitForBytesWritten(1000);
        // A short wait for reads lets the socket notice the server's close between writes.
        socket.waitForReadyRead(10);
    }
    // The server ends the connection soon after the first mebibyte.
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(5000);
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    // Fewer bytes than announced were handed over, so the close came before the body was complete.
    EXPECT_LT(sent, kAnnounced);
}

TEST_F(MakerServerTest, OthersAreServedWhileANewDownloadFileIsHashed)
{
    // A new download file large enough that reading it for its digest takes
    // a while (sparse: it takes no room on the disk).
    constexpr qint64 kSize = 256 * 1024 * 1024;
    // A 256 MiB file made by resizing an empty one; writeData then points the linux download at
    // it, so the next download-address request must compute its digest first.
    QFile big(m_server.dataFolder() + QStringLiteral("/7/files/Corvane-big.tar.gz"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(kSize));
    big.close();
    ASSERT_TRUE(m_server.writeData(QStringLiteral("7/download-linux.txt"), "Corvane-big.tar.gz\n"));

    // The first client asks for the download address; its request is with
    // the server before the second client even connects.
    const QUrl base(m_server.baseUrl());
    QSslSocket first;
    first.connectToHostEncrypted(base.host(), quint16(base.port()));
    ASSERT_TRUE(first.waitForEncrypted(10000)) << first.errorString().toStdString();
    first.write("GET /pads/download.php?sku=7&lang=US&os=linux HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(first.waitForBytesWritten(10000));
    QByteArray firstAnswer;
    // Collects the first socket's bytes whenever it emits readyRead, including while the event
    // loop below waits for the second client.
    QObject::connect(&first, &QIODevice::readyRead, &first, [&] { firstAnswer += first.readAll(); });

    // The second is answered while the first still waits for its digest.
    QNetworkRequest request{QUrl(m_server.baseUrl() + QStringLiteral("/pads/getversion.php?sku=7&os=linux"))};
    request.setTransferTimeout(60000);
    QNetworkReply *second = m_network.get(request);
    QEventLoop loop;
    QObject::connect(second, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The same wait as in fetch: the second request goes through the manager while the first's
    // answer is still pending.
    if (!second->isFinished())
        loop.exec();
    EXPECT_EQ(second->readAll(), "3.9.0");
    second->deleteLater();
    // No header end in the first's bytes means its answer had not begun when the second's had
    // ended.
    EXPECT_FALSE(firstAnswer.contains("\r\n\r\n")) << "the first was answered before the second";

    // Then the first gets its address, with the digest of the file's bytes.
    QElapsedTimer clock;
    clock.start();
    // waitForReadyRead also emits readyRead, so the collecting lambda keeps filling firstAnswer;
    // the loop ends when the file name shows up, the server closes, or two minutes pass.
    while (!firstAnswer.contains("Corvane-big.tar.gz") && first.state() == QAbstractSocket::ConnectedState
           && clock.elapsed() < 120000)
        first.waitForReadyRead(100);
    EXPECT_TRUE(firstAnswer.startsWith("HTTP/1.1 200")) << firstAnswer.left(80).constData();
    // The body is the address alone, so the answer ends in the file's path.
    EXPECT_TRUE(firstAnswer.endsWith("/downloads/7/Corvane-big.tar.gz"));
    QCryptographicHash expected(QCryptographicHash::Sha256);
    // addData reads the file to compute the digest the header must carry.
    ASSERT_TRUE(big.open(QIODevice::ReadOnly) && expected.addData(&big));
    // Lowercasing the whole answer matches the header name in any case the server writes it; the
    // hex digest is already lowercase.
    EXPECT_TRUE(firstAnswer.toLower().contains("x-checksum-sha256: " + expected.result().toHex()));
}

TEST_F(MakerServerTest, AConnectionIsClosedAfterTheAnswerWhenTheRequestAsksForIt)
{
    // The server's idle time-out is a minute: a connection that ends within
    // seconds was closed for its request, each once the whole answer is out,
    // also where the answer comes later (the download address after the
    // file's digest) or a piece at a time (the file).
    const QByteArray file = "/downloads/7/" + m_server.downloadFileName().toUtf8();
    const QByteArray version = "/pads/getversion.php?sku=7&os=linux";
    const QByteArray address = "/pads/download.php?sku=7&lang=US&os=linux";
    struct Case {
        const char *name;
        QByteArray request;
        QByteArray body; // the answer's body, whole
    };
    // Each case pairs a request that asks to close with the exact body its answer must have: close
    // in the Connection header (also in capitals among other tokens), HTTP/1.0 without keep-alive,
    // the download address, and the whole file.
    const QList<Case> cases = {
        {"Connection: close", "GET " + version + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "3.9.0"},
        {"close among other options, in capitals",
         "GET " + version + " HTTP/1.1\r\nHost: x\r\nConnection: X-Other , CLOSE\r\n\r\n", "3.9.0"},
        {"HTTP/1.0", "GET " + version + " HTTP/1.0\r\nHost: x\r\n\r\n", "3.9.0"},
        {"the download address", "GET " + address + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         m_server.baseUrl().toUtf8() + file},
        {"the file, over HTTP/1.0", "GET " + file + " HTTP/1.0\r\n\r\n", m_server.downloadBytes()},
    };
    // Each alone, and with a review sent right behind it in the same write:
    // nothing after a request that asks to close is carried out or answered.
    const QByteArray review = reviewRequest(::review("5", "Sent after a close"));
    // Each case is tried alone and then with a review written behind it; receive waits the full 3
    // s unless the server closes, so ended shows the close came within that time.
    for (const Case &c : cases) {
        for (const bool followed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (followed ? ", a review behind it" : ""));
            std::unique_ptr<QSslSocket> socket = connectTo(m_server.baseUrl());
            ASSERT_TRUE(socket);
            socket->write(followed ? c.request + review : c.request);
            const Received received = receive(*socket, true, 3000);
            EXPECT_TRUE(received.ended) << "the connection ends after the answer";
            // The answer starts "HTTP/1.1 200" for HTTP/1.0 requests as well.
            EXPECT_TRUE(received.bytes.startsWith("HTTP/1.1 200")) << received.bytes.left(60).constData();
            EXPECT_TRUE(testenv::isWholeHttpAnswer(received.bytes));
            // bodyOf returns everything after the headers, so equality also shows that no answer
            // to the review followed.
            EXPECT_TRUE(bodyOf(received.bytes) == c.body) << "the whole answer, nothing cut short, nothing after";
        }
    }
    EXPECT_EQ(storedTitles(), QStringList()) << "no review sent after a close is stored";
    EXPECT_EQ(rating(), "0.00;0");
}

TEST(MakerServerDownloads, PipelinedRequestsAreAnsweredInTurn)
{
    // Sent in one write: a file larger than what goes out at once, the
    // version and a review. Each answer comes whole after the one before,
    // none inside another.
    testenv::MakerWebServerFixture server;
    QString whyNot;
    // Starts the fixture with a 4 MiB download file; a failed start skips the test with the reason
    // given.
    if (!server.start(&whyNot, 4 * 1024 * 1024))
        GTEST_SKIP() << "no maker's web server: " << whyNot.toStdString();
    server.trustInProcess();
    const QByteArray file = "GET /downloads/7/" + server.downloadFileName().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray version = "GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n\r\n";
    std::unique_ptr<QSslSocket> socket = connectTo(server.baseUrl());
    ASSERT_TRUE(socket);
    // All three requests in a single write, so the server has the later ones before the file's
    // answer is out.
    socket->write(file + version + reviewRequest(review("4", "Pipelined")));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Loops until three whole answers can be split off, the server closes, or 20 s pass; the
    // received bytes are parsed anew each round.
    while (bodiesOf(received).size() < 3 && socket->state() == QAbstractSocket::ConnectedState
           && clock.elapsed() < 20000) {
        socket->waitForReadyRead(20);
        received += socket->readAll();
    }
    const QList<QByteArray> bodies = bodiesOf(received);
    ASSERT_EQ(bodies.size(), 3) << received.size() << " bytes received";
    // bodiesOf takes exactly Content-Length bytes, so a body equal to the file shows that no bytes
    // of another answer were mixed into it.
    EXPECT_TRUE(bodies[0] == server.downloadBytes()) << "the file, whole and alone";
    EXPECT_EQ(bodies[1], "3.9.0");
    EXPECT_EQ(bodies[2], "1");
    QNetworkAccessManager network;
    // The review's "1" and this rating of "4.00;1" show the third request was carried out.
    EXPECT_EQ(fetch(network, server.baseUrl() + QStringLiteral("/store/get_rating_and_review_data.php?sku=7")).body,
              "4.00;1");
}

TEST_F(MakerServerTest, AConnectionKeptAliveServesTheNextRequest)
{
    // Each case completes the request line with its version and headers.
    const QByteArray version = "GET /pads/getversion.php?sku=7&os=linux ";
    const QList<QPair<const char *, QByteArray>> cases = {
        {"HTTP/1.1", version + "HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"HTTP/1.1, keep-alive", version + "HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n"},
        {"HTTP/1.0, keep-alive", version + "HTTP/1.0\r\nHost: x\r\nConnection: Keep-Alive\r\n\r\n"},
    };
    for (const auto &[name, request] : cases) {
        SCOPED_TRACE(name);
        std::unique_ptr<QSslSocket> socket = connectTo(m_server.baseUrl());
        ASSERT_TRUE(socket);
        // Two requests on one connection; receive stops at the first whole answer, so the second
        // request is written only after the first answer has arrived.
        for (int i = 0; i < 2; ++i) {
            socket->write(request);
            const Received received = receive(*socket, false, 5000);
            // ended == false means the server kept the connection open after answering.
            EXPECT_FALSE(received.ended) << "request " << i;
            EXPECT_EQ(bodyOf(received.bytes), "3.9.0") << "request " << i;
        }
    }
}

TEST_F(MakerServerTest, AClientOfferingOtherApplicationProtocolsIsServedOverHttp11)
{
    // What the client offers in the handshake, and what the server picks.
    const QList<QPair<QList<QByteArray>, QByteArray>> cases = {
        {{"h2"}, ""},
        {{"http/1.0"}, ""},
        {{"h2", "http/1.1"}, "http/1.1"},
        {{}, ""},
    };
    for (const auto &[offered, picked] : cases) {
        SCOPED_TRACE(offered.join(',').constData());
        std::unique_ptr<QSslSocket> socket = connectTo(m_server.baseUrl(), offered);
        // connectTo has already recorded a failed handshake; continue moves on to the next case.
        if (!socket)
            continue;
        // An empty result means no protocol was negotiated, as when the offer lacks "http/1.1" or
        // nothing is offered.
        EXPECT_EQ(socket->sslConfiguration().nextNegotiatedProtocol(), picked);
        socket->write("GET /pads/getversion.php?sku=7&os=linux HTTP/1.1\r\nHost: x\r\n\r\n");
        const Received received = receive(*socket, false, 5000);
        // Whatever was negotiated, the request is answered over HTTP/1.1.
        EXPECT_TRUE(received.bytes.startsWith("HTTP/1.1 200")) << received.bytes.left(60).constData();
        EXPECT_EQ(bodyOf(received.bytes), "3.9.0");
    }
}
