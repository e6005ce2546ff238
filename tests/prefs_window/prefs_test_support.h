#pragma once

// Mouse events of the tests take the way of real ones: through the window,
// to the widget under the pointer, with moves, enter and leave events and
// double clicks made by the application from two presses.
#define QTEST_QPA_MOUSE_HANDLING

// Shared pieces of the preferences window's tests. Each *_qtest.cpp of this
// folder is its own process whose application object is the real Main,
// started as the program starts (its preferences folder lies in the
// isolated home that qtest_env_init.cpp sets up). The window is shown
// without a modal loop and driven with the mouse and the keyboard.

#include "app/core/exception_log.h"
#include "app/main_app.h"
#include "app/gui/named_pictures.h"
#include "app/prefs/main_settings.h"
#include "platform/syslog.h"
#include "program/window_hooks.h"
#include "prefs_window/dlg_prefs.h"
#include "prefs_window/editable_list.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace prefstest {

// The alerts shown since the last clear; each answers "action" at once.
inline QList<reDevuvod::AlertRequest> &alerts()
{
    static QList<reDevuvod::AlertRequest> shown;
    return shown;
}

inline void answerAlertsSilently()
{
    reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &request) {
        alerts().append(request);
        return int(reDevuvod::kAlertAction);
    });
}

// The lines of today's error-log file.
inline QStringList errorLogLines()
{
    QFile file(QDir(errorLogFolder()).filePath(errorLogFileName(QDate::currentDate())));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Every setting the window shows, at values unlike the factory ones, and
// empty rule and server tables.
inline void setKnownSettings()
{
    MainSettings &main = *AppSettings();
    main.Prefs_Bandwidth = 500;
    main.Prefs_MaxConnections = 4;
    main.Prefs_VerifierTimeOut = 30000;
    main.Prefs_VerifierRetries = 3;
    main.Prefs_LookupServer = 0;
    main.Prefs_CheckForUpdatesAtLaunch = 1;
    main.Prefs_LookupType = 0;
    main.Prefs_InternalLookupAvailable = true;
    main.Prefs_HighestMXOnly = 1;
    main.Prefs_LookupFailureRule = -2;
    main.Prefs_TryRCPT = 1;
    main.Prefs_SenderEmail = QStringLiteral("checker@example.org");
    main.Prefs_TryVRFY = 1;
    main.Prefs_TryRSET = 0;
    main.Prefs_Group = 50;
    main.Prefs_UseCustomHelo = 1;
    main.Prefs_CustomHeloStr = QStringLiteral("mail.example.org");
    main.Prefs_SaveConnectionLog = 0;
    main.CustomRules.reset(0, 4);
    main.DNSServers.reset(0, 2);
}

inline QByteArray prefsFileBytes()
{
    QFile file(AppSettings()->Prefs_FilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of the preferences file.
inline QStringList prefsFileLines()
{
    return QString::fromUtf8(prefsFileBytes()).split(u'\n', Qt::SkipEmptyParts);
}

// The lines of the file that begin with the key.
inline QStringList prefsFileLinesOf(const QString &key)
{
    QStringList found;
    for (const QString &line : prefsFileLines()) {
        if (line.startsWith(key + u'\t'))
            found.append(line);
    }
    return found;
}

// A new preferences window, shown without a modal loop.
inline Dlg_Prefs *openWindow()
{
    Dlg_Prefs *window = Dlg_Prefs::implicitInstance();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the preferences window was not shown");
    return window;
}

// Closes every preferences window that a failed test left open.
inline void closeLeftWindows()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Dlg_Prefs *>(widget)) {
            if (window->isVisible())
                window->PB_Cancel_Pressed(*window->PB_Cancel());
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A point of a list's rows area: on the row's middle line, x from the left.
inline QPoint rowPoint(cEditableList *list, int row, int x)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return QPoint(x, rect.center().y());
}

// The middle of a cell.
inline QPoint cellPoint(cEditableList *list, int row, int column)
{
    return list->visualRect(list->model()->index(row, column)).center();
}

inline void click(cEditableList *list, QPoint at)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Clicks the add or remove button of the row.
inline void clickButton(cEditableList *list, int row)
{
    click(list, rowPoint(list, row, 10));
}

// Runs the action while a pop-up menu is open: the first menu that shows
// is handed to it (it must close the menu).
inline void whenMenuOpens(std::function<void(QMenu *)> action)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(menu);
    });
    poll->start();
}

// Clicks the menu's item of that text.
inline void chooseMenuItem(QMenu *menu, const QString &text)
{
    for (QAction *item : menu->actions()) {
        if (item->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
            return;
        }
    }
    menu->close();
}

// The editor open in the list, or nullptr.
inline QLineEdit *openEditor(cEditableList *list)
{
    return qobject_cast<QLineEdit *>(list->indexWidget(list->openEditorIndex()));
}

inline void doubleClick(cEditableList *list, QPoint at)
{
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The data rows of a list as "text|text|..." of the given columns.
inline QStringList rowTexts(cEditableList *list, const QList<int> &columns)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount() - 1; ++row) {
        QStringList cells;
        for (int column : columns)
            cells.append(list->cellText(row, column));
        rows.append(cells.join(u'|'));
    }
    return rows;
}

} // namespace prefstest

// main() of a preferences test: the application object is the real Main,
// launched as the program launches, before the test object is made.
#define CORVANE_PREFS_TEST_MAIN(TestObject)                   \
    int main(int argc, char **argv)                           \
    {                                                         \
        if (!std::getenv("QT_QPA_PLATFORM"))                  \
            setenv("QT_QPA_PLATFORM", "offscreen", 1);        \
        Main app(argc, argv);                                 \
        program::installWindows(app);                         \
        prefstest::answerAlertsSilently();                    \
        platform::setSystemLogSink([](const QString &) {});   \
        app.setUrlOpener([](const QUrl &) {});                \
        app.Launch({});                                       \
        TestObject test;                                      \
        return QTest::qExec(&test, argc, argv);               \
    }
