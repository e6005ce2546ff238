// The update check and the download of a new version against the maker's
// web server on a loopback address (and, for replies it never gives, a
// scripted HTTPS server beside it): every answer, in an interactive check and
// in the check at launch, and the download with its progress, Cancel and
// checks.
#include "info_test_support.h"
#include "support/maker_server_fixture.h"

#include "app/gui/progress_window.h"
#include "info/dlg_version_history.h"
#include "info/version_checker.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A small HTTPS server whose replies the test writes byte for byte; each
// connection gets one reply, then the server closes it.
class ScriptedHttpsServer : public QObject {
public:
    using Script = std::function<QByteArray(const QByteArray &path)>;

    // Fails without listening when the fixture offers no TLS configuration; otherwise each
    // encrypted connection is handed to serve() as the server queues it, and the base address
    // points at the fixture's own host address on the given port.
    bool start(const testenv::MakerWebServerFixture &maker, quint16 port)
    {
        const QSslConfiguration tls = maker.serverTls();
        if (tls.isNull())
            return false;
        m_server.setSslConfiguration(tls);
        // The loop takes every queued socket, not only one, since a single signal may stand for
        // several connections waiting at once.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_base = QStringLiteral("https://%1:%2").arg(maker.address()).arg(port);
        return m_server.listen(QHostAddress(maker.address()), port);
    }
    QString base() const { return m_base; }
    // Called once for each complete request with the request path. It must return the whole raw
    // HTTP reply, status line and headers included, because the server writes its result
    // unchanged.
    Script script;
    // The reply to this path goes out in pieces, one every dripGapMs, the
    // gap after the first piece lasting firstGapMs when that is set.
    QByteArray dripPath;
    // Values of 1 or less turn dripping off, so the reply goes out in one write even when the path
    // matches dripPath.
    int dripPieces = 1;
    int dripGapMs = 0;
    int firstGapMs = 0;
    // Replies to paths that start with holdPrefix wait until release().
    QByteArray holdPrefix;
    // Every request path in arrival order, never cleared by the server itself; tests clear it or
    // filter it to count requests.
    QStringList paths;
    QByteArray lastRequest; // the request being answered, with its headers

    // Replies waiting for release(); tests poll this to know that a request has arrived and is
    // being held back.
    int heldCount() const { return int(m_held.size()); }
    void release()
    {
        // The list is emptied before any write so that the held set is empty afterwards even if a
        // write triggers more requests; sockets the client has already dropped are null through
        // QPointer and are skipped.
        const auto held = std::exchange(m_held, {});
        for (const Held &h : held) {
            if (h.socket) {
                h.socket->write(h.reply);
                h.socket->disconnectFromHost();
            }
        }
    }

private:
    // Collects the request across readyRead signals in a buffer shared by the lambda, and answers
    // once the blank line ending the headers has arrived; a request body is never waited for.
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            // The path is the second space-separated word of the request line; for "GET
            // /files/a.tgz HTTP/1.1" that is "/files/a.tgz".
            const QByteArray path = request->split(' ').value(1);
            paths.append(QString::fromLatin1(path));
            // Recorded before script() runs, so a script can read lastRequest to see the headers
            // of the request it is answering.
            lastRequest = *request;
            if (!holdPrefix.isEmpty() && path.startsWith(holdPrefix)) {
                // The reply is built now, at request time, and only its sending waits; a script
                // whose output changes later does not affect a reply already held.
                m_held.append({socket, script(path)});
                return;
            }
            if (path == dripPath && dripPieces > 1) {
                drip(socket, script(path));
                return;
            }
            socket->write(script(path));
            socket->disconnectFromHost();
        });
        // Each socket deletes itself once closed, which is why held replies and drip timers keep
        // only weak or child links to it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    // Sends the reply in dripPieces slices of ceil(size / dripPieces) bytes from a single-shot
    // timer owned by the socket, so the timer goes away with the connection. The first slice is
    // written at once.
    void drip(QTcpSocket *socket, const QByteArray &whole)
    {
        // For 20,483 bytes in 10 pieces: (20483 + 9) / 10 = 2049 bytes a piece, nine full pieces
        // and a last one of 2042 bytes.
        const qsizetype piece = (whole.size() + dripPieces - 1) / dripPieces;
        auto sent = std::make_shared<qsizetype>(0);
        auto *timer = new QTimer(socket); // goes with the connection
        // firstGapMs and dripGapMs are read through this at each step, so values changed during a
        // transfer take effect for the next gap.
        auto next = [socket, whole, piece, sent, timer, this] {
            socket->write(whole.mid(*sent, piece));
            *sent += piece;
            // sent can pass the size on the last piece, for example 20,490 against 20,483, which
            // mid() allows and which still ends the loop.
            if (*sent >= whole.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            // Only right after the first piece does sent equal piece, so firstGapMs applies to
            // that one gap and dripGapMs to all the others.
            timer->start(*sent == piece && firstGapMs > 0 ? firstGapMs : dripGapMs);
        };
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, next);
        next();
    }
    // A reply held until release(), with a guarded socket because the client may close the
    // connection first.
    struct Held {
        QPointer<QTcpSocket> socket;
        QByteArray reply;
    };
    QList<Held> m_held;
    QSslServer m_server;
    QString m_base;
};

// Builds a complete HTTP/1.1 reply with the body's length and Connection: close. Each extra header
// must end in CRLF; reply("200 OK", "3.9.0") gives a Content-Length of 5 followed by the body
// after the blank line.
QByteArray reply(const QByteArray &status, const QByteArray &body, const QByteArray &headers = QByteArray())
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers
           + "Connection: close\r\n\r\n" + body;
}

} // namespace

// QtTest runs each private slot in turn, with init() before it and cleanup() after it; state
// shared between tests lives in the fields and in cVersionChecker's static settings.
class UpdateCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void interactiveCheckFindsANewerVersion();
    void launchCheckFindsANewerVersion();
    void sameVersion();
    void errorReply();
    void replyThatIsNoVersion();
    void unreachableServer();
    void cancelBeforeTheAnswer();
    void whatsNewShowsTheNotesThenAsksAgain();
    void downloadWithProgress();
    void cancelDuringTheDownload();
    void checksumMismatchDeletesTheFile();
    void launchDownloadThatFailsTellsTheUser();
    void finalNameNeverReplacesAFile();
    void redirectThroughTheBodyToAFileOfUnknownSize();
    void transferEndingEarlyIsNoFile();
    void compressedTransferGivesTheStoredFile();
    void slowSteadyDownloadOutlastsTheTimeOut();
    void downloadThatFallsSilentIsCutByTheTimeOut();
    void secondRequestBringsTheRunningCheckForward_data();
    void secondRequestBringsTheRunningCheckForward();

private:
    // Starts one check, asserts the progress window that goes with its mode, and returns only when
    // no check is running any more, so every alert has been answered from the queued answers by
    // then.
    void check(bool manual);
    QStringList filesIn(const QString &folder) const;
    // The Download answer with the save dialog choosing this path; atChoice
    // runs when the dialog is shown, with the progress window open.
    void chooseFile(const QString &path, std::function<void()> atChoice = nullptr);

    // The fixture serving the version, news and download files that most tests check against.
    testenv::MakerWebServerFixture m_server;
    ScriptedHttpsServer m_scripted;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Times the checker asked to quit; tests expect 1 after a successful download and 0 otherwise.
    int m_quits = 0;
    // Progress bar values as they change during a download, captured from the window that
    // chooseFile() finds.
    QList<double> m_progress;
    QString m_progressTitle;
};

// The whole test case is skipped, not failed, when the fixture cannot start, with its reason in
// the skip message.
void UpdateCheckTest::initTestCase()
{
    QString whyNot;
    if (!m_server.start(&whyNot, 3 * 1024 * 1024))
        QSKIP(qPrintable(QStringLiteral("no maker's web server: ") + whyNot));
    m_server.trustInProcess();
    // The scripted server shares the fixture's address and TLS setup but listens on its own fixed
    // port.
    QVERIFY(m_scripted.start(m_server, 8444));
    // The comma operator makes the right-hand side true, so a failure here is only logged as a
    // warning and never fails the test; the tests that need it then fail on their own.
    QVERIFY(m_server.trustInWebEngine(&whyNot) || (qWarning() << whyNot, true));
    // Each quit the checker requests only increments the counter, so the test process keeps
    // running.
    cVersionChecker::setQuitAction([this] { ++m_quits; });
}

// Resets what any earlier test may have changed: the checker's address goes back to the fixture,
// the offered version goes back to 3.9.0, a new empty folder is created, and the save dialog hook
// is cleared.
void UpdateCheckTest::init()
{
    infotest::alerts().clear();
    infotest::pointAt(m_server.baseUrl());
    QVERIFY(m_server.setVersion(QStringLiteral("3.9.0")));
    m_folder = std::make_unique<QTemporaryDir>();
    m_quits = 0;
    m_progress.clear();
    m_progressTitle.clear();
    cVersionChecker::setSaveDialog({});
}

void UpdateCheckTest::cleanup()
{
    // Undoes the time-out and the drip and hold settings, then releases held replies so that a
    // check left waiting on one can finish before the wait below.
    cVersionChecker::setTimeOutSeconds(0);
    m_scripted.dripPath.clear();
    m_scripted.firstGapMs = 0;
    m_scripted.holdPrefix.clear();
    m_scripted.release();
    // A check still running past 30 s fails here rather than leaking into the next test, and no
    // progress window may outlive its check.
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }, 30000));
    QCOMPARE(Dlg_Progress::existing(), nullptr);
}

void UpdateCheckTest::check(bool manual)
{
    // The same arguments are used throughout: product code 7, which picks the /7/ data on the
    // fixture, and the application name that the alerts repeat.
    cVersionChecker::create()->Check(QStringLiteral("7"), QStringLiteral("Corvane"), manual);
    if (manual) {
        // The progress window says what is going on while the server is asked.
        Dlg_Progress *progress = Dlg_Progress::existing();
        QVERIFY(progress);
        QCOMPARE(progress->ST_Status()->text(), QStringLiteral("Checking for updates..."));
        QVERIFY(progress->PB_Cancel()->isVisibleTo(progress));
    } else {
        // A check at launch shows no progress window at all.
        QCOMPARE(Dlg_Progress::existing(), nullptr);
    }
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }, 30000));
}

QStringList UpdateCheckTest::filesIn(const QString &folder) const
{
    // Hidden files are listed too, so a leftover hidden partial download would make the
    // comparisons fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void UpdateCheckTest::chooseFile(const QString &path, std::function<void()> atChoice)
{
    // The hook receives the suggested file name and returns the path to save to. The checks run in
    // an inner void lambda because QCOMPARE and QVERIFY return from the function they are in on
    // failure, which would not compile inside a lambda returning a QString.
    cVersionChecker::setSaveDialog([this, path, atChoice](const QString &, const QString &suggested) {
        [&] {
            QCOMPARE(suggested, m_server.downloadFileName());
            Dlg_Progress *progress = Dlg_Progress::existing();
            QVERIFY(progress);
            m_progressTitle = progress->windowTitle();
            // The connection uses the window as its context, so it ends when the window closes and
            // later downloads do not add values.
            connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress,
                    [this, bar = progress->ProgressBar1()] { m_progress.append(bar->Value()); });
        }();
        if (atChoice)
            atChoice();
        return path;
    });
}

void UpdateCheckTest::interactiveCheckFindsANewerVersion()
{
    // One queued answer: the new-version question is answered Not yet, so no download starts.
    infotest::alerts().answers = {reDevuvod::kAlertCancel}; // Not yet
    check(true);
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &alert = infotest::alerts().shown.first();
    QCOMPARE(alert.icon, int(reDevuvod::kAlertQuestion));
    QCOMPARE(alert.title, QStringLiteral("Caution"));
    QCOMPARE(alert.message, QStringLiteral("Version 3.9.0 is now available. You are using version 3.8.7. This is a "
                                           "free upgrade. Would you like to automatically download this update?"));
    QCOMPARE(alert.actionCaption, QStringLiteral("Download"));
    QCOMPARE(alert.cancelCaption, QStringLiteral("Not yet"));
    QCOMPARE(alert.alternateCaption, QStringLiteral("What's new?"));
}

void UpdateCheckTest::launchCheckFindsANewerVersion()
{
    // Same as the interactive case, but reached without any progress window.
    infotest::alerts().answers = {reDevuvod::kAlertCancel};
    check(false);
    QCOMPARE(infotest::alerts().shown.size(), 1);
    QVERIFY(infotest::alerts().shown.first().message.startsWith(QStringLiteral("Version 3.9.0 is now available.")));
}

void UpdateCheckTest::sameVersion()
{
    // The fixture now offers the version the application reports itself as, so there is nothing
    // newer.
    QVERIFY(m_server.setVersion(QStringLiteral("3.8.7")));
    check(true);
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &alert = infotest::alerts().shown.first();
    QCOMPARE(alert.icon, int(reDevuvod::kAlertNote));
    QCOMPARE(alert.message, QStringLiteral("You are using the latest version of Corvane."));
    QCOMPARE(alert.explanation,
             QStringLiteral("There is no update for Corvane available at this time. Please try again later."));
    QVERIFY(!alert.showCancel && !alert.showAlternate);

    infotest::alerts().clear();
    // A check at launch finding nothing new stays silent.
    check(false);
    QVERIFY(infotest::alerts().shown.isEmpty());
}

void UpdateCheckTest::errorReply()
{
    // No version for this system and none for any: the server answers ERROR (404).
    QVERIFY(QFile::remove(m_server.dataFolder() + QStringLiteral("/7/version-linux.txt")));
    // With both files gone the server has no version to give for product 7 at all.
    QVERIFY(QFile::remove(m_server.dataFolder() + QStringLiteral("/7/version.txt")));
    check(true);
    QCOMPARE(infotest::alerts().messages(), QStringList{QStringLiteral("Could not retrieve version Data. Corrupt data.")});
    QCOMPARE(infotest::alerts().shown.first().icon, int(reDevuvod::kAlertStop));
    infotest::alerts().clear();
    check(false);
    QVERIFY(infotest::alerts().shown.isEmpty());
    // Only the general file is written back.
    QVERIFY(m_server.writeData(QStringLiteral("7/version.txt"), "3.8.7\n"));
}

void UpdateCheckTest::replyThatIsNoVersion()
{
    infotest::pointAt(m_scripted.base());
    // Three bodies with a 200 status that still hold no version number; each one has to end in the
    // corrupt-data alert.
    for (const QByteArray &body : {QByteArray("Hello"), QByteArray("<html><body>Maintenance</body></html>"),
                                   QByteArray(" error \n")}) {
        m_scripted.script = [body](const QByteArray &) { return reply("200 OK", body); };
        infotest::alerts().clear();
        check(true);
        QCOMPARE(infotest::alerts().messages(),
                 QStringList{QStringLiteral("Could not retrieve version Data. Corrupt data.")});
    }
}

void UpdateCheckTest::unreachableServer()
{
    // The address with nothing listening, so the connection is refused rather than timing out.
    infotest::pointAt(m_server.deadBaseUrl());
    check(true);
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &alert = infotest::alerts().shown.first();
    QCOMPARE(alert.message, QStringLiteral("The Orvenal update server could not be contacted. Please check your "
                                           "Internet connection or try again later."));
    QCOMPARE(alert.explanation, QStringLiteral("Error #1")); // connection refused
    infotest::alerts().clear();
    check(false);
    // The launch check does not report an unreachable server.
    QVERIFY(infotest::alerts().shown.isEmpty());
}

void UpdateCheckTest::cancelBeforeTheAnswer()
{
    // Cancel is clicked before the event loop runs, so before any reply can arrive; the check must
    // end without any alert.
    cVersionChecker::create()->Check(QStringLiteral("7"), QStringLiteral("Corvane"), true);
    QVERIFY(Dlg_Progress::existing());
    Dlg_Progress::existing()->PB_Cancel()->click();
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }, 30000));
    QVERIFY(infotest::alerts().shown.isEmpty());
}

void UpdateCheckTest::whatsNewShowsTheNotesThenAsksAgain()
{
    // First What's new?, then Not yet when the same question is asked again after the notes are
    // closed.
    infotest::alerts().answers = {reDevuvod::kAlertAlternate, reDevuvod::kAlertCancel};
    QString title, address, text;
    QTimer watcher;
    watcher.setInterval(50);
    // Polls for the modal notes window and waits until its page has loaded; the empty-title test
    // makes the capture happen only once.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *window = qobject_cast<Dlg_VersionHistory *>(QApplication::activeModalWidget());
        if (!window || window->HTML_Viewer()->completedCount() == 0 || !title.isEmpty())
            return;
        title = window->windowTitle();
        address = window->HTML_Viewer()->url().toString();
        // The page text arrives later through a callback; the guard stops the click if the window
        // has closed before then.
        QPointer<Dlg_VersionHistory> guard(window);
        window->HTML_Viewer()->page()->toPlainText([&text, guard](const QString &page) {
            text = page;
            if (guard)
                guard->PB_Close()->click();
        });
    });
    watcher.start();
    // The notes are reached from the check at launch as well.
    check(false);
    watcher.stop();
    QCOMPARE(title, QStringLiteral("What's new?"));
    QCOMPARE(address, m_server.baseUrl()
                          + QStringLiteral("/store/getnews.php?sku=7&fromversion=3.8.7&toversion=3.9.0&output=html"));
    QVERIFY2(text.contains(QStringLiteral("Release notes of the test version 3.9.0")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Version 3.8.7")));
    // The question came back after the notes were closed.
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QCOMPARE(infotest::alerts().shown.at(1).message, infotest::alerts().shown.at(0).message);
}

void UpdateCheckTest::downloadWithProgress()
{
    // Download, then the OK on the success message.
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    // The chosen name is not kept: the file is saved under the name from the download address, as
    // the listing below shows.
    chooseFile(m_folder->filePath(QStringLiteral("chosen.tar.gz")));
    check(true);
    QCOMPARE(infotest::alerts().shown.size(), 2);
    const reDevuvod::AlertRequest &done = infotest::alerts().shown.at(1);
    QCOMPARE(done.title, QStringLiteral("Warning"));
    QCOMPARE(done.message,
             QStringLiteral("Download successful. Press 'Ok' to quit Corvane and complete the update process."));
    // It names what was downloaded: an archive, not a disk image.
    QCOMPARE(done.explanation,
             QStringLiteral("To finish the installation, exit the application, double-click on the Corvane .tar.gz "
                            "archive you just have downloaded and follow the instructions."));
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_progressTitle, QStringLiteral("Corvane Update"));
    // At least three values, ending at 100 and never falling, show progress that was reported step
    // by step and not only at the end.
    QVERIFY2(m_progress.size() >= 3, qPrintable(QString::number(m_progress.size())));
    QCOMPARE(m_progress.last(), 100.0);
    QVERIFY(std::is_sorted(m_progress.cbegin(), m_progress.cend()));
    // The file has the name from the address and the server's bytes; nothing else is left.
    QCOMPARE(filesIn(m_folder->path()), QStringList{m_server.downloadFileName()});
    QFile file(m_folder->filePath(m_server.downloadFileName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == m_server.downloadBytes());
}

void UpdateCheckTest::cancelDuringTheDownload()
{
    // Only Download is queued; after Cancel there is no second question to answer.
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    chooseFile(m_folder->filePath(QStringLiteral("chosen.tar.gz")));
    bool pressed = false;
    QTimer presser;
    presser.setInterval(1);
    // Every millisecond it checks whether the bar has passed 0, then clicks Cancel once, so the
    // transfer is cut after it has started.
    connect(&presser, &QTimer::timeout, this, [&] {
        Dlg_Progress *progress = Dlg_Progress::existing();
        if (!pressed && progress && !m_progress.isEmpty() && m_progress.last() > 0) {
            progress->PB_Cancel()->click();
            pressed = true;
        }
    });
    presser.start();
    check(true);
    presser.stop();
    QVERIFY(pressed);
    // A last value below 100 proves that Cancel came in the middle of the transfer and not after
    // the file was complete.
    QVERIFY2(m_progress.last() < 100.0, "the download was cancelled before its end");
    QCOMPARE(infotest::alerts().shown.size(), 1); // no message after Cancel
    QCOMPARE(m_quits, 0);
    QCOMPARE(filesIn(m_folder->path()), QStringList());
}

void UpdateCheckTest::checksumMismatchDeletesTheFile()
{
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    // The file changes on the server after its checksum was published.
    chooseFile(m_folder->filePath(QStringLiteral("chosen.tar.gz")), [this] {
        QByteArray changed = m_server.downloadBytes();
        // XOR with 0x55 changes the byte whatever its value, so the SHA-256 of the file differs.
        changed[1000] = char(changed[1000] ^ 0x55);
        QVERIFY(m_server.writeData(QStringLiteral("7/files/") + m_server.downloadFileName(), changed));
    });
    check(true);
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QCOMPARE(infotest::alerts().shown.at(1).message, QStringLiteral("Could not retrieve version Data. Corrupt data."));
    QCOMPARE(m_quits, 0);
    QCOMPARE(filesIn(m_folder->path()), QStringList());
    // The server publishes the new checksum from now on.
}

void UpdateCheckTest::launchDownloadThatFailsTellsTheUser()
{
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    const QByteArray bytes = m_server.downloadBytes();
    const QString served = m_server.dataFolder() + QStringLiteral("/7/files/") + m_server.downloadFileName();
    // Removing the file at the moment of choice makes the transfer itself fail.
    chooseFile(m_folder->filePath(QStringLiteral("chosen.tar.gz")), [&] { QVERIFY(QFile::remove(served)); });
    check(false);
    // Even a check started at launch reports a failed download, as the second alert.
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QCOMPARE(infotest::alerts().shown.at(1).message, QStringLiteral("Could not retrieve version Data. Corrupt data."));
    QCOMPARE(m_quits, 0);
    QCOMPARE(filesIn(m_folder->path()), QStringList()); // the partial file is removed
    // The served file is written back for the tests after this one.
    QVERIFY(m_server.writeData(QStringLiteral("7/files/") + m_server.downloadFileName(), bytes));
}

void UpdateCheckTest::finalNameNeverReplacesAFile()
{
    // A file already named as the download would be must remain untouched.
    QFile mine(m_folder->filePath(m_server.downloadFileName()));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own file");
    mine.close();
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    chooseFile(m_folder->filePath(QStringLiteral("other name.tar.gz")));
    check(true);
    QCOMPARE(m_quits, 1);
    // Both files are present: the user's file under the server's name and the download under the
    // chosen name.
    QCOMPARE(filesIn(m_folder->path()), (QStringList{m_server.downloadFileName(), QStringLiteral("other name.tar.gz")}));
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("the user's own file"));
    QFile other(m_folder->filePath(QStringLiteral("other name.tar.gz")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QVERIFY(other.readAll() == m_server.downloadBytes());
}

void UpdateCheckTest::redirectThroughTheBodyToAFileOfUnknownSize()
{
    // 300 KiB of one byte plus a short tail, so a file cut short or padded would not compare
    // equal.
    const QByteArray bytes = QByteArray(300 * 1024, 'z') + "end";
    const QByteArray sum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    const QByteArray base = m_scripted.base().toLatin1();
    m_scripted.script = [&](const QByteArray &path) -> QByteArray {
        if (path.startsWith("/pads/getversion.php"))
            return reply("200 OK", "3.9.0");
        if (path.startsWith("/pads/download.php"))
            return reply("200 OK", base + "/files/first.tgz", "X-Checksum-SHA256: " + sum + "\r\n");
        if (path == "/files/first.tgz")
            return reply("302 Found", "<html><body>Moved <a href=\"" + base + "/files/second.tgz\">here</a></body></html>",
                         "Location: \r\n");
        // No size announced: the file ends when the connection does.
        return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes;
    };
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("x.tgz")); });
    check(true);
    QVERIFY(m_scripted.paths.contains(QStringLiteral("/files/second.tgz")));
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("Download successful.")));
    // The saved file takes its name from the first address in the chain, not from the redirect
    // target or the chosen x.tgz.
    QCOMPARE(filesIn(m_folder->path()), QStringList{QStringLiteral("first.tgz")});
    QFile file(m_folder->filePath(QStringLiteral("first.tgz")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == bytes);
}

void UpdateCheckTest::transferEndingEarlyIsNoFile()
{
    const QByteArray base = m_scripted.base().toLatin1();
    m_scripted.script = [&](const QByteArray &path) -> QByteArray {
        if (path.startsWith("/pads/getversion.php"))
            return reply("200 OK", "3.9.0");
        if (path.startsWith("/pads/download.php"))
            return reply("200 OK", base + "/files/short.tgz", "X-Checksum-SHA256: 00\r\n");
        // 100,000 bytes announced, 1,000 sent.
        return "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'a');
    };
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("x.tgz")); });
    check(false);
    QCOMPARE(infotest::alerts().shown.size(), 2);
    // A short transfer is reported as a contact failure, not as corrupt data, and leaves no
    // partial file.
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("The Orvenal update server could not be contacted.")));
    QCOMPARE(m_quits, 0);
    QCOMPARE(filesIn(m_folder->path()), QStringList());
}

void UpdateCheckTest::compressedTransferGivesTheStoredFile()
{
    const QByteArray bytes = QByteArray(400 * 1024, 'c') + "end";
    const QByteArray sum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    const QByteArray base = m_scripted.base().toLatin1();
    // A server that compresses the file for a client that accepts it.
    m_scripted.script = [&](const QByteArray &path) -> QByteArray {
        if (path.startsWith("/pads/getversion.php"))
            return reply("200 OK", "3.9.0");
        if (path.startsWith("/pads/download.php"))
            return reply("200 OK", base + "/files/c.tgz", "X-Checksum-SHA256: " + sum + "\r\n");
        // The announced size is the compressed one; the file and its checksum are not.
        if (m_scripted.lastRequest.toLower().contains("deflate"))
            return reply("200 OK", qCompress(bytes).mid(4), "Content-Encoding: deflate\r\n");
        return reply("200 OK", bytes);
    };
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("c.tgz")); });
    check(true);
    // The last request made was the file request, so its headers are the ones the download went
    // out with.
    QVERIFY2(m_scripted.lastRequest.toLower().contains("deflate"), "the file came compressed");
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY2(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("Download successful.")),
             qPrintable(infotest::alerts().shown.at(1).message));
    QFile file(m_folder->filePath(QStringLiteral("c.tgz")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == bytes);
}

namespace {

// The scripted server's answers for a download of these bytes from
// /files/slow.tgz.
ScriptedHttpsServer::Script slowFileScript(const QByteArray &base, const QByteArray &bytes)
{
    // Everything is captured by value, so the returned script stays valid after the caller's
    // locals are gone.
    const QByteArray sum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return [base, bytes, sum](const QByteArray &path) -> QByteArray {
        if (path.startsWith("/pads/getversion.php"))
            return reply("200 OK", "3.9.0");
        if (path.startsWith("/pads/download.php"))
            return reply("200 OK", base + "/files/slow.tgz", "X-Checksum-SHA256: " + sum + "\r\n");
        // The file itself, with its length announced, at any other path, including
        // /files/slow.tgz.
        return reply("200 OK", bytes, "Content-Type: application/octet-stream\r\n");
    };
}

} // namespace

void UpdateCheckTest::slowSteadyDownloadOutlastsTheTimeOut()
{
    // Ten pieces 400 ms apart: the download lasts twice the time-out without
    // data (2 s), which no gap comes near. The time-out is for silence, not
    // for the whole transfer.
    const QByteArray bytes = QByteArray(20 * 1024, 's') + "end";
    m_scripted.script = slowFileScript(m_scripted.base().toLatin1(), bytes);
    // 20,483 bytes in ten pieces of 2049 bytes make nine gaps of 400 ms, about 3.6 s in all.
    m_scripted.dripPath = "/files/slow.tgz";
    m_scripted.dripPieces = 10;
    m_scripted.dripGapMs = 400;
    cVersionChecker::setTimeOutSeconds(2);
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("x.tgz")); });
    QElapsedTimer clock;
    clock.start();
    check(false);
    // More than 3 s in all proves the transfer ran past the 2 s time-out while no gap reached it.
    QVERIFY2(clock.elapsed() > 3000, "the download did not outlast the time-out");
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("Download successful.")));
    QCOMPARE(m_quits, 1);
    QFile file(m_folder->filePath(QStringLiteral("slow.tgz")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == bytes);
}

void UpdateCheckTest::downloadThatFallsSilentIsCutByTheTimeOut()
{
    // The same download, silent for 6 s after its first piece: with a
    // time-out of 1 s it ends as a failed transfer, and no file is left.
    const QByteArray bytes = QByteArray(20 * 1024, 's') + "end";
    m_scripted.script = slowFileScript(m_scripted.base().toLatin1(), bytes);
    m_scripted.dripPath = "/files/slow.tgz";
    m_scripted.dripPieces = 2;
    // With two pieces, the second half arrives only after this first gap.
    m_scripted.firstGapMs = 6000;
    cVersionChecker::setTimeOutSeconds(1);
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("x.tgz")); });
    QElapsedTimer clock;
    clock.start();
    check(false);
    // Under 5 s means the check ended before the 6 s gap was over, so the time-out, not the end of
    // the data, ended it.
    QVERIFY2(clock.elapsed() < 5000, "the silent download was not cut");
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(
        QStringLiteral("The Orvenal update server could not be contacted.")));
    QCOMPARE(m_quits, 0);
    QCOMPARE(filesIn(m_folder->path()), QStringList());
}

void UpdateCheckTest::secondRequestBringsTheRunningCheckForward_data()
{
    // waitingFor is the path prefix whose reply is held: the version request in the first two rows
    // and the file itself in the third.
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QByteArray>("waitingFor");
    QTest::newRow("check asked for, waiting for the version") << true << QByteArray("/pads/getversion.php");
    QTest::newRow("check at launch, waiting for the version") << false << QByteArray("/pads/getversion.php");
    // Here the version and the offer go through and the first check is in the middle of
    // downloading when the further requests come.
    QTest::newRow("download under way, waiting for the file") << true << QByteArray("/files/");
}

void UpdateCheckTest::secondRequestBringsTheRunningCheckForward()
{
    QFETCH(bool, manual);
    QFETCH(QByteArray, waitingFor);
    const QByteArray bytes = QByteArray(40 * 1024, 'w') + "end";
    // Every row offers 3.9.0 and a file of 40 KiB plus a short tail.
    m_scripted.script = slowFileScript(m_scripted.base().toLatin1(), bytes);
    m_scripted.holdPrefix = waitingFor;
    m_scripted.paths.clear();
    infotest::pointAt(m_scripted.base());
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction}; // Download, then OK
    cVersionChecker::setSaveDialog(
        [this](const QString &, const QString &) { return m_folder->filePath(QStringLiteral("x.tgz")); });

    cVersionChecker::create()->Check(QStringLiteral("7"), QStringLiteral("Corvane"), manual);
    // One held request shows that the first check is waiting at the chosen step.
    QTRY_COMPARE(m_scripted.heldCount(), 1);
    // Another window is in front while the first check waits.
    QWidget other;
    // The progress window must be raised over a window that has taken the focus.
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    // Check for Updates... twice more, and the check at launch once.
    for (bool again : {true, false, true})
        cVersionChecker::create()->Check(QStringLiteral("7"), QStringLiteral("Corvane"), again);
    // The running check's window comes to the front, saying what it does.
    Dlg_Progress *progress = Dlg_Progress::existing();
    QVERIFY(progress);
    QTRY_COMPARE(QApplication::activeWindow(), progress);
    QCOMPARE(progress->ST_Status()->text(), waitingFor.startsWith("/files/")
                                                ? QStringLiteral("Downloading new version...")
                                                : QStringLiteral("Checking for updates..."));
    QVERIFY(progress->PB_Cancel()->isVisibleTo(progress));

    // The held reply goes out and the first check completes; the extra requests must not have
    // added any work.
    m_scripted.release();
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }, 30000));
    // One check: one version request, one offer, one download, one quit.
    QCOMPARE(m_scripted.paths.filter(QStringLiteral("/pads/getversion.php")).size(), 1);
    QCOMPARE(m_scripted.paths.filter(QStringLiteral("/files/")).size(), 1);
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY(infotest::alerts().shown.at(0).message.startsWith(QStringLiteral("Version 3.9.0 is now available.")));
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("Download successful.")));
    QCOMPARE(m_quits, 1);
    // The file from the one download, under the name from its address.
    QCOMPARE(filesIn(m_folder->path()), QStringList{QStringLiteral("slow.tgz")});
}

// The macro from the support header provides main() for this test object.
INFO_QTEST_MAIN(UpdateCheckTest)
#include "update_check_qtest.moc"
