#pragma once

// The stored state of the review prompt: the launch counter, whether a review
// was posted, and the title and text of the review as the user last left them
// in the review form. The preferences file keeps all four between launches
// (MainSettings::Prefs_Save writes them, MainSettings::Prefs_Load reads them
// back); the prompt itself (Ask_For_Review) belongs to the application shell
// and adds its functions to this namespace.
//
// Main thread only, like the rest of the settings.

#include <QString>

namespace moReview {

// Launches so far, this one included: read from the preferences file, then
// raised by 1 at every start-up.
inline qint64 LaunchCount = 0;
// A review was posted and the maker's server accepted it.
inline bool Reviewed = false;
// Title and text of the review being written, kept between runs.
inline QString Review_Title;
inline QString Review_Text;

} // namespace moReview
