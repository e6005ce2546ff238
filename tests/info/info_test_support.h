#pragma once

// Shared by the tests of the about, update and web windows: the settings
// every test runs with (the maker's web server on a loopback address where
// nothing listens unless a test starts one: no test ever reaches the real
// server), scripted alerts, and the set-up of the embedded web engine.

#include "app/prefs/main_settings.h"
#include "app/prefs/review_store.h"
#include "platform/web_sandbox.h"
#include "support/test_env.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

namespace infotest {

// Where nothing listens: requests fail at once.
inline const char *kNowhere = "https://127.0.0.2:9";

// The settings of the test process: preferences in the private home folder,
// loaded once (so that saving works), the maker's web server pointed nowhere.
inline MainSettings &settings()
{
    static std::unique_ptr<MainSettings> instance;
    if (!instance) {
        instance = std::make_unique<MainSettings>();
        instance->Folder_Prefs = testenv::homeFolder() + QStringLiteral("/prefs");
        QDir().mkpath(instance->Folder_Prefs);
        instance->Prefs_Load();
        instance->Prefs_AppVersion = QStringLiteral("3.8.7-US (59)");
        instance->Prefs_MakerWebServer = QString::fromLatin1(kNowhere);
    }
    return *instance;
}

inline void pointAt(const QString &baseUrl)
{
    settings().Prefs_MakerWebServer = baseUrl;
}

// Alerts answered from a script: each shown alert is recorded, then its
// answer is the next of the queue (the action button when it is empty),
// after the hook has seen it.
struct Alerts {
    QList<reDevuvod::AlertRequest> shown;
    QList<int> answers;
    std::function<void(const reDevuvod::AlertRequest &)> onShow;

    void clear()
    {
        shown.clear();
        answers.clear();
        onShow = nullptr;
    }
    QStringList messages() const
    {
        QStringList list;
        for (const auto &alert : shown)
            list.append(alert.message);
        return list;
    }
};

inline Alerts &alerts()
{
    static Alerts script;
    return script;
}

inline void scriptAlerts()
{
    reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &request) {
        alerts().shown.append(request);
        if (alerts().onShow)
            alerts().onShow(request);
        return alerts().answers.isEmpty() ? int(reDevuvod::kAlertAction) : alerts().answers.takeFirst();
    });
}

// Runs the event loop until the condition holds or the time is up; true when
// it holds. A real event loop (not a loop of short waits) keeps the embedded
// web engine, which does its work through the event loop, at full speed.
template <class Condition>
bool waitUntil(Condition condition, int milliseconds = 20000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Before the application object exists: what the embedded web engine needs
// to run in a test (offscreen or Xvfb; as root, without its sandbox, which
// refuses to run as root).
inline void prepareWebEngine()
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the program does in main(): without it, as root, the engine ends
    // the process at the first web view.
    platform::disableWebSandboxForRoot();
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--single-process --disable-gpu --disable-dev-shm-usage", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace infotest

// A Qt Test main for the web-window tests: the web engine's set-up, the
// application object, the test settings and the scripted alerts.
#define INFO_QTEST_MAIN(TestObject)                      \
    int main(int argc, char **argv)                      \
    {                                                    \
        infotest::prepareWebEngine();                    \
        QApplication app(argc, argv);                    \
        infotest::settings();                            \
        infotest::scriptAlerts();                        \
        TestObject test;                                 \
        return QTest::qExec(&test, argc, argv);          \
    }
