// The program's alert on a real QMessageBox: icons, plain texts, which
// buttons exist, the result of each way the box can end, and long texts
// wrapped within a box of a readable width.
#include "texts/gui/reDevuvod_gui.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs answer on the alert box once it is up (it is modal: exec() only
// returns after the box is closed).
void whenBoxShows(std::function<void(QMessageBox *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(box);
    });
    timer->start();
}

QPushButton *buttonCaptioned(QMessageBox *box, const QString &caption)
{
    const auto buttons = box->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

QStringList visibleCaptions(QMessageBox *box)
{
    QStringList captions;
    const auto buttons = box->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->isVisible())
            captions << button->text();
    }
    captions.sort();
    return captions;
}

int saveQuestion(QWidget *parent = nullptr)
{
    return reDevuvod::Interface_ShowAlert(3, QStringLiteral("Corvane"), QStringLiteral("Save changes?"),
                                          QStringLiteral("If you don\u2019t save, your changes will be lost."),
                                          QStringLiteral("Save"), QStringLiteral("Cancel"),
                                          QStringLiteral("&Don't Save"), true, true, parent, false);
}

} // namespace

class AlertBoxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachButtonGivesItsResult_data();
    void eachButtonGivesItsResult();
    void closingWithoutButtonGivesZero();
    void noticeShowsOnlyTheActionButton();
    void alternateWorksWithCancelHidden();
    void iconCodes_data();
    void iconCodes();
    void textsArePlainText();
    void parentWindowIsNotUsed();
    void ampersandMarksTheMnemonic();
    void longTextsWrapWithinAReadableWidth_data();
    void longTextsWrapWithinAReadableWidth();
};

void AlertBoxTest::eachButtonGivesItsResult_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");
    QTest::newRow("action") << QStringLiteral("Save") << 1;
    QTest::newRow("cancel") << QStringLiteral("Cancel") << 0;
    QTest::newRow("alternate") << QStringLiteral("&Don't Save") << 2;
}

void AlertBoxTest::eachButtonGivesItsResult()
{
    QFETCH(QString, caption);
    QFETCH(int, result);
    QStringList shown;
    bool found = false;
    whenBoxShows([&](QMessageBox *box) {
        shown = visibleCaptions(box);
        QPushButton *button = buttonCaptioned(box, caption);
        found = button != nullptr;
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            box->reject();
    });
    QCOMPARE(saveQuestion(), result);
    QVERIFY(found);
    QCOMPARE(shown, QStringList({QStringLiteral("&Don't Save"), QStringLiteral("Cancel"), QStringLiteral("Save")}));
}

void AlertBoxTest::closingWithoutButtonGivesZero()
{
    whenBoxShows([](QMessageBox *box) { box->reject(); });
    QCOMPARE(saveQuestion(), 0);

    // Escape presses the cancel button.
    whenBoxShows([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(saveQuestion(), 0);
}

void AlertBoxTest::noticeShowsOnlyTheActionButton()
{
    QStringList shown;
    QAbstractButton *defaultButton = nullptr;
    QString defaultCaption;
    whenBoxShows([&](QMessageBox *box) {
        shown = visibleCaptions(box);
        defaultButton = box->defaultButton();
        defaultCaption = defaultButton ? defaultButton->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const int result = reDevuvod::Interface_ShowAlert(0, QStringLiteral("Corvane"), QStringLiteral("Done."), QString(),
                                                      QStringLiteral("OK"), QStringLiteral("Never shown"),
                                                      QStringLiteral("Nor this"), false, false, nullptr, false);
    QCOMPARE(result, 1);
    QCOMPARE(shown, QStringList({QStringLiteral("OK")}));
    QCOMPARE(defaultCaption, QStringLiteral("OK"));
}

void AlertBoxTest::alternateWorksWithCancelHidden()
{
    QStringList shown;
    whenBoxShows([&](QMessageBox *box) {
        shown = visibleCaptions(box);
        QTest::mouseClick(buttonCaptioned(box, QStringLiteral("Later")), Qt::LeftButton);
    });
    const int result = reDevuvod::Interface_ShowAlert(1, QStringLiteral("T"), QStringLiteral("M"), QString(),
                                                      QStringLiteral("Now"), QStringLiteral("Cancel"),
                                                      QStringLiteral("Later"), false, true, nullptr, false);
    QCOMPARE(result, 2);
    QCOMPARE(shown, QStringList({QStringLiteral("Later"), QStringLiteral("Now")}));
}

void AlertBoxTest::iconCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("icon");
    QTest::newRow("note") << 0 << int(QMessageBox::Information);
    QTest::newRow("caution") << 1 << int(QMessageBox::Warning);
    QTest::newRow("stop") << 2 << int(QMessageBox::Critical);
    QTest::newRow("question") << 3 << int(QMessageBox::Question);
    QTest::newRow("4") << 4 << int(QMessageBox::NoIcon);
    QTest::newRow("-1") << -1 << int(QMessageBox::NoIcon);
    QTest::newRow("99") << 99 << int(QMessageBox::NoIcon);
}

void AlertBoxTest::iconCodes()
{
    QFETCH(int, code);
    QFETCH(int, icon);
    int shownIcon = -100;
    whenBoxShows([&](QMessageBox *box) {
        shownIcon = int(box->icon());
        box->accept();
    });
    reDevuvod::Interface_ShowAlert(code, QStringLiteral("T"), QStringLiteral("M"), QString(), QStringLiteral("OK"),
                                   QString(), QString(), false, false, nullptr, false);
    QCOMPARE(shownIcon, icon);
}

void AlertBoxTest::textsArePlainText()
{
    const QString message = QStringLiteral("Cannot open <b>x</b> &amp; <a href=\"http://127.0.0.1/\">y</a>");
    const QString explanation = QStringLiteral("<i>550</i> <img src=\"z\">");
    QString title;
    QStringList labelTexts;
    bool allPlain = true;
    whenBoxShows([&](QMessageBox *box) {
        title = box->windowTitle();
        const auto labels = box->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (label->text().isEmpty())
                continue; // the icon label
            labelTexts << label->text();
            allPlain = allPlain && label->textFormat() == Qt::PlainText;
        }
        box->accept();
    });
    reDevuvod::Interface_ShowAlert(2, QStringLiteral("<b>Error</b>"), message, explanation, QStringLiteral("OK"),
                                   QString(), QString(), false, false, nullptr, false);
    QCOMPARE(title, QStringLiteral("<b>Error</b>"));
    QVERIFY(labelTexts.contains(message));
    QVERIFY(labelTexts.contains(explanation));
    QVERIFY(allPlain);
}

void AlertBoxTest::parentWindowIsNotUsed()
{
    QWidget window;
    window.show();
    QWidget *parent = &window;
    QWidget *boxParent = parent;
    Qt::WindowModality modality = Qt::NonModal;
    whenBoxShows([&](QMessageBox *box) {
        boxParent = box->parentWidget();
        modality = box->windowModality();
        box->reject();
    });
    QCOMPARE(saveQuestion(&window), 0);
    QCOMPARE(boxParent, nullptr);
    QCOMPARE(modality, Qt::ApplicationModal);
}

void AlertBoxTest::ampersandMarksTheMnemonic()
{
    QKeySequence shortcut;
    whenBoxShows([&](QMessageBox *box) {
        if (QPushButton *button = buttonCaptioned(box, QStringLiteral("&Don't Save")))
            shortcut = button->shortcut();
        box->reject();
    });
    saveQuestion();
    QCOMPARE(shortcut, QKeySequence(Qt::ALT | Qt::Key_D));
}

// The rows of the label's picture that hold ink (text), and the rightmost
// column with ink; -1 when there is none.
struct Ink {
    int top = -1;
    int bottom = -1;
    int right = -1;
};

Ink inkOf(QLabel *label)
{
    const QImage picture = label->grab().toImage();
    const QColor background = label->palette().color(label->backgroundRole());
    Ink ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(background.rgb())) < 64)
                continue;
            if (ink.top < 0)
                ink.top = y;
            ink.bottom = y;
            ink.right = qMax(ink.right, x);
        }
    }
    return ink;
}

void AlertBoxTest::longTextsWrapWithinAReadableWidth_data()
{
    QString words;
    while (words.size() < 1100)
        words += QStringLiteral("very good and quick checks of many addresses, ");
    words.truncate(1100);
    const QString unbroken = QString(1100, u'x');
    const QString mixed = QStringLiteral("See ") + QString(600, u'w') + u' ' + words.left(496);
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("review");
    QTest::newRow("words") << QStringLiteral("Great") << words;
    QTest::newRow("one word") << QStringLiteral("Great") << unbroken;
    QTest::newRow("a long word among words") << QStringLiteral("Great") << mixed;
    QTest::newRow("long title too") << QString(300, u'T') << unbroken;
}

// The Thank You alert with a long review (its explanation) and title (its
// message): the box keeps a readable width and shows each text whole, across
// lines, inside its label.
void AlertBoxTest::longTextsWrapWithinAReadableWidth()
{
    QFETCH(QString, title);
    QFETCH(QString, review);
    const QString message = QStringLiteral("\u2605\u2605\u2605\u2605\u2605 - ") + title;
    int boxWidth = 0;
    QRect boxRect;
    QStringList faults;
    int shownTexts = 0;
    whenBoxShows([&](QMessageBox *box) {
        boxWidth = box->width();
        boxRect = box->rect();
        const auto labels = box->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (!label->isVisible() || (label->text() != message && label->text() != review))
                continue;
            ++shownTexts;
            const QString which = label->text() == review ? QStringLiteral("review") : QStringLiteral("message");
            const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
            if (!boxRect.contains(inBox))
                faults << which + QStringLiteral(": the label reaches past the box");
            const Ink ink = inkOf(label);
            if (ink.top < 0) {
                faults << which + QStringLiteral(": nothing drawn");
                continue;
            }
            if (ink.right >= label->width() - 1)
                faults << which + QStringLiteral(": cut off at the right edge");
            // The text's length over the label's width gives its lines at the least.
            const QFontMetrics metrics(label->font());
            const int lines = int(metrics.horizontalAdvance(label->text()) / label->contentsRect().width());
            if (lines > 1 && ink.bottom - ink.top < (lines - 1) * metrics.height())
                faults << which + QStringLiteral(": %1 pixels of lines for %2 lines").arg(ink.bottom - ink.top).arg(lines);
        }
        box->accept();
    });
    reDevuvod::Interface_ShowAlert(0, QStringLiteral("Thank You!"), message, review, QStringLiteral("OK"), QString(),
                                   QString(), false, false, nullptr, false);
    QCOMPARE(shownTexts, 2);
    if (boxWidth > 600)
        faults << QStringLiteral("the box is %1 pixels wide").arg(boxWidth);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(AlertBoxTest)
#include "alert_box_qtest.moc"
