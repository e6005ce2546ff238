// Moving the settings between the application object and the window's
// controls: filling the window when it opens, OK and Factory Settings, all
// three from one list of the settings the window shows.

#include "prefs_window/dlg_prefs.h"

#include "app/prefs/main_settings.h"
#include "app/prefs/prefs_ranges.h"
#include "prefs_window/dlg_prefs_support.h"
#include "prefs_window/editable_list.h"
#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <span>
#include <type_traits>
#include <variant>

namespace {

// ---- How a setting shows in its control ---------------------------------------------------

// A check box, checked for 1. A follower control (the field the box
// switches on) is enabled while the box is checked.
struct Check {
    const char *follower = nullptr;
};
// Two radio buttons: the row's control is on for 1, the other for any
// other value.
struct RadioPair {
    const char *other;
};
// A pop-up of numbers: the row whose number times the scale is the value;
// a value without a row selects the fallback row.
struct NumberRow {
    int fallback;
    qint64 scale = 1;
};
// A pop-up whose rows count up by one from `first`: a value beyond them
// shows the nearest end row, so that OK stores a number the pop-up offers.
struct CountRow {
    qint64 first;
};
// A pop-up whose rows stand for codes, in row order: a value that is no
// code leaves the pop-up as it is, and so does OK without a row selected.
struct CodeRow {
    std::span<const qint64> codes;
};
// A slider resting on stops, each a position and its value; a value
// without a stop shows at the fallback position.
struct SliderStop {
    int position;
    qint64 value;
};
struct SliderStops {
    std::span<const SliderStop> stops;
    int fallback;
};
// A text field: OK keeps its text up to the first control character.
struct TextField {};
// The two editable lists, one data row per table row.
struct ServerList {};
struct RuleList {};

using Conversion = std::variant<Check, RadioPair, NumberRow, CountRow, CodeRow, SliderStops, TextField,
                                ServerList, RuleList>;

using Setting = std::variant<qint64 MainSettings::*, QString MainSettings::*, TextTable MainSettings::*>;

// What Factory Settings puts in the control: the setting's default in the
// preferences file, another value, or nothing (the control keeps what it
// shows).
struct Factory {
    enum Kind { FileDefault, Value, Keep } kind = FileDefault;
    qint64 value = 0;
};
constexpr Factory kKeep{Factory::Keep};
constexpr Factory factory(qint64 value)
{
    return {Factory::Value, value};
}

// The bandwidth (ms added to a run's pacing period) of the slider's stops,
// one every 25 positions from the left end.
static_assert(std::size(prefsranges::kBandwidth) == 5, "the bandwidth slider has five stops");
constexpr SliderStop kBandwidthStops[] = {
    {0, prefsranges::kBandwidth[0]},  {25, prefsranges::kBandwidth[1]},  {50, prefsranges::kBandwidth[2]},
    {75, prefsranges::kBandwidth[3]}, {100, prefsranges::kBandwidth[4]},
};

} // namespace

// One setting the window shows: its control, the setting, how its value
// shows in the control, and what Factory Settings puts there when that is
// not the file's default.
struct Dlg_Prefs::SettingRow {
    const char *control;
    Setting setting;
    Conversion conversion;
    Factory factory = {};
};

namespace {

using S = MainSettings;
using Row = Dlg_Prefs::SettingRow;

// Every setting of the window, in the order filled, stored and reset.
constexpr Row kSettingRows[] = {
    // control, setting, conversion, factory value where it is not the file's default
    {"Slider_Bandwidth",        &S::Prefs_Bandwidth,               SliderStops{kBandwidthStops, 100}},
    {"Popup_Connections",       &S::Prefs_MaxConnections,          NumberRow{9}},
    {"Popup_TimeOut",           &S::Prefs_VerifierTimeOut,         NumberRow{0, 1000}},
    {"Popup_Retries",           &S::Prefs_VerifierRetries,         CountRow{prefsranges::kVerifierRetries[0]}},
    {"CK_SaveConnectionLog",    &S::Prefs_SaveConnectionLog,       Check{}},
    {"Radio_CustomDNSServer",   &S::Prefs_LookupServer,            RadioPair{"Radio_DefaultDNSServer"}},
    {"LB_Servers_DNS",          &S::DNSServers,                    ServerList{},                    kKeep},
    {"Radio_Internal",          &S::Prefs_LookupType,              RadioPair{"Radio_Dig"}},
    {"Popup_LookupFailureRule", &S::Prefs_LookupFailureRule,       CodeRow{prefsranges::kLookupFailureRule},    factory(-2)},
    {"CK_HighestMXOnly",        &S::Prefs_HighestMXOnly,           Check{}},
    {"CK_VRFY",                 &S::Prefs_TryVRFY,                 Check{}},
    {"CK_RCPT",                 &S::Prefs_TryRCPT,                 Check{"ED_SenderEmail"}},
    {"CK_RSET",                 &S::Prefs_TryRSET,                 Check{}},
    {"Popup_Group",             &S::Prefs_Group,                   NumberRow{2}},
    {"ED_SenderEmail",          &S::Prefs_SenderEmail,             TextField{},                     kKeep},
    {"CK_CustomHelo",           &S::Prefs_UseCustomHelo,           Check{"ED_CustomHelo"}},
    {"ED_CustomHelo",           &S::Prefs_CustomHeloStr,           TextField{},                     kKeep},
    {"LB_Rules",                &S::CustomRules,                   RuleList{},                      kKeep},
    {"CK_CheckUpdatesAtLaunch", &S::Prefs_CheckForUpdatesAtLaunch, Check{},                         factory(1)},
};

// Each row's conversion fits its setting, and only numbers have a factory
// value: a row that breaks this does not build.
constexpr bool rowsFitTheirSettings()
{
    for (const Row &row : kSettingRows) {
        const bool number = std::holds_alternative<qint64 S::*>(row.setting);
        const bool text = std::holds_alternative<QString S::*>(row.setting);
        const bool fits = std::holds_alternative<TextField>(row.conversion) ? text
            : std::holds_alternative<ServerList>(row.conversion) || std::holds_alternative<RuleList>(row.conversion)
            ? std::holds_alternative<TextTable S::*>(row.setting)
            : number;
        if (!fits || (!number && row.factory.kind != Factory::Keep))
            return false;
    }
    return true;
}
static_assert(rowsFitTheirSettings(), "a row of the preferences window does not fit its setting");

// The number a pop-up row's text spells; no row selected counts as 0.
double selectedNumber(const QComboBox &popup)
{
    return popup.currentIndex() < 0 ? 0.0 : popup.currentText().toDouble();
}

qint64 flag(const QAbstractButton &box)
{
    return box.isChecked() ? 1 : 0;
}

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

// ---- One setting -----------------------------------------------------------------------

void Dlg_Prefs::showNumber(const SettingRow &row, qint64 value)
{
    std::visit(
        Overloaded{
            [&](const Check &check) {
                QCheckBox &box = requireControl(control<QCheckBox>(row.control));
                box.setChecked(value == 1);
                if (check.follower)
                    requireControl(control<QWidget>(check.follower)).setEnabled(box.isChecked());
            },
            [&](const RadioPair &pair) {
                requireControl(control<QRadioButton>(pair.other)).setChecked(value != 1);
                requireControl(control<QRadioButton>(row.control)).setChecked(value == 1);
            },
            [&](const NumberRow &numbers) {
                QComboBox &popup = requireControl(control<QComboBox>(row.control));
                int chosen = numbers.fallback;
                for (int index = 0; index < popup.count(); ++index) {
                    if (popup.itemText(index).toDouble() * double(numbers.scale) == double(value)) {
                        chosen = index;
                        break;
                    }
                }
                popup.setCurrentIndex(chosen);
            },
            [&](const CountRow &count) {
                QComboBox &popup = requireControl(control<QComboBox>(row.control));
                popup.setCurrentIndex(int(std::clamp<qint64>(value - count.first, 0, popup.count() - 1)));
            },
            [&](const CodeRow &codes) {
                QComboBox &popup = requireControl(control<QComboBox>(row.control));
                const auto code = std::find(codes.codes.begin(), codes.codes.end(), value);
                if (code != codes.codes.end())
                    popup.setCurrentIndex(int(code - codes.codes.begin()));
            },
            [&](const SliderStops &slider) {
                int position = slider.fallback;
                for (const SliderStop &stop : slider.stops) {
                    if (stop.value == value)
                        position = stop.position;
                }
                requireControl(control<QSlider>(row.control)).setValue(position);
            },
            [](const auto &) {},
        },
        row.conversion);
}

void Dlg_Prefs::showSetting(const SettingRow &row, const MainSettings &main)
{
    if (const auto *number = std::get_if<qint64 S::*>(&row.setting)) {
        showNumber(row, main.*(*number));
        return;
    }
    std::visit(
        Overloaded{
            [&](const TextField &) {
                const QString &text = main.*std::get<QString S::*>(row.setting);
                requireControl(control<QLineEdit>(row.control)).setText(text);
            },
            [&](const ServerList &) {
                cEditableList &list = requireControl(control<cEditableList>(row.control));
                const TextTable &servers = main.*std::get<TextTable S::*>(row.setting);
                for (qsizetype k = 1; k <= servers.rowBound(); ++k) {
                    const QString address = servers.colBound() >= 1 ? servers.cell(k, 1) : QString();
                    const QString enabled = servers.colBound() >= 2 ? servers.cell(k, 2) : QString();
                    // A server stored in an older form shows, and is kept, in plain form.
                    const QString plain = plainServerAddress(address);
                    InlineEditionList_AddRow(list, k - 1, (plain.isEmpty() ? address : plain) + u'\t' + enabled);
                }
            },
            [&](const RuleList &) {
                cEditableList &list = requireControl(control<cEditableList>(row.control));
                const TextTable &rules = main.*std::get<TextTable S::*>(row.setting);
                for (qsizetype k = 1; k <= rules.rowBound(); ++k) {
                    QStringList cells;
                    for (qsizetype column = 1; column <= 4; ++column)
                        cells.append(column <= rules.colBound() ? rules.cell(k, column) : QString());
                    InlineEditionList_AddRow(list, k - 1, cells.join(u'\t'));
                }
                UpdateRulesCheckBoxValue();
                showEmptyRuleNote();
            },
            [](const auto &) {},
        },
        row.conversion);
}

void Dlg_Prefs::storeSetting(const SettingRow &row, MainSettings &main)
{
    const auto number = [&]() -> qint64 & { return main.*std::get<qint64 S::*>(row.setting); };
    std::visit(
        Overloaded{
            [&](const Check &) { number() = flag(requireControl(control<QCheckBox>(row.control))); },
            [&](const RadioPair &) { number() = flag(requireControl(control<QRadioButton>(row.control))); },
            [&](const NumberRow &numbers) {
                const QComboBox &popup = requireControl(control<QComboBox>(row.control));
                number() = qint64(selectedNumber(popup) * double(numbers.scale));
            },
            [&](const CountRow &) {
                number() = qint64(selectedNumber(requireControl(control<QComboBox>(row.control))));
            },
            [&](const CodeRow &codes) {
                const int index = requireControl(control<QComboBox>(row.control)).currentIndex();
                if (index >= 0 && size_t(index) < codes.codes.size())
                    number() = codes.codes[index];
            },
            [&](const SliderStops &slider) {
                const int position = requireControl(control<QSlider>(row.control)).value();
                for (const SliderStop &stop : slider.stops) {
                    if (stop.position == position)
                        number() = stop.value;
                }
            },
            [&](const TextField &) {
                const QString text = requireControl(control<QLineEdit>(row.control)).text();
                main.*std::get<QString S::*>(row.setting) = cutAtControlCharacter(text);
            },
            [&](const ServerList &) { Server_Save(); },
            [&](const RuleList &) { Rules_Save(); },
        },
        row.conversion);
}

// ---- The window's three moves ------------------------------------------------------------

void Dlg_Prefs::Prefs_Populate()
{
    MainSettings &main = requireSettings();
    // The Internal lookup cannot be chosen without the DNS query library.
    if (!main.Prefs_InternalLookupAvailable)
        requireControl(Radio_Internal()).setEnabled(false);
    for (const SettingRow &row : kSettingRows)
        showSetting(row, main);
    showServerGroupState();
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

    MainSettings &main = requireSettings();
    for (const SettingRow &row : kSettingRows)
        storeSetting(row, main);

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

// The controls show the factory values; the sender address, the HELO name
// and both lists keep what they show. Nothing is stored before OK.
void Dlg_Prefs::PB_Defaults_Pressed(QPushButton &button)
{
    Q_UNUSED(button);
    const MainSettings &main = requireSettings();
    for (const SettingRow &row : kSettingRows) {
        if (row.factory.kind == Factory::Keep)
            continue;
        const auto setting = std::get<qint64 S::*>(row.setting);
        showNumber(row, row.factory.kind == Factory::Value ? row.factory.value
                                                           : main.Prefs_DefaultNumber(setting).value());
    }
}
