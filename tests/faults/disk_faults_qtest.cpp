// Saving on a disk that is full or a folder that cannot be written: the
// document, a results export and the preferences (through the preferences
// window's OK). Each save fails with an alert; the file that was there
// before is left byte for byte as it was, nothing half-written is left
// beside it, and once the disk has room again the same save succeeds. A
// document that fails to go to a new name keeps its window's name and file.
//
// The disk is a small file system of the test's own: a tmpfs of 512 KiB
// mounted on a temporary folder, filled to the last byte or remounted
// read-only. Mounting needs root (CI runs as root); elsewhere the full disk
// is a file-size limit of the process (writes fail as on a full disk) and
// the read-only folder loses its write permission.

#include "app/shell_test_support.h"

#include "app/prefs/main_settings.h"
#include "docfile/file_dialogs.h"
#include "model/document_format.h"
#include "export/dlg_save_results.h"
#include "prefs_window/dlg_prefs.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

enum class Fault { DiskFull, ReadOnly };

// A folder on a small disk of its own that can be filled or made read-only.
class SmallDisk {
public:
    static constexpr const char *kOptions = "size=512k,mode=0700";

    SmallDisk()
    {
        m_folder = m_parent.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_folder);
        const QByteArray path = QFile::encodeName(m_folder);
        if (::mount("corvane-test", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, kOptions) == 0)
            m_mounted = true;
        else
            m_whyNotMounted = QString::fromLocal8Bit(std::strerror(errno));
    }

    ~SmallDisk()
    {
        clear();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QString folder() const { return m_folder; }
    // What the system says of a write on the full disk.
    QString fullDiskReason() const { return QString::fromLocal8Bit(std::strerror(m_mounted ? ENOSPC : EFBIG)); }
    QString filePath(const QString &name) const { return m_folder + u'/' + name; }
    bool isRealDisk() const { return m_mounted; }
    QString whyNotRealDisk() const { return m_whyNotMounted; }

    // Brings the fault about until clear(). A full disk may keep some room
    // (bytes): a write larger than that then writes part of its bytes.
    void cause(Fault fault, qint64 room = 0)
    {
        clear();
        m_fault = fault;
        if (fault == Fault::DiskFull) {
            if (m_mounted) {
                fillToTheLastByte(room);
            } else {
                // Every write of this process beyond the room now fails as
                // on a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                getrlimit(RLIMIT_FSIZE, &m_limitBefore);
                rlimit none = m_limitBefore;
                none.rlim_cur = rlim_t(room);
                setrlimit(RLIMIT_FSIZE, &none);
                m_limited = true;
            }
        } else if (m_mounted) {
            remount(MS_RDONLY);
        } else {
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }

    void clear()
    {
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_limitBefore);
            m_limited = false;
        }
        if (m_fault == Fault::ReadOnly) {
            if (m_mounted)
                remount(0);
            else
                QFile::setPermissions(m_folder,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QFile::remove(filePath(QStringLiteral(".filler")));
        m_fault.reset();
    }

    // The names in the folder, the filler left out.
    QStringList names() const
    {
        QStringList found = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        found.removeAll(QStringLiteral(".filler"));
        return found;
    }

private:
    void fillToTheLastByte(qint64 room)
    {
        const QByteArray path = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            qFatal("cannot create the filler: %s", std::strerror(errno));
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last partial block.
        while (::write(fd, block.constData(), 1) > 0) {
        }
        if (errno != ENOSPC)
            qFatal("the small disk did not fill: %s", std::strerror(errno));
        if (room > 0 && ::ftruncate(fd, std::max<off_t>(::lseek(fd, 0, SEEK_END) - off_t(room), 0)) != 0)
            qFatal("cannot make room on the small disk: %s", std::strerror(errno));
        ::close(fd);
    }

    void remount(unsigned long flags)
    {
        const QByteArray path = QFile::encodeName(m_folder);
        if (::mount("corvane-test", path.constData(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV | flags, kOptions)
            != 0)
            qFatal("cannot remount the small disk: %s", std::strerror(errno));
    }

    QTemporaryDir m_parent;
    QString m_folder;
    bool m_mounted = false;
    QString m_whyNotMounted;
    std::optional<Fault> m_fault;
    bool m_limited = false;
    rlimit m_limitBefore{};
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window whose results save dialog answers with a preset path.
class FaultWindow : public Dlg_Main {
public:
    QString resultFile;
    QString File_ChooseResultFile(const QString &) override { return resultFile; }
};

// Presses OK in the next results options dialog, once it shows.
class PressOkInOptions : public QObject {
public:
    PressOkInOptions()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Dlg_SaveResults *dialog = Dlg_SaveResults::openInstance();
            if (!dialog || !dialog->isVisible())
                return;
            m_poll.stop();
            shown = true;
            QTest::mouseClick(dialog->PB_Ok(), Qt::LeftButton);
        });
        m_poll.start(5);
    }
    bool shown = false;

private:
    QTimer m_poll;
};

void fill(Dlg_Main &window, int rows, const QString &tag)
{
    std::vector<QueueEntry> entries;
    for (int i = 0; i < rows; ++i) {
        const QString address = QStringLiteral("user%1.%2@d%3.example").arg(i).arg(tag).arg(i % 9);
        QueueEntry entry = QueueEntry::makeNew(QString::fromLatin1(address.toUtf8().toBase64()), address,
                                               QStringLiteral("--"), QStringLiteral("d%1.example").arg(i % 9));
        entry.setCell(EntryCell::kResultCode, QStringLiteral("2"));
        entry.setTag(EntryCell::kVerifierStatus, QStringLiteral("250 2.1.5 Ok ") + tag);
        window.gAddressBase.add(address);
        entries.push_back(std::move(entry));
    }
    window.queueList().appendEntries(std::move(entries));
    window.ED_Log()->setPlainText(QStringLiteral("log of ") + tag);
    window.Document_HasChanged(true);
}

QString faultName(Fault fault)
{
    return fault == Fault::DiskFull ? QStringLiteral("disk full") : QStringLiteral("read-only folder");
}

} // namespace

class DiskFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SmallDisk> disk;

    void expectOneStopAlert(Fault fault)
    {
        QVERIFY2(shelltest::alerts().size() == 1, qPrintable(faultName(fault)));
        QCOMPARE(shelltest::alerts().first().icon, int(reDevuvod::kAlertStop));
        shelltest::alerts().clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        disk = std::make_unique<SmallDisk>();
        if (!disk->isRealDisk())
            qWarning("no small disk of our own (%s: mounting needs root); a full disk is a file-size limit "
                     "and a read-only folder a folder without write permission",
                     qPrintable(disk->whyNotRealDisk()));
        else
            qInfo("a 512 KiB tmpfs stands for the disk");
        if (!disk->isRealDisk() && geteuid() == 0)
            QSKIP("root without mount permission writes into a folder without write permission");
    }

    void cleanupTestCase() { disk.reset(); }

    void init() { shelltest::alerts().clear(); }

    void cleanup()
    {
        disk->clear();
        shelltest::answerAlertsSilently();
        shelltest::closeAllDocuments();
        for (const QString &name : disk->names())
            QFile::remove(disk->filePath(name));
    }

    // Rows written by the failing save: few enough for one buffered write,
    // or enough for many.
    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("rows");
        QTest::newRow("disk full, a few rows") << Fault::DiskFull << 5;
        QTest::newRow("disk full, many rows") << Fault::DiskFull << 3000;
        QTest::newRow("read-only folder") << Fault::ReadOnly << 5;
    }

    void theDocumentIsKept_data() { faults_data(); }

    void theDocumentIsKept()
    {
        QFETCH(Fault, fault);
        QFETCH(int, rows);
        App()->Document_Create(QString(), true);
        QPointer<Dlg_Main> window = App()->VerifyDlg.data();
        QVERIFY(window);
        const QString path = disk->filePath(QStringLiteral("list.cvq"));
        fill(*window, 10, QStringLiteral("first"));
        window->VerifyDocumentFile = path;
        window->Document_Save();
        QVERIFY(shelltest::alerts().isEmpty());
        QVERIFY(!window->isWindowModified());
        const QByteArray before = contentOf(path);
        QVERIFY(before.contains("user9.first@d0.example"));

        fill(*window, rows, QStringLiteral("second"));
        disk->cause(fault);
        window->Document_Save();
        expectOneStopAlert(fault);
        QVERIFY(window->isWindowModified());
        QVERIFY(!window->Status_Saving_Document);
        disk->clear();
        QCOMPARE(contentOf(path), before);
        QCOMPARE(disk->names(), QStringList{QStringLiteral("list.cvq")});

        // With room again, the same save goes through and reads back whole.
        window->Document_Save();
        QVERIFY(shelltest::alerts().isEmpty());
        QVERIFY(!window->isWindowModified());
        const docfile::DocumentContent read = docfile::readDocument(QByteArrayView(contentOf(path)));
        QCOMPARE(qint64(read.entries.size()), window->queueList().count());
        QCOMPARE(read.entries.back().cell(EntryCell::kAddress),
                 window->queueList().cell(window->queueList().count() - 1, EntryCell::kAddress));
        QCOMPARE(read.log, QStringLiteral("log of second"));
    }

    void anExportKeepsThePreviousResults_data() { faults_data(); }

    void anExportKeepsThePreviousResults()
    {
        QFETCH(Fault, fault);
        QFETCH(int, rows);
        AppSettings()->Prefs_SaveResultFilter = 1; // the valid entries (all of them here)
        AppSettings()->Prefs_SaveResultCustom.clear();
        AppSettings()->Prefs_ExportDelimiter.clear();
        auto *window = new FaultWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        fill(*window, rows, QStringLiteral("export"));
        window->resultFile = disk->filePath(QStringLiteral("results.txt"));
        const QByteArray before("earlier results\n");
        shelltest::writeFile(window->resultFile, before);

        disk->cause(fault);
        {
            PressOkInOptions ok;
            window->File_Save();
            QVERIFY(ok.shown);
        }
        expectOneStopAlert(fault);
        disk->clear();
        QCOMPARE(contentOf(window->resultFile), before);
        QCOMPARE(disk->names(), QStringList{QStringLiteral("results.txt")});
        QCOMPARE(window->queueList().count(), qint64(rows));

        {
            PressOkInOptions ok;
            window->File_Save();
            QVERIFY(ok.shown);
        }
        QVERIFY(shelltest::alerts().isEmpty());
        const QByteArray written = contentOf(window->resultFile);
        QVERIFY(written.contains(QStringLiteral("user%1.export@").arg(rows - 1).toLatin1()));
        QCOMPARE(written.count('\n'), rows + 1);
        window->Document_HasChanged(false);
        window->close();
        delete window;
    }

    void thePreferencesAreKept_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("disk full") << Fault::DiskFull;
        QTest::newRow("read-only folder") << Fault::ReadOnly;
    }

    void thePreferencesAreKept()
    {
        QFETCH(Fault, fault);
        MainSettings &main = *AppSettings();
        const QString folderBefore = main.Folder_Prefs;
        const auto restore = qScopeGuard([&] {
            main.Folder_Prefs = folderBefore;
            main.Prefs_Load();
        });
        main.Folder_Prefs = disk->folder();
        main.Prefs_Load(); // writes the file afresh there
        QVERIFY(main.Prefs_FileReadOk());
        const QString path = main.Prefs_FilePath();
        QVERIFY(path.startsWith(disk->folder()));
        main.Prefs_MaxConnections = 7;
        QVERIFY(main.Prefs_Save());
        const QByteArray before = contentOf(path);
        QVERIFY(before.contains("MaxConnections=\t7"));
        const QStringList namesBefore = disk->names();

        disk->cause(fault);
        QPointer<Dlg_Prefs> window = Dlg_Prefs::implicitInstance();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->Popup_Connections()->setCurrentIndex(0);
        QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        QCOMPARE(shelltest::alerts().size(), 1);
        QCOMPARE(shelltest::alerts().first().message, GenericErrors::kError_PrefsNotSaved());
        shelltest::alerts().clear();
        // The setting holds for this session.
        QCOMPARE(main.Prefs_MaxConnections, 1);
        disk->clear();
        QCOMPARE(contentOf(path), before);
        QCOMPARE(disk->names(), namesBefore);

        QVERIFY(main.Prefs_Save());
        QVERIFY(contentOf(path).contains("MaxConnections=\t1\n"));
    }

    // A Save As, or the first Save of an untitled document (File > Save or
    // the closing question's Save), that the full disk refuses leaves the
    // window as it was: its title and its file, and changed, whether or not
    // it had changes (the file of the new name does not hold it); the alert
    // names the system's reason. A Save As to a read-only folder, refused
    // with a warning, the same. With room again, the same command takes the
    // new name.
    void aFailedSaveUnderANewNameKeepsTheWindowsNameAndFile_data()
    {
        // room: what the full disk has left; rows: the document's (a few
        // bytes, about 10 KB or more than the file's own buffer of 16 KiB).
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("rows");
        const QString saveAs = QStringLiteral("FileSaveas");
        const QString save = QStringLiteral("FileSave");
        const Fault full = Fault::DiskFull;
        QTest::newRow("Save As, saved, no changes") << saveAs << true << false << full << qint64(0) << 5;
        QTest::newRow("Save As, saved, changes, 8 KiB left") << saveAs << true << true << full << qint64(8192) << 60;
        QTest::newRow("Save As, untitled, 8 KiB left") << saveAs << false << true << full << qint64(8192) << 400;
        QTest::newRow("Save, untitled") << save << false << true << full << qint64(0) << 5;
        QTest::newRow("Save, untitled, 8 KiB left") << save << false << true << full << qint64(8192) << 60;
        QTest::newRow("closing question's Save, untitled, 8 KiB left")
            << QStringLiteral("close") << false << true << full << qint64(8192) << 400;
        QTest::newRow("Save As, saved, no changes, read-only folder")
            << saveAs << true << false << Fault::ReadOnly << qint64(0) << 5;
    }

    void aFailedSaveUnderANewNameKeepsTheWindowsNameAndFile()
    {
        QFETCH(QString, command);
        QFETCH(bool, saved);
        QFETCH(bool, changed);
        QFETCH(Fault, fault);
        QFETCH(qint64, room);
        QFETCH(int, rows);
        QString chosen;
        docfile::setSaveFileChooser([&chosen](QWidget *, const QString &, const QString &) { return chosen; });
        reDevuvod::setAlertPresenter([](const reDevuvod::AlertRequest &request) {
            shelltest::alerts().append(request);
            return int(reDevuvod::kAlertAction); // Save, at the closing question
        });
        App()->Document_Create(QString(), true);
        QPointer<Dlg_Main> window = App()->VerifyDlg.data();
        QVERIFY(window);
        fill(*window, rows, QStringLiteral("kept"));
        if (saved) {
            chosen = shelltest::writeFile(QDir::home().filePath(QStringLiteral("faults/earlier.cvq")));
            window->menuHandlers().run(QStringLiteral("FileSave"));
            QCOMPARE(window->windowTitle(), QStringLiteral("earlier"));
            if (changed)
                fill(*window, 2, QStringLiteral("more"));
        }
        QCOMPARE(window->isWindowModified(), changed);
        const QString title = window->windowTitle();
        const QString file = window->VerifyDocumentFile;
        const QByteArray earlier = saved ? contentOf(file) : QByteArray();
        shelltest::alerts().clear();
        const auto run = [&] {
            if (command == QLatin1String("close"))
                window->close();
            else
                window->menuHandlers().run(command);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        chosen = disk->filePath(QStringLiteral("new name.cvq"));
        disk->cause(fault, room);
        run();
        disk->clear();
        const QList<reDevuvod::AlertRequest> alerts = shelltest::alerts();
        QVERIFY(!alerts.isEmpty());
        const reDevuvod::AlertRequest failure = alerts.constLast();
        if (fault == Fault::DiskFull) {
            QCOMPARE(failure.icon, int(reDevuvod::kAlertStop));
            QVERIFY2(failure.explanation.endsWith(disk->fullDiskReason()), qPrintable(failure.explanation));
        } else {
            QCOMPARE(failure.message, GenericErrors::kError_CantSaveFile());
        }
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->VerifyDocumentFile, file);
        QVERIFY(window->isWindowModified());
        QVERIFY(disk->names().isEmpty());
        if (saved)
            QCOMPARE(contentOf(file), earlier);

        shelltest::alerts().clear();
        run();
        QVERIFY(shelltest::alerts().size() <= 1); // the closing question
        QCOMPARE(docfile::readDocument(QByteArrayView(contentOf(chosen))).entries.size(),
                 size_t(saved && changed ? rows + 2 : rows));
        if (command == QLatin1String("close")) {
            QVERIFY(!window);
            return;
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("new name"));
        QCOMPARE(window->VerifyDocumentFile, chosen);
        QVERIFY(!window->isWindowModified());
    }
};

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Main app(argc, argv);
    program::installWindows(app);
    shelltest::answerAlertsSilently();
    shelltest::keepSystemLogHere();
    app.setUrlOpener([](const QUrl &) {});
    app.Launch({});
    DiskFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "disk_faults_qtest.moc"
