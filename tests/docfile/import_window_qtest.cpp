// Addresses coming into a real document window from outside: a vCard file
// (UTF-8 and UTF-16), vCard text, a dropped address file, dropped text and
// pasted text through private temporary files, several texts at once,
// Import... replacing a list that is still loading, and an oversized vCard.

#include "app/shell_test_support.h"

#include "docfile/file_dialogs.h"
#include "document/list_box.h"
#include "docfile/vcard_reader.h"
#include "texts/gui/email_field.h"
#include "loading/load_file.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTest>
#include <QUrl>

namespace {

Dlg_Main *newDocument()
{
    App()->Document_Create(QString(), true);
    return App()->VerifyDlg.data();
}

bool isIdle(const Dlg_Main *window)
{
    return !window->Loading_isRunning() && !window->Status_LoadingDocument && !window->LoadFile
        && window->EarlierLoadFiles.empty();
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
    void oversizedVCardIsRefused();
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
        // Read on the main thread: done when the drop returns.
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
    window->Good_Count = 4;
    window->Status_Verified_Count = 4;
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
    QCOMPARE(window->Good_Count, 0);
    QCOMPARE(window->Status_Verified_Count, 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("small.txt"));
    // Cancelled: nothing changes.
    answer.clear();
    window->File_Select();
    QCOMPARE(window->queueList().count(), 2);
    QCOMPARE(window->FileToProcess, smallFile);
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

CORVANE_SHELL_TEST_MAIN(Main, ImportWindowTest)
#include "import_window_qtest.moc"
