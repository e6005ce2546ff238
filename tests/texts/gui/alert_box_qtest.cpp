// The program's alert on a real QMessageBox: icons, plain texts, which
// buttons exist, the result of each way the box can end, long texts wrapped
// within a box of a readable width and scrolled within the screen, texts
// that can be selected and copied, and the box's place over its window.
#include "texts/gui/reDevuvod_gui.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

// Words, as a review is written, up to the length.
QString reviewOfWords(int length)
{
    QString words;
    while (words.size() < length)
        words += QStringLiteral("very good and quick checks of many addresses, ");
    words.truncate(length);
    return words;
}

// The Thank You alert of a review: its stars and title, then the review.
QString thanksMessage(const QString &title)
{
    return QStringLiteral("\u2605\u2605\u2605\u2605\u2605 - ") + title;
}

void showThanks(const QString &message, const QString &review)
{
    reDevuvod::Interface_ShowAlert(0, QStringLiteral("Thank You!"), message, review, QStringLiteral("OK"), QString(),
                                   QString(), false, false, nullptr, false);
}

// The visible labels of the box that show one of the texts.
QList<QLabel *> labelsShowing(QMessageBox *box, const QStringList &texts)
{
    QList<QLabel *> shown;
    const auto labels = box->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->isVisible() && texts.contains(label->text()))
            shown << label;
    }
    return shown;
}

// Waits until a window manager, where there is one, has framed and placed
// the window; offscreen windows are framed at once.
void waitUntilFramed(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the window was not exposed");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto framed = [window] { return !window->windowHandle()->frameMargins().isNull(); };
    if (!QTest::qWaitFor(framed, 3000))
        qWarning("the window was not framed");
    QTest::qWait(200); // the window manager's own move, if any
}

// The window's frame as the window system has it (QWidget::frameGeometry()
// may still give the window without its frame).
QRect frameOf(QWidget *window)
{
    return window->windowHandle()->frameGeometry();
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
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
    void aWindowsBoxIsNoChildOfIt();
    void ampersandMarksTheMnemonic();
    void longTextsWrapWithinAReadableWidth_data();
    void longTextsWrapWithinAReadableWidth();
    void longTextsScrollWithinTheScreen_data();
    void longTextsScrollWithinTheScreen();
    void textsCanBeSelectedAndCopied_data();
    void textsCanBeSelectedAndCopied();
    void boxStandsOverItsWindow_data();
    void boxStandsOverItsWindow();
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

// The window places the box (see boxStandsOverItsWindow) and nothing else:
// the box is no child of it and stops the whole application.
void AlertBoxTest::aWindowsBoxIsNoChildOfIt()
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
    const QString words = reviewOfWords(1100);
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
    const QString message = thanksMessage(title);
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
    showThanks(message, review);
    QCOMPARE(shownTexts, 2);
    if (boxWidth > 600)
        faults << QStringLiteral("the box is %1 pixels wide").arg(boxWidth);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void AlertBoxTest::longTextsScrollWithinTheScreen_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("review");
    QTest::newRow("9,000 characters of words") << QStringLiteral("Great") << reviewOfWords(9000);
    QTest::newRow("9,000 characters in one word") << QStringLiteral("Great") << QString(9000, u'x');
    QTest::newRow("a long title over a long review") << QString(2000, u'T') << reviewOfWords(9000);
}

// The Thank You alert of a review as long as the form takes: the box stays on
// the usable area of its screen with its OK button, and its texts scroll down
// to their last line.
void AlertBoxTest::longTextsScrollWithinTheScreen()
{
    QFETCH(QString, title);
    QFETCH(QString, review);
    const QString message = thanksMessage(title);
    QStringList faults;
    int shownTexts = 0;
    whenBoxShows([&](QMessageBox *box) {
        waitUntilFramed(box);
        const QRect area = box->screen()->availableGeometry();
        if (!area.contains(frameOf(box)))
            faults << QStringLiteral("the box (%1) reaches past the screen's usable area (%2)")
                          .arg(describe(frameOf(box)), describe(area));
        const QPushButton *ok = buttonCaptioned(box, QStringLiteral("OK"));
        const QRect okOnScreen = ok ? QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()) : QRect();
        if (!ok || !ok->isVisible() || !area.contains(okOnScreen) || !box->geometry().contains(okOnScreen))
            faults << QStringLiteral("the OK button (%1) is off the screen or the box").arg(describe(okOnScreen));
        const QList<QLabel *> labels = labelsShowing(box, {message, review});
        shownTexts = int(labels.size());
        for (QLabel *label : labels) {
            const QString which = label->text() == review ? QStringLiteral("review") : QStringLiteral("message");
            QAbstractScrollArea *scroller = nullptr;
            for (QWidget *up = label->parentWidget(); up && up != box && !scroller; up = up->parentWidget())
                scroller = qobject_cast<QAbstractScrollArea *>(up);
            if (!scroller) {
                faults << which + QStringLiteral(": does not scroll");
                continue;
            }
            QScrollBar *bar = scroller->verticalScrollBar();
            if (!bar->isVisible() || bar->maximum() <= 0)
                faults << which + QStringLiteral(": no scroll bar shown");
            bar->setValue(bar->maximum());
            const int bottom = label->mapTo(scroller->viewport(), QPoint(0, label->height())).y();
            if (bottom > scroller->viewport()->height())
                faults << which + QStringLiteral(": its last %1 pixels cannot be scrolled to")
                                      .arg(bottom - scroller->viewport()->height());
            bar->setValue(bar->minimum());
        }
        box->accept();
    });
    showThanks(message, review);
    QCOMPARE(shownTexts, 2);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void AlertBoxTest::textsCanBeSelectedAndCopied_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("a path and a server's reply")
        << QStringLiteral("Error creating file!")
        << QStringLiteral("/home/ann/Documents/list <2>.cvq\n550 5.7.1 <ann@127.0.0.1>: Relay access denied");
    QTest::newRow("a word longer than a line") << thanksMessage(QStringLiteral("Great")) << QString(1100, u'x');
    QTest::newRow("longer than the screen") << thanksMessage(QStringLiteral("Great")) << reviewOfWords(9000);
}

// Each text of the box, as plain text: a drag of the mouse along its first
// line copies the start of it, Select All and Copy all of it; the keys of
// the box still work in it.
void AlertBoxTest::textsCanBeSelectedAndCopied()
{
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    QClipboard *clipboard = QGuiApplication::clipboard();
    QStringList faults;
    int shownTexts = 0;
    whenBoxShows([&](QMessageBox *box) {
        // On a real X server the window manager frames, places and
        // activates the box, and the box may come up under the pointer:
        // all of that, and the pointer's own events (no button held), must
        // have come before the drag, or they could end it half-way.
        waitUntilFramed(box);
        if (!QTest::qWaitForWindowActive(box))
            qWarning("the box did not become active");
        const QList<QLabel *> labels = labelsShowing(box, {message, explanation});
        shownTexts = int(labels.size());
        for (QLabel *label : labels) {
            const QString which = label->text() == message ? QStringLiteral("message") : QStringLiteral("explanation");
            const QRect text = label->contentsRect();
            const QPoint lineStart(text.left() + 1, text.top() + label->fontMetrics().height() / 2);
            const QPoint lineEnd(text.right() - 1, lineStart.y());

            clipboard->clear();
            QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, lineStart);
            QTest::mouseMove(label, lineEnd);
            QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, lineEnd);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            const QString dragged = clipboard->text();
            if (dragged.size() < 10 || !label->text().startsWith(dragged))
                faults << which + QStringLiteral(": a drag along the first line copied \"%1\"").arg(dragged.left(80));

            clipboard->clear();
            QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            if (clipboard->text() != label->text())
                faults << which + QStringLiteral(": Select All and Copy gave %1 of %2 characters")
                                      .arg(clipboard->text().size())
                                      .arg(label->text().size());
        }
        // Return still presses the default button.
        if (!labels.isEmpty())
            QTest::keyClick(labels.constLast(), Qt::Key_Return);
        if (box->isVisible()) {
            faults << QStringLiteral("Return in a text did not press OK");
            box->reject();
        }
    });
    const int result = reDevuvod::Interface_ShowAlert(2, QStringLiteral("Error"), message, explanation,
                                                      QStringLiteral("OK"), QString(), QString(), false, false,
                                                      nullptr, false);
    QCOMPARE(shownTexts, 2);
    QCOMPARE(result, 1);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void AlertBoxTest::boxStandsOverItsWindow_data()
{
    // The window's frame in parts of the screen's usable area, and whether
    // the alert is the window's.
    QTest::addColumn<QRectF>("place");
    QTest::addColumn<bool>("ofTheWindow");
    QTest::newRow("left half") << QRectF(0, 0, 0.5, 1) << true;
    QTest::newRow("right half") << QRectF(0.5, 0, 0.5, 1) << true;
    QTest::newRow("lower right quarter") << QRectF(0.5, 0.5, 0.5, 0.5) << true;
    QTest::newRow("small, top right corner: kept on the screen") << QRectF(0.85, 0, 0.15, 0.15) << true;
    QTest::newRow("small, bottom left corner: kept on the screen") << QRectF(0, 0.85, 0.15, 0.15) << true;
    QTest::newRow("right half, an alert of no window: the middle") << QRectF(0.5, 0, 0.5, 1) << false;
}

// The save question of a window stands centred over that window as far as
// the screen's usable area allows; an alert of no window stands in the
// middle of the screen.
void AlertBoxTest::boxStandsOverItsWindow()
{
    QFETCH(QRectF, place);
    QFETCH(bool, ofTheWindow);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Document"));
    window.show();
    waitUntilFramed(&window);
    const QRect area = window.screen()->availableGeometry();
    const QRect frame(area.x() + qRound(place.x() * area.width()), area.y() + qRound(place.y() * area.height()),
                      qRound(place.width() * area.width()), qRound(place.height() * area.height()));
    window.setGeometry(frame.marginsRemoved(window.windowHandle()->frameMargins()));
    window.activateWindow();
    waitUntilFramed(&window);
    QVERIFY(QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 3000));
    const QRect windowFrame = frameOf(&window);

    QRect boxFrame;
    int tolerance = 0;
    whenBoxShows([&](QMessageBox *box) {
        waitUntilFramed(box);
        boxFrame = frameOf(box);
        // Before the box is shown, the frame it will get is a guess (its
        // window's, Qt's guess for a box of no window).
        tolerance = ofTheWindow ? 4 : 2 * box->windowHandle()->frameMargins().top() + 2;
        box->reject();
    });
    QCOMPARE(saveQuestion(ofTheWindow ? &window : nullptr), 0);

    QRect expected(QPoint(), boxFrame.size());
    expected.moveCenter(ofTheWindow ? windowFrame.center() : area.center());
    expected.moveLeft(qBound(area.left(), expected.left(), area.right() + 1 - expected.width()));
    expected.moveTop(qBound(area.top(), expected.top(), area.bottom() + 1 - expected.height()));
    const QPoint off = boxFrame.topLeft() - expected.topLeft();
    QVERIFY2(qAbs(off.x()) <= tolerance && qAbs(off.y()) <= tolerance,
             qPrintable(QStringLiteral("the box stands at %1, not within %2 pixels of %3 (the window at %4, the "
                                       "screen's usable area %5)")
                            .arg(describe(boxFrame))
                            .arg(tolerance)
                            .arg(describe(expected), describe(windowFrame), describe(area))));
}

QTEST_MAIN(AlertBoxTest)
#include "alert_box_qtest.moc"
