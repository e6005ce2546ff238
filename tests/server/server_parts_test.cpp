// The maker's web server's own rules: version order, multipart form bodies
// what the data folder publishes and the configuration file.
#include "maker_server.h"
#include "multipart.h"
#include "product_data.h"
#include "review_store.h"
#include "version_order.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace makerserver;

TEST(VersionOrder, ComparesNumbersFieldByField)
{
    EXPECT_GT(compareVersions(QStringLiteral("3.8.10"), QStringLiteral("3.8.7")), 0);
    EXPECT_LT(compareVersions(QStringLiteral("3.8.7"), QStringLiteral("3.9")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral("3.9"), QStringLiteral("3.9.0")), 0);
    EXPECT_GT(compareVersions(QStringLiteral("4.0.0"), QStringLiteral("3.99.99")), 0);
    EXPECT_TRUE(isPlainVersion(QStringLiteral("3.9.0")));
    EXPECT_FALSE(isPlainVersion(QStringLiteral("3.9.0 ")));
    EXPECT_FALSE(isPlainVersion(QStringLiteral("3..9")));
    EXPECT_FALSE(isPlainVersion(QStringLiteral("<b>3</b>")));
}

namespace {

// Builds a multipart/form-data body. Each field opens with "--" and the boundary, then one
// Content-Disposition header carrying its name, a blank line, the raw value and CRLF. The closing
// delimiter "--boundary--" ends the body with no CRLF after it. Values go in unescaped, so a test
// can put CRLF or boundary-like text inside one.
QByteArray formBody(const QByteArray &boundary, const QList<QPair<QByteArray, QByteArray>> &fields)
{
    QByteArray body;
    for (const auto &field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first + "\"\r\n\r\n"
                + field.second + "\r\n";
    return body + "--" + boundary + "--";
}

} // namespace

TEST(Multipart, ReadsEveryFieldByteForByte)
{
    const QByteArray b = "----FormBoundaryabcdefghijklmnopqrstuv";
    // The review value holds CRLF, "--" runs and the first ten bytes of the boundary. None of
    // these forms a full delimiter, so the parser has to keep the value whole rather than split at
    // them.
    const QByteArray body = formBody(b, {{"sku", "7"},
                                         {"title", ""},
                                         {"review", "two\r\nlines -- with --" + b.left(10)},
                                         {"name", "Zoë"}});
    const auto fields = parseFormData(body, b);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->values.value("sku"), "7");
    EXPECT_EQ(fields->values.value("title"), "");
    // value() of a missing key also returns an empty array, so only contains() proves the empty
    // title field was kept.
    EXPECT_TRUE(fields->values.contains("title"));
    EXPECT_EQ(fields->values.value("review"), "two\r\nlines -- with --" + b.left(10));
    // Passes only if the parser hands back the UTF-8 bytes unchanged.
    EXPECT_EQ(fields->values.value("name"), "Zoë");
}

TEST(Multipart, RefusesMalformedBodies)
{
    // A short boundary keeps the malformed bodies readable. Each case below changes one thing
    // about the valid body good.
    const QByteArray b = "xyz";
    const QByteArray good = formBody(b, {{"a", "1"}});
    EXPECT_TRUE(parseFormData(good, b));
    // chopped(2) drops the final "--", so the body ends on "--xyz" with no closing delimiter.
    EXPECT_FALSE(parseFormData(good.chopped(2), b)) << "no closing delimiter";
    // Bytes before the first delimiter fail the body rather than being skipped.
    EXPECT_FALSE(parseFormData("junk" + good, b)) << "no opening delimiter";
    // A repeated name fails the whole body instead of keeping either value.
    EXPECT_FALSE(parseFormData(formBody(b, {{"a", "1"}, {"a", "2"}}), b)) << "a name given twice";
    EXPECT_FALSE(parseFormData("--xyz\r\nContent-Type: text/plain\r\n\r\nv\r\n--xyz--", b)) << "no name";
    QList<QPair<QByteArray, QByteArray>> many;
    for (int i = 0; i < 40; ++i)
        many.append({"f" + QByteArray::number(i), "v"});
    // The third argument caps the number of parts, so 40 parts against a cap of 32 must fail.
    EXPECT_FALSE(parseFormData(formBody(b, many), b, 32)) << "too many parts";
}

TEST(Multipart, BoundaryComesFromTheContentType)
{
    // The media type matches regardless of case, and the boundary may follow the semicolon with no
    // blank. Quotes around the boundary are removed while the blank inside is kept. No boundary
    // comes back for another media type, a missing parameter or a boundary of 71 characters.
    EXPECT_EQ(formDataBoundary("multipart/form-data; boundary=----FormBoundaryX1"), QByteArray("----FormBoundaryX1"));
    EXPECT_EQ(formDataBoundary("Multipart/Form-Data;boundary=\"a b\""), QByteArray("a b"));
    EXPECT_FALSE(formDataBoundary("text/plain; boundary=x"));
    EXPECT_FALSE(formDataBoundary("multipart/form-data"));
    EXPECT_FALSE(formDataBoundary("multipart/form-data; boundary=" + QByteArray(71, 'x')));
}

class ProductDataTest : public ::testing::Test {
protected:
    // Lays out product 7 in the data folder: a general version file, a linux-only one, the linux
    // download name and that file. It adds release notes for four versions plus one whose name is
    // not a version, and secret.txt above the product folder for the path-climbing checks to aim
    // at.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write("7/version.txt", "3.8.7\n");
        write("7/version-linux.txt", "3.9.0\n");
        write("7/download-linux.txt", "Corvane.tar.gz\n");
        write("7/files/Corvane.tar.gz", "abc");
        write("7/news/3.8.6.html", "<p>six</p>");
        write("7/news/3.8.7.html", "<p>seven</p>");
        write("7/news/3.8.10.html", "<p>ten</p>");
        write("7/news/3.9.0.html", "<p>nine</p>");
        write("7/news/notes.html", "<p>not a version</p>");
        write("secret.txt", "secret");
    }
    void write(const QString &path, const QByteArray &content)
    {
        const QString full = m_dir.path() + u'/' + path;
        // section(u'/', 0, -2) keeps all but the last path part, so <tmp>/7/news/3.8.6.html gives
        // <tmp>/7/news and nested folders exist before the open. ASSERT_TRUE returns only from
        // write, so SetUp carries on after a failed open.
        QDir().mkpath(full.section(u'/', 0, -2));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // QTemporaryDir deletes the folder and everything written in it when the fixture is destroyed,
    // so each test starts from a fresh layout.
    QTemporaryDir m_dir;
};

TEST_F(ProductDataTest, VersionPerSystemWithAFallback)
{
    ProductData data(m_dir.path());
    // linux reads version-linux.txt and gets 3.9.0. mac has no file of its own and falls back to
    // version.txt for 3.8.7. An unknown product, or a product or system containing "..", gives no
    // version.
    EXPECT_EQ(data.newestVersion(QStringLiteral("7"), QStringLiteral("linux")), QStringLiteral("3.9.0"));
    EXPECT_EQ(data.newestVersion(QStringLiteral("7"), QStringLiteral("mac")), QStringLiteral("3.8.7"));
    EXPECT_FALSE(data.newestVersion(QStringLiteral("8"), QStringLiteral("linux")));
    EXPECT_FALSE(data.newestVersion(QStringLiteral("../7"), QStringLiteral("linux")));
    EXPECT_FALSE(data.newestVersion(QStringLiteral("7"), QStringLiteral("../linux")));
}

TEST_F(ProductDataTest, DownloadNamesAFileOfTheProductWithItsDigest)
{
    ProductData data(m_dir.path());
    // The name comes from download-linux.txt without its trailing newline. The digest is expected
    // as a fixed lowercase hex string for the bytes written to that file in SetUp.
    const auto download = data.download(QStringLiteral("7"), QStringLiteral("linux"));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->fileName, QStringLiteral("Corvane.tar.gz"));
    EXPECT_EQ(download->sha256Hex, QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_FALSE(data.download(QStringLiteral("7"), QStringLiteral("mac"))) << "no download file for that system";
    // downloadFile refuses a name that climbs out of the product's files folder, the bare parent
    // name, and a file that does not exist.
    EXPECT_FALSE(data.downloadFile(QStringLiteral("7"), QStringLiteral("../../secret.txt")));
    EXPECT_FALSE(data.downloadFile(QStringLiteral("7"), QStringLiteral("..")));
    EXPECT_FALSE(data.downloadFile(QStringLiteral("7"), QStringLiteral("missing.tar.gz")));
}

TEST_F(ProductDataTest, ReleaseNotesBetweenTwoVersionsNewestFirst)
{
    ProductData data(m_dir.path());
    // Joins the versions of the returned notes with blanks, so each range is checked as one string
    // in the order returned.
    const auto versions = [&](const QString &from, const QString &to) {
        QStringList list;
        for (const auto &note : data.releaseNotes(QStringLiteral("7"), from, to))
            list.append(note.version);
        return list.join(u' ');
    };
    // The lower bound is exclusive and the upper one inclusive, in version order. From 3.8.7 to
    // 3.9.0 gives 3.9.0 then 3.8.10 and drops 3.8.7 itself, and notes.html is never listed. An
    // empty bound leaves that side open, and equal bounds give nothing.
    EXPECT_EQ(versions(QStringLiteral("3.8.7"), QStringLiteral("3.9.0")), QStringLiteral("3.9.0 3.8.10"));
    EXPECT_EQ(versions(QString(), QStringLiteral("3.8.7")), QStringLiteral("3.8.7 3.8.6"));
    EXPECT_EQ(versions(QStringLiteral("3.8.6"), QString()), QStringLiteral("3.9.0 3.8.10 3.8.7"));
    EXPECT_EQ(versions(QStringLiteral("3.9.0"), QStringLiteral("3.9.0")), QString());
}

TEST(ServerConfig, IdleTimeOutIsReadAndChecked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid() && QDir(dir.path()).mkdir(QStringLiteral("data")));
    // A new file for each reading: QSettings keeps what it read of a path and may
    // not notice a rewrite of the same size within the same instant.
    int files = 0;
    // Writes the four keys that loading needs, appends extra, then loads. ++files names a new file
    // on every call.
    const auto load = [&](const QByteArray &extra, ServerConfig *config, QString *whyNot) {
        QFile file(dir.filePath(QStringLiteral("server-%1.ini").arg(++files)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[server]\ncertificate=c.pem\nkey=k.pem\ndata=data\ndatabase=r.sqlite\n" + extra);
        file.close();
        return loadServerConfig(file.fileName(), config, whyNot);
    };
    ServerConfig config;
    QString whyNot;
    ASSERT_TRUE(load("", &config, &whyNot)) << whyNot.toStdString();
    // With no idle_timeout key, the default of 60 seconds applies.
    EXPECT_EQ(config.idleTimeoutSeconds, 60);
    ASSERT_TRUE(load("idle_timeout=5\n", &config, &whyNot));
    EXPECT_EQ(config.idleTimeoutSeconds, 5);
    // Zero, a negative number, a non-number and 86401 are all refused. After each refusal whyNot
    // starts with the key's name.
    for (const char *bad : {"0", "-3", "soon", "86401"}) {
        EXPECT_FALSE(load(QByteArray("idle_timeout=") + bad + "\n", &config, &whyNot)) << bad;
        EXPECT_TRUE(whyNot.startsWith(QStringLiteral("idle_timeout"))) << whyNot.toStdString();
    }
}

TEST(ReviewStore, AFileOfTheEarlierVersionKeepsItsReviewsAndNoLongerMergesByContent)
{
    // The earlier version's table: a unique digest of each review's content.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("reviews.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "CREATE TABLE reviews (id INTEGER PRIMARY KEY, sku TEXT NOT NULL,"
            " score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 5), title TEXT NOT NULL, review TEXT NOT NULL,"
            " language TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, source TEXT NOT NULL,"
            " public INTEGER NOT NULL, created TEXT NOT NULL, digest TEXT NOT NULL UNIQUE)")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE INDEX reviews_sku ON reviews (sku)")));
        // Two stored reviews of product 7, scored 5 and 2, each with its own digest.
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO reviews VALUES (4, '7', 5, '', '', 'US', '', '', 'Corvane', 0, '2024-01-01T00:00:00Z', 'd1'),"
            " (9, '7', 2, 'Old', 'Text', 'US', 'Ann', '', 'Corvane', 1, '2024-02-01T00:00:00Z', 'd2')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("earlier"));

    makerserver::ReviewStore store;
    QString whyNot;
    ASSERT_TRUE(store.open(path, &whyNot)) << whyNot.toStdString();
    EXPECT_EQ(store.summary(QStringLiteral("7")).count, 2) << "the stored reviews stay";
    makerserver::Review silent; // as the server reads it from a form: empty texts, not null ones
    silent.title = silent.text = silent.name = silent.email = QStringLiteral("");
    silent.sku = QStringLiteral("7");
    silent.score = 5;
    silent.language = QStringLiteral("US");
    silent.source = QStringLiteral("Corvane");
    silent.isPublic = false;
    // Two identical forms with no submission value are both stored. Content alone no longer merges
    // them, although the earlier unique digest would have made them collide.
    EXPECT_TRUE(store.addReview(silent));
    EXPECT_TRUE(store.addReview(silent));
    silent.submission = QStringLiteral("one-form");
    // With the same submission value set, the second add still returns true, but the test expects
    // the two to be counted once.
    EXPECT_TRUE(store.addReview(silent));
    EXPECT_TRUE(store.addReview(silent));
    const makerserver::RatingSummary summary = store.summary(QStringLiteral("7"));
    // Worked sum: the 2 earlier reviews scored 5 and 2, plus 3 new ones scored 5, give 5 reviews
    // averaging (5 + 2 + 5 + 5 + 5) / 5 = 22 / 5 = 4.4.
    EXPECT_EQ(summary.count, 5);
    EXPECT_DOUBLE_EQ(summary.average, 22.0 / 5);
}
