// The panes' own behaviour: the bandwidth slider's five positions, the
// pop-up menus' rows, the DNS radios and the server list, the verification
// methods that keep one of them on, the sender and HELO fields (one line, no
// control characters, a HELO name that can be sent).

#include "prefs_test_support.h"

#include "app/prefs/main_settings.h"
#include "prefs_window/toolbar_prefs.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace prefstest;

namespace {

QStringList itemsOf(const QComboBox *popup)
{
    QStringList items;
    for (int row = 0; row < popup->count(); ++row)
        items.append(popup->itemText(row));
    return items;
}

// Presses 8 pixels in from the left edge at half the height, so the click lands near the box's
// indicator whatever the box's width, rather than at a centre that may fall beyond its label.
void clickBox(QAbstractButton *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after each one; a slot
// ending in _data supplies the rows its namesake runs once per row.
class PrefsPanesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void theSliderRestsOnFivePositions_data();
    void theSliderRestsOnFivePositions();
    void theSliderIsMovedWithTheMouse();
    void popUpMenusOfferTheirRows();
    void theServerListFollowsTheRadios();
    void theServerGroupSaysTheInternalLookupIgnoresIt();
    void oneVerificationMethodStaysOn_data();
    void oneVerificationMethodStaysOn();
    void bothMethodsStoredOffOpenAsTheyAre();
    void theSenderIsCutAtItsFirstControlCharacter_data();
    void theSenderIsCutAtItsFirstControlCharacter();
    void typedKeysOutsideAnAddressAreRefused();
    void theHeloFieldFollowsItsBoxAndTakesOneLine();
    void aHeloNameThatCannotBeSentIsMarked_data();
    void aHeloNameThatCannotBeSentIsMarked();
};

// Puts the settings into one known state before every test, so each opened window starts alike;
// tests change only the fields they need, and must do so before openWindow.
void PrefsPanesTest::init()
{
    setKnownSettings();
}

// Closes any window a test left open, such as the tests that never press OK, so the next test does
// not find it.
void PrefsPanesTest::cleanup()
{
    closeLeftWindows();
}

// Each row is a value handed to the slider and the stop it must settle on. The pairs pin every
// boundary: 11 falls back to 0 while 12 goes up to 25, and 36 stays at 25 while 37 reaches 50, so
// the step up comes at 12 of each 25-wide band. The row 25 checks that an exact stop is left
// alone.
void PrefsPanesTest::theSliderRestsOnFivePositions_data()
{
    QTest::addColumn<int>("released");
    QTest::addColumn<int>("position");
    const int table[][2] = {{0, 0},   {11, 0},  {12, 25}, {36, 25}, {37, 50},  {61, 50},
                            {62, 75}, {86, 75}, {87, 100}, {100, 100}, {25, 25}};
    for (const auto &row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

// The value is set by code, not by the mouse, so the snapping must happen on any value change, not
// only on release.
void PrefsPanesTest::theSliderRestsOnFivePositions()
{
    QFETCH(int, released);
    QFETCH(int, position);
    Dlg_Prefs *window = openWindow();
    QSlider *slider = window->Slider_Bandwidth();
    slider->setValue(released);
    QCOMPARE(slider->value(), position);
}

void PrefsPanesTest::theSliderIsMovedWithTheMouse()
{
    // A stored bandwidth of 1 must open the slider at 100.
    AppSettings()->Prefs_Bandwidth = 1;
    QPointer<Dlg_Prefs> window = openWindow();
    QSlider *slider = window->Slider_Bandwidth();
    QCOMPARE(slider->value(), 100);
    QCOMPARE(slider->singleStep(), 25);
    QCOMPARE(slider->pageStep(), 25);
    // With tracking off the slider's value changes only when the handle is let go, so the drag
    // below is judged by where it is released.
    QVERIFY(!slider->hasTracking());
    // The handle dragged to a little left of the middle and let go there.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = handle.center();
    // 45% of the width lies between the 37 and 61 boundaries in the table above, so the release
    // must snap to 50.
    const QPoint to(slider->width() * 45 / 100, from.y());
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    // Eight intermediate moves make the slider see a drag, not a single jump from press to
    // release.
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(slider, from + (to - from) * i / 8);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(slider->value(), 50);
    // The left arrow moves one single step, 25, from 50 down to 25.
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(slider->value(), 25);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    // The QPointer turns null once the window is destroyed, which may happen later in the event
    // loop, so QTRY retries until it does.
    QTRY_VERIFY(!window);
    // Position 25 is stored as a bandwidth of 500 when OK is pressed.
    QCOMPARE(AppSettings()->Prefs_Bandwidth, 500);
}

void PrefsPanesTest::popUpMenusOfferTheirRows()
{
    Dlg_Prefs *window = openWindow();
    // The rows are compared in order and in full, so a missing, extra or reordered row fails.
    QCOMPARE(itemsOf(window->Popup_Connections()),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "12", "15", "20", "25", "50"}));
    QCOMPARE(itemsOf(window->Popup_TimeOut()), QStringList({"5", "10", "15", "20", "25", "30", "45", "60"}));
    QCOMPARE(itemsOf(window->Popup_Retries()), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QCOMPARE(itemsOf(window->Popup_Group()),
             QStringList({"1", "5", "10", "15", "20", "25", "50", "100", "200", "250"}));
    QCOMPARE(itemsOf(window->Popup_LookupFailureRule()),
             QStringList({Multilingua::kGood(), Multilingua::kBad(), Multilingua::kUnableToTest()}));
    // Choosing a group size changes no other control.
    window->Popup_Group()->setCurrentIndex(0);
    QVERIFY(window->CK_RSET()->isChecked() == false);
    // The connections menu still shows 4, the value it opened with.
    QCOMPARE(window->Popup_Connections()->currentText(), QStringLiteral("4"));
}

void PrefsPanesTest::theServerListFollowsTheRadios()
{
    // One row added to the known settings gives the list two rows.
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("1")});
    QPointer<Dlg_Prefs> window = openWindow();
    cEditableList *servers = window->LB_Servers_DNS();
    QVERIFY(window->Radio_DefaultDNSServer()->isChecked());
    QVERIFY(!servers->isEnabled());
    // A disabled list takes no press: its rows stay.
    clickButton(servers, 0);
    QCOMPARE(servers->rowCount(), 2);

    clickBox(window->Radio_CustomDNSServer());
    QVERIFY(window->Radio_CustomDNSServer()->isChecked());
    QVERIFY(!window->Radio_DefaultDNSServer()->isChecked());
    QVERIFY(servers->isEnabled());
    // Going back to the default server disables the list again without clearing it; both rows are
    // still there.
    clickBox(window->Radio_DefaultDNSServer());
    QVERIFY(!servers->isEnabled());
    QCOMPARE(servers->rowCount(), 2);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    // The default server radio is stored as 0, and the stored list keeps both rows.
    QCOMPARE(AppSettings()->Prefs_LookupServer, 0);
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 1);
}

// Only the Dig lookup asks the listed servers: while the Internal lookup is
// chosen the DNS group is disabled and a note says why, following the
// lookup choice as it changes. The choice and the servers are kept.
void PrefsPanesTest::theServerGroupSaysTheInternalLookupIgnoresIt()
{
    // Stored lookup type 1 opens with the Internal radio on, and stored server choice 1 opens with
    // the custom server radio on, as the checks below confirm.
    AppSettings()->Prefs_LookupType = 1;
    AppSettings()->Prefs_LookupServer = 1;
    AppSettings()->DNSServers.appendRow({QStringLiteral("127.0.0.53"), QStringLiteral("1")});
    QPointer<Dlg_Prefs> window = openWindow();
    // The note has no accessor, so it is found by object name; QVERIFY stops the test before a
    // null pointer is used.
    auto *note = qobject_cast<QLabel *>(window->controlNamed(QStringLiteral("ST_DigOnlyNote")));
    QVERIFY(note);
    cEditableList *servers = window->LB_Servers_DNS();
    // Checks four things at once: the note is shown exactly when the group is not in use, and the
    // list and both radios are enabled exactly when it is. isVisibleTo reads the note's own
    // visibility within the window, whether or not the window is on screen.
    const auto groupInUse = [&](bool inUse) {
        return note->isVisibleTo(window) == !inUse && servers->isEnabled() == inUse
            && window->Radio_DefaultDNSServer()->isEnabled() == inUse
            && window->Radio_CustomDNSServer()->isEnabled() == inUse;
    };
    QVERIFY(window->Radio_Internal()->isChecked());
    QVERIFY(groupInUse(false));
    QCOMPARE(note->text(), QStringLiteral("Used only by the Dig lookup (Advanced pane)."));
    // The stored custom server choice stays checked even though the group is disabled.
    QVERIFY(window->Radio_CustomDNSServer()->isChecked());
    // The list takes no press meanwhile.
    clickButton(servers, 0);
    QCOMPARE(servers->rowCount(), 2);

    // The lookup radios sit on the Advanced pane, so the test switches there to pick Dig and back
    // to General to check the group.
    window->ToolbarPrefs()->AdvancedButton->trigger();
    clickBox(window->Radio_Dig());
    window->ToolbarPrefs()->GeneralButton->trigger();
    QVERIFY(groupInUse(true));
    // With Dig, the default server choice still disables the list alone.
    clickBox(window->Radio_DefaultDNSServer());
    // The list follows the default radio, but the radios themselves stay usable and the note stays
    // hidden.
    QVERIFY(!servers->isEnabled());
    QVERIFY(window->Radio_CustomDNSServer()->isEnabled());
    QVERIFY(!note->isVisibleTo(window));
    clickBox(window->Radio_CustomDNSServer());
    window->ToolbarPrefs()->AdvancedButton->trigger();
    clickBox(window->Radio_Internal());
    window->ToolbarPrefs()->GeneralButton->trigger();
    QVERIFY(groupInUse(false));

    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    // The lookup type, the server choice and the servers typed earlier are all stored unchanged
    // after the round trip.
    QCOMPARE(AppSettings()->Prefs_LookupType, 1);
    QCOMPARE(AppSettings()->Prefs_LookupServer, 1);
    QCOMPARE(AppSettings()->DNSServers.rowBound(), 1);

    // Without the Internal lookup the group is always in use.
    AppSettings()->Prefs_InternalLookupAvailable = false;
    AppSettings()->Prefs_LookupType = 0;
    // Assigning a new window to the QPointer requires fetching the note and the list again, since
    // the old pointers belonged to the destroyed window.
    window = openWindow();
    note = qobject_cast<QLabel *>(window->controlNamed(QStringLiteral("ST_DigOnlyNote")));
    servers = window->LB_Servers_DNS();
    QVERIFY(groupInUse(true));
    QTest::mouseClick(window->PB_Defaults(), Qt::LeftButton);
    // With the Internal lookup unavailable, Factory Settings picks Dig, and the note stays hidden.
    QVERIFY(window->Radio_Dig()->isChecked());
    QVERIFY(!note->isVisibleTo(window));
}

// Each row gives the stored RCPT and VRFY states, the box clicked, and the states afterwards; the
// row name tells the result of the click. For example, in the first row RCPT is on alone, and
// clicking it turns RCPT off and VRFY on, so one method stays on.
void PrefsPanesTest::oneVerificationMethodStaysOn_data()
{
    QTest::addColumn<bool>("rcpt");
    QTest::addColumn<bool>("vrfy");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("rcptAfter");
    QTest::addColumn<bool>("vrfyAfter");
    QTest::newRow("RCPT off, VRFY off") << true << false << "CK_RCPT" << false << true;
    QTest::newRow("RCPT off, VRFY on") << true << true << "CK_RCPT" << false << true;
    QTest::newRow("RCPT on") << false << true << "CK_RCPT" << true << true;
    QTest::newRow("VRFY off, RCPT off") << false << true << "CK_VRFY" << true << false;
    QTest::newRow("VRFY off, RCPT on") << true << true << "CK_VRFY" << true << false;
    QTest::newRow("VRFY on") << true << false << "CK_VRFY" << true << true;
}

void PrefsPanesTest::oneVerificationMethodStaysOn()
{
    QFETCH(bool, rcpt);
    QFETCH(bool, vrfy);
    QFETCH(QString, clicked);
    QFETCH(bool, rcptAfter);
    QFETCH(bool, vrfyAfter);
    AppSettings()->Prefs_TryRCPT = rcpt ? 1 : 0;
    AppSettings()->Prefs_TryVRFY = vrfy ? 1 : 0;
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    // The sender field is enabled only while RCPT is on, both when the window opens and after the
    // click.
    QCOMPARE(window->ED_SenderEmail()->isEnabled(), rcpt);
    clickBox(clicked == QLatin1String("CK_RCPT") ? window->CK_RCPT() : window->CK_VRFY());
    QCOMPARE(window->CK_RCPT()->isChecked(), rcptAfter);
    QCOMPARE(window->CK_VRFY()->isChecked(), vrfyAfter);
    QCOMPARE(window->ED_SenderEmail()->isEnabled(), rcptAfter);
}

void PrefsPanesTest::bothMethodsStoredOffOpenAsTheyAre()
{
    AppSettings()->Prefs_TryRCPT = 0;
    AppSettings()->Prefs_TryVRFY = 0;
    // Both methods stored off are shown off, with no method forced on at opening; only a click
    // triggers the keep-one-on rule.
    QPointer<Dlg_Prefs> window = openWindow();
    QVERIFY(!window->CK_RCPT()->isChecked());
    QVERIFY(!window->CK_VRFY()->isChecked());
    QVERIFY(!window->ED_SenderEmail()->isEnabled());
    // Factory Settings from "VRFY only" ends with the simulated delivery.
    window->CK_VRFY()->click();
    QVERIFY(window->CK_VRFY()->isChecked());
    // Factory Settings turns RCPT on and VRFY off, which also enables the sender field.
    window->PB_Defaults()->click();
    QVERIFY(window->CK_RCPT()->isChecked());
    QVERIFY(!window->CK_VRFY()->isChecked());
    QVERIFY(window->ED_SenderEmail()->isEnabled());
}

// Each row is pasted text and what must remain: everything before the first control character, tab
// and DEL included. A leading line break leaves an empty field, while spaces, not being control
// characters, are kept.
void PrefsPanesTest::theSenderIsCutAtItsFirstControlCharacter_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("two lines") << "first@example.com\r\nsecond@example.com" << "first@example.com";
    QTest::newRow("starts with a line break") << "\nname@example.com" << "";
    QTest::newRow("tab before the line break") << "a@b.example\tx\ny" << "a@b.example";
    QTest::newRow("line feed before carriage return") << "a@b.example\nx\ry" << "a@b.example";
    QTest::newRow("other control character") << "a@b.example\x01z" << "a@b.example";
    QTest::newRow("delete character") << "a@b.example\x7fz" << "a@b.example";
    QTest::newRow("spaces stay") << " a b@c.example " << " a b@c.example ";
}

void PrefsPanesTest::theSenderIsCutAtItsFirstControlCharacter()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    // An empty stored sender means the paste goes into an empty field, so the result is the pasted
    // text alone.
    AppSettings()->Prefs_SenderEmail.clear();
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    EmailField *sender = window->ED_SenderEmail();
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(sender, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(sender->text(), kept);
    // Text set by code is cut the same way.
    sender->setText(pasted);
    QCOMPARE(sender->text(), kept);
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->Prefs_SenderEmail, kept);
    // The settings file must hold exactly one SenderEmail line, made of the key, a tab and the
    // kept text.
    QCOMPARE(prefsFileLinesOf(QStringLiteral("SenderEmail=")), QStringList(QStringLiteral("SenderEmail=\t") + kept));
}

void PrefsPanesTest::typedKeysOutsideAnAddressAreRefused()
{
    AppSettings()->Prefs_SenderEmail.clear();
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    EmailField *sender = window->ED_SenderEmail();
    // Typed space, comma, quotes, asterisk, backtick and pipe are each dropped, while letters, the
    // at sign and dots go in. Unlike in the paste rows above, a typed space is refused.
    QTest::keyClicks(sender, QStringLiteral("me ,\"'*`|@example.com"));
    QCOMPARE(sender->text(), QStringLiteral("me@example.com"));
}

void PrefsPanesTest::theHeloFieldFollowsItsBoxAndTakesOneLine()
{
    // With the custom HELO box stored off, the field must open disabled.
    AppSettings()->Prefs_UseCustomHelo = 0;
    QPointer<Dlg_Prefs> window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    QLineEdit *helo = window->ED_CustomHelo();
    QVERIFY(!helo->isEnabled());
    clickBox(window->CK_CustomHelo());
    QVERIFY(helo->isEnabled());
    helo->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("relay.example.org\r\nMAIL FROM:<x@y>"));
    QTest::keyClick(helo, Qt::Key_V, Qt::ControlModifier);
    // The paste is cut at the carriage return, so nothing of the second line reaches the field.
    QCOMPARE(helo->text(), QStringLiteral("relay.example.org"));
    clickBox(window->CK_CustomHelo());
    QVERIFY(!helo->isEnabled());
    // Turning the box off disables the field but keeps its text.
    QCOMPARE(helo->text(), QStringLiteral("relay.example.org"));
    QTest::mouseClick(window->PB_Ok(), Qt::LeftButton);
    QTRY_VERIFY(!window);
    QCOMPARE(AppSettings()->Prefs_UseCustomHelo, 0);
    // The box's off state and the text are stored separately, so the name survives for the next
    // time the box is turned on.
    QCOMPARE(AppSettings()->Prefs_CustomHeloStr, QStringLiteral("relay.example.org"));
}

// Host names, bracketed IPv4 and IPv6 literals and an empty field are left unmarked. A blank, a
// bare unbracketed address, an underscore or a leading zero inside a literal are marked.
void PrefsPanesTest::aHeloNameThatCannotBeSentIsMarked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("marked");
    QTest::newRow("host name") << "mail.example.org" << false;
    QTest::newRow("IPv4 literal") << "[192.0.2.1]" << false;
    QTest::newRow("IPv6 literal") << "[IPv6:2001:db8::1]" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "mail example.org" << true;
    QTest::newRow("bare address") << "192.0.2.1" << true;
    QTest::newRow("underscore") << "mail_1.example.org" << true;
    QTest::newRow("leading zero literal") << "[192.0.2.01]" << true;
}

void PrefsPanesTest::aHeloNameThatCannotBeSentIsMarked()
{
    QFETCH(QString, name);
    QFETCH(bool, marked);
    Dlg_Prefs *window = openWindow();
    window->ToolbarPrefs()->AdvancedButton->trigger();
    QLineEdit *helo = window->ED_CustomHelo();
    // This relies on the known settings leaving the custom HELO box on; the QVERIFY stops the test
    // otherwise.
    QVERIFY(helo->isEnabled());
    helo->setText(name);
    // A mark is both a non-empty tool tip and a text colour other than black; each must agree with
    // the row's expectation.
    QCOMPARE(!helo->toolTip().isEmpty(), marked);
    QCOMPARE(helo->palette().color(QPalette::Active, QPalette::Text) != QColor(Qt::black), marked);
    // Not in use, the name is not marked.
    clickBox(window->CK_CustomHelo());
    QVERIFY(helo->toolTip().isEmpty());
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file, not in
// a header.
CORVANE_PREFS_TEST_MAIN(PrefsPanesTest)
#include "prefs_panes_qtest.moc"
