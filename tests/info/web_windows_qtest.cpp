// The windows that show or send to the maker's web server, against its
// loopback instance: the version history, the licence agreement (from the
// about window's tools menu), the support chat, and the review form with the
// rating summary. The embedded web engine trusts the test authority through
// the test's own NSS database.
#include "info_test_support.h"
#include "support/maker_server_fixture.h"

#include "widgets/desktop_canvas.h"
#include "info/dlg_about.h"
#include "info/dlg_license_agreement.h"
#include "info/dlg_review.h"
#include "info/dlg_support_chat.h"
#include "info/dlg_version_history.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <memory>

namespace {

// The page's text, once the page has given it.
QString pageText(QWebEngineView *view)
{
    // toPlainText answers through a callback that runs later from the event loop, so the function
    // waits on done for up to 10000 ms; if the wait times out, it warns and returns an empty
    // string.
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString &page) {
        text = page;
        done = true;
    });
    if (!infotest::waitUntil([&] { return done; }, 10000))
        qWarning("the page gave no text");
    return text;
}

// The value of a JavaScript expression in the page.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
    // This follows the same pattern as pageText, because runJavaScript also answers through a
    // callback. After a timeout the returned QVariant is invalid, and callers that call toInt() on
    // it get 0.
    QVariant value;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &result) {
        value = result;
        done = true;
    });
    if (!infotest::waitUntil([&] { return done; }, 10000))
        qWarning("the page gave no value");
    return value;
}

// Another window takes the focus, then the window becomes active again.
void reactivate(QWidget *window)
{
    // A throwaway window on the stack takes the activation first, so the later activateWindow is a
    // real change of activation that the window under test sees. The throwaway window is destroyed
    // on return. A failing QVERIFY leaves only this helper, though the failure is still recorded.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// An HTTPS server beside the maker's (same address and certificate) that
// answers every request with the status and body the test sets and keeps the
// bodies of the POST requests: for answers the maker's server does not give.
class RecordingHttpsServer : public QObject {
public:
    // start reuses the maker fixture's TLS configuration, so clients that trust the maker's server
    // also trust this one. It returns false when the fixture has no configuration or listening
    // fails. Port 0 lets the system pick a free port, which base() then carries in the URL.
    bool start(const testenv::MakerWebServerFixture &maker)
    {
        const QSslConfiguration tls = maker.serverTls();
        if (tls.isNull())
            return false;
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        if (!m_server.listen(QHostAddress(maker.address()), 0))
            return false;
        m_base = QStringLiteral("https://%1:%2").arg(maker.address()).arg(m_server.serverPort());
        return true;
    }
    QString base() const { return m_base; }
    // This status line goes out with every answer, and a test may change it before the request,
    // e.g. to "400 Bad Request".
    QByteArray status = "200 OK";
    // This body goes out with every answer. It is empty unless a test sets it, and then
    // Content-Length is 0.
    QByteArray answer;
    // These are the bodies of POST requests, in the order their requests completed; requests with
    // other methods are answered but not kept.
    QList<QByteArray> bodies;

private:
    void serve(QTcpSocket *socket)
    {
        // The buffer sits behind a shared_ptr, so the lambda stored by the connection owns it and
        // it lasts as long as the socket.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            // Until the blank line that ends the headers has arrived, more data must come, so the
            // lambda waits for the next readyRead.
            const qsizetype headerEnd = request->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            // Without a Content-Length header the body is taken as empty. For example, the line
            // "Content-Length: 42\r" gives mid(15) = " 42\r", and trimmed() makes that 42.
            qsizetype length = 0;
            for (const QByteArray &line : request->left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // headerEnd + 4 skips the "\r\n\r\n". For example, headers ending at offset 100 with a
            // length of 42 need 146 bytes before the server answers.
            if (request->size() < headerEnd + 4 + length)
                return;
            // Only the declared length is kept as the body.
            if (request->startsWith("POST "))
                bodies.append(request->mid(headerEnd + 4, length));
            // Connection: close and the disconnect that follows make each connection carry one
            // request, so the buffer never holds the start of a second one.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
            socket->disconnectFromHost();
        });
        // Using the socket as the context object ties both lambdas to its lifetime, and the socket
        // is deleted once the peer has gone.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QSslServer m_server;
    QString m_base;
};

// The value of a part of a multipart body ("" when it has none).
QByteArray partValue(const QByteArray &body, const QByteArray &name)
{
    // The part is found by its exact Content-Disposition line with CRLF separators. Its value runs
    // to the next CRLF, so for "name=\"submission\"\r\n\r\nabc\r\n--b" the result is "abc".
    const QByteArray header = "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    const qsizetype start = body.indexOf(header);
    if (start < 0)
        return QByteArray();
    const qsizetype value = start + header.size();
    return body.mid(value, body.indexOf("\r\n", value) - value);
}

} // namespace

// QtTest runs initTestCase once, then each private slot in declaration order, with init() before
// it and cleanup() after it.
class WebWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void versionHistoryShowsTheNotesUpToTheRunningVersion();
    void licenseAgreementFromTheAboutWindowsToolsMenu();
    void supportChatLoadsOncePerWindowAndKeepsTheConversation();
    void supportChatFailedToLoadTriesAgain();
    void reviewPostedAndShownInTheRatingSummary();
    void refusedReviewKeepsTheFormOpen();
    void unansweredReviewKeepsTheFormOpen();
    void anonymousReviewSendsNoNameOrAddress();
    void identicalAnonymousReviewsOfTwoFormsAreTwoReviews();
    void everyAttemptOfOneFormCarriesItsOwnSubmissionId();
    void theServersRefusalOfALongFieldIsShownAsSuch();

private:
    Dlg_Review *openForm();
    void submitReview(Dlg_Review *form, int stars, const QString &title);

    // This fixture is shared by every test: one loopback server, started once and pointed at again
    // by init() before each test.
    testenv::MakerWebServerFixture m_server;
};

// If the server cannot start, or the web engine cannot be made to trust the test authority, the
// whole class is skipped rather than failed.
void WebWindowsTest::initTestCase()
{
    QString whyNot;
    if (!m_server.start(&whyNot))
        QSKIP(qPrintable(QStringLiteral("no maker's web server: ") + whyNot));
    m_server.trustInProcess();
    if (!m_server.trustInWebEngine(&whyNot))
        QSKIP(qPrintable(QStringLiteral("the web engine cannot be made to trust the test authority: ") + whyNot));
}

void WebWindowsTest::init()
{
    // Each test starts with no recorded alerts and pointed at the live server. The review statics
    // are reset because an accepted review in an earlier test sets them.
    infotest::alerts().clear();
    infotest::pointAt(m_server.baseUrl());
    moReview::Reviewed = false;
    moReview::Review_Title.clear();
    moReview::Review_Text.clear();
}

void WebWindowsTest::cleanup()
{
    // topLevelWidgets returns a copied list, so deleting windows inside the loop does not disturb
    // the iteration. Deleting them lets the next test's instance() calls build fresh windows.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<WebFooterWindow *>(window) || qobject_cast<Dlg_Support_Chat *>(window)
            || qobject_cast<Dlg_About *>(window) || qobject_cast<Dlg_Review *>(window))
            delete window;
    }
}

void WebWindowsTest::versionHistoryShowsTheNotesUpToTheRunningVersion()
{
    // The last three arguments end up in the request URL checked below: "7" becomes sku, the empty
    // string becomes fromversion= and "3.8.7" becomes toversion.
    Dlg_VersionHistory *window = Dlg_VersionHistory::showNew(QStringLiteral("What's new?"), QStringLiteral("7"),
                                                             QString(), QStringLiteral("3.8.7"));
    QCOMPARE(window->windowTitle(), QStringLiteral("What's new?"));
    QCOMPARE(window->StaticText4()->text(), QStringLiteral("3.8.7-US (59) 64bit"));
    QCOMPARE(window->StaticText7()->text(), QStringLiteral("Corvane"));
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The wheel shows while the first load runs and must be hidden once that load completes.
    QVERIFY(window->Progress_Wheel()->isVisible());
    QVERIFY(infotest::waitUntil([&] { return window->HTML_Viewer()->completedCount() == 1; }, 20000));
    QCOMPARE(window->HTML_Viewer()->url().toString(),
             m_server.baseUrl() + QStringLiteral("/store/getnews.php?sku=7&fromversion=&toversion=3.8.7&output=html"));
    const QString text = pageText(window->HTML_Viewer());
    QVERIFY2(text.contains(QStringLiteral("Version 3.8.7")) && text.contains(QStringLiteral("Version 3.8.6")),
             qPrintable(text));
    // Notes for versions past the running one must not appear.
    QVERIFY(!text.contains(QStringLiteral("3.9.0")));
    QVERIFY(window->Progress_Wheel()->isHidden());

    // Each activation loads the page again; the wheel does not come back.
    reactivate(window);
    // A second completed load after reactivation shows that each activation reloads this viewer,
    // unlike the support chat below.
    QVERIFY(infotest::waitUntil([&] { return window->HTML_Viewer()->completedCount() == 2; }, 20000));
    QCOMPARE(window->HTML_Viewer()->loadCount(), 2);
    QVERIFY(window->Progress_Wheel()->isHidden());

    // Resizing keeps the footer against the bottom edge, down to 600 x 300.
    window->resize(100, 100);
    // The requested 100 x 100 is raised to a 600 x 300 minimum. At that size the viewer takes 243
    // of the height and the close button sits at y 260.
    QCOMPARE(window->size(), QSize(600, 300));
    QCOMPARE(window->HTML_Viewer()->geometry(), QRect(0, 0, 600, 243));
    QCOMPARE(window->PB_Close()->geometry().topLeft(), QPoint(480, 260));
    window->PB_Close()->click();
    QVERIFY(infotest::waitUntil([&] { return !window->isVisible(); }, 5000));
}

void WebWindowsTest::licenseAgreementFromTheAboutWindowsToolsMenu()
{
    Dlg_About *about = Dlg_About::instance();
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // Two choices of the menu's first command: two licence windows.
    for (int i = 0; i < 2; ++i) {
        // The zero timer fires from the event loop that runs while the popup is open, so the menu
        // can be inspected and a choice made. The same thing happens once per pass.
        QTimer::singleShot(0, this, [] {
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // A failing QVERIFY or QCOMPARE inside the lambda leaves only the lambda, though the
            // failure is still recorded.
            QVERIFY(menu);
            const QList<QAction *> items = menu->actions();
            QCOMPARE(items.size(), 3);
            QCOMPARE(items.at(0)->text(), QStringLiteral("License Agreement"));
            QVERIFY(items.at(1)->isSeparator());
            QCOMPARE(items.at(2)->text(), QStringLiteral("Restore Factory Settings"));
            QVERIFY(!items.at(0)->icon().isNull() && !items.at(2)->icon().isNull());
            menu->setActiveAction(items.at(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The call returns false each time, after the menu has closed.
        QCOMPARE(about->CV_Tools_MouseDown(3, 3), false);
    }
    // Each choice opens its own licence window rather than reusing one.
    QList<Dlg_LicenseAgreement *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *license = qobject_cast<Dlg_LicenseAgreement *>(window))
            windows.append(license);
    }
    QCOMPARE(windows.size(), 2);
    Dlg_LicenseAgreement *license = windows.first();
    QCOMPARE(license->windowTitle(), QStringLiteral("License Agreement"));
    license->activateWindow();
    // The test activates the window and then waits, allowing more than one completed load.
    QVERIFY(infotest::waitUntil([&] { return license->HTML_Viewer()->completedCount() >= 1; }, 20000));
    QCOMPARE(license->HTML_Viewer()->url().toString(),
             m_server.baseUrl() + QStringLiteral("/site/support/us/common/license_agreement.php?sku=7&output=html"));
    QVERIFY(pageText(license->HTML_Viewer()).contains(QStringLiteral("Orvenal grants you")));
    // Opening the licence window from the menu does not close the about window.
    QVERIFY(about->isVisible()); // the about window stays open
}

void WebWindowsTest::supportChatLoadsOncePerWindowAndKeepsTheConversation()
{
    Dlg_Support_Chat *chat = Dlg_Support_Chat::instance();
    // instance() returns the same window on each call.
    QCOMPARE(Dlg_Support_Chat::instance(), chat);
    QCOMPARE(chat->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(chat->size(), QSize(600, 720));
    chat->show();
    chat->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chat));
    DesktopHTMLViewer *view = chat->HTMLViewer1();
    QVERIFY(infotest::waitUntil([&] { return view->completedCount() == 1; }, 20000));
    QCOMPARE(view->url().toString(), m_server.baseUrl() + QStringLiteral("/store/brevo_embedded_support_chat.php"));

    // The user writes to the support team; the server answers in the page.
    evaluate(view, QStringLiteral("document.getElementById('message').value = 'How do I import a CSV file?';"
                                  "document.getElementById('composer').requestSubmit();"));
    // Each call runs the count query again in the page, returning 0 when the page gives no value.
    const auto messages = [&] {
        return evaluate(view, QStringLiteral("document.querySelectorAll('#conversation .msg').length")).toInt();
    };
    // The test expects three entries after one message has been sent.
    QVERIFY(infotest::waitUntil([&] { return messages() == 3; }, 20000));
    QVERIFY(pageText(view).contains(QStringLiteral("your message has reached the Corvane support team")));

    // Switching away and back keeps the page and its conversation.
    reactivate(chat);
    // The pause gives a reload time to start, so a count of 1 really means no reload happened.
    QTest::qWait(200);
    QCOMPARE(view->loadCount(), 1);
    QCOMPARE(messages(), 3);
    QVERIFY(pageText(view).contains(QStringLiteral("How do I import a CSV file?")));
}

void WebWindowsTest::supportChatFailedToLoadTriesAgain()
{
    // The chat is pointed at a dead address before its first load, so that load fails.
    infotest::pointAt(m_server.deadBaseUrl());
    Dlg_Support_Chat *chat = Dlg_Support_Chat::instance();
    chat->show();
    chat->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chat));
    DesktopHTMLViewer *view = chat->HTMLViewer1();
    // The spy is made before the wait so it cannot miss the signal. LoadEnded fires even though no
    // load completes.
    QSignalSpy ended(view, &DesktopHTMLViewer::LoadEnded);
    QVERIFY(ended.wait(20000));
    QCOMPARE(view->completedCount(), 0);
    // Once the address is live again, reactivation starts a second load that completes. This shows
    // that a failed load is retried, while a completed one is kept.
    infotest::pointAt(m_server.baseUrl());
    reactivate(chat);
    QVERIFY(infotest::waitUntil([&] { return view->completedCount() == 1; }, 20000));
    QCOMPARE(view->loadCount(), 2);
}

Dlg_Review *WebWindowsTest::openForm()
{
    Dlg_Review *form = Dlg_Review::instance();
    form->show();
    // On failure the form is still returned with only a warning, so the caller's own checks report
    // the problem.
    if (!QTest::qWaitForWindowExposed(form) || !infotest::waitUntil([&] { return form->ST_Rating()->isVisible(); }, 20000))
        qWarning("the review form shows no rating summary");
    return form;
}

void WebWindowsTest::submitReview(Dlg_Review *form, int stars, const QString &title)
{
    // The click lands at (10, 10) inside the star widget for the chosen rating.
    QTest::mouseClick(form->CV_Star(stars), Qt::LeftButton, {}, QPoint(10, 10));
    form->ED_Title()->setText(title);
    form->ED_Review()->setPlainText(QStringLiteral("Checks my lists quickly.\nThank you"));
    form->PB_Submit()->click();
}

void WebWindowsTest::reviewPostedAndShownInTheRatingSummary()
{
    Dlg_Review *form = openForm();
    QVERIFY(form->ST_Rating()->isVisible());
    // With no reviews, the summary shows empty stars and no average.
    QCOMPARE(form->ST_Rating()->text(), QStringLiteral("☆☆☆☆☆"));
    QCOMPARE(form->ST_RatingCount()->text(), QStringLiteral("No Reviews"));

    submitReview(form, 4, QStringLiteral("Nice"));
    // The alert is checked right after the click, so the whole submission has finished before
    // click() returns.
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &thanks = infotest::alerts().shown.first();
    QCOMPARE(thanks.title, QStringLiteral("Thank You!"));
    QCOMPARE(thanks.message, QStringLiteral("★★★★☆ - Nice"));
    QCOMPARE(thanks.explanation, QStringLiteral("Checks my lists quickly.\nThank you"));
    QVERIFY(moReview::Reviewed);
    QCOMPARE(moReview::Review_Title, QStringLiteral("Nice"));
    // After a success the form is gone, as existing() shows.
    QCOMPARE(Dlg_Review::existing(), nullptr);

    // The next form shows the review in the summary.
    QApplication::processEvents();
    form = openForm();
    // One review of four stars averages 4.0. The title field is refilled from
    // moReview::Review_Title.
    QCOMPARE(form->ST_Rating()->text(), QStringLiteral("4.0 ★★★★☆"));
    QCOMPARE(form->ST_RatingCount()->text(), QStringLiteral("1 review"));
    QCOMPARE(form->ED_Title()->text(), QStringLiteral("Nice"));
}

void WebWindowsTest::refusedReviewKeepsTheFormOpen()
{
    Dlg_Review *form = openForm();
    // The server takes no title of more than 200 characters: the form says so
    // and sends nothing.
    submitReview(form, 2, QString(250, u't'));
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &refused = infotest::alerts().shown.first();
    QCOMPARE(refused.icon, int(reDevuvod::kAlertStop));
    QCOMPARE(refused.message, QStringLiteral("The title is longer than 200 characters. Please shorten it."));
    QCOMPARE(Dlg_Review::existing(), form);
    QVERIFY(form->isVisible());
    QVERIFY(form->isEnabled());
    QVERIFY(!moReview::Reviewed);
    QCOMPARE(moReview::Review_Title, QString(250, u't')); // the draft is kept
    // Corrected, it goes through.
    form->ED_Title()->setText(QStringLiteral("Shorter"));
    form->PB_Submit()->click();
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QCOMPARE(infotest::alerts().shown.at(1).title, QStringLiteral("Thank You!"));
    QVERIFY(moReview::Reviewed);
}

void WebWindowsTest::unansweredReviewKeepsTheFormOpen()
{
    Dlg_Review *form = openForm();
    // The address goes dead after the form opens, so the summary has already loaded and only the
    // POST fails.
    infotest::pointAt(m_server.deadBaseUrl());
    submitReview(form, 5, QStringLiteral("Offline"));
    QCOMPARE(infotest::alerts().messages(), QStringList{QStringLiteral("Unable to post review. Please try again later.")});
    QCOMPARE(Dlg_Review::existing(), form);
    QVERIFY(!moReview::Reviewed);
}

void WebWindowsTest::anonymousReviewSendsNoNameOrAddress()
{
    Dlg_Review *form = openForm();
    // The name and e-mail are filled in first, so checking anonymous must keep them out of what is
    // sent.
    form->ED_Name()->setText(QStringLiteral("Zoë Example"));
    form->ED_Email()->setText(QStringLiteral("zoe@example.org"));
    form->CK_Anonymous()->click();
    submitReview(form, 3, QStringLiteral("Anonymous one"));
    QCOMPARE(infotest::alerts().shown.size(), 1);
    QCOMPARE(infotest::alerts().shown.first().title, QStringLiteral("Thank You!"));
    {
        // The named connection lives in its own block, so db and query are destroyed before
        // removeDatabase. Otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(m_server.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("SELECT name, email, public FROM reviews WHERE title = ?")));
        query.addBindValue(QStringLiteral("Anonymous one"));
        QVERIFY(query.exec() && query.next());
        // An anonymous review is stored with an empty name and e-mail and public = 0.
        QCOMPARE(query.value(0).toString(), QString());
        QCOMPARE(query.value(1).toString(), QString());
        QCOMPARE(query.value(2).toInt(), 0);
        // Exactly one row carries this title.
        QVERIFY(!query.next());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

void WebWindowsTest::identicalAnonymousReviewsOfTwoFormsAreTwoReviews()
{
    // Two users, each in a fresh form: five stars, anonymous, no words.
    const QString title = QStringLiteral("Same from two users");
    for (int user = 0; user < 2; ++user) {
        Dlg_Review *form = openForm();
        form->CK_Anonymous()->click();
        QTest::mouseClick(form->CV_Star(5), Qt::LeftButton, {}, QPoint(10, 10));
        form->ED_Title()->setText(title);
        form->ED_Review()->clear();
        form->PB_Submit()->click();
        // Alerts are not cleared between users, so after user n (counting from 0) there are n + 1
        // alerts.
        QCOMPARE(infotest::alerts().messages().size(), user + 1);
        QCOMPARE(infotest::alerts().shown.last().title, QStringLiteral("Thank You!"));
        QCOMPARE(Dlg_Review::existing(), nullptr);
        // This lets the closed form be torn down, so the next openForm gets a new one.
        QApplication::processEvents();
    }
    int stored = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("two-users"));
        db.setDatabaseName(m_server.databaseFile());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The review text was cleared, so both rows should have an empty review column.
        QVERIFY(query.prepare(QStringLiteral("SELECT COUNT(*) FROM reviews WHERE title = ? AND review = ''")));
        query.addBindValue(title);
        QVERIFY(query.exec() && query.next());
        stored = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("two-users"));
    // Identical anonymous reviews from two forms are stored as two rows, not merged.
    QCOMPARE(stored, 2);
}

void WebWindowsTest::everyAttemptOfOneFormCarriesItsOwnSubmissionId()
{
    RecordingHttpsServer server;
    QVERIFY(server.start(m_server));
    // A body of "0" makes the form refuse. As the checks show, it keeps the form open after an
    // alert.
    server.answer = "0";
    infotest::pointAt(server.base());
    Dlg_Review *form = openForm();
    submitReview(form, 4, QStringLiteral("Again and again"));
    // This second click resubmits the same form with the same fields.
    form->PB_Submit()->click();
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QCOMPARE(Dlg_Review::existing(), form); // refused twice, the form is still open
    // Cancelling closes this form, and the processed events let a new one be built.
    form->PB_Cancel()->click();
    QApplication::processEvents();
    form = openForm();
    submitReview(form, 4, QStringLiteral("Again and again"));
    QCOMPARE(server.bodies.size(), 3);
    const QByteArray first = partValue(server.bodies.at(0), "submission");
    // The first submission id must be at least 32 bytes; on failure the id itself is printed.
    QVERIFY2(first.size() >= 32, first.constData());
    // Both attempts of one form carry the same id, while a new form carries a different, non-empty
    // one.
    QCOMPARE(partValue(server.bodies.at(1), "submission"), first);
    QVERIFY(partValue(server.bodies.at(2), "submission") != first);
    QVERIFY(!partValue(server.bodies.at(2), "submission").isEmpty());
}

void WebWindowsTest::theServersRefusalOfALongFieldIsShownAsSuch()
{
    RecordingHttpsServer server;
    QVERIFY(server.start(m_server));
    // Every answer in the loop comes with status 400, so only the body decides what the user is
    // told.
    server.status = "400 Bad Request";
    infotest::pointAt(server.base());
    Dlg_Review *form = openForm();
    // The server's answer, what the user is told.
    const QList<QPair<QByteArray, QString>> answers = {
        {"0;too-long;review;900", QStringLiteral("The review is longer than 900 characters. Please shorten it.")},
        {"0;too-long;email;80", QStringLiteral("The e-mail address is longer than 80 characters. Please shorten it.")},
        {"0", QStringLiteral("Unable to post review. Please try again later.")},
        {"0;too-long;colour;5", QStringLiteral("Unable to post review. Please try again later.")},
        {"0;too-long;title;many", QStringLiteral("Unable to post review. Please try again later.")},
    };
    for (const auto &[answer, told] : answers) {
        server.answer = answer;
        // Alerts are cleared each round, so messages() holds only this round's single alert.
        infotest::alerts().clear();
        submitReview(form, 3, QStringLiteral("Short"));
        QCOMPARE(infotest::alerts().messages(), QStringList{told});
        QCOMPARE(infotest::alerts().shown.first().icon, int(reDevuvod::kAlertStop));
        QCOMPARE(Dlg_Review::existing(), form);
    }
    // No refusal in the loop marks the review as posted.
    QVERIFY(!moReview::Reviewed);
}

INFO_QTEST_MAIN(WebWindowsTest)
#include "web_windows_qtest.moc"
