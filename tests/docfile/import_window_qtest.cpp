// Addresses coming into a real document window from outside: a vCard file
// (UTF-8 and UTF-16), vCard text, a dropped address file, dropped text and
// pasted text through private temporary files, several texts at once,
// Import... replacing a list that is still loading, Import... and a drop in
// a saved document's window, Import... over unsaved rows and of a file that
// cannot be read, and an oversized vCard; a vCard import that keeps the
// window live, several imports in their order, and closing the window in
// the middle of one.

#include "app/shell_test_support.h"
#include "docfile/docfile_test_support.h"

#include "docfile/file_dialogs.h"
#include "model/document_format.h"
#include "widgets/list_box.h"
#include "model/vcard_import.h"
#include "model/vcard_reader.h"
#include "texts/gui/email_field.h"
#include "loading/load_file.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QHeaderView>
#include <QPointer>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

using docfiletest::Answers;
using docfiletest::contentOf;
using docfiletest::fill;
using docfiletest::isIdle;
using docfiletest::SaveDialog;

Dlg_Main *newDocument()
{
    App()->Document_Create(QString(), true);
    return App()->VerifyDlg.data();
}

QStringList addresses(const Dlg_Main *window)
{
    QStringList list;
    for (qint64 row = 0; row < window->queueList().count(); ++row)
        list.append(window->queueList().cell(row, EntryCell::kAddress));
    return list;
}

QString fixture(const QString &name, const QByteArray &content)
{
    return shelltest::writeFile(shelltest::documentsFolder(QStringLiteral("imports")) + u'/' + name, content);
}

// Temporary files of ours left in the temporary folder.
QStringList temporaryTexts()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("20??????????\?\?-*")}, QDir::Files);
}

// A vCard file of count cards: card i holds p<i>@<prefix><i % 5>.example
// with its names and organisation; every tenth card also an e-mail line
// without an address, every ninth card the address of the card before it in
// capitals (a duplicate). expected gets the rows it should give, in order,
// as address and decoded source record.
QByteArray vCards(int count, const QString &prefix, QList<QPair<QString, QString>> *expected = nullptr)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const QString address = QStringLiteral("p%1@%2%3.example").arg(i).arg(prefix).arg(i % 5);
        const QString given = QStringLiteral("Given%1").arg(i);
        const QString family = QStringLiteral("Family%1").arg(i);
        const QString org = QStringLiteral("Org%1").arg(i % 7);
        QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:%1;%2;;;\r\nORG:%3\r\n").arg(family, given, org);
        card += QStringLiteral("EMAIL;TYPE=work:%1\r\n").arg(address);
        if (i % 10 == 0)
            card += QStringLiteral("EMAIL;TYPE=home:nobody at all\r\n");
        if (i % 9 == 0 && i > 0)
            card += QStringLiteral("EMAIL;TYPE=x:P%1@%2%3.EXAMPLE\r\n").arg(i - 1).arg(prefix.toUpper()).arg((i - 1) % 5);
        card += QStringLiteral("END:VCARD\r\n");
        bytes += card.toUtf8();
        if (expected)
            expected->append({address, given + u'\t' + family + u'\t' + org + u'\t' + address});
    }
    return bytes;
}

// The rows of the document file at path.
size_t documentRows(const QString &path)
{
    return docfile::readDocument(QString::fromUtf8(contentOf(path))).entries.size();
}

const QByteArray kThreeAddresses = "new1@dups.example\nnew2@dups.example\nnew3@dups.example\n";

const char kCards[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\nORG:Acme;Lab\r\n"
                      "EMAIL;TYPE=INTERNET:jm@acme.example\r\nEMAIL;TYPE=HOME:jm@acme.example\r\n"
                      "item2.EMAIL;type=pref:j.m@home.example\r\nEND:VCARD\r\n"
                      "BEGIN:VCARD\r\nN:Doe;Ann\r\nEMAIL:noparams@x.example\r\nEMAIL;X=1:not-an-address\r\n"
                      "END:VCARD\r\n";

} // namespace

class ImportWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void vCardFilesInUtf8AndUtf16();
    void droppedFilesTextAndContactCards();
    void pastedTextOnlyWithTheListFocused();
    void severalTextsAtOnceAreAllLoaded();
    void importReplacesAListStillLoading();
    void anImportOrADropIntoASavedDocumentThenSave();
    void anImportOverUnsavedRowsAsksFirst_data();
    void anImportOverUnsavedRowsAsksFirst();
    void anUnreadableListIsToldAndTheListStays_data();
    void anUnreadableListIsToldAndTheListStays();
    void oversizedVCardIsRefused();
    void aVCardImportKeepsTheWindowLive();
    void vCardImportsFollowOneAnother();
    void closingTheWindowDuringAVCardImport();
};

void ImportWindowTest::cleanup()
{
    docfile::setOpenFileChooser({});
    shelltest::closeAllDocuments();
}

void ImportWindowTest::vCardFilesInUtf8AndUtf16()
{
    const QString text = QString::fromUtf8(kCards);
    QStringEncoder utf16(QStringConverter::Utf16LE); // without a byte-order mark
    const QList<QPair<QString, QByteArray>> files = {{QStringLiteral("cards.vcf"), QByteArray(kCards)},
                                                     {QStringLiteral("cards16.VCF"), QByteArray(utf16(text))}};
    for (const auto &[name, bytes] : files) {
        Dlg_Main *window = newDocument();
        QMimeData drop;
        drop.setUrls({QUrl::fromLocalFile(fixture(name, bytes))});
        window->Event_DropObject(&drop, Qt::CopyAction);
        // Read on the import's thread: the drop returns at once.
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
        QCOMPARE(addresses(window), (QStringList{"jm@acme.example", "j.m@home.example"}));
        const QString record = window->queueList().cell(0, EntryCell::kSourceRecord);
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(record.toLatin1())),
                 QStringLiteral("J\u00FCrgen\tM\u00FCller\tAcme\tjm@acme.example"));
        QCOMPARE(window->queueList().cell(0, EntryCell::kDomain), QStringLiteral("acme.example"));
        QCOMPARE(window->Queue.cell(1, EntryCell::kAddress), QStringLiteral("j.m@home.example"));
        QCOMPARE(window->Label_Progress()->text(), QStringLiteral("100%"));
        QCOMPARE(window->PagePanel_Top()->currentIndex(), 0);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Idle..."));
        QVERIFY(window->isWindowModified());
        QCOMPARE(window->windowTitle(), QFileInfo(name).completeBaseName());
    }
    // vCard text dropped: the same entries; again: all duplicates.
    Dlg_Main *window = newDocument();
    QMimeData text1;
    text1.setText(text);
    window->Event_DropObject(&text1, Qt::CopyAction);
    window->Event_DropObject(&text1, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(window->queueList().count(), 2);
    QCOMPARE(window->PagePanel_Input()->currentIndex(), 0);
}

void ImportWindowTest::droppedFilesTextAndContactCards()
{
    Dlg_Main *window = newDocument();
    const QString first = fixture(QStringLiteral("first.txt"), "ann@example.com\nbob@example.org\n");
    const QString second = fixture(QStringLiteral("second.txt"), "carl@example.net\n");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    window->Event_DropObject(&files, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(addresses(window), (QStringList{"ann@example.com", "bob@example.org"})); // only the first file
    QCOMPARE(window->windowTitle(), QStringLiteral("first"));

    // Dropped text is added to the list already there, duplicates left out.
    QMimeData text;
    text.setText(QStringLiteral("Dora <dora@example.com>\nann@example.com\n"));
    window->Event_DropObject(&text, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(addresses(window), (QStringList{"ann@example.com", "bob@example.org", "dora@example.com"}));
    // Text that only contains a vCard after a blank line is plain text.
    QMimeData late;
    late.setText(QStringLiteral("\nBEGIN:VCARD\nEMAIL;X=1:eve@example.com\nEND:VCARD\n"));
    window->Event_DropObject(&late, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QVERIFY(addresses(window).contains(QStringLiteral("eve@example.com")));
    QTRY_VERIFY_WITH_TIMEOUT(temporaryTexts().isEmpty(), 30000); // removed once loaded

    // Contact cards, as XML with the card in Base64.
    QMimeData card;
    card.setData(QStringLiteral("text/vcard"),
                 "<?xml version=\"1.0\"?><plist><data>"
                     + QByteArray("BEGIN:VCARD\nN:Card;Contact\nEMAIL;TYPE=x:card@example.com\nEND:VCARD\n").toBase64()
                     + "</data></plist>");
    window->Event_DropObject(&card, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(addresses(window).last(), QStringLiteral("card@example.com"));
}

void ImportWindowTest::pastedTextOnlyWithTheListFocused()
{
    Dlg_Main *window = newDocument();
    window->show();
    QApplication::clipboard()->setText(QStringLiteral("pat@example.com\nBEGIN:VCARD\nEMAIL;A=b:vc@example.com\n"));
    // The address field has the focus: the window leaves Paste to it.
    window->ED_EmailAddress()->setFocus();
    window->FocusedControl = window->ED_EmailAddress();
    QVERIFY(!window->menuHandlers().run(QStringLiteral("EditPaste")).value_or(false));
    QVERIFY(!window->LoadFile);
    // With the list focused the text loads as an address file (a vCard
    // among it is plain text there).
    window->LB_Queue()->setFocus();
    window->FocusedControl = window->LB_Queue();
    QVERIFY(window->menuHandlers().run(QStringLiteral("EditPaste")).value_or(false));
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(addresses(window), (QStringList{"pat@example.com", "vc@example.com"}));
    // Nothing but a picture on the clipboard: not taken.
    auto *picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(picture);
    QVERIFY(!window->menuHandlers().run(QStringLiteral("EditPaste")).value_or(false));
}

void ImportWindowTest::severalTextsAtOnceAreAllLoaded()
{
    Dlg_Main *window = newDocument();
    for (int i = 0; i < 5; ++i) {
        QMimeData text;
        text.setText(QStringLiteral("text%1@example.com\n").arg(i));
        window->Event_DropObject(&text, Qt::CopyAction);
    }
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(window->queueList().count(), 5);
    // Private files: only the user may read them while they exist.
    QTRY_VERIFY_WITH_TIMEOUT(temporaryTexts().isEmpty(), 30000);
}

void ImportWindowTest::importReplacesAListStillLoading()
{
    Dlg_Main *window = newDocument();
    QByteArray big;
    for (int i = 0; i < 300000; ++i)
        big += "old" + QByteArray::number(i) + "@big.example\n";
    const QString bigFile = fixture(QStringLiteral("big.txt"), big);
    const QString smallFile = fixture(QStringLiteral("small.txt"), "new1@small.example\nnew2@small.example\n");
    window->RunControl.Good_Count = 4;
    window->RunControl.Status_Verified_Count = 4;
    QString answer = bigFile;
    docfile::setOpenFileChooser([&](QWidget *, const QString &) { return answer; });
    window->File_Select();
    QTRY_VERIFY_WITH_TIMEOUT(window->queueList().count() > 0, 30000);
    QVERIFY(window->Loading_isRunning());
    answer = smallFile;
    window->File_Select();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QTest::qWait(50); // any stray report of the first load would have come by now
    QCOMPARE(addresses(window), (QStringList{"new1@small.example", "new2@small.example"}));
    QCOMPARE(window->RunControl.Good_Count, 0);
    QCOMPARE(window->RunControl.Status_Verified_Count, 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("small.txt"));
    // Cancelled: nothing changes.
    answer.clear();
    window->File_Select();
    QCOMPARE(window->queueList().count(), 2);
    QCOMPARE(window->FileToProcess, smallFile);
}

// The window's title and the file Save writes agree. Import... in a saved
// document's window makes it a new, unsaved document named after the list
// (no question: nothing was changed), which Save asks a place for; a drop
// adds its rows to the document, whose title stays, and Save writes it.
void ImportWindowTest::anImportOrADropIntoASavedDocumentThenSave()
{
    Answers answers;
    SaveDialog dialog;
    const QString document = fixture(QStringLiteral("results.cvq"), QByteArray());
    Dlg_Main *saved = newDocument();
    fill(saved, 22, false, QStringLiteral("log"));
    dialog.answer = document;
    saved->menuHandlers().run(QStringLiteral("FileSave"));
    saved->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QByteArray before = contentOf(document);
    QCOMPARE(documentRows(document), size_t(22));
    const QString list = fixture(QStringLiteral("dups.txt"), kThreeAddresses);
    dialog.answer.clear();

    QPointer<Dlg_Main> window = docfiletest::openDocument(document);
    QVERIFY(window);
    const QString title = window->windowTitle();
    shelltest::alerts().clear();
    docfile::setOpenFileChooser([&](QWidget *, const QString &) { return list; });
    window->File_Select();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QVERIFY(shelltest::alerts().isEmpty());
    QCOMPARE(addresses(window), (QStringList{"new1@dups.example", "new2@dups.example", "new3@dups.example"}));
    QCOMPARE(window->windowTitle(), QStringLiteral("dups.txt"));
    QVERIFY(window->VerifyDocumentFile.isEmpty());
    QVERIFY(window->isWindowModified());
    window->menuHandlers().run(QStringLiteral("FileSave")); // the dialog cancelled
    QCOMPARE(dialog.shown, 2);
    QCOMPARE(dialog.proposed, QStringLiteral("dups.txt.cvq"));
    answers.answers = {int(reDevuvod::kAlertAction)}; // the closing question's Save, the dialog cancelled
    window->close();
    QCOMPARE(dialog.shown, 3);
    QVERIFY(window && window->isVisible());
    QCOMPARE(contentOf(document), before);
    answers.answers = {int(reDevuvod::kAlertAlternate)};
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = docfiletest::openDocument(document);
    QVERIFY(window);
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(list)});
    window->Event_DropObject(&drop, Qt::CopyAction);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QCOMPARE(window->queueList().count(), 25);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->VerifyDocumentFile, document);
    window->menuHandlers().run(QStringLiteral("FileSave"));
    QCOMPARE(dialog.shown, 3); // the document's own file, no dialog
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(documentRows(document), size_t(25));
}

void ImportWindowTest::anImportOverUnsavedRowsAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("rowsOnDisk"); // -1: no document written
    QTest::newRow("Cancel") << int(reDevuvod::kAlertCancel) << true << false << 3;
    QTest::newRow("Don't Save") << int(reDevuvod::kAlertAlternate) << true << true << 3;
    QTest::newRow("Save") << int(reDevuvod::kAlertAction) << true << true << 4;
    QTest::newRow("Save, the dialog cancelled") << int(reDevuvod::kAlertAction) << false << false << -1;
}

// Rows with unsaved changes are not replaced without the closing question:
// Save writes them first and the import goes on only once they are
// written, Don't Save goes on, Cancel leaves everything as it was.
void ImportWindowTest::anImportOverUnsavedRowsAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, hasFile);
    QFETCH(bool, replaced);
    QFETCH(int, rowsOnDisk);
    Answers answers;
    SaveDialog dialog;
    const QString document = fixture(QStringLiteral("unsaved.cvq"), QByteArray());
    QFile::remove(document);
    const QString list = fixture(QStringLiteral("dups.txt"), kThreeAddresses);
    Dlg_Main *window = newDocument();
    fill(window, 3, false, QStringLiteral("log"));
    if (hasFile) {
        dialog.answer = document;
        window->menuHandlers().run(QStringLiteral("FileSave"));
        dialog.answer.clear();
    }
    window->Entry_Add(QStringLiteral("extra@example.com"), QString(), QStringLiteral("--"), true);
    QVERIFY(window->isWindowModified());
    const QStringList rows = addresses(window);
    const QString title = window->windowTitle();
    const QString file = window->VerifyDocumentFile;
    const QString toProcess = window->FileToProcess;
    shelltest::alerts().clear();
    answers.answers = {answer};
    docfile::setOpenFileChooser([&](QWidget *, const QString &) { return list; });
    window->File_Select();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);

    QVERIFY(!shelltest::alerts().isEmpty());
    const reDevuvod::AlertRequest question = shelltest::alerts().first();
    QVERIFY(shelltest::isClosingQuestion(question));
    QCOMPARE(question.explanation, QStringLiteral("If you don\u2019t save, your changes will be lost."));
    QCOMPARE(question.actionCaption, QStringLiteral("Save"));
    QCOMPARE(question.cancelCaption, QStringLiteral("Cancel"));
    QCOMPARE(question.alternateCaption, QStringLiteral("&Don't Save"));
    if (replaced) {
        QCOMPARE(addresses(window), (QStringList{"new1@dups.example", "new2@dups.example", "new3@dups.example"}));
        QCOMPARE(window->windowTitle(), QStringLiteral("dups.txt"));
        QVERIFY(window->VerifyDocumentFile.isEmpty());
    } else {
        QCOMPARE(addresses(window), rows);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->VerifyDocumentFile, file);
        QCOMPARE(window->FileToProcess, toProcess);
        QVERIFY(!window->LoadFile);
    }
    QVERIFY(window->isWindowModified());
    if (rowsOnDisk < 0)
        QVERIFY(!QFile::exists(document));
    else
        QCOMPARE(documentRows(document), size_t(rowsOnDisk));
}

void ImportWindowTest::anUnreadableListIsToldAndTheListStays_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder") << true;
    QTest::newRow("removed after the dialog") << false;
}

// A list whose reading fails at once: the user is told, and the list, the
// title and the document stay as they were (no question first: nothing
// would be replaced).
void ImportWindowTest::anUnreadableListIsToldAndTheListStays()
{
    QFETCH(bool, folder);
    Answers answers;
    const QString list = fixture(QStringLiteral("unreadable.txt"), kThreeAddresses);
    if (folder) {
        QFile::remove(list);
        QVERIFY(QDir().mkpath(list));
    }
    Dlg_Main *window = newDocument();
    fill(window, 3, false, QStringLiteral("log"));
    const QStringList rows = addresses(window);
    const QString title = window->windowTitle();
    const QString status = window->ST_Status()->text();
    const QString toProcess = window->FileToProcess;
    shelltest::alerts().clear();
    // The file goes once it has been chosen (a folder stays).
    docfile::setOpenFileChooser([&](QWidget *, const QString &) {
        QFile::remove(list);
        return list;
    });
    window->File_Select();
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 30000);
    QDir(list).removeRecursively();

    QCOMPARE(shelltest::alerts().size(), 1);
    QCOMPARE(shelltest::alerts().first().icon, int(reDevuvod::kAlertStop));
    QVERIFY(shelltest::alerts().first().explanation.startsWith(QStringLiteral("The file could not be read.")));
    QCOMPARE(addresses(window), rows);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->ST_Status()->text(), status);
    QVERIFY(window->isWindowModified());
    QCOMPARE(window->FileToProcess, toProcess);
}

void ImportWindowTest::oversizedVCardIsRefused()
{
    Dlg_Main *window = newDocument();
    const QString path = fixture(QStringLiteral("huge.vcf"), "BEGIN:VCARD\n");
    QFile file(path);
    QVERIFY(file.resize(vcard::kMaximumFileBytes + 1)); // sparse: nothing is written
    shelltest::alerts().clear();
    window->File_ImportVCF(path);
    QCOMPARE(shelltest::alerts().size(), 1);
    QCOMPARE(window->queueList().count(), 0);
    QVERIFY(window->LB_Queue()->isEnabled());
    QFile::remove(path);
}

// The cards are read on a thread: the import returns at once, the window's
// event loop runs between the delivery ticks, nothing reorders the list or
// starts a run meanwhile, and the rows are those of the cards, in order,
// whether the reports come a few or many at a time.
void ImportWindowTest::aVCardImportKeepsTheWindowLive()
{
    QList<QPair<QString, QString>> expected;
    const QString path = fixture(QStringLiteral("live.vcf"), vCards(1500, QStringLiteral("live"), &expected));

    // Reports two at a time.
    Dlg_Main *window = newDocument();
    window->File_ImportVCF(path);
    QVERIFY(window->VCardImport);
    QVERIFY(window->Loading_isRunning());
    QCOMPARE(window->queueList().count(), 0); // nothing has been delivered yet
    QCOMPARE(window->ST_Status()->text(), QStringLiteral("Loading addresses..."));
    QCOMPARE(window->PagePanel_Top()->currentIndex(), 1);
    window->VCardImport->setDeliveryLimits(0, 2);
    QString events;
    connect(window->VCardImport.get(), &cImportVCF::ReportsDelivered, window, [&] { events += u'D'; });
    QTimer beat;
    beat.setInterval(0);
    connect(&beat, &QTimer::timeout, window, [&] { events += u'T'; });
    beat.start();
    bool refusedWhileImporting = false;
    QTRY_VERIFY_WITH_TIMEOUT(window->queueList().count() > 10, 30000);
    if (window->VCardImport) {
        // A run and a sort wait for the import.
        window->Verify_Start();
        Q_EMIT window->LB_Queue()->horizontalHeader()->sectionClicked(2);
        refusedWhileImporting = !window->RunControl.Status_Processing
                                && window->queueList().cell(1, EntryCell::kAddress) == expected.at(1).first;
    }
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 60000);
    beat.stop();
    QVERIFY(refusedWhileImporting);
    QVERIFY(!window->VCardImport);
    // The event loop ran between the ticks.
    const qsizetype first = events.indexOf(u'D');
    const qsizetype last = events.lastIndexOf(u'D');
    QVERIFY(first >= 0 && last > first);
    QVERIFY(events.mid(first, last - first).count(u'T') >= 10);
    QVERIFY(events.count(u'D') >= 1500 / 2);

    QCOMPARE(window->queueList().count(), qint64(expected.size()));
    for (qsizetype row = 0; row < expected.size(); ++row) {
        QCOMPARE(window->queueList().cell(row, EntryCell::kAddress), expected[row].first);
        const QString record = window->queueList().cell(row, EntryCell::kSourceRecord);
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(record.toLatin1())), expected[row].second);
        QCOMPARE(window->Queue.cell(row, EntryCell::kAddress), expected[row].first);
    }
    QCOMPARE(window->Queue.rowCount(), window->queueList().count());
    QCOMPARE(window->Label_Progress()->text(), QStringLiteral("100%"));
    QCOMPARE(window->PagePanel_Top()->currentIndex(), 0);
    QCOMPARE(window->ST_Status()->text(), QStringLiteral("Idle..."));
    QVERIFY(window->LB_Queue()->isEnabled());
    QVERIFY(window->isWindowModified());

    // All reports in one tick each time: the same rows, cell by cell.
    Dlg_Main *other = newDocument();
    other->File_ImportVCF(path);
    QVERIFY(other->VCardImport);
    other->VCardImport->setDeliveryLimits(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(other), 60000);
    QCOMPARE(other->queueList().count(), window->queueList().count());
    for (qint64 row = 0; row < window->queueList().count(); ++row) {
        for (int cell = 0; cell < EntryCell::kCount; ++cell)
            QCOMPARE(other->queueList().cell(row, cell), window->queueList().cell(row, cell));
    }
}

// Imports asked for while one works wait their turn: the entries come in the
// order of the imports, and addresses met in an earlier import are
// duplicates in a later one.
void ImportWindowTest::vCardImportsFollowOneAnother()
{
    QList<QPair<QString, QString>> first;
    QList<QPair<QString, QString>> second;
    const QString one = fixture(QStringLiteral("one.vcf"), vCards(600, QStringLiteral("one"), &first));
    const QString two = fixture(QStringLiteral("two.vcf"), vCards(300, QStringLiteral("two"), &second));
    Dlg_Main *window = newDocument();
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)});
    window->Event_DropObject(&drop, Qt::CopyAction);
    QVERIFY(window->VCardImport);
    QCOMPARE(window->VCardWaiting.size(), size_t(1));
    window->VCardImport->setDeliveryLimits(0, 16);
    // Text dropped meanwhile: after both files; its first address is a
    // duplicate of the first file's.
    QMimeData text;
    text.setText(QStringLiteral("BEGIN:VCARD\nEMAIL;X=y:P0@ONE0.EXAMPLE\nEMAIL;X=y:late@example.com\nEND:VCARD\n"));
    window->Event_DropObject(&text, Qt::CopyAction);
    QCOMPARE(window->VCardWaiting.size(), size_t(2));
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 60000);
    QStringList expected;
    for (const auto &row : std::as_const(first))
        expected << row.first;
    for (const auto &row : std::as_const(second))
        expected << row.first;
    expected << QStringLiteral("late@example.com");
    QCOMPARE(addresses(window), expected);
    QVERIFY(window->VCardWaiting.empty());
    QCOMPARE(window->ST_Status()->text(), QStringLiteral("Idle..."));
}

// Closing the window while its import reads: the import's thread is stopped
// and joined with the window, and nothing it had queued arrives afterwards.
void ImportWindowTest::closingTheWindowDuringAVCardImport()
{
    const QString path = fixture(QStringLiteral("closing.vcf"), vCards(20000, QStringLiteral("closing")));
    QPointer<Dlg_Main> window = newDocument();
    window->File_ImportVCF(path);
    QMimeData text;
    text.setText(QStringLiteral("BEGIN:VCARD\nEMAIL;X=y:waiting@example.com\nEND:VCARD\n"));
    window->Event_DropObject(&text, Qt::CopyAction);
    QVERIFY(window->VCardImport);
    window->VCardImport->setDeliveryLimits(0, 8);
    QPointer<cImportVCF> import(window->VCardImport.get());
    QTRY_VERIFY_WITH_TIMEOUT(window->queueList().count() > 0, 30000);
    QVERIFY(import);
    window->close();
    QVERIFY(import.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QTest::qWait(50); // a stray report of the import would arrive now
    // The application goes on with a new window.
    Dlg_Main *next = newDocument();
    next->List_ImportVCFData(QStringLiteral("BEGIN:VCARD\nEMAIL;X=y:next@example.com\nEND:VCARD\n"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(next), 30000);
    QCOMPARE(addresses(next), QStringList{QStringLiteral("next@example.com")});
}

CORVANE_SHELL_TEST_MAIN(Main, ImportWindowTest)
#include "import_window_qtest.moc"
