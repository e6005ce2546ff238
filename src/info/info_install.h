#pragma once

// Brings the about window, the update check, the web windows and the review
// form into the running program: the application's hooks and the review
// prompt's form. Called once at start-up, before the event loop runs.

class ShellServices;

namespace info {

void installInto(ShellServices &app);

} // namespace info
