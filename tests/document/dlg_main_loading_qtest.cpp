// Loading address files into a real document window, with the application
// object: files of every encoding and line end load with the counts and
// records of the loader, the loading view comes and goes, the window ends
// idle with its mirror equal to the list; the admission of an address; the
// cancel keys; closing mid-load; several loads at once; the Import dialog
// and dropped files; failures that are logged and leave no trace.

#include "app/shell_test_support.h"

#include "app/core/failures.h"
#include "widgets/list_box.h"
#include "widgets/desktop_canvas.h"
#include "document/toolbar_main.h"
#include "app/gui/menu.h"
#include "loading/load_file.h"
#include "loading/load_file_interface.h"
#include "support/file_dialog_answer.h"
#include "support/paint_count.h"
#include "support/test_env.h"
#include "platform/gui/attention.h"
#include "texts/gui/notifier.h"

#include <QApplication>
#include <QHeaderView>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <array>
#include <optional>

namespace {

// A window whose new entries, counter refresh and loading progress picture
// can be made to fail, and which records what the last two were given.
class TestWindow : public Dlg_Main {
public:
    bool failNewEntry = false; // Entry_New: an illegal-cast failure
    bool failResults = false;  // Interface_UpdateResults: a nil-object failure
    bool failPicture = false;  // DoubleDonut_Progress with a progress above 0: out of bounds
    QList<qint64> resultRefreshes; // the row count at each counter refresh
    QList<std::array<double, 4>> pictures; // progress and the three shares

    void Interface_UpdateResults(bool finished) override
    {
        resultRefreshes.append(queueList().count());
        if (failResults)
            throw NilObjectException(QStringLiteral("no counters"));
        Dlg_Main::Interface_UpdateResults(finished);
    }
    QueueEntry Entry_New(const QString &address, const QString &sourceRecord, const QString &type) override
    {
        if (failNewEntry)
            throw IllegalCastException(QStringLiteral("no entry"));
        return Dlg_Main::Entry_New(address, sourceRecord, type);
    }
    QPixmap DoubleDonut_Progress(double progress, double share1, double share2, double share3, double total,
                                 int width, int height, const QString &format, bool flag) override
    {
        pictures.append({progress, share1, share2, share3});
        if (failPicture && progress > 0)
            throw OutOfBoundsException(QStringLiteral("no picture"));
        return Dlg_Main::DoubleDonut_Progress(progress, share1, share2, share3, total, width, height, format, flag);
    }
};

// What the window showed at each progress report, taken right after its
// handler ran.
struct Progress {
    qint64 percent, line, last, fresh, invalid, duplicate;
    QString label;
    int bar;
    QString items;
};

struct Recorder {
    QList<Progress> progress;
    int started = 0;
    int finished = 0;

    explicit Recorder(Dlg_Main *window)
    {
        cLoadFileInterface *bridge = window->LoadFileInterface();
        QObject::connect(bridge, &cLoadFileInterface::StartLoading, window, [this] { ++started; });
        QObject::connect(bridge, &cLoadFileInterface::LoadingFinished, window, [this] { ++finished; });
        QObject::connect(bridge, &cLoadFileInterface::UpdateProgress, window,
                         [this, window](qint64 percent, qint64 line, qint64 last, qint64 fresh, qint64 invalid,
                                        qint64 duplicate) {
                             progress.append({percent, line, last, fresh, invalid, duplicate,
                                              window->Label_Progress()->text(), window->ProgressBar_Verify()->value(),
                                              window->ST_Items()->text()});
                         });
    }
};

QString base64(const QString &line)
{
    return QString::fromLatin1(line.toUtf8().toBase64());
}

QString expectedType(const QString &address)
{
    const QString tld = address.mid(address.lastIndexOf(u'.') + 1);
    return App()->TLDTypeList.contains(tld) ? App()->TLDTypeList.value(tld) : QStringLiteral("--");
}

QByteArray encoded(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return encoder(text);
}

bool isIdle(const Dlg_Main *window)
{
    return !window->Loading_isRunning() && !window->Status_LoadingDocument && !window->LoadFile
        && window->EarlierLoadFiles.empty();
}

bool systemLogHas(const QString &location, const QString &kind)
{
    return shelltest::systemLogRecords().contains(QStringLiteral("*** EXCEPTION - ") + location + QStringLiteral(" - ")
                                                  + kind);
}

} // namespace

class LoadingWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder;
    QPointer<Dlg_Main> window;

    QString write(const QString &name, const QByteArray &bytes)
    {
        return shelltest::writeFile(folder.filePath(name), bytes);
    }

    // Loads the file and waits until the window is idle again.
    bool load(Dlg_Main *into, const QString &path, int ms = testenv::safetyLimitMs(30000))
    {
        into->FileToProcess = path;
        into->File_Open();
        return QTest::qWaitFor([into] { return isIdle(into); }, ms);
    }

    // The window is idle: status line, loading view left, the mirror equal
    // to the list, every row's address admitted in order.
    void verifyIdleAndMirrored(const Dlg_Main *w)
    {
        QCOMPARE(w->ST_Status()->text(), QStringLiteral("Idle..."));
        QCOMPARE(w->PagePanel_Top()->currentIndex(), 0);
        QVERIFY(!w->Status_LoadingDocument);
        const QueueListModel &list = w->queueList();
        QCOMPARE(w->Queue.rowCount(), list.count());
        QCOMPARE(w->Queue_ListCount, list.count());
        QCOMPARE(w->gAddressBase.size(), list.count());
        for (qint64 row = 0; row < list.count(); ++row) {
            for (int cell = 0; cell < EntryCell::kCount; ++cell)
                QCOMPARE(w->Queue.cell(row, cell), list.cell(row, cell));
            QCOMPARE(w->gAddressBase.addresses().at(row), list.cell(row, EntryCell::kAddress));
        }
    }

    // The rows' addresses.
    static QStringList addresses(const Dlg_Main *w)
    {
        QStringList out;
        for (qint64 row = 0; row < w->queueList().count(); ++row)
            out << w->queueList().cell(row, EntryCell::kAddress);
        return out;
    }

    // A file of distinct valid addresses, one a line.
    QString manyAddresses(const QString &name, int lines, const QString &prefix)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += QStringLiteral("%1%2@example%3.org\n").arg(prefix).arg(i).arg(i % 53).toUtf8();
        return write(name, bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        App()->Document_GetTLDList();
        QVERIFY(App()->TLDTypeList.contains(QStringLiteral("fr")));
    }

    void init()
    {
        shelltest::systemLogRecords().clear();
        window = new TestWindow;
        window->show();
    }

    void cleanup()
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // ---- Files --------------------------------------------------------------------------

    void filesLoadWithTheirCountsAndRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("latin1");

        const QString joseLine = QStringLiteral("Jos\u00E9;jose@example.org;Paris");
        // A character outside the Basic Multilingual Plane before the address.
        const QString emoji = QStringLiteral("\U0001F600 eve@example.net");
        QStringList lines = {
            QStringLiteral("Ann Example <ann@example.com>"),
            QStringLiteral("bob@example.fr"),
            QString(),
            QStringLiteral("Received: from relay by carl@example.com"),
            QStringLiteral("ANN@EXAMPLE.COM"),
            QStringLiteral("no address here"),
            QStringLiteral("dave@nodot"),
            emoji,
            joseLine,
        };
        const QString lf = lines.join(u'\n');
        const QByteArray bomUtf8("\xEF\xBB\xBF");
        QTest::newRow("UTF-8, LF") << lf.toUtf8() << false;
        QTest::newRow("UTF-8, CR LF, final line end") << (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8() << false;
        QTest::newRow("UTF-8, CR") << lines.join(u'\r').toUtf8() << false;
        QTest::newRow("UTF-8 with byte-order mark") << bomUtf8 + lf.toUtf8() << false;
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") + encoded(lf, QStringConverter::Utf16LE) << false;
        QTest::newRow("UTF-16BE, CR LF")
            << QByteArray("\xFE\xFF") + encoded(lines.join(QStringLiteral("\r\n")), QStringConverter::Utf16BE) << false;
        QTest::newRow("UTF-32BE") << QByteArray("\x00\x00\xFE\xFF", 4) + encoded(lf, QStringConverter::Utf32BE)
                                  << false;
        lines[7] = QStringLiteral("Eve eve@example.net"); // Latin-1 has no emoji
        QTest::newRow("Latin-1") << encoded(lines.join(u'\n'), QStringConverter::Latin1) << true;
    }

    void filesLoadWithTheirCountsAndRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, latin1);
        Recorder recorder(window);
        QVERIFY(load(window, write(QStringLiteral("list.txt"), bytes)));
        verifyIdleAndMirrored(window);
        QCOMPARE(recorder.started, 1);
        QCOMPARE(recorder.finished, 1);

        // A file without byte-order mark that is not UTF-8 is read as
        // Windows-1252: the Latin-1 letter stays what it was.
        const QString joseLine = QStringLiteral("Jos\u00E9;jose@example.org;Paris");
        struct Row {
            QString address, line;
        };
        QList<Row> expected = {
            {QStringLiteral("ann@example.com"), QStringLiteral("Ann Example <ann@example.com>")},
            {QStringLiteral("bob@example.fr"), QStringLiteral("bob@example.fr")},
        };
        expected.append({QStringLiteral("eve@example.net"),
                         latin1 ? QStringLiteral("Eve eve@example.net") : QStringLiteral("\U0001F600 eve@example.net")});
        expected.append({QStringLiteral("jose@example.org"), joseLine});

        QCOMPARE(window->queueList().count(), qint64(expected.size()));
        for (qsizetype row = 0; row < expected.size(); ++row) {
            const QueueEntry &entry = window->queueList().entry(row);
            QCOMPARE(entry.cell(EntryCell::kAddress), expected[row].address);
            QCOMPARE(entry.cell(EntryCell::kSourceRecord), base64(expected[row].line));
            QCOMPARE(entry.cell(EntryCell::kType), expectedType(expected[row].address));
            QCOMPARE(entry.cell(EntryCell::kDomain), expected[row].address.section(u'@', 1));
            QCOMPARE(entry.picture(), EntryPicture::Icon_Recipient_Generic);
            for (int cell : {0, 4, 5, 8, 10, 11, 12, 13, 15})
                QVERIFY(entry.cell(cell).isEmpty());
        }
        QCOMPARE(window->queueList().cell(1, EntryCell::kType), App()->TLDTypeList.value(QStringLiteral("fr")));

        // The last report: four new addresses, one invalid, one duplicate.
        QVERIFY(!recorder.progress.isEmpty());
        const Progress &last = recorder.progress.constLast();
        QCOMPARE(last.fresh, 4);
        QCOMPARE(last.invalid, 1);
        QCOMPARE(last.duplicate, 1);
        QCOMPARE(last.line, last.last);
        QCOMPARE(last.label, QStringLiteral("100%"));
        QCOMPARE(last.bar, int(last.percent));
        // The loading ends on the list, its first row selected, the document changed.
        QVERIFY(window->LB_Queue()->selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(window->LB_Queue()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(window->isWindowModified());
    }

    void threeLinesShowTheirPercentAndShares()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        Recorder recorder(w);
        QVERIFY(load(w, write(QStringLiteral("three.txt"), "a@x.com\nb@y.com\nc@z.com")));
        QCOMPARE(addresses(w), QStringList({"a@x.com", "b@y.com", "c@z.com"}));
        // The first and the last line always report.
        QVERIFY(recorder.progress.size() >= 2);
        QCOMPARE(recorder.progress.constFirst().label, QStringLiteral("0%"));
        QCOMPARE(recorder.progress.constFirst().bar, 0);
        QCOMPARE(recorder.progress.constLast().label, QStringLiteral("100%"));
        QCOMPARE(recorder.progress.constLast().bar, 100);
        // The picture of the last line: progress 100, new share 3 / 2 * 100.
        const auto isLastLine = [](const std::array<double, 4> &p) { return p[0] == 100.0; };
        const auto found = std::find_if(w->pictures.cbegin(), w->pictures.cend(), isLastLine);
        QVERIFY(found != w->pictures.cend());
        QCOMPARE((*found)[1], 150.0);
        QCOMPARE((*found)[2], 0.0);
        QCOMPARE((*found)[3], 0.0);
        // The item count follows the rows, and at the end the selection.
        QCOMPARE(recorder.progress.constLast().items, QStringLiteral("3 items"));
        QCOMPARE(w->ST_Items()->text(), QStringLiteral("1 of 3 selected"));
        QVERIFY(w->ST_Items()->isVisible());
    }

    // A file of one line is done at that line: 100 %, not 0 / 0.
    void aOneLineFileReportsAHundredPercent()
    {
        Recorder recorder(window);
        QVERIFY(load(window, write(QStringLiteral("one.txt"), "solo@example.com")));
        QCOMPARE(recorder.progress.size(), 1);
        QCOMPARE(recorder.progress[0].label, QStringLiteral("100%"));
        QCOMPARE(recorder.progress[0].bar, 100);
        QCOMPARE(window->queueList().count(), 1);
    }

    void aFileWithoutAddressesStillEndsIdleAndChanged()
    {
        window->Document_HasChanged(false);
        QVERIFY(load(window, write(QStringLiteral("none.txt"), "\n\nhello\r\nbad@nodot\n")));
        verifyIdleAndMirrored(window);
        QCOMPARE(window->queueList().count(), 0);
        QVERIFY(window->isWindowModified());
    }

    // A file the loader cannot read: the failure is logged and the window
    // still leaves its loading view.
    void anUnreadableFileEndsIdle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << folder.filePath(QStringLiteral("missing.txt"));
        QTest::newRow("folder") << folder.path();
    }

    void anUnreadableFileEndsIdle()
    {
        QFETCH(QString, path);
        Recorder recorder(window);
        QVERIFY(load(window, path));
        QCOMPARE(recorder.started, 1);
        QCOMPARE(recorder.finished, 1);
        verifyIdleAndMirrored(window);
        QCOMPARE(window->queueList().count(), 0);
        QVERIFY(systemLogHas(QStringLiteral("[cLoadFile] Run (event)"), QStringLiteral("IO Exception")));
    }

    void aBinaryFileLoadsWhatItHolds()
    {
        QByteArray bytes(1, '\x01');
        QRandomGenerator random(8);
        for (int i = 0; i < 65536; ++i)
            bytes += char(random.bounded(256));
        bytes.insert(30000, QByteArray("\nzed@example.com\n"));
        bytes.insert(100, QByteArray(16, '\0'));
        QVERIFY(load(window, write(QStringLiteral("binary.bin"), bytes)));
        verifyIdleAndMirrored(window);
        QVERIFY(addresses(window).contains(QStringLiteral("zed@example.com")));
    }

    // A second file added to the list: its addresses already there count as
    // duplicates and are not added again; loading from the single-address
    // page ends on the list page, with row 0 of the whole list selected.
    void aSecondFileAddsOnlyItsNewAddresses()
    {
        QVERIFY(load(window, write(QStringLiteral("first.txt"), "a@x.com\nb@x.com\n")));
        window->PagePanel_Input()->setCurrentIndex(1);
        window->LB_Queue()->selectRow(1);
        Recorder recorder(window);
        QVERIFY(load(window, write(QStringLiteral("second.txt"), "B@X.COM\nc@x.com\na@x.com")));
        QCOMPARE(addresses(window), QStringList({"a@x.com", "b@x.com", "c@x.com"}));
        QCOMPARE(recorder.progress.constLast().duplicate, 2);
        QCOMPARE(recorder.progress.constLast().fresh, 1);
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
        QCOMPARE(window->LB_Queue()->selectionModel()->selectedRows().size(), 1);
        QVERIFY(window->LB_Queue()->selectionModel()->isRowSelected(0, QModelIndex()));
        verifyIdleAndMirrored(window);
    }

    // While a long list loads, the toolbar offers what the menus offer at
    // every moment: Export and Find as soon as the list has rows, not only
    // once the load has ended.
    void theToolbarAgreesWithTheMenusDuringALoad()
    {
        Dlg_Main *w = window.data();
        Toolbar_Main *toolbar = w->ToolbarMain();
        Menu *menu = w->menuBarOfWindow();
        QVERIFY(toolbar && menu);
        int looked = 0;
        QStringList disagreements;
        connect(w->LoadFileInterface(), &cLoadFileInterface::ReportsDelivered, w, [&] {
            // The load has not ended (its rows still come).
            if (!w->LoadFile || w->queueList().count() == 0)
                return;
            ++looked;
            w->Event_MenuBarSelected();
            const struct {
                const char *name;
                bool toolbar, menu;
            } pairs[] = {
                {"Export", toolbar->ButtonExport->isEnabled(),
                 menu->item(QStringLiteral("FileSaveResult"))->isEnabled()},
                {"Find", toolbar->FindButton->isEnabled(), menu->item(QStringLiteral("EditFind"))->isEnabled()},
                {"Import", toolbar->ImportButton->isEnabled(),
                 menu->item(QStringLiteral("FileSelectFile"))->isEnabled()},
                {"Start", toolbar->RunButton->isEnabled(), menu->item(QStringLiteral("VerifyVerify"))->isEnabled()},
            };
            for (const auto &pair : pairs) {
                if (pair.toolbar != pair.menu)
                    disagreements << QStringLiteral("%1 at %2 rows").arg(QLatin1String(pair.name)).arg(w->queueList().count());
            }
        });
        w->Loading_SetChunkRows(5);
        w->FileToProcess = manyAddresses(QStringLiteral("agree.txt"), 600, QStringLiteral("a"));
        w->File_Open();
        QVERIFY(w->LoadFile);
        w->LoadFile->setDeliveryLimits(0, 5);
        QVERIFY(QTest::qWaitFor([w] { return isIdle(w); }, testenv::safetyLimitMs(30000)));
        QCOMPARE(w->queueList().count(), 600);
        QVERIFY(looked > 10);
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 4).join(QStringLiteral(", "))));
        // After the load too.
        w->Event_MenuBarSelected();
        QVERIFY(toolbar->ButtonExport->isEnabled() && menu->item(QStringLiteral("FileSaveResult"))->isEnabled());
        QVERIFY(toolbar->FindButton->isEnabled() && menu->item(QStringLiteral("EditFind"))->isEnabled());
    }

    // Reports delivered a few at a time, over many delivery ticks, give the
    // same rows in the same order and the same counts; the counters that the
    // admissions ask to refresh are refreshed at the end of each tick, and
    // after the load they show every row.
    void aLoadDeliveredOverManyTicksGivesTheSameRows()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 400; ++i) {
            const QString address = QStringLiteral("p%1@example%2.org").arg(i).arg(i % 7);
            bytes += address.toUtf8() + '\n';
            if (i % 5 == 0)
                bytes += "not an address\n" + address.toUpper().toUtf8() + '\n';
            expected << address;
        }
        Recorder recorder(w);
        int inTick = 0;
        QList<int> perTick;
        QList<qint64> rowsAtTickEnd;
        connect(w->LoadFileInterface(), &cLoadFileInterface::NewAddressFound, w, [&] { ++inTick; });
        connect(w->LoadFileInterface(), &cLoadFileInterface::UpdateProgress, w, [&] { ++inTick; });
        connect(w->LoadFileInterface(), &cLoadFileInterface::ReportsDelivered, w, [&] {
            perTick << inTick;
            inTick = 0;
            rowsAtTickEnd << w->queueList().count();
        });
        w->resultRefreshes.clear();
        // One address a report: the reports of a tick are counted.
        w->Loading_SetChunkRows(1);
        w->FileToProcess = write(QStringLiteral("ticks.txt"), bytes);
        w->File_Open();
        // Nothing has been delivered yet: the reports come through this
        // thread's event loop.
        QVERIFY(w->LoadFile);
        w->LoadFile->setDeliveryLimits(0, 5);
        QVERIFY(QTest::qWaitFor([w] { return isIdle(w); }, testenv::safetyLimitMs(30000)));

        QCOMPARE(addresses(w), expected);
        verifyIdleAndMirrored(w);
        QCOMPARE(recorder.finished, 1);
        QCOMPARE(recorder.progress.constLast().fresh, 400);
        QCOMPARE(recorder.progress.constLast().duplicate, 80);
        QCOMPARE(recorder.progress.constLast().invalid, 0);
        QVERIFY(perTick.size() >= 80);
        for (int n : perTick)
            QVERIFY(n <= 5);
        // Rows 0, 24, 48 ... asked for a refresh; the tick that admitted them
        // did it once at its end, for the rows it had by then (besides the
        // refreshes of the start and the end of the load).
        qsizetype duringLoad = 0;
        for (qint64 rows : std::as_const(w->resultRefreshes)) {
            if (rows == 0 || rows == 400)
                continue;
            ++duringLoad;
            QVERIFY2(rowsAtTickEnd.contains(rows), qPrintable(QString::number(rows)));
        }
        QVERIFY(duringLoad >= 400 / 24 - 1);
        QVERIFY(std::is_sorted(w->resultRefreshes.begin(), w->resultRefreshes.end()));
        QCOMPARE(w->resultRefreshes.constLast(), qint64(400));
    }

    // A load makes room for its lines when it starts: the rows it adds never
    // move the list's rows (a long list would be copied whole, holding the
    // window); each delivery tick's rows reach the list view in one
    // insertion at the tick's end, and the mirror then holds every row so
    // far; the rows, their order and the counts are those of the file.
    void aLoadKeepsTheRowsInPlaceAndTheMirrorUpWithThem()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        QByteArray bytes;
        QStringList expected;
        for (int i = 0; i < 3000; ++i) {
            const QString address = QStringLiteral("r%1@example%2.org").arg(i).arg(i % 11);
            bytes += address.toUtf8() + '\n';
            if (i % 7 == 0)
                bytes += "no address\n" + address.toUpper().toUtf8() + '\n';
            expected << address;
        }
        Recorder recorder(w);
        const QueueEntry *block = nullptr;
        int moved = 0;
        int reports = 0;
        connect(w->LoadFileInterface(), &cLoadFileInterface::UpdateProgress, w, [&] {
            const QueueEntry *now = w->queueList().entries().data();
            if (++reports == 1)
                block = now;
            else if (now != block)
                ++moved;
        });
        int ticks = 0;
        int mirrorBehind = 0;
        int viewBehind = 0;
        int insertions = 0;
        connect(&w->queueList(), &QAbstractItemModel::rowsInserted, w, [&] { ++insertions; });
        connect(w->LoadFileInterface(), &cLoadFileInterface::ReportsDelivered, w, [&] {
            ++ticks;
            const QueueListModel &list = w->queueList();
            if (list.rowCount() != list.count() || w->LB_Queue()->model()->rowCount() != list.count())
                ++viewBehind;
            if (w->Queue.rowCount() != list.count()
                || (list.count() > 0 && !w->Queue.sharesRow(list.count() - 1, list.entry(list.count() - 1))))
                ++mirrorBehind;
        });
        w->Loading_SetChunkRows(2);
        w->FileToProcess = write(QStringLiteral("room.txt"), bytes);
        w->File_Open();
        QVERIFY(w->LoadFile);
        w->LoadFile->setDeliveryLimits(0, 20);
        QVERIFY(QTest::qWaitFor([w] { return isIdle(w); }, 30000));

        QCOMPARE(addresses(w), expected);
        verifyIdleAndMirrored(w);
        QVERIFY(reports > 1);
        QVERIFY(ticks > 50);
        QCOMPARE(moved, 0);
        QCOMPARE(mirrorBehind, 0);
        QCOMPARE(viewBehind, 0);
        // One insertion a tick at most (a tick of progress reports only has
        // none), where each of the 3000 rows was one before.
        QVERIFY2(insertions <= ticks, qPrintable(QStringLiteral("%1 insertions, %2 ticks").arg(insertions).arg(ticks)));
        QCOMPARE(w->queueList().entries().data(), block);
        QCOMPARE(recorder.progress.constLast().fresh, 3000);
        QCOMPARE(recorder.progress.constLast().duplicate, 429);
    }

    // Runs of one address in several spellings, cut by the ends of the
    // loader's chunks wherever they fall: each address is admitted once, at
    // its first line, with its own line and type; the duplicate test still
    // ignores letter case for the addresses typed afterwards.
    void duplicateRunsAcrossChunksAreAdmittedOnce()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        QByteArray bytes;
        QStringList expected;
        QStringList lines;
        for (int i = 0; i < 30; ++i) {
            const QString address = QStringLiteral("Member%1@Example%2.fr").arg(i).arg(i % 4);
            expected << address;
            lines << QStringLiteral("M. %1 <%2>").arg(i).arg(address);
            bytes += lines.constLast().toUtf8() + '\n';
            for (int k = 0; k < i % 5; ++k)
                bytes += (k % 2 ? address.toUpper() : address.toLower()).toUtf8() + '\n';
            if (i % 4 == 1)
                bytes += "x@y\n";
        }
        for (const int chunkRows : {3, 4, 1000}) {
            // A window of its own for each size.
            std::unique_ptr<TestWindow> own(chunkRows == 3 ? nullptr : new TestWindow);
            if (own) {
                own->setAttribute(Qt::WA_DeleteOnClose, false);
                w = own.get();
            }
            Recorder recorder(w);
            w->Loading_SetChunkRows(chunkRows);
            QVERIFY(load(w, write(QStringLiteral("runs%1.txt").arg(chunkRows), bytes)));
            QCOMPARE(addresses(w), expected);
            verifyIdleAndMirrored(w);
            for (qsizetype row = 0; row < expected.size(); ++row) {
                QCOMPARE(w->queueList().cell(row, EntryCell::kSourceRecord), base64(lines[row]));
                QCOMPARE(w->queueList().cell(row, EntryCell::kType), App()->TLDTypeList.value(QStringLiteral("fr")));
            }
            QCOMPARE(recorder.progress.constLast().fresh, 30);
            QCOMPARE(recorder.progress.constLast().duplicate, 60);
            QCOMPARE(recorder.progress.constLast().invalid, 8);
            QVERIFY(w->Entry_isDuplicate(QStringLiteral("MEMBER29@EXAMPLE1.FR"), false));
            QVERIFY(!w->Entry_isDuplicate(QStringLiteral("member30@example1.fr"), false));
            QCOMPARE(w->gAddressBase.size(), 30);
        }
    }

    // A progress report redraws what it changes, not the whole window: the
    // progress picture is drawn again, the toolbar is not.
    void aProgressReportRedrawsWhatItChangesOnly()
    {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->Loading_SetPictureInterval(0);
        window->LoadFileInterface_StartLoading(QStringLiteral("paint.txt"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        testenv::PaintCount picturePaints(window->CV_Progress());
        testenv::PaintCount toolbarPaints(window->ToolbarMain());
        for (qint64 line = 1; line <= 3; ++line) {
            window->LoadFileInterface_UpdateProgress(line * 10, line, 10, line, 0, 0);
            const int before = picturePaints.count();
            QTRY_VERIFY(picturePaints.count() > before);
        }
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("30%"));
        QCOMPARE(toolbarPaints.count(), 0);
        picturePaints.stop();
        toolbarPaints.stop();
        window->LoadFileInterface_LoadingFinished();
    }

    // Within the picture's interval only the first report draws it; the
    // later figures wait, and the load's end draws the newest of them. With
    // no interval every report draws.
    void theProgressPictureIsDrawnOnceAnIntervalAndEndsWithTheLastFigures()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        for (const int interval : {3600 * 1000, 0}) {
            w->pictures.clear();
            w->Loading_SetPictureInterval(interval);
            w->LoadFileInterface_StartLoading(QStringLiteral("figures.txt"));
            w->LoadFileInterface_UpdateProgress(10, 1, 10, 1, 0, 0);
            w->LoadFileInterface_UpdateProgress(50, 5, 10, 3, 1, 1);
            w->LoadFileInterface_UpdateProgress(90, 9, 10, 6, 2, 1);
            // Label and bar follow every report all the same.
            QCOMPARE(w->Label_Progress()->text(), QStringLiteral("90%"));
            QCOMPARE(w->ProgressBar_Verify()->value(), 90);
            QCOMPARE(w->pictures.size(), interval > 0 ? 1 : 3);
            QCOMPARE(w->pictures.constFirst(), (std::array<double, 4>{10, 100, 0, 0}));
            QCoreApplication::processEvents();
            QCOMPARE(w->pictures.size(), interval > 0 ? 1 : 3);
            w->LoadFileInterface_LoadingFinished();
            QCOMPARE(w->pictures.size(), 3 - (interval > 0 ? 1 : 0));
            const std::array<double, 4> last{90, 6.0 / 9 * 100, 2.0 / 9 * 100, 1.0 / 9 * 100};
            QCOMPARE(w->pictures.constLast(), last);
            // The end leaves nothing waiting for the timer.
            QCoreApplication::processEvents();
            QCOMPARE(w->pictures.size(), 3 - (interval > 0 ? 1 : 0));
        }
        // A new load's first report draws at once, however short the time.
        w->Loading_SetPictureInterval(3600 * 1000);
        w->pictures.clear();
        w->LoadFileInterface_StartLoading(QStringLiteral("again.txt"));
        w->LoadFileInterface_UpdateProgress(0, 0, 10, 1, 0, 0);
        QCOMPARE(w->pictures.size(), 1);
        w->LoadFileInterface_LoadingFinished();
        QCOMPARE(w->pictures.size(), 1);
    }

    // Figures held back by the interval are drawn when it is up, while the
    // load goes on.
    void heldFiguresAreDrawnWhenTheIntervalIsUp()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->Loading_SetPictureInterval(1);
        w->pictures.clear();
        w->LoadFileInterface_StartLoading(QStringLiteral("held.txt"));
        w->LoadFileInterface_UpdateProgress(10, 1, 10, 1, 0, 0);
        w->LoadFileInterface_UpdateProgress(50, 5, 10, 5, 0, 0);
        // Either the second report came after the interval and drew itself,
        // or the timer draws it: both end with its figures, without the end.
        QTRY_VERIFY_WITH_TIMEOUT(w->pictures.size() == 2, testenv::safetyLimitMs(10000));
        QCOMPARE(w->pictures.constLast(), (std::array<double, 4>{50, 100, 0, 0}));
        w->LoadFileInterface_LoadingFinished();
        QCOMPARE(w->pictures.size(), 2);
    }

    // The loading view while the file loads: the top panel shows the
    // progress and the status line names the file.
    void theLoadingViewShowsWhileLoading()
    {
        QStringList statusSeen;
        QList<int> pagesSeen;
        connect(window->LoadFileInterface(), &cLoadFileInterface::UpdateProgress, window, [&] {
            statusSeen << window->ST_Status()->text();
            pagesSeen << window->PagePanel_Top()->currentIndex();
        });
        QVERIFY(load(window, write(QStringLiteral("view.txt"), "a@x.com\nb@x.com")));
        QVERIFY(!statusSeen.isEmpty());
        QCOMPARE(statusSeen.constFirst(), QStringLiteral("Loading \"view.txt\"..."));
        QCOMPARE(pagesSeen.constFirst(), 1);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Idle..."));
    }

    // The loading view's percentage never goes back while a file loads:
    // the counters refreshed as rows come in leave it to the load.
    void theLoadingPercentOnlyGoesForward()
    {
        QList<int> seen;
        const auto record = [&] {
            QString label = window->Label_Progress()->text();
            label.chop(1);
            seen << label.toInt();
        };
        connect(window->LoadFileInterface(), &cLoadFileInterface::NewAddressFound, window, record);
        connect(window->LoadFileInterface(), &cLoadFileInterface::UpdateProgress, window, record);
        QVERIFY(load(window, manyAddresses(QStringLiteral("forward.txt"), 100000, QStringLiteral("fwd"))));
        QVERIFY(seen.size() > 100000);
        QCOMPARE(seen.constLast(), 100);
        // The load reported its progress on the way, not only at its ends.
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](int percent) { return percent > 0 && percent < 100; }));
        for (qsizetype i = 1; i < seen.size(); ++i)
            QVERIFY2(seen[i] >= seen[i - 1],
                     qPrintable(QStringLiteral("report %1: %2% after %3%").arg(i).arg(seen[i]).arg(seen[i - 1])));
    }

    // Two loads at once: both run to their end, and both loaders go.
    void twoLoadsAtOnceBothFinish()
    {
        const QString first = manyAddresses(QStringLiteral("a.txt"), 20000, QStringLiteral("first"));
        const QString second = manyAddresses(QStringLiteral("b.txt"), 300, QStringLiteral("second"));
        Recorder recorder(window);
        window->FileToProcess = first;
        window->File_Open();
        window->FileToProcess = second;
        window->File_Open();
        QCOMPARE(window->EarlierLoadFiles.size(), size_t(1));
        QVERIFY(QTest::qWaitFor([&] { return isIdle(window); }, testenv::safetyLimitMs(30000)));
        QCOMPARE(recorder.finished, 2);
        QCOMPARE(window->queueList().count(), 20300);
        verifyIdleAndMirrored(window);
    }

    // While a load appends rows nothing sorts, removes or runs them; at its
    // end the toolbar offers what the menus offer.
    void whileALoadRunsNoRowMovesOrGoes()
    {
        const int lines = 200000;
        QStringList expected;
        expected.reserve(lines);
        for (int i = 0; i < lines; ++i)
            expected << QStringLiteral("load%1@example%2.org").arg(i).arg(i % 53);
        window->FileToProcess = manyAddresses(QStringLiteral("long.txt"), lines, QStringLiteral("load"));
        window->File_Open();
        QVERIFY(QTest::qWaitFor([&] { return window->queueList().count() > 100; }, testenv::safetyLimitMs(30000)));
        Toolbar_Main *toolbar = window->ToolbarMain();
        QAction *import = window->menuBarOfWindow()->item(QStringLiteral("FileSelectFile"));
        QAction *exportItem = window->menuBarOfWindow()->item(QStringLiteral("FileSaveResult"));
        window->Event_MenuBarSelected();
        const bool offered = toolbar->RunButton->isEnabled() || toolbar->DeleteButton->isEnabled()
            || toolbar->ResetButton->isEnabled();
        const bool importOffered = import->isEnabled() && toolbar->ImportButton->isEnabled();
        // A heading click, the delete keys, Start.
        Q_EMIT window->LB_Queue()->horizontalHeader()->sectionClicked(2);
        window->LB_Queue()->selectAll();
        window->LB_Queue_KeyDown(QStringLiteral("\x7f"));
        window->ToolbarMain_Pressed(toolbar->DeleteButton);
        window->ToolbarMain_Pressed(toolbar->RunButton);
        const bool stillLoading = window->Loading_isRunning();
        const bool started = window->RunControl.Status_Processing;
        QVERIFY(QTest::qWaitFor([&] { return isIdle(window); }, testenv::safetyLimitMs(60000)));
        // Checked once the load has ended.
        QVERIFY(stillLoading); // otherwise the file is too short for this machine
        QVERIFY(!offered);
        QVERIFY(importOffered);
        QVERIFY(!started);
        QCOMPARE(addresses(window), expected);
        QCOMPARE(window->LB_Queue()->horizontalHeader()->sortIndicatorSection(), -1);
        // The end of the load set the toolbar; the menus agree with it.
        QVERIFY(toolbar->RunButton->isEnabled());
        QVERIFY(toolbar->ButtonExport->isEnabled());
        window->Event_MenuBarSelected();
        QCOMPARE(exportItem->isEnabled(), toolbar->ButtonExport->isEnabled());
        // Sorting is taken again (a list this long sorts on a thread of its
        // own, and is in order once the window has taken the result).
        Q_EMIT window->LB_Queue()->horizontalHeader()->sectionClicked(2);
        std::sort(expected.begin(), expected.end());
        QTRY_COMPARE_WITH_TIMEOUT(addresses(window), expected, 30000);
    }

    // ---- Cancelling and closing ------------------------------------------------------------

    void theCancelKeysStopTheLoad_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+.") << QKeySequence(Qt::CTRL | Qt::Key_Period);
    }

    void theCancelKeysStopTheLoad()
    {
        QFETCH(QKeySequence, keys);
        const QString path = manyAddresses(QStringLiteral("big.txt"), 600000, QStringLiteral("user"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        Recorder recorder(window);
        window->FileToProcess = path;
        window->File_Open();
        QTRY_VERIFY_WITH_TIMEOUT(window->queueList().count() > 0, 20000);
        QTest::keySequence(window, keys);
        QVERIFY(QTest::qWaitFor([&] { return isIdle(window); }, testenv::safetyLimitMs(30000)));
        QCOMPARE(recorder.finished, 1);
        const qint64 rows = window->queueList().count();
        QVERIFY2(rows > 0 && rows < 600000, qPrintable(QString::number(rows)));
        // The last report is that of the line the loader stopped at.
        QVERIFY(recorder.progress.constLast().line < recorder.progress.constLast().last);
        QCOMPARE(recorder.progress.constLast().fresh, rows);
        verifyIdleAndMirrored(window);
    }

    // Closing the window mid-load stops its loaders, the earlier one too,
    // and waits for them.
    void closingMidLoadJoinsTheLoaders()
    {
        window->FileToProcess = manyAddresses(QStringLiteral("close1.txt"), 600000, QStringLiteral("member"));
        window->File_Open();
        window->FileToProcess = manyAddresses(QStringLiteral("close2.txt"), 600000, QStringLiteral("other"));
        window->File_Open();
        QTRY_VERIFY_WITH_TIMEOUT(window->queueList().count() > 0, 20000);
        QCOMPARE(window->EarlierLoadFiles.size(), size_t(1));
        QVERIFY(window->LoadFile->isRunning() && window->EarlierLoadFiles.front()->isRunning());
        QPointer<cLoadFile> earlier(window->EarlierLoadFiles.front().get());
        QPointer<cLoadFile> latest(window->LoadFile.get());
        window->close();
        QVERIFY(earlier.isNull());
        QVERIFY(latest.isNull());
        QVERIFY(!window->LoadFile);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QTest::qWait(50);
    }

    // ---- The Import command and dropped files ---------------------------------------------

    void importReplacesTheListWithTheChosenFile()
    {
        QVERIFY(load(window, write(QStringLiteral("old.txt"), "old@example.com\n")));
        const QString path = write(QStringLiteral("chosen.csv"), "1;new@example.com\n2;next@example.com\n");
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            // Until the dialog is gone: it refuses a name it cannot find.
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
                testenv::chooseInFileDialog(*dialog, path);
        });
        answer.start(10);
        window->File_Select();
        QVERIFY(QTest::qWaitFor([&] { return isIdle(window); }, testenv::safetyLimitMs(30000)));
        QCOMPARE(window->windowTitle(), QStringLiteral("chosen.csv"));
        QCOMPARE(addresses(window), QStringList({"new@example.com", "next@example.com"}));
        QCOMPARE(window->FileToProcess, path);
        verifyIdleAndMirrored(window);
    }

    void cancellingTheDialogChangesNothing()
    {
        window->FileToProcess = QStringLiteral("/kept");
        window->setWindowTitle(QStringLiteral("title"));
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                answer.stop();
                dialog->reject();
            }
        });
        answer.start(10);
        window->File_Select();
        QCOMPARE(window->FileToProcess, QStringLiteral("/kept"));
        QCOMPARE(window->windowTitle(), QStringLiteral("title"));
        QVERIFY(!window->LoadFile);
    }

    void aDroppedFileIsAddedToTheList()
    {
        QVERIFY(load(window, write(QStringLiteral("base.txt"), "a@x.com\n")));
        const QString path = write(QStringLiteral("dropped.list.txt"), "a@x.com\nd@x.com\n");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder.filePath(QStringLiteral("other.txt")))});
        window->PagePanel_Input()->setCurrentIndex(1);
        window->Event_DropObject(&data, Qt::CopyAction);
        QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
        QVERIFY(QTest::qWaitFor([&] { return isIdle(window); }, testenv::safetyLimitMs(30000)));
        QCOMPARE(window->windowTitle(), QStringLiteral("dropped.list"));
        QCOMPARE(addresses(window), QStringList({"a@x.com", "d@x.com"}));
    }

    // ---- Admission ----------------------------------------------------------------------

    void anAddressIsAdmittedOnce()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->Document_HasChanged(false);
        w->Entry_Add(QStringLiteral("Ann@Example.com"), QStringLiteral("c291cmNl"), QStringLiteral("--"), false);
        QCOMPARE(w->queueList().count(), 1);
        const QueueEntry &entry = w->queueList().entry(0);
        QCOMPARE(entry.cell(1), QStringLiteral("c291cmNl"));
        QCOMPARE(entry.cell(2), QStringLiteral("Ann@Example.com"));
        QCOMPARE(entry.cell(3), QStringLiteral("--"));
        QCOMPARE(entry.cell(9), QStringLiteral("Example.com"));
        QCOMPARE(entry.picture(), EntryPicture::Icon_Recipient_Generic);
        QVERIFY(w->isWindowModified());
        QCOMPARE(w->Queue_ListCount, 1);
        QCOMPARE(w->Queue.rowCount(), 0); // not mirrored
        QCOMPARE(w->gAddressBase.addresses().constLast(), QStringLiteral("Ann@Example.com"));
        // The same address in other letter case, and addresses the syntax
        // test refuses, change nothing.
        for (const char *refused : {"ann@example.COM", "a@@x.com", "a@xcom", "@x.com", "a@x."})
            w->Entry_Add(QString::fromLatin1(refused), QString(), QStringLiteral("--"), false);
        QCOMPARE(w->queueList().count(), 1);
        QCOMPARE(w->gAddressBase.size(), 1);
    }

    void aMirroredAdmissionReachesTheMirror()
    {
        window->Entry_Add(QStringLiteral("x@y.fr"), QStringLiteral("src"), QStringLiteral("France"), true);
        QCOMPARE(window->Queue.rowCount(), 1);
        for (int cell : {1, 2, 3, 9})
            QCOMPARE(window->Queue.cell(0, cell), window->queueList().cell(0, cell));
        QCOMPARE(window->Queue.cell(0, 9), QStringLiteral("y.fr"));
    }

    void theDuplicateTestAddsOnlyWhenAsked()
    {
        QVERIFY(!window->Entry_isDuplicate(QStringLiteral("p@q.com"), false));
        QCOMPARE(window->gAddressBase.size(), 0);
        QVERIFY(!window->Entry_isDuplicate(QStringLiteral("p@q.com"), true));
        QVERIFY(window->Entry_isDuplicate(QStringLiteral("P@Q.COM"), false));
        QCOMPARE(window->gAddressBase.size(), 1);
    }

    void theTypeComesFromTheTopLevelDomain()
    {
        const QString france = App()->TLDTypeList.value(QStringLiteral("fr"));
        QVERIFY(!france.isEmpty());
        QCOMPARE(window->Entry_GetType(QStringLiteral("a@b.fr")), france);
        QCOMPARE(window->Entry_GetType(QStringLiteral("a@b.FR")), france);
        QCOMPARE(window->Entry_GetType(QStringLiteral("a@b.zzzz")), QStringLiteral("--"));
    }

    // The counters are refreshed at rows 0, 24, 48 ... only.
    void everyTwentyFourthRowRefreshesTheCounters()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->resultRefreshes.clear();
        for (int i = 0; i < 50; ++i)
            w->Entry_Add(QStringLiteral("n%1@x.com").arg(i), QString(), QStringLiteral("--"), false);
        QCOMPARE(w->resultRefreshes, QList<qint64>({1, 25, 49}));
    }

    // A failed admission leaves no trace: no row, and the address is not
    // blocked as a duplicate.
    void aFailedAdmissionLeavesNoTrace_data()
    {
        QTest::addColumn<bool>("mirror");
        QTest::newRow("list only") << false;
        QTest::newRow("mirrored") << true;
    }

    void aFailedAdmissionLeavesNoTrace()
    {
        QFETCH(bool, mirror);
        auto *w = static_cast<TestWindow *>(window.data());
        w->failNewEntry = true;
        w->Entry_Add(QStringLiteral("first@x.com"), QString(), QStringLiteral("--"), mirror);
        QVERIFY(systemLogHas(QStringLiteral("[Dlg_Main] Entry_Add (method)"), QStringLiteral("Illegal cast Exception")));
        QCOMPARE(w->queueList().count(), 0);
        QCOMPARE(w->Queue.rowCount(), 0);
        QCOMPARE(w->Queue_ListCount, 0);
        QVERIFY(!w->Entry_isDuplicate(QStringLiteral("first@x.com"), false));
        w->failNewEntry = false;
        w->Entry_Add(QStringLiteral("first@x.com"), QString(), QStringLiteral("--"), mirror);
        QCOMPARE(w->queueList().count(), 1);
        QCOMPARE(w->gAddressBase.size(), 1);
        QCOMPARE(w->Queue.rowCount(), mirror ? 1 : 0);
    }

    // A failure of the counters' refresh after the row was made is logged;
    // the entry stays whole and counted, and the next ones still come in.
    void aFailingCounterRefreshKeepsTheEntry()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->Document_HasChanged(false);
        w->failResults = true;
        w->Entry_Add(QStringLiteral("first@x.com"), QString(), QStringLiteral("--"), false);
        QVERIFY(systemLogHas(QStringLiteral("[Dlg_Main] Entry_Add (method)"), QStringLiteral("Nil Object Exception")));
        w->Entry_Add(QStringLiteral("second@x.com"), QString(), QStringLiteral("--"), false);
        QCOMPARE(addresses(w), QStringList({"first@x.com", "second@x.com"}));
        QCOMPARE(w->gAddressBase.size(), 2);
        QCOMPARE(w->Queue_ListCount, 2);
        QVERIFY(w->isWindowModified());
    }

    // ---- Failures of the handlers ------------------------------------------------------------

    void aFailingProgressPictureIsLoggedAndTheLoadGoesOn()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->failPicture = true;
        QVERIFY(load(w, write(QStringLiteral("picture.txt"), "a@x.com\nb@x.com")));
        QVERIFY(systemLogHas(QStringLiteral("[LoadFileInterface] UpdateProgress (event)"),
                             QStringLiteral("Out of Bounds Exception")));
        QCOMPARE(w->queueList().count(), 2);
        verifyIdleAndMirrored(w);
    }

    // A failure at the end of a load is logged; the steps after it are
    // skipped, so the loading view stays.
    void aFailingEndIsLogged()
    {
        auto *w = static_cast<TestWindow *>(window.data());
        w->FileToProcess = write(QStringLiteral("end.txt"), "");
        w->File_Open();
        w->failResults = true;
        QVERIFY(QTest::qWaitFor([&] { return !w->LoadFile; }, testenv::safetyLimitMs(30000)));
        QVERIFY(systemLogHas(QStringLiteral("[LoadFileInterface] LoadingFinished (event)"),
                             QStringLiteral("Nil Object Exception")));
        QVERIFY(w->Status_LoadingDocument);
        QCOMPARE(w->Queue.rowCount(), 0);
    }

    // ---- The end of a load in the background; status line and item count ------------------------

    void aLoadEndingInTheBackgroundAsksForAttention()
    {
        moNotifierModule::KillNotifiers();
        App()->Activated = true;
        window->LoadFileInterface()->SendLoadingFinished();
        QCOMPARE(moNotifierModule::Notifier().size(), size_t(0));
        App()->Activated = false;
        window->LoadFileInterface()->SendLoadingFinished();
        QCOMPARE(moNotifierModule::Notifier().size(), size_t(1));
        moNotifierModule::KillNotifiers();
        // Finish reports that came from no loader do not keep a later
        // loader from being let go.
        QVERIFY(load(window, write(QStringLiteral("after.txt"), "a@x.com")));
    }

    void theStatusLineChangesOnlyForANewText()
    {
        int beeps = 0;
        platform::setBeeper([&] { ++beeps; });
        window->Interface_UpdateStatus(QStringLiteral("Working"), false);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Working"));
        window->ST_Status()->setText(QStringLiteral("written elsewhere"));
        window->Interface_UpdateStatus(QStringLiteral("WORKING"), true);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("written elsewhere"));
        QCOMPARE(beeps, 1);
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0xC83400));
        window->Interface_UpdateStatus(QStringLiteral("Done"), false);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Done"));
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0x3E3E3E));
        QCOMPARE(beeps, 1);
        // The colour follows every call, also where the line's palette was
        // replaced meanwhile, and the line's other colours are kept.
        QPalette other = window->ST_Status()->palette();
        other.setColor(QPalette::WindowText, Qt::blue);
        other.setColor(QPalette::Window, Qt::yellow);
        window->ST_Status()->setPalette(other);
        window->Interface_UpdateStatus(QStringLiteral("Again"), false);
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0x3E3E3E));
        QCOMPARE(window->ST_Status()->palette().color(QPalette::Window), QColor(Qt::yellow));
        window->Interface_UpdateStatus(QStringLiteral("Again"), true);
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0xC83400));
        window->Interface_UpdateStatus(QStringLiteral("Again"), false);
        QCOMPARE(window->ST_Status()->palette().color(QPalette::WindowText), QColor::fromRgb(0x3E3E3E));
        QCOMPARE(beeps, 2);
        platform::setBeeper({});
    }

    void theItemCountShowsRowsAndSelection()
    {
        for (int i = 0; i < 1500; ++i)
            window->Entry_Add(QStringLiteral("r%1@x.com").arg(i), QString(), QStringLiteral("--"), false);
        window->Interface_UpdateListCount();
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("1,500 items"));
        QItemSelectionModel *selection = window->LB_Queue()->selectionModel();
        for (int row : {3, 4, 700})
            selection->select(window->queueList().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->Interface_UpdateListCount();
        QCOMPARE(window->ST_Items()->text(), QStringLiteral("3 of 1,500 selected"));
    }
};

CORVANE_SHELL_TEST_MAIN(Main, LoadingWindowTest)

#include "dlg_main_loading_qtest.moc"
