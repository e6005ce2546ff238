#pragma once

// Shared by the preferences-store tests: a settings object whose shell hooks
// record what they are told, and a fixture that empties the isolated home
// folder before each test.

#include "app/core/exception_log.h"
#include "app/core/failures.h"
#include "app/core/log_sink.h"
#include "app/prefs/main_settings.h"
#include "app/prefs/review_store.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The shell's side of the store, as a test sees it: Open Recent is a list of
// paths, newest first; the progress window is a list of calls.
class RecordingSettings : public MainSettings {
public:
    QStringList recent; // newest first
    QStringList recentCalls;
    QStringList progress; // "value/maximum" per call, "done" for the close
    QString applicationFolder;

    void Interface_UpdateRecentItemMenu(const QString &file) override
    {
        recentCalls.append(file);
        recent.removeAll(file);
        recent.prepend(file);
    }
    QStringList recentDocumentTags() const override { return recent; }
    void legacyMoveProgress(int value, int maximum) override
    {
        progress.append(QStringLiteral("%1/%2").arg(value).arg(maximum));
    }
    void legacyMoveDone() override { progress.append(QStringLiteral("done")); }
    QString legacyApplicationFolder() const override { return applicationFolder; }
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir home(testenv::homeFolder());
        ASSERT_FALSE(home.path().isEmpty());
        for (const char *sub : {".config", ".local", "Documents", "app", "errors"}) {
            makeWritable(home.filePath(QString::fromLatin1(sub)));
            QDir(home.filePath(QString::fromLatin1(sub))).removeRecursively();
        }
        home.mkpath(QStringLiteral(".config"));
        home.mkpath(QStringLiteral(".local/share"));
        home.mkpath(QStringLiteral("errors"));
        setErrorLogFolder(home.filePath(QStringLiteral("errors")));
        moReview::LaunchCount = 0;
        moReview::Reviewed = false;
        moReview::Review_Title.clear();
        moReview::Review_Text.clear();
        settings = std::make_unique<RecordingSettings>();
        settings->Prefs_InternalLookupAvailable = true;
        settings->Prefs_DNSServer_1 = QStringLiteral("9.9.9.9");
        settings->Prefs_DNSServer_2 = QStringLiteral("1.1.1.1");
        settings->Prefs_DNSServer_Default = settings->Prefs_DNSServer_1;
        // One recorder at a time: the sink goes back when a recorder ends.
        logs.reset();
        logs = std::make_unique<SystemLogRecorder>();
    }

    void TearDown() override
    {
        logs.reset();
        setErrorLogFolder(QString());
    }

    static QString home(const QString &relative = QString())
    {
        return relative.isEmpty() ? testenv::homeFolder() : QDir(testenv::homeFolder()).filePath(relative);
    }

    // A preferences folder of its own, without the rest of the data folders.
    QString usePrefsFolder()
    {
        const QString folder = home(QStringLiteral(".config/Orvenal/Corvane"));
        QDir().mkpath(folder);
        settings->Folder_Prefs = folder;
        return folder;
    }

    QString prefsPath() const { return QDir(settings->Folder_Prefs).filePath(QStringLiteral("Preferences")); }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Loads a preferences file of this content.
    void loadFile(const QByteArray &content)
    {
        usePrefsFolder();
        writeBytes(prefsPath(), content);
        settings->Prefs_Load();
    }

    // The kinds logged under a location, in order.
    QStringList loggedKinds(const QString &location) const
    {
        QStringList kinds;
        const QString prefix = QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ");
        for (const QString &record : logs->records()) {
            if (record.startsWith(prefix))
                kinds.append(record.mid(prefix.size()));
        }
        return kinds;
    }

    static bool runningAsRoot() { return ::geteuid() == 0; }

    // The permission bits of a file or folder (such as 0700), -1 when missing.
    static int mode(const QString &path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    static void makeWritable(const QString &path)
    {
        if (QFileInfo::exists(path))
            QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }

    std::unique_ptr<RecordingSettings> settings;
    std::unique_ptr<SystemLogRecorder> logs;
};
