#include "loading/load_file.h"

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "loading_test_support.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace loadingtest;

namespace {

const Event kFinished{QStringLiteral("LoadingFinished"), {}};

Event start(const QString &name)
{
    return {QStringLiteral("StartLoading"), {name}};
}

// Loads a file into the window and waits for the finish report.
void load(FakeWindow &window, const QString &path, int progressIntervalMs = 0)
{
    cLoadFile loader;
    loader.setProgressInterval(progressIntervalMs);
    loader.Init(path, &window.bridge, window.gAddressBase);
    loader.Run();
    ASSERT_TRUE(window.waitFinished());
    ASSERT_TRUE(loader.wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));
    EXPECT_FALSE(loader.isRunning());
}

// n lines: every 5th holds an address without a dot after its "@"
// (invalid), every 10th repeats the address of the line before it in
// capitals (a duplicate), the others hold a new address.
struct BigFile {
    QByteArray bytes;
    qint64 fresh = 0, invalid = 0, duplicate = 0;
};

BigFile bigFile(int lines)
{
    BigFile f;
    f.bytes.reserve(qsizetype(lines) * 40);
    for (int i = 0; i < lines; ++i) {
        if (i % 5 == 4) {
            f.bytes += "Someone <bad" + QByteArray::number(i) + "@nodot>\n";
            ++f.invalid;
        } else if (i % 10 == 1) {
            f.bytes += "USER" + QByteArray::number(i - 1) + "@EXAMPLE.COM\n";
            ++f.duplicate;
        } else {
            f.bytes += "user" + QByteArray::number(i) + "@example.com\n";
            ++f.fresh;
        }
    }
    f.bytes.chop(1); // no final line end: exactly n lines
    return f;
}

TEST(cLoadFile, ThreeAddressesGiveTheRecordsInOrder)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("three.txt"), "a@example.com\nb@example.com\nc@example.com");
    FakeWindow window;
    load(window, path);
    const std::vector<Event> expected = {
        start(QStringLiteral("three.txt")),
        found(QStringLiteral("a@example.com"), QStringLiteral("a@example.com")),
        progress(0, 0, 2, 1, 0, 0),
        found(QStringLiteral("b@example.com"), QStringLiteral("b@example.com")),
        progress(50, 1, 2, 2, 0, 0),
        found(QStringLiteral("c@example.com"), QStringLiteral("c@example.com")),
        progress(100, 2, 2, 3, 0, 0),
        kFinished,
    };
    EXPECT_EQ(window.events, expected);
    EXPECT_EQ(window.rows, QStringList({"a@example.com", "b@example.com", "c@example.com"}));
}

// The source line of every length (each remainder of three bytes, letters
// of two, three and four UTF-8 bytes) is the Base64 of its UTF-8 bytes.
TEST(cLoadFile, SourceLinesOfEveryLengthAreTheirBase64)
{
    QStringList lines;
    for (int pad = 0; pad < 7; ++pad)
        lines << QString(pad, u'x') + QStringLiteral(" a%1@example.com").arg(pad);
    lines << QStringLiteral("J\u00F6rg <j1@example.com>") << QStringLiteral("\u20AC j2@example.com")
          << QStringLiteral("\U0001F600 j3@example.com") << QStringLiteral("\U0001F600\u00E9 j4@example.com");
    QTemporaryDir dir;
    FakeWindow window;
    load(window, writeFile(dir, QStringLiteral("lengths.txt"), lines.join(u'\n').toUtf8()));
    const std::vector<Event> found = window.named(QStringLiteral("NewAddressFound"));
    ASSERT_EQ(found.size(), size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(found[size_t(i)].args.at(1), base64(lines.at(i))) << qPrintable(lines.at(i));
}

TEST(cLoadFile, FinalLineEndAddsAnEmptyLineWithTheLastPercent)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("f.txt"), "a@example.com\nb@example.com\nc@example.com\n");
    FakeWindow window;
    load(window, path);
    const auto progresses = window.named(QStringLiteral("UpdateProgress"));
    const std::vector<Event> expected = {progress(0, 0, 3, 1, 0, 0), progress(33, 1, 3, 2, 0, 0),
                                         progress(66, 2, 3, 3, 0, 0), progress(66, 3, 3, 3, 0, 0)};
    EXPECT_EQ(progresses, expected);
}

TEST(cLoadFile, OneLineFileIsAHundredPercentDone)
{
    QTemporaryDir dir;
    FakeWindow window;
    load(window, writeFile(dir, QStringLiteral("one.txt"), "only@example.com"));
    const std::vector<Event> expected = {start(QStringLiteral("one.txt")),
                                         found(QStringLiteral("only@example.com"), QStringLiteral("only@example.com")),
                                         progress(100, 0, 0, 1, 0, 0), kFinished};
    EXPECT_EQ(window.events, expected);
}

TEST(cLoadFile, LineFormsHeadersInvalidDuplicatesAndEmptyLines)
{
    const QStringList lines = {
        QStringLiteral("Ann Smith <ann@example.com>"),               // 0 new
        QStringLiteral("2,ann@example.com,Paris"),                   // 1 duplicate in the file
        QStringLiteral("3;ANN@EXAMPLE.COM;Lyon"),                    // 2 duplicate, other case
        QStringLiteral("4\tann@example.com\tNice"),                  // 3 duplicate
        QString(),                                                   // 4 empty
        QStringLiteral("Received: from relay@example.net by x"),     // 5 header: passed over
        QStringLiteral("rEcEiVeD: x@example.net"),                   // 6 header in any case
        QStringLiteral("first@nodot second@example.org"),            // 7 new: the second word
        QStringLiteral("only@nodot"),                                // 8 invalid
        QStringLiteral("no address here"),                           // 9 no "@": passed over
        QStringLiteral("Known@Example.COM"),                         // 10 known before the load
        QStringLiteral("mailto:mail@example.de"),                    // 11 new
    };
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("forms.csv"), lines.join(u'\n').toUtf8());
    FakeWindow window;
    window.gAddressBase.add(QStringLiteral("known@example.com"));
    load(window, path);

    const QString ann = QStringLiteral("ann@example.com");
    const std::vector<Event> expected = {
        start(QStringLiteral("forms.csv")),
        found(ann, lines[0]), progress(0, 0, 11, 1, 0, 0),
        found(ann, lines[1]), progress(9, 1, 11, 1, 0, 1),
        found(QStringLiteral("ANN@EXAMPLE.COM"), lines[2]), progress(18, 2, 11, 1, 0, 2),
        found(ann, lines[3]), progress(27, 3, 11, 1, 0, 3),
        progress(27, 4, 11, 1, 0, 3), // the empty line keeps the percent before it
        progress(45, 5, 11, 1, 0, 3),
        progress(54, 6, 11, 1, 0, 3),
        found(QStringLiteral("second@example.org"), lines[7]), progress(63, 7, 11, 2, 0, 3),
        progress(72, 8, 11, 2, 1, 3),
        progress(81, 9, 11, 2, 1, 3),
        found(QStringLiteral("Known@Example.COM"), lines[10]), progress(90, 10, 11, 2, 1, 4),
        found(QStringLiteral("mail@example.de"), lines[11]), progress(100, 11, 11, 3, 1, 4),
        kFinished,
    };
    EXPECT_EQ(window.events, expected);
    EXPECT_EQ(window.rows, QStringList({ann, "second@example.org", "mail@example.de"}));
}

// The addresses go to the window many at a time; wherever a chunk ends
// (inside a run of one address in several spellings, between an address and
// the invalid line after it), the window sees the same reports in the same
// order as with one address a report, and each chunk stops at its size.
TEST(cLoadFile, ChunksOfAnySizeGiveTheSameReportsInTheSameOrder)
{
    QByteArray bytes;
    for (int i = 0; i < 40; ++i) {
        const QByteArray address = "run" + QByteArray::number(i) + "@example.org";
        bytes += address + '\n';
        // A run of the same address in other letter cases, of 1 to 4 lines.
        for (int k = 0; k < 1 + i % 4; ++k)
            bytes += (k % 2 ? address.toUpper() : "Name <" + address + ">") + '\n';
        if (i % 3 == 0)
            bytes += "bad" + QByteArray::number(i) + "@nodot\n\n";
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("runs.txt"), bytes);
    const auto loadWith = [&](int chunkRows) {
        auto window = std::make_unique<FakeWindow>();
        cLoadFile loader;
        // Only the first and the last line report progress: chunks fill.
        loader.setProgressInterval(3600 * 1000);
        loader.setChunkRows(chunkRows);
        loader.Init(path, &window->bridge, window->gAddressBase);
        loader.Run();
        EXPECT_TRUE(window->waitFinished());
        EXPECT_TRUE(loader.wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));
        return window;
    };
    const std::unique_ptr<FakeWindow> single = loadWith(1);
    const std::vector<Event> progresses = single->named(QStringLiteral("UpdateProgress"));
    ASSERT_FALSE(progresses.empty());
    EXPECT_EQ(progresses.back().args.mid(3), QStringList({"40", "14", "100"}));
    EXPECT_EQ(single->rows.size(), 40);
    for (const int chunkRows : {2, 3, 7, 64, 10000}) {
        SCOPED_TRACE(chunkRows);
        const std::unique_ptr<FakeWindow> chunked = loadWith(chunkRows);
        EXPECT_EQ(chunked->events, single->events);
        EXPECT_EQ(chunked->rows, single->rows);
        EXPECT_TRUE(chunked->keysRight);
        qsizetype total = 0;
        for (const qsizetype n : chunked->chunks) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, chunkRows);
            total += n;
        }
        EXPECT_EQ(total, 140);
        // Full chunks but for the one cut by the first line's progress and the last.
        EXPECT_LE(qsizetype(chunked->chunks.size()), 140 / chunkRows + 3);
    }
}

// A cancel that comes in the middle of a chunk ends the load after that
// line: the addresses found up to it arrive, then its progress with their
// counts, then the finish; nothing of the lines after it.
TEST(cLoadFile, ACancelInsideAChunkDeliversTheChunkSoFarThenItsProgress)
{
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += "user" + QByteArray::number(i) + "@example.com\nUSER" + QByteArray::number(i) + "@EXAMPLE.COM\n";
    // Line 301 (the 151st duplicate) has the only address of its top-level
    // domain: the loader asks for its type on its own thread, and the test's
    // lookup stops the load there.
    bytes.insert(bytes.indexOf("user151@example.com"), "stop@example.halt\n");
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("cancel.txt"), bytes);
    FakeWindow window;
    cLoadFile loader;
    loader.setProgressInterval(3600 * 1000);
    loader.setChunkRows(64);
    window.bridge.TypeOfTopLevelDomain = [&loader](const QString &tld) -> std::optional<QString> {
        if (tld == QLatin1String("halt"))
            loader.stop();
        return std::nullopt;
    };
    loader.Init(path, &window.bridge, window.gAddressBase);
    loader.Run();
    ASSERT_TRUE(window.waitFinished());
    ASSERT_TRUE(loader.wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));
    EXPECT_TRUE(loader.CanceledByUser());

    // Lines 0 to 302 of 1,002 (the final line end adds an empty one): user0
    // ... user150 with their duplicates, then the stop line.
    ASSERT_EQ(window.rows.size(), 152);
    EXPECT_EQ(window.rows.constLast(), QStringLiteral("stop@example.halt"));
    EXPECT_EQ(window.foundAddresses().size(), 303);
    // 303 addresses in chunks of 64: the last one cut by the cancel.
    EXPECT_EQ(window.chunks, (std::vector<qsizetype>{1, 64, 64, 64, 64, 46}));
    ASSERT_GE(window.events.size(), 3u);
    EXPECT_EQ(window.events.back(), kFinished);
    EXPECT_EQ(window.events.at(window.events.size() - 2), progress(30, 302, 1001, 152, 0, 151));
}

// Lines of 200,000 characters full of at signs load as quickly as their
// length allows (each used to hold the loader for half a minute): a line of
// at signs only is invalid, a long line of dotless words still gives the
// address at its end.
TEST(cLoadFile, LongLinesOfAtSignsLoadAtOnce)
{
    QByteArray words;
    while (words.size() < 200000)
        words += "x@y ";
    const QList<QByteArray> lines = {
        "first@example.com",
        QByteArray(200000, '@'),
        words + "second@example.com",
        QByteArray(200000, '@') + " third@example.com",
        "fourth@example.com",
    };
    QTemporaryDir dir;
    FakeWindow window;
    load(window, writeFile(dir, QStringLiteral("long.txt"), lines.join('\n')));
    EXPECT_EQ(window.rows,
              QStringList({"first@example.com", "second@example.com", "third@example.com", "fourth@example.com"}));
    const std::vector<Event> reports = window.named(QStringLiteral("UpdateProgress"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), progress(100, 4, 4, 4, 1, 0));
}

TEST(cLoadFile, EncodingsAndLineEndsGiveTheSameAddresses)
{
    const QStringList lines = {QStringLiteral("first@example.com"), QString::fromUtf8("Zo\xC3\xAB <zoe@example.fr>"),
                               QString(), QString::fromUtf8("\xE6\x9D\x8E\xE6\x98\x8E;li@example.cn")};
    const QStringList addresses = {"first@example.com", "zoe@example.fr", "li@example.cn"};
    QTemporaryDir dir;
    for (const loadingtest::EncodingCase &e : loadingtest::kEncodings) {
        for (const auto &[endName, end] : {std::pair{"crlf", "\r\n"}, std::pair{"cr", "\r"}, std::pair{"lf", "\n"}}) {
            SCOPED_TRACE(std::string(e.name) + " " + endName);
            const QString path = writeFile(dir, QLatin1String(e.name) + u'-' + QLatin1String(endName),
                                           encoded(lines.join(QLatin1String(end)), e.encoding, e.mark));
            FakeWindow window;
            load(window, path);
            // The mark never ends up in the first address or its line.
            EXPECT_EQ(window.foundAddresses(), addresses);
            EXPECT_EQ(window.named(QStringLiteral("NewAddressFound")).at(1), found("zoe@example.fr", lines[1]));
            EXPECT_EQ(window.events.at(window.events.size() - 2), progress(100, 3, 3, 3, 0, 0));
        }
    }
}

// A list saved in an 8-bit encoding keeps its lines: they come back as the
// user wrote them, and give the address its UTF-8 form gives.
TEST(cLoadFile, EightBitFilesKeepTheirLinesAndGiveTheirAddresses)
{
    const QString jorg = QStringLiteral("J\u00F6rg M\u00FCller <jm0@ex\u00E4mple.de>");
    const QString quoted = QStringLiteral("\u201EJ\u00F6rg\u201C M\u00FCller \u2013 <jm0@ex\u00E4mple.de>");
    const QString eleve = QStringLiteral("\u00E9l\u00E8ve;eleve@example.fr");
    struct Case {
        const char *name;
        QByteArray bytes;
        QString firstLine;
    };
    const Case cases[] = {
        {"UTF-8", (jorg + u'\n' + eleve).toUtf8(), jorg},
        {"Latin-1", "J\xF6rg M\xFCller <jm0@ex\xE4mple.de>\n\xE9l\xE8ve;eleve@example.fr", jorg},
        {"Windows-1252", "\x84J\xF6rg\x93 M\xFCller \x96 <jm0@ex\xE4mple.de>\r\n\xE9l\xE8ve;eleve@example.fr", quoted},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window;
        load(window, writeFile(dir, QLatin1String(c.name), c.bytes));
        const std::vector<Event> expected = {
            found(QStringLiteral("jm0@ex\u00E4mple.de"), c.firstLine),
            found(QStringLiteral("eleve@example.fr"), eleve),
        };
        EXPECT_EQ(window.named(QStringLiteral("NewAddressFound")), expected);
        EXPECT_EQ(window.rows, QStringList({QStringLiteral("jm0@ex\u00E4mple.de"), QStringLiteral("eleve@example.fr")}));
    }
}

TEST(cLoadFile, TypesComeFromTheWindowsTableAndUnknownDomainsAreDashes)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("t.txt"), "a@example.FR\nb@example.zz\nc@example.fr");
    FakeWindow window;
    window.bridge.TypeOfTopLevelDomain = [](const QString &tld) -> std::optional<QString> {
        if (tld.compare(QLatin1String("fr"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("France");
        return std::nullopt;
    };
    load(window, path);
    QStringList types;
    for (const Event &e : window.named(QStringLiteral("NewAddressFound")))
        types << e.args.at(2);
    EXPECT_EQ(types, QStringList({"France", "--", "France"}));
}

class LoaderFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        setErrorLogFolder(logDir.path());
    }
    void TearDown() override { setErrorLogFolder(QString()); }

    QString errorLog() const
    {
        QFile file(QDir(logDir.path()).filePath(errorLogFileName(QDate::currentDate())));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir logDir;
};

TEST_F(LoaderFailures, UnreadableFileIsLoggedAndStillFinishes)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
    for (const QString &path : {missing, dir.filePath(QStringLiteral("folder.txt"))}) {
        FakeWindow window;
        load(window, path);
        const std::vector<Event> expected = {start(QFileInfo(path).fileName()), kFinished};
        EXPECT_EQ(window.events, expected);
    }
    EXPECT_EQ(errorLog().count(QStringLiteral("[cLoadFile] Run (event) - IO Exception")), 2);
}

TEST_F(LoaderFailures, BinaryFileLoadsWithoutFailure)
{
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 73 + 11) % 256);
    bytes += QByteArray("\n\x00\x01 hidden@example.com\x02\xFF\x80\n", 26);
    for (int i = 0; i < 4096; ++i)
        bytes += char((i * 151 + 7) % 256);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("blob.bin"), bytes);
    FakeWindow window;
    load(window, path);
    ASSERT_FALSE(window.events.empty());
    EXPECT_EQ(window.events.back(), kFinished);
    EXPECT_TRUE(window.foundAddresses().contains(QStringLiteral("hidden@example.com")));
    const Event last = window.events.at(window.events.size() - 2);
    ASSERT_EQ(last.name, QStringLiteral("UpdateProgress"));
    EXPECT_EQ(last.args.at(1), last.args.at(2)); // the last line was reached
    EXPECT_EQ(errorLog(), QString());
}

// Random bytes make words around an "@", but none that holds a replacement
// character or a control character passes for an address.
TEST(cLoadFile, BinaryFilesGiveNoAddressWithReplacementOrControlCharacters)
{
    QTemporaryDir dir;
    for (const quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QByteArray bytes(200 * 1024, '\0');
        QRandomGenerator random(seed);
        for (char &b : bytes)
            b = char(random.bounded(256));
        FakeWindow window;
        load(window, writeFile(dir, QStringLiteral("blob%1.bin").arg(seed), bytes));
        for (const QString &address : window.foundAddresses()) {
            const bool replaced = address.contains(QChar(QChar::ReplacementCharacter));
            const bool control = std::any_of(address.begin(), address.end(),
                                             [](QChar c) { return c.category() == QChar::Other_Control; });
            EXPECT_FALSE(replaced || control) << address.toUtf8().toHex().constData();
        }
    }
}

TEST_F(LoaderFailures, AFailingTypeLookupGivesAnEmptyTypeAndIsLogged)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("t.txt"), "a@example.fr\nb@example.fr");
    FakeWindow window;
    window.bridge.TypeOfTopLevelDomain = [](const QString &) -> std::optional<QString> {
        throw OutOfBoundsException();
    };
    load(window, path);
    const std::vector<Event> expected = {found(QStringLiteral("a@example.fr"), QStringLiteral("a@example.fr"), QString()),
                                         found(QStringLiteral("b@example.fr"), QStringLiteral("b@example.fr"), QString())};
    EXPECT_EQ(window.named(QStringLiteral("NewAddressFound")), expected);
    EXPECT_EQ(window.rows.size(), 2);
    EXPECT_EQ(errorLog().count(QStringLiteral("[cLoadFile] GetType (method) - Out of Bounds Exception")), 2);
}

TEST(cLoadFile, ProgressIsThinnedButEndsWithTheExactCounts)
{
    const BigFile f = bigFile(200000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.txt"), f.bytes);
    FakeWindow window;
    QElapsedTimer clock;
    clock.start();
    load(window, path, cLoadFile::kProgressIntervalMs);
    const qint64 elapsed = clock.elapsed();

    const auto progresses = window.named(QStringLiteral("UpdateProgress"));
    ASSERT_GE(progresses.size(), 2u);
    EXPECT_LE(qint64(progresses.size()), elapsed / cLoadFile::kProgressIntervalMs + 3);
    EXPECT_EQ(progresses.front().args.at(1), QStringLiteral("0"));
    EXPECT_EQ(progresses.back(), progress(100, 199999, 199999, f.fresh, f.invalid, f.duplicate));
    EXPECT_EQ(window.foundAddresses().size(), f.fresh + f.duplicate);
    EXPECT_EQ(window.rows.size(), f.fresh);
    EXPECT_EQ(window.events.front().name, QStringLiteral("StartLoading"));
    EXPECT_EQ(window.events.back(), kFinished);
}

TEST(cLoadFile, ProgressOfAFileWithoutAddressesArrivesWhileItLoads)
{
    QByteArray bytes;
    for (int i = 0; i < 1000000; ++i)
        bytes += "no address on this line\n";
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("plain.txt"), bytes);
    FakeWindow window;
    QElapsedTimer clock;
    std::vector<qint64> progressAt;
    QObject::connect(&window.bridge, &cLoadFileInterface::UpdateProgress, [&] { progressAt.push_back(clock.elapsed()); });
    clock.start();
    load(window, path, cLoadFile::kProgressIntervalMs);
    const qint64 finishedAt = clock.elapsed();
    ASSERT_GE(progressAt.size(), 2u);
    EXPECT_GE(finishedAt - progressAt.front(), cLoadFile::kProgressIntervalMs);
    // The final line end gives an empty last line, which keeps the percent before it.
    EXPECT_EQ(window.events.at(window.events.size() - 2), progress(99, 1000000, 1000000, 0, 0, 0));
}

TEST(cLoadFile, CancelStopsAfterTheCurrentLineAndStillFinishes)
{
    const BigFile f = bigFile(300000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.txt"), f.bytes);
    FakeWindow window;
    cLoadFile loader;
    int seen = 0;
    window.onFound = [&] {
        if (++seen == 500)
            loader.stop();
    };
    loader.Init(path, &window.bridge, window.gAddressBase);
    loader.Run();
    ASSERT_TRUE(window.waitFinished());
    ASSERT_TRUE(loader.wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));

    EXPECT_TRUE(loader.CanceledByUser());
    EXPECT_FALSE(loader.isRunning());
    EXPECT_EQ(window.events.back(), kFinished);
    const Event last = window.events.at(window.events.size() - 2);
    ASSERT_EQ(last.name, QStringLiteral("UpdateProgress"));
    EXPECT_LT(last.args.at(1).toLongLong(), 299999);
    // The last report counts exactly what was found before it.
    const qint64 reported = last.args.at(3).toLongLong() + last.args.at(5).toLongLong();
    EXPECT_EQ(reported, qint64(window.foundAddresses().size()));
    EXPECT_LT(reported, f.fresh + f.duplicate);
}

TEST(cLoadFile, StopAndWaitFromTheMainThreadEndsABigLoadAtOnce)
{
    const BigFile f = bigFile(1000000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("huge.txt"), f.bytes);
    FakeWindow window;
    auto loader = std::make_unique<cLoadFile>();
    loader->Init(path, &window.bridge, window.gAddressBase);
    loader->Run();
    QDeadlineTimer deadline(testenv::safetyLimitMs(30000));
    while (window.foundAddresses().size() < 1000 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(window.finished);

    // No event loop from here on: the loader must not wait for the window.
    // Without the window taking its reports the loader could never finish
    // the file, so ending at all means the stop ended it.
    loader->stop();
    EXPECT_TRUE(loader->wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));
    EXPECT_FALSE(loader->isRunning());
    EXPECT_TRUE(loader->CanceledByUser());

    // A loader destroyed with reports pending delivers none of them.
    const size_t before = window.events.size();
    loader.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.events.size(), before);
}

TEST(cLoadFile, DestroyingARunningLoaderJoinsItsThread)
{
    const BigFile f = bigFile(300000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("big.txt"), f.bytes);
    FakeWindow window;
    {
        // No event loop: a loader left to run would wait for the window to
        // take its reports for ever, so the destructor returns only if it
        // stops the load before joining.
        cLoadFile loader;
        loader.Init(path, &window.bridge, window.gAddressBase);
        loader.Run();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.finished);
}

TEST(cLoadFile, TheWindowStaysLiveWhileItsHandlersAreSlow)
{
    const BigFile f = bigFile(40000);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("slow.txt"), f.bytes);
    FakeWindow window;
    // A 5 ms timer of the window: how many reports the window handles between
    // two of its ticks is how long it cannot repaint. Counted, not timed, so
    // that a busy machine does not change the verdict.
    int sinceTick = 0;
    int mostBetweenTicks = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        sinceTick = 0;
        ++ticks;
    });
    window.onFound = [&] {
        mostBetweenTicks = std::max(mostBetweenTicks, ++sinceTick);
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < 25000) {
        }
    };
    ticker.start();
    load(window, path);
    ticker.stop();
    EXPECT_GT(ticks, 10);
    // Without batches one tick would replay every address of the file.
    EXPECT_LE(mostBetweenTicks, 2 * cLoadFile::kReportBatch);
    EXPECT_LT(mostBetweenTicks, int(f.fresh) / 4);
    EXPECT_EQ(window.rows.size(), f.fresh);
}

// The keys the loader gathered (the window's and the file's) go with its
// thread, before its finish report: the window, which deletes the loader
// after that report, never has to free them.
TEST(cLoadFile, TheKeysGoWithTheThreadBeforeTheFinishReport)
{
    QTemporaryDir dir;
    const BigFile file = bigFile(3000);
    const QString path = writeFile(dir, QStringLiteral("keys.txt"), file.bytes);
    FakeWindow window;
    window.gAddressBase.add(QStringLiteral("known@example.com"));
    cLoadFile loader;
    qsizetype heldAtFinish = -1;
    QObject::connect(&window.bridge, &cLoadFileInterface::LoadingFinished, &window,
                     [&] { heldAtFinish = loader.KeysHeld(); });
    loader.Init(path, &window.bridge, window.gAddressBase);
    loader.Run();
    ASSERT_TRUE(window.waitFinished());
    EXPECT_EQ(heldAtFinish, 0);
    ASSERT_TRUE(loader.wait(QDeadlineTimer(testenv::safetyLimitMs(30000))));
    EXPECT_EQ(window.rows.size(), file.fresh);
}

TEST(cLoadFile, ALoaderRunsOnce)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("a.txt"), "a@example.com");
    FakeWindow window;
    cLoadFile loader;
    loader.Init(path, &window.bridge, window.gAddressBase);
    loader.Run();
    EXPECT_THROW(loader.Run(), ThreadAlreadyRunningException);
    loader.Init(dir.filePath(QStringLiteral("other.txt")), &window.bridge, window.gAddressBase); // logged, ignored
    EXPECT_EQ(loader.FileToProcess(), path);
    ASSERT_TRUE(window.waitFinished());
    EXPECT_EQ(window.foundAddresses(), QStringList({"a@example.com"}));
}

} // namespace
