// Printing the address list to PDF with the real application object: rows
// per page, title band, column titles and footers read back from the PDF
// (pdftotext), the stored printer set-up and the page-setup dialog, the
// print range, and the menu item that prints. The layout arithmetic itself
// is checked first, without a printer.
//
// A print draws its pages on a thread of its own: the tests start it and
// wait for it to end. Those that act during a print print a long list, so
// that the print is still under way when they act.

#include "app/shell_test_support.h"

#include "app/gui/menu.h"
#include "app/gui/printer_settings.h"
#include "app/gui/progress_window.h"
#include "print/list_print.h"
#include "model/queue_model.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// US Letter, 612 x 792 points, with margins that leave a printable area of
// 555 x 734 at the paper's top: the figures of the layout's own examples.
QPageLayout letterLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 0, 39, 58),
                       QPageLayout::Point);
}

// The text of one page of the PDF, or of all pages with page 0.
QString pdfText(const QString &pdf, int page = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page of the PDF as pdftoppm draws it at 144 dpi (two pixels a point), or
// a null image.
QImage pdfPicture(const QString &pdf, int page, const QString &prefix)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                                               QString::number(page), QStringLiteral("-l"), QString::number(page),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

// The darkest grey level in the rectangle of points (x, y, w, h) of a page
// drawn at two pixels a point.
int darkest(const QImage &page, int x, int y, int w, int h)
{
    int level = 255;
    for (int py = 2 * y; py < 2 * (y + h); ++py)
        for (int px = 2 * x; px < 2 * (x + w); ++px)
            level = std::min(level, qGray(page.pixel(px, py)));
    return level;
}

int count(const QString &text, const QString &word)
{
    return int(text.count(word));
}

// The progress windows on screen.
QList<Dlg_Progress *> progressWindows()
{
    QList<Dlg_Progress *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *progress = qobject_cast<Dlg_Progress *>(window); progress && progress->isVisible())
            shown.append(progress);
    }
    return shown;
}

// Rows that take a print long enough to act on while it runs (417 pages).
constexpr int kLongList = 20000;

// The pages a list of rows takes on the tests' paper.
int pagesOf(qint64 rows)
{
    return int(listprint::planPages(rows, listprint::pageSetupOf(letterLayout())).size());
}

// The progress window of a print of pages pages and the page it shows
// ("Page 1,234/2,174"), or none and -1.
struct PrintProgress {
    Dlg_Progress *window = nullptr;
    int page = -1;
};
PrintProgress printProgress(int pages)
{
    static const QRegularExpression notDigits(QStringLiteral("[^0-9/]"));
    for (Dlg_Progress *progress : progressWindows()) {
        const QStringList parts = progress->ST_Status()->text().remove(notDigits).split(u'/');
        if (parts.size() == 2 && parts.at(1).toInt() == pages)
            return {progress, parts.at(0).toInt()};
    }
    return {};
}

// Whether no print is under way: no window prints, no progress window shows.
bool printsEnded()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (const auto *document = qobject_cast<Dlg_Main *>(widget); document && document->isPrinting())
            return false;
    }
    return progressWindows().isEmpty();
}

bool waitForPrints()
{
    return QTest::qWaitFor(printsEnded, 120000);
}

// The files of a folder whose names begin with the name of the file.
QStringList filesBeside(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().entryList({info.fileName() + u'*'}, QDir::Files);
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QPointer<Dlg_Main> window;
    // What the dialogs did in the last print.
    int pageSetupShown = 0;
    int printShown = 0;
    int maxPageOffered = 0;
    bool confirmPageSetup = true;
    bool confirmPrint = true;
    int fromPage = 0;
    int toPage = 0;
    QString pdf;
    // Runs while the print dialog is open, when set.
    std::function<void()> duringPrintDialog;

    Main &app() { return *App(); }

    void fill(int rows) { fill(*window, rows); }
    static void fill(Dlg_Main &target, int rows)
    {
        QueueListModel &list = target.queueList();
        for (int i = 0; i < rows; ++i) {
            QueueEntry entry = QueueEntry::makeNew(QString(), QStringLiteral("person%1@example.test").arg(i, 3, 10, QChar(u'0')),
                                                   QStringLiteral("Testland"), QStringLiteral("example.test"));
            entry.setCell(4, QStringLiteral("Found"));
            entry.setCell(5, QStringLiteral("Valid"));
            list.appendEntry(entry);
        }
        target.Interface_UI_To_Params();
    }

    // Prints the window's list to the file and waits until every print has
    // ended.
    void printToPdf(const QString &name)
    {
        pdf = m_dir.filePath(name);
        QFile::remove(pdf);
        window->List_Print();
        QVERIFY(waitForPrints());
    }

    // Runs action once, during a print of pages pages, when its progress
    // window shows page or a later one. Stops watching with the returned
    // timer's deletion.
    std::unique_ptr<QTimer> atPage(int page, int pages, std::function<void()> action)
    {
        auto watch = std::make_unique<QTimer>();
        watch->setInterval(0);
        connect(watch.get(), &QTimer::timeout, this, [timer = watch.get(), page, pages, action] {
            if (printProgress(pages).page >= page) {
                timer->stop();
                action();
            }
        });
        watch->start();
        return watch;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setErrorLogFolder(m_dir.filePath(QStringLiteral("Error Logs")));
        QDir().mkpath(errorLogFolder());
        app().Folder_Prefs = m_dir.filePath(QStringLiteral("Prefs"));
        QDir().mkpath(app().Folder_Prefs);
        app().Prefs_Load();
        QVERIFY(app().Prefs_FileReadOk());
        listprint::setDialogs(listprint::Dialogs{
            [this](QPrinter &printer) {
                ++pageSetupShown;
                if (confirmPageSetup)
                    printer.setPageLayout(letterLayout());
                return confirmPageSetup;
            },
            [this](QPrinter &printer, int maxPage) {
                ++printShown;
                maxPageOffered = maxPage;
                if (duringPrintDialog)
                    duringPrintDialog();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                if (toPage > 0) {
                    printer.setPrintRange(QPrinter::PageRange);
                    printer.setFromTo(fromPage, toPage);
                }
                return confirmPrint;
            },
        });
    }

    void init()
    {
        pageSetupShown = printShown = maxPageOffered = 0;
        confirmPageSetup = confirmPrint = true;
        fromPage = toPage = 0;
        duringPrintDialog = nullptr;
        app().Prefs_PrinterSettings = printersettings::toText(letterLayout());
        window = new Dlg_Main;
    }

    void cleanup()
    {
        QVERIFY(waitForPrints());
        delete window.data();
    }

    // ---- The layout ------------------------------------------------------------

    void columnEdges()
    {
        QCOMPARE(listprint::columnEdges(0, 555), QList<int>({0, 222, 360, 471, 555}));
        QCOMPARE(listprint::columnEdges(18, 576), QList<int>({18, 248, 392, 507, 576}));
    }

    void setupOfALayout()
    {
        const listprint::PageSetup setup = listprint::pageSetupOf(letterLayout());
        QCOMPARE(setup.left, 18);
        QCOMPARE(setup.top, 0);
        QCOMPARE(setup.width, 555);
        QCOMPARE(setup.height, 734);
        QCOMPARE(setup.pageWidth, 612);
    }

    void footers()
    {
        QCOMPARE(listprint::footerText(QStringLiteral("Clients | 2024"), 3), QStringLiteral("Clients - Page 3"));
        QCOMPARE(listprint::footerText(QStringLiteral("Clients"), 12), QStringLiteral("Clients - Page 12"));
        // A "%" in the name is a character like any other.
        QCOMPARE(listprint::footerText(QStringLiteral("100% opt-in"), 2), QStringLiteral("100% opt-in - Page 2"));
    }

    void rowsPerPage()
    {
        listprint::PageSetup setup{0, 0, 555, 734, 612};
        QList<listprint::PagePlan> plan = listprint::planPages(200, setup);
        QCOMPARE(plan.size(), 5);
        QCOMPARE(plan.at(0).rows.size(), 46); // (734 - 0 - 93) / 14 + 1
        QCOMPARE(plan.at(1).rows.size(), 48); // (734 - 0 - 63) / 14 + 1
        QCOMPARE(plan.at(4).rows.size(), 200 - 46 - 3 * 48);
        QVERIFY(plan.at(0).titleBand);
        QVERIFY(!plan.at(1).titleBand);
        QCOMPARE(*plan.at(0).columnTitles, 44.0);
        QCOMPARE(plan.at(0).rows.first().baseline, 63.0);
        QCOMPARE(*plan.at(1).columnTitles, 14.0);
        QCOMPARE(plan.at(1).rows.first().baseline, 33.0);
        QVERIFY(plan.at(1).rows.last().baseline <= 734 - 30);
        QCOMPARE(plan.at(2).footerBaseline, 727.0);

        // A top margin moves everything down and shortens the pages.
        setup.top = 36;
        plan = listprint::planPages(100, setup);
        QCOMPARE(plan.at(0).rows.size(), (734 - 36 - 93) / 14 + 1);
        QCOMPARE(plan.at(1).rows.size(), (734 - 36 - 63) / 14 + 1);

        // A range that ends at page 2 ends the plan there.
        plan = listprint::planPages(200, listprint::PageSetup{0, 0, 555, 734, 612}, 2);
        QCOMPARE(plan.size(), 2);
        QCOMPARE(plan.at(1).rows.last().row, qint64(46 + 48 - 1));

        // An empty list: one page, the band, no column titles.
        plan = listprint::planPages(0, setup);
        QCOMPARE(plan.size(), 1);
        QVERIFY(plan.at(0).titleBand);
        QVERIFY(!plan.at(0).columnTitles);
        QVERIFY(plan.at(0).rows.isEmpty());
    }

    // ---- Printing to PDF ----------------------------------------------------------

    void aHundredRowsOnThreePages()
    {
        fill(100);
        window->setWindowTitle(QStringLiteral("Clients | spring"));
        printToPdf(QStringLiteral("hundred.pdf"));
        QCOMPARE(pageSetupShown, 0); // a stored set-up: straight to the print dialog
        QCOMPARE(printShown, 1);
        QCOMPARE(maxPageOffered, 3);
        QCOMPARE(pdfPages(pdf), 3);
        const int perPage[] = {46, 48, 6};
        int first = 0;
        for (int page = 1; page <= 3; ++page) {
            const QString text = pdfText(pdf, page);
            QCOMPARE(count(text, QStringLiteral("@example.test")), perPage[page - 1]);
            QVERIFY2(text.contains(QStringLiteral("person%1@example.test").arg(first, 3, 10, QChar(u'0'))),
                     qPrintable(text));
            first += perPage[page - 1];
            QCOMPARE(count(text, QStringLiteral("Clients - Page %1").arg(page)), 1);
            QCOMPARE(count(text, QStringLiteral("spring")), 0);
            QCOMPARE(count(text, QStringLiteral("E-mail Address")), 1);
            QCOMPARE(count(text, QStringLiteral("Testland")), perPage[page - 1]);
            QCOMPARE(count(text, QStringLiteral("Address List")), page == 1 ? 1 : 0);
        }
        QVERIFY(pdfText(pdf, 1).contains(QLocale().toString(QDate::currentDate(), QLocale::LongFormat)));
        QVERIFY(pdfText(pdf, 3).contains(QStringLiteral("person099@example.test")));
    }

    // The pages as drawn: the grey band across the printable width on page 1
    // only, the rules under the column titles, the footers on the middle of
    // the paper and nothing in the bottom reserve but the footer.
    void thePagesAsDrawn()
    {
        fill(60);
        printToPdf(QStringLiteral("drawn.pdf"));
        const QImage first = pdfPicture(pdf, 1, m_dir.filePath(QStringLiteral("drawn-1")));
        const QImage second = pdfPicture(pdf, 2, m_dir.filePath(QStringLiteral("drawn-2")));
        QCOMPARE(first.size(), QSize(1224, 1584)); // Letter, 612 x 792 points
        QCOMPARE(second.size(), first.size());
        // The band: 646464 from x 18 to 573, y 0 to 30; white beside it.
        for (const QPoint at : {QPoint(20, 2), QPoint(300, 15), QPoint(570, 28)})
            QCOMPARE(first.pixel(at * 2) & 0xFFFFFF, 0x646464u);
        QCOMPARE(qGray(first.pixel(QPoint(10, 15) * 2)), 255);
        QCOMPARE(qGray(first.pixel(QPoint(590, 15) * 2)), 255);
        QCOMPARE(qGray(first.pixel(QPoint(300, 33) * 2)), 255);
        QCOMPARE(qGray(second.pixel(QPoint(300, 15) * 2)), 255);
        // The rule 5 below the column titles: page 1 at 49, later pages at
        // 19, from the printable area's left edge to its width (555).
        QVERIFY(darkest(first, 300, 48, 1, 2) < 100);
        QVERIFY(darkest(first, 550, 48, 1, 2) < 100);
        QCOMPARE(darkest(first, 300, 40, 1, 6), 255);
        QVERIFY(darkest(second, 300, 18, 1, 2) < 100);
        QCOMPARE(darkest(first, 2, 48, 12, 2), 255);
        QCOMPARE(darkest(first, 560, 48, 40, 2), 255);
        // The footer about the middle of the paper (306) on baseline 727;
        // below the last row (704 at most) only the footer.
        for (const QImage &page : {first, second}) {
            QVERIFY(darkest(page, 286, 720, 40, 8) < 100);
            QCOMPARE(darkest(page, 18, 706, 240, 24), 255);
            QCOMPARE(darkest(page, 360, 706, 200, 24), 255);
        }
    }

    void anEmptyListPrintsOnePage()
    {
        window->setWindowTitle(QStringLiteral("50% done"));
        printToPdf(QStringLiteral("empty.pdf"));
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Address List")));
        QVERIFY(!text.contains(QStringLiteral("E-mail Address")));
        QVERIFY2(text.contains(QStringLiteral("50% done - Page 1")), qPrintable(text));
    }

    void theRangeDecidesThePagesFromItsFirstToItsLast()
    {
        fill(100);
        fromPage = 1;
        toPage = 2;
        printToPdf(QStringLiteral("first-two.pdf"));
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(count(pdfText(pdf), QStringLiteral("untitled - Page 2")), 1);
        QVERIFY(!pdfText(pdf).contains(QStringLiteral("person094")));

        fromPage = 2;
        toPage = 3;
        printToPdf(QStringLiteral("from-two.pdf"));
        QCOMPARE(pdfPages(pdf), 2);
        const QString first = pdfText(pdf, 1);
        QVERIFY(first.contains(QStringLiteral("untitled - Page 2")));
        QVERIFY(!first.contains(QStringLiteral("Address List")));
        QVERIFY(first.contains(QStringLiteral("person046@")));
        QVERIFY(!pdfText(pdf).contains(QStringLiteral("person045@")));
    }

    void aCellTooWideForItsColumnIsCut()
    {
        QueueEntry entry = QueueEntry::makeNew(QString(), QStringLiteral("someone@example.test"), QStringLiteral("--"),
                                               QStringLiteral("example.test"));
        entry.setCell(5, QStringLiteral("Address is valid and the server said so at great length, more than fits"));
        window->queueList().appendEntry(entry);
        window->Interface_UI_To_Params();
        printToPdf(QStringLiteral("cut.pdf"));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Address is")), qPrintable(text));
        QVERIFY(text.contains(QChar(0x2026)));
        QVERIFY(!text.contains(QStringLiteral("more than fits")));
    }

    void withoutAStoredSetUpThePageSetupComesFirst()
    {
        fill(3);
        const QString prefsFile = app().Prefs_FilePath();
        app().Prefs_PrinterSettings.clear();
        QVERIFY(app().Prefs_Save());

        confirmPageSetup = false;
        printToPdf(QStringLiteral("none.pdf"));
        QCOMPARE(pageSetupShown, 1);
        QCOMPARE(printShown, 0);
        QVERIFY(app().Prefs_PrinterSettings.isEmpty());
        QVERIFY(!QFile::exists(pdf));

        confirmPageSetup = true;
        confirmPrint = false;
        printToPdf(QStringLiteral("cancelled.pdf"));
        QCOMPARE(pageSetupShown, 2);
        QCOMPARE(printShown, 1);
        QCOMPARE(app().Prefs_PrinterSettings, printersettings::toText(letterLayout()));
        QFile file(prefsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("PrinterSetup="));
        QVERIFY(!QFile::exists(pdf));

        // Stored now: no page-setup dialog any more.
        confirmPrint = true;
        printToPdf(QStringLiteral("stored.pdf"));
        QCOMPARE(pageSetupShown, 2);
        QCOMPARE(pdfPages(pdf), 1);
    }

    // A long list prints under the progress window: it counts the pages
    // printed of all, its Cancel ends the job before its last page and
    // leaves no file, and it closes at the end; the document window takes no
    // input meanwhile.
    void aLongPrintShowsItsProgressAndCancelStopsIt_data()
    {
        QTest::addColumn<int>("cancelAfter"); // 0: never
        QTest::newRow("to the end") << 0;
        QTest::newRow("cancelled") << 2;
    }

    void aLongPrintShowsItsProgressAndCancelStopsIt()
    {
        QFETCH(int, cancelAfter);
        fill(kLongList);
        const int pages = pagesOf(kLongList);
        QList<int> seen;
        bool windowHeld = true;
        bool cancelShown = true;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            const PrintProgress shown = printProgress(pages);
            if (progressWindows().size() != 1 || !shown.window)
                return;
            if (seen.isEmpty() || seen.last() != shown.page)
                seen << shown.page;
            windowHeld = windowHeld && !window->isEnabled();
            cancelShown = cancelShown && shown.window->PB_Cancel()->isVisible()
                && shown.window->rect().contains(shown.window->PB_Cancel()->geometry());
            if (cancelAfter > 0 && shown.page >= cancelAfter && !shown.window->isCancelled())
                shown.window->PB_Cancel()->click();
        });
        watch.start();
        printToPdf(QStringLiteral("long.pdf"));
        watch.stop();
        QVERIFY2(!seen.isEmpty(), "no progress shown");
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.last() <= pages);
        QVERIFY(windowHeld);
        QVERIFY(cancelShown);
        QVERIFY(window->isEnabled());
        QVERIFY(progressWindows().isEmpty());
        if (cancelAfter == 0) {
            QCOMPARE(pdfPages(pdf), pages);
        } else {
            QVERIFY(seen.last() < pages);
            // No file of the pages printed before Cancel, and nothing left
            // beside the file.
            QVERIFY(!QFile::exists(pdf));
            QCOMPARE(filesBeside(pdf), QStringList());
        }
    }

    // The file a cancelled or failed print was to replace stays as it was.
    void aCancelledPrintKeepsTheFileItWasToReplace()
    {
        fill(3);
        printToPdf(QStringLiteral("kept.pdf"));
        QCOMPARE(pdfPages(pdf), 1);
        const QString before = pdfText(pdf);
        fill(kLongList);
        const auto cancel = atPage(2, pagesOf(3 + kLongList), [] { progressWindows().first()->PB_Cancel()->click(); });
        window->List_Print();
        QVERIFY(waitForPrints());
        QCOMPARE(pdfPages(pdf), 1);
        QCOMPARE(pdfText(pdf), before);
        QCOMPARE(filesBeside(pdf), QStringList{QStringLiteral("kept.pdf")});
    }

    // A PDF file that cannot be written is reported, naming the file.
    void aPdfThatCannotBeWrittenIsReported()
    {
        fill(3);
        shelltest::alerts().clear();
        printToPdf(QStringLiteral("no such folder/list.pdf"));
        QCOMPARE(shelltest::alerts().size(), 1);
        QCOMPARE(shelltest::alerts().first().message, GenericErrors::kGenericError_CreatingFileShort());
        QVERIFY(shelltest::alerts().first().explanation.contains(QDir::toNativeSeparators(pdf)));
        QVERIFY(window->isEnabled());
        QVERIFY(progressWindows().isEmpty());
    }

    // A window closed or deleted while it prints: the print stops at that
    // page and touches the window no more; the window goes once the print
    // has ended, and its unfinished file is not left behind. A closing
    // question answered Cancel keeps the window and its print going.
    void aWindowClosedOrDeletedWhilePrinting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer"); // to the closing question
        QTest::addColumn<bool>("kept");
        const int dontSave = reDevuvod::kAlertAlternate;
        QTest::newRow("closed, no changes") << "close" << false << dontSave << false;
        QTest::newRow("closed, Don't Save") << "close" << true << dontSave << false;
        QTest::newRow("closed, Cancel") << "close" << true << int(reDevuvod::kAlertCancel) << true;
        QTest::newRow("deleted") << "delete" << false << dontSave << false;
    }

    void aWindowClosedOrDeletedWhilePrinting()
    {
        QFETCH(QString, how);
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(bool, kept);
        fill(kLongList);
        window->show();
        if (unsaved)
            window->Document_HasChanged(true);
        int questions = 0;
        reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &request) {
            questions += shelltest::isClosingQuestion(request) ? 1 : 0;
            return answer;
        });
        const auto restore = qScopeGuard([] { shelltest::answerAlertsSilently(); });
        const auto act = atPage(2, pagesOf(kLongList), [&] {
            if (how == u"delete")
                delete window.data();
            else
                window->close();
        });
        printToPdf(QStringLiteral("closing.pdf"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(questions, unsaved ? 1 : 0);
        QVERIFY(progressWindows().isEmpty());
        if (kept) {
            QVERIFY(window && window->isVisible() && window->isEnabled());
            QCOMPARE(pdfPages(pdf), pagesOf(kLongList));
            return;
        }
        QVERIFY(!window);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(filesBeside(pdf), QStringList());
    }

    // Quitting while a window prints: the printing window is asked last, so
    // that a Cancel at another window's question leaves the print going to
    // its end; a quit that goes through stops the print and closes both.
    // Each case runs a few times with new windows: the system lists its
    // windows in an order of its own.
    void quittingWhileAWindowPrints_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Cancel") << int(reDevuvod::kAlertCancel);
        QTest::newRow("Don't Save") << int(reDevuvod::kAlertAlternate);
    }

    void quittingWhileAWindowPrints()
    {
        QFETCH(int, answer);
        reDevuvod::setAlertPresenter([&](const reDevuvod::AlertRequest &) { return answer; });
        const auto restore = qScopeGuard([] { shelltest::answerAlertsSilently(); });
        for (int round = 0; round < 4; ++round) {
            if (!window)
                window = new Dlg_Main;
            window->queueList().clear();
            fill(kLongList);
            QPointer<Dlg_Main> other = new Dlg_Main;
            other->show();
            other->Document_HasChanged(true);
            window->show();
            const auto quit = atPage(2, pagesOf(kLongList), [] { App()->Quit(); });
            printToPdf(QStringLiteral("quit-%1.pdf").arg(round));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(progressWindows().isEmpty());
            if (answer == reDevuvod::kAlertCancel) {
                QVERIFY(window && window->isVisible());
                QVERIFY(other && other->isVisible());
                QCOMPARE(pdfPages(pdf), pagesOf(kLongList));
            } else {
                QVERIFY(!window && !other);
                QVERIFY(!QFile::exists(pdf));
            }
            delete other.data();
        }
    }

    // Two windows print at once: each has its own progress, and the end of
    // one leaves the other going to its last page.
    void twoWindowsPrintAtOnce()
    {
        fill(kLongList);
        QPointer<Dlg_Main> other = new Dlg_Main;
        fill(*other, kLongList / 2);
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        QFile::remove(second);
        int shownAtOnce = 0;
        const auto countWindows = atPage(2, pagesOf(kLongList / 2), [&] { shownAtOnce = int(progressWindows().size()); });
        const auto printOther = atPage(2, pagesOf(kLongList), [&] {
            pdf = second;
            other->List_Print();
            pdf = first;
        });
        printToPdf(QStringLiteral("first.pdf"));
        QCOMPARE(shownAtOnce, 2);
        QCOMPARE(pdfPages(second), pagesOf(kLongList / 2));
        QCOMPARE(pdfPages(first), pagesOf(kLongList));
        QCOMPARE(count(pdfText(first), QStringLiteral("@example.test")), kLongList);
        QVERIFY(progressWindows().isEmpty());
        delete other.data();
    }

    // Cancel on one of two prints under way ends that one within a second
    // while the other goes on, and the other runs to its last page.
    void cancellingOneOfTwoPrintsLeavesTheOtherGoing()
    {
        fill(kLongList);
        const int firstPages = pagesOf(kLongList);
        QPointer<Dlg_Main> other = new Dlg_Main;
        fill(*other, 2 * kLongList);
        const int secondPages = pagesOf(2 * kLongList);
        const QString second = m_dir.filePath(QStringLiteral("second of two.pdf"));
        QFile::remove(second);
        QElapsedTimer sinceCancel;
        qint64 stoppedAfter = -1;
        bool secondWentOn = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (sinceCancel.isValid() && stoppedAfter < 0 && !window->isPrinting()) {
                stoppedAfter = sinceCancel.elapsed();
                secondWentOn = other->isPrinting();
            }
        });
        watch.start();
        const auto cancelFirst = atPage(2, secondPages, [&] {
            printProgress(firstPages).window->PB_Cancel()->click();
            sinceCancel.start();
        });
        const auto printSecond = atPage(2, firstPages, [&] {
            pdf = second;
            other->List_Print();
        });
        printToPdf(QStringLiteral("first of two.pdf"));
        const QString first = m_dir.filePath(QStringLiteral("first of two.pdf"));
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(stoppedAfter >= 0 && stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
        QVERIFY(secondWentOn);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(pdfPages(second), secondPages);
        QVERIFY(printsEnded());
        delete other.data();
    }

    // A dialog open while a print runs (any modal dialog, or the print
    // dialog of another window) does not hold the print up.
    void aDialogOpenMeanwhileLeavesThePrintGoing_data()
    {
        QTest::addColumn<bool>("otherPrintDialog");
        QTest::newRow("a modal dialog") << false;
        QTest::newRow("another window's print dialog") << true;
    }

    void aDialogOpenMeanwhileLeavesThePrintGoing()
    {
        QFETCH(bool, otherPrintDialog);
        fill(kLongList);
        const int pages = pagesOf(kLongList);
        QPointer<Dlg_Main> other = new Dlg_Main;
        fill(*other, 3);
        int pageAtOpen = -1;
        int furthest = -1;
        // The dialog closes itself once the print has gone five pages on,
        // or after five seconds.
        const auto openDialog = [&] {
            QDialog dialog;
            pageAtOpen = furthest = printProgress(pages).page;
            QElapsedTimer open;
            open.start();
            QTimer watch;
            watch.setInterval(10);
            connect(&watch, &QTimer::timeout, &dialog, [&] {
                furthest = std::max(furthest, printProgress(pages).page);
                if (furthest >= pageAtOpen + 5 || open.elapsed() > 5000)
                    dialog.reject();
            });
            watch.start();
            dialog.exec();
        };
        const auto duringDialog = atPage(2, pages, [&] {
            if (!otherPrintDialog) {
                openDialog();
                return;
            }
            duringPrintDialog = openDialog;
            confirmPrint = false;
            other->List_Print();
            duringPrintDialog = nullptr;
        });
        printToPdf(QStringLiteral("beside a dialog.pdf"));
        QVERIFY(pageAtOpen >= 2);
        QVERIFY2(furthest >= pageAtOpen + 5, qPrintable(QStringLiteral("%1 -> %2").arg(pageAtOpen).arg(furthest)));
        QCOMPARE(pdfPages(pdf), pages);
        delete other.data();
    }

    // While the list loads Print is not offered, and the command prints
    // nothing: it would print the rows loaded so far.
    void printIsNotOfferedWhileTheListLoads_data()
    {
        QTest::addColumn<bool>("fileLoads"); // else a document opens
        QTest::newRow("an address file loading") << true;
        QTest::newRow("a document opening") << false;
    }

    void printIsNotOfferedWhileTheListLoads()
    {
        QFETCH(bool, fileLoads);
        QAction *item = window->menuBarOfWindow()->item(QStringLiteral("FilePrintMenu"));
        if (fileLoads) {
            QFile file(m_dir.filePath(QStringLiteral("addresses.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200000; ++i)
                file.write(QStringLiteral("load%1@example.org\n").arg(i).toUtf8());
            file.close();
            window->FileToProcess = file.fileName();
            window->File_Open();
            QVERIFY(QTest::qWaitFor([&] { return window->queueList().count() > 100; }, 30000));
        } else {
            fill(3);
            window->Status_LoadingDocument = true;
        }
        window->Event_MenuBarSelected();
        const bool offered = item->isEnabled();
        printToPdf(QStringLiteral("while loading.pdf"));
        const bool stillLoading = window->Loading_isRunning() || window->Status_LoadingDocument;
        window->Status_LoadingDocument = false;
        QVERIFY(QTest::qWaitFor([&] { return !window->Loading_isRunning() && !window->LoadFile; }, 60000));
        QVERIFY(stillLoading); // otherwise the file is too short for this machine
        QVERIFY(!offered);
        QCOMPARE(printShown, 0);
        QVERIFY(!QFile::exists(pdf));
        window->Event_MenuBarSelected();
        QVERIFY(item->isEnabled());
    }

    void thePrintItemPrints()
    {
        fill(2);
        pdf = m_dir.filePath(QStringLiteral("menu.pdf"));
        Menu *bar = window->menuBarOfWindow();
        app().MenuItem_Chosen(bar, bar->item(QStringLiteral("FilePrintMenu")));
        QVERIFY(waitForPrints());
        QCOMPARE(printShown, 1);
        QCOMPARE(count(pdfText(pdf), QStringLiteral("@example.test")), 2);
    }
};

CORVANE_SHELL_TEST_MAIN(Main, PrintTest)
#include "print_qtest.moc"
