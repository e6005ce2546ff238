// The list of attention requests. Qt Test runs the functions in order, so the
// first one sees the list as the program starts.
#include "texts/gui/notifier.h"

#include "platform/gui/attention.h"

#include <QTest>
#include <QWidget>

class NotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRequestReplacesTheEmptyEntry();
    void requestsPileUpUntilKilled();
    void refusedRequestIsNotKept();
    void requestKeepsItsSettings();

private:
    int mBeeps = 0;
};

void NotifierTest::init()
{
    mBeeps = 0;
    platform::setBeeper([this] { ++mBeeps; });
}

void NotifierTest::cleanup()
{
    platform::setBeeper({});
}

void NotifierTest::firstRequestReplacesTheEmptyEntry()
{
    QCOMPARE(moNotifierModule::Notifier().size(), size_t(1));
    QVERIFY(!moNotifierModule::Notifier().front());

    QWidget window;
    window.show();
    moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    QCOMPARE(moNotifierModule::Notifier().size(), size_t(1));
    QVERIFY(moNotifierModule::Notifier().front());
    QVERIFY(moNotifierModule::Notifier().front()->isValid());
    QCOMPARE(mBeeps, 1);
    moNotifierModule::KillNotifiers();
    QVERIFY(moNotifierModule::Notifier().empty());
}

void NotifierTest::requestsPileUpUntilKilled()
{
    QWidget window;
    window.show();
    for (int i = 0; i < 3; ++i)
        moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    QCOMPARE(moNotifierModule::Notifier().size(), size_t(3));
    QCOMPARE(mBeeps, 3);
    for (const auto &request : moNotifierModule::Notifier())
        QVERIFY(request && request->isValid());
    moNotifierModule::KillNotifiers();
    QVERIFY(moNotifierModule::Notifier().empty());
}

void NotifierTest::refusedRequestIsNotKept()
{
    // No window to mark: the desktop refuses the request, which makes no
    // sound either.
    moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    QVERIFY(moNotifierModule::Notifier().empty());
    QCOMPARE(mBeeps, 0);

    QWidget hidden; // a window that is not shown cannot be marked either
    moNotifierModule::NewNotifier(QString(), true, true, true, 128);
    QVERIFY(moNotifierModule::Notifier().empty());
}

void NotifierTest::requestKeepsItsSettings()
{
    QWidget window;
    window.show();
    moNotifierModule::NewNotifier(QStringLiteral("Verification finished"), true, false, false, 128);
    QCOMPARE(moNotifierModule::Notifier().size(), size_t(1));
    const cNotificationRec &request = *moNotifierModule::Notifier().front();
    QCOMPARE(request.message(), QStringLiteral("Verification finished"));
    QVERIFY(request.mark());
    QVERIFY(!request.sound());
    QCOMPARE(mBeeps, 0); // no sound asked for
    moNotifierModule::KillNotifiers();
}

QTEST_MAIN(NotifierTest)
#include "notifier_qtest.moc"
