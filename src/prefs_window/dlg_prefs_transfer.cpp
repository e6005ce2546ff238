// Moving the settings between the application object and the window's
// controls: filling the window when it opens, OK and Factory Settings.

#include "prefs_window/dlg_prefs.h"

#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"
#include "texts/catalogue.h"
#include "texts/gui/email_field.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>


namespace {

// The bandwidth settings of the slider's five positions.
struct BandwidthStop {
    int position;
    qint64 milliseconds;
};
constexpr BandwidthStop kBandwidthStops[] = {{100, 1}, {75, 125}, {50, 250}, {25, 500}, {0, 750}};

// The time-outs of the time-out pop-up's rows, in milliseconds.
constexpr qint64 kTimeOuts[] = {5000, 10000, 15000, 20000, 25000, 30000, 45000, 60000};

// The number a pop-up row's text spells; no row selected counts as 0.
double selectedNumber(const QComboBox &popup)
{
    return popup.currentIndex() < 0 ? 0.0 : popup.currentText().toDouble();
}

// Selects the first row whose number equals the value, after selecting the
// fallback row; a value without a row leaves the fallback selected.
void selectNumber(QComboBox &popup, int fallback, qint64 value)
{
    popup.setCurrentIndex(fallback);
    for (int row = 0; row < popup.count(); ++row) {
        if (popup.itemText(row).toDouble() == double(value)) {
            popup.setCurrentIndex(row);
            return;
        }
    }
}

qint64 flag(const QAbstractButton &box)
{
    return box.isChecked() ? 1 : 0;
}

} // namespace

void Dlg_Prefs::Prefs_Populate()
{
    Main &main = requireApp();

    QSlider &slider = requireControl(Slider_Bandwidth());
    int position = 100;
    for (const BandwidthStop &stop : kBandwidthStops) {
        if (stop.milliseconds == main.Prefs_Bandwidth)
            position = stop.position;
    }
    slider.setValue(position);

    selectNumber(requireControl(Popup_Connections()), 9, main.Prefs_MaxConnections);

    QComboBox &timeOut = requireControl(Popup_TimeOut());
    const auto timeOutRow = std::find(std::begin(kTimeOuts), std::end(kTimeOuts), main.Prefs_VerifierTimeOut);
    timeOut.setCurrentIndex(timeOutRow == std::end(kTimeOuts) ? 0 : int(timeOutRow - std::begin(kTimeOuts)));

    // A retry count outside the pop-up's rows shows the nearest row: the
    // window still fills, and OK stores a count the pop-up offers.
    QComboBox &retries = requireControl(Popup_Retries());
    retries.setCurrentIndex(int(std::clamp<qint64>(main.Prefs_VerifierRetries - 1, 0, retries.count() - 1)));

    requireControl(CK_SaveConnectionLog()).setChecked(main.Prefs_SaveConnectionLog == 1);

    QRadioButton &defaultServer = requireControl(Radio_DefaultDNSServer());
    QRadioButton &customServer = requireControl(Radio_CustomDNSServer());
    cEditableList &servers = requireControl(LB_Servers_DNS());
    if (main.Prefs_LookupServer == 1) {
        defaultServer.setChecked(false);
        customServer.setChecked(true);
        servers.setEnabled(true);
    } else {
        defaultServer.setChecked(true);
        customServer.setChecked(false);
        servers.setEnabled(false);
    }
    const TextTable &dnsServers = main.DNSServers;
    for (qsizetype k = 1; k <= dnsServers.rowBound(); ++k) {
        const QString address = dnsServers.colBound() >= 1 ? dnsServers.cell(k, 1) : QString();
        const QString enabled = dnsServers.colBound() >= 2 ? dnsServers.cell(k, 2) : QString();
        // A server stored in an older form shows, and is kept, in plain form.
        const QString plain = plainServerAddress(address);
        InlineEditionList_AddRow(servers, k - 1, (plain.isEmpty() ? address : plain) + u'\t' + enabled);
    }

    if (!main.Prefs_InternalLookupAvailable)
        requireControl(Radio_Internal()).setEnabled(false);
    if (main.Prefs_LookupType == 1) {
        requireControl(Radio_Dig()).setChecked(false);
        requireControl(Radio_Internal()).setChecked(true);
    } else {
        requireControl(Radio_Internal()).setChecked(false);
        requireControl(Radio_Dig()).setChecked(true);
    }
    showServerGroupState();

    QComboBox &failure = requireControl(Popup_LookupFailureRule());
    if (main.Prefs_LookupFailureRule == -2)
        failure.setCurrentIndex(1);
    else if (main.Prefs_LookupFailureRule == 2)
        failure.setCurrentIndex(0);
    else if (main.Prefs_LookupFailureRule == 3)
        failure.setCurrentIndex(2);

    requireControl(CK_HighestMXOnly()).setChecked(main.Prefs_HighestMXOnly == 1);
    requireControl(CK_VRFY()).setChecked(main.Prefs_TryVRFY == 1);
    requireControl(CK_RCPT()).setChecked(main.Prefs_TryRCPT == 1);
    requireControl(ED_SenderEmail()).setEnabled(main.Prefs_TryRCPT == 1);
    requireControl(CK_RSET()).setChecked(main.Prefs_TryRSET == 1);
    selectNumber(requireControl(Popup_Group()), 2, main.Prefs_Group);
    requireControl(ED_SenderEmail()).setText(main.Prefs_SenderEmail);
    QCheckBox &customHelo = requireControl(CK_CustomHelo());
    customHelo.setChecked(main.Prefs_UseCustomHelo == 1);
    requireControl(ED_CustomHelo()).setEnabled(customHelo.isChecked());
    requireControl(ED_CustomHelo()).setText(main.Prefs_CustomHeloStr);

    cEditableList &rules = requireControl(LB_Rules());
    const TextTable &customRules = main.CustomRules;
    for (qsizetype k = 1; k <= customRules.rowBound(); ++k) {
        QStringList cells;
        for (qsizetype column = 1; column <= 4; ++column)
            cells.append(column <= customRules.colBound() ? customRules.cell(k, column) : QString());
        InlineEditionList_AddRow(rules, k - 1, cells.join(u'\t'));
    }
    UpdateRulesCheckBoxValue();
    showEmptyRuleNote();

    requireControl(CK_CheckUpdatesAtLaunch()).setChecked(main.Prefs_CheckForUpdatesAtLaunch == 1);
}

void Dlg_Prefs::PB_Ok_Pressed(QPushButton &button)
{
    Q_UNUSED(button);
    // An address or a rule value still being typed is part of what OK keeps.
    requireControl(LB_Servers_DNS()).commitOpenEditor();
    requireControl(LB_Rules()).commitOpenEditor();
    // A server that is no address is named before anything is stored.
    if (!serversReadyToSave())
        return;

    Main &main = requireApp();
    const int position = requireControl(Slider_Bandwidth()).value();
    for (const BandwidthStop &stop : kBandwidthStops) {
        if (stop.position == position)
            main.Prefs_Bandwidth = stop.milliseconds;
    }
    main.Prefs_MaxConnections = qint64(selectedNumber(requireControl(Popup_Connections())));
    main.Prefs_VerifierTimeOut = qint64(selectedNumber(requireControl(Popup_TimeOut())) * 1000);
    main.Prefs_VerifierRetries = qint64(selectedNumber(requireControl(Popup_Retries())));
    main.Prefs_SaveConnectionLog = flag(requireControl(CK_SaveConnectionLog()));
    main.Prefs_LookupServer = flag(requireControl(Radio_CustomDNSServer()));
    main.Prefs_LookupType = flag(requireControl(Radio_Internal()));
    switch (requireControl(Popup_LookupFailureRule()).currentIndex()) {
    case 0:
        main.Prefs_LookupFailureRule = 2;
        break;
    case 1:
        main.Prefs_LookupFailureRule = -2;
        break;
    case 2:
        main.Prefs_LookupFailureRule = 3;
        break;
    default:
        break;
    }
    main.Prefs_HighestMXOnly = flag(requireControl(CK_HighestMXOnly()));
    main.Prefs_TryVRFY = flag(requireControl(CK_VRFY()));
    main.Prefs_TryRCPT = flag(requireControl(CK_RCPT()));
    main.Prefs_TryRSET = flag(requireControl(CK_RSET()));
    main.Prefs_Group = qint64(selectedNumber(requireControl(Popup_Group())));
    main.Prefs_SenderEmail = cutAtControlCharacter(requireControl(ED_SenderEmail()).text());
    main.Prefs_UseCustomHelo = flag(requireControl(CK_CustomHelo()));
    main.Prefs_CustomHeloStr = cutAtControlCharacter(requireControl(ED_CustomHelo()).text());
    Server_Save();
    Rules_Save();
    main.Prefs_CheckForUpdatesAtLaunch = flag(requireControl(CK_CheckUpdatesAtLaunch()));

    if (!main.Prefs_Save()) {
        // The settings stay in force for this session; the user learns that
        // they were not stored.
        reDevuvod::Interface_ShowAlert(
            reDevuvod::kAlertStop, kStandardButtons::kPreferencesBtn(), GenericErrors::kError_PrefsNotSaved(),
            catalogue::fill(GenericErrors::kError_PrefsNotSavedExplanation(), main.Folder_Prefs),
            kStandardButtons::kOkBtn(), QString(), QString(), false, false, this, false);
    }
    closeWindow(QDialog::Accepted);
}

void Dlg_Prefs::PB_Defaults_Pressed(QPushButton &button)
{
    Q_UNUSED(button);
    requireControl(Slider_Bandwidth()).setValue(100);
    requireControl(Popup_Connections()).setCurrentIndex(9);
    requireControl(Popup_TimeOut()).setCurrentIndex(0);
    requireControl(Popup_Retries()).setCurrentIndex(0);
    requireControl(CK_SaveConnectionLog()).setChecked(true);
    requireControl(Radio_DefaultDNSServer()).setChecked(true);
    requireControl(Radio_CustomDNSServer()).setChecked(false);
    if (requireApp().Prefs_InternalLookupAvailable) {
        requireControl(Radio_Dig()).setChecked(false);
        requireControl(Radio_Internal()).setChecked(true);
    } else {
        requireControl(Radio_Dig()).setChecked(true);
        requireControl(Radio_Internal()).setChecked(false);
    }
    requireControl(Popup_LookupFailureRule()).setCurrentIndex(1);
    requireControl(CK_HighestMXOnly()).setChecked(false);
    requireControl(CK_VRFY()).setChecked(false);
    requireControl(CK_RCPT()).setChecked(true);
    requireControl(CK_RSET()).setChecked(true);
    requireControl(Popup_Group()).setCurrentIndex(2);
    requireControl(CK_CustomHelo()).setChecked(false);
    requireControl(CK_CheckUpdatesAtLaunch()).setChecked(true);
}
