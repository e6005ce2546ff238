// The page set-up kept between File > Page Setup... and printing: a paper of
// the user's own size comes back in both, and a stored set-up that cannot be
// read is asked for again at the next print, as before the first one.

#include "shell_test_support.h"

#include "app/prefs/main_settings.h"
#include "app/gui/printer_settings.h"
#include "print/list_print.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace {

// 150 x 100 mm turned to landscape, as Page Setup gives it.
QPageLayout ownPaper()
{
    return QPageLayout(QPageSize(QSizeF(100, 150), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Landscape, QMarginsF(8, 6, 8, 6), QPageLayout::Millimeter);
}

bool samePaper(const QPageLayout &a, const QPageLayout &b)
{
    return a.pageSize().isEquivalentTo(b.pageSize()) && a.orientation() == b.orientation()
           && a.fullRectPoints() == b.fullRectPoints();
}

} // namespace

class PageSetupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void ownPaperSizeReachesPrintAndPageSetup();
    void unreadableStoredSetUpIsAskedForAgain();
    void printDialogKeepsTheOwnPaperSize_data();
    void printDialogKeepsTheOwnPaperSize();
    void marginsChosenInPageSetupLeaveHalfThePaper();

private:
    // Prints the first document window's list; the dialogs are counted and
    // cancelled, the print dialog recording the printer's layout.
    void printAndCancel();

    int m_pageSetupShown = 0;
    int m_printShown = 0;
    QPageLayout m_printLayout;
};

void PageSetupTest::init()
{
    m_pageSetupShown = m_printShown = 0;
    m_printLayout = QPageLayout();
    listprint::setDialogs(listprint::Dialogs{
        [this](QPrinter &) {
            ++m_pageSetupShown;
            return false;
        },
        [this](QPrinter &printer, int) {
            ++m_printShown;
            m_printLayout = printer.pageLayout();
            return false;
        },
    });
}

void PageSetupTest::cleanupTestCase()
{
    listprint::setDialogs({});
    shelltest::closeAllDocuments();
}

void PageSetupTest::printAndCancel()
{
    if (shelltest::openDocumentWindows().isEmpty())
        App()->Launch({});
    QVERIFY(!shelltest::openDocumentWindows().isEmpty());
    shelltest::openDocumentWindows().first()->List_Print();
}

void PageSetupTest::ownPaperSizeReachesPrintAndPageSetup()
{
    AppSettings()->Prefs_PrinterSettings = printersettings::toText(ownPaper());

    // The next print goes to that paper, without asking for it again.
    printAndCancel();
    QCOMPARE(m_pageSetupShown, 0);
    QCOMPARE(m_printShown, 1);
    QVERIFY2(samePaper(m_printLayout, ownPaper()), qPrintable(m_printLayout.pageSize().name()));

    // Page Setup opens at it: confirmed as it opens, it keeps it.
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget())) {
            confirm.stop();
            dialog->accept();
        }
    });
    confirm.start(10);
    App()->FilePageSetupMenu_Action();
    confirm.stop();
    const auto stored = printersettings::fromText(AppSettings()->Prefs_PrinterSettings);
    QVERIFY2(stored && samePaper(*stored, ownPaper()), qPrintable(AppSettings()->Prefs_PrinterSettings));
    QCOMPARE(stored->margins(QPageLayout::Millimeter), ownPaper().margins());
}

void PageSetupTest::unreadableStoredSetUpIsAskedForAgain()
{
    // What Page Setup stored for a paper of the user's own size before: the
    // paper's number without its size.
    shelltest::closeAllDocuments();
    AppSettings()->Prefs_CreateFolders();
    QVERIFY(!AppSettings()->Prefs_FilePath().isEmpty());
    shelltest::writeFile(AppSettings()->Prefs_FilePath(),
                         "FileVersion=\t5\nPrinterSetup=\t"
                             + QByteArray("pageSize=31;orientation=1;units=0;margins=10,10,10,10").toBase64() + "\n");
    App()->Launch({});
    printAndCancel();
    QCOMPARE(m_pageSetupShown, 1);
    QCOMPARE(m_printShown, 0);
}

void PageSetupTest::printDialogKeepsTheOwnPaperSize_data()
{
    QTest::addColumn<bool>("openPageSetUp");
    QTest::newRow("confirmed as it opens") << false;
    QTest::newRow("its page set-up looked at, then confirmed") << true;
}

void PageSetupTest::printDialogKeepsTheOwnPaperSize()
{
    QFETCH(bool, openPageSetUp);
    // Qt's own print dialog, printing to a PDF file.
    listprint::setDialogs({});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir::home().filePath(QStringLiteral("own-paper.pdf")));
    QVERIFY(printer.setPageLayout(ownPaper()));
    QDialog *printDialog = nullptr;
    QString paperShown;
    // The print dialog's page set-up, a dialog of its own: what paper it shows.
    QTimer lookAtPageSetUp;
    connect(&lookAtPageSetUp, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == printDialog)
            return;
        lookAtPageSetUp.stop();
        if (auto *sizes = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")))
            paperShown = sizes->currentData().isValid() ? sizes->currentText() : QStringLiteral("own size");
        dialog->accept();
    });
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [&] {
        printDialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!printDialog)
            return;
        confirm.stop();
        if (openPageSetUp) {
            auto *properties = printDialog->findChild<QPushButton *>(QStringLiteral("properties"));
            QVERIFY(properties);
            lookAtPageSetUp.start(10);
            properties->click(); // modal: returns once the page set-up is confirmed
        }
        printDialog->accept();
    });
    confirm.start(10);
    QVERIFY(listprint::showPrintDialog(printer, 1));
    confirm.stop();
    if (openPageSetUp)
        QCOMPARE(paperShown, QStringLiteral("own size"));
    QVERIFY2(samePaper(printer.pageLayout(), ownPaper()), qPrintable(printer.pageLayout().pageSize().name()));
}

void PageSetupTest::marginsChosenInPageSetupLeaveHalfThePaper()
{
    // The page set-up asked for before the first print, on A4 (210 mm wide):
    // 150 mm left and 100 mm right leave nothing to print on.
    listprint::setDialogs({});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                              QPageLayout::Millimeter)));
    QTimer confirm;
    connect(&confirm, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        confirm.stop();
        auto *left = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"));
        auto *right = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("rightMargin"));
        QVERIFY(left && right);
        left->setValue(150);
        right->setValue(100);
        dialog->accept();
    });
    confirm.start(10);
    QVERIFY(listprint::showPageSetupDialog(printer));
    const QPageLayout layout = printer.pageLayout();
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(63, 10, 42, 10));
    QVERIFY(layout.paintRect(QPageLayout::Millimeter).width() >= 105 - 1e-6);
}

CORVANE_SHELL_TEST_MAIN(Main, PageSetupTest)
#include "page_setup_qtest.moc"
