#pragma once

// Pieces shared by the document-file and import tests, which run in a shell
// test process (app/shell_test_support.h): save dialogs and alerts answered
// by the test, with what they were shown; rows with results; whether a
// window is done loading; a file's bytes.

#include "app/shell_test_support.h"

#include "docfile/file_dialogs.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPlainTextEdit>
#include <QString>

#include <vector>

namespace docfiletest {

// Save dialogs answer with the given path (empty: cancelled), or, with a
// folder given, with the proposed name in that folder (what Return does in
// the dialog); they count and keep the name proposed last.
struct SaveDialog {
    QString answer;
    QString folder;
    int shown = 0;
    QString proposed;
    SaveDialog()
    {
        docfile::setSaveFileChooser([this](QWidget *, const QString &, const QString &name) {
            ++shown;
            proposed = name;
            return folder.isEmpty() ? answer : QDir(folder).filePath(name);
        });
    }
    ~SaveDialog()
    {
        docfile::setSaveFileChooser([](QWidget *, const QString &, const QString &) { return QString(); });
    }
};

// Alerts answered from a list (then "action"), recorded.
struct Answers {
    QList<int> answers;
    Answers()
    {
        reDevuvod::setAlertPresenter([this](const reDevuvod::AlertRequest &request) {
            shelltest::alerts().append(request);
            return answers.isEmpty() ? int(reDevuvod::kAlertAction) : answers.takeFirst();
        });
        shelltest::alerts().clear();
    }
    ~Answers() { shelltest::answerAlertsSilently(); }
};

// A window of the document at path (none when it could not be read).
inline Dlg_Main *openDocument(const QString &path)
{
    App()->VerifyDlg = nullptr;
    App()->Document_Create(path, false);
    return App()->VerifyDlg.data();
}

// Row i with results: user<i>@d<i % 7>.example, every cell and tag filled
// (a multi-line server reply when multiLine).
inline QueueEntry entryFor(int i, bool multiLine)
{
    const QString address = QStringLiteral("user%1@d%2.example").arg(i).arg(i % 7);
    QueueEntry entry = QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address,
                                           QStringLiteral("--"), QStringLiteral("d%1.example").arg(i % 7));
    static const char *const codes[] = {"2", "1", "-1", "-2", "3", ""};
    entry.setCell(EntryCell::kRowNumber, QString::number(i + 1));
    entry.setCell(EntryCell::kResultCode, QString::fromLatin1(codes[i % 6]));
    entry.setCell(EntryCell::kLookupOutcome, QStringLiteral("Found"));
    entry.setCell(EntryCell::kProgress, QStringLiteral("Address is Valid"));
    entry.setCell(EntryCell::kLookupDone, QStringLiteral("Done"));
    entry.setCell(EntryCell::kExchangers, QStringLiteral("mx.d%1.example").arg(i % 7));
    entry.setCell(17, QStringLiteral("spare %1").arg(i));
    entry.setTag(EntryCell::kDetail, QStringLiteral("OyA8PD4gRGlH"));
    entry.setTag(EntryCell::kVerifierStatus,
                 multiLine ? QStringLiteral("250-mx greets you\r\n250-PIPELINING\r\n250 2.1.5 Ok\tdone")
                           : QStringLiteral("250 2.1.5 Ok"));
    entry.setTag(4, QStringLiteral("tag of four"));
    return entry;
}

// Rows 0 to rows - 1 appended (their addresses known), the log set and the
// document marked changed.
inline void fill(Dlg_Main *window, int rows, bool multiLine, const QString &log)
{
    std::vector<QueueEntry> entries;
    for (int i = 0; i < rows; ++i) {
        entries.push_back(entryFor(i, multiLine));
        window->gAddressBase.add(entries.back().cell(EntryCell::kAddress));
    }
    window->queueList().appendEntries(std::move(entries));
    window->ED_Log()->setPlainText(log);
    window->Document_HasChanged(true);
}

// Nothing of the window loads or waits to load.
inline bool isIdle(const Dlg_Main *window)
{
    return !window->Loading_isRunning() && !window->Status_LoadingDocument && !window->LoadFile
        && window->EarlierLoadFiles.empty();
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace docfiletest
