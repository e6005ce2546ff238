// The about, update and web windows in the running program: the application
// object with its menu items, a document window with its toolbar, the launch
// with the review prompt and the daily update check, against the maker's web
// server on a loopback address.
#include "info_test_support.h"
#include "app/prefs/main_settings.h"
#include "support/maker_server_fixture.h"

#include "app/main_app.h"
#include "app/gui/progress_window.h"
#include "document/dlg_main.h"
#include "document/toolbar_main.h"
#include "info/dlg_about.h"
#include "info/dlg_review.h"
#include "info/dlg_support_chat.h"
#include "program/window_hooks.h"
#include "info/dlg_version_history.h"
#include "info/info_install.h"
#include "info/version_checker.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// An unreadable file yields an empty array, so the contains() checks fail instead of erroring.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

qint64 today()
{
    const QDate date = QDate::currentDate();
    // Builds the year-month-day integer form used for LastUpdateCheckDate, so it can be compared
    // with the stored preference and the file text.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

} // namespace

// Slots run in declaration order and share one application. The launch test creates the document
// window that later tests fetch with document().
class InfoProgramTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void launchOffersTheReviewThenChecksForUpdates();
    void aboutItemShowsOneAboutWindow();
    void checkForUpdatesItem();
    void whatsNewItem();
    void contactSupportAndTheToolbarsHelpButton();
    void restoreFactorySettingsTakesEffect();
    // Last: it quits the application.
    void downloadQuitsThroughTheNormalQuitPath();

private:
    // Returns the first opened document window that still exists, or nullptr if none does.
    Dlg_Main *document() const;
    void answerWithMenu(int index);

    testenv::MakerWebServerFixture m_server;
};

void InfoProgramTest::initTestCase()
{
    QString whyNot;
    // Without the loopback server, or a web engine that trusts its authority, the whole run is
    // skipped rather than failed.
    if (!m_server.start(&whyNot))
        QSKIP(qPrintable(QStringLiteral("no maker's web server: ") + whyNot));
    m_server.trustInProcess();
    if (!m_server.trustInWebEngine(&whyNot))
        QSKIP(qPrintable(QStringLiteral("the web engine cannot be made to trust the test authority: ") + whyNot));
    // The preferences a user of the maker's own server would have, and the
    // launch at which the review is offered (the 15th).
    AppSettings()->Prefs_CreateFolders();
    // A LaunchCount of 14 becomes 15 at Event_Opening. The old check date makes the daily check
    // due, and MakerWebServer points the program at the loopback server.
    QVERIFY(writeFile(AppSettings()->Prefs_FilePath(),
                      "FileVersion=\t4\nLaunchCount=\t14\nCheckForUpdatesAtLaunch=\t1\nLastUpdateCheckDate=\t20200101\n"
                      "MakerWebServer=\t" + m_server.baseUrl().toUtf8() + "\n"));
}

void InfoProgramTest::init()
{
    infotest::alerts().clear();
    // Tests may change the server's version, so each one starts from 3.9.0.
    QVERIFY(m_server.setVersion(QStringLiteral("3.9.0")));
}

Dlg_Main *InfoProgramTest::document() const
{
    for (const Main::DocumentPointer &window : App()->OpenedDoc) {
        if (window)
            return window.data();
    }
    return nullptr;
}

void InfoProgramTest::launchOffersTheReviewThenChecksForUpdates()
{
    // Event_Opening reads the preference file written in initTestCase, which is where the server
    // address and the count checked below come from.
    App()->Event_Opening();
    QCOMPARE(AppSettings()->Prefs_MakerWebServer, m_server.baseUrl());
    QCOMPARE(moReview::LaunchCount, 15);
    // The review form comes up over the new document window; the user
    // answers Not yet.
    QRect formGeometry, documentGeometry;
    QString rating;
    QTimer watcher;
    watcher.setInterval(20);
    // Event_DocumentCreated blocks in the review form's modal loop, so the form is read from this
    // 20 ms timer. The non-empty rating stops it from answering twice, and Escape is the Not yet
    // answer.
    connect(&watcher, &QTimer::timeout, this, [&] {
        Dlg_Review *form = Dlg_Review::existing();
        if (!form || !form->isVisible() || !form->ST_Rating()->isVisible() || !rating.isEmpty())
            return;
        rating = form->ST_RatingCount()->text();
        formGeometry = form->geometry();
        documentGeometry = document()->geometry();
        QVERIFY(form->isModal());
        QTest::keyClick(form, Qt::Key_Escape);
    });
    watcher.start();
    infotest::alerts().answers = {reDevuvod::kAlertCancel}; // Not yet, to the new version
    App()->Event_DocumentCreated();
    watcher.stop();
    QCOMPARE(rating, QStringLiteral("No Reviews"));
    // A one-pixel tolerance allows for rounding when halving odd sizes.
    QVERIFY(qAbs(formGeometry.center().x() - documentGeometry.center().x()) <= 1);
    QVERIFY(qAbs(formGeometry.center().y() - documentGeometry.center().y()) <= 1);
    QCOMPARE(Dlg_Review::existing(), nullptr);

    // The daily check at launch, switched on: quiet until it finds 3.9.0.
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }));
    QCOMPARE(infotest::alerts().shown.size(), 1);
    QVERIFY(infotest::alerts().shown.first().message.startsWith(QStringLiteral("Version 3.9.0 is now available.")));
    QCOMPARE(AppSettings()->Prefs_LastUpdateCheckDate, today());
    // The new check date is written to the file, and the server entry stays in it.
    QVERIFY(readFile(AppSettings()->Prefs_FilePath()).contains("\nLastUpdateCheckDate=\t" + QByteArray::number(today()) + "\n"));
    QVERIFY(readFile(AppSettings()->Prefs_FilePath()).contains("\nMakerWebServer=\t"));
}

void InfoProgramTest::aboutItemShowsOneAboutWindow()
{
    QCOMPARE(App()->menuHandlers().run(QStringLiteral("AppleAboutMenu")), std::optional<bool>(false));
    Dlg_About *about = Dlg_About::existing();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->size(), QSize(420, 233));
    QCOMPARE(about->ST_Version()->text(), AppSettings()->Prefs_AppVersion + QStringLiteral(" 64bit"));
    QCOMPARE(about->StaticText1()->text(), QStringLiteral("Copyright © 2012-2026 Orvenal - All rights reserved."));
    QCOMPARE(about->StaticText7()->text(), QStringLiteral("Corvane"));
    App()->menuHandlers().run(QStringLiteral("AppleAboutMenu"));
    QCOMPARE(Dlg_About::existing(), about);
    // The File menu's Close (Ctrl+W) closes and deletes it; About then
    // builds a new one (which may take the old one's address).
    const QPointer<Dlg_About> first(about);
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(infotest::waitUntil([] { return Dlg_About::existing() == nullptr; }, 5000));
    QVERIFY(first.isNull());
    App()->menuHandlers().run(QStringLiteral("AppleAboutMenu"));
    QVERIFY(Dlg_About::existing() && Dlg_About::existing()->isVisible());
    Dlg_About::existing()->close();
}

void InfoProgramTest::checkForUpdatesItem()
{
    // A progress window is up while the check runs. With the server offering 3.8.7, the only alert
    // says the program is current, and the progress window is gone afterwards.
    QVERIFY(m_server.setVersion(QStringLiteral("3.8.7")));
    App()->menuHandlers().run(QStringLiteral("AppleCheckForUpdatesMenu"));
    QVERIFY(Dlg_Progress::existing());
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }));
    QCOMPARE(infotest::alerts().messages(), QStringList{QStringLiteral("You are using the latest version of Corvane.")});
    QCOMPARE(Dlg_Progress::existing(), nullptr);
}

void InfoProgramTest::whatsNewItem()
{
    App()->menuHandlers().run(QStringLiteral("HelpWhatsNewMenu"));
    Dlg_VersionHistory *window = nullptr;
    // The history window is found among the visible top-level widgets. The URL is checked only
    // after the page reports a completed load.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *history = qobject_cast<Dlg_VersionHistory *>(top); history && history->isVisible())
            window = history;
    }
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("What's new?"));
    window->activateWindow();
    QVERIFY(infotest::waitUntil([&] { return window->HTML_Viewer()->completedCount() >= 1; }));
    QCOMPARE(window->HTML_Viewer()->url().toString(),
             m_server.baseUrl() + QStringLiteral("/store/getnews.php?sku=7&fromversion=&toversion=3.8.7&output=html"));
    window->close();
}

void InfoProgramTest::contactSupportAndTheToolbarsHelpButton()
{
    Dlg_Main *doc = document();
    QVERIFY(doc);
    App()->menuHandlers().run(QStringLiteral("HelpSupportMenu"));
    Dlg_Support_Chat *chat = Dlg_Support_Chat::existing();
    QVERIFY(chat && chat->isVisible());
    QVERIFY(infotest::waitUntil([&] { return chat->HTMLViewer1()->completedCount() == 1; }));
    // Running the item again reuses the open chat window.
    App()->menuHandlers().run(QStringLiteral("HelpSupportMenu"));
    QCOMPARE(Dlg_Support_Chat::existing(), chat); // one chat window

    // The toolbar's Help button centres it on its document window while no
    // place is stored...
    doc->move(40, 30);
    chat->move(700, 10);
    doc->ToolbarMain_Pressed(doc->ToolbarMain()->HelpButton);
    QCOMPARE(App()->ParentWindow.data(), static_cast<QWidget *>(doc));
    QVERIFY(qAbs(chat->geometry().center().x() - doc->geometry().center().x()) <= 1);
    QVERIFY(qAbs(chat->geometry().center().y() - doc->geometry().center().y()) <= 1);
    // ... and leaves it where it is when one is.
    AppSettings()->Prefs_KnowledgeBaseWindow_Left = 5;
    AppSettings()->Prefs_KnowledgeBaseWindow_Top = 5;
    chat->move(700, 10);
    const QPoint before = chat->pos();
    doc->ToolbarMain_Pressed(doc->ToolbarMain()->HelpButton);
    QCOMPARE(chat->pos(), before);
    QCOMPARE(chat->HTMLViewer1()->loadCount(), 1); // the page is kept
    AppSettings()->Prefs_KnowledgeBaseWindow_Left = 0;
    AppSettings()->Prefs_KnowledgeBaseWindow_Top = 0;
    chat->close();
}

void InfoProgramTest::restoreFactorySettingsTakesEffect()
{
    AppSettings()->Prefs_MaxConnections = 3;
    QVERIFY(AppSettings()->Prefs_Save());
    QVERIFY(QFile::exists(AppSettings()->Prefs_FilePath()));
    App()->menuHandlers().run(QStringLiteral("AppleAboutMenu"));
    Dlg_About *about = Dlg_About::existing();

    // Cancel changes nothing.
    infotest::alerts().answers = {reDevuvod::kAlertCancel};
    // The scripted Cancel answers the caution alert, and both the file and the value stay as they
    // were.
    about->RestoreFactorySettings();
    QCOMPARE(infotest::alerts().shown.size(), 1);
    const reDevuvod::AlertRequest &question = infotest::alerts().shown.first();
    QCOMPARE(question.icon, int(reDevuvod::kAlertCaution));
    QCOMPARE(question.message,
             QStringLiteral("Do you really want to reset the Corvane preferences to the factory default settings?"));
    QCOMPARE(question.cancelCaption, QStringLiteral("Cancel"));
    QVERIFY(QFile::exists(AppSettings()->Prefs_FilePath()));
    QCOMPARE(AppSettings()->Prefs_MaxConnections, 3);

    // OK deletes the file, and the settings in use are the factory ones: a
    // later save does not bring the old ones back.
    infotest::alerts().answers = {reDevuvod::kAlertAction};
    // The action answer deletes the file and resets the settings in use: factory values come back,
    // the server address and recent items are cleared, and About stays open.
    about->RestoreFactorySettings();
    QVERIFY(!QFile::exists(AppSettings()->Prefs_FilePath()));
    QCOMPARE(AppSettings()->Prefs_MaxConnections, 10);
    QVERIFY(AppSettings()->Prefs_MakerWebServer.isEmpty());
    QVERIFY(App()->RecentMenuItem.isEmpty());
    QVERIFY(about->isVisible());
    QVERIFY(AppSettings()->Prefs_Save());
    const QByteArray saved = readFile(AppSettings()->Prefs_FilePath());
    QVERIFY(saved.contains("\nMaxConnections=\t10\n"));
    QVERIFY(!saved.contains("MakerWebServer"));
    about->close();
    // The rest of the tests go on with the loopback server.
    AppSettings()->Prefs_MakerWebServer = m_server.baseUrl();
}

void InfoProgramTest::downloadQuitsThroughTheNormalQuitPath()
{
    QPointer<Dlg_Main> doc = document();
    QVERIFY(doc && doc->isVisible());
    QTemporaryDir folder;
    // The save dialog is replaced by one that returns the suggested name inside the temporary
    // folder. Both alerts that follow are answered with the action button.
    cVersionChecker::setSaveDialog([&](const QString &, const QString &suggested) { return folder.filePath(suggested); });
    infotest::alerts().answers = {reDevuvod::kAlertAction, reDevuvod::kAlertAction};
    App()->menuHandlers().run(QStringLiteral("AppleCheckForUpdatesMenu"));
    QVERIFY(infotest::waitUntil([] { return cVersionChecker::runningChecks() == 0; }));
    QCOMPARE(infotest::alerts().shown.size(), 2);
    QVERIFY(infotest::alerts().shown.at(1).message.startsWith(QStringLiteral("Download successful.")));
    QVERIFY(QFile::exists(folder.filePath(m_server.downloadFileName())));
    // Quitting closes the document windows the way the Quit item does.
    QVERIFY(infotest::waitUntil([&] { return !doc || !doc->isVisible(); }, 5000));
}

int main(int argc, char **argv)
{
    // The web engine is prepared before the application object is created. Alerts are scripted and
    // URL opening is a no-op, so no real alert or browser appears during the run.
    infotest::prepareWebEngine();
    Main app(argc, argv);
    program::installWindows(app);
    info::installInto(app);
    infotest::scriptAlerts();
    app.setUrlOpener([](const QUrl &) {});
    InfoProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "info_program_qtest.moc"
