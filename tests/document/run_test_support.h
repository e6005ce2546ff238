#pragma once

// Shared pieces of the tests that run verifications in a real document
// window (what the window shows of a run here, the end-to-end runs in
// tests/program). Each *_qtest.cpp that includes it is its own process
// whose application object is a real Main (the shell test main), so a run
// reads the settings, logs and menus it reads in the program.
// The document windows are real Dlg_Main windows (a subclass that records
// the status line and can give its lookup slots another DNS kit).

#include "app/prefs/main_settings.h"
#include "app/shell_test_support.h"

#include "app/gui/named_pictures.h"
#include "widgets/desktop_canvas.h"
#include "widgets/list_box.h"
#include "document/toolbar_main.h"
#include "lookup/lookup_slot.h"
#include "platform/dns_kit.h"
#include "platform/gui/attention.h"
#include "platform/process_activity.h"
#include "smtp/smtp_fakes.h"
#include "texts/internet.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace runtest {

using smtpfake::spinFor;
using smtpfake::spinUntil;

// A document window that keeps every text given to its status line and its
// single-address result line, and whose lookup slots may ask another DNS kit.
class RunWindow : public Dlg_Main {
public:
    QStringList statuses;
    QStringList singleResults; // every text given to the typed address's result line
    std::shared_ptr<platform::DnsKit> lookupKit;
    // Each connection-log line of a slot takes at least this long to show
    // (a window slower than the run's delivery budget).
    int slotLogBusyMs = 0;

    void VerifierInterface_UpdateLog(const QString &text, qint64 channel) override
    {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < slotLogBusyMs) {
        }
        Dlg_Main::VerifierInterface_UpdateLog(text, channel);
    }

    void Interface_UpdateStatus(const QString &text, bool isError) override
    {
        statuses << text;
        Dlg_Main::Interface_UpdateStatus(text, isError);
    }

    void Interface_UpdateSingleResult(const QString &text, bool isError) override
    {
        singleResults << text;
        Dlg_Main::Interface_UpdateSingleResult(text, isError);
    }

    std::unique_ptr<cLookUp> Verify_NewLookupSlot() override
    {
        std::unique_ptr<cLookUp> slot = Dlg_Main::Verify_NewLookupSlot();
        if (lookupKit)
            slot->setDnsKit(lookupKit);
        return slot;
    }
};

// The beeps since the last clear (the system beep is replaced).
inline int &beeps()
{
    static int count = 0;
    return count;
}

// Quiet, short settings of a test run: three connections, a reply time-out
// of 300 ms with one retry, group size 10, `dig` through the given DNS
// server, lookup failures unable to test, connection-log files in the folder,
// no rules.
inline void applyRunSettings(Main &main, const QString &dnsServer, const QString &logFolder)
{
    smtpfake::applyTestSettings(main);
    requireSettings().Prefs_VerifierTimeOut = 300;
    requireSettings().Prefs_LookupType = 0;
    requireSettings().Prefs_LookupServer = 1;
    requireSettings().DNSServers = TextTable(0, 2);
    if (!dnsServer.isEmpty())
        requireSettings().DNSServers.appendRow({dnsServer, QStringLiteral("1")});
    requireSettings().Prefs_DNSServer_Default = dnsServer;
    requireSettings().Prefs_LookupFailureRule = 3;
    requireSettings().Prefs_SaveConnectionLog = 1;
    requireSettings().Folder_ConnectionLogs = logFolder;
    requireSettings().CustomRules = TextTable(0, 4);
    // In the foreground: the end of a run asks for no attention.
    main.Activated = true;
}

inline void addRule(Main &main, const QString &condition, const QString &value, const QString &mark,
                    const QString &active = QStringLiteral("1"))
{
    requireSettings().CustomRules.appendRow({condition, value, mark, active});
}

// Adds the addresses to the list as entering them by hand does.
inline void addAddresses(Dlg_Main &window, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        window.gAddressBase.add(address);
        window.queueList().appendEntry(QueueEntry::makeNew(
            QString(), address, QStringLiteral("--"), reDevuvod::Internet_GetDomainNameFromEmailAddress(address, true)));
    }
    window.Interface_UI_To_Params();
    window.List_MirrorToArray(-1, -1);
    window.Interface_EnableVerifyButton();
}

// A list run that the user stops with Stop, its rows in every state a run
// holds them in: with a result (ok@a.test), unable to test (down@b.test),
// waiting for its lookup (waiting@c.test), connecting (connecting@c.test),
// after a retry notice (retried@c.test) and after a connection error being
// retried (failing@c.test). The rows follow those of the list. True once the
// stop has marked its rows and the run's end is counted.
inline bool stopARunWithRowsInEveryState(Dlg_Main &window)
{
    window.PagePanel_Input()->setCurrentIndex(0);
    const struct {
        const char *address, *progress, *code;
        EntryPicture picture;
    } rows[] = {
        {"ok@a.test", "Valid", "2", EntryPicture::Icon_OK_Thick},
        {"down@b.test", "Unable to test", "3", EntryPicture::IconAlert},
        {"waiting@c.test", "", "", EntryPicture::Icon_Recipient_Generic},
        {"connecting@c.test", "Connecting...", "", EntryPicture::Icon_Recipient_Generic},
        {"retried@c.test", "Retry [1]", "", EntryPicture::Icon_Refresh},
        {"failing@c.test", "Retry [2]", "", EntryPicture::IconAlert},
    };
    for (const auto &row : rows) {
        const QString address = QString::fromLatin1(row.address);
        QueueEntry entry = QueueEntry::makeNew(QString(), address, QStringLiteral("--"), address.section(u'@', 1));
        if (!address.startsWith(QLatin1String("waiting"))) {
            entry.setCell(EntryCell::kLookupOutcome, QStringLiteral("Found"));
            entry.setCell(EntryCell::kLookupDone, QStringLiteral("Done"));
        }
        entry.setCell(EntryCell::kProgress, QString::fromLatin1(row.progress));
        entry.setCell(EntryCell::kResultCode, QString::fromLatin1(row.code));
        entry.setPicture(row.picture);
        window.gAddressBase.add(address);
        window.queueList().appendEntry(std::move(entry));
    }
    window.Interface_UI_To_Params();
    VerificationRun &run = window.RunControl;
    run.List_MirrorToArray(-1, -1);
    run.page = 0;
    run.Status_Processing = true;
    run.Status_Verified_Count = 2;
    run.Good_Count = 1;
    run.Error_Count = 1;
    run.Verify_Cancel();
    return spinUntil([&] { return !window.Verify_Stopping() && !window.Verify_CountingEnd(); });
}

// The run's activity holds nothing awake in tests.
inline void quietActivities()
{
    platform::ProcessInfo::processInfo().setBackend(platform::makeNoOpActivityBackend());
}

inline RunWindow *newWindow()
{
    auto *window = new RunWindow;
    window->resize(820, 760);
    window->show();
    return window;
}

inline void closeWindow(QPointer<RunWindow> &window)
{
    if (window)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The row whose address is the given one, -1 when there is none.
inline qint64 rowOf(const Dlg_Main &window, const QString &address)
{
    const QueueListModel &list = window.queueList();
    for (qint64 row = 0; row < list.count(); ++row) {
        if (list.cell(row, EntryCell::kAddress) == address)
            return row;
    }
    return -1;
}

inline QString cellOf(const Dlg_Main &window, const QString &address, int cell)
{
    const qint64 row = rowOf(window, address);
    return row < 0 ? QStringLiteral("<no row>") : window.queueList().cell(row, cell);
}

// Every text that a cell of the list takes, in order, while it records: a
// passing state (a retry notice) is seen however briefly it lasts.
class CellHistory : public QObject {
public:
    QStringList texts;

    CellHistory(Dlg_Main &window, const QString &address, int cell) : m_window(window), m_address(address), m_cell(cell)
    {
        connect(&window.queueList(), &QAbstractItemModel::dataChanged, this, [this] { record(); });
        record();
    }

private:
    void record()
    {
        const QString text = cellOf(m_window, m_address, m_cell);
        if (texts.isEmpty() || texts.last() != text)
            texts << text;
    }

    Dlg_Main &m_window;
    QString m_address;
    int m_cell;
};

inline QStringList consoleLines(Dlg_Main &window)
{
    return window.ED_Log()->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

// The console lines without their "[nn] m/d hh:mm:ss " prefix, each with its
// channel first: "00|> MX Lookup <a@b.test>".
inline QStringList consoleEntries(Dlg_Main &window)
{
    QStringList entries;
    static const QRegularExpression prefix(QStringLiteral("^\\[(-?\\d+)\\] \\d{1,2}/\\d{1,2} \\d\\d:\\d\\d:\\d\\d (.*)$"));
    for (const QString &line : consoleLines(window)) {
        const QRegularExpressionMatch m = prefix.match(line);
        entries << (m.hasMatch() ? m.captured(1) + u'|' + m.captured(2) : QStringLiteral("?|") + line);
    }
    return entries;
}

inline bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

} // namespace runtest
