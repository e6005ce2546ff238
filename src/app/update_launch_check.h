#pragma once

// The daily update check at launch: once a day, after the first document
// window of a launch, Corvane asks the maker's web server whether a newer
// version exists (the check itself is the update checker's). The first time
// it asks the user whether to check at launch at all.
//
// Main thread only.

#include "app/prefs/main_settings.h"

#include <QtGlobal>

#include <functional>

namespace updatecheck {

// today: the local date as yyyymmdd. Nothing happens when the check already
// ran today or is switched off (CheckForUpdatesAtLaunch 0); otherwise today
// is stored and saved first, then: with the setting 1 a quiet check starts
// (startCheck(false)); with any other value the user is asked: Activate
// switches the check on, saves and starts a quiet check; Deactivate switches
// it off and saves; Check Now starts an interactive check (startCheck(true))
// and leaves the question for another day.
void LaunchCheck(MainSettings &settings, qint64 today, const std::function<void(bool interactive)> &startCheck);

} // namespace updatecheck
