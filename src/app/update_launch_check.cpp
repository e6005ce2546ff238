/*
 * Decides once per day, at launch, whether to run the update check quietly, to ask the user first,
 * or to do nothing. The date is stored before any question, so the choice is not repeated that
 * day.
 */
#include "app/update_launch_check.h"

#include "texts/catalogue.h"
#include "texts/gui/reDevuvod_gui.h"

namespace updatecheck {

void LaunchCheck(MainSettings &settings, qint64 today, const std::function<void(bool interactive)> &startCheck)
{
    if (today == settings.Prefs_LastUpdateCheckDate || settings.Prefs_CheckForUpdatesAtLaunch == 0)
        return;
    // Stored before any question or request: a second launch today does nothing.
    settings.Prefs_LastUpdateCheckDate = today;
    settings.Prefs_Save();
    if (settings.Prefs_CheckForUpdatesAtLaunch == 1) {
        startCheck(false);
        return;
    }
    const QString product = QString::fromLatin1(catalogue::kProductName);
    const int answer = reDevuvod::Interface_ShowAlert(
        reDevuvod::kAlertQuestion, kCheckForUpdates::kSoftwareUpdate(),
        catalogue::fill(kCheckForUpdates::kCheckforUpdatesatLaunchMessage(), product),
        catalogue::fill(kCheckForUpdates::kCheckforUpdatesatLaunchComment(), product),
        kStandardButtons::kActivateBtn(), kStandardButtons::kDeactivateBtn(), kCheckForUpdates::kCheckNowBtn(), true,
        true, nullptr, false);
    // Activate turns the launch check on and starts it quietly. The alternate button checks
    // interactively once and leaves the setting as it was, so the question comes back another day.
    // Deactivate or any other answer switches the check off.
    switch (answer) {
    case reDevuvod::kAlertAction:
        settings.Prefs_CheckForUpdatesAtLaunch = 1;
        settings.Prefs_Save();
        startCheck(false);
        break;
    case reDevuvod::kAlertAlternate:
        startCheck(true);
        break;
    default:
        settings.Prefs_CheckForUpdatesAtLaunch = 0;
        settings.Prefs_Save();
        break;
    }
}

} // namespace updatecheck
