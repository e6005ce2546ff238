/*
 * Checks Dlg_Progress, a single progress window reached through instance(), which shows it on
 * creation and makes a fresh one after Close. UpdateStatus sets the status text and turns total
 * and current into the bar's percentage, or a busy bar when the total is not positive.
 * ShowCancelButton narrows or widens the cProgressBar to make room for Cancel, and a click on
 * Cancel, or Escape while it is shown, only sets the cancelled flag. cleanup closes the window
 * after each test, so each test's first instance() call gets a new window.
 */
#include "app/gui/progress_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class ProgressWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Close defers the deletion; sending DeferredDelete events destroys the window before the
        // next test calls instance().
        Dlg_Progress::instance()->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensShownWithItsLayout()
    {
        Dlg_Progress *window = Dlg_Progress::instance();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Progress"));
        QCOMPARE(window->size(), QSize(400, 64));
        QCOMPARE(window->ProgressBar1()->geometry(), QRect(16, 14, 364, 18));
        QCOMPARE(window->ST_Status()->text(), QStringLiteral(" "));
        QCOMPARE(window->ST_Status()->textFormat(), Qt::PlainText);
        QCOMPARE(window->PB_Cancel()->text(), QStringLiteral("Cancel"));
        // Before ShowCancelButton, Cancel sits at x 422, beyond the 400-wide window.
        QCOMPARE(window->PB_Cancel()->geometry(), QRect(422, 13, 90, 20));
        QVERIFY(!window->isCancelled());
    }

    void oneWindowUntilClosed()
    {
        // The QPointer turns null when the first window is deleted, which lets the test see the
        // deferred deletion happen.
        QPointer<Dlg_Progress> first = Dlg_Progress::instance();
        QCOMPARE(Dlg_Progress::instance(), first.data());
        first->PB_Cancel()->click();
        QVERIFY(first->isCancelled());

        // After Close, instance() makes a new, uncancelled window at once, even while the old one
        // still awaits deletion.
        first->Close();
        Dlg_Progress *second = Dlg_Progress::instance();
        QVERIFY(second != first.data());
        QVERIFY(!second->isCancelled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(Dlg_Progress::instance(), second);
    }

    void updateStatus_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("drawnPercent");
        // value is the exact Value, current / total * 100 with no clamp, so 150 of 100 gives 150,
        // while drawnPercent is what QProgressBar shows, clamped to 100.
        QTest::newRow("quarter") << qint64(200) << qint64(50) << 25.0 << 25;
        QTest::newRow("third, exact") << qint64(3) << qint64(1) << 1.0 / 3.0 * 100.0 << 33;
        QTest::newRow("above total") << qint64(100) << qint64(150) << 150.0 << 100;
        // Both counts exceed the 32-bit int range yet must still give 80 percent.
        QTest::newRow("large download") << qint64(5'000'000'000) << qint64(4'000'000'000) << 80.0 << 80;
    }

    void updateStatus()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, current);
        QFETCH(double, value);
        QFETCH(int, drawnPercent);
        Dlg_Progress *window = Dlg_Progress::instance();
        // The maximum is set to 100 first because a new window's bar starts busy, with a maximum
        // of 0.
        window->ProgressBar1()->setMaximumValue(100);
        window->UpdateStatus(QStringLiteral("Downloading <b>new</b> version..."), total, current);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Downloading <b>new</b> version..."));
        QCOMPARE(window->ProgressBar1()->Value(), value);
        QVERIFY(!window->ProgressBar1()->isBusy());
        const QProgressBar *bar = window->ProgressBar1();
        // The drawn percentage uses integer division over QProgressBar's own range; for 1 of 3 it
        // is 33.
        QCOMPARE(100 * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), drawnPercent);
    }

    void noTotalShowsABusyBar()
    {
        Dlg_Progress *window = Dlg_Progress::instance();
        // A new window's bar has the maximum 0, as the update check leaves it.
        QVERIFY(window->ProgressBar1()->isBusy());
        QCOMPARE(window->ProgressBar1()->maximum(), 0);

        window->ProgressBar1()->setMaximumValue(100);
        // Zero and negative totals both return the bar to busy, with a maximum of 0, whatever the
        // current value.
        for (qint64 total : {qint64(0), qint64(-5)}) {
            window->UpdateStatus(QStringLiteral("Waiting"), total, 10);
            QVERIFY(window->ProgressBar1()->isBusy());
            QCOMPARE(window->ProgressBar1()->maximum(), 0);
        }
        // A positive total leaves the busy state: 5 of 10 gives 50.
        window->UpdateStatus(QStringLiteral("Going"), 10, 5);
        QVERIFY(!window->ProgressBar1()->isBusy());
        QCOMPARE(window->ProgressBar1()->Value(), 50.0);
    }

    void callerSetsValuesDirectly()
    {
        cProgressBar *bar = Dlg_Progress::instance()->ProgressBar1();
        bar->setMaximumValue(3);
        bar->setValue(2);
        QCOMPARE(bar->MaximumValue(), 3);
        QCOMPARE(bar->Value(), 2.0);
        // Value 2 of a maximum of 3 is drawn as qRound(maximum * 2 / 3) in QProgressBar's range.
        QCOMPARE(bar->value(), qRound(bar->maximum() * 2.0 / 3.0));
    }

    void cancelButtonComesInAndGoes()
    {
        Dlg_Progress *window = Dlg_Progress::instance();
        for (int i = 0; i < 2; ++i) {
            // Shown twice to check that a second call neither moves the button nor narrows the bar
            // again.
            window->ShowCancelButton(true);
            QVERIFY(window->PB_Cancel()->isVisible());
            // Once shown, Cancel sits at the right of the bar's row and the bar narrows from 380
            // to 260, while the window stays 400 x 64.
            QCOMPARE(window->PB_Cancel()->geometry(), QRect(290, 13, 90, 20));
            QCOMPARE(window->ProgressBar1()->width(), 260);
        }
        QCOMPARE(window->ST_Status()->geometry(), QRect(16, 39, 364, 16));
        QCOMPARE(window->size(), QSize(400, 64));

        // Hiding Cancel gives the bar back its full 380 width.
        window->ShowCancelButton(false);
        QVERIFY(window->PB_Cancel()->isHidden());
        QCOMPARE(window->ProgressBar1()->width(), 380);
        QCOMPARE(window->size(), QSize(400, 64));
    }

    void cancelOnlySetsTheFlag()
    {
        Dlg_Progress *window = Dlg_Progress::instance();
        window->ShowCancelButton(true);
        window->ST_Status()->setText(QStringLiteral("Checking for updates..."));
        const QString title = window->windowTitle();
        // A click only sets the flag: a second click keeps it set, and the window, status text and
        // title stay as they were.
        QTest::mouseClick(window->PB_Cancel(), Qt::LeftButton);
        QVERIFY(window->isCancelled());
        QTest::mouseClick(window->PB_Cancel(), Qt::LeftButton);
        QVERIFY(window->isCancelled());
        QVERIFY(window->isVisible());
        QCOMPARE(Dlg_Progress::instance(), window);
        QCOMPARE(window->ST_Status()->text(), QStringLiteral("Checking for updates..."));
        QCOMPARE(window->windowTitle(), title);
    }

    void escapePressesAShownCancelButton()
    {
        Dlg_Progress *window = Dlg_Progress::instance();
        window->ShowCancelButton(false);
        // Escape does nothing while Cancel is hidden; once Cancel is shown, Escape presses it,
        // which sets the flag and keeps the window open.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isCancelled());
        window->ShowCancelButton(true);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isCancelled());
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_qtest.moc"
