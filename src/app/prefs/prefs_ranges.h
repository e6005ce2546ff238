#pragma once

// The values that the settings chosen in the preferences window may hold:
// the window offers exactly these (its pop-ups' rows, its slider's stops),
// and a number of the preferences file outside them is not taken (the
// setting keeps its default, and the error log says so).

#include <QtGlobal>

namespace prefsranges {

// Ms added to a run's 250 ms pacing period, from the slider's left stop
// ("10%") to its right stop ("100%").
inline constexpr qint64 kBandwidth[] = {750, 500, 250, 125, 1};
// Lookup and connection slots of a run.
inline constexpr qint64 kMaxConnections[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20, 25, 50};
// The SMTP reply time-out in ms (the window shows seconds).
inline constexpr qint64 kVerifierTimeOut[] = {5000, 10000, 15000, 20000, 25000, 30000, 45000, 60000};
inline constexpr qint64 kVerifierRetries[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// The result of an address whose domain lookup failed, in the pop-up's
// order: valid, bad, unable to test.
inline constexpr qint64 kLookupFailureRule[] = {2, -2, 3};
// Addresses of one domain tested on one connection.
inline constexpr qint64 kGroup[] = {1, 5, 10, 15, 20, 25, 50, 100, 200, 250};
// A switch: off or on.
inline constexpr qint64 kSwitch[] = {0, 1};
// The update check at launch: not yet asked, off, on.
inline constexpr qint64 kCheckForUpdatesAtLaunch[] = {-1, 0, 1};

} // namespace prefsranges
