#pragma once

// Shared pieces of the application-shell tests. Each *_qtest.cpp of this
// folder is its own process whose application object is a Main (created by
// CORVANE_SHELL_TEST_MAIN), so the tests run against the real shell. HOME and
// the XDG folders are isolated before main() runs (qtest_env_init.cpp).

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/main_app.h"
#include "docfile/file_dialogs.h"
#include "document/dlg_main.h"
#include "texts/catalogue.h"
#include "platform/syslog.h"
#include "program/window_hooks.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTest>

#include <cstdlib>

namespace shelltest {

// The alerts shown since the last clear; alerts answer "action" at once.
inline QList<reDevuvod::AlertRequest> &alerts()
{
    static QList<reDevuvod::AlertRequest> shown;
    return shown;
}

// The question asked before a window with unsaved changes closes.
inline bool isClosingQuestion(const reDevuvod::AlertRequest &request)
{
    return request.message == kGenericAlerts::kAlert_SaveChangesBeforeClosing();
}

// Alerts answer "action" at once, except the closing question, which
// answers "Don't Save": tests that close their windows lose nothing they
// care about and open no save dialog. Save dialogs answer "cancelled".
inline void answerAlertsSilently()
{
    reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &request) {
        alerts().append(request);
        return int(isClosingQuestion(request) ? reDevuvod::kAlertAlternate : reDevuvod::kAlertAction);
    });
    docfile::setSaveFileChooser([](QWidget *, const QString &, const QString &) { return QString(); });
}

// Records sent to the system log, kept instead of being sent.
inline QStringList &systemLogRecords()
{
    static QStringList records;
    return records;
}

inline void keepSystemLogHere()
{
    platform::setSystemLogSink([](const QString &text) { systemLogRecords().append(text); });
}

// The lines of today's error-log file.
inline QStringList errorLogLines()
{
    QFile file(QDir(errorLogFolder()).filePath(errorLogFileName(QDate::currentDate())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The document windows that are open now, in the order of OpenedDoc.
inline QList<Dlg_Main *> openDocumentWindows()
{
    QList<Dlg_Main *> windows;
    for (const Main::DocumentPointer &window : std::as_const(App()->OpenedDoc)) {
        if (window)
            windows.append(window.data());
    }
    return windows;
}

// Closes every document window and lets the closed ones be deleted.
inline void closeAllDocuments()
{
    for (Dlg_Main *window : openDocumentWindows())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Writes a small file and returns its absolute path.
inline QString writeFile(const QString &path, const QByteArray &content = QByteArrayLiteral("FileVersion\t2\n"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        qFatal("cannot write the test file %s", qPrintable(path));
    return QFileInfo(path).absoluteFilePath();
}

// A folder of its own for one test's documents, below the isolated home.
inline QString documentsFolder(const QString &name)
{
    const QString folder = QDir::home().filePath(QStringLiteral("docs/") + name);
    QDir().mkpath(folder);
    return folder;
}

} // namespace shelltest

// main() of a shell test: the application object is a MainClass (Main or a
// subclass), created before the test object.
#define CORVANE_SHELL_TEST_MAIN(MainClass, TestObject)        \
    int main(int argc, char **argv)                           \
    {                                                         \
        if (!std::getenv("QT_QPA_PLATFORM"))                  \
            setenv("QT_QPA_PLATFORM", "offscreen", 1);        \
        MainClass app(argc, argv);                            \
        program::installWindows(app);                         \
        shelltest::answerAlertsSilently();                    \
        shelltest::keepSystemLogHere();                       \
        app.setUrlOpener([](const QUrl &) {});                \
        TestObject test;                                      \
        return QTest::qExec(&test, argc, argv);               \
    }
