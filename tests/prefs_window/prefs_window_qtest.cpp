// The preferences window as a whole: opening from the menu and the document
// toolbar, the panes, what the controls show of the settings, what OK writes
// (the settings and the preferences file), Cancel and Escape, Factory
// Settings, stored values the pop-ups do not offer, a failed save, the
// fitting of controls to their texts and Select All.

#include "prefs_test_support.h"

#include "app/gui/menu.h"
#include "app/prefs/main_settings.h"
#include "document/dlg_main.h"
#include "document/toolbar_main.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"
#include "support/tool_tips.h"
#include "texts/gui/email_field.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

using namespace prefstest;

namespace {

// The window that the next modal opening shows: seen, then cancelled, from
// inside its modal loop.
struct ModalOpening {
    // True when the window was visible at the moment the zero-delay timer fired, which can only
    // happen inside the modal loop that the triggered item starts.
    bool seen = false;
    // Holds whether the window blocked the whole application (Qt::ApplicationModal) rather than
    // only a parent window.
    bool modal = false;
    // True when the window has no parent widget, so it is a top-level window of its own and not
    // attached to the document window.
    bool parentless = false;
    // The pane index seen from inside the loop; the -1 start value stays if the timer never ran,
    // so a check such as QCOMPARE(page, 0) fails rather than passing by accident.
    int page = -1;
};

// Must be called before the item is triggered, because the trigger does not return until the
// window closes; the struct is captured by reference, so it must outlive the timer, which here
// fires before the trigger returns.
void cancelWhenShown(ModalOpening &opening)
{
    // A zero-delay single shot runs at the next pass of an event loop, and the only loop running
    // after the trigger is the window's own modal one, so the snapshot is taken while the window
    // is up.
    QTimer::singleShot(0, [&opening] {
        Dlg_Prefs *window = Dlg_Prefs::implicitInstance();
        opening.seen = window->isVisible();
        opening.modal = window->windowModality() == Qt::ApplicationModal;
        opening.parentless = window->parentWidget() == nullptr;
        opening.page = window->TabPanel1()->currentIndex();
        // Escape closes the window and ends its modal loop; without it the trigger call would not
        // return and the test would hang instead of failing.
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

} // namespace

// QtTest runs the private slots in declaration order, calling init before each one and cleanup
// after it; a slot named X_data supplies the rows that the slot X is then run with, once per row.
class PrefsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuItemAndToolbarButtonOpenTheWindowModally();
    void toolbarSwitchesThePanes();
    void controlsShowTheStoredSettings();
    void okWithoutChangesKeepsEverySetting();
    void okWritesEveryControlBackAndTheFile();
    void cancelAndEscapeWriteNothing();
    void factorySettingsSetTheFactoryValuesOnly();
    void factorySettingsThenCancelChangesNothing();
    void storedValuesWithoutARowOpenOnARowOkStores_data();
    void storedValuesWithoutARowOpenOnARowOkStores();
    void aRetryCountOutOfRangeKeepsServersRulesAndMethods();
    void numbersOutOfRangeInTheFileShowAsTheValuesInForce_data();
    void numbersOutOfRangeInTheFileShowAsTheValuesInForce();
    void aFailedSaveIsReportedAndTheSettingsStay();
    void returnPressesOkOutsideTheLists();
    void controlsAreFittedToTheirTexts();
    void selectAllFollowsTheFocusedField();
    void aFailureInAHandlerIsLoggedAndTheWindowGoesOn();
};

// Gives every test the same starting point: no recorded alerts and settings whose values differ
// from the factory ones, so a factory reset is always visible.
void PrefsWindowTest::init()
{
    // Alerts from earlier tests would otherwise be counted, as in the check that a failed save
    // shows exactly one.
    alerts().clear();
    setKnownSettings();
}

// A test that fails midway returns early and leaves its window shown; closing it here keeps the
// next test's openWindow from meeting it.
void PrefsWindowTest::cleanup()
{
    closeLeftWindows();
}

void PrefsWindowTest::menuItemAndToolbarButtonOpenTheWindowModally()
{
    // Two separate structs record the two openings, so the checks after the toolbar trigger cannot
    // pass on what the menu opening recorded.
    ModalOpening fromMenu;
    // The timer is scheduled first because the following trigger blocks in the modal loop until
    // Escape is pressed.
    cancelWhenShown(fromMenu);
    // The menu bar belongs to the document window, so this opens the window the way a user does
    // from the menu.
    Menu *bar = Menu::ofWindow(App()->VerifyDlg.data());
    QVERIFY(bar);
    // QVERIFY ends the test at once when the named item is missing, rather than crashing on a null
    // action.
    QAction *item = bar->item(QStringLiteral("EditPreferences"));
    QVERIFY(item);
    // Returns only after the scheduled Escape closes the window, so every field of fromMenu is
    // filled by the time the checks run.
    item->trigger();
    QVERIFY(fromMenu.seen);
    QVERIFY(fromMenu.modal);
    QVERIFY(fromMenu.parentless);
    // An opening from the menu always starts on the first pane, General.
    QCOMPARE(fromMenu.page, 0);

    ModalOpening fromToolbar;
    cancelWhenShown(fromToolbar);
    // The same checks through the document toolbar's button; the pane is not checked here because
    // the menu opening already covers it.
    App()->VerifyDlg->ToolbarMain()->PreferencesButton->trigger();
    QVERIFY(fromToolbar.seen);
    QVERIFY(fromToolbar.modal);
    QVERIFY(fromToolbar.parentless);

    // Each opening built its own window, and both are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once deferred deletions are flushed, no preferences window may remain among the top-level
    // widgets, which shows that each cancelled window was deleted and not kept for reuse.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Dlg_Prefs *>(widget));
}

void PrefsWindowTest::toolbarSwitchesThePanes()
{
    // QPointer becomes null when the window is deleted, which is what QTRY_VERIFY(!window) waits
    // for after Cancel.
    QPointer<Dlg_Prefs> window = openWindow();
    Toolbar_Prefs *toolbar = window->ToolbarPrefs();
    QCOMPARE(window->TabPanel1()->currentIndex(), 0);
    QVERIFY(toolbar->GeneralButton->isChecked());
    // The window that openWindow shows is the one the implicit-instance accessor hands back.
    QVERIFY(Dlg_Prefs::implicitInstance() == window.data());

    // Clicks the toolbar's widget for the action instead of triggering the action, so the real
    // mouse path to the pane switch is exercised.
    const auto press = [&](QAction *item) {
        QTest::mouseClick(toolbar->widgetForAction(item), Qt::LeftButton);
    };
    press(toolbar->RulesButton);
    // Pane indices follow the button order: General 0, Advanced 1, Rules 2.
    QCOMPARE(window->TabPanel1()->currentIndex(), 2);
    QVERIFY(toolbar->RulesButton->isChecked());
    QVERIFY(!toolbar->GeneralButton->isChecked());
    // Pressing the already checked button again keeps the Rules pane rather than toggling it off.
    press(toolbar->RulesButton);
    QCOMPARE(window->TabPanel1()->currentIndex(), 2);
    press(toolbar->AdvancedButton);
    QCOMPARE(window->TabPanel1()->currentIndex(), 1);
    // Only the current pane is visible: a control of Advanced shows and the rules list of the
    // Rules pane does not.
    QVERIFY(window->Radio_Dig()->isVisible());
    QVERIFY(!window->LB_Rules()->isVisible());
    // The buttons have no tool tips: none pops up their caption.
    for (QAction *item : {toolbar->GeneralButton, toolbar->AdvancedButton, toolbar->RulesButton})
        QCOMPARE(testenv::hoverToolTip(*toolbar, item), QString());

    // Cancelled on the Rules pane, the next opening shows General again.
    press(toolbar->RulesButton);
    QTest::mouseClick(window->PB_Cancel(), Qt::LeftButton);
    // Cancel deletes the window later, so QTRY_VERIFY polls until the QPointer clears.
    QTRY_VERIFY(!window);
    // A new window is built here, so the pane chosen before Cancel must not carry over.
    window = openWindow();
    QCOMPARE(window->TabPanel1()->currentIndex(), 0);
    QVERIFY(window->ToolbarPrefs()->GeneralButton->isChecked());
}

void PrefsWindowTest::controlsShowTheStoredSettings()
{
    // Lookup server 1 selects the custom DNS server radio and enables the server list.
    AppSettings()->Prefs_LookupServer = 1;
    // Each server row is an address and a "1" or "0" flag that the list shows as the check box in
    // column 2.
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("1")});
    AppSettings()->DNSServers.appendRow({QStringLiteral("192.0.2.7"), QStringLiteral("0")});
    // A rule row is a kind code, a text, a result code and an active flag; here 5 shows as "ends
    // with", result 0 as "Valid" and flag 1 as a checked box, while the next row maps 1 to
    // "doesn't contain" and "Bad".
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("5"), QStringLiteral("@example.com"), QStringLiteral("0"), QStringLiteral("1")});
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("1"), QStringLiteral(" spam "), QStringLiteral("1"), QStringLiteral("0")});
    Dlg_Prefs *window = openWindow();

    // The stored bandwidth maps to slider stops: 750 to 0, 500 to 25, 250 to 50, 125 to 75 and 1
    // to 100, so 500 gives 25.
    QCOMPARE(window->Slider_Bandwidth()->value(), 25);
    QCOMPARE(window->Popup_Connections()->currentText(), QStringLiteral("4"));
    // The time-out is stored in milliseconds and offered in seconds: 30000 shows as "30".
    QCOMPARE(window->Popup_TimeOut()->currentText(), QStringLiteral("30"));
    QCOMPARE(window->Popup_Retries()->currentText(), QStringLiteral("3"));
    QVERIFY(window->CK_CheckUpdatesAtLaunch()->isChecked());
    QVERIFY(!window->Radio_DefaultDNSServer()->isChecked());
    QVERIFY(window->Radio_CustomDNSServer()->isChecked());
    QVERIFY(window->LB_Servers_DNS()->isEnabled());
    QCOMPARE(rowTexts(window->LB_Servers_DNS(), {1}), QStringList({"127.0.0.53", "192.0.2.7"}));
    QVERIFY(window->LB_Servers_DNS()->cellCheck(0, 2));
    QVERIFY(!window->LB_Servers_DNS()->cellCheck(1, 2));

    // Lookup type 0 selects the Dig radio; 1 would select Internal.
    QVERIFY(window->Radio_Dig()->isChecked());
    QVERIFY(!window->Radio_Internal()->isChecked());
    // Internal stays enabled because the known settings mark internal lookup as available.
    QVERIFY(window->Radio_Internal()->isEnabled());
    QVERIFY(window->CK_HighestMXOnly()->isChecked());
    // The failure rule's pop-up rows stand for 2, -2 and 3 in that order, so the stored -2 selects
    // row 1.
    QCOMPARE(window->Popup_LookupFailureRule()->currentIndex(), 1);
    QVERIFY(window->CK_RCPT()->isChecked());
    // The sender field is enabled only while RCPT is checked; the factory test shows it disabled
    // with RCPT off.
    QVERIFY(window->ED_SenderEmail()->isEnabled());
    QCOMPARE(window->ED_SenderEmail()->text(), QStringLiteral("checker@example.org"));
    QVERIFY(window->CK_VRFY()->isChecked());
    QVERIFY(!window->CK_RSET()->isChecked());
    QCOMPARE(window->Popup_Group()->currentText(), QStringLiteral("50"));
    QVERIFY(window->CK_CustomHelo()->isChecked());
    QVERIFY(window->ED_CustomHelo()->isEnabled());
    QCOMPARE(window->ED_CustomHelo()->text(), QStringLiteral("mail.example.org"));
    QVERIFY(!window->CK_SaveConnectionLog()->isChecked());

    cEditableList *rules = window->LB_Rules();
    QCOMPARE(rowTexts(rules, {1, 2, 3}),
             QStringList({"ends with|@example.com|Valid", "doesn't contain| spam |Bad"}));
    QVERIFY(rules->cellCheck(0, 4));
    QVERIFY(!rules->cellCheck(1, 4));
    // One active and one inactive rule make the Activate All box partly checked.
    QCOMPARE(window->CK_ActivateAllRules()->checkState(), Qt::PartiallyChecked);
    // Each list ends with its add row; the last stored row is selected.
    QCOMPARE(rules->rowTag(2), QStringLiteral("1"));
    QCOMPARE(rules->selectedListRow(), 1);
    QCOMPARE(window->LB_Servers_DNS()->selectedListRow(), 1);
    // The opening flag is cleared by the time the window is shown, so later control changes count
    // as the user's.
    QVERIFY(!window->isOpening);
}

void PrefsWindowTest::okWithoutChangesKeepsEverySetting()
{
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("0")});
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("4"), QStringLiteral("info@"), QStringLiteral("1"), QStringLiteral("1")});
    QPointer<Dlg_Prefs> window = openWindow();
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    // OK closes the window and deletes it later, so the checks wait until the QPointer clears.
    QTRY_VERIFY(!window);

    const MainSettings &main = *AppSettings();
    QCOMPARE(main.Prefs_Bandwidth, 500);
    QCOMPARE(main.Prefs_MaxConnections, 4);
    QCOMPARE(main.Prefs_VerifierTimeOut, 30000);
    QCOMPARE(main.Prefs_VerifierRetries, 3);
    QCOMPARE(main.Prefs_LookupServer, 0);
    QCOMPARE(main.Prefs_LookupType, 0);
    QCOMPARE(main.Prefs_LookupFailureRule, -2);
    QCOMPARE(main.Prefs_HighestMXOnly, 1);
    QCOMPARE(main.Prefs_TryVRFY, 1);
    QCOMPARE(main.Prefs_TryRCPT, 1);
    QCOMPARE(main.Prefs_TryRSET, 0);
    QCOMPARE(main.Prefs_Group, 50);
    QCOMPARE(main.Prefs_SenderEmail, QStringLiteral("checker@example.org"));
    QCOMPARE(main.Prefs_UseCustomHelo, 1);
    QCOMPARE(main.Prefs_CustomHeloStr, QStringLiteral("mail.example.org"));
    QCOMPARE(main.Prefs_SaveConnectionLog, 0);
    QCOMPARE(main.Prefs_CheckForUpdatesAtLaunch, 1);
    // Table rows count from 1: one stored server gives a row bound of 1, and cell(1, 2) reads that
    // row's flag.
    QCOMPARE(main.DNSServers.rowBound(), 1);
    QCOMPARE(main.DNSServers.cell(1, 2), QStringLiteral("0"));
    // The rule is written back unchanged as a single tab-separated line of its four fields.
    QCOMPARE(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")),
             QStringList({QStringLiteral("\\Custom_Rules=\t4\tinfo@\t1\t1")}));
}

void PrefsWindowTest::okWritesEveryControlBackAndTheFile()
{
    // A value of -1 shows the update box unchecked; the click below turns it on, so 1 must be
    // written.
    AppSettings()->Prefs_CheckForUpdatesAtLaunch = -1;
    Dlg_Prefs *window = openWindow();
    QVERIFY(!window->CK_CheckUpdatesAtLaunch()->isChecked());
    // Slider stop 75 stands for a bandwidth of 125.
    window->Slider_Bandwidth()->setValue(75);
    window->Popup_Connections()->setCurrentIndex(13); // "25"
    // Seconds are written back times 1000, so "45" becomes VerifierTimeOut 45000.
    window->Popup_TimeOut()->setCurrentIndex(6);      // "45"
    window->Popup_Retries()->setCurrentIndex(9);      // "10"
    // A real mouse click on the box, rather than click(), so the click area of the check box is
    // exercised as well.
    QTest::mouseClick(window->CK_CheckUpdatesAtLaunch(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    window->Radio_CustomDNSServer()->click();
    window->Radio_Internal()->click();
    window->CK_HighestMXOnly()->click();
    // Row 2 of the failure-rule pop-up stands for 3.
    window->Popup_LookupFailureRule()->setCurrentIndex(2);
    window->CK_VRFY()->click();
    window->CK_RSET()->click();
    window->Popup_Group()->setCurrentIndex(9); // "250"
    window->ED_SenderEmail()->setText(QStringLiteral("me@example.net"));
    window->ED_CustomHelo()->setText(QStringLiteral("[192.0.2.1]"));
    window->CK_SaveConnectionLog()->click();
    // The raw pointer cannot show deletion, so a QPointer is taken before OK.
    QPointer<Dlg_Prefs> guard(window);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!guard);

    // Each setting is written as its key, "=", a tab and its value.
    const QStringList expected = {
        "Bandwidth=\t125",       "MaxConnections=\t25",   "VerifierTimeOut=\t45000", "VerifierRetries=\t10",
        "LookupServer=\t1",      "LookupType=\t1",        "LookupFailureRule=\t3",   "HighestMXOnly=\t0",
        "TryVRFY=\t0",           "TryRCPT=\t1",           "TryRSET=\t1",             "Group=\t250",
        "SenderEmail=\tme@example.net", "UseCustomHelo=\t1", "CustomHeloStr=\t[192.0.2.1]",
        "SaveConnectionLog=\t1", "CheckForUpdatesAtLaunch=\t1",
    };
    const QStringList lines = prefsFileLines();
    for (const QString &line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line));
    // The settings lines keep their order in the file, then the two tables.
    QVERIFY(lines.indexOf(QStringLiteral("Bandwidth=\t125")) < lines.indexOf(QStringLiteral("Group=\t250")));
    // The known settings leave both tables empty, so the file has no table lines at all.
    QVERIFY(prefsFileLinesOf(QStringLiteral("\\DNS_Servers=")).isEmpty());
    QVERIFY(prefsFileLinesOf(QStringLiteral("\\Custom_Rules=")).isEmpty());
    // OK updates the settings in memory as well as the file.
    QCOMPARE(AppSettings()->Prefs_VerifierTimeOut, 45000);
    QCOMPARE(AppSettings()->Prefs_CustomHeloStr, QStringLiteral("[192.0.2.1]"));
}

void PrefsWindowTest::cancelAndEscapeWriteNothing()
{
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("0"), QStringLiteral("abuse"), QStringLiteral("1"), QStringLiteral("1")});
    // Saving first puts known content in the file, so the byte comparison shows that neither way
    // of closing wrote to it.
    QVERIFY(AppSettings()->Prefs_Save());
    const QByteArray before = prefsFileBytes();

    // The same edits run twice: first closed with Cancel, then with Escape.
    for (const bool escape : {false, true}) {
        QPointer<Dlg_Prefs> window = openWindow();
        window->Popup_Connections()->setCurrentIndex(0);
        window->ED_SenderEmail()->setText(QStringLiteral("other@example.com"));
        window->CK_CustomHelo()->click();
        window->Radio_CustomDNSServer()->click();
        // The DNS list starts empty, so row 0 is its add row and clicking its button at x 10 adds
        // a server, giving two rows.
        clickButton(window->LB_Servers_DNS(), 0); // adds a server
        QCOMPARE(window->LB_Servers_DNS()->rowCount(), 2);
        // Factory Settings is pressed as well, so its changes must also be dropped.
        window->PB_Defaults()->click();
        window->ToolbarPrefs()->RulesButton->trigger();
        // The one stored rule is row 0 here, so its button removes it and only the add row is
        // left.
        clickButton(window->LB_Rules(), 0); // removes the rule
        QCOMPARE(window->LB_Rules()->rowCount(), 1);
        // Escape goes to the focused sender field, so it must reach the window from a child
        // control.
        if (escape)
            QTest::keyClick(window->ED_SenderEmail(), Qt::Key_Escape);
        else
            QTest::mouseClick(window->PB_Cancel(), Qt::LeftButton);
        QTRY_VERIFY(!window);
        QCOMPARE(AppSettings()->Prefs_MaxConnections, 4);
        QCOMPARE(AppSettings()->Prefs_SenderEmail, QStringLiteral("checker@example.org"));
        QCOMPARE(AppSettings()->Prefs_UseCustomHelo, 1);
        QCOMPARE(AppSettings()->Prefs_LookupFailureRule, -2);
        // Neither the stored rule nor the added server survives into the settings, and the file
        // bytes stay the same.
        QCOMPARE(AppSettings()->CustomRules.rowBound(), 1);
        QCOMPARE(AppSettings()->DNSServers.rowBound(), 0);
        QCOMPARE(prefsFileBytes(), before);
    }
}

void PrefsWindowTest::factorySettingsSetTheFactoryValuesOnly()
{
    AppSettings()->Prefs_LookupServer = 1;
    AppSettings()->Prefs_TryRCPT = 0;
    AppSettings()->Prefs_TryVRFY = 1;
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("1")});
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("2"), QStringLiteral("x@y.z"), QStringLiteral("1"), QStringLiteral("0")});
    QPointer<Dlg_Prefs> window = openWindow();
    // RCPT is off, so the sender field starts disabled; Factory Settings turns RCPT on and enables
    // it.
    QVERIFY(!window->ED_SenderEmail()->isEnabled());
    QTest::mouseClick(window->PB_Defaults(), Qt::LeftButton);

    // Factory values as the window shows them: slider stop 100, 10 connections, a 5-second
    // time-out and 1 retry.
    QCOMPARE(window->Slider_Bandwidth()->value(), 100);
    QCOMPARE(window->Popup_Connections()->currentText(), QStringLiteral("10"));
    QCOMPARE(window->Popup_TimeOut()->currentText(), QStringLiteral("5"));
    QCOMPARE(window->Popup_Retries()->currentText(), QStringLiteral("1"));
    QVERIFY(window->CK_SaveConnectionLog()->isChecked());
    QVERIFY(window->Radio_DefaultDNSServer()->isChecked());
    QVERIFY(!window->Radio_CustomDNSServer()->isChecked());
    QVERIFY(!window->LB_Servers_DNS()->isEnabled());
    // Factory Settings only switches back to the default server; the server row stays in the list,
    // now disabled.
    QCOMPARE(window->LB_Servers_DNS()->rowCount(), 2); // the server stays
    QVERIFY(window->Radio_Internal()->isChecked());
    QCOMPARE(window->Popup_LookupFailureRule()->currentText(), Multilingua::kBad());
    QVERIFY(!window->CK_HighestMXOnly()->isChecked());
    QVERIFY(!window->CK_VRFY()->isChecked());
    QVERIFY(window->CK_RCPT()->isChecked());
    QVERIFY(window->ED_SenderEmail()->isEnabled());
    QVERIFY(window->CK_RSET()->isChecked());
    QCOMPARE(window->Popup_Group()->currentText(), QStringLiteral("10"));
    QVERIFY(!window->CK_CustomHelo()->isChecked());
    QVERIFY(!window->ED_CustomHelo()->isEnabled());
    QVERIFY(window->CK_CheckUpdatesAtLaunch()->isChecked());
    // Left alone: the sender, the HELO text and both lists.
    QCOMPARE(window->ED_SenderEmail()->text(), QStringLiteral("checker@example.org"));
    QCOMPARE(window->ED_CustomHelo()->text(), QStringLiteral("mail.example.org"));
    QCOMPARE(window->LB_Rules()->rowCount(), 2);
    // Factory Settings changes the controls only; the window stays open until OK or Cancel.
    QVERIFY(window->isVisible());

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    const MainSettings &main = *AppSettings();
    // The factory failure rule is stored as -2, the value the pop-up shows as Bad.
    QCOMPARE(main.Prefs_LookupFailureRule, -2);
    QCOMPARE(main.Prefs_CheckForUpdatesAtLaunch, 1);
    QCOMPARE(main.Prefs_LookupType, 1);
    // Slider stop 100 is stored as a bandwidth of 1.
    QCOMPARE(main.Prefs_Bandwidth, 1);
    QCOMPARE(main.Prefs_LookupServer, 0);
    // The rows of a disabled list are still saved by OK.
    QCOMPARE(main.DNSServers.rowBound(), 1); // saved from the disabled list
    QCOMPARE(main.CustomRules.rowBound(), 1);
    QCOMPARE(main.Prefs_UseCustomHelo, 0);
    QCOMPARE(main.Prefs_CustomHeloStr, QStringLiteral("mail.example.org"));
}

void PrefsWindowTest::factorySettingsThenCancelChangesNothing()
{
    // With internal lookup unavailable the Internal radio is disabled, so Factory Settings chooses
    // Dig.
    AppSettings()->Prefs_InternalLookupAvailable = false;
    AppSettings()->Prefs_LookupType = 1;
    QVERIFY(AppSettings()->Prefs_Save());
    const QByteArray before = prefsFileBytes();
    QPointer<Dlg_Prefs> window = openWindow();
    QVERIFY(!window->Radio_Internal()->isEnabled());
    window->PB_Defaults()->click();
    QVERIFY(window->Radio_Dig()->isChecked());
    window->PB_Cancel()->click();
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->Prefs_LookupType, 1);
    QCOMPARE(AppSettings()->Prefs_Bandwidth, 500);
    QCOMPARE(prefsFileBytes(), before);
}

// Each row stores a value that no control offers; afterOk is what OK writes back, such as a 7000
// ms time-out becoming 5000 and -4 retries becoming 1.
void PrefsWindowTest::storedValuesWithoutARowOpenOnARowOkStores_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("afterOk");
    QTest::newRow("bandwidth 0") << "Bandwidth" << qint64(0) << qint64(1);
    QTest::newRow("bandwidth 300") << "Bandwidth" << qint64(300) << qint64(1);
    QTest::newRow("time-out 7000") << "VerifierTimeOut" << qint64(7000) << qint64(5000);
    QTest::newRow("connections 11") << "MaxConnections" << qint64(11) << qint64(10);
    QTest::newRow("group 30") << "Group" << qint64(30) << qint64(10);
    QTest::newRow("lookup failure 7") << "LookupFailureRule" << qint64(7) << qint64(2);
    QTest::newRow("retries 0") << "VerifierRetries" << qint64(0) << qint64(1);
    QTest::newRow("retries 15") << "VerifierRetries" << qint64(15) << qint64(10);
    QTest::newRow("retries -4") << "VerifierRetries" << qint64(-4) << qint64(1);
    QTest::newRow("highest MX 2") << "HighestMXOnly" << qint64(2) << qint64(0);
    QTest::newRow("log -1") << "SaveConnectionLog" << qint64(-1) << qint64(0);
    QTest::newRow("update check never asked") << "CheckForUpdatesAtLaunch" << qint64(-1) << qint64(0);
    QTest::newRow("lookup server 2") << "LookupServer" << qint64(2) << qint64(0);
    QTest::newRow("lookup type 5") << "LookupType" << qint64(5) << qint64(0);
}

void PrefsWindowTest::storedValuesWithoutARowOpenOnARowOkStores()
{
    QFETCH(QString, setting);
    QFETCH(qint64, stored);
    QFETCH(qint64, afterOk);
    MainSettings &main = *AppSettings();
    // Maps each name to the member's address, so one row sets and later reads its own setting;
    // every row uses a key listed here.
    const QHash<QString, qint64 *> settings = {
        {"Bandwidth", &main.Prefs_Bandwidth},
        {"VerifierTimeOut", &main.Prefs_VerifierTimeOut},
        {"MaxConnections", &main.Prefs_MaxConnections},
        {"Group", &main.Prefs_Group},
        {"LookupFailureRule", &main.Prefs_LookupFailureRule},
        {"VerifierRetries", &main.Prefs_VerifierRetries},
        {"HighestMXOnly", &main.Prefs_HighestMXOnly},
        {"SaveConnectionLog", &main.Prefs_SaveConnectionLog},
        {"CheckForUpdatesAtLaunch", &main.Prefs_CheckForUpdatesAtLaunch},
        {"LookupServer", &main.Prefs_LookupServer},
        {"LookupType", &main.Prefs_LookupType},
    };
    *settings.value(setting) = stored;
    QPointer<Dlg_Prefs> window = openWindow();
    // The window must finish opening even though the stored value matches no option.
    QVERIFY(!window->isOpening);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(*settings.value(setting), afterOk);
    // The file then holds exactly one line for the key, carrying the value that OK stored.
    QCOMPARE(prefsFileLinesOf(setting + u'='), QStringList(setting + QStringLiteral("=\t") + QString::number(afterOk)));
}

// A value the window cannot show must not stop it from showing the rest:
// otherwise OK would store empty lists and no verification method.
void PrefsWindowTest::aRetryCountOutOfRangeKeepsServersRulesAndMethods()
{
    // 50 retries is above the pop-up's highest entry, 10, which is what the window shows.
    AppSettings()->Prefs_VerifierRetries = 50;
    AppSettings()->Prefs_TryVRFY = 0;
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("1")});
    AppSettings()->CustomRules.appendRow(
        {QStringLiteral("5"), QStringLiteral("@example.com"), QStringLiteral("0"), QStringLiteral("1")});
    QPointer<Dlg_Prefs> window = openWindow();
    QCOMPARE(window->Popup_Retries()->currentText(), QStringLiteral("10"));
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->Prefs_VerifierRetries, 10);
    // OK keeps RCPT, the sender, the server and the rule, because the rest of the window was still
    // filled in despite the retry count.
    QCOMPARE(AppSettings()->Prefs_TryRCPT, 1);
    QCOMPARE(AppSettings()->Prefs_SenderEmail, QStringLiteral("checker@example.org"));
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 1);
    QCOMPARE(AppSettings()->CustomRules.rowBound(), 1);
    QCOMPARE(AppSettings()->CustomRules.cell(1, 2), QStringLiteral("@example.com"));
}

void PrefsWindowTest::numbersOutOfRangeInTheFileShowAsTheValuesInForce_data()
{
    // The value column is raw bytes because it is written into the file just as it stands.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value");
    // Five numeric keys times three values make fifteen rows, named like "Group=-5"; the three
    // rows below add one value each for other keys.
    for (const char *key : {"MaxConnections", "VerifierTimeOut", "VerifierRetries", "Group", "Bandwidth"}) {
        for (const char *value : {"0", "-5", "200000"})
            QTest::addRow("%s=%s", key, value) << QString::fromLatin1(key) << QByteArray(value);
    }
    QTest::newRow("LookupFailureRule=0") << "LookupFailureRule" << QByteArray("0");
    QTest::newRow("UseCustomHelo=2") << "UseCustomHelo" << QByteArray("2");
    QTest::newRow("HighestMXOnly=-5") << "HighestMXOnly" << QByteArray("-5");
}

// A hand-edited file: what the window shows is what a run uses, and what OK
// stores is a value the window offers.
void PrefsWindowTest::numbersOutOfRangeInTheFileShowAsTheValuesInForce()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    MainSettings &main = *AppSettings();
    // Pointers to members, so the same key picks out the member on the live settings object both
    // after loading and in the default lookup.
    const QHash<QString, qint64 MainSettings::*> members = {
        {"MaxConnections", &MainSettings::Prefs_MaxConnections},
        {"VerifierTimeOut", &MainSettings::Prefs_VerifierTimeOut},
        {"VerifierRetries", &MainSettings::Prefs_VerifierRetries},
        {"Group", &MainSettings::Prefs_Group},
        {"Bandwidth", &MainSettings::Prefs_Bandwidth},
        {"LookupFailureRule", &MainSettings::Prefs_LookupFailureRule},
        {"UseCustomHelo", &MainSettings::Prefs_UseCustomHelo},
        {"HighestMXOnly", &MainSettings::Prefs_HighestMXOnly},
    };
    qint64 MainSettings::*member = members.value(key);
    // Saving first writes a line for every key, so the loop below finds the key's line to replace.
    QVERIFY(main.Prefs_Save());
    QByteArray content;
    // Rebuilds the file line by line, putting the raw value in place of the key's line and copying
    // every other line as it was.
    for (const QString &line : prefsFileLines())
        content += (line.startsWith(key + QStringLiteral("=\t")) ? key.toLatin1() + "=\t" + value : line.toUtf8()) + '\n';
    QFile file(main.Prefs_FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // Reloading makes the settings take the file's value, whatever the loader does with it.
    main.Prefs_Load();

    // Read after loading, so it is the value a run would use, not the raw text of the file.
    const qint64 inForce = main.*member;
    QPointer<Dlg_Prefs> window = openWindow();
    // The number each control shows, in the setting's unit.
    const QHash<QString, std::function<qint64()>> shown = {
        {"MaxConnections", [&] { return window->Popup_Connections()->currentText().toLongLong(); }},
        {"VerifierTimeOut", [&] { return window->Popup_TimeOut()->currentText().toLongLong() * 1000; }},
        {"VerifierRetries", [&] { return window->Popup_Retries()->currentText().toLongLong(); }},
        {"Group", [&] { return window->Popup_Group()->currentText().toLongLong(); }},
        {"Bandwidth",
         [&] { return QHash<int, qint64>{{0, 750}, {25, 500}, {50, 250}, {75, 125}, {100, 1}}.value(
                   window->Slider_Bandwidth()->value(), -1); }},
        {"LookupFailureRule",
         [&] { return QList<qint64>{2, -2, 3}.value(window->Popup_LookupFailureRule()->currentIndex(), -1); }},
        {"UseCustomHelo", [&] { return qint64(window->CK_CustomHelo()->isChecked()); }},
        {"HighestMXOnly", [&] { return qint64(window->CK_HighestMXOnly()->isChecked()); }},
    };
    // The control shows exactly the value in force, converted to the setting's unit.
    QCOMPARE(shown.value(key)(), inForce);
    // Every out-of-range value in these rows is in force as the setting's default number.
    QCOMPARE(inForce, main.Prefs_DefaultNumber(member).value());

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    // OK writes the value in force back, replacing the raw text that was put in the file.
    QCOMPARE(prefsFileLinesOf(key + u'='), QStringList(key + QStringLiteral("=\t") + QString::number(inForce)));
}

void PrefsWindowTest::aFailedSaveIsReportedAndTheSettingsStay()
{
    // The real folder is kept so that it can be put back once the window is closed.
    const QString folder = AppSettings()->Folder_Prefs;
    // A folder below a plain file cannot be written, even by root.
    const QString blocker = QDir::home().filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The preferences folder now sits below the plain file, so saving into it fails.
    AppSettings()->Folder_Prefs = blocker + QStringLiteral("/prefs");

    QPointer<Dlg_Prefs> window = openWindow();
    // Row 0 of the connections pop-up is 1, the value checked at the end.
    window->Popup_Connections()->setCurrentIndex(0);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    // The window closes even though the save failed.
    QTRY_VERIFY(!window);
    // Restored before the checks, so a failing check does not leave later tests saving into the
    // blocked path.
    AppSettings()->Folder_Prefs = folder;

    // The silent presenter answers at once and records the alert, so the test can check that
    // exactly one was shown.
    QCOMPARE(alerts().size(), 1);
    QCOMPARE(alerts().first().message, GenericErrors::kError_PrefsNotSaved());
    QVERIFY(alerts().first().explanation.contains(blocker));
    // The failed save does not undo the change in memory: the setting keeps the value chosen in
    // the window.
    QCOMPARE(AppSettings()->Prefs_MaxConnections, 1);
}

void PrefsWindowTest::returnPressesOkOutsideTheLists()
{
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    window->ED_SenderEmail()->setFocus();
    QTest::keyClicks(window->ED_SenderEmail(), QStringLiteral(".uk"));
    // Return in a line edit outside the lists acts as OK and closes the window, storing the edited
    // text.
    QTest::keyClick(window->ED_SenderEmail(), Qt::Key_Return);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->Prefs_SenderEmail, QStringLiteral("checker@example.org.uk"));
}

void PrefsWindowTest::controlsAreFittedToTheirTexts()
{
    // An empty sender keeps a long address from widening the field, so the measured positions
    // depend only on the layout.
    AppSettings()->Prefs_SenderEmail.clear();
    Dlg_Prefs *window = openWindow();
    // Wide fields end 20 pixels inside the window's design width.
    const int windowRight = Dlg_Prefs::kDesignWidth - 20;
    const auto right = [](const QWidget *control) { return control->x() + control->width(); };
    QCOMPARE(right(window->LB_Servers_DNS()), windowRight);
    QCOMPARE(right(window->ED_SenderEmail()), windowRight);
    QCOMPARE(right(window->ED_CustomHelo()), windowRight);
    // A field starts a fixed gap after the control before it: 10 pixels after the custom DNS radio
    // and 5 after the others.
    QCOMPARE(window->LB_Servers_DNS()->x(), right(window->Radio_CustomDNSServer()) + 10);
    QCOMPARE(window->Radio_Internal()->x(), right(window->Radio_Dig()) + 5);
    QCOMPARE(window->ED_SenderEmail()->x(), right(window->ST_SenderEmail()) + 5);
    QCOMPARE(window->Popup_LookupFailureRule()->x(), right(window->ST_OnLookupFailureMarkAddressAs()) + 5);
    const QPushButton *defaults = window->PB_Defaults();
    // The caption is measured with the application's own text measurer, and its point size is
    // truncated to an int.
    const int caption = reDevuvod::Graph_GetTextSizeinPixels(defaults->text(), defaults->font().family(),
                                                             int(defaults->font().pointSizeF()), false);
    // The Factory Settings button is at least 40 pixels wider than its caption.
    QVERIFY(defaults->width() >= caption + 40);
    // No caption is cut: each control is at least as wide as it asks to be.
    for (const QWidget *control : {static_cast<const QWidget *>(window->Radio_CustomDNSServer()),
                                   static_cast<const QWidget *>(window->Radio_Dig()),
                                   static_cast<const QWidget *>(window->CK_CustomHelo())})
        QVERIFY(control->width() >= control->sizeHint().width());
}

void PrefsWindowTest::selectAllFollowsTheFocusedField()
{
    AppSettings()->Prefs_SenderEmail.clear();
    Dlg_Prefs *window = openWindow();
    // Activating the window lets setFocus take effect, which the focus checks below wait for.
    window->activateWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    QAction *selectAll = window->EditSelectAllMenu();
    QVERIFY(selectAll);
    // Select All uses the platform's standard shortcut.
    QCOMPARE(selectAll->shortcut(), QKeySequence(QKeySequence::SelectAll));

    EmailField *sender = window->ED_SenderEmail();
    sender->setFocus();
    QTRY_VERIFY(sender->hasFocus());
    // An empty field leaves nothing to select, so Select All is disabled.
    QVERIFY(!selectAll->isEnabled());
    QTest::keyClicks(sender, QStringLiteral("me@example.com"));
    QVERIFY(selectAll->isEnabled());
    // Moving the cursor to 2 first shows that Select All selects the whole address and not just
    // the text from the cursor on.
    sender->setCursorPosition(2);
    // Runs the handler by its menu name; value_or(false) makes a name with no handler fail the
    // check.
    QVERIFY(window->menuHandlers().run(QStringLiteral("EditSelectAllMenu")).value_or(false));
    QCOMPARE(sender->selectedText(), QStringLiteral("me@example.com"));

    window->ToolbarPrefs()->RulesButton->trigger();
    window->LB_Rules()->setFocus();
    QTRY_VERIFY(window->LB_Rules()->hasFocus());
    QVERIFY(!selectAll->isEnabled()); // a list with one selected row at most
}

void PrefsWindowTest::aFailureInAHandlerIsLoggedAndTheWindowGoesOn()
{
    Dlg_Prefs *window = openWindow();
    // Counted before the failure, so exactly one new log line can be checked for.
    const qsizetype logged = errorLogLines().size();
    // The toolbar's handler without an item: a nil-object failure, which
    // the application's handler logs; the window stays usable.
    Q_EMIT window->ToolbarPrefs()->Pressed(nullptr);
    const QStringList lines = errorLogLines();
    // The failure adds exactly one line, tagged as an unhandled exception in an event.
    QCOMPARE(lines.size(), logged + 1);
    QVERIFY(lines.last().contains(QStringLiteral("[Main] UnhandledException (event)")));
    QVERIFY(window->isVisible());
    // The window still switches panes after the failure.
    window->ToolbarPrefs()->RulesButton->trigger();
    QCOMPARE(window->TabPanel1()->currentIndex(), 2);
}

// The expanded main runs the real Main launch, with alerts, the system log and URL opening
// silenced, before making the test object and running it.
CORVANE_PREFS_TEST_MAIN(PrefsWindowTest)
#include "prefs_window_qtest.moc"
